// Start-up of the wizard. Started without the switch "-nobootstrap", the
// program copies itself into a new private folder named "SKL..." in the
// temporary-files folder, starts the copy there with the switch and ends
// (exit code -1); the copy runs the wizard, and the packages it downloads
// land in that folder, its current directory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "wizard.h"

namespace skylatch {

inline constexpr int kExitCopyStarted = -1;   // seen by a shell as 255
inline constexpr int kExitDamaged = -1;       // message 29
inline constexpr int kExitCopyFailed = -2;    // message 30, seen as 254

QString Message29();
QString Message30();

// The command line as the wizard reads it: the program file in double
// quotes, then the arguments, each after one blank.
std::string CommandLineOf(const std::filesystem::path& program, const std::vector<std::string>& arguments);
// True when the text "-nobootstrap" appears anywhere (case-sensitive).
bool HasNoBootstrapSwitch(std::string_view commandLine);
// The program file named by a command line without arguments: trailing
// white space, then leading and trailing double quotes removed.
std::string SourcePathOf(std::string_view commandLine);

enum class SelfCopy {
  Started,       // the copy runs; this instance ends
  NoTempFolder,  // no folder could be made: run in place
  CopyFailed,    // message 30
};
struct SelfCopyResult {
  SelfCopy outcome;
  std::filesystem::path folder;  // the new folder, when one was made
};
// The copy is told where the installed program keeps its libraries
// (installedLibraries) through kInstalledLibrariesVariable.
SelfCopyResult StartFromTempCopy(std::string_view commandLine, const std::string& title,
                                 const std::filesystem::path& tempRoot,
                                 const std::filesystem::path& installedLibraries);

inline constexpr const char* kInstalledLibrariesVariable = "SKYLATCH_LIBRARY_FOLDER";
// Where the Installer library is looked for: the installed program's
// library folder as handed down to the copy, else (started in place) this
// program's own.
std::filesystem::path InstalledLibraryFolder();

class WizardApp {
 public:
  WizardApp(std::string commandLine, std::string title);
  // The process's exit code.
  int Run();
  // True: run the wizard in this process; otherwise exitCode is set.
  bool InitApplication(int& exitCode);
  // Builds the state and shows the wizard through the UI seam; the exit
  // code (0, or -1 after message 29).
  int InitInstance(WizardTiming timing = {});

 private:
  std::string commandLine_;
  std::string title_;
};

}  // namespace skylatch
