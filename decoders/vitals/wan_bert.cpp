// WAN bit error rate test results (section type 27): one BERT measurement
// per block with, per interval, the bits, bit errors, blocks and block
// errors, the error-free seconds and the ITU-T G.821 time counts, and the
// ratios and percentages derived from them.
//
// The test's "CBERTConfig" (configuration section type 28, instance 0)
// says whether blocks were counted: a BlockMode of 0 to 8 at the start of
// its data. The block holds fixed 460-byte samples without a header: ten
// 32-bit counters at offset 4 (1 and 2 the seconds counted, 2 error-free
// seconds, 3 block errors, 4 bit errors, 5 available, 6 errored, 7 degraded
// minutes, 8 severely errored and 9 unavailable seconds), two doubles at 44
// (blocks and bits) and the tick count at 448 (signed, milliseconds since
// the log's start). All are running totals; every sample after the first
// takes their increase.
#include "decoders/vitals/wan_bert.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "core/logfile_container.h"
#include "decoders/counters.h"
#include "decoders/decoder_frame.h"
#include "decoders/sample_times.h"

namespace decoders {
namespace {

constexpr std::int32_t kConfigType = 28;
constexpr std::int32_t kConfigInstance = 0;
constexpr const char* kConfigClass = "CBERTConfig";
constexpr std::uint64_t kConfigSize = 116;

constexpr std::uint64_t kSampleSize = 460;
constexpr std::uint64_t kCounterOffset = 4;
constexpr std::uint64_t kTotalsOffset = 44;
constexpr std::uint64_t kTickOffset = 448;

enum Counter : std::size_t {
  kSecondsCounted = 1,
  kErrorFreeSeconds = 2,
  kBlockErrors = 3,
  kBitErrors = 4,
  kAvailableSeconds = 5,  // the first of the five G.821 counts, in group 4's order
};
enum Total : std::size_t { kBlocks = 0, kBitsTotal = 1 };

// Group positions (equal to their ids) and statistics.
enum Group : std::int32_t { kThroughputGroup = 1, kCountsGroup = 2, kG821ThroughputGroup = 3, kG821CountsGroup = 4 };
enum ThroughputStat : std::int16_t { kErrorFreePercent = 1, kBitErrorRate = 2, kBlockErrorRate = 3 };
enum CountStat : std::int16_t { kErrorFreeSecs = 1, kBits = 2, kBitErrorCount = 3, kBlockCount = 4, kBlockErrorCount = 5 };
constexpr std::int32_t kG821Stats = 5;
constexpr std::int32_t kDegradedMinutes = 3;  // of the G.821 groups

// The statistics that exist only when blocks are counted: their units
// become 0 when they are not.
constexpr StatDef kThroughputStats[] = {
    {kErrorFreePercent, 14, 19100}, {kBitErrorRate, 601, 19101}, {kBlockErrorRate, 1801, 19102}};
constexpr StatDef kCountStats[] = {{kErrorFreeSecs, 20, 19200}, {kBits, 1601, 19201},
                                   {kBitErrorCount, 1601, 19202}, {kBlockCount, 1701, 19203},
                                   {kBlockErrorCount, 1701, 19204}, {6, 0, 19205}};
constexpr StatDef kG821ThroughputStats[] = {
    {1, 14, 19300}, {2, 14, 19301}, {3, 14, 19302}, {4, 14, 19303}, {5, 14, 19304}};
constexpr StatDef kG821CountStats[] = {
    {1, 20, 19400}, {2, 20, 19401}, {3, 19, 19402}, {4, 20, 19403}, {5, 20, 19404}};
constexpr GroupDef kThroughput = {kThroughputGroup, 9101, 3, 1, kThroughputStats};
constexpr GroupDef kCounts = {kCountsGroup, 9102, 6, 1, kCountStats};
constexpr GroupDef kG821Throughput = {kG821ThroughputGroup, 9119, kG821Stats, 1, kG821ThroughputStats};
constexpr GroupDef kG821Counts = {kG821CountsGroup, 9120, kG821Stats, 1, kG821CountStats};

bool CountsBlocks(std::int32_t blockMode) { return blockMode >= 0 && blockMode <= 8; }

// One sample as logged.
struct Sample {
  std::array<double, 10> counters{};
  std::array<double, 2> totals{};
};

Sample ReadSample(platform::ByteCursor bytes) {
  Sample s;
  bytes.Seek(kCounterOffset);
  for (double& c : s.counters) c = ReadCounter32(bytes);
  bytes.Seek(kTotalsOffset);
  for (double& t : s.totals) t = bytes.F64();
  return s;
}

// part / whole x 100 when whole is above 0, else 0.
double Percent(double part, double whole) { return whole > 0 ? part / whole * 100 : 0; }
// part / whole when whole is above 0, else 0. The totals are doubles from the
// file: a tiny one can make the ratio overflow, and that is stored as -9999.
double Ratio(double part, double whole) { return whole > 0 ? StoredValue(part / whole) : 0; }

}  // namespace

bool DecodeBERTResults(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    std::optional<platform::ByteCursor> config = FindDecoderConfig(kConfigType, kConfigInstance, kConfigClass);
    if (!config) return false;
    const bool blocks = CountsBlocks(config->Take(kConfigSize).I32());

    core::Measurement& m = BeginMeasurement(core::kCategoryBERT);
    m.SampleCount = SampleCountOf(block, kSampleSize);
    m.StreamCount = 1;
    std::vector<core::MeasurementGroup> groups = {MakeGroup(kThroughput), MakeGroup(kCounts),
                                                  MakeGroup(kG821Throughput), MakeGroup(kG821Counts)};
    if (!blocks) {
      groups[kThroughputGroup - 1].Define(kBlockErrorRate, 0, 19102);
      groups[kCountsGroup - 1].Define(kBlockCount, 0, 19203);
      groups[kCountsGroup - 1].Define(kBlockErrorCount, 0, 19204);
    }
    SetGroups(m, std::move(groups));
    SizeMeasurement(m, 8);

    FixedSampleWalk samples(block, kSampleSize);
    Sample previous;
    for (gCurrentSample = 1; gCurrentSample <= m.SampleCount; ++gCurrentSample) {
      const std::int32_t n = gCurrentSample;
      ShowRecordProgress(n, m.SampleCount);
      const platform::ByteCursor bytes = samples.Next();
      const Sample current = ReadSample(bytes);
      const auto at = static_cast<std::size_t>(n);
      m.SampleTimes[at] = FixedSampleTime(gLogConfig.StartTime, bytes.Window(kTickOffset, 4).I32(), Tick::Millisecond);
      SetInterval(m.SampleTimes, n);

      // Running totals whatever IntervalCounters says. A double total that
      // fell was reset; one that is not a number is stored as -9999.
      const bool difference = n > 1;
      auto count = [&](std::size_t c) { return IntervalValue32(previous.counters[c], current.counters[c], difference); };
      auto total = [&](Total t) {
        return StoredValue(IntervalValue64(previous.totals[t], current.totals[t], difference));
      };
      auto& v = m.Values;
      gCurrentDirection = 1;

      const double errorFree = count(kErrorFreeSeconds);
      const double bits = total(kBitsTotal);
      const double bitErrors = count(kBitErrors);
      v(1, kErrorFreeSecs, 1, kCountsGroup, n) = errorFree;
      v(1, kBits, 1, kCountsGroup, n) = bits;
      v(1, kBitErrorCount, 1, kCountsGroup, n) = bitErrors;
      double blockCount = 0;
      double blockErrors = 0;
      if (blocks) {
        blockCount = total(kBlocks);
        blockErrors = count(kBlockErrors);
        v(1, kBlockCount, 1, kCountsGroup, n) = blockCount;
        v(1, kBlockErrorCount, 1, kCountsGroup, n) = blockErrors;
      }
      std::array<double, kG821Stats> g821{};
      for (std::int32_t k = 1; k <= kG821Stats; ++k) {
        g821[static_cast<std::size_t>(k - 1)] = count(kAvailableSeconds + static_cast<std::size_t>(k - 1));
        v(1, k, 1, kG821CountsGroup, n) = g821[static_cast<std::size_t>(k - 1)];
      }

      // The seconds of the interval.
      const double seconds = errorFree + count(kSecondsCounted);
      v(1, kErrorFreePercent, 1, kThroughputGroup, n) = Percent(errorFree, seconds);
      v(1, kBitErrorRate, 1, kThroughputGroup, n) = Ratio(bitErrors, bits);
      v(1, kBlockErrorRate, 1, kThroughputGroup, n) = Ratio(blockErrors, blockCount);
      for (std::int32_t k = 1; k <= kG821Stats; ++k) {
        double part = g821[static_cast<std::size_t>(k - 1)];
        // Degraded minutes count as whole minutes, rounded up.
        if (k == kDegradedMinutes) part = std::ceil(part / 60);
        v(1, k, 1, kG821ThroughputGroup, n) = Percent(part, seconds);
      }
      previous = current;
    }
    return true;
  });
}

}  // namespace decoders
