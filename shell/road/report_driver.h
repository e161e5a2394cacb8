// MainReport: the road of one report, from the choice of logfiles to the open
// interactive report. The windows it opens and closes are the program's; it
// reaches them through ReportWindows, which the program installs and tests
// script.
#pragma once

namespace shell {

class ReportWindows {
 public:
  virtual ~ReportWindows() = default;
  // Asked first: false when the person keeps the report that is open, whose
  // printed report (charts, images, notes, preface, summary) a new report
  // would throw away.
  virtual bool MayReplaceReport() = 0;
  // The logfile selection, modal; on OK gLogFiles holds the chosen entries,
  // on Cancel gCancelled is -1.
  virtual void ChooseLogfiles() = 0;
  // The AutoReport dialog in run mode, modal; leaves gAutoReportMode -1 only
  // when a definition was chosen to run.
  virtual void ChooseAutoReport() = 0;
  // The hourglass while the import runs.
  virtual void SetBusy(bool busy) = 0;
  // The previous report's manager and interactive window go.
  virtual void UnloadReport() = 0;
  // The new interactive window (and its hidden report manager) from the
  // installed model; throws when it cannot be loaded.
  virtual void LoadReport() = 0;
  // The main window's Chart menu.
  virtual void ShowChartMenu() = 0;
};

// Runs the road. Afterwards gCancelled is 0 for a new report and -1 when the
// road ended early; an ended road leaves the previous report (its logfiles,
// model and windows) as it was, and so does keeping the open report when
// asked first.
void MainReport(ReportWindows& windows);

}  // namespace shell
