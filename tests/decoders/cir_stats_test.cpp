// The CIR measurement, imported as the report imports it: the DLCIs of the
// last sample, committed and excess rates, the traffic within and above
// them, samples without DLCIs and blocks that lie.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "channel_import.h"
#include "logwriter/cir_stats.h"

namespace {

namespace lw = logwriter;
using core::Measurement;
using testing_support::Cell;

// Throughput (group 1) and Counts (group 2).
enum { kCirUtil = 1, kCirEirUtil = 2, kCir = 4, kEir = 5, kBitRate = 6, kBitRateWithin = 7, kBitRateAboveCir = 8,
       kBitRateAboveEir = 9, kFrameRate = 11, kFrameRateAboveEir = 14 };
// Stat numbers within the Counts group, as Cell takes them; the Counts group has nine units, so
// kFramesAboveEir at 9 is its last stat.
enum { kBytes = 1, kBytesWithin = 2, kBytesAboveCir = 3, kBytesAboveEir = 4, kFrames = 6, kFramesAboveEir = 9 };
// Group numbers, as Cell takes them; they match the GroupId values 1 and 2 checked in the first
// test.
constexpr int kThroughput = 1;
constexpr int kCounts = 2;

// A DLCI whose direction 1 carried total bytes, of which within CIR and
// above CIR within EIR; frames a tenth of each.
lw::CirDlci Dlci(std::int32_t dlci, double total = 0, double within = 0, double aboveCir = 0) {
  lw::CirDlci e;
  e.dlci = dlci;
  // Each counter pair is {frames, bytes}: Dlci(16, 1000) gives direction 1 100 frames and 1000
  // bytes. Direction 2 stays zero unless a test sets it.
  e.directions[0].total = {total / 10, total};
  e.directions[0].withinCir = {within / 10, within};
  e.directions[0].aboveCirWithinEir = {aboveCir / 10, aboveCir};
  return e;
}

lw::CirSample Sample(std::uint32_t seconds, std::vector<lw::CirDlci> dlcis) {
  lw::CirSample s;
  // Ticks count milliseconds, so Sample(20, ...) lands 20 seconds after the start, as the
  // SampleTimes check in SamplesWithoutDlcis shows.
  s.ticks = seconds * 1000;
  s.dlcis = std::move(dlcis);
  return s;
}

class CirStatsTest : public testing_support::ChannelImportTest {
 protected:
  lw::CirLogfile file;
  // Decode gives a pointer that the tests compare with nullptr; Import gives a reference for files
  // that must yield a measurement.
  const Measurement* Decode() { return ImportFile(lw::BuildCirLogfile(file)); }
  const Measurement& Import() { return ImportOne(lw::BuildCirLogfile(file)); }
};

TEST_F(CirStatsTest, TheLastSampleDefinesTheDlcisAndTheGroups) {
  // Only the last sample's DLCIs become rows, in its order: 17 first, then 16. DLCI 99 of the
  // first two samples has no row.
  file.samples = {Sample(0, {Dlci(16), Dlci(99)}), Sample(10, {Dlci(99), Dlci(16, 500)}),
                  Sample(20, {Dlci(17), Dlci(16)})};
  const Measurement& m = Import();
  EXPECT_EQ(m.Category, 5);
  EXPECT_EQ(m.NameId, 5205);
  EXPECT_EQ(m.SubKind, 0);
  EXPECT_EQ(m.ValueSize, 4);
  EXPECT_EQ(m.SampleCount, 3);
  EXPECT_EQ(Labels(m), (QStringList{"DLCI 17", "DLCI 16"})) << "DLCI 99 of the earlier samples is no row";
  EXPECT_EQ(Keys(m), (std::vector<std::int32_t>{17, 16}));
  // Stream 2 is DLCI 16; its 500 bytes in sample 2 are the difference from sample 1's 0.
  EXPECT_EQ(Cell(m, 1, kBytes, 2, kCounts, 2), 500);

  ASSERT_EQ(m.GroupCount, 2);
  const auto& throughput = m.Groups[0];
  EXPECT_EQ(throughput.GroupId, 1);
  EXPECT_EQ(throughput.NameId, 9101);
  // Fourteen throughput stats; stats 3 and 10 have unit 0, and stats 4 and 5 have unit -1.
  EXPECT_EQ(throughput.Units, (std::vector<std::int16_t>{5, 5, 0, -1, -1, 6, 6, 6, 6, 0, 7, 7, 7, 7}));
  for (std::int32_t k = 1; k <= 14; ++k) {
    EXPECT_EQ(throughput.StatNameIds[static_cast<std::size_t>(k - 1)], 20099 + k);
    // Stats 1 and 2 have glossary ids equal to their name ids; every other stat shares 20105,
    // which is also stat 6's name id.
    EXPECT_EQ(throughput.GlossaryIds[static_cast<std::size_t>(k - 1)], k <= 2 ? 20099 + k : 20105);
  }
  const auto& counts = m.Groups[1];
  EXPECT_EQ(counts.GroupId, 2);
  EXPECT_EQ(counts.Units, (std::vector<std::int16_t>{1, 1, 1, 1, 0, 2, 2, 2, 2}));
  for (std::int32_t k = 1; k <= 9; ++k) {
    EXPECT_EQ(counts.StatNameIds[static_cast<std::size_t>(k - 1)], 20199 + k);
    EXPECT_EQ(counts.GlossaryIds[static_cast<std::size_t>(k - 1)], 20105);
  }
  // MaxStatCount is that of the larger group (14 against 9).
  EXPECT_EQ(m.MaxStatCount, 14);
  EXPECT_EQ(m.MaxDirectionCount, 2);
}

TEST_F(CirStatsTest, RatesAndTrafficAboveTheCommittedRates) {
  lw::CirDlci first = Dlci(16, 1000, 600, 300);
  first.committed = 64;  // 64 kbit/s
  first.excess = 32;
  // Sample 2 adds 12 000 bytes, of which 6 000 are within CIR and 4 000 are above CIR within EIR;
  // the remaining 2 000 are above EIR.
  lw::CirDlci second = Dlci(16, 1000 + 12'000, 600 + 6'000, 300 + 4'000);
  second.committed = 64;
  second.excess = 32;
  // Only direction 2's total is set, so its within and above-CIR counters stay 0.
  second.directions[1].total = {5, 800};  // direction 2 is the entry's first block
  lw::CirDlci zero = Dlci(16, 13'000 + 8'000, 6'600 + 8'000);
  zero.factor = 0;  // CIR and EIR 0
  file.samples = {Sample(0, {first}), Sample(1, {second}), Sample(2, {zero})};
  const Measurement& m = Import();
  auto v = [&](int d, int stat, int group, int n) { return Cell(m, d, stat, 1, group, n); };

  // Sample 1: the counters as logged, no rates.
  EXPECT_EQ(v(1, kBytes, kCounts, 1), 1000);
  // Above EIR is derived as total minus within minus above CIR: 1000 - 600 - 300 = 100.
  EXPECT_EQ(v(1, kBytesAboveEir, kCounts, 1), 100);
  // The first sample has no interval, so every rate and utilisation is 0; CIR and EIR still show.
  EXPECT_EQ(v(1, kBitRate, kThroughput, 1), 0);
  EXPECT_EQ(v(1, kCirUtil, kThroughput, 1), 0);
  EXPECT_EQ(v(1, kCir, kThroughput, 1), 64);
  // CIR and EIR appear in both directions.
  EXPECT_EQ(v(2, kEir, kThroughput, 1), 32) << "both directions";

  // Sample 2, one second later.
  EXPECT_EQ(v(1, kBytes, kCounts, 2), 12'000);
  EXPECT_EQ(v(1, kBytesWithin, kCounts, 2), 6'000);
  EXPECT_EQ(v(1, kBytesAboveCir, kCounts, 2), 4'000);
  EXPECT_EQ(v(1, kBytesAboveEir, kCounts, 2), 2'000);
  EXPECT_EQ(v(1, kFrames, kCounts, 2), 1'200);
  EXPECT_EQ(v(1, kFramesAboveEir, kCounts, 2), 200);
  // 12 000 bytes in 1 s is 96 000 bit/s; 6 000, 4 000 and 2 000 bytes give the next three rates.
  EXPECT_EQ(v(1, kBitRate, kThroughput, 2), 96'000);
  EXPECT_EQ(v(1, kBitRateWithin, kThroughput, 2), 48'000);
  EXPECT_EQ(v(1, kBitRateAboveCir, kThroughput, 2), 32'000);
  EXPECT_EQ(v(1, kBitRateAboveEir, kThroughput, 2), 16'000);
  EXPECT_EQ(v(1, kFrameRate, kThroughput, 2), 1'200);
  EXPECT_EQ(v(1, kFrameRateAboveEir, kThroughput, 2), 200);
  // 96 000 bit/s over a CIR of 64 kbit/s is 150 %; over CIR + EIR (96 kbit/s) it is 100 %.
  EXPECT_EQ(v(1, kCirUtil, kThroughput, 2), 150);
  EXPECT_EQ(v(1, kCirEirUtil, kThroughput, 2), 100);
  EXPECT_EQ(v(2, kBytes, kCounts, 2), 800);
  // 800 bytes in direction 2 are 6 400 bit/s.
  EXPECT_EQ(v(2, kBitRate, kThroughput, 2), 6'400);

  // Sample 3: CIR and EIR 0 give utilisations of 0.
  EXPECT_EQ(v(1, kCir, kThroughput, 3), 0);
  // Bytes rose from 13 000 to 21 000: 8 000 bytes in 1 s are 64 000 bit/s.
  EXPECT_EQ(v(1, kBitRate, kThroughput, 3), 64'000);
  EXPECT_EQ(v(1, kCirUtil, kThroughput, 3), 0);
  EXPECT_EQ(v(1, kCirEirUtil, kThroughput, 3), 0);

  // Stream 1's byte cells over all samples and directions: 1000 and 12 000 in direction 1, 800 in
  // direction 2, and 8 000 in sample 3.
  EXPECT_EQ(m.StreamTotals[0], 1000 + 12'000 + 800 + 8'000);
}

TEST_F(CirStatsTest, CommittedRatesPast32Bits) {
  lw::CirDlci big = Dlci(16);
  big.committed = 3'000'000;
  big.excess = -3'000'000;
  // Committed times factor is 3 000 000 000, which exceeds a signed 32-bit value. The CIR cell
  // must still come back as 3 000 000.
  big.factor = 1000;  // 3 000 000 000 before scaling
  file.samples = {Sample(0, {big}), Sample(1, {big})};
  const Measurement& m = Import();
  EXPECT_EQ(Cell(m, 1, kCir, 1, kThroughput, 2), 3'000'000);
  EXPECT_EQ(Cell(m, 1, kEir, 1, kThroughput, 2), -3'000'000);
  // CIR + EIR is 0, so the utilisation is 0 rather than a division by zero.
  EXPECT_EQ(Cell(m, 1, kCirEirUtil, 1, kThroughput, 2), 0) << "CIR + EIR is 0";
}

TEST_F(CirStatsTest, SamplesWithoutDlcis) {
  file.samples = {Sample(0, {}), Sample(10, {Dlci(16, 100), Dlci(20, 10)}), Sample(20, {}),
                  Sample(30, {Dlci(20, 50), Dlci(16, 250)})};
  const Measurement& m = Import();
  ASSERT_EQ(Keys(m), (std::vector<std::int32_t>{20, 16}));
  // The first sample lists no DLCIs, so every cell of sample 1 stays 0.
  for (int stat : {kBytes, kFrames}) EXPECT_EQ(Cell(m, 1, stat, 2, kCounts, 1), 0) << "nothing stored";
  // DLCI 16's first appearance is taken as logged.
  EXPECT_EQ(Cell(m, 1, kBytes, 2, kCounts, 2), 100) << "never differenced against the end of the block";
  EXPECT_EQ(Cell(m, 1, kBytes, 2, kCounts, 3), 0);
  // Sample 4 is differenced against sample 2, skipping the empty sample 3: 250 - 100 = 150, and
  // for DLCI 20, 50 - 10 = 40.
  EXPECT_EQ(Cell(m, 1, kBytes, 2, kCounts, 4), 150) << "against the last sample that had DLCIs";
  EXPECT_EQ(Cell(m, 1, kBytes, 1, kCounts, 4), 40);
  // Index 3 is the third sample, logged 20 s in and 10 s after the second.
  EXPECT_EQ(m.SampleTimes[3].Seconds, 1'100'000'020);
  EXPECT_EQ(m.SampleTimes[3].Interval, 10);

  // The last sample without a DLCI: no measurement.
  file.samples.push_back(Sample(40, {}));
  EXPECT_EQ(Decode(), nullptr);
}

TEST_F(CirStatsTest, CountersPerIntervalAndFallingTotals) {
  file.samples = {Sample(0, {Dlci(16, 500)}), Sample(10, {Dlci(16, 300)}), Sample(20, {Dlci(16, 400), Dlci(16, 700)})};
  const Measurement& totals = Import();
  // 300 is below the earlier 500, so it counts as a reset and is stored as logged.
  EXPECT_EQ(Cell(totals, 1, kBytes, 1, kCounts, 2), 300) << "a total that fell was reset";
  // Sample 3 lists DLCI 16 twice; the 700 entry, differenced against 300, gives 400.
  EXPECT_EQ(Cell(totals, 1, kBytes, 1, kCounts, 3), 400) << "the later entry of the DLCI wins";
  EXPECT_EQ(totals.StreamTotals[0], 500 + 300 + 100 + 400);

  // With interval counters, every value is stored as logged, so sample 3 holds 700.
  file.config.IntervalCounters = 1;
  const Measurement& logged = Import();
  EXPECT_EQ(Cell(logged, 1, kBytes, 1, kCounts, 2), 300);
  EXPECT_EQ(Cell(logged, 1, kBytes, 1, kCounts, 3), 700);
}

TEST_F(CirStatsTest, BlocksThatLieFail) {
  file.samples = {Sample(0, {Dlci(16)}), Sample(10, {Dlci(16)})};
  // The count 2 claims one DLCI more than the sample holds; the other two counts are far larger.
  for (const std::int32_t count : {2, 0x7FFFFFFF, 0x00FFFFFF}) {
    SCOPED_TRACE(count);
    file.samples[0].dlciCount = count;
    EXPECT_EQ(Decode(), nullptr);
  }
}

}  // namespace
