// What the layout check adds to Get Text from File: an ordinary preface of
// three pages loaded into a shown text box, read in the box itself (0) and
// read and laid out first in a child process (1), the program's way.
// Target: the child adds at most about half a second. And the largest texts
// the limits of a text allow, read and laid out in the child, and opened the
// program's way; texts of short lines across the count of paragraphs, read
// again and again. Each says what the child measured a key to cost in the box
// once the text is in (`screen_s`, `cursor_s`, `typing_s`: a repaint of the
// costliest screen, a cursor move and a typed letter; the program refuses a
// text past 0.3 s). The child is this program, started again with the
// layout check's argument (main() below serves it).
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "largest_texts.h"
#include "peak_memory.h"
#include "document/layout_probe.h"
#include "document/layout_probe_child.h"
#include "document/rich_text_box.h"
#include "document/rtf.h"
#include "settings/locale_fonts.h"
#include "support/clipboard_forms.h"
#include "support/combined_texts.h"
#include "support/ordinary_preface.h"

namespace {

using namespace doc;

// The application main() holds, with the program's font substitutions.
QApplication& App() {
  settings::InstallFontSubstitutions();
  return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

double ChildrenSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Writes `bytes` into the file at `path`; false when it could not.
bool WriteBytes(const QString& path, const std::string& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) &&
         file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

// Shows a box at about the preface pane's size, laid out.
void ShowAsThePreface(RichTextBox& box) {
  box.resize(900, 300);
  box.show();
  QCoreApplication::processEvents();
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
  const std::string rtf = testing_support::OrdinaryPreface();
  if (!WriteBytes(path, rtf)) {
    state.SkipWithError("no file");
    return;
  }
  LayoutProbeProgram program{.executable = QCoreApplication::applicationFilePath(), .arguments = {kLayoutProbeArgument}};
  const ChildCost cost(program);
  std::optional<ScopedLayoutProbe> probe;
  if (state.range(0) == 1) probe.emplace(program);
  RichTextBox box;
  ShowAsThePreface(box);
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

// The texts probed: the largest texts the limits allow, in every shape of
// bench/largest_texts.h (each limit reached in the shapes that cost most),
// and two tables smaller than the largest, of 500 and 2000 cells.
constexpr std::int64_t kProbedShapes = bench::kLargestShapes + 2;

std::string ProbedRtf(std::int64_t shape) {
  if (shape < bench::kLargestShapes) return bench::LargestRtf(shape);
  const std::size_t rows = shape == bench::kLargestShapes ? 100 : 400;
  std::string rtf = "{\\rtf1 ";
  for (std::size_t r = 0; r < rows; ++r) rtf += testing_support::FramedTableRow(5, 1800, "Link 12");
  return rtf + "}";
}

const char* ProbedName(std::int64_t shape) {
  if (shape < bench::kLargestShapes) return bench::LargestShapeName(shape);
  return shape == bench::kLargestShapes ? "table_500" : "table_2000";
}

// The request into an empty box like the preface's (Arial 11, 9.5 inches
// wide, 1.5 high).
LayoutRequest AsPreface(LayoutRequest request) {
  request.boxWidthInches = 9.5;
  request.scrollBarInches = 0.15;
  request.boxHeightInches = 1.5;
  request.defaultFormat = CharFormat{QStringLiteral("Arial"), 11};
  return request;
}

// A child with time to finish, to measure what a text costs against the
// program's caps.
LayoutProbeProgram GenerousChild() {
  return {.executable = QCoreApplication::applicationFilePath(),
          .arguments = {kLayoutProbeArgument},
          .processorTime = std::chrono::seconds(30),
          .keyTime = std::chrono::seconds(30),
          .deadline = std::chrono::seconds(60)};
}

// Each largest text read and laid out in the child, given time to finish.
// `child_cpu_s` is the processor time the child took: the program's cap
// (LayoutProbeProgram::processorTime, 2 s) refuses a text whose child takes
// longer, so what the limits allow keeps well within it (target: about a
// second at most).
void BM_ProbeLargestText(benchmark::State& state) {
  App();
  const std::string rtf = ProbedRtf(state.range(0));
  const std::optional<RichText> text = ReadRichTextFile(rtf, 1252);
  if (!text || RichTextBox::CheckText(*text)) {
    state.SkipWithError("not taken by the estimate");
    return;
  }
  LayoutProbeProgram program = GenerousChild();
  const ChildCost cost(program);
  const ScopedLayoutProbe probe(program);
  const LayoutRequest request = AsPreface(LayoutRequest::OfFile(rtf));
  for (auto _ : state) {
    if (const std::error_code error = ProbeLayout(request).error) {
      state.SkipWithError(error.message().c_str());
      return;
    }
  }
  state.SetLabel(ProbedName(state.range(0)));
  cost.Report(state);
}
BENCHMARK(BM_ProbeLargestText)->DenseRange(0, kProbedShapes - 1)->Unit(benchmark::kMillisecond)->Iterations(3);


// What each thing a text holds costs the child, alone: `count` of one
// thing (first argument, PureShape) in a text of little else, read and laid
// out in the child with time to finish (second argument: the count).
// `child_cpu_s` against the count, at two counts, gives what one costs;
// `typing_s` and `screen_s` what a paragraph of them costs a key. Run on
// one core (taskset -c N), a few times: the text's cost count
// (text_limits.h, TextCost) weighs each thing by what this measures.
enum class PureShape : std::int64_t {
  Paragraphs,       // short lines
  Characters,       // words in paragraphs of about 1000 characters
  Runs,             // one-letter words, bold and plain by turns, 500 a paragraph
  Tabs,             // four tabs a paragraph
  TabSquares,       // 256 tabs a paragraph
  TabStops,         // paragraphs of 64 tab stops and a word
  TableCells,       // cells of a number in rows of 20
  TableRows,        // rows of one cell
  Glyphs,           // different ideographs in paragraphs of 1000
  Shaped,           // Tibetan stacks in paragraphs of 1000 characters
  Unheld,           // letters no face holds in paragraphs of 1000
  Length,           // lines at 1638 points
  LongParagraph,    // one paragraph of words
  Cluster,          // one Tibetan stack
  UnheldParagraph,  // one paragraph of letters no face holds
  ShapedParagraph,  // one paragraph of Tibetan
  RunsParagraph,    // one paragraph of one-letter runs
  TabsParagraph,    // one paragraph of tabs
  StopsPastTheEdge, // paragraphs of 64 stops past the paper's edge and four tabs
  UnheldLetters,    // one paragraph of letters no face holds, no space between them
  UnheldFonts,      // a word of letters no face holds in as many sizes
  FallbackLetters,  // Japanese (which the font falls back for) in lines of 25
  FallbackRows,     // the same lines each a table's row of one cell
  FallbackParagraphs,  // the same lines in paragraphs of 40
  JoinedParagraph,  // one paragraph of words joined by no-break spaces, at 43 points
  JoinedSmall,      // the same at 11 points
  FallbackPlainLines,   // the Japanese lines as a plain-text file
  FallbackPastedLines,  // the Japanese lines pasted as plain text
  FallbackHtmlLines,    // the Japanese lines pasted as HTML, a paragraph each
  FallbackHtmlRows,     // the Japanese lines pasted as an HTML table's rows of one cell
  EnglishLines,         // lines of as many English letters as the Japanese lines (beside them)
  EnglishRows,          // the same lines each a table's row of one cell
  EnglishHtmlRows,      // the same lines pasted as an HTML table's rows of one cell
  EnglishPlainLines,    // the same lines as a plain-text file
};

// 回線の使用率は昼の間高いままでした 12345678, a line of 26 characters.
QString JapaneseLine() {
  return QString::fromUtf16(u"\u56DE\u7DDA\u306E\u4F7F\u7528\u7387\u306F\u663C\u306E\u9593\u9AD8\u3044\u307E\u307E\u3067"
                            u"\u3057\u305F 12345678");
}

// Link use stayed high 12345, as many characters in English.
QString EnglishLine() { return QStringLiteral("Link use stayed high 12345"); }

std::string PureShapeRtf(PureShape shape, std::int64_t count) {
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(count, 1));
  std::string rtf = "{\\rtf1 ";
  const auto repeat = [](const std::string& piece, std::size_t times) {
    std::string s;
    for (std::size_t i = 0; i < times; ++i) s += piece;
    return s;
  };
  const std::string stack = bench::Escaped({0x0F66, 0x0F90, 0x0FB1, 0x0F7A, 0x0F0B});
  switch (shape) {
    case PureShape::Paragraphs: rtf += repeat("Short line\\par ", n); break;
    case PureShape::Characters: {
      const std::string paragraph = repeat("wwwwwwwww ", 100) + "\\par ";
      rtf += repeat(paragraph, n / 1000);
      break;
    }
    case PureShape::Runs:
      for (std::size_t i = 0; i < n; ++i) rtf += std::string(i % 2 ? "\\b0 " : "\\b ") + "a " + (i % 500 == 499 ? "\\par " : "");
      break;
    case PureShape::Tabs: rtf += repeat("a\\tab a\\tab a\\tab a\\tab a\\par ", n / 4); break;
    case PureShape::TabSquares: rtf += repeat(repeat("a\\tab ", 256) + "\\par ", n / (256 * 256)); break;
    case PureShape::TabStops:
    case PureShape::StopsPastTheEdge: {
      std::string stops = "\\pard";
      const std::size_t from = shape == PureShape::TabStops ? 150 : 15'000;
      for (std::size_t s = 0; s < kMaxTabStops; ++s) stops += "\\tx" + std::to_string(from + s * 150);
      const std::string text = shape == PureShape::TabStops ? "a" : "a\\tab a\\tab a\\tab a\\tab a";
      rtf += repeat(stops + " " + text + "\\par ", n);
      break;
    }
    case PureShape::TableCells: rtf += repeat(testing_support::FramedTableRow(20, 500, "123"), n / 20); break;
    case PureShape::TableRows: rtf += repeat(testing_support::FramedTableRow(1, 3000, "123"), n); break;
    case PureShape::Glyphs: rtf += bench::Ideographs(1, static_cast<int>(n), 1000); break;
    case PureShape::Shaped:
      for (std::size_t i = 0; i < n / 5; ++i) rtf += stack + (i % 200 == 199 ? "\\par " : "");
      break;
    case PureShape::Unheld:
      for (std::size_t i = 0; i < n / 4; ++i) rtf += testing_support::UnheldRtf() + (i % 250 == 249 ? "\\par " : " ");
      break;
    case PureShape::Length: rtf = "{\\rtf1\\fs3276 " + repeat("a\\line ", n); break;
    case PureShape::LongParagraph: rtf += repeat("wwwwwwwww ", n / 10); break;
    case PureShape::Cluster:
      rtf += "\\u3904?";
      for (std::size_t i = 0; i < n; ++i) rtf += "\\u" + std::to_string(0x0F90 + i % 40) + "?";
      break;
    case PureShape::UnheldParagraph: rtf += repeat(testing_support::UnheldRtf() + " ", n / 4); break;
    case PureShape::ShapedParagraph: rtf += repeat(stack, n / 5); break;
    case PureShape::RunsParagraph:
      for (std::size_t i = 0; i < n; ++i) rtf += std::string(i % 2 ? "\\b0 " : "\\b ") + "a ";
      break;
    case PureShape::TabsParagraph: rtf += repeat("a\\tab ", n); break;
    case PureShape::UnheldLetters:
      // Syriac Supplement letters, which no face holds on most machines.
      for (std::size_t i = 0; i < n; ++i) rtf += "\\u" + std::to_string(0x0860 + i % 11) + "?";
      break;
    case PureShape::FallbackLetters:
    case PureShape::FallbackRows:
    case PureShape::FallbackParagraphs: {
      // 回線の使用率は昼の間高いままでした
      const std::string line = bench::Escaped({0x56DE, 0x7DDA, 0x306E, 0x4F7F, 0x7528, 0x7387, 0x306F, 0x663C, 0x306E,
                                               0x9593, 0x9AD8, 0x3044, 0x307E, 0x307E, 0x3067, 0x3057, 0x305F}) +
                               " 12345678";
      if (shape == PureShape::FallbackParagraphs) {
        for (std::size_t i = 0; i < n / 26; ++i) rtf += line + (i % 40 == 39 ? "\\par " : " ");
      } else {
        rtf += repeat(shape == PureShape::FallbackLetters ? line + "\\par " : testing_support::FramedTableRow(1, 6000, line), n / 26);
      }
      break;
    }
    case PureShape::UnheldFonts:
      for (std::size_t i = 0; i < n; ++i) rtf += "\\fs" + std::to_string(20 + 2 * i) + " " + testing_support::UnheldRtf() + " ";
      break;
    case PureShape::JoinedParagraph:
    case PureShape::JoinedSmall:
      rtf += (shape == PureShape::JoinedParagraph ? "\\fs86 " : "\\fs22 ") + repeat("word\\~", n / 5);
      break;
    case PureShape::EnglishLines: rtf += repeat(EnglishLine().toStdString() + "\\par ", n / 26); break;
    case PureShape::EnglishRows: rtf += repeat(testing_support::FramedTableRow(1, 6000, EnglishLine().toStdString()), n / 26); break;
    case PureShape::FallbackPlainLines:
    case PureShape::FallbackPastedLines:
    case PureShape::FallbackHtmlLines:
    case PureShape::FallbackHtmlRows:
    case PureShape::EnglishHtmlRows:
    case PureShape::EnglishPlainLines:
      break;  // not RTF (PureShapeRequest)
  }
  return rtf + "}";
}

// The request of a text of one thing alone (PureShapeRtf), by the road it
// comes by: a file, or pasted as plain text or HTML into an empty box.
LayoutRequest PureShapeRequest(PureShape shape, std::int64_t count) {
  const auto lines = static_cast<int>(std::max<std::int64_t>(count, 26) / 26);
  switch (shape) {
    case PureShape::FallbackPlainLines:
    case PureShape::EnglishPlainLines: {
      const QString line = shape == PureShape::EnglishPlainLines ? EnglishLine() : JapaneseLine();
      return LayoutRequest::OfFile("\xEF\xBB\xBF" + QStringList(lines, line).join(u'\n').toStdString());
    }
    case PureShape::FallbackPastedLines:
    case PureShape::FallbackHtmlLines:
    case PureShape::FallbackHtmlRows:
    case PureShape::EnglishHtmlRows: {
      const QString line = shape == PureShape::EnglishHtmlRows ? EnglishLine() : JapaneseLine();
      LayoutRequest request;
      if (shape == PureShape::FallbackPastedLines) {
        request.mime = MimeText{MimeText::Kind::Plain, QStringList(lines, JapaneseLine()).join(u'\n')};
      } else {
        const bool rows = shape != PureShape::FallbackHtmlLines;
        QString html = rows ? "<html><body><table border=1>" : "<html><body>";
        for (int i = 0; i < lines; ++i) html += (rows ? "<tr><td>" : "<p>") + line + (rows ? "</td></tr>" : "</p>");
        request.mime = MimeText{MimeText::Kind::Html, html + (rows ? "</table></body></html>" : "</body></html>")};
      }
      return request;
    }
    default: return LayoutRequest::OfFile(PureShapeRtf(shape, count));
  }
}

// The text of the request as a box without the check takes it (a file, or
// a paste into an empty box).
std::optional<RichText> TakenFrom(const LayoutRequest& request) {
  if (!request.mime) {
    if (request.fileBytes.starts_with("{\\rtf")) return ReadRichTextFile(request.fileBytes, request.plainCodePage);
    // A plain-text file here is UTF-8 with its mark.
    return PlainToRich(QString::fromUtf8(request.fileBytes.substr(3)), request.defaultFormat);
  }
  if (request.mime->kind == MimeText::Kind::Html) {
    // Qt's reading of it, as the box reads a paste, before any count.
    RichTextBox box;
    box.SetDefaultFormat(request.defaultFormat);
    QTextDocument document;
    document.setHtml(request.mime->text);
    box.setDocument(&document);
    RichText read = box.Rich();
    box.setDocument(nullptr);
    return read;
  }
  return PlainToRich(request.mime->text, request.defaultFormat);
}

// What the count finds in a text, whole.
TextCost CountedCost(const RichText& text) {
  TextTally tally;
  for (const RichParagraph& p : text.paragraphs) tally.Add(p);
  TextHeight height;
  for (const RichParagraph& p : text.paragraphs) height.Add(p);
  tally.SetLayout(height);
  return tally.cost();
}

// What the count weighs a text at (TextCost) and a key in its costliest
// paragraph, in seconds, as `counted_s` and `counted_key_s`; with
// `things`, what it finds of each thing too.
void ReportCounted(benchmark::State& state, const RichText& text, bool things = false) {
  const TextCost c = CountedCost(text);
  state.counters["counted_s"] = c.Seconds();
  state.counters["counted_key_s"] = c.costliestKey;
  if (!things) return;
  state.counters["paragraphs"] = static_cast<double>(c.paragraphs);
  state.counters["characters"] = static_cast<double>(c.characters);
  state.counters["runs"] = static_cast<double>(c.runs);
  state.counters["tabs"] = static_cast<double>(c.tabs);
  state.counters["squares"] = static_cast<double>(c.tabSquares);
  state.counters["stops"] = static_cast<double>(c.tabStops);
  state.counters["cells"] = static_cast<double>(c.tableParagraphs);
  state.counters["glyphs"] = static_cast<double>(c.glyphs);
  state.counters["shaped"] = static_cast<double>(c.shaped);
  state.counters["unheld"] = static_cast<double>(c.unheld);
  state.counters["fallback"] = static_cast<double>(c.fallback);
  state.counters["fallback_paragraphs"] = static_cast<double>(c.fallbackParagraphs);
  state.counters["fallback_cells"] = static_cast<double>(c.fallbackCellParagraphs);
  state.counters["fallback_fonts"] = static_cast<double>(c.fallbackFonts);
  state.counters["font_families"] = static_cast<double>(c.fontFamilies);
  state.counters["unbroken"] = static_cast<double>(c.unbroken);
}

// What the count finds in each text of BM_ProbeCostOf, thing by thing
// (to weigh each thing by what the child spent on the text).
void BM_CountCostOf(benchmark::State& state) {
  App();
  const std::optional<RichText> text =
      TakenFrom(AsPreface(PureShapeRequest(static_cast<PureShape>(state.range(0)), state.range(1))));
  if (!text) {
    state.SkipWithError("unread");
    return;
  }
  for (auto _ : state) ReportCounted(state, *text, true);
}

void BM_ProbeCostOf(benchmark::State& state) {
  App();
  const LayoutRequest request = AsPreface(PureShapeRequest(static_cast<PureShape>(state.range(0)), state.range(1)));
  if (const std::optional<RichText> text = TakenFrom(request)) ReportCounted(state, *text);
  LayoutProbeProgram program = GenerousChild();
  const ChildCost cost(program);
  const ScopedLayoutProbe probe(program);
  for (auto _ : state) {
    if (const std::error_code error = ProbeLayout(request).error) {
      state.SkipWithError(error.message().c_str());
      return;
    }
  }
  cost.Report(state);
}
// The sizes each costly shape is measured at, by the child and by the count.
void CostShapes(benchmark::internal::Benchmark* b) {
  b->ArgsProduct({{0}, {1, 10'000, 30'000}})
      ->ArgsProduct({{1}, {100'000, 300'000}})
      ->ArgsProduct({{2}, {10'000, 30'000}})
      ->ArgsProduct({{3}, {4'000, 12'000}})
      ->ArgsProduct({{4}, {65'536, 16 * 65'536}})
      ->ArgsProduct({{5}, {10'000, 30'000}})
      ->ArgsProduct({{6}, {2'000, 10'000}})
      ->ArgsProduct({{7}, {1'000, 4'000}})
      ->ArgsProduct({{8}, {2'000, 8'000}})
      ->ArgsProduct({{9}, {20'000, 60'000}})
      ->ArgsProduct({{10}, {4'000, 12'000}})
      ->ArgsProduct({{11}, {100, 400}})
      ->ArgsProduct({{12}, {30'000, 150'000, 300'000}})
      ->ArgsProduct({{13}, {3'000, 10'000, 30'000}})
      ->ArgsProduct({{14}, {2'000, 6'000, 12'000}})
      ->ArgsProduct({{15}, {20'000, 60'000}})
      ->ArgsProduct({{16}, {3'000, 10'000}})
      ->ArgsProduct({{17}, {64, 256}})
      ->ArgsProduct({{18}, {1'000, 3'000}})
      ->ArgsProduct({{19}, {4'000, 12'000}})
      ->ArgsProduct({{20}, {1, 2, 4}})
      ->ArgsProduct({{21}, {30'000, 100'000}})
      ->ArgsProduct({{22}, {30'000, 60'000}})
      ->ArgsProduct({{23}, {30'000, 100'000}})
      ->ArgsProduct({{24}, {100'000, 200'000, 295'000, 297'290}})
      ->ArgsProduct({{25}, {100'000, 295'000}})
      ->ArgsProduct({{26, 27, 28, 29, 30, 31, 32, 33}, {30'000, 60'000, 100'000}});
}
BENCHMARK(BM_ProbeCostOf)->Apply(CostShapes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CountCostOf)->Apply(CostShapes)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the count weighs each largest text at, thing by thing, and its
// verdict (`refused`: 1 where the count refuses it, which limit in the
// label): the same on any machine but for the fonts that fall back for a
// script no installed face holds, which cost by the font families
// installed (`font_families`).
void BM_CountLargestText(benchmark::State& state) {
  App();
  const std::optional<RichText> text = ReadRichTextFile(ProbedRtf(state.range(0)), 1252);
  if (!text) {
    state.SkipWithError("unread");
    return;
  }
  std::error_code refused;
  for (auto _ : state) refused = RichTextBox::CheckText(*text);
  ReportCounted(state, *text, true);
  state.counters["refused"] = refused ? 1 : 0;
  state.SetLabel(std::string(ProbedName(state.range(0))) + (refused ? ": " + refused.message() : std::string()));
}
BENCHMARK(BM_CountLargestText)->DenseRange(0, kProbedShapes - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

// `lines` paragraphs of a short line each, as a log file or a list gives
// them: a text whose cost grows with its number of paragraphs.
std::string ShortLines(std::int64_t lines) {
  std::string rtf = "{\\rtf1 ";
  for (std::int64_t i = 0; i < lines; ++i) rtf += "Short line\\par ";
  return rtf + "}";
}

// Texts of short lines, up to as many as a text may have and past it (first
// argument: the lines), read in the child again and again (second: 1 with
// the program's caps, 0 with time to finish): `child_cpu_s` what each costs
// it, `refused` the share refused, `by_count` the share refused by the
// count of paragraphs. Past the count a text is refused by it as it is
// read, every time; within it, the most costs the child far less than its
// cap, and is taken every time.
void BM_ProbeShortLines(benchmark::State& state) {
  App();
  LayoutProbeProgram program = GenerousChild();
  if (state.range(1) == 1) program = {.executable = program.executable, .arguments = program.arguments};
  const ChildCost cost(program);
  const ScopedLayoutProbe probe(program);
  const LayoutRequest request = AsPreface(LayoutRequest::OfFile(ShortLines(state.range(0))));
  int refused = 0;
  int byCount = 0;
  for (auto _ : state) {
    const std::error_code error = ProbeLayout(request).error;
    refused += error ? 1 : 0;
    byCount += error == std::error_code(RichTextError::TooManyParagraphs) ? 1 : 0;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["refused"] = refused / iterations;
  state.counters["by_count"] = byCount / iterations;
  cost.Report(state);
}
BENCHMARK(BM_ProbeShortLines)
    ->ArgsProduct({{5000, 15'000, static_cast<std::int64_t>(kMaxFileParagraphs),
                    static_cast<std::int64_t>(kMaxFileParagraphs) + 1, 60'000},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A plain-text file as large as a box reads (32 MB of lines, first
// argument: 0 English in code page 1252, 1 Japanese in 932), read in the
// child with the program's caps on a machine of code page 1252 and of 932
// (second argument): refused by its count of characters as it is read,
// every time and for the same reason on both (`by_count`), its child done
// long before its cap (`child_cpu_s`).
void BM_ProbeLargestPlainFile(benchmark::State& state) {
  App();
  std::string line = "Caf\xE9 line utilization stayed below 40 % all day.\r\n";
  if (state.range(0) == 1) {
    DefaultAnsiCodec().Encode(QString::fromUtf8("回線の使用率は昼の間ずっと高いままでしたが、夜には元に戻りました。\r\n"), 932,
                              line);
  }
  std::string bytes;
  while (bytes.size() + line.size() <= static_cast<std::size_t>(kMaxTextFileBytes)) bytes += line;
  LayoutProbeProgram program{.executable = QCoreApplication::applicationFilePath(), .arguments = {kLayoutProbeArgument}};
  const ChildCost cost(program);
  const ScopedLayoutProbe probe(program);
  LayoutRequest request = AsPreface(LayoutRequest::OfFile(bytes));
  request.plainCodePage = static_cast<int>(state.range(1));
  int byCount = 0;
  for (auto _ : state) {
    byCount += ProbeLayout(request).error == std::error_code(RichTextError::TooManyCharacters) ? 1 : 0;
  }
  state.counters["by_count"] = byCount / static_cast<double>(state.iterations());
  cost.Report(state);
}
BENCHMARK(BM_ProbeLargestPlainFile)
    ->ArgsProduct({{0, 1}, {1252, 932}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Get Text from File of a plain-text file of about 31.5 MB (argument 0: lines of
// English in code page 1252, 1: of Japanese in 932, 2: Japanese in UTF-16
// without a mark) into a shown box with the layout check installed, on a
// machine of the file's code page (932 for UTF-16), the program's way:
// refused by its count as the window reads it (`refused`), no child asked
// (`children`, per load); `peak_MB` the process's peak (run one shape
// alone). Target: as fast as the count refuses it (BM_RefuseLargestPlainFile),
// the window no larger than the file and the box. Before the window counted
// a file, it went whole to the child (a request of 33 MB) to be refused
// there, the child's processor time `child_cpu_s`.
void BM_GetLargestPlainFile(benchmark::State& state) {
  App();
  std::string line = "Caf\xE9 line utilization stayed below 40 % all day.\r\n";
  const QString japanese = QString::fromUtf8("回線の使用率は昼の間ずっと高いままでしたが、夜には元に戻りました。\r\n");
  int codePage = 1252;
  if (state.range(0) == 1) {
    DefaultAnsiCodec().Encode(japanese, 932, line);
    codePage = 932;
  } else if (state.range(0) == 2) {
    line.clear();
    for (const QChar c : japanese) {
      line += static_cast<char>(c.unicode() & 0xFF);
      line += static_cast<char>(c.unicode() >> 8);
    }
    codePage = 932;
  }
  // Written half a megabyte at a time, so that the peak is the load's.
  std::string half;
  while (half.size() + line.size() <= (std::size_t{1} << 19)) half += line;
  QTemporaryDir folder;
  const QString path = folder.filePath("largest.txt");
  QFile file(path);
  bool written = file.open(QIODevice::WriteOnly);
  for (int i = 0; i < 63 && written; ++i) {
    written = file.write(half.data(), static_cast<qint64>(half.size())) == static_cast<qint64>(half.size());
  }
  file.close();
  if (!written) {
    state.SkipWithError("no file");
    return;
  }
  LayoutProbeProgram program{.executable = QCoreApplication::applicationFilePath(), .arguments = {kLayoutProbeArgument}};
  const ChildCost cost(program);
  int children = 0;
  program.onVerdict = [&children, told = program.onVerdict](const LayoutVerdict& verdict) {
    ++children;
    told(verdict);
  };
  const ScopedLayoutProbe probe(program);
  RichTextBox box;
  ShowAsThePreface(box);
  box.setPlainText("Preface.");
  int refused = 0;
  for (auto _ : state) {
    std::error_code error;
    if (!box.LoadFile(path, codePage, error)) ++refused;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.SetLabel(state.range(0) == 0 ? "1252" : state.range(0) == 1 ? "932" : "UTF-16");
  state.counters["refused"] = refused / iterations;
  state.counters["children"] = children / iterations;
  state.counters["peak_MB"] = bench::PeakMegabytes();
  cost.Report(state);
}
BENCHMARK(BM_GetLargestPlainFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

// Get Text from File of each largest text as the program does it: through
// the child with the program's processor time, into a shown box laid out
// whole. Target: taken every time (`refused` none), opening in about a
// second on a quiet machine, child and box together.
void BM_OpenLargestText(benchmark::State& state) {
  App();
  QTemporaryDir folder;
  const QString path = folder.filePath("largest.rtf");
  const std::string rtf = ProbedRtf(state.range(0));
  if (!WriteBytes(path, rtf)) {
    state.SkipWithError("no file");
    return;
  }
  LayoutProbeProgram program{.executable = QCoreApplication::applicationFilePath(), .arguments = {kLayoutProbeArgument}};
  const ChildCost cost(program);
  const ScopedLayoutProbe probe(program);
  RichTextBox box;
  ShowAsThePreface(box);
  int refused = 0;
  for (auto _ : state) {
    box.clear();
    std::error_code error;
    if (!box.LoadFile(path, 1252, error)) ++refused;
    benchmark::DoNotOptimize(box.document()->documentLayout()->documentSize());
  }
  state.SetLabel(ProbedName(state.range(0)));
  state.counters["refused"] = static_cast<double>(refused) / static_cast<double>(state.iterations());
  cost.Report(state);
}
BENCHMARK(BM_OpenLargestText)->DenseRange(0, kProbedShapes - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

// What people bring at the capacity a text has: a log listing of 5000 lines
// of 59 characters (90 printed pages), as many short lines as a text may
// have, spreadsheet ranges of 8000 cells as tabbed text (400 x 20, and
// 200 x 40) and 100 x 40, and the 400 x 20 range pasted as an HTML table.
struct OrdinaryText {
  const char* name;
  bool html = false;  // pasted as HTML, else a plain-text file
  std::string bytes;
};

std::string TabbedRange(int rows, int columns) {
  std::string text;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) text += (c ? "\t" : "") + std::to_string(r * 37 + c * 11);
    text += "\r\n";
  }
  return text;
}

OrdinaryText OrdinaryTextOf(std::int64_t shape) {
  switch (shape) {
    case 0: {
      std::string listing;
      for (int i = 0; i < 5000; ++i) {
        std::string line = "2026-12-16 11:19:16 WAN1 rx 1234567 tx 7654321 err " + std::to_string(i);
        line.resize(59, ' ');
        listing += line + "\r\n";
      }
      return {"log listing 5000 x 59", false, listing};
    }
    case 1: {
      std::string lines;
      // 30 000: as many as a text may have (kMaxFileParagraphs) were refused
      // for their lines, with the empty paragraph after the last.
      for (std::size_t i = 0; i < 30'000; ++i) lines += i ? "\nShort line" : "Short line";
      return {"short lines", false, lines};
    }
    case 2: return {"range 400 x 20", false, TabbedRange(400, 20)};
    case 3: return {"range 200 x 40", false, TabbedRange(200, 40)};
    case 4: return {"range 100 x 40", false, TabbedRange(100, 40)};
    default: {
      std::string html = "<html><body><table>";
      for (int r = 0; r < 400; ++r) {
        html += "<tr>";
        for (int c = 0; c < 20; ++c) html += "<td>" + std::to_string(r * 37 + c * 11) + "</td>";
        html += "</tr>";
      }
      return {"HTML table 400 x 20", true, html + "</table></body></html>"};
    }
  }
}

// Brings a text into the box as a person does: HTML pasted from the
// clipboard, any other a file got by Get Text from File. False where the
// file is refused (a refused paste is told to onInsertRefused).
bool BringIn(RichTextBox& box, bool html, const std::string& bytes, const QString& path) {
  if (html) {
    auto* data = new QMimeData;  // the clipboard's
    data->setHtml(QString::fromStdString(bytes));
    QGuiApplication::clipboard()->setMimeData(data);
    box.paste();
    return true;
  }
  std::error_code error;
  return box.LoadFile(path, 1252, error);
}

// Each ordinary text at the capacity opened the program's way (the child
// with the program's caps, then the box), into a shown empty box, and a
// letter typed at its end: the time is what the open takes (run on two
// cores: taskset -c 0,1); `first_key_ms` what the first letter typed after
// it takes, its repaint with it, and `recounts` how often that letter made
// the box count the whole text again (none: it adds to the count the text
// came in with). Target: taken every time (`refused` none), opened within
// 2.5 s (3 s for the short lines), the first letter within 0.1 s.
void BM_OpenOrdinaryText(benchmark::State& state) {
  App();
  const OrdinaryText text = OrdinaryTextOf(state.range(0));
  QTemporaryDir folder;
  const QString path = folder.filePath("ordinary.txt");
  if (!WriteBytes(path, text.bytes)) {
    state.SkipWithError("no file");
    return;
  }
  LayoutProbeProgram program{.executable = QCoreApplication::applicationFilePath(), .arguments = {kLayoutProbeArgument}};
  const ChildCost cost(program);
  const ScopedLayoutProbe probe(program);
  int refused = 0;
  double firstKey = 0;
  double recounts = 0;
  for (auto _ : state) {
    RichTextBox box;
    ShowAsThePreface(box);
    box.onInsertRefused = [&refused](std::error_code, RichTextBox::Road) { ++refused; };
    if (!BringIn(box, text.html, text.bytes, path)) ++refused;
    QCoreApplication::processEvents();
    state.PauseTiming();
    box.moveCursor(QTextCursor::End);
    const std::size_t counted = box.WholeCounts();
    QElapsedTimer key;
    key.start();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&box, &letter);
    box.viewport()->repaint();
    firstKey += static_cast<double>(key.nsecsElapsed()) / 1e6;
    recounts += static_cast<double>(box.WholeCounts() - counted);
    state.ResumeTiming();
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.SetLabel(text.name);
  state.counters["refused"] = refused / iterations;
  state.counters["first_key_ms"] = firstKey / iterations;
  state.counters["recounts"] = recounts / iterations;
  state.counters["peak_MB"] = bench::PeakMegabytes();
  cost.Report(state);
}
BENCHMARK(BM_OpenOrdinaryText)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The texts counted: what people bring at the capacity (OrdinaryTextOf,
// 0 to 5) and the texts that hold several things near their counts together
// (support/combined_texts.h, 6 on).
struct CountedText {
  const char* name;
  bool html = false;
  std::string bytes;
};

CountedText CountedTextOf(std::int64_t shape) {
  if (shape == 11) {
    std::string html = "<html><body><table border=1>";
    for (int r = 0; r < 4088; ++r) html += "<tr><td>Link utilization stayed high all day " + std::to_string(r) + "</td></tr>";
    return {"rows of English pasted as HTML", true, html + "</table></body></html>"};
  }
  if (shape < 6) {
    OrdinaryText text = OrdinaryTextOf(shape);
    return {text.name, text.html, std::move(text.bytes)};
  }
  std::vector<testing_support::CombinedText> combined = testing_support::CombinedTexts();
  testing_support::CombinedText& text = combined[static_cast<std::size_t>(std::min<std::int64_t>(shape - 6, std::ssize(combined) - 1))];
  return {text.name, text.html, std::move(text.bytes)};
}
constexpr std::int64_t kCountedTexts = 12;

// The text as a box without the check takes it (a file, or pasted HTML).
RichText TakenWithoutTheCheck(const CountedText& text) {
  RichTextBox box;
  if (text.html) {
    // Qt's reading of it, as the box reads a paste, before any count.
    QTextDocument document;
    document.setHtml(QString::fromStdString(text.bytes));
    box.setDocument(&document);
    RichText read = box.Rich();
    box.setDocument(nullptr);
    return read;
  }
  const std::optional<RichText> read = ReadRichTextFile(text.bytes, 1252);
  return read ? *read : RichText{};
}

// What the count weighs each text at (`counted_s`, with `counted_key_s` for
// a key in its costliest paragraph) against what a text may cost
// (kMaxTextSeconds, kMaxKeySeconds): the texts people bring within it with
// room, the combined texts past it.
void BM_CountText(benchmark::State& state) {
  App();
  const CountedText text = CountedTextOf(state.range(0));
  const RichText taken = TakenWithoutTheCheck(text);
  for (auto _ : state) ReportCounted(state, taken, true);
  state.SetLabel(text.name);
}
BENCHMARK(BM_CountText)->DenseRange(0, kCountedTexts - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The texts counted (BM_CountText) read and laid out in the child given
// time to finish (second argument 0: `child_cpu_s` what each would cost
// it), and opened the program's way into a shown empty box (1: the time is
// the open's, `refused` the share refused: the texts people bring never,
// the combined texts every time, by the count).
void BM_OpenCountedText(benchmark::State& state) {
  App();
  const CountedText text = CountedTextOf(state.range(0));
  QTemporaryDir folder;
  const QString path = folder.filePath("combined.rtf");
  if (!WriteBytes(path, text.bytes)) {
    state.SkipWithError("no file");
    return;
  }
  LayoutProbeProgram program = state.range(1) == 1 ? LayoutProbeProgram{.executable = QCoreApplication::applicationFilePath(),
                                                                        .arguments = {kLayoutProbeArgument}}
                                                   : GenerousChild();
  const ChildCost cost(program);
  const ScopedLayoutProbe probe(program);
  int refused = 0;
  for (auto _ : state) {
    RichTextBox box;
    ShowAsThePreface(box);
    box.onInsertRefused = [&refused](std::error_code, RichTextBox::Road) { ++refused; };
    if (!BringIn(box, text.html, text.bytes, path)) ++refused;
    QCoreApplication::processEvents();
  }
  state.SetLabel(text.name);
  state.counters["refused"] = refused / static_cast<double>(state.iterations());
  cost.Report(state);
}
BENCHMARK(BM_OpenCountedText)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kCountedTexts - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// A table in the box's own form: `rows` rows of `columns` cells (an inch
// and a half wide, narrower where 22 inches do not hold them), each cell
// `lines` paragraphs of a word and a number (none: one empty paragraph).
QByteArray OwnTable(std::int64_t rows, std::int64_t columns, std::int64_t lines) {
  const auto width = static_cast<Twips>(std::min<std::int64_t>(2160, kMaxIndent / std::max<std::int64_t>(columns, 1)));
  return QByteArray::fromStdString(testing_support::OwnFormTable({.rows = static_cast<int>(rows),
                                                                  .columns = static_cast<int>(columns),
                                                                  .lines = static_cast<int>(lines),
                                                                  .width = width}));
}

// The tables: the largest of several shapes a text's tables may hold
// (kMaxTableParagraphs), and two past it. Arguments rows, columns, lines
// (OwnTable).
void TableShapes(benchmark::internal::Benchmark* b) {
  constexpr auto most = static_cast<std::int64_t>(kMaxTableParagraphs);
  b->Args({most / 3, 3, 0});   // rows of three empty cells
  b->Args({most / 3, 3, 1});   // rows of three cells of a word
  b->Args({400, 20, 1});       // a spreadsheet range of 8000 cells
  b->Args({most / 64, 64, 1});  // rows of 64 cells of a word
  b->Args({3, 3, most / 9});   // nine cells of many paragraphs
  b->Args({1, 4, most / 4});   // a row of four cells of many paragraphs
  b->Args({8000, 3, 0});   // past it: refused by count
  b->Args({9999, 3, 0});
}

// The clipboard's data, as `make` gives it, pasted into a shown empty box
// the program's way: the child with the program's caps, then the box. The
// time is what the paste takes, the CPU time the window's own share (it
// waits while the child works); `refused` the share refused, `children`
// how many children were asked a paste (none for a text refused by its
// count).
template <typename MakeData>
void PasteTheProgramsWay(benchmark::State& state, const MakeData& make) {
  App();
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
  ShowAsThePreface(box);
  int refused = 0;
  box.onInsertRefused = [&refused](std::error_code, RichTextBox::Road) { ++refused; };
  for (auto _ : state) {
    box.clear();
    QGuiApplication::clipboard()->setMimeData(make());  // the clipboard's
    box.paste();
    benchmark::DoNotOptimize(box.document()->documentLayout()->documentSize());
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["refused"] = static_cast<double>(refused) / iterations;
  state.counters["children"] = static_cast<double>(children) / iterations;
  cost.Report(state);
}

// Each table pasted in the box's own form.
void BM_PasteTable(benchmark::State& state) {
  const QByteArray bytes = OwnTable(state.range(0), state.range(1), state.range(2));
  PasteTheProgramsWay(state, [&bytes] {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("application/x-lumivar-rich-text"), bytes);
    return data;
  });
}
BENCHMARK(BM_PasteTable)->Apply(TableShapes)->Unit(benchmark::kMillisecond)->Iterations(5);

// A table pasted as HTML whose first row is a heading spanning the given
// columns with a note after it, over 30 rows of three cells (a table of
// four columns). Qt made such a table as wide as the span, up to its most
// of 20 480 columns, every row filled with empty cells: 5000 and 10^9 were
// refused as too slow (2.1 s). Spans are bounded before Qt reads them:
// every span pastes as 100 does.
void BM_PasteSpanningHeading(benchmark::State& state) {
  std::string html = "<table border=1><tr><td colspan=" + std::to_string(state.range(0)) + ">Title</td><td>note</td></tr>";
  for (int r = 0; r < 30; ++r) {
    html += "<tr><td>Link " + std::to_string(r) + "</td><td>" + std::to_string(r) + " %</td><td>12.5</td></tr>";
  }
  const QString table = QString::fromStdString(html + "</table>");
  PasteTheProgramsWay(state, [&table] {
    auto* data = new QMimeData;
    data->setHtml(table);
    return data;
  });
}
BENCHMARK(BM_PasteSpanningHeading)->Arg(100)->Arg(5000)->Arg(1'000'000'000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same tables laid out in the child with time to finish: `child_cpu_s`
// is what each costs it against its cap (2 s).
void BM_ProbeTable(benchmark::State& state) {
  App();
  LayoutProbeProgram program = GenerousChild();
  const ChildCost cost(program);
  const ScopedLayoutProbe probe(program);
  LayoutRequest table;
  table.mime = MimeText{MimeText::Kind::Rich, {}, OwnTable(state.range(0), state.range(1), state.range(2)).toStdString()};
  const LayoutRequest request = AsPreface(std::move(table));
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
// 4 to 6 runs, paragraphs' ends and letters spread over about 5700
// paragraphs, 7 a font name of 16 million letters), pasted into a shown box
// holding a preface with the layout check installed: refused by its count
// in the window, no child asked (`children` is the number of children asked
// per paste). Target: well within a second on one core (taskset -c 0); read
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
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Held here, not as a static: one destroyed among the static objects at
  // exit, after a box was shown, crashed the program.
  int qtArgc = 1;
  const QApplication app(qtArgc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
