/*
 * Keeps one cached series per charted selection on each chart page and fills it from a
 * measurement's value cube. GetSeriesSlot reads the committed selection from the gChart* globals.
 * It returns a slot whose keys and alignment still match; otherwise FindSource locates the source
 * measurement and a free or new slot is taken. SelectSeriesSource then sets the cube cursors, and
 * LoadSeriesPoints reads those cursors and copies the points, so selecting must come before
 * loading. RefreshAllSeries replays every chart's references through GetSeriesSlot, with the
 * globals set in turn to each slot's keys.
 */
#include "series_cache.h"

#include <algorithm>
#include <optional>

#include "charting/display_interval.h"
#include "charting/selection_access.h"
#include "charting/time_align.h"
#include "core/conversions.h"
#include "core/measurement_store.h"

namespace charting {
namespace {

// Marks a missing value in the cube, and in a slot a statistic with no valid value yet;
// LoadSeriesPoints leaves such values out of its sums.
constexpr double kNoValue = -9999;
// Compared with the logfile's TimeMode to choose the voice-quality reading of sample times in
// LoadSeriesPoints.
constexpr std::int16_t kTimeModeVoice = 2;
constexpr double kSecondsPerDay = 86400;

// A slot belongs to the committed selection only when all seven keys equal the gChart* globals;
// interval, shift and window are checked separately by GetSeriesSlot.
bool KeysMatch(const core::ChartSeries& slot) {
  return slot.Interface == gChartInterface && slot.Direction == gChartDirection && slot.Page == gChartPage &&
         slot.StreamGroup == gChartStreamGroup && slot.Stream == gChartStream && slot.StatGroup == gChartStatGroup &&
         slot.Stat == gChartStat;
}

// Compares the item's keys with the first keys of the entry, then the labels; the entry must hold
// at least as many keys as the item.
bool SameStream(const core::StreamEntry& entry, const core::StreamItem& item) {
  return std::equal(item.Keys.begin(), item.Keys.end(), entry.Keys.begin()) && entry.Label == item.Label;
}

// Where FindSource found the data, all 1-based: the measurement in the logfile, the stream in that
// measurement (1 when streams are not matched) and the statistic group.
struct Source {
  std::int32_t measurement = 0;
  std::int32_t stream = 0;
  std::int32_t group = 0;
};

// The first measurement of the page's category in the interface's logfile
// that has the stream and the statistic; nothing when there is none.
std::optional<Source> FindSource(const core::MeasPage& page, const core::LogFileEntry& file) {
  const core::StatGroup& statGroup = At(page.StatGroups, gChartStatGroup);
  for (std::size_t mi = 0; mi < file.Measurements.size(); ++mi) {
    const core::Measurement& m = file.Measurements[mi];
    if (m.Category != page.Category) continue;
    Source source{static_cast<std::int32_t>(mi + 1), 1, 0};
    // Streams are matched only when the page has stream groups and the measurement has streams;
    // otherwise stream 1 is kept.
    if (!page.StreamGroups.empty() && m.StreamCount > 0) {
      const core::StreamGroup& streamGroup = At(page.StreamGroups, gChartStreamGroup);
      if (m.SubKind != streamGroup.GroupId) continue;
      const core::StreamItem& item = At(streamGroup.Streams, gChartStream);
      // Reset so that a measurement lacking the selected stream is skipped below.
      source.stream = 0;
      for (std::size_t r = 0; r < m.Streams.size(); ++r) {
        if (SameStream(m.Streams[r], item)) {
          source.stream = static_cast<std::int32_t>(r + 1);
          break;
        }
      }
      if (source.stream == 0) continue;
    }
    for (std::size_t g = 0; g < m.Groups.size(); ++g) {
      const core::MeasurementGroup& group = m.Groups[g];
      if (group.GroupId != statGroup.GroupId) continue;
      // A group with fewer directions or statistics than selected ends the whole search with
      // nothing, not just this measurement.
      if (group.DirectionCount < gChartDirection || gChartStat > group.StatCount) return std::nullopt;
      if (static_cast<std::size_t>(gChartStat) > group.Units.size() ||
          group.Units[static_cast<std::size_t>(gChartStat - 1)] == 0) {
        break;  // not in this measurement: try the next
      }
      source.group = static_cast<std::int32_t>(g + 1);
      return source;
    }
  }
  return std::nullopt;
}

}  // namespace

// Only the first slot whose keys match is considered. When its interval, shift and window are
// current it is returned as is. Otherwise it is reused with its source fields unchanged and only
// its points are reloaded.
std::int32_t GetSeriesSlot() {
  core::ChartPage& chart = CommittedChartPage();
  const core::MeasPage& page = CommittedMeasPage();
  const core::ReportInterface& iface = At(gReportInterfaces, gChartInterface);

  std::int32_t s = 0;
  for (std::size_t k = 0; k < chart.Series.size(); ++k) {
    const core::ChartSeries& slot = chart.Series[k];
    if (!KeysMatch(slot)) continue;
    if (slot.InUse && slot.DisplayIntervalKey == gDisplayInterval.IntervalSeconds &&
        slot.TimeShift == iface.TimeShift && slot.WindowStart == gTimeAlign.TrimStart &&
        slot.WindowEnd == gTimeAlign.TrimEnd) {
      return static_cast<std::int32_t>(k + 1);
    }
    s = static_cast<std::int32_t>(k + 1);  // stale or free: refill in place
    break;
  }

  // No slot has these keys: the data is looked for first, so a selection without data takes no
  // slot; then the first slot not in use is taken, or one is appended.
  if (s == 0) {
    const core::LogFileEntry& file = At(gLogFiles, iface.FileIndex);
    const std::optional<Source> source = FindSource(page, file);
    if (!source) return 0;
    for (std::size_t k = 0; k < chart.Series.size() && s == 0; ++k) {
      if (!chart.Series[k].InUse) s = static_cast<std::int32_t>(k + 1);
    }
    if (s == 0) {
      // Appending may reallocate Series, so slot references are taken only after this.
      chart.Series.emplace_back();
      s = static_cast<std::int32_t>(chart.Series.size());
    }
    core::ChartSeries& slot = chart.Series[static_cast<std::size_t>(s - 1)];
    slot.LogFile = iface.FileIndex;
    slot.Measurement = source->measurement;
    slot.Entity = source->stream;
    slot.Group = source->group;
    slot.Interface = gChartInterface;
    slot.Direction = gChartDirection;
    slot.Page = gChartPage;
    slot.StreamGroup = gChartStreamGroup;
    slot.Stream = gChartStream;
    slot.StatGroup = gChartStatGroup;
    slot.Stat = gChartStat;
  }

  // Sets the cube cursors from the slot before the measurement is read and the points are loaded
  // below.
  SelectSeriesSource(s);
  core::ChartSeries& slot = chart.Series[static_cast<std::size_t>(s - 1)];
  slot.InUse = true;
  // Stamping the current interval, shift and window lets the next call with the same state return
  // this slot at once.
  slot.DisplayIntervalKey = gDisplayInterval.IntervalSeconds;
  slot.TimeShift = iface.TimeShift;
  slot.WindowStart = gTimeAlign.TrimStart;
  slot.WindowEnd = gTimeAlign.TrimEnd;
  const core::Measurement& m = core::CurrentMeasurement();
  const core::MeasurementGroup& group = At(m.Groups, slot.Group);
  // A group with any other direction count leaves the flag as it was.
  if (group.DirectionCount == 1) slot.DirectionFlag = false;
  if (group.DirectionCount == 2) slot.DirectionFlag = true;
  // Points are loaded only for chart kinds 0 and 1; for other kinds the slot is marked in use and
  // keeps whatever points it held.
  if (m.ChartKind == 0 || m.ChartKind == 1) LoadSeriesPoints(s);
  return s;
}

// Narrows LogFile and Measurement to 16 bits for the cursors.
void SelectSeriesSource(std::int32_t s) {
  const core::ChartSeries& slot = At(CommittedChartPage().Series, s);
  gCurrentLogFile = static_cast<std::int16_t>(slot.LogFile);
  gCurrentMeasurement = static_cast<std::int16_t>(slot.Measurement);
  gCurrentStream = slot.Entity;
  gCurrentGroup = slot.Group;
  gCurrentStat = slot.Stat;
  gCurrentDirection = slot.Direction;
}

// Statistics start at kNoValue, so a window with no valid value leaves them all at kNoValue. For
// example, values 3, kNoValue and 5 give three points, minimum 3, maximum 5, sum 8 and mean 4.
void LoadSeriesPoints(std::int32_t s) {
  core::ChartSeries& slot = At(CommittedChartPage().Series, s);
  const core::LogFileEntry& file = core::CurrentLogFile();
  const core::Measurement& m = core::CurrentMeasurement();
  slot.Minimum = slot.Mean = slot.Maximum = slot.Sum = kNoValue;
  slot.StatNameId = slot.GlossaryId = 0;
  slot.Points.clear();
  // A refilled slot measures its interval again.
  slot.LogInterval = 0;
  double total = 0;
  std::int32_t valid = 0;
  const bool voice = file.TimeMode == kTimeModeVoice;
  // A measurement without a cube (the benchmark tests) has no points.
  const bool cube = m.ValueSize == 4 ? m.SingleValues.allocated() : m.Values.allocated();
  // Samples are 1-based and the loop starts at the second, so sample n - 1 always exists for the
  // voice interval; gCurrentSample is left where the loop stopped.
  for (gCurrentSample = 2; cube && gCurrentSample <= m.SampleCount; ++gCurrentSample) {
    const auto n = static_cast<std::size_t>(gCurrentSample);
    const core::SampleTime& t = m.SampleTimes.at(n);
    double time = 0;
    double interval = 0;
    if (voice) {
      // A voice-quality log's sample carries its date in place of an interval.
      time = t.Interval + slot.TimeShift / kSecondsPerDay;
      interval = (t.Interval - m.SampleTimes.at(n - 1).Interval) * kSecondsPerDay;
    } else {
      time = ConvertLogTimeToDate(t.Seconds, file.ZoneHours, t.Nanoseconds, file.TimeShift, slot.TimeShift);
      interval = t.Interval;
    }
    // Samples before the window are skipped and the first one after it ends the loop, which relies
    // on sample times rising.
    if (time < slot.WindowStart) continue;
    if (time > slot.WindowEnd) break;
    const double value = m.ValueSize == 4 ? static_cast<double>(m.SingleValues(gCurrentDirection, gCurrentStat,
                                                                                gCurrentStream, gCurrentGroup,
                                                                                gCurrentSample))
                                          : m.Values(gCurrentDirection, gCurrentStat, gCurrentStream, gCurrentGroup,
                                                     gCurrentSample);
    slot.Points.push_back({time, value});
    // Keeps the interval of the first point in the window that has a positive interval; the
    // negated test also replaces a NaN.
    if (!(slot.LogInterval > 0)) slot.LogInterval = interval;
    // A missing value is still plotted as a point but left out of every statistic.
    if (value == kNoValue) continue;
    total += value;
    if (slot.Minimum == kNoValue || value < slot.Minimum) slot.Minimum = value;
    if (slot.Maximum == kNoValue || value > slot.Maximum) slot.Maximum = value;
    slot.Sum = slot.Sum == kNoValue ? value : slot.Sum + value;
    ++valid;
  }
  if (valid > 0) slot.Mean = total / valid;
  const core::MeasurementGroup& group = At(m.Groups, gCurrentGroup);
  const auto stat = static_cast<std::size_t>(gCurrentStat - 1);
  // A statistic beyond the group's name or glossary list gets id 0.
  slot.StatNameId = stat < group.StatNameIds.size() ? group.StatNameIds[stat] : 0;
  slot.GlossaryId = stat < group.GlossaryIds.size() ? group.GlossaryIds[stat] : 0;
}

// Saves the committed selection, then sets the gChart* globals to each reference's slot keys.
// GetSeriesSlot then checks that slot against the current alignment and reloads it if stale. A
// reference keeps its slot when 0 comes back, and the saved selection is restored at the end.
void RefreshAllSeries() {
  const std::int32_t page = gChartPage, iface = gChartInterface, direction = gChartDirection,
                     streamGroup = gChartStreamGroup, stream = gChartStream, statGroup = gChartStatGroup,
                     stat = gChartStat;
  for (core::ChartPage& chart : gChartPages) {
    for (core::ChartEntry& entry : chart.Charts) {
      for (core::SeriesRef& ref : entry.Series) {
        // References to slots that do not exist on this page are left untouched.
        if (ref.Slot < 1 || ref.Slot > static_cast<std::int32_t>(chart.Series.size())) continue;
        const core::ChartSeries& slot = chart.Series[static_cast<std::size_t>(ref.Slot - 1)];
        // gChartPage follows the slot's own page, since GetSeriesSlot works on the committed page.
        gChartPage = slot.Page;
        gChartInterface = slot.Interface;
        gChartDirection = slot.Direction;
        gChartStreamGroup = slot.StreamGroup;
        gChartStream = slot.Stream;
        gChartStatGroup = slot.StatGroup;
        gChartStat = slot.Stat;
        if (const std::int32_t s = GetSeriesSlot(); s > 0) ref.Slot = s;
      }
    }
  }
  gChartPage = page;
  gChartInterface = iface;
  gChartDirection = direction;
  gChartStreamGroup = streamGroup;
  gChartStream = stream;
  gChartStatGroup = statGroup;
  gChartStat = stat;
}

}  // namespace charting
