#include "preport/preport_main.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QStatusBar>
#include <QStringList>

#include <algorithm>
#include <future>
#include <map>
#include <utility>

#include "charting/areport_state.h"
#include "charting/chart_builders.h"
#include "core/report_model.h"
#include "core/report_road.h"
#include "core/status_bar.h"
#include "core/text_lookup.h"
#include "document/program_printer.h"
#include "document/render.h"
#include "platform/file_calls.h"
#include "platform/graph_export.h"
#include "platform/ui_seam.h"
#include "preport/paper_check.h"
#include "preport/preport_state.h"
#include "preport/printer_dialog.h"
#include "preport/preview.h"
#include "preport/report_document.h"
#include "preport/report_page.h"
#include "settings/locale_fonts.h"
#include "settings/registry_calls.h"

namespace preport {

namespace {

constexpr int kMaxAxes = 5;
constexpr int kTwipsPerPoint = 20;

int StackedAxes(const platform::graph::Graph& graph) {
  if (graph.Kind() == platform::graph::GraphKind::Pepco) return 0;
  int count = 0;
  int sum = 0;
  for (int axis = 0; axis < kMaxAxes; ++axis) {
    ++count;
    sum += graph.MultiAxesSubsets(axis);
    if (sum >= graph.Subsets()) break;
  }
  return count;
}

bool Running() { return gAutoReportMode == -1; }

// The section the element being added belongs to: the chapter being run,
// else the measurement page shown.
SectionKeyKind CurrentSectionKind() { return Running() ? SectionKeyKind::Chapter : SectionKeyKind::MeasPage; }
std::int32_t CurrentSectionKey() { return Running() ? gAReportChapter : gSelPage; }

QString CurrentSectionTitle() {
  const std::int32_t key = CurrentSectionKey();
  if (Running()) {
    if (key >= 0 && static_cast<std::size_t>(key) < gRunAReport.Chapters.size()) {
      return gRunAReport.Chapters[static_cast<std::size_t>(key)].Name;
    }
  } else if (key >= 1 && static_cast<std::size_t>(key) <= gMeasPages.size()) {
    return gMeasPages[static_cast<std::size_t>(key - 1)].Name;
  }
  return {};
}

// The title of the chart that page `page` would show as chart `chart`.
QString ChartTitle(std::int32_t page, std::int32_t chart) {
  if (page < 1 || static_cast<std::size_t>(page) > gChartPages.size()) return {};
  const core::ChartPage& charts = gChartPages[static_cast<std::size_t>(page - 1)];
  if (chart < 1 || chart > charts.ChartCount()) return {};
  return charts.Charts[static_cast<std::size_t>(chart - 1)].Title;
}

// Fills `leftOut` (when given) for a chart not added; false, to be returned.
bool LeaveOut(LeftOutChart* leftOut, const QString& caption, LeftOutReason reason) {
  if (leftOut) *leftOut = {CurrentSectionTitle(), caption.simplified(), reason};
  return false;
}

// The series of the current chart, each as its slot of the page (null for
// a slot the page does not have).
std::vector<const core::ChartSeries*> CurrentChartSeries() {
  std::vector<const core::ChartSeries*> out;
  if (gChartPage < 1 || static_cast<std::size_t>(gChartPage) > gChartPages.size()) return out;
  const core::ChartPage& page = gChartPages[static_cast<std::size_t>(gChartPage - 1)];
  if (gCurChart < 1 || gCurChart > page.ChartCount()) return out;
  for (const core::SeriesRef& ref : page.Charts[static_cast<std::size_t>(gCurChart - 1)].Series) {
    const bool known = ref.Slot >= 1 && static_cast<std::size_t>(ref.Slot) <= page.Series.size();
    out.push_back(known ? &page.Series[static_cast<std::size_t>(ref.Slot - 1)] : nullptr);
  }
  return out;
}

// Why a chart with nothing to draw is left out: a pie has no slice to draw
// also when its series hold values that are all 0 (a slice without a
// positive sum is kept only for its label); anything else holds no value.
LeftOutReason WhyNothingDrawn(const platform::graph::Graph& graph) {
  if (graph.Kind() != platform::graph::GraphKind::Pepco) return LeftOutReason::NoData;
  for (const core::ChartSeries* series : CurrentChartSeries()) {
    if (series && series->Sum != -9999) return LeftOutReason::AllZero;
  }
  return LeftOutReason::NoData;
}

// The chart as an SVG picture in the private folder. The folder belongs to
// this process alone and the picture lives only as long as the report, so
// it is written straight (no sync to disk); a failed write leaves no file.
bool WriteChartPicture(const platform::graph::GraphState& state, QSizeF size, const QString& path,
                       const QString& title) {
  namespace files = platform::files;
  const QByteArray svg = platform::graph::RenderSvg(state, size, title);
  if (svg.isEmpty()) return false;
  const std::string file = path.toStdString();
  files::Descriptor fd(files::Open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) return false;
  bool written = true;
  for (const char* p = svg.constData(), *end = p + svg.size(); written && p < end;) {
    const ssize_t n = files::Write(fd.get(), p, static_cast<std::size_t>(end - p));
    written = n > 0;
    if (written) p += n;
  }
  if (!fd.CloseNow() || !written) {
    files::Unlink(file.c_str());
    return false;
  }
  return true;
}

// A chart as the pages draw it: its snapshot through the graph painter, laid
// out at its export size, so nothing is parsed and its text stays text.
doc::PicturePtr ChartPicture(const PReportElement& element) {
  const platform::graph::GraphSnapshot snapshot = element.Snapshot;
  const QSizeF twips(kExportWidth, element.ExportHeight);
  return doc::Picture::FromPainting(
      twips, QFileInfo(element.PictureFile).fileName(), [snapshot, twips](QPainter& painter, const QRectF& target) {
        platform::graph::RenderPrinted(painter, target, *snapshot, twips / kTwipsPerPoint);
      });
}

// Every picture the build will draw: charts from their snapshots, the
// other files loaded side by side.
std::map<QString, doc::PicturePtr> LoadPictures() {
  std::map<QString, doc::PicturePtr> pictures;
  std::vector<QString> files;
  for (const PReportSection& section : gPReportSections) {
    if (section.Excluded != 0) continue;
    for (const PReportElement& element : section.Elements) {
      if (element.Excluded != 0) continue;
      if (element.Kind == ElementKind::Chart && element.Snapshot) {
        pictures.emplace(element.PictureFile, ChartPicture(element));
      } else {
        files.push_back(element.PictureFile);
      }
    }
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  std::vector<std::future<doc::PicturePtr>> loads;
  loads.reserve(files.size());
  for (const QString& file : files) {
    loads.push_back(std::async(std::launch::async, [file] { return doc::Picture::Load(file); }));
  }
  for (std::size_t i = 0; i < files.size(); ++i) pictures.emplace(files[i], loads[i].get());
  return pictures;
}

}  // namespace

int ExportHeight(int subsets, int axes) {
  if (subsets > 10 || axes >= 5) return kExportHeightTall;
  if (axes == 3 || axes == 4) return kExportHeightMiddle;
  return kExportHeight;
}

QString LeftOutReasonText(LeftOutReason reason) {
  switch (reason) {
    case LeftOutReason::NoChart: return QStringLiteral("nothing to draw");
    case LeftOutReason::NoData: return QStringLiteral("no data");
    case LeftOutReason::AllZero: return QStringLiteral("all values 0");
    case LeftOutReason::NotSaved: return QStringLiteral("its picture could not be saved");
  }
  return {};
}

QString LeftOutCount(const std::vector<LeftOutChart>& leftOut) {
  return leftOut.size() == 1 ? QStringLiteral("1 chart") : QStringLiteral("%1 charts").arg(leftOut.size());
}

QString LeftOutReasons(const std::vector<LeftOutChart>& leftOut) {
  std::vector<std::pair<LeftOutReason, int>> reasons;
  for (const LeftOutChart& chart : leftOut) {
    const auto known = std::find_if(reasons.begin(), reasons.end(),
                                    [&](const auto& counted) { return counted.first == chart.Reason; });
    if (known == reasons.end()) {
      reasons.emplace_back(chart.Reason, 1);
    } else {
      ++known->second;
    }
  }
  QStringList why;
  for (const auto& [reason, count] : reasons) {
    why << (reasons.size() == 1 ? LeftOutReasonText(reason)
                                : QStringLiteral("%1: %2").arg(LeftOutReasonText(reason)).arg(count));
  }
  return why.join(QStringLiteral(", "));
}

std::int32_t FindOrAddPRSection() {
  const SectionKeyKind kind = CurrentSectionKind();
  const std::int32_t key = CurrentSectionKey();
  std::int32_t found = 0;
  for (std::size_t i = 0; i < gPReportSections.size(); ++i) {
    if (gPReportSections[i].KeyKind == kind && gPReportSections[i].Key == key) found = static_cast<std::int32_t>(i + 1);
  }
  if (found > 0) return found;
  PReportSection section;
  section.KeyKind = kind;
  section.Key = key;
  section.Number = static_cast<std::int32_t>(gPReportSections.size() + 1);
  section.Title = CurrentSectionTitle();
  gPReportSections.push_back(std::move(section));
  return static_cast<std::int32_t>(gPReportSections.size());
}

bool AddToPReport(AddKind kind, LeftOutChart* leftOut) {
  platform::graph::Graph* graph = charting::ShownGraph(gSelPage);
  PReportElement element;
  element.Kind = kind == AddKind::Chart ? ElementKind::Chart : ElementKind::Image;
  if (kind == AddKind::Chart) {
    // A hidden graph's titles may be another chart's: the chart is named by its tab.
    if (!graph) return LeaveOut(leftOut, ChartTitle(gSelPage, gCurChart), LeftOutReason::NoChart);
    // A chart of series without any value says only "No data": not a chart for the report.
    if (!graph->Snapshot() || !graph->Snapshot()->HoldsValue()) {
      return LeaveOut(leftOut, graph->MainTitle(), WhyNothingDrawn(*graph));
    }
    const int subsets = graph->Subsets();
    const int height = ExportHeight(subsets, StackedAxes(*graph));
    const QString file = ChartPictureFolder().PictureFile(gPReportElementCount + 1);
    const platform::graph::GraphSnapshot snapshot = graph->Snapshot();
    const QSizeF size(static_cast<double>(kExportWidth) / kTwipsPerPoint, static_cast<double>(height) / kTwipsPerPoint);
    if (file.isEmpty() || !snapshot || !WriteChartPicture(*snapshot, size, file, graph->MainTitle())) {
      platform::ui::MsgBox(QStringLiteral("The chart could not be saved for the printed report; nothing was added."),
                           platform::ui::kOkOnly | platform::ui::kExclamation);
      return LeaveOut(leftOut, graph->MainTitle(), LeftOutReason::NotSaved);
    }
    element.PictureFile = file;
    element.Caption = graph->MainTitle();
    element.Aspect = static_cast<float>(height) / static_cast<float>(kExportWidth);
    element.Snapshot = snapshot;
    element.ExportHeight = height;
    // The series of the current chart give the statistics for the glossary.
    for (const core::ChartSeries* series : CurrentChartSeries()) {
      element.StatNameIds.push_back(series ? series->StatNameId : kNoId);
      element.GlossaryIds.push_back(series ? series->GlossaryId : kNoId);
    }
  } else {
    ReportManager* manager = CurrentReportManager();
    const QString file = manager ? manager->GetUserImageFromFile() : QString();
    if (file.isEmpty()) return false;  // cancelled: no section, no element
    element.PictureFile = file;
    element.Caption = GetUIString(504) + GetUIString(201) + QString::number(gPReportElementCount);
    element.Aspect = kStandardAspect;
  }

  // The picture is there: only now is the section found or made.
  const std::int32_t s = FindOrAddPRSection();
  PReportSection& section = gPReportSections[static_cast<std::size_t>(s - 1)];
  ++gPReportElementCount;
  element.Tile = gPReportElementCount;
  element.Index = section.ElementCount() + 1;
  element.Excluded = 0;
  element.HasNote = 0;
  section.Elements.push_back(element);
  if (ReportManager* manager = CurrentReportManager()) manager->AddPRElement(s, element.Index);
  gPReportTileSection.resize(static_cast<std::size_t>(gPReportElementCount), 0);
  gPReportTileElement.resize(static_cast<std::size_t>(gPReportElementCount), 0);
  gPReportTileSection.back() = s;
  gPReportTileElement.back() = element.Index;
  return true;
}

QString PdfCreator() { return GetUIString(101) + GetUIString(201) + QString::fromUtf8(settings::kExeRevision); }

namespace {

// Lays the report out in the preview's document, on the preview's page.
// False when the page cannot take the report (said, naming the paper and
// why: too small for the report, or for a text that would print on more
// pages than the report prints of one) or the document could not be
// started. `judged`: the Print dialog refused such a page already.
bool LayOutReport(FrmPReportPreview& preview, bool judged = false) {
  if (!judged && (SayPageRefused(preview.page()) || SayTextsRefused(preview.page()))) {
    gCancelled = -1;
    return false;
  }
  ReportDocument report(preview.document());
  report.SetPictures(LoadPictures());
  if (!report.BeginPReport()) {
    gCancelled = -1;
    platform::ui::MsgBox(GetUIString(2766), platform::ui::kOkOnly | platform::ui::kExclamation);
    return false;
  }
  report.AddPReportPreSum(1);
  for (std::size_t m = 1; m <= gPReportSections.size(); ++m) {
    const PReportSection& section = gPReportSections[m - 1];
    if (section.Excluded != 0) continue;
    const auto index = static_cast<std::int32_t>(m);
    report.AddPReportMeas(index);
    const std::int32_t count = section.ElementCount();
    for (std::int32_t e = 1; e <= count; ++e) {
      if (gPReportSections[m - 1].Elements[static_cast<std::size_t>(e - 1)].Excluded == 0) {
        report.AddPReportChart(index, e);
      }
    }
    report.AddPReportGlossary(index);
  }
  report.AddPReportPreSum(2);
  const CoverData cover = CurrentCoverData();
  if (!gPReportLayout.Logo.isEmpty() && cover.Logo.isNull()) {
    platform::ui::MsgBox(GetUIString(2765).arg(gPReportLayout.Logo), platform::ui::kOkOnly | platform::ui::kExclamation);
  }
  report.EndPReport(cover);
  preview.DocumentReady(report.frontPages());
  return true;
}

// Report Manager > Print. The dialog opens on the printer in force and the
// report's page (the page of `preview`, never shown), even one the report
// cannot take (Printer Setup keeps such a page for the charts): there the
// person chooses the page of this print, and OK refuses one the report
// cannot take. The report is laid out once, after it, on the page chosen,
// so that its chart positions, contents and footers are that page's. The
// program printer's page stays.
bool PrintPReport(FrmPReportPreview& preview) {
  // An earlier print's word goes: this one may be cancelled or fail.
  ClearStatusBar1(0);
  QPrinter printer(QPrinter::HighResolution);
  doc::StartFromProgramPrinter(printer);
  printer.setPageLayout(doc::DocumentPageLayout(preview.document()));
  PrinterDialog dialog(PrinterDialog::Purpose::Print, &printer, &preview);
  if (platform::ui::Current().RunModal(dialog) != QDialog::Accepted) return false;
  const QPageLayout chosen =
      doc::PageOf(printer.pageLayout().pageSize(), printer.pageLayout().orientation());
  FrmPReportPreview printed(chosen);
  if (!LayOutReport(printed, true)) return false;
  if (!doc::EnsurePrintTarget(printer, &preview)) return false;
  doc::DescribePdfPrint(printer, gPReportLayout.Title, PdfCreator());
  if (!doc::PrintDocument(printed.document(), printer)) {
    platform::ui::MsgBox(doc::PrintFailedText(QStringLiteral("The report"), printer),
                         platform::ui::kOkOnly | platform::ui::kExclamation);
    return false;
  }
  doc::FinishPdfPrint(printer, printed.document());
  SayInStatusBar1(QStringLiteral("Report printed ") + doc::PrintedWhere(printer));
  return true;
}

}  // namespace

bool BuildPReport(Output output, const QString& pdfPath, platform::WriteResult* pdf) {
  settings::InstallFontSubstitutions();
  FrmPReportPreview preview;
  if (output == Output::Print) return PrintPReport(preview);
  if (!LayOutReport(preview)) return false;

  switch (output) {
    case Output::Preview:
      // The preview covers the main window: what an AutoReport said as it
      // closed (the charts it left out) shows in the preview's own bar.
      if (Running()) preview.statusBar()->showMessage(StatusBar1().Text(core::StatusPanel::Text1));
      platform::ui::Current().RunModal(preview);
      return true;
    case Output::Pdf: {
      const bool written = pdfPath.isEmpty() ? preview.cmdPDF_Click() : preview.WritePdfFile(pdfPath);
      if (pdf) *pdf = preview.pdfResult();
      return written;
    }
    case Output::Print: break;  // above
  }
  return false;
}

}  // namespace preport
