/*
 * Builds the interactive report's model from the logfile list. Each logfile with measurements
 * becomes an interface, and the installed namer may rename the interfaces. Each interface's
 * measurements, in order, go to the page of their category through that page's own PageMerger.
 * Once every interface is merged, each stream group is sorted and its duplicate names numbered.
 * Then one chart page is made per measurement page. gNamer starts at a namer that changes nothing,
 * and ScopedInterfaceNamer swaps it. BuildIReportModel puts the result into the globals.
 */
#include "model_build.h"

#include <QHash>


#include "core/conversions.h"
#include "core/report_road.h"
#include "core/text_lookup.h"
#include "merge.h"
#include "settings/settings_globals.h"

namespace ireport {
namespace {

using core::LogFileEntry;
using core::ReportContext;
using core::ReportInterface;

// An interface's type name is the UI string at this base plus its InterfaceType.
constexpr std::int32_t kInterfaceNameBase = 5099;
constexpr std::int32_t kOrdinalSeparator = 200;  // ":"
// Logfiles in this time mode carry their dates as they are; the others have them converted from
// their first and last seconds.
constexpr std::int16_t kTimeModeVoice = 2;

class KeepNames final : public InterfaceNamer {
 public:
  void NameInterfaces(std::vector<ReportInterface>&) override {}
};

KeepNames gKeepNames;
// Never null: it starts at gKeepNames, and each ScopedInterfaceNamer puts back what it found, so
// nested scopes restore in reverse order.
InterfaceNamer* gNamer = &gKeepNames;

// One interface per logfile with measurements, in list order. Interfaces
// whose type names read alike are numbered in list order (T1:1, T1:2), so
// every generated name is unique.
std::vector<ReportInterface> MakeInterfaces(const std::vector<LogFileEntry>& logFiles) {
  std::vector<ReportInterface> interfaces;
  std::vector<QString> typeNames;
  QHash<QString, std::int32_t> sharing;  // how many interfaces bear each type name
  for (std::size_t f = 0; f < logFiles.size(); ++f) {
    const LogFileEntry& e = logFiles[f];
    if (e.Measurements.empty()) continue;
    ReportInterface i;
    // The 1-based position in the full list, skipped files included, so BuildReportContext can
    // find the entry again.
    i.FileIndex = static_cast<std::int16_t>(f + 1);
    i.InterfaceType = e.InterfaceType;
    i.FileName = e.FileName;
    i.DirectionCount = e.DirectionCount;
    i.DirectionLabel1 = GetUIString(e.DirectionLabel1);
    i.DirectionLabel2 = GetUIString(e.DirectionLabel2);
    if (e.TimeMode == kTimeModeVoice) {
      i.StartDate = e.StartDate;
      i.EndDate = e.EndDate;
    } else {
      i.StartDate = ConvertLogTimeToDate(e.FirstSecond, e.ZoneHours, 0, e.TimeShift, 0);
      i.EndDate = ConvertLogTimeToDate(e.LastSecond, e.ZoneHours, 0, e.TimeShift, 0);
    }
    i.TimeOffset = e.TimeShift;
    // typeNames stays parallel to interfaces and keeps the name before any ordinal is added.
    typeNames.push_back(GetUIString(kInterfaceNameBase + e.InterfaceType));
    ++sharing[typeNames.back()];
    interfaces.push_back(std::move(i));
  }
  // A second pass, since whether a name repeats is known only once every interface is counted: T1,
  // E1, T1 becomes "T1:1", "E1", "T1:2".
  QHash<QString, std::int32_t> ordinal;
  const QString separator = GetUIString(kOrdinalSeparator);
  for (std::size_t k = 0; k < interfaces.size(); ++k) {
    const QString& name = typeNames[k];
    interfaces[k].DisplayName =
        sharing.value(name) > 1 ? name + separator + QString::number(++ordinal[name]) : name;
  }
  return interfaces;
}

}  // namespace

ScopedInterfaceNamer::ScopedInterfaceNamer(InterfaceNamer& namer) : previous_(gNamer) { gNamer = &namer; }
ScopedInterfaceNamer::~ScopedInterfaceNamer() { gNamer = previous_; }

ReportContext BuildReportContext(const std::vector<LogFileEntry>& logFiles, bool askNames, std::int16_t plotBy) {
  ReportContext report;
  report.Interfaces = MakeInterfaces(logFiles);
  // Renaming comes before merging, so filter-group and per-interface group names take the renamed
  // DisplayName.
  if (askNames) gNamer->NameInterfaces(report.Interfaces);

  const auto interfaceCount = static_cast<std::int32_t>(report.Interfaces.size());
  // Pages in order of first appearance; one merger per page for the build.
  std::vector<PageMerger> mergers;
  // i is the 1-based interface index that PageMerger and every Present array expect.
  for (std::int32_t i = 1; i <= interfaceCount; ++i) {
    const ReportInterface& iface = report.Interfaces[static_cast<std::size_t>(i - 1)];
    const LogFileEntry& e = logFiles[static_cast<std::size_t>(iface.FileIndex - 1)];
    for (const core::Measurement& m : e.Measurements) {
      std::size_t p = 0;
      while (p < report.MeasPages.size() && report.MeasPages[p].Category != m.Category) ++p;
      if (p == report.MeasPages.size()) {
        core::MeasPage page;
        page.Category = m.Category;
        page.ChartKind = m.ChartKind;
        page.Name = GetUIString(core::kCategoryNameBase + m.Category);
        page.Tree = TreeModeOf(m.Category);
        page.Present.assign(static_cast<std::size_t>(interfaceCount), false);
        report.MeasPages.push_back(std::move(page));
        mergers.emplace_back(interfaceCount);
      }
      core::MeasPage& page = report.MeasPages[p];
      page.Present[static_cast<std::size_t>(i - 1)] = true;
      mergers[p].MergeGroups(page, i, iface.DisplayName, m);
      mergers[p].MergeEntities(page, i, iface.DisplayName, m);
    }
  }
  // The mergers' tables only serve merging, and nothing merges past here.
  mergers.clear();

  // Sorting and numbering wait until every interface is merged, since shared groups collect
  // streams and sum totals across interfaces.
  for (core::MeasPage& page : report.MeasPages) {
    for (core::StreamGroup& group : page.StreamGroups) {
      SortEntities(group);
      NumberDuplicateNames(group);
    }
  }
  // One chart page per measurement page, in the same order, with each direction's picks and counts
  // sized to the interfaces.
  report.ChartPages.resize(report.MeasPages.size());
  for (core::ChartPage& chart : report.ChartPages) {
    for (auto& direction : chart.Picked) direction.assign(static_cast<std::size_t>(interfaceCount), false);
    chart.PickedDirectionCounts.assign(static_cast<std::size_t>(interfaceCount), 0);
  }
  report.ChartSortMode = plotBy;
  return report;
}

}  // namespace ireport

std::int16_t BuildIReportModel() {
  core::ReportContext report =
      ireport::BuildReportContext(gLogFiles, gIfUserLabels == -1, static_cast<std::int16_t>(gPlotBy));
  // Without a page the globals, the previous model and selection included, are left as they were.
  if (report.MeasPages.empty()) return 0;
  gReport = std::move(report);
  gSelPage = 1;
  gSelInterface = gSelDirection = gSelStatGroup = gSelStat = gSelStreamGroup = gSelStream = 0;
  gCurChart = 0;
  return -1;
}
