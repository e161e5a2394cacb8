// Fuzzes the protocol distribution decoder through the whole road a logfile
// takes: any bytes as a logfile, read by the container reader, every section
// of type 71 decoded in its three layers, twice each (the pre-filter off
// with the default limit, then on with a small limit, answered by its
// proposal). The decoder must succeed or fail without a crash, a hang or an
// allocation out of proportion to the file, and what it appends must be a
// whole measurement.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/logfile_container.h"
#include "core/measurement_store.h"
#include "decoders/traffic/protocol_distribution.h"
#include "limited_decoder_fuzz.h"
#include "open_fuzz_logfile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckMeasurement(const core::Measurement& m, std::int32_t limit, std::int16_t mode) {
  Check(m.Category == core::kCategoryProtocols && m.SubKind == mode);
  Check(m.ValueSize == 4);
  Check(m.StreamCount >= 1 && m.StreamCount <= limit && static_cast<std::size_t>(m.StreamCount) == m.Streams.size());
  Check(m.StreamTotals.size() == m.Streams.size());
  Check(m.GroupCount == 2 && m.Groups.size() == 2);
  Check(m.SampleTimes.size() == static_cast<std::size_t>(m.SampleCount) + 1);
  Check(m.SingleValues.streams() == m.StreamCount && m.SingleValues.samples() == m.SampleCount);
  Check(m.SingleValues.groups() == 2 && m.SingleValues.directions() == 2 && m.SingleValues.stats() == 4);
}

void Exercise(std::span<const std::uint8_t> data) {
  if (!fuzzing::OpenFuzzLogfile(data, "protocol_distribution_fuzz")) return;
  const std::int32_t count = fuzzing::FuzzSectionCount();
  for (std::int32_t h = 1; h <= count; ++h) {
    const std::int32_t id = gLogConfig.SectionNames[static_cast<std::size_t>(h - 1)].Id;
    if (GetSectionType(id) != 71 || IsConfigSection(id)) continue;
    for (const std::int16_t mode : {decoders::kNetworkLayer, decoders::kTransportLayer, decoders::kApplicationLayer}) {
      fuzzing::DecodeUnderLimits(
          gMaxProtocols, [&] { return decoders::DecodeProtocolDistribution(static_cast<std::int16_t>(h), mode); },
          [&](const core::Measurement& m, std::int32_t limit) { CheckMeasurement(m, limit, mode); });
    }
  }
  gLogFiles.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Exercise(std::span<const std::uint8_t>(data, size));
  return 0;
}
