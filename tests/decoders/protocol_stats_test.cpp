// The protocol statistics measurement, imported as the report imports it:
// protocol and channel modes, the entry kinds and their directions, counter
// differences between tables that change, label stacks, channel profiles,
// the table limit with the pre-filter, and tables that lie.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "decoders/traffic/prefilter.h"
#include "logwriter/protocol_stats.h"
#include "settings/profiles.h"
#include "settings/settings_globals.h"
#include "entity_import.h"
#include "support/scripted_chooser.h"
#include "support/temp_dir.h"

namespace {

namespace lw = logwriter;
using core::Measurement;
using testing_support::ScriptedChooser;

// Table n is timed kStart + 10 * n, so consecutive tables are ten seconds apart; that interval is
// the divisor in every rate checked below.
constexpr std::int32_t kStart = 1'700'000'000;

// An entry whose first direction block counts bytes, frames and errors
// (counters 0, 2, 3) and whose second block counts ten times as much.
lw::ProtEntry Entry(std::int16_t type, std::int16_t key, std::uint64_t bytes, std::uint64_t frames = 0,
                    std::uint64_t errors = 0) {
  lw::ProtEntry e;
  e.type = type;
  e.key = key;
  // Both direction blocks are filled, and the second holds ten times the first, so a value shows
  // which file block a cube direction came from (bytes 1000 read 1000 in block one, 10000 in block
  // two); counters not named keep their default.
  for (std::size_t d = 0; d < 2; ++d) {
    const std::uint64_t scale = d == 0 ? 1 : 10;
    e.counters[d][0] = bytes * scale;
    e.counters[d][2] = frames * scale;
    e.counters[d][3] = errors * scale;
  }
  return e;
}

// The kind chooses the entry kind of the whole table, which the tests below tie to the groups
// built and their direction counts.
lw::ProtStatsRecord Table(std::int32_t n, std::uint8_t kind, std::vector<lw::ProtEntry> entries) {
  lw::ProtStatsRecord r;
  r.seconds = kStart + 10 * n;
  r.kind = kind;
  r.entries = std::move(entries);
  return r;
}

// Labels in their built-in forms: no PROTOCOL.INI in either folder.
class ProtocolStatsTest : public testing_support::EntityImportTest {
 protected:
  // The program folder global is set for the fixture's lifetime and cleared in the destructor, so
  // later tests do not inherit this temporary folder.
  ProtocolStatsTest() { gProgramDir = program_.path().string(); }
  ~ProtocolStatsTest() override { gProgramDir.clear(); }

  testing_support::TempDir user_;
  testing_support::TempDir program_;
  // Members initialise in declaration order, so user_ exists before its path is put into the
  // environment; ScopedEnv holds that value only while the fixture lives.
  testing_support::ScopedEnv dataDir_{"LUMIVAR_DATA_DIR", user_.path().string()};
  lw::ProtStatsLogfile file;
  // Copied into the logfile entry before each import; -1 by default, and the channel profile test
  // sets 0 to pick the first profile.
  std::int16_t channelProfile = -1;

  // The logfile bytes are built from file as it stands at the call, so a test may change file and
  // import again; nullptr means no measurement was made, which the failure cases check.
  const Measurement* ImportProtocols() {
    return ImportBuilt(lw::BuildProtStatsLogfile(file), "protocols.dat",
                       [&](core::LogFileEntry& e) { e.ChannelProfile = channelProfile; });
  }
  const Measurement& ImportOne() { return Expect(ImportProtocols()); }
};

TEST_F(ProtocolStatsTest, ProtocolsMeasurementFromTheLastTable) {
  file.mode = 2;  // IP
  file.records = {Table(0, 1, {Entry(16, 6, 1000, 10, 1), Entry(16, 17, 500, 5)}),
                  Table(1, 1, {Entry(16, 6, 3000, 30, 2), Entry(16, 17, 600, 6), Entry(16, 1, 64, 1)})};
  const Measurement& m = ImportOne();
  EXPECT_EQ(m.Category, 1);
  EXPECT_EQ(m.SubKind, 2);
  EXPECT_EQ(m.NameId, 5201);
  EXPECT_EQ(m.ValueSize, 4);
  // One sample per table.
  EXPECT_EQ(m.SampleCount, 2);
  // Rows are the last table's entries, so 16/1, missing from the first table, still gets row 3.
  ASSERT_EQ(m.StreamCount, 3);
  EXPECT_EQ(Labels(m), (std::vector<QString>{"IP Type 6", "IP Type 17", "IP Type 1"}));
  EXPECT_EQ(m.Streams[0].Keys, (std::array<std::int32_t, 8>{16, 6, 0, 0, 0, 0, 0, 0}));

  ASSERT_EQ(m.GroupCount, 3);
  const std::int32_t ids[] = {9101, 9102, 9103};
  const std::int16_t statCounts[] = {5, 3, 10};
  for (std::size_t g = 0; g < 3; ++g) {
    // Group ids count from 1, while Groups is indexed from 0.
    EXPECT_EQ(m.Groups[g].GroupId, static_cast<std::int16_t>(g + 1));
    EXPECT_EQ(m.Groups[g].NameId, ids[g]);
    EXPECT_EQ(m.Groups[g].StatCount, statCounts[g]);
    EXPECT_EQ(m.Groups[g].DirectionCount, 1) << "kind 1 has one direction";
  }
  EXPECT_EQ(m.Groups[0].Units, (std::vector<std::int16_t>{5, 6, 7, 10, 8}));
  EXPECT_EQ(m.Groups[1].StatNameIds, (std::vector<std::int32_t>{9202, 9207, 9216}));
  EXPECT_EQ(m.Groups[2].StatNameIds[9], 16309);
  EXPECT_EQ(m.Groups[2].GlossaryIds[9], 16300);

  // SingleValues takes (direction, stat, row, group, sample); v fixes direction 1 and reorders the
  // rest to (row, stat, group, sample).
  auto v = [&](std::int32_t row, std::int32_t stat, std::int32_t group, std::int32_t n) {
    return m.SingleValues(1, stat, row, group, n);
  };
  // Sample 1 keeps the running counters, without rates.
  EXPECT_EQ(v(1, 1, 2, 1), 1000);
  EXPECT_EQ(v(1, 2, 2, 1), 10);
  EXPECT_EQ(v(1, 2, 1, 1), 0) << "no bit rate without an interval";
  // 1000 bytes over 10 frames gives a mean frame length of 100.
  EXPECT_EQ(v(1, 4, 1, 1), 100) << "frame length";
  // 1 error over 10 frames.
  EXPECT_FLOAT_EQ(v(1, 5, 1, 1), 0.1f) << "errors as a ratio";
  // Sample 2: differences over 10 seconds.
  EXPECT_EQ(v(1, 1, 2, 2), 2000);
  EXPECT_EQ(v(1, 2, 2, 2), 20);
  // Errors 2 - 1 = 1.
  EXPECT_EQ(v(1, 3, 2, 2), 1);
  // 2000 bytes * 8 bits / 10 seconds = 1600.
  EXPECT_EQ(v(1, 2, 1, 2), 1600) << "bit rate";
  // 20 frames / 10 seconds = 2.
  EXPECT_EQ(v(1, 3, 1, 2), 2) << "frame rate";
  // Utilisation is the bit rate over the logfile's LineRate1, in percent.
  EXPECT_FLOAT_EQ(v(1, 1, 1, 2), static_cast<float>(1600.0 / static_cast<double>(gLogFiles[0].LineRate1) * 100));
  EXPECT_EQ(v(3, 1, 2, 2), 64) << "an entry new in the table is stored as read";
  EXPECT_EQ(v(1, 1, 3, 2), 0) << "kind 1 carries no frame lengths";
  // Each total matches the sum of its row's byte values over the samples: 1000 + 2000, 500 + 100,
  // and 64.
  EXPECT_EQ(m.StreamTotals, (std::vector<double>{3000, 600, 64}));
  // Sample 2 carries the second table's time, zero nanoseconds and 10 seconds since the first
  // sample.
  EXPECT_EQ(m.SampleTimes[2], (core::SampleTime{kStart + 10, 0, 10}));
}

TEST_F(ProtocolStatsTest, TwoDirectionBlocksByInterfaceType) {
  struct Case {
    std::int16_t interfaceType;
    double direction1Bytes;
  } const cases[] = {{10, 1000}, {11, 1000}, {12, 10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interfaceType);
    file.config.Basic->InterfaceType = c.interfaceType;
    // Both tables are equal, and sample 1 holds the running counters as read, so the check does
    // not depend on differencing.
    file.records = {Table(0, 2, {Entry(16, 6, 1000, 10)}), Table(1, 2, {Entry(16, 6, 1000, 10)})};
    const Measurement& m = ImportOne();
    ASSERT_EQ(m.Groups[0].DirectionCount, 2);
    EXPECT_EQ(m.SingleValues(1, 1, 1, 2, 1), c.direction1Bytes);
    EXPECT_EQ(m.SingleValues(2, 1, 1, 2, 1), c.direction1Bytes == 1000 ? 10000 : 1000);
  }
  // One direction in the logfile: one direction in the groups.
  file.config.Basic->InterfaceType = 11;
  // With only one direction in the logfile, the second group also drops to one direction.
  file.config.LanMode = 4;
  EXPECT_EQ(ImportOne().Groups[1].DirectionCount, 1);
}

TEST_F(ProtocolStatsTest, TablesThatShrinkAndGrow) {
  lw::ProtEntry fallen = Entry(16, 6, 200, 2);
  file.records = {
      Table(0, 1, {Entry(16, 6, 1000, 10), Entry(16, 17, 100, 1)}),
      Table(1, 1, {Entry(16, 17, 300, 3)}),                                              // 6 missing
      Table(2, 1, {Entry(16, 6, 1500, 15), Entry(16, 17, 400, 4), Entry(16, 99, 5, 1)}),  // 6 back, 99 new
      Table(3, 1, {fallen, Entry(16, 17, 400, 4)}),                                       // 6 was reset
  };
  const Measurement& m = ImportOne();
  // 16/99 appears only in the third table, so it gets no row.
  ASSERT_EQ(m.StreamCount, 2) << "the rows are the last table's";
  auto bytes = [&](std::int32_t row, std::int32_t n) { return m.SingleValues(1, 1, row, 2, n); };
  EXPECT_EQ(bytes(1, 2), 0) << "a missing entry keeps 0";
  // The table before had no 16/6, so there is nothing to difference against and 1500 is kept.
  EXPECT_EQ(bytes(1, 3), 1500) << "a returning entry is stored as read";
  // 200 is below the 1500 before it, so it is stored as read rather than as a negative difference.
  EXPECT_EQ(bytes(1, 4), 200) << "a counter that fell was reset";
  // Row 2 is 16/17: 300 - 100 = 200.
  EXPECT_EQ(bytes(2, 2), 200);
  // 400 - 400 = 0 in sample 4.
  EXPECT_EQ(bytes(2, 4), 0);
}

TEST_F(ProtocolStatsTest, KindSixFrameLengthsAndAtmErrors) {
  // Mode 11, ATM channels of kind 6; byte 5 of the first entry names the
  // error counter (0 or 1 HEC, 2 CRC).
  struct Case {
    std::uint8_t errorKind;
    std::int16_t hecUnit;
    std::int16_t crcUnit;
  } const cases[] = {{0, 2, 0}, {1, 2, 0}, {2, 0, 2}, {3, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.errorKind));
    file.mode = 11;
    // Type 4096 + 3 with key 33 is labelled "VpiVci 3.33": the type above 4096 gives the 3 and the
    // key gives the 33.
    lw::ProtEntry e = Entry(4096 + 3, 33, 5300, 100);
    e.atmErrorKind = c.errorKind;
    for (std::size_t d = 0; d < 2; ++d) {
      // Slot k of direction d holds 10 * (d + 1) + k, so direction 1 reads 10 to 19 and direction
      // 2 reads 20 to 29, and each value names its block and slot.
      for (std::size_t k = 0; k < 10; ++k) e.channel[d][k] = 10 * (d + 1) + k;
    }
    file.records = {Table(0, 6, {e}), Table(1, 6, {e})};
    const Measurement& m = ImportOne();
    EXPECT_EQ(m.Category, 3);
    EXPECT_EQ(m.SubKind, 3);
    ASSERT_EQ(m.GroupCount, 3);
    EXPECT_EQ(m.Streams[0].Label, "VpiVci 3.33");
    const auto& atm = m.Groups[2];
    // The ATM group is third in Groups but has id 4, so ids are not positions.
    EXPECT_EQ(atm.GroupId, 4);
    EXPECT_EQ(atm.NameId, 9106);
    EXPECT_EQ(atm.Units, (std::vector<std::int16_t>{c.hecUnit, 2, c.crcUnit, 2, 2, 2}));
    // Fast Ethernet: file direction 1 is cube direction 1.
    auto atmCell = [&](std::int32_t d, std::int32_t s) { return m.SingleValues(d, s, 1, 3, 1); };
    // 14 is slot 4 of direction 1, and it appears only in the column the error kind names.
    EXPECT_EQ(atmCell(1, 1), c.hecUnit ? 14 : 0);
    EXPECT_EQ(atmCell(1, 3), c.crcUnit ? 14 : 0);
    // Busy reads slot 0 of direction 1.
    EXPECT_EQ(atmCell(1, 4), 10) << "busy";
    // 21 is slot 1 of direction 2.
    EXPECT_EQ(atmCell(2, 2), 21) << "CLP bit set";
    // 23 is slot 3 of direction 2.
    EXPECT_EQ(atmCell(2, 6), 23) << "F5 OAM";
  }
  // Kind 6 frame lengths in the Protocols groups.
  file.mode = 0;
  lw::ProtEntry e = Entry(1, 2, 100, 4);
  e.counters[0][7] = 3;
  e.counters[0][16] = 1;
  file.records = {Table(0, 6, {e}), Table(1, 6, {e})};
  const Measurement& m = ImportOne();
  // In kind 6 the first frame-length statistic reads counter 7.
  EXPECT_EQ(m.SingleValues(1, 1, 1, 3, 1), 3);
  // The tenth reads counter 16.
  EXPECT_EQ(m.SingleValues(1, 10, 1, 3, 1), 1);
}

TEST_F(ProtocolStatsTest, LabelStacksAreEntriesOfTheirOwn) {
  file.mode = 12;
  auto stacked = [](std::int32_t first, std::int32_t second, std::uint64_t bytes) {
    lw::ProtEntry e = Entry(13, 5, bytes, 1);
    // Stack labels are stored shifted left 12 bits, and the label shows them shifted back, as
    // 16/17 and 16/18.
    e.labelStack = {first << 12, second << 12, 0, 0, 0, 0, 0, 0};
    return e;
  };
  file.records = {Table(0, 5, {stacked(16, 17, 100), stacked(16, 18, 1000)}),
                  Table(1, 5, {stacked(16, 18, 1500), stacked(16, 17, 400)})};
  const Measurement& m = ImportOne();
  EXPECT_EQ(m.SubKind, 4);
  ASSERT_EQ(m.GroupCount, 2);
  // The order follows the last table, where 16/18 comes first.
  EXPECT_EQ(Labels(m), (std::vector<QString>{"MPLS Stack 16/18", "MPLS Stack 16/17"}));
  EXPECT_EQ(m.Streams[0].Keys[0], 13);
  // 1500 - 1000: the stack is matched by its labels, although 16/18 was second in the first table.
  EXPECT_EQ(m.SingleValues(1, 1, 1, 2, 2), 500) << "differenced against the same stack";
  // 400 - 100.
  EXPECT_EQ(m.SingleValues(1, 1, 2, 2, 2), 300);
}

TEST_F(ProtocolStatsTest, ChannelProfileLabelsRatesAndFrameRelayRatios) {
  settings::ChannelProfile profile;
  profile.UndefinedAction = 0;
  // The single entry gives key 16 the label "Head office" and the 64 kbit/s rate the utilisation
  // check below divides by.
  profile.Entries = {settings::ChannelEntry{0, 16, 0, "Head office", 64, 0}};
  profile.EntryCount = 1;
  gProfiles.ChannelProfiles = {profile};
  channelProfile = 0;
  file.mode = 10;
  file.config.Basic->InterfaceType = 11;
  lw::ProtEntry head = Entry(0x2000, 16, 8000, 100);
  lw::ProtEntry other = Entry(0x2000, 17, 800, 10);
  // The first table's head entry has DE 25, its second slot 50 and BECN 10.
  head.channel[0] = {25, 50, 10};
  file.records = {Table(0, 4, {head, other}), Table(1, 4, {Entry(0x2000, 16, 16000, 200), other})};
  // The second table's entry is built fresh, so its channel slots are copied in after the records
  // are built: 50, 100 and 20.
  head.channel[0] = {50, 100, 20};
  file.records[1].entries[0].channel = head.channel;
  const Measurement& m = ImportOne();
  EXPECT_EQ(m.SubKind, 1);
  EXPECT_EQ(Labels(m), (std::vector<QString>{"Head office", "DLCI 17"}));
  ASSERT_EQ(m.GroupCount, 3);
  EXPECT_EQ(m.Groups[0].Units, (std::vector<std::int16_t>{5, 0, 6, 0, 8, 5, 0, 7, 0, 10}));
  EXPECT_EQ(m.Groups[2].Units, (std::vector<std::int16_t>{0, 8, 2, 8, 2, 8, 2}));
  auto v = [&](std::int32_t row, std::int32_t stat, std::int32_t group) { return m.SingleValues(1, stat, row, group, 2); };
  // (16000 - 8000) * 8 / 10 s = 6400.
  EXPECT_EQ(v(1, 3, 1), 6400) << "bit rate";
  // 6400 bit/s over 64000 is 10 percent.
  EXPECT_EQ(v(1, 6, 1), 10) << "channel utilisation of 64 kbit/s";
  // DLCI 17 has no profile entry and no rate, and UndefinedAction 0 gives -9999.
  EXPECT_EQ(v(2, 6, 1), -9999) << "no rate, Disable";
  // 50 - 25 DE frames.
  EXPECT_EQ(v(1, 3, 3), 25) << "DE frames";
  // 25 DE frames over 200 - 100 = 100 frames.
  EXPECT_FLOAT_EQ(v(1, 2, 3), 0.25f) << "DE ratio";
  // BECN 20 - 10 = 10 over the same 100 frames.
  EXPECT_FLOAT_EQ(v(1, 6, 3), 0.1f) << "BECN ratio";
}

TEST_F(ProtocolStatsTest, TheLimitWithAndWithoutThePrompt) {
  gMaxProtocols = 1024;
  std::vector<lw::ProtEntry> first, last;
  for (std::int16_t k = 1; k <= 1100; ++k) first.push_back(Entry(16, k, 10));
  // The last table has entirely new keys, so the rows show which table they came from.
  for (std::int16_t k = 1101; k <= 2600; ++k) last.push_back(Entry(16, k, 10));  // 1500 entries
  file.records = {Table(0, 1, first), Table(1, 1, last)};

  // Prompt off: the first 1024 entries of the last table, no question.
  ScriptedChooser chooser;
  decoders::ScopedStartRecordChooser installed(chooser);
  const Measurement* m = ImportProtocols();
  ASSERT_NE(m, nullptr);
  // Over the limit with the prompt off, rows are the last table's first 1024 entries, from key
  // 1101.
  EXPECT_EQ(m->StreamCount, 1024);
  EXPECT_EQ(m->Streams[0].Keys[0], 16);
  EXPECT_EQ(m->Streams[0].Keys[1], 1101);
  EXPECT_TRUE(chooser.seen.empty());

  // Prompt on: asked once; the chosen record's table, cut to the limit.
  gMaxPrompt = 0;
  // Choice 1 selects the first record, so rows are keys 1 to 1024 of the first table.
  chooser.choice = 1;
  m = ImportProtocols();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(chooser.seen.size(), 1u);
  EXPECT_EQ(chooser.seen[0].Text2, "Protocols");
  EXPECT_EQ(chooser.seen[0].TimeCount, 2);
  EXPECT_EQ(m->StreamCount, 1024);
  EXPECT_EQ(m->Streams[0].Keys[1], 1);
  EXPECT_EQ(m->SingleValues(1, 1, 1, 2, 2), 0) << "entry 16/1 is not in the second table";
  // After the chosen import the prefilter state reads Applied 0 and StartRecord 1.
  EXPECT_EQ(gPrefilter.Applied, 0);
  EXPECT_EQ(gPrefilter.StartRecord, 1);
}

TEST_F(ProtocolStatsTest, SectionsThatCannotBeDecoded) {
  struct Case {
    const char* title;
    std::function<void(lw::ProtStatsLogfile&)> spoil;
  } const cases[] = {
      {"no configuration object", [](auto& f) { f.withConfigObject = false; }},
      {"an unknown mode", [](auto& f) { f.mode = 13; }},
      {"a configuration list longer than its section", [](auto& f) { f.configListCount = 100'000; }},
      {"a negative configuration list", [](auto& f) { f.configListCount = -1; }},
      {"an unknown entry kind", [](auto& f) { f.records[1].kind = 7; }},
      {"a table cut off by the record's end", [](auto& f) { f.records[1].entryCount = 3; }},
      {"an entry count the record cannot hold", [](auto& f) { f.records[1].entryCount = 100; }},
      {"a negative entry count", [](auto& f) { f.records[0].entryCount = -1; }},
      {"an empty last table", [](auto& f) { f.records[1].entries.clear(); }},
      {"more records than the block holds", [](auto& f) { f.recordCount = 3; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // File is reset on each pass, so only one spoil applies at a time.
    file = lw::ProtStatsLogfile{};
    file.records = {Table(0, 1, {Entry(16, 6, 10)}), Table(1, 1, {Entry(16, 6, 20), Entry(16, 1, 5)})};
    c.spoil(file);
    EXPECT_EQ(ImportProtocols(), nullptr);
  }
  // The limit of the mode: 0 produces nothing.
  file = lw::ProtStatsLogfile{};
  file.records = {Table(0, 1, {Entry(16, 6, 10)}), Table(1, 1, {Entry(16, 6, 10)})};
  // With a protocol limit of 0, a protocol mode yields no measurement.
  gMaxProtocols = 0;
  EXPECT_EQ(ImportProtocols(), nullptr);
  // Mode 8 still imports under the protocol limit of 0, because channel modes use their own limit.
  file.mode = 8;
  ASSERT_NE(ImportProtocols(), nullptr) << "channel modes obey the channel limit";

  // A record without a table is a sample of its own time without values.
  file.mode = 0;
  gMaxProtocols = 1024;
  lw::ProtStatsRecord other = Table(1, 1, {});
  // This record keeps its own time but has no table, so sample 2 gets no values.
  other.withTable = false;
  file.records = {Table(0, 1, {Entry(16, 6, 10)}), other, Table(2, 1, {Entry(16, 6, 30)})};
  const Measurement& m = ImportOne();
  EXPECT_EQ(m.SampleTimes[2].Seconds, kStart + 10);
  EXPECT_EQ(m.SingleValues(1, 1, 1, 2, 2), 0);
  // After the record without a table there is nothing to difference against, so 30 is stored as
  // read.
  EXPECT_EQ(m.SingleValues(1, 1, 1, 2, 3), 30) << "no previous entry after a record without a table";
}

}  // namespace
