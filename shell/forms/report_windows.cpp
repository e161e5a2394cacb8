#include "report_windows.h"

#include <QApplication>
#include <QMenu>

#include "autoreport/window/areport_openers.h"
#include "core/measurement_store.h"
#include "ireport/window/frm_ireport.h"
#include "core/report_road.h"
#include "platform/ui_seam.h"
#include "preport/window/frm_preport_manager.h"
#include "shell/forms/frm_file_importer.h"
#include "shell/forms/main_window.h"
#include "shell/import/import_driver.h"
#include "shell/road/file_importer.h"

namespace shell {

ProgramReportWindows::ProgramReportWindows(MainWindow& main) : main_(main) {}

ProgramReportWindows::~ProgramReportWindows() { SetBusy(false); }

bool ProgramReportWindows::MayReplaceReport() {
  const auto* report = dynamic_cast<const ireport::FrmIReport*>(main_.ReportWindow());
  if (!report || !report->ReportManager().HasContent()) return true;
  return platform::ui::MsgBox(QStringLiteral("Start a new report? The printed report collected here is removed: its "
                                             "charts, images, notes, preface and summary."),
                              platform::ui::kYesNo | platform::ui::kQuestion | platform::ui::kDefaultButton2, {},
                              &main_) == platform::ui::kYes;
}

void ProgramReportWindows::ChooseLogfiles() {
  if (!preset_.isEmpty()) {
    gFileOverlay = 0;
    gIfUserLabels = 0;
    gLogFiles.clear();
    for (const QString& path : preset_.mid(0, static_cast<qsizetype>(kFileSlotCount))) {
      gLogFiles.push_back(MakeLogFileEntry(path));
    }
    preset_.clear();
    return;
  }
  FrmFileImporter dialog(&main_);
  if (platform::ui::Current().RunModal(dialog) != QDialog::Accepted) gCancelled = -1;
}

void ProgramReportWindows::ChooseAutoReport() { autoreport::ChooseAReport(&main_); }

void ProgramReportWindows::SetBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void ProgramReportWindows::UnloadReport() { main_.CloseReportWindow(); }

void ProgramReportWindows::LoadReport() {
  auto* window = new ireport::FrmIReport;
  autoreport::InstallAReports(*window);
  main_.ShowReportWindow(window);
}

void ProgramReportWindows::ShowChartMenu() { main_.MnuChart()->menuAction()->setVisible(true); }

}  // namespace shell
