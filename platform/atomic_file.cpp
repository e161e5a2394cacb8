#include "atomic_file.h"

#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "file_calls.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryMark = ".tmp.";
constexpr int kMostLinks = 40;
constexpr std::size_t kRandomLetters = 6;
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

mode_t ModeOf(NewFileAccess access) { return access == NewFileAccess::OwnerOnly ? 0600 : 0644; }

fs::path FolderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

std::string TemporaryPrefix(const fs::path& target) {
  return target.filename().string() + std::string(kTemporaryMark);
}

// The process id in a temporary file's name, when the name is one of ours
// for `prefix`; 0 otherwise.
pid_t WriterOf(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot - 1 != kRandomLetters) return 0;
  for (const char c : name.substr(dot + 1)) {
    if (kLetters.find(c) == std::string_view::npos) return 0;
  }
  long pid = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + dot, pid);
  if (ec != std::errc() || end != name.data() + dot || pid <= 0) return 0;
  return static_cast<pid_t>(pid);
}

// When this process started, from the kernel's count of clock ticks since
// boot; nullopt when that cannot be read.
std::optional<std::time_t> ProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text;
  std::getline(stat, text);
  const std::size_t close = text.rfind(')');  // the command name may hold blanks
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // Field 22 of the line is the start time; fields from 3 on follow the name.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  long long ticks = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), ticks);
  if (ec != std::errc() || field.empty()) return std::nullopt;
  timespec sinceBoot{};
  if (::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0) return std::nullopt;
  const long long perSecond = ::sysconf(_SC_CLK_TCK);
  if (perSecond <= 0) return std::nullopt;
  return std::time(nullptr) - (sinceBoot.tv_sec - ticks / perSecond);
}

// A temporary file is stale when its writer no longer runs, or when it
// carries this process's id but is older than this process (an earlier
// process had the same id).
bool IsStale(pid_t writer, const fs::path& file) {
  if (writer != ::getpid()) return ::kill(writer, 0) != 0 && errno == ESRCH;
  struct stat st{};
  if (::lstat(file.c_str(), &st) != 0) return false;
  const auto start = ProcessStart();
  return start && st.st_mtime < *start;
}

}  // namespace

fs::path UnusedTemporaryName(const fs::path& target) {
  // Seeded afresh each time, so that a forked process never repeats its
  // parent's names.
  std::random_device device;
  std::mt19937 random{device()};
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  const std::string stem = TemporaryPrefix(target) + std::to_string(::getpid()) + ".";
  for (;;) {
    std::string name = stem;
    for (std::size_t i = 0; i < kRandomLetters; ++i) name.push_back(kLetters[pick(random)]);
    fs::path candidate = FolderOf(target) / name;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

void RemoveStaleTemporaries(const fs::path& target) {
  const std::string prefix = TemporaryPrefix(target);
  std::error_code ec;
  for (fs::directory_iterator it(FolderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& file = it->path();
    const pid_t writer = WriterOf(file.filename().string(), prefix);
    if (writer != 0 && IsStale(writer, file)) files::Unlink(file.c_str());
  }
}

ReplacementFile::ReplacementFile(fs::path target, std::string_view contents, NewFileAccess access)
    : target_(std::move(target)) {
  std::error_code ignored;
  fs::create_directories(FolderOf(target_), ignored);
  RemoveStaleTemporaries(target_);

  // The existing file's permissions and owner, or those of a new file.
  struct stat existing{};
  mode_t mode = ModeOf(access);
  bool exists = false;
  if (files::Stat(target_.c_str(), &existing) == 0) {
    if (error_ = files::CheckRegularFile(existing); error_) return;
    exists = true;
    mode = existing.st_mode & 07777;
  } else if (errno != ENOENT) {
    error_ = files::LastError();
    return;
  }

  // O_EXCL: a name some other file took in the meantime is never reused.
  files::Descriptor fd;
  for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
    temporary_ = UnusedTemporaryName(target_);
    fd = files::Descriptor(files::Open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
    if (!fd.valid() && errno != EEXIST) break;
  }
  if (!fd.valid()) {
    error_ = files::LastError();
    return;
  }
  created_ = true;

  // Another owner is kept where the system allows it (as root); the mode is
  // set afterwards, as a change of owner clears some of its bits.
  if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
    files::Fchown(fd.get(), existing.st_uid, existing.st_gid);
  }
  if (files::Fchmod(fd.get(), mode) != 0) {
    error_ = files::LastError();
    return;
  }
  const char* p = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t n = files::Write(fd.get(), p, left);
    if (n <= 0) {
      error_ = n < 0 ? files::LastError() : std::make_error_code(std::errc::no_space_on_device);
      return;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (files::Fsync(fd.get()) != 0 || !fd.CloseNow()) {
    error_ = files::LastError();
    return;
  }
  ready_ = true;
}

ReplacementFile::~ReplacementFile() {
  if (created_ && !committed_) files::Unlink(temporary_.c_str());
}

bool ReplacementFile::Commit() { return CommitBy(files::Rename); }

bool ReplacementFile::CommitNew() { return CommitBy(files::RenameNoReplace); }

bool ReplacementFile::CommitBy(int (*rename)(const char* from, const char* to)) {
  if (!ready_ || committed_) return committed_;
  if (rename(temporary_.c_str(), target_.c_str()) != 0) {
    error_ = files::LastError();
    return false;
  }
  committed_ = true;
  return true;
}

bool SyncFolder(const fs::path& folder, std::error_code& error) {
  // Closing a folder opened for reading cannot lose anything; its result is
  // not looked at.
  files::Descriptor fd(files::Open(folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (!fd.valid() || files::Fsync(fd.get()) != 0) {
    error = files::LastError();
    return false;
  }
  return true;
}

bool SyncFile(const fs::path& file, std::error_code& error) {
  // Read-only is enough to flush; O_NONBLOCK never waits on a pipe put in
  // the file's place since it was read.
  files::Descriptor fd(files::Open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) {
    error = errno == ENXIO ? files::NotRegularFile() : files::LastError();
    return false;
  }
  struct stat st{};
  if (files::Fstat(fd.get(), &st) != 0) {
    error = files::LastError();
    return false;
  }
  if (error = files::CheckRegularFile(st); error) return false;
  if (files::Fsync(fd.get()) != 0) {
    error = files::LastError();
    return false;
  }
  return true;
}

WriteResult ConfirmOnDisk(const fs::path& file, std::error_code& error) {
  error.clear();
  if (!SyncFile(file, error) || !SyncFolder(FolderOf(file), error)) return WriteResult::Unconfirmed;
  return WriteResult::Written;
}

fs::path SaveTarget(const fs::path& path, std::error_code& error) {
  error.clear();
  fs::path file = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(file, ec))) return file;
    const fs::path to = fs::read_symlink(file, ec);
    if (ec) {
      error = ec;
      return {};
    }
    file = to.is_absolute() ? to : FolderOf(file) / to;
  }
  error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return {};
}

fs::path LockFileOf(const fs::path& file) {
  fs::path lock = file;
  lock += ".lock";
  return lock;
}

FileLock::FileLock(const fs::path& file) {
  std::error_code ignored;
  fs::create_directories(FolderOf(file), ignored);
  const fs::path path = LockFileOf(file);
  // Every failure is the lock file's: its error says so.
  const auto fail = [this](const std::error_code& cause) {
    error_ = files::LockFileError(cause);
    fd_ = files::Descriptor();
  };
  // O_NONBLOCK: a pipe in its place is refused, not waited on.
  fd_ = files::Descriptor(files::Open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644));
  if (!fd_.valid()) {
    // A socket cannot be opened at all (ENXIO): it is no lock file either.
    fail(errno == ENXIO ? files::NotRegularFile() : files::LastError());
    return;
  }
  struct stat st{};
  if (files::Fstat(fd_.get(), &st) != 0) {
    fail(files::LastError());
    return;
  }
  if (const std::error_code kind = files::CheckRegularFile(st); kind) {
    fail(kind);
    return;
  }
  if (st.st_uid == ::geteuid() && (st.st_mode & 0644) != 0644) {
    files::Fchmod(fd_.get(), (st.st_mode | 0644) & 07777);
  }
  if (files::Flock(fd_.get(), LOCK_EX) != 0) {
    fail(files::LastError());
    return;
  }
  held_ = true;
}

std::string SaveFailureReason(const fs::path& file, const std::error_code& error) {
  if (!files::IsLockFileError(error)) return error.message();
  const std::error_code cause = files::LockFileCause(error);
  const std::string lock = "its lock file " + LockFileOf(file).string();
  if (cause == files::NotRegularFile()) return lock + " is not a regular file";
  return lock + " could not be used: " + cause.message();
}

WriteResult WriteFileAtomically(const fs::path& path, std::string_view contents, NewFileAccess access,
                                std::error_code* error) {
  std::error_code local;
  std::error_code& reason = error ? *error : local;
  const fs::path target = SaveTarget(path, reason);
  if (reason) return WriteResult::Failed;
  ReplacementFile file(target, contents, access);
  if (!file.Commit()) {
    reason = file.error();
    return WriteResult::Failed;
  }
  return SyncFolder(FolderOf(target), reason) ? WriteResult::Written : WriteResult::Unconfirmed;
}

}  // namespace platform
