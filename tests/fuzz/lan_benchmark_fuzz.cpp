// Fuzzes the LAN benchmark decoder through the whole road a logfile takes:
// any bytes as a logfile, read by the container reader, every section of
// type 63 decoded. The decoder must succeed or fail without a crash, a hang
// or an allocation out of proportion to the file, and what it appends must
// be a whole measurement: four tests whose point and series counts match
// their tables.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/logfile_container.h"
#include "core/measurement_store.h"
#include "decoders/vitals/lan_benchmark.h"
#include "open_fuzz_logfile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckMeasurement(const core::Measurement& m) {
  Check(m.Category == core::kCategoryBenchmarking && m.ChartKind == 1);
  Check(m.SampleCount == 4 && m.StreamCount == 0);
  Check(m.GroupCount == 1 && m.Groups.size() == 1 && m.Groups[0].StatCount == 4);
  Check(m.BenchmarkTests.size() == 4);
  for (const core::BenchmarkTest& t : m.BenchmarkTests) {
    Check(t.SeriesCount >= 1 && t.PointCount >= 1);
    Check(t.SeriesNames.size() == static_cast<std::size_t>(t.SeriesCount));
    const auto cells = static_cast<std::size_t>(t.SeriesCount) * static_cast<std::size_t>(t.PointCount);
    Check(t.XValues.size() == cells && t.YValues.size() == cells);
    Check(cells <= static_cast<std::size_t>(decoders::kMaxBenchmarkPoints));
  }
}

void Exercise(std::span<const std::uint8_t> data) {
  if (!fuzzing::OpenFuzzLogfile(data, "lan_benchmark_fuzz")) return;
  const std::int32_t count = fuzzing::FuzzSectionCount();
  for (std::int32_t h = 1; h <= count; ++h) {
    if (GetSectionType(gLogConfig.SectionNames[static_cast<std::size_t>(h - 1)].Id) != 63) continue;
    gMeasurementAdded = 0;
    if (decoders::DecodeBenchmark(static_cast<std::int16_t>(h))) {
      CheckMeasurement(gLogFiles[0].Measurements.back());
    } else if (gMeasurementAdded == -1) {
      RemoveMeasurement();
    }
  }
  gLogFiles.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Exercise(std::span<const std::uint8_t>(data, size));
  return 0;
}
