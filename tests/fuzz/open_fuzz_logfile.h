// For fuzz targets of decoders that read the open logfile: the input bytes
// written to a private temporary file, opened on gLogFileNumber and read
// into gLogConfig by the container reader, with one logfile entry in
// gLogFiles (gCurrentLogFile 1) for the decoders to append to.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "core/data_files.h"
#include "core/logfile_container.h"
#include "core/measurement_store.h"
#include "logwriter/logfile_writer.h"

namespace fuzzing {

// False when the bytes are no logfile the container reader accepts.
inline bool OpenFuzzLogfile(std::span<const std::uint8_t> data, const std::string& target) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / (target + "-" + std::to_string(getpid()) + ".dat");
  core::CloseAllDataFiles();
  logwriter::WriteBytes(path, {data.begin(), data.end()});
  try {
    gLogFileNumber = OpenDataFile(QString::fromStdString(path.string()), core::kOpenBinaryRead);
  } catch (const core::FileError&) {
    return false;
  }
  gLogConfig = core::LogfileConfig{};
  if (!core::ReadContainer(core::LogfileBytes(), gLogConfig).accepted) return false;
  gLogFiles.assign(1, core::LogFileEntry{});
  gLogFiles[0].FileName = QStringLiteral("fuzz.dat");
  gCurrentLogFile = 1;
  return true;
}

// The number of sections that have an entry in both the directory and the names.
inline std::int32_t FuzzSectionCount() {
  return static_cast<std::int32_t>(std::min(gLogConfig.Sections.size(), gLogConfig.SectionNames.size()));
}

}  // namespace fuzzing
