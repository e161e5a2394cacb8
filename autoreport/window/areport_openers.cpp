/*
 * Opens the AutoReport dialog in edit or run mode by setting gAReportEditMode, which the dialog's
 * constructor reads, and lets the interactive report window run or choose AutoReports.
 */
#include "autoreport/window/areport_openers.h"

#include "autoreport/areport_state.h"
#include "autoreport/window/frm_areport.h"
#include "autoreport/window/window_driver.h"
#include "ireport/window/frm_ireport.h"
#include "platform/ui_seam.h"

namespace autoreport {

void EditAReports(QWidget* parent) {
  gAReportEditMode = -1;
  {
    FrmAReport dialog(parent);
    platform::ui::Current().RunModal(dialog);
  }
  gAReportEditMode = 0;
}

void ChooseAReport(QWidget* parent) {
  gAReportEditMode = 0;
  FrmAReport dialog(parent);
  platform::ui::Current().RunModal(dialog);
}

void InstallAReports(ireport::FrmIReport& window) {
  window.SetAutoReportRunner([&window] { RunAReportOn(window); });
  window.SetAutoReportDialog([](QWidget* parent) { ChooseAReport(parent); });
}

}  // namespace autoreport
