// The LMI measurement, imported as the report imports it: counters, gauges
// and timers of each interval, and samples whose lengths lie.
#include <gtest/gtest.h>

#include <limits>

#include "logwriter/lmi_stats.h"
#include "support/import_fixture.h"

namespace {

namespace lw = logwriter;
using core::Measurement;

// Configuration start time in seconds; each sample time is this plus the whole seconds of its
// ticks.
constexpr std::int32_t kStart = 1'100'000'000;

// Group ids passed as the group argument of Values; the enums below are 1-based statistic indices
// within the general group and within each timer group.
enum Group { kGeneral = 1, kT391 = 2, kT392 = 3 };
enum { kAsyncPvc = 1, kCllm = 2, kSequenceErrors = 3, kPvcsDown = 4, kDlcis = 5, kVersion = 6 };
enum { kMinimum = 1, kAverage = 2, kMaximum = 3 };

lw::LmiSample Sample(std::int32_t ticks, std::uint32_t asyncPvc, std::uint32_t cllm, std::uint32_t sequenceErrors) {
  lw::LmiSample s;
  s.ticks = ticks;
  s.version = 2;
  s.dlcis = 16;
  // Counter slots 0, 1, 3 and 4 feed async PVC, CLLM, sequence errors and PVCs down; no test here
  // expects 77 or 88 in a cell.
  s.counters = {asyncPvc, cllm, 77, sequenceErrors, 0, 88};
  // Timer arrays run average, minimum, maximum, then a fourth value no statistic shows: here 10, 9
  // and 11.
  s.t391 = {10, 9, 11, 99};
  s.t392 = {15, 14, 16, 99};
  return s;
}

class LmiStatsTest : public testing_support::ImportFixture {
 protected:
  lw::LmiLogfile file;

  LmiStatsTest() { file.config.Basic->StartTime = kStart; }

  // Returns a reference into gLogFiles entry 0 for the fixture's file, valid until gLogFiles is
  // cleared.
  const Measurement& ImportOne() {
    AddLogfile(lw::BuildLmiLogfile(file));
    EXPECT_TRUE(Import(1)) << Messages().join("\n").toStdString();
    EXPECT_EQ(gLogFiles.at(0).MeasurementCount(), 1);
    return gLogFiles.at(0).Measurements.at(0);
  }
};

TEST_F(LmiStatsTest, Groups) {
  file.samples = {Sample(0, 1, 1, 1), Sample(1000, 2, 2, 2)};
  const Measurement& m = ImportOne();
  EXPECT_EQ(m.Category, 6);
  EXPECT_EQ(m.NameId, 5206);
  EXPECT_EQ(m.StreamCount, 1);
  ASSERT_EQ(m.GroupCount, 3);
  // Six statistics in the general group and three in each timer group give MaxStatCount 6.
  EXPECT_EQ(m.MaxStatCount, 6);
  EXPECT_EQ(m.MaxDirectionCount, 1);
  struct Expected {
    std::int16_t id;
    std::int32_t name;
    std::vector<std::int16_t> units;
    std::vector<std::int32_t> names;
    std::vector<std::int32_t> glossary;
  } const groups[] = {
      {1, 9100, {4, 4, 4, 9, 9, -1}, {21100, 21101, 21102, 21103, 21104, 21105},
       {21100, 21101, 21102, 21103, 21104, 21105}},
      {2, 9121, {11, 11, 11}, {21200, 21201, 21202}, {21200, 21200, 21200}},
      {3, 9122, {11, 11, 11}, {21300, 21301, 21302}, {21300, 21300, 21300}},
  };
  // In each timer group all three statistics share the glossary id of the first, while the general
  // group gives each its own.
  for (std::size_t g = 0; g < 3; ++g) {
    const auto& group = m.Groups[g];
    EXPECT_EQ(group.GroupId, groups[g].id);
    EXPECT_EQ(group.NameId, groups[g].name);
    EXPECT_EQ(group.DirectionCount, 1);
    EXPECT_EQ(group.Units, groups[g].units);
    EXPECT_EQ(group.StatNameIds, groups[g].names);
    EXPECT_EQ(group.GlossaryIds, groups[g].glossary);
  }
}

TEST_F(LmiStatsTest, CountersGaugesAndTimers) {
  // The async counter starts near 2^32 so the next sample's 200 must be read as one wrap:
  // 4294967296 - 4294967000 + 200 = 496.
  lw::LmiSample first = Sample(1500, 4'294'967'000u, 5, 2);
  first.counters[4] = 0xFFFFFFFEu;  // PVCs down: a signed gauge
  first.dlcis = -1;                  // 0xFFFF in the file
  lw::LmiSample second = Sample(31'500, 200, 9, 2);
  second.version = 3;
  second.dlcis = 40;
  second.counters[4] = 3;
  second.t391 = {std::numeric_limits<double>::infinity(), 8.5, 12.5, 0};
  second.t392 = {15.5, std::numeric_limits<double>::quiet_NaN(), 17, 0};
  // The CLLM counter fell: one wrap at 2^32.
  lw::LmiSample third = Sample(61'500, 210, 4, 3);
  file.samples = {first, second, third};

  const Measurement& m = ImportOne();
  auto v = [&](int g, int s, int n) { return m.Values(1, s, 1, g, n); };
  // Ticks are milliseconds: 1500 gives kStart + 1 s and 500000000 ns, and 31500 gives an interval
  // of 30 s.
  EXPECT_EQ(m.SampleTimes[1], (core::SampleTime{kStart + 1, 500'000'000, 0}));
  EXPECT_EQ(m.SampleTimes[2], (core::SampleTime{kStart + 31, 500'000'000, 30}));

  // Sample 1: the counters as logged.
  EXPECT_EQ(v(kGeneral, kAsyncPvc, 1), 4'294'967'000.0);
  EXPECT_EQ(v(kGeneral, kCllm, 1), 5);
  EXPECT_EQ(v(kGeneral, kSequenceErrors, 1), 2);
  // The gauge 0xFFFFFFFE is read as a signed 32-bit value, -2, and not differenced.
  EXPECT_EQ(v(kGeneral, kPvcsDown, 1), -2);
  EXPECT_EQ(v(kGeneral, kDlcis, 1), -1);
  EXPECT_EQ(v(kGeneral, kVersion, 1), 2);
  EXPECT_EQ(v(kT391, kMinimum, 1), 9);
  EXPECT_EQ(v(kT391, kAverage, 1), 10);
  EXPECT_EQ(v(kT391, kMaximum, 1), 11);
  EXPECT_EQ(v(kT392, kMinimum, 1), 14);
  EXPECT_EQ(v(kT392, kAverage, 1), 15);
  EXPECT_EQ(v(kT392, kMaximum, 1), 16);

  // Sample 2: increases (the async counter wrapped once); gauges as logged;
  // timers that are not finite numbers are stored as -9999.
  EXPECT_EQ(v(kGeneral, kAsyncPvc, 2), 496);
  EXPECT_EQ(v(kGeneral, kCllm, 2), 4);
  EXPECT_EQ(v(kGeneral, kSequenceErrors, 2), 0);
  EXPECT_EQ(v(kGeneral, kPvcsDown, 2), 3);
  EXPECT_EQ(v(kGeneral, kDlcis, 2), 40);
  EXPECT_EQ(v(kGeneral, kVersion, 2), 3);
  EXPECT_EQ(v(kT391, kMinimum, 2), 8.5);
  EXPECT_EQ(v(kT391, kAverage, 2), -9999);
  EXPECT_EQ(v(kT391, kMaximum, 2), 12.5);
  EXPECT_EQ(v(kT392, kMinimum, 2), -9999);
  EXPECT_EQ(v(kT392, kAverage, 2), 15.5);

  // Sample 3: a 32-bit counter below its previous value wrapped, never negative.
  EXPECT_EQ(v(kGeneral, kCllm, 3), 4'294'967'291.0);
  EXPECT_EQ(v(kGeneral, kAsyncPvc, 3), 10);
}

TEST_F(LmiStatsTest, IntervalCountersAreTakenAsLogged) {
  file.config.IntervalCounters = 1;
  // Async goes 5 then 3 and is stored as 3, which taking differences could not give.
  file.samples = {Sample(0, 5, 1, 0), Sample(1000, 3, 1, 2)};
  const Measurement& m = ImportOne();
  EXPECT_EQ(m.Values(1, kAsyncPvc, 1, kGeneral, 2), 3);
  EXPECT_EQ(m.Values(1, kCllm, 1, kGeneral, 2), 1);
  EXPECT_EQ(m.Values(1, kSequenceErrors, 1, kGeneral, 2), 2);
}

TEST_F(LmiStatsTest, PaddedSamplesAreSteppedByTheirLength) {
  file.samples = {Sample(0, 1, 0, 0), Sample(1000, 4, 0, 0), Sample(2000, 9, 0, 0)};
  file.samples[0].padding = 12;  // SampleLength 320
  file.samples[1].padding = 40;
  const Measurement& m = ImportOne();
  // Cells are 4 - 1 = 3 and 9 - 4 = 5, so each padded sample was skipped by its own length rather
  // than by a fixed record size.
  EXPECT_EQ(m.Values(1, kAsyncPvc, 1, kGeneral, 2), 3);
  EXPECT_EQ(m.Values(1, kAsyncPvc, 1, kGeneral, 3), 5);
  EXPECT_EQ(m.SampleTimes[3].Seconds, kStart + 2);
}

TEST_F(LmiStatsTest, SampleLengthsThatLieEndTheDecode) {
  struct Case {
    const char* title;
    std::int32_t sampleLength;  // of the second of three samples
  } const cases[] = {
      {"zero", 0},
      {"shorter than the header", 10},
      {"the header without the whole record", 22 + 100},
      {"past the section", 100'000},
      {"negative", -308},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    gLogFiles.clear();
    lw::LmiLogfile broken = file;
    broken.samples = {Sample(0, 1, 0, 0), Sample(1000, 2, 0, 0), Sample(2000, 3, 0, 0)};
    // Only the second sample's length is bad, yet the import yields no measurement at all rather
    // than the first sample alone.
    broken.samples[1].sampleLength = c.sampleLength;
    AddLogfile(lw::BuildLmiLogfile(broken));
    EXPECT_FALSE(Import(1));
    EXPECT_EQ(gLogFiles[0].MeasurementCount(), 0);
  }
}

}  // namespace
