// Lumivar: start-up and shut-down of the program.
#include <QApplication>
#include <QTimer>

#include <optional>

#include "autoreport/window/areport_openers.h"
#include "decoders/traffic/prefilter_ui/frm_prefilter.h"
#include "core/report_road.h"
#include "platform/file_names.h"
#include "ireport/window/frm_if_user_labels.h"
#include "shell/forms/frm_background.h"
#include "shell/app/smoke_report.h"
#include "shell/forms/main_window.h"
#include "shell/forms/report_windows.h"
#include "document/layout_probe.h"
#include "document/layout_probe_child.h"
#include "document/program_printer.h"
#include "platform/named_object.h"
#include "platform/qt_noise.h"
#include "platform/ui_seam.h"
#include "preport/report_page.h"
#include "settings/profiles_cs.h"
#include "settings/registry_calls.h"
#include "settings/locale_fonts.h"
#include "settings/config_ui/frm_global_config.h"
#include "core/text_lookup.h"

int main(int argc, char** argv) {
  // Qt's notes that tell the person nothing (the font engines' on each script
  // they cannot shape, thousands for a text of many scripts) stay out of stderr.
  const platform::ScopedQtNoiseFilter quiet;
  // Started again by itself to lay out a text that is about to enter a box:
  // it answers how long the text is and shows nothing.
  if (doc::IsLayoutProbe(argc, argv)) {
    return doc::ServeLayoutProbe(argc, argv, settings::InstallFontSubstitutions);
  }
  QApplication app(argc, argv);
  // Texts from files, pastes and drops are laid out first in this program, started again.
  // They are judged on the page the printed report would print them on now.
  const doc::ScopedLayoutProbe layoutProbe(
      {.executable = QCoreApplication::applicationFilePath(),
       .arguments = {doc::kLayoutProbeArgument},
       .paper = [] { return doc::PageAsPaper(preport::TextsPage()); }});
  platform::ui::WidgetSeam seam;
  platform::ui::ScopedSeam installed(seam);

  // Held for the life of the program: tells the update wizard that Lumivar runs.
  std::optional<platform::NamedObject> shutdownEvent =
      platform::NamedObject::Create(platform::NamedObjectKind::Event, "LumivarShutdownEvent");

  settings::InstallFontSubstitutions();
  settings::WriteVersionStamp();
  settings::LoadSettings();  // also binds the string libraries by locale
  // The printer and page Printer Setup chose, as they were when the program last ran.
  preport::LoadPrinterSetup();
  settings::BuildSeriesPalette(0);
  // Message boxes without a title of their own show the application title.
  QApplication::setApplicationName(GetUIString(1000));

  shell::MainWindow window;
  ApplyLocaleFonts(window);
  shell::ProgramReportWindows reportWindows(window);
  auto runReport = [&reportWindows] { shell::MainReport(reportWindows); };
  // The configuration dialog, whose AutoReports button edits the definitions.
  auto openConfig = [&window] {
    settings::ShowGlobalConfig(
        &window, [&window](int palette) { window.MnuColorPaletteSelection_Click(palette); },
        [](QWidget* parent) { autoreport::EditAReports(parent); });
  };
  window.SetConfigOpener(openConfig);
  window.SetBackground(new shell::FrmBackground(runReport, openConfig));
  window.SetReportStarter(runReport);
  // Decoders whose entities exceed the user's limit ask through the pre-filter dialog.
  decoders::PrefilterDialogChooser prefilter(&window);
  decoders::ScopedStartRecordChooser prefilterInstalled(prefilter);
  // The model build asks through the interface names dialog when the selection says so.
  ireport::DialogInterfaceNamer namer(&window);
  ireport::ScopedInterfaceNamer namerInstalled(namer);
  window.showMaximized();
  // Logfiles named on the command line open at once as an interactive report.
  // Their names keep their bytes, whatever their encoding.
  if (const QStringList files = platform::ArgumentsFromBytes(argc, argv).mid(1); !files.isEmpty()) {
    reportWindows.ChooseNext(files);
    gAutoReportMode = 0;
    QTimer::singleShot(0, &window, runReport);
  }
  shell::QuitSoonForSmokeTest(window);
  return QApplication::exec();
}
