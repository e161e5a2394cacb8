// Lumivar: start-up and shut-down of the program.
#include <QApplication>

#include <optional>

#include "main_window.h"
#include "platform/named_object.h"
#include "platform/registry.h"
#include "platform/ui_seam.h"
#include "shell/text_lookup.h"

namespace {

// The locale id of the installation, from the machine-wide product key
// (a number, or text holding one; anything else reads as 0).
std::int32_t ReadInstalledLocale() {
  using namespace platform::registry;
  const auto value = QueryValue(Hive::LocalMachine, "Software\\Velmora\\Lumivar", "LCID");
  if (!value) return 0;
  if (auto n = DwordOf(*value)) return static_cast<std::int32_t>(*n);
  if (value->type == kTypeString) {
    bool ok = false;
    const int n = QString::fromStdString(value->data).remove(QChar(0)).trimmed().toInt(&ok);
    return ok ? n : 0;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::ui::WidgetSeam seam;
  platform::ui::ScopedSeam installed(seam);

  // Held for the life of the program: tells the update wizard that Lumivar runs.
  std::optional<platform::NamedObject> shutdownEvent =
      platform::NamedObject::Create(platform::NamedObjectKind::Event, "LumivarShutdownEvent");

  gLCID = ReadInstalledLocale();
  BindStringLibraries();
  // Message boxes without a title of their own show the application title.
  QApplication::setApplicationName(GetUIString(1000));

  shell::MainWindow window;
  window.show();
  return QApplication::exec();
}
