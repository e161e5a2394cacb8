// Open files by number, as the program's readers share them: the import
// driver opens a logfile on a free number (gLogFileNumber), the container
// reader and the decoders read it by that number, and the report driver
// closes every file at its end. Numbers and their files belong to the thread
// that opened them: a logfile imported on a thread of its own is open there
// only, and closed when its import ends.
//
// A file opened for reading is seen as one span of bytes (memory-mapped);
// readers take bounds-checked cursors over it and never read it by position
// except through ReadZeroTerminatedString, which keeps the file's position.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>

#include "platform/mapped_file.h"

namespace core {

// The platform's file error: a file that cannot be opened, a bad file
// number, no free number. Callers trap it.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// OpenDataFile modes.
inline constexpr std::int16_t kOpenBinaryRead = 0;       // binary, read, shared with other readers
inline constexpr std::int16_t kOpenBinaryReadWrite = 1;  // binary, read and write; a missing file is created
inline constexpr std::int16_t kOpenTextInput = 2;        // text input, shared

// File numbers run from 1 to this.
inline constexpr std::int16_t kMaxFileNumber = 255;

class DataFile {
 public:
  DataFile(platform::MappedFile file, std::int16_t mode) : file_(std::move(file)), mode_(mode) {}

  const std::filesystem::path& path() const { return file_.path(); }
  std::int16_t mode() const { return mode_; }
  std::uint64_t size() const { return file_.size(); }
  // The whole file; throws FileError when it cannot be read.
  std::span<const std::uint8_t> bytes();
  // True when the file was shortened, rewritten or grown by another program
  // while it was open (platform::MappedFile::damaged): what was read from it
  // cannot be trusted.
  bool damaged() const { return file_.damaged(); }

  // The file's read position, 1-based (1 = its first byte).
  std::int64_t position() const { return position_; }
  void set_position(std::int64_t position) { position_ = position; }

 private:
  platform::MappedFile file_;
  std::int16_t mode_;
  std::int64_t position_ = 1;
};

// The open file of a number on this thread; throws FileError for a number
// that is not open.
DataFile& GetDataFile(std::int16_t number);
bool IsDataFileOpen(std::int16_t number);
// Closing a number that is not open does nothing.
void CloseDataFile(std::int16_t number);
// Closes every file this thread opened.
void CloseAllDataFiles();

// The file-system path of a name, its bytes kept (platform/file_names.h).
std::filesystem::path ToFilesystemPath(const QString& path);

}  // namespace core

// The number of the logfile being imported on this thread: set by the
// import driver, read by the container reader and the decoders.
extern thread_local std::int16_t gLogFileNumber;

// Opens path on the next free file number and positions it at byte 1:
// mode 0 binary read (shared), 1 binary read and write (a missing file is
// created; writers replace files atomically through the platform, so the
// number itself is only read), 2 text input (shared). Any other mode opens
// nothing and fails with a bad-file-number error. Throws core::FileError
// when the file cannot be opened.
std::int16_t OpenDataFile(const QString& path, std::int16_t mode);
