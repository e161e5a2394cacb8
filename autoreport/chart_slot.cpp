/*
 * Finds chapters and chart slots in gProfiles.AReports by index, resets a slot to its starting
 * values, and keeps the tick state of statistics while a slot's statistics are edited. A
 * StatSelection is built from the catalogue tabs for a measurement type, filled from a stored slot
 * by Restore, changed through Select and written back by StoreInto. Restore ticks only through
 * Select, which moves each tab's SelectedCount and the total by one per real change.
 */
#include "autoreport/chart_slot.h"

#include <algorithm>

#include "autoreport/stat_catalogue.h"
#include "settings/profiles.h"

namespace autoreport {
namespace {

constexpr std::int16_t kTrue = -1;

template <class T>
T* At(std::vector<T>& list, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<std::size_t>(index)];
}

}  // namespace

settings::AReportChapter* FindAReportChapter(std::int32_t index, std::int32_t chapter) {
  settings::AReportDefinition* definition = At(gProfiles.AReports, index);
  // Chapters are checked only against the stored array, not against ChapterCount.
  return definition ? At(definition->Chapters, chapter) : nullptr;
}

settings::AReportChart* FindAReportChart(std::int32_t index, std::int32_t chapter, std::int32_t slot) {
  settings::AReportChapter* found = FindAReportChapter(index, chapter);
  if (!found || slot < 0 || static_cast<std::size_t>(slot) >= found->Charts.size()) return nullptr;
  return &found->Charts[static_cast<std::size_t>(slot)];
}

void SetChartSlotDefaults(settings::AReportChart& chart, std::int32_t slot) {
  // The name uses slot as given, without adding 1.
  chart.Name = QStringLiteral("Chart %1").arg(slot);
  chart.Description.clear();
  chart.MainTitle.clear();
  chart.SubTitle.clear();
  chart.Include = kTrue;
  chart.ChartStyleID = 0;
  chart.PlotStyle = -1;
  chart.Sort = 0;
  chart.ChartsToAdd = 0;
  chart.StreamSelect = 0;
  chart.TopNBy = 0;
  chart.TopNCount = 10;
  chart.TopNSignificance = 90;
  // StatIds is not cleared; readers bound it by StatCount, so 0 means no statistics.
  chart.StatCount = 0;
}

StatSelection::StatSelection(std::int16_t measType) {
  for (CatalogueTab& tab : CatalogueTabs(measType)) {
    AReportStatTab entry;
    entry.Caption = std::move(tab.Caption);
    // Selected is sized before StatIds is moved out of tab, because the moved-from vector may be
    // empty afterwards.
    entry.Selected.assign(tab.StatIds.size(), 0);
    entry.StatIds = std::move(tab.StatIds);
    tabs_.push_back(std::move(entry));
  }
}

void StatSelection::Restore(const settings::AReportChart& chart) {
  // Only the first StatCount stored IDs count, clamped to 0 and to the array size: StatCount 5
  // with 3 entries reads 3.
  const auto stored = std::min(static_cast<std::size_t>(std::max<std::int16_t>(chart.StatCount, 0)), chart.StatIds.size());
  const auto first = chart.StatIds.begin();
  const auto last = first + static_cast<std::ptrdiff_t>(stored);
  for (std::size_t t = 0; t < tabs_.size(); ++t) {
    for (std::size_t p = 0; p < tabs_[t].StatIds.size(); ++p) {
      const std::int32_t id = tabs_[t].StatIds[p];
      if (std::any_of(first, last, [id](const settings::AReportStat& s) { return s.StatId == id; })) {
        // Tab and position are passed 1-based; every catalogue position whose ID matches is
        // ticked, in each tab where it appears.
        Select(t + 1, p + 1, true);
      }
    }
  }
}

bool StatSelection::Select(std::size_t tab, std::size_t position, bool selected) {
  if (tab < 1 || tab > tabs_.size()) return false;
  AReportStatTab& t = tabs_[tab - 1];
  // An ID of 0 marks an empty catalogue position that can never be ticked.
  if (position < 1 || position > t.StatIds.size() || t.StatIds[position - 1] == 0) return false;
  std::int16_t& flag = t.Selected[position - 1];
  // Returns without change when the flag already matches, so the counts never step twice for one
  // position.
  if ((flag != 0) == selected) return false;
  flag = selected ? kTrue : std::int16_t{0};
  const std::int16_t step = selected ? 1 : -1;
  t.SelectedCount = static_cast<std::int16_t>(t.SelectedCount + step);
  total_ = static_cast<std::int16_t>(total_ + step);
  return true;
}

std::vector<std::int32_t> StatSelection::SelectedIds() const {
  std::vector<std::int32_t> ids;
  for (const AReportStatTab& tab : tabs_) {
    for (std::size_t p = 0; p < tab.StatIds.size(); ++p) {
      if (tab.Selected[p] != 0) ids.push_back(tab.StatIds[p]);
    }
  }
  return ids;
}

void StatSelection::StoreInto(settings::AReportChart& chart) const {
  chart.StatCount = total_;
  // With nothing selected, the old StatIds stay in place; StatCount 0 alone marks the slot as
  // empty.
  if (total_ <= 0) return;
  chart.StatIds.clear();
  // IDs are stored in tab order, then position order, each with a second field of 0.
  for (std::int32_t id : SelectedIds()) chart.StatIds.push_back({id, 0});
}

}  // namespace autoreport
