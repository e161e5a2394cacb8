// ATM vitals (section type 6, subtypes 1, 17 and 18): one measurement per
// block. Normally a Vitals measurement with line utilisation, bit rate,
// bytes, the cell and HEC error counts and the user's logical filter
// counters, per direction; when the line ran a bit error rate test
// (TestMode 9 or 10) a BERT measurement of direction 1 with the bits, bit
// errors, sync losses and bit error rate of each interval instead.
//
// The block holds fixed samples without a header, two direction blocks
// each, direction 2's first. From software version 21 on a sample is 448
// bytes (blocks of 224), before that 432 bytes (blocks of 216). A
// direction block holds twelve 32-bit filter counters at offset 4 and from
// offset 156 the cell-counter words (sixteen, or fourteen in the older
// form): 0-1 total cells and 2-3 idle cells (64-bit, high word first), 7
// multi-bit and 8 single-bit HEC errored cells, 9-10 BERT bits received
// (64-bit, high word first), 11 BERT bit errors, 12 BERT sync losses. Its
// last four bytes hold the tick count (signed, 1.024 ms since the log's
// start), read from the first block. Counters are running counts; every
// sample after the first takes their increase.
#include "decoders/vitals/atm_vitals.h"

#include <array>

#include "core/logfile_container.h"
#include "decoders/counters.h"
#include "decoders/sample_times.h"
#include "decoders/vitals/atm_vitals_common.h"

namespace decoders {
namespace {

// The two sample forms.
struct SampleForm {
  std::uint64_t sampleSize;
  std::uint64_t blockSize;
};
constexpr SampleForm kCurrentForm = {448, 224};
constexpr SampleForm kVersion20Form = {432, 216};
constexpr std::int16_t kFirstCurrentVersion = 21;

constexpr std::uint64_t kFilterOffset = 4;
constexpr std::uint64_t kCellOffset = 156;
constexpr std::size_t kFilters = 12;

constexpr StatDef kAtmStats[] = {
    {1, 2, 12600}, {2, 2, 12601}, {3, 2, 12602}, {4, 0, 12603},         {5, 0, 12604},  {6, 2, 12605},
    {7, 2, 12606, 12605},         {8, 0, 12607}, {9, 0, 12608},         {10, 0, 12609}, {11, 0, 12610},
};

// The BERT measurement: the first two groups of the WAN BERT measurement,
// of which this block fills the bit error rate, bits, bit errors and sync
// losses.
enum BertThroughputStat : std::int16_t { kBitErrorRate = 2 };
enum BertCountStat : std::int16_t { kBits = 2, kBitErrors = 3, kSyncLoss = 6 };
constexpr StatDef kBertThroughputStats[] = {{1, 0, 19100}, {kBitErrorRate, 601, 19101}, {3, 0, 19102}};
constexpr StatDef kBertCountStats[] = {{1, 0, 19200},         {kBits, 1601, 19201}, {kBitErrors, 1601, 19202},
                                       {4, 0, 19203},         {5, 0, 19204},        {kSyncLoss, 4, 19205}};
constexpr GroupDef kBertThroughput = {1, 9101, 3, 1, kBertThroughputStats};
constexpr GroupDef kBertCounts = {2, 9102, 6, 1, kBertCountStats};

// One direction block as logged.
struct DirectionBlock {
  std::array<double, kFilters> filters{};
  double totalCells = 0;
  double idleCells = 0;
  double multiBitHec = 0;
  double singleBitHec = 0;
  double bertBits = 0;
  double bertBitErrors = 0;
  double bertSyncLosses = 0;
};

DirectionBlock ReadDirection(const platform::ByteCursor& sample, std::uint64_t offset, std::uint64_t blockSize) {
  platform::ByteCursor block = sample.Window(offset, blockSize);
  DirectionBlock d;
  block.Seek(kFilterOffset);
  for (double& f : d.filters) f = ReadCounter32(block);
  block.Seek(kCellOffset);
  d.totalCells = ReadCounter64HighFirst(block);  // words 0-1
  d.idleCells = ReadCounter64HighFirst(block);   // words 2-3
  block.Skip(3 * 4);                             // words 4-6
  d.multiBitHec = ReadCounter32(block);          // word 7
  d.singleBitHec = ReadCounter32(block);         // word 8
  d.bertBits = ReadCounter64HighFirst(block);    // words 9-10
  d.bertBitErrors = ReadCounter32(block);        // word 11
  d.bertSyncLosses = ReadCounter32(block);       // word 12
  return d;
}

// The two blocks of a sample by direction: direction 1 is the second block.
struct Sample {
  std::array<DirectionBlock, 2> directions;
  std::int32_t ticks = 0;
};

Sample ReadSample(const platform::ByteCursor& bytes, const SampleForm& form) {
  Sample s;
  s.directions[1] = ReadDirection(bytes, 0, form.blockSize);
  s.directions[0] = ReadDirection(bytes, form.blockSize, form.blockSize);
  s.ticks = bytes.Window(form.blockSize - 4, 4).I32();
  return s;
}

bool IsBertTest(std::int16_t testMode) { return testMode == 9 || testMode == 10; }

}  // namespace

bool DecodeATMVitals(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    const core::LogfileConfig& config = gLogConfig;
    const core::LogFileEntry& logfile = core::CurrentLogFile();
    const bool bert = IsBertTest(config.TestMode);
    const SampleForm form = config.SoftwareVersion >= kFirstCurrentVersion ? kCurrentForm : kVersion20Form;

    core::Measurement& m = BeginMeasurement(bert ? core::kCategoryBERT : core::kCategoryVitals);
    m.SampleCount = SampleCountOf(block, form.sampleSize);
    m.StreamCount = 1;
    if (bert) {
      SetGroups(m, {MakeGroup(kBertThroughput), MakeGroup(kBertCounts)});
      SizeMeasurement(m, 8);
    } else {
      atm::BeginVitals(m, kAtmStats, kFilters);
    }

    FixedSampleWalk samples(block, form.sampleSize);
    Sample previous;
    for (gCurrentSample = 1; gCurrentSample <= m.SampleCount; ++gCurrentSample) {
      const std::int32_t n = gCurrentSample;
      ShowRecordProgress(n, m.SampleCount);
      const Sample current = ReadSample(samples.Next(), form);
      const auto at = static_cast<std::size_t>(n);
      m.SampleTimes[at] = FixedSampleTime(config.StartTime, current.ticks, Tick::Atm);
      SetInterval(m.SampleTimes, n);

      // These blocks always hold running counters, whatever IntervalCounters
      // says; a 64-bit counter that fell was reset.
      const bool difference = n > 1;
      const std::int32_t directions = bert ? 1 : 2;
      for (gCurrentDirection = 1; gCurrentDirection <= directions; ++gCurrentDirection) {
        const auto d = static_cast<std::size_t>(gCurrentDirection - 1);
        const DirectionBlock& now = current.directions[d];
        const DirectionBlock& before = previous.directions[d];
        auto increase32 = [&](double DirectionBlock::*field) {
          return IntervalValue32(before.*field, now.*field, difference);
        };
        auto increase64 = [&](double DirectionBlock::*field) {
          return IntervalValue64(before.*field, now.*field, difference);
        };
        if (bert) {
          const double bits = increase64(&DirectionBlock::bertBits);
          const double bitErrors = increase32(&DirectionBlock::bertBitErrors);
          m.Values(1, kBits, 1, 2, n) = bits;
          m.Values(1, kBitErrors, 1, 2, n) = bitErrors;
          m.Values(1, kSyncLoss, 1, 2, n) = increase32(&DirectionBlock::bertSyncLosses);
          m.Values(1, kBitErrorRate, 1, 1, n) = bits > 0 ? bitErrors / bits : 0;
          continue;
        }
        atm::DirectionCells cells;
        cells.total = increase64(&DirectionBlock::totalCells);
        cells.idle = increase64(&DirectionBlock::idleCells);
        cells.singleBitHec = increase32(&DirectionBlock::singleBitHec);
        cells.multiBitHec = increase32(&DirectionBlock::multiBitHec);
        for (std::size_t f = 0; f < kFilters; ++f) {
          cells.filters[f] = IntervalValue32(before.filters[f], now.filters[f], difference);
        }
        atm::StoreVitals(m, n, gCurrentDirection, cells, m.SampleTimes[at].Interval,
                         gCurrentDirection == 1 ? logfile.LineRate1 : logfile.LineRate2);
      }
      previous = current;
    }
    return true;
  });
}

}  // namespace decoders
