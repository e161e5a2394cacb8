// Fuzzes the RTCP monitor, ATM policing and channel policing decoders
// through the whole road a logfile takes: any bytes as a logfile, read by
// the container reader, every section of type 68 or 49 decoded twice (the
// pre-filter off with the default limits, then on with small ones, answered
// by its proposal). Each decoder must succeed or fail without a crash, a
// hang or an allocation out of proportion to the file, and what it appends
// must be a whole measurement.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "decoders/traffic/atm_policing.h"
#include "decoders/traffic/channel_policing.h"
#include "decoders/traffic/prefilter.h"
#include "decoders/traffic/rtcp_stats.h"
#include "open_fuzz_logfile.h"
#include "settings/settings_globals.h"
#include "core/logfile_container.h"
#include "core/measurement_store.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckMeasurement(const core::Measurement& m, std::int16_t category, std::int32_t maxRows) {
  Check(m.Category == category);
  Check(m.StreamCount >= 1 && m.StreamCount <= maxRows && static_cast<std::size_t>(m.StreamCount) == m.Streams.size());
  Check(m.StreamTotals.size() == m.Streams.size());
  Check(m.GroupCount == 1 && m.Groups.size() == 1);
  Check(m.ValueSize == 8);
  Check(m.SampleTimes.size() == static_cast<std::size_t>(m.SampleCount) + 1);
  Check(m.Values.streams() == m.StreamCount && m.Values.samples() == m.SampleCount);
  if (category == core::kCategoryVoice) Check(m.Streams.back().Label == QStringLiteral("Total Interface"));
}

void Exercise(std::span<const std::uint8_t> data) {
  if (!fuzzing::OpenFuzzLogfile(data, "rtcp_policing_fuzz")) return;
  const std::int32_t count = fuzzing::FuzzSectionCount();
  for (std::int32_t h = 1; h <= count; ++h) {
    const auto i = static_cast<std::size_t>(h - 1);
    const std::uint16_t type = GetSectionType(gLogConfig.SectionNames[i].Id);
    if (type != 68 && type != 49) continue;
    const auto index = static_cast<std::int16_t>(h);
    for (const auto& [limit, prompt] : {std::pair{1024, 1}, std::pair{2, 0}}) {
      gMaxVoiceStreams = limit;
      gMaxChannels = limit;
      gMaxPrompt = prompt;
      struct Run {
        bool (*decode)(std::int16_t);
        std::int16_t category;
        std::int32_t maxRows;
      };
      const Run runs[] = {
          {&decoders::DecodeRTCPStats, core::kCategoryVoice, limit + 1},
          {&decoders::DecodePolicing, core::kCategoryPolicing, 1},
          {&decoders::DecodeChannelPolicing, core::kCategoryPolicing, limit},
      };
      // Type 68 is the RTCP monitor's; type 49 either policing decoder's,
      // whatever its subtype says.
      for (const Run& run : type == 68 ? std::span(runs, 1) : std::span(runs + 1, 2)) {
        gMeasurementAdded = 0;
        if (run.decode(index)) {
          CheckMeasurement(gLogFiles[0].Measurements.back(), run.category, run.maxRows);
        } else if (gMeasurementAdded == -1) {
          RemoveMeasurement();
        }
        Check(gPrefilter.Applied == 0 && gPrefilter.StartRecord == 1);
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
