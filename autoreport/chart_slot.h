// A chart slot as its editor works on it: where the slot under edit lives,
// the values Defaults gives it, and the statistics selection over the
// catalogue tabs of the chapter's measurement type.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "settings/areport_records.h"

namespace autoreport {

// Chapter `chapter` of definition `index` of gProfiles.AReports, and slot
// `slot` of it; nullptr when an index names none.
settings::AReportChapter* FindAReportChapter(std::int32_t index, std::int32_t chapter);
settings::AReportChart* FindAReportChart(std::int32_t index, std::int32_t chapter, std::int32_t slot);

// The values of a new slot, as the slot editor's Defaults sets them: Name
// "Chart " and the slot number counted from 0, empty description and titles,
// included, the definition's chart style with its own plot style (-1),
// statistics charted together, trends added, all streams, Top 10 by
// throughput with significance 90, no statistic (StatCount 0). Defined, the
// StatIds array, ExtraTitle, the spare field and the reserved bytes are left
// as they are.
void SetChartSlotDefaults(settings::AReportChart& chart, std::int32_t slot);

// One catalogue tab in the editor: per position its statistic id (0 for an
// empty position) and whether it is selected (-1) or not (0).
struct AReportStatTab {
  QString Caption;
  std::vector<std::int32_t> StatIds;   // element p - 1 is position p
  std::vector<std::int16_t> Selected;  // -1 or 0, one per position
  std::int16_t SelectedCount = 0;
};

// The statistics of one slot over the catalogue of a measurement type. Tabs
// and positions count from 1.
class StatSelection {
 public:
  StatSelection() = default;  // no tabs
  explicit StatSelection(std::int16_t measType);

  const std::vector<AReportStatTab>& Tabs() const { return tabs_; }
  std::int16_t TotalCount() const { return total_; }

  // Selects every position whose id is among the first StatCount ids of the
  // slot (a stored id the catalogue does not offer is left out).
  void Restore(const settings::AReportChart& chart);
  // False, with nothing changed, when the position does not exist, is empty
  // or already has that state.
  bool Select(std::size_t tab, std::size_t position, bool selected);
  // The selected ids in catalogue order: tab by tab, position by position.
  std::vector<std::int32_t> SelectedIds() const;
  // StatCount := the number selected; when it is above 0, StatIds := the
  // selected ids in catalogue order. With none selected the old StatIds stay.
  void StoreInto(settings::AReportChart& chart) const;

 private:
  std::vector<AReportStatTab> tabs_;
  std::int16_t total_ = 0;
};

}  // namespace autoreport
