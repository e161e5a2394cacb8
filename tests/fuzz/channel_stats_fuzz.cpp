// Fuzzes the channel decoders (ATM VPI.VCI, Frame Relay DLCI, X.25 LCN and
// CIR statistics) through the whole road a logfile takes: any bytes as a
// logfile, read by the container reader, every section of types 75, 77, 88
// and 89 decoded by the decoder the dispatch table names for it, twice (the
// pre-filter off with the default limit, then on with a small limit,
// answered by its proposal). A decoder must succeed or fail without a crash,
// a hang or an allocation out of proportion to the file, and what it
// appends must be a whole measurement.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "decoders/dispatch.h"
#include "decoders/traffic/prefilter.h"
#include "core/measurement_store.h"
#include "limited_decoder_fuzz.h"
#include "open_fuzz_logfile.h"
#include "settings/settings_globals.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsChannelSection(std::uint16_t type) { return type == 75 || type == 77 || type == 88 || type == 89; }

void CheckMeasurement(const core::Measurement& m, std::int32_t limit, std::uint16_t type) {
  Check(m.Category == (type == 75 ? core::kCategoryCIR : core::kCategoryChannels));
  Check(m.ValueSize == 4);
  Check(m.StreamCount >= 1 && static_cast<std::size_t>(m.StreamCount) == m.Streams.size());
  if (type == 88 || type == 89 || (type == 77 && m.SubKind == 1)) Check(m.StreamCount <= limit);
  Check(m.StreamTotals.size() == m.Streams.size());
  Check(m.GroupCount >= 2 && static_cast<std::size_t>(m.GroupCount) == m.Groups.size());
  Check(m.SampleTimes.size() == static_cast<std::size_t>(m.SampleCount) + 1);
  Check(m.SingleValues.streams() == m.StreamCount && m.SingleValues.samples() == m.SampleCount);
  Check(m.SingleValues.groups() == m.GroupCount && m.SingleValues.directions() == 2);
}

void Exercise(std::span<const std::uint8_t> data) {
  if (!fuzzing::OpenFuzzLogfile(data, "channel_stats_fuzz")) return;
  gLogFiles[0].LineRate1 = gLogConfig.LineRateEQ;
  gLogFiles[0].LineRate2 = gLogConfig.LineRateLN;
  // As every limited decoder leaves it; the decoders without a limit never touch it.
  gPrefilter.Applied = 0;
  gPrefilter.StartRecord = 1;
  const auto count = static_cast<std::int32_t>(
      std::min({gLogConfig.Sections.size(), gLogConfig.SectionNames.size(), gLogConfig.BlockHeaders.size()}));
  for (std::int32_t h = 1; h <= count; ++h) {
    const auto i = static_cast<std::size_t>(h - 1);
    const std::uint16_t type = GetSectionType(gLogConfig.SectionNames[i].Id);
    if (!IsChannelSection(type) || IsConfigSection(gLogConfig.SectionNames[i].Id)) continue;
    const decoders::DispatchRow* row =
        decoders::FindDispatchRow(decoders::DispatchTable(), type, gLogConfig.BlockHeaders[i].Subtype);
    if (!row) continue;
    fuzzing::DecodeUnderLimits(
        gMaxChannels, [&] { return row->decode(static_cast<std::int16_t>(h), 0); },
        [&](const core::Measurement& m, std::int32_t limit) { CheckMeasurement(m, limit, type); });
  }
  gLogFiles.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Exercise(std::span<const std::uint8_t>(data, size));
  return 0;
}
