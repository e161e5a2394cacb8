// The printed document's share of a report's build: 100 chart pictures
// (SVG trend lines of 2000 points), two to a page with a heading per ten,
// made into a PDF with its outline. Beside it, the largest texts a preface
// may be (the limits of rtf.h and text_extent.h): loaded from their RTF
// files into a shown text box and laid out, and printed; and the refusal of
// files past them. And plain text without a byte-order mark as large as a
// file may be, decoded.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "document/document.h"
#include "document/pdf/pdf.h"
#include "document/rich_text_box.h"
#include "document/rtf.h"
#include "document/text_encoding.h"
#include "document/text_extent.h"
#include "document/text_limits.h"
#include "peak_memory.h"
#include "largest_texts.h"
#include "support/encoded_texts.h"
#include "support/unheld_script.h"

namespace {

using namespace doc;
using testing_support::Utf16Bytes;

QApplication& App() {
  static int argc = 1;
  static char name[] = "document_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: a QApplication destroyed among the static objects at
  // exit, after the text benchmarks showed their pane, crashes the program
  // (and with it the chain of benchmarks run after it).
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

QByteArray ChartSvg(int seed) {
  QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"348\" viewBox=\"0 0 720 348\">"
                   "<rect width=\"720\" height=\"348\" fill=\"white\" stroke=\"black\"/><polyline fill=\"none\" "
                   "stroke=\"#3060c0\" points=\"";
  for (int i = 0; i < 2000; ++i) {
    svg += QByteArray::number(20 + i * 0.34, 'f', 1) + "," +
           QByteArray::number(174 + 150 * std::sin((i + seed) / 40.0), 'f', 1) + " ";
  }
  svg += "\"/><text x=\"360\" y=\"20\" text-anchor=\"middle\">Chart " + QByteArray::number(seed) + "</text></svg>";
  return svg;
}

void BM_HundredChartsToPdf(benchmark::State& state) {
  App();
  std::vector<PicturePtr> pictures;
  for (int i = 0; i < 100; ++i) pictures.push_back(Picture::FromSvg(ChartSvg(i), QString("%1wmf.tmp").arg(i + 1)));
  for (auto _ : state) {
    Document doc;
    doc.StartDoc();
    int tag = 0;
    for (int i = 0; i < 100; ++i) {
      if (i % 10 == 0) {
        if (i > 0) doc.NewPage();
        doc.SetCurrentY(1800);
        doc.AddTag(QString("%PDF_HEADER|1|Section %1").arg(i / 10 + 1));
        doc.OpenTag(QString("%TAG_HEADER|1|%1|Section %2").arg(++tag).arg(i / 10 + 1));
        doc.PrintParagraph(QString("Section %1").arg(i / 10 + 1));
        doc.CloseTag();
      } else if (i % 2 == 0) {
        doc.NewPage();
      }
      const int top = i % 2 == 0 ? 2880 : 8460;
      doc.SetPosition(720, top);
      doc.AddTag(QString("%PDF_HEADER|2|Chart %1").arg(i + 1));
      doc.OpenTag(QString("%TAG_HEADER|2|%1|Chart %2").arg(++tag).arg(i + 1));
      doc.PrintParagraph(" ");
      doc.CloseTag();
      doc.DrawPicture(pictures[static_cast<std::size_t>(i)], QRect(720, top, 10800, 5220), PictureFit::Stretch);
    }
    doc.EndDoc();
    const QByteArray pdf = MakePdf(doc, PdfInfo{"Lumivar 4.6.4", "Benchmark"});
    benchmark::DoNotOptimize(pdf.size());
  }
}
BENCHMARK(BM_HundredChartsToPdf)->Unit(benchmark::kMillisecond);

// The text pane of the report manager: a shown text box beside its four
// buttons, in a window of the manager's size.
struct TextPane {
  TextPane() {
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(box, 1);
    auto* buttons = new QVBoxLayout;
    for (const char* text : {"Get Text from File", "Save Text to File", "Clear Text", "Save Changes"}) {
      buttons->addWidget(new QPushButton(text));
    }
    layout->addLayout(buttons);
    window.resize(900, 300);
    window.show();
    QCoreApplication::processEvents();
  }
  QWidget window;
  RichTextBox* box = new RichTextBox(&window);
};

bool WriteText(const QString& path, const std::string& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                                               static_cast<qint64>(bytes.size());
}

// Get Text from File with such a file into the shown box, laid out whole and
// drawn, as the report manager shows it (the box lays out the rest of a
// long text after the first screen; its scroll bar and its end need it all).
// Target: 1 s.
void BM_LoadLargestText(benchmark::State& state) {
  App();
  QTemporaryDir folder;
  const QString path = folder.filePath("preface.rtf");
  if (!WriteText(path, bench::LargestRtf(state.range(0)))) {
    state.SkipWithError("no file");
    return;
  }
  TextPane pane;
  for (auto _ : state) {
    std::error_code error;
    if (!pane.box->LoadFile(path, 1252, error)) {
      state.SkipWithError(error.message().c_str());
      return;
    }
    benchmark::DoNotOptimize(pane.box->document()->documentLayout()->documentSize());
    pane.box->moveCursor(QTextCursor::End);
    pane.box->repaint();
  }
  const RichText text = pane.box->Rich();
  std::size_t runs = 0;
  for (const RichParagraph& p : text.paragraphs) runs += p.runs.size();
  state.SetLabel(bench::LargestShapeName(state.range(0)));
  state.counters["runs"] = static_cast<double>(runs);
  state.counters["paragraphs"] = static_cast<double>(text.paragraphs.size());
  state.counters["box_px"] = pane.box->document()->documentLayout()->documentSize().height();
  state.counters["peak_MB"] = bench::PeakMegabytes();
}
BENCHMARK(BM_LoadLargestText)->DenseRange(0, bench::kLargestShapes - 1)->Unit(benchmark::kMillisecond);

// The same texts printed: laid out into a document (they flow over pages)
// and made into a PDF, as Create PDF does with a preface. Target: 3 s.
// `justified`: every paragraph justified, its lines stretched edge to edge.
void PrintLargestText(benchmark::State& state, bool justified) {
  App();
  std::optional<RichText> text = ReadRichTextFile(bench::LargestRtf(state.range(0)), 1252);
  if (!text) {
    state.SkipWithError("refused");
    return;
  }
  if (justified) {
    for (RichParagraph& p : text->paragraphs) p.align = Align::Justify;
  }
  int pages = 0;
  qsizetype bytes = 0;
  for (auto _ : state) {
    Document doc;
    doc.StartDoc();
    doc.PrintRichText(*text);
    doc.EndDoc();
    pages = doc.pageCount();
    bytes = MakePdf(doc, PdfInfo{"Lumivar 4.6.4", "Benchmark"}).size();
  }
  state.SetLabel(bench::LargestShapeName(state.range(0)));
  state.counters["pages"] = pages;
  state.counters["pdf_MB"] = static_cast<double>(bytes) / (1 << 20);
  state.counters["peak_MB"] = bench::PeakMegabytes();
}
void BM_PrintLargestText(benchmark::State& state) { PrintLargestText(state, false); }
BENCHMARK(BM_PrintLargestText)->DenseRange(0, bench::kLargestShapes - 1)->Unit(benchmark::kMillisecond);
void BM_PrintLargestTextJustified(benchmark::State& state) { PrintLargestText(state, true); }
BENCHMARK(BM_PrintLargestTextJustified)->DenseRange(0, bench::kLargestShapes - 1)->Unit(benchmark::kMillisecond);

// Files just past a limit, through Get Text from File into the shown box:
// refused before anything is laid out, the box as it was. Target: 0.1 s.
//   0  the 1638-point words of 6.7 kB that froze the box (3340 lines)
//   1  a megabyte of them (500 000 lines)
//   2  6000 paragraphs 22 inches apart (168 kB)
//   3  100 000 paragraphs 22 inches apart (2.8 MB)
//   4  a 32 MB file of format switches (3.7 million runs)
//   5  50 000 fonts, one word each
//   6  20 992 ideographs in 14 sizes (2.4 MB; it took 4 s to load)
//   7  3400 no-break spaces at 1638 points (6.8 kB; it never returned)
//   8  40 100 tabs at 1638 points
//   9  a font name of 100 000 characters used by 15 000 runs (235 kB)
//  10  a script no installed font holds in 199 sizes (Devanagari, with no
//      font for it, took 32 s to load)
//  11  149 000 pairs of embeddings (it took 97 s to load)
constexpr std::int64_t kRefusedShapes = 12;
std::string RefusedRtf(std::int64_t shape) {
  std::string rtf = "{\\rtf1 ";
  const auto repeat = [&rtf](const std::string& piece, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) rtf += piece;
  };
  switch (shape) {
    case 0:
      rtf += "\\fs3276 ";
      repeat("a ", 3340);
      break;
    case 1:
      rtf += "\\fs3276 ";
      repeat("a ", 500'000);
      break;
    case 2:
      repeat("\\pard\\sb31680\\sa31680 a\\par ", 5999);
      rtf += "a";
      break;
    case 3:
      repeat("\\pard\\sb31680\\sa31680 a\\par ", 99'999);
      rtf += "a";
      break;
    case 4:
      while (rtf.size() + 10 < static_cast<std::size_t>(doc::kMaxTextFileBytes)) rtf += "\\b a\\b0 b";
      break;
    case 6:
      rtf += bench::Ideographs(14, 20'992);
      break;
    case 7:
      rtf += "\\fs3276 ";
      repeat("\\~", 3400);
      break;
    case 8:
      rtf += "\\fs3276 ";
      repeat("\\tab ", 40'100);
      break;
    case 9:
      rtf = "{\\rtf1{\\fonttbl{\\f1 " + std::string(100'000, 'n') + ";}}";
      repeat("\\f1 a\\f0 b", 7500);
      break;
    case 10:
      for (int size = 2; size <= 200; ++size) {
        rtf += "\\fs" + std::to_string(size) + " ";
        repeat(testing_support::UnheldRtf(3) + " ", 2);
      }
      break;
    case 11:
      repeat("\\u8235?\\u8236?", 149'000);
      break;
    case 5:
      rtf = "{\\rtf1{\\fonttbl";
      for (int f = 0; f < 50'000; ++f) rtf += "{\\f" + std::to_string(f) + " Font " + std::to_string(f) + ";}";
      rtf += "}";
      for (int f = 0; f < 50'000; ++f) rtf += "\\f" + std::to_string(f) + " word ";
      break;
  }
  return rtf + "}";
}

void BM_RefuseText(benchmark::State& state) {
  static const char* const kNames[] = {"tall_6.7kB", "tall_1MB",  "spaced_168kB", "spaced_2.8MB",
                                       "switches_32MB", "fonts", "glyphs", "no_break_6.8kB",
                                       "tabs",       "font_name", "fallback",     "directions"};
  App();
  QTemporaryDir folder;
  const QString path = folder.filePath("preface.rtf");
  const std::string rtf = RefusedRtf(state.range(0));
  if (!WriteText(path, rtf)) {
    state.SkipWithError("no file");
    return;
  }
  TextPane pane;
  pane.box->setPlainText("Preface.");
  for (auto _ : state) {
    std::error_code error;
    if (pane.box->LoadFile(path, 1252, error)) {
      state.SkipWithError("not refused");
      return;
    }
    QCoreApplication::processEvents();
  }
  state.SetLabel(kNames[std::clamp<std::int64_t>(state.range(0), 0, kRefusedShapes - 1)]);
  state.counters["file_kB"] = static_cast<double>(rtf.size()) / 1024;
}
BENCHMARK(BM_RefuseText)->DenseRange(0, kRefusedShapes - 1)->Unit(benchmark::kMillisecond);


// Pastes and input-method commits past a limit, into the shown box holding
// a preface: refused before anything is parsed or laid out, the box as it
// was. Target: 0.5 s.
//   0  20 000 tables nested in each other (660 kB of HTML; over 120 s)
//   1  a style attribute of 15 MB (7 s and 784 MB)
//   2  an input method's commit of 80 000 characters in 40 001 paragraphs
//   3  an input method's commit of 4000 lines at 1638 points
constexpr std::int64_t kRefusedInserts = 4;
void BM_RefuseInsert(benchmark::State& state) {
  static const char* const kNames[] = {"nested_tables", "style_15MB", "commit_paragraphs", "commit_tall"};
  App();
  const auto repeat = [](const std::string& piece, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += piece;
    return s;
  };
  const std::int64_t shape = state.range(0);
  QString html;
  if (shape == 0) html = QString::fromStdString(repeat("<table><tr><td>", 20'000) + "x" + repeat("</td></tr></table>", 20'000));
  if (shape == 1) html = QString::fromStdString("<p style=\"" + std::string(15 << 20, ' ') + "\">x</p>");
  TextPane pane;
  if (shape == 3) {
    CharFormat tall;
    tall.pointSize = kMaxPointSize;
    pane.box->SetDefaultFormat(tall);
  }
  pane.box->setPlainText("Preface.");
  pane.box->moveCursor(QTextCursor::End);
  int refused = 0;
  pane.box->onInsertRefused = [&refused](std::error_code, doc::RichTextBox::Road) { ++refused; };
  for (auto _ : state) {
    if (shape < 2) {
      auto* data = new QMimeData;  // the clipboard's
      data->setHtml(html);
      QGuiApplication::clipboard()->setMimeData(data);
      pane.box->paste();
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(QString("a\n").repeated(shape == 2 ? 40'000 : 4000));
      QApplication::sendEvent(pane.box, &commit);
    }
    QCoreApplication::processEvents();
  }
  if (pane.box->toPlainText() != QStringLiteral("Preface.")) state.SkipWithError("not refused");
  state.SetLabel(kNames[std::clamp<std::int64_t>(shape, 0, kRefusedInserts - 1)]);
  state.counters["peak_MB"] = bench::PeakMegabytes();
}
BENCHMARK(BM_RefuseInsert)->DenseRange(0, kRefusedInserts - 1)->Unit(benchmark::kMillisecond);

// A Backspace and a key typed at the end of the largest texts (every
// shape; a table's at the end of its last cell), each judged by the box's
// gate before it is made: far within the limits from the count the box
// keeps (TextTally::AddTyped), with no text counted again. Target: 50 ms
// for the gate; the box lays a paragraph out again for each key, which for
// a single paragraph of 10 000 runs, 150 000 characters or 8000 glyphs
// (shapes 0, 1, 3, 6, 7, 10 and 13 to 15) takes 55 to 175 ms itself.
void BM_TypeIntoLargestText(benchmark::State& state) {
  App();
  const std::optional<RichText> text = ReadRichTextFile(bench::LargestRtf(state.range(0)), 1252);
  if (!text) {
    state.SkipWithError("refused");
    return;
  }
  TextPane pane;
  pane.box->SetRich(*text);
  pane.box->moveCursor(QTextCursor::End);
  if (text->paragraphs.back().cell) {
    // At the end of the table's last cell, before the paragraph a box keeps after a table.
    pane.box->moveCursor(QTextCursor::PreviousBlock);
    pane.box->moveCursor(QTextCursor::EndOfBlock);
  }
  const auto backspaceAndType = [&pane] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(pane.box, &press);
    QKeyEvent type(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(pane.box, &type);
  };
  // The first keys count the whole text; the keys after them, as a person
  // types on, are measured.
  backspaceAndType();
  for (auto _ : state) backspaceAndType();
  state.SetLabel(bench::LargestShapeName(state.range(0)));
}
BENCHMARK(BM_TypeIntoLargestText)->DenseRange(0, bench::kLargestShapes - 1)->Unit(benchmark::kMillisecond);

// A key held at the end of a text at a limit a character typed passes,
// each key refused: 0 300 000 characters (a zero-width non-joiner),
// 1 8000 different ideographs (the same), 2 1000 marks of direction (a
// right-to-left mark), 3 32 000 runs, typed after the last line's end (the
// same), each brought in by Get Text from File. The first key is judged
// (the characters from the count the box keeps, the others by counting the
// text with the key whole); its repeats are refused as it was. Target: a
// repeat costs no judgement (judged again, a repeat cost 127 ms at 32 000
// runs).
constexpr std::int64_t kRefusedKeyShapes = 4;
void BM_RefuseKeyAtLimit(benchmark::State& state) {
  static const char* const kNames[] = {"characters", "different_characters", "marks_of_direction", "runs"};
  App();
  const std::int64_t shape = std::clamp<std::int64_t>(state.range(0), 0, kRefusedKeyShapes - 1);
  const auto inLines = [](const QString& text) {
    QStringList lines;
    for (qsizetype at = 0; at < text.size(); at += 100) lines << text.mid(at, 100);
    return lines.join('\n');
  };
  RichText text;
  QChar typed(0x200C);
  if (shape == 0) text = PlainToRich(inLines(QString("word ").repeated(kMaxFileCharacters / 5)));
  if (shape == 1) {
    QString ideographs;
    for (std::size_t i = 0; i < kMaxTextGlyphs; ++i) ideographs += QChar(static_cast<char16_t>(0x4E00 + i));
    text = PlainToRich(inLines(ideographs));
  }
  if (shape == 2) {
    text = PlainToRich(inLines(QString("w\u200F").repeated(kMaxBidiControls)));
    typed = QChar(0x200F);
  }
  if (shape == 3) {
    std::string rtf = "{\\rtf1 ";
    for (std::size_t i = 0; i < kMaxFileRuns / 2; ++i) rtf += (i ? "\\par " : "") + std::string("{\\b a}b");
    text = ReadRtf(rtf + "}");
    text.paragraphs.push_back({});
  }
  // By Get Text from File, as a person brings such a text in.
  TextPane pane;
  if (pane.box->TakeFileBytes(WriteRtf(text, 1252), 1252)) {
    state.SkipWithError("refused");
    return;
  }
  pane.box->moveCursor(QTextCursor::End);
  const QString before = pane.box->toPlainText();
  int said = 0;
  pane.box->onKeyRefused = [&said](std::error_code) { ++said; };
  const auto press = [&pane, typed](bool repeat) {
    QKeyEvent key(QEvent::KeyPress, typed.unicode(), Qt::NoModifier, QString(typed), repeat);
    QApplication::sendEvent(pane.box, &key);
  };
  // The key pressed is judged; its repeats are measured.
  press(false);
  for (auto _ : state) press(true);
  if (said != 1 || pane.box->toPlainText() != before) state.SkipWithError("not refused");
  state.SetLabel(kNames[shape]);
}
BENCHMARK(BM_RefuseKeyAtLimit)->DenseRange(0, kRefusedKeyShapes - 1)->Unit(benchmark::kMillisecond);

// Plain text without a byte-order mark, as large as a file may be (32 MB):
// the judge of its encoding looks at its start only, so each costs about
// what decoding it costs, whatever the judge's verdict.
//   0  English in code page 1252 with a stray NUL (read as 1252)
//   1  English in UTF-16 LE (read as UTF-16)
//   2  Japanese in UTF-16 LE without a zero byte (read as UTF-16)
//   3  bytes of every value in turn, read in code page 932
constexpr std::int64_t kPlainShapes = 4;
std::string LargestPlainText(std::int64_t shape) {
  std::string line;
  switch (shape) {
    case 0: line = "Line utilization stayed below 40 percent, as planned.\r\n"; break;
    case 1: line = Utf16Bytes("Line utilization stayed below 40 percent, as planned.\r\n", false, false); break;
    case 2: line = Utf16Bytes(QString::fromUtf8("東京と大阪の回線は昼の間ずっと混んでいました"), false, false); break;
    default:
      for (int b = 0; b < 256; ++b) line += static_cast<char>(b);
      break;
  }
  std::string bytes;
  const auto size = static_cast<std::size_t>(kMaxTextFileBytes);
  while (bytes.size() + line.size() <= size) bytes += line;
  if (shape == 0) bytes[1000] = '\0';
  return bytes;
}

void BM_DecodePlainText(benchmark::State& state) {
  static const char* const kNames[] = {"1252_with_a_NUL", "English_UTF-16", "Japanese_UTF-16", "noise_in_932"};
  const std::int64_t shape = std::clamp<std::int64_t>(state.range(0), 0, kPlainShapes - 1);
  const std::string bytes = LargestPlainText(shape);
  for (auto _ : state) benchmark::DoNotOptimize(DecodePlainText(bytes, shape == 3 ? 932 : 1252));
  state.SetLabel(kNames[shape]);
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1024 * 1024);
}
BENCHMARK(BM_DecodePlainText)->DenseRange(0, kPlainShapes - 1)->Unit(benchmark::kMillisecond);

// The same files read as Get Text from File reads them, on a machine of
// code page 1252 and of 932: each is refused by its count as it is read,
// the rest of it unread, in a small part of what decoding it whole costs.
void BM_RefuseLargestPlainFile(benchmark::State& state) {
  static const char* const kNames[] = {"1252_with_a_NUL", "English_UTF-16", "Japanese_UTF-16", "noise"};
  const std::int64_t shape = std::clamp<std::int64_t>(state.range(0), 0, kPlainShapes - 1);
  const int codePage = state.range(1) == 932 ? 932 : 1252;
  const std::string bytes = LargestPlainText(shape);
  TextLimit exceeded = TextLimit::None;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadRichTextFile(bytes, codePage, {}, DefaultAnsiCodec(), &exceeded));
  }
  if (exceeded == TextLimit::None) state.SkipWithError("the file was taken");
  state.SetLabel(std::string(kNames[shape]) + "_on_" + std::to_string(codePage));
  state.counters["limit"] = static_cast<double>(exceeded);
}
BENCHMARK(BM_RefuseLargestPlainFile)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kPlainShapes - 1, 1), {1252, 932}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
