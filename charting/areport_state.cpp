/*
 * Holds the AutoReport run state the charts read, all zero or empty at start. It resolves the
 * running chart slot from the chapter and chart indexes, giving nullptr for any index outside the
 * definition.
 */
#include "areport_state.h"

settings::AReportDefinition gRunAReport;
std::int32_t gAReportChapter = 0;
std::int32_t gAReportChart = 0;
bool gAReportChartActive = false;
bool gAReportTrendWanted = false;
QString gAReportTitleSuffix;
std::int16_t gAReportFromIReport = 0;

namespace charting {

const settings::AReportChart* RunningAReportChart() {
  if (gAReportChapter < 0 || static_cast<std::size_t>(gAReportChapter) >= gRunAReport.Chapters.size()) {
    return nullptr;
  }
  const auto& charts = gRunAReport.Chapters[static_cast<std::size_t>(gAReportChapter)].Charts;
  if (gAReportChart < 0 || static_cast<std::size_t>(gAReportChart) >= charts.size()) return nullptr;
  return &charts[static_cast<std::size_t>(gAReportChart)];
}

}  // namespace charting
