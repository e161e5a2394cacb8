// Fuzzes the LAN vitals decoder: any bytes as a logfile, read by the
// container reader, every data section decoded as vitals twice (the
// single-interface and the multiport measurement), on a logfile of one,
// two or no directions. The decoder must succeed or fail without a crash, a
// hang or an allocation out of proportion to the file, and what it appends
// must be a whole measurement. At start it runs the writer's vitals
// examples, so that they pass the sanitizers on every run.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "decoders/vitals/lan_vitals.h"
#include "decoders/vitals/lan_vitals_records.h"
#include "logwriter/lan_vitals.h"
#include "core/logfile_container.h"
#include "core/measurement_store.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckMeasurement(const core::Measurement& m, std::int16_t category, std::size_t fileSize) {
  Check(m.Category == category);
  Check(m.SampleCount >= 0);
  // Every record holds at least the smallest vitals record.
  Check(static_cast<std::uint64_t>(m.SampleCount) * decoders::lan::kMinimumRecordSize <= fileSize);
  Check(m.SampleTimes.size() == static_cast<std::size_t>(m.SampleCount) + 1);
  Check(m.GroupCount >= 2 && m.Groups.size() == static_cast<std::size_t>(m.GroupCount));
  Check(m.Groups[0].GroupId == 1 && m.Groups[1].GroupId == 2);
  if (category == core::kCategoryMultiportVitals) {
    Check((m.StreamCount == 4 || m.StreamCount == 8) && m.Streams.size() == static_cast<std::size_t>(m.StreamCount));
  } else {
    Check(m.StreamCount == 1);
  }
  Check(m.Values.samples() == m.SampleCount && m.Values.streams() == m.StreamCount);
}

void Exercise(std::span<const std::uint8_t> file) {
  core::LogfileConfig config;
  if (!core::ReadContainer(file, config).accepted) return;
  gLogFiles.assign(1, core::LogFileEntry{});
  core::LogFileEntry& entry = gLogFiles[0];
  entry.InterfaceType = config.InterfaceType;
  entry.LinkProtocol = config.LinkProtocol;
  entry.DirectionCount = static_cast<std::int16_t>(file.size() % 3);
  entry.LineRate1 = config.LineRateEQ;
  entry.LineRate2 = config.LineRateLN;
  gCurrentLogFile = 1;
  for (std::size_t i = 0; i < config.Sections.size() && i < config.SectionNames.size(); ++i) {
    if (IsConfigSection(config.SectionNames[i].Id) != 0) continue;
    for (const std::int16_t category : {core::kCategoryVitals, core::kCategoryMultiportVitals}) {
      gMeasurementAdded = 0;
      if (decoders::DecodeVitals(config, file, static_cast<std::int16_t>(i + 1), category)) {
        CheckMeasurement(entry.Measurements.back(), category, file.size());
      } else if (gMeasurementAdded == -1) {
        RemoveMeasurement();
      }
    }
  }
  gLogFiles.clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const auto& file : logwriter::LanVitalsExamples()) Exercise(file.bytes);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Exercise(std::span<const std::uint8_t>(data, size));
  return 0;
}
