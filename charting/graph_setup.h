// Setting up a page's graphs and two queries on the current chart that the
// trend chart and the statistics table use.
#pragma once

#include <cstdint>

namespace charting {

// The largest point count of the slots that the current chart's series
// (chart gCurChart of page gChartPage) point to; 0 without series.
std::int32_t GetMaxSeriesPoints();
// 2 when the current chart's longest series label has at most 50
// characters, else 1.
std::int16_t GetStatsTableSeriesPerRow();

}  // namespace charting
