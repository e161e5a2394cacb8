// ATM policing (section type 49, subtype 19, with the configuration object
// "CATMPolicingData" in configuration section (56, 0): the policed
// connection's VPI (0) and VCI (4), both i32): one Policing measurement with
// a single row for the policed connection, one group "General" of five
// statistics, two directions, one sample per record.
//
// The section holds RecordCount fixed records of 88 bytes without headers:
// two 44-byte blocks, the first for direction 2 and the second for
// direction 1. A block holds 64-bit cumulative counters, high word first:
// Non-Conforming (4), Conforming (12), Total (20) and Virtual Tagged (32)
// cells; the first block's i32 at 40 is the sample's time in ticks of
// 1.024 ms since the log's start time.
//
// Counters are stored as read in sample 1 and as differences from sample 2
// on; a counter that falls was reset, and the interval's value is the new
// count. The Non-Conforming Ratio is a fraction (0 when Total is 0).
#include "decoders/traffic/atm_policing.h"

#include <array>
#include <string_view>

#include "core/text_lookup.h"
#include "decoders/counters.h"
#include "decoders/decoder_frame.h"
#include "decoders/sample_times.h"
#include "decoders/traffic/stream_frame.h"

namespace decoders {
namespace {

constexpr std::int32_t kConfigType = 56;
constexpr std::int32_t kConfigInstance = 0;
constexpr std::string_view kConfigClass = "CATMPolicingData";

constexpr std::uint64_t kRecordSize = 88;
constexpr std::uint64_t kBlockSize = 44;
constexpr std::uint64_t kTicksAt = 40;

enum Stat : std::int16_t { kConforming = 1, kNonConforming, kTotal, kRatio, kVirtualTagged };

constexpr StatDef kStats[] = {
    {kConforming, 201, 23100}, {kNonConforming, 201, 23101}, {kTotal, 201, 23102},
    {kRatio, 801, 23103},      {kVirtualTagged, 201, 23104},
};
constexpr GroupDef kGeneral = {1, 9100, 5, 2, kStats};

// The counters of one direction block, in the order of the statistics they feed.
enum Counter { kNonConformingCells, kConformingCells, kTotalCells, kTaggedCells, kCounterCount };
constexpr std::uint64_t kCounterAt[kCounterCount] = {4, 12, 20, 32};
using Counters = std::array<double, kCounterCount>;

Counters ReadBlock(const platform::ByteCursor& record, std::uint64_t blockAt) {
  platform::ByteCursor block = record.Window(blockAt, kBlockSize);
  Counters counters{};
  for (std::size_t c = 0; c < kCounterCount; ++c) {
    block.Seek(kCounterAt[c]);
    counters[c] = ReadCounter64HighFirst(block);
  }
  return counters;
}

// Direction d's block: direction 1 is the second, direction 2 the first.
constexpr std::uint64_t BlockOf(std::int32_t d) { return d == 1 ? kBlockSize : 0; }

}  // namespace

bool DecodePolicing(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    std::optional<platform::ByteCursor> config = FindDecoderConfig(kConfigType, kConfigInstance, kConfigClass);
    if (!config) return false;
    const std::int32_t vpi = config->I32();
    const std::int32_t vci = config->I32();

    core::Measurement& m = BeginMeasurement(core::kCategoryPolicing);
    m.SampleCount = SampleCountOf(block, kRecordSize);
    core::StreamEntry row;
    row.Keys[0] = vpi;
    row.Keys[1] = vci;
    row.Label = GetUIString(9110) + GetUIString(201) + QString::number(vpi) + GetUIString(202) + QString::number(vci);
    SetStreams(m, {std::move(row)});
    SetGroups(m, {MakeGroup(kGeneral)});
    SizeMeasurement(m, 8);

    const std::int32_t startTime = gLogConfig.StartTime;
    std::array<Counters, 2> previous{};
    FixedSampleWalk samples(block, kRecordSize);
    for (std::int32_t n = 1; n <= m.SampleCount; ++n) {
      ShowRecordProgress(n, m.SampleCount);
      const platform::ByteCursor record = samples.Next();
      core::SampleTime& time = m.SampleTimes[static_cast<std::size_t>(n)];
      time = FixedSampleTime(startTime, static_cast<std::int32_t>(record.U32At(kTicksAt)), Tick::Atm);
      SetInterval(m.SampleTimes, n);
      for (std::int32_t d = 1; d <= 2; ++d) {
        const Counters current = ReadBlock(record, BlockOf(d));
        Counters& before = previous[static_cast<std::size_t>(d - 1)];
        Counters value{};
        for (std::size_t c = 0; c < kCounterCount; ++c) value[c] = IntervalValue64(before[c], current[c], n > 1);
        before = current;
        auto cell = [&](Stat k) -> double& { return m.Values(d, k, 1, 1, n); };
        cell(kConforming) = value[kConformingCells];
        cell(kNonConforming) = value[kNonConformingCells];
        cell(kTotal) = value[kTotalCells];
        cell(kRatio) = value[kTotalCells] > 0 ? value[kNonConformingCells] / value[kTotalCells] : 0;
        cell(kVirtualTagged) = value[kTaggedCells];
      }
    }
    return true;
  });
}

}  // namespace decoders
