// Skylatch: the update wizard of Lumivar and its sibling products.
#include <QApplication>
#include <QFont>

#include <string>
#include <system_error>
#include <vector>

#include "platform/ui_seam.h"
#include "system_support.h"
#include "wizard_app.h"

// Starts the update wizard: a Qt application named after the running executable, with two dialog
// font names mapped to a substitute, a widget-based UI seam installed for the whole run, and a
// WizardApp given the program's path and its arguments.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string title = skylatch::ApplicationTitle();
  QApplication::setApplicationName(QString::fromStdString(title));
  // The fonts the wizard's pages are designed with.
  QFont::insertSubstitution(QStringLiteral("MS Shell Dlg"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));

  platform::ui::WidgetSeam seam;
  platform::ui::ScopedSeam installed(seam);

  std::error_code ec;
  // If /proc/self/exe cannot be read, argv[0] is used as the program path instead.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  const QStringList qtArguments = QApplication::arguments();
  std::vector<std::string> arguments;
  // Counting starts at 1 because entry 0 is the program itself, which is passed separately.
  for (qsizetype i = 1; i < qtArguments.size(); ++i) arguments.push_back(qtArguments[i].toStdString());
  skylatch::WizardApp wizardApp(skylatch::CommandLineOf(ec ? std::filesystem::path(argv[0]) : program, arguments),
                                title);
  return wizardApp.Run();
}
