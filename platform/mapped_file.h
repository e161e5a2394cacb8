// A file opened for reading and seen as one span of bytes: memory-mapped on
// first use (read in large blocks where a map is not possible). Only regular
// files are opened, so a name that leads to a pipe or a device can never
// block or feed endless bytes.
//
// The bytes stay valid while the object lives. A file that another program
// shortens while it is mapped can still fault; logfiles are read after their
// recording has ended, which is the setting this is written for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

class MappedFile {
 public:
  // Opens the file; nullopt when it cannot be opened or is not a regular
  // file, with the reason in *error when error is given.
  static std::optional<MappedFile> Open(const std::filesystem::path& path, std::string* error = nullptr);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // The length of the file when it was opened.
  std::uint64_t size() const { return size_; }
  const std::filesystem::path& path() const { return path_; }

  // All bytes of the file, mapped on the first call. Throws std::runtime_error
  // when they cannot be mapped or read (too large for the address space, an
  // I/O error, a file shortened since it was opened).
  std::span<const std::uint8_t> bytes();

 private:
  MappedFile(int fd, std::uint64_t size, std::filesystem::path path);
  void Release() noexcept;

  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::filesystem::path path_;
  void* map_ = nullptr;
  std::vector<std::uint8_t> buffer_;  // used when the file cannot be mapped
  bool loaded_ = false;
};

}  // namespace platform
