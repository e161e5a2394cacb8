/*
 * Tests for the graph controls (Pesgo, Pego, Pepco) and what is built on them. They check that
 * settings read back and go to the working axis or table, that nothing is published until Apply,
 * and that the painter draws axes, gaps and dense series. Mouse handling is checked through
 * GraphView, and so are the SVG and PNG exports. The charts come from graph_samples.h. Results are
 * judged by counting pixels of ink or of a colour in rendered images, by the GraphLayout the
 * painter returns, and by reading drawn texts back out of the SVG. Every fixture creates the
 * application before any control or widget exists.
 */
#include "platform/graph.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include "platform/graph_export.h"
#include "platform/graph_painter.h"
#include "platform/graph_view.h"
#include "platform/graph_samples.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

namespace {

using namespace platform::graph;

// SetUp runs before each test body, so the application exists before a Graph or GraphView is
// constructed.
class GraphTest : public testing::Test {
 protected:
  void SetUp() override { testing_support::App(); }
};

// Pixels of an image that are not background (white or the panel's near-white).
int InkPixels(const QImage& image, const QRect& area) {
  int ink = 0;
  // QRect's bottom() and right() are its last row and column, so the inclusive bounds scan the
  // whole area.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (qGray(image.pixel(x, y)) < 240) ++ink;
    }
  }
  return ink;
}

// Pixels near a colour (antialiased edges count when mostly that colour).
int PixelsOfColor(const QImage& image, const QRect& area, QRgb color) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      // Sum of per-channel differences under 150: against (204, 0, 0), a pixel (220, 60, 60)
      // counts (16 + 60 + 60 = 136), but a pink edge (230, 128, 128) does not (282).
      if (std::abs(qRed(p) - qRed(color)) + std::abs(qGreen(p) - qGreen(color)) + std::abs(qBlue(p) - qBlue(color)) < 150) {
        ++count;
      }
    }
  }
  return count;
}

// When LUMIVAR_GRAPH_PNG_DIR is set, the sample charts are written there to be looked at.
void MaybeWrite(const GraphState& state, QSize size, const char* name) {
  const char* dir = std::getenv("LUMIVAR_GRAPH_PNG_DIR");
  // Without the variable nothing is rendered, so ordinary runs write no files; a failed save is
  // ignored.
  if (dir == nullptr) return;
  RenderImage(state, size).save(QString("%1/%2.png").arg(dir, name));
}

// ---------------------------------------------------------------- model

TEST_F(GraphTest, SettingsReadBackAsSet) {
  Pesgo g;
  g.SetMainTitle("Main");
  g.SetSubTitle("Sub");
  g.SetMultiSubTitles(1, "|line 2|");
  g.SetXAxisLabel("Frames Size");
  g.SetFontSize(kFontLarge);
  g.SetSubsets(3);
  g.SetPoints(4);
  g.SetYData(2, 3, 12.5);
  g.SetXData(2, 3, 46000.25);
  g.SetNullDataValue(-9999);
  g.SetSubsetLabel(1, "label 1");
  g.SetSubsetColors(1, ColorFromRgbValue(204 + 256 * 102));
  g.SetSubsetStyleCode(1, 9);
  g.SetGraphAnnotationText(1, "annotation 1");
  g.SetMultiAxesSubsets(1, 2);
  g.SetXRange(1.5, 9.5);
  g.SetZoomed(true);
  g.SetVerticalLine(1, 4.25);

  EXPECT_EQ(g.MainTitle(), "Main");
  EXPECT_EQ(g.SubTitle(), "Sub");
  EXPECT_EQ(g.MultiSubTitles(1), "|line 2|");
  EXPECT_EQ(g.MultiSubTitles(0), "");
  EXPECT_EQ(g.XAxisLabel(), "Frames Size");
  EXPECT_EQ(g.FontSize(), kFontLarge);
  EXPECT_EQ(g.Subsets(), 3);
  EXPECT_EQ(g.Points(), 4);
  EXPECT_EQ(g.YData(2, 3), 12.5);
  EXPECT_EQ(g.XData(2, 3), 46000.25);
  EXPECT_EQ(g.SubsetLabel(1), "label 1");
  EXPECT_EQ(g.SubsetColors(1), QColor(204, 102, 0));
  EXPECT_EQ(g.SubsetStyleCode(1), 9);
  EXPECT_EQ(g.GraphAnnotationText(1), "annotation 1");
  EXPECT_EQ(g.MultiAxesSubsets(1), 2);
  EXPECT_EQ(g.MultiAxesSubsets(2), 0);
  EXPECT_EQ(g.ManualScaleControlX(), kScaleBothFixed);
  EXPECT_EQ(g.ManualMinX(), 1.5);
  EXPECT_EQ(g.ManualMaxX(), 9.5);
  EXPECT_TRUE(g.Zoomed());
  EXPECT_EQ(g.VerticalLine(1), 4.25);
  EXPECT_EQ(g.VerticalLineCount(), 2);

  Pepco pie;
  pie.SetPointLabel(2, "IP");
  pie.SetPointColor(2, QColor(1, 2, 3));
  pie.SetPieShown(3);
  EXPECT_EQ(pie.PointLabel(2), "IP");
  EXPECT_EQ(pie.PointColor(2), QColor(1, 2, 3));
  EXPECT_EQ(pie.PieShown(), 3);
}

TEST_F(GraphTest, AxisSettingsGoToTheWorkingAxis) {
  Pesgo g;
  // Each axis gets values derived from its index, so a setting landing on the wrong axis shows up
  // on read-back.
  for (int axis = 0; axis < kMaxAxes; ++axis) {
    g.SetWorkingAxis(axis);
    g.SetYAxisLabel(QString("axis %1").arg(axis));
    g.SetPlottingMethod(axis + 1);
    g.SetScaleForYData(3 * axis);
    g.SetManualScaleControlY(axis % 4);
    g.SetManualMinY(-axis);
    g.SetManualMaxY(10 * axis);
  }
  // Reading back in a shuffled order checks that switching the working axis switches every getter.
  for (int axis : {3, 0, 4, 1}) {
    g.SetWorkingAxis(axis);
    EXPECT_EQ(g.YAxisLabel(), QString("axis %1").arg(axis));
    EXPECT_EQ(g.PlottingMethod(), axis + 1);
    EXPECT_EQ(g.ScaleForYData(), 3 * axis);
    EXPECT_EQ(g.ManualScaleControlY(), axis % 4);
    EXPECT_EQ(g.ManualMinY(), -axis);
    EXPECT_EQ(g.ManualMaxY(), 10 * axis);
    EXPECT_EQ(g.Axis(axis).label, g.YAxisLabel());
  }
  // kMaxAxes is one past the last valid axis index.
  EXPECT_THROW(g.SetWorkingAxis(kMaxAxes), std::out_of_range);
}

TEST_F(GraphTest, TableSettingsGoToTheWorkingTable) {
  Pego g;
  g.SetWorkingTable(1);
  g.SetTARows(3);
  g.SetTAColumns(21);
  g.SetTAColumnWidth(3, 10);
  g.SetTAText(1, 3, "series");
  g.SetTAFonts(1, 3, "Arial");
  g.SetTAJustification(1, 5, 2);
  g.SetTAColor(1, 1, QColor(204, 0, 0));
  g.SetTAType(1, 1, cell::kSolidSymbol);
  g.SetTATextSize(85);
  g.SetTAAxisLocation(0);
  g.SetTABorder(3);
  g.SetTALocation(101);
  g.SetTAHeaderRows(1);
  g.SetTAHeaderColumn(false);
  g.SetShowTableAnnotation(true);

  // Table 11 is separate from table 1: it starts empty, with no columns.
  g.SetWorkingTable(11);
  g.SetTARows(1);
  g.SetTAText(0, 0, "Bytes");
  g.SetTALocation(201);
  EXPECT_EQ(g.TAText(1, 3), "");
  EXPECT_EQ(g.TAColumns(), 0);

  g.SetWorkingTable(1);
  EXPECT_EQ(g.TARows(), 3);
  EXPECT_EQ(g.TAColumns(), 21);
  EXPECT_EQ(g.TAColumnWidth(3), 10);
  // A column whose width was never set reads 0.
  EXPECT_EQ(g.TAColumnWidth(4), 0);
  EXPECT_EQ(g.TAText(1, 3), "series");
  EXPECT_EQ(g.TAFonts(1, 3), "Arial");
  EXPECT_EQ(g.TAJustification(1, 5), 2);
  EXPECT_EQ(g.TAColor(1, 1), QColor(204, 0, 0));
  EXPECT_EQ(g.TAType(1, 1), cell::kSolidSymbol);
  EXPECT_EQ(g.TATextSize(), 85);
  EXPECT_EQ(g.TABorder(), 3);
  EXPECT_EQ(g.TALocation(), 101);
  EXPECT_EQ(g.TAHeaderRows(), 1);
  EXPECT_FALSE(g.TAHeaderColumn());
  EXPECT_TRUE(g.ShowTableAnnotation());
  ASSERT_NE(g.Table(11), nullptr);
  EXPECT_EQ(g.Table(11)->location, 201);
  // A table number never touched has no table at all.
  EXPECT_EQ(g.Table(5), nullptr);
}

TEST_F(GraphTest, PaddingAndCellsOutOfRangeReadAsNull) {
  Pesgo g;
  // An empty graph, and any cell outside the current size, reads as kNullData.
  EXPECT_EQ(g.YData(0, 0), kNullData);
  g.SetSubsets(2);
  g.SetPoints(3);
  EXPECT_EQ(g.YData(1, 2), kNullData);
  EXPECT_EQ(g.XData(1, 2), kNullData);
  g.SetYData(0, 1, 5);
  g.SetYData(1, 2, 7);
  // Growing keeps the cells that still fit; the new ones are null.
  g.SetPoints(5);
  g.SetSubsets(3);
  EXPECT_EQ(g.YData(0, 1), 5);
  EXPECT_EQ(g.YData(1, 2), 7);
  EXPECT_EQ(g.YData(1, 4), kNullData);
  EXPECT_EQ(g.YData(2, 0), kNullData);
  // After growing to 5 points, point index 5 lies out of range, as does subset -1; both read null.
  EXPECT_EQ(g.YData(0, 5), kNullData);
  EXPECT_EQ(g.YData(-1, 0), kNullData);
  // Shrinking keeps the rest.
  g.SetPoints(2);
  EXPECT_EQ(g.YData(0, 1), 5);
  EXPECT_EQ(g.YData(1, 2), kNullData);
  EXPECT_THROW(g.SetYData(0, 2, 1), std::out_of_range);
  // A failing resize throws length_error and leaves the subset count at 3.
  EXPECT_THROW(g.SetSubsets(1 << 28), std::length_error);
  EXPECT_EQ(g.Subsets(), 3);
}

TEST_F(GraphTest, ResetRestoresDefaultsButKeepsThePublishedPicture) {
  Pesgo g;
  graph_samples::BuildTrend(g);
  // The snapshot published by BuildTrend's Apply, kept so it can be compared after Reset.
  const GraphSnapshot before = g.Snapshot();
  g.Action(kActionReset);
  EXPECT_EQ(g.MainTitle(), "");
  EXPECT_EQ(g.Subsets(), 0);
  EXPECT_EQ(g.MultiAxesSubsets(0), 0);
  EXPECT_EQ(g.Table(0), nullptr);
  EXPECT_EQ(g.WorkingAxis(), 0);
  EXPECT_EQ(g.NullDataValue(), kNullData);
  EXPECT_EQ(g.VerticalLineCount(), 0);
  EXPECT_EQ(g.ControlType(), "Pesgo");
  // Reset clears the editing state but publishes nothing: the snapshot still compares equal and
  // keeps the old title.
  EXPECT_EQ(g.Snapshot(), before);
  EXPECT_EQ(g.Snapshot()->mainTitle, "WAN Vitals");
}

TEST_F(GraphTest, ControlTypeAndFontPropertiesForTheLocaleCode) {
  Pesgo trend;
  Pego summary;
  Pepco pie;
  // The kind is readable through the Qt property system under "controlType".
  EXPECT_EQ(trend.property("controlType").toString(), "Pesgo");
  EXPECT_EQ(summary.property("controlType").toString(), "Pego");
  EXPECT_EQ(pie.property("controlType").toString(), "Pepco");
  // Set by name, as the locale code sets them.
  for (const char* name : {"LabelFont", "MainTitleFont", "SubTitleFont"}) {
    EXPECT_TRUE(pie.setProperty(name, QString("MS Gothic"))) << name;
  }
  // Set by name and read back like the font names.
  EXPECT_TRUE(pie.setProperty("CharacterSet", 128));
  EXPECT_EQ(pie.MainTitleFont(), "MS Gothic");
  EXPECT_EQ(pie.LabelFont(), "MS Gothic");
  EXPECT_EQ(pie.SubTitleFont(), "MS Gothic");
  EXPECT_EQ(pie.CharacterSet(), 128);
  // The painter draws the texts in those fonts.
  pie.Action(kActionApply);
  EXPECT_EQ(pie.Snapshot()->mainTitleFont, "MS Gothic");
}

TEST_F(GraphTest, SnapshotIsFrozenUntilTheNextApply) {
  Pesgo g;
  graph_samples::BuildTrend(g);
  const GraphSnapshot shown = g.Snapshot();
  // The picture of the published snapshot, taken before any of the edits below.
  const QImage before = RenderImage(*shown, {640, 400});

  QSignalSpy published(&g, &Graph::published);
  g.SetMainTitle("half built");
  g.SetSubsets(1);
  g.SetYData(0, 0, 1e9);
  g.SetWorkingAxis(0);
  g.SetYAxisLabel("changed");
  // Edits without Apply leave the snapshot, its picture and the published count as they were.
  EXPECT_EQ(g.Snapshot(), shown);
  EXPECT_EQ(shown->mainTitle, "WAN Vitals");
  EXPECT_EQ(shown->subsets, 5);
  EXPECT_EQ(RenderImage(*g.Snapshot(), {640, 400}), before);
  EXPECT_EQ(published.count(), 0);

  g.Action(kActionApply);
  EXPECT_EQ(published.count(), 1);
  EXPECT_EQ(g.Snapshot()->mainTitle, "half built");
  // A snapshot already handed out keeps its old contents after a later Apply.
  EXPECT_EQ(shown->mainTitle, "WAN Vitals");  // the old snapshot stays as it was
  EXPECT_NE(RenderImage(*g.Snapshot(), {640, 400}), before);
}

// ---------------------------------------------------------------- painter

TEST_F(GraphTest, SampleChartsDrawAxesSeriesAndTables) {
  Pesgo trend;
  graph_samples::BuildTrend(trend);
  Pego summary;
  graph_samples::BuildSummary(summary);
  Pepco pie;
  graph_samples::BuildPie(pie);
  Pesgo align;
  graph_samples::BuildTimeAlign(align);
  MaybeWrite(*trend.Snapshot(), {1200, 800}, "trend");
  MaybeWrite(*summary.Snapshot(), {1000, 700}, "summary");
  MaybeWrite(*pie.Snapshot(), {900, 500}, "pie");
  MaybeWrite(*align.Snapshot(), {900, 300}, "timealign");
  Pesgo dense;
  // The same graph is rebuilt with 200000 points as areas, then with 60 points as a fitted curve;
  // BuildTrend resets it each time.
  graph_samples::BuildTrend(dense, method::kArea, 200000);
  MaybeWrite(*dense.Snapshot(), {1600, 900}, "trend_dense_area");
  graph_samples::BuildTrend(dense, method::kPointsBestFitCurve, 60);
  MaybeWrite(*dense.Snapshot(), {800, 600}, "trend_points_fit");
  for (const Graph* g : {static_cast<const Graph*>(&trend), static_cast<const Graph*>(&summary),
                         static_cast<const Graph*>(&pie), static_cast<const Graph*>(&align)}) {
    const QImage image = RenderImage(*g->Snapshot(), {800, 500});
    // Each kind of chart must lay down more than 2000 ink pixels at 800 by 500.
    EXPECT_GT(InkPixels(image, image.rect()), 2000) << g->ControlType().toStdString();
  }

  // The trend's three stacked axes share the X axis, one panel each.
  QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  const GraphLayout layout = PaintGraph(painter, QRectF(0, 0, 1200, 800), *trend.Snapshot());
  painter.end();
  ASSERT_EQ(layout.panels.size(), 3u);
  // Panels run top to bottom: panel 0 ends above panel 1's top.
  EXPECT_LT(layout.panels[0].rect.bottom(), layout.panels[1].rect.top());
  EXPECT_EQ(layout.panels[0].rect.left(), layout.panels[2].rect.left());
  EXPECT_EQ(layout.panels[0].yMin, 0);  // minimum fixed at 0
  EXPECT_DOUBLE_EQ(layout.xMin, graph_samples::kStartDate);
  // The tables lie below the plot.
  const QRect below(0, static_cast<int>(layout.plotRect.bottom()) + 40, 1200,
                    800 - static_cast<int>(layout.plotRect.bottom()) - 41);
  // More than 20 pixels near (204, 0, 0), the colour BuildTrend gives series 0, must appear in the
  // tables' region.
  EXPECT_GT(PixelsOfColor(image, below, qRgb(204, 0, 0)), 20);  // the first series' colour cell
}

// The time-alignment bars of logfiles recorded years apart: every bar, two
// hours long on an axis of some twenty years, is still seen in its colour,
// the first and the last as whole as the one between, at the axis's ends.
TEST_F(GraphTest, RibbonBarsHoursLongShowOnAnAxisOfYears) {
  Pesgo g;
  g.SetDateTimeMode(true);
  g.SetPlottingMethod(method::kRibbon);
  g.SetShowLegend(false);
  g.SetSubsets(3);
  g.SetPoints(2);
  const QRgb colours[] = {qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 160, 0)};
  // Starts 0, 4000 and 8000 days apart, each bar 2/24 day long: on an axis of about 8000 days and
  // some 800 pixels, a bar's true width is far below one pixel. So the test needs the painter to
  // give each bar at least 12 pixels of its colour.
  const double startDays[] = {0, 4000, 8000};
  for (int k = 0; k < 3; ++k) {
    g.SetXData(k, 0, graph_samples::kStartDate + startDays[k]);
    g.SetXData(k, 1, graph_samples::kStartDate + startDays[k] + 2.0 / 24);
    // Each subset is level, at Y 3, 2 and 1.
    g.SetYData(k, 0, 3 - k);
    g.SetYData(k, 1, 3 - k);
    g.SetSubsetColors(k, QColor(colours[k]));
  }
  g.Action(kActionApply);
  const QImage image = RenderImage(*g.Snapshot(), {800, 500});
  for (int k = 0; k < 3; ++k) EXPECT_GE(PixelsOfColor(image, image.rect(), colours[k]), 12) << k;
}

TEST_F(GraphTest, EveryPlottingMethodDrawsSparseAndDenseSeries) {
  const int methods[] = {method::kLine, method::kPoint, method::kStick, method::kPointsBestFitLine,
                         method::kPointsBestFitCurve, method::kPointsSpline, method::kSpline, method::kPointsLine,
                         method::kArea, method::kBar, method::kStep, method::kRibbon, 77};
  for (int m : methods) {
    // A sparse and a dense series for every method in the list.
    for (int points : {40, 20000}) {
      Pesgo g;
      graph_samples::BuildTrend(g, m, points);
      const QImage image = RenderImage(*g.Snapshot(), {640, 480});
      // The ink of the series: the same chart without its data has less.
      g.SetSubsets(0);
      g.Action(kActionApply);
      const QImage bare = RenderImage(*g.Snapshot(), {640, 480});
      EXPECT_GT(InkPixels(image, image.rect()), InkPixels(bare, bare.rect()) + 200) << m << " " << points;
    }
  }
}

// Passes as long as nothing crashes or throws; no picture is checked.
TEST_F(GraphTest, OddSettingsAndDevicesDrawWithoutHarm) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (GraphKind kind : {GraphKind::Pesgo, GraphKind::Pego, GraphKind::Pepco}) {
    Graph g(kind);
    // An empty graph is applied and rendered before any data is set.
    g.Action(kActionApply);  // nothing at all
    RenderImage(*g.Snapshot(), {300, 200});
    g.SetSubsets(3);
    g.SetPoints(4);
    g.SetYData(0, 0, inf);
    g.SetYData(0, 1, nan);
    g.SetYData(1, 2, -5);
    g.SetYData(2, 3, 1e300);
    g.SetXData(1, 2, 3);
    g.SetXData(2, 3, 3);  // one X for all: a range of width 0
    // Axis 0 is given more subsets than the three the graph has.
    g.SetMultiAxesSubsets(0, 7);  // more than there are
    g.SetPieShown(9);
    g.SetWorkingAxis(0);
    g.SetManualScaleControlY(kScaleBothFixed);  // minimum = maximum
    g.SetWorkingTable(0);
    // Table dimensions and a column width of 2^20 and 2^30 test the limits.
    g.SetTARows(1 << 20);
    g.SetTAColumns(1 << 30);
    g.SetTAText(0, 0, "x");
    g.SetTAColumnWidth(0, 1 << 30);
    g.SetShowTableAnnotation(true);
    g.SetTALocation(100);
    g.SetVerticalLine(3, nan);
    g.Action(kActionApply);
    for (QSize size : {QSize(1, 1), QSize(40, 30), QSize(640, 480)}) RenderImage(*g.Snapshot(), size);
    // A painter turned and scaled, as a printer page may be.
    QImage page(500, 500, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&page);
    painter.translate(250, 0);
    painter.rotate(30);
    painter.scale(0.5, 0.5);
    RenderOnto(painter, QRectF(0, 0, 600, 400), *g.Snapshot());
  }
}

// One red line series; returns the image and its layout.
std::pair<QImage, GraphLayout> DrawLine(const std::vector<double>& ys, bool decimate, QSize size = {800, 400}) {
  Pesgo g;
  g.SetSubsets(1);
  g.SetPoints(static_cast<int>(ys.size()));
  std::vector<double> xs(ys.size());
  // X is the index, so XToPixel(i) maps data index i to a pixel column.
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<double>(i);
  g.SetXData(0, xs);
  g.SetYData(0, ys);
  g.SetSubsetColors(0, QColor(255, 0, 0));
  g.SetShowLegend(false);
  g.Action(kActionApply);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintOptions options;
  // The only difference between two calls with the same data is whether decimation is on, so their
  // images can be compared directly.
  options.decimate = decimate;
  const GraphLayout layout = PaintGraph(painter, QRectF(QPointF(0, 0), QSizeF(size)), *g.Snapshot(), options);
  painter.end();
  return {image, layout};
}

// Pixels of exactly a colour, give or take a little antialiasing.
int PixelsOfExactly(const QImage& image, QRgb color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      // A far tighter tolerance than PixelsOfColor's 150: only pixels almost exactly the colour
      // count.
      if (std::abs(qRed(p) - qRed(color)) + std::abs(qGreen(p) - qGreen(color)) + std::abs(qBlue(p) - qBlue(color)) < 24) {
        ++count;
      }
    }
  }
  return count;
}

// Twelve area series over one another: where all the fills overlap, every
// series still shows its line in its own colour.
TEST_F(GraphTest, OverlappingAreaSeriesEachKeepTheirLine) {
  for (const int points : {60, 5000}) {
    Pesgo g;
    g.SetPlottingMethod(method::kArea);
    g.SetDateTimeMode(true);
    const int n = 12;
    g.SetSubsets(n);
    g.SetPoints(points);
    g.SetMultiAxesSubsets(0, n);
    for (int s = 0; s < n; ++s) {
      for (int j = 0; j < points; ++j) {
        const double t = j / static_cast<double>(points);
        g.SetXData(s, j, graph_samples::kStartDate + t / 24);
        // Series s swings 3 either side of 10 + s, so neighbouring series cross and their fills
        // overlap.
        g.SetYData(s, j, 10 + s + 3 * std::sin(t * 9 + s));
      }
      // Hues 0 to 330 in steps of 30 give twelve distinct colours.
      g.SetSubsetColors(s, QColor::fromHsv(s * 30, 255, 200));
    }
    g.SetShowLegend(false);
    g.Action(kActionApply);
    const QImage image = RenderImage(*g.Snapshot(), {1000, 600});
    MaybeWrite(*g.Snapshot(), {1000, 600}, points < 100 ? "area_overlap" : "area_overlap_dense");
    for (int s = 0; s < n; ++s) {
      // Each hue needs more than 80 pixels within the tight tolerance, with sparse and dense data
      // alike.
      EXPECT_GT(PixelsOfExactly(image, QColor::fromHsv(s * 30, 255, 200).rgb()), 80) << points << " series " << s;
    }
  }
}

TEST_F(GraphTest, NullValuesLeaveAGap) {
  for (std::size_t n : {std::size_t{50}, std::size_t{100000}}) {  // sparse and dense
    std::vector<double> ys(n);
    // Values cycle from 10 to 16.
    for (std::size_t i = 0; i < n; ++i) ys[i] = 10 + static_cast<double>(i % 7);
    // Null from 2n/5 up to 3n/5: for n = 50 that is indices 20 to 29.
    for (std::size_t i = 2 * n / 5; i < 3 * n / 5; ++i) ys[i] = kNullData;
    const auto [image, layout] = DrawLine(ys, true);
    const auto red = qRgb(255, 0, 0);
    auto columns = [&](double from, double to) {
      // A rectangle spanning the plot's full height between the pixel columns of two X values.
      return QRect(static_cast<int>(layout.XToPixel(from)), static_cast<int>(layout.plotRect.top()),
                   static_cast<int>(layout.XToPixel(to) - layout.XToPixel(from)),
                   static_cast<int>(layout.plotRect.height()));
    };
    const double last = static_cast<double>(n - 1);
    // 0.43 to 0.57 of the last index lies inside the null run (0.4 to 0.6) with a margin, so the
    // line's ends next to the gap fall outside it; for n = 50 that is X 21.07 to 27.93 against
    // nulls at 20 to 29.
    EXPECT_EQ(PixelsOfColor(image, columns(last * 0.43, last * 0.57), red), 0) << n;
    EXPECT_GT(PixelsOfColor(image, columns(last * 0.1, last * 0.3), red), 50) << n;
    EXPECT_GT(PixelsOfColor(image, columns(last * 0.7, last * 0.9), red), 50) << n;
  }
}

TEST_F(GraphTest, ReducedSeriesDrawsTheSamePixelsAsTheFullSeries) {
  // A fixed seed makes the random walk the same on every run.
  std::mt19937 random(7);
  std::normal_distribution<double> step(0, 1);
  std::vector<double> ys(300000);
  double y = 0;
  for (std::size_t i = 0; i < ys.size(); ++i) {
    y += step(random);
    ys[i] = y;
  }
  for (std::size_t i = 100000; i < 100400; ++i) ys[i] = kNullData;  // a gap inside a few columns
  ys[200000] = kNullData;  // a gap inside one column
  const auto reduced = DrawLine(ys, true);
  const auto full = DrawLine(ys, false);
  // Reduced and full drawings must match pixel for pixel.
  EXPECT_EQ(reduced.first, full.first);
  // Enough ink that the equality is not just two blank images.
  EXPECT_GT(InkPixels(reduced.first, reduced.first.rect()), 5000);
}

TEST_F(GraphTest, ReductionKeepsFourPointsPerColumnAndBreaksAtGaps) {
  const double nan = std::nan("");
  std::vector<QPointF> points;
  // X from 10.00 to 10.99 stays within one column, 10 to 11; Y cycles from 50 to 59.
  for (int i = 0; i < 100; ++i) points.emplace_back(10 + i * 0.01, 50 + (i % 10));  // one column
  // A NaN point ends the first run, so the reduction returns two runs.
  points.emplace_back(nan, nan);
  points.emplace_back(12.2, 5);
  points.emplace_back(13.7, 6);
  const auto runs = ReduceToColumns(points, true);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_LE(runs[0].size(), 4u);
  // Kept points are placed at pixel centres: the first point (10, 50) comes back as (10.5, 50.5).
  EXPECT_EQ(runs[0].front(), QPointF(10.5, 50.5));  // first
  EXPECT_EQ(runs[0].back(), QPointF(10.5, 59.5));   // last (i = 99 gives 59)
  // After the break, 12.2 and 13.7 lie in different columns, so both are kept, centred at 12.5 and
  // 13.5.
  EXPECT_EQ(runs[1], (std::vector<QPointF>{{12.5, 5.5}, {13.5, 6.5}}));
}

// ---------------------------------------------------------------- interactions

struct AlignView {
  // The graph is declared before the view, so it is built first and destroyed after the view that
  // refers to it.
  Pesgo graph;
  GraphView view{graph};
  AlignView() {
    graph_samples::BuildTimeAlign(graph);
    view.resize(900, 300);
    view.show();
    // Painting fills LastLayout, which At and the tests need before they send any event.
    view.grab();  // paints, as an expose would
  }
  void Mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::LeftButton) {
    // A move reports no button as the one that changed; press and release report the left button.
    // The buttons argument is the held state.
    QMouseEvent event(type, at, view.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
  }
  // Returns the pixel of data X on subset's bar, using the same Y of 8 - subset as BuildTimeAlign;
  // it returns (0, 0) if nothing has been laid out.
  QPointF At(double x, int subset) const {
    const GraphLayout& layout = view.LastLayout();
    if (layout.panels.empty()) return {};
    const AxisPanel& panel = layout.panels.front();
    const double y = 8 - subset;
    // Linear in Y with yMin at the panel's bottom: with yMin 0, yMax 9 and subset 1 (Y 7), the
    // point lies 7/9 of the height above the bottom.
    return {layout.XToPixel(x), panel.rect.bottom() - (y - panel.yMin) / (panel.yMax - panel.yMin) * panel.rect.height()};
  }
};

TEST_F(GraphTest, TimeAlignmentLineDragThroughTheMouse) {
  AlignView a;
  QSignalSpy grabbed(&a.graph, &Graph::lineGrabbed);
  QSignalSpy moved(&a.graph, &Graph::mouseMoved);
  QSignalSpy released(&a.graph, &Graph::mouseReleased);
  QSignalSpy clicked(&a.graph, &Graph::subsetClicked);

  // Grab line 1, as the dialog would, and follow the mouse.
  const QPointF onLine(a.view.LastLayout().XToPixel(a.graph.VerticalLine(1)), a.view.LastLayout().plotRect.top() + 3);
  a.Mouse(QEvent::MouseButtonPress, onLine);
  ASSERT_EQ(grabbed.count(), 1);
  // The signal's first argument is the index of the line grabbed.
  EXPECT_EQ(grabbed.front().front().toInt(), 1);
  EXPECT_EQ(clicked.count(), 0);

  const double target = graph_samples::kStartDate + 0.05;
  const QPointF to(a.view.LastLayout().XToPixel(target), onLine.y());
  a.Mouse(QEvent::MouseMove, to);
  ASSERT_EQ(moved.count(), 1);
  // The graph keeps the move's position as a whole-pixel point.
  EXPECT_EQ(a.graph.LastMousePosition(), to.toPoint());
  const double x = a.graph.PixelToX(a.graph.LastMousePosition().x());
  // The X range shown is 0.11 day (start - 0.01 to start + 0.1), so 0.11 / 800 is about one
  // pixel's worth of days.
  EXPECT_NEAR(x, target, 0.11 / 800);  // within a pixel of the range shown
  // The test moves the line to the reported X itself and repaints, so the snapshot carries the new
  // position.
  a.graph.SetVerticalLine(1, x);
  a.graph.RepaintNow();
  EXPECT_EQ(a.graph.Snapshot()->verticalLines[1], x);
  a.Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
  EXPECT_EQ(released.count(), 1);

  // The line answers at its new place.
  a.Mouse(QEvent::MouseButtonPress, QPointF(a.view.LastLayout().XToPixel(x), onLine.y()));
  ASSERT_EQ(grabbed.count(), 2);
  EXPECT_EQ(grabbed.back().front().toInt(), 1);
}

TEST_F(GraphTest, TimeAlignmentBarClickNamesTheSubset) {
  AlignView a;
  QSignalSpy clicked(&a.graph, &Graph::subsetClicked);
  QSignalSpy grabbed(&a.graph, &Graph::lineGrabbed);
  // Bar 1 runs from start + 0.02 to start + 0.07; click it at start + 0.03.
  a.Mouse(QEvent::MouseButtonPress, a.At(graph_samples::kStartDate + 0.03, 1));
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.front().front().toInt(), 1);
  // Far from every bar and line: nothing.
  a.Mouse(QEvent::MouseButtonPress, a.At(graph_samples::kStartDate + 0.03, 6));
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(grabbed.count(), 0);
}

TEST_F(GraphTest, PieNavigationReportsThePieShown) {
  Pepco pie;
  graph_samples::BuildPie(pie);
  GraphView view(pie);
  view.resize(700, 400);
  view.show();
  view.grab();
  if (const char* dir = std::getenv("LUMIVAR_GRAPH_PNG_DIR")) view.grab().save(QString("%1/pie_view.png").arg(dir));
  QSignalSpy changed(&pie, &Graph::pieChanged);
  // Setting the pie from code emits no pieChanged; only a click does.
  pie.SetPieShown(1);  // from code: no event
  EXPECT_EQ(changed.count(), 0);

  // The centre of the next-pie arrow's rectangle, as laid out by the last paint.
  const QPointF next = view.LastLayout().pieNext.center();
  QMouseEvent press(QEvent::MouseButtonPress, next, view.mapToGlobal(next), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&view, &press);
  ASSERT_EQ(changed.count(), 1);
  // The click moves from pie 1 to pie 2 and publishes it in the snapshot.
  EXPECT_EQ(changed.front().front().toInt(), 2);
  EXPECT_EQ(pie.PieShown(), 2);
  EXPECT_EQ(pie.Snapshot()->pieShown, 2);
  // At the last pie the arrow does nothing more.
  QApplication::sendEvent(&view, &press);
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(GraphTest, ViewFollowsTheControlsVisibilityAndGeometry) {
  Pego g;
  GraphView view(g);
  view.show();
  // Geometry and visibility set on the control are passed on to its view.
  g.SetGeometry(QRect(10, 20, 300, 200));
  EXPECT_EQ(view.geometry(), QRect(10, 20, 300, 200));
  g.SetVisible(false);
  EXPECT_FALSE(view.isVisible());
  g.SetVisible(true);
  EXPECT_TRUE(view.isVisible());
}

// ---------------------------------------------------------------- export

TEST_F(GraphTest, ExportsToSvgAndPng) {
  Pesgo g;
  graph_samples::BuildTrend(g);
  testing_support::TempDir dir;
  // The file's extension is not svg; the content is still checked as SVG below.
  const QString svg = QString::fromStdString((dir / "1wmf.tmp").string());
  ASSERT_EQ(SaveSvg(*g.Snapshot(), QSizeF(540, 261), svg), platform::WriteResult::Written);
  QFile file(svg);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.contains("<svg"));
  EXPECT_TRUE(bytes.contains("WAN Vitals"));

  const QString png = QString::fromStdString((dir / "chart.png").string());
  ASSERT_EQ(SavePng(*g.Snapshot(), QSize(640, 480), png), platform::WriteResult::Written);
  const QImage image(png);
  EXPECT_EQ(image.size(), QSize(640, 480));

  // Onto a rectangle of a larger page.
  QImage page(1000, 1000, QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::white);
  QPainter painter(&page);
  RenderOnto(painter, QRectF(100, 500, 800, 400), *g.Snapshot());
  painter.end();
  // Nothing is drawn above row 480, clear of the target rectangle that starts at row 500; inside
  // it there must be plenty of ink.
  EXPECT_EQ(InkPixels(page, QRect(0, 0, 1000, 480)), 0);
  EXPECT_GT(InkPixels(page, QRect(100, 500, 800, 400)), 2000);
}

// The texts of an SVG picture: the document's title and description, and
// the text of every drawn text element. Empty when it is not well-formed XML.
struct SvgTexts {
  bool wellFormed = false;
  QString title;
  QString description;
  std::vector<QString> drawn;
  // Exact match against one whole drawn text.
  bool Drew(const QString& text) const { return std::find(drawn.begin(), drawn.end(), text) != drawn.end(); }
};

SvgTexts ReadSvgTexts(const QByteArray& svg) {
  SvgTexts texts;
  QXmlStreamReader xml(svg);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto name = xml.name();
    if (name == u"title" || name == u"desc" || name == u"text") {
      // IncludeChildElements joins the text of nested elements, so a text split over child
      // elements reads back as one string.
      const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      if (name == u"title") texts.title = text;
      if (name == u"desc") texts.description = text;
      if (name == u"text") texts.drawn.push_back(text);
    }
  }
  // The loop also stops at an error, since atEnd is then true; hasError tells the two apart.
  texts.wellFormed = !xml.hasError();
  // On malformed XML the drawn texts are dropped, so every Drew check fails; title and description
  // may keep what was read.
  if (!texts.wellFormed) texts.drawn.clear();
  return texts;
}

// Texts from a logfile (stream names such as "A <> B") reach the picture as
// they are, wherever they are drawn: titles, axis titles, legends, table
// cells, slice labels; the picture stays well-formed and loads.
TEST_F(GraphTest, TextsWithMarkupCharactersReachTheSvgAsTheyAre) {
  // Holds every character with a meaning in XML markup: <, >, & and a double quote.
  const QString hostile = QStringLiteral("a <> b & \"c\"");
  const QString stream = QStringLiteral("10.0.0.1:5004 <> 10.0.0.2:5006");
  const QSizeF size(1080, 522);

  Pesgo trend;
  graph_samples::BuildTrend(trend);
  trend.SetMainTitle(hostile);
  trend.SetSubTitle(QStringLiteral("Log <Interval> & more"));
  trend.SetMultiSubTitles(0, QStringLiteral("</text><text>"));
  trend.SetWorkingAxis(1);
  trend.SetYAxisLabel(QStringLiteral("Loss < 1%"));
  trend.SetWorkingAxis(0);
  trend.SetXAxisLabel(QStringLiteral("Time & date"));
  trend.SetWorkingTable(0);
  // Cell (1, 3) of table 0 is the first series' label cell, and cell (0, 0) of table 10 is the
  // caption, as AddLegendTables lays them out.
  trend.SetTAText(1, 3, stream);
  trend.SetWorkingTable(10);
  trend.SetTAText(0, 0, QStringLiteral("Bytes & <more>"));
  trend.Action(kActionApply);
  for (const QString& title : {QString(), QStringLiteral("Chart 1: ") + stream}) {
    const QByteArray svg = RenderSvg(*trend.Snapshot(), size, title);
    const SvgTexts texts = ReadSvgTexts(svg);
    ASSERT_TRUE(texts.wellFormed) << svg.left(400).constData();
    EXPECT_EQ(texts.title, title.isEmpty() ? hostile : title);
    for (const QString& drawn : {hostile, QStringLiteral("Log <Interval> & more"), QStringLiteral("</text><text>"),
                                 QStringLiteral("Loss < 1%"), QStringLiteral("Time & date"), stream,
                                 QStringLiteral("Bytes & <more>")}) {
      EXPECT_TRUE(texts.Drew(drawn)) << drawn.toStdString();
    }
    EXPECT_TRUE(QSvgRenderer(svg).isValid());
  }

  // Bars with the legend of their subsets, and a pie with its slices' legend.
  Pego bars;
  graph_samples::BuildSummary(bars);
  // Removes all six tables BuildSummary added: the statistics tables 0 to 2 and their captions 10
  // to 12.
  for (int t : {0, 1, 2, 10, 11, 12}) {
    bars.SetWorkingTable(t);
    bars.ClearWorkingTable();
  }
  bars.SetSubsetLabel(0, stream);
  bars.Action(kActionApply);
  Pepco pie;
  graph_samples::BuildPie(pie);
  pie.SetPointLabel(0, stream);
  pie.Action(kActionApply);
  for (const Graph* g : {static_cast<const Graph*>(&bars), static_cast<const Graph*>(&pie)}) {
    const QByteArray svg = RenderSvg(*g->Snapshot(), size);
    const SvgTexts texts = ReadSvgTexts(svg);
    ASSERT_TRUE(texts.wellFormed) << g->ControlType().toStdString();
    // Prefix match, since the drawn legend or slice text may carry more after the name.
    EXPECT_TRUE(std::any_of(texts.drawn.begin(), texts.drawn.end(), [&](const QString& t) { return t.startsWith(stream); }))
        << g->ControlType().toStdString();
  }

  // Characters XML cannot carry at all, and a font name with quotes, still
  // give a picture that loads.
  trend.SetMainTitle(QStringLiteral("a\x01b\x1f") + QChar(0xd800));
  // A font name with a quote that would end an attribute value if copied in raw.
  trend.SetLabelFont(QStringLiteral("Arial\" onload=\"x<"));
  trend.SetWorkingTable(0);
  trend.SetTAText(1, 3, QStringLiteral("\x02\x03"));
  trend.Action(kActionApply);
  const QByteArray svg = RenderSvg(*trend.Snapshot(), size);
  EXPECT_TRUE(ReadSvgTexts(svg).wellFormed);
  EXPECT_TRUE(QSvgRenderer(svg).isValid());
  EXPECT_FALSE(svg.contains("onload=\""));  // no attribute of its own
}

// The drawn texts of an SVG picture with where they stand (baseline) and their size.
struct SvgText {
  QString text;
  double x = 0, y = 0, size = 0;
};

std::vector<SvgText> ReadSvgTextItems(const QByteArray& svg) {
  std::vector<SvgText> items;
  QXmlStreamReader xml(svg);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"text") continue;
    const auto attributes = xml.attributes();
    SvgText item;
    item.x = attributes.value(QStringLiteral("x")).toDouble();
    item.y = attributes.value(QStringLiteral("y")).toDouble();
    item.size = attributes.value(QStringLiteral("font-size")).toDouble();
    item.text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    items.push_back(item);
  }
  return items;
}

// Stacked panels short enough that their axis titles cannot run up their
// side: the titles stand whole above the panels, and the tick labels at the
// meeting edges of two panels keep apart.
TEST_F(GraphTest, StackedPanelsKeepTitlesWholeAndTickLabelsApart) {
  Pesgo trend;
  graph_samples::BuildTrend(trend);
  const QString titles[] = {"Frames per second", "Bytes per Frame", "Utilization %"};
  for (int a = 0; a < 3; ++a) {
    trend.SetWorkingAxis(a);
    trend.SetYAxisLabel(titles[a]);
    // A Y-data scale of 0 on every axis, with the new titles in place of the sample's units.
    trend.SetScaleForYData(0);
  }
  trend.Action(kActionApply);
  // Only 300 high, so each of the three stacked panels is short.
  const QByteArray svg = RenderSvg(*trend.Snapshot(), QSizeF(540, 300));
  const std::vector<SvgText> texts = ReadSvgTextItems(svg);
  for (const QString& title : titles) {
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const SvgText& t) { return t.text == title; }))
        << title.toStdString();
  }
  // Tick labels: the numbers left of the plot, from top to bottom.
  QImage image(540, 300, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  const GraphLayout layout = PaintGraph(painter, QRectF(0, 0, 540, 300), *trend.Snapshot());
  painter.end();
  std::vector<SvgText> ticks;
  for (const SvgText& t : texts) {
    bool number = false;
    // Commas are removed from a copy, so a grouped value such as "1,000" counts as a number.
    QString(t.text).remove(',').toDouble(&number);
    // Tick labels lie left of the plot with their baseline no lower than one font size below its
    // bottom.
    if (number && t.x < layout.plotRect.left() && t.y <= layout.plotRect.bottom() + t.size) ticks.push_back(t);
  }
  // Sorted by baseline, top to bottom, so neighbouring entries are the labels that could collide.
  std::sort(ticks.begin(), ticks.end(), [](const SvgText& a, const SvgText& b) { return a.y < b.y; });
  ASSERT_GE(ticks.size(), 6u);
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    // Consecutive baselines must lie at least 1.1 font sizes apart: at size 8, 8.8 units.
    EXPECT_GE(ticks[i].y - ticks[i - 1].y, ticks[i].size * 1.1)
        << ticks[i - 1].text.toStdString() << " over " << ticks[i].text.toStdString();
  }
}

// A summary: each panel spreads its own bars over its width and names each
// bar under it.
TEST_F(GraphTest, SummaryBarsFillTheirOwnPanelAndAreNamed) {
  Pego bars;
  graph_samples::BuildSummary(bars);  // axes of 3, 1 and 1 bars
  for (int t : {0, 1, 2, 10, 11, 12}) {
    bars.SetWorkingTable(t);
    bars.ClearWorkingTable();
  }
  bars.SetShowLegend(false);
  bars.Action(kActionApply);
  QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  const GraphLayout layout = PaintGraph(painter, QRectF(0, 0, 1000, 700), *bars.Snapshot());
  painter.end();
  ASSERT_EQ(layout.panels.size(), 3u);
  // The bars met going across each panel at half its height, and where.
  const std::vector<std::vector<int>> expected = {{0, 1, 2}, {3}, {4}};
  for (std::size_t a = 0; a < 3; ++a) {
    const QRectF& panel = layout.panels[a].rect;
    std::vector<int> met;
    double first = 0, last = 0;
    // Probes every pixel column along the panel's middle row.
    for (double x = panel.left(); x < panel.right(); x += 1) {
      const int s = HitSubset(*bars.Snapshot(), layout, QPointF(x, panel.center().y()), 2);
      if (s < 0) continue;
      if (met.empty()) first = x;
      last = x;
      // A subset is recorded only when it differs from the last one met, so a bar many pixels wide
      // counts once.
      if (met.empty() || met.back() != s) met.push_back(s);
    }
    EXPECT_EQ(met, expected[a]) << "axis " << a;
    // The bars of a panel stand in its middle.
    EXPECT_NEAR((first + last) / 2, panel.center().x(), panel.width() * 0.02) << "axis " << a;
  }
  const SvgTexts texts = ReadSvgTexts(RenderSvg(*bars.Snapshot(), QSizeF(1000, 700)));
  for (int s = 0; s < 5; ++s) {
    const QString name = graph_samples::TrendLabels()[static_cast<std::size_t>(s)];
    EXPECT_TRUE(texts.Drew(name)) << name.toStdString();
  }
}

}  // namespace

namespace {

// The row of the first pixel of `colour` in column x, or -1.
int FirstRowOf(const QImage& image, int x, QColor colour) {
  for (int y = 0; y < image.height(); ++y) {
    // Exact colour match, so antialiased edge pixels are not counted.
    if (image.pixelColor(x, y) == colour) return y;
  }
  return -1;
}

}  // namespace

// A view inside a window draws its series where it draws its axes: painted
// with its window (as on screen), the series sit exactly where they sit when
// the view is painted alone.
TEST(GraphViewPlacementTest, SeriesOfAViewInsideAWindowStayOnItsAxes) {
  using namespace platform::graph;
  // This test has no fixture, so it creates the application itself.
  testing_support::App();
  Pesgo graph;
  graph.SetSubsets(1);
  graph.SetPoints(2);
  graph.SetWorkingAxis(0);
  graph.SetPlottingMethod(method::kRibbon);
  // One level ribbon bar from X 1 to 2 at Y 8, on a Y axis fixed at 0 to 9.
  graph.SetXData(0, 0, 1);
  graph.SetXData(0, 1, 2);
  graph.SetYData(0, 0, 8);
  graph.SetYData(0, 1, 8);
  graph.SetSubsetColors(0, Qt::blue);
  graph.SetManualScaleControlY(kScaleBothFixed);
  graph.SetManualMinY(0);
  graph.SetManualMaxY(9);
  graph.SetShowLegend(false);
  graph.Action(kActionApply);
  QWidget window;
  window.resize(700, 560);
  GraphView view(graph, &window);
  // The view sits 20 right and 170 down inside its window.
  view.setGeometry(20, 170, 600, 300);
  window.show();
  // Lets the window and its child view be shown and laid out before grabbing.
  QApplication::processEvents();
  const int alone = FirstRowOf(view.grab().toImage(), 300, Qt::blue);
  // Column 320 of the window is column 300 of the view, given its 20-pixel offset.
  const int inWindow = FirstRowOf(window.grab().toImage(), 320, Qt::blue);
  ASSERT_GE(alone, 0);
  // Painted with its window, the bar's first blue row must be exactly 170 rows lower, the view's
  // offset.
  EXPECT_EQ(inWindow, alone + 170);
}
