// Charts that fit what they are drawn on: at every font size the chart
// styles offer, printed and on screen, the panels keep a usable height and
// no two labels are drawn over each other; a graph whose series hold no
// value says so and makes up no axis for it.
#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "platform/graph.h"
#include "platform/graph_export.h"
#include "platform/graph_painter.h"
#include "platform/graph_samples.h"
#include "support/needed_fonts.h"
#include "support/qt_app.h"

namespace {

using namespace platform::graph;

class GraphFitTest : public testing::Test {
 protected:
  void SetUp() override { testing_support::App(); }
};

// A surface a chart is drawn on: its size in the painter's units and how
// many device pixels one unit is.
struct Surface {
  const char* name;
  QSizeF size;
  double deviceScale;
  bool printed;
};

// The printed report's chart pictures (points: standard, middle and tall
// heights, drawn at 150 dpi) and chart areas of the window (pixels).
const Surface kSurfaces[] = {
    {"printed standard", {540, 261}, 150.0 / 72, true},
    {"printed middle", {540, 391.5}, 150.0 / 72, true},
    {"printed tall", {540, 522}, 150.0 / 72, true},
    {"screen 1280x720", {1000, 330}, 1, false},
    {"screen 1600x1000", {1330, 560}, 1, false},
    {"screen narrow", {640, 300}, 1, false},
};

const int kFontSizes[] = {kFontSmall, kFontMedium, kFontLarge};

GraphLayout Paint(const GraphState& state, const Surface& surface) {
  QImage image((surface.size * surface.deviceScale).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.scale(surface.deviceScale, surface.deviceScale);
  PaintOptions options;
  if (surface.printed) options.columnUnits = 1;
  return PaintGraph(painter, QRectF(QPointF(0, 0), surface.size), state, options);
}

// The drawn texts of an SVG picture.
std::vector<QString> SvgTexts(const QByteArray& svg) {
  std::vector<QString> texts;
  QXmlStreamReader xml(svg);
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"text") {
      texts.push_back(xml.readElementText(QXmlStreamReader::IncludeChildElements));
    }
  }
  return texts;
}

int Count(const std::vector<QString>& texts, const QString& text) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

// No two boxes share more than a sliver.
void ExpectApart(const std::vector<QRectF>& boxes, const char* what) {
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const QRectF both = boxes[i].intersected(boxes[j]);
      EXPECT_TRUE(both.isEmpty() || both.width() * both.height() < 0.01)
          << what << " " << i << " and " << j << " overlap: (" << boxes[i].x() << ", " << boxes[i].y() << ") and ("
          << boxes[j].x() << ", " << boxes[j].y() << ")";
    }
  }
}

// The statistics tables as the builders lay them out for short labels: a
// table per axis of two series a row (colour, label, Low, Mean, High each
// side), under a caption line with the axis title.
void AddTablesTwoARow(Graph& g, const std::vector<int>& perAxis, const std::vector<QString>& labels) {
  int s = 0;
  for (int a = 0; a < static_cast<int>(perAxis.size()); ++a) {
    const int n = perAxis[static_cast<std::size_t>(a)];
    g.SetWorkingAxis(a);
    g.SetWorkingTable(a);
    g.SetTARows((n - 1) / 2 + 2);
    g.SetTAColumns(21);
    g.SetTAColumnWidth(0, 1);
    const char* heads[] = {"Low", "Mean", "High"};
    for (int half : {0, 10}) {
      for (int k = 0; k < 3; ++k) {
        g.SetTAText(0, 5 + half + 2 * k, heads[k]);
        g.SetTAJustification(0, 5 + half + 2 * k, 2);
      }
    }
    for (int i = 0; i < n; ++i, ++s) {
      const int r = i / 2 + 1;
      const int c = i % 2 == 0 ? 1 : 11;
      g.SetTAColor(r, c, g.SubsetColors(s));
      g.SetTAType(r, c, cell::kSolidSymbol);
      g.SetTAColumnWidth(c + 1, 1);
      g.SetTAText(r, c + 2, labels[static_cast<std::size_t>(s)]);
      g.SetTAColumnWidth(c + 3, 1);
      const QString values[] = {"495,745", "1,764,877", "3,046,809"};
      for (int k = 0; k < 3; ++k) {
        g.SetTAText(r, c + 4 + 2 * k, values[k]);
        g.SetTAJustification(r, c + 4 + 2 * k, 2);
        if (c + 5 + 2 * k < 21) g.SetTAColumnWidth(c + 5 + 2 * k, 1);
      }
      g.SetTATextSize(85);
    }
    g.SetTALocation(a + 100);
    g.SetTABorder(3);
    g.SetTAHeaderRows(1);
    g.SetShowTableAnnotation(true);
    g.SetWorkingTable(a + 10);
    g.SetTARows(1);
    g.SetTAColumns(1);
    g.SetTAText(0, 0, g.YAxisLabel());
    g.SetTATextSize(85);
    g.SetTABorder(2);
    g.SetShowTableAnnotation(true);
    g.SetTALocation(a + 200);
  }
  g.SetWorkingAxis(0);
}

// Two statistics of different units on two axes, as the trend (Pesgo) or
// the summary (Pego) builder sets them up, with the statistics tables, at
// a font-size constant.
void BuildTwoAxes(Graph& g, int fontSize) {
  const bool bars = g.Kind() == GraphKind::Pego;
  g.Action(kActionReset);
  g.SetFontSize(fontSize);
  g.SetDateTimeMode(!bars);
  g.SetNullDataValue(kNullData);
  g.SetNullDataValueX(kNullData);
  g.SetMainTitle(bars ? "Util and bits : 8-Port T1 Summary" : "Util and bits : 8-Port T1");
  g.SetSubTitle("Log Interval = 120 Seconds");
  const std::vector<QString> labels = {"Line Utilization:EQ", "Line Utilization:LN", "Bit Rate:EQ", "Bit Rate:LN"};
  const int points = bars ? 1 : 180;
  g.SetSubsets(4);
  g.SetPoints(points);
  const QString units[] = {"Utilization %", "Bits per second"};
  for (int a = 0; a < 2; ++a) {
    g.SetMultiAxesSubsets(a, 2);
    g.SetWorkingAxis(a);
    g.SetYAxisLabel(units[a]);
    g.SetPlottingMethod(bars ? method::kPoint : method::kLine);
    g.SetManualScaleControlY(kScaleMinFixed);
    g.SetManualMinY(0);
  }
  for (int s = 0; s < 4; ++s) {
    const double top = s < 2 ? 35.0 : 4.2e6;
    for (int j = 0; j < points; ++j) {
      if (!bars) g.SetXData(s, j, graph_samples::kStartDate + j * 120.0 / 86400);
      g.SetYData(s, j, bars ? top * (0.4 + 0.15 * s) : top * (0.5 + 0.4 * std::sin(j / 30.0 + s)));
    }
    g.SetSubsetLabel(s, labels[static_cast<std::size_t>(s)]);
    g.SetGraphAnnotationText(s, labels[static_cast<std::size_t>(s)]);
  }
  AddTablesTwoARow(g, {2, 2}, labels);
  g.Action(kActionApply);
}

// The chart that collapsed in print with a Large style: at every font size,
// printed and on screen, each panel keeps room for several tick labels and
// shows at least two, and no tick label or bar name runs into another.
TEST_F(GraphFitTest, TwoAxisChartsKeepUsablePanelsAndLabelsApartAtEveryFontSize) {
  for (const int fontSize : kFontSizes) {
    for (const bool bars : {false, true}) {
      Pesgo trend;
      Pego summary;
      Graph& g = bars ? static_cast<Graph&>(summary) : trend;
      BuildTwoAxes(g, fontSize);
      for (const Surface& surface : kSurfaces) {
        SCOPED_TRACE(std::string(bars ? "summary, " : "trend, ") + "font " + std::to_string(fontSize) + ", " +
                     surface.name);
        const GraphLayout layout = Paint(*g.Snapshot(), surface);
        ASSERT_FALSE(layout.noData);
        ASSERT_EQ(layout.panels.size(), 2u);
        ASSERT_GT(layout.labelLine, 0);
        for (const AxisPanel& panel : layout.panels) {
          EXPECT_GE(panel.rect.height(), 3 * layout.labelLine) << "axis " << panel.axis;
          int labels = 0;
          for (const QRectF& box : layout.tickLabels) {
            const double y = box.center().y();
            if (box.right() <= panel.rect.left() && y >= panel.rect.top() - 1 && y <= panel.rect.bottom() + 1) ++labels;
          }
          EXPECT_GE(labels, 2) << "axis " << panel.axis;
        }
        ExpectApart(layout.tickLabels, "tick labels");
        ExpectApart(layout.barNames, "bar names");
        const QRectF whole(QPointF(0, 0), surface.size);
        for (const QRectF& box : layout.tickLabels) EXPECT_TRUE(whole.contains(box));
        if (bars) {
          EXPECT_GE(layout.barNames.size(), 4u);
        }
      }
      // Too small for the panels' least height: what is drawn still keeps apart.
      for (const QSizeF size : {QSizeF(360, 150), QSizeF(300, 110), QSizeF(200, 400), QSizeF(220, 80)}) {
        SCOPED_TRACE(std::string(bars ? "summary, " : "trend, ") + "font " + std::to_string(fontSize) + ", tiny " +
                     std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const GraphLayout layout = Paint(*g.Snapshot(), {"tiny", size, 1, false});
        ExpectApart(layout.tickLabels, "tick labels");
        ExpectApart(layout.barNames, "bar names");
      }
    }
  }
}

// Sixteen bars on one axis: every bar is named, no two names touch, and a
// name shows whole where its share of the width holds it.
TEST_F(GraphFitTest, ManyBarsAreNamedAsFarAsTheirShareAllows) {
  const QStringList protocols = {"TCP", "UDP", "ESP", "GRE", "IP Type 132", "ICMP", "OSPFIGP", "IGMP"};
  std::vector<QString> labels;
  for (const QString& p : protocols) {
    labels.push_back(p + ":Hub");
    labels.push_back(p + ":Node");
  }
  for (const int fontSize : kFontSizes) {
    Pego bars;
    bars.SetFontSize(fontSize);
    bars.SetMainTitle("Line Utilization Summary");
    bars.SetSubsets(16);
    bars.SetPoints(1);
    bars.SetMultiAxesSubsets(0, 16);
    bars.SetWorkingAxis(0);
    bars.SetYAxisLabel("Utilization %");
    for (int s = 0; s < 16; ++s) {
      bars.SetYData(s, 0, 0.6 / (s + 1));
      bars.SetSubsetLabel(s, labels[static_cast<std::size_t>(s)]);
    }
    graph_samples::AddLegendTables(bars, {16}, labels);
    bars.Action(kActionApply);
    for (const Surface& surface : kSurfaces) {
      SCOPED_TRACE("font " + std::to_string(fontSize) + ", " + surface.name);
      const GraphLayout layout = Paint(*bars.Snapshot(), surface);
      ASSERT_EQ(layout.panels.size(), 1u);
      EXPECT_GE(layout.panels[0].rect.height(), 3 * layout.labelLine);
      EXPECT_GE(layout.barNames.size(), 16u);
      ExpectApart(layout.barNames, "bar names");
      ExpectApart(layout.tickLabels, "tick labels");
    }
  }
  // On the printed page every short name stands whole, in one line or
  // broken after its colon, and nothing is left of a name but an ellipsis.
  Pego bars;
  bars.SetSubsets(16);
  bars.SetPoints(1);
  bars.SetMultiAxesSubsets(0, 16);
  for (int s = 0; s < 16; ++s) {
    bars.SetYData(s, 0, 0.6 / (s + 1));
    bars.SetSubsetLabel(s, labels[static_cast<std::size_t>(s)]);
  }
  bars.Action(kActionApply);
  const std::vector<QString> drawn = SvgTexts(RenderSvg(*bars.Snapshot(), QSizeF(540, 391.5)));
  for (const QString& name : {QStringLiteral("TCP:Hub"), QStringLiteral("UDP:Node"), QStringLiteral("GRE:Hub")}) {
    const QString head = name.section(':', 0, 0) + ':';
    const bool whole = Count(drawn, name) == 1 || (Count(drawn, head) >= 1 && Count(drawn, name.section(':', 1)) >= 1);
    EXPECT_TRUE(whole) << name.toStdString();
  }
  for (const QString& text : drawn) EXPECT_NE(text.trimmed(), QStringLiteral("\u2026"));
}

// A title whose letters fall back to a font that reaches higher and lower
// (a Tibetan stack, marks above Devanagari) is drawn whole, on screen and
// printed: a stack of six letters reaches well below a letter alone, where
// a title cut to the line of its own font ends both alike; the subtitle
// stands below it.
TEST_F(GraphFitTest, ATitleInATallerFallbackFontIsDrawnWhole) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoTibetan}));
  // The rows of the title's ink on the surface, and the first row of ink
  // below it (the subtitle's).
  const auto titleRows = [](const QString& title, const Surface& surface) {
    Pesgo g;
    g.SetMainTitle(title);
    g.SetSubTitle("Log Interval = 30 Seconds");
    g.SetSubsets(1);
    g.SetPoints(2);
    for (int j = 0; j < 2; ++j) g.SetYData(0, j, j);
    g.Action(kActionApply);
    QImage image((surface.size * surface.deviceScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      painter.scale(surface.deviceScale, surface.deviceScale);
      PaintGraph(painter, QRectF(QPointF(0, 0), surface.size), *g.Snapshot(), {});
    }
    const auto inked = [&image](int y) {
      for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) < 192) return true;
      }
      return false;
    };
    int y = 0;
    while (y < image.height() && !inked(y)) ++y;
    const int top = y;
    while (y < image.height() && inked(y)) ++y;
    const int bottom = y;
    while (y < image.height() && !inked(y)) ++y;
    return std::tuple(top, bottom, y);
  };
  const QString letter = QString::fromUtf8("\u0F40");
  QString stack = letter;
  for (int i = 0; i < 5; ++i) stack += QChar(0x0F90 + i);
  for (const Surface& surface : kSurfaces) {
    SCOPED_TRACE(surface.name);
    const auto [letterTop, letterBottom, letterNext] = titleRows(letter, surface);
    const auto [stackTop, stackBottom, stackNext] = titleRows(stack, surface);
    EXPECT_GT(stackTop, 0);
    EXPECT_GT(stackBottom - stackTop, 2 * (letterBottom - letterTop)) << "the stack is cut";
    EXPECT_GT(stackNext, stackBottom) << "the title runs into the subtitle";
  }
}

// A graph whose series hold no value draws no axes, no ticks and no time
// made up for it: it says so in the words its host gave it ("No data" in
// the program's language), which a reset keeps, and it holds no value.
// Given no words, it says nothing.
TEST_F(GraphFitTest, AGraphWithoutValuesSaysSoAndMakesUpNoAxis) {
  const QString nothing = QStringLiteral("Nothing logged");
  // A trend of two series without any value (their times are there).
  Pesgo trend;
  trend.SetNoDataText(nothing);
  trend.Action(kActionReset);
  EXPECT_EQ(trend.NoDataText(), nothing);
  trend.SetDateTimeMode(true);
  trend.SetMainTitle("Peak Frame Rate");
  trend.SetSubsets(2);
  trend.SetPoints(100);
  trend.SetMultiAxesSubsets(0, 2);
  for (int s = 0; s < 2; ++s) {
    for (int j = 0; j < 100; ++j) trend.SetXData(s, j, graph_samples::kStartDate + j / 1440.0);
  }
  trend.SetWorkingAxis(0);
  trend.SetManualScaleControlY(kScaleBothFixed);
  trend.SetManualMinY(0);
  trend.SetManualMaxY(1);
  graph_samples::AddLegendTables(trend, {2}, {"Port 1:EQ", "Port 1:LN"});
  trend.Action(kActionApply);
  EXPECT_FALSE(trend.Snapshot()->HoldsValue());
  for (const Surface& surface : kSurfaces) {
    SCOPED_TRACE(surface.name);
    const GraphLayout layout = Paint(*trend.Snapshot(), surface);
    EXPECT_TRUE(layout.noData);
    EXPECT_TRUE(layout.panels.empty());
    EXPECT_TRUE(layout.tickLabels.empty());
    EXPECT_GT(layout.plotRect.height(), 0);
  }
  const std::vector<QString> said = SvgTexts(RenderSvg(*trend.Snapshot(), QSizeF(540, 261)));
  EXPECT_EQ(Count(said, nothing), 1);
  EXPECT_EQ(Count(said, "Port 1:EQ"), 1);  // the table still names the series
  trend.SetNoDataText({});
  trend.Action(kActionApply);
  EXPECT_TRUE(Paint(*trend.Snapshot(), kSurfaces[0]).noData);
  EXPECT_EQ(SvgTexts(RenderSvg(*trend.Snapshot(), QSizeF(540, 261))).size(), said.size() - 1);

  // Two axes, the second without values: that panel says so and has no
  // ticks; the time axis is the data's own.
  Pesgo mixed;
  mixed.SetNoDataText(nothing);
  BuildTwoAxes(mixed, kFontSmall);
  for (int s = 2; s < 4; ++s) {
    for (int j = 0; j < 180; ++j) mixed.SetYData(s, j, kNullData);
  }
  mixed.Action(kActionApply);
  EXPECT_TRUE(mixed.Snapshot()->HoldsValue());
  const GraphLayout layout = Paint(*mixed.Snapshot(), kSurfaces[4]);
  ASSERT_EQ(layout.panels.size(), 2u);
  EXPECT_TRUE(layout.panels[0].hasData);
  EXPECT_FALSE(layout.panels[1].hasData);
  const QRectF& empty = layout.panels[1].rect;
  for (const QRectF& box : layout.tickLabels) {
    const bool beside = box.right() <= empty.left() && box.center().y() >= empty.top() - 1 &&
                        box.center().y() <= empty.bottom() + 1;
    EXPECT_FALSE(beside);
  }
  EXPECT_DOUBLE_EQ(layout.xMin, graph_samples::kStartDate);
  EXPECT_DOUBLE_EQ(layout.xMax, graph_samples::kStartDate + 179 * 120.0 / 86400);
  EXPECT_EQ(Count(SvgTexts(RenderSvg(*mixed.Snapshot(), QSizeF(1330, 560))), nothing), 1);

  // A summary of bars without values.
  Pego summary;
  summary.SetSubsets(3);
  summary.SetPoints(1);
  summary.SetMultiAxesSubsets(0, 3);
  summary.Action(kActionApply);
  EXPECT_FALSE(summary.Snapshot()->HoldsValue());
  EXPECT_TRUE(Paint(*summary.Snapshot(), kSurfaces[0]).noData);

  // Pies: slivers alone (kept for their labels) are no pie; one slice is.
  Pepco pie;
  graph_samples::BuildPie(pie);
  EXPECT_TRUE(pie.Snapshot()->HoldsValue());
  for (int j = 0; j < 4; ++j) pie.SetYData(0, j, kPieSliver);
  pie.Action(kActionApply);
  EXPECT_FALSE(pie.Snapshot()->HoldsValue());
  EXPECT_TRUE(Paint(*pie.Snapshot(), kSurfaces[0]).noData);
  pie.SetPieShown(2);
  pie.Action(kActionApply);
  EXPECT_TRUE(pie.Snapshot()->HoldsValue());
  EXPECT_FALSE(Paint(*pie.Snapshot(), kSurfaces[0]).noData);
}

}  // namespace
