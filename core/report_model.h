// The interactive report's model: one report interface per logfile with
// measurements, one measurement page per category with its merged statistic
// groups and stream groups, one chart page per measurement page, and the
// selection that the window sets and the charts read.
//
// The records live here, beside the measurement store they are derived
// from, because the charts, the printed report and the AutoReport read them
// as well as the window; ireport/ builds them (BuildIReportModel).
//
// Arrays the system numbers from 1 are vectors: element i - 1 holds number i.
// Counts are the vectors' sizes.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace core {

struct ReportInterface {
  std::int16_t FileIndex = 0;      // index of the logfile in gLogFiles
  std::int16_t InterfaceType = 0;  // name: UI text 5099 + type
  QString DisplayName;             // unique among the report's interfaces when generated
  QString FileName;
  std::int16_t DirectionCount = 0;  // 1 or 2
  QString DirectionLabel1;
  QString DirectionLabel2;
  bool Selected = false;  // at least one direction picked
  bool Direction1Selected = false;
  bool Direction2Selected = false;
  std::int32_t TimeOffset = 0;  // seconds, the logfile's time shift
  double StartDate = 0;         // OLE dates
  double EndDate = 0;
  std::int32_t TimeShift = 0;  // seconds, written by the time alignment
};

struct StatItem {
  QString Name;
  bool Selected = false;
  std::int16_t UnitCode = 0;     // 0 or below: the statistic gets no button
  std::int32_t StatisticId = 0;  // the name text id; -9999: named by the user label
  std::int32_t GlossaryId = 0;
};

struct StatGroup {
  std::vector<bool> Present;  // per report interface
  std::int16_t GroupId = 0;
  QString Name;
  std::int32_t SelectedCount = 0;
  std::vector<StatItem> Statistics;
  bool QualifyFlag = false;  // Voice groups above 1: titles add the group's name

  std::int32_t StatisticCount() const { return static_cast<std::int32_t>(Statistics.size()); }
};

inline constexpr std::size_t kStreamKeyCount = 7;

struct StreamItem {
  QString DisplayName;
  bool Selected = false;
  std::array<std::int32_t, kStreamKeyCount> Keys{};
  QString Label;  // as decoded; with the keys, the merge key
};

struct StreamRank {
  double Value = 0;         // the stream's total over its measurements
  std::int32_t Stream = 0;  // 1-based index into the group's streams
};

struct StreamGroup {
  std::vector<bool> Present;  // per report interface
  std::int16_t CreatingInterface = 0;  // tree mode 1: the interface; tree mode 2: 0
  std::int16_t GroupId = 0;            // the measurement's sub-kind
  QString Name;
  std::int32_t SelectedCount = 0;
  std::vector<StreamItem> Streams;
  std::vector<StreamRank> ThroughputOrder;  // after sorting: descending Value
  bool FixedStreamFlag = false;             // Voice sub-kind 1: the model picks its one stream

  std::int32_t StreamCount() const { return static_cast<std::int32_t>(Streams.size()); }
};

// How a page lists its streams.
enum class TreeMode : std::int16_t {
  None = 0,       // no streams
  PerInterface = 1,  // one stream group per measurement, of one interface
  Shared = 2,     // stream groups shared by all interfaces, one per sub-kind
};

struct MeasPage {
  std::int16_t Category = 0;
  QString Name;
  TreeMode Tree = TreeMode::None;
  std::vector<bool> Present;  // per report interface
  std::vector<StatGroup> StatGroups;
  std::int32_t SelectedStatCount = 0;
  std::vector<StreamGroup> StreamGroups;
  std::int32_t SelectedStreamCount = 0;
  std::int16_t ChartKind = 0;  // of the measurement that created the page; 1 benchmark chart
};

// One series of a chart: a reference to a slot of the page's series cache.
struct SeriesRef {
  QString Label;              // legend label, unique within the chart
  std::int16_t UnitCode = 0;  // of the statistic
  std::int32_t Slot = 0;      // 1-based index into the page's series cache
  std::int16_t ColorIndex = 0;   // 0..47, column of the series palette
  std::int16_t PaletteBank = 0;  // 0 or 1, row of the series palette
};

// One chart (tab) of a page. Charts and tabs are tied by Key only.
struct ChartEntry {
  QString Title;
  QString Key;  // Title and a suffix; unique among the page's charts
  std::vector<SeriesRef> Series;
  // The committed selection when the chart was created.
  std::int32_t Interface = 0;
  std::int32_t StreamGroup = 0;
  std::int32_t Stream = 0;
  std::int32_t StatGroup = 0;
  std::int32_t Stat = 0;

  std::int32_t SeriesCount() const { return static_cast<std::int32_t>(Series.size()); }
};

struct SeriesPoint {
  double Time = 0;   // OLE date
  double Value = 0;  // -9999: no value recorded
};

// One slot of a page's series cache: the points of one selection, copied
// from the measurement's cube inside the trim window.
struct ChartSeries {
  bool InUse = false;
  std::int32_t DisplayIntervalKey = 0;  // interval seconds of the display interval when filled
  double LogInterval = 0;               // seconds between samples
  std::int32_t TimeShift = 0;           // seconds added to every point's time
  double WindowStart = 0;               // trim window when filled (OLE dates)
  double WindowEnd = 0;
  std::vector<SeriesPoint> Points;
  // The selection keys.
  std::int32_t Interface = 0;
  std::int32_t Direction = 0;
  std::int32_t Page = 0;
  std::int32_t StreamGroup = 0;
  std::int32_t Stream = 0;
  std::int32_t StatGroup = 0;
  std::int32_t Stat = 0;  // also the statistic's index in the measurement's group
  // Where the data come from (1-based).
  std::int32_t LogFile = 0;
  std::int32_t Measurement = 0;
  std::int32_t Entity = 0;
  std::int32_t Group = 0;
  bool DirectionFlag = false;  // the measurement group has two directions
  // Of the values that are not -9999; -9999 when there is none.
  double Minimum = -9999;
  double Mean = -9999;
  double Maximum = -9999;
  double Sum = -9999;
  std::int32_t StatNameId = 0;
  std::int32_t GlossaryId = 0;

  std::int32_t PointCount() const { return static_cast<std::int32_t>(Points.size()); }
};

// Sort modes of a chart page.
inline constexpr std::int16_t kChartStatsTogether = 0;
inline constexpr std::int16_t kChartStatsSeparately = 1;

struct ChartPage {
  // Element [d - 1][i - 1]: direction d of interface i is charted on the page.
  std::array<std::vector<bool>, 2> Picked;
  std::vector<std::int16_t> PickedDirectionCounts;  // per report interface
  std::int16_t SortMode = kChartStatsSeparately;
  std::int16_t ChartType = 0;  // 0 trend, 1 summary, 2 pie
  std::vector<ChartEntry> Charts;  // one per chart tab
  std::vector<ChartSeries> Series;  // the page's series cache; only grows

  std::int32_t ChartCount() const { return static_cast<std::int32_t>(Charts.size()); }
};

// One report's model. A new report is built into a context of its own and
// installed only when it has at least one page.
struct ReportContext {
  std::vector<ReportInterface> Interfaces;
  std::vector<MeasPage> MeasPages;
  std::vector<ChartPage> ChartPages;  // same index as MeasPages
  std::int16_t ChartSortMode = 0;
};

}  // namespace core

// The installed report; the globals below name its parts.
extern core::ReportContext gReport;
extern std::vector<core::ReportInterface>& gReportInterfaces;
extern std::vector<core::MeasPage>& gMeasPages;
extern std::vector<core::ChartPage>& gChartPages;
extern std::int16_t& gChartSortMode;

// The selection: the window's handlers set the working members, and
// CommitSelection copies them to the committed members that the charts read.
// All hold 1-based indexes; the model build leaves gSelPage at 1.
extern std::int32_t gSelPage;          // measurement page
extern std::int32_t gSelInterface;     // report interface last toggled
extern std::int32_t gSelDirection;     // direction last toggled: 1 or 2
extern std::int32_t gSelStatGroup;     // statistic group shown
extern std::int32_t gSelStat;          // statistic last toggled
extern std::int32_t gSelStreamGroup;   // stream group shown
extern std::int32_t gSelStream;        // stream last toggled
extern std::int32_t gChartPage;
extern std::int32_t gChartInterface;
extern std::int32_t gChartDirection;
extern std::int32_t gChartStatGroup;
extern std::int32_t gChartStat;
extern std::int32_t gChartStreamGroup;
extern std::int32_t gChartStream;
void CommitSelection();

extern std::int32_t gCurChart;       // the current chart (tab) of the current page
extern bool gIReportLoading;         // the window is loading: no redraws
extern bool gClearingSelection;      // an AutoReport run unchecks streams
