// LAN device benchmark results (section type 63, with the configuration
// object "LanBenchmarkConfig" in configuration section 62 of the same
// instance): one Benchmarking measurement per section. It is no time
// series: it holds the four tests of the RFC 2544 kind that the benchmark
// ran (throughput, latency and back-to-back frames by frame size, frame
// loss by load for each frame size), each a small table of X/Y points that
// the benchmark chart draws. Group 1 "General" names the four tests as
// statistics 1 to 4.
//
// The configuration object, from the first byte after its class name:
// version (0, must be 1), 20 bytes not read, FrameSizeCount (24), the frame
// sizes as a list, LoadCount, the loads as a list, 32 bytes not read, then
// a closing block of 56 bytes whose first 32-bit value must be 2. A list is
// a 16-bit dimension count (1), a 32-bit element count n, a 32-bit lower
// bound (1) and n 32-bit values.
//
// Each record is a RecordHeader and back-to-back sub-records: a
// SubRecordHeader, 12 bytes not read, and a payload of signed 32-bit fields
// chosen by the header's Subtype (100 to 103, below); any other Subtype
// ends the record. A payload whose fixed fields do not hold their values,
// or whose frame size or load is not configured, is skipped; a later
// result for the same point replaces an earlier one.
#include "decoders/vitals/lan_benchmark.h"

#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <string_view>

#include "core/conversions.h"
#include "core/logfile_container.h"
#include "decoders/decoder_frame.h"

namespace decoders {
namespace {

constexpr std::int32_t kConfigType = 62;
constexpr std::string_view kConfigClass = "LanBenchmarkConfig";
constexpr std::int32_t kConfigVersion = 1;
constexpr std::int32_t kClosingValue = 2;
constexpr std::uint64_t kUnreadBeforeCounts = 20;
constexpr std::uint64_t kUnreadBeforeClosing = 12 + 16 + 4;
constexpr std::uint64_t kClosingRest = 52;
constexpr std::int32_t kMaxListCount = 32767;

// Bytes between a SubRecordHeader and its payload.
constexpr std::uint64_t kPayloadGap = 12;

constexpr std::int32_t kTestCount = 4;
constexpr StatDef kTestStats[] = {{1, 9, 25100}, {2, 9, 25101}, {3, 9, 25102}, {4, 9, 25103}};
constexpr GroupDef kGeneral = {1, 9100, kTestCount, 1, kTestStats};

enum class Axis : std::int16_t { FrameSize = 1, FramesPerSecond = 2, Microseconds = 3, Load = 4, Percent = 5, Frames = 6 };

// One test: its chart title, its axes, and whether it has a series per frame
// size against the loads (else one series against the frame sizes).
struct TestDef {
  const char* title;
  const char* seriesName;  // the single series' name
  Axis x;
  Axis y;
  bool byLoad;
};
constexpr TestDef kTests[kTestCount] = {
    {"Throughput vs. Frame Size", "Actual Throughput", Axis::FrameSize, Axis::FramesPerSecond, false},
    {"Latency vs. Frame Size", "Latency", Axis::FrameSize, Axis::Microseconds, false},
    {"Frame Loss vs. Load", nullptr, Axis::Load, Axis::Percent, true},
    {"Back to Back Frames vs. Frame Size", "Back to Back Frames", Axis::FrameSize, Axis::Frames, false},
};

// A field of a payload that must hold a fixed value.
struct Fixed {
  std::int8_t at = -1;  // byte offset; -1 ends the list
  std::int32_t value = 0;
};
// One result payload: its Subtype, size, the offsets of its fields (-1: none)
// and the test it fills (0-based).
struct PayloadDef {
  std::int16_t subtype;
  std::uint8_t size;
  std::int8_t frameSizeAt;
  std::int8_t resultAt;
  std::int8_t loadAt;
  std::array<Fixed, 3> fixed;
  std::size_t test;
};
constexpr PayloadDef kPayloads[] = {
    {100, 20, 8, 0, -1, {{{4, 1}, {12, 1}, {16, 0}}}, 0},   // throughput
    {101, 20, 0, 4, -1, {{{8, 1}, {12, 0}, {}}}, 1},        // latency
    {102, 16, 4, 8, 0, {{{12, 0}, {}, {}}}, 2},             // frame loss
    {103, 28, 0, 8, -1, {{{16, 1}, {20, 0}, {}}}, 3},       // back-to-back frames
};

const PayloadDef* FindPayload(std::int16_t subtype) {
  for (const PayloadDef& p : kPayloads) {
    if (p.subtype == subtype) return &p;
  }
  return nullptr;
}

std::int32_t FieldAt(const platform::ByteCursor& payload, std::int8_t at) {
  return static_cast<std::int32_t>(payload.U32At(static_cast<std::uint64_t>(at)));
}

bool FixedFieldsHold(const platform::ByteCursor& payload, const PayloadDef& def) {
  for (const Fixed& f : def.fixed) {
    if (f.at >= 0 && FieldAt(payload, f.at) != f.value) return false;
  }
  return true;
}

// The 0-based index of the first value equal to v; -1 when there is none.
std::int32_t IndexOf(const std::vector<std::int32_t>& values, std::int32_t v) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] == v) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// A list in its one-dimensional form from 1, of which the first `count`
// values are kept. The element count is checked against the bytes before
// anything is sized from it.
std::vector<std::int32_t> ReadList(platform::ByteCursor& in, std::int32_t count) {
  const std::int16_t dimensions = in.I16();
  const std::int32_t elements = in.I32();
  const std::int32_t lowerBound = in.I32();
  if (dimensions != 1 || lowerBound != 1) throw DecodeError("list not one-dimensional from 1");
  if (elements < 0 || !in.Has(static_cast<std::uint64_t>(elements) * 4)) {
    throw DecodeError("list of " + std::to_string(elements) + " values past the object's end");
  }
  if (count < 1 || count > kMaxListCount || count > elements) {
    throw DecodeError("list count " + std::to_string(count) + " for " + std::to_string(elements) + " values");
  }
  std::vector<std::int32_t> values(static_cast<std::size_t>(count));
  for (std::int32_t& v : values) v = in.I32();
  in.Skip(static_cast<std::uint64_t>(elements - count) * 4);
  return values;
}

LanBenchmarkConfig ReadConfig(platform::ByteCursor in) {
  if (in.I32() != kConfigVersion) throw DecodeError("benchmark configuration version");
  in.Skip(kUnreadBeforeCounts);
  LanBenchmarkConfig config;
  const std::int32_t frameSizeCount = in.I32();
  config.FrameSizes = ReadList(in, frameSizeCount);
  const std::int32_t loadCount = in.I32();
  config.Loads = ReadList(in, loadCount);
  in.Skip(kUnreadBeforeClosing);
  if (in.I32() != kClosingValue) throw DecodeError("benchmark configuration closing value");
  in.Skip(kClosingRest);
  if (static_cast<std::int64_t>(frameSizeCount) * loadCount > kMaxBenchmarkPoints) {
    throw DecodeError("benchmark tables too large");
  }
  return config;
}

// The tests as configured, every result still 0.
std::vector<core::BenchmarkTest> MakeTests(const LanBenchmarkConfig& config, const QString& subtitle) {
  std::vector<core::BenchmarkTest> tests(kTestCount);
  for (std::size_t k = 0; k < tests.size(); ++k) {
    const TestDef& def = kTests[k];
    core::BenchmarkTest& t = tests[k];
    t.Title = QString::fromLatin1(def.title);
    t.Subtitle = subtitle;
    t.XAxisCode = static_cast<std::int16_t>(def.x);
    t.YAxisCode = static_cast<std::int16_t>(def.y);
    const std::vector<std::int32_t>& xs = def.byLoad ? config.Loads : config.FrameSizes;
    t.PointCount = static_cast<std::int16_t>(xs.size());
    if (def.byLoad) {
      for (const std::int32_t size : config.FrameSizes) t.SeriesNames.push_back(QString::number(size) + " Bytes");
    } else {
      t.SeriesNames.push_back(QString::fromLatin1(def.seriesName));
    }
    t.SeriesCount = static_cast<std::int16_t>(t.SeriesNames.size());
    const std::size_t series = t.SeriesNames.size();
    t.XValues.reserve(xs.size() * series);
    for (const std::int32_t x : xs) t.XValues.insert(t.XValues.end(), series, static_cast<double>(x));
    t.YValues.assign(t.XValues.size(), 0.0);
  }
  return tests;
}

// The results of one record into the tests.
void ReadResults(const Record& record, const LanBenchmarkConfig& config, std::vector<core::BenchmarkTest>& tests) {
  BackToBackSubRecords subs(record);
  // The sub-records end at the first other Subtype, or where the record does.
  while (subs.body().Has(kSubRecordHeaderSize)) {
    const PayloadDef* def = FindPayload(subs.Next().Subtype);
    if (!def || !subs.body().Has(kPayloadGap + def->size)) return;
    subs.body().Skip(kPayloadGap);
    const platform::ByteCursor payload = subs.body().Take(def->size);
    if (!FixedFieldsHold(payload, *def)) continue;
    const std::int32_t j = IndexOf(config.FrameSizes, FieldAt(payload, def->frameSizeAt));
    if (j < 0) continue;
    core::BenchmarkTest& t = tests[def->test];
    std::int32_t point = j;
    std::int32_t series = 0;
    if (def->loadAt >= 0) {
      series = j;
      point = IndexOf(config.Loads, FieldAt(payload, def->loadAt));
      if (point < 0) continue;
    }
    t.YValues.at(static_cast<std::size_t>(point) * static_cast<std::size_t>(t.SeriesCount) +
                 static_cast<std::size_t>(series)) = FieldAt(payload, def->resultAt);
  }
}

}  // namespace

std::optional<LanBenchmarkConfig> ReadBenchmarkConfig(std::uint16_t instance) {
  try {
    const std::optional<platform::ByteCursor> object = FindDecoderConfig(kConfigType, instance, kConfigClass);
    if (!object) return std::nullopt;
    return ReadConfig(*object);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

QString BenchmarkSubtitle(std::int64_t lineRate, const QString& completion) {
  // Halves go to the even whole number (the default rounding mode).
  const double mbps = std::nearbyint(static_cast<double>(lineRate) / 1'000'000.0);
  return QStringLiteral(" - Transmission Speed: ") + QString::number(static_cast<qint64>(mbps)) +
         QStringLiteral(" Mbps - Test Completion: ") + completion;
}

bool DecodeBenchmark(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    const std::optional<LanBenchmarkConfig> config = ReadBenchmarkConfig(block.Instance());
    if (!config) return false;

    core::Measurement& m = BeginMeasurement(core::kCategoryBenchmarking);
    m.ChartKind = 1;
    m.SampleCount = kTestCount;  // one per test; no time series
    m.StreamCount = 0;
    SetGroups(m, {MakeGroup(kGeneral)});
    SizeMeasurement(m, 8);  // no rows: no cube

    const core::LogFileEntry& file = core::CurrentLogFile();
    const core::BlockHeader& header = block.header();
    const double completed =
        ConvertLogTimeToDate(header.LastTime, file.ZoneHours, header.LastNanoseconds, file.TimeShift, 0);
    m.BenchmarkTests = MakeTests(*config, BenchmarkSubtitle(gLogConfig.LineRateLN, core::GeneralDateText(completed)));

    block.CheckRecordCount(kRecordHeaderSize);
    RecordWalk records(block);
    const std::int32_t count = block.RecordCount();
    for (gCurrentSample = 1; gCurrentSample <= count; ++gCurrentSample) {
      ShowRecordProgress(gCurrentSample, count);
      ReadResults(records.Next(), *config, m.BenchmarkTests);
    }
    return true;
  });
}

}  // namespace decoders
