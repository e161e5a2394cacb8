// Fuzzes the node and connection statistics decoder through the whole road
// a logfile takes: any bytes as a logfile, read by the container reader,
// every section of type 34 decoded in both modes, first with the pre-filter
// off and the default limits, then on with small limits answered by its
// proposal. The decoder must succeed or fail without a crash, a hang or an
// allocation out of proportion to the file; what it appends must be a
// whole measurement, and it must leave the pre-filter's call state cleared.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>

#include "decoders/traffic/node_connection_stats.h"
#include "decoders/traffic/prefilter.h"
#include "open_fuzz_logfile.h"
#include "settings/settings_globals.h"
#include "core/logfile_container.h"
#include "core/measurement_store.h"

namespace {

using fuzzing::Check;

void CheckMeasurement(const core::Measurement& m, std::int16_t mode, std::int32_t limit) {
  const bool nodes = mode == decoders::kNodesMode;
  Check(m.Category == (nodes ? core::kCategoryNodes : core::kCategoryConnections));
  Check(m.StreamCount >= 1 && m.StreamCount <= limit && static_cast<std::size_t>(m.StreamCount) == m.Streams.size());
  Check(m.StreamTotals.size() == m.Streams.size());
  for (const core::StreamEntry& s : m.Streams) Check(s.RowKind == (nodes ? 0 : 5));
  Check(m.GroupCount == 2 && m.Groups.size() == 2);
  Check(m.MaxStatCount == (nodes ? 4 : 9) && m.MaxDirectionCount == 1);
  Check(m.SampleCount >= 2 && m.SampleTimes.size() == static_cast<std::size_t>(m.SampleCount) + 1);
  Check(m.ValueSize == 4 && m.SingleValues.streams() == m.StreamCount && m.SingleValues.samples() == m.SampleCount);
}

void Exercise(std::span<const std::uint8_t> data) {
  if (!fuzzing::OpenFuzzLogfile(data, "node_connection_fuzz")) return;
  const std::int32_t count = fuzzing::FuzzSectionCount();
  for (std::int32_t h = 1; h <= count; ++h) {
    if (GetSectionType(gLogConfig.SectionNames[static_cast<std::size_t>(h - 1)].Id) != 34) continue;
    for (const auto& [limitSetting, prompt] : {std::pair{1024, 1}, std::pair{2, 0}}) {
      const std::int32_t limit = limitSetting;
      gMaxNodes = limit;
      gMaxConnections = limit;
      gMaxPrompt = prompt;
      for (const std::int16_t mode : {decoders::kNodesMode, decoders::kConnectionsMode}) {
        fuzzing::DecodeAndCheck(
            [&] { return decoders::DecodeNodeConnectionStats(static_cast<std::int16_t>(h), mode); },
            [&](const core::Measurement& m) { CheckMeasurement(m, mode, limit); });
      }
    }
  }
  gLogFiles.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Exercise(std::span<const std::uint8_t>(data, size));
  return 0;
}
