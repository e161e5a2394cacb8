// The ATM vitals measurements (ATM on T1/E1, and the ATM vitals of subtypes
// 1, 17 and 18 with their BERT form), imported as the report imports them.
#include <gtest/gtest.h>

#include <cmath>

#include "logwriter/atm_vitals.h"
#include "support/import_fixture.h"

namespace {

namespace lw = logwriter;
using core::Measurement;

// Used to build 64-bit totals whose high word changes between samples.
constexpr std::uint64_t k2To32 = std::uint64_t{1} << 32;
constexpr std::int32_t kStart = 1'100'000'000;
constexpr double kDs3CellRate = 104268;  // cells per second of an ATM DS3 line

// Group positions and statistics of the Vitals measurement.
enum Group { kThroughput = 1, kCounts = 2, kAtm = 3, kFilters = 4 };
// Stat positions are 1-based, as the cube's stat index is.
enum { kUtil = 1, kBitRate = 3 };
enum { kBytes = 1 };
enum { kTotal = 1, kBusy = 2, kIdle = 3, kSingleHec = 6, kMultiHec = 7 };

// A subtype-4 sample with the same total, idle and multi-bit HEC counts and
// filter counter 0 in both directions, scaled per direction.
lw::AtmT1E1Sample T1E1Sample(std::int32_t ticks, std::uint32_t total, std::uint32_t idle, std::uint32_t hec = 0) {
  lw::AtmT1E1Sample s;
  s.ticks = ticks;
  for (std::uint32_t d = 0; d < 2; ++d) {
    auto& c = s.counters[d];
    // Counter 12 is the total, 15 the idle cells, 13 the multi-bit HEC count and 0 filter 0.
    // Direction 2 doubles every count but HEC.
    c[12] = total * (d + 1);
    c[13] = hec;
    c[15] = idle * (d + 1);
    c[0] = 7 * (d + 1);
  }
  return s;
}

lw::AtmVitalsSample AtmSample(std::int32_t ticks, std::uint64_t total, std::uint64_t idle) {
  lw::AtmVitalsSample s;
  s.ticks = ticks;
  for (std::uint64_t d = 0; d < 2; ++d) {
    auto& dir = s.directions[d];
    // Direction 2 doubles the totals, the idle cells and filter 0, so per-direction reading shows
    // up as a factor of 2.
    dir.totalCells = total * (d + 1);
    dir.idleCells = idle * (d + 1);
    dir.filters[0] = static_cast<std::uint32_t>(7 * (d + 1));
  }
  return s;
}

class AtmVitalsTest : public testing_support::ImportFixture {
 protected:
  lw::AtmLogfile file;

  AtmVitalsTest() { file.config.Basic->StartTime = kStart; }

  // Adds the built logfile, imports logfile 1 and returns its only measurement. The reference
  // points into gLogFiles and must not be used after the next clear.
  const Measurement& ImportOne() {
    AddLogfile(lw::BuildAtmLogfile(file));
    EXPECT_TRUE(Import(1)) << Messages().join("\n").toStdString();
    EXPECT_EQ(gLogFiles.at(0).MeasurementCount(), 1);
    return gLogFiles.at(0).Measurements.at(0);
  }
};

TEST_F(AtmVitalsTest, GroupsOfBothDecoders) {
  struct Case {
    std::int16_t subtype;
    std::int16_t singleHecUnit;  // statistic 6 of the ATM group
  } const cases[] = {{4, 0}, {1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subtype);
    // Clearing keeps the imported logfile at index 0 for ImportOne.
    gLogFiles.clear();
    file.subtype = c.subtype;
    file.filters = {"IP", "OAM"};
    file.t1e1Samples = {T1E1Sample(0, 10, 5), T1E1Sample(977, 20, 6)};
    file.samples = {AtmSample(0, 10, 5), AtmSample(977, 20, 6)};
    const Measurement& m = ImportOne();
    EXPECT_EQ(m.Category, 0);
    EXPECT_EQ(m.NameId, 5200);
    EXPECT_EQ(m.SampleCount, 2);
    EXPECT_EQ(m.StreamCount, 1);
    ASSERT_EQ(m.GroupCount, 4);
    EXPECT_EQ(m.MaxStatCount, 11);
    EXPECT_EQ(m.MaxDirectionCount, 2);

    const auto& throughput = m.Groups[0];
    EXPECT_EQ(throughput.GroupId, 1);
    EXPECT_EQ(throughput.NameId, 9101);
    EXPECT_EQ(throughput.Units, (std::vector<std::int16_t>{5, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(throughput.StatNameIds, (std::vector<std::int32_t>{9200, 0, 9203, 0, 0, 0, 0, 0, 0, 0, 0}));
    const auto& counts = m.Groups[1];
    EXPECT_EQ(counts.GroupId, 2);
    EXPECT_EQ(counts.Units, (std::vector<std::int16_t>{1, 0, 0, 0}));
    EXPECT_EQ(counts.StatNameIds, (std::vector<std::int32_t>{9202, 0, 0, 0}));

    const auto& atm = m.Groups[2];
    EXPECT_EQ(atm.GroupId, 26);
    EXPECT_EQ(atm.NameId, 9106);
    EXPECT_EQ(atm.DirectionCount, 2);
    EXPECT_EQ(atm.Units, (std::vector<std::int16_t>{2, 2, 2, 0, 0, c.singleHecUnit, 2, 0, 0, 0, 0}));
    for (std::size_t k = 0; k < 11; ++k) EXPECT_EQ(atm.StatNameIds[k], 12600 + static_cast<std::int32_t>(k)) << k;
    // "Multi-bit HEC Frms" is explained by the glossary text of statistic 6.
    EXPECT_EQ(atm.GlossaryIds[6], 12605);
    // Index 5 is statistic 6 itself. Index 6, statistic 7, uses the same glossary id, 12605.
    EXPECT_EQ(atm.GlossaryIds[5], 12605);

    const auto& filters = m.Groups[3];
    EXPECT_EQ(filters.GroupId, 61);
    EXPECT_EQ(filters.NameId, 9134);
    EXPECT_EQ(filters.UserLabels, (std::vector<QString>{"IP", "OAM"}));
    // Filter statistics carry -9999 instead of a name id, with their labels in UserLabels.
    EXPECT_EQ(filters.StatNameIds, (std::vector<std::int32_t>{-9999, -9999}));
    EXPECT_EQ(filters.GlossaryIds, (std::vector<std::int32_t>{9225, 9225}));
    EXPECT_EQ(filters.Units, (std::vector<std::int16_t>{2, 2}));
    // AtmSample sets only filter 0, so the second filter counts 0 in sample 2.
    EXPECT_EQ(m.Values(1, 1, 1, kFilters, 2), 0) << "filter 1 did not count in the interval";
  }
  // Without logical filters there are three groups.
  gLogFiles.clear();
  file.filters.clear();
  // With no filter names, the filter group is left out.
  EXPECT_EQ(ImportOne().GroupCount, 3);
}

TEST_F(AtmVitalsTest, DirectionsPerSubtypeAndRunningCounters) {
  // Direction 2 counts twice the cells of direction 1. The blocks hold
  // running counters even when the logfile says its counters are per interval.
  file.config.IntervalCounters = 1;
  for (const std::int16_t subtype : std::initializer_list<std::int16_t>{1, 17, 18, 4}) {
    SCOPED_TRACE(subtype);
    gLogFiles.clear();
    file.subtype = subtype;
    file.t1e1Samples = {T1E1Sample(0, 100, 40), T1E1Sample(977, 300, 100)};
    file.samples = {AtmSample(0, 100, 40), AtmSample(977, 300, 100)};
    const Measurement& m = ImportOne();
    // Interval counts: direction 1 counts 300 - 100 = 200 total and 100 - 40 = 60 idle, and
    // direction 2 counts twice that.
    EXPECT_EQ(m.Values(1, kTotal, 1, kAtm, 2), 200);
    EXPECT_EQ(m.Values(2, kTotal, 1, kAtm, 2), 400);
    EXPECT_EQ(m.Values(1, kIdle, 1, kAtm, 2), 60);
    EXPECT_EQ(m.Values(2, kIdle, 1, kAtm, 2), 120);
  }
}

TEST_F(AtmVitalsTest, CountsRatesAndUtilisation) {
  // Sets the HEC counters of direction 1 only.
  auto sample = [](std::int32_t ticks, std::uint64_t total, std::uint64_t idle, std::uint32_t singleHec,
                   std::uint32_t multiHec) {
    lw::AtmVitalsSample s = AtmSample(ticks, total, idle);
    s.directions[0].singleBitHec = singleHec;
    s.directions[0].multiBitHec = multiHec;
    return s;
  };
  // Ticks of 1.024 ms: 977 ticks are 1.000448 s after the start.
  file.samples = {
      sample(977, 3 * k2To32 + 7, 5, 4'294'967'000u, 1),
      // The totals grow by 2^32 + 10: the high word counts first in the file.
      sample(977 + 58'594, 4 * k2To32 + 17, 105, 200, 4),
      // The total fell: the counter was reset, and the interval counts the new value.
      sample(977 + 2 * 58'594, 50, 185, 200, 4),
  };
  const Measurement& m = ImportOne();
  auto v = [&](int d, int g, int s, int n) { return m.Values(d, s, 1, g, n); };

  // 977 ticks x 1.024 ms = 1.000448 s, which is 1 second and 448,000 microseconds past the start.
  EXPECT_EQ(m.SampleTimes[1], (core::SampleTime{kStart + 1, 448'000, 0}));
  // 977 + 58,594 ticks make 61.000704 s, which truncates to 61 seconds.
  EXPECT_EQ(m.SampleTimes[2].Seconds, kStart + 61);
  const double interval = 58'594 * 0.001024;
  EXPECT_NEAR(m.SampleTimes[2].Interval, interval, 1e-9);

  // Sample 1: the counts as logged, no rates.
  EXPECT_EQ(v(1, kAtm, kTotal, 1), static_cast<double>(3 * k2To32 + 7));
  EXPECT_EQ(v(1, kAtm, kIdle, 1), 5);
  EXPECT_EQ(v(1, kAtm, kBusy, 1), static_cast<double>(3 * k2To32 + 2));
  EXPECT_EQ(v(1, kCounts, kBytes, 1), static_cast<double>(3 * k2To32 + 2) * 53);
  EXPECT_EQ(v(1, kAtm, kSingleHec, 1), 4'294'967'000.0);
  EXPECT_EQ(v(1, kThroughput, kBitRate, 1), 0);
  EXPECT_EQ(v(1, kThroughput, kUtil, 1), 0);

  // Sample 2: increases; the 32-bit HEC counter wrapped once.
  const double busy = static_cast<double>(k2To32 + 10) - 100;
  EXPECT_EQ(v(1, kAtm, kTotal, 2), static_cast<double>(k2To32 + 10));
  EXPECT_EQ(v(1, kAtm, kIdle, 2), 100);
  EXPECT_EQ(v(1, kAtm, kBusy, 2), busy);
  // The HEC counter goes 4,294,967,000 to 200, a wrap: 2^32 - 4,294,967,000 + 200 = 296 + 200 =
  // 496.
  EXPECT_EQ(v(1, kAtm, kSingleHec, 2), 496);
  EXPECT_EQ(v(1, kAtm, kMultiHec, 2), 3);
  EXPECT_EQ(v(1, kCounts, kBytes, 2), busy * 53);
  // Bit rate is busy cells x 53 bytes x 8 bits over the interval, and utilisation divides that by
  // the DS3 cell rate x 424 bits per cell.
  EXPECT_NEAR(v(1, kThroughput, kBitRate, 2), busy * 53 * 8 / interval, 1e-3);
  EXPECT_NEAR(v(1, kThroughput, kUtil, 2), busy * 53 * 8 / interval / (kDs3CellRate * 424) * 100, 1e-9);

  // Sample 3: the reset total counts 50; busy cells go negative when the idle
  // count exceeds the total.
  EXPECT_EQ(v(1, kAtm, kTotal, 3), 50);
  EXPECT_EQ(v(1, kAtm, kIdle, 3), 80);
  EXPECT_EQ(v(1, kAtm, kBusy, 3), -30);
  EXPECT_EQ(v(1, kCounts, kBytes, 3), -30 * 53);
  // Direction 2: the total resets to 100, and idle is 370 - 210 = 160.
  EXPECT_EQ(v(2, kAtm, kTotal, 3), 100);
  EXPECT_EQ(v(2, kAtm, kIdle, 3), 160);
}

TEST_F(AtmVitalsTest, T1E1CountersAndFilters) {
  file.config = lw::AtmConfiguration(3);  // ATM on T1: 3623 cells per second
  file.config.Basic->StartTime = kStart;
  file.subtype = 4;
  file.filters = {"IP"};
  // The first total sits just below 2^32, so sample 2 wraps. Idle grows by 100, and HEC by 5 - 2 =
  // 3.
  file.t1e1Samples = {T1E1Sample(0, 4'294'967'200u, 10, 2), T1E1Sample(9766, 3000, 110, 5)};
  // Filter 0 of direction 1 goes from 7 to 1007, so it counts 1000 in sample 2.
  file.t1e1Samples[1].counters[0][0] = 1007;
  const Measurement& m = ImportOne();
  // The 32-bit total wrapped: 3000 + 2^32 - 4294967200.
  EXPECT_EQ(m.Values(1, kTotal, 1, kAtm, 2), 3096);
  EXPECT_EQ(m.Values(1, kIdle, 1, kAtm, 2), 100);
  EXPECT_EQ(m.Values(1, kBusy, 1, kAtm, 2), 2996);
  EXPECT_EQ(m.Values(1, kMultiHec, 1, kAtm, 2), 3);
  EXPECT_EQ(m.Values(1, 1, 1, kFilters, 1), 7);
  EXPECT_EQ(m.Values(1, 1, 1, kFilters, 2), 1000);
  EXPECT_EQ(m.Values(1, kSingleHec, 1, kAtm, 2), 0) << "not counted on T1/E1";
  const double interval = 9766 * 0.001024;
  // The 424 bits cancel, leaving busy cells per second over T1's 3623 cells per second, times 100.
  EXPECT_NEAR(m.Values(1, kUtil, 1, kThroughput, 2), 2996.0 * 424 / interval / (3623.0 * 424) * 100, 1e-9);
}

TEST_F(AtmVitalsTest, Version20AndVersion22SamplesGiveTheSameCubes) {
  file.filters = {"IP", "LANE"};
  for (std::int32_t n = 0; n < 4; ++n) {
    // Totals grow by 1000 x n^2 above 2^32, and idle by 30 per sample.
    lw::AtmVitalsSample s = AtmSample(58'594 * n, k2To32 + 1000u * static_cast<std::uint64_t>(n * n), 30u * static_cast<std::uint64_t>(n));
    for (auto& d : s.directions) {
      d.multiBitHec = static_cast<std::uint32_t>(n);
      d.singleBitHec = static_cast<std::uint32_t>(5 * n);
      d.filters[1] = static_cast<std::uint32_t>(11 * n);
    }
    file.samples.push_back(s);
  }
  file.config.SoftwareVersion = 20;
  AddLogfile(lw::BuildAtmLogfile(file), "v20.dat");
  file.config.SoftwareVersion = 22;
  AddLogfile(lw::BuildAtmLogfile(file), "v22.dat");
  // Imports both logfiles, so any difference between the two layouts would show up as unequal
  // cubes.
  ASSERT_TRUE(shell::ImportChosenLogfiles());
  ASSERT_EQ(gLogFiles.size(), 2u);
  const Measurement& old = gLogFiles[0].Measurements.at(0);
  const Measurement& current = gLogFiles[1].Measurements.at(0);
  EXPECT_EQ(old.SampleTimes, current.SampleTimes);
  const auto a = old.Values.data();
  const auto b = current.Values.data();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
  // Single-bit HEC goes from 10 to 15 at sample 4, and filter 1 from 11 to 22 at sample 3.
  EXPECT_EQ(old.Values(2, kSingleHec, 1, kAtm, 4), 5);
  EXPECT_EQ(old.Values(1, 2, 1, kFilters, 3), 11);
}

TEST_F(AtmVitalsTest, LineRates) {
  // 1000 busy cells a second in each direction.
  file.config = lw::AtmConfiguration(21);  // no fixed cell rate: the logged one counts
  file.config.Basic->StartTime = kStart;
  // 10,000 cells over 9766 ticks (10.000384 s) make about 1000 cells a second.
  file.samples = {AtmSample(0, 0, 0), AtmSample(9766, 1000 * 10, 0)};
  // Copying direction 1 into direction 2 makes both directions expect the same rates.
  file.samples[1].directions[1] = file.samples[1].directions[0];
  const double interval = 9766 * 0.001024;
  const double bitRate = 10'000.0 * 424 / interval;
  struct Case {
    std::uint32_t cellRate;
    double utilisation;
  } const cases[] = {
      {0, 0},  // no line rate: no utilisation, still a bit rate
      {20'000, bitRate / (20'000.0 * 424) * 100},
      // R x 424 is past 32 bits.
      {6'000'000, bitRate / (6'000'000.0 * 424) * 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cellRate);
    gLogFiles.clear();
    // LineRateEQ supplies the logged cell rate that utilisation divides by.
    file.config.Basic->LineRateEQ = c.cellRate;
    const Measurement& m = ImportOne();
    for (int d = 1; d <= 2; ++d) {
      EXPECT_NEAR(m.Values(d, kBitRate, 1, kThroughput, 2), bitRate, 1e-6);
      EXPECT_DOUBLE_EQ(m.Values(d, kUtil, 1, kThroughput, 2), c.utilisation);
    }
  }
}

TEST_F(AtmVitalsTest, FiltersPastThoseTheSampleCarriesAreDropped) {
  // A logfile of another family names up to 16 filters; these samples carry 12.
  file.technology = lw::kFrameRelay;
  file.config.Basic->InterfaceType = 1;
  for (int f = 1; f <= 14; ++f) file.filters.push_back("F" + std::to_string(f));
  file.samples = {AtmSample(0, 10, 0), AtmSample(977, 20, 0)};
  // Filter index 11 is stat 12, the last one kept, and it counts 12 in sample 2.
  file.samples[1].directions[0].filters[11] = 12;
  const Measurement& m = ImportOne();
  ASSERT_EQ(m.GroupCount, 4);
  const auto& filters = m.Groups[3];
  ASSERT_EQ(filters.StatCount, 12);
  EXPECT_EQ(filters.UserLabels.back(), "F12");
  EXPECT_EQ(m.Values(1, 12, 1, kFilters, 2), 12);
}

TEST_F(AtmVitalsTest, ABertTestGivesOnlyTheBertMeasurement) {
  for (const std::int16_t testMode : std::initializer_list<std::int16_t>{9, 10}) {
    SCOPED_TRACE(testMode);
    gLogFiles.clear();
    file.config.TestMode = testMode;
    file.filters = {"IP", "OAM"};
    auto sample = [](std::int32_t ticks, std::uint64_t bits, std::uint32_t errors, std::uint32_t syncLosses) {
      lw::AtmVitalsSample s = AtmSample(ticks, 10, 0);
      s.directions[0].bertBits = bits;
      s.directions[0].bertBitErrors = errors;
      s.directions[0].bertSyncLosses = syncLosses;
      // A nonzero direction 2 that never reaches the cube shows that only direction 1 is read.
      s.directions[1].bertBits = 1;  // direction 2 is not read
      return s;
    };
    // Bits go 2*2^32+5, 4*2^32+5 and 4*2^32+5. Errors go 4, 8, 9, and sync losses 1, 1, 3.
    file.samples = {sample(0, 2 * k2To32 + 5, 4, 1), sample(977, 4 * k2To32 + 5, 8, 1), sample(1954, 4 * k2To32 + 5, 9, 3)};
    const Measurement& m = ImportOne();
    EXPECT_EQ(m.Category, 4);
    EXPECT_EQ(m.NameId, 5204);
    ASSERT_EQ(m.GroupCount, 2);
    EXPECT_EQ(m.MaxDirectionCount, 1);
    EXPECT_EQ(m.MaxStatCount, 6);
    const auto& throughput = m.Groups[0];
    EXPECT_EQ(throughput.GroupId, 1);
    EXPECT_EQ(throughput.NameId, 9101);
    EXPECT_EQ(throughput.Units, (std::vector<std::int16_t>{0, 601, 0}));
    EXPECT_EQ(throughput.StatNameIds, (std::vector<std::int32_t>{19100, 19101, 19102}));
    const auto& counts = m.Groups[1];
    EXPECT_EQ(counts.GroupId, 2);
    EXPECT_EQ(counts.NameId, 9102);
    EXPECT_EQ(counts.Units, (std::vector<std::int16_t>{0, 1601, 1601, 0, 0, 4}));
    EXPECT_EQ(counts.StatNameIds, (std::vector<std::int32_t>{19200, 19201, 19202, 19203, 19204, 19205}));
    EXPECT_EQ(counts.GlossaryIds, counts.StatNameIds);

    auto v = [&](int g, int s, int n) { return m.Values(1, s, 1, g, n); };
    // Sample 1 stores absolute counts: bits as stat 2, errors as stat 3, sync losses as stat 6,
    // and a bit error rate of errors over bits.
    EXPECT_EQ(v(2, 2, 1), static_cast<double>(2 * k2To32 + 5));
    EXPECT_EQ(v(2, 3, 1), 4);
    EXPECT_EQ(v(2, 6, 1), 1);
    EXPECT_DOUBLE_EQ(v(1, 2, 1), 4 / static_cast<double>(2 * k2To32 + 5));
    // Sample 2 holds increases: 2*2^32 bits, 4 errors and no sync loss.
    EXPECT_EQ(v(2, 2, 2), static_cast<double>(2 * k2To32));
    EXPECT_EQ(v(2, 3, 2), 4);
    EXPECT_EQ(v(2, 6, 2), 0);
    EXPECT_DOUBLE_EQ(v(1, 2, 2), 4 / static_cast<double>(2 * k2To32));
    // No bits in the interval: a bit error rate of 0, whatever the errors.
    EXPECT_EQ(v(2, 2, 3), 0);
    // Sample 3 counts 9 - 8 = 1 error and 3 - 1 = 2 sync losses.
    EXPECT_EQ(v(2, 3, 3), 1);
    EXPECT_EQ(v(2, 6, 3), 2);
    EXPECT_EQ(v(1, 2, 3), 0);
  }
}

}  // namespace
