#include "mapped_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

namespace platform {
namespace {

// The guards of the maps. A read of a page past the end of a file that was
// shortened under its map raises SIGBUS on the reading thread. The handler
// looks the address up among the guarded maps; in one, it maps zero pages
// over the rest of that map (every page after a page past the end is past
// it too), marks it faulted and returns, so that the read is done again and
// gives zeros. Anywhere else the signal takes the course it had before.
//
// Signal handling belongs to the process, so the table does too: a fixed
// number of slots that threads take and give back with atomic operations,
// which the handler reads without locks, whichever thread it interrupts.
constexpr std::size_t kGuardSlots = 256;

struct GuardSlot {
  std::atomic<bool> used{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> faulted{false};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

struct Guards {
  GuardSlot slots[kGuardSlots];
  std::uintptr_t pageSize = 4096;
  struct sigaction previous {};
  std::once_flag installed;
};
Guards gGuards;

void OnBusError(int signal, siginfo_t* info, void* context) {
  // si_code > 0: raised by a fault, not sent by a process.
  if (info && info->si_code > 0) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (GuardSlot& slot : gGuards.slots) {
      const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
      const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
      if (address < begin || address >= end) continue;
      const std::uintptr_t page = address & ~(gGuards.pageSize - 1);
      void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
      if (zeros == MAP_FAILED) break;
      slot.faulted.store(true, std::memory_order_release);
      return;
    }
  }
  // Not a guarded map: as if there were no guard.
  const struct sigaction& previous = gGuards.previous;
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction) {
    previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  } else {
    // The default action ends the process once this handler returns.
    ::sigaction(SIGBUS, &previous, nullptr);
    ::raise(signal);
  }
}

void InstallGuards() {
  std::call_once(gGuards.installed, [] {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) gGuards.pageSize = static_cast<std::uintptr_t>(page);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &gGuards.previous);
  });
}

// A slot guarding [map, map + length rounded up to pages); -1 when every slot is taken.
int Guard(void* map, std::size_t length) {
  InstallGuards();
  const auto begin = reinterpret_cast<std::uintptr_t>(map);
  const std::uintptr_t pages = (length + gGuards.pageSize - 1) & ~(gGuards.pageSize - 1);
  for (std::size_t i = 0; i < kGuardSlots; ++i) {
    GuardSlot& slot = gGuards.slots[i];
    bool free = false;
    if (!slot.used.compare_exchange_strong(free, true, std::memory_order_acq_rel)) continue;
    slot.faulted.store(false, std::memory_order_relaxed);
    slot.end.store(begin + pages, std::memory_order_release);
    slot.begin.store(begin, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void Unguard(int index) {
  GuardSlot& slot = gGuards.slots[index];
  slot.begin.store(0, std::memory_order_release);
  slot.end.store(0, std::memory_order_release);
  slot.used.store(false, std::memory_order_release);
}

std::int64_t ModifiedNs(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

}  // namespace

std::optional<MappedFile> MappedFile::Open(const std::filesystem::path& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<MappedFile> {
    if (error) *error = why;
    return std::nullopt;
  };
  // Non-blocking so that opening a pipe never waits for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    ::close(fd);
    return fail("not a regular file");
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return MappedFile(fd, static_cast<std::uint64_t>(st.st_size), ModifiedNs(st), path);
}

MappedFile::MappedFile(int fd, std::uint64_t size, std::int64_t modifiedNs, std::filesystem::path path)
    : fd_(fd), size_(size), modifiedNs_(modifiedNs), path_(std::move(path)) {}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      modifiedNs_(other.modifiedNs_),
      path_(std::move(other.path_)),
      map_(std::exchange(other.map_, nullptr)),
      guard_(std::exchange(other.guard_, -1)),
      buffer_(std::move(other.buffer_)),
      loaded_(std::exchange(other.loaded_, false)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    modifiedNs_ = other.modifiedNs_;
    path_ = std::move(other.path_);
    map_ = std::exchange(other.map_, nullptr);
    guard_ = std::exchange(other.guard_, -1);
    buffer_ = std::move(other.buffer_);
    loaded_ = std::exchange(other.loaded_, false);
  }
  return *this;
}

MappedFile::~MappedFile() { Release(); }

void MappedFile::Release() noexcept {
  if (guard_ >= 0) Unguard(guard_);
  guard_ = -1;
  if (map_) ::munmap(map_, static_cast<std::size_t>(size_));
  map_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  loaded_ = false;
}

bool MappedFile::damaged() const {
  if (guard_ >= 0 && gGuards.slots[guard_].faulted.load(std::memory_order_acquire)) return true;
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return true;
  return static_cast<std::uint64_t>(st.st_size) != size_ || ModifiedNs(st) != modifiedNs_;
}

std::span<const std::uint8_t> MappedFile::bytes() {
  if (loaded_) {
    if (map_) return {static_cast<const std::uint8_t*>(map_), static_cast<std::size_t>(size_)};
    return buffer_;
  }
  if (fd_ < 0) throw std::runtime_error("file is not open");
  if (size_ > std::numeric_limits<std::size_t>::max() / 2) throw std::runtime_error("file too large to read");
  const auto length = static_cast<std::size_t>(size_);
  if (length == 0) {
    loaded_ = true;
    return {};
  }
  // Readers go through the whole file: map every page at once (reading
  // ahead what is not cached yet) rather than one fault per few pages.
  void* map = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_, 0);
  if (map != MAP_FAILED) {
    guard_ = Guard(map, length);
    if (guard_ >= 0) {
      map_ = map;
      loaded_ = true;
      return {static_cast<const std::uint8_t*>(map_), length};
    }
    ::munmap(map, length);  // no guard to be had: read it instead
  }
  // No map (a file system that cannot map): read it in large blocks.
  try {
    buffer_.resize(length);
  } catch (const std::bad_alloc&) {
    throw std::runtime_error("not enough memory to read the file");
  }
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::pread(fd_, buffer_.data() + done, length - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      buffer_.clear();
      throw std::runtime_error(got == 0 ? "file shorter than when it was opened" : std::strerror(errno));
    }
    done += static_cast<std::size_t>(got);
  }
  loaded_ = true;
  return buffer_;
}

}  // namespace platform
