/*
 * Turns committed picks into chart entries and series references on the committed page. The three
 * Apply functions read the pick from the gChart* globals. They add or remove whole charts through
 * AddChart and RemoveChart, then, for each affected chart, set gCurChart and the selection globals
 * and call SeriesStep, which resolves a series slot and adds or removes its reference. The ForEach
 * helpers write the globals before each body, so the bodies and the calls they make read their
 * input from there. RebuildPageCharts replays every pick under a ScopedRedrawBatch, and
 * DeferToBatch folds the DrawCurrentChart calls made inside the batch into one draw when the
 * outermost batch closes.
 */
#include "apply_selection.h"

#include <QString>

#include "charting/page_charts.h"
#include "charting/selection_access.h"
#include "charting/series_cache.h"

bool gRebuildingCharts = false;

namespace charting {
namespace {

// Every function here reads and writes the committed pages through these two helpers.
core::ChartPage& Chart() { return CommittedChartPage(); }
core::MeasPage& Page() { return CommittedMeasPage(); }

// d is 1 or 2; any value other than 1 reads direction 2's flag.
bool DirectionPicked(const core::ReportInterface& i, std::int32_t d) {
  return d == 1 ? i.Direction1Selected : i.Direction2Selected;
}

// The series step for the committed selection on chart gCurChart.
void SeriesStep(bool add) {
  // When FirstChart found no chart, gCurChart is 0 and the step does nothing.
  if (gCurChart < 1 || gCurChart > Chart().ChartCount()) return;
  gCurSeriesSlot = GetSeriesSlot();
  // A slot of 0 or less means there is nothing to add or remove; AddSeriesRef and RemoveSeriesRef
  // read gCurSeriesSlot.
  if (gCurSeriesSlot <= 0) return;
  if (add) {
    AddSeriesRef();
  } else {
    RemoveSeriesRef();
  }
}

// The first chart whose creation fields match; 0 when none.
template <typename Match>
std::int32_t FirstChart(Match match) {
  const auto& charts = Chart().Charts;
  for (std::size_t c = 0; c < charts.size(); ++c) {
    // The result is 1-based, the same numbering as gCurChart.
    if (match(charts[c])) return static_cast<std::int32_t>(c + 1);
  }
  return 0;
}

// Every selected statistic of the page, as the committed selection.
template <typename Body>
void ForEachSelectedStat(Body body) {
  const auto& groups = Page().StatGroups;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (std::size_t s = 0; s < groups[g].Statistics.size(); ++s) {
      if (!groups[g].Statistics[s].Selected) continue;
      // After the loop the globals keep the last selected item, so a caller that needs its own
      // values afterwards must set them again.
      gChartStatGroup = static_cast<std::int32_t>(g + 1);
      gChartStat = static_cast<std::int32_t>(s + 1);
      body();
    }
  }
}

// Every selected stream of group g (1-based), as the committed selection.
template <typename Body>
void ForEachSelectedStream(std::int32_t g, Body body) {
  const auto& streams = At(Page().StreamGroups, g).Streams;
  for (std::size_t k = 0; k < streams.size(); ++k) {
    if (!streams[k].Selected) continue;
    gChartStreamGroup = g;
    gChartStream = static_cast<std::int32_t>(k + 1);
    body();
  }
}

// Every picked direction of interface i, as the committed selection.
template <typename Body>
void ForEachPickedDirection(std::int32_t i, Body body) {
  const core::ReportInterface& iface = At(gReportInterfaces, i);
  for (std::int32_t d = 1; d <= 2; ++d) {
    if (!DirectionPicked(iface, d)) continue;
    gChartInterface = i;
    gChartDirection = d;
    body();
  }
}

std::int32_t InterfaceCount() { return static_cast<std::int32_t>(gReportInterfaces.size()); }
std::int32_t StreamGroupCount() { return static_cast<std::int32_t>(Page().StreamGroups.size()); }

// After a pick: the chart of the selected tab becomes current, then a redraw.
void RedrawSelectedChart() {
  if (gIReportLoading) return;
  // The current chart follows the tab the person sees, not the last chart the pick touched.
  if (ChartTabs* tabs = ChartTabsOf(gChartPage)) gCurChart = FindChart(tabs->KeyOfTab(tabs->SelectedTab()));
  DrawCurrentChart(true, false);
}

// The nesting depth of live batches, whether a draw was asked for, and the merged flags.
// gPendingDefer starts true because requests are ANDed into it.
int gBatchDepth = 0;
bool gPending = false;
bool gPendingReinit = false;
bool gPendingDefer = true;

}  // namespace

ScopedRedrawBatch::ScopedRedrawBatch() { ++gBatchDepth; }

ScopedRedrawBatch::~ScopedRedrawBatch() {
  // Only the outermost batch draws, and only if a DrawCurrentChart call was absorbed. The flags
  // are reset before the draw, and at depth 0 that draw is not deferred again.
  if (--gBatchDepth > 0 || !gPending) return;
  gPending = false;
  const bool reinit = gPendingReinit;
  const bool defer = gPendingDefer;
  gPendingReinit = false;
  gPendingDefer = true;
  DrawCurrentChart(reinit, defer);
}

void ApplyInterfaceSelection() {
  core::ChartPage& chart = Chart();
  const core::MeasPage& page = Page();
  const std::int32_t i = gChartInterface;
  // index is the 0-based position of interface i in every per-interface vector below.
  const auto index = CheckedPosition(i, gReportInterfaces.size());
  const bool n = DirectionPicked(gReportInterfaces[index], gChartDirection);
  std::vector<bool>& row = chart.Picked.at(static_cast<std::size_t>(gChartDirection - 1));
  std::int16_t& count = chart.PickedDirectionCounts.at(index);
  // The count moves by the recorded flag: it falls if the row said picked and rises otherwise, and
  // then the row takes the new flag. SyncPageCharts and RebuildPageCharts call this only where the
  // row and the flag differ. Example: direction 1 picked (count 1), then direction 2 picked gives
  // row false and count 2.
  count = static_cast<std::int16_t>(row.at(index) ? count - 1 : count + 1);
  row[index] = n;
  // The row and the count are kept even for an interface that is absent from the page, so that a
  // later sync compares against them.
  if (!page.Present.at(index)) return;

  const core::TreeMode tree = page.Tree;
  // Without a stream tree, group 1 and stream 1 stand for the whole page.
  if (tree == core::TreeMode::None) gChartStreamGroup = gChartStream = 1;
  gChartRemoved = false;
  const bool together = chart.SortMode == core::kChartStatsTogether;
  if (together && tree == core::TreeMode::None) {
    // Together with no tree there is one chart per interface. It is made when the first direction
    // is picked (count 1) and removed when the last one goes (count 0); picking a second direction
    // makes no second chart.
    if (n && count == 1) AddChart({});
    if (!n && count == 0) RemoveChart({});
  } else if (together && tree == core::TreeMode::PerInterface) {
    // Per-interface tree: one chart for each selected stream in the groups this interface created,
    // keyed by the group number.
    for (std::int32_t g = 1; g <= StreamGroupCount(); ++g) {
      if (At(page.StreamGroups, g).CreatingInterface != i) continue;
      ForEachSelectedStream(g, [&] {
        if (n && count == 1) AddChart(QString::number(g));
        if (!n && count == 0) RemoveChart(QString::number(g));
      });
    }
  }
  // A removed chart takes its series with it, so only a redraw is left to do.
  if (gChartRemoved) return RedrawSelectedChart();

  // Separately, each chart is one statistic. This interface's series are added to or removed from
  // every chart, once per selected stream of each group the interface is present in.
  if (chart.SortMode == core::kChartStatsSeparately) {
    for (std::int32_t c = 1; c <= chart.ChartCount(); ++c) {
      gCurChart = c;
      gChartStatGroup = chart.Charts[static_cast<std::size_t>(c - 1)].StatGroup;
      gChartStat = chart.Charts[static_cast<std::size_t>(c - 1)].Stat;
      if (tree == core::TreeMode::None) {
        SeriesStep(n);
        continue;
      }
      for (std::int32_t g = 1; g <= StreamGroupCount(); ++g) {
        if (!At(page.StreamGroups, g).Present.at(index)) continue;
        ForEachSelectedStream(g, [&] { SeriesStep(n); });
      }
    }
  } else if (together && tree == core::TreeMode::None) {
    // The interface's own chart gets one series per selected statistic.
    gCurChart = FirstChart([&](const core::ChartEntry& e) { return e.Interface == i; });
    ForEachSelectedStat([&] { SeriesStep(n); });
  } else if (together) {
    // With a tree each chart is one stream. Streams whose group lacks this interface are skipped.
    for (std::int32_t c = 1; c <= chart.ChartCount(); ++c) {
      gCurChart = c;
      gChartStreamGroup = chart.Charts[static_cast<std::size_t>(c - 1)].StreamGroup;
      gChartStream = chart.Charts[static_cast<std::size_t>(c - 1)].Stream;
      if (!At(page.StreamGroups, gChartStreamGroup).Present.at(index)) continue;
      ForEachSelectedStat([&] { SeriesStep(n); });
    }
  }
  RedrawSelectedChart();
}

void ApplyStatSelection() {
  const core::ChartPage& chart = Chart();
  const core::MeasPage& page = Page();
  const core::TreeMode tree = page.Tree;
  const std::int32_t statGroup = gChartStatGroup;
  const std::int32_t stat = gChartStat;
  const bool c = At(At(page.StatGroups, statGroup).Statistics, stat).Selected;
  if (tree == core::TreeMode::None) gChartStreamGroup = gChartStream = 1;
  gChartRemoved = false;
  const bool separately = chart.SortMode == core::kChartStatsSeparately;
  // One chart per statistic, keyed by its group number.
  if (separately) {
    if (c) {
      AddChart(QString::number(statGroup));
    } else {
      RemoveChart(QString::number(statGroup));
    }
  }
  // During a rebuild with a tree, the statistic pass only makes charts; the stream pass that
  // follows adds the series.
  if (tree != core::TreeMode::None && gRebuildingCharts) return;

  if (!gChartRemoved) {
    const std::int32_t chartOfStat = gCurChart;
    // In separately mode the step only adds: when the statistic's chart was removed, gChartRemoved
    // skips this block.
    const bool add = separately || c;
    auto step = [&](auto findChart) {
      gChartStatGroup = statGroup;
      gChartStat = stat;
      // chartOfStat is the chart AddChart left current. In together mode, the chart of each
      // interface or stream is looked up per step.
      gCurChart = separately ? chartOfStat : findChart();
      SeriesStep(add);
    };
    if (tree == core::TreeMode::None) {
      for (std::int32_t i = 1; i <= InterfaceCount(); ++i) {
        ForEachPickedDirection(i, [&] {
          step([&] { return FirstChart([&](const core::ChartEntry& e) { return e.Interface == gChartInterface; }); });
        });
      }
    } else {
      for (std::int32_t g = 1; g <= StreamGroupCount(); ++g) {
        const core::StreamGroup& group = At(page.StreamGroups, g);
        for (std::int32_t i = 1; i <= InterfaceCount(); ++i) {
          const core::ReportInterface& iface = At(gReportInterfaces, i);
          // Per-interface tree: only the group's creator takes its streams. Otherwise, every
          // interface present on the page does. Either way the interface must be selected.
          const bool takes = tree == core::TreeMode::PerInterface
                                 ? i == group.CreatingInterface && iface.Selected
                                 : page.Present.at(static_cast<std::size_t>(i - 1)) && iface.Selected;
          if (!takes) continue;
          ForEachSelectedStream(g, [&] {
            // The stream is written back before each step so the step sees this stream whatever
            // earlier steps left in the globals.
            const std::int32_t k = gChartStream;
            ForEachPickedDirection(i, [&] {
              gChartStreamGroup = g;
              gChartStream = k;
              step([&] {
                return FirstChart([&](const core::ChartEntry& e) { return e.StreamGroup == g && e.Stream == k; });
              });
            });
          });
        }
      }
    }
  }
  // Full set-up, with the trend points deferred.
  DrawCurrentChart(true, true);
}

void ApplyStreamSelection() {
  const core::ChartPage& chart = Chart();
  const core::MeasPage& page = Page();
  const core::TreeMode tree = page.Tree;
  // On a page without a stream tree, stream picks change nothing.
  if (tree == core::TreeMode::None) return;
  const std::int32_t g = gChartStreamGroup;
  const std::int32_t k = gChartStream;
  const core::StreamGroup& group = At(page.StreamGroups, g);
  const bool e = At(group.Streams, k).Selected;
  if (tree == core::TreeMode::PerInterface) {
    gChartInterface = group.CreatingInterface;
    // A stream belongs to its creating interface; if that interface is unselected, no chart
    // changes.
    if (!At(gReportInterfaces, gChartInterface).Selected) return;
  }
  gChartRemoved = false;
  const bool together = chart.SortMode == core::kChartStatsTogether;
  if (together) {
    if (e) {
      AddChart(QString::number(g));
    } else {
      RemoveChart(QString::number(g));
    }
  }
  // In together mode the rebuild runs streams first, so this pass only makes charts; the statistic
  // pass adds the series.
  if (gRebuildingCharts) return;

  if (!gChartRemoved) {
    const std::int32_t chartOfStream = gCurChart;
    // Together mode only adds, for the same reason as in ApplyStatSelection.
    const bool add = together || e;
    const std::int32_t creator = gChartInterface;
    ForEachSelectedStat([&] {
      const std::int32_t statGroup = gChartStatGroup;
      const std::int32_t stat = gChartStat;
      auto step = [&] {
        gChartStreamGroup = g;
        gChartStream = k;
        gChartStatGroup = statGroup;
        gChartStat = stat;
        // Separately, the series goes on the chart of this statistic.
        gCurChart = together ? chartOfStream : FirstChart([&](const core::ChartEntry& c) {
          return c.StatGroup == statGroup && c.Stat == stat;
        });
        SeriesStep(add);
      };
      if (tree == core::TreeMode::PerInterface) {
        ForEachPickedDirection(creator, step);
      } else {
        for (std::int32_t i = 1; i <= InterfaceCount(); ++i) {
          // For other trees, every interface present on the page gets the series.
          if (page.Present.at(static_cast<std::size_t>(i - 1))) ForEachPickedDirection(i, step);
        }
      }
    });
  }
  DrawCurrentChart(true, true);
}

void RebuildPageCharts() {
  core::ChartPage& chart = Chart();
  const core::MeasPage& page = Page();
  chart.SortMode = gChartSortMode;
  gRebuildingCharts = true;
  // Rows and counts start at zero, so that each replayed interface pick counts up from nothing.
  for (auto& direction : chart.Picked) std::fill(direction.begin(), direction.end(), false);
  std::fill(chart.PickedDirectionCounts.begin(), chart.PickedDirectionCounts.end(), std::int16_t{0});
  chart.Charts.clear();
  if (ChartTabs* tabs = ChartTabsOf(gChartPage)) {
    if (tabs->TabCount() > 0) tabs->SelectTab(1);
    // Tabs are removed from the last one down, so the positions of the tabs still to remove do not
    // shift; tab 1 stays.
    for (std::int32_t t = tabs->TabCount(); t >= 2; --t) tabs->RemoveTab(tabs->KeyOfTab(t));
  }
  {
    // The batch absorbs every redraw of the replayed picks and draws once at its close.
    ScopedRedrawBatch batch;
    // Interfaces go first. The family that makes charts in this sort mode then runs with
    // gRebuildingCharts set, so it only makes charts, and the other family adds the series. For
    // example, separately: one chart per selected statistic, then each selected stream fills them.
    for (std::int32_t i = 1; i <= InterfaceCount(); ++i) ForEachPickedDirection(i, [] { ApplyInterfaceSelection(); });
    auto stats = [] { ForEachSelectedStat([] { ApplyStatSelection(); }); };
    auto streams = [&] {
      for (std::int32_t g = 1; g <= static_cast<std::int32_t>(page.StreamGroups.size()); ++g) {
        ForEachSelectedStream(g, [] { ApplyStreamSelection(); });
      }
    };
    if (chart.SortMode == core::kChartStatsSeparately) {
      stats();
      gRebuildingCharts = false;
      streams();
    } else {
      streams();
      gRebuildingCharts = false;
      stats();
    }
  }
  gRebuildingCharts = false;
  if (gIReportLoading) return;
  if (ChartTabs* tabs = ChartTabsOf(gChartPage)) {
    // After a rebuild, the last tab is selected and its chart becomes current.
    tabs->SelectTab(tabs->TabCount());
    gCurChart = FindChart(tabs->KeyOfTab(tabs->TabCount()));
  }
  DrawCurrentChart(true, false);
}

void SyncPageCharts() {
  const core::ChartPage& chart = Chart();
  {
    ScopedRedrawBatch batch;
    for (std::int32_t i = 1; i <= InterfaceCount(); ++i) {
      for (std::int32_t d = 1; d <= 2; ++d) {
        const bool picked = DirectionPicked(At(gReportInterfaces, i), d);
        // Only directions whose recorded pick differs from the interface's flag are replayed,
        // which keeps the counts in ApplyInterfaceSelection correct.
        if (chart.Picked[static_cast<std::size_t>(d - 1)].at(static_cast<std::size_t>(i - 1)) == picked) continue;
        // The statistic group and stream group come from the window's selection.
        gChartStatGroup = gSelStatGroup;
        gChartStreamGroup = gSelStreamGroup;
        gChartInterface = i;
        gChartDirection = d;
        ApplyInterfaceSelection();
      }
    }
  }
  if (chart.SortMode != gChartSortMode) RebuildPageCharts();
}

// Outside a batch this returns false and the caller draws at once. Inside one, reinit is ORed and
// defer is ANDed: (false, true) followed by (true, false) draws once with reinit true and defer
// false.
bool DeferToBatch(bool reinit, bool defer) {
  if (gBatchDepth == 0) return false;
  gPending = true;
  gPendingReinit = gPendingReinit || reinit;
  gPendingDefer = gPendingDefer && defer;
  return true;
}

}  // namespace charting
