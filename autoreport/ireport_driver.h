// The interactive report window as the AutoReport runner works it: every
// call is a press, a tab selection or a list position that a person could
// make, and runs that control's handler at once, before it returns. The
// program hands the runner the window itself (window/window_driver.*);
// tests hand it a recording fake.
#pragma once

#include <vector>

#include "preport/preport_main.h"

namespace autoreport {

class IReportDriver {
 public:
  virtual ~IReportDriver() = default;
  // btnPReportClear: during a run the report collected on the window is set
  // aside, not yet discarded.
  virtual void PressClearReport() = 0;
  virtual void ShowPage(int page) = 0;           // BtnMeas(page) pressed
  virtual void ShowFirstPage() = 0;              // BtnMeas(1) pressed, and its handler run even when it was down
  virtual void ShowStatTab(int group) = 0;       // tab of SSActiveTabsStats
  virtual void PressStat(int s, bool pressed) = 0;  // BtnStat(s) of the shown group
  virtual bool StreamTabEnabled(int group) const = 0;
  virtual void ShowStreamTab(int group) = 0;     // tab of SSActiveTabsStreams
  virtual void ClearTree() = 0;                  // BtnTreeClear
  virtual int TopN() const = 0;                  // N of Combo1
  virtual void SetTopN(int n) = 0;               // Combo1 position n - 1
  virtual void StepTopN(int index) = 0;          // BtnTopN(index): 0 First, 2 Next
  virtual int SortMode() const = 0;              // position of ComboChartSort
  virtual void SetSortMode(int mode) = 0;        // ComboChartSort
  virtual void SetChartStyle(int item) = 0;      // comboChartStyles
  // btnPReportAdd (no dialog during a run); the charts it left out of the
  // printed report, and why.
  virtual std::vector<preport::LeftOutChart> PressAddToReport() = 0;
  virtual void PressReportManager() = 0;         // btnPReportManager
  virtual void PressPrintPreview() = 0;          // the report manager's cmdPrintPreview
  // The end of the run for the report collected on the window before it.
  // A run that made no report leaves it as it was: back whole when Clear
  // Report set it aside (charts, notes, preface, summary, layout) and the
  // report type its cover names as before the run was chosen; true when it
  // holds anything. A run that made a report lets it go.
  virtual bool SettleCollectedReport(bool made) = 0;
};

}  // namespace autoreport
