// Lumivar: start-up and shut-down of the program.
#include <QApplication>

#include <optional>

#include "decoders/traffic/prefilter_ui/frm_prefilter.h"
#include "main_window.h"
#include "platform/named_object.h"
#include "platform/ui_seam.h"
#include "settings/profiles_cs.h"
#include "settings/registry_calls.h"
#include "shell/locale_fonts.h"
#include "shell/text_lookup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::ui::WidgetSeam seam;
  platform::ui::ScopedSeam installed(seam);

  // Held for the life of the program: tells the update wizard that Lumivar runs.
  std::optional<platform::NamedObject> shutdownEvent =
      platform::NamedObject::Create(platform::NamedObjectKind::Event, "LumivarShutdownEvent");

  shell::InstallFontSubstitutions();
  settings::WriteVersionStamp();
  settings::LoadSettings();  // also binds the string libraries by locale
  settings::BuildSeriesPalette(0);
  // Message boxes without a title of their own show the application title.
  QApplication::setApplicationName(GetUIString(1000));

  shell::MainWindow window;
  ApplyLocaleFonts(window);
  // Decoders whose entities exceed the user's limit ask through the pre-filter dialog.
  decoders::PrefilterDialogChooser prefilter(&window);
  decoders::ScopedStartRecordChooser prefilterInstalled(prefilter);
  window.show();
  return QApplication::exec();
}
