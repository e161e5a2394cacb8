// What the layout check adds to Get Text from File: an ordinary preface of
// three pages loaded into a shown text box, read in the box itself (0) and
// read and laid out first in a child process (1), the program's way.
// Target: the child adds at most about half a second. And the largest texts
// the estimate takes, read and laid out in the child, and opened the
// program's way. Each says what the child measured a key to cost in the box
// once the text is in (`screen_s`, `cursor_s`, `typing_s`: a repaint of the
// costliest screen, a cursor move and a typed letter; the program refuses a
// text past 0.3 s). The child is this program, started again with the
// layout check's argument (main() below serves it).
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "peak_memory.h"
#include "document/layout_probe.h"
#include "document/layout_probe_child.h"
#include "document/rich_text_box.h"
#include "document/rtf.h"
#include "document/rich_text_wire.h"
#include "settings/locale_fonts.h"
#include "support/clipboard_forms.h"
#include "support/ordinary_preface.h"
#include "table_rtf.h"

namespace {

using namespace doc;

QApplication& App() {
  static int argc = 1;
  static char name[] = "layout_probe_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  settings::InstallFontSubstitutions();
  return app;
}

double ChildrenSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The child's processor time and what it measured the keys to cost, per
// text, as counters.
class ChildCost {
 public:
  explicit ChildCost(LayoutProbeProgram& program) : before_(ChildrenSeconds()) {
    program.onVerdict = [this](const LayoutVerdict& verdict) {
      ++verdicts_;
      screen_ += verdict.cost.screenSeconds;
      cursor_ += verdict.cost.cursorSeconds;
      typing_ += verdict.cost.typingSeconds;
    };
  }
  void Report(benchmark::State& state) const {
    const double n = std::max(verdicts_, 1.0);
    state.counters["child_cpu_s"] = (ChildrenSeconds() - before_) / n;
    state.counters["screen_s"] = screen_ / n;
    state.counters["cursor_s"] = cursor_ / n;
    state.counters["typing_s"] = typing_ / n;
  }

 private:
  double before_;
  double verdicts_ = 0;
  double screen_ = 0;
  double cursor_ = 0;
  double typing_ = 0;
};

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
  LayoutProbeProgram program{.executable = QCoreApplication::applicationFilePath(), .arguments = {kLayoutProbeArgument}};
  const ChildCost cost(program);
  std::optional<ScopedLayoutProbe> probe;
  if (state.range(0) == 1) probe.emplace(program);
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
  if (state.range(0) == 1) cost.Report(state);
}
BENCHMARK(BM_LoadOrdinaryPreface)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The largest texts the estimate lets through, of seven shapes: 0 words at
// 1638 points, 1 paragraphs 22 inches apart, 2 words of 10 points, 3 one
// word, 4 one paragraph of 30 000 runs, 5 a table of 64 columns, a word
// in each cell, 6 a table of four columns, two words in each cell, each as
// many as the estimate and the file limits take.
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
      {"runs", "{\\rtf1 ", "{\\b a}{\\i b}", 14'999},
      {"table", "{\\rtf1 ", bench::FramedTableRow(64, 480, "w"), kMaxTableParagraphs / 64},
      {"table_rows", "{\\rtf1 ", bench::FramedTableRow(4, 2500, "WAN link"), kMaxTableParagraphs / 4},
      {"table_500", "{\\rtf1 ", bench::FramedTableRow(5, 1800, "Link 12"), 100},
      {"table_2000", "{\\rtf1 ", bench::FramedTableRow(5, 1800, "Link 12"), 400},
  };
  return shapes[std::clamp<std::int64_t>(i, 0, 8)];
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
  // With time to finish, to measure what each costs against the program's
  // caps, in a box like the preface's (Arial 11, 9.5 inches wide, 1.5 high).
  LayoutProbeProgram program{.executable = QCoreApplication::applicationFilePath(),
                             .arguments = {kLayoutProbeArgument},
                             .processorTime = std::chrono::seconds(30),
                             .keyTime = std::chrono::seconds(30),
                             .deadline = std::chrono::seconds(60)};
  const ChildCost cost(program);
  const ScopedLayoutProbe probe(program);
  LayoutRequest request = LayoutRequest::OfFile(rtf);
  request.boxWidthInches = 9.5;
  request.scrollBarInches = 0.15;
  request.boxHeightInches = 1.5;
  request.defaultFormat = CharFormat{QStringLiteral("Arial"), 11};
  for (auto _ : state) {
    const std::error_code error = ProbeLayout(request).error;
    if (error) {
      state.SkipWithError(error.message().c_str());
      return;
    }
  }
  state.SetLabel(shape.name);
  cost.Report(state);
}
BENCHMARK(BM_ProbeLargestText)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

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
  LayoutProbeProgram program{.executable = QCoreApplication::applicationFilePath(), .arguments = {kLayoutProbeArgument}};
  const ChildCost cost(program);
  const ScopedLayoutProbe probe(program);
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
  cost.Report(state);
}
BENCHMARK(BM_OpenLargestText)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(3);

// A table in the box's own form: `rows` rows of `columns` cells (an inch
// and a half wide, narrower where 22 inches do not hold them), each cell
// `lines` paragraphs of a word and a number (none: one empty paragraph).
QByteArray OwnTable(std::int64_t rows, std::int64_t columns, std::int64_t lines) {
  RichText text;
  const Twips width = static_cast<Twips>(std::min<std::int64_t>(2160, kMaxIndent / std::max<std::int64_t>(columns, 1)));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      for (std::int64_t l = 0; l < std::max<std::int64_t>(lines, 1); ++l) {
        RichParagraph p;
        if (lines > 0) p.runs.push_back({QStringLiteral("Line %1").arg(l), CharFormat{}});
        p.cell = TableCell{r, c, c * width, c * width + width, 60, {}};
        text.paragraphs.push_back(std::move(p));
      }
    }
  }
  return QByteArray::fromStdString(wire::WriteForm(text));
}

// The tables: the largest of several shapes a text's tables may hold
// (kMaxTableParagraphs), and two past it. Arguments rows, columns, lines
// (OwnTable).
void TableShapes(benchmark::internal::Benchmark* b) {
  b->Args({1333, 3, 0});   // rows of three empty cells
  b->Args({1333, 3, 1});   // rows of three cells of a word
  b->Args({62, 64, 1});    // rows of 64 cells of a word
  b->Args({3, 3, 444});    // nine cells of 444 paragraphs
  b->Args({1, 4, 1000});   // a row of four cells of 1000 paragraphs
  b->Args({8000, 3, 0});   // past it: refused by count
  b->Args({9999, 3, 0});
}

// Each table pasted into a shown empty box the program's way: the child
// with the program's caps, then the box. The time is what the paste takes,
// the CPU time the window's own share (it waits while the child works);
// `refused` the share refused, `children` how many children were asked a
// paste (none for a table refused by its count).
void BM_PasteTable(benchmark::State& state) {
  App();
  const QByteArray bytes = OwnTable(state.range(0), state.range(1), state.range(2));
  LayoutProbeProgram program{.executable = QCoreApplication::applicationFilePath(), .arguments = {kLayoutProbeArgument}};
  const ChildCost cost(program);
  int children = 0;
  const auto told = program.onVerdict;
  program.onVerdict = [&children, told](const LayoutVerdict& verdict) {
    ++children;
    told(verdict);
  };
  const ScopedLayoutProbe probe(program);
  RichTextBox box;
  box.resize(900, 300);
  box.show();
  QCoreApplication::processEvents();
  int refused = 0;
  box.onInsertRefused = [&refused](std::error_code, RichTextBox::Road) { ++refused; };
  for (auto _ : state) {
    box.clear();
    auto* data = new QMimeData;  // the clipboard's
    data->setData(QStringLiteral("application/x-lumivar-rich-text"), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
    box.paste();
    benchmark::DoNotOptimize(box.document()->documentLayout()->documentSize());
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["refused"] = static_cast<double>(refused) / iterations;
  state.counters["children"] = static_cast<double>(children) / iterations;
  cost.Report(state);
}
BENCHMARK(BM_PasteTable)->Apply(TableShapes)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same tables laid out in the child with time to finish: `child_cpu_s`
// is what each costs it against its cap (2 s).
void BM_ProbeTable(benchmark::State& state) {
  App();
  LayoutProbeProgram program{.executable = QCoreApplication::applicationFilePath(),
                             .arguments = {kLayoutProbeArgument},
                             .processorTime = std::chrono::seconds(30),
                             .keyTime = std::chrono::seconds(30),
                             .deadline = std::chrono::seconds(60)};
  const ChildCost cost(program);
  const ScopedLayoutProbe probe(program);
  LayoutRequest request;
  request.mime = MimeText{MimeText::Kind::Rich, {}, OwnTable(state.range(0), state.range(1), state.range(2)).toStdString()};
  request.boxWidthInches = 9.5;
  request.scrollBarInches = 0.15;
  request.boxHeightInches = 1.5;
  request.defaultFormat = CharFormat{QStringLiteral("Arial"), 11};
  for (auto _ : state) {
    if (const std::error_code error = ProbeLayout(request).error) {
      state.SkipWithError(error.message().c_str());
      return;
    }
  }
  cost.Report(state);
}
BENCHMARK(BM_ProbeTable)->Apply(TableShapes)->Unit(benchmark::kMillisecond)->Iterations(3);

// A box's own form on the clipboard as large as a paste may be (32 MB),
// past a limit of a text (the shapes of tests/support/clipboard_forms.h:
// 0 16 million letters in one run, 1 880 000 empty paragraphs, 2 and 3
// 860 000 runs of a letter and of a control character in one paragraph,
// 4 to 6 runs, paragraphs' ends and letters spread over 20 000 paragraphs,
// 7 a font name of 16 million letters), pasted into a shown box holding a
// preface with the layout check installed: refused by its count in the
// window, no child asked (`children` is the number of children asked per
// paste). Target: well within a second on one core (taskset -c 0); read
// whole before it was counted, such a form took 2.6 to 6 s and 260 MB.
void BM_RefuseOwnForm(benchmark::State& state) {
  App();
  const std::vector<testing_support::HostileForm> forms = testing_support::HostileForms();
  const testing_support::HostileForm& form =
      forms[static_cast<std::size_t>(std::clamp<std::int64_t>(state.range(0), 0, std::ssize(forms) - 1))];
  const QByteArray bytes = QByteArray::fromStdString(form.bytes());
  LayoutProbeProgram program{.executable = QCoreApplication::applicationFilePath(), .arguments = {kLayoutProbeArgument}};
  int children = 0;
  program.onVerdict = [&children](const LayoutVerdict&) { ++children; };
  const ScopedLayoutProbe probe(program);
  RichTextBox box;
  box.resize(900, 300);
  box.show();
  box.setPlainText("Preface.");
  QCoreApplication::processEvents();
  int refused = 0;
  box.onInsertRefused = [&refused](std::error_code, RichTextBox::Road) { ++refused; };
  for (auto _ : state) {
    auto* data = new QMimeData;  // the clipboard's
    data->setData(QStringLiteral("application/x-lumivar-rich-text"), bytes);
    data->setText(QStringLiteral("Plain beside."));
    QGuiApplication::clipboard()->setMimeData(data);
    box.paste();
    QCoreApplication::processEvents();
  }
  if (box.toPlainText() != QStringLiteral("Preface.") || refused != state.iterations()) {
    state.SkipWithError("not refused");
  }
  state.SetLabel(form.name);
  state.counters["form_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
  state.counters["children"] = static_cast<double>(children) / static_cast<double>(state.iterations());
  state.counters["peak_MB"] = bench::PeakMegabytes();
}
BENCHMARK(BM_RefuseOwnForm)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (IsLayoutProbe(argc, argv)) return ServeLayoutProbe(argc, argv, settings::InstallFontSubstitutions);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
