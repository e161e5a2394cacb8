// A 100-chart printed report to PDF, as the report manager's Create PDF
// makes it: ten measurement pages whose trend graphs (four series of 1440
// points) are each added ten times (exported as SVG pictures), then the
// document built (headings, two charts a page, glossaries, cover, contents,
// headers and footers) and written as PDF with its outline. Target 3 s on
// a machine where the add step of the SVG road (pictures parsed back for
// the pages) took 0.9 s: on a shared machine compare wall_s with that road's
// add_s measured beside it. PDF at most 3 MB. LUMIVAR_BENCH_PDF=<file> keeps
// a copy of the PDF to look at.
#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "peak_memory.h"
#include "charting/chart_builders.h"
#include "core/report_model.h"
#include "core/text_lookup.h"
#include "platform/ui_seam.h"
#include "document/program_printer.h"
#include "document/rtf.h"
#include "preport/paper_check.h"
#include "preport/preport_main.h"
#include "preport/preport_state.h"
#include "preport/preview.h"
#include "settings/locale_fonts.h"
#include "settings/profile_records.h"
#include "settings/report_logo.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "preport_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

constexpr int kPages = 10;
constexpr int kChartsPerPage = 10;

void SetUpPages() {
  gReport = {};
  gMeasPages.resize(kPages);
  gChartPages.resize(kPages);
  charting::CreatePageGraphs(kPages);
  for (int p = 1; p <= kPages; ++p) {
    gMeasPages[static_cast<std::size_t>(p - 1)].Name = QString("Measurement %1").arg(p);
    core::ChartPage& page = gChartPages[static_cast<std::size_t>(p - 1)];
    page.Series.resize(4);
    page.Charts.resize(1);
    for (int s = 0; s < 4; ++s) {
      page.Series[static_cast<std::size_t>(s)].StatNameId = 9200 + s;
      page.Series[static_cast<std::size_t>(s)].GlossaryId = 9200 + s;
      core::SeriesRef ref;
      ref.Slot = s + 1;
      page.Charts[0].Series.push_back(ref);
    }
    platform::graph::Graph& trend = charting::GraphsOf(p)->Trend;
    trend.SetVisible(true);
    trend.SetMainTitle(QString("Trend of page %1").arg(p));
    trend.SetDateTimeMode(true);
    trend.SetSubsets(4);
    trend.SetPoints(1440);
    trend.SetMultiAxesSubsets(0, 2);
    trend.SetMultiAxesSubsets(1, 2);
    for (int s = 0; s < 4; ++s) {
      for (int i = 0; i < 1440; ++i) {
        trend.SetXData(s, i, 46083.0 + i / 1440.0);
        trend.SetYData(s, i, 50 + 40 * std::sin((i + 97 * s + p) / 60.0));
      }
    }
    trend.Action(platform::graph::kActionApply);
  }
}

void SetUp() {
  App();
  gLCID = 1033;
  BindStringLibraries();
  settings::InstallFontSubstitutions();
  SetUpPages();
  gPReportLayout = settings::MakeDefaultLayout(-1);
  settings::SetBackgroundLogo(gPReportLayout.Logo);
}

bool AddHundredCharts() {
  preport::ClearPReport();
  for (int p = 1; p <= kPages; ++p) {
    gSelPage = gChartPage = p;
    gCurChart = 1;
    for (int c = 0; c < kChartsPerPage; ++c) {
      if (!preport::AddToPReport(preport::AddKind::Chart)) return false;
    }
  }
  return true;
}

QString PdfPath() { return QString::fromStdString((preport::ChartPictureFolder().path() / "bench.pdf").string()); }

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void KeepPdf() {
  const char* keep = std::getenv("LUMIVAR_BENCH_PDF");
  if (!keep || !*keep) return;
  QFile::remove(QString::fromLocal8Bit(keep));
  QFile::copy(PdfPath(), QString::fromLocal8Bit(keep));
}

// The whole road: 100 charts added, the report built and saved. Beside the
// wall time (seconds, the mean of the iterations) its add step, their ratio
// and the PDF's bytes.
void BM_HundredChartReportToPdf(benchmark::State& state) {
  platform::ui::DefaultSeam seam;
  platform::ui::ScopedSeam installed(seam);
  SetUp();
  double add = 0;
  double wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!AddHundredCharts()) state.SkipWithError("chart not added");
    add += SecondsSince(start);
    if (!preport::BuildPReport(preport::Output::Pdf, PdfPath())) state.SkipWithError("PDF not written");
    wall += SecondsSince(start);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["wall_s"] = wall / runs;
  state.counters["add_s"] = add / runs;
  state.counters["wall_per_add"] = add > 0 ? wall / add : 0;
  state.counters["pdf_bytes"] = static_cast<double>(QFileInfo(PdfPath()).size());
  KeepPdf();
  preport::ClearPReport();
  charting::CreatePageGraphs(0);
}
BENCHMARK(BM_HundredChartReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// Its two shares: the exports of the charts, and the build of the document with the PDF.
void BM_AddHundredCharts(benchmark::State& state) {
  platform::ui::DefaultSeam seam;
  platform::ui::ScopedSeam installed(seam);
  SetUp();
  for (auto _ : state) {
    if (!AddHundredCharts()) state.SkipWithError("chart not added");
  }
  preport::ClearPReport();
  charting::CreatePageGraphs(0);
}
BENCHMARK(BM_AddHundredCharts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildHundredChartPdf(benchmark::State& state) {
  platform::ui::DefaultSeam seam;
  platform::ui::ScopedSeam installed(seam);
  SetUp();
  if (!AddHundredCharts()) state.SkipWithError("chart not added");
  for (auto _ : state) {
    if (!preport::BuildPReport(preport::Output::Pdf, PdfPath())) state.SkipWithError("PDF not written");
  }
  state.counters["pdf_bytes"] = static_cast<double>(QFileInfo(PdfPath()).size());
  state.counters["svg_bytes"] = static_cast<double>(QFileInfo(gPReportSections[0].Elements[0].PictureFile).size());
  preport::ClearPReport();
  charting::CreatePageGraphs(0);
}
BENCHMARK(BM_BuildHundredChartPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The largest title and page headers the report layout dialog takes (65 535
// characters each), on the same 100-chart report: previewed (argument 0:
// the document built and its first page shown) and saved as PDF (1).
// Shapes (second argument): 0 lines of 79 letters, 1 one word, 2 words of
// four letters, 3 line feeds. Target: preview 2 s, PDF 3 s at most for
// lines (before: 26 s and 58 s, 200 and 500 MB at their peak, every page's
// three headers laid out whole twice and printed whole though most of them
// lies above the page), the headers adding no page: `pages` are the
// report's and the title's (line feeds: a title of almost 3000 pages).
constexpr int kLargestLayoutText = 65535;

QString LargestLayoutText(std::int64_t shape) {
  QString text;
  switch (shape) {
    case 0:
      text = (QString(79, u'x') + u'\n').repeated(kLargestLayoutText / 80 + 1);
      break;
    case 1:
      text = QString(kLargestLayoutText, u'x');
      break;
    case 2:
      text = QStringLiteral("word ").repeated(kLargestLayoutText / 5 + 1);
      break;
    default:
      text = QString(kLargestLayoutText, u'\n');
      break;
  }
  text.truncate(kLargestLayoutText);
  return text;
}

// Shows the preview as a person sees it (its first page drawn), notes its
// pages and closes it.
class PreviewSeam final : public platform::ui::Seam {
 public:
  int Message(QWidget* parent, const platform::ui::MessageRequest& request) override {
    return defaults_.Message(parent, request);
  }
  std::optional<QStringList> ChooseFiles(QWidget* parent, const platform::ui::FileRequest& request) override {
    return defaults_.ChooseFiles(parent, request);
  }
  int RunModal(QDialog& dialog) override {
    if (auto* preview = qobject_cast<preport::FrmPReportPreview*>(&dialog)) pages = preview->document().pageCount();
    dialog.show();
    QCoreApplication::processEvents();
    dialog.accept();
    return dialog.result();
  }
  int pages = 0;

 private:
  platform::ui::DefaultSeam defaults_;
};

void BM_LargestTitleAndHeaders(benchmark::State& state) {
  PreviewSeam seam;
  platform::ui::ScopedSeam installed(seam);
  SetUp();
  if (!AddHundredCharts()) state.SkipWithError("chart not added");
  const bool pdf = state.range(0) == 1;
  const QString text = LargestLayoutText(state.range(1));
  gPReportLayout.Title = text;
  gPReportLayout.Headers = {text, text, text};
  for (auto _ : state) {
    if (!preport::BuildPReport(pdf ? preport::Output::Pdf : preport::Output::Preview, PdfPath())) {
      state.SkipWithError("not built");
    }
  }
  static const char* const kShapes[] = {"lines", "one_word", "words", "line_feeds"};
  state.SetLabel(std::string(pdf ? "pdf " : "preview ") + kShapes[std::clamp<std::int64_t>(state.range(1), 0, 3)]);
  if (pdf) {
    state.counters["pdf_bytes"] = static_cast<double>(QFileInfo(PdfPath()).size());
    KeepPdf();
  } else {
    state.counters["pages"] = seam.pages;
  }
  state.counters["peak_MB"] = bench::PeakMegabytes();
  preport::ClearPReport();
  charting::CreatePageGraphs(0);
}
BENCHMARK(BM_LargestTitleAndHeaders)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A report whose preface prints on about as many Letter pages as a text
// may (words at 72 points: 22 000 words, some 1 050 pages; the argument is
// the words), saved as PDF on Letter. Before it is laid out, each of the
// report's texts is laid out on the page alone, so that one that would
// print on more pages than a text may is refused instead of written out:
// `check_s` is that check (TextsTooLongFor), `wall_s` the whole build with
// it, `pages` the preface's.
class PrefaceOnly final : public preport::ReportManager {
 public:
  explicit PrefaceOnly(doc::RichText preface) : preface_(std::move(preface)) {}
  void AddPRElement(std::int32_t, std::int32_t) override {}
  QString GetUserImageFromFile() override { return {}; }
  doc::RichText Note(std::int32_t) const override { return {}; }
  doc::RichText PrefaceSummary(std::int16_t type) const override { return type == 1 ? preface_ : doc::RichText(); }

 private:
  doc::RichText preface_;
};

void BM_LongPrefaceToPdf(benchmark::State& state) {
  platform::ui::DefaultSeam seam;
  platform::ui::ScopedSeam installed(seam);
  SetUp();
  preport::ClearPReport();
  std::string words;
  for (std::int64_t i = 0; i < state.range(0); ++i) words += "word ";
  PrefaceOnly manager(doc::ReadRtf("{\\rtf1\\fs144 " + words + "}"));
  preport::InstallReportManager(&manager);
  const QPageLayout letter = doc::PageOf(QPageSize(QPageSize::Letter), QPageLayout::Portrait);
  double check = 0;
  double wall = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (!preport::TextsTooLongFor(letter).empty()) state.SkipWithError("the preface is too long for Letter");
    check += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    if (!preport::BuildPReport(preport::Output::Pdf, PdfPath())) state.SkipWithError("PDF not written");
    wall += SecondsSince(start);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["check_s"] = check / runs;
  state.counters["wall_s"] = wall / runs;
  state.counters["pages"] = preport::PrintedPages(manager.PrefaceSummary(1), QPageSize(QPageSize::Letter));
  preport::InstallReportManager(nullptr);
}
BENCHMARK(BM_LongPrefaceToPdf)->Arg(22'000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
