// Charts with nothing to draw, in the window: a statistic whose every
// sample holds no value, and a page whose directions are all switched off.
// The chart area says "No data", no axis is made up, and "Add this Chart to
// Report" says there is nothing to add, for as long as that chart is shown.
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <functional>
#include <vector>

#include "charting/chart_builders.h"
#include "core/status_bar.h"
#include "ireport/window/frm_ireport.h"
#include "platform/graph_painter.h"
#include "preport/preport_state.h"
#include "platform/ui_seam_scripted.h"
#include "settings/settings_globals.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "chart_export.h"
#include "../charting/chart_fixture.h"

namespace {

using namespace testing_support;
using ireport::FrmIReport;
namespace pg = platform::graph;

// One line of two directions and three statistics; statistic 2 holds no
// value in any sample (as the peak frame rate of a multiport line). A
// second page beside it.
class NoDataWindowTest : public ChartFixture {
 protected:
  NoDataWindowTest() {
    testing_support::App();
    gPlotBy = 1;
    NewReport();
  }
  // The report as the logfiles make it, nothing picked.
  void NewReport() {
    const auto value = [](int d, int s, int, int, int n) { return s == 2 ? -9999.0 : d * 10.0 + s + n; };
    Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 3, 2}}, {}, 0, 60, value),
                            MakeMeasurement(core::kCategoryBERT, 6, {{1, 2, 2}})})});
  }
  ~NoDataWindowTest() override { gPlotBy = 0; }

  static QString Said() { return StatusBar1().Text(core::StatusPanel::Text1); }
};

TEST_F(NoDataWindowTest, AStatisticWithoutValuesSaysNoDataAndIsNotAdded) {
  core::RecordingStatusSink sink;
  core::ScopedStatusSink attached(sink);
  FrmIReport w;
  w.resize(1000, 800);
  w.show();
  w.SetSortMode(1);
  w.PressStat(2, true);
  const charting::PageGraphs& graphs = *charting::GraphsOf(1);
  const pg::Graph* shown[] = {&graphs.Trend, &graphs.Summary, &graphs.Pie};
  for (const int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    w.PressChartType(type);
    const pg::Graph& graph = *shown[type];
    ASSERT_TRUE(graph.Visible());
    EXPECT_FALSE(graph.Snapshot()->HoldsValue());
    // Drawn, it says so, with no axis and no time of its own.
    QImage image(900, 500, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const pg::GraphLayout layout = pg::PaintGraph(painter, QRectF(0, 0, 900, 500), *graph.Snapshot());
    painter.end();
    EXPECT_TRUE(layout.noData);
    EXPECT_TRUE(layout.panels.empty());
    EXPECT_TRUE(layout.tickLabels.empty());
    // In the program's words, which the graph's resets keep.
    EXPECT_EQ(graph.Snapshot()->noDataText, "No data");
    // Nothing to add, and the status bar says why.
    w.PressAddChart();
    EXPECT_EQ(gPReportElementCount, 0);
    EXPECT_EQ(Said(), "Nothing to add to the printed report: the chart shown has no data");
  }

  // A statistic with values beside it makes a chart that is added.
  w.PressChartType(0);
  w.PressStat(1, true);
  ASSERT_TRUE(graphs.Trend.Visible());
  ASSERT_TRUE(graphs.Trend.Snapshot()->HoldsValue());
  w.PressAddChart();
  EXPECT_EQ(gPReportElementCount, 1);
  EXPECT_TRUE(Said().startsWith("Added to the printed report: "));
}

// "Add to Report" adds the charts that hold values and names in the status
// bar how many it left out, and why; with nothing added it says so.
TEST_F(NoDataWindowTest, AddToReportSaysWhatItLeftOut) {
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  const auto add = [&seam](FrmIReport& w, int what) {
    seam.HandleModal([what](QDialog&) {
      gPReportAddWhat = static_cast<std::int16_t>(what);
      gPReportAddAllMeas = 0;
      gCancelled = 0;
      return 1;
    });
    w.PressAddToReport();
  };
  FrmIReport w;
  w.resize(1000, 800);
  w.show();
  w.SetSortMode(1);
  // Only the empty statistic: nothing is added, and the bar says why.
  w.PressStat(2, true);
  add(w, 1);
  EXPECT_EQ(gPReportElementCount, 0);
  EXPECT_EQ(Said(), "Nothing added to the printed report; left out: 1 chart (no data)");
  // Beside a statistic with values: its trend and summary are added, the
  // empty statistic's two are named.
  w.PressStat(1, true);
  add(w, 4);
  EXPECT_EQ(gPReportElementCount, 2);
  EXPECT_EQ(Said(), "Added to the printed report: 2 charts (2 in the report); left out: 2 charts (no data)");
  // Nothing left out: nothing more is said.
  w.PressStat(2, false);
  add(w, 1);
  EXPECT_EQ(gPReportElementCount, 3);
  EXPECT_TRUE(Said().startsWith("Added to the printed report: ")) << Said().toStdString();
  EXPECT_TRUE(Said().endsWith("(3 in the report)")) << Said().toStdString();
}

// "Add this Chart to Report", what it says when it adds nothing, and the
// Chart menu all judge one chart: the graph of the page's chart type, while
// it shows. A graph of another type left showing (its chart holding values)
// is no chart to add: nothing is added and the bar says no chart is shown.
TEST_F(NoDataWindowTest, AddingAndItsRefusalJudgeTheSameChart) {
  const struct {
    const char* what;
    std::int16_t type;  // the page's chart type while the trend graph shows
    int added;
    const char* said;
  } cases[] = {
      {"the trend, of chart type trend", 0, 1, "Added to the printed report: "},
      {"the trend left showing, chart type summary", 1, 0, "Nothing to add to the printed report: no chart is shown"},
      {"the trend left showing, chart type pie", 2, 0, "Nothing to add to the printed report: no chart is shown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearStatusBar1(0);
    NewReport();
    FrmIReport w;
    w.resize(1000, 800);
    w.show();
    w.PressStat(1, true);
    const charting::PageGraphs& graphs = *charting::GraphsOf(1);
    ASSERT_TRUE(graphs.Trend.Visible());
    ASSERT_TRUE(graphs.Trend.Snapshot()->HoldsValue());
    gChartPages[0].ChartType = c.type;
    EXPECT_EQ(charting::ShownGraph(1), c.type == 0 ? &graphs.Trend : nullptr);
    w.PressAddChart();
    EXPECT_EQ(gPReportElementCount, c.added);
    EXPECT_TRUE(Said().startsWith(QString::fromUtf8(c.said))) << Said().toStdString();
  }
}

TEST_F(NoDataWindowTest, EveryDirectionSwitchedOffSaysNoData) {
  FrmIReport w;
  w.resize(1000, 800);
  w.show();
  const auto* noData = w.findChild<QLabel*>(QStringLiteral("lblNoData1"));
  ASSERT_NE(noData, nullptr);
  for (const int sort : {0, 1}) {
    SCOPED_TRACE(sort);
    w.SetSortMode(sort);
    w.PressStat(1, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(charting::GraphsOf(1)->Trend.Visible());
    EXPECT_FALSE(noData->isVisible());
    w.PressDirection(1, 1, false);
    w.PressDirection(1, 2, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(charting::GraphsOf(1)->Trend.Visible());
    EXPECT_TRUE(noData->isVisible());
    EXPECT_EQ(noData->text(), "No data");
    // It stands over the chart area, not in a corner of it.
    EXPECT_GT(noData->width(), 400);
    EXPECT_GT(noData->height(), 200);
    // A direction back: the chart is drawn and the words go.
    w.PressDirection(1, 1, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(charting::GraphsOf(1)->Trend.Visible());
    EXPECT_FALSE(noData->isVisible());
    w.PressDirection(1, 2, true);
    w.PressStat(1, false);
  }
}

// What the window says in the status bar goes when it no longer holds: why
// nothing was added, once another chart, chart type or page is shown or the
// picks change; what was added, once the printed report is cleared. It
// stays while it holds, and what another command said stands.
TEST_F(NoDataWindowTest, AStatusTextGoesWhenItNoLongerHolds) {
  const QString noData = "Nothing to add to the printed report: the chart shown has no data";
  const QString noChart = "Nothing to add to the printed report: no chart is shown";
  const QString added = "Added to the printed report: ";
  const QString exported = "Chart exported: ";
  TempDir dir;
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  // A person's steps and how the status bar's text starts after each (empty: nothing is said).
  struct Step {
    const char* what;
    std::function<void(FrmIReport&)> act;
    QString said;
  };
  const auto showChartTab = [](int tab) {
    return [tab](FrmIReport& w) { w.SSActiveTabsChart(1).setSelectedTab(w.SSActiveTabsChart(1).tab(tab)); };
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"no data",
       {{"pick the empty statistic", [](FrmIReport& w) { w.PressStat(2, true); }, ""},
        {"add it", [](FrmIReport& w) { w.PressAddChart(); }, noData},
        {"pick a statistic with data", [](FrmIReport& w) { w.PressStat(1, true); }, ""},
        {"look at the empty chart again", showChartTab(1), ""},
        {"add it again", [](FrmIReport& w) { w.PressAddChart(); }, noData},
        {"make the window smaller", [](FrmIReport& w) { w.resize(900, 700); }, noData},
        {"add it once more", [](FrmIReport& w) { w.PressAddChart(); }, noData},
        {"look at its summary", [](FrmIReport& w) { w.PressChartType(1); }, ""},
        {"add the summary", [](FrmIReport& w) { w.PressAddChart(); }, noData},
        {"look at another page", [](FrmIReport& w) { w.ShowPage(2); }, ""},
        {"come back and add", [](FrmIReport& w) { w.ShowPage(1); w.PressAddChart(); }, noData},
        {"switch a direction off", [](FrmIReport& w) { w.PressDirection(1, 1, false); }, ""}}},
      {"no chart",
       {{"add with nothing picked", [](FrmIReport& w) { w.PressAddChart(); }, noChart},
        {"pick a statistic", [](FrmIReport& w) { w.PressStat(1, true); }, ""}}},
      {"added",
       {{"pick and add", [](FrmIReport& w) { w.PressStat(1, true); w.PressAddChart(); }, added},
        {"pick another statistic", [](FrmIReport& w) { w.PressStat(3, true); }, added},
        {"look at another page and back", [](FrmIReport& w) { w.ShowPage(2); w.ShowPage(1); }, added},
        {"clear the report, answer No",
         [&seam](FrmIReport& w) {
           seam.AnswerMessage(platform::ui::kNo);
           w.PressClearReport();
         },
         added},
        {"clear the report, answer Yes",
         [&seam](FrmIReport& w) {
           seam.AnswerMessage(platform::ui::kYes);
           w.PressClearReport();
         },
         ""}}},
      {"another command's text",
       {{"add the empty statistic", [](FrmIReport& w) { w.PressStat(2, true); w.PressAddChart(); }, noData},
        {"export the chart", [&dir](FrmIReport&) { ExportShownChart(dir, "empty.png"); }, exported},
        {"pick a statistic with data", [](FrmIReport& w) { w.PressStat(1, true); }, exported}}},
  };
  for (const auto& c : cases) {
    core::RecordingStatusSink sink;
    core::ScopedStatusSink attached(sink);
    ClearStatusBar1(0);
    NewReport();
    FrmIReport w;
    w.resize(1000, 800);
    w.show();
    w.SetSortMode(1);
    for (const Step& step : c.steps) {
      step.act(w);
      QCoreApplication::processEvents();
      const std::string where = std::string(c.what) + ": " + step.what;
      if (step.said.isEmpty()) {
        EXPECT_EQ(Said(), "") << where;
      } else {
        EXPECT_TRUE(Said().startsWith(step.said)) << where << ": " << Said().toStdString();
      }
      // As painted, and the bar shown only while it says something.
      ASSERT_FALSE(sink.painted().empty()) << where;
      EXPECT_EQ(sink.painted().back().text(core::StatusPanel::Text1), Said()) << where;
      EXPECT_EQ(StatusBar1().Visible(), !Said().isEmpty()) << where;
    }
    EXPECT_TRUE(seam.calls().size() <= 2u) << c.what;
  }

  // The window's charts go with the window, and so does what it said of them.
  ClearStatusBar1(0);
  {
    FrmIReport w;
    w.SetSortMode(1);
    w.PressStat(2, true);
    w.PressAddChart();
    EXPECT_EQ(Said(), noData);
  }
  EXPECT_EQ(Said(), "");
  EXPECT_FALSE(StatusBar1().Visible());
}

}  // namespace
