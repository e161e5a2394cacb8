#include "report_driver.h"

#include <exception>
#include <utility>
#include <vector>

#include "charting/areport_state.h"
#include "charting/time_align.h"
#include "core/data_files.h"
#include "core/measurement_store.h"
#include "core/report_road.h"
#include "core/status_bar.h"
#include "ireport/model_build.h"
#include "shell/import/import_driver.h"

namespace shell {
namespace {

// The previous report's logfiles, kept aside from the selection's OK on and
// put back when the road ends early.
class PreviousLogfiles {
 public:
  PreviousLogfiles() : saved_(std::move(gLogFiles)) { gLogFiles.clear(); }
  ~PreviousLogfiles() {
    if (!kept_) gLogFiles = std::move(saved_);
  }
  PreviousLogfiles(const PreviousLogfiles&) = delete;
  PreviousLogfiles& operator=(const PreviousLogfiles&) = delete;
  void Release() { kept_ = true; }

 private:
  std::vector<core::LogFileEntry> saved_;
  bool kept_ = false;
};

void FailureExit(ReportWindows& windows) {
  gAutoReportMode = 0;
  ClearStatusBar1(0);
  windows.SetBusy(false);
  gCancelled = -1;
  core::CloseAllDataFiles();
}

}  // namespace

void MainReport(ReportWindows& windows) {
  gCancelled = 0;
  if (!windows.MayReplaceReport()) {
    // Nothing was chosen, read or closed: the open report stays as it is.
    gAutoReportMode = 0;
    gCancelled = -1;
    return;
  }
  // What the status bar said of the open report (an AutoReport's closing
  // word, a PDF written) is no word on the report now chosen.
  ClearStatusBar1(0);
  PreviousLogfiles previous;
  try {
    windows.ChooseLogfiles();
    if (gCancelled == -1) return FailureExit(windows);

    gRunAReport.Name.clear();
    gAReportFromIReport = 0;
    if (gAutoReportMode == -1) {
      windows.ChooseAutoReport();
      if (gAutoReportMode == 0) return FailureExit(windows);
    }

    windows.SetBusy(true);
    if (!ImportChosenLogfiles() || BuildIReportModel() == 0) return FailureExit(windows);
    previous.Release();

    windows.UnloadReport();
    windows.SetBusy(false);
    charting::CommitTimeAlignmentUnseen();
    ClearStatusBar1(0);
    windows.LoadReport();
    windows.ShowChartMenu();
  } catch (const std::exception&) {
    FailureExit(windows);
  }
}

}  // namespace shell
