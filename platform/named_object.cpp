/*
 * Keeps each named object as a lock file in the per-user runtime folder: Create takes a shared
 * flock that its open descriptor holds until destruction or move-assignment, and Exists tries a
 * non-blocking exclusive lock on the same file, which fails only while some shared lock is held.
 */
#include "named_object.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

namespace platform {
namespace {

// Names are what the programs spell; anything that could leave the folder
// or hide a file is refused.
bool IsUsableName(std::string_view name) {
  // Only ASCII letters, digits, '_' and '-' pass, so "a/b", ".x" or a 201-character name is
  // refused.
  if (name.empty() || name.size() > 200) return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-';
    if (!ok) return false;
  }
  return true;
}

std::filesystem::path ObjectFile(NamedObjectKind kind, std::string_view name) {
  // The two kinds get separate files: event "Foo" is event.Foo.lock and mutex "Foo" is
  // mutex.Foo.lock.
  const char* prefix = kind == NamedObjectKind::Event ? "event." : "mutex.";
  return NamedObject::RuntimeFolder() / (prefix + std::string(name) + ".lock");
}

}  // namespace

std::filesystem::path NamedObject::RuntimeFolder() {
  std::filesystem::path base;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    base = std::filesystem::path(run) / "lumivar";
  } else {
    base = "/tmp/lumivar-" + std::to_string(::getuid());
  }
  return base;
}

std::optional<NamedObject> NamedObject::Create(NamedObjectKind kind, std::string_view name) {
  if (!IsUsableName(name)) return std::nullopt;
  const auto folder = RuntimeFolder();
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat st {};
  // lstat does not follow a link, so the folder must itself be a directory this user owns.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return std::nullopt;

  const auto file = ObjectFile(kind, name);
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::nullopt;
  // Shared: every holder keeps the object alive; only the last one's exit ends it.
  if (::flock(fd, LOCK_SH) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return NamedObject(fd);
}

bool NamedObject::Exists(NamedObjectKind kind, std::string_view name) {
  if (!IsUsableName(name)) return false;
  int fd = ::open(ObjectFile(kind, name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // An exclusive lock is refused while any holder keeps its shared lock.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

NamedObject::NamedObject(NamedObject&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

NamedObject& NamedObject::operator=(NamedObject&& other) noexcept {
  if (this != &other) {
    // Closing drops this object's own shared lock before it takes over the other's descriptor.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

NamedObject::~NamedObject() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
