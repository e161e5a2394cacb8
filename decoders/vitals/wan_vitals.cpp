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

#include <algorithm>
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

// What the measurement uses of one direction block: the counters, V1 (peak
// bit rate) and V4 (line rate), and the first filter counters.
struct DirectionBlock {
  std::array<double, kCounters> counters{};
  double peakBitRateKbps = 0;
  double lineRateKbps = 0;
  std::array<double, kFilters> filters{};
};

// Reads a direction block into d, in place: the first filterCount filters.
void ReadDirection(const platform::ByteCursor& sample, std::uint64_t offset, std::size_t filterCount,
                   DirectionBlock& d) {
  const platform::ByteCursor block = sample.Window(offset, kDirectionSize);
  for (std::size_t i = 0; i < kCounters; ++i) d.counters[i] = static_cast<double>(block.U64At(kCounterOffset + 8 * i));
  d.peakBitRateKbps = block.U32At(kValueOffset + 4 * kPeakBitRateKbps);
  d.lineRateKbps = block.U32At(kValueOffset + 4 * kLineRateKbps);
  for (std::size_t i = 0; i < filterCount; ++i) d.filters[i] = block.U32At(kFilterOffset + 4 * i);
}

// Each statistic's time series of one direction, looked up once.
struct DirectionSeries {
  std::span<double> throughput[kFrameLength + 1];
  std::span<double> counts[kFrameCount + 1];
  std::span<double> wan[std::size(kWanStats)];
  std::vector<std::span<double>> filters;
};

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
    // The logfile names at most kFilters filters.
    const std::size_t filterCount =
        hasFilters ? std::min(static_cast<std::size_t>(std::max<std::int16_t>(m.Groups[3].StatCount, 0)), kFilters) : 0;

    std::array<DirectionSeries, 2> series;
    for (std::int32_t d = 1; d <= 2; ++d) {
      DirectionSeries& out = series[static_cast<std::size_t>(d - 1)];
      for (const StatDef& def : kThroughputStats) out.throughput[def.stat] = m.Values.Series(d, def.stat, 1, 1);
      for (const StatDef& def : kCountStats) out.counts[def.stat] = m.Values.Series(d, def.stat, 1, 2);
      for (std::size_t i = 0; i < std::size(kWanStats); ++i) out.wan[i] = m.Values.Series(d, kWanStats[i].def.stat, 1, 3);
      for (std::size_t f = 1; f <= filterCount; ++f) {
        out.filters.push_back(m.Values.Series(d, static_cast<std::int32_t>(f), 1, 4));
      }
    }

    // The direction blocks of this sample and of the one before take turns:
    // each sample is read in place over the older one, nothing is copied.
    // With IntervalCounters set the previous sample is never used.
    std::array<std::array<DirectionBlock, 2>, 2> turns{};
    const double lineRateEQ = static_cast<double>(config.LineRateEQ);
    const double lineRateLN = static_cast<double>(config.LineRateLN);
    core::SampleTime previousTime;
    core::RecordProgress progress(m.SampleCount);
    FixedSampleWalk samples(block, kSampleSize);
    for (gCurrentSample = 1; gCurrentSample <= m.SampleCount; ++gCurrentSample) {
      const std::int32_t n = gCurrentSample;
      const auto at = static_cast<std::size_t>(n);
      progress.Show(n);
      const platform::ByteCursor sample = samples.Next();
      std::array<DirectionBlock, 2>& current = turns[at % 2];
      const std::array<DirectionBlock, 2>& previous = turns[(at + 1) % 2];
      ReadDirection(sample, 0, filterCount, current[0]);
      ReadDirection(sample, kDirectionSize, filterCount, current[1]);

      core::SampleTime time = FixedSampleTime(config.StartTime, std::int64_t{sample.U32At(kTickOffset)}, Tick::Millisecond);
      time.Interval = n == 1 ? 0.0 : IntervalBetween(previousTime, time);
      m.SampleTimes.at(at) = time;
      previousTime = time;
      const double interval = time.Interval;
      const bool difference = TakesDifference(n, config.IntervalCounters);

      for (gCurrentDirection = 1; gCurrentDirection <= 2; ++gCurrentDirection) {
        const auto d = static_cast<std::size_t>(gCurrentDirection - 1);
        const DirectionBlock& now = current[d];
        const DirectionBlock& before = previous[d];
        DirectionSeries& out = series[d];
        auto counter = [&](Counter c) {
          return IntervalValue64(before.counters[c], now.counters[c], difference);
        };

        // Line rate: the logged one, or the logfile's (user) rate.
        double lineRate = now.lineRateKbps * 1000.0;
        if (d == 0 && userRate) lineRate = lineRateEQ;
        if (d == 1) lineRate = lineRateLN;

        const double peakBitRate = now.peakBitRateKbps * 1000.0;
        const double bytes = counter(kBytes);
        const double frames = counter(kFrames);
        out.throughput[kPeakBitRate][at] = peakBitRate;
        out.counts[kByteCount][at] = bytes;
        out.counts[kFrameCount][at] = frames;
        for (std::size_t i = 0; i < std::size(kWanStats); ++i) out.wan[i][at] = counter(kWanStats[i].counter);
        for (std::size_t f = 0; f < filterCount; ++f) {
          out.filters[f][at] = IntervalValue32(before.filters[f], now.filters[f], difference);
        }

        const double bitRate = PerSecond(bytes * 8.0, interval);
        out.throughput[kBitRate][at] = bitRate;
        out.throughput[kFrameRate][at] = PerSecond(frames, interval);
        out.throughput[kUtilisation][at] = interval > 0 ? Utilisation(bitRate, lineRate) : 0;
        out.throughput[kPeakUtilisation][at] = interval > 0 ? Utilisation(peakBitRate, lineRate) : 0;
        out.throughput[kFrameLength][at] = frames > 0 ? bytes / frames : 0;
      }
    }
    return true;
  });
}

bool DecodeGigabitVitals(std::int16_t) { return false; }

}  // namespace decoders
