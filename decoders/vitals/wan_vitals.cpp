// WAN line vitals (section type 6, subtype 31): one Vitals measurement per
// block with line utilisation, bit and frame rates, byte and frame counts,
// WAN error frames and the user's logical filter counters, per direction
// (EQ, LN) and logging interval.
//
// The block holds fixed 264-byte samples without a SampleHeader: a 128-byte
// direction block for EQ, one for LN, and a tick count in milliseconds since
// the log's start. A direction block holds five 64-bit counters (frames,
// bytes, FCS error frames, short frames, abort frames; low word first), six
// 32-bit values (V1 peak bit rate in kbit/s since the start of the run, V4
// line rate in kbit/s) and sixteen 32-bit filter counters.
#include "decoders/vitals/wan_vitals.h"

#include <array>
#include <iterator>
#include <span>
#include <vector>

#include "decoders/counters.h"
#include "decoders/decoder_frame.h"
#include "decoders/sample_times.h"
#include "core/logfile_container.h"

namespace decoders {
namespace {

constexpr std::uint64_t kSampleSize = 264;
constexpr std::uint64_t kDirectionSize = 128;
constexpr std::uint64_t kTickOffset = 256;

// Where each logged field lies in a direction block.
constexpr std::uint64_t kCounterOffset = 0;  // C0..C4, 8 bytes each
constexpr std::uint64_t kValueOffset = 40;   // V0..V5, 4 bytes each
constexpr std::uint64_t kFilterOffset = 64;  // F0..F15, 4 bytes each
constexpr std::size_t kCounters = 5;
constexpr std::size_t kValues = 6;
constexpr std::size_t kFilters = 16;

enum Counter { kFrames = 0, kBytes = 1, kFcsErrors = 2, kShortFrames = 3, kAbortFrames = 4 };
enum Value { kPeakBitRateKbps = 1, kLineRateKbps = 4 };

// Group ids and their places in the measurement.
constexpr std::int16_t kThroughputGroup = 1;
constexpr std::int16_t kCountsGroup = 2;
constexpr std::int16_t kWanGroup = 25;

enum ThroughputStat { kUtilisation = 1, kPeakUtilisation = 2, kBitRate = 3, kPeakBitRate = 4, kFrameRate = 6,
                      kFrameLength = 8 };
enum CountStat { kByteCount = 1, kFrameCount = 2 };

constexpr StatDef kThroughputStats[] = {
    {kUtilisation, 5, 9200},  {kPeakUtilisation, 5, 9201}, {kBitRate, 6, 9203},
    {kPeakBitRate, 6, 9204},  {kFrameRate, 7, 9208},       {kFrameLength, 10, 9212},
};
constexpr StatDef kCountStats[] = {{kByteCount, 1, 9202}, {kFrameCount, 2, 9207}};

// The WAN error frames: statistic, unit, name, and the counter it counts.
struct WanStat {
  StatDef def;
  Counter counter;
};
constexpr WanStat kWanStats[] = {
    {{2, 2, 12501}, kAbortFrames},
    {{3, 2, 12502}, kShortFrames},
    {{4, 2, 12503}, kFcsErrors},
};
constexpr StatDef kWanStatDefs[] = {kWanStats[0].def, kWanStats[1].def, kWanStats[2].def};

constexpr GroupDef kThroughput = {kThroughputGroup, 9101, 11, 2, kThroughputStats};
constexpr GroupDef kCounts = {kCountsGroup, 9102, 4, 2, kCountStats};
constexpr GroupDef kWan = {kWanGroup, 9107, 8, 2, kWanStatDefs};

// One direction block as logged.
struct DirectionBlock {
  std::array<double, kCounters> counters{};
  std::array<double, kValues> values{};
  std::array<double, kFilters> filters{};
};

// Reads what the measurement uses: the counters, V1, V4 and the first
// filterCount filter counters.
DirectionBlock ReadDirection(const platform::ByteCursor& sample, std::uint64_t offset, std::size_t filterCount) {
  const platform::ByteCursor block = sample.Window(offset, kDirectionSize);
  DirectionBlock d;
  for (std::size_t i = 0; i < kCounters; ++i) d.counters[i] = static_cast<double>(block.U64At(kCounterOffset + 8 * i));
  for (const std::size_t i : {std::size_t{kPeakBitRateKbps}, std::size_t{kLineRateKbps}}) {
    d.values[i] = block.U32At(kValueOffset + 4 * i);
  }
  for (std::size_t i = 0; i < filterCount && i < kFilters; ++i) d.filters[i] = block.U32At(kFilterOffset + 4 * i);
  return d;
}

}  // namespace

bool DecodeWANVitals(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    const core::LogfileConfig& config = gLogConfig;
    const bool userRate = core::CurrentLogFile().UserRateApplied == -1;

    core::Measurement& m = BeginMeasurement(core::kCategoryVitals);
    m.SampleCount = SampleCountOf(block, kSampleSize);
    m.StreamCount = 1;
    std::vector<core::MeasurementGroup> groups = {MakeGroup(kThroughput), MakeGroup(kCounts), MakeGroup(kWan)};
    if (config.FilterCount > 0) groups.push_back(MakeFilterGroup(config.FilterNames));
    SetGroups(m, std::move(groups));
    SizeMeasurement(m, 8);
    const bool hasFilters = m.GroupCount == 4;
    const std::int32_t filterCount = hasFilters ? m.Groups[3].StatCount : 0;

    // Each statistic's time series of each direction, looked up once.
    struct Series {
      std::span<double> throughput[kFrameLength + 1];
      std::span<double> counts[kFrameCount + 1];
      std::span<double> wan[std::size(kWanStats)];
      std::vector<std::span<double>> filters;
    };
    std::array<Series, 2> series;
    for (std::int32_t d = 1; d <= 2; ++d) {
      Series& out = series[static_cast<std::size_t>(d - 1)];
      for (const StatDef& def : kThroughputStats) out.throughput[def.stat] = m.Values.Series(d, def.stat, 1, 1);
      for (const StatDef& def : kCountStats) out.counts[def.stat] = m.Values.Series(d, def.stat, 1, 2);
      for (std::size_t i = 0; i < std::size(kWanStats); ++i) out.wan[i] = m.Values.Series(d, kWanStats[i].def.stat, 1, 3);
      for (std::int32_t f = 1; f <= filterCount; ++f) out.filters.push_back(m.Values.Series(d, f, 1, 4));
    }

    FixedSampleWalk samples(block, kSampleSize);
    std::array<DirectionBlock, 2> previous{};
    for (gCurrentSample = 1; gCurrentSample <= m.SampleCount; ++gCurrentSample) {
      const std::int32_t n = gCurrentSample;
      const auto at = static_cast<std::size_t>(n);
      ShowRecordProgress(n, m.SampleCount);
      const platform::ByteCursor sample = samples.Next();
      const auto filters = static_cast<std::size_t>(filterCount);
      const std::array<DirectionBlock, 2> current = {ReadDirection(sample, 0, filters),
                                                     ReadDirection(sample, kDirectionSize, filters)};

      platform::ByteCursor tick = sample.Window(kTickOffset, 4);
      m.SampleTimes[at] = FixedSampleTime(config.StartTime, std::int64_t{tick.U32()}, Tick::Millisecond);
      SetInterval(m.SampleTimes, n);
      const double interval = m.SampleTimes[at].Interval;
      const bool difference = TakesDifference(n, config.IntervalCounters);

      for (gCurrentDirection = 1; gCurrentDirection <= 2; ++gCurrentDirection) {
        const auto d = static_cast<std::size_t>(gCurrentDirection - 1);
        const DirectionBlock& now = current[d];
        const DirectionBlock& before = previous[d];
        Series& out = series[d];
        auto counter = [&](Counter c) {
          return IntervalValue64(before.counters[c], now.counters[c], difference);
        };

        // Line rate: the logged one, or the logfile's (user) rate.
        double lineRate = now.values[kLineRateKbps] * 1000.0;
        if (d == 0 && userRate) lineRate = static_cast<double>(config.LineRateEQ);
        if (d == 1) lineRate = static_cast<double>(config.LineRateLN);

        const double peakBitRate = now.values[kPeakBitRateKbps] * 1000.0;
        const double bytes = counter(kBytes);
        const double frames = counter(kFrames);
        out.throughput[kPeakBitRate][at] = peakBitRate;
        out.counts[kByteCount][at] = bytes;
        out.counts[kFrameCount][at] = frames;
        for (std::size_t i = 0; i < std::size(kWanStats); ++i) out.wan[i][at] = counter(kWanStats[i].counter);
        for (std::size_t f = 0; f < out.filters.size(); ++f) {
          out.filters[f][at] = IntervalValue32(before.filters[f], now.filters[f], difference);
        }

        const double bitRate = PerSecond(bytes * 8.0, interval);
        out.throughput[kBitRate][at] = bitRate;
        out.throughput[kFrameRate][at] = PerSecond(frames, interval);
        out.throughput[kUtilisation][at] = interval > 0 ? Utilisation(bitRate, lineRate) : 0;
        out.throughput[kPeakUtilisation][at] = interval > 0 ? Utilisation(peakBitRate, lineRate) : 0;
        out.throughput[kFrameLength][at] = frames > 0 ? bytes / frames : 0;
      }
      if (config.IntervalCounters == 0) previous = current;
    }
    return true;
  });
}

bool DecodeGigabitVitals(std::int16_t) { return false; }

}  // namespace decoders
