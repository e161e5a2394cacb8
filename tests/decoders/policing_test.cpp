// The two Policing measurements of ATM logfiles, imported as the report
// imports them: the policed connection's counters per direction (ATM
// policing) and the counters of every policed channel with the channel
// limit and the pre-filter (channel policing).
#include <gtest/gtest.h>

#include "decoders/traffic/prefilter.h"
#include "logwriter/policing.h"
#include "settings/settings_globals.h"
#include "support/import_fixture.h"
#include "support/scripted_chooser.h"

namespace {

namespace lw = logwriter;
using core::Measurement;
using decoders::PrefilterState;
using testing_support::ScriptedChooser;

// The channel records' header seconds are kStart + 60 × n, so records sit one minute apart; the
// ATM sample times are checked against the same base seconds.
constexpr std::int32_t kStart = 1'700'000'000;

// Sets the import limits in the constructor and puts them back in the destructor, because these
// globals outlive a single test and would otherwise leak into the next one.
class PolicingTest : public testing_support::ImportFixture {
 protected:
  PolicingTest() {
    // The limit of 1024 keeps every channel list in these tests uncut unless a test lowers it; a
    // gMaxPrompt of 1 keeps the start-record chooser from being asked, and a test sets 0 to turn
    // the prompt on.
    gMaxChannels = 1024;
    gMaxPrompt = 1;
    // Clears StartRecord, Applied and the kept time that an earlier import may have left, so no
    // choice carries over.
    gPrefilter = PrefilterState{};
  }
  // savedLimit_ and savedPrompt_ get their default member initialisers before this constructor
  // body runs, so they hold the values from before the test and not 1024 and 1.
  ~PolicingTest() override {
    gMaxChannels = savedLimit_;
    gMaxPrompt = savedPrompt_;
    gPrefilter = PrefilterState{};
  }

  // Each test fills this description; BuildPolicingLogfile writes it afresh on every import, so
  // changing a field between two imports changes only the second one.
  lw::PolicingLogfile file;

  // Imports the file; its measurement of the given sub-kind name (5209 for
  // both), the ATM policing one first.
  std::vector<Measurement> ImportAll(std::int16_t channelProfile = -1) {
    // Starts from an empty list so the logfile added next is the only one, and at(0) below is that
    // logfile.
    gLogFiles.clear();
    AddLogfile(lw::BuildPolicingLogfile(file), "policing.dat");
    // A profile index of -1 is what every test passes when it wants no channel profile;
    // AProfileNamesAChannel passes 0 to use the first entry of gProfiles.ChannelProfiles.
    gLogFiles.back().ChannelProfile = channelProfile;
    Import(1);
    // Returns an empty list instead of throwing if no logfile is left after the import.
    return gLogFiles.empty() ? std::vector<Measurement>{} : gLogFiles.at(0).Measurements;
  }
  // The file with only the ATM policing block, or only the channel one.
  const Measurement* ImportOnly(bool channels, std::int16_t channelProfile = -1) {
    // Only one of the two sections is written, so a good import gives exactly one measurement.
    file.withPolicingSection = !channels;
    file.withChannelSection = channels;
    measurements_ = ImportAll(channelProfile);
    // The pointer refers into measurements_, so it stays valid only until the next import replaces
    // that vector; a count other than 1, failures included, gives nullptr.
    return measurements_.size() == 1 ? &measurements_[0] : nullptr;
  }
  const Measurement& ImportOne(bool channels, std::int16_t channelProfile = -1) {
    const Measurement* m = ImportOnly(channels, channelProfile);
    if (!m) {
      // Records the count and the import messages, then returns a static empty measurement so the
      // caller's checks fail instead of dereferencing null.
      ADD_FAILURE() << measurements_.size() << " measurements: " << Messages().join("\n").toStdString();
      static const Measurement none;
      return none;
    }
    return *m;
  }

 private:
  // Owns the measurements that ImportOnly and ImportOne hand out; every new import makes earlier
  // references into it invalid.
  std::vector<Measurement> measurements_;
  // Captured when the fixture is built, before the constructor changes the globals, and put back
  // by the destructor.
  std::int32_t savedLimit_ = gMaxChannels;
  std::int32_t savedPrompt_ = gMaxPrompt;
};

// ---------------------------------------------------------------------------
// ATM policing.

enum AtmStat { kConforming = 1, kNonConforming, kTotal, kRatio, kTagged };

// The second direction defaults to all-zero counters. The counter order, as the expectations below
// show, is non-conforming, conforming, total, tagged.
lw::PolicingSample Sample(std::int32_t ticks, lw::PolicingCounters direction1, lw::PolicingCounters direction2 = {}) {
  return {ticks, direction1, direction2};
}

TEST_F(PolicingTest, AtmPolicingMeasurement) {
  // VPI 3 and VCI 101 become the single row's label "VPi.VCi 3.101" and its first two keys.
  file.policedConnection = std::array<std::int32_t, 2>{3, 101};
  file.samples = {
      Sample(1000, {25, 75, 1000, 7}, {1, 2, 100, std::uint64_t{1} << 32}),
      Sample(2000, {50, 1450, 1500, 9}, {1, 5, 3, std::uint64_t{1} << 32}),
      Sample(3000, {50, 1450, 1500, 10}, {0, 5, 3, std::uint64_t{3} << 32}),
  };
  const Measurement& m = ImportOne(false);
  EXPECT_EQ(m.Category, 9);
  EXPECT_EQ(m.NameId, 5209);
  EXPECT_EQ(m.SubKind, 0);
  ASSERT_EQ(m.StreamCount, 1);
  EXPECT_EQ(m.Streams[0].Label, "VPi.VCi 3.101");
  EXPECT_EQ(m.Streams[0].Keys, (std::array<std::int32_t, 8>{3, 101, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(m.StreamTotals, (std::vector<double>{0}));
  ASSERT_EQ(m.GroupCount, 1);
  EXPECT_EQ(m.Groups[0].GroupId, 1);
  EXPECT_EQ(m.Groups[0].NameId, 9100);
  EXPECT_EQ(m.Groups[0].DirectionCount, 2);
  EXPECT_EQ(m.Groups[0].Units, (std::vector<std::int16_t>{201, 201, 201, 801, 201}));
  EXPECT_EQ(m.Groups[0].StatNameIds, (std::vector<std::int32_t>{23100, 23101, 23102, 23103, 23104}));

  // Reads direction d, statistic k, row 1, group 1, sample n.
  auto v = [&](std::int32_t d, AtmStat k, std::int32_t n) { return m.Values(d, k, 1, 1, n); };
  // Direction 1 from the second block: cumulative, then differences.
  EXPECT_EQ(v(1, kTotal, 1), 1000);
  EXPECT_EQ(v(1, kTotal, 2), 500);
  EXPECT_EQ(v(1, kNonConforming, 1), 25);
  EXPECT_EQ(v(1, kRatio, 1), 0.025);
  // Sample 2 is differenced: total 1500 − 1000 = 500, non-conforming 50 − 25 = 25, conforming 1450
  // − 75 = 1375, ratio 25 / 500 = 0.05.
  EXPECT_EQ(v(1, kConforming, 2), 1375);
  EXPECT_EQ(v(1, kRatio, 2), 0.05);
  // Sample 3 repeats sample 2's totals, so the difference is 0 and the ratio is 0 rather than a
  // division by zero; tagged 10 − 9 = 1.
  EXPECT_EQ(v(1, kTotal, 3), 0);
  EXPECT_EQ(v(1, kRatio, 3), 0) << "no cells in the interval";
  EXPECT_EQ(v(1, kTagged, 3), 1);
  // Direction 2 from the first block; a high word of 1 and a low word of 0.
  EXPECT_EQ(v(2, kTagged, 1), 4294967296.0);
  // The total goes from 100 to 3; a counter that falls is taken as reset and its new value, 3, is
  // stored rather than a negative difference. The non-conforming counter goes from 1 to 0 in
  // sample 3 and is stored as 0 by the same rule.
  EXPECT_EQ(v(2, kTotal, 2), 3) << "a counter that falls was reset";
  EXPECT_EQ(v(2, kNonConforming, 3), 0);
  // The 64-bit tagged counter goes from 1 << 32 to 3 << 32, so the difference is 2 × 2^32.
  EXPECT_EQ(v(2, kTagged, 3), 2 * 4294967296.0);
  EXPECT_EQ(v(1, kTotal, 0), 0) << "sample 0 is not cleared";

  // 1000 ticks of 1.024 ms: 1.024 s after the start.
  EXPECT_EQ(m.SampleTimes[1], (core::SampleTime{kStart + 1, 24'000'000, 0}));
  EXPECT_EQ(m.SampleTimes[2].Seconds, kStart + 2);
  EXPECT_EQ(m.SampleTimes[2].Nanoseconds, 48'000'000);
  EXPECT_DOUBLE_EQ(m.SampleTimes[2].Interval, 1.024);
}

// Either fault makes the ATM block yield no measurement, and gMeasurementAdded staying 0 shows
// that nothing was added on the way.
TEST_F(PolicingTest, AtmPolicingFailsWithoutConfigurationOrBytes) {
  file.samples = {Sample(0, {1, 1, 2, 0}), Sample(100, {1, 1, 2, 0})};
  file.policedConnection.reset();
  EXPECT_EQ(ImportOnly(false), nullptr) << "no configuration";
  file.policedConnection = std::array<std::int32_t, 2>{0, 32};
  file.sampleCount = 3;  // one more than the section holds
  EXPECT_EQ(ImportOnly(false), nullptr) << "a truncated section";
  EXPECT_EQ(gMeasurementAdded, 0);
}

// ---------------------------------------------------------------------------
// Channel policing.

enum ChannelStat {
  kPcrConforming = 1, kPcrNonConforming, kPcrRatio, kPcrMax, kTotalCells, kScrConforming, kScrNonConforming, kScrRatio,
  kScrMax
};

// The five counters, as ChannelPolicingValues reads them, are PCR non-conforming, SCR
// non-conforming, total cells, PCR maximum and SCR maximum.
lw::ChannelPolicing Channel(std::uint16_t vpi, std::uint16_t vci, std::uint8_t direction,
                            std::array<std::uint64_t, 5> counters = {}) {
  lw::ChannelPolicing c;
  c.vpi = vpi;
  c.vci = vci;
  c.direction = direction;
  c.counters = counters;
  return c;
}

lw::ChannelPolicingRecord Record(std::int32_t n, std::vector<lw::ChannelPolicing> channels) {
  lw::ChannelPolicingRecord r;
  // Record n carries the time kStart + 60 × n.
  r.seconds = kStart + 60 * n;
  r.channels = std::move(channels);
  return r;
}

// A record with the channels VPI 1, VCI from each of vcis, direction 1.
lw::ChannelPolicingRecord Vcis(std::int32_t n, std::initializer_list<std::uint16_t> vcis) {
  std::vector<lw::ChannelPolicing> channels;
  // Each channel gets a total-cell counter of 100 and zeros elsewhere, so a row's first sample
  // reads 100.
  for (const std::uint16_t vci : vcis) channels.push_back(Channel(1, vci, 1, {0, 0, 100, 0, 0}));
  return Record(n, std::move(channels));
}

// Collects each row's second key, the VCI, in row order.
std::vector<std::int32_t> Vcis(const Measurement& m) {
  std::vector<std::int32_t> out;
  for (const auto& row : m.Streams) out.push_back(row.Keys[1]);
  return out;
}

TEST_F(PolicingTest, ChannelPolicingValues) {
  lw::ChannelPolicingRecord r1 = Record(0, {Channel(0, 32, 1, {20, 30, 200, 353, 120}), Channel(0, 32, 2, {}),
                                            Channel(2, 0xFFFF, 2, {5, 0, 50, 7, 7})});
  // The header's nanoseconds make sample 1 fall 0.5 s after kStart, so the interval to sample 2 is
  // 59.5 s.
  r1.headerNanoseconds = 500'000'000;
  const lw::ChannelPolicingRecord r2 =
      Record(1, {Channel(0, 32, 1, {25, 40, 300, 353, 110}), Channel(2, 0xFFFF, 2, {15, 0, 10, 7, 7})});
  const lw::ChannelPolicingRecord r3 = Record(2, {Channel(0, 32, 1, {25, 40, 300, 353, 110})});
  // The fourth record holds both channels with all-zero counters, which exercises both a reset and
  // a read after a missing record.
  file.records = {r1, r2, r3, Record(3, {Channel(0, 32, 1), Channel(2, 0xFFFF, 2)})};
  const Measurement& m = ImportOne(true);
  EXPECT_EQ(m.Category, 9);
  EXPECT_EQ(m.NameId, 5209);
  ASSERT_EQ(m.StreamCount, 2);
  EXPECT_EQ(m.Streams[0].Label, "0.32");
  EXPECT_EQ(m.Streams[1].Label, "2.65535");
  EXPECT_EQ(m.Streams[1].Keys, (std::array<std::int32_t, 8>{2, 65535, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(m.GroupCount, 1);
  EXPECT_EQ(m.Groups[0].GroupId, 2);
  EXPECT_EQ(m.Groups[0].NameId, 9126);
  EXPECT_EQ(m.Groups[0].Units, (std::vector<std::int16_t>{2, 2, 8, 7, 2, 2, 2, 8, 7}));
  EXPECT_EQ(m.Groups[0].StatNameIds,
            (std::vector<std::int32_t>{23200, 23201, 23202, 23203, 23204, 23205, 23206, 23207, 23208}));

  auto v = [&](std::int32_t row, std::int32_t d, ChannelStat k, std::int32_t n) { return m.Values(d, k, row, 1, n); };
  // Direction 1 of the records fills direction 2.
  EXPECT_EQ(v(1, 2, kTotalCells, 1), 200);
  // Sample 2 for 0.32: total 300 − 200 = 100; PCR non-conforming 25 − 20 = 5, conforming 100 − 5 =
  // 95, ratio 0.05; SCR non-conforming 40 − 30 = 10, conforming 90, ratio 0.1.
  EXPECT_EQ(v(1, 2, kTotalCells, 2), 100);
  EXPECT_EQ(v(1, 2, kPcrNonConforming, 2), 5);
  EXPECT_EQ(v(1, 2, kPcrConforming, 2), 95);
  EXPECT_EQ(v(1, 2, kPcrRatio, 2), 0.05);
  EXPECT_EQ(v(1, 2, kScrNonConforming, 2), 10);
  EXPECT_EQ(v(1, 2, kScrConforming, 2), 90);
  EXPECT_EQ(v(1, 2, kScrRatio, 2), 0.1);
  EXPECT_EQ(v(1, 2, kPcrMax, 2), 353) << "maxima are never differenced";
  // The SCR maximum falls from 120 to 110 and is stored as 110, because maxima are read as logged
  // and never differenced.
  EXPECT_EQ(v(1, 2, kScrMax, 2), 110);
  EXPECT_EQ(v(1, 2, kPcrMax, 3), 353);
  EXPECT_EQ(v(1, 2, kTotalCells, 3), 0);
  EXPECT_EQ(v(1, 2, kPcrRatio, 3), 0) << "no cells: ratio 0";
  EXPECT_EQ(v(1, 2, kTotalCells, 4), 0) << "a counter that falls was reset";
  EXPECT_EQ(v(1, 1, kTotalCells, 1), 0) << "the empty direction-2 record";
  // Channel 2.65535 in direction 1: a fall to 10 is a reset, never negative.
  EXPECT_EQ(v(2, 1, kTotalCells, 2), 10);
  EXPECT_EQ(v(2, 1, kPcrNonConforming, 2), 10);
  EXPECT_EQ(v(2, 1, kPcrConforming, 2), 0);
  EXPECT_EQ(v(2, 1, kTotalCells, 3), 0) << "missing from record 3: 0";
  EXPECT_EQ(v(2, 1, kTotalCells, 4), 0) << "read as is after a record without it";
  // Each row's total sums its total-cell values: 200 + 100 for 0.32 and 50 + 10 for 2.65535.
  EXPECT_EQ(m.StreamTotals, (std::vector<double>{200 + 100, 50 + 10}));

  EXPECT_EQ(m.SampleTimes[1], (core::SampleTime{kStart, 500'000'000, 0}));
  EXPECT_EQ(m.SampleTimes[2], (core::SampleTime{kStart + 60, 0, 59.5}));
}

TEST_F(PolicingTest, TheChannelListComesFromOneRecord) {
  // Without the pre-filter: the last record's channels, in its order; a
  // channel of earlier records only is passed over.
  file.records = {Vcis(0, {40, 33}), Vcis(1, {34, 32, 33})};
  const Measurement& m = ImportOne(true);
  EXPECT_EQ(Vcis(m), (std::vector<std::int32_t>{34, 32, 33}));
  EXPECT_EQ(m.Values(2, kTotalCells, 3, 1, 1), 100);

  // Five channels in the last record, a limit of 2, the prompt off: the
  // first two, no dialog.
  std::vector<lw::ChannelPolicingRecord> records;
  // Twelve records; only the tenth (index 9) lists three channels, so choosing record 10 gives a
  // list that differs from the last record's.
  for (std::int32_t n = 0; n < 12; ++n) {
    records.push_back(n == 9 ? Vcis(n, {70, 71, 72}) : Vcis(n, {60, 61, 62, 63, 64}));
  }
  file.records = records;
  gMaxChannels = 2;
  ScriptedChooser chooser;
  // Installs the scripted chooser for this scope, so any start-record dialog goes to it and is
  // recorded in seen.
  decoders::ScopedStartRecordChooser installed(chooser);
  // With the prompt off, the five channels of the last record are cut to the limit of 2 without
  // asking.
  EXPECT_EQ(Vcis(ImportOne(true)), (std::vector<std::int32_t>{60, 61}));
  EXPECT_TRUE(chooser.seen.empty());

  // The prompt on: the dialog once; record 10 chosen gives its list, cut.
  gMaxPrompt = 0;
  chooser.choice = 10;
  const Measurement& chosen = ImportOne(true);
  ASSERT_EQ(chooser.seen.size(), 1u);
  EXPECT_EQ(chooser.seen[0].Text1, "policing.dat");
  EXPECT_EQ(chooser.seen[0].Text2, "Policing");
  EXPECT_EQ(chooser.seen[0].TimeCount, 12);
  // The twelfth candidate time is kStart + 60 × 11 = kStart + 660.
  EXPECT_EQ(chooser.seen[0].Times[11].Seconds, kStart + 660);
  EXPECT_EQ(Vcis(chosen), (std::vector<std::int32_t>{70, 71}));
  // Every record is still decoded as a sample; the choice only picks which record supplies the
  // channel list.
  EXPECT_EQ(chosen.SampleCount, 12);
  // After the import the global pre-filter shows Applied 0 and StartRecord 1, so the choice does
  // not persist.
  EXPECT_EQ(gPrefilter.Applied, 0);
  EXPECT_EQ(gPrefilter.StartRecord, 1);
}

TEST_F(PolicingTest, ChannelRecordsAsTheRecordsHoldThem) {
  lw::ChannelPolicing skipped = Channel(1, 40, 1, {0, 0, 7, 0, 0});
  // blockFollows puts a 4096-byte block after this channel record, which the reader must step over
  // to find channel 41.
  skipped.blockFollows = true;
  lw::ChannelPolicingRecord r = Record(0, {skipped, Channel(1, 41, 2, {0, 0, 8, 0, 0}),
                                           Channel(1, 42, 3, {0, 0, 9, 0, 0}),  // no such direction
                                           Channel(1, 43, 1, {0, 0, 10, 0, 0})});
  // A sub-record of another kind ends the record.
  lw::ByteWriter other;
  other.Fill(8);
  // The sub-record of the other kind ends the record, so the 64-byte one after it is never read as
  // a channel, even though the header announces 5.
  r.trailer.Append(lw::SubRecord(0, 120, other)).Append(lw::SubRecord(0, 110, lw::ByteWriter().Fill(64)));
  r.announced = 5;
  file.records = {r, r};
  const Measurement& m = ImportOne(true);
  EXPECT_EQ(Vcis(m), (std::vector<std::int32_t>{40, 41, 43}));
  EXPECT_EQ(m.Values(2, kTotalCells, 1, 1, 1), 7);
  EXPECT_EQ(m.Values(1, kTotalCells, 2, 1, 1), 8) << "after the 4096-byte block";
  EXPECT_EQ(m.Values(2, kTotalCells, 3, 1, 1), 10);

  // The header's count ends the record; a record cut short loses only the
  // channel record it cuts.
  lw::ChannelPolicingRecord counted = Vcis(0, {50, 51, 52});
  // The header count of 2 stops the read after VCI 51, so VCI 52 gets no row.
  counted.announced = 2;
  lw::ChannelPolicingRecord cut = Vcis(1, {50, 51});
  // The trailer announces a channel record larger than the bytes that follow; only that channel
  // record is lost, and VCIs 50 and 51 before it are kept.
  cut.trailer.I32(18).I16(0).I16(110).Fill(30);  // a channel record of 30 bytes
  file.records = {cut, counted};
  const Measurement& shortened = ImportOne(true);
  EXPECT_EQ(Vcis(shortened), (std::vector<std::int32_t>{50, 51}));
  EXPECT_EQ(shortened.Values(2, kTotalCells, 2, 1, 1), 100) << "the whole channel records before the cut";
  // VCI 51 reads 100 in both records, so sample 2 is 100 − 100 = 0.
  EXPECT_EQ(shortened.Values(2, kTotalCells, 2, 1, 2), 0);

  // A record without a header keeps its own time.
  lw::ChannelPolicingRecord headless = Vcis(2, {50});
  headless.withHeader = false;
  file.records = {headless, headless};
  const Measurement& bare = ImportOne(true);
  // With no header the sample time comes from the record's own seconds, kStart + 60 × 2.
  EXPECT_EQ(bare.SampleTimes[1].Seconds, kStart + 120);
  EXPECT_EQ(bare.Values(2, kTotalCells, 1, 1, 1), 100);
}

TEST_F(PolicingTest, AProfileNamesAChannel) {
  settings::ChannelProfile profile;
  profile.EntryCount = 2;
  // Each entry, as this test uses it, holds VPI 5 with a VCI, a display name and two zeros; the
  // second entry's name is empty.
  profile.Entries = {{1, 5, 32, "Head office", 0, 0}, {1, 5, 33, "", 0, 0}};
  gProfiles.ChannelProfiles = {profile};
  // VPI 4101 is VPI 5 in its lower 12 bits.
  const lw::ChannelPolicingRecord r = Record(0, {Channel(4101, 32, 1), Channel(5, 33, 1), Channel(5, 34, 1)});
  file.records = {r, r};
  // Profile index 0 selects the profile just stored in gProfiles.ChannelProfiles.
  const Measurement& m = ImportOne(true, 0);
  ASSERT_EQ(m.StreamCount, 3);
  EXPECT_EQ(m.Streams[0].Label, "Head office") << "the display name alone";
  EXPECT_EQ(m.Streams[1].Label, "5.33") << "an empty display name";
  EXPECT_EQ(m.Streams[2].Label, "5.34");
}

TEST_F(PolicingTest, ChannelPolicingFailures) {
  struct Case {
    const char* title;
    bool config;
    std::int32_t limit;
    std::vector<lw::ChannelPolicingRecord> records;
  } const cases[] = {
      {"no configuration object", false, 1024, {Vcis(0, {32}), Vcis(1, {32})}},
      {"a channel limit of 0", true, 0, {Vcis(0, {32}), Vcis(1, {32})}},
      {"no channel in the last record", true, 1024, {Vcis(0, {32}), Vcis(1, {})}},
      {"only a channel of no direction", true, 1024, {Vcis(0, {32}), Record(1, {Channel(1, 32, 0)})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // withChannelConfig stays set between cases, so each case sets it again.
    file.withChannelConfig = c.config;
    gMaxChannels = c.limit;
    file.records = c.records;
    EXPECT_EQ(ImportOnly(true), nullptr);
    // Every case adds no measurement at all, not even a partly filled one.
    EXPECT_EQ(gMeasurementAdded, 0);
  }
}

// With both sections present, the ATM measurement comes first with its single row, then the
// channel one with a row for each of the last record's two channels.
TEST_F(PolicingTest, BothBlocksOfOneLogfile) {
  file.samples = {Sample(0, {1, 1, 2, 0}), Sample(10, {1, 1, 2, 0})};
  file.records = {Vcis(0, {32, 33}), Vcis(1, {32, 33})};
  const std::vector<Measurement> all = ImportAll();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].StreamCount, 1);
  EXPECT_EQ(all[1].StreamCount, 2);
}

}  // namespace
