/*
 * Keeps each page's charts, and the series references of each chart, in the committed chart page.
 * Names and keys are built from the current selection globals. Each chart change is mirrored onto
 * the page's installed tab control when there is one. Titles and labels act as keys, so adding one
 * that already exists only makes it current. Removing a chart or series clears the InUse flag of
 * the series-cache slots it used.
 */
#include "page_charts.h"

#include <map>

#include "charting/selection_access.h"
#include "core/text_lookup.h"

std::int32_t gCurSeriesSlot = 0;
std::int32_t gCurSeriesRef = 0;
bool gChartRemoved = false;

namespace charting {
namespace {

// UI string id of the separator placed between a stream, interface or statistic name and the next
// name.
constexpr std::int32_t kSeparator = 200;  // ":"

// Function-local static, so the registry exists on first use; the map holds raw pointers and owns
// no tabs, so tabs must be uninstalled or cleared before they are destroyed.
std::map<std::int32_t, ChartTabs*>& InstalledTabs() {
  static std::map<std::int32_t, ChartTabs*> tabs;
  return tabs;
}

// With QualifyFlag set, statistic "Max" in group "Delay" gives "Max (Delay)"; without it, just
// "Max".
QString QualifiedStatName(const core::StatGroup& group, const core::StatItem& stat) {
  return group.QualifyFlag ? stat.Name + QStringLiteral(" (") + group.Name + QStringLiteral(")") : stat.Name;
}

}  // namespace

// Passing nullptr uninstalls the page, and installing again replaces the earlier tabs.
void InstallChartTabs(std::int32_t page, ChartTabs* tabs) {
  if (tabs) {
    InstalledTabs()[page] = tabs;
  } else {
    InstalledTabs().erase(page);
  }
}

void ClearChartTabs() { InstalledTabs().clear(); }

ChartTabs* ChartTabsOf(std::int32_t page) {
  const auto it = InstalledTabs().find(page);
  return it == InstalledTabs().end() ? nullptr : it->second;
}

// In separate mode the title is the selected statistic; in together mode it is the interface or
// stream; any other sort mode gives an empty title.
QString ChartTitle() {
  const core::ChartPage& chart = CommittedChartPage();
  const core::MeasPage& page = CommittedMeasPage();
  if (chart.SortMode == core::kChartStatsSeparately) {
    const core::StatGroup& group = At(page.StatGroups, gChartStatGroup);
    return QualifiedStatName(group, At(group.Statistics, gChartStat));
  }
  if (chart.SortMode != core::kChartStatsTogether) return {};
  switch (page.Tree) {
    case core::TreeMode::None: return At(gReportInterfaces, gChartInterface).DisplayName;
    case core::TreeMode::PerInterface: {
      const core::StreamGroup& group = At(page.StreamGroups, gChartStreamGroup);
      const QString& stream = At(group.Streams, gChartStream).DisplayName;
      // With several interfaces, stream "Rx" in group "Port1" gives "Rx", the separator, then
      // "Port1"; with one interface, or when the group name equals the stream name, only "Rx".
      if (gReportInterfaces.size() > 1 && group.Name != stream) {
        return stream + GetUIString(kSeparator) + group.Name;
      }
      return stream;
    }
    case core::TreeMode::Shared:
      return At(At(page.StreamGroups, gChartStreamGroup).Streams, gChartStream).DisplayName;
  }
  return {};
}

// Linear search returning the 1-based index of the first chart with this key, or 0 when there is
// none.
std::int32_t FindChart(const QString& key) {
  const core::ChartPage& chart = CommittedChartPage();
  for (std::size_t k = 0; k < chart.Charts.size(); ++k) {
    if (chart.Charts[k].Key == key) return static_cast<std::int32_t>(k + 1);
  }
  return 0;
}

void AddChart(const QString& keySuffix) {
  const QString title = ChartTitle();
  const QString key = title + keySuffix;
  core::ChartPage& chart = CommittedChartPage();
  // A duplicate key only makes the existing chart current; no entry or tab is added.
  if (const std::int32_t found = FindChart(key); found > 0) {
    gCurChart = found;
    return;
  }
  core::ChartEntry entry;
  entry.Title = title;
  entry.Key = key;
  entry.Interface = gChartInterface;
  entry.StreamGroup = gChartStreamGroup;
  entry.Stream = gChartStream;
  entry.StatGroup = gChartStatGroup;
  entry.Stat = gChartStat;
  chart.Charts.push_back(std::move(entry));
  // The appended entry is last, so the new count is its 1-based index.
  gCurChart = chart.ChartCount();
  if (ChartTabs* tabs = ChartTabsOf(gChartPage)) {
    // The first chart reuses tab 1, which stays hidden after the last chart is removed, rather
    // than adding a tab.
    if (gCurChart == 1) {
      tabs->SetVisible(true);
      tabs->SetFirstTab(title, key);
    } else {
      tabs->AddTab(title, key);
    }
    tabs->SetVisible(true);
  }
}

void RemoveChart(const QString& keySuffix) {
  const QString key = ChartTitle() + keySuffix;
  gCurChart = FindChart(key);
  // An unknown key leaves gCurChart at 0 and gChartRemoved unchanged.
  if (gCurChart == 0) return;
  core::ChartPage& chart = CommittedChartPage();
  for (const core::SeriesRef& ref : At(chart.Charts, gCurChart).Series) {
    // Slot numbers outside the cache are skipped, not indexed.
    if (ref.Slot >= 1 && ref.Slot <= static_cast<std::int32_t>(chart.Series.size())) {
      chart.Series[static_cast<std::size_t>(ref.Slot - 1)].InUse = false;
    }
  }
  ChartTabs* tabs = ChartTabsOf(gChartPage);
  if (chart.Charts.size() == 1) {
    // Tab 1 stays, hidden, for the next chart.
    chart.Charts.clear();
    if (tabs) tabs->SetVisible(false);
  } else {
    if (tabs) {
      const std::int32_t tab = tabs->TabIndexOfKey(key);
      // Selecting from code raises the control's notifications, so the selection moves off the
      // doomed tab while it still exists: from tab 1 to the last tab, otherwise to tab 1.
      if (tab != 0 && tab == tabs->SelectedTab()) tabs->SelectTab(tab == 1 ? tabs->TabCount() : 1);
      tabs->RemoveTab(key);
    }
    RemoveByMovingLast(chart.Charts, FindChart(key));
  }
  // The last remaining chart becomes current, or 0 when none remain.
  gCurChart = chart.ChartCount();
  gChartRemoved = true;
  if (gCurChart == 0 && tabs) tabs->SetVisible(false);
}

// Built from the same selection globals as the chart title, so it must be read while they still
// describe the series being added or removed.
QString SeriesLabel() {
  const core::ChartPage& chart = CommittedChartPage();
  const core::MeasPage& page = CommittedMeasPage();
  const bool severalInterfaces = gReportInterfaces.size() > 1;
  const QString separator = GetUIString(kSeparator);
  QString label;
  if (chart.SortMode == core::kChartStatsSeparately) {
    const QString& interfaceName = At(gReportInterfaces, gChartInterface).DisplayName;
    if (page.Tree == core::TreeMode::None) {
      label = interfaceName;
    } else {
      const QString& stream = At(At(page.StreamGroups, gChartStreamGroup).Streams, gChartStream).DisplayName;
      if (!severalInterfaces) {
        label = stream;
      } else if (interfaceName == stream) {
        label = interfaceName;
      } else {
        label = stream + separator + interfaceName;
      }
    }
  } else if (chart.SortMode == core::kChartStatsTogether) {
    const core::StatGroup& group = At(page.StatGroups, gChartStatGroup);
    const core::StatItem& stat = At(group.Statistics, gChartStat);
    if (page.Tree == core::TreeMode::Shared) {
      label = severalInterfaces ? stat.Name + separator + At(gReportInterfaces, gChartInterface).DisplayName
                                : stat.Name;
    } else {
      label = QualifiedStatName(group, stat);
    }
  }
  // Only a valid slot whose DirectionFlag is set gets a direction suffix: gChartDirection 2 picks
  // DirectionLabel2, and any other value picks DirectionLabel1.
  if (gCurSeriesSlot >= 1 && gCurSeriesSlot <= static_cast<std::int32_t>(chart.Series.size()) &&
      chart.Series[static_cast<std::size_t>(gCurSeriesSlot - 1)].DirectionFlag) {
    const core::ReportInterface& iface = At(gReportInterfaces, gChartInterface);
    label += separator + (gChartDirection == 2 ? iface.DirectionLabel2 : iface.DirectionLabel1);
  }
  return label;
}

// Returns 0 when there is no current chart or no reference has this label; otherwise the 1-based
// index of the first match.
std::int32_t FindSeriesRef(const QString& label) {
  const core::ChartPage& chart = CommittedChartPage();
  if (gCurChart < 1 || gCurChart > chart.ChartCount()) return 0;
  const auto& series = chart.Charts[static_cast<std::size_t>(gCurChart - 1)].Series;
  for (std::size_t k = 0; k < series.size(); ++k) {
    if (series[k].Label == label) return static_cast<std::int32_t>(k + 1);
  }
  return 0;
}

// Expects gCurChart to name a chart; the new reference records gCurSeriesSlot and the unit code of
// the selected statistic.
void AddSeriesRef() {
  const QString label = SeriesLabel();
  if (const std::int32_t found = FindSeriesRef(label); found > 0) {
    gCurSeriesRef = found;
    return;
  }
  core::ChartEntry& entry = At(CommittedChartPage().Charts, gCurChart);
  core::SeriesRef ref;
  ref.Label = label;
  ref.Slot = gCurSeriesSlot;
  ref.UnitCode = At(At(CommittedMeasPage().StatGroups, gChartStatGroup).Statistics, gChartStat).UnitCode;
  entry.Series.push_back(std::move(ref));
  gCurSeriesRef = entry.SeriesCount();
}

// The cache slot freed is gCurSeriesSlot, not the slot stored in the removed reference, so the
// caller must set it first.
void RemoveSeriesRef() {
  gCurSeriesRef = FindSeriesRef(SeriesLabel());
  if (gCurSeriesRef == 0) return;
  core::ChartPage& chart = CommittedChartPage();
  RemoveByMovingLast(At(chart.Charts, gCurChart).Series, gCurSeriesRef);
  if (gCurSeriesSlot >= 1 && gCurSeriesSlot <= static_cast<std::int32_t>(chart.Series.size())) {
    chart.Series[static_cast<std::size_t>(gCurSeriesSlot - 1)].InUse = false;
  }
}

}  // namespace charting
