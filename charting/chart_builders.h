// The charts of a page drawn on its three graphs: the trend graph (one
// subset per series against time, up to five Y axes by unit code, with the
// statistics table), the summary graph (one bar per series: the sum of a
// count, the mean of a rate) and the pie graph (one pie per statistic).
// The builders run in that order; the later ones reuse what the earlier
// left: axes, titles, colours, and the means written over rate sums.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "charting/chart_rules.h"
#include "core/report_model.h"
#include "platform/graph.h"

namespace charting {

// What a chart says where it has nothing to draw: "No data".
QString NoDataText();

// The three graphs of one measurement page (Pesgo1, Pego1, Pepco1). They
// are made with the graph fonts of the locale in force, so that every chart
// drawn on them, with or without a reset first, is in the locale's font,
// and say NoDataText where they have nothing to draw.
struct PageGraphs {
  PageGraphs();
  platform::graph::Pesgo Trend;
  platform::graph::Pego Summary;
  platform::graph::Pepco Pie;
  // A set-up asked for while the graph had no chart to show (the current
  // chart not yet found): done at the graph's next build, so that a chart
  // style chosen before it reaches the chart.
  bool TrendSetUpPending = false;
  bool SummarySetUpPending = false;
  bool PieSetUpPending = false;
};

// Makes the graphs of pages 1..pageCount afresh (the window's load does,
// and tools that draw charts without a window); the previous ones go.
void CreatePageGraphs(std::int32_t pageCount);
// The graphs of page p; nullptr when there are none.
PageGraphs* GraphsOf(std::int32_t page);
// The graph page p shows: the graph of the page's chart type (0 trend,
// 1 summary, 2 pie), and only while it is visible; nullptr when none is.
// Every command that acts on "the chart shown" (add it to the printed report,
// say why nothing is added, copy, export, print) asks here, so that all of
// them judge the same chart.
platform::graph::Graph* ShownGraph(std::int32_t page);

// Put page gSelPage's graphs in their default state with the chart style in
// effect (or the AutoReport chart slot's plot style).
void InitTrendGraph();
void InitSummaryGraph();
void InitPieGraph();

void DrawTrendChart(bool reinit, bool defer);
// The legend table under each axis of the trend (kind 0) or summary (1) graph.
void AddStatsTable(std::int16_t graphKind);
void DrawSummaryChart(bool reinit);
void DrawPieChart(bool reinit);
// Colours and labels the slices of pie n (1-based) on the shown page's pie graph.
void ColorPieSlices(std::int32_t n);

// Steps the builders share. The current chart of the shown page when it has
// at least one series, else nullptr (gCurChart already within the page's
// charts).
const core::ChartEntry* ChartToDraw();
// Places the graph over the client area of the page's chart tab control
// and shows it only when there is a chart with series to draw; returns
// whether it is shown.
bool PlaceAndShow(platform::graph::Graph& graph);
// The scale exponent (unit codes above 100) and the Y-scale rule of the
// working axis from its largest and smallest values.
void ScaleAxis(platform::graph::Graph& graph, std::int16_t unitCode, double maximum, double minimum);

}  // namespace charting

// The axes of the last trend build (read by the summary and the table).
extern std::vector<charting::AxisGroup> gAxisGroups;
