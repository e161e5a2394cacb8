/*
 * Arms a one-shot exit timer for test runs and prints what the program shows before it quits.
 * QuitSoonForSmokeTest reads the delay from the environment. When the timer fires, SayWhatIsShown
 * prints the title, logfiles, pages, chart styles and AutoReport names, and the process exits 0 if
 * the window is visible and 1 if not. AutoReportsListed builds a throwaway AutoReport dialog only
 * to read its tree.
 */
#include "shell/app/smoke_report.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "autoreport/areport_state.h"
#include "autoreport/window/frm_areport.h"
#include "core/measurement_store.h"
#include "core/report_model.h"
#include "platform/controls_list.h"
#include "shell/forms/main_window.h"

namespace shell {
namespace {

void Say(const QString& line) {
  std::printf("lumivar: %s\n", qUtf8Printable(line));
  // Flushing keeps each line visible to a script reading a pipe, even when the process exits right
  // after.
  std::fflush(stdout);
}

// The definitions the AutoReport dialog offers to run.
QStringList AutoReportsListed() {
  const std::int16_t mode = gAReportEditMode;
  gAReportEditMode = 0;
  QStringList names;
  {
    // The dialog is destroyed at the end of this block, before the saved edit mode is put back.
    autoreport::FrmAReport dialog;
    const QTreeWidget* tree = dialog.SSTreeAReport();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) names << tree->topLevelItem(i)->text(0);
  }
  gAReportEditMode = mode;
  return names;
}

void SayWhatIsShown(const MainWindow& window) {
  Say(QStringLiteral("main window \"%1\" shown").arg(window.windowTitle()));
  if (const QWidget* report = window.ReportWindow()) {
    QStringList pages;
    for (const core::MeasPage& page : gMeasPages) pages << page.Name;
    Say(QStringLiteral("report of %1 logfiles; pages: %2").arg(gLogFiles.size()).arg(pages.join(", ")));
    if (const auto* styles = report->findChild<const platform::controls::ListBox*>("comboChartStyles")) {
      QStringList items;
      for (int i = 0; i < styles->count(); ++i) items << styles->itemText(i);
      Say(QStringLiteral("chart styles listed: %1").arg(items.join(", ")));
    }
  }
  Say(QStringLiteral("AutoReports listed: %1").arg(AutoReportsListed().join(", ")));
}

}  // namespace

void QuitSoonForSmokeTest(const MainWindow& window) {
  const char* value = std::getenv("LUMIVAR_SMOKE_QUIT_MS");
  if (value == nullptr) return;
  // A value that is not a number gives 0, so the timer fires at the first pass of the event loop;
  // 90000 is cut to 60000.
  const int ms = std::clamp(std::atoi(value), 0, 60000);
  QTimer::singleShot(ms, qApp, [&window] {
    if (window.isVisible()) SayWhatIsShown(window);
    QApplication::exit(window.isVisible() ? 0 : 1);
  });
}

}  // namespace shell
