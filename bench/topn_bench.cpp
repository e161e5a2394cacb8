// One Top-N step in the interactive report window: a protocols page shared
// by 8 interfaces, 1024 protocols each, 10 000 samples; N = 10 and "next":
// the ten checked streams are unchecked and the next ten checked, every
// series of the 8 interfaces looked up and loaded, the chart drawn once.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "charting/time_align.h"
#include "core/report_model.h"
#include "core/text_lookup.h"
#include "ireport/model_build.h"
#include "ireport/window/frm_ireport.h"
#include "settings/settings_globals.h"

namespace {

// The benchmark shape: eight logfile entries, each holding a copy of one measurement with 1024
// streams of 10 000 samples.
constexpr int kInterfaces = 8;
constexpr int kStreams = 1024;
constexpr int kSamples = 10000;

// Builds one protocols measurement with one group, one statistic and one direction. Stream totals
// fall from kStreams-1 for stream 1 to 0 for stream kStreams, so the lower stream numbers rank
// first.
core::Measurement Protocols() {
  core::Measurement m;
  m.Category = core::kCategoryProtocols;
  m.SubKind = 1;
  core::MeasurementGroup g;
  g.GroupId = 1;
  g.NameId = 9101;
  g.DirectionCount = 1;
  g.SetStatCount(1);
  g.Define(1, 1, 9201);
  m.Groups = {g};
  m.GroupCount = 1;
  m.MaxStatCount = 1;
  m.MaxDirectionCount = 1;
  for (int s = 1; s <= kStreams; ++s) {
    core::StreamEntry e;
    e.Keys[0] = s;
    e.Label = QStringLiteral("Protocol %1").arg(s);
    m.Streams.push_back(e);
    m.StreamTotals.push_back(kStreams - s);
  }
  m.StreamCount = kStreams;
  m.SampleCount = kSamples;
  m.ValueSize = 4;
  core::AllocateCube(m);
  // Sample times are 1-based, one per minute from a fixed start: sample n begins n*60 seconds
  // after it.
  for (int n = 1; n <= kSamples; ++n) m.SampleTimes[static_cast<std::size_t>(n)] = {1772438400 + n * 60, 0, 60};
  for (int s = 1; s <= kStreams; ++s) {
    auto series = m.SingleValues.Series(1, 1, s, 1);
    // Each series is filled from index 1, and every stream gets its own values. For example,
    // stream 1 at sample 1 holds (31+1)%997 = 32.
    for (std::size_t n = 1; n < series.size(); ++n) series[n] = static_cast<float>((s * 31 + static_cast<int>(n)) % 997);
  }
  return m;
}

void BM_TopNStep(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "topn_bench";
  static char* argv[] = {name, nullptr};
  // Static, because Qt allows one application object per process and the function may run more
  // than once.
  static QApplication app(argc, argv);
  gLCID = 1033;
  BindStringLibraries();
  gPlotBy = 1;
  gLogFiles.clear();
  const core::Measurement m = Protocols();
  for (int i = 0; i < kInterfaces; ++i) {
    core::LogFileEntry e;
    e.InterfaceType = 11;
    e.DirectionCount = 1;
    e.DirectionLabel1 = 5000;
    e.FirstSecond = 1772438400;
    e.LastSecond = 1772438400 + kSamples * 60;
    // Every interface gets its own copy of the same measurement, so all eight are identical.
    e.Measurements = {m};
    gLogFiles.push_back(std::move(e));
  }
  BuildIReportModel();
  charting::CommitTimeAlignmentUnseen();
  ireport::FrmIReport window;
  window.resize(1280, 860);
  window.PressStat(1, true);
  window.SetTopN(10);
  // The first step runs outside the timed loop, so that each timed step starts from ten streams
  // that are already checked.
  window.StepTopN(0);
  for (auto _ : state) window.StepTopN(2);
  // The counters are read once after the loop, from page 1: the series of its first chart, its
  // checked streams and the points of its first cached series.
  state.counters["series"] = static_cast<double>(gChartPages[0].Charts.empty() ? 0 : gChartPages[0].Charts[0].Series.size());
  state.counters["checked"] = gMeasPages[0].SelectedStreamCount;
  state.counters["points"] = static_cast<double>(gChartPages[0].Series.empty() ? 0 : gChartPages[0].Series[0].Points.size());
}
BENCHMARK(BM_TopNStep)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
