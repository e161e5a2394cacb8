// Series colours: every series reference gets a colour index 0..47 and a
// palette bank 0 or 1 of the series palette; series are coloured by
// interface, by stream or by statistic depending on the page's sort and tree
// modes, and the two directions of an interface use the two banks.
#pragma once

#include <cstdint>
#include <vector>

#include "charting/chart_rules.h"

namespace charting {

// Sets the colour index and bank of series reference r (1-based) of chart
// gCurChart from the keys of its slot gCurSeriesSlot.
void AssignSeriesColor(std::int32_t r);

// The colour index b and bank e for a slot's keys on a page of the given
// modes; n interfaces, m stream groups.
struct SeriesColour {
  std::int16_t index = 0;
  std::int16_t bank = 0;
  bool operator==(const SeriesColour&) const = default;
};
SeriesColour SeriesColourFor(std::int16_t sortMode, std::int16_t treeMode, std::int32_t interface,
                             std::int32_t direction, std::int32_t streamGroup, std::int32_t stream,
                             std::int32_t statGroup, std::int32_t stat, std::int32_t interfaceCount,
                             std::int32_t streamGroupCount);

}  // namespace charting

// Rebuilt by every pie build; empty until the first.
extern std::vector<charting::PieSubset> gPieSubsets;
