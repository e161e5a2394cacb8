// The WAN BERT measurement, imported as the report imports it: the test's
// configuration, the counts of each interval and the ratios and G.821
// percentages derived from them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "decoders/vitals/wan_bert.h"
#include "logwriter/wan_bert.h"
#include "support/import_fixture.h"

namespace {

namespace lw = logwriter;
using core::Measurement;

constexpr std::int32_t kStart = 1'100'000'000;

enum Group { kThroughput = 1, kCounts = 2, kG821Throughput = 3, kG821Counts = 4 };
enum { kErrorFreePercent = 1, kBitErrorRate = 2, kBlockErrorRate = 3 };
enum { kErrorFree = 1, kBits = 2, kBitErrors = 3, kBlocks = 4, kBlockErrors = 5 };
enum { kAvailable = 1, kErrored = 2, kDegraded = 3, kSeverelyErrored = 4, kUnavailable = 5 };

// Whether the last BERT decode had appended a measurement when it returned.
std::int16_t gAddedByLastDecode = 0;
bool ProbeBertResults(std::int16_t h, std::int16_t) {
  const bool result = decoders::DecodeBERTResults(h);
  gAddedByLastDecode = gMeasurementAdded;
  return result;
}
constexpr std::int16_t kOnce[] = {0};
constexpr decoders::DispatchRow kProbeTable[] = {{27, decoders::kAnySubtype, false, &ProbeBertResults, kOnce}};

// A sample of running counts: seconds counted (counter 1 errored, 2 error
// free), bits and blocks, errors, and the G.821 counts.
lw::WanBertSample Sample(std::int32_t ticks, std::uint32_t erroredSecs, std::uint32_t errorFreeSecs, double bits,
                         std::uint32_t bitErrors, double blocks = 0, std::uint32_t blockErrors = 0) {
  lw::WanBertSample s;
  s.ticks = ticks;
  s.counters = {999, erroredSecs, errorFreeSecs, blockErrors, bitErrors, 0, 0, 0, 0, 0};
  s.totals = {blocks, bits};
  return s;
}

class WanBertTest : public testing_support::ImportFixture {
 protected:
  lw::WanBertLogfile file;

  WanBertTest() {
    file.config.Basic->InterfaceType = 3;
    file.config.Basic->StartTime = kStart;
  }

  const Measurement& ImportOne() {
    AddLogfile(lw::BuildWanBertLogfile(file));
    EXPECT_TRUE(Import(1)) << Messages().join("\n").toStdString();
    EXPECT_EQ(gLogFiles.at(0).MeasurementCount(), 1);
    return gLogFiles.at(0).Measurements.at(0);
  }
};

TEST_F(WanBertTest, GroupsAndTheBlockMode) {
  struct Case {
    std::int32_t blockMode;
    bool blocks;
  } const cases[] = {{0, true}, {8, true}, {9, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blockMode);
    gLogFiles.clear();
    file.blockMode = c.blockMode;
    file.samples = {Sample(0, 1, 9, 1000, 1, 10, 1), Sample(10'000, 2, 18, 3000, 3, 30, 3)};
    const Measurement& m = ImportOne();
    EXPECT_EQ(m.Category, 4);
    EXPECT_EQ(m.NameId, 5204);
    EXPECT_EQ(m.StreamCount, 1);
    ASSERT_EQ(m.GroupCount, 4);
    EXPECT_EQ(m.MaxStatCount, 6);
    EXPECT_EQ(m.MaxDirectionCount, 1);
    const std::int16_t blockUnit = c.blocks ? 1701 : 0;
    struct Expected {
      std::int16_t id;
      std::int32_t name;
      std::int32_t firstStat;
      std::vector<std::int16_t> units;
    } const groups[] = {
        {1, 9101, 19100, {14, 601, static_cast<std::int16_t>(c.blocks ? 1801 : 0)}},
        {2, 9102, 19200, {20, 1601, 1601, blockUnit, blockUnit, 0}},
        {3, 9119, 19300, {14, 14, 14, 14, 14}},
        {4, 9120, 19400, {20, 20, 19, 20, 20}},
    };
    for (std::size_t g = 0; g < 4; ++g) {
      const auto& group = m.Groups[g];
      EXPECT_EQ(group.GroupId, groups[g].id);
      EXPECT_EQ(group.NameId, groups[g].name);
      EXPECT_EQ(group.DirectionCount, 1);
      EXPECT_EQ(group.Units, groups[g].units) << "group " << g + 1;
      for (std::size_t k = 0; k < group.StatNameIds.size(); ++k) {
        EXPECT_EQ(group.StatNameIds[k], groups[g].firstStat + static_cast<std::int32_t>(k));
      }
      EXPECT_EQ(group.GlossaryIds, group.StatNameIds);
    }
    // Blocks that are not counted stay 0, and so does their error rate.
    EXPECT_EQ(m.Values(1, kBlocks, 1, kCounts, 2), c.blocks ? 20 : 0);
    EXPECT_EQ(m.Values(1, kBlockErrors, 1, kCounts, 2), c.blocks ? 2 : 0);
    EXPECT_DOUBLE_EQ(m.Values(1, kBlockErrorRate, 1, kThroughput, 2), c.blocks ? 0.1 : 0);
  }
}

TEST_F(WanBertTest, CountsRatiosAndPercentages) {
  lw::WanBertSample first = Sample(500, 10, 50, 6.0e7, 12, 600, 4);
  first.counters[5] = 55;   // available
  first.counters[6] = 10;   // errored
  first.counters[7] = 61;   // degraded minutes
  first.counters[8] = 2;    // severely errored
  first.counters[9] = 5;    // unavailable
  // 120 seconds later: 20 errored and 100 error-free seconds; the bit errors
  // counter wrapped; 61 degraded minutes more.
  lw::WanBertSample second = Sample(120'500, 30, 150, 2.0e8, 30, 1800, 10);
  second.counters[4] = 30;
  first.counters[4] = 4'294'967'290u;
  second.counters[5] = 155;
  second.counters[6] = 30;
  second.counters[7] = 122;
  second.counters[8] = 7;
  second.counters[9] = 25;
  // The bit total fell (the test restarted), no seconds counted, and blocks
  // that are not a number.
  lw::WanBertSample third = second;
  third.ticks = 180'500;
  third.totals = {std::numeric_limits<double>::quiet_NaN(), 5.0e6};
  file.samples = {first, second, third};

  const Measurement& m = ImportOne();
  auto v = [&](int g, int s, int n) { return m.Values(1, s, 1, g, n); };

  EXPECT_EQ(m.SampleTimes[1], (core::SampleTime{kStart, 500'000'000, 0}));
  EXPECT_EQ(m.SampleTimes[2], (core::SampleTime{kStart + 120, 500'000'000, 120}));

  // Sample 1: the counts as logged, and ratios of those.
  EXPECT_EQ(v(kCounts, kErrorFree, 1), 50);
  EXPECT_EQ(v(kCounts, kBits, 1), 6.0e7);
  EXPECT_EQ(v(kCounts, kBitErrors, 1), 4'294'967'290.0);
  EXPECT_EQ(v(kCounts, kBlocks, 1), 600);
  EXPECT_EQ(v(kCounts, kBlockErrors, 1), 4);
  EXPECT_DOUBLE_EQ(v(kThroughput, kErrorFreePercent, 1), 50.0 / 60 * 100);
  EXPECT_DOUBLE_EQ(v(kThroughput, kBlockErrorRate, 1), 4.0 / 600);
  EXPECT_EQ(v(kG821Counts, kDegraded, 1), 61);

  // Sample 2: increases over an interval of T = 120 seconds.
  EXPECT_EQ(v(kCounts, kErrorFree, 2), 100);
  EXPECT_EQ(v(kCounts, kBits, 2), 1.4e8);
  EXPECT_EQ(v(kCounts, kBitErrors, 2), 36) << "one 32-bit wrap";
  EXPECT_EQ(v(kCounts, kBlocks, 2), 1200);
  EXPECT_EQ(v(kCounts, kBlockErrors, 2), 6);
  EXPECT_DOUBLE_EQ(v(kThroughput, kErrorFreePercent, 2), 100.0 / 120 * 100);
  EXPECT_DOUBLE_EQ(v(kThroughput, kBitErrorRate, 2), 36 / 1.4e8);
  EXPECT_DOUBLE_EQ(v(kThroughput, kBlockErrorRate, 2), 6.0 / 1200);
  const double g821[] = {100, 20, 61, 5, 20};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(v(kG821Counts, k, 2), g821[k - 1]) << k;
  EXPECT_DOUBLE_EQ(v(kG821Throughput, kAvailable, 2), 100.0 / 120 * 100);
  EXPECT_DOUBLE_EQ(v(kG821Throughput, kErrored, 2), 20.0 / 120 * 100);
  // 61 degraded minutes round up to 2 whole ones: 1.67 %.
  EXPECT_DOUBLE_EQ(v(kG821Throughput, kDegraded, 2), 2.0 / 120 * 100);
  EXPECT_NEAR(v(kG821Throughput, kDegraded, 2), 1.67, 0.005);
  EXPECT_DOUBLE_EQ(v(kG821Throughput, kSeverelyErrored, 2), 5.0 / 120 * 100);
  EXPECT_DOUBLE_EQ(v(kG821Throughput, kUnavailable, 2), 20.0 / 120 * 100);

  // Sample 3: T = 0 gives no percentages; the fallen bit total counts its new
  // value; blocks that are not a number are stored as -9999 and give no rate.
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(v(kG821Throughput, k, 3), 0) << k;
  EXPECT_EQ(v(kThroughput, kErrorFreePercent, 3), 0);
  EXPECT_EQ(v(kCounts, kBits, 3), 5.0e6);
  EXPECT_EQ(v(kThroughput, kBitErrorRate, 3), 0);
  EXPECT_EQ(v(kCounts, kBlocks, 3), -9999);
  EXPECT_EQ(v(kThroughput, kBlockErrorRate, 3), 0);
}

TEST_F(WanBertTest, NoBitsGiveNoBitErrorRate) {
  file.samples = {Sample(0, 0, 10, 5000, 1), Sample(10'000, 0, 20, 5000, 9)};
  const Measurement& m = ImportOne();
  EXPECT_EQ(m.Values(1, kBits, 1, kCounts, 2), 0);
  EXPECT_EQ(m.Values(1, kBitErrors, 1, kCounts, 2), 8);
  EXPECT_EQ(m.Values(1, kBitErrorRate, 1, kThroughput, 2), 0);
}

TEST_F(WanBertTest, ARatioPastTheRangeOfDoublesIsStoredAsNoValue) {
  // A bit total that grew by a denormal amount: the ratio overflows.
  file.samples = {Sample(0, 0, 10, 0, 1), Sample(10'000, 0, 20, 1e-310, 9)};
  const Measurement& m = ImportOne();
  EXPECT_EQ(m.Values(1, kBitErrorRate, 1, kThroughput, 2), -9999);
}

TEST_F(WanBertTest, WithoutItsConfigurationNothingIsAdded) {
  file.samples = {Sample(0, 0, 10, 5000, 1), Sample(10'000, 0, 20, 9000, 9)};
  struct Case {
    const char* title;
    void (*change)(lw::WanBertLogfile&);
  } const cases[] = {
      {"no configuration section", [](lw::WanBertLogfile& f) { f.withConfigSection = false; }},
      {"a section of another instance", [](lw::WanBertLogfile& f) { f.configInstance = 1; }},
      {"no CBERTConfig object", [](lw::WanBertLogfile& f) { f.blockMode.reset(); }},
      {"an object cut off by its section's end", [](lw::WanBertLogfile& f) { f.configSize = 40; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    gLogFiles.clear();
    lw::WanBertLogfile broken = file;
    c.change(broken);
    AddLogfile(lw::BuildWanBertLogfile(broken));
    gAddedByLastDecode = 7;
    EXPECT_FALSE(Import(1, kProbeTable));
    EXPECT_EQ(gAddedByLastDecode, 0) << "nothing appended";
    EXPECT_EQ(gLogFiles[0].MeasurementCount(), 0);
  }
}

}  // namespace
