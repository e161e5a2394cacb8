// lvreport: logfiles to a printed report in PDF, by the program's own road:
// import, the interactive report's model, the time alignment committed
// unseen, the page graphs, picks of interfaces, statistics and streams
// through the charting code, each chart added to the printed report, and
// the report built and saved as PDF.
#include <QApplication>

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
#include "platform/file_names.h"
#include "platform/output_file.h"
#include "platform/qt_noise.h"
#include "platform/ui_seam.h"
#include "preport/preport_main.h"
#include "preport/preport_state.h"
#include "settings/locale_fonts.h"
#include "settings/profile_records.h"
#include "settings/profiles_cs.h"
#include "settings/report_logo.h"
#include "settings/settings_globals.h"
#include "shell/import/import_driver.h"
#include "areport_road.h"
#include "command_line.h"
#include "left_out.h"
#include "run_page.h"

namespace {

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
int ChartPage(std::int32_t p, const lvreport::Picks& options) {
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

// Settings as a fresh start of the program makes them: the texts of the
// locale (with the program's fallback to English), its fonts, the default
// chart style and palette.
void StartSettings() {
  settings::ApplyFreshSettings();
  gLCID = core::MachineLCID();
  BindStringLibraries();
  settings::InstallFontSubstitutions();
  gCurrentChartStyle = settings::MakeDefaultChartStyle(-1);
  settings::BuildSeriesPalette(0);
}

// The built-in layout with what the command line changes.
void ApplyLayout(const lvreport::LayoutChoice& layout) {
  preport::ClearPReport();
  gPReportLayout = settings::MakeDefaultLayout(-1);
  if (layout.title) gPReportLayout.Title = *layout.title;
  if (layout.onePerPage) gPReportLayout.ChartsPerPage = 1;
  if (layout.noContents) gPReportLayout.IncludeContents = 0;
  if (layout.noGlossary) gPReportLayout.IncludeGlossary = 0;
  settings::SetBackgroundLogo(gPReportLayout.Logo);
}

// The messages the road showed, on stderr as they come due.
void SayMessages(platform::ui::DefaultSeam& seam) {
  for (const auto& message : seam.messages()) std::cerr << "lvreport: " << message.text.toStdString() << "\n";
  seam.clear();
}

// Imports the logfiles and builds the interactive report's model from them;
// false, said, when there is no measurement to chart.
bool ImportLogfiles(const QStringList& files, platform::ui::DefaultSeam& seam) {
  gLogFiles.clear();
  for (const QString& path : files) gLogFiles.push_back(shell::MakeLogFileEntry(path));
  const bool imported = shell::ImportChosenLogfiles();
  SayMessages(seam);
  gIfUserLabels = 0;
  if (imported && BuildIReportModel() == -1) return true;
  std::cerr << "lvreport: no measurement to chart\n";
  core::CloseAllDataFiles();
  return false;
}

int ListPages(const lvreport::CommandLine& line, platform::ui::DefaultSeam& seam) {
  if (!ImportLogfiles(line.logfiles, seam)) return 1;
  for (std::size_t p = 0; p < gMeasPages.size(); ++p) std::cout << p + 1 << "\t" << gMeasPages[p].Name.toStdString() << "\n";
  return 0;
}

// Whether the logfiles have every page named; the first they lack is said.
bool PagesThere(const lvreport::Picks& picks) {
  for (std::int32_t p : picks.pages) {
    if (p < 1 || p > Count(gMeasPages)) {
      std::cerr << "lvreport: no measurement page " << p << "\n";
      return false;
    }
  }
  return true;
}

// Charts the pages asked for (every page when none was named); the count of
// charts added.
int ChartPages(const lvreport::Picks& picks) {
  std::vector<std::int32_t> chosen = picks.pages;
  if (chosen.empty()) {
    for (std::int32_t p = 1; p <= Count(gMeasPages); ++p) chosen.push_back(p);
  }
  int added = 0;
  for (std::int32_t p : chosen) added += ChartPage(p, picks);
  return added;
}

// The picks road: the layout, the page judged against it before any logfile
// is read, the pages named looked for before any is charted, the charts, and
// the report built and saved as PDF.
int MakeReport(const lvreport::CommandLine& line, platform::ui::DefaultSeam& seam) {
  ApplyLayout(line.layout);
  if (lvreport::PageRefused()) return 1;
  if (!ImportLogfiles(line.logfiles, seam)) return 1;
  if (!PagesThere(line.picks)) {
    core::CloseAllDataFiles();
    return lvreport::kExitWrongCommandLine;
  }
  charting::CommitTimeAlignmentUnseen();
  charting::CreatePageGraphs(Count(gMeasPages));
  const int added = ChartPages(line.picks);
  // A report without a single chart is no report: nothing is written.
  if (added == 0) {
    SayMessages(seam);
    lvreport::SayNoChart();
    core::CloseAllDataFiles();
    return 1;
  }
  const QString& pdf = *line.pdf;
  platform::WriteResult result = platform::WriteResult::Failed;
  const bool written = preport::BuildPReport(preport::Output::Pdf, pdf, &result);
  SayMessages(seam);
  core::CloseAllDataFiles();
  if (!written) return 1;
  std::cout << lvreport::Counted(added, "chart", "charts") << " in "
            << lvreport::Counted(Count(gPReportSections), "section", "sections") << ", "
            << lvreport::Counted(gPReportFrontPages, "contents page", "contents pages") << ": " << pdf.toStdString()
            << "\n";
  return result == platform::WriteResult::Unconfirmed ? lvreport::kExitUnconfirmed : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt's notes that say nothing about the report stay out of stderr.
  const platform::ScopedQtNoiseFilter quiet;
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  // The logfiles' names with their bytes, whatever their encoding.
  const std::optional<lvreport::CommandLine> read = lvreport::ReadCommandLine(platform::ArgumentsFromBytes(argc, argv));
  if (!read) return lvreport::kExitWrongCommandLine;
  const lvreport::CommandLine& line = *read;
  // The locale of the whole run: what the registry's LCID would say, without
  // writing it. Without the option, the registry's own value holds.
  std::optional<core::ScopedMachineLocale> runLocale;
  if (line.locale) runLocale.emplace(*line.locale);
  if (line.pdf && !CanWritePdf(*line.pdf)) return 1;

  platform::ui::DefaultSeam seam;
  platform::ui::ScopedSeam installed(seam);
  StartSettings();
  lvreport::ChooseRunPage(line);
  switch (line.mode) {
    case lvreport::CommandLine::Mode::ListAReports: return lvreport::ListAReports();
    case lvreport::CommandLine::Mode::AReport: return lvreport::RunAReportToPdf(line.areport, *line.pdf, line.logfiles);
    case lvreport::CommandLine::Mode::ListPages: return ListPages(line, seam);
    case lvreport::CommandLine::Mode::Report: return MakeReport(line, seam);
  }
  return 2;
}
