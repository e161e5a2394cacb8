#include "decoders/traffic/voice_quality_tests.h"

#include <cmath>
#include <optional>
#include <vector>

#include "decoders/decoder_frame.h"
#include "core/measurement_store.h"
#include "core/text_lookup.h"

namespace decoders::voice {
namespace {

constexpr double kNoValue = core::kNoValue;
constexpr std::int32_t kMaxSamples = 32767;

// Unit codes of the voice statistics.
enum Unit : std::int16_t { kCounts = 4, kValue = 9, kMilliseconds = 13, kPercent = 14, kDecibels = 15 };

constexpr StatDef kPsqmStats[] = {
    {1, kValue, 24200}, {2, kValue, 24201},  {3, kPercent, 24202},      {4, kDecibels, 24203}, {5, kValue, 24204},
    {6, kValue, 24205}, {7, kCounts, 24206}, {8, kMilliseconds, 24207}, {9, kCounts, 24208},
};
constexpr StatDef kPesqStats[] = {
    {1, kValue, 24300}, {2, kValue, 24301}, {3, kCounts, 24302},
    {4, kCounts, 24303}, {5, kCounts, 24304}, {6, kCounts, 24305},
};
constexpr StatDef kPamsStats[] = {
    {1, kValue, 24400},  {2, kValue, 24401},  {3, kValue, 24402},  {4, kValue, 24403},
    {5, kCounts, 24404}, {6, kCounts, 24405}, {7, kCounts, 24406}, {8, kCounts, 24407},
};
constexpr StatDef kEchoPsqmStats[] = {
    {1, kValue, 24500},        {2, kValue, 24501},        {3, kPercent, 24502},      {4, kMilliseconds, 24503},
    {5, kMilliseconds, 24504}, {6, kPercent, 24505},      {7, kMilliseconds, 24506}, {8, kCounts, 24507},
};
constexpr StatDef kEchoPesqStats[] = {
    {1, kValue, 24600},        {2, kValue, 24601},        {3, kPercent, 24602}, {4, kMilliseconds, 24603},
    {5, kMilliseconds, 24604}, {6, kMilliseconds, 24605}, {7, kCounts, 24606},  {8, kCounts, 24607},
    {9, kCounts, 24608},
};
constexpr StatDef kDelayStats[] = {
    {1, kMilliseconds, 24700}, {2, kMilliseconds, 24701}, {3, kMilliseconds, 24702},
    {4, kMilliseconds, 24703}, {5, kCounts, 24704},
};

// The group of test type t is kGroups[t - kFirstTestType].
constexpr GroupDef kGroups[] = {
    {2, 9127, 9, 1, kPsqmStats},     {3, 9128, 6, 1, kPesqStats},     {4, 9129, 8, 1, kPamsStats},
    {5, 9130, 8, 1, kEchoPsqmStats}, {6, 9131, 9, 1, kEchoPesqStats}, {7, 9132, 5, 1, kDelayStats},
};

// Whether a looked-up 0 (or an empty value) means "no value" (-9999).
enum class Zero : std::uint8_t {
  kKept,  // stored as 0
  kZ,     // always
  kC,     // only when statistic 1 of the same sample holds no value
};

struct Lookup {
  std::string_view key;
  std::int16_t stat;
  Zero zero = Zero::kKept;
};

// Keys of each kind of block, in the order the tester writes them; each
// lookup goes on from where the previous found key left the reader.
constexpr Lookup kPsqmKeys[] = {
    {"Average PSQM", 1, Zero::kZ},
    {"Outliers (%)", 3, Zero::kC},
    {"Loss/Gain (dB)", 4, Zero::kC},
    {"Correlation Timeout", 7},
    {"Max PSQM Thresh", 2},
    {"PSQM Std. Deviation", 5, Zero::kC},
    {"Estimated MOS Equiv.", 6, Zero::kZ},
    {"Estimated Delay (ms)", 8},
};
constexpr Lookup kPsqmFileKeys[] = {
    {"Average PSQM", 1, Zero::kZ},
    {"Outliers (%)", 3, Zero::kC},
    {"Loss/Gain (dB)", 4, Zero::kC},
    {"Correlation Timeout", 7},
    {"Max PSQM Thresh", 2},
    {"PSQM Std. Deviation", 5, Zero::kC},
    {"Estimated MOS Equiv.", 6, Zero::kZ},
    {"Inter-file delay (ms)", 8},
};
constexpr Lookup kPsqmTrendKeys[] = {
    {"MaxThresh", 2},
    {"Overall Avg PSQM", 1, Zero::kZ},
    {"Avg Outliers (%)", 3, Zero::kC},
    {"Avg Loss/Gain (dB)", 4, Zero::kC},
    {"Correlation Timeouts", 7},
    {"Avg Delay (ms)", 8},
    {"Est. Avg MOS Equiv.", 6, Zero::kZ},
    {"Tests Completed", 9},
};
constexpr Lookup kPsqmTrendLists[] = {{"Avg PSQM", 1, Zero::kZ}, {"% Outliers", 3, Zero::kZ}};

constexpr Lookup kPesqKeys[] = {
    {"PESQ LQ", 1, Zero::kZ},
    {"PESQ LQ Threshold", 2},
    {"Avg. Symm. Dist.", 3, Zero::kC},
    {"Avg. Asymm. Dist.", 4, Zero::kC},
    {"Correlation Timeout", 5},
};
constexpr Lookup kPesqTrendKeys[] = {
    {"Average PESQ LQ", 1, Zero::kZ},
    {"Overall Avg. Symm. Dist.", 3, Zero::kC},
    {"Overall Avg. Asymm. Dist.", 4, Zero::kC},
    {"Correlation Timeouts", 5},
    {"PESQ LQ Threshold", 2},
    {"Tests Completed", 6},
};
constexpr Lookup kPesqTrendLists[] = {{"PESQ LQ", 1, Zero::kZ}};

constexpr Lookup kPamsKeys[] = {
    {"Listening Quality Score", 1, Zero::kZ},
    {"Listening Effort Score", 3, Zero::kZ},
    {"Correlation Timeout", 7},
};
constexpr Lookup kPamsTrendKeys[] = {
    {"Average LES", 3, Zero::kZ},
    {"LES Threshold", 4},
    {"Tests Completed", 8},
    {"Average LQS", 1, Zero::kZ},
    {"LQS Threshold", 2},
    {"CorrelationTimeouts", 7},
    {"Times LES Threshold Exceeded", 6},
    {"Times LQS Threshold Exceeded", 5},
};
constexpr Lookup kPamsTrendLists[] = {{"LES", 3, Zero::kZ}, {"LQS", 1, Zero::kZ}};

constexpr Lookup kEchoPsqmKeys[] = {
    {"Average PSQM", 1, Zero::kZ},
    {"Echo Free (%)", 3},
    {"Echo in Speech (ms)", 4},
    {"Correlation Timeout", 8},
    {"Max PSQM Thresh", 2},
    {"Outliers (%)", 6},
    {"Echo in Silence (ms)", 5},
    {"Echo Delay (ms)", 7},
};
constexpr Lookup kEchoPesqKeys[] = {
    {"PESQ LQ", 1, Zero::kZ},
    {"PESQ LQ Threshold", 2},
    {"Echo Free (%)", 3},
    {"Echo in Speech (ms)", 4},
    {"Correlation Timeout", 9},
    {"Avg. Symm. Dist.", 7, Zero::kC},
    {"Avg. Asymm. Dist.", 8, Zero::kC},
    {"Echo in Silence (ms)", 5},
    {"Echo Delay (ms)", 6},
};
constexpr Lookup kDelayKeys[] = {
    {"Maximum Delay (ms)", 3},
    {"Std. Deviation (ms)", 4},
    {"Correlation Timeouts", 5},
    {"Average Delay (ms)", 2},
    {"Minimum Delay (ms)", 1},
};

// What a block of each test name holds. A single-result block stores its
// values at its one sample (and 1 as its number of tests); a Trend block
// stores its summary keys at its last sample and its lists at every one.
struct BlockLayout {
  std::string_view name;
  std::int16_t testType;
  bool trend;
  std::int16_t testCountStat;  // set to 1 without a lookup; 0 for none
  std::span<const Lookup> keys;
  std::span<const Lookup> lists = {};
};

constexpr BlockLayout kLayouts[] = {
    {"Clarity (PSQM)", 2, false, 9, kPsqmKeys},
    {"Clarity File (PSQM)", 2, false, 9, kPsqmFileKeys},
    {"Clarity Trend (PSQM)", 2, true, 0, kPsqmTrendKeys, kPsqmTrendLists},
    {"Clarity (PESQ)", 3, false, 6, kPesqKeys},
    {"Clarity File (PESQ)", 3, false, 6, kPesqKeys},
    {"Clarity Trend (PESQ)", 3, true, 0, kPesqTrendKeys, kPesqTrendLists},
    {"Clarity (PAMS)", 4, false, 8, kPamsKeys},
    {"Clarity File (PAMS)", 4, false, 8, kPamsKeys},
    {"Clarity Trend (PAMS)", 4, true, 0, kPamsTrendKeys, kPamsTrendLists},
    {"Echo - PACE", 5, false, 0, kEchoPsqmKeys},
    {"Echo - PACE (PSQM)", 5, false, 0, kEchoPsqmKeys},
    {"Echo - PACE (PESQ)", 6, false, 0, kEchoPesqKeys},
    {"Delay", 7, false, 0, kDelayKeys},
};

const BlockLayout* FindLayout(std::string_view testName) {
  for (const BlockLayout& layout : kLayouts) {
    if (layout.name == testName) return &layout;
  }
  return nullptr;
}

// The next field of the current block; nullopt at the block's end (the next
// separator, which is left unread, or the end of the file).
std::optional<Field> ReadInBlock(FieldReader& reader) {
  if (reader.AtEnd()) return std::nullopt;
  const std::size_t before = reader.position();
  const Field field = reader.Next();
  if (field.text == kBlockSeparator) {
    reader.set_position(before);
    return std::nullopt;
  }
  return field;
}

// The value field after key, searched from the reader's position to the
// block's end; nullopt (the reader put back) when the key is not there. A
// key that is the block's last field has an empty value.
std::optional<Field> FindValue(FieldReader& reader, std::string_view key) {
  const std::size_t start = reader.position();
  while (const auto field = ReadInBlock(reader)) {
    if (field->text == key) return ReadInBlock(reader).value_or(Field{});
  }
  reader.set_position(start);
  return std::nullopt;
}

// A value field under the lookup rules (the key was found).
double ConvertValue(const Field& field, ValueRules rules) {
  if (rules.asTimeOfDay) return ParseTimeOfDay(field.text).value_or(kNoValue);
  const double zero = rules.zeroIsNoValue ? kNoValue : 0;
  if (!field.quoted) {
    if (field.text.empty()) return zero;
    if (const auto number = ParseNumber(field.text)) return *number == 0 ? zero : *number;
  }
  // A text: a quoted field, or one that is no number.
  if (field.text == "No" || field.text.empty()) return 0;
  if (field.text == "Yes") return 1;
  return ParseNumber(field.text).value_or(kNoValue);
}

// A seconds offset or a duration: a whole number of seconds, 0 when there is
// none or it is no number.
double Seconds(std::optional<Field> field, ValueRules rules = {}) {
  if (!field) return 0;
  const double value = ConvertValue(*field, rules);
  return value == kNoValue ? 0 : std::round(value);
}

// A block's date field: five characters of prefix, then the date.
std::optional<double> BlockDate(const Field& field) {
  if (field.text.size() < 5) return std::nullopt;
  return ParseLogDate(field.text.substr(5));
}

// The number of results of a Trend block: its "Tests Completed", whole and
// at least 1; 0 (the block adds nothing) otherwise. Counts beyond what a
// measurement can hold come back as kMaxSamples + 1.
std::int32_t TrendResults(FieldReader& reader) {
  const double count =
      GetVoiceQualityValue(reader, "Tests Completed", {.zeroIsNoValue = true, .missingAsZero = true});
  if (count < 1 || count != std::floor(count)) return 0;
  return count > kMaxSamples ? kMaxSamples + 1 : static_cast<std::int32_t>(count);
}

// A block of the test type being decoded that adds samples.
struct PlannedBlock {
  const BlockLayout* layout;
  double date;
  std::int32_t results;
  double duration;   // seconds, Trend blocks only
  std::size_t body;  // just after the date field
};

struct Plan {
  std::vector<PlannedBlock> blocks;
  std::int32_t samples = 0;
  bool lastBlockIsTrend = false;  // the log's last block, of whatever type
};

// The counting pass over the test blocks. nullopt when the type has more
// results than a measurement can hold.
std::optional<Plan> PlanTestType(const VoiceLog& log, std::int16_t testType) {
  Plan plan;
  FieldReader reader(log.bytes);
  reader.set_position(log.dataStart);
  while (!reader.AtEnd()) {
    if (reader.Next().text != kBlockSeparator) continue;
    const std::optional<Field> name = ReadInBlock(reader);
    const BlockLayout* layout = name ? FindLayout(name->text) : nullptr;
    plan.lastBlockIsTrend = layout && layout->trend;
    if (!layout || layout->testType != testType) continue;
    if (!ReadInBlock(reader)) continue;
    const std::optional<Field> dateField = ReadInBlock(reader);
    if (!dateField) continue;
    const std::size_t body = reader.position();
    // A block whose date cannot be read cannot be placed in time: it adds nothing.
    const std::optional<double> date = BlockDate(*dateField);
    if (!date) continue;

    std::int32_t results = 1;
    double duration = 0;
    if (layout->trend) {
      GetVoiceQualityValue(reader, "RepetitionMode", {.missingAsZero = true});
      GetVoiceQualityValue(reader, "Repetitions", {.missingAsZero = true});
      duration = Seconds(FindValue(reader, "Test Duration"), {.asTimeOfDay = true});
      reader.set_position(body);
      results = TrendResults(reader);
      reader.set_position(body);
    }
    if (results < 1) continue;
    plan.samples += results;
    if (plan.samples > kMaxSamples) return std::nullopt;
    plan.blocks.push_back({layout, *date, results, duration, body});
  }
  return plan;
}

core::Measurement& BuildVoiceQualityMeasurement(std::int32_t sampleCount, std::int16_t testType,
                                                 std::int16_t interfaceType) {
  core::Measurement& m = BeginMeasurement(core::kCategoryVoice, 1);
  m.SampleCount = sampleCount;
  m.StreamCount = 1;
  m.Streams.resize(1);
  m.Streams[0].Label = GetUIString(5099 + interfaceType);
  SetGroups(m, {MakeGroup(kGroups[testType - kFirstTestType])});
  SizeMeasurement(m, 8);
  ClearMeasurementValues();
  return m;
}

// Sample times of a block: its date, and in a Trend block of several
// results the date plus each result's offset in seconds ("Duration", then
// one field per further result; a missing offset counts as 0).
void FillSampleTimes(core::Measurement& m, FieldReader& reader, const PlannedBlock& block, std::int32_t first) {
  auto at = [&](std::int32_t sample) -> core::SampleTime& {
    if (sample < 1 || sample > m.SampleCount) throw core::CubeError("sample outside the measurement");
    return m.SampleTimes[static_cast<std::size_t>(sample)];
  };
  if (block.results == 1) {
    at(first).Interval = block.date;
    return;
  }
  const std::optional<Field> duration = FindValue(reader, "Duration");
  bool more = duration.has_value();
  for (std::int32_t i = 0; i < block.results; ++i) {
    double offset = 0;
    if (i == 0) {
      offset = Seconds(duration);
    } else if (more) {
      const std::optional<Field> field = ReadInBlock(reader);
      more = field.has_value();
      offset = Seconds(field);
    }
    at(first + i).Interval = block.date + offset / 86400.0;
  }
}

// The values of a block, its first sample being first.
void FillValues(core::Measurement& m, FieldReader& reader, const PlannedBlock& block, std::int32_t first) {
  const BlockLayout& layout = *block.layout;
  const std::int32_t last = first + block.results - 1;
  const std::int32_t target = layout.trend ? last : first;
  auto cell = [&](std::int16_t stat, std::int32_t sample) -> double& { return m.Values(1, stat, 1, 1, sample); };

  if (layout.testCountStat != 0) cell(layout.testCountStat, target) = 1;
  for (const Lookup& lookup : layout.keys) {
    const bool zeroIsNoValue = lookup.zero == Zero::kZ ||
                               (lookup.zero == Zero::kC && cell(1, target) == kNoValue);
    cell(lookup.stat, target) = GetVoiceQualityValue(reader, lookup.key, {.zeroIsNoValue = zeroIsNoValue});
  }
  // Lists: the first value after the key, then one field per further result;
  // a list cut short leaves its later results without a value.
  for (const Lookup& list : layout.lists) {
    const ValueRules rules{.zeroIsNoValue = list.zero == Zero::kZ};
    const std::optional<Field> value = FindValue(reader, list.key);
    if (!value) {
      cell(list.stat, first) = kNoValue;
      continue;
    }
    cell(list.stat, first) = ConvertValue(*value, rules);
    for (std::int32_t sample = first + 1; sample <= last; ++sample) {
      const std::optional<Field> field = ReadInBlock(reader);
      if (!field) break;
      cell(list.stat, sample) = ConvertValue(*field, rules);
    }
  }
}

}  // namespace

double GetVoiceQualityValue(FieldReader& reader, std::string_view key, ValueRules rules) {
  const std::optional<Field> value = FindValue(reader, key);
  if (!value) return rules.missingAsZero ? 0 : kNoValue;
  return ConvertValue(*value, rules);
}

bool DecodeVoiceQualityTest(const VoiceLog& log, std::int16_t testType, TestDates& dates) {
  if (testType < kFirstTestType || testType > kLastTestType) return false;
  return RunDecoder([&] {
    const std::optional<Plan> plan = PlanTestType(log, testType);
    if (!plan) return false;
    const std::int32_t minimum = plan->lastBlockIsTrend ? 1 : 2;
    if (plan->samples < minimum) return false;

    core::Measurement& m = BuildVoiceQualityMeasurement(plan->samples, testType, log.interfaceType);
    FieldReader reader(log.bytes);
    std::int32_t first = 1;
    for (const PlannedBlock& block : plan->blocks) {
      gCurrentSample = first;
      ShowRecordProgress(first, m.SampleCount);
      reader.set_position(block.body);
      FillSampleTimes(m, reader, block, first);
      reader.set_position(block.body);
      FillValues(m, reader, block, first);
      first += block.results;
    }

    const PlannedBlock& last = plan->blocks.back();
    dates.first = plan->blocks.front().date;
    dates.last = last.date + last.duration / 86400.0;
    return true;
  });
}

}  // namespace decoders::voice
