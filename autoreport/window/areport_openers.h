// Where the AutoReport dialog is opened from: the configuration dialog (edit
// the definitions), a new report (choose one to run) and the interactive
// report window (choose one to run on the logfiles loaded).
#pragma once

class QWidget;

namespace ireport {
class FrmIReport;
}

namespace autoreport {

// Edit mode: the live list of definitions, saved by OK.
void EditAReports(QWidget* parent);
// Run mode: OK leaves gAutoReportMode -1 and gRunAReport set.
void ChooseAReport(QWidget* parent);
// Lets the window run AutoReports: its AutoReports button chooses one, and a
// pending run starts once the window shows.
void InstallAReports(ireport::FrmIReport& window);

}  // namespace autoreport
