// The AutoReport runner: plays gRunAReport on the interactive report window
// as a person would, chapter by chapter and chart slot by chart slot, and
// ends in the print preview of the report it made.
#pragma once

#include <QString>

#include <vector>

#include "autoreport/ireport_driver.h"
#include "core/report_model.h"
#include "settings/areport_records.h"

namespace autoreport {

// Why a run of a definition would make no report, as far as that can be
// told before a chart is drawn (a chart may still turn out to hold no
// value); None when it would chart something.
enum class NoReport {
  None,
  EveryChapterLeftOut,  // no chapter has "Include Chapter" ticked
  EveryChartLeftOut,    // no chart is ticked on an included chapter's tab
  NothingToChart,       // no included chapter holds a chart with statistics
  NothingApplies,       // no included chart has a page with its statistics in these logfiles
};
// Judged on the definition alone, before the logfiles are read ...
NoReport WhyNoReport(const settings::AReportDefinition& definition);
// ... and on the measurement pages loaded, as the run would play them.
NoReport WhyNoReport(const settings::AReportDefinition& definition, const std::vector<core::MeasPage>& pages);
// What is said of it: the AutoReport named makes no report, and why.
QString NoReportText(const QString& definition, NoReport why);

// Plays the run. A definition that would make no report is said so before
// anything changes; a run that makes none after all leaves the report
// collected on the window as it found it. The charts it left out of the
// printed report (without any value, say) are counted in the status bar as
// it closes, and returned.
std::vector<preport::LeftOutChart> RunAReport(IReportDriver& window);

}  // namespace autoreport
