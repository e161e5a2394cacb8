// ATM cell loss / cell delay test results (section type 50): one
// "Cell Loss / Delay" measurement per block with the cell transfer
// performance of the test connection (ITU-T I.356): loss, error,
// severely errored cell block and availability ratios, the misinsertion
// rate, the cell transfer delay and its variation, and the raw cell totals.
//
// The block holds fixed 1296-byte samples without a header, each the test's
// results since its start (nothing is differenced). All fields are signed
// 32-bit: 44 total cells, 76 errored cells, 84 lost cells, 92 misinsertion
// rate (cells per second), 100 tagged cells, 112 severely errored seconds,
// 116 seven ratio pairs of 16 bytes (numerator at 4, denominator at 12:
// 1 cell error, 2 cell loss, 5 severely errored cell block, 6 misinsertion
// (cells over seconds), 7 availability), 228 mean seconds between outages,
// 232, 244 and 252 the mean, minimum and maximum cell transfer delay in
// units of 40 ns, and 1292 the tick count (1.024 ms since the log's start).
#include "decoders/vitals/cell_loss_delay.h"

#include "core/logfile_container.h"
#include "decoders/counters.h"
#include "decoders/decoder_frame.h"
#include "decoders/sample_times.h"

namespace decoders {
namespace {

constexpr std::uint64_t kSampleSize = 1296;

enum Field : std::uint64_t {
  kTotalCells = 44,
  kErroredCells = 76,
  kLostCells = 84,
  kMisinsertRate = 92,
  kTaggedCells = 100,
  kSeverelyErroredSeconds = 112,
  kMeanSecondsBetweenOutages = 228,
  kMeanDelay = 232,
  kMinimumDelay = 244,
  kMaximumDelay = 252,
  kTicks = 1292,
};
constexpr std::uint64_t kRatioPairs = 116;
constexpr std::uint64_t kRatioPairSize = 16;
constexpr std::uint64_t kNumerator = 4;
constexpr std::uint64_t kDenominator = 12;

// A delay unit is 40 ns: 4 x 1e-8 s.
constexpr double kDelayUnitsPer10ns = 4;

enum Group : std::int32_t { kQosGroup = 1, kCellGroup = 2 };

// Group 1: five ratios of a pair each, then the outage and delay figures.
struct RatioStat {
  std::int16_t stat;
  std::uint64_t pair;  // 1-based
};
constexpr RatioStat kPairRatios[] = {{1, 2}, {2, 6}, {3, 1}, {4, 5}, {5, 7}};
enum QosStat : std::int16_t {
  kMeanSecsBetweenOutagesStat = 6,
  kDelayRangeStat = 7,
  kMinimumDelayStat = 8,
  kMeanDelayStat = 9,
  kMaximumDelayStat = 10,
};
constexpr StatDef kQosStats[] = {
    {1, 801, 22100},  {2, 701, 22101},  {3, 801, 22102},  {4, 801, 22103},  {5, 801, 22104},
    {6, 11, 22105},   {7, 1101, 22106}, {8, 1101, 22107}, {9, 1101, 22108}, {10, 1101, 22109},
};
// Group 2: the totals, two of them as ratios of the total cells.
enum CellStat : std::int16_t {
  kTaggedStat = 1,
  kTotalStat = 2,
  kLossRatioStat = 3,
  kMisinsertStat = 4,
  kErrorRatioStat = 5,
  kSesStat = 6,
};
constexpr StatDef kCellStats[] = {{kTaggedStat, 201, 22200},    {kTotalStat, 2, 22201},
                                  {kLossRatioStat, 801, 22202}, {kMisinsertStat, 701, 22203},
                                  {kErrorRatioStat, 801, 22204}, {kSesStat, 20, 22205}};
constexpr GroupDef kQos = {kQosGroup, 9124, 10, 1, kQosStats};
constexpr GroupDef kCell = {kCellGroup, 9125, 6, 1, kCellStats};

// A signed 32-bit field of the sample.
double FieldAt(const platform::ByteCursor& sample, std::uint64_t offset) {
  return static_cast<std::int32_t>(sample.U32At(offset));
}

// A delay field in seconds, in double: delays of any size are kept.
double DelaySeconds(const platform::ByteCursor& sample, Field field) {
  return FieldAt(sample, field) * kDelayUnitsPer10ns * 1e-8;
}

}  // namespace

bool DecodeCellLossDelay(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    core::Measurement& m = BeginMeasurement(core::kCategoryCellLossDelay);
    m.SampleCount = SampleCountOf(block, kSampleSize);
    m.StreamCount = 1;
    SetGroups(m, {MakeGroup(kQos), MakeGroup(kCell)});
    SizeMeasurement(m, 8);

    FixedSampleWalk samples(block, kSampleSize);
    for (gCurrentSample = 1; gCurrentSample <= m.SampleCount; ++gCurrentSample) {
      const std::int32_t n = gCurrentSample;
      ShowRecordProgress(n, m.SampleCount);
      const platform::ByteCursor sample = samples.Next();
      const auto at = static_cast<std::size_t>(n);
      m.SampleTimes[at] =
          FixedSampleTime(gLogConfig.StartTime, static_cast<std::int32_t>(sample.U32At(kTicks)), Tick::Atm);
      SetInterval(m.SampleTimes, n);

      auto& v = m.Values;
      gCurrentDirection = 1;
      // A ratio is written only when its denominator is above 0; it stays 0 otherwise.
      for (const RatioStat& r : kPairRatios) {
        const std::uint64_t pair = kRatioPairs + kRatioPairSize * (r.pair - 1);
        const double denominator = FieldAt(sample, pair + kDenominator);
        if (denominator > 0) v(1, r.stat, 1, kQosGroup, n) = FieldAt(sample, pair + kNumerator) / denominator;
      }
      const double minimum = DelaySeconds(sample, kMinimumDelay);
      const double maximum = DelaySeconds(sample, kMaximumDelay);
      v(1, kMeanSecsBetweenOutagesStat, 1, kQosGroup, n) = FieldAt(sample, kMeanSecondsBetweenOutages);
      v(1, kDelayRangeStat, 1, kQosGroup, n) = maximum - minimum;
      v(1, kMinimumDelayStat, 1, kQosGroup, n) = minimum;
      v(1, kMeanDelayStat, 1, kQosGroup, n) = DelaySeconds(sample, kMeanDelay);
      v(1, kMaximumDelayStat, 1, kQosGroup, n) = maximum;

      const double total = FieldAt(sample, kTotalCells);
      v(1, kTaggedStat, 1, kCellGroup, n) = FieldAt(sample, kTaggedCells);
      v(1, kTotalStat, 1, kCellGroup, n) = total;
      v(1, kMisinsertStat, 1, kCellGroup, n) = FieldAt(sample, kMisinsertRate);
      v(1, kSesStat, 1, kCellGroup, n) = FieldAt(sample, kSeverelyErroredSeconds);
      if (total > 0) {
        v(1, kLossRatioStat, 1, kCellGroup, n) = FieldAt(sample, kLostCells) / total;
        v(1, kErrorRatioStat, 1, kCellGroup, n) = FieldAt(sample, kErroredCells) / total;
      }
    }
    return true;
  });
}

}  // namespace decoders
