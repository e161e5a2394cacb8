/*
 * Builds the three graphs of each report page, trend, summary and pie, from the current chart
 * (gCurChart) of the shown page (gSelPage). DrawCurrentChart is the entry point. A batch may
 * absorb it; otherwise benchmark pages go to DrawBenchmarkChart, and other pages draw the trend
 * first, then the summary and pie, which copy the trend's title, subset order, axes and colours.
 * Afterwards only the graph of the page's chart type stays visible. gAxisGroups is written by the
 * trend or benchmark build and read by the summary build, SetUpAxes and AddStatsTable. A graph
 * hidden when asked to set up again keeps that request in its pending flag until its next shown
 * draw.
 */
#include "chart_builders.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "charting/apply_selection.h"
#include "charting/areport_state.h"
#include "charting/benchmark_chart.h"
#include "charting/graph_setup.h"
#include "charting/page_charts.h"
#include "charting/selection_access.h"
#include "charting/series_cache.h"
#include "charting/series_colours.h"
#include "core/report_road.h"
#include "core/text_lookup.h"
#include "decoders/unit_codes.h"
#include "settings/locale_fonts.h"
#include "settings/profiles_cs.h"

// The current chart's series grouped by Y axis, each group with its unit code.
std::vector<charting::AxisGroup> gAxisGroups;

namespace charting {
namespace {

namespace pg = platform::graph;

// The null value for X and Y on the trend graph; unfilled points and absent values carry it.
constexpr double kNoValue = -9999;
constexpr int kActionApply = pg::kActionApply;
constexpr int kActionReset = pg::kActionReset;
constexpr int kStyleCode = 9;
// Axis a uses table a for its series and table a+10 for its axis title.
constexpr int kMaxTableAxes = 5;

// One PageGraphs per report page, owned here and reached 1-based through GraphsOf.
std::vector<std::unique_ptr<PageGraphs>>& AllGraphs() {
  static std::vector<std::unique_ptr<PageGraphs>> graphs;
  return graphs;
}

PageGraphs* ShownGraphs() { return GraphsOf(gSelPage); }

// Callers reach this only after ChartToDraw found a chart, which checked gSelPage against
// gChartPages.
core::ChartSeries& SlotOf(const core::SeriesRef& ref) {
  return At(gChartPages[static_cast<std::size_t>(gSelPage - 1)].Series, ref.Slot);
}

void CommonFonts(pg::Graph& graph) {
  graph.SetFontSize(pg::kFontSmall);
  graph.SetFontSize(gCurrentChartStyle.FontConstant);
}

void EmptyTitles(pg::Graph& graph, bool axes) {
  graph.SetMainTitle({});
  graph.SetSubTitle({});
  if (!axes) return;
  graph.SetXAxisLabel({});
  graph.SetYAxisLabel({});
}

// The axes of the trend build on a graph: subset counts, labels, and the
// plotting method of axis 0 on every axis.
void SetUpAxes(pg::Graph& graph, std::int16_t labelMode) {
  graph.SetWorkingAxis(0);
  // Unused axes get 0 subsets, so an earlier chart's axes do not remain.
  const int method = graph.PlottingMethod();
  for (std::size_t a = 0; a < gAxisGroups.size(); ++a) {
    graph.SetMultiAxesSubsets(static_cast<int>(a), static_cast<int>(gAxisGroups[a].Series.size()));
    graph.SetWorkingAxis(static_cast<int>(a));
    graph.SetYAxisLabel(decoders::UnitAxisLabel(labelMode, gAxisGroups[a].UnitCode));
    graph.SetPlottingMethod(method);
  }
  for (std::size_t a = gAxisGroups.size(); a < pg::kMaxAxes; ++a) graph.SetMultiAxesSubsets(static_cast<int>(a), 0);
}

QString Blank() { return GetUIString(201); }

// The start of the summary and pie builds, which follow the trend build:
// the graph placed and shown (or left hidden: nullptr), set up again when
// asked, titled after the trend graph with the given word.
template <typename GraphMember>
PageGraphs* BeginFollowerGraph(GraphMember member, bool PageGraphs::*pending, bool reinit, void (*init)(),
                               std::int32_t word) {
  if (gIReportLoading) return nullptr;
  PageGraphs* graphs = ShownGraphs();
  if (!graphs) return nullptr;
  pg::Graph& g = graphs->*member;
  if (!PlaceAndShow(g)) {
    // While the graph is hidden, a reinit request is kept, and the next shown draw does the reset.
    graphs->*pending = graphs->*pending || reinit;
    return nullptr;
  }
  if (reinit || graphs->*pending) {
    graphs->*pending = false;
    g.Action(kActionReset);
    init();
    ApplyLocaleGraphFonts(g);
  }
  // The title is the trend's title, a blank and the given word.
  g.SetMainTitle(graphs->Trend.MainTitle() + Blank() + GetUIString(word));
  g.SetSubTitle(graphs->Trend.SubTitle());
  return graphs;
}

}  // namespace

const core::ChartEntry* ChartToDraw() {
  if (gSelPage < 1 || static_cast<std::size_t>(gSelPage) > gChartPages.size()) return nullptr;
  const core::ChartPage& page = gChartPages[static_cast<std::size_t>(gSelPage - 1)];
  if (gCurChart < 1 || gCurChart > page.ChartCount()) return nullptr;
  const core::ChartEntry& chart = page.Charts[static_cast<std::size_t>(gCurChart - 1)];
  // A chart without series counts as none: nothing is drawn and the graphs stay hidden.
  return chart.Series.empty() ? nullptr : &chart;
}

bool PlaceAndShow(pg::Graph& graph) {
  if (ChartTabs* tabs = ChartTabsOf(gSelPage)) graph.SetGeometry(tabs->ClientArea());
  graph.SetVisible(false);
  const bool draw = ChartToDraw() != nullptr;
  graph.SetVisible(draw);
  return draw;
}

void ScaleAxis(pg::Graph& graph, std::int16_t unitCode, double maximum, double minimum) {
  // Unit codes above 100 get an exponent from the maximum; others keep the 0 their callers set.
  if (unitCode > 100) graph.SetScaleForYData(ScaleExponent(maximum));
  const YScale scale = YScaleFor(maximum, minimum);
  // Control 1 sets the minimum, 2 the maximum, 3 both; any other value sets neither.
  graph.SetManualScaleControlY(scale.Control);
  if (scale.Control == 1 || scale.Control == 3) graph.SetManualMinY(scale.Minimum);
  if (scale.Control == 2 || scale.Control == 3) graph.SetManualMaxY(scale.Maximum);
}

QString NoDataText() { return GetUIString(2764); }

// Each of the three graphs gets the locale fonts and the no-data text as soon as it exists.
PageGraphs::PageGraphs() {
  for (pg::Graph* graph : std::initializer_list<pg::Graph*>{&Trend, &Summary, &Pie}) {
    ApplyLocaleGraphFonts(*graph);
    graph->SetNoDataText(NoDataText());
  }
}

void CreatePageGraphs(std::int32_t pageCount) {
  auto& graphs = AllGraphs();
  // The earlier PageGraphs are destroyed here, so a pointer got from GraphsOf before this call no
  // longer holds.
  graphs.clear();
  for (std::int32_t p = 0; p < pageCount; ++p) graphs.push_back(std::make_unique<PageGraphs>());
}

PageGraphs* GraphsOf(std::int32_t page) {
  auto& graphs = AllGraphs();
  if (page < 1 || static_cast<std::size_t>(page) > graphs.size()) return nullptr;
  return graphs[static_cast<std::size_t>(page - 1)].get();
}

platform::graph::Graph* ShownGraph(std::int32_t page) {
  PageGraphs* graphs = GraphsOf(page);
  // Chart type 0 gives the trend, 1 the summary and 2 the pie; any other type, or a hidden graph,
  // gives nullptr.
  if (!graphs || static_cast<std::size_t>(page) > gChartPages.size()) return nullptr;
  pg::Graph* graph = nullptr;
  switch (gChartPages[static_cast<std::size_t>(page - 1)].ChartType) {
    case 0: graph = &graphs->Trend; break;
    case 1: graph = &graphs->Summary; break;
    case 2: graph = &graphs->Pie; break;
    default: return nullptr;
  }
  return graph->Visible() ? graph : nullptr;
}

void InitTrendGraph() {
  PageGraphs* graphs = ShownGraphs();
  if (!graphs) return;
  pg::Graph& g = graphs->Trend;
  g.Action(kActionApply);
  if (gAReportChartActive) {
    const settings::AReportChart* slot = RunningAReportChart();
    const std::int16_t style = slot ? slot->PlotStyle : std::int16_t{-1};
    // A slot style of -1, or no slot at all, falls back to the current chart style.
    g.SetPlottingMethod(style == -1 ? gCurrentChartStyle.PlotConstant
                                    : settings::MapChartStyleConstant(settings::kMapPlotStyle, style,
                                                                      settings::kIndexToConstant));
  } else {
    g.SetPlottingMethod(gCurrentChartStyle.PlotConstant);
  }
  g.SetNullDataValueX(kNoValue);
  g.SetNullDataValue(kNoValue);
  EmptyTitles(g, true);
  CommonFonts(g);
  // Trend X values are times; the benchmark chart turns this off.
  g.SetDateTimeMode(true);
  g.Action(kActionApply);
}

void InitSummaryGraph() {
  PageGraphs* graphs = ShownGraphs();
  if (!graphs) return;
  pg::Graph& g = graphs->Summary;
  g.Action(kActionApply);
  g.SetPlottingMethod(pg::method::kPoint);
  g.SetNullDataValue(kNoValue);
  EmptyTitles(g, true);
  CommonFonts(g);
  g.Action(kActionApply);
}

void InitPieGraph() {
  PageGraphs* graphs = ShownGraphs();
  if (!graphs) return;
  pg::Graph& g = graphs->Pie;
  g.Action(kActionApply);
  EmptyTitles(g, false);
  CommonFonts(g);
  g.SetPoints(1);
  g.Action(kActionApply);
}

void DrawTrendChart(bool reinit, bool defer) {
  if (gIReportLoading) return;
  PageGraphs* graphs = ShownGraphs();
  if (!graphs) return;
  const core::ChartPage& page = gChartPages.at(static_cast<std::size_t>(gSelPage - 1));
  if (gCurChart > page.ChartCount()) gCurChart = page.ChartCount();
  pg::Graph& g = graphs->Trend;
  if (!PlaceAndShow(g)) {
    // The reinit request waits for the next draw in which the graph is shown.
    graphs->TrendSetUpPending = graphs->TrendSetUpPending || reinit;
    return;
  }
  // Not null, because PlaceAndShow returned true only when ChartToDraw found a chart.
  const core::ChartEntry& chart = *ChartToDraw();
  if (reinit || graphs->TrendSetUpPending) {
    graphs->TrendSetUpPending = false;
    g.Action(kActionReset);
    InitTrendGraph();
    ApplyLocaleGraphFonts(g);
  }

  // Title: the tab's caption, or in an AutoReport run the slot's title first.
  QString title = chart.Title;
  if (ChartTabs* tabs = ChartTabsOf(gSelPage)) {
    // The selected tab's chart title wins over gCurChart's whenever the tab's key names a chart.
    const std::int32_t selected = FindChart(tabs->KeyOfTab(tabs->SelectedTab()));
    if (selected > 0) title = page.Charts[static_cast<std::size_t>(selected - 1)].Title;
  }
  if (gAutoReportMode == -1 && !gClearingSelection) {
    const settings::AReportChart* slot = RunningAReportChart();
    QString slotTitle = slot ? slot->MainTitle : QString();
    // An empty main title falls back to the slot's name; with no slot the title starts with the
    // blank and the word.
    if (slotTitle.isEmpty() && slot) slotTitle = slot->Name;
    title = slotTitle + Blank() + GetUIString(200) + Blank() + title + gAReportTitleSuffix;
  }
  g.SetMainTitle(title);

  // Subtitle: the log interval of the first series, when it rounds to more than 0.
  const double interval = std::nearbyint(SlotOf(chart.Series.front()).LogInterval);
  if (interval != 0) {
    g.SetSubTitle(GetUIString(500) + Blank() + GetUIString(203) + Blank() +
                  QString::number(static_cast<long long>(interval)) + Blank() + GetUIString(501));
  }

  // Subset s runs in axis-group order, not chart order; k is the 1-based reference within the
  // chart.
  gAxisGroups = GroupAxes(chart.Series);
  int subsets = 0;
  for (const AxisGroup& a : gAxisGroups) subsets += static_cast<int>(a.Series.size());
  g.SetWorkingAxis(0);
  g.SetScaleForYData(0);
  g.SetSubsets(subsets);
  // Points are the largest series count; shorter series stay padded with kNoValue.
  const std::int32_t points = GetMaxSeriesPoints();
  g.SetPoints(points);
  SetUpAxes(g, 0);

  bool dataFlag = false;
  std::array<std::array<bool, settings::kPaletteColours>, 2> used{};
  int s = -1;
  for (std::size_t a = 0; a < gAxisGroups.size(); ++a) {
    g.SetWorkingAxis(static_cast<int>(a));
    g.SetScaleForYData(0);
    double maximum = 0;
    double minimum = 0;
    for (const std::int32_t k : gAxisGroups[a].Series) {
      ++s;
      // Taken writable from the page, since the colour chosen below is written back into the
      // reference.
      core::SeriesRef& ref = At(gChartPages[static_cast<std::size_t>(gSelPage - 1)].Charts, gCurChart).Series
                                 [static_cast<std::size_t>(k - 1)];
      gCurSeriesSlot = ref.Slot;
      const core::ChartSeries& slot = SlotOf(ref);
      if (slot.DisplayIntervalKey == 0) {
        // The value does not depend on the series. It ends true only if some series has key 0 and
        // neither defer nor the AutoReport exclusion holds, and only then is the graph applied at
        // the end.
        dataFlag = !(gAutoReportMode == -1 && (!gAReportTrendWanted || gClearingSelection)) && !defer;
        if (dataFlag) {
          std::vector<double> xs(static_cast<std::size_t>(points), kNoValue);
          std::vector<double> ys(static_cast<std::size_t>(points), kNoValue);
          for (std::size_t j = 0; j < slot.Points.size() && j < xs.size(); ++j) {
            xs[j] = slot.Points[j].Time;
            ys[j] = slot.Points[j].Value;
            const double y = ys[j];
            if (y == kNoValue) continue;
            if (y > maximum) {
              maximum = y;
            } else if (y < minimum) {
              minimum = y;
            }
          }
          g.SetXData(s, xs);
          g.SetYData(s, ys);
        }
      }
      g.SetSubsetLabel(s, ref.Label);
      g.SetGraphAnnotationText(s, ref.Label);
      g.SetSubsetStyleCode(s, kStyleCode);

      // The series' colour, moved on to the next one free in its bank; after
      // a whole bank is taken, colours repeat.
      AssignSeriesColor(k);
      // Bank is clamped to 0..1 and colour to 0..47, then the colour steps to the next free one in
      // its bank, wrapping around. Example: with 3 and 4 taken in bank 0, index 3 becomes 5. The
      // write-back lets the pie colour its slices alike.
      const auto bank = static_cast<std::size_t>(std::clamp<std::int16_t>(ref.PaletteBank, 0, 1));
      auto colour = static_cast<std::size_t>(std::clamp<std::int16_t>(ref.ColorIndex, 0, 47));
      for (int tries = 0; tries < settings::kPaletteColours && used[bank][colour]; ++tries) {
        colour = (colour + 1) % settings::kPaletteColours;
      }
      ref.ColorIndex = static_cast<std::int16_t>(colour);
      used[bank][colour] = true;
      g.SetSubsetColors(s, settings::SeriesColor(static_cast<int>(colour), static_cast<int>(bank)));

      // A series without any value is drawn in black where it is named (its
      // table row), and nowhere in the plot: no point is made up for it,
      // so it lends the axes no time and no value.
      if (slot.Mean == kNoValue && !slot.Points.empty()) g.SetSubsetColors(s, Qt::black);
    }
    ScaleAxis(g, gAxisGroups[a].UnitCode, maximum, minimum);
  }
  g.SetWorkingAxis(0);
  AddStatsTable(0);
  if (dataFlag) g.Action(kActionApply);
}

void AddStatsTable(std::int16_t graphKind) {
  PageGraphs* graphs = ShownGraphs();
  if (!graphs) return;
  // Kind 0 is the trend graph; any other kind is the summary.
  pg::Graph& g = graphKind == 0 ? static_cast<pg::Graph&>(graphs->Trend) : graphs->Summary;
  const core::ChartEntry* chart = ChartToDraw();
  if (!chart) return;
  // With 1 series per row there are 10 columns. Otherwise there are 21 columns, with two series
  // side by side starting at columns 1 and 11.
  const int perRow = GetStatsTableSeriesPerRow();
  const bool values = gCurrentChartStyle.LegendIndex == 0;
  const QString font = g.MainTitleFont();
  const bool manyAxes = gAxisGroups.size() > 2;
  // The tables of the chart drawn before go first: every table under this
  // chart belongs to one of its axes, and each starts empty.
  for (int a = 0; a < kMaxTableAxes; ++a) {
    // Both tables of all five axes are cleared, including axes this chart does not use.
    for (const int table : {a, a + 10}) {
      g.SetWorkingTable(table);
      g.ClearWorkingTable();
    }
  }
  int s = 0;
  for (int a = 0; a < kMaxTableAxes; ++a) {
    const int n = g.MultiAxesSubsets(a);
    // Stops at the first axis without subsets; SetUpAxes gives unused axes 0.
    if (n == 0) break;
    g.SetWorkingAxis(a);
    g.SetWorkingTable(a);
    // A scaled axis is passed on to FormatTableValue.
    const bool scaled = g.ScaleForYData() != 0;
    // A header row plus one row per perRow series: 5 series at 2 per row give 4/2+2 = 4 rows.
    g.SetTARows((n - 1) / perRow + 2);
    g.SetTAColumns(perRow == 1 ? 10 : 21);
    g.SetTAColumnWidth(0, 1);
    if (values) {
      for (const int half : {0, 10}) {
        if (half == 10 && perRow == 1) break;
        // Headers over the minimum, mean and maximum columns; with a single series the right half
        // is left blank.
        const int columns[] = {5 + half, 7 + half, 9 + half};
        const int labels[] = {505, 502, 503};
        for (int c = 0; c < 3; ++c) {
          if (half == 10 && n == 1) {
            g.SetTAText(0, columns[c], {});
            continue;
          }
          g.SetTAText(0, columns[c], GetUIString(labels[c]));
          g.SetTAFonts(0, columns[c], font);
          g.SetTAJustification(0, columns[c], 2);
        }
      }
    }
    for (int i = 0; i < n; ++i, ++s) {
      const QString label = g.GraphAnnotationText(s);
      // Series are matched by label, so refs sharing a label all resolve to the first one.
      const auto it = std::find_if(chart->Series.begin(), chart->Series.end(),
                                   [&](const core::SeriesRef& r) { return r.Label == label; });
      if (it == chart->Series.end()) continue;
      gCurSeriesSlot = it->Slot;
      const core::ChartSeries& slot = SlotOf(*it);
      // Example with 2 per row, i = 3: row 2, column 11, then the label in 13 and the values in
      // 15, 17 and 19.
      const int r = perRow == 1 ? i + 1 : i / 2 + 1;
      const int c = perRow == 1 || i % 2 == 0 ? 1 : (g.TAColumns() - 1) / 2 + 1;
      g.SetTAColor(r, c, g.SubsetColors(s));
      // Mean 0 gets the zero symbol, a mean of kNoValue the no-data symbol, anything else a solid
      // one.
      g.SetTAType(r, c, slot.Mean == 0 ? pg::cell::kZeroSymbol
                                       : slot.Mean == kNoValue ? pg::cell::kNoDataSymbol : pg::cell::kSolidSymbol);
      g.SetTAColumnWidth(c + 1, 1);
      g.SetTAText(r, c + 2, label);
      g.SetTAFonts(r, c + 2, font);
      if (manyAxes) g.SetTAColumnWidth(c + 2, 10);
      g.SetTAColumnWidth(c + 3, 1);
      if (values) {
        const double cells[] = {slot.Minimum, slot.Mean, slot.Maximum};
        for (int v = 0; v < 3; ++v) {
          g.SetTAText(r, c + 4 + 2 * v, FormatTableValue(cells[v], scaled));
          g.SetTAFonts(r, c + 4 + 2 * v, font);
          g.SetTAJustification(r, c + 4 + 2 * v, 2);
          if (c + 5 + 2 * v < g.TAColumns()) g.SetTAColumnWidth(c + 5 + 2 * v, 1);
        }
      }
      g.SetTATextSize(85);
    }
    // With an odd count the right half of the last row is emptied: for 5 series, row 3.
    if (perRow == 2 && n % 2 == 1) {
      const int r = n / 2 + 1;
      g.SetTAType(r, 11, pg::cell::kText);
      for (const int col : {13, 15, 17, 19}) g.SetTAText(r, col, {});
    }
    g.SetTAAxisLocation(0);
    g.SetTABorder(3);
    // Series tables sit at a+100; axis-title tables at a+200, or at a+400 when there are more than
    // two axes.
    g.SetTALocation(a + 100);
    g.SetTAHeaderRows(1);
    g.SetTAHeaderColumn(false);
    g.SetShowTableAnnotation(true);

    g.SetWorkingTable(a + 10);
    g.SetTARows(1);
    g.SetTAColumns(1);
    g.SetTAFonts(0, 0, font);
    g.SetTAText(0, 0, g.YAxisLabel());
    g.SetTAJustification(0, 0, 0);
    g.SetTATextSize(85);
    g.SetTAAxisLocation(1);
    g.SetTABorder(2);
    g.SetShowTableAnnotation(true);
    g.SetTALocation(a + (manyAxes ? 400 : 200));
  }
  g.SetWorkingAxis(0);
}

void DrawSummaryChart(bool reinit) {
  PageGraphs* graphs =
      BeginFollowerGraph(&PageGraphs::Summary, &PageGraphs::SummarySetUpPending, reinit, InitSummaryGraph, 1524);
  if (!graphs) return;
  pg::Graph& g = graphs->Summary;
  const core::ChartEntry& chart = *ChartToDraw();
  const pg::Graph& trend = graphs->Trend;
  g.SetWorkingAxis(0);
  g.SetScaleForYData(0);
  // The summary has the same subsets as the trend, one point each.
  g.SetSubsets(trend.Subsets());
  g.SetPoints(1);
  SetUpAxes(g, 1);
  int s = -1;
  for (std::size_t a = 0; a < gAxisGroups.size(); ++a) {
    g.SetWorkingAxis(static_cast<int>(a));
    g.SetScaleForYData(0);
    double maximum = 0;
    double minimum = 0;
    for (const std::int32_t k : gAxisGroups[a].Series) {
      ++s;
      const core::SeriesRef& ref = chart.Series.at(static_cast<std::size_t>(k - 1));
      gCurSeriesSlot = ref.Slot;
      core::ChartSeries& slot = SlotOf(ref);
      if (slot.DisplayIntervalKey == 0) {
        // A rate's bar (and later its slice) is its mean.
        if (decoders::IsRateUnit(gAxisGroups[a].UnitCode)) slot.Sum = slot.Mean;
        const double t = slot.Sum;
        g.SetYData(s, 0, t);
        if (t > maximum) maximum = t;
        if (t < minimum) minimum = t;
      }
      g.SetSubsetLabel(s, ref.Label);
      g.SetGraphAnnotationText(s, ref.Label);
      g.SetSubsetStyleCode(s, kStyleCode);
      // The colour is the trend's subset s, which is the same series because both walk gAxisGroups
      // in the same order.
      g.SetSubsetColors(s, trend.SubsetColors(s));
    }
    ScaleAxis(g, gAxisGroups[a].UnitCode, maximum, minimum);
  }
  g.SetWorkingAxis(0);
  AddStatsTable(1);
  g.Action(kActionApply);
}

void DrawPieChart(bool reinit) {
  PageGraphs* graphs =
      BeginFollowerGraph(&PageGraphs::Pie, &PageGraphs::PieSetUpPending, reinit, InitPieGraph, 1525);
  if (!graphs) return;
  pg::Graph& g = graphs->Pie;
  const core::ChartEntry& chart = *ChartToDraw();
  const auto& cache = gChartPages[static_cast<std::size_t>(gSelPage - 1)].Series;
  gPieSubsets = GroupPies(chart, cache);
  std::size_t slices = 0;
  for (const PieSubset& p : gPieSubsets) slices = std::max(slices, p.Series.size());
  g.SetSubsets(static_cast<int>(gPieSubsets.size()));
  g.SetPoints(static_cast<int>(slices));
  for (std::size_t i = 0; i < gPieSubsets.size(); ++i) {
    const int pie = static_cast<int>(i);
    // Every slot is zeroed first, since pies hold different numbers of slices.
    for (std::size_t j = 0; j < slices; ++j) g.SetYData(pie, static_cast<int>(j), 0);
    int slice = -1;
    for (const std::int32_t k : gPieSubsets[i].Series) {
      ++slice;
      const core::SeriesRef& ref = chart.Series.at(static_cast<std::size_t>(k - 1));
      gCurSeriesSlot = ref.Slot;
      const core::ChartSeries& slot = SlotOf(ref);
      if (slot.DisplayIntervalKey != 0) continue;
      const auto value = static_cast<float>(slot.Sum);
      // A slice without a positive value stays as a sliver with its label.
      g.SetYData(pie, slice, value > 0 ? static_cast<double>(value) : pg::kPieSliver);
    }
    g.SetSubsetLabel(pie, {});
  }
  // Pie 1 is coloured and shown first.
  ColorPieSlices(1);
}

void ColorPieSlices(std::int32_t n) {
  PageGraphs* graphs = ShownGraphs();
  if (!graphs || n < 1 || static_cast<std::size_t>(n) > gPieSubsets.size()) return;
  pg::Graph& g = graphs->Pie;
  const core::ChartEntry* chart = ChartToDraw();
  if (!chart) return;
  const PieSubset& pie = gPieSubsets[static_cast<std::size_t>(n - 1)];
  for (std::size_t j = 0; j < pie.Series.size(); ++j) {
    const std::int32_t k = pie.Series[j];
    // Refs outside the chart are skipped; a colour outside the palette leaves the point's colour
    // as it was.
    if (k < 1 || static_cast<std::size_t>(k) > chart->Series.size()) continue;
    const core::SeriesRef& ref = chart->Series[static_cast<std::size_t>(k - 1)];
    if (ref.ColorIndex >= 0 && ref.ColorIndex < settings::kPaletteColours && ref.PaletteBank >= 0 &&
        ref.PaletteBank <= 1) {
      g.SetPointColor(static_cast<int>(j), settings::SeriesColor(ref.ColorIndex, ref.PaletteBank));
    }
    g.SetPointLabel(static_cast<int>(j), ref.Label);
    // The unit of the pie's values, under its title.
    g.SetMultiSubTitles(0, decoders::UnitAxisLabel(2, ref.UnitCode));
  }
  g.SetPieShown(n);
  g.Action(kActionApply);
}

void DrawCurrentChart(bool reinit, bool defer) {
  // Inside a batch the request is only recorded.
  if (DeferToBatch(reinit, defer)) return;
  PageGraphs* graphs = ShownGraphs();
  if (!graphs || gSelPage < 1 || static_cast<std::size_t>(gSelPage) > gMeasPages.size()) return;
  const core::MeasPage& page = gMeasPages[static_cast<std::size_t>(gSelPage - 1)];
  const core::ChartPage& chart = gChartPages[static_cast<std::size_t>(gSelPage - 1)];
  if (page.ChartKind == 1) {
    // Benchmark pages: their own chart, on the trend graph, shown once a
    // test is picked for it (saying "No data" where the tests picked have
    // nothing to draw); before any is picked the page is empty, as every
    // page is before a statistic is picked.
    DrawBenchmarkChart(reinit);
    graphs->Summary.SetVisible(false);
    graphs->Pie.SetVisible(false);
    const core::ChartEntry* shown = ChartToDraw();
    graphs->Trend.SetVisible(shown && !shown->Series.empty());
    return;
  }
  // Chart kinds other than 0 and 1 draw nothing.
  if (page.ChartKind != 0) return;
  DrawTrendChart(reinit, defer);
  // Each build shows its graph whenever there is a chart. The trend is drawn first because the
  // summary and pie copy from it, and afterwards only the page's chart type stays visible.
  const bool trend = graphs->Trend.Visible() && chart.ChartType == 0;
  DrawSummaryChart(reinit);
  const bool summary = graphs->Summary.Visible() && chart.ChartType == 1;
  DrawPieChart(reinit);
  const bool pie = graphs->Pie.Visible() && chart.ChartType == 2;
  graphs->Trend.SetVisible(trend);
  graphs->Summary.SetVisible(summary);
  graphs->Pie.SetVisible(pie);
}

}  // namespace charting
