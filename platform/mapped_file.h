// A file opened for reading and seen as one span of bytes: memory-mapped on
// first use (read in large blocks where a map is not possible). Only regular
// files are opened, so a name that leads to a pipe or a device can never
// block or feed endless bytes.
//
// The bytes stay valid while the object lives. Another program may shorten
// the file while it is mapped: the pages past its new end would fault
// (SIGBUS) when read. Every map is guarded against that: such a fault, on
// whichever thread, turns the rest of that map into zero pages and marks it
// damaged, and the read goes on. Readers ask damaged() once they are done
// and throw away what they read from a damaged file.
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

  // True when the file changed while it was open: it was shortened under the
  // map (the bytes past its new end read as zeros), or its length or time of
  // change is no longer what it was when it was opened (rewritten or grown
  // in place). What was read from it cannot be trusted.
  bool damaged() const;

 private:
  MappedFile(int fd, std::uint64_t size, std::int64_t modifiedNs, std::filesystem::path path);
  void Release() noexcept;

  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::int64_t modifiedNs_ = 0;  // the time of its last change when it was opened
  std::filesystem::path path_;
  void* map_ = nullptr;
  int guard_ = -1;  // the map's guard, -1 none
  std::vector<std::uint8_t> buffer_;  // used when the file cannot be mapped
  bool loaded_ = false;
};

}  // namespace platform
