/*
 * Sets up the ATM Vitals measurement and fills it one direction at a time. BeginVitals must run
 * first: it picks the groups (Throughput, Counts, the caller's ATM statistics and, when
 * configured, the logical filters) and sizes the value cube that StoreVitals writes into.
 * StoreVitals derives busy cells, bytes, bit rate and utilisation from one direction's
 * per-interval cell counts.
 */
#include "decoders/vitals/atm_vitals_common.h"

#include <algorithm>
#include <vector>

#include "decoders/counters.h"
#include "core/logfile_container.h"

namespace decoders::atm {
namespace {

enum ThroughputStat : std::int16_t { kUtilisation = 1, kBitRate = 3 };
enum CountStat : std::int16_t { kBytes = 1 };

constexpr StatDef kThroughputStats[] = {{kUtilisation, 5, 9200}, {kBitRate, 6, 9203}};
constexpr StatDef kCountStats[] = {{kBytes, 1, 9202}};
constexpr GroupDef kThroughput = {1, 9101, 11, 2, kThroughputStats};
constexpr GroupDef kCounts = {2, 9102, 4, 2, kCountStats};
constexpr std::int16_t kAtmGroupId = 26;
constexpr std::int32_t kAtmGroupName = 9106;

// Bytes per cell, and bits per cell.
constexpr double kCellBytes = 53;
constexpr double kCellBits = kCellBytes * 8;

}  // namespace

void BeginVitals(core::Measurement& m, std::span<const StatDef> atmStats, std::size_t carriedFilters) {
  std::vector<core::MeasurementGroup> groups = {MakeGroup(kThroughput), MakeGroup(kCounts),
                                                MakeGroup({kAtmGroupId, kAtmGroupName, 11, 2, atmStats})};
  const std::span<const QString> names = gLogConfig.FilterNames;
  if (gLogConfig.FilterCount > 0 && !names.empty()) {
    // The filter group gets the fewest of the names, the filters the sample carries and 16; with
    // 20 names and carriedFilters 12 it holds 12 statistics.
    groups.push_back(MakeFilterGroup(names.first(std::min({names.size(), carriedFilters, kMaxFilters}))));
  }
  SetGroups(m, std::move(groups));
  SizeMeasurement(m, 8);
}

void StoreVitals(core::Measurement& m, std::int32_t n, std::int32_t d, const DirectionCells& cells,
                 double interval, std::int64_t lineRate) {
  auto& v = m.Values;
  // Example: 1000 total and 400 idle cells give 600 busy cells, so 31800 bytes.
  const double busy = cells.total - cells.idle;
  const double bytes = busy * kCellBytes;
  v(d, kTotalCells, 1, kAtmGroup, n) = cells.total;
  v(d, kIdleCells, 1, kAtmGroup, n) = cells.idle;
  v(d, kSingleBitHec, 1, kAtmGroup, n) = cells.singleBitHec;
  v(d, kMultiBitHec, 1, kAtmGroup, n) = cells.multiBitHec;
  v(d, kBusyCells, 1, kAtmGroup, n) = busy;
  v(d, kBytes, 1, kCountsGroup, n) = bytes;
  // The filter group exists only if BeginVitals added it; its StatCount is at most 16, so the
  // filters index stays in range.
  if (m.GroupCount >= kFilterGroup) {
    const std::int32_t filters = m.Groups[kFilterGroup - 1].StatCount;
    for (std::int32_t k = 1; k <= filters; ++k) {
      v(d, k, 1, kFilterGroup, n) = cells.filters[static_cast<std::size_t>(k - 1)];
    }
  }
  double bitRate = 0;
  double utilisation = 0;
  // An interval of 0 or less leaves bit rate and utilisation at 0.
  if (interval > 0) {
    // Example: 31800 bytes over 2 s give 127200 bit/s.
    bitRate = bytes * 8 / interval;
    // Cells per second times the bits of a cell, in double: a fast line
    // cannot overflow it.
    utilisation = lineRate >= 1 ? Utilisation(bitRate, static_cast<double>(lineRate) * kCellBits) : 0;
  }
  v(d, kBitRate, 1, kThroughputGroup, n) = bitRate;
  v(d, kUtilisation, 1, kThroughputGroup, n) = utilisation;
}

}  // namespace decoders::atm
