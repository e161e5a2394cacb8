// The printed document's share of a report's build: 100 chart pictures
// (SVG trend lines of 2000 points), two to a page with a heading per ten,
// made into a PDF with its outline. Beside it, a preface of one paragraph
// with thousands of formatting runs: loaded from its RTF file into a text
// box, and printed.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

// One paragraph of `runs` formatting runs, alternately bold and plain.
std::string ManyRunsRtf(std::int64_t runs) {
  std::string rtf = "{\\rtf1 ";
  for (std::int64_t i = 0; i < runs / 2; ++i) rtf += "\\b a\\b0 b";
  return rtf + "}";
}

// Get Text from File with such a file: read, parsed and set into the box.
void BM_LoadManyRunsRtf(benchmark::State& state) {
  App();
  QTemporaryDir folder;
  const QString path = folder.filePath("preface.rtf");
  QFile file(path);
  const std::string rtf = ManyRunsRtf(state.range(0));
  if (!file.open(QIODevice::WriteOnly) || file.write(rtf.data(), static_cast<qint64>(rtf.size())) < 0) {
    state.SkipWithError("no file");
    return;
  }
  file.close();
  RichTextBox box;
  for (auto _ : state) {
    std::error_code error;
    if (!box.LoadFile(path, 1252, error)) state.SkipWithError("not loaded");
  }
  state.counters["runs"] = static_cast<double>(box.Rich().paragraphs.front().runs.size());
}
BENCHMARK(BM_LoadManyRunsRtf)->Arg(3276)->Arg(26214)->Arg(52428)->Unit(benchmark::kMillisecond);

// The same text printed into a document (it flows over several pages).
void BM_PrintManyRunsRtf(benchmark::State& state) {
  App();
  const RichText text = ReadRtf(ManyRunsRtf(state.range(0)));
  int pages = 0;
  for (auto _ : state) {
    Document doc;
    doc.StartDoc();
    doc.PrintRichText(text);
    doc.EndDoc();
    pages = doc.pageCount();
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintManyRunsRtf)->Arg(3276)->Arg(26214)->Arg(52428)->Unit(benchmark::kMillisecond);

}  // namespace
