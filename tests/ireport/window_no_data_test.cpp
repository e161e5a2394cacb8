// Charts with nothing to draw, in the window: a statistic whose every
// sample holds no value, and a page whose directions are all switched off.
// The chart area says "No data", no axis is made up, and "Add this Chart to
// Report" says there is nothing to add.
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include "charting/chart_builders.h"
#include "core/status_bar.h"
#include "ireport/window/frm_ireport.h"
#include "platform/graph_painter.h"
#include "preport/preport_state.h"
#include "settings/settings_globals.h"
#include "support/qt_app.h"
#include "../charting/chart_fixture.h"

namespace {

using namespace testing_support;
using ireport::FrmIReport;
namespace pg = platform::graph;

// One line of two directions and three statistics; statistic 2 holds no
// value in any sample (as the peak frame rate of a multiport line).
class NoDataWindowTest : public ChartFixture {
 protected:
  NoDataWindowTest() {
    testing_support::App();
    gPlotBy = 1;
    const auto value = [](int d, int s, int, int, int n) { return s == 2 ? -9999.0 : d * 10.0 + s + n; };
    Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 3, 2}}, {}, 0, 60, value)})});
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
    EXPECT_EQ(noData->text(), pg::NoDataText());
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

}  // namespace
