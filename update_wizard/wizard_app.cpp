/*
 * Decides at start-up whether to run the wizard in this process or in a copy of the program placed
 * in a fresh temporary folder, then builds the wizard state and shows the wizard. Run calls
 * InitApplication first and reaches InitInstance only when that returns true. StartFromTempCopy
 * finds the program file in the command line and copies it as the title plus ".exe" into a folder
 * made by mkdtemp. It then starts the copy with "-nobootstrap", passing the library folder through
 * an environment variable that InstalledLibraryFolder reads back in the copy.
 */
#include "wizard_app.h"

#include <stdlib.h>

#include <cstdlib>
#include <system_error>

#include "components.h"
#include "platform/class_object.h"
#include "platform/ui_seam.h"
#include "system_support.h"
#include "wizard_picture.h"

namespace skylatch {
namespace {

// Only these four ASCII characters count as blanks when trimming the command line.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

QString Message29() {
  return QStringLiteral("The application was not installed correctly or the installation is damaged. Please "
                        "reinstall the application.");
}

QString Message30() {
  return QStringLiteral("Application failed to start. Make sure the environment variable TEMP is set and that the "
                        "disk is not full.");
}

std::string CommandLineOf(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  // Example: program /a/w.exe with arguments {"-x", "y z"} gives "\"/a/w.exe\" -x y z"; arguments
  // are not quoted, so one holding a blank reads as two.
  std::string line = "\"" + program.string() + "\"";
  for (const std::string& argument : arguments) line += " " + argument;
  return line;
}

bool HasNoBootstrapSwitch(std::string_view commandLine) {
  // A plain substring test, so the switch is also found inside a longer word or a quoted path.
  return commandLine.find("-nobootstrap") != std::string_view::npos;
}

// Example: "\"/a/w.exe\" \r\n" loses the trailing blanks, then the quotes, giving /a/w.exe; any
// arguments stay in the result, so such a line names no existing file.
std::string SourcePathOf(std::string_view commandLine) {
  while (!commandLine.empty() && IsSpace(commandLine.back())) commandLine.remove_suffix(1);
  while (!commandLine.empty() && commandLine.front() == '"') commandLine.remove_prefix(1);
  while (!commandLine.empty() && commandLine.back() == '"') commandLine.remove_suffix(1);
  return std::string(commandLine);
}

SelfCopyResult StartFromTempCopy(std::string_view commandLine, const std::string& title,
                                 const std::filesystem::path& tempRoot,
                                 const std::filesystem::path& installedLibraries) {
  // mkdtemp replaces the trailing six X characters in place, so the buffer holds the created
  // folder's name afterwards.
  std::string pattern = (tempRoot / "SKLXXXXXX").string();
  // An empty root stands for "no temporary folder found" from the caller.
  if (tempRoot.empty() || ::mkdtemp(pattern.data()) == nullptr) return {SelfCopy::NoTempFolder, {}};
  const std::filesystem::path folder = pattern;
  const std::filesystem::path target = folder / (title + ".exe");

  std::error_code ec;
  const std::string source = SourcePathOf(commandLine);
  // The new folder is reported even when copying fails; nothing here removes it.
  if (source.empty() || !std::filesystem::is_regular_file(source, ec) ||
      !std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec)) {
    return {SelfCopy::CopyFailed, folder};
  }
  try {
    // The folder is passed as the copy's working folder, where the downloaded packages end up.
    ProcessLauncher copy(target.string(), "-nobootstrap", folder);
    copy.SetEnvironment(kInstalledLibrariesVariable, installedLibraries.string());
    copy.Start();  // not waited for
  } catch (const W32Exception&) {
    return {SelfCopy::CopyFailed, folder};
  }
  return {SelfCopy::Started, folder};
}

std::filesystem::path InstalledLibraryFolder() {
  // A missing or relative value falls back to this program's own library folder.
  const char* handedDown = std::getenv(kInstalledLibrariesVariable);
  if (handedDown && std::filesystem::path(handedDown).is_absolute()) return handedDown;
  return platform::ProgramLibraryFolder();
}

WizardApp::WizardApp(std::string commandLine, std::string title)
    : commandLine_(std::move(commandLine)), title_(std::move(title)) {}

int WizardApp::Run() {
  int exitCode = 0;
  // A false return means this process ends here with the code InitApplication chose.
  if (!InitApplication(exitCode)) return exitCode;
  return InitInstance();
}

bool WizardApp::InitApplication(int& exitCode) {
  if (HasNoBootstrapSwitch(commandLine_)) return true;
  std::error_code ec;
  // If the temporary folder lookup fails, an empty root is passed, which yields NoTempFolder, and
  // the wizard runs in place.
  const auto tempRoot = std::filesystem::temp_directory_path(ec);
  switch (StartFromTempCopy(commandLine_, title_, ec ? std::filesystem::path() : tempRoot,
                            platform::ProgramLibraryFolder())
              .outcome) {
    case SelfCopy::Started:
      exitCode = kExitCopyStarted;
      return false;
    case SelfCopy::NoTempFolder:
      return true;
    case SelfCopy::CopyFailed:
      platform::ui::MsgBox(Message30(), platform::ui::kOkOnly, QString::fromStdString(title_));
      exitCode = kExitCopyFailed;
      return false;
  }
  // Reached only for a value outside the three enumerators.
  return true;
}

int WizardApp::InitInstance(WizardTiming timing) {
  std::unique_ptr<WizardState> state;
  try {
    // The state's constructor throws InstallationDamaged when the installed program's libraries
    // are unusable.
    state = std::make_unique<WizardState>(InstalledLibraryFolder());
  } catch (const InstallationDamaged&) {
    platform::ui::MsgBox(Message29(), platform::ui::kOkOnly, QString::fromStdString(title_));
    return kExitDamaged;
  }
  {
    CWizard wizard(*state, WizardPicture(kWatermarkSize), WizardPicture(kHeaderPictureSize), timing);
    platform::ui::Current().RunModal(wizard);
  }
  // Returns 0 however the wizard was closed, whether by Finish or Cancel.
  return 0;
}

}  // namespace skylatch
