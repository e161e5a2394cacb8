/*
 * Adapts the interactive report window to the IReportDriver interface that RunAReport drives. Each
 * method forwards to the window member of the same name. A few calls combine steps: reading a
 * stream tab's state, collecting left-out charts after Add to Report, and pressing Print Preview
 * in the report manager. RunAReportOn wraps a window in a driver and runs the AutoReport on it.
 */
#include "autoreport/window/window_driver.h"

#include "autoreport/areport_main.h"
#include "ireport/window/frm_ireport.h"
#include "platform/controls_tabs.h"
#include "preport/window/frm_preport_manager.h"

namespace autoreport {

void WindowDriver::PressClearReport() { w_.PressClearReport(); }
void WindowDriver::ShowPage(int page) { w_.ShowPage(page); }
void WindowDriver::ShowFirstPage() { w_.ShowFirstPage(); }
void WindowDriver::ShowStatTab(int group) { w_.ShowStatTab(group); }
void WindowDriver::PressStat(int s, bool pressed) { w_.PressStat(s, pressed); }
bool WindowDriver::StreamTabEnabled(int group) const {
  // A group with no tab yields null and counts as disabled.
  const platform::controls::Tab* tab = w_.SSActiveTabsStreams().tab(group);
  return tab && tab->isEnabled();
}
void WindowDriver::ShowStreamTab(int group) { w_.ShowStreamTab(group); }
void WindowDriver::ClearTree() { w_.ClearTree(); }
int WindowDriver::TopN() const { return w_.TopN(); }
void WindowDriver::SetTopN(int n) { w_.SetTopN(n); }
void WindowDriver::StepTopN(int index) { w_.StepTopN(index); }
int WindowDriver::SortMode() const { return w_.SortMode(); }
void WindowDriver::SetSortMode(int mode) { w_.SetSortMode(mode); }
void WindowDriver::SetChartStyle(int item) { w_.SetChartStyle(item); }
// The left-out charts are read after the add, so they reflect this press.
std::vector<preport::LeftOutChart> WindowDriver::PressAddToReport() {
  w_.PressAddToReport();
  return w_.LeftOutCharts();
}
void WindowDriver::PressReportManager() { w_.PressReportManager(); }
// Print preview is reached through the report manager's own button handler, not through the window
// itself.
void WindowDriver::PressPrintPreview() { w_.ReportManager().cmdPrintPreview_Click(); }
bool WindowDriver::SettleCollectedReport(bool made) { return w_.SettleCollectedReport(made); }

std::vector<preport::LeftOutChart> RunAReportOn(ireport::FrmIReport& window) {
  // The driver keeps a reference to the window, so the window must outlive the whole run.
  WindowDriver driver(window);
  return RunAReport(driver);
}

}  // namespace autoreport
