// Redrawing a trend graph into a 1600 x 900 image: one series of 1 000 000
// points, and 20 series of 50 000 points, each on the line and on the area
// plotting method (the built-in chart style's). The target is 30 ms or less
// per redraw.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/graph.h"
#include "platform/graph_painter.h"

namespace {

using namespace platform::graph;

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "render_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

// A trend of `series` subsets of `points` samples a second apart, with a
// gap now and then, on up to five stacked axes.
std::unique_ptr<Pesgo> MakeTrend(int series, int points, int method) {
  auto graph = std::make_unique<Pesgo>();
  Graph& g = *graph;
  g.SetDateTimeMode(true);
  g.SetMainTitle("Render benchmark");
  g.SetSubTitle("Log Interval = 1 Seconds");
  g.SetSubsets(series);
  g.SetPoints(points);
  const int axes = std::min(series, 5);
  for (int a = 0; a < axes; ++a) {
    g.SetMultiAxesSubsets(a, series / axes + (a < series % axes ? 1 : 0));
    g.SetWorkingAxis(a);
    g.SetYAxisLabel(QStringLiteral("Axis %1").arg(a + 1));
    g.SetPlottingMethod(method);
  }
  g.SetWorkingAxis(0);
  std::mt19937 random(1);
  std::normal_distribution<double> step(0, 1);
  std::vector<double> xs(static_cast<std::size_t>(points));
  std::vector<double> ys(static_cast<std::size_t>(points));
  for (int s = 0; s < series; ++s) {
    double y = 1000;
    for (int j = 0; j < points; ++j) {
      y = std::max(0.0, y + step(random) * 10);
      xs[static_cast<std::size_t>(j)] = 46027.0 + j / 86400.0;
      ys[static_cast<std::size_t>(j)] = (j % 100000) < 50 ? kNullData : y;
    }
    g.SetXData(s, xs);
    g.SetYData(s, ys);
    g.SetSubsetLabel(s, QStringLiteral("Series %1").arg(s + 1));
  }
  g.Action(kActionApply);
  return graph;
}

void Redraw(benchmark::State& state, int series, int points, int method) {
  App();
  const auto graph = MakeTrend(series, points, method);
  const GraphSnapshot shown = graph->Snapshot();
  QImage image(1600, 900, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    PaintGraph(painter, QRectF(0, 0, 1600, 900), *shown);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations() * series * points);
}

void BM_TrendOneMillionLine(benchmark::State& state) { Redraw(state, 1, 1'000'000, method::kLine); }
void BM_TrendOneMillionArea(benchmark::State& state) { Redraw(state, 1, 1'000'000, method::kArea); }
void BM_TrendTwentyByFiftyThousandLine(benchmark::State& state) { Redraw(state, 20, 50'000, method::kLine); }
void BM_TrendTwentyByFiftyThousandArea(benchmark::State& state) { Redraw(state, 20, 50'000, method::kArea); }

BENCHMARK(BM_TrendOneMillionLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendOneMillionArea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendTwentyByFiftyThousandLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrendTwentyByFiftyThousandArea)->Unit(benchmark::kMillisecond);

}  // namespace
