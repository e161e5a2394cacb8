// Fuzzes the WAN and ATM line status decoders: any bytes as a logfile, read
// by the container reader, every data section of type 7 decoded by both
// decoders (whatever its subtype). A decoder must succeed or fail without a
// crash, a hang or an allocation out of proportion to the file; what it
// appends must be a whole measurement, and when it turns a line away it
// appends nothing. At start it runs the writer's line status examples, so
// that they pass the sanitizers on every run.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/logfile_container.h"
#include "core/measurement_store.h"
#include "decoders/vitals/line_status.h"
#include "logwriter/line_status.h"
#include "open_fuzz_logfile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The smallest sample of any line status layout.
constexpr std::uint64_t kSmallestSample = 224;

void CheckMeasurement(const core::Measurement& m, std::size_t fileSize) {
  Check(m.Category == core::kCategoryVitals && m.NameId == 5200);
  Check(m.SampleCount >= 0 && static_cast<std::uint64_t>(m.SampleCount) * kSmallestSample <= fileSize);
  Check(m.StreamCount == 1);
  Check(m.GroupCount == 1 && m.Groups.size() == 1);
  const core::MeasurementGroup& g = m.Groups[0];
  Check(g.GroupId >= 40 && g.GroupId <= 47 && g.GroupId != 46);
  Check(g.DirectionCount == 2 && g.StatCount >= 5 && g.StatCount <= 19);
  Check(g.Units.size() == static_cast<std::size_t>(g.StatCount) && g.StatNameIds.size() == g.Units.size());
  Check(m.MaxStatCount == g.StatCount && m.MaxDirectionCount == 2 && m.ValueSize == 8);
  Check(m.SampleTimes.size() == static_cast<std::size_t>(m.SampleCount) + 1);
  Check(m.Values.samples() == m.SampleCount && m.Values.streams() == 1 && m.Values.stats() == g.StatCount);
}

void Exercise(std::span<const std::uint8_t> data) {
  if (!fuzzing::OpenFuzzLogfile(data, "line_status_fuzz")) return;
  const std::int32_t count = fuzzing::FuzzSectionCount();
  for (std::int32_t h = 1; h <= count; ++h) {
    const std::int32_t id = gLogConfig.SectionNames[static_cast<std::size_t>(h - 1)].Id;
    if (IsConfigSection(id) != 0 || GetSectionType(id) != 7) continue;
    for (const auto decode : {&decoders::DecodeWANLineStatus, &decoders::DecodeATMLineStatus}) {
      const std::size_t before = gLogFiles[0].Measurements.size();
      gMeasurementAdded = 0;
      if (decode(static_cast<std::int16_t>(h))) {
        Check(gLogFiles[0].Measurements.size() == before + 1);
        CheckMeasurement(gLogFiles[0].Measurements.back(), data.size());
      } else {
        if (gMeasurementAdded == -1) RemoveMeasurement();
        Check(gLogFiles[0].Measurements.size() == before);
      }
    }
  }
  gLogFiles.clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const auto& file : logwriter::LineStatusExamples()) Exercise(file.bytes);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Exercise(std::span<const std::uint8_t>(data, size));
  return 0;
}
