// The printed document's share of a report's build: 100 chart pictures
// (SVG trend lines of 2000 points), two to a page with a heading per ten,
// made into a PDF with its outline.
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/document/document.h"
#include "platform/document/pdf.h"

namespace {

using namespace platform::doc;

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "document_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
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

}  // namespace
