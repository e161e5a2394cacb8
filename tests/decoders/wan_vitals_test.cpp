// The WAN vitals measurement, imported as the report imports it.
#include <gtest/gtest.h>

#include <cmath>

#include "logwriter/wan_vitals.h"
#include "support/import_fixture.h"

namespace {

namespace lw = logwriter;
using core::Measurement;

// 2 to the power 32. Sample 2 of CountersRatesAndUtilisation logs k2To32 + 64000 bytes after
// 64000, so the byte difference is exactly 2^32, a value only a 64-bit counter can carry.
constexpr std::uint64_t k2To32 = std::uint64_t{1} << 32;

// Group positions and statistics of the measurement.
enum Group { kThroughput = 1, kCounts = 2, kWan = 3, kFilters = 4 };
// Statistic positions in the throughput group. Positions 5, 7 and 9 to 11 have no name here; the
// table in GroupsWithoutFilters expects unit 0 and name 0 for them.
enum { kUtil = 1, kPeakUtil = 2, kBitRate = 3, kPeakBitRate = 4, kFrameRate = 6, kFrameLength = 8 };
enum { kBytes = 1, kFrames = 2 };
// Positions in the WAN group; position 1 has unit 0 and name 0.
enum { kAbort = 2, kShort = 3, kFcs = 4 };

// Builds one direction of a sample. counters[0] holds frames and counters[1] bytes; counters[2] to
// [4] (FCS, short, abort) start at 0. values[1] is the peak rate and values[4] the line rate, both
// in kbit/s. With the defaults, peak 512 becomes a peak bit rate of 512000 and a peak utilisation
// of 512000 / 2048000 * 100 = 25 %.
lw::WanDirection Direction(std::uint64_t frames, std::uint64_t bytes, std::uint32_t lineKbps = 2048,
                           std::uint32_t peakKbps = 512) {
  lw::WanDirection d;
  d.counters = {frames, bytes, 0, 0, 0};
  d.values[1] = peakKbps;
  d.values[4] = lineKbps;
  return d;
}

// Each test fills `file`, then builds and imports it through the fixture's global gLogFiles.
class WanVitalsTest : public testing_support::ImportFixture {
 protected:
  lw::WanLogfile file;

  WanVitalsTest() {
    file.config.Basic->LineRateEQ = 1'000'000;
    // Direction 2 takes this logfile rate when no user rate applies; LineRatesOfTheTwoDirections
    // divides by it.
    file.config.Basic->LineRateLN = 1'544'000;
  }

  // Returns a reference into gLogFiles, so it is only valid until gLogFiles is cleared or changed.
  // That is why looping tests clear gLogFiles before each import.
  const Measurement& ImportOne() {
    AddLogfile(lw::BuildWanLogfile(file));
    EXPECT_TRUE(Import(1)) << Messages().join("\n").toStdString();
    EXPECT_EQ(gLogFiles.at(0).MeasurementCount(), 1);
    return gLogFiles.at(0).Measurements.at(0);
  }
};

TEST_F(WanVitalsTest, GroupsWithoutFilters) {
  // Each sample is {ticks, {direction 1, direction 2}}.
  file.samples = {{0, {Direction(1, 1), Direction(1, 1)}}, {1000, {Direction(2, 2), Direction(2, 2)}}};
  const Measurement& m = ImportOne();
  EXPECT_EQ(m.Category, 0);
  EXPECT_EQ(m.NameId, 5200);
  EXPECT_EQ(m.SampleCount, 2);
  EXPECT_EQ(m.StreamCount, 1);
  EXPECT_EQ(m.ValueSize, 8);
  // Without filters there are three groups. Group 3's GroupId is 25 even though it sits at index 2
  // of m.Groups.
  ASSERT_EQ(m.GroupCount, 3);
  struct Expected {
    std::int16_t id;
    std::int32_t name;
    std::int16_t stats;
    std::vector<std::pair<std::int16_t, std::int32_t>> unitAndName;  // per statistic
  } const groups[] = {
      {1, 9101, 11, {{5, 9200}, {5, 9201}, {6, 9203}, {6, 9204}, {0, 0}, {7, 9208}, {0, 0}, {10, 9212},
                     {0, 0}, {0, 0}, {0, 0}}},
      {2, 9102, 4, {{1, 9202}, {2, 9207}, {0, 0}, {0, 0}}},
      {25, 9107, 8, {{0, 0}, {2, 12501}, {2, 12502}, {2, 12503}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
  };
  for (std::size_t g = 0; g < 3; ++g) {
    const auto& group = m.Groups[g];
    EXPECT_EQ(group.GroupId, groups[g].id);
    EXPECT_EQ(group.NameId, groups[g].name);
    EXPECT_EQ(group.DirectionCount, 2);
    ASSERT_EQ(group.StatCount, groups[g].stats);
    for (std::size_t s = 0; s < groups[g].unitAndName.size(); ++s) {
      EXPECT_EQ(group.Units[s], groups[g].unitAndName[s].first) << "group " << g + 1 << " stat " << s + 1;
      EXPECT_EQ(group.StatNameIds[s], groups[g].unitAndName[s].second) << "group " << g + 1 << " stat " << s + 1;
      EXPECT_EQ(group.GlossaryIds[s], groups[g].unitAndName[s].second) << "group " << g + 1 << " stat " << s + 1;
    }
  }
  EXPECT_EQ(m.MaxStatCount, 11);
  EXPECT_EQ(m.MaxDirectionCount, 2);
}

// Two logfiles with the same filters get filter groups 61 and 62, so each logfile's labels stay in
// its own group. The statistics carry name -9999 because their text comes from UserLabels; all of
// them share glossary 9225.
TEST_F(WanVitalsTest, FilterGroupsAreKeptApartPerLogfile) {
  file.filters = {"IP", "IPX", "LMI"};
  file.samples = {{0, {Direction(1, 1), Direction(1, 1)}}, {1000, {Direction(2, 2), Direction(2, 2)}}};
  AddLogfile(lw::BuildWanLogfile(file), "first.dat");
  AddLogfile(lw::BuildWanLogfile(file), "second.dat");
  ASSERT_TRUE(shell::ImportChosenLogfiles());
  ASSERT_EQ(gLogFiles.size(), 2u);
  for (std::size_t f = 0; f < 2; ++f) {
    const Measurement& m = gLogFiles[f].Measurements.at(0);
    ASSERT_EQ(m.GroupCount, 4);
    const auto& filters = m.Groups[3];
    EXPECT_EQ(filters.GroupId, 61 + static_cast<int>(f));
    EXPECT_EQ(filters.NameId, 9134);
    ASSERT_EQ(filters.StatCount, 3);
    EXPECT_EQ(filters.UserLabels, (std::vector<QString>{"IP", "IPX", "LMI"}));
    EXPECT_EQ(filters.StatNameIds, (std::vector<std::int32_t>{-9999, -9999, -9999}));
    EXPECT_EQ(filters.GlossaryIds, (std::vector<std::int32_t>{9225, 9225, 9225}));
    EXPECT_EQ(filters.Units, (std::vector<std::int16_t>{2, 2, 2}));
  }
}

// Trace for direction 1. Sample 2 spans 60 s: frames 160 - 100 = 60, FCS 5 - 1 = 4, abort 10 - 3 =
// 7. The filter counter wraps, giving 10 + (2^32 - 4294967290) = 16. Sample 3's byte count of 5000
// is below 2^32 + 64000, so it is taken as a reset and counted as 5000.
TEST_F(WanVitalsTest, CountersRatesAndUtilisation) {
  file.filters = {"IP"};
  auto eq1 = Direction(100, 64'000);
  eq1.counters[2] = 1;  // FCS errors
  eq1.counters[3] = 2;  // short frames
  eq1.counters[4] = 3;  // abort frames
  eq1.filters[0] = 4'294'967'290u;
  auto eq2 = Direction(160, k2To32 + 64'000);  // bytes grow past 32 bits
  eq2.counters[2] = 5;
  eq2.counters[3] = 2;
  eq2.counters[4] = 10;
  eq2.filters[0] = 10;  // the 32-bit filter counter wrapped
  auto eq3 = Direction(160, 5'000);  // the byte counter was reset; no frames
  eq3.filters[0] = 10;
  const auto ln = Direction(0, 0, 0, 0);
  // The third sample comes 60.5 s after the second (121500 - 61000 ms), which gives the 500000000
  // ns and the 60.5 interval checked below.
  file.samples = {{1'000, {eq1, ln}}, {61'000, {eq2, ln}}, {121'500, {eq3, ln}}};

  const Measurement& m = ImportOne();
  auto v = [&](int d, int g, int s, int n) { return m.Values(d, s, 1, g, n); };

  // Times: ticks in milliseconds after StartTime.
  const std::int32_t start = file.config.Basic->StartTime;
  // SampleTime holds {seconds, nanoseconds, interval seconds}. Ticks 1000 give StartTime + 1 s and
  // an interval of 0 for the first sample.
  EXPECT_EQ(m.SampleTimes[1], (core::SampleTime{start + 1, 0, 0}));
  EXPECT_EQ(m.SampleTimes[2], (core::SampleTime{start + 61, 0, 60}));
  EXPECT_EQ(m.SampleTimes[3], (core::SampleTime{start + 121, 500'000'000, 60.5}));

  // Sample 1: the counters as logged, rates of an interval of 0.
  EXPECT_EQ(v(1, kCounts, kBytes, 1), 64'000);
  EXPECT_EQ(v(1, kCounts, kFrames, 1), 100);
  EXPECT_EQ(v(1, kWan, kFcs, 1), 1);
  EXPECT_EQ(v(1, kWan, kShort, 1), 2);
  EXPECT_EQ(v(1, kWan, kAbort, 1), 3);
  EXPECT_EQ(v(1, kFilters, 1, 1), 4'294'967'290.0);
  // With a zero interval every rate is 0. Peak bit rate needs no interval (512 kbit/s * 1000), and
  // frame length is 64000 / 100 = 640.
  EXPECT_EQ(v(1, kThroughput, kBitRate, 1), 0);
  EXPECT_EQ(v(1, kThroughput, kFrameRate, 1), 0);
  EXPECT_EQ(v(1, kThroughput, kUtil, 1), 0);
  EXPECT_EQ(v(1, kThroughput, kPeakUtil, 1), 0);
  EXPECT_EQ(v(1, kThroughput, kPeakBitRate, 1), 512'000);
  EXPECT_EQ(v(1, kThroughput, kFrameLength, 1), 640);

  // Sample 2: differences, a 64-bit byte count, one 32-bit wrap.
  const double bytes2 = static_cast<double>(k2To32);
  EXPECT_EQ(v(1, kCounts, kBytes, 2), bytes2);
  EXPECT_EQ(v(1, kCounts, kFrames, 2), 60);
  EXPECT_EQ(v(1, kWan, kFcs, 2), 4);
  EXPECT_EQ(v(1, kWan, kShort, 2), 0);
  EXPECT_EQ(v(1, kWan, kAbort, 2), 7);
  EXPECT_EQ(v(1, kFilters, 1, 2), 16);
  EXPECT_DOUBLE_EQ(v(1, kThroughput, kBitRate, 2), bytes2 * 8 / 60);
  // 60 frames over 60 s.
  EXPECT_DOUBLE_EQ(v(1, kThroughput, kFrameRate, 2), 1);
  // Direction 1 uses its own logged line rate (V4 kbit/s) without a user rate.
  EXPECT_DOUBLE_EQ(v(1, kThroughput, kUtil, 2), bytes2 * 8 / 60 / 2'048'000 * 100);
  // The peak utilisation is the logged peak over direction 1's logged line rate.
  EXPECT_DOUBLE_EQ(v(1, kThroughput, kPeakUtil, 2), 512'000.0 / 2'048'000 * 100);
  // Frame length is bytes per frame: 2^32 / 60.
  EXPECT_DOUBLE_EQ(v(1, kThroughput, kFrameLength, 2), bytes2 / 60);

  // Sample 3: a 64-bit counter that fell was reset; no frames, no frame length.
  EXPECT_EQ(v(1, kCounts, kBytes, 3), 5'000);
  EXPECT_EQ(v(1, kCounts, kFrames, 3), 0);
  EXPECT_EQ(v(1, kThroughput, kFrameLength, 3), 0);
  EXPECT_DOUBLE_EQ(v(1, kThroughput, kBitRate, 3), 5'000.0 * 8 / 60.5);

  // Direction 2 logs no line rate but always takes the logfile's.
  EXPECT_EQ(v(2, kThroughput, kPeakUtil, 2), 0);
  // ln logs zero counters and rates, so every one of the 11 throughput statistics stays 0 in every
  // sample.
  for (int n = 1; n <= 3; ++n) {
    for (int s = 1; s <= 11; ++s) EXPECT_EQ(v(2, kThroughput, s, n), 0) << s << " " << n;
  }
}

TEST_F(WanVitalsTest, LineRatesOfTheTwoDirections) {
  // 1000 bytes per second in both directions.
  auto sample = [](std::uint32_t ticks, std::uint64_t bytes) {
    // 1000 bytes in 1 s is 8000 bit/s; the frame count passed is also `bytes`.
    return lw::WanVitalsSample{ticks, {Direction(bytes, bytes, 2048, 0), Direction(bytes, bytes, 2048, 0)}};
  };
  file.samples = {sample(0, 0), sample(1000, 1000)};
  struct Case {
    const char* title;
    bool userRate;
    double utilEq;
    double utilLn;
  } const cases[] = {
      // EQ: V4 x 1000 = 2048000; LN: the logfile's LineRateLN 1544000.
      {"logged rates", false, 8000.0 / 2'048'000 * 100, 8000.0 / 1'544'000 * 100},
      // A user rate of 1000 kbit/s replaces both logfile rates.
      {"user rate", true, 8000.0 / 1'000'000 * 100, 8000.0 / 1'000'000 * 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    gLogFiles.clear();
    // Resetting the profiles keeps the previous case's user rate from reaching this one.
    gProfiles = settings::ProfileSet{};
    AddLogfile(lw::BuildWanLogfile(file));
    if (c.userRate) {
      settings::LineSpeedProfile profile;
      profile.Entries[0] = {2, 4, 1, 2048, 1000};  // WAN, E1, user rate 1000 kbit/s
      gProfiles.LineSpeedProfiles.push_back(profile);
      // Points the logfile at profile 0, the one just pushed; without this the profile is not
      // applied.
      gLogFiles[0].LineSpeedProfile = 0;
    }
    ASSERT_TRUE(Import(1));
    // The flag reads -1 when the user rate was applied and 0 otherwise.
    EXPECT_EQ(gLogFiles[0].UserRateApplied, c.userRate ? -1 : 0);
    const Measurement& m = gLogFiles[0].Measurements.at(0);
    EXPECT_DOUBLE_EQ(m.Values(1, kUtil, 1, kThroughput, 2), c.utilEq);
    EXPECT_DOUBLE_EQ(m.Values(2, kUtil, 1, kThroughput, 2), c.utilLn);
  }
}

TEST_F(WanVitalsTest, ALineRateOfZeroGivesNoUtilisation) {
  file.config.Basic->LineRateLN = 0;
  // Both the logged and the logfile line rates are 0 here.
  file.samples = {{0, {Direction(0, 0, 0), Direction(0, 0, 0)}}, {1000, {Direction(9, 900, 0), Direction(9, 900, 0)}}};
  const Measurement& m = ImportOne();
  EXPECT_EQ(m.Values(1, kUtil, 1, kThroughput, 2), 0);
  EXPECT_EQ(m.Values(2, kUtil, 1, kThroughput, 2), 0);
  // The bit rate is still computed: 900 bytes * 8 / 1 s = 7200.
  EXPECT_EQ(m.Values(1, kBitRate, 1, kThroughput, 2), 7200);
}

TEST_F(WanVitalsTest, IntervalCountersAreTakenAsLogged) {
  // With interval counters the second sample's 300 bytes and 3 frames are stored as logged, not
  // subtracted from the first.
  file.config.IntervalCounters = 1;
  file.samples = {{0, {Direction(5, 500), Direction(5, 500)}}, {1000, {Direction(3, 300), Direction(3, 300)}}};
  const Measurement& m = ImportOne();
  EXPECT_EQ(m.Values(1, kBytes, 1, kCounts, 2), 300);
  EXPECT_EQ(m.Values(1, kFrames, 1, kCounts, 2), 3);
}

// A block that claims more records than it holds makes the import fail. It yields no measurement
// and exactly one message naming the file.
TEST_F(WanVitalsTest, ABlockShorterThanItsSamplesGivesNothing) {
  const std::vector<lw::WanVitalsSample> two = {{0, {Direction(1, 1), Direction(1, 1)}},
                                                {1000, {Direction(2, 2), Direction(2, 2)}}};
  lw::LogfileBuilder b(lw::kFrameRelay);
  b.AddConfiguration(file.config);
  lw::BlockFields fields;
  fields.Subtype = 31;
  // The block carries only the two samples in `two`, so the third record is absent.
  fields.RecordCount = 3;  // one more than the block holds
  b.AddDataBlock(6, 0, fields, lw::WanVitalsSamples(two));
  const QString path = AddLogfile(b);
  EXPECT_FALSE(Import(1));
  EXPECT_EQ(gLogFiles[0].MeasurementCount(), 0);
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages()[0].startsWith(path + " does not contain any logged statistics"));
}

}  // namespace
