/*
 * Builds a line-status measurement from a section of fixed-size samples, each carrying 32-bit
 * counters for two directions. SelectGroupId picks a statistics group from the logfile's interface
 * type and framing, and FindLineGroup finds that group's LineGroup. MakeLineGroup then numbers and
 * names the group's statistics, and UnitFor gives each one a count unit or 0 from the logfile's
 * framing or cell mapping. FillLineStatus walks the samples, keeping the previous sample's
 * counters, and writes each fed statistic for both directions through the globals gCurrentSample
 * and gCurrentDirection.
 */
#include "decoders/vitals/line_status_frame.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "decoders/counters.h"
#include "decoders/decoder_frame.h"

namespace decoders::line_status {
namespace {

// Sentinel for "any framing"; it lies below the int16 range, so it never equals a real framing.
constexpr std::int32_t kAnyFraming = std::numeric_limits<std::int32_t>::min();

struct GroupChoice {
  std::int16_t interfaceType;
  std::int32_t framing;  // kAnyFraming: whatever the line's framing
  std::int16_t groupId;
};

// Interface types 7, 9 and 21 match only with framing 7 or 16; any other framing, or any unlisted
// type, makes SelectGroupId return 0.
constexpr GroupChoice kGroupChoices[] = {
    {3, kAnyFraming, 40},  // T1
    {4, kAnyFraming, 41},  // E1
    {1, kAnyFraming, 42},  // DS3
    {2, kAnyFraming, 43},  // E3
    {7, 7, 44},            // OC3, SONET framing
    {9, 7, 44},            // UTP
    {21, 7, 44},           // STM-1e
    {7, 16, 45},           // OC3, SDH framing
    {9, 16, 45},
    {21, 16, 45},
    {14, kAnyFraming, 47},  // DDS
};

// The statistic names of group g run from 10050 + 100 x (g - 40).
constexpr std::int32_t kFirstStatName = 10050;
constexpr std::int32_t kFirstGroupId = 40;
// The group is named after the interface type.
constexpr std::int32_t kInterfaceNameBase = 5099;

core::MeasurementGroup MakeLineGroup(const LineGroup& group, const core::LogfileConfig& config) {
  std::vector<StatDef> stats;
  stats.reserve(group.stats.size());
  // Example: group 44 gives 10050 + 100 x 4 = 10450, so statistic k is named 10449 + k.
  const std::int32_t firstName = kFirstStatName + 100 * (group.groupId - kFirstGroupId);
  for (std::size_t i = 0; i < group.stats.size(); ++i) {
    const auto k = static_cast<std::int16_t>(i + 1);
    stats.push_back({k, group.stats[i].unit.UnitFor(config), firstName + k - 1});
  }
  // The group's name is 5099 plus the interface type, e.g. type 3 gives 5102.
  const GroupDef def = {group.groupId, kInterfaceNameBase + config.InterfaceType,
                        static_cast<std::int16_t>(group.stats.size()), 2, stats};
  return MakeGroup(def);
}

// One sample's counter blocks: element 0 for direction 1, 1 for direction 2.
using Counters = std::array<std::array<double, kMaxCounters>, 2>;

void ReadCounters(const platform::ByteCursor& sample, const SampleLayout& layout, Counters& into) {
  const std::uint64_t blocks[2] = {layout.direction1Block, layout.direction2Block};
  // Only the first kMaxCounters counters are read; the rest keep their earlier value, which is
  // zero unless a sample set them.
  const std::size_t carried = std::min(layout.counters, kMaxCounters);
  for (std::size_t d = 0; d < 2; ++d) {
    // Counter c of a direction lies 4 x c bytes past that direction's block offset.
    for (std::size_t c = 0; c < carried; ++c) into[d][c] = sample.U32At(blocks[d] + 4 * c);
  }
}

}  // namespace

std::int16_t UnitRule::UnitFor(const core::LogfileConfig& config) const {
  // Searches only the first codeCount codes.
  auto listed = [&](std::int16_t code) {
    return std::find(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(codeCount), code) !=
           codes.begin() + static_cast<std::ptrdiff_t>(codeCount);
  };
  switch (offered) {
    case Offered::kAlways: return kCountUnit;
    case Offered::kWithFraming: return listed(config.Framing) ? kCountUnit : 0;
    case Offered::kWithCellMapping: return listed(config.CellMapping) ? kCountUnit : 0;
    case Offered::kNever: break;
  }
  return 0;
}

std::int16_t SelectGroupId(std::int16_t interfaceType, std::int16_t framing) {
  for (const GroupChoice& c : kGroupChoices) {
    if (c.interfaceType == interfaceType && (c.framing == kAnyFraming || c.framing == framing)) return c.groupId;
  }
  return 0;
}

const LineGroup* FindLineGroup(std::span<const LineGroup> groups, std::int16_t groupId) {
  for (const LineGroup& g : groups) {
    if (g.groupId == groupId) return &g;
  }
  return nullptr;
}

bool FillLineStatus(const DataBlock& block, const LineGroup& group, const SampleLayout& layout, Tick tick,
                    DifferenceRule rule) {
  const core::LogfileConfig& config = gLogConfig;
  core::Measurement& m = BeginMeasurement(core::kCategoryVitals);
  m.SampleCount = SampleCountOf(block, layout.size);
  m.StreamCount = 1;
  SetGroups(m, {MakeLineGroup(group, config)});
  SizeMeasurement(m, 8);

  // Each fed statistic's time series of each direction, looked up once.
  struct Fed {
    const LineStat* stat;
    std::span<double> series[2];
  };
  std::vector<Fed> fed;
  for (std::size_t i = 0; i < group.stats.size(); ++i) {
    const LineStat& stat = group.stats[i];
    if (stat.counter == kNoCounter) continue;
    // Checked here, before any series is taken, so the sample loop can index current and previous
    // by counter directly.
    if (static_cast<std::size_t>(stat.counter) >= kMaxCounters) throw DecodeError("counter outside the sample");
    const auto k = static_cast<std::int32_t>(i + 1);
    fed.push_back({&stat, {m.Values.Series(1, k, 1, 1), m.Values.Series(2, k, 1, 1)}});
  }

  FixedSampleWalk samples(block, layout.size);
  Counters current{};
  Counters previous{};
  for (gCurrentSample = 1; gCurrentSample <= m.SampleCount; ++gCurrentSample) {
    const std::int32_t n = gCurrentSample;
    const auto at = static_cast<std::size_t>(n);
    ShowRecordProgress(n, m.SampleCount);
    // The copy comes before the read so that previous holds the last sample's counters; on sample
    // 1 it is all zero.
    previous = current;
    const platform::ByteCursor sample = samples.Next();
    ReadCounters(sample, layout, current);

    const auto ticks = static_cast<std::int32_t>(sample.U32At(layout.time));
    m.SampleTimes[at] = FixedSampleTime(config.StartTime, ticks, tick);
    SetInterval(m.SampleTimes, n);

    // kCommon leaves the choice to TakesDifference and the logfile's interval-counter setting; the
    // other rule takes a difference on every sample after the first.
    const bool difference =
        rule == DifferenceRule::kCommon ? TakesDifference(n, config.IntervalCounters) : n > 1;
    for (gCurrentDirection = 1; gCurrentDirection <= 2; ++gCurrentDirection) {
      const auto d = static_cast<std::size_t>(gCurrentDirection - 1);
      for (const Fed& f : fed) {
        const auto c = static_cast<std::size_t>(f.stat->counter);
        // Hundredths readings ignore the previous sample; other readings go through
        // IntervalValue32 with the difference flag.
        f.series[d][at] = f.stat->reading == Reading::kLoggedHundredths
                              ? current[d][c] / 100
                              : IntervalValue32(previous[d][c], current[d][c], difference);
      }
    }
  }
  return true;
}

}  // namespace decoders::line_status
