// Picks turned into charts and series: interface directions, statistics and
// streams in both sort modes, data that is not there, interfaces absent from
// a page, a rebuild giving what the picks one by one give, and the trend,
// summary and pie graphs those charts are drawn on.
#include "charting/apply_selection.h"

#include "charting/areport_state.h"
#include "charting/chart_builders.h"
#include "charting/series_cache.h"
#include "chart_fixture.h"
#include "support/qt_app.h"
#include "settings/profiles_cs.h"

namespace {

using namespace testing_support;
using namespace charting;
namespace pg = platform::graph;

class ApplySelectionTest : public ChartFixture {
 protected:
  ApplySelectionTest() {
    testing_support::App();
    gCurrentChartStyle = settings::MakeDefaultChartStyle(-1);
    settings::BuildSeriesPalette(0);
  }
  ~ApplySelectionTest() override { CreatePageGraphs(0); }

  // Two interfaces. Page 1 Vitals: file 1 has groups 1 (three statistics,
  // two directions) and 2 (one direction); file 2 group 1 only. Page 2
  // Channels (streams per interface). Page 3 BERT only in file 1.
  void TwoInterfaces() {
    Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 3, 2, {1, 6, 601}}, {2, 2, 1}}),
                            MakeMeasurement(core::kCategoryChannels, 6, {{1, 2, 2}}, {"DLCI 16", "DLCI 17"}),
                            MakeMeasurement(core::kCategoryBERT, 6, {{1, 1, 1}})}),
            MakeLogFile(4, {MakeMeasurement(0, 6, {{1, 3, 2, {1, 6, 601}}}),
                            MakeMeasurement(core::kCategoryChannels, 6, {{1, 2, 2}}, {"DLCI 20"})})});
    CreatePageGraphs(static_cast<std::int32_t>(gMeasPages.size()));
    for (std::int32_t p = 1; p <= 3; ++p) InstallChartTabs(p, &tabs[static_cast<std::size_t>(p - 1)]);
    ShowPage(1);
  }
  void ShowPage(std::int32_t p) {
    gSelPage = p;
    gChartPage = p;
  }
  core::ChartPage& Page() { return gChartPages[static_cast<std::size_t>(gChartPage - 1)]; }
  core::MeasPage& Meas() { return gMeasPages[static_cast<std::size_t>(gChartPage - 1)]; }

  // The window's toggles: flag, commit, apply.
  void PickDirection(std::int32_t i, std::int32_t d, bool on) {
    core::ReportInterface& iface = gReportInterfaces[static_cast<std::size_t>(i - 1)];
    (d == 1 ? iface.Direction1Selected : iface.Direction2Selected) = on;
    iface.Selected = iface.Direction1Selected || iface.Direction2Selected;
    gChartInterface = i;
    gChartDirection = d;
    ApplyInterfaceSelection();
  }
  void PickStat(std::int32_t g, std::int32_t s, bool on) {
    Meas().StatGroups[static_cast<std::size_t>(g - 1)].Statistics[static_cast<std::size_t>(s - 1)].Selected = on;
    gChartStatGroup = g;
    gChartStat = s;
    ApplyStatSelection();
    DrawCurrentChart(false, false);
  }
  void PickStream(std::int32_t g, std::int32_t k, bool on) {
    Meas().StreamGroups[static_cast<std::size_t>(g - 1)].Streams[static_cast<std::size_t>(k - 1)].Selected = on;
    gChartStreamGroup = g;
    gChartStream = k;
    ApplyStreamSelection();
    DrawCurrentChart(false, false);
  }
  // Chart title -> series labels, in chart order.
  std::vector<std::pair<QString, std::vector<QString>>> Charts() {
    std::vector<std::pair<QString, std::vector<QString>>> out;
    for (const auto& c : Page().Charts) {
      std::vector<QString> labels;
      for (const auto& r : c.Series) labels.push_back(r.Label);
      out.emplace_back(c.Title, labels);
    }
    return out;
  }
  std::size_t InUseSlots() {
    return static_cast<std::size_t>(
        std::count_if(Page().Series.begin(), Page().Series.end(), [](const core::ChartSeries& s) { return s.InUse; }));
  }

  FakeTabs tabs[3];
};

using Charted = std::vector<std::pair<QString, std::vector<QString>>>;

TEST_F(ApplySelectionTest, TogetherWithoutStreamsOneChartPerInterface) {
  TwoInterfaces();
  Page().SortMode = core::kChartStatsTogether;
  PickStat(1, 1, true);
  PickStat(1, 2, true);
  PickDirection(1, 1, true);
  const QString bytes = GetUIString(9201), bits = GetUIString(9202);
  EXPECT_EQ(Charts(), (Charted{{"T1", {bytes + ":EQ", bits + ":EQ"}}}));
  PickDirection(1, 2, true);  // the second direction adds series only
  EXPECT_EQ(Charts(), (Charted{{"T1", {bytes + ":EQ", bits + ":EQ", bytes + ":LN", bits + ":LN"}}}));
  PickDirection(1, 1, false);  // one of two directions: its series go
  EXPECT_EQ(Charts(), (Charted{{"T1", {bits + ":LN", bytes + ":LN"}}}));
  PickDirection(1, 2, false);  // the last: the chart goes and its slots are freed
  EXPECT_TRUE(Page().Charts.empty());
  EXPECT_EQ(InUseSlots(), 0u);
  EXPECT_FALSE(tabs[0].visible);
}

TEST_F(ApplySelectionTest, SeparatelyOneChartPerStatistic) {
  TwoInterfaces();
  PickDirection(1, 1, true);
  PickDirection(2, 2, true);
  PickStat(1, 1, true);
  const QString bytes = GetUIString(9201);
  EXPECT_EQ(Charts(), (Charted{{bytes, {"T1:EQ", "E1:LN"}}}));
  // Group 2 has no data in file 2: its chart shows only interface 1.
  PickStat(2, 1, true);
  EXPECT_EQ(Charts()[1], (std::pair<QString, std::vector<QString>>{GetUIString(9201), {"T1"}}));
  PickStat(1, 1, false);
  EXPECT_EQ(Charts().size(), 1u);
  EXPECT_EQ(Page().Charts[0].StatGroup, 2);
}

TEST_F(ApplySelectionTest, AnInterfaceAbsentFromThePageChangesOnlyItsCounts) {
  TwoInterfaces();
  ShowPage(3);  // BERT: only interface 1
  PickStat(1, 1, true);
  PickDirection(2, 1, true);
  EXPECT_EQ(Page().PickedDirectionCounts, (std::vector<std::int16_t>{0, 1}));
  EXPECT_TRUE(Page().Picked[0][1]);
  ASSERT_EQ(Page().Charts.size(), 1u);
  EXPECT_TRUE(Page().Charts[0].Series.empty());
}

TEST_F(ApplySelectionTest, StreamsOfAnInterfaceNotPickedChangeNothing) {
  TwoInterfaces();
  ShowPage(2);
  Page().SortMode = core::kChartStatsTogether;
  PickStat(1, 1, true);
  PickStream(1, 2, true);  // interface 1 is not picked
  EXPECT_TRUE(Page().Charts.empty());
  PickDirection(1, 1, true);  // now the picked stream gets its chart
  EXPECT_EQ(Charts(), (Charted{{"DLCI 17:T1", {GetUIString(9201) + ":EQ"}}}));
  PickStream(1, 1, true);
  EXPECT_EQ(Charts().size(), 2u);
  PickStream(1, 2, false);
  EXPECT_EQ(Charts(), (Charted{{"DLCI 16:T1", {GetUIString(9201) + ":EQ"}}}));
}

TEST_F(ApplySelectionTest, ARebuildGivesWhatThePicksGiveOneByOne) {
  TwoInterfaces();
  PickStat(1, 1, true);
  PickStat(1, 3, true);
  PickDirection(1, 1, true);
  PickDirection(2, 1, true);
  PickDirection(1, 2, true);
  const std::size_t cached = Page().Series.size();
  // Separately -> together.
  gChartSortMode = core::kChartStatsTogether;
  RebuildPageCharts();
  const QString a = GetUIString(9201), c = GetUIString(9203);
  EXPECT_EQ(Charts(), (Charted{{"T1", {a + ":EQ", c + ":EQ", a + ":LN", c + ":LN"}}, {"E1", {a + ":EQ", c + ":EQ"}}}));
  EXPECT_EQ(tabs[0].selected, tabs[0].TabCount());
  EXPECT_EQ(Page().Series.size(), cached);  // slots found again by their keys
  // And back.
  gChartSortMode = core::kChartStatsSeparately;
  RebuildPageCharts();
  EXPECT_EQ(Charts(), (Charted{{a, {"T1:EQ", "T1:LN", "E1:EQ"}}, {c, {"T1:EQ", "T1:LN", "E1:EQ"}}}));
  // Nothing picked: no chart, tab 1 keeps its caption.
  for (auto& iface : gReportInterfaces) iface.Direction1Selected = iface.Direction2Selected = iface.Selected = false;
  for (auto& g : Meas().StatGroups) {
    for (auto& s : g.Statistics) s.Selected = false;
  }
  RebuildPageCharts();
  EXPECT_TRUE(Page().Charts.empty());
  ASSERT_EQ(tabs[0].tabs.size(), 1u);
  EXPECT_EQ(tabs[0].tabs[0].caption, a);
}

TEST_F(ApplySelectionTest, SwitchingToAPageThatMatchesChangesNothing) {
  TwoInterfaces();
  gChartSortMode = core::kChartStatsSeparately;
  PickDirection(1, 1, true);
  ShowPage(3);
  SyncPageCharts();  // BERT: the pick reaches the page
  EXPECT_TRUE(Page().Picked[0][0]);
  const auto before = Page().PickedDirectionCounts;
  SyncPageCharts();
  EXPECT_EQ(Page().PickedDirectionCounts, before);
}

TEST_F(ApplySelectionTest, TheTrendSummaryAndPieOfOneChart) {
  TwoInterfaces();
  PickDirection(1, 1, true);
  PickDirection(2, 1, true);
  PickStat(1, 3, true);  // unit 601 (a ratio, scaled)
  PageGraphs& graphs = *GraphsOf(1);
  const pg::Graph& trend = graphs.Trend;
  EXPECT_TRUE(trend.Visible());
  EXPECT_FALSE(graphs.Summary.Visible());
  EXPECT_EQ(trend.MainTitle(), GetUIString(9203));
  EXPECT_EQ(trend.SubTitle(), "Log Interval = 60 Seconds");
  EXPECT_EQ(trend.Subsets(), 2);
  EXPECT_EQ(trend.Points(), 5);
  EXPECT_EQ(trend.SubsetLabel(1), "E1:EQ");
  // The values of samples 2..6 are about 13 thousand: exponent 3.
  EXPECT_EQ(trend.Axis(0).scaleForYData, 3);
  EXPECT_EQ(trend.Axis(0).manualScaleControl, 1);  // all values >= 0: the axis starts at 0
  EXPECT_EQ(trend.YData(0, 0), 13112);
  EXPECT_NE(trend.SubsetColors(0), trend.SubsetColors(1));
  const pg::TableAnnotation* table = trend.Table(0);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rows, 2);  // header and one row of two series
  auto text = [&](int r, int c) { return table->Cell(r, c) ? table->Cell(r, c)->text : QString(); };
  EXPECT_EQ(text(0, 7), "Mean");
  EXPECT_EQ(text(1, 3), "T1:EQ");
  EXPECT_EQ(text(1, 7), "1.31E+04");
  EXPECT_EQ(text(1, 13), "E1:EQ");
  EXPECT_EQ(table->location, 100);
  ASSERT_NE(trend.Table(10), nullptr);
  EXPECT_EQ(trend.Table(10)->Cell(0, 0)->text, trend.Axis(0).label);

  // Summary: the mean of a rate unit, titled after the trend.
  Page().ChartType = 1;
  DrawCurrentChart(false, false);
  EXPECT_TRUE(graphs.Summary.Visible());
  EXPECT_FALSE(trend.Visible());
  EXPECT_EQ(graphs.Summary.MainTitle(), GetUIString(9203) + " Summary");
  EXPECT_EQ(graphs.Summary.YData(0, 0), 13114);
  // Pie: one pie of two slices, sized by the same mean.
  Page().ChartType = 2;
  DrawCurrentChart(false, false);
  EXPECT_TRUE(graphs.Pie.Visible());
  EXPECT_EQ(graphs.Pie.Subsets(), 1);
  EXPECT_EQ(graphs.Pie.YData(0, 1), 13114);
  EXPECT_EQ(graphs.Pie.PointLabel(1), "E1:EQ");
  EXPECT_EQ(graphs.Pie.MultiSubTitles(0), "Bit Error Ratio");
}

// The tables a graph shows, as the series labels each one lists (an axis
// caption table lists its caption).
std::vector<std::vector<QString>> ShownTables(const pg::Graph& graph) {
  std::vector<std::vector<QString>> shown;
  for (const auto& [index, table] : graph.State().tables) {
    if (!table.show) continue;
    std::vector<QString> texts;
    for (const auto& [cell, content] : table.cells) {
      // Label cells: column 2 of a series (0 in a caption table), never a value.
      const int column = cell.second;
      if (!content.text.isEmpty() && (table.columns == 1 || column == 3 || column == 13)) texts.push_back(content.text);
    }
    shown.push_back(texts);
  }
  return shown;
}

TEST_F(ApplySelectionTest, EveryTableUnderAChartBelongsToItsOwnSeries) {
  // Interface 1 has three statistics of three units, interface 2 one of them.
  Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 3, 2, {1, 6, 601}}})}),
          MakeLogFile(4, {MakeMeasurement(0, 6, {{1, 1, 2}})})});
  CreatePageGraphs(1);
  InstallChartTabs(1, &tabs[0]);
  ShowPage(1);
  Page().SortMode = core::kChartStatsTogether;
  PickDirection(1, 1, true);
  PickDirection(2, 1, true);
  for (std::int32_t s = 1; s <= 3; ++s) PickStat(1, s, true);
  ASSERT_EQ(Page().Charts.size(), 2u);
  PageGraphs& graphs = *GraphsOf(1);

  // Chart A (T1, three units) shown: three axes, each with its table and caption.
  tabs[0].SelectTab(1);
  gCurChart = 1;
  DrawCurrentChart(false, false);
  EXPECT_EQ(ShownTables(graphs.Trend).size(), 6u);

  // Chart B (E1, one unit), reached the way a tab click reaches it, with no
  // re-initialisation: one table and its caption, in trend and summary alike.
  for (const int type : {0, 1, 0}) {
    Page().ChartType = static_cast<std::int16_t>(type);
    tabs[0].SelectTab(1);
    gCurChart = 1;
    DrawCurrentChart(false, false);
    tabs[0].SelectTab(2);
    gCurChart = 2;
    DrawCurrentChart(false, false);
    const pg::Graph& g = type == 0 ? static_cast<const pg::Graph&>(graphs.Trend) : graphs.Summary;
    const auto tables = ShownTables(g);
    ASSERT_EQ(tables.size(), 2u) << "chart type " << type;
    ASSERT_EQ(Page().Charts[1].Series.size(), 1u);
    EXPECT_EQ(tables[0], std::vector<QString>{Page().Charts[1].Series[0].Label}) << "chart type " << type;
    EXPECT_EQ(tables[1], std::vector<QString>{g.Axis(0).label}) << "chart type " << type;
  }
}

TEST_F(ApplySelectionTest, SixUnitsFiveAxesAndEmptySeries) {
  auto missing = [](int, int s, int, int, int) { return s == 6 ? -9999.0 : double(s); };
  Report({MakeLogFile(3, {MakeMeasurement(0, 4, {{1, 6, 1, {1, 2, 3, 4, 5, 6}}}, {}, 0, 60, missing)})});
  CreatePageGraphs(1);
  InstallChartTabs(1, &tabs[0]);
  ShowPage(1);
  Page().SortMode = core::kChartStatsTogether;
  for (std::int32_t s = 1; s <= 6; ++s) Meas().StatGroups[0].Statistics[static_cast<std::size_t>(s - 1)].Selected = true;
  PickDirection(1, 1, true);
  const pg::Graph& trend = GraphsOf(1)->Trend;
  EXPECT_EQ(gAxisGroups.size(), 5u);
  EXPECT_EQ(trend.Subsets(), 5);
  EXPECT_EQ(trend.MultiAxesSubsets(4), 1);
  EXPECT_EQ(trend.Points(), 3);  // every series counts, the left-out one too
  // Statistic 5 (unit 5) is the last on the graph; statistic 6 (unit 6) has no axis.
  EXPECT_EQ(trend.SubsetLabel(4), GetUIString(9205));
}

}  // namespace

namespace {

// Charted together, a statistic pick ends its walk on the last interface:
// on a page that interface lacks, no chart is current when the pick asks
// for the graphs' set-up. The set-up, and with it the chart style chosen
// before (a Large font, lines), comes with the chart's next build.
TEST_F(ApplySelectionTest, ASetUpAskedForWithoutAChartComesWithItsNextBuild) {
  TwoInterfaces();
  ShowPage(3);  // BERT: only in file 1
  Page().SortMode = core::kChartStatsTogether;
  gChartSortMode = core::kChartStatsTogether;
  PickDirection(1, 1, true);
  PickDirection(2, 1, true);
  gCurrentChartStyle.FontConstant = pg::kFontLarge;
  gCurrentChartStyle.PlotConstant = pg::method::kLine;
  Meas().StatGroups[0].Statistics[0].Selected = true;
  gChartStatGroup = 1;
  gChartStat = 1;
  ApplyStatSelection();
  EXPECT_EQ(gCurChart, 0);
  gCurChart = 1;  // the window's redraw: the chart of the selected tab
  DrawCurrentChart(false, false);
  const PageGraphs& graphs = *GraphsOf(3);
  ASSERT_TRUE(graphs.Trend.Snapshot()->HoldsValue());
  const pg::Graph* all[] = {&graphs.Trend, &graphs.Summary, &graphs.Pie};
  for (const pg::Graph* g : all) {
    EXPECT_EQ(g->FontSize(), pg::kFontLarge) << g->ControlType().toStdString();
  }
  EXPECT_EQ(graphs.Trend.PlottingMethod(), pg::method::kLine);
  // Done once: a later build without set-up keeps what the graph holds.
  gCurrentChartStyle.FontConstant = pg::kFontSmall;
  DrawCurrentChart(false, false);
  EXPECT_EQ(graphs.Trend.FontSize(), pg::kFontLarge);
}

TEST_F(ApplySelectionTest, TrendTitlesSubtitlesEmptySeriesAndColourClashes) {
  auto empty = [](int, int s, int, int, int) { return s == 2 ? -9999.0 : 1.0; };
  Report({MakeLogFile(3, {MakeMeasurement(0, 4, {{1, 2, 2}}, {}, 0, 60, empty)}),
          MakeLogFile(4, {MakeMeasurement(0, 4, {{1, 2, 2}}, {}, 0, 60, empty)})});
  CreatePageGraphs(1);
  InstallChartTabs(1, &tabs[0]);
  ShowPage(1);
  PickDirection(1, 1, true);
  PickDirection(2, 1, true);
  PickStat(1, 2, true);  // no value at all: named in black, and no point made up for it
  const pg::Graph& trend = GraphsOf(1)->Trend;
  ASSERT_EQ(trend.Subsets(), 2);
  for (int j = 0; j < trend.Points(); ++j) EXPECT_EQ(trend.YData(0, j), pg::kNullData) << j;
  EXPECT_EQ(trend.SubsetColors(0), QColor(Qt::black));
  EXPECT_FALSE(trend.Snapshot()->HoldsValue());

  // The log interval rounds half to even; below one half there is no new subtitle.
  Page().Series[0].LogInterval = 2.5;
  DrawCurrentChart(true, false);
  EXPECT_EQ(trend.SubTitle(), "Log Interval = 2 Seconds");
  Page().Series[0].LogInterval = 0.4;
  DrawCurrentChart(false, false);
  EXPECT_EQ(trend.SubTitle(), "Log Interval = 2 Seconds");
  DrawCurrentChart(true, false);
  EXPECT_EQ(trend.SubTitle(), "");

  // In an AutoReport run the slot's title (or its name) comes first.
  gAutoReportMode = -1;
  gRunAReport.Chapters.resize(1);
  gRunAReport.Chapters[0].Charts[3].Name = "Errors";
  gAReportChapter = 0;
  gAReportChart = 3;
  gAReportTitleSuffix = " (Top 5)";
  DrawCurrentChart(false, false);
  EXPECT_EQ(trend.MainTitle(), "Errors : " + GetUIString(9202) + " (Top 5)");
  gRunAReport.Chapters[0].Charts[3].MainTitle = "Line errors";
  gClearingSelection = true;
  DrawCurrentChart(false, false);
  EXPECT_EQ(trend.MainTitle(), GetUIString(9202));
  gClearingSelection = false;
  DrawCurrentChart(false, false);
  EXPECT_EQ(trend.MainTitle(), "Line errors : " + GetUIString(9202) + " (Top 5)");
  gAutoReportMode = 0;
  gRunAReport = {};
  gAReportTitleSuffix.clear();
}

TEST_F(ApplySelectionTest, SeriesOfOneColourTakeTheNextFreeOne) {
  // Statistic 1 of group 1 and statistic 10 of group 3 both colour 0 (49 wraps to 0).
  Report({MakeLogFile(3, {MakeMeasurement(0, 4, {{1, 1, 1}, {2, 1, 1}, {3, 10, 1}})})});
  CreatePageGraphs(1);
  InstallChartTabs(1, &tabs[0]);
  ShowPage(1);
  Page().SortMode = core::kChartStatsTogether;
  Meas().StatGroups[0].Statistics[0].Selected = true;
  Meas().StatGroups[2].Statistics[9].Selected = true;
  PickDirection(1, 1, true);
  ASSERT_EQ(Page().Charts.size(), 1u);
  ASSERT_EQ(Page().Charts[0].Series.size(), 2u);
  EXPECT_EQ(Page().Charts[0].Series[0].ColorIndex, 0);
  EXPECT_EQ(Page().Charts[0].Series[1].ColorIndex, 1);
  const pg::Graph& trend = GraphsOf(1)->Trend;
  EXPECT_EQ(trend.SubsetColors(1), settings::SeriesColor(1, 0));
}

}  // namespace
