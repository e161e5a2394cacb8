// For fuzz targets of decoders that read the open logfile: the input bytes
// written to a file in the run's private folder, opened on gLogFileNumber
// and read into gLogConfig by the container reader, with one logfile entry
// in gLogFiles (gCurrentLogFile 1) for the decoders to append to.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "core/data_files.h"
#include "core/logfile_container.h"
#include "core/measurement_store.h"
#include "decoders/traffic/prefilter.h"
#include "logwriter/logfile_writer.h"
#include "private_folder.h"

namespace fuzzing {

// False when the bytes are no logfile the container reader accepts.
inline bool OpenFuzzLogfile(std::span<const std::uint8_t> data, const std::string& target) {
  const std::filesystem::path path = PrivateFolder() / (target + ".dat");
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

// Ends the run (a finding) when a condition does not hold.
inline void Check(bool condition) {
  if (!condition) std::abort();
}

// One decoder call as the import driver makes it: when it succeeds, checked
// is given the measurement it appended; when it fails after appending, the
// measurement is removed. Either way the pre-filter's call state must be
// cleared afterwards.
template <typename Decode, typename Checked>
void DecodeAndCheck(Decode&& decode, Checked&& checked) {
  gMeasurementAdded = 0;
  if (decode()) {
    checked(gLogFiles[0].Measurements.back());
  } else if (gMeasurementAdded == -1) {
    RemoveMeasurement();
  }
  Check(gPrefilter.Applied == 0 && gPrefilter.StartRecord == 1);
}

// The number of sections that have an entry in both the directory and the names.
inline std::int32_t FuzzSectionCount() {
  return static_cast<std::int32_t>(std::min(gLogConfig.Sections.size(), gLogConfig.SectionNames.size()));
}

}  // namespace fuzzing
