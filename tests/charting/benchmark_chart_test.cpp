// The benchmark chart on a page of benchmark measurements: one axis per
// test with its own Y title, the X title of the first test, one subtitle
// line per test, shorter tests padded, at most five tests, colours that
// wrap around the palette, the sample logfile's section drawn whole, and
// the page empty until a test is picked.
#include "charting/benchmark_chart.h"

#include <cstdlib>

#include "charting/apply_selection.h"
#include "charting/chart_builders.h"
#include "chart_fixture.h"
#include "logwriter/samples.h"
#include "platform/graph_export.h"
#include "platform/ui_seam.h"
#include "settings/profiles_cs.h"
#include "shell/import/import_driver.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace {

using namespace testing_support;
using namespace charting;
namespace pg = platform::graph;

constexpr double kNo = -9999;

core::BenchmarkTest Test(const QString& title, std::int16_t x, std::int16_t y, std::vector<QString> series,
                         std::vector<double> xs, std::vector<double> ys) {
  core::BenchmarkTest t;
  t.Title = title;
  t.Subtitle = " - Transmission Speed: 100 Mbps - Test Completion: then";
  t.XAxisCode = x;
  t.YAxisCode = y;
  t.SeriesCount = static_cast<std::int16_t>(series.size());
  t.PointCount = static_cast<std::int16_t>(xs.size() / series.size());
  t.SeriesNames = std::move(series);
  t.XValues = std::move(xs);
  t.YValues = std::move(ys);
  return t;
}

// A benchmark measurement as the decoder leaves it: three frame sizes, two
// loads; statistic k is test k (only `tests` of them exist).
core::Measurement Benchmark(std::size_t tests = 4) {
  core::Measurement m;
  m.Category = core::kCategoryBenchmarking;
  m.NameId = 5211;
  m.ChartKind = 1;
  m.SampleCount = 4;
  m.SampleTimes.resize(5);
  m.ValueSize = 8;
  core::MeasurementGroup g;
  g.GroupId = 1;
  g.NameId = 9100;
  g.DirectionCount = 1;
  g.SetStatCount(4);
  for (std::int32_t k = 1; k <= 4; ++k) g.Define(k, 9, 25100 + k - 1);
  m.Groups = {g};
  m.GroupCount = 1;
  m.MaxStatCount = 4;
  m.MaxDirectionCount = 1;
  m.BenchmarkTests = {
      Test("Throughput vs. Frame Size", 1, 2, {"Actual Throughput"}, {64, 512, 1518}, {140000, 23000, 8000}),
      Test("Latency vs. Frame Size", 1, 3, {"Latency"}, {64, 512, 1518}, {0, 0, 0}),
      Test("Frame Loss vs. Load", 4, 5, {"64 Bytes", "512 Bytes", "1518 Bytes"}, {50, 50, 50, 100, 100, 100},
           {0, 0, 0, 12, 3, 0}),
      Test("Back to Back Frames vs. Frame Size", 1, 6, {"Back to Back Frames"}, {64, 512, 1518}, {3100, 1, 2}),
  };
  m.BenchmarkTests.resize(tests);
  return m;
}

class BenchmarkChartTest : public ChartFixture {
 protected:
  BenchmarkChartTest() {
    App();
    gCurrentChartStyle = settings::MakeDefaultChartStyle(-1);
    settings::BuildSeriesPalette(0);
  }
  ~BenchmarkChartTest() override {
    CreatePageGraphs(0);
    gIReportLoading = false;
  }

  // The model of these logfiles with its graphs and tabs, page 1 shown.
  void Show(std::vector<core::LogFileEntry> files) {
    Report(std::move(files));
    ASSERT_EQ(gMeasPages.at(0).ChartKind, 1);
    CreatePageGraphs(static_cast<std::int32_t>(gMeasPages.size()));
    InstallChartTabs(1, &tabs);
    gSelPage = gChartPage = 1;
  }
  void PickDirection(std::int32_t i, bool on) {
    core::ReportInterface& iface = gReportInterfaces[static_cast<std::size_t>(i - 1)];
    iface.Direction1Selected = iface.Selected = on;
    gChartInterface = i;
    gChartDirection = 1;
    ApplyInterfaceSelection();
  }
  void PickStat(std::int32_t s, bool on) {
    gMeasPages[0].StatGroups[0].Statistics[static_cast<std::size_t>(s - 1)].Selected = on;
    gChartStatGroup = 1;
    gChartStat = s;
    ApplyStatSelection();
    DrawCurrentChart(false, false);
  }
  void SortMode(std::int16_t mode) { gChartPages[0].SortMode = mode; }
  pg::Pesgo& Graph() { return GraphsOf(1)->Trend; }
  const pg::GraphState& Drawn() { return *Graph().Snapshot(); }

  FakeTabs tabs;
};

TEST_F(BenchmarkChartTest, OneAxisPerTestTitledByItsCodes) {
  Show({MakeLogFile(11, {Benchmark()})});
  SortMode(core::kChartStatsTogether);
  PickDirection(1, true);
  PickStat(3, true);  // frame loss: three series of two points
  PickStat(1, true);  // throughput: one series of three points
  PickStat(2, true);  // latency: all 0

  const pg::GraphState& g = Drawn();
  EXPECT_TRUE(Graph().Visible());
  EXPECT_FALSE(GraphsOf(1)->Summary.Visible());
  EXPECT_FALSE(g.dateTimeMode);
  EXPECT_EQ(g.mainTitle, "Frame Loss vs. Load");
  EXPECT_EQ(g.xAxisLabel, "Load Level %");
  const QString iface = gReportInterfaces[0].DisplayName;
  EXPECT_EQ(g.multiSubTitles.at(0), iface + " - Transmission Speed: 100 Mbps - Test Completion: then");
  EXPECT_EQ(g.subsets, 5);
  EXPECT_EQ(g.points, 3);
  EXPECT_EQ((std::array{g.multiAxesSubsets[0], g.multiAxesSubsets[1], g.multiAxesSubsets[2], g.multiAxesSubsets[3]}),
            (std::array{3, 1, 1, 0}));
  EXPECT_EQ(g.axes[0].label, "Percent");
  EXPECT_EQ(g.axes[1].label, "Frames per Second");
  EXPECT_EQ(g.axes[2].label, "Microseconds");
  // Series by series: the frame loss curves, padded to three points.
  EXPECT_EQ(g.subsetLabels[1], "512 Bytes");
  EXPECT_EQ(g.X(1, 0), 50);
  EXPECT_EQ(g.X(1, 1), 100);
  EXPECT_EQ(g.Y(1, 1), 3);
  EXPECT_EQ(g.X(1, 2), kNo);
  EXPECT_EQ(g.Y(1, 2), kNo);
  EXPECT_EQ(g.subsetLabels[3], "Actual Throughput");
  EXPECT_EQ(g.X(3, 2), 1518);
  EXPECT_EQ(g.Y(3, 2), 8000);
  // Consecutive palette colours.
  for (int s = 0; s < 5; ++s) EXPECT_EQ(g.ColorOfSubset(s), settings::SeriesColor(s, 0)) << s;
  // Y scales: non-negative values from 0; all 0 from 0 to 1.
  EXPECT_EQ(g.axes[0].manualScaleControl, pg::kScaleMinFixed);
  EXPECT_EQ(g.axes[0].manualMin, 0);
  EXPECT_EQ(g.axes[2].manualScaleControl, pg::kScaleBothFixed);
  EXPECT_EQ(g.axes[2].manualMax, 1);

  // Fewer tests later: the extra subtitle line and axis go.
  PickStat(2, false);
  PickStat(3, false);
  const pg::GraphState& after = Drawn();
  EXPECT_EQ(after.mainTitle, "Throughput vs. Frame Size");
  EXPECT_EQ(after.xAxisLabel, "Frames Size");
  EXPECT_EQ(after.AxisCount(), 1);
  EXPECT_EQ(after.axes[1].label, "");
  EXPECT_EQ(after.Text(after.multiSubTitles, 1), "");
}

TEST_F(BenchmarkChartTest, AtMostFiveTestsOfSixReferences) {
  std::vector<core::LogFileEntry> files;
  for (int f = 0; f < 6; ++f) files.push_back(MakeLogFile(11, {Benchmark()}));
  Show(std::move(files));
  SortMode(core::kChartStatsSeparately);
  for (std::int32_t i = 1; i <= 6; ++i) PickDirection(i, true);
  PickStat(4, true);
  ASSERT_EQ(gChartPages[0].Charts.at(0).Series.size(), 6u);
  const pg::GraphState& g = Drawn();
  EXPECT_EQ(g.subsets, 5);
  EXPECT_EQ(g.AxisCount(), 5);
  EXPECT_EQ(g.multiSubTitles.size(), 5u);
  for (int a = 0; a < 5; ++a) {
    EXPECT_EQ(g.axes[static_cast<std::size_t>(a)].label, "Frames") << a;
    EXPECT_TRUE(g.multiSubTitles[static_cast<std::size_t>(a)].startsWith(
        gReportInterfaces[static_cast<std::size_t>(a)].DisplayName))
        << a;
  }
  EXPECT_EQ(gAxisGroups.size(), 5u);
}

// Before a test is picked the page is empty, as every page is before a
// statistic is picked: its graph is not shown, which would say "No data".
// A test picked shows it; the last one unpicked takes it away again.
TEST_F(BenchmarkChartTest, ThePageIsEmptyUntilATestIsPicked) {
  Show({MakeLogFile(11, {Benchmark()})});
  SortMode(core::kChartStatsTogether);
  PickDirection(1, true);
  DrawCurrentChart(true, false);  // the page shown
  EXPECT_FALSE(Graph().Visible());
  PickStat(1, true);
  EXPECT_TRUE(Graph().Visible());
  EXPECT_EQ(Drawn().mainTitle, "Throughput vs. Frame Size");
  PickStat(1, false);
  EXPECT_FALSE(Graph().Visible());
}

TEST_F(BenchmarkChartTest, ReferencesWithoutATestAreNotDrawn) {
  // The measurement names four statistics but holds two tests.
  Show({MakeLogFile(11, {Benchmark(2)})});
  SortMode(core::kChartStatsTogether);
  PickDirection(1, true);
  PickStat(4, true);
  EXPECT_EQ(gChartPages[0].Charts.at(0).Series.size(), 1u);
  // Nothing to draw: an empty picture, shown as the page's graph.
  EXPECT_TRUE(Graph().Visible());
  EXPECT_EQ(Drawn().subsets, 0);
  EXPECT_EQ(Drawn().mainTitle, "");
  PickStat(2, true);
  EXPECT_EQ(Drawn().mainTitle, "Latency vs. Frame Size");
  EXPECT_EQ(Drawn().subsets, 1);
}

TEST_F(BenchmarkChartTest, ColoursWrapAroundThePaletteAndLoadingDrawsNothing) {
  core::Measurement m = Benchmark();
  core::BenchmarkTest& loss = m.BenchmarkTests[2];
  loss.SeriesCount = 100;
  loss.PointCount = 1;
  loss.SeriesNames.clear();
  for (int j = 0; j < 100; ++j) loss.SeriesNames.push_back(QString::number(j) + " Bytes");
  loss.XValues.assign(100, 50);
  loss.YValues.assign(100, -1);
  Show({MakeLogFile(11, {m})});
  SortMode(core::kChartStatsTogether);
  PickDirection(1, true);
  gIReportLoading = true;
  PickStat(3, true);
  EXPECT_EQ(Drawn().subsets, 0);
  gIReportLoading = false;
  DrawCurrentChart(true, false);
  const pg::GraphState& g = Drawn();
  EXPECT_EQ(g.subsets, 100);
  EXPECT_EQ(g.ColorOfSubset(47), settings::SeriesColor(47, 0));
  EXPECT_EQ(g.ColorOfSubset(48), settings::SeriesColor(0, 1));
  EXPECT_EQ(g.ColorOfSubset(96), settings::SeriesColor(0, 0));
  EXPECT_EQ(g.ColorOfSubset(99), settings::SeriesColor(3, 0));
  // All values below 0: the maximum is fixed at 0.
  EXPECT_EQ(g.axes[0].manualScaleControl, pg::kScaleMaxFixed);
  EXPECT_EQ(g.axes[0].manualMax, 0);
}

TEST_F(BenchmarkChartTest, AxisTitlesByCode) {
  const std::pair<QString, QString> expected[] = {{"", ""},
                                                  {"Frames Size", ""},
                                                  {"", "Frames per Second"},
                                                  {"", "Microseconds"},
                                                  {"Load Level %", ""},
                                                  {"", "Percent"},
                                                  {"", "Frames"},
                                                  {"", ""}};
  for (std::int16_t code = 0; code <= 7; ++code) {
    EXPECT_EQ(BenchmarkXAxisText(code), expected[code].first) << code;
    EXPECT_EQ(BenchmarkYAxisText(code), expected[code].second) << code;
  }
}

// The sample logfile's benchmark section, imported and charted whole. With
// LUMIVAR_CHART_PNG set, the chart is also saved there as a picture.
TEST_F(BenchmarkChartTest, TheSampleSectionShowsItsFourTests) {
  TempDir dir;
  logwriter::WriteBenchmarkSamples(dir.path());
  platform::ui::DefaultSeam seam;
  platform::ui::ScopedSeam installed(seam);
  gLogFiles.push_back(shell::MakeLogFileEntry(QString::fromStdString((dir / "lan-benchmark.dat").string())));
  gCurrentLogFile = 1;
  ASSERT_TRUE(ImportLogfile());
  core::CloseAllDataFiles();
  std::vector<core::LogFileEntry> files = std::move(gLogFiles);
  Show(std::move(files));
  SortMode(core::kChartStatsTogether);
  PickDirection(1, true);
  for (std::int32_t s = 1; s <= 4; ++s) PickStat(s, true);
  DrawCurrentChart(true, false);

  const pg::GraphState& g = Drawn();
  EXPECT_EQ(g.mainTitle, "Throughput vs. Frame Size");
  EXPECT_EQ(g.xAxisLabel, "Frames Size");
  EXPECT_EQ(g.AxisCount(), 4);
  EXPECT_EQ(g.subsets, 1 + 1 + 7 + 1);
  EXPECT_EQ(g.points, 10);
  EXPECT_FALSE(g.Text(g.multiSubTitles, 3).isEmpty());
  EXPECT_TRUE(g.Text(g.multiSubTitles, 4).isEmpty());
  EXPECT_TRUE(g.multiSubTitles[0].contains(" - Transmission Speed: 100 Mbps - Test Completion: "));
  EXPECT_EQ(g.subsetLabels[2], "64 Bytes");
  if (const char* png = std::getenv("LUMIVAR_CHART_PNG")) {
    EXPECT_EQ(pg::SavePng(g, QSize(1200, 800), QString::fromLocal8Bit(png)), platform::WriteResult::Written);
  }
}

}  // namespace
