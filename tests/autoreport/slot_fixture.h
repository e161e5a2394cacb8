// A chart slot the runner plays: stored, included, in range, charting `ids`.
#pragma once

#include <vector>

#include "settings/areport_records.h"

namespace autoreport_fixture {

// Defaults give sort 0, stream select 0, a top-10 count and one chart to add; only the ids vary
// between most callers.
inline settings::AReportChart Slot(std::vector<int> ids, std::int16_t sort = 0, std::int16_t streamSelect = 0,
                                   std::int16_t topN = 10, std::int16_t chartsToAdd = 1) {
  settings::AReportChart slot;
  slot.Name = "Slot";
  slot.Defined = -1;
  slot.Include = -1;
  slot.ChartsToAdd = chartsToAdd;
  slot.PlotStyle = -1;
  slot.StatCount = static_cast<std::int16_t>(ids.size());
  // StatCount above matches these entries: Slot({5, 7}) gives StatIds {{5, 0}, {7, 0}} and
  // StatCount 2.
  for (int id : ids) slot.StatIds.push_back({id, 0});
  slot.StreamSelect = streamSelect;
  slot.TopNCount = topN;
  slot.TopNSignificance = 90;
  slot.Sort = sort;
  return slot;
}

}  // namespace autoreport_fixture
