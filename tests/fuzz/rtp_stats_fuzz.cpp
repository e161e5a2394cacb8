// Fuzzes the RTP statistics decoder through the whole road a logfile takes:
// any bytes as a logfile, read by the container reader, every section of
// type 83 decoded twice (the pre-filter off with the default limit, then
// on with a small one, answered by its proposal). The decoder must succeed
// or fail without a crash, a hang or an allocation out of proportion to the
// file, and what it appends must be a whole measurement.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "decoders/traffic/prefilter.h"
#include "decoders/traffic/rtp_stats.h"
#include "limited_decoder_fuzz.h"
#include "open_fuzz_logfile.h"
#include "settings/settings_globals.h"
#include "core/logfile_container.h"
#include "core/measurement_store.h"

namespace {

using fuzzing::Check;

void CheckMeasurement(const core::Measurement& m) {
  Check(m.Category == core::kCategoryVoice);
  Check(m.StreamCount >= 1 && static_cast<std::size_t>(m.StreamCount) == m.Streams.size());
  Check(m.Streams.back().Label == QStringLiteral("Total Interface"));
  Check(m.StreamTotals.size() == m.Streams.size());
  Check(m.GroupCount == 1 && m.Groups.size() == 1);
  Check(m.SampleTimes.size() == static_cast<std::size_t>(m.SampleCount) + 1);
  Check(m.Values.streams() == m.StreamCount && m.Values.samples() == m.SampleCount);
}

void Exercise(std::span<const std::uint8_t> data) {
  if (!fuzzing::OpenFuzzLogfile(data, "rtp_stats_fuzz")) return;
  const std::int32_t count = fuzzing::FuzzSectionCount();
  for (std::int32_t h = 1; h <= count; ++h) {
    if (GetSectionType(gLogConfig.SectionNames[static_cast<std::size_t>(h - 1)].Id) != 83) continue;
    fuzzing::DecodeUnderLimits(
        gMaxVoiceStreams, [&] { return decoders::DecodeRTPStats(static_cast<std::int16_t>(h)); },
        [](const core::Measurement& m, std::int32_t limit) {
          CheckMeasurement(m);
          Check(m.StreamCount <= limit + 1);
        });
  }
  gLogFiles.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Exercise(std::span<const std::uint8_t>(data, size));
  return 0;
}
