/*
 * Derives each series reference's colour index and bank from the keys of its cache slot and the
 * page's sort and tree modes. SeriesColourFor holds the rule alone; AssignSeriesColor reads the
 * committed page, slot gCurSeriesSlot and chart gCurChart, and writes the result into one
 * reference.
 */
#include "series_colours.h"

#include <cstdlib>

#include "charting/page_charts.h"
#include "charting/selection_access.h"

// Holds the pie subsets, shared through the header's extern declaration.
std::vector<charting::PieSubset> gPieSubsets;

namespace charting {
namespace {

constexpr std::int32_t kColours = 48;

// The original arithmetic is 16-bit; keep its wrap-around.
std::int16_t Short(std::int64_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }

}  // namespace

// When statistics are charted together under tree mode 0, statistic 3 of group 2 gives 2 + 1 * 20
// = 22, and direction 2 gives bank 1. Any sort and tree combination not listed returns index 0,
// bank 0.
SeriesColour SeriesColourFor(std::int16_t sortMode, std::int16_t treeMode, std::int32_t interface,
                             std::int32_t direction, std::int32_t streamGroup, std::int32_t stream,
                             std::int32_t statGroup, std::int32_t stat, std::int32_t interfaceCount,
                             std::int32_t streamGroupCount) {
  std::int16_t b = 0;
  std::int16_t e = 0;
  const bool oneChartPerStat = sortMode == core::kChartStatsSeparately;
  const bool together = sortMode == core::kChartStatsTogether;
  if (oneChartPerStat && treeMode == 0) {
    b = Short(interface - 1);
  } else if (oneChartPerStat && (treeMode == 1 || treeMode == 2)) {
    b = Short((std::int64_t{stream} - 1 + streamGroup - 1) * streamGroupCount);
  } else if (together && (treeMode == 0 || treeMode == 1)) {
    b = Short(std::int64_t{stat} - 1 + (std::int64_t{statGroup} - 1) * 20);
  } else if (together && treeMode == 2) {
    b = Short((std::int64_t{stat} - 1 + (std::int64_t{statGroup} - 1) * 20 + interface - 1) * interfaceCount);
  } else {
    return {};
  }
  e = Short(direction - 1);
  // Indexes of 48 or more fold back below 48: 50 gives |2 - 1| = 1, and 48 gives |0 - 1| = 1.
  if (b >= kColours) b = static_cast<std::int16_t>(std::abs(b % kColours - 1));
  return {b, e};
}

void AssignSeriesColor(std::int32_t r) {
  const core::ChartPage& chart = CommittedChartPage();
  const core::ChartSeries& slot = At(chart.Series, gCurSeriesSlot);
  const SeriesColour colour = SeriesColourFor(
      chart.SortMode, static_cast<std::int16_t>(CommittedMeasPage().Tree), slot.Interface, slot.Direction,
      slot.StreamGroup, slot.Stream, slot.StatGroup, slot.Stat, static_cast<std::int32_t>(gReportInterfaces.size()),
      static_cast<std::int32_t>(CommittedMeasPage().StreamGroups.size()));
  core::SeriesRef& ref = At(At(CommittedChartPage().Charts, gCurChart).Series, r);
  ref.ColorIndex = colour.index;
  ref.PaletteBank = colour.bank;
}

}  // namespace charting
