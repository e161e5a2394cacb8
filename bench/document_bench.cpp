// The printed document's share of a report's build: 100 chart pictures
// (SVG trend lines of 2000 points), two to a page with a heading per ten,
// made into a PDF with its outline. Beside it, the largest texts a preface
// may be (the limits of rtf.h): loaded from their RTF files into a text box,
// and printed; and the refusal of a file far past them.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/document/document.h"
#include "platform/document/pdf.h"
#include "platform/document/rich_text_box.h"
#include "platform/document/rtf.h"

namespace {

using namespace platform::doc;

QApplication& App() {
  static int argc = 1;
  static char name[] = "document_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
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

// The largest texts a file may give (rtf.h: paragraphs, runs, characters),
// in the shapes that cost most:
//   0  switches: one paragraph of kMaxFileRuns runs, bold and plain by
//      turns, one character each (one long word: `\b a\b0 b` repeated)
//   1  words: one paragraph of kMaxFileCharacters characters in words,
//      kMaxFileRuns runs
//   2  paragraphs: kMaxFileParagraphs paragraphs of one run each, bold and
//      plain by turns, kMaxFileCharacters characters
//   3  one word: kMaxFileCharacters characters without a space
std::string LargestRtf(std::int64_t shape) {
  std::string rtf = "{\\rtf1 ";
  switch (shape) {
    case 0:
      for (std::size_t i = 0; i < kMaxFileRuns / 2; ++i) rtf += "\\b a\\b0 b";
      break;
    case 1: {
      const std::string word((kMaxFileCharacters / kMaxFileRuns) - 1, 'w');
      for (std::size_t i = 0; i < kMaxFileRuns / 2; ++i) rtf += "\\b " + word + " \\b0 " + word + " ";
      break;
    }
    case 2: {
      const std::string line(kMaxFileCharacters / kMaxFileParagraphs - 1, 'w');
      for (std::size_t i = 0; i < kMaxFileParagraphs; ++i) rtf += (i % 2 ? "\\b0 " : "\\b ") + line + " \\par ";
      break;
    }
    default:
      rtf += std::string(kMaxFileCharacters, 'w');
      break;
  }
  return rtf + "}";
}

const char* ShapeName(std::int64_t shape) {
  static const char* const kNames[] = {"switches", "words", "paragraphs", "one_word"};
  return kNames[std::clamp<std::int64_t>(shape, 0, 3)];
}

// Peak resident memory of the process so far, in MB.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Get Text from File with such a file: read, parsed, set into a text box as
// wide as the report manager's, and laid out whole (as the box does before it
// can show the end or its scroll bar is right).
void BM_LoadLargestText(benchmark::State& state) {
  App();
  QTemporaryDir folder;
  const QString path = folder.filePath("preface.rtf");
  QFile file(path);
  const std::string rtf = LargestRtf(state.range(0));
  if (!file.open(QIODevice::WriteOnly) || file.write(rtf.data(), static_cast<qint64>(rtf.size())) < 0) {
    state.SkipWithError("no file");
    return;
  }
  file.close();
  RichTextBox box;
  box.resize(640, 400);
  for (auto _ : state) {
    std::error_code error;
    if (!box.LoadFile(path, 1252, error)) {
      state.SkipWithError(error.message().c_str());
      return;
    }
    benchmark::DoNotOptimize(box.document()->documentLayout()->documentSize());
  }
  const RichText text = box.Rich();
  std::size_t runs = 0;
  for (const RichParagraph& p : text.paragraphs) runs += p.runs.size();
  state.SetLabel(ShapeName(state.range(0)));
  state.counters["runs"] = static_cast<double>(runs);
  state.counters["paragraphs"] = static_cast<double>(text.paragraphs.size());
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_LoadLargestText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The same texts printed: laid out into a document (they flow over pages)
// and made into a PDF, as Create PDF does with a preface.
void BM_PrintLargestText(benchmark::State& state) {
  App();
  const std::optional<RichText> text = ReadRichTextFile(LargestRtf(state.range(0)), 1252);
  if (!text) {
    state.SkipWithError("refused");
    return;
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
  state.SetLabel(ShapeName(state.range(0)));
  state.counters["pages"] = pages;
  state.counters["pdf_MB"] = static_cast<double>(bytes) / (1 << 20);
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_PrintLargestText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A file of the largest size (32 MB) of format switches, 3.7 million runs:
// refused as soon as the reading passes the runs a text may have.
void BM_RefuseSwitchesFile(benchmark::State& state) {
  std::string rtf = "{\\rtf1 ";
  while (rtf.size() + 10 < static_cast<std::size_t>(RichTextBox::kMaxFileBytes)) rtf += "\\b a\\b0 b";
  rtf += "}";
  for (auto _ : state) {
    TextLimit exceeded = TextLimit::None;
    benchmark::DoNotOptimize(ReadRichTextFile(rtf, 1252, {}, DefaultAnsiCodec(), &exceeded));
    if (exceeded != TextLimit::Runs) state.SkipWithError("not refused for its runs");
  }
}
BENCHMARK(BM_RefuseSwitchesFile)->Unit(benchmark::kMillisecond);

}  // namespace
