// Turning the person's picks into charts and series: after each pick the
// window commits its selection and calls one of these, which add or remove
// charts (tabs) and series on the page and redraw. Which charts exist
// follows the page's sort mode (together: one chart per interface or
// stream; separately: one chart per statistic) and its tree mode.
#pragma once

#include <cstdint>

namespace charting {

// gChartInterface, gChartDirection set; the direction's flag already toggled.
void ApplyInterfaceSelection();
// gChartStatGroup, gChartStat set; the statistic's flag already toggled.
void ApplyStatSelection();
// gChartStreamGroup, gChartStream set; the stream's flag already toggled.
void ApplyStreamSelection();
// Every chart of page gChartPage again, in sort mode gChartSortMode.
void RebuildPageCharts();
// After page gChartPage was shown: the interface picks where the page
// differs, and a rebuild when its sort mode differs.
void SyncPageCharts();

// Runs the builders of the page shown (gSelPage) and shows the graph of its
// chart type. reinit: reset and set up the graphs again; defer: the trend
// graph gets its axes, labels and colours but no points.
void DrawCurrentChart(bool reinit, bool defer);

// Redraws asked for while one of these lives are run once when the last one
// ends (with reinit if any asked for it, deferred only if all were).
// For DrawCurrentChart: true when a batch is open, which then draws once
// at its end instead.
bool DeferToBatch(bool reinit, bool defer);

class ScopedRedrawBatch {
 public:
  ScopedRedrawBatch();
  ~ScopedRedrawBatch();
  ScopedRedrawBatch(const ScopedRedrawBatch&) = delete;
  ScopedRedrawBatch& operator=(const ScopedRedrawBatch&) = delete;
};

}  // namespace charting

// Set while RebuildPageCharts walks the picks of the family that makes the
// charts; the window then ignores tab clicks, and statistic and stream picks
// stop after their chart step.
extern bool gRebuildingCharts;
