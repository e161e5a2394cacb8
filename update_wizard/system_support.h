// The small system operations the update wizard is built on: registry texts
// of the machine hive, the version export of a shared library, deleting a
// file, and starting a program and waiting for it. Each failure is one
// W32Exception, which carries no detail.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skylatch {

// A system call failed.
class W32Exception : public std::runtime_error {
 public:
  W32Exception() : std::runtime_error("system operation failed") {}
};

// A wait or transfer was abandoned because the wizard is closing.
class StopRequested : public std::runtime_error {
 public:
  StopRequested() : std::runtime_error("stopped") {}
};

// The program's name (user agent, message-box title): the running program
// file's name without its extension.
std::string ApplicationTitle();

// Reads a text value of the machine hive. size counts the stored bytes, the
// terminating NUL included; a missing key or value, or a value of more than
// size bytes, throws W32Exception. The text ends at the first NUL.
std::string ReadRegistryString(std::string_view subKey, std::string_view valueName, std::size_t size);

// True when the key exists in the machine hive.
bool RegistryKeyExists(std::string_view subKey);

// Loads the shared library named fileName from libraryFolder (no other
// folder is searched), calls its "DllGetVersion" export with a 20-byte
// version record and answers "major.minor". A missing library, a missing
// export or a negative answer throws W32Exception.
std::string GetDllVersionString(const std::filesystem::path& libraryFolder, std::string_view fileName);

// Deletes one file; W32Exception when that fails.
void DeleteFileOrThrow(const std::filesystem::path& path);

// Splits a command line into program and arguments, honouring double
// quotes (a quoted part may hold blanks; "" inside quotes is one quote).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// One started program. The program is started directly, never through a
// shell. A program name without "/" is looked for in the current directory
// of the new process first and then along PATH.
class ProcessLauncher {
 public:
  // program: empty to take the first word of the command line.
  // currentDirectory: empty for the wizard's own.
  ProcessLauncher(std::string program, std::string commandLine, std::filesystem::path currentDirectory);
  ~ProcessLauncher();
  ProcessLauncher(const ProcessLauncher&) = delete;
  ProcessLauncher& operator=(const ProcessLauncher&) = delete;

  // Gives the program a variable of its own on top of the wizard's
  // environment (before Start).
  void SetEnvironment(std::string name, std::string value);
  void Start();  // W32Exception when the program cannot be started
  // Waits until the program ends. When stop is requested first, throws
  // StopRequested and leaves the program running on its own.
  void Wait(std::stop_token stop = {});
  std::int32_t ExitCode() const;  // W32Exception before the program has ended

  pid_t pid() const { return pid_; }

 private:
  std::string program_;
  std::string commandLine_;
  std::filesystem::path currentDirectory_;
  std::vector<std::pair<std::string, std::string>> environment_;
  pid_t pid_ = -1;
  int pidfd_ = -1;
  std::optional<int> status_;
};

}  // namespace skylatch
