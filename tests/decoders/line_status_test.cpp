// The WAN and ATM line status measurements (section type 7), imported as the
// report imports them, from logfiles written by the test writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoders/vitals/line_status.h"
#include "logwriter/line_status.h"
#include "support/import_fixture.h"

namespace {

namespace lw = logwriter;
using core::Measurement;

// Seconds value written as the configuration start time; each imported sample time is this plus
// the whole seconds of that sample's ticks.
constexpr std::int32_t kT0 = 1'100'000'000;
// Marks a statistic that no counter feeds; Expected gives 0 for it in every sample and direction.
constexpr int kNone = -1;
constexpr int kHundredths = -2;  // ATM optical power: counter 25 as logged / 100
// Index of the counter behind the ATM optical power that kHundredths stands for; Expected reads it
// through Logged, never through Increase.
constexpr std::size_t kOpticalPowerCounter = 25;

// Counter c of direction d (1 or 2) in sample n (1-based) as logged: it
// grows by (c + 1) x d x 100 a sample, so a cell tells which counter and
// which direction fed it.
std::uint32_t Logged(std::size_t c, int d, int n) {
  // The trailing + d cancels when two samples are subtracted, so a difference equals Increase
  // exactly while a raw cell is off by d; for counter 2, direction 2, sample 3 the logged value is
  // 3 x 2 x 100 x 3 + 2 = 1802.
  return static_cast<std::uint32_t>((c + 1) * static_cast<std::size_t>(d) * 100 * static_cast<std::size_t>(n) +
                                    static_cast<std::size_t>(d));
}
// The step between consecutive logged values of one counter and direction, which is what a decoder
// that takes differences stores from sample 2 on.
double Increase(std::size_t c, int d) { return static_cast<double>((c + 1) * static_cast<std::size_t>(d) * 100); }

// Builds count samples whose ticks start at 0 and advance by step, with every counter slot of both
// directions filled by Logged, so any counter a decoder reads has a known value.
std::vector<lw::LineSample> Rising(int count, std::int32_t step = 1000) {
  std::vector<lw::LineSample> out(static_cast<std::size_t>(count));
  for (int n = 1; n <= count; ++n) {
    auto& s = out[static_cast<std::size_t>(n - 1)];
    s.ticks = (n - 1) * step;
    for (int d = 1; d <= 2; ++d) {
      auto& counters = s.directions[static_cast<std::size_t>(d - 1)];
      for (std::size_t c = 0; c < counters.size(); ++c) counters[c] = Logged(c, d, n);
    }
  }
  return out;
}

// "4" or "0" per statistic.
std::vector<std::int16_t> Units(std::string_view digits) {
  // Turns each digit into its numeric unit code and skips spaces, which only group the string for
  // reading; "4444404444 00" yields twelve codes.
  std::vector<std::int16_t> out;
  for (const char c : digits) {
    if (c != ' ') out.push_back(static_cast<std::int16_t>(c - '0'));
  }
  return out;
}

// Fields are in aggregate-initialisation order, so a case written {technology, subtype,
// interfaceType, framing} keeps cellMapping 0, version 22 and intervalCounters 0.
struct Line {
  std::uint8_t technology = lw::kFrameRelay;
  std::int16_t subtype = lw::kWanLineStatusSubtype;
  std::int16_t interfaceType = 3;
  std::int16_t framing = 0;
  std::int16_t cellMapping = 0;
  std::int16_t version = 22;
  std::uint8_t intervalCounters = 0;
};

// Copies a Line into a logfile description, fixing the start time at kT0 and taking the samples by
// move; LinkProtocol is set only for ATM technology.
lw::LineStatusLogfile MakeFile(const Line& line, std::vector<lw::LineSample> samples) {
  lw::LineStatusLogfile file;
  file.technology = line.technology;
  file.subtype = line.subtype;
  file.config.SoftwareVersion = line.version;
  file.config.Basic->InterfaceType = line.interfaceType;
  file.config.Basic->StartTime = kT0;
  if (line.technology == lw::kAtm) file.config.Basic->LinkProtocol = 200;
  file.config.Framing = line.framing;
  file.config.CellMapping = line.cellMapping;
  file.config.IntervalCounters = line.intervalCounters;
  file.samples = std::move(samples);
  return file;
}

// The counter that feeds each statistic (kNone: none), per line.
const std::vector<int> kWanT1 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, kNone, 65};
// Entry k - 1 names the counter behind statistic k; this SONET list and the SDH list below differ
// only at statistic 6, which counter 4 feeds on SDH.
const std::vector<int> kWanSonet = {0, 1, 3, 2, 68, kNone, 72, 73, 74, 67, 79, kNone, 81, kNone, kNone, 11, 76, 77, 78};
const std::vector<int> kWanSdh = {0, 1, 3, 2, 68, 4, 72, 73, 74, 67, 79, kNone, 81, kNone, kNone, 11, 76, 77, 78};
const std::vector<int> kAtmT1 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, kNone};
const std::vector<int> kAtmDs3 = {0, 1, 3, 2, 4, kNone, 5, 6, 7, 8, 12, 12, 13, 14, 15, kNone};
// Statistic 13 of an ATM SONET line is the optical power, held as counter 25 divided by 100 rather
// than as a counter.
const std::vector<int> kAtmSonet = {0,  1,     2,           3,     7,     kNone, 11, 12, 13, 6,
                                    18, kNone, kHundredths, kNone, kNone, 5,     15, 16, 17};

// A line, and the counters that feed its statistics.
struct CountersCase {
  const char* title;
  Line line;
  std::vector<int> counters;
};

// Any subtype other than the WAN one counts as ATM, which picks the expected difference rule and,
// in the rejection test, the decoder to call.
bool IsAtm(const Line& line) { return line.subtype != lw::kWanLineStatusSubtype; }

// What the cell of a statistic fed by counter (or kNone, kHundredths) holds.
double Expected(int counter, int d, int n, bool atm, bool intervalCounters) {
  if (counter == kNone) return 0;
  if (counter == kHundredths) return Logged(kOpticalPowerCounter, d, n) / 100.0;
  const auto c = static_cast<std::size_t>(counter);
  // From sample 2 on an ATM cell always holds the increase, a WAN cell only when the line does not
  // declare interval counters; sample 1 always holds the raw count. For counter 0, direction 1,
  // sample 2 that is 100 by difference and 201 as logged.
  const bool difference = n > 1 && (atm || !intervalCounters);
  return difference ? Increase(c, d) : Logged(c, d, n);
}

class LineStatusTest : public testing_support::ImportFixture {
 protected:
  // Returns a reference into gLogFiles entry 0, so callers clear gLogFiles first to make the new
  // file that entry, and the reference lasts only until the next clear.
  const Measurement& ImportOne(const lw::LineStatusLogfile& file) {
    AddLogfile(lw::BuildLineStatusLogfile(file));
    EXPECT_TRUE(Import(1)) << Messages().join("\n").toStdString();
    EXPECT_EQ(gLogFiles.at(0).MeasurementCount(), 1);
    return gLogFiles.at(0).Measurements.at(0);
  }

  // Every cell of the measurement's group against the counters that feed it.
  static void ExpectCells(const Measurement& m, const Line& line, const std::vector<int>& counters) {
    // Checks statistics 1 to counters.size() in both directions and every sample, so a wrong
    // counter, direction or difference rule shows as a mismatched cell.
    for (std::size_t k = 1; k <= counters.size(); ++k) {
      for (int d = 1; d <= 2; ++d) {
        for (int n = 1; n <= m.SampleCount; ++n) {
          EXPECT_EQ(m.Values(d, static_cast<int>(k), 1, 1, n),
                    Expected(counters[k - 1], d, n, IsAtm(line), line.intervalCounters != 0))
              << "statistic " << k << ", direction " << d << ", sample " << n;
        }
        // Sample index 0 lies before the first logged sample and must stay 0 for every statistic.
        EXPECT_EQ(m.Values(d, static_cast<int>(k), 1, 1, 0), 0) << "sample 0 of statistic " << k;
      }
    }
  }
};

// The statistic set of each line: its group, names, units and counters.
TEST_F(LineStatusTest, GroupsUnitsAndCountersOfEachLine) {
  std::vector<int> atmSdh = kAtmSonet;
  // ATM over SDH is the SONET set with statistic 6 fed by counter 4 instead of none.
  atmSdh[5] = 4;
  const std::vector<int> atmE3 = {0, 1, 3, 2, 9, 4, 5, 10, 11, 12, kNone, 12, 13, 14, 15, kNone};

  struct Case {
    const char* title;
    Line line;
    std::int16_t groupId;
    std::int32_t firstName;
    std::vector<std::int16_t> units;
    std::vector<int> counters;
  } const cases[] = {
      // WAN lines.
      {"WAN T1, ESF framing", {lw::kHdlc, 32, 3, 2}, 40, 10050, Units("4444444444 00"), kWanT1},
      {"WAN T1, framing 8", {lw::kHdlc, 32, 3, 8}, 40, 10050, Units("4444404444 00"), kWanT1},
      {"WAN T1, unframed", {lw::kHdlc, 32, 3, 0}, 40, 10050, Units("4040400044 00"), kWanT1},
      {"WAN E1, CRC4", {lw::kFrameRelay, 32, 4, 3}, 41, 10150, Units("4444444400"),
       {0, 1, 2, 3, 4, 5, 6, 7, kNone, 65}},
      {"WAN E1, framing 4", {lw::kFrameRelay, 32, 4, 4}, 41, 10150, Units("4444404400"),
       {0, 1, 2, 3, 4, 5, 6, 7, kNone, 65}},
      {"WAN DS3, framing 1", {lw::kPpp, 32, 1, 1}, 42, 10250, Units("4444440444 000000"),
       {0, 1, 2, 3, 4, 7, 11, 34, 35, 36, kNone, kNone, kNone, kNone, kNone, 47}},
      {"WAN DS3, framing 0", {lw::kPpp, 32, 1, 0}, 42, 10250, Units("4444444444 000000"),
       {0, 1, 2, 3, 4, 7, 11, 34, 35, 36, kNone, kNone, kNone, kNone, kNone, 47}},
      {"WAN E3", {lw::kPpp, 32, 2, 0}, 43, 10350, Units("4440440000 000000"),
       {0, 1, 3, kNone, 37, 4, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, 47}},
      {"WAN OC3, SONET", {lw::kPpp, 32, 7, 7}, 44, 10450, Units("4444404444 444004444"), kWanSonet},
      {"WAN OC3, SDH", {lw::kPpp, 32, 7, 16}, 45, 10550, Units("4444444444 444004444"), kWanSdh},
      {"WAN DDS, framed", {lw::kFrameRelay, 32, 14, 12}, 47, 10750, Units("44440"), {0, 1, 4, 7, 65}},
      {"WAN DDS, framing 0", {lw::kFrameRelay, 32, 14, 0}, 47, 10750, Units("40400"), {0, 1, 4, 7, 65}},
      // ATM lines.
      {"ATM T1", {lw::kAtm, 5, 3, 0}, 40, 10050, Units("4444444444 40"), kAtmT1},
      {"ATM E1, CRC4", {lw::kAtm, 5, 4, 3}, 41, 10150, Units("4444444040"),
       {0, 1, 2, 3, 4, 5, 6, kNone, 10, kNone}},
      {"ATM E1, framing 4", {lw::kAtm, 5, 4, 4}, 41, 10150, Units("4444404040"),
       {0, 1, 2, 3, 4, 5, 6, kNone, 10, kNone}},
      {"ATM DS3, cell delineation", {lw::kAtm, 2, 1, 0, 0}, 42, 10250, Units("4444404444 400000"), kAtmDs3},
      {"ATM DS3, PLCP", {lw::kAtm, 2, 1, 0, 1}, 42, 10250, Units("4444404444 044440"), kAtmDs3},
      {"ATM DS3, cell mapping 2", {lw::kAtm, 18, 1, 0, 2}, 42, 10250, Units("4444404444 000000"), kAtmDs3},
      {"ATM E3, cell delineation", {lw::kAtm, 18, 2, 0, 0}, 43, 10350, Units("4440444444 000000"), atmE3},
      {"ATM E3, PLCP", {lw::kAtm, 2, 2, 0, 1}, 43, 10350, Units("4440444000 044440"), atmE3},
      {"ATM OC3, SONET", {lw::kAtm, 18, 7, 7}, 44, 10450, Units("4444404444 444004444"), kAtmSonet},
      {"ATM STM-1e, SDH", {lw::kAtm, 2, 21, 16}, 45, 10550, Units("4444444444 444004444"), atmSdh},
  };
  // Several cases give a unit code of 0 at some statistic, yet ExpectCells still expects that cell
  // to hold its counter, so units do not gate which cells are filled.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    gLogFiles.clear();
    // Three rising samples give one raw sample and two differenced ones to check.
    const Measurement& m = ImportOne(MakeFile(c.line, Rising(3)));
    EXPECT_EQ(m.Category, 0);
    EXPECT_EQ(m.NameId, 5200);
    EXPECT_EQ(m.SubKind, 0);
    EXPECT_EQ(m.SampleCount, 3);
    EXPECT_EQ(m.StreamCount, 1);
    EXPECT_EQ(m.ValueSize, 8);
    ASSERT_EQ(m.GroupCount, 1);
    const auto& g = m.Groups[0];
    EXPECT_EQ(g.GroupId, c.groupId);
    // The group name id follows the interface type: 5099 + 3 = 5102 for every T1 line, WAN or ATM.
    EXPECT_EQ(g.NameId, 5099 + c.line.interfaceType);
    EXPECT_EQ(g.DirectionCount, 2);
    ASSERT_EQ(g.StatCount, static_cast<std::int16_t>(c.units.size()));
    // Guards the table itself, since ExpectCells walks counters while g.Units is compared with
    // units.
    ASSERT_EQ(c.counters.size(), c.units.size());
    EXPECT_EQ(g.Units, c.units);
    for (std::size_t k = 0; k < c.units.size(); ++k) {
      // Statistic names are consecutive ids from firstName, and each glossary id equals its
      // statistic's name id.
      EXPECT_EQ(g.StatNameIds[k], c.firstName + static_cast<std::int32_t>(k)) << "statistic " << k + 1;
      EXPECT_EQ(g.GlossaryIds[k], g.StatNameIds[k]) << "statistic " << k + 1;
    }
    EXPECT_EQ(m.MaxStatCount, g.StatCount);
    EXPECT_EQ(m.MaxDirectionCount, 2);
    ExpectCells(m, c.line, c.counters);
  }
}

// The three WAN sample layouts carry the same counters at different places;
// version 20 carries counters 0 to 64 only, and what it lacks reads 0.
TEST_F(LineStatusTest, WanVersionsGiveTheSameCells) {
  const CountersCase cases[] = {
      {"T1", {lw::kHdlc, 32, 3, 2}, kWanT1},
      {"OC3 SDH", {lw::kPpp, 32, 7, 16}, kWanSdh},
  };
  for (const CountersCase& c : cases) {
    // Version 40 is expected to decode like 21 and 22; only a version of 20 or below drops
    // counters.
    for (const std::int16_t version : {std::int16_t{20}, std::int16_t{21}, std::int16_t{22}, std::int16_t{40}}) {
      SCOPED_TRACE(std::string(c.title) + ", version " + std::to_string(version));
      gLogFiles.clear();
      Line line = c.line;
      line.version = version;
      const Measurement& m = ImportOne(MakeFile(line, Rising(3)));
      std::vector<int> carried = c.counters;
      if (version <= 20) {
        for (int& counter : carried) {
          // Counter 65 behind T1 statistic 12 and every SDH counter from 67 up then read 0 in each
          // sample.
          if (counter >= 65) counter = kNone;
        }
      }
      ExpectCells(m, line, carried);
    }
  }
}

TEST_F(LineStatusTest, WanTimesWrapsAndIntervalCounters) {
  auto samples = Rising(3);
  // WAN ticks count milliseconds: 1500 gives kT0 + 1 s and 500000000 ns, and the intervals checked
  // below are 1 s and 61.25 s.
  samples[0].ticks = 1'500;
  samples[1].ticks = 2'500;
  samples[2].ticks = 63'750;
  // Direction 1 counter 0 drops from near 2^32 to 200: 4294967296 - 4294967000 = 296, plus 200
  // gives 496.
  samples[1].directions[0][0] = 4'294'967'000u;
  samples[2].directions[0][0] = 200;  // one wrap: 496
  const Line line{lw::kHdlc, 32, 3, 2};
  const Measurement& m = ImportOne(MakeFile(line, samples));
  // The first sample has interval 0; each later one holds the seconds since the one before.
  EXPECT_EQ(m.SampleTimes[1], (core::SampleTime{kT0 + 1, 500'000'000, 0}));
  EXPECT_EQ(m.SampleTimes[2], (core::SampleTime{kT0 + 2, 500'000'000, 1}));
  EXPECT_EQ(m.SampleTimes[3], (core::SampleTime{kT0 + 63, 750'000'000, 61.25}));
  EXPECT_EQ(m.Values(1, 1, 1, 1, 3), 496);

  // With IntervalCounters set every sample holds the counters as logged.
  gLogFiles.clear();
  Line logged = line;
  logged.intervalCounters = 1;
  const Measurement& asLogged = ImportOne(MakeFile(logged, Rising(3)));
  ExpectCells(asLogged, logged, kWanT1);
  // Sample 3 of counter 0, direction 1 as logged is 1 x 1 x 100 x 3 + 1 = 301, not the increase of
  // 100.
  EXPECT_EQ(asLogged.Values(1, 1, 1, 1, 3), Logged(0, 1, 3));
}

// The ATM counters are differences from sample 2 on even when the logger
// says it stores interval counts; the optical power is always as logged.
TEST_F(LineStatusTest, AtmTakesDifferencesWhateverIntervalCountersSays) {
  // The seventh field sets intervalCounters to 1 on each ATM line, all at version 22.
  const CountersCase cases[] = {
      {"T1, subtype 5", {lw::kAtm, 5, 3, 0, 0, 22, 1}, kAtmT1},
      {"DS3, subtype 2", {lw::kAtm, 2, 1, 0, 1, 22, 1}, kAtmDs3},
      {"OC3, subtype 18", {lw::kAtm, 18, 7, 7, 0, 22, 1}, kAtmSonet},
  };
  for (const CountersCase& c : cases) {
    SCOPED_TRACE(c.title);
    gLogFiles.clear();
    const Measurement& m = ImportOne(MakeFile(c.line, Rising(3)));
    ExpectCells(m, c.line, c.counters);
    // Statistic 2 is fed by counter 1 on all three lines, so its sample-3 cell is the increase 200
    // rather than the logged 601.
    EXPECT_EQ(m.Values(1, 2, 1, 1, 3), Increase(1, 1));
  }
}

TEST_F(LineStatusTest, AtmTimesComeFromDirectionTwosBlockInTicksOf1024Microseconds) {
  for (const std::int16_t subtype : {std::int16_t{5}, std::int16_t{2}}) {
    SCOPED_TRACE(subtype);
    gLogFiles.clear();
    auto samples = Rising(2);
    samples[0].ticks = 1'000;  // 1.024 s
    samples[1].ticks = 2'000;  // 2.048 s
    // Interface type 3 on subtype 5 and 1 on subtype 2 match the ATM T1 and DS3 lines accepted in
    // the table test.
    const Line line{lw::kAtm, subtype, subtype == 5 ? std::int16_t{3} : std::int16_t{1}};
    const Measurement& m = ImportOne(MakeFile(line, samples));
    // With a tick of 1024 microseconds, 1000 ticks put sample 1 at kT0 + 1 s and 24000000 ns, and
    // the 1000-tick step gives the 1.024 s interval.
    EXPECT_EQ(m.SampleTimes[1], (core::SampleTime{kT0 + 1, 24'000'000, 0}));
    EXPECT_EQ(m.SampleTimes[2].Seconds, kT0 + 2);
    EXPECT_EQ(m.SampleTimes[2].Nanoseconds, 48'000'000);
    EXPECT_DOUBLE_EQ(m.SampleTimes[2].Interval, 1.024);
  }
}

// Nothing read from one logfile reaches another: a version-20 file after a
// version-22 file of the same line shows 0 for what version 20 lacks.
TEST_F(LineStatusTest, AnEarlierFileLeavesNothingBehind) {
  Line v22{lw::kPpp, 32, 7, 7};
  Line v20 = v22;
  v20.version = 20;
  AddLogfile(lw::BuildLineStatusLogfile(MakeFile(v22, Rising(3))), "first.dat");
  AddLogfile(lw::BuildLineStatusLogfile(MakeFile(v20, Rising(2))), "second.dat");
  // Both files go through one import call, so anything kept from the first file would show in the
  // second measurement.
  ASSERT_TRUE(shell::ImportChosenLogfiles());
  ASSERT_EQ(gLogFiles.size(), 2u);
  const Measurement& first = gLogFiles[0].Measurements.at(0);
  const Measurement& second = gLogFiles[1].Measurements.at(0);
  EXPECT_EQ(first.Values(1, 5, 1, 1, 1), Logged(68, 1, 1));  // AIS-P, counter 68
  for (int n = 1; n <= 2; ++n) {
    // These are exactly the SONET statistics fed by counters from 65 up (68, 72, 73, 74, 67, 79,
    // 81, 76, 77, 78), which a version-20 file does not carry.
    for (const int k : {5, 7, 8, 9, 10, 11, 13, 17, 18, 19}) {
      EXPECT_EQ(second.Values(1, k, 1, 1, n), 0) << "statistic " << k << ", sample " << n;
      EXPECT_EQ(second.Values(2, k, 1, 1, n), 0) << "statistic " << k << ", sample " << n;
    }
  }
  // Counters below 65 still decode in the version-20 file: statistic 1 of sample 1 is 1 x 1 x 100
  // + 1 = 101.
  EXPECT_EQ(second.Values(1, 1, 1, 1, 1), Logged(0, 1, 1));
}

// Lines without a statistic set, and ATM blocks of the other line family,
// are turned away before anything is appended: the decoder gives False and
// leaves the measurement list alone.
TEST_F(LineStatusTest, LinesWithoutAStatisticSetGiveNoMeasurement) {
  struct Case {
    const char* title;
    Line line;
  } const cases[] = {
      {"WAN OC3, framing 9", {lw::kPpp, 32, 7, 9}},
      {"WAN V-Series", {lw::kFrameRelay, 32, 5, 0}},
      {"ATM DDS", {lw::kAtm, 2, 14, 12}},
      {"ATM OC3, framing 9", {lw::kAtm, 18, 7, 9}},
      {"ATM T1 on subtype 2", {lw::kAtm, 2, 3, 0}},
      {"ATM E1 on subtype 18", {lw::kAtm, 18, 4, 3}},
      {"ATM DS3 on subtype 5", {lw::kAtm, 5, 1, 0}},
      {"ATM OC3 on subtype 5", {lw::kAtm, 5, 7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Built once so the direct decoder call and the full import below read the same bytes.
    const auto bytes = lw::BuildLineStatusLogfile(MakeFile(c.line, Rising(2))).Build();
    {
      // OpenLogfile lives only inside this block, which holds the direct decoder call.
      testing_support::OpenLogfile open(bytes);
      ASSERT_TRUE(core::ReadContainer(core::LogfileBytes(), gLogConfig).accepted);
      std::int16_t h = 0;
      // h becomes the 1-based index of the last non-configuration section of type 7, the handle
      // the decoders take.
      for (std::size_t i = 0; i < gLogConfig.SectionNames.size(); ++i) {
        if (IsConfigSection(gLogConfig.SectionNames[i].Id) == 0 && GetSectionType(gLogConfig.SectionNames[i].Id) == 7) {
          h = static_cast<std::int16_t>(i + 1);
        }
      }
      ASSERT_NE(h, 0);
      // One empty logfile entry, current file 1 and a zeroed counter give the decoder the state it
      // appends to, so any appended measurement would show.
      gLogFiles.assign(1, core::LogFileEntry{});
      gCurrentLogFile = 1;
      gMeasurementAdded = 0;
      const bool decoded = IsAtm(c.line) ? decoders::DecodeATMLineStatus(h) : decoders::DecodeWANLineStatus(h);
      EXPECT_FALSE(decoded);
      EXPECT_EQ(gMeasurementAdded, 0);
      EXPECT_EQ(gLogFiles[0].MeasurementCount(), 0);
    }
    // Imported, the file holds nothing usable.
    gLogFiles.clear();
    AddLogfile(bytes);
    // Through the full import the file yields no measurement, so Import reports failure.
    EXPECT_FALSE(Import(1));
    EXPECT_EQ(gLogFiles[0].MeasurementCount(), 0);
    gLogFiles.clear();
  }
}

TEST_F(LineStatusTest, ABlockShorterThanItsSamplesGivesNothing) {
  // A WAN T1 line at version 21 and an ATM T1 line, one per sample layout.
  for (const Line& line : {Line{lw::kHdlc, 32, 3, 2, 0, 21}, Line{lw::kAtm, 5, 3}}) {
    SCOPED_TRACE(line.subtype);
    gLogFiles.clear();
    lw::LogfileBuilder b(line.technology);
    const lw::LineStatusLogfile file = MakeFile(line, Rising(2));
    b.AddConfiguration(file.config);
    lw::BlockFields fields;
    fields.Subtype = line.subtype;
    fields.RecordCount = 3;  // one more than the block holds
    // Section type 7 with the payload of the layout the line uses: chosen by subtype for ATM, by
    // version for WAN.
    b.AddDataBlock(7, 0, fields,
                   IsAtm(line) ? lw::AtmLineSamples(line.subtype, file.samples)
                               : lw::WanLineSamples(line.version, file.samples));
    const QString path = AddLogfile(b);
    EXPECT_FALSE(Import(1));
    EXPECT_EQ(gLogFiles[0].MeasurementCount(), 0);
    ASSERT_FALSE(Messages().empty());
    // The failure message begins with the file path that AddLogfile returned.
    EXPECT_TRUE(Messages().back().startsWith(path + " does not contain any logged statistics"));
  }
}

}  // namespace
