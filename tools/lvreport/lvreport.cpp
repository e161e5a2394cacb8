// lvreport: logfiles to a printed report in PDF, by the program's own road:
// import, the interactive report's model, the time alignment committed
// unseen, the page graphs, picks of interfaces, statistics and streams
// through the charting code, each chart added to the printed report, and
// the report built and saved as PDF.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <iostream>
#include <optional>

#include "charting/apply_selection.h"
#include "charting/chart_builders.h"
#include "charting/time_align.h"
#include "core/data_files.h"
#include "core/machine_locale.h"
#include "core/measurement_store.h"
#include "core/report_model.h"
#include "core/report_road.h"
#include "core/text_lookup.h"
#include "ireport/model_build.h"
#include "document/program_printer.h"
#include "platform/file_names.h"
#include "platform/output_file.h"
#include "platform/qt_noise.h"
#include "platform/ui_seam.h"
#include "preport/preport_main.h"
#include "preport/preport_state.h"
#include "preport/report_page.h"
#include "settings/locale_fonts.h"
#include "settings/profile_records.h"
#include "settings/profiles_cs.h"
#include "settings/report_logo.h"
#include "settings/settings_globals.h"
#include "shell/import/import_driver.h"
#include "areport_road.h"
#include "left_out.h"

namespace {

struct Options {
  std::vector<std::int32_t> pages;  // empty: every page
  int stats = 2;                    // statistics picked per page
  int streams = 3;                  // streams picked on pages with streams
  std::vector<std::int16_t> chartTypes{0};
  bool together = false;
};

std::int32_t Count(const auto& list) { return static_cast<std::int32_t>(list.size()); }

void PickInterfaces() {
  for (std::int32_t i = 1; i <= Count(gReportInterfaces); ++i) {
    core::ReportInterface& iface = gReportInterfaces[static_cast<std::size_t>(i - 1)];
    for (std::int32_t d = 1; d <= iface.DirectionCount; ++d) {
      (d == 1 ? iface.Direction1Selected : iface.Direction2Selected) = true;
      iface.Selected = true;
      gChartInterface = i;
      gChartDirection = d;
      charting::ApplyInterfaceSelection();
    }
  }
}

// The first statistics with buttons, group by group.
void PickStatistics(core::MeasPage& page, int wanted) {
  int picked = 0;
  for (std::int32_t g = 1; g <= Count(page.StatGroups) && picked < wanted; ++g) {
    core::StatGroup& group = page.StatGroups[static_cast<std::size_t>(g - 1)];
    for (std::int32_t s = 1; s <= group.StatisticCount() && picked < wanted; ++s) {
      core::StatItem& stat = group.Statistics[static_cast<std::size_t>(s - 1)];
      if (stat.UnitCode <= 0) continue;
      stat.Selected = true;
      ++group.SelectedCount;
      ++page.SelectedStatCount;
      gSelStatGroup = gChartStatGroup = g;
      gSelStat = gChartStat = s;
      charting::ApplyStatSelection();
      ++picked;
    }
  }
}

// The busiest streams of the first group that has any.
void PickStreams(core::MeasPage& page, int wanted) {
  for (std::int32_t g = 1; g <= Count(page.StreamGroups); ++g) {
    core::StreamGroup& group = page.StreamGroups[static_cast<std::size_t>(g - 1)];
    if (group.Streams.empty() || group.FixedStreamFlag) continue;
    std::vector<std::int32_t> order;
    for (const core::StreamRank& rank : group.ThroughputOrder) order.push_back(rank.Stream);
    if (order.empty()) {
      for (std::int32_t k = 1; k <= group.StreamCount(); ++k) order.push_back(k);
    }
    int picked = 0;
    for (std::int32_t k : order) {
      if (picked >= wanted) break;
      if (k < 1 || k > group.StreamCount()) continue;
      group.Streams[static_cast<std::size_t>(k - 1)].Selected = true;
      ++group.SelectedCount;
      ++page.SelectedStreamCount;
      gSelStreamGroup = gChartStreamGroup = g;
      gSelStream = gChartStream = k;
      charting::ApplyStreamSelection();
      ++picked;
    }
    return;
  }
}

// Charts page p as a person would, and adds every chart of the chosen types.
int ChartPage(std::int32_t p, const Options& options) {
  gSelPage = gChartPage = p;
  core::MeasPage& page = gMeasPages[static_cast<std::size_t>(p - 1)];
  core::ChartPage& charts = gChartPages[static_cast<std::size_t>(p - 1)];
  charts.SortMode = options.together ? core::kChartStatsTogether : core::kChartStatsSeparately;
  gChartSortMode = charts.SortMode;
  {
    charting::ScopedRedrawBatch batch;
    charting::SyncPageCharts();
    PickInterfaces();
    PickStatistics(page, options.stats);
    if (page.Tree != core::TreeMode::None) PickStreams(page, options.streams);
  }
  // A benchmark page shows its own chart whatever the chart type (on the
  // trend graph): each of its charts is added once.
  const std::vector<std::int16_t> types = page.ChartKind == 1 ? std::vector<std::int16_t>{0} : options.chartTypes;
  int added = 0;
  for (std::int32_t c = 1; c <= charts.ChartCount(); ++c) {
    gCurChart = c;
    for (std::int16_t type : types) {
      charts.ChartType = type;
      charting::DrawCurrentChart(true, false);
      preport::LeftOutChart leftOut;
      if (preport::AddToPReport(preport::AddKind::Chart, &leftOut)) {
        ++added;
      } else {
        lvreport::SayLeftOut(leftOut);
      }
    }
  }
  charts.ChartType = 0;
  return added;
}

// The PDF's name is looked at before any work: only a regular file or a new
// name in an existing folder is written.
bool CanWritePdf(const QString& path) {
  const std::error_code refusal = platform::CheckOutputFile(path.toStdString());
  if (!refusal) return true;
  std::cerr << "lvreport: " << path.toStdString() << " cannot be written: " << refusal.message() << "\n";
  return false;
}

constexpr const char* kUsage =
    "usage: lvreport -o report.pdf [options] <logfile> [... at most 8]\n"
    "       lvreport --areport NAME --pdf report.pdf <logfile> [... at most 8]\n"
    "       lvreport --list\n"
    "       lvreport --help\n";

// A wrong command line: what is wrong, the usage, status 2.
int WrongCommandLine(const std::string& what) {
  if (!what.empty()) std::cerr << "lvreport: " << what << "\n";
  std::cerr << kUsage;
  return 2;
}

int BadValue(const QCommandLineOption& option, const QString& value, const char* wanted) {
  return WrongCommandLine("bad value \"" + value.toStdString() + "\" of --" + option.names().constLast().toStdString() +
                          ": " + wanted);
}

// The numbers of a list, each once, in the order first named ("2,1,2" is 2, 1).
std::vector<std::int32_t> ParseNumbers(const QString& text, bool* ok) {
  std::vector<std::int32_t> out;
  *ok = true;
  for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
    bool good = false;
    const int n = part.trimmed().toInt(&good);
    if (!good) *ok = false;
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt's notes that say nothing about the report stay out of stderr.
  const platform::ScopedQtNoiseFilter quiet;
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Logfiles to a printed report in PDF.\n"
      "Exit status:\n"
      "  0  the PDF was written (or the pages or definitions listed)\n"
      "  1  the report could not be made (one without any chart among them) or the PDF\n"
      "     could not be written\n"
      "  2  a wrong command line\n"
      "  4  the PDF was written, but the disk reported an error while confirming it;\n"
      "     it may not survive a power failure"));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("logfiles"), QStringLiteral("up to eight logfiles"));
  const QCommandLineOption out({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("the PDF file"),
                               QStringLiteral("file"));
  const QCommandLineOption pages(QStringLiteral("pages"), QStringLiteral("measurement pages to chart (1,3); all"),
                                 QStringLiteral("list"));
  const QCommandLineOption stats(QStringLiteral("stats"), QStringLiteral("statistics picked per page (2)"),
                                 QStringLiteral("n"), QStringLiteral("2"));
  const QCommandLineOption streams(QStringLiteral("streams"), QStringLiteral("busiest streams picked (3)"),
                                   QStringLiteral("n"), QStringLiteral("3"));
  const QCommandLineOption types(QStringLiteral("charts"), QStringLiteral("chart types: trend,summary,pie (trend)"),
                                 QStringLiteral("list"), QStringLiteral("trend"));
  const QCommandLineOption together(QStringLiteral("together"), QStringLiteral("chart statistics together"));
  const QCommandLineOption title(QStringLiteral("title"), QStringLiteral("the report's title"), QStringLiteral("text"));
  const QCommandLineOption onePerPage(QStringLiteral("one-per-page"), QStringLiteral("one chart per page"));
  const QCommandLineOption noContents(QStringLiteral("no-contents"), QStringLiteral("no table of contents"));
  const QCommandLineOption noGlossary(QStringLiteral("no-glossary"), QStringLiteral("no glossary pages"));
  const QCommandLineOption locale(QStringLiteral("locale"),
                                  QStringLiteral("the locale of the run, 1033 or 1041: texts, fonts and the code page "
                                                 "of the profile files (the registry's LCID)"),
                                  QStringLiteral("id"));
  const QCommandLineOption list(QStringLiteral("list-pages"), QStringLiteral("list the measurement pages and stop"));
  const QCommandLineOption areport(QStringLiteral("areport"),
                                   QStringLiteral("run this AutoReport definition (with --pdf)"), QStringLiteral("name"));
  const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("the PDF file of --areport"), QStringLiteral("file"));
  const QCommandLineOption listAReports(QStringLiteral("list"), QStringLiteral("list the AutoReport definitions"));
  const QCommandLineOption paper(QStringLiteral("paper"),
                                 QStringLiteral("the paper of this run: A4, A5, A6, Letter, Legal, ... (the one "
                                                "Printer Setup chose, else the locale's)"),
                                 QStringLiteral("name"));
  const QCommandLineOption orientation(QStringLiteral("orientation"),
                                       QStringLiteral("the orientation of this run: portrait or landscape (the one "
                                                      "Printer Setup chose, else portrait)"),
                                       QStringLiteral("way"));
  parser.addOptions({out, pages, stats, streams, types, together, title, onePerPage, noContents, noGlossary, locale,
                     list, areport, pdf, listAReports, paper, orientation});
  // The logfiles' names with their bytes, whatever their encoding. An
  // unknown option, or one without its value, is a wrong command line.
  if (!parser.parse(platform::ArgumentsFromBytes(argc, argv))) return WrongCommandLine(parser.errorText().toStdString());
  if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);

  Options options;
  bool ok = true;
  options.stats = parser.value(stats).toInt(&ok);
  if (!ok || options.stats < 0) return BadValue(stats, parser.value(stats), "a whole number, 0 or more");
  options.streams = parser.value(streams).toInt(&ok);
  if (!ok || options.streams < 0) return BadValue(streams, parser.value(streams), "a whole number, 0 or more");
  if (parser.isSet(pages)) {
    options.pages = ParseNumbers(parser.value(pages), &ok);
    if (!ok) return BadValue(pages, parser.value(pages), "page numbers separated by commas");
  }
  options.chartTypes.clear();
  for (const QString& type : parser.value(types).split(u',', Qt::SkipEmptyParts)) {
    if (type == QStringLiteral("trend")) options.chartTypes.push_back(0);
    else if (type == QStringLiteral("summary")) options.chartTypes.push_back(1);
    else if (type == QStringLiteral("pie")) options.chartTypes.push_back(2);
    else ok = false;
  }
  if (!ok || options.chartTypes.empty()) return BadValue(types, parser.value(types), "trend, summary or pie, separated by commas");
  options.together = parser.isSet(together);
  // The locale of the whole run: what the registry's LCID would say, without
  // writing it. Without the option, the registry's own value holds.
  std::optional<core::ScopedMachineLocale> runLocale;
  if (parser.isSet(locale)) {
    const QString id = parser.value(locale).trimmed();
    if (id != QStringLiteral("1033") && id != QStringLiteral("1041")) {
      return BadValue(locale, parser.value(locale), "1033 or 1041");
    }
    runLocale.emplace(id.toInt());
  }
  std::optional<QPageSize> runPaper;
  if (parser.isSet(paper)) {
    runPaper = doc::PaperNamed(parser.value(paper));
    if (!runPaper) return BadValue(paper, parser.value(paper), "a paper such as A4, A5, A6, Letter or Legal");
  }
  std::optional<QPageLayout::Orientation> runOrientation;
  if (parser.isSet(orientation)) {
    const QString way = parser.value(orientation).trimmed().toLower();
    if (way == QStringLiteral("portrait")) runOrientation = QPageLayout::Portrait;
    else if (way == QStringLiteral("landscape")) runOrientation = QPageLayout::Landscape;
    else return BadValue(orientation, parser.value(orientation), "portrait or landscape");
  }
  const QStringList files = parser.positionalArguments();
  const bool autoReport = parser.isSet(areport) || parser.isSet(listAReports);
  if ((!parser.isSet(listAReports) && (files.isEmpty() || files.size() > 8)) ||
      (!autoReport && !parser.isSet(out) && !parser.isSet(list)) || (parser.isSet(areport) && !parser.isSet(pdf))) {
    return WrongCommandLine({});
  }

  if (parser.isSet(areport) && !CanWritePdf(parser.value(pdf))) return 1;
  if (!autoReport && !parser.isSet(list) && !CanWritePdf(parser.value(out))) return 1;

  platform::ui::DefaultSeam seam;
  platform::ui::ScopedSeam installed(seam);
  settings::ApplyFreshSettings();
  // The texts of the locale, with the program's fallback to English.
  gLCID = core::MachineLCID();
  BindStringLibraries();
  settings::InstallFontSubstitutions();
  // The page Printer Setup chose, as the program prints on it; the command
  // line may choose another paper or orientation for this run (nothing is
  // stored).
  preport::LoadPrinterSetup();
  if (runPaper || runOrientation) {
    const QPageLayout page = preport::ReportPage();
    doc::ChooseProgramPrinter(doc::ProgramPrinterName().value_or(QString()),
                                        doc::PageOf(runPaper.value_or(page.pageSize()),
                                                              runOrientation.value_or(page.orientation())));
  }
  gCurrentChartStyle = settings::MakeDefaultChartStyle(-1);
  settings::BuildSeriesPalette(0);
  if (parser.isSet(listAReports)) return lvreport::ListAReports();
  if (parser.isSet(areport)) return lvreport::RunAReportToPdf(parser.value(areport), parser.value(pdf), files);

  gLogFiles.clear();
  for (const QString& path : files) gLogFiles.push_back(shell::MakeLogFileEntry(path));
  // The messages the road showed, on stderr as they come due.
  const auto sayMessages = [&seam] {
    for (const auto& message : seam.messages()) std::cerr << "lvreport: " << message.text.toStdString() << "\n";
    seam.clear();
  };
  const bool imported = shell::ImportChosenLogfiles();
  sayMessages();
  gIfUserLabels = 0;
  if (!imported || BuildIReportModel() != -1) {
    std::cerr << "lvreport: no measurement to chart\n";
    core::CloseAllDataFiles();
    return 1;
  }
  if (parser.isSet(list)) {
    for (std::size_t p = 0; p < gMeasPages.size(); ++p) std::cout << p + 1 << "\t" << gMeasPages[p].Name.toStdString() << "\n";
    return 0;
  }
  charting::CommitTimeAlignmentUnseen();
  charting::CreatePageGraphs(static_cast<std::int32_t>(gMeasPages.size()));

  preport::ClearPReport();
  gPReportLayout = settings::MakeDefaultLayout(-1);
  if (parser.isSet(title)) gPReportLayout.Title = parser.value(title);
  if (parser.isSet(onePerPage)) gPReportLayout.ChartsPerPage = 1;
  if (parser.isSet(noContents)) gPReportLayout.IncludeContents = 0;
  if (parser.isSet(noGlossary)) gPReportLayout.IncludeGlossary = 0;
  settings::SetBackgroundLogo(gPReportLayout.Logo);
  // A page the report cannot be laid out on is refused before a chart is drawn.
  if (const std::optional<QString> refusal = preport::PageRefusal(preport::ReportPage())) {
    std::cerr << "lvreport: " << refusal->toStdString() << "\n";
    core::CloseAllDataFiles();
    return 1;
  }

  std::vector<std::int32_t> chosen = options.pages;
  if (chosen.empty()) {
    for (std::int32_t p = 1; p <= static_cast<std::int32_t>(gMeasPages.size()); ++p) chosen.push_back(p);
  }
  int added = 0;
  for (std::int32_t p : chosen) {
    if (p < 1 || p > static_cast<std::int32_t>(gMeasPages.size())) {
      std::cerr << "lvreport: no measurement page " << p << "\n";
      return 2;
    }
    added += ChartPage(p, options);
  }
  // A report without a single chart is no report: nothing is written.
  if (added == 0) {
    sayMessages();
    lvreport::SayNoChart();
    core::CloseAllDataFiles();
    return 1;
  }
  platform::WriteResult result = platform::WriteResult::Failed;
  const bool written = preport::BuildPReport(preport::Output::Pdf, parser.value(out), &result);
  sayMessages();
  core::CloseAllDataFiles();
  if (!written) return 1;
  std::cout << lvreport::Counted(added, "chart", "charts") << " in "
            << lvreport::Counted(Count(gPReportSections), "section", "sections") << ", "
            << lvreport::Counted(gPReportFrontPages, "contents page", "contents pages") << ": "
            << parser.value(out).toStdString() << "\n";
  return result == platform::WriteResult::Unconfirmed ? lvreport::kExitUnconfirmed : 0;
}
