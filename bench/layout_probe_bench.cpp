// What the layout check adds to Get Text from File: an ordinary preface of
// three pages loaded into a shown text box, read in the box itself (0) and
// read and laid out first in a child process (1), the program's way.
// Target: the child adds at most about half a second. And the largest texts
// the estimate takes, read and laid out in the child, and opened the
// program's way. The child is this program, started again
// with the layout check's argument (main() below serves it).
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <optional>
#include <string>

#include "peak_memory.h"
#include "platform/document/layout_probe.h"
#include "platform/document/rich_text_box.h"
#include "platform/document/rtf.h"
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

// The largest texts the estimate lets through, of four shapes: 0 words at
// 1638 points, 1 paragraphs 22 inches apart, 2 words of 10 points, 3 one
// word, each as many as the estimate and the file limits take.
struct Shape {
  const char* name;
  std::string head;
  std::string unit;
  std::size_t count;
};

const Shape& LargestShape(std::int64_t i) {
  static const Shape shapes[] = {
      {"tall", "{\\rtf1\\fs3276 ", "a ", 334},
      {"spaced", "{\\rtf1 ", "\\pard\\sb31680\\sa31680 a\\par ", 198},
      {"words", "{\\rtf1 ", "word ", 60'000},
      {"one_word", "{\\rtf1 ", "w", 300'000},
  };
  return shapes[std::clamp<std::int64_t>(i, 0, 3)];
}

std::string LargestRtf(const Shape& shape) {
  std::string rtf = shape.head;
  for (std::size_t i = 0; i < shape.count; ++i) rtf += shape.unit;
  return rtf + "}";
}

// Each largest text read and laid out in the child, given time to finish.
// `child_cpu_s` is the processor time the child took: the program's cap
// (LayoutProbeProgram::processorTime, 1.5 s) refuses a text whose child
// takes longer.
void BM_ProbeLargestText(benchmark::State& state) {
  App();
  const Shape& shape = LargestShape(state.range(0));
  const std::string rtf = LargestRtf(shape);
  const std::optional<RichText> text = ReadRichTextFile(rtf, 1252);
  if (!text || RichTextBox::CheckText(*text)) {
    state.SkipWithError("not taken by the estimate");
    return;
  }
  // With time to finish, to measure what each costs against the program's cap.
  const ScopedLayoutProbe probe(LayoutProbeProgram{.executable = QCoreApplication::applicationFilePath(),
                                                   .arguments = {kLayoutProbeArgument},
                                                   .processorTime = std::chrono::seconds(30),
                                                   .deadline = std::chrono::seconds(60)});
  rusage before{};
  ::getrusage(RUSAGE_CHILDREN, &before);
  for (auto _ : state) {
    const std::error_code error = ProbeLayout(LayoutRequest::OfFile(rtf)).error;
    if (error) {
      state.SkipWithError(error.message().c_str());
      return;
    }
  }
  rusage after{};
  ::getrusage(RUSAGE_CHILDREN, &after);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  state.SetLabel(shape.name);
  state.counters["child_cpu_s"] =
      (seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) - seconds(before.ru_stime)) /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProbeLargestText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Get Text from File of each largest text as the program does it: through
// the child with the program's processor time, into a shown box laid out
// whole. Target: open within about 2 s on a quiet machine, child and box
// together, or refused as too slow within about as long.
void BM_OpenLargestText(benchmark::State& state) {
  App();
  const Shape& shape = LargestShape(state.range(0));
  QTemporaryDir folder;
  const QString path = folder.filePath("largest.rtf");
  QFile file(path);
  const std::string rtf = LargestRtf(shape);
  if (!file.open(QIODevice::WriteOnly) || file.write(rtf.data(), static_cast<qint64>(rtf.size())) < 0) {
    state.SkipWithError("no file");
    return;
  }
  file.close();
  const ScopedLayoutProbe probe(LayoutProbeProgram{.executable = QCoreApplication::applicationFilePath(),
                                                   .arguments = {kLayoutProbeArgument}});
  RichTextBox box;
  box.resize(900, 300);
  box.show();
  QCoreApplication::processEvents();
  int refused = 0;
  for (auto _ : state) {
    box.clear();
    std::error_code error;
    if (!box.LoadFile(path, 1252, error)) ++refused;
    benchmark::DoNotOptimize(box.document()->documentLayout()->documentSize());
  }
  state.SetLabel(shape.name);
  state.counters["refused"] = static_cast<double>(refused) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OpenLargestText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (IsLayoutProbe(argc, argv)) return ServeLayoutProbe(argc, argv, settings::InstallFontSubstitutions);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
