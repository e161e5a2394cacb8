// The "Line Vitals" AutoReport of two WAN samples (wan-t1-hdlc.dat and
// wan-8port-t1-frame-relay.dat, written at build time into bin/samples),
// played as `lvreport --areport` plays it: the report road, the interactive
// window offscreen, the runner, the preview's Create PDF. Reports seconds
// (wall, per run) and the PDF's bytes; target at most 1.5 MB.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

#include "core/text_lookup.h"
#include "settings/profiles_cs.h"
#include "settings/locale_fonts.h"
#include "settings/settings_globals.h"
#include "tools/lvreport/areport_road.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "areport_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

void BM_LineVitalsAutoReport(benchmark::State& state) {
  App();
  QTemporaryDir scratch;
  // Hives and data folder of its own: the run reads the default definitions only.
  qputenv("LUMIVAR_REGISTRY_DIR", QDir(scratch.path()).filePath("registry").toLocal8Bit());
  qputenv("LUMIVAR_DATA_DIR", QDir(scratch.path()).filePath("data").toLocal8Bit());
  settings::ApplyFreshSettings();
  gLCID = 1033;
  BindStringLibraries();
  settings::InstallFontSubstitutions();
  gCurrentChartStyle = settings::MakeDefaultChartStyle(-1);
  settings::BuildSeriesPalette(0);
  const QDir samples(QCoreApplication::applicationDirPath() + QStringLiteral("/samples"));
  const QStringList files = {samples.filePath(QStringLiteral("wan-t1-hdlc.dat")),
                             samples.filePath(QStringLiteral("wan-8port-t1-frame-relay.dat"))};
  for (const QString& file : files) {
    if (!QFileInfo::exists(file)) {
      state.SkipWithError("the WAN samples are missing (build lumivar_samples)");
      return;
    }
  }
  const QString pdf = QDir(scratch.path()).filePath(QStringLiteral("line-vitals.pdf"));
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (lvreport::RunAReportToPdf(QStringLiteral("Line Vitals"), pdf, files) != 0) {
      state.SkipWithError("the AutoReport wrote no PDF");
      return;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["seconds"] = seconds / static_cast<double>(state.iterations());
  state.counters["pdf_bytes"] = static_cast<double>(QFileInfo(pdf).size());
}
BENCHMARK(BM_LineVitalsAutoReport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
