/*
 * Connects the main window to the report flow: choosing logfiles, choosing an AutoReport, the busy
 * cursor, and loading or unloading the interactive report window. MayDropPrintedReport guards both
 * exiting and replacing a report. It asks only when an interactive report's manager holds content.
 * Logfiles come either from a one-shot preset list or from the modal importer dialog.
 */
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

namespace {

constexpr char kReportRemoved[] =
    "The printed report collected here is removed: its charts, images, notes, preface and summary.";

}  // namespace

bool MayDropPrintedReport(MainWindow& main, const QString& question) {
  const auto* report = dynamic_cast<const ireport::FrmIReport*>(main.ReportWindow());
  if (!report || !report->ReportManager().HasContent()) return true;
  // Default button 2 makes No the answer Enter gives, so only an explicit Yes drops the collected
  // report.
  return platform::ui::MsgBox(question + QLatin1Char(' ') + QLatin1String(kReportRemoved),
                              platform::ui::kYesNo | platform::ui::kQuestion | platform::ui::kDefaultButton2, {},
                              &main) == platform::ui::kYes;
}

ProgramReportWindows::ProgramReportWindows(MainWindow& main) : main_(main) {
  main_.SetExitGuard([this] { return MayDropPrintedReport(main_, QStringLiteral("Exit Lumivar?")); });
}

ProgramReportWindows::~ProgramReportWindows() {
  // The guard's lambda captures this, so it is removed before the object goes away; SetBusy(false)
  // then pops the wait cursor if one is still pushed.
  main_.SetExitGuard({});
  SetBusy(false);
}

bool ProgramReportWindows::MayReplaceReport() {
  return MayDropPrintedReport(main_, QStringLiteral("Start a new report?"));
}

void ProgramReportWindows::ChooseLogfiles() {
  if (!preset_.isEmpty()) {
    gFileOverlay = 0;
    gIfUserLabels = 0;
    gLogFiles.clear();
    // At most kFileSlotCount preset paths are taken, and the preset is cleared so the next report
    // asks through the dialog.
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
  // The early return keeps overrides paired: Qt stacks override cursors, so two pushes would need
  // two restores.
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
