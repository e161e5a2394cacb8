/*
 * Draws a benchmark page's current chart on the trend graph. TestsOf collects, in chart order, up
 * to five tests whose tables match their counts. Each test gets its own Y axis, and each series of
 * a test becomes one subset with its own X values. Subset indexes run across all tests, and
 * colours cycle through both palette banks. An empty selection hides and resets the graph, so no
 * earlier picture remains. gAxisGroups gets one group per test, just as the trend build leaves one
 * per axis.
 */
#include "benchmark_chart.h"

#include <algorithm>
#include <vector>

#include "charting/chart_builders.h"
#include "charting/selection_access.h"
#include "core/measurement_store.h"
#include "core/report_model.h"
#include "settings/locale_fonts.h"
#include "settings/profiles_cs.h"

namespace charting {
namespace {

namespace pg = platform::graph;

// InitTrendGraph makes this the null value for both X and Y, so padded points are not drawn.
constexpr double kNoValue = -9999;
constexpr int kStyleCode = 9;
// Both banks of the series palette; subsets beyond them wrap around.
constexpr int kPaletteSize = 2 * settings::kPaletteColours;

struct AxisText {
  std::int16_t code;
  const char* x;
  const char* y;
};
// A code with no entry, or with nullptr on the asked side, gives empty text; code 1, for example,
// has only an X title.
constexpr AxisText kAxisTexts[] = {
    {1, "Frames Size", nullptr}, {2, nullptr, "Frames per Second"}, {3, nullptr, "Microseconds"},
    {4, "Load Level %", nullptr}, {5, nullptr, "Percent"},           {6, nullptr, "Frames"},
};

QString AxisTextOf(std::int16_t code, bool x) {
  for (const AxisText& t : kAxisTexts) {
    if (t.code != code) continue;
    const char* text = x ? t.x : t.y;
    return text ? QString::fromLatin1(text) : QString();
  }
  return {};
}

// A test as drawn: a copy of the benchmark test, the series reference it
// came from (1-based) and the name of its logfile's interface.
struct DrawnTest {
  core::BenchmarkTest test;
  std::int32_t ref = 0;
  QString interfaceName;
};

// Whether a test's tables hold what its counts say.
bool IsWhole(const core::BenchmarkTest& t) {
  // Example: SeriesCount 3 and PointCount 4 need 3 names and 12 X and 12 Y values.
  if (t.SeriesCount < 1 || t.PointCount < 0) return false;
  const auto cells = static_cast<std::size_t>(t.SeriesCount) * static_cast<std::size_t>(t.PointCount);
  return t.SeriesNames.size() == static_cast<std::size_t>(t.SeriesCount) && t.XValues.size() == cells &&
         t.YValues.size() == cells;
}

// The tests the chart's references name, in chart order, at most five; a
// reference whose statistic names no test of its measurement is passed over.
std::vector<DrawnTest> TestsOf(const core::ChartEntry& chart, const core::ChartPage& page) {
  std::vector<DrawnTest> tests;
  // r is 0-based; it is stored as r+1 so the drawn test maps back to chart.Series.
  for (std::size_t r = 0; r < chart.Series.size() && tests.size() < kMaxBenchmarkTests; ++r) {
    const core::ChartSeries& slot = At(page.Series, chart.Series[r].Slot);
    const core::LogFileEntry& file = At(gLogFiles, slot.LogFile);
    const core::Measurement& m = At(file.Measurements, slot.Measurement);
    // Stat is the 1-based test number within its measurement.
    if (slot.Stat < 1 || static_cast<std::size_t>(slot.Stat) > m.BenchmarkTests.size()) continue;
    const core::BenchmarkTest& test = m.BenchmarkTests[static_cast<std::size_t>(slot.Stat - 1)];
    if (!IsWhole(test)) continue;
    tests.push_back({test, static_cast<std::int32_t>(r + 1), At(gReportInterfaces, slot.Interface).DisplayName});
  }
  return tests;
}

void Reset(pg::Graph& g) {
  g.Action(pg::kActionReset);
  // InitTrendGraph sets up the trend graph of gSelPage, the same graph the caller passes in.
  InitTrendGraph();
  ApplyLocaleGraphFonts(g);
}

}  // namespace

QString BenchmarkXAxisText(std::int16_t code) { return AxisTextOf(code, true); }
QString BenchmarkYAxisText(std::int16_t code) { return AxisTextOf(code, false); }

void DrawBenchmarkChart(bool reinit) {
  if (gIReportLoading) return;
  PageGraphs* graphs = GraphsOf(gSelPage);
  if (!graphs || gSelPage < 1 || static_cast<std::size_t>(gSelPage) > gChartPages.size()) return;
  const core::ChartPage& page = gChartPages[static_cast<std::size_t>(gSelPage - 1)];
  // Keeps gCurChart no larger than the page's chart count.
  if (gCurChart > page.ChartCount()) gCurChart = page.ChartCount();
  pg::Graph& g = graphs->Trend;
  const bool shown = PlaceAndShow(g);
  // PlaceAndShow is false only when there is no chart with series; then the tests are empty and
  // the graph is hidden.
  const std::vector<DrawnTest> tests = shown ? TestsOf(*ChartToDraw(), page) : std::vector<DrawnTest>{};
  if (tests.empty()) {
    // Nothing to draw: no picture of an earlier chart stays behind.
    g.SetVisible(false);
    Reset(g);
    g.Action(pg::kActionApply);
    return;
  }
  if (reinit) Reset(g);
  g.SetDateTimeMode(false);

  const int n = static_cast<int>(tests.size());
  g.SetMainTitle(tests.front().test.Title);
  g.SetSubTitle({});
  // One line per test under the title; lines of an earlier, larger chart go.
  for (int k = 0; k < static_cast<int>(kMaxBenchmarkTests); ++k) {
    const auto i = static_cast<std::size_t>(k);
    g.SetMultiSubTitles(k, k < n ? tests[i].interfaceName + tests[i].test.Subtitle : QString());
  }

  // Subsets add up over tests, and points take the longest test. Example: tests of 2 series by 10
  // points and 3 by 6 give 5 subsets and 10 points.
  int subsets = 0;
  int points = 0;
  for (const DrawnTest& t : tests) {
    subsets += t.test.SeriesCount;
    points = std::max<int>(points, t.test.PointCount);
  }
  g.SetWorkingAxis(0);
  // Axis 0's plotting method is read once and copied to every axis.
  const int method = g.PlottingMethod();
  g.SetSubsets(subsets);
  g.SetPoints(points);
  g.SetXAxisLabel(BenchmarkXAxisText(tests.front().test.XAxisCode));
  gAxisGroups.clear();
  // Axes past the last test get 0 subsets and an empty label, so the axes of an earlier chart go.
  for (int a = 0; a < pg::kMaxAxes; ++a) {
    const bool used = a < n;
    const auto i = static_cast<std::size_t>(a);
    g.SetMultiAxesSubsets(a, used ? tests[i].test.SeriesCount : 0);
    g.SetWorkingAxis(a);
    g.SetScaleForYData(0);
    g.SetYAxisLabel(used ? BenchmarkYAxisText(tests[i].test.YAxisCode) : QString());
    g.SetPlottingMethod(method);
    if (used) gAxisGroups.push_back({ChartToDraw()->Series[static_cast<std::size_t>(tests[i].ref - 1)].UnitCode,
                                     {tests[i].ref}});
  }

  // s is the 0-based subset index across all tests.
  int s = -1;
  std::vector<double> xs(static_cast<std::size_t>(points));
  std::vector<double> ys(static_cast<std::size_t>(points));
  for (int k = 0; k < n; ++k) {
    const core::BenchmarkTest& test = tests[static_cast<std::size_t>(k)].test;
    g.SetWorkingAxis(k);
    double maximum = 0;
    double minimum = 0;
    const auto series = static_cast<std::size_t>(test.SeriesCount);
    for (std::size_t j = 0; j < series; ++j) {
      ++s;
      for (std::size_t p = 0; p < xs.size(); ++p) {
        // A test with fewer points than the longest is padded with no value.
        const bool has = p < static_cast<std::size_t>(test.PointCount);
        // Values are stored point by point: for 3 series, point 2 of series 1 is at index 2*3+1 =
        // 7.
        xs[p] = has ? test.XValues[p * series + j] : kNoValue;
        ys[p] = has ? test.YValues[p * series + j] : kNoValue;
        if (ys[p] == kNoValue) continue;
        // Maximum and minimum start at 0, so the axis range always includes 0.
        if (ys[p] > maximum) {
          maximum = ys[p];
        } else if (ys[p] < minimum) {
          minimum = ys[p];
        }
      }
      g.SetXData(s, xs);
      g.SetYData(s, ys);
      g.SetSubsetLabel(s, test.SeriesNames[j]);
      g.SetGraphAnnotationText(s, test.SeriesNames[j]);
      g.SetSubsetStyleCode(s, kStyleCode);
      // The bank is colour / kPaletteColours and the index is the remainder: s = kPaletteColours+2
      // gives bank 1, index 2, and s = kPaletteSize starts again at bank 0, index 0.
      const int colour = s % kPaletteSize;
      g.SetSubsetColors(s, settings::SeriesColor(colour % settings::kPaletteColours,
                                                 colour / settings::kPaletteColours));
    }
    // Unit code 0 keeps the axis unscaled, since ScaleAxis sets an exponent only above 100.
    ScaleAxis(g, 0, maximum, minimum);
  }
  g.SetWorkingAxis(0);
  g.Action(pg::kActionApply);
}

}  // namespace charting
