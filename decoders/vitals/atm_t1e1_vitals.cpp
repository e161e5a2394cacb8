// ATM vitals of a T1 or E1 line (section type 6, subtype 4): one Vitals
// measurement per block with line utilisation, bit rate, bytes, the cell
// counts and the user's logical filter counters, per direction.
//
// The block holds fixed 324-byte samples without a header: a 162-byte
// block for direction 1, then one for direction 2. A direction block holds
// sixteen 32-bit counters at offset 94 (12 total cells, 13 multi-bit HEC
// errored cells, 15 idle or unassigned cells; counter k - 1 is logical
// filter k) and, in direction 1's block only, the sample's tick count at
// offset 158 (signed, 1.024 ms since the log's start). Counters are running
// counts; every sample after the first takes their increase.
#include <array>

#include "core/logfile_container.h"
#include "decoders/counters.h"
#include "decoders/sample_times.h"
#include "decoders/vitals/atm_vitals.h"
#include "decoders/vitals/atm_vitals_common.h"

namespace decoders {
namespace {

constexpr std::uint64_t kSampleSize = 324;
constexpr std::uint64_t kDirectionSize = 162;
constexpr std::uint64_t kCounterOffset = 94;
constexpr std::uint64_t kTickOffset = 158;
constexpr std::size_t kCounters = 16;

enum Counter : std::size_t { kTotalCells = 12, kMultiBitHec = 13, kIdleCells = 15 };

// The ATM group: no single-bit HEC count on these lines.
constexpr StatDef kAtmStats[] = {
    {1, 2, 12600}, {2, 2, 12601}, {3, 2, 12602}, {4, 0, 12603},         {5, 0, 12604},  {6, 0, 12605},
    {7, 2, 12606, 12605},         {8, 0, 12607}, {9, 0, 12608},         {10, 0, 12609}, {11, 0, 12610},
};

using Counters = std::array<double, kCounters>;

Counters ReadCounters(const platform::ByteCursor& sample, std::uint64_t offset) {
  platform::ByteCursor block = sample.Window(offset, kDirectionSize);
  block.Seek(kCounterOffset);
  Counters out{};
  for (double& c : out) c = ReadCounter32(block);
  return out;
}

}  // namespace

bool DecodeATMT1E1Vitals(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    const core::LogFileEntry& logfile = core::CurrentLogFile();

    core::Measurement& m = BeginMeasurement(core::kCategoryVitals);
    m.SampleCount = SampleCountOf(block, kSampleSize);
    m.StreamCount = 1;
    atm::BeginVitals(m, kAtmStats, kCounters);

    FixedSampleWalk samples(block, kSampleSize);
    std::array<Counters, 2> previous{};
    for (gCurrentSample = 1; gCurrentSample <= m.SampleCount; ++gCurrentSample) {
      const std::int32_t n = gCurrentSample;
      ShowRecordProgress(n, m.SampleCount);
      const platform::ByteCursor sample = samples.Next();
      const std::array<Counters, 2> current = {ReadCounters(sample, 0), ReadCounters(sample, kDirectionSize)};
      const auto at = static_cast<std::size_t>(n);
      m.SampleTimes[at] = FixedSampleTime(gLogConfig.StartTime, sample.Window(kTickOffset, 4).I32(), Tick::Atm);
      SetInterval(m.SampleTimes, n);

      // These blocks always hold running counters, whatever IntervalCounters says.
      const bool difference = n > 1;
      for (gCurrentDirection = 1; gCurrentDirection <= 2; ++gCurrentDirection) {
        const auto d = static_cast<std::size_t>(gCurrentDirection - 1);
        auto increase = [&](std::size_t c) { return IntervalValue32(previous[d][c], current[d][c], difference); };
        atm::DirectionCells cells;
        cells.total = increase(kTotalCells);
        cells.idle = increase(kIdleCells);
        cells.multiBitHec = increase(kMultiBitHec);
        for (std::size_t f = 0; f < kCounters; ++f) cells.filters[f] = increase(f);
        atm::StoreVitals(m, n, gCurrentDirection, cells, m.SampleTimes[at].Interval,
                         gCurrentDirection == 1 ? logfile.LineRate1 : logfile.LineRate2);
      }
      previous = current;
    }
    return true;
  });
}

}  // namespace decoders
