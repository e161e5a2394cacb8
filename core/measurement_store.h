// The measurement store: the logfiles of the current report (gLogFiles) and
// everything decoded from them. The logfile selection creates the entries,
// the import completes their headers, the decoders append and fill
// measurements through the operations below, and the interactive report and
// the charts read them. A new report rebuilds gLogFiles from scratch.
//
// Arrays the system numbers from 1 (streams, groups, statistics of a group,
// logfiles, measurements) are vectors here: element i - 1 holds number i.
// SampleTimes keeps the system's numbering (element 0 exists, unused), and
// the value cube takes the system's indices directly (value_cube.h).
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "core/value_cube.h"

namespace core {

// The value that means "no value" in a cube.
inline constexpr double kNoValue = -9999;

// Measurement categories; the name of category c is UI text 5200 + c.
enum MeasurementCategory : std::int16_t {
  kCategoryVitals = 0,
  kCategoryProtocols = 1,
  kCategoryNodes = 2,
  kCategoryChannels = 3,
  kCategoryBERT = 4,
  kCategoryCIR = 5,
  kCategoryLMI = 6,
  kCategoryVoice = 7,
  kCategoryCellLossDelay = 8,
  kCategoryPolicing = 9,
  kCategoryConnections = 10,
  kCategoryBenchmarking = 11,
  kCategoryMultiportVitals = 12,
};
inline constexpr std::int32_t kCategoryNameBase = 5200;

struct SampleTime {
  std::int32_t Seconds = 0;      // seconds since 1970-01-01 of the logging clock
  std::int32_t Nanoseconds = 0;  // 0..999999999
  // Seconds since the previous sample (0 for sample 1); for a voice-quality
  // log the sample's date value instead.
  double Interval = 0;
  bool operator==(const SampleTime&) const = default;
};

// One row (entity) of a measurement. Streams of two files are the same
// stream when Keys[0..6] and Label are equal.
struct StreamEntry {
  // The leading word: the node and connection decoder stores 0 for node rows
  // and 5 for connection rows; no other decoder sets it.
  std::int32_t RowKind = 0;
  std::array<std::int32_t, 8> Keys{};  // meaning given by each decoder
  QString Label;
  bool operator==(const StreamEntry&) const = default;
};

struct MeasurementGroup {
  std::int16_t GroupId = 0;  // groups of equal id are merged across files and measurements
  std::int32_t NameId = 0;
  std::int16_t StatCount = 0;
  std::int16_t DirectionCount = 0;  // 1 or 2
  // Per statistic, element s - 1 for statistic s.
  std::vector<std::int16_t> Units;        // unit code; 0 or below: not offered for charting
  std::vector<std::int32_t> StatNameIds;  // -9999: named by UserLabels
  std::vector<std::int32_t> GlossaryIds;
  std::vector<QString> UserLabels;
  bool operator==(const MeasurementGroup&) const = default;

  // Sets StatCount and sizes the four arrays (new statistics all 0).
  void SetStatCount(std::int16_t count);
  // Describes statistic s (1-based); glossaryId 0 means "the same as the name".
  // Throws std::out_of_range for s outside 1..StatCount.
  void Define(std::int32_t s, std::int16_t unit, std::int32_t nameId, std::int32_t glossaryId = 0);
};

// One test of a benchmark measurement (one element per statistic of its group).
struct BenchmarkTest {
  QString Title;
  QString Subtitle;
  std::int16_t XAxisCode = 0;  // 1 frame size, 4 load level
  std::int16_t YAxisCode = 0;  // 2 frames per second, 3 microseconds, 5 percent, 6 frames
  std::int16_t SeriesCount = 0;
  std::int16_t PointCount = 0;
  std::vector<QString> SeriesNames;  // element j - 1 for series j
  // Point i of series j at (i - 1) * SeriesCount + (j - 1).
  std::vector<double> XValues;
  std::vector<double> YValues;
  bool operator==(const BenchmarkTest&) const = default;
};

struct Measurement {
  std::int16_t Category = 0;
  std::int32_t NameId = 0;
  std::int16_t SubKind = 0;
  std::int32_t SampleCount = 0;
  std::int16_t StreamCount = 0;
  std::int16_t GroupCount = 0;
  std::vector<StreamEntry> Streams;       // StreamCount rows once the cube is allocated
  std::vector<MeasurementGroup> Groups;
  std::vector<SampleTime> SampleTimes;    // 0..SampleCount, element 0 unused
  std::int16_t MaxStatCount = 0;
  std::int16_t MaxDirectionCount = 0;
  std::int16_t ValueSize = 0;             // 8: Values holds the cube; 4: SingleValues
  ValueCube<double> Values;
  ValueCube<float> SingleValues;
  std::vector<double> StreamTotals;       // running total per stream of the ranking statistic, or none
  std::int16_t ChartKind = 0;             // 1: benchmark chart
  std::vector<BenchmarkTest> BenchmarkTests;
  bool operator==(const Measurement&) const = default;
};

struct LogFileEntry {
  std::int16_t Kind = 0;  // 0 binary logfile (name contains ".dat"), 1 voice-quality log
  QString Path;
  QString FileName;
  std::int16_t UserRateApplied = 0;
  std::int16_t LineSpeedProfile = -1;  // -1 none
  std::int16_t ChannelProfile = -1;    // -1 none
  std::int16_t TimeMode = 0;           // 0 seconds, 1 milliseconds, 2 voice-quality log
  double StartDate = 0;
  double EndDate = 0;
  std::int32_t FirstSecond = 0;
  std::int32_t LastSecond = 0;
  std::int32_t StartTime = 0;
  std::int32_t ZoneHours = 0;
  std::int32_t TimeShift = 0;
  std::int16_t InterfaceType = 0;  // name: UI text 5099 + type
  std::int16_t DirectionCount = 0;
  std::int32_t DirectionLabel1 = 0;
  std::int32_t DirectionLabel2 = 0;
  // Line rates per direction (bit/s; cells per second on ATM logfiles), 64-bit
  // because doubled and user rates do not fit in 32 bits.
  std::int64_t LineRate1 = 0;
  std::int64_t LineRate2 = 0;
  std::int16_t LinkProtocol = 0;
  std::vector<Measurement> Measurements;

  std::int16_t MeasurementCount() const { return static_cast<std::int16_t>(Measurements.size()); }
  bool operator==(const LogFileEntry&) const = default;
};

// The entry gCurrentLogFile and its measurement gCurrentMeasurement; both
// throw std::out_of_range when the index does not name one. While a
// ScopedImportEntry lives on this thread, the entry is that one instead.
LogFileEntry& CurrentLogFile();
Measurement& CurrentMeasurement();

// Makes an entry outside gLogFiles the current logfile of this thread for
// the life of this object (gCurrentLogFile keeps its meaning as the entry's
// number in the report): a logfile imported on a thread of its own fills its
// own entry, which takes its place in gLogFiles afterwards.
class ScopedImportEntry {
 public:
  explicit ScopedImportEntry(LogFileEntry& entry);
  ~ScopedImportEntry();
  ScopedImportEntry(const ScopedImportEntry&) = delete;
  ScopedImportEntry& operator=(const ScopedImportEntry&) = delete;

 private:
  LogFileEntry* previous_;
};

// Makes Streams exactly StreamCount rows (blank rows added) and StreamTotals
// empty or StreamCount long, sizes SampleTimes (0..SampleCount) and allocates the cube that ValueSize
// names from MaxDirectionCount, MaxStatCount, StreamCount, GroupCount and
// SampleCount, all cells 0. Throws CubeError when it cannot.
void AllocateCube(Measurement& measurement);

// Whether ShowRecordProgress shows record of total: record 1, and every
// 10th (total up to 100), 25th (up to 500), 50th (up to 1000) or 100th record;
// every record for a negative total.
bool IsRecordProgressShown(std::int32_t record, std::int32_t total);

// ShowRecordProgress over the records 1, 2, 3, ... of a decoder's loop: the
// same texts, with the next record to show worked out once per text shown
// instead of a test per record.
class RecordProgress {
 public:
  explicit RecordProgress(std::int32_t total) : total_(total) {}
  // Shows record when ShowRecordProgress would; records come in turn from 1.
  void Show(std::int32_t record) {
    if (record == next_) ShowNext();
  }

 private:
  void ShowNext();
  std::int32_t total_;
  std::int64_t next_ = 1;
};

}  // namespace core

// The logfiles of the report; gLogFileCount is gLogFiles.size().
extern std::vector<core::LogFileEntry> gLogFiles;

// The cursors below belong to the thread that uses them: the import of each
// logfile runs on a thread of its own (or all of them on the calling
// thread), and what one import sets is never seen by another.
//
// -1 after AddMeasurement, 0 after RemoveMeasurement; cleared by the import
// driver before each data block.
extern thread_local std::int16_t gMeasurementAdded;
// 1-based indexes of the logfile being imported and the measurement being filled.
extern thread_local std::int16_t gCurrentLogFile;
extern thread_local std::int16_t gCurrentMeasurement;
// The decoders' loop variables over the cube.
extern thread_local std::int32_t gCurrentDirection;
extern thread_local std::int32_t gCurrentStat;
extern thread_local std::int32_t gCurrentStream;
extern thread_local std::int32_t gCurrentGroup;
extern thread_local std::int32_t gCurrentSample;

// Appends a blank measurement to the entry gCurrentLogFile, sets
// gMeasurementAdded = -1 and returns the new count (the new record's index).
// Throws when the entry does not exist or already holds 32767 measurements.
std::int16_t AddMeasurement();
// Drops the last measurement of the entry gCurrentLogFile (none: nothing to
// drop), sets gMeasurementAdded = 0 and returns the new count.
std::int16_t RemoveMeasurement();
// Status panel "Text2": "Measurement: " and the current measurement's name.
void ShowMeasurementStatus();
// Status panel "Text3": "Record <record> of <total>", thinned by the step table.
void ShowRecordProgress(std::int32_t record, std::int32_t total);
// The largest StatCount / DirectionCount over the groups of the current
// measurement; 0 without groups.
std::int16_t GetMaxStatCount();
std::int16_t GetMaxDirectionCount();
// Sets the double cube's cells of every group's own statistics and directions
// to -9999 for samples 1..SampleCount, using the cube cursors as loop
// variables (they are left past their ends). Sample 0, cells outside a
// group's counts and SingleValues are not touched.
void ClearMeasurementValues();
