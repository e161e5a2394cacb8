#include "file_calls.h"

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

int Unlink(const char* path) {
  if (const int e = Injected(Call::Unlink, path)) return Fail<int>(e);
  return ::unlink(path);
}

int Stat(const char* path, struct stat* out) {
  if (const int e = Injected(Call::Stat, path)) return Fail<int>(e);
  return ::stat(path, out);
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

ReadOutcome ReadFile(const std::filesystem::path& path, std::string& out, std::error_code& error,
                     std::size_t limit) {
  out.clear();
  error.clear();
  Descriptor fd(Open(path.c_str(), O_RDONLY));
  if (!fd.valid()) {
    if (errno == ENOENT) return ReadOutcome::Missing;
    error = LastError();
    return ReadOutcome::Failed;
  }
  std::string chunk(kReadChunk, '\0');
  while (out.size() < limit) {
    const std::size_t want = std::min(chunk.size(), limit - out.size());
    const ssize_t n = Read(fd.get(), chunk.data(), want);
    if (n < 0) {
      error = LastError();
      out.clear();
      return ReadOutcome::Failed;
    }
    if (n == 0) break;
    out.append(chunk.data(), static_cast<std::size_t>(n));
  }
  return ReadOutcome::Read;
}

}  // namespace platform::files
