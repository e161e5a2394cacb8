// The file-system calls through which the programs load and save their own
// files (registry hives, profile files and their backups). Each behaves as
// its POSIX namesake and fails the same way (-1 and errno). A test installs a
// hook that sees every call before it runs and may fail it, or stop the
// process there, and then checks what a load or save left on disk.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::files {

enum class Call { Open, Read, Write, Fsync, Close, Rename, Unlink, Stat, Chmod, Chown, Lock };

std::string_view CallName(Call call);

class Hook {
 public:
  virtual ~Hook() = default;
  // Called before each call, with the path it names (a rename names its
  // destination; calls on an open file name nothing). 0 lets the call run;
  // any other value is the errno it fails with instead. A failed close
  // still releases the descriptor.
  virtual int Before(Call call, std::string_view path) = 0;
};

// Installs a hook for the life of this object, then restores the previous one.
class ScopedHook {
 public:
  explicit ScopedHook(Hook& hook);
  ~ScopedHook();
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;

 private:
  Hook* previous_;
};

int Open(const char* path, int flags, mode_t mode = 0);
ssize_t Read(int fd, void* buffer, std::size_t size);
ssize_t Write(int fd, const void* buffer, std::size_t size);
int Fsync(int fd);
int Close(int fd);
int Rename(const char* from, const char* to);
// Renames only when no file has the name `to`; fails with EEXIST when one
// has (a file there is never replaced).
int RenameNoReplace(const char* from, const char* to);
int Unlink(const char* path);
// Follows a symbolic link, as open does.
int Stat(const char* path, struct stat* out);
// Does not follow a symbolic link.
int Lstat(const char* path, struct stat* out);
int Fstat(int fd, struct stat* out);
int Fchmod(int fd, mode_t mode);
int Fchown(int fd, uid_t owner, gid_t group);
int Flock(int fd, int operation);

// An open descriptor, closed (through Close) when the object goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now; false (with errno) when the close reported an error.
  bool CloseNow();

 private:
  int fd_ = -1;
};

enum class ReadOutcome { Read, Missing, Failed };

// Reads a file whole, or only its first `limit` bytes. Only a file that does
// not exist is Missing; any other failure to open or to read to the end is
// Failed, with the reason in `error`, and `out` is then empty. Only a regular
// file is read: a pipe or a device is Failed (NotRegularFile) without waiting
// for a writer, a folder Failed with EISDIR.
ReadOutcome ReadFile(const std::filesystem::path& path, std::string& out, std::error_code& error,
                     std::size_t limit = static_cast<std::size_t>(-1));

// The error of the last failed call, as an error code.
std::error_code LastError();

// A pipe, device or socket where a regular file belongs.
std::error_code NotRegularFile();
// The lock file beside a file could not be used, because of `cause` (an
// errno value's error, or NotRegularFile). Its message says that the lock
// file is at fault, so that nobody takes it for the file itself.
std::error_code LockFileError(const std::error_code& cause);
// LockFileError(NotRegularFile()).
std::error_code LockNotRegularFile();
bool IsLockFileError(const std::error_code& error);
// Why the lock file could not be used; any other error as it is.
std::error_code LockFileCause(const std::error_code& error);
// EISDIR for a folder, NotRegularFile for anything else that is not a
// regular file; no error for a regular file.
std::error_code CheckRegularFile(const struct stat& st);

}  // namespace platform::files
