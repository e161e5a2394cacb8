// The top talkers measurement, imported as the report imports it: IPv4
// stations and their labels, directions by flag, counters of stations that
// come and go, interval counters, line rates per sample or from a profile,
// the node limit, and samples that lie.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "decoders/traffic/prefilter.h"
#include "logwriter/top_talkers.h"
#include "settings/profiles.h"
#include "settings/settings_globals.h"
#include "entity_import.h"
#include "support/scripted_chooser.h"

namespace {

namespace lw = logwriter;
using core::Measurement;

// Stat numbers restart at 1 for the counts group, so kUtil and kSourceBytes share a value and are
// told apart by the group argument.
enum Stat { kUtil = 1, kBitRate, kFrameRate, kFrameLength, kSourceBytes = 1, kDestBytes, kSourceFrames, kDestFrames };
constexpr std::int32_t kThroughput = 1;
constexpr std::int32_t kCounts = 2;

lw::Talker Talker(std::array<std::uint8_t, 4> address, std::int32_t flag, std::array<std::uint32_t, 4> counters) {
  lw::Talker t;
  t.address = address;
  t.directionFlag = flag;
  t.counters = counters;
  return t;
}

lw::TalkerSample Sample(std::int32_t ticks, std::vector<lw::Talker> entries) {
  lw::TalkerSample s;
  s.ticks = ticks;
  s.entries = std::move(entries);
  return s;
}

constexpr std::array<std::uint8_t, 4> kA = {192, 168, 0, 1};
constexpr std::array<std::uint8_t, 4> kB = {10, 1, 2, 3};

// Each import rebuilds gProfiles. With userRate set, a line speed profile is added and the log
// file entry points at profile 0; otherwise the entry gets -1.
class TopTalkersTest : public testing_support::EntityImportTest {
 protected:
  lw::TopTalkersLogfile file;
  bool userRate = false;

  const Measurement* ImportTalkers() {
    gProfiles = settings::ProfileSet{};
    if (userRate) {
      settings::LineSpeedProfile profile;
      profile.Entries[0] = {2, 3, 1, 1544, 1000};  // WAN, T1, user rate 1000 kbit/s
      gProfiles.LineSpeedProfiles.push_back(profile);
    }
    return ImportBuilt(lw::BuildTopTalkersLogfile(file), "talkers.dat",
                       [&](core::LogFileEntry& e) { e.LineSpeedProfile = userRate ? 0 : -1; });
  }
  const Measurement& ImportOne() { return Expect(ImportTalkers()); }
};

// Sample 2 is 1500 ms after sample 1, giving S+1.5 s and an interval of 1.5. kA's key 0xC0A80001
// is its four address bytes in order.
TEST_F(TopTalkersTest, StationsDirectionsAndRates) {
  file.samples = {Sample(0, {Talker(kA, 16, {1000, 2000, 10, 20}), Talker(kB, 0, {500, 600, 5, 6})}),
                  Sample(1500, {Talker(kA, 16, {4000, 2600, 40, 26}), Talker(kB, 0, {800, 700, 8, 7})})};
  file.samples[1].rateEQ = 64'000;
  file.samples[1].rateLN = 0;
  const Measurement& m = ImportOne();
  EXPECT_EQ(m.Category, 2);
  EXPECT_EQ(m.NameId, 5202);
  EXPECT_EQ(m.ValueSize, 4);
  ASSERT_EQ(m.StreamCount, 2);
  EXPECT_EQ(m.Streams[0].Label, "192.168.0.1");
  EXPECT_EQ(m.Streams[1].Label, "10.1.2.3");
  EXPECT_EQ(m.Streams[0].Keys[0], static_cast<std::int32_t>(0xC0A80001));
  ASSERT_EQ(m.GroupCount, 2);
  EXPECT_EQ(m.Groups[0].Units, (std::vector<std::int16_t>{5, 6, 7, 10}));
  EXPECT_EQ(m.Groups[1].GlossaryIds, (std::vector<std::int32_t>{9205, 9205, 9210, 9210}));
  EXPECT_EQ(m.Groups[1].DirectionCount, 2);
  EXPECT_EQ(m.SampleTimes[2], (core::SampleTime{1'100'000'001, 500'000'000, 1.5}));

  auto v = [&](std::int32_t d, std::int32_t stat, std::int32_t row, std::int32_t group, std::int32_t n) {
    return m.SingleValues(d, stat, row, group, n);
  };
  // Flag 16: sent in direction 1, received in direction 2; flag 0 the other way.
  EXPECT_EQ(v(1, kSourceBytes, 1, kCounts, 1), 1000);
  EXPECT_EQ(v(2, kDestBytes, 1, kCounts, 1), 2000);
  EXPECT_EQ(v(2, kSourceBytes, 1, kCounts, 1), 0);
  EXPECT_EQ(v(2, kSourceBytes, 2, kCounts, 1), 500);
  EXPECT_EQ(v(1, kDestFrames, 2, kCounts, 1), 6);
  // Sample 1 has no rate of its own, but its frame length is already bytes over frames: 1000/10 =
  // 100.
  EXPECT_EQ(v(1, kBitRate, 1, kThroughput, 1), 0) << "sample 1 has no rates";
  EXPECT_EQ(v(1, kFrameLength, 1, kThroughput, 1), 100);
  // Sample 2: differences over 1.5 seconds, line rates of the sample.
  EXPECT_EQ(v(1, kSourceBytes, 1, kCounts, 2), 3000);
  EXPECT_EQ(v(1, kSourceFrames, 1, kCounts, 2), 30);
  // kA sent 4000-1000 = 3000 bytes in 1.5 s, which is 2000 B/s or 16,000 bit/s. That is 25% of the
  // sample's 64,000, and its frame rate is 30/1.5 = 20. kB's 300 bytes give 1600 bit/s, and its
  // line rate of 0 gives a utilisation of 0.
  EXPECT_EQ(v(1, kBitRate, 1, kThroughput, 2), 16'000);
  EXPECT_EQ(v(1, kFrameRate, 1, kThroughput, 2), 20);
  EXPECT_EQ(v(1, kUtil, 1, kThroughput, 2), 25);
  EXPECT_EQ(v(2, kBitRate, 2, kThroughput, 2), 1600);
  EXPECT_EQ(v(2, kUtil, 2, kThroughput, 2), 0) << "a line rate of 0";
  // Each station's total sums its byte values over both samples and both directions: sample 1 as
  // logged, sample 2 as differences.
  EXPECT_EQ(m.StreamTotals, (std::vector<double>{1000 + 2000 + 3000 + 600, 500 + 600 + 300 + 100}));
}

// The address is stored in reverse byte order at offset 44 of the sample's bytes.
TEST_F(TopTalkersTest, AddressBytesInTheFile) {
  // The entry's address bytes 01 00 A8 C0 are 192.168.0.1.
  lw::TalkerSample s = Sample(0, {Talker(kA, 16, {1, 1, 1, 1})});
  const std::vector<std::uint8_t> bytes = lw::TalkerSampleBytes(s).bytes();
  EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin() + 44, bytes.begin() + 48)),
            (std::vector<std::uint8_t>{0x01, 0x00, 0xA8, 0xC0}));
  file.samples = {s, s};
  EXPECT_EQ(ImportOne().Streams[0].Label, "192.168.0.1");
}

TEST_F(TopTalkersTest, CountersOfStationsThatComeAndGo) {
  lw::Talker mac = Talker(kB, 16, {9, 9, 9, 9});
  mac.type = 2;
  // kA is absent from sample 2: it is only in a slot past the entry count.
  lw::TalkerSample absent = Sample(1000, {Talker(kB, 0, {50, 0, 1, 0}), Talker(kA, 16, {100, 0, 1, 0})});
  absent.entryCount = 1;
  file.samples = {
      Sample(0, {Talker(kA, 16, {1000, 0, 10, 0})}),
      absent,
      Sample(2000, {Talker(kA, 16, {1500, 0, 15, 0})}),    // kA back: as logged
      Sample(3000, {Talker(kA, 16, {200, 0, 2, 0}), mac}),  // kA fell: as logged
      Sample(4000, {Talker(kA, 16, {300, 0, 3, 0}), Talker(kB, 7, {1, 1, 1, 1})}),
  };
  const Measurement& m = ImportOne();
  ASSERT_EQ(m.StreamCount, 2) << "a MAC entry or an entry without a direction adds no station";
  auto bytes = [&](std::int32_t n) { return m.SingleValues(1, kSourceBytes, 1, kCounts, n); };
  // On its return kA's 1500 is stored as logged, not as 1500-1000. The fall to 200 is also stored
  // as logged, and 300 after 200 gives a difference of 100.
  EXPECT_EQ(bytes(2), 0);
  EXPECT_EQ(bytes(3), 1500);
  EXPECT_EQ(bytes(4), 200);
  EXPECT_EQ(bytes(5), 100);
  EXPECT_EQ(m.SingleValues(1, kDestBytes, 2, kCounts, 5), 0) << "an entry without a direction stores nothing";

  // Interval counters are stored as logged.
  file.config.IntervalCounters = 1;
  const Measurement& interval = ImportOne();
  EXPECT_EQ(interval.SingleValues(1, kSourceBytes, 1, kCounts, 5), 300);
}

TEST_F(TopTalkersTest, AUserLineRateReplacesTheSamplesRates) {
  file.samples = {Sample(0, {Talker(kA, 16, {0, 0, 0, 0})}), Sample(1000, {Talker(kA, 16, {12'500, 0, 1, 0})})};
  userRate = true;
  const Measurement& m = ImportOne();
  EXPECT_EQ(gLogFiles[0].UserRateApplied, -1);
  // 12,500 bytes in 1 s is 100,000 bit/s, which is 10% of the user rate of 1,000,000 bit/s. The
  // sample's own rates are ignored.
  EXPECT_EQ(m.SingleValues(1, kUtil, 1, kThroughput, 2), 10) << "100 kbit/s of 1000";
}

// With gMaxNodes 1 and the fixture's prompt setting, the first station of the section is kept.
// With the prompt on, the chooser is shown the nodes text and a candidate at S+1 for record 2.
// Picking record 2 keeps 10.0.0.9.
TEST_F(TopTalkersTest, TheNodeLimit) {
  file.samples = {Sample(0, {Talker(kA, 16, {1, 1, 1, 1}), Talker(kB, 16, {1, 1, 1, 1})}),
                  Sample(1000, {Talker({10, 0, 0, 9}, 0, {1, 1, 1, 1})})};
  gMaxNodes = 1;
  testing_support::ScriptedChooser chooser;
  decoders::ScopedStartRecordChooser installed(chooser);
  const Measurement* m = ImportTalkers();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Streams[0].Label, "192.168.0.1");
  gMaxPrompt = 0;
  chooser.choice = 2;
  m = ImportTalkers();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(chooser.seen.size(), 1u);
  EXPECT_EQ(chooser.seen[0].Text2, "Nodes");
  EXPECT_EQ(chooser.seen[0].Times[1].Seconds, 1'100'000'001);
  EXPECT_EQ(m->Streams[0].Label, "10.0.0.9");
}

TEST_F(TopTalkersTest, SectionsThatCannotBeDecoded) {
  lw::Talker mac = Talker(kA, 16, {1, 1, 1, 1});
  mac.type = 2;
  struct Case {
    const char* title;
    std::function<void(lw::TopTalkersLogfile&)> spoil;
  } const cases[] = {
      {"an entry count of 257", [](auto& f) { f.samples[1].entryCount = 257; }},
      {"a negative entry count", [](auto& f) { f.samples[0].entryCount = -1; }},
      {"only MAC entries", [&](auto& f) { f.samples = {Sample(0, {mac}), Sample(1000, {mac})}; }},
      {"more samples than the block holds", [](auto& f) { f.recordCount = 3; }},
  };
  // Each case starts from a valid two-sample file and spoils one thing. The import must fail
  // without leaving a chosen start record behind.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    file = lw::TopTalkersLogfile{};
    file.samples = {Sample(0, {Talker(kA, 16, {1, 1, 1, 1})}), Sample(1000, {Talker(kA, 16, {2, 2, 2, 2})})};
    c.spoil(file);
    EXPECT_EQ(ImportTalkers(), nullptr);
    EXPECT_EQ(gPrefilter.StartRecord, 1);
  }
  file = lw::TopTalkersLogfile{};
  file.samples = {Sample(0, {Talker(kA, 16, {1, 1, 1, 1})}), Sample(1000, {})};
  // A node limit of 0 allows no entities, so the import fails.
  gMaxNodes = 0;
  EXPECT_EQ(ImportTalkers(), nullptr);
}

}  // namespace
