// What the charts read of the AutoReport being run: the definition, the
// chapter and chart slot in progress, and the runner's flags. The AutoReport
// runner above sets them; 0 or empty until then.
#pragma once

#include <QString>

#include <cstdint>

#include "settings/areport_records.h"

extern settings::AReportDefinition gRunAReport;
extern std::int32_t gAReportChapter;    // index of the chapter being run
extern std::int32_t gAReportChart;      // 0..19, the chart slot being run
extern bool gAReportChartActive;        // the runner produces one slot's charts
extern bool gAReportTrendWanted;        // the slot asks for trend charts
extern QString gAReportTitleSuffix;     // the Top-N suffix of chart titles
// -1 when the AutoReport dialog was opened from the interactive window; the
// report road sets it to 0 before it opens the dialog for a new report.
extern std::int16_t gAReportFromIReport;

namespace charting {

// The chart slot being run; nullptr when the indexes name none.
const settings::AReportChart* RunningAReportChart();

}  // namespace charting
