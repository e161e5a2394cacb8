// The LAN vitals measurements ("Vitals" and "Multiport Vitals" of section
// type 35), imported as the report imports them, from logfiles written by
// the test writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "logwriter/lan_vitals.h"
#include "support/import_fixture.h"

namespace {

namespace lw = logwriter;
using core::LogFileEntry;
using core::Measurement;

// Every record's seconds field is kT0 plus an offset, so the sample intervals the import derives
// are just those offsets (60, 30, 10 and so on).
constexpr std::int32_t kT0 = 1'700'000'000;
// 2^32, the smallest value that needs the upper 32-bit word; a counter of 2^32 + 5 reads back
// intact only if both words are placed in the order the reader expects.
constexpr std::uint64_t k2To32 = std::uint64_t{1} << 32;

// Throughput and Counts statistics.
enum { kUtil = 1, kPeakUtil = 2, kBitRate = 3, kPeakBitRate = 4, kFrameRate = 6, kPeakFrameRate = 7,
       // Statistic numbers (1-based) of the Throughput group, as passed to Measurement::Values;
       // statistic 5 has no constant because it is an empty slot that reads 0.
       kFrameLength = 8, kBroadcastPct = 9, kMulticastPct = 10, kLineStatus = 11 };
// Statistic numbers of the Counts group: bytes and frames per direction.
enum { kBytes = 1, kFrames = 2 };
// Group numbers (1-based) for the fourth argument of Values(direction, statistic, row, group,
// sample); Throughput and Counts are always Groups[0] and Groups[1].
constexpr int kThroughput = 1;
constexpr int kCounts = 2;

// Interface block values, set field by field.
struct Iface {
  // Interface block of a record, indexed [table][field] in each of its three arrays.
  lw::LanInterfaceValues v;
  // Sets a counter and returns *this so values chain, as in Iface{}.C(1, 9, 1000).C(1, 10, 10).
  Iface& C(std::size_t table, std::size_t field, std::uint64_t value) {
    v.counters[table][field] = value;
    return *this;
  }
  // Sets an absolute value; the tests use these for logged peaks, e.g. A(1, 1, 5000) becomes a
  // peak bit rate of 5000 * 8 = 40,000.
  Iface& A(std::size_t table, std::size_t field, std::uint32_t value) {
    v.absolute[table][field] = value;
    return *this;
  }
  // Sets a signed gauge in the same way.
  Iface& G(std::size_t table, std::size_t field, std::int32_t value) {
    v.gauges[table][field] = value;
    return *this;
  }
};

using Fields = std::initializer_list<std::pair<std::size_t, std::uint64_t>>;

// A port body: counters (and gauges, absolute values) by field.
lw::LanBodyValues Body(Fields counters, Fields gauges = {}, Fields absolute = {}) {
  // Fields come as (field, value) pairs in any order; each list grows only as far as its highest
  // field.
  lw::LanBodyValues b;
  auto put = [](auto& list, Fields values) {
    for (const auto& [field, value] : values) {
      // Resizing to field + 1 lets sparse fields be given, e.g. {{9, v}} yields ten entries with
      // only index 9 set by the caller.
      if (list.size() <= field) list.resize(field + 1);
      // Converts to the list's own element type, so a negative gauge passed in as uint64_t (the
      // signal levels in the 8-port test) comes back as the same signed value, e.g. -65.
      list[field] = static_cast<std::remove_reference_t<decltype(list[0])>>(value);
    }
  };
  put(b.counters, counters);
  put(b.gauges, gauges);
  put(b.absolute, absolute);
  return b;
}

// A port sub-record with this id, whose body uses the layout LanBodyOf gives for lineType; the
// format field defaults to 8. In these tests WAN port n has id 33 + n, so 34 is WAN port 1.
lw::ByteWriter Port(std::uint16_t id, std::int16_t lineType, const lw::LanBodyValues& values,
                    std::int16_t format = 8) {
  return lw::LanPortSubRecord(id, lw::LanBodyBytes(lw::LanBodyOf(id, lineType), values), format);
}

// A record without sub-records: the interface block sits in the record, laid out for the given
// format (3 or 4 here).
lw::LanVitalsRecord Flat(std::int16_t format, std::int32_t seconds, const Iface& iface, std::int32_t ns = 0) {
  lw::LanVitalsRecord r;
  r.format = format;
  r.seconds = seconds;
  r.nanoseconds = ns;
  r.interface = iface.v;
  return r;
}

lw::LanVitalsRecord WithSubRecords(std::int32_t seconds, std::optional<Iface> iface,
                                   std::vector<lw::ByteWriter> subs, std::int32_t ns = 0) {
  lw::LanVitalsRecord r;
  r.format = 8;
  r.seconds = seconds;
  r.nanoseconds = ns;
  if (iface) r.interface = iface->v;
  r.subRecords = std::move(subs);
  return r;
}

// Group ids in measurement order, so a whole layout is checked in one EXPECT_EQ.
std::vector<std::int16_t> GroupIds(const Measurement& m) {
  std::vector<std::int16_t> ids;
  for (const auto& g : m.Groups) ids.push_back(g.GroupId);
  return ids;
}

// Each test edits `file` and calls ImportLan, which builds the logfile anew, so one setting can
// change between two imports of the same test.
class LanVitalsTest : public testing_support::ImportFixture {
 protected:
  // Kept across imports within a test: a later import inherits every earlier change unless the
  // test resets it.
  lw::LanLogfile file;

  LanVitalsTest() {
    // Ethernet, hub direction only: LineRate1 is twice the logged 10 Mbit/s.
    file.config.Basic->InterfaceType = 10;
    // With LanMode 4 the import doubles this rate: LineRate1 becomes 20,000,000, which the
    // Ethernet utilization checks divide by.
    file.config.Basic->LineRateLN = 10'000'000;
    file.config.LanMode = 4;
    // The vitals line type is set apart from the configuration's InterfaceType; the
    // dropped-direction test sets them to different types.
    file.lineType = 10;
  }

  // A multiport card of an 8-Port T1 (24), 8-Port E1 (25) or of an OC12
  // interface that the port data turns into a 4-Port OC3 one.
  void UseCard(std::int16_t interfaceType, std::int16_t lineType, std::int16_t linkProtocol = 0) {
    // Both line rates are 1,544,000, the divisor of every card utilization checked below, e.g. a
    // peak of 40,000 bit/s gives 40,000 / 1,544,000 * 100 ≈ 2.59 %.
    file.technology = lw::kTechnology17;
    file.config.Basic->InterfaceType = interfaceType;
    file.config.Basic->LinkProtocol = linkProtocol;
    file.config.Basic->LineRateEQ = 1'544'000;
    file.config.Basic->LineRateLN = 1'544'000;
    file.lineType = lineType;
  }

  // Imports the file alone; the logfile's entry as the import left it.
  const LogFileEntry& ImportLan() {
    // Clearing first makes index 0 this import's entry; the counter gives every import of the test
    // a new name (lan1.dat, lan2.dat, ...).
    gLogFiles.clear();
    AddLogfile(lw::BuildLanLogfile(file), "lan" + std::to_string(++written_) + ".dat");
    // EXPECT, not ASSERT, because the function returns a value; on failure the import's messages
    // are printed.
    EXPECT_TRUE(Import(1)) << Messages().join("\n").toStdString();
    // The reference points into gLogFiles, whose next clear ends it, so each test uses a result
    // before importing again.
    return gLogFiles.at(0);
  }

  // Linear search for the first measurement of a category; nullptr when there is none.
  static const Measurement* Find(const LogFileEntry& entry, std::int16_t category) {
    for (const auto& m : entry.Measurements) {
      if (m.Category == category) return &m;
    }
    return nullptr;
  }
  static const Measurement& Vitals(const LogFileEntry& entry) {
    const Measurement* m = Find(entry, core::kCategoryVitals);
    // Throwing, not returning null, makes gtest fail the test on an unexpected layout instead of
    // dereferencing nothing.
    if (!m) throw std::runtime_error("no Vitals measurement");
    return *m;
  }
  static const Measurement& Multiport(const LogFileEntry& entry) {
    const Measurement* m = Find(entry, core::kCategoryMultiportVitals);
    if (!m) throw std::runtime_error("no Multiport Vitals measurement");
    return *m;
  }

 private:
  // gtest builds a new fixture for each test, so file names restart at lan1.dat.
  int written_ = 0;
};

// ---------------------------------------------------------------------------
// The measurements and their groups.

TEST_F(LanVitalsTest, GroupListsFollowTheLineTypeAndLinkProtocol) {
  // One row per line type: the expected group ids, the name ids of the groups after Throughput and
  // Counts, and the direction count of the non-protocol groups.
  struct Case {
    const char* title;
    std::int16_t interfaceType;
    std::int16_t lineType;
    std::int16_t linkProtocol;  // of the vitals configuration
    std::vector<std::int16_t> ids;
    std::vector<std::int32_t> names;  // of the groups after Throughput and Counts
    std::int16_t sides;
  };
  // The six protocol groups 30 to 35 close every layout, and the six names below pair with them in
  // order.
  const std::vector<std::int16_t> protocols = {30, 31, 32, 33, 34, 35};
  const std::vector<std::int32_t> protocolNames = {9113, 9114, 9115, 9116, 9117, 9118};
  // head is taken by value, so each case gets its own list with the protocols appended.
  auto with = [](std::vector<std::int16_t> head, const std::vector<std::int16_t>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  auto named = [](std::vector<std::int32_t> head, const std::vector<std::int32_t>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // E.g. Ethernet expects ids {1, 2, 20, 21, 30..35} and names {9111, 5109, 9113..9118}, so the
  // size check below expects 8 + 2 = 10 groups.
  const Case cases[] = {
      {"Ethernet", 10, 10, 0, with({1, 2, 20, 21}, protocols), named({9111, 5109}, protocolNames), 1},
      {"Fast Ethernet", 11, 11, 0, with({1, 2, 20, 21}, protocols), named({9111, 5109}, protocolNames), 1},
      {"Token Ring", 13, 13, 0, with({1, 2, 22, 23}, protocols), named({9112, 5112}, protocolNames), 1},
      {"FDDI", 15, 15, 0, with({1, 2, 24}, protocols), named({5114}, protocolNames), 1},
      {"no interface or link group", 12, 12, 0, with({1, 2}, protocols), protocolNames, 2},
      {"T1 over WAN", 3, 3, 0, with({1, 2, 10, 25}, protocols), named({5102, 9107}, protocolNames), 2},
      {"T1 over ATM", 3, 3, 200, with({1, 2, 10, 26}, protocols), named({5102, 9106}, protocolNames), 2},
      {"DS3", 1, 1, 0, with({1, 2, 12, 25}, protocols), named({5100, 9107}, protocolNames), 2},
      {"E3", 2, 2, 0, with({1, 2, 13, 25}, protocols), named({5101, 9107}, protocolNames), 2},
      {"E1", 4, 4, 0, with({1, 2, 11, 25}, protocols), named({5103, 9107}, protocolNames), 2},
      {"V-series: link group only", 5, 5, 0, with({1, 2, 25}, protocols), named({9107}, protocolNames), 2},
      {"OC3", 7, 7, 0, with({1, 2, 14, 25}, protocols), named({5106, 9107}, protocolNames), 2},
      {"UTP", 9, 9, 0, with({1, 2, 16, 25}, protocols), named({5108, 9107}, protocolNames), 2},
      {"OC12 without ports", 19, 19, 200, with({1, 2, 17, 26}, protocols), named({5118, 9106}, protocolNames), 2},
      {"STM-1e", 21, 21, 0, with({1, 2, 15, 25}, protocols), named({5120, 9107}, protocolNames), 2},
      {"8-Port T1", 24, 24, 0, with({1, 2, 10, 25}, protocols), named({5123, 9107}, protocolNames), 2},
      {"8-Port E1", 25, 25, 0, with({1, 2, 11, 25}, protocols), named({5124, 9107}, protocolNames), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    file.config.Basic->InterfaceType = c.interfaceType;
    // LanMode is 0 for every row, and the direction counts come only from the row's sides.
    file.config.LanMode = 0;
    file.lineType = c.lineType;
    file.linkProtocol = c.linkProtocol;
    // Two format-4 records with empty blocks: the layout depends on the configuration, not on
    // logged values.
    file.records = {Flat(4, kT0, {}), Flat(4, kT0 + 60, {})};
    const LogFileEntry& entry = ImportLan();
    // Format-4 records carry no port data: no multiport measurement.
    ASSERT_EQ(entry.MeasurementCount(), 1);
    const Measurement& m = Vitals(entry);
    EXPECT_EQ(m.NameId, 5200);
    EXPECT_EQ(m.StreamCount, 1);
    // The interface itself is the one row, blank.
    ASSERT_EQ(m.Streams.size(), 1u);
    EXPECT_EQ(m.Streams[0].Label, QString());
    EXPECT_EQ(m.Streams[0].Keys, (std::array<std::int32_t, 8>{}));
    EXPECT_EQ(GroupIds(m), c.ids);
    // The +2 accounts for Throughput and Counts, whose fixed names are checked separately.
    ASSERT_EQ(m.Groups.size(), c.names.size() + 2);
    EXPECT_EQ(m.Groups[0].NameId, 9101);
    EXPECT_EQ(m.Groups[1].NameId, 9102);
    for (std::size_t g = 0; g < m.Groups.size(); ++g) {
      // Protocol groups (id 30 and up) always have one direction, whatever sides says.
      const bool protocol = m.Groups[g].GroupId >= 30;
      if (g >= 2) {
        EXPECT_EQ(m.Groups[g].NameId, c.names[g - 2]) << "group " << g + 1;
      }
      EXPECT_EQ(m.Groups[g].DirectionCount, protocol ? 1 : c.sides) << "group " << g + 1;
    }
  }
}

TEST_F(LanVitalsTest, StatisticsCarryTheirCatalogueUnitsNamesAndGlossaryEntries) {
  // A T1 logfile with frame relay: the WAN group shows FECN, BECN and DE.
  file.config.Basic->InterfaceType = 3;
  file.config.Basic->LinkProtocol = 400;
  file.lineType = 3;
  file.records = {Flat(4, kT0, {}), Flat(4, kT0 + 60, {})};
  const Measurement& t1 = Vitals(ImportLan());
  // With link protocol 400 the layout is the T1 one, so Groups[2] is group 10, Groups[3] is WAN
  // group 25 and Groups[4..9] are 30..35.
  ASSERT_EQ(GroupIds(t1), (std::vector<std::int16_t>{1, 2, 10, 25, 30, 31, 32, 33, 34, 35}));
  const auto& throughput = t1.Groups[0];
  // A unit and name id of 0 mark an unshown slot: Throughput's statistic 5 here, which reads 0 in
  // the Ethernet rates test.
  EXPECT_EQ(throughput.Units, (std::vector<std::int16_t>{5, 5, 6, 6, 0, 7, 7, 10, 8, 8, 9}));
  EXPECT_EQ(throughput.StatNameIds, (std::vector<std::int32_t>{9200, 9201, 9203, 9204, 0, 9208, 9209, 9212, 9222,
                                                                 9223, 9213}));
  EXPECT_EQ(t1.Groups[1].Units, (std::vector<std::int16_t>{1, 2, 2, 2}));
  EXPECT_EQ(t1.Groups[1].StatNameIds, (std::vector<std::int32_t>{9202, 9207, 9214, 9215}));
  EXPECT_EQ(t1.Groups[2].Units, (std::vector<std::int16_t>{4, 4, 4, 4, 4, 4, 9}));
  EXPECT_EQ(t1.Groups[2].StatNameIds, (std::vector<std::int32_t>{10000, 10001, 10002, 10003, 10004, 10005, 10006}));
  EXPECT_EQ(t1.Groups[3].Units, (std::vector<std::int16_t>{2, 2, 2, 2, 0, 2, 2, 2}));
  // Novell: statistic 10 opens the glossary entry of statistic 9.
  const auto& novell = t1.Groups[5];
  EXPECT_EQ(novell.Units, (std::vector<std::int16_t>{1, 2, 10, 7, 7, 2, 2, 2, 2, 2, 8}));
  EXPECT_EQ(novell.StatNameIds[9], 14109);
  // Statistics 9 and 10 (indices 8 and 9) share glossary entry 14108 although their names differ.
  EXPECT_EQ(novell.GlossaryIds[9], 14108);
  EXPECT_EQ(novell.GlossaryIds[8], 14108);
  // Groups[9] is protocol group 35, whose last statistic name is 14518.
  EXPECT_EQ(t1.Groups[9].StatNameIds.back(), 14518);
  EXPECT_EQ(t1.Groups[9].Units, (std::vector<std::int16_t>{1, 1, 1, 1, 10, 2, 2, 2, 2, 2, 2, 1, 10, 2, 2, 2, 2, 2, 2}));

  // Without frame relay FECN, BECN and DE are hidden; Ethernet shows no line
  // status; ATM's multi-bit HEC statistic shares statistic 6's glossary entry.
  file.config.Basic->LinkProtocol = 0;
  file.linkProtocol = 0;
  // The WAN group's units at indices 5 to 7 turn from 2 to 0 without frame relay; index 4 is an
  // empty slot either way.
  EXPECT_EQ(Vitals(ImportLan()).Groups[3].Units, (std::vector<std::int16_t>{2, 2, 2, 2, 0, 0, 0, 0}));
  // A logfile link protocol of 200 replaces WAN group 25 with group 26 in the same position.
  file.linkProtocol = 200;
  const Measurement& atm = Vitals(ImportLan());
  EXPECT_EQ(atm.Groups[3].GroupId, 26);
  EXPECT_EQ(atm.Groups[3].StatNameIds[6], 12606);
  // Statistic 7 (index 6) borrows statistic 6's glossary entry.
  EXPECT_EQ(atm.Groups[3].GlossaryIds[6], 12605);
  EXPECT_EQ(atm.Groups[3].Units, (std::vector<std::int16_t>{2, 2, 2, 2, 0, 2, 2, 2, 2, 2, 2}));
  // linkProtocol stays 200 here; only the line type changes, and on Ethernet Throughput statistic
  // 11 (line status) gets unit 0.
  file.config.Basic->InterfaceType = 10;
  file.lineType = 10;
  EXPECT_EQ(Vitals(ImportLan()).Groups[0].Units[10], 0);
  // OC3 of a single line shows the statistics of its own data.
  file.config.Basic->InterfaceType = 7;
  file.lineType = 7;
  const Measurement& oc3 = Vitals(ImportLan());
  EXPECT_EQ(oc3.Groups[2].GroupId, 14);
  // Statistics 9 and 10 are hidden for a single OC3 line; the 4-Port OC3 single interface in the
  // next test shows a different set for the same group id.
  EXPECT_EQ(oc3.Groups[2].Units, (std::vector<std::int16_t>{4, 4, 4, 4, 0, 4, 4, 4, 0, 0, 9}));
}

TEST_F(LanVitalsTest, AnOC12LogfileWithPortDataBecomesA4PortOC3OneForThatFileOnly) {
  UseCard(19, 19, 200);
  file.linkProtocol = 0;  // the logfile's: ATM
  // busy differs between records, so port 25's counters 5 and 6 rise 10→25 and 11→26, a difference
  // of 15 in each direction.
  const auto ports = [](std::uint32_t busy) {
    return std::vector<lw::ByteWriter>{
        Port(1, 26, Body({{5, 1}})), Port(17, 26, Body({{0, 9}})), Port(9, 26, Body({{0, 2}})),
        Port(25, 26, Body({{5, busy}, {6, busy + 1}}))};
  };
  // Both records carry a port sub-record; that port data is what turns this OC12 logfile into a
  // 4-Port OC3 one.
  file.records = {WithSubRecords(kT0, Iface{}, ports(10)), WithSubRecords(kT0 + 60, Iface{}, ports(25))};
  AddLogfile(lw::BuildLanLogfile(file), "oc12-ports.dat");
  // The copy keeps the card settings but has format-4 records and no port data, so it must stay an
  // OC12 logfile.
  lw::LanLogfile plain = file;
  plain.records = {Flat(4, kT0, {}), Flat(4, kT0 + 60, {})};
  AddLogfile(lw::BuildLanLogfile(plain), "oc12-plain.dat");
  // Both files go through one import, which checks that the change to 26 does not carry over to
  // the second file.
  ASSERT_TRUE(shell::ImportChosenLogfiles()) << Messages().join("\n").toStdString();
  ASSERT_EQ(gLogFiles.size(), 2u);

  const LogFileEntry& oc3 = gLogFiles[0];
  // The entry's interface type is rewritten to the 4-Port OC3 type by the import.
  EXPECT_EQ(oc3.InterfaceType, 26);
  ASSERT_EQ(oc3.MeasurementCount(), 2);
  EXPECT_EQ(oc3.Measurements[0].Category, core::kCategoryVitals);
  EXPECT_EQ(oc3.Measurements[1].Category, core::kCategoryMultiportVitals);
  const Measurement& single = Vitals(oc3);
  EXPECT_EQ(GroupIds(single), (std::vector<std::int16_t>{1, 2, 14, 26}));
  EXPECT_EQ(single.Groups[2].NameId, 5125);
  // Units of group 14 (named 5125 here) show statistics 1, 4, 5, 6 and 11 only, unlike a single
  // OC3 line.
  EXPECT_EQ(single.Groups[2].Units, (std::vector<std::int16_t>{4, 0, 0, 4, 4, 4, 0, 0, 0, 0, 9}));
  // The ATM port part fills the single interface's busy cells with the port sums.
  EXPECT_EQ(single.Values(2, 2, 1, 4, 2), 15);
  EXPECT_EQ(single.Values(1, 2, 1, 4, 2), 15);

  const Measurement& multi = Multiport(oc3);
  EXPECT_EQ(multi.NameId, 5212);
  ASSERT_EQ(multi.StreamCount, 4);
  ASSERT_EQ(multi.Streams.size(), 4u);
  // Four rows labelled Port 1 to Port 4, with 0-based keys.
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(multi.Streams[static_cast<std::size_t>(r)].Label, QString("Port %1").arg(r + 1));
    EXPECT_EQ(multi.Streams[static_cast<std::size_t>(r)].Keys[0], r);
  }
  // IMA sub-records are never taken on a 4-Port OC3 card.
  EXPECT_EQ(GroupIds(multi), (std::vector<std::int16_t>{1, 2, 14, 80, 82}));
  EXPECT_EQ(multi.Groups[2].NameId, 5106);

  const LogFileEntry& other = gLogFiles[1];
  // The plain file keeps type 19 and the OC12 layout with its ATM group 26 and six protocol
  // groups.
  EXPECT_EQ(other.InterfaceType, 19);
  EXPECT_EQ(GroupIds(Vitals(other)), (std::vector<std::int16_t>{1, 2, 17, 26, 30, 31, 32, 33, 34, 35}));
}

TEST_F(LanVitalsTest, AMultiportMeasurementNeedsPortDataAndAPortCard) {
  struct Case {
    const char* title;
    std::int16_t interfaceType;
    std::int16_t lineType;
    std::vector<lw::LanVitalsRecord> records;
    // std::nullopt means no multiport measurement is expected; a list gives its group ids.
    std::optional<std::vector<std::int16_t>> multiportGroups;
  };
  const std::vector<Case> cases = {
      {"format 4", 24, 24, {Flat(4, kT0, {}), Flat(4, kT0 + 60, {})}, std::nullopt},
      {"sub-record 0 only",
       24,
       24,
       {WithSubRecords(kT0, Iface{}, {}), WithSubRecords(kT0 + 60, Iface{}, {})},
       std::nullopt},
      // Sub-record 33 counts as port data but is no port: no link groups.
      {"sub-record 33 only",
       24,
       24,
       {WithSubRecords(kT0, Iface{}, {Port(33, 24, Body({}))}),
        WithSubRecords(kT0 + 60, Iface{}, {Port(33, 24, Body({}))})},
       std::vector<std::int16_t>{1, 2, 10}},
      {"port data on an E1 card",
       25,
       25,
       {WithSubRecords(kT0, Iface{},
                       {Port(2, 25, Body({})), Port(10, 25, Body({})), Port(18, 25, Body({})), Port(26, 25, Body({})),
                        Port(35, 25, Body({}))}),
        WithSubRecords(kT0 + 60, Iface{}, {})},
       std::vector<std::int16_t>{1, 2, 11, 80, 81, 82, 83}},
      {"port data on a line that is no card",
       3,
       3,
       {WithSubRecords(kT0, Iface{}, {Port(34, 3, Body({}))}), WithSubRecords(kT0 + 60, Iface{}, {})},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Every row starts from UseCard, so only interface type, line type and records differ between
    // rows.
    UseCard(c.interfaceType, c.lineType);
    file.records = c.records;
    const LogFileEntry& entry = ImportLan();
    ASSERT_NE(Find(entry, core::kCategoryVitals), nullptr);
    const Measurement* multi = Find(entry, core::kCategoryMultiportVitals);
    // A multiport measurement exists exactly when the row expects one.
    ASSERT_EQ(multi != nullptr, c.multiportGroups.has_value());
    if (multi) {
      EXPECT_EQ(GroupIds(*multi), *c.multiportGroups);
      // A card measurement has eight rows even when only sub-record 33 is present.
      EXPECT_EQ(multi->StreamCount, 8);
    }
  }
}

// ---------------------------------------------------------------------------
// Records and counters.

TEST_F(LanVitalsTest, FirstSampleDifferencesDependOnTheRecordFormat) {
  struct Case {
    std::int16_t format;
    // Sample 1 holds the first record's raw counters for formats 3 and 4, but 0 for format 8.
    double firstBytes;  // sample 1: the first record's counters, or 0 after the scan of a format-8 section
  } const cases[] = {{3, 1000}, {4, 1000}, {8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Table 1 field 9 holds bytes and field 10 frames: 1000→1600 and 10→16 give differences of 600
    // and 6.
    const Iface first = Iface{}.C(1, 9, 1000).C(1, 10, 10);
    const Iface second = Iface{}.C(1, 9, 1600).C(1, 10, 16);
    if (c.format == 8) {
      // The two records lie 30 s and 500,000,000 ns apart, so sample 2's interval is 30 + 0.5 =
      // 30.5 s.
      file.records = {WithSubRecords(kT0, first, {}, 250'000'000), WithSubRecords(kT0 + 30, second, {}, 750'000'000)};
    } else {
      file.records = {Flat(c.format, kT0, first, 250'000'000), Flat(c.format, kT0 + 30, second, 750'000'000)};
    }
    const Measurement& m = Vitals(ImportLan());
    ASSERT_EQ(m.SampleCount, 2);
    EXPECT_EQ(m.SampleTimes[1], (core::SampleTime{kT0, 250'000'000, 0}));
    EXPECT_EQ(m.SampleTimes[2], (core::SampleTime{kT0 + 30, 750'000'000, 30.5}));
    EXPECT_EQ(m.Values(1, kBytes, 1, kCounts, 1), c.firstBytes);
    EXPECT_EQ(m.Values(1, kBytes, 1, kCounts, 2), 600);
    EXPECT_EQ(m.Values(1, kFrames, 1, kCounts, 2), 6);
    // Sample 1 has an interval of 0: no rates.
    EXPECT_EQ(m.Values(1, kBitRate, 1, kThroughput, 1), 0);
    // 600 bytes * 8 / 30.5 s ≈ 157.38 bit/s.
    EXPECT_DOUBLE_EQ(m.Values(1, kBitRate, 1, kThroughput, 2), 600 * 8 / 30.5);
  }
}

TEST_F(LanVitalsTest, InterfaceBlocksStoreCountersHighWordFirstAndPortBodiesLowWordFirst) {
  // 2^32 + 5 in the interface block's table 1 field 6 (WAN bridged frames,
  // direction 1) and in port 1's WAN body field 9 (abort frames, direction 1).
  UseCard(24, 24);
  // With swapped words 2^32 + 5 would read as 5 * 2^32 + 1 = 21,474,836,481, so the exact
  // equalities below catch either half of the layout.
  const std::uint64_t big = k2To32 + 5;
  file.records = {
      WithSubRecords(kT0, Iface{}, {Port(34, 24, Body({}))}),
      WithSubRecords(kT0 + 60, Iface{}.C(1, 6, big), {Port(34, 24, Body({{9, big}}))}),
  };
  const Measurement& m = Vitals(ImportLan());
  // Groups[3] is WAN group 25, where statistic 1 comes from the interface block and statistic 2
  // from the port body.
  ASSERT_EQ(m.Groups[3].GroupId, 25);
  EXPECT_EQ(m.Values(1, 1, 1, 4, 2), static_cast<double>(big));
  EXPECT_EQ(m.Values(1, 2, 1, 4, 2), static_cast<double>(big));
}

TEST_F(LanVitalsTest, CountersAndPortSumsThatFallAreResets) {
  UseCard(24, 24);
  // The interface counter falls 5000→3000; the port sums fall 300→160 while port 34 grows 100→150.
  file.records = {
      WithSubRecords(kT0, Iface{}.C(1, 6, 5000), {Port(34, 24, Body({{0, 100}})), Port(35, 24, Body({{0, 200}}))}),
      WithSubRecords(kT0 + 60, Iface{}.C(1, 6, 3000), {Port(34, 24, Body({{0, 150}})), Port(35, 24, Body({{0, 10}}))}),
  };
  const Measurement& m = Vitals(ImportLan());
  // A 64-bit interface counter that fell: the new count.
  EXPECT_EQ(m.Values(1, 1, 1, 4, 2), 3000);
  // The port sum fell from 300 to 160: the new sum, though port 1 grew.
  EXPECT_EQ(m.Values(2, kBytes, 1, kCounts, 2), 160);
}

TEST_F(LanVitalsTest, WanPortSumsReplaceTheCardsCountsButNotItsLoggedPeaks) {
  UseCard(24, 24);
  // The card logs a peak of 5000 bytes per second on its LN side and of 0 on
  // its EQ side.
  const Iface card = Iface{}.C(1, 1, 1).C(1, 2, 1).A(1, 1, 5000);
  // WAN body field 0 counts direction-2 bytes and field 1 direction-1 bytes: the sums are 300 +
  // 700 = 1000 and 100 + 200 = 300.
  const std::vector<lw::ByteWriter> ports[] = {{Port(34, 24, Body({})), Port(35, 24, Body({}))},
                                               {Port(34, 24, Body({{0, 300}, {1, 100}})),
                                                Port(35, 24, Body({{0, 700}, {1, 200}}))}};
  file.records = {WithSubRecords(kT0, card, ports[0]), WithSubRecords(kT0 + 10, card, ports[1])};
  const Measurement& m = Vitals(ImportLan());
  EXPECT_EQ(m.Values(2, kBytes, 1, kCounts, 2), 1000);
  EXPECT_EQ(m.Values(1, kBytes, 1, kCounts, 2), 300);
  EXPECT_EQ(m.Values(2, kPeakBitRate, 1, kThroughput, 2), 40'000);
  // Direction 1 has no logged peak; the 0 is kept, not replaced by kNoValue.
  EXPECT_EQ(m.Values(1, kPeakBitRate, 1, kThroughput, 2), 0) << "a logged peak of 0 stands";
  EXPECT_DOUBLE_EQ(m.Values(2, kPeakUtil, 1, kThroughput, 2), 40'000 / 1'544'000.0 * 100);

  // Without the card's own sub-record the port sums bring no peak at all
  // (and the records no time, so every interval is 0).
  file.records = {WithSubRecords(kT0, std::nullopt, ports[0]), WithSubRecords(kT0 + 10, std::nullopt, ports[1])};
  const Measurement& sums = Vitals(ImportLan());
  EXPECT_EQ(sums.Values(2, kBytes, 1, kCounts, 2), 1000);
  for (std::int32_t d = 1; d <= 2; ++d) {
    for (const int stat : {kPeakBitRate, kPeakFrameRate, kPeakUtil}) {
      EXPECT_EQ(sums.Values(d, stat, 1, kThroughput, 2), core::kNoValue) << "direction " << d << ", " << stat;
    }
  }
}

// A port's total is the bytes it carried in both directions over the
// measurement, so the report's throughput order ranks the ports by traffic:
// a card whose only busy port is port 5 puts port 5 first, and ports without
// sub-records (total 0) last.
TEST_F(LanVitalsTest, EachPortsTotalIsTheBytesItCarried) {
  UseCard(24, 24);
  // The frame fields 2 and 3 stay at 1, so only the byte fields change between records.
  auto wan = [](std::uint16_t port, std::uint64_t bytes, std::uint64_t back) {
    return Port(static_cast<std::uint16_t>(33 + port), 24, Body({{0, bytes}, {1, back}, {2, 1}, {3, 1}}));
  };
  // A port's total is its last counters minus its first: port 1 30 + 5 = 35, port 3 0 + 20 = 20,
  // port 5 20000 + 4000 = 24000.
  file.records = {
      WithSubRecords(kT0, Iface{}, {wan(1, 0, 0), wan(3, 0, 0), wan(5, 0, 0)}),
      WithSubRecords(kT0 + 10, Iface{}, {wan(1, 10, 5), wan(3, 0, 20), wan(5, 9000, 1000)}),
      WithSubRecords(kT0 + 20, Iface{}, {wan(1, 30, 5), wan(3, 0, 20), wan(5, 20000, 4000)}),
  };
  const Measurement& m = Multiport(ImportLan());
  ASSERT_EQ(m.StreamCount, 8);
  // Totals are indexed by row from 0; ports 2, 4, 6, 7 and 8 never appear and total 0.
  EXPECT_EQ(m.StreamTotals, (std::vector<double>{30 + 5, 0, 20, 0, 20000 + 4000, 0, 0, 0}));
  EXPECT_TRUE(Vitals(gLogFiles.at(0)).StreamTotals.empty()) << "the interface alone is not ranked";
}

TEST_F(LanVitalsTest, HostileSubRecordsEndTheirRecordsWalk) {
  struct Case {
    const char* title;
    // A raw sub-record built with the given length and id, placed between the two valid WAN ports.
    lw::ByteWriter hostile;
    bool laterTaken;  // whether the sub-record after it is still read
  };
  const lw::ByteWriter eight = lw::ByteWriter{}.Fill(8, 0xEE);
  // A bad length, or a body longer than its declared length for ids 36 and 0, ends the walk;
  // unknown ids 0xFFFF and 42 with the same length let it continue.
  const Case cases[] = {
      {"length 0", lw::LanRawSubRecord(0, 36, eight), false},
      {"length below the header", lw::LanRawSubRecord(1, 36, eight), false},
      {"negative length", lw::LanRawSubRecord(-4, 36, eight), false},
      {"length past the record's end", lw::LanRawSubRecord(100'000, 36, eight), false},
      {"body larger than its sub-record", lw::LanRawSubRecord(4, 36, eight), false},
      {"body of sub-record 0 larger than its sub-record", lw::LanRawSubRecord(4, 0, eight), false},
      {"id 0xFFFF", lw::LanRawSubRecord(4, 0xFFFF, eight), true},
      {"id 42", lw::LanRawSubRecord(4, 42, eight), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    UseCard(24, 24);
    auto record = [&](std::int32_t seconds, std::uint64_t port1, std::uint64_t port2) {
      return WithSubRecords(seconds, Iface{},
                            {Port(34, 24, Body({{9, port1}})), c.hostile, Port(35, 24, Body({{9, port2}}))});
    };
    // Port 34's field 9 goes 10→13→14 (differences 3, 1) and port 35's goes 100→107→110
    // (differences 7, 3).
    file.records = {record(kT0, 10, 100), record(kT0 + 60, 13, 107), record(kT0 + 120, 14, 110)};
    const LogFileEntry& entry = ImportLan();
    const Measurement& single = Vitals(entry);
    // WAN abort frames, direction 1: the port sum.
    EXPECT_EQ(single.Values(1, 2, 1, 4, 2), c.laterTaken ? 3 + 7 : 3);
    EXPECT_EQ(single.Values(1, 2, 1, 4, 3), c.laterTaken ? 1 + 3 : 1);
    const Measurement& multi = Multiport(entry);
    // Only the WAN port group 83 appears beside the line group 10.
    ASSERT_EQ(GroupIds(multi), (std::vector<std::int16_t>{1, 2, 10, 83}));
    EXPECT_EQ(multi.Values(1, 1, 1, 4, 2), 3);
    // Port 35 is row 2; it reads 0 when the walk stops before it.
    EXPECT_EQ(multi.Values(1, 1, 2, 4, 2), c.laterTaken ? 7 : 0);
  }
}

TEST_F(LanVitalsTest, ARecordWithoutAPortsSubRecordRepeatsItsValuesAndOneWithoutSubRecord0HasNoTime) {
  UseCard(24, 24);
  // Line-port body field 1 is direction 2's code violations: port 1 goes 0→4→5, port 2 goes 0→10
  // and then has no sub-record.
  file.records = {
      WithSubRecords(kT0, Iface{}, {Port(1, 24, Body({{1, 0}})), Port(2, 24, Body({{1, 0}}))}),
      WithSubRecords(kT0 + 60, Iface{}, {Port(1, 24, Body({{1, 4}})), Port(2, 24, Body({{1, 10}}))}),
      WithSubRecords(kT0 + 120, std::nullopt, {Port(1, 24, Body({{1, 5}}))}),
  };
  const LogFileEntry& entry = ImportLan();
  const Measurement& multi = Multiport(entry);
  // Port 2 lacks its sub-record in record 3: its difference repeats.
  EXPECT_EQ(multi.Values(2, 1, 2, 3, 2), 10);
  // Port 2's sample 3 repeats its last difference of 10 instead of reading 0.
  EXPECT_EQ(multi.Values(2, 1, 2, 3, 3), 10);
  // Port 1 still has a sub-record in record 3, so its difference is 5 − 4 = 1.
  EXPECT_EQ(multi.Values(2, 1, 1, 3, 3), 1);
  // Record 3 lacks sub-record 0: time 0, a negative interval, no rates.
  EXPECT_EQ(multi.SampleTimes[3].Seconds, 0);
  // Time 0 minus the previous kT0 + 60 gives a negative interval, and rates over it stay 0.
  EXPECT_EQ(multi.SampleTimes[3].Interval, -static_cast<double>(kT0 + 60));
  EXPECT_EQ(multi.Values(1, kBitRate, 1, kThroughput, 3), 0);
}

TEST_F(LanVitalsTest, InterfaceBlockLayoutFollowsTheRecordItCameFrom) {
  // A port sub-record with a format field of 3 after sub-record 0 does not
  // change how sub-record 0's 5184-byte block is read.
  const auto record = [](std::int32_t seconds, std::uint64_t bytes) {
    // The table-0 value fills the part of the block that a format-3 layout lacks, so a block read
    // with the wrong layout would change the bytes difference.
    return WithSubRecords(seconds, Iface{}.C(1, 9, bytes).C(0, 9, 777'777),
                          {Port(34, 10, Body({{0, 1}}), 3)});
  };
  file.records = {record(kT0, 1000), record(kT0 + 60, 1500)};
  // 1500 − 1000 = 500 shows the block was read with its own format-8 layout.
  EXPECT_EQ(Vitals(ImportLan()).Values(1, kBytes, 1, kCounts, 2), 500);

  // A format-3 record has no table 0 and no fields above 19: those read 0,
  // the rest of the measurement is filled.
  file.config.Basic->InterfaceType = 3;
  file.config.LanMode = 0;
  file.lineType = 3;
  // Table 0 field 1 goes 5→9, table 1 field 5 goes 1→11, field 19 goes 2→12 and field 20 goes
  // 3→13.
  file.records = {Flat(3, kT0, Iface{}.C(0, 1, 5).C(1, 5, 1).C(1, 19, 2).C(1, 20, 3)),
                  Flat(3, kT0 + 60, Iface{}.C(0, 1, 9).C(1, 5, 11).C(1, 19, 12).C(1, 20, 13))};
  const Measurement& m = Vitals(ImportLan());
  ASSERT_EQ(GroupIds(m), (std::vector<std::int16_t>{1, 2, 10, 25, 30, 31, 32, 33, 34, 35}));
  // Table 0 is absent from format 3, so the T1 group reads 0 here, not 4.
  EXPECT_EQ(m.Values(2, 1, 1, 3, 2), 0);   // T1 code violations: table 0
  EXPECT_EQ(m.Values(2, 1, 1, 4, 2), 10);  // bridged frames: table 1 field 5
  EXPECT_EQ(m.Values(2, 4, 1, 4, 2), 10);  // FCS errors: field 19
  EXPECT_EQ(m.Values(1, 4, 1, 4, 2), 0);   // field 20 is not in a format-3 block
}

TEST_F(LanVitalsTest, WritesToADirectionTheMeasurementLacksAreDropped) {
  // A one-direction LAN logfile whose vitals name a T1 line: the pairs of the
  // T1 and WAN groups keep only direction 1.
  file.lineType = 3;
  // Table 0 field 1 (10) feeds direction 2, which this measurement lacks; field 2 (20) feeds
  // direction 1, and field 0 the line status.
  file.records = {Flat(4, kT0, {}), Flat(4, kT0 + 60, Iface{}.C(0, 1, 10).C(0, 2, 20).C(0, 0, 1))};
  const Measurement& m = Vitals(ImportLan());
  ASSERT_EQ(GroupIds(m), (std::vector<std::int16_t>{1, 2, 10, 25, 30, 31, 32, 33, 34, 35}));
  // The configuration is still Ethernet with LanMode 4, so only one direction exists, even for the
  // T1 groups.
  EXPECT_EQ(m.MaxDirectionCount, 1);
  EXPECT_EQ(m.Groups[2].DirectionCount, 1);
  EXPECT_EQ(m.Values(1, 1, 1, 3, 2), 20);
  EXPECT_EQ(m.Values(1, kLineStatus, 1, kThroughput, 2), 1);
}

TEST_F(LanVitalsTest, TheConfigurationDecidesWhetherAnythingIsBuilt) {
  struct Case {
    const char* title;
    std::function<void(lw::LanLogfile&)> change;
  };
  const Case cases[] = {
      {"no configuration object", [](lw::LanLogfile& f) { f.withVitalsConfig = false; }},
      {"list count 0", [](lw::LanLogfile& f) { f.configListCount = 0; }},
      {"first record of format 5", [](lw::LanLogfile& f) { f.records.front().format = 5; }},
      {"unnamed section", [](lw::LanLogfile& f) { f.withNames = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    file.records = {Flat(4, kT0, {}), Flat(4, kT0 + 60, {})};
    c.change(file);
    gLogFiles.clear();
    const QString path = AddLogfile(lw::BuildLanLogfile(file));
    // The import fails, yet the file keeps its entry with 0 measurements and a message naming the
    // file's path.
    EXPECT_FALSE(Import(1));
    EXPECT_EQ(gLogFiles[0].MeasurementCount(), 0);
    ASSERT_FALSE(Messages().isEmpty());
    EXPECT_TRUE(Messages().back().startsWith(path + " does not contain any logged statistics"));
    // Resets the logfile and restores the fixture's interface type and LanMode before the next
    // row.
    file = lw::LanLogfile{};
    file.config.Basic->InterfaceType = 10;
    file.config.LanMode = 4;
  }
}

// ---------------------------------------------------------------------------
// Statistics.

TEST_F(LanVitalsTest, EthernetRatesAndPercentages) {
  // Records 10 s apart; absolute fields 9 and 10 log peak bytes/s and peak frames/s.
  file.records = {
      Flat(4, kT0, Iface{}.C(1, 1, 1).C(1, 2, 5).A(1, 9, 100'000).A(1, 10, 50)),
      Flat(4, kT0 + 10, Iface{}
                            .C(1, 1, 1001).C(1, 2, 11).C(1, 4, 4).C(1, 3, 2).C(1, 5, 3).C(1, 6, 7)
                            .C(1, 9, 1'250'000).C(1, 10, 2000).C(1, 15, 100).C(1, 16, 50)
                            .A(1, 9, 200'000).A(1, 10, 300)),
  };
  const Measurement& m = Vitals(ImportLan());
  ASSERT_EQ(m.Groups[2].GroupId, 20);
  // Statistics of group 3 (Ethernet group 20), direction 1.
  auto pre = [&](int s, int n) { return m.Values(1, s, 1, 3, n); };
  // Sample 1: one prefilter frame: no percentages.
  EXPECT_EQ(pre(7, 1), 5);
  EXPECT_EQ(pre(6, 1), 0);
  // Sample 2: 1000 frames, 6 local and 4 remote collisions.
  EXPECT_EQ(pre(2, 2), 1000);
  // The 6 local and 4 remote collisions over 1000 frames give 10 / 1000 = 0.01.
  EXPECT_DOUBLE_EQ(pre(6, 2), 0.01);
  EXPECT_DOUBLE_EQ(pre(11, 2), 0.005);
  EXPECT_DOUBLE_EQ(pre(16, 2), 0.007);

  auto t = [&](int s, int n) { return m.Values(1, s, 1, kThroughput, n); };
  // LineRate1: twice the logged 10 Mbit/s (hub only).
  EXPECT_EQ(gLogFiles[0].LineRate1, 20'000'000);
  // Sample 1's peak is the logged 100,000 bytes/s * 8 = 800,000 bit/s, while its utilizations read
  // 0.
  EXPECT_EQ(t(kPeakBitRate, 1), 800'000);
  EXPECT_EQ(t(kUtil, 1), 0);
  EXPECT_EQ(t(kPeakUtil, 1), 0);
  // 1,250,000 bytes * 8 / 10 s = 1,000,000 bit/s, i.e. 5 % of LineRate1's 20,000,000.
  EXPECT_DOUBLE_EQ(t(kBitRate, 2), 1'000'000);
  EXPECT_DOUBLE_EQ(t(kFrameRate, 2), 200);
  EXPECT_DOUBLE_EQ(t(kUtil, 2), 5);
  EXPECT_EQ(t(kPeakBitRate, 2), 1'600'000);
  // Peak 200,000 * 8 = 1,600,000 bit/s is 8 % of 20,000,000.
  EXPECT_DOUBLE_EQ(t(kPeakUtil, 2), 8);
  EXPECT_EQ(t(kPeakFrameRate, 2), 300);
  // 1,250,000 bytes / 2000 frames = 625 bytes per frame; 100 and 50 of 2000 frames give 5 % and
  // 2.5 %.
  EXPECT_DOUBLE_EQ(t(kFrameLength, 2), 625);
  EXPECT_DOUBLE_EQ(t(kBroadcastPct, 2), 5);
  EXPECT_DOUBLE_EQ(t(kMulticastPct, 2), 2.5);
  EXPECT_EQ(t(5, 2), 0);
}

TEST_F(LanVitalsTest, TokenRingAndFddiErrorsAreSharesOfTheirFrames) {
  file.config.Basic->InterfaceType = 13;
  file.lineType = 13;
  // Token Ring: 400 frames in field 7; fields 13 to 18 hold errors and broadcasts.
  file.records = {Flat(4, kT0, {}), Flat(4, kT0 + 60, Iface{}.C(1, 7, 400).C(1, 13, 8).C(1, 14, 1).C(1, 15, 2)
                                                         .C(1, 16, 3).C(1, 17, 40).C(1, 18, 20))};
  const Measurement& tr = Vitals(ImportLan());
  ASSERT_EQ(tr.Groups[3].GroupId, 23);
  auto ring = [&](int s) { return tr.Values(1, s, 1, 4, 2); };
  EXPECT_EQ(ring(12), 6);
  // 8 of 400 frames is 0.02, and statistic 11's 6 of 400 is 0.015; 40 of 400 broadcast frames is
  // 10 %.
  EXPECT_DOUBLE_EQ(ring(1), 0.02);
  EXPECT_DOUBLE_EQ(ring(11), 0.015);
  EXPECT_DOUBLE_EQ(tr.Values(1, kBroadcastPct, 1, kThroughput, 2), 10);

  file.config.Basic->InterfaceType = 15;
  file.lineType = 15;
  // FDDI: 500 frames in field 1, the same count the Counts group reports.
  file.records = {Flat(4, kT0, {}), Flat(4, kT0 + 60, Iface{}.C(1, 1, 500).C(1, 6, 2).C(1, 7, 3).C(1, 8, 7)
                                                         .C(1, 9, 1).C(1, 10, 2).C(1, 11, 3).C(1, 12, 4).C(1, 13, 9))};
  const Measurement& fddi = Vitals(ImportLan());
  ASSERT_EQ(fddi.Groups[2].GroupId, 24);
  auto ring2 = [&](int s) { return fddi.Values(1, s, 1, 3, 2); };
  EXPECT_EQ(ring2(7), 5);
  EXPECT_EQ(ring2(12), 10);
  // Shares of 500 frames: 5 / 500 = 0.01 and 10 / 500 = 0.02.
  EXPECT_DOUBLE_EQ(ring2(6), 0.01);
  EXPECT_DOUBLE_EQ(ring2(11), 0.02);
  EXPECT_EQ(ring2(13), 7);
  EXPECT_EQ(ring2(18), 9);
  EXPECT_EQ(fddi.Values(1, kFrames, 1, kCounts, 2), 500);
}

TEST_F(LanVitalsTest, EachProtocolGroupReadsItsOwnTableAndDividesPacketSizesByTheInterval) {
  struct Protocol {
    std::size_t table;
    int stats;
    std::vector<int> packetSizes;
  } const protocols[] = {{2, 15, {8}}, {3, 11, {3}}, {4, 15, {4}}, {5, 14, {3}}, {6, 14, {3}}, {7, 19, {13, 5}}};
  // Distinct per cell, e.g. table 3 field 2 gives 3027, so a value read from the wrong cell cannot
  // match.
  auto value = [](std::size_t table, std::size_t field) { return 1000 * table + 10 * field + 7; };
  Iface first;
  Iface second;
  for (const Protocol& p : protocols) {
    for (std::size_t f = 0; f < static_cast<std::size_t>(p.stats); ++f) {
      first.C(p.table, f, value(p.table, f));
      // The second record holds three times each value, so every difference is 2 * logged.
      second.C(p.table, f, 3 * value(p.table, f));
    }
  }
  file.records = {Flat(4, kT0, first), Flat(4, kT0 + 2, second)};
  const Measurement& m = Vitals(ImportLan());
  for (std::size_t i = 0; i < std::size(protocols); ++i) {
    const Protocol& p = protocols[i];
    // Protocol i is group number 5 + i, with group id 30 + i.
    const int g = static_cast<int>(5 + i);
    ASSERT_EQ(m.Groups[static_cast<std::size_t>(g - 1)].GroupId, 30 + static_cast<int>(i));
    EXPECT_EQ(m.Groups[static_cast<std::size_t>(g - 1)].DirectionCount, 1);
    for (int k = 1; k <= p.stats; ++k) {
      SCOPED_TRACE(testing::Message() << "group " << 30 + i << " statistic " << k);
      const double logged = static_cast<double>(value(p.table, static_cast<std::size_t>(k - 1)));
      const bool perSecond = std::find(p.packetSizes.begin(), p.packetSizes.end(), k) != p.packetSizes.end();
      // Sample 1: interval 0, the first record's counters undivided.
      EXPECT_EQ(m.Values(1, k, 1, g, 1), logged);
      // Sample 2: a difference of 2 x logged over 2 seconds.
      EXPECT_EQ(m.Values(1, k, 1, g, 2), perSecond ? logged : 2 * logged);
    }
  }
}

TEST_F(LanVitalsTest, FrameRelayShowsFecnBecnAndDe) {
  struct Case {
    std::int16_t linkProtocol;
    std::int16_t unit;
    // Per direction: FECN comes from fields 22 (1) and 21 (2), BECN from 24 and 23, DE from 25 (1)
    // and 26 (2).
    double fecn[2], becn[2], de[2];  // directions 1, 2
  } const cases[] = {
      {400, 2, {12, 11}, {14, 13}, {15, 16}},
      {0, 0, {0, 0}, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linkProtocol);
    file.config.Basic->InterfaceType = 3;
    file.config.Basic->LinkProtocol = c.linkProtocol;
    file.config.LanMode = 0;
    file.lineType = 3;
    file.records = {Flat(4, kT0, {}), Flat(4, kT0 + 60, Iface{}.C(1, 21, 11).C(1, 22, 12).C(1, 23, 13).C(1, 24, 14)
                                                           .C(1, 25, 15).C(1, 26, 16))};
    const Measurement& m = Vitals(ImportLan());
    const auto& wan = m.Groups[3];
    ASSERT_EQ(wan.GroupId, 25);
    // Units 2 with frame relay, 0 without; the values become 0 too.
    EXPECT_EQ(wan.Units[5], c.unit);
    EXPECT_EQ(wan.Units[7], c.unit);
    for (int d = 1; d <= 2; ++d) {
      EXPECT_EQ(m.Values(d, 6, 1, 4, 2), c.fecn[d - 1]);
      EXPECT_EQ(m.Values(d, 7, 1, 4, 2), c.becn[d - 1]);
      EXPECT_EQ(m.Values(d, 8, 1, 4, 2), c.de[d - 1]);
    }
  }
}

TEST_F(LanVitalsTest, AtmCellTotalsFollowTheSoftwareVersion) {
  struct Case {
    std::int16_t version;
    std::uint64_t logged[2];  // table 1 fields 3 (direction 2) and 4 (direction 1)
    std::uint64_t busy;
    double total[2], idle[2];  // directions 2, 1
  } const cases[] = {
      // Up to 102 the total is logged; idle cells are what busy cells leave, or 0.
      {102, {100, 20}, 30, {100, 20}, {70, 0}},
      // From 103 the idle cells are logged; the total is idle plus busy.
      {103, {70, 5}, 30, {100, 35}, {70, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    file.config.SoftwareVersion = c.version;
    file.config.Basic->InterfaceType = 3;
    file.config.LanMode = 0;
    file.lineType = 3;
    file.linkProtocol = 200;
    file.records = {
        Flat(4, kT0, {}),
        Flat(4, kT0 + 60, Iface{}.C(1, 3, c.logged[0]).C(1, 4, c.logged[1]).C(1, 5, c.busy).C(1, 6, c.busy))};
    const Measurement& m = Vitals(ImportLan());
    ASSERT_EQ(m.Groups[3].GroupId, 26);
    for (int i = 0; i < 2; ++i) {
      // i = 0 checks direction 2 and i = 1 direction 1, matching the case arrays' order.
      const int d = 2 - i;
      EXPECT_EQ(m.Values(d, 1, 1, 4, 2), c.total[i]) << "direction " << d;
      EXPECT_EQ(m.Values(d, 2, 1, 4, 2), static_cast<double>(c.busy)) << "direction " << d;
      EXPECT_EQ(m.Values(d, 3, 1, 4, 2), c.idle[i]) << "direction " << d;
    }
  }
}

TEST_F(LanVitalsTest, TheSingleInterfaceOfA8PortCardSumsItsPortsAndAveragesTheirLevels) {
  UseCard(24, 24);
  // Line body: counter 0 line status, 1/2 code violations; gauges 13/14 the
  // signal levels in tenths of dBdsx.
  const auto line = [](std::uint16_t port, std::uint64_t status, std::uint64_t cv2, std::uint64_t cv1,
                       std::int32_t level2, std::int32_t level1) {
    return Port(port, 24,
                Body({{0, status}, {1, cv2}, {2, cv1}},
                     {{13, static_cast<std::uint64_t>(level2)}, {14, static_cast<std::uint64_t>(level1)}}));
  };
  // Levels are the same in both records; the interface block's table-0 value of 999 is overwritten
  // by the sums.
  file.records = {
      WithSubRecords(kT0, Iface{}, {line(1, 0, 0, 0, -65, -60), line(2, 0, 0, 0, 0, 0), line(3, 0, 0, 0, -15, -20)}),
      WithSubRecords(kT0 + 60, Iface{}.C(0, 1, 999),
                     {line(1, 1, 10, 20, -65, -60), line(2, 0, 5, 7, 0, 0), line(3, 2, 1, 1, -15, -20)}),
  };
  const LogFileEntry& entry = ImportLan();
  const Measurement& single = Vitals(entry);
  ASSERT_EQ(single.Groups[2].GroupId, 10);
  // The port sums replace what the single-interface data wrote.
  EXPECT_EQ(single.Values(2, 1, 1, 3, 2), 16);
  EXPECT_EQ(single.Values(1, 1, 1, 3, 2), 28);
  for (int n = 1; n <= 2; ++n) {
    // Ports at 0 are left out of the mean: including port 2 would give −8 / 3 instead of −4.0;
    // levels are not differenced, so sample 1 shows them too.
    EXPECT_DOUBLE_EQ(single.Values(2, 7, 1, 3, n), -4.0);  // mean of -6.5 and -1.5; port 2 reads 0
    EXPECT_DOUBLE_EQ(single.Values(1, 7, 1, 3, n), -4.0);
  }
  // The line statuses 1 + 0 + 2 add up to 3 for both directions.
  EXPECT_EQ(single.Values(1, kLineStatus, 1, kThroughput, 2), 3);
  EXPECT_EQ(single.Values(2, kLineStatus, 1, kThroughput, 2), 3);

  const Measurement& multi = Multiport(entry);
  ASSERT_EQ(multi.StreamCount, 8);
  const double expected[] = {10, 5, 1, 0, 0, 0, 0, 0};
  for (int r = 1; r <= 8; ++r) EXPECT_EQ(multi.Values(2, 1, r, 3, 2), expected[r - 1]) << "port " << r;
  EXPECT_DOUBLE_EQ(multi.Values(2, 7, 1, 3, 2), -6.5);
  EXPECT_EQ(multi.Values(2, 7, 2, 3, 2), 0);
  EXPECT_EQ(multi.Values(1, kLineStatus, 3, kThroughput, 2), 2);
}

TEST_F(LanVitalsTest, MultiportAtmAndWanGroups) {
  struct Case {
    const char* title;
    std::int16_t interfaceType;
    std::int16_t lineType;
  } const cases[] = {{"8-Port T1", 24, 24}, {"4-Port OC3", 19, 26}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    UseCard(c.interfaceType, c.lineType);
    const bool oc3 = c.lineType == 26;
    // The body layout follows the card: 26 on the 4-Port OC3, 24 on the 8-Port T1.
    const std::int16_t bodyType = oc3 ? 26 : 24;
    // ATM body: counters 1/2 bytes, 3/4 idle, 5/6 busy, 17/18 frames, 19/20
    // bad CRC (4-Port OC3 only); absolute 1/2 peak bytes, 17/18 peak frames.
    const auto atm = [&](std::uint16_t port, std::uint64_t k) {
      Fields counters = {{1, 100 * k}, {2, 200 * k}, {3, 30 * k}, {4, 40 * k}, {5, 5 * k}, {6, 6 * k}, {7, k}};
      Fields more = {{17, 17 * k}, {18, 18 * k}, {19, 19 * k}, {20, 20 * k}};
      lw::LanBodyValues b = Body(counters, {}, {{1, 1000}, {2, 2000}});
      if (oc3) {
        for (const auto& [f, v] : more) {
          // The OC3-only fields 17 to 20 need 21 counters; the absolute list grows to hold peaks
          // 17 and 18.
          b.counters.resize(21);
          b.counters[f] = v;
        }
        b.absolute.resize(19);
        b.absolute[17] = 70;
        b.absolute[18] = 80;
      }
      return Port(port, bodyType, b);
    };
    const auto wan = [&](std::uint16_t port, std::uint64_t k) {
      return Port(port, bodyType, Body({{0, 900 * k}, {1, 800 * k}, {2, 9 * k}, {3, 8 * k}}));
    };
    // ATM ports 25 and 26 fill rows 1 and 2, WAN ports 35 and 36 rows 2 and 3; row 2 therefore
    // holds both kinds, and row 4 none.
    file.records = {WithSubRecords(kT0, Iface{}, {atm(25, 1), atm(26, 1), wan(35, 1), wan(36, 1)}),
                    WithSubRecords(kT0 + 10, Iface{}, {atm(25, 2), atm(26, 2), wan(35, 2), wan(36, 2)})};
    const Measurement& m = Multiport(ImportLan());
    ASSERT_EQ(GroupIds(m), (std::vector<std::int16_t>{1, 2, oc3 ? std::int16_t{14} : std::int16_t{10}, 82, 83}));
    // Port 1: the ATM group's cells.
    EXPECT_EQ(m.Values(2, kPeakBitRate, 1, kThroughput, 2), 8000);
    EXPECT_EQ(m.Values(1, kPeakBitRate, 1, kThroughput, 2), 16000);
    EXPECT_EQ(m.Values(2, kBytes, 1, kCounts, 2), 100);
    EXPECT_EQ(m.Values(1, kBytes, 1, kCounts, 2), 200);
    EXPECT_EQ(m.Values(2, 1, 1, 4, 2), 30 + 5);  // total = idle + busy
    EXPECT_EQ(m.Values(1, 1, 1, 4, 2), 40 + 6);
    EXPECT_EQ(m.Values(2, 4, 1, 4, 2), 1);
    // Statistics 9 and 10 and the frame counts come from fields only the 4-Port OC3 body fills; on
    // T1 they read 0.
    EXPECT_EQ(m.Values(2, 9, 1, 4, 2), oc3 ? 17 : 0);
    EXPECT_EQ(m.Values(1, 10, 1, 4, 2), oc3 ? 20 : 0);
    EXPECT_EQ(m.Values(2, kFrames, 1, kCounts, 2), oc3 ? 17 : 0);
    EXPECT_EQ(m.Values(2, kPeakFrameRate, 1, kThroughput, 2), oc3 ? 70 : 0);
    // Port 2: the WAN group's counts win; the ATM group's logged peaks stay,
    // and a peak it does not log has no value.
    EXPECT_EQ(m.Values(2, kBytes, 2, kCounts, 2), 900);
    EXPECT_EQ(m.Values(1, kBytes, 2, kCounts, 2), 800);
    EXPECT_EQ(m.Values(2, kFrames, 2, kCounts, 2), 9);
    EXPECT_DOUBLE_EQ(m.Values(2, kFrameLength, 2, kThroughput, 2), 100);
    EXPECT_EQ(m.Values(2, kPeakBitRate, 2, kThroughput, 2), 8000);
    // 8000 / 1,544,000 * 100 ≈ 0.518 %, from the ATM group's logged peak.
    EXPECT_DOUBLE_EQ(m.Values(2, kPeakUtil, 2, kThroughput, 2), 8000 / 1'544'000.0 * 100);
    EXPECT_EQ(m.Values(2, kPeakFrameRate, 2, kThroughput, 2), oc3 ? 70 : core::kNoValue);
    // Port 3, WAN only: no peak is logged, so none is shown; the mean rates
    // are what they are.
    for (std::int32_t d = 1; d <= 2; ++d) {
      for (std::int32_t n = 1; n <= 2; ++n) {
        for (const int stat : {kPeakBitRate, kPeakFrameRate, kPeakUtil}) {
          EXPECT_EQ(m.Values(d, stat, 3, kThroughput, n), core::kNoValue) << d << " " << n << " " << stat;
        }
      }
    }
    // 900 * 8 / 10 = 720 bit/s and 9 / 10 = 0.9 frames/s, whose share of 1,544,000 is the
    // utilization.
    EXPECT_DOUBLE_EQ(m.Values(2, kBitRate, 3, kThroughput, 2), 900 * 8 / 10.0);
    EXPECT_DOUBLE_EQ(m.Values(2, kFrameRate, 3, kThroughput, 2), 0.9);
    EXPECT_DOUBLE_EQ(m.Values(2, kUtil, 3, kThroughput, 2), 900 * 8 / 10.0 / 1'544'000 * 100);
    // A port without sub-records keeps the cells no step writes at 0.
    EXPECT_EQ(m.Values(2, kPeakUtil, 4, kThroughput, 2), 0);
  }
}

}  // namespace
