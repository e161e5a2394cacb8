/*
 * Keeps each thread's open files in a map keyed by file number and hands out the lowest free
 * number on open. Platform read errors are wrapped as FileError with the path. OpenDataFile checks
 * the mode, picks a number, creates the file for mode 1, maps it and registers it. GetDataFile,
 * IsDataFileOpen and the close functions act only on the calling thread's map.
 */
#include "data_files.h"

#include "platform/file_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

thread_local std::int16_t gLogFileNumber = 0;

namespace core {
namespace {

// This thread's open files by number.
std::map<std::int16_t, DataFile>& OpenFiles() {
  // The map is thread_local, so another thread sees its own, possibly empty, map and can use the
  // same numbers.
  thread_local std::map<std::int16_t, DataFile> files;
  return files;
}

std::int16_t FreeFileNumber() {
  const auto& files = OpenFiles();
  // Searches upward from 1, so the lowest closed number is reused first.
  for (std::int16_t n = 1; n <= kMaxFileNumber; ++n) {
    if (!files.contains(n)) return n;
  }
  throw FileError("Too many files");
}

}  // namespace

std::span<const std::uint8_t> DataFile::bytes() {
  try {
    return file_.bytes();
  } catch (const std::runtime_error& e) {
    // Rewraps the error so that callers trapping only FileError also see read failures, prefixed
    // with the path.
    throw FileError(path().string() + ": " + e.what());
  }
}

DataFile& GetDataFile(std::int16_t number) {
  auto& files = OpenFiles();
  auto it = files.find(number);
  if (it == files.end()) throw FileError("Bad file name or number: " + std::to_string(number));
  return it->second;
}

bool IsDataFileOpen(std::int16_t number) { return OpenFiles().contains(number); }

void CloseDataFile(std::int16_t number) { OpenFiles().erase(number); }

void CloseAllDataFiles() { OpenFiles().clear(); }

std::filesystem::path ToFilesystemPath(const QString& path) { return platform::FileSystemPath(path); }

}  // namespace core

std::int16_t OpenDataFile(const QString& path, std::int16_t mode) {
  using namespace core;
  if (mode != kOpenBinaryRead && mode != kOpenBinaryReadWrite && mode != kOpenTextInput) {
    throw FileError("Bad file name or number: mode " + std::to_string(mode));
  }
  // The number is chosen before the open but inserted only on success, so a failed open leaves it
  // free.
  const std::int16_t number = FreeFileNumber();
  const std::filesystem::path fsPath = ToFilesystemPath(path);
  if (mode == kOpenBinaryReadWrite) {
    // O_CREAT only makes sure the file exists. The descriptor is closed at once, and the file is
    // then mapped like any other.
    const int fd = ::open(fsPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) throw FileError(fsPath.string() + ": " + std::strerror(errno));
    ::close(fd);
  }
  std::string why;
  auto file = platform::MappedFile::Open(fsPath, &why);
  if (!file) throw FileError(fsPath.string() + ": " + why);
  OpenFiles().emplace(number, DataFile(std::move(*file), mode));
  return number;
}
