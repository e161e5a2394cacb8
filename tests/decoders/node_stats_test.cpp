// The node statistics measurement, imported as the report imports it:
// stations by address and side, their labels, counters of stations that
// come and go, Token Ring and FDDI tables, the node limit, and tables that
// lie.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "decoders/traffic/node_stats.h"
#include "decoders/traffic/prefilter.h"
#include "logwriter/node_stats.h"
#include "settings/settings_globals.h"
#include "entity_import.h"
#include "support/scripted_chooser.h"

namespace {

namespace lw = logwriter;
using core::Measurement;

// Base time; record n is written at kStart + 10 * n, so samples are 10 s apart.
constexpr std::int32_t kStart = 1'700'000'000;

using Address = std::array<std::uint8_t, 6>;

// A station with source bytes and frames; the other counters follow them.
lw::NodeStation Station(Address address, std::uint8_t side, std::uint64_t bytes, std::uint32_t frames) {
  lw::NodeStation s;
  s.address = address;
  s.side = side;
  s.counters64 = {bytes, 0, bytes / 2, 0, bytes / 4, 0};
  s.counters32[0] = frames;
  s.counters32[2] = frames / 2;
  s.counters32[4] = frames / 10;  // errors
  s.counters32[6] = frames / 5;   // broadcasts
  s.counters32[8] = frames / 4;   // multicasts
  return s;
}

// Records carry only a time and stations; entry counts and other fields are left to the writer
// unless a test sets them.
lw::NodeStatsRecord Table(std::int32_t n, std::vector<lw::NodeStation> entries) {
  lw::NodeStatsRecord r;
  r.seconds = kStart + 10 * n;
  r.entries = std::move(entries);
  return r;
}

constexpr Address kA = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
constexpr Address kB = {0x02, 0x00, 0x00, 0x00, 0x00, 0x07};
constexpr Address kZero = {};

class NodeStatsTest : public testing_support::EntityImportTest {
 protected:
  lw::NodeStatsLogfile file;

  // Returns nullptr when no measurement is added; ImportOne fails the test instead.
  const Measurement* ImportNodes() { return ImportBuilt(lw::BuildNodeStatsLogfile(file), "nodes.dat"); }
  const Measurement& ImportOne() { return Expect(ImportNodes()); }
};

TEST_F(NodeStatsTest, StationsCountersAndRates) {
  file.records = {Table(0, {Station(kA, 2, 10'000, 100), Station(kB, 2, 500, 5)}),
                  Table(1, {Station(kA, 2, 30'000, 300)})};
  const Measurement& m = ImportOne();
  EXPECT_EQ(m.Category, 2);
  EXPECT_EQ(m.NameId, 5202);
  EXPECT_EQ(m.ValueSize, 4);
  ASSERT_EQ(m.StreamCount, 2);
  EXPECT_EQ(Labels(m), (std::vector<QString>{"00-11-22-33-44-55 (Node)", "02-00-00-00-00-07 (Node)"}));
  // Address bytes packed little-endian: bytes 0-1 give 0x1100, bytes 2-5 give 0x55443322; the
  // third key is the side.
  EXPECT_EQ(m.Streams[0].Keys, (std::array<std::int32_t, 8>{0x1100, 0x55443322, 2, 0, 0, 0, 0, 0}));
  ASSERT_EQ(m.GroupCount, 2);
  EXPECT_EQ(m.Groups[0].Units, (std::vector<std::int16_t>{5, 6, 7, 10, 8, 8, 8}));
  EXPECT_EQ(m.Groups[1].Units, (std::vector<std::int16_t>{1, 1, 2, 2, 0, 2, 2, 2}));
  EXPECT_EQ(m.Groups[1].GlossaryIds[1], 9205);
  EXPECT_EQ(m.MaxStatCount, 8);

  auto v = [&](std::int32_t row, std::int32_t stat, std::int32_t group, std::int32_t n) {
    return m.SingleValues(1, stat, row, group, n);
  };
  EXPECT_EQ(v(1, 1, 2, 1), 10'000) << "sample 1 keeps the counters";
  EXPECT_EQ(v(1, 2, 1, 1), 0) << "no bit rate without an interval";
  // 30000 - 10000 source bytes over 10 s give a bit rate of 16000, 20 frames/s and a frame length
  // of 20000 / 200 = 100.
  EXPECT_EQ(v(1, 1, 2, 2), 20'000);
  EXPECT_EQ(v(1, 2, 2, 2), 10'000) << "dest bytes";
  EXPECT_EQ(v(1, 3, 2, 2), 200);
  EXPECT_EQ(v(1, 6, 2, 2), 20) << "errors";
  EXPECT_EQ(v(1, 2, 1, 2), 16'000) << "bit rate";
  EXPECT_EQ(v(1, 3, 1, 2), 20) << "frame rate";
  // Utilization is measured against the logfile's LineRate1.
  EXPECT_FLOAT_EQ(v(1, 1, 1, 2), static_cast<float>(16'000.0 / static_cast<double>(gLogFiles[0].LineRate1) * 100));
  EXPECT_EQ(v(1, 4, 1, 2), 100) << "frame length";
  // Errors, broadcasts and multicasts as fractions of the 200 frames: 20, 40 and 50 give 0.1, 0.2
  // and 0.25.
  EXPECT_FLOAT_EQ(v(1, 5, 1, 2), 0.1f) << "errors as a fraction";
  EXPECT_FLOAT_EQ(v(1, 6, 1, 2), 0.2f);
  EXPECT_FLOAT_EQ(v(1, 7, 1, 2), 0.25f);
  EXPECT_EQ(v(2, 1, 2, 2), 0) << "absent from the table";
  // kA: 10000 + 5000 then 20000 + 10000; kB: 500 + 250 in its only sample.
  EXPECT_EQ(m.StreamTotals, (std::vector<double>{45'000, 750}));
}

TEST_F(NodeStatsTest, SidesByVersion) {
  file.records = {Table(0, {Station(kA, 1, 100, 1), Station(kA, 2, 200, 2), Station(kA, 3, 300, 3)}),
                  Table(1, {Station(kA, 1, 400, 4)})};
  // From version 103, sides 1, 2 and 3 are separate rows labelled Hub, Node and Node-Hub.
  file.config.SoftwareVersion = 103;
  const Measurement& sided = ImportOne();
  EXPECT_EQ(Labels(sided), (std::vector<QString>{"00-11-22-33-44-55 (Hub)", "00-11-22-33-44-55 (Node)",
                                                 "00-11-22-33-44-55 (Node-Hub)"}));
  // The Hub row goes from 100 to 400 bytes.
  EXPECT_EQ(sided.SingleValues(1, 1, 1, 2, 2), 300);

  // Before version 103 the address alone is the station, and a station seen
  // on both sides is labelled so; every entry of the address is credited to it.
  file.config.SoftwareVersion = 102;
  const Measurement& one = ImportOne();
  ASSERT_EQ(one.StreamCount, 1);
  EXPECT_EQ(one.Streams[0].Label, "00-11-22-33-44-55 (Node-Hub)");
  EXPECT_EQ(one.Streams[0].Keys[2], 3);
  EXPECT_EQ(one.SingleValues(1, 1, 1, 2, 1), 300) << "the last entry of the sample stays";
  EXPECT_EQ(one.SingleValues(1, 1, 1, 2, 2), 100) << "differenced against the last entry";
}

TEST_F(NodeStatsTest, StationsThatComeAndGo) {
  lw::NodeStation lower = Station(kA, 2, 50, 1);
  file.records = {
      Table(0, {Station(kA, 2, 1000, 10)}),
      Table(1, {Station(kB, 2, 700, 7)}),                           // kB first seen: raw
      Table(2, {Station(kA, 2, 1600, 16), Station(kB, 2, 900, 9)}),  // kA back: since sample 1
      Table(3, {lower}),                                             // kA fell: raw
  };
  const Measurement& m = ImportOne();
  auto bytes = [&](std::int32_t row, std::int32_t n) { return m.SingleValues(1, 1, row, 2, n); };
  // kA is absent from sample 2 and keeps 0.
  EXPECT_EQ(bytes(1, 2), 0);
  EXPECT_EQ(bytes(2, 2), 700);
  EXPECT_EQ(bytes(1, 3), 600);
  EXPECT_EQ(bytes(2, 3), 200);
  EXPECT_EQ(bytes(1, 4), 50);
}

// Media 15 and 13 add a third group named 5114 or 5112. Its statistics come from counters the
// plain Ethernet groups leave out.
TEST_F(NodeStatsTest, TokenRingAndFddiTables) {
  struct Case {
    std::uint8_t media;
    std::int32_t groupName;
  } const cases[] = {{15, 5114}, {13, 5112}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.media));
    lw::NodeStation broadcast = Station({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 100, 1);
    lw::NodeStation monitor = Station({0x03, 0x00, 0x00, 0x00, 0x00, 0x80}, 1, 100, 1);
    lw::NodeStation zero = Station(kZero, 0, 100, 1);
    for (auto* s : {&broadcast, &monitor, &zero}) s->media = c.media;
    // Slot 14 shows up as statistic 3 of group 3 in sample 1.
    broadcast.counters32[14] = 9;
    file.records = {Table(0, {broadcast, monitor, zero}), Table(1, {broadcast, monitor, zero})};
    const Measurement& m = ImportOne();
    EXPECT_EQ(Labels(m), (std::vector<QString>{"All Stns Broadcast", "Active Monitor (Hub)", "000000000000"}));
    ASSERT_EQ(m.GroupCount, 3);
    EXPECT_EQ(m.Groups[2].GroupId, 3);
    EXPECT_EQ(m.Groups[2].NameId, c.groupName);
    EXPECT_EQ(m.Groups[2].Units, (std::vector<std::int16_t>{1, 8, 2, 2, 0, 2, 2, 2, 2}));
    // 100 / 4 from the station's quarter-size byte counter.
    EXPECT_EQ(m.SingleValues(1, 1, 1, 3, 1), 25) << "station-management bytes";
    EXPECT_EQ(m.SingleValues(1, 3, 1, 3, 1), 9);
  }
}

TEST_F(NodeStatsTest, NodeLabels) {
  struct Case {
    std::int32_t high, low, side;
    std::int16_t reversed;
    const char* label;
  } const cases[] = {
      {0x1100, 0x55443322, 0, 0, "00-11-22-33-44-55"},
      {0, 0, 0, 0, "Short Frames"},
      {0xFFFF, -1, 2, 0, "Broadcast (Node)"},
      {0xFFFF, -1, 3, -1, "All Stns Broadcast (Node-Hub)"},
      {0x0003, -1, 0, -1, "All Stns Broadcast"},
      {0x0003, 0x00080000, 0, -1, "C00000001000"},
      {0x0003, 0x04000000, 1, -1, "C00000000020 (Hub)"},
      {0x0003, 0x00040000, 0, -1, "LAN Manager"},
      {0x1100, 0x55443322, 4, 1, ""},
  };
  // Side 4 yields an empty label.
  for (const auto& c : cases) EXPECT_EQ(decoders::FormatNodeLabel(c.high, c.low, c.side, c.reversed), c.label) << c.label;
}

TEST_F(NodeStatsTest, OnlyTheSlotsReadAreStations) {
  // A table that promises three entries and ends after one, and an entry of
  // another kind: the slots never filled are no all-zero station.
  lw::NodeStatsRecord cut = Table(0, {Station(kA, 2, 100, 1)});
  // The table promises three entries but holds one, followed by a trailer.
  cut.entryCount = 3;
  cut.withTrailer = true;
  lw::NodeStation empty;
  // An entry of kind 1 is passed over, not read as a station.
  empty.kind = 1;
  lw::NodeStatsRecord partial = Table(1, {empty, Station(kB, 2, 50, 1)});
  file.records = {cut, partial};
  const Measurement& m = ImportOne();
  EXPECT_EQ(Labels(m), (std::vector<QString>{"00-11-22-33-44-55 (Node)", "02-00-00-00-00-07 (Node)"}));

  // Kind 2 entries keep the slot's media type: a whole entry outside the
  // table (subtype 110) sets slot 1, the partial entry after it keeps it.
  lw::NodeStation fddi = Station(kB, 2, 1, 1);
  fddi.media = 15;
  lw::NodeStation part = Station(kA, 2, 10, 1);
  part.kind = 2;
  part.media = 6;
  lw::NodeStatsRecord r = Table(0, {part});
  // An entry of subtype 110 outside the table, in format 3, sets the media of slot 1 to 15, which
  // the following kind 2 entry keeps.
  r.outside = {{110, fddi}};
  r.format = 3;
  file.records = {r, r};
  const Measurement& fd = ImportOne();
  EXPECT_EQ(fd.GroupCount, 3);
  EXPECT_EQ(Labels(fd), (std::vector<QString>{"008844CC22AA (Node)"})) << "bit-reversed by the slot's media";
}

TEST_F(NodeStatsTest, TheNodeLimit) {
  file.records = {Table(0, {Station(kA, 2, 1, 1), Station(kB, 2, 1, 1)}),
                  Table(1, {Station(kZero, 2, 1, 1), Station(kA, 2, 1, 1)})};
  // Two stations against a limit of 2: no dialog.
  gMaxNodes = 2;
  const Measurement* m = ImportNodes();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->StreamCount, 2) << "exactly the limit asks nothing";

  // A limit of 1 with the chooser installed but the prompt left off: the first station seen is
  // kept and the chooser is not asked.
  gMaxNodes = 1;
  testing_support::ScriptedChooser chooser;
  decoders::ScopedStartRecordChooser installed(chooser);
  m = ImportNodes();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Streams[0].Keys[1], 0x55443322) << "prompt off: the first station";
  // Prompt on with choice 2: rows start at record 2, whose first station is kZero, yet both
  // records remain samples.
  gMaxPrompt = 0;
  chooser.choice = 2;
  m = ImportNodes();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(chooser.seen.size(), 1u);
  EXPECT_EQ(chooser.seen[0].Text2, "Nodes");
  EXPECT_EQ(chooser.seen[0].Times[1].Seconds, kStart + 10);
  ASSERT_EQ(m->StreamCount, 1);
  EXPECT_EQ(m->Streams[0].Keys[1], 0) << "the first station from record 2";
  EXPECT_EQ(m->SampleCount, 2);
}

TEST_F(NodeStatsTest, SectionsThatCannotBeDecoded) {
  struct Case {
    const char* title;
    std::function<void(lw::NodeStatsLogfile&)> spoil;
  } const cases[] = {
      {"no configuration object", [](auto& f) { f.withConfigObject = false; }},
      {"a configuration list count of 0", [](auto& f) { f.configListCount = 0; }},
      {"an entry count the record cannot hold", [](auto& f) { f.records[0].entryCount = 1000; }},
      {"a table cut off by the record's end", [](auto& f) { f.records[0].entryCount = 2; }},
      {"a negative entry count", [](auto& f) { f.records[0].entryCount = -2; }},
      {"no station at all", [](auto& f) { f.records[0].entries.clear(); }},
      {"a record past the block", [](auto& f) { f.recordCount = 3; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    file = lw::NodeStatsLogfile{};
    // Each case spoils a fresh file; record 1 is empty on purpose, so a second sample never comes
    // from stations.
    file.records = {Table(0, {Station(kA, 2, 1, 1)}), Table(1, {})};
    c.spoil(file);
    EXPECT_EQ(ImportNodes(), nullptr);
  }
  file = lw::NodeStatsLogfile{};
  file.records = {Table(0, {Station(kA, 2, 1, 1)}), Table(1, {})};
  // With a node limit of 0, nothing is added.
  gMaxNodes = 0;
  EXPECT_EQ(ImportNodes(), nullptr);
}

}  // namespace
