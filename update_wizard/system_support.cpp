/*
 * Gives the wizard its system services on a POSIX host: a title taken from the executable's name,
 * registry strings through the platform registry layer, a library's version through its
 * DllGetVersion export, command-line splitting and a process launcher. Every failure is reported
 * as W32Exception. ProcessLauncher expects its calls in order: Start spawns the child and opens a
 * pid descriptor, Wait reaps the child and saves its status, and ExitCode reads that status.
 */
#include "system_support.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/registry.h"

// The wizard's own environment, which each child inherits apart from the replaced variables.
extern char** environ;

namespace skylatch {
namespace {

using platform::registry::Hive;

// The record a library's version export fills: five 32-bit fields, the
// first being the size of the record.
struct DllVersionInfo {
  // The caller sets this to the record's size before the call.
  std::uint32_t size;
  std::uint32_t major;
  std::uint32_t minor;
  std::uint32_t build;
  std::uint32_t platformId;
};
// Five 32-bit fields with no padding make 20 bytes, and that is the size written into the record.
static_assert(sizeof(DllVersionInfo) == 20);
using DllGetVersionFn = std::int32_t (*)(DllVersionInfo*);

// Owns one dlopen handle for its lifetime; a failed open throws inside the constructor, so the
// destructor never sees a null handle.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw W32Exception();
    // RTLD_NOW resolves every symbol at load time, so a broken library fails here, and RTLD_LOCAL
    // keeps its symbols out of later lookups.
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw W32Exception();
  }
  ~LoadedLibrary() { ::dlclose(handle_); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  void* Symbol(const char* name) const { return ::dlsym(handle_, name); }

 private:
  void* handle_ = nullptr;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string ApplicationTitle() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The file name without its extension, or "skylatch" when the link cannot be read.
  return ec ? std::string("skylatch") : exe.stem().string();
}

std::string ReadRegistryString(std::string_view subKey, std::string_view valueName, std::size_t size) {
  const auto value = platform::registry::QueryValue(Hive::LocalMachine, subKey, valueName);
  // size counts the stored bytes, for example 20: stored data "5.1" plus its NUL gives "5.1",
  // while 21 bytes or more throw; the text ends at the first NUL or at the end of the data.
  if (!value || value->data.size() > size) throw W32Exception();
  const std::string& bytes = value->data;
  return bytes.substr(0, bytes.find('\0'));
}

bool RegistryKeyExists(std::string_view subKey) {
  return platform::registry::KeyExists(Hive::LocalMachine, subKey);
}

std::string GetDllVersionString(const std::filesystem::path& libraryFolder, std::string_view fileName) {
  // A slash in fileName is refused, so the library is looked for in libraryFolder only.
  if (libraryFolder.empty() || fileName.empty() || fileName.find('/') != std::string_view::npos) {
    throw W32Exception();
  }
  const LoadedLibrary library(libraryFolder / std::string(fileName));
  void* symbol = library.Symbol("DllGetVersion");
  if (!symbol) throw W32Exception();
  DllGetVersionFn getVersion = nullptr;
  static_assert(sizeof getVersion == sizeof symbol);
  // memcpy turns the data pointer into a function pointer, which a plain cast cannot do portably.
  std::memcpy(&getVersion, &symbol, sizeof getVersion);

  DllVersionInfo info{sizeof(DllVersionInfo), 0, 0, 0, 0};
  if (getVersion(&info) < 0) throw W32Exception();
  std::array<char, 32> text{};
  // Only major and minor are kept, so major 5 and minor 0 give "5.0".
  std::snprintf(text.data(), text.size(), "%d.%d", static_cast<int>(info.major), static_cast<int>(info.minor));
  return text.data();
}

void DeleteFileOrThrow(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) throw W32Exception();
}

// Splits into words at spaces and tabs outside quotes; a quote turns quoting on or off and is
// dropped, and inside quotes a doubled quote gives one literal quote. For example, a "b c" "x""y"
// gives a, b c and x"y, and a lone "" gives an empty word.
std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < commandLine.size()) {
    while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
    if (i == commandLine.size()) break;
    std::string word;
    bool quoted = false;
    for (; i < commandLine.size(); ++i) {
      const char c = commandLine[i];
      if (c == '"') {
        if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
          word.push_back('"');
          ++i;
        } else {
          quoted = !quoted;
        }
      } else if (IsBlank(c) && !quoted) {
        break;
      } else {
        word.push_back(c);
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

ProcessLauncher::ProcessLauncher(std::string program, std::string commandLine,
                                 std::filesystem::path currentDirectory)
    : program_(std::move(program)),
      commandLine_(std::move(commandLine)),
      currentDirectory_(std::move(currentDirectory)) {}

ProcessLauncher::~ProcessLauncher() {
  if (pidfd_ >= 0) ::close(pidfd_);
}

void ProcessLauncher::SetEnvironment(std::string name, std::string value) {
  environment_.emplace_back(std::move(name), std::move(value));
}

void ProcessLauncher::Start() {
  std::vector<std::string> args = SplitCommandLine(commandLine_);
  std::string program = program_;
  // Without a program, the first word is both the file to run and argv[0]; with one, the program
  // is put in front as argv[0].
  if (program.empty()) {
    if (args.empty()) throw W32Exception();
    program = args.front();
  } else {
    args.insert(args.begin(), program);
  }
  if (program.empty()) throw W32Exception();

  // A bare name is looked for in the new process's folder first, as the
  // platform the wizard comes from does, then along PATH.
  bool searchPath = false;
  if (program.find('/') == std::string::npos) {
    const std::filesystem::path folder =
        currentDirectory_.empty() ? std::filesystem::current_path() : currentDirectory_;
    std::error_code ec;
    if (std::filesystem::is_regular_file(folder / program, ec)) {
      // The "./" prefix makes posix_spawn find the file relative to the child's working directory,
      // which addchdir sets before the exec.
      program = "./" + program;
    } else {
      searchPath = true;
    }
  }

  std::vector<char*> argv;
  // argv points into args, so args has to outlive the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The wizard's environment, with the variables set here in place of any
  // of the same name.
  std::vector<std::string> own;
  for (const auto& [name, value] : environment_) own.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    // An entry is dropped when it begins with a set name followed by '='; setting PATH drops
    // "PATH=/bin" but not "PATHX=1".
    const bool replaced = std::any_of(environment_.begin(), environment_.end(), [&](const auto& variable) {
      return entry.size() > variable.first.size() && entry.starts_with(variable.first) &&
             entry[variable.first.size()] == '=';
    });
    if (!replaced) envp.push_back(*e);
  }
  // own holds the strings that envp points to, so it must stay alive until the spawn.
  for (auto& e : own) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) throw W32Exception();
  int rc = 0;
  // A failed addchdir skips the spawn and throws below, after the actions are destroyed.
  if (!currentDirectory_.empty()) rc = ::posix_spawn_file_actions_addchdir_np(&actions, currentDirectory_.c_str());
  pid_t pid = -1;
  if (rc == 0) {
    rc = searchPath ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data())
                    : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  }
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw W32Exception();
  pid_ = pid;
  // If pidfd_open fails, pidfd_ is -1 and Wait falls back to a plain timer.
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Checks with WNOHANG so a stop request is noticed; between checks it sleeps up to 100 ms on the
// pid descriptor, which turns readable when the child ends, or 20 ms without one. A stop throws
// and leaves the child running, unreaped.
void ProcessLauncher::Wait(std::stop_token stop) {
  if (pid_ < 0) throw W32Exception();
  // Once a status is saved, later calls return at once.
  while (!status_) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = status;
      break;
    }
    if (done < 0 && errno != EINTR) throw W32Exception();
    if (stop.stop_requested()) throw StopRequested();
    if (pidfd_ >= 0) {
      pollfd fd{pidfd_, POLLIN, 0};
      ::poll(&fd, 1, 100);
    } else {
      ::poll(nullptr, 0, 20);
    }
  }
}

std::int32_t ProcessLauncher::ExitCode() const {
  if (!status_) throw W32Exception();
  if (WIFEXITED(*status_)) return WEXITSTATUS(*status_);
  // A child killed by signal 9 reports 137, the way shells report it.
  if (WIFSIGNALED(*status_)) return 128 + WTERMSIG(*status_);
  throw W32Exception();
}

}  // namespace skylatch
