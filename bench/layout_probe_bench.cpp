// What the layout check adds to Get Text from File: an ordinary preface of
// three pages loaded into a shown text box, without the check (0) and laid
// out first in a child process (1), the program's way. Target: the child
// adds at most about half a second. The child is this program, started
// again with the layout check's argument (main() below serves it).
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "peak_memory.h"
#include "platform/document/layout_probe.h"
#include "platform/document/rich_text_box.h"
#include "settings/locale_fonts.h"
#include "support/ordinary_preface.h"

namespace {

using namespace platform::doc;

QApplication& App() {
  static int argc = 1;
  static char name[] = "layout_probe_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  settings::InstallFontSubstitutions();
  return app;
}

void BM_LoadOrdinaryPreface(benchmark::State& state) {
  App();
  QTemporaryDir folder;
  const QString path = folder.filePath("preface.rtf");
  QFile file(path);
  const std::string rtf = testing_support::OrdinaryPreface();
  if (!file.open(QIODevice::WriteOnly) || file.write(rtf.data(), static_cast<qint64>(rtf.size())) < 0) {
    state.SkipWithError("no file");
    return;
  }
  file.close();
  std::optional<ScopedLayoutProbe> probe;
  if (state.range(0) == 1) {
    probe.emplace(LayoutProbeProgram{.executable = QCoreApplication::applicationFilePath(),
                                     .arguments = {kLayoutProbeArgument}});
  }
  RichTextBox box;
  box.resize(900, 300);
  box.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    std::error_code error;
    if (!box.LoadFile(path, 1252, error)) {
      state.SkipWithError(error.message().c_str());
      return;
    }
    benchmark::DoNotOptimize(box.document()->documentLayout()->documentSize());
  }
  state.SetLabel(state.range(0) == 1 ? "child" : "estimate only");
  state.counters["peak_MB"] = bench::PeakMegabytes();
}
BENCHMARK(BM_LoadOrdinaryPreface)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (IsLayoutProbe(argc, argv)) return ServeLayoutProbe(argc, argv, settings::InstallFontSubstitutions);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
