/*
 * Answers two questions about the current chart, reading the committed chart page; an out-of-range
 * gCurChart counts as no chart.
 */
#include "graph_setup.h"

#include <algorithm>

#include "charting/selection_access.h"

namespace charting {
namespace {

const core::ChartEntry* CurrentChart() {
  const core::ChartPage& chart = CommittedChartPage();
  // gCurChart is 1-based, so 0 or a value past the chart count gives nullptr and callers fall back
  // to their empty result.
  if (gCurChart < 1 || gCurChart > chart.ChartCount()) return nullptr;
  return &chart.Charts[static_cast<std::size_t>(gCurChart - 1)];
}

}  // namespace

std::int32_t GetMaxSeriesPoints() {
  const core::ChartEntry* entry = CurrentChart();
  if (!entry) return 0;
  const auto& cache = CommittedChartPage().Series;
  std::int32_t most = 0;
  for (const core::SeriesRef& ref : entry->Series) most = std::max(most, At(cache, ref.Slot).PointCount());
  return most;
}

std::int16_t GetStatsTableSeriesPerRow() {
  const core::ChartEntry* entry = CurrentChart();
  qsizetype longest = 0;
  if (entry) {
    for (const core::SeriesRef& ref : entry->Series) longest = std::max(longest, ref.Label.size());
  }
  // With no chart or no series, longest stays 0 and the answer is 2; one 51-character label makes
  // it 1.
  return longest <= 50 ? 2 : 1;
}

}  // namespace charting
