// Sample charts set up the way the chart builders set up the graphs: a
// trend over several stacked axes with its statistics tables, a summary, a
// pie and a time-alignment graph. Shared by the graph tests and the render
// benchmark.
#pragma once

#include <QString>

#include <cmath>
#include <vector>

#include "platform/graph.h"

namespace graph_samples {

using namespace platform::graph;

// 2026-01-05 08:00 as an OLE date.
inline constexpr double kStartDate = 46027.0 + 8.0 / 24;

// One statistics table per axis and its caption table, laid out as the
// statistics table builder lays them out (one series per row).
inline void AddLegendTables(Graph& g, const std::vector<int>& perAxis, const std::vector<QString>& labels) {
  // s counts series across every axis, while i restarts for each axis, so labels and subset
  // colours are looked up by the series' overall number; labels must hold at least the sum of
  // perAxis entries.
  int s = 0;
  const int axes = static_cast<int>(perAxis.size());
  for (int a = 0; a < axes; ++a) {
    const int n = perAxis[static_cast<std::size_t>(a)];
    g.SetWorkingAxis(a);
    g.SetWorkingTable(a);
    // One header row above one row per series: column 1 holds the colour symbol, 3 the label, and
    // the Low, Mean and High values sit in columns 5, 7 and 9, with width-1 spacer columns
    // between.
    g.SetTARows(n + 1);
    g.SetTAColumns(10);
    g.SetTAColumnWidth(0, 1);
    const char* heads[] = {"Low", "Mean", "High"};
    // The three headings stand in row 0 over the value columns and take the same justification
    // code as the values below them.
    for (int k = 0; k < 3; ++k) {
      g.SetTAText(0, 5 + 2 * k, heads[k]);
      g.SetTAFonts(0, 5 + 2 * k, g.MainTitleFont());
      g.SetTAJustification(0, 5 + 2 * k, 2);
    }
    for (int i = 0; i < n; ++i, ++s) {
      const int r = i + 1;
      g.SetTAColor(r, 1, g.SubsetColors(s));
      // The third series overall (s == 2) gets the no-data symbol and "n/a" for every value;
      // BuildTrend fills that series wholly with kNullData, and BuildSummary gives it kNullData
      // too.
      g.SetTAType(r, 1, s == 2 ? cell::kNoDataSymbol : cell::kSolidSymbol);
      g.SetTAColumnWidth(2, 1);
      g.SetTAText(r, 3, labels[static_cast<std::size_t>(s)]);
      g.SetTAFonts(r, 3, g.MainTitleFont());
      // The label column is widened to 10 only when there are more than two axes.
      if (axes > 2) g.SetTAColumnWidth(3, 10);
      g.SetTAColumnWidth(4, 1);
      const QString values[] = {QString::number(10 * s), QString::number(50.5 + s, 'f', 2), "1,000"};
      for (int k = 0; k < 3; ++k) {
        g.SetTAText(r, 5 + 2 * k, s == 2 ? QString("n/a") : values[k]);
        g.SetTAJustification(r, 5 + 2 * k, 2);
        g.SetTAColumnWidth(6 + 2 * k, 1);
      }
      // Set once per series row, so a table for an axis of zero series never has its text size
      // set.
      g.SetTATextSize(85);
    }
    g.SetTAAxisLocation(0);
    g.SetTABorder(3);
    // Location codes are offset by the axis index, so each axis's table gets its own code.
    g.SetTALocation(a + 100);
    g.SetTAHeaderRows(1);
    g.SetTAHeaderColumn(false);
    g.SetShowTableAnnotation(true);

    // The caption table is numbered a + 10 and holds one cell with the working axis's Y label, so
    // SetYAxisLabel must already have been called for axis a.
    g.SetWorkingTable(a + 10);
    g.SetTARows(1);
    g.SetTAColumns(1);
    g.SetTAFonts(0, 0, g.MainTitleFont());
    g.SetTAText(0, 0, g.YAxisLabel());
    g.SetTAJustification(0, 0, 0);
    g.SetTATextSize(85);
    g.SetTAAxisLocation(1);
    g.SetTABorder(2);
    g.SetShowTableAnnotation(true);
    // The caption's location uses the 400 range with more than two axes and the 200 range
    // otherwise.
    g.SetTALocation(axes > 2 ? a + 400 : a + 200);
  }
  // Puts the working axis back to 0, so the caller's next axis settings go to the first axis.
  g.SetWorkingAxis(0);
}

inline const std::vector<QString>& TrendLabels() {
  // A function-local static, built once and returned by reference; BuildTrend, BuildSummary and
  // the tests that look for drawn names all read this one list.
  static const std::vector<QString> labels = {"WAN 1 Tx Bytes", "WAN 1 Rx Bytes", "WAN 2 Tx Bytes (no data)",
                                              "WAN 1 Tx Utilisation", "WAN 1 Tx Frame Errors"};
  return labels;
}

// A trend: five series on three axes, with gaps, over an hour at 10 s.
inline void BuildTrend(Graph& g, int method = method::kLine, int points = 360) {
  // Reset first so that a graph built twice (as the dense trend in graph_test is) starts from
  // defaults; the Apply at the end publishes the snapshot.
  g.Action(kActionReset);
  g.SetPlottingMethod(method);
  g.SetNullDataValue(kNullData);
  g.SetNullDataValueX(kNullData);
  g.SetDateTimeMode(true);
  g.SetMainTitle("WAN Vitals");
  g.SetSubTitle("Log Interval = 10 Seconds");
  // Series per axis, summing to the five subsets: three on axis 0, one each on axes 1 and 2.
  const std::vector<int> perAxis = {3, 1, 1};
  const QString units[] = {"Bytes", "Percent", "Frames"};
  const QColor colors[] = {{204, 0, 0}, {0, 0, 204}, {0, 204, 0}, {204, 204, 0}, {204, 0, 204}};
  g.SetSubsets(5);
  g.SetPoints(points);
  for (int a = 0; a < 3; ++a) {
    g.SetMultiAxesSubsets(a, perAxis[static_cast<std::size_t>(a)]);
    g.SetWorkingAxis(a);
    g.SetYAxisLabel(units[a]);
    g.SetPlottingMethod(method);
  }
  // Only axis 0 gets the Y-data scale and a minimum fixed at 0.
  g.SetWorkingAxis(0);
  g.SetScaleForYData(3);
  g.SetManualScaleControlY(kScaleMinFixed);
  g.SetManualMinY(0);
  for (int s = 0; s < 5; ++s) {
    for (int j = 0; j < points; ++j) {
      // t runs from 0 up to just under 1 across the points.
      const double t = j / static_cast<double>(points);
      double y = 0;
      switch (s) {
        case 0: y = 40000 + 30000 * std::sin(t * 12); break;
        case 1: y = 20000 + 15000 * std::cos(t * 7) + (j % 17) * 300; break;
        case 2: y = kNullData; break;
        case 3: y = 50 + 40 * std::sin(t * 3); break;
        // Series 4 is 7 for 3 of every 40 points and 0 otherwise.
        default: y = (j % 40 < 3) ? 7 : 0; break;
      }
      // A gap in the first series.
      if (s == 0 && j > points / 3 && j < points / 3 + points / 12) y = kNullData;
      // X is in days, 10 s apart; 360 points span 3590 s after kStartDate.
      g.SetXData(s, j, kStartDate + j * 10.0 / 86400);
      g.SetYData(s, j, y);
    }
    g.SetSubsetLabel(s, TrendLabels()[static_cast<std::size_t>(s)]);
    g.SetGraphAnnotationText(s, TrendLabels()[static_cast<std::size_t>(s)]);
    g.SetSubsetStyleCode(s, 9);
    g.SetSubsetColors(s, colors[s]);
  }
  AddLegendTables(g, perAxis, TrendLabels());
  g.Action(kActionApply);
}

// One point per series, so each series is a single bar, on the same 3, 1, 1 split of axes as the
// trend.
inline void BuildSummary(Graph& g) {
  g.Action(kActionReset);
  g.SetMainTitle("WAN Vitals Summary");
  g.SetSubTitle("Log Interval = 10 Seconds");
  g.SetSubsets(5);
  g.SetPoints(1);
  const std::vector<int> perAxis = {3, 1, 1};
  const QString units[] = {"Total Bytes", "Percent", "Total Frames"};
  // The third value is null, matching the no-data row that AddLegendTables gives series 2.
  const double values[] = {1.2e7, 8.4e6, kNullData, 51.5, 63};
  const QColor colors[] = {{204, 0, 0}, {0, 0, 204}, {0, 204, 0}, {204, 204, 0}, {204, 0, 204}};
  for (int a = 0; a < 3; ++a) {
    g.SetMultiAxesSubsets(a, perAxis[static_cast<std::size_t>(a)]);
    g.SetWorkingAxis(a);
    g.SetYAxisLabel(units[a]);
    g.SetPlottingMethod(1);
    g.SetManualScaleControlY(kScaleMinFixed);
    g.SetManualMinY(0);
  }
  g.SetWorkingAxis(0);
  g.SetScaleForYData(6);
  for (int s = 0; s < 5; ++s) {
    g.SetYData(s, 0, values[s]);
    g.SetSubsetLabel(s, TrendLabels()[static_cast<std::size_t>(s)]);
    g.SetGraphAnnotationText(s, TrendLabels()[static_cast<std::size_t>(s)]);
    g.SetSubsetColors(s, colors[s]);
  }
  AddLegendTables(g, perAxis, TrendLabels());
  g.Action(kActionApply);
}

inline void BuildPie(Graph& g) {
  g.Action(kActionReset);
  g.SetMainTitle("Protocols Pie");
  g.SetSubTitle("Log Interval = 60 Seconds");
  g.SetSubsets(2);
  g.SetPoints(4);
  // Two pies of four slices each; the last slice is a tiny 1e-8 in the first pie and 0 in the
  // second.
  const double values[2][4] = {{5e6, 2.5e6, 1e6, 1e-8}, {10, 30, 60, 0}};
  const QString names[] = {"IP", "IPX", "AppleTalk", "NetBEUI (none)"};
  const QColor colors[] = {{204, 0, 0}, {0, 0, 204}, {0, 204, 0}, {204, 204, 0}};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 4; ++j) g.SetYData(i, j, values[i][j]);
    g.SetSubsetLabel(i, "");
  }
  for (int j = 0; j < 4; ++j) {
    // Slice names and colours are per point, so both pies share them.
    g.SetPointLabel(j, names[j]);
    g.SetPointColor(j, colors[j]);
  }
  g.Action(kActionApply);
}

// The time-alignment graph: one bar per interface from shifted start to end.
inline void BuildTimeAlign(Graph& g) {
  // Three ribbon bars, one per subset, from kStartDate + starts[k] to kStartDate + ends[k]; the X
  // range of -0.01 to +0.1 day covers the earliest start and the latest end.
  g.Action(kActionReset);
  g.SetDateTimeMode(true);
  g.SetPlottingMethod(method::kRibbon);
  g.SetShowLegend(false);
  g.SetSubsets(3);
  g.SetPoints(2);
  const QColor colors[] = {{0, 0, 255}, {255, 255, 0}, {255, 0, 0}};
  const double starts[] = {0, 0.02, -0.01};
  const double ends[] = {0.1, 0.07, 0.05};
  for (int k = 0; k < 3; ++k) {
    g.SetXData(k, 0, kStartDate + starts[k]);
    g.SetXData(k, 1, kStartDate + ends[k]);
    // Both points of a subset share the Y value 8 - k (8, 7, 6), so each bar is level;
    // AlignView::At in graph_test uses the same 8 - subset.
    g.SetYData(k, 0, 8 - k);
    g.SetYData(k, 1, 8 - k);
    g.SetSubsetColors(k, colors[k]);
  }
  g.SetManualScaleControlY(kScaleBothFixed);
  g.SetManualMinY(0);
  g.SetManualMaxY(9);
  g.SetXRange(kStartDate - 0.01, kStartDate + 0.1);
  g.SetVerticalLine(0, kStartDate);
  // The second line sits at start + 0.07, the end of bar 1.
  g.SetVerticalLine(1, kStartDate + 0.07);
  g.Action(kActionApply);
}

}  // namespace graph_samples
