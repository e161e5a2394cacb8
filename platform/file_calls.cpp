#include "file_calls.h"

#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace platform::files {
namespace {

Hook* gHook = nullptr;

// 0 when the call may run; otherwise the call fails with that errno.
int Injected(Call call, std::string_view path = {}) { return gHook ? gHook->Before(call, path) : 0; }

template <typename Result>
Result Fail(int error) {
  errno = error;
  return static_cast<Result>(-1);
}

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kFirstRead = 64 * 1024 * 1024;

enum class FileError { NotRegular = 1 };

class FileErrorCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "lumivar.files"; }
  std::string message(int code) const override {
    return static_cast<FileError>(code) == FileError::NotRegular ? "not a regular file" : "file error";
  }
};

const std::error_category& FileErrors() {
  static const FileErrorCategory category;
  return category;
}

// The errors of a lock file: the errno value of the cause, or
// kLockNotRegular for a lock file that is no regular file.
constexpr int kLockNotRegular = -1;

class LockFileErrorCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "lumivar.lock"; }
  std::string message(int code) const override {
    if (code == kLockNotRegular) return "its lock file is not a regular file";
    return "its lock file could not be used: " + std::generic_category().message(code);
  }
};

const std::error_category& LockFileErrors() {
  static const LockFileErrorCategory category;
  return category;
}

}  // namespace

std::string_view CallName(Call call) {
  switch (call) {
    case Call::Open: return "open";
    case Call::Read: return "read";
    case Call::Write: return "write";
    case Call::Fsync: return "fsync";
    case Call::Close: return "close";
    case Call::Rename: return "rename";
    case Call::Unlink: return "unlink";
    case Call::Stat: return "stat";
    case Call::Chmod: return "chmod";
    case Call::Chown: return "chown";
    case Call::Lock: return "lock";
  }
  return "call";
}

ScopedHook::ScopedHook(Hook& hook) : previous_(gHook) { gHook = &hook; }
ScopedHook::~ScopedHook() { gHook = previous_; }

int Open(const char* path, int flags, mode_t mode) {
  if (const int e = Injected(Call::Open, path)) return Fail<int>(e);
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t Read(int fd, void* buffer, std::size_t size) {
  if (const int e = Injected(Call::Read)) return Fail<ssize_t>(e);
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t Write(int fd, const void* buffer, std::size_t size) {
  if (const int e = Injected(Call::Write)) return Fail<ssize_t>(e);
  ssize_t n;
  do {
    n = ::write(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

int Fsync(int fd) {
  if (const int e = Injected(Call::Fsync)) return Fail<int>(e);
  return ::fsync(fd);
}

int Close(int fd) {
  const int e = Injected(Call::Close);
  // The descriptor is released whatever close reports; it is never retried.
  const int result = ::close(fd);
  return e ? Fail<int>(e) : result;
}

int Rename(const char* from, const char* to) {
  if (const int e = Injected(Call::Rename, to)) return Fail<int>(e);
  return ::rename(from, to);
}

int RenameNoReplace(const char* from, const char* to) {
  if (const int e = Injected(Call::Rename, to)) return Fail<int>(e);
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
  // A file system without the flag: a look, then the rename. The callers
  // hold the file's lock, so no writer of ours takes the name in between.
  struct stat st{};
  if (::lstat(to, &st) == 0) return Fail<int>(EEXIST);
  if (errno != ENOENT) return -1;
  return ::rename(from, to);
}

int Unlink(const char* path) {
  if (const int e = Injected(Call::Unlink, path)) return Fail<int>(e);
  return ::unlink(path);
}

int Stat(const char* path, struct stat* out) {
  if (const int e = Injected(Call::Stat, path)) return Fail<int>(e);
  return ::stat(path, out);
}

int Lstat(const char* path, struct stat* out) {
  if (const int e = Injected(Call::Stat, path)) return Fail<int>(e);
  return ::lstat(path, out);
}

int Fstat(int fd, struct stat* out) {
  if (const int e = Injected(Call::Stat)) return Fail<int>(e);
  return ::fstat(fd, out);
}

int Fchmod(int fd, mode_t mode) {
  if (const int e = Injected(Call::Chmod)) return Fail<int>(e);
  return ::fchmod(fd, mode);
}

int Fchown(int fd, uid_t owner, gid_t group) {
  if (const int e = Injected(Call::Chown)) return Fail<int>(e);
  return ::fchown(fd, owner, group);
}

int Flock(int fd, int operation) {
  if (const int e = Injected(Call::Lock)) return Fail<int>(e);
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result < 0 && errno == EINTR);
  return result;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) Close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) Close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

bool Descriptor::CloseNow() { return fd_ < 0 || Close(Release()) == 0; }

std::error_code LastError() { return {errno, std::generic_category()}; }

std::error_code NotRegularFile() { return {static_cast<int>(FileError::NotRegular), FileErrors()}; }
std::error_code LockNotRegularFile() { return {kLockNotRegular, LockFileErrors()}; }

std::error_code LockFileError(const std::error_code& cause) {
  if (cause == NotRegularFile() || cause == LockNotRegularFile()) return LockNotRegularFile();
  if (cause.category() == LockFileErrors()) return cause;
  // Only an errno value says what went wrong with a file; anything else is
  // an I/O error.
  const int value = cause.category() == std::generic_category() && cause.value() != 0 ? cause.value() : EIO;
  return {value, LockFileErrors()};
}

bool IsLockFileError(const std::error_code& error) { return error.category() == LockFileErrors(); }

std::error_code LockFileCause(const std::error_code& error) {
  if (!IsLockFileError(error)) return error;
  return error.value() == kLockNotRegular ? NotRegularFile() : std::error_code(error.value(), std::generic_category());
}

std::error_code CheckRegularFile(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::is_a_directory);
  return NotRegularFile();
}

ReadOutcome ReadFile(const std::filesystem::path& path, std::string& out, std::error_code& error,
                     std::size_t limit) {
  out.clear();
  error.clear();
  // Without O_NONBLOCK, opening a pipe would wait for a writer; on a regular
  // file the flag changes nothing.
  Descriptor fd(Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) {
    if (errno == ENOENT) return ReadOutcome::Missing;
    // A socket cannot be opened at all (ENXIO).
    error = errno == ENXIO ? NotRegularFile() : LastError();
    return ReadOutcome::Failed;
  }
  struct stat st{};
  if (Fstat(fd.get(), &st) != 0) {
    error = LastError();
    return ReadOutcome::Failed;
  }
  if (error = CheckRegularFile(st); error) return ReadOutcome::Failed;
  // Read straight into the string, sized at first for what the file says it
  // holds (but not past kFirstRead on its word alone), then grown as bytes
  // really arrive; a file that grows meanwhile still stops at the limit.
  const auto announced = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
  std::size_t used = 0;
  out.resize(std::min({limit, announced > 0 ? announced + 1 : kReadChunk, kFirstRead}));
  while (used < limit) {
    if (used == out.size()) out.resize(std::min(limit, out.size() + std::max(out.size(), kReadChunk)));
    const ssize_t n = Read(fd.get(), out.data() + used, out.size() - used);
    if (n < 0) {
      error = LastError();
      out.clear();
      return ReadOutcome::Failed;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  out.resize(used);
  return ReadOutcome::Read;
}

}  // namespace platform::files
