// Fuzzes the protocol statistics, node statistics and top talkers decoders
// through the road a logfile takes: any bytes as a logfile, read by the
// container reader, every section of type 29, 36 or 17 decoded twice (the
// pre-filter off with the default limit, then on with a small one, answered
// by its proposal). A decoder must succeed or fail without a crash, a hang
// or an allocation out of proportion to the file; what it appends must be a
// whole measurement with no more rows than the limit, and the pre-filter
// record is left ready for the next decoder.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>

#include "core/logfile_container.h"
#include "core/measurement_store.h"
#include "decoders/traffic/node_stats.h"
#include "decoders/traffic/prefilter.h"
#include "decoders/traffic/protocol_stats.h"
#include "decoders/traffic/top_talkers.h"
#include "open_fuzz_logfile.h"
#include "settings/settings_globals.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckMeasurement(const core::Measurement& m, std::int32_t limit) {
  Check(m.Category == core::kCategoryProtocols || m.Category == core::kCategoryNodes ||
        m.Category == core::kCategoryChannels);
  Check(m.StreamCount >= 1 && m.StreamCount <= limit);
  Check(static_cast<std::size_t>(m.StreamCount) == m.Streams.size() && m.StreamTotals.size() == m.Streams.size());
  Check(m.GroupCount >= 2 && m.GroupCount <= 3 && static_cast<std::size_t>(m.GroupCount) == m.Groups.size());
  for (const core::MeasurementGroup& g : m.Groups) {
    Check(g.Units.size() == static_cast<std::size_t>(g.StatCount) && g.StatNameIds.size() == g.Units.size());
    Check(g.DirectionCount >= 1 && g.DirectionCount <= m.MaxDirectionCount && g.StatCount <= m.MaxStatCount);
  }
  Check(m.ValueSize == 4);
  Check(m.SampleTimes.size() == static_cast<std::size_t>(m.SampleCount) + 1);
  Check(m.SingleValues.samples() == m.SampleCount && m.SingleValues.streams() == m.StreamCount);
}

using Decoder = bool (*)(std::int16_t);

Decoder DecoderOf(std::int32_t type) {
  switch (type) {
    case 29: return &decoders::DecodeProtocolStats;
    case 36: return &decoders::DecodeNodeStats;
    case 17: return &decoders::DecodeTopTalkers;
    default: return nullptr;
  }
}

void Exercise(std::span<const std::uint8_t> data) {
  if (!fuzzing::OpenFuzzLogfile(data, "lan_traffic_fuzz")) return;
  const std::int32_t count = fuzzing::FuzzSectionCount();
  for (std::int32_t h = 1; h <= count; ++h) {
    const std::int32_t id = gLogConfig.SectionNames[static_cast<std::size_t>(h - 1)].Id;
    const Decoder decode = IsConfigSection(id) != 0 ? nullptr : DecoderOf(GetSectionType(id));
    if (!decode) continue;
    for (const auto& [limit, prompt] : {std::pair{1024, 1}, std::pair{2, 0}}) {
      gMaxProtocols = gMaxChannels = gMaxNodes = limit;
      gMaxPrompt = prompt;
      const std::size_t before = gLogFiles[0].Measurements.size();
      gMeasurementAdded = 0;
      if (decode(static_cast<std::int16_t>(h))) {
        Check(gLogFiles[0].Measurements.size() == before + 1);
        CheckMeasurement(gLogFiles[0].Measurements.back(), limit);
      } else {
        if (gMeasurementAdded == -1) RemoveMeasurement();
        Check(gLogFiles[0].Measurements.size() == before);
      }
      Check(gPrefilter.Applied == 0 && gPrefilter.StartRecord == 1);
    }
  }
  gLogFiles.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Exercise(std::span<const std::uint8_t>(data, size));
  return 0;
}
