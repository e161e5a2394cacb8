/*
 * Holds the process-wide logfile list and the per-thread cursors into it, and implements the
 * operations the decoders use to build measurements. CurrentLogFile resolves gCurrentLogFile, or
 * the entry a ScopedImportEntry made current on this thread, and CurrentMeasurement indexes that
 * entry by gCurrentMeasurement, so both cursors must be set before any measurement operation.
 * AllocateCube sizes a measurement's rows, sample times and one of its two value cubes from counts
 * the decoder sets first. Record progress reaches the status bar through a step table that thins
 * updates as totals grow.
 */
#include "measurement_store.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/status_bar.h"
#include "core/text_lookup.h"

std::vector<core::LogFileEntry> gLogFiles;
thread_local std::int16_t gMeasurementAdded = 0;
thread_local std::int16_t gCurrentLogFile = 0;
thread_local std::int16_t gCurrentMeasurement = 0;
thread_local std::int32_t gCurrentDirection = 0;
thread_local std::int32_t gCurrentStat = 0;
thread_local std::int32_t gCurrentStream = 0;
thread_local std::int32_t gCurrentGroup = 0;
thread_local std::int32_t gCurrentSample = 0;

namespace core {
namespace {

// The entry a ScopedImportEntry made current on this thread; none: gLogFiles.
thread_local LogFileEntry* gImportEntry = nullptr;

}  // namespace

// Throws before changing anything, so a negative count leaves StatCount and the four arrays as
// they were; a smaller count drops the last statistics' descriptions.
void MeasurementGroup::SetStatCount(std::int16_t count) {
  if (count < 0) throw std::out_of_range("negative statistic count");
  StatCount = count;
  const auto n = static_cast<std::size_t>(count);
  Units.resize(n);
  StatNameIds.resize(n);
  GlossaryIds.resize(n);
  UserLabels.resize(n);
}

void MeasurementGroup::Define(std::int32_t s, std::int16_t unit, std::int32_t nameId, std::int32_t glossaryId) {
  // Checks the array size as well as StatCount, so a StatCount assigned directly without
  // SetStatCount cannot index past the arrays.
  if (s < 1 || s > StatCount || static_cast<std::size_t>(s) > Units.size()) {
    throw std::out_of_range("statistic " + std::to_string(s) + " outside the group");
  }
  const auto i = static_cast<std::size_t>(s - 1);
  Units[i] = unit;
  StatNameIds[i] = nameId;
  // A zero glossary id falls back to the name id, e.g. Define(3, 2, 7100) stores 7100 in
  // GlossaryIds[2].
  GlossaryIds[i] = glossaryId != 0 ? glossaryId : nameId;
}

// Keeps the previous entry so nested scopes restore in reverse order; only a pointer is stored, so
// the entry must outlive the scope.
ScopedImportEntry::ScopedImportEntry(LogFileEntry& entry) : previous_(gImportEntry) { gImportEntry = &entry; }

ScopedImportEntry::~ScopedImportEntry() { gImportEntry = previous_; }

LogFileEntry& CurrentLogFile() {
  // An import scope takes precedence over gCurrentLogFile, which is then not checked at all.
  if (gImportEntry) return *gImportEntry;
  if (gCurrentLogFile < 1 || static_cast<std::size_t>(gCurrentLogFile) > gLogFiles.size()) {
    throw std::out_of_range("no logfile " + std::to_string(gCurrentLogFile));
  }
  return gLogFiles[static_cast<std::size_t>(gCurrentLogFile - 1)];
}

Measurement& CurrentMeasurement() {
  LogFileEntry& entry = CurrentLogFile();
  if (gCurrentMeasurement < 1 || static_cast<std::size_t>(gCurrentMeasurement) > entry.Measurements.size()) {
    throw std::out_of_range("no measurement " + std::to_string(gCurrentMeasurement));
  }
  return entry.Measurements[static_cast<std::size_t>(gCurrentMeasurement - 1)];
}

void AllocateCube(Measurement& m) {
  if (m.SampleCount < 0) throw CubeError("negative sample count");
  if (m.StreamCount < 0) throw CubeError("negative stream count");
  try {
    // Every measurement has its StreamCount rows, blank where the decoder
    // names none; totals are either absent or one per row.
    const auto rows = static_cast<std::size_t>(m.StreamCount);
    m.Streams.resize(rows);
    // Totals stay absent when empty; otherwise they follow the row count, new rows at 0.
    if (!m.StreamTotals.empty()) m.StreamTotals.resize(rows);
    // One more than SampleCount because element 0 stays unused; assign resets every existing time
    // to zero as well.
    m.SampleTimes.assign(static_cast<std::size_t>(m.SampleCount) + 1, SampleTime{});
  } catch (const std::bad_alloc&) {
    throw CubeMemoryError("rows or sample times cannot be allocated");
  } catch (const std::length_error&) {
    throw CubeError("rows or sample times cannot be allocated");
  }
  // Only one cube is kept: the other is released, so reallocating after a ValueSize change
  // discards the earlier values.
  switch (m.ValueSize) {
    case 8:
      m.SingleValues.Release();
      m.Values.Allocate(m.MaxDirectionCount, m.MaxStatCount, m.StreamCount, m.GroupCount, m.SampleCount);
      break;
    case 4:
      m.Values.Release();
      m.SingleValues.Allocate(m.MaxDirectionCount, m.MaxStatCount, m.StreamCount, m.GroupCount, m.SampleCount);
      break;
    default:
      throw CubeError("value size " + std::to_string(m.ValueSize));
  }
}

namespace {

// Every how many records the progress is shown.
std::int32_t ProgressStep(std::int32_t total) {
  // Step 1 for a negative total means every record is shown, as every number is a multiple of 1.
  if (total < 0) return 1;
  if (total <= 100) return 10;
  if (total <= 500) return 25;
  if (total <= 1000) return 50;
  return 100;
}

}  // namespace

bool IsRecordProgressShown(std::int32_t record, std::int32_t total) {
  // For a total of 300 the step is 25, so records 1, 25, 50, 75 and so on are shown.
  return record == 1 || record % ProgressStep(total) == 0;
}

void RecordProgress::ShowNext() {
  const auto record = static_cast<std::int32_t>(next_);
  ShowRecordProgress(record, total_);
  const std::int64_t step = ProgressStep(total_);
  // Rounds next_ up to the next multiple of the step: with step 25, after record 1 next_ becomes
  // (1 / 25 + 1) * 25 = 25, after 25 it becomes 50; the 64-bit next_ keeps this from overflowing
  // near the int32 limit.
  next_ = (next_ / step + 1) * step;
}

}  // namespace core

std::int16_t AddMeasurement() {
  core::LogFileEntry& entry = core::CurrentLogFile();
  // Caps the count at 32767 so the int16 cast in MeasurementCount stays exact.
  if (entry.Measurements.size() >= static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
    throw std::overflow_error("too many measurements");
  }
  entry.Measurements.emplace_back();
  gMeasurementAdded = -1;
  return entry.MeasurementCount();
}

std::int16_t RemoveMeasurement() {
  core::LogFileEntry& entry = core::CurrentLogFile();
  // An empty entry is left as it is, yet the flag is still reset.
  if (!entry.Measurements.empty()) entry.Measurements.pop_back();
  gMeasurementAdded = 0;
  return entry.MeasurementCount();
}

void ShowMeasurementStatus() {
  const core::Measurement& m = core::CurrentMeasurement();
  StatusBar1().SetText(core::StatusPanel::Text2, QStringLiteral("Measurement: ") + GetUIString(m.NameId));
  RefreshStatusBar1();
}

void ShowRecordProgress(std::int32_t record, std::int32_t total) {
  if (!core::IsRecordProgressShown(record, total)) return;
  StatusBar1().SetText(core::StatusPanel::Text3,
                       QStringLiteral("Record %1 of %2").arg(record).arg(total));
  RefreshStatusBar1();
}

namespace {

template <typename Field>
std::int16_t LargestOverGroups(Field field) {
  std::int16_t largest = 0;
  // Starts from 0, so an empty Groups gives 0 and negative counts never lower the result.
  for (const auto& group : core::CurrentMeasurement().Groups) largest = std::max(largest, field(group));
  return largest;
}

}  // namespace

std::int16_t GetMaxStatCount() {
  return LargestOverGroups([](const core::MeasurementGroup& g) { return g.StatCount; });
}

std::int16_t GetMaxDirectionCount() {
  return LargestOverGroups([](const core::MeasurementGroup& g) { return g.DirectionCount; });
}

void ClearMeasurementValues() {
  core::Measurement& m = core::CurrentMeasurement();
  const auto noValue = core::kNoValue;
  // The loops run on this thread's cube cursors, so on return each rests one past its limit, e.g.
  // gCurrentGroup ends at GroupCount + 1.
  for (gCurrentGroup = 1; gCurrentGroup <= m.GroupCount; ++gCurrentGroup) {
    // at() throws std::out_of_range when GroupCount exceeds the groups actually stored.
    const core::MeasurementGroup& group = m.Groups.at(static_cast<std::size_t>(gCurrentGroup - 1));
    for (gCurrentStream = 1; gCurrentStream <= m.StreamCount; ++gCurrentStream) {
      for (gCurrentStat = 1; gCurrentStat <= group.StatCount; ++gCurrentStat) {
        for (gCurrentDirection = 1; gCurrentDirection <= group.DirectionCount; ++gCurrentDirection) {
          auto series = m.Values.Series(gCurrentDirection, gCurrentStat, gCurrentStream, gCurrentGroup);
          // Caps the end at the series length so a series shorter than SampleCount + 1 is not
          // overrun; sample 0 is left as it is.
          const auto last = std::min<std::size_t>(series.size(), static_cast<std::size_t>(std::max(m.SampleCount, 0)) + 1);
          std::fill(series.begin() + 1, series.begin() + static_cast<std::ptrdiff_t>(last), noValue);
          // Leaves the sample cursor where a per-sample loop would end: SampleCount + 1, or 1 when
          // SampleCount is negative.
          gCurrentSample = std::max(m.SampleCount, 0) + 1;
        }
      }
    }
  }
}
