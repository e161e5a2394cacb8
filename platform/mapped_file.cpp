#include "mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace platform {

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
  return MappedFile(fd, static_cast<std::uint64_t>(st.st_size), path);
}

MappedFile::MappedFile(int fd, std::uint64_t size, std::filesystem::path path)
    : fd_(fd), size_(size), path_(std::move(path)) {}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      path_(std::move(other.path_)),
      map_(std::exchange(other.map_, nullptr)),
      buffer_(std::move(other.buffer_)),
      loaded_(std::exchange(other.loaded_, false)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    path_ = std::move(other.path_);
    map_ = std::exchange(other.map_, nullptr);
    buffer_ = std::move(other.buffer_);
    loaded_ = std::exchange(other.loaded_, false);
  }
  return *this;
}

MappedFile::~MappedFile() { Release(); }

void MappedFile::Release() noexcept {
  if (map_) ::munmap(map_, static_cast<std::size_t>(size_));
  map_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
  loaded_ = false;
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
    map_ = map;
    loaded_ = true;
    return {static_cast<const std::uint8_t*>(map_), length};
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
