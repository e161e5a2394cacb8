// The node and connection statistics measurements, imported as the report
// imports them: the table format (IPv4 and IPv6 tables, extension blocks,
// other sub-records), row identity and labels, the limits with the
// pre-filter, and the counts, rates and line rates of each sample.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decoders/dispatch.h"
#include "decoders/traffic/node_connection_stats.h"
#include "decoders/traffic/prefilter.h"
#include "logwriter/node_connection.h"
#include "protocol_names/protocol_ini.h"
#include "settings/settings_globals.h"
#include "support/import_fixture.h"
#include "support/scripted_chooser.h"

namespace {

namespace lw = logwriter;
using core::Measurement;
using decoders::PrefilterState;
using testing_support::ScriptedChooser;

// Base time for every table and record; helpers place item n at kStart + 10 * n seconds, so
// consecutive samples are 10 s apart unless a test moves a table's time.
constexpr std::int32_t kStart = 1'700'000'000;

// Values are stored in single precision.
float Single(double value) { return static_cast<float>(value); }
// Group ids passed as the group argument of V: the first test shows Groups[0] has GroupId 1
// (throughput) and Groups[1] has GroupId 2 (counts).
constexpr std::int16_t kThroughput = 1;
constexpr std::int16_t kCounts = 2;

// "Throughput" of nodes and of connections.
enum { kUtil = 1, kBitRate = 2, kFrameRate = 3, kNodeFrameLength = 4, kRetransmitRate = 4, kFrameLength = 5 };
// "Counts" of nodes.
enum { kNodeSrcBytes = 1, kNodeDstBytes = 2, kNodeSrcFrames = 3, kNodeDstFrames = 4 };
// "Counts" of connections.
enum { kSrcBytes = 1, kSrcFrames = 2, kSrcRetrans = 3, kSrcLowWin = 4, kDstBytes = 6, kDstFrames = 7,
       // Statistic 5 is skipped: the connections' Counts group has an empty fifth slot (unit 0,
       // name 0), so the destination statistics start at 6.
       kDstRetrans = 8, kDstLowWin = 9 };

// Builds the counters in the field order bytes, frames, retransmits, low window; nodes and plain
// connections leave the last two at 0.
lw::LanComCounters Counters(std::uint64_t bytes, std::uint32_t frames, std::uint32_t retransmits = 0,
                            std::uint32_t lowWindow = 0) {
  return {bytes, frames, retransmits, lowWindow};
}

// The first counters are the source side and the second the destination side, at half the source
// values; the defaults give 1000 bytes and 10 frames out, 500 and 5 in.
lw::LanComNode Node(std::uint8_t last, std::uint64_t bytes = 1000, std::uint32_t frames = 10) {
  return {lw::IPv4(10, 0, 0, last), {Counters(bytes, frames), Counters(bytes / 2, frames / 2)}};
}

// With the defaults, type 16 and key 6 are labelled "IP Type 6", while types 17 and 18 label the
// key as a TCP/UDP port. Every connection carries the same fixed counters, so only a change of
// counters between samples yields nonzero differences.
lw::LanComConnection Connection(std::uint8_t a, std::uint8_t b, std::int16_t type = 16, std::int16_t key = 6,
                                std::int32_t subKey = 0) {
  lw::LanComConnection c;
  c.a = lw::IPv4(10, 0, 0, a);
  c.b = lw::IPv4(10, 0, 0, b);
  c.protocolType = type;
  c.protocolKey = key;
  c.subKey = subKey;
  c.counters = {Counters(2000, 20), Counters(500, 5)};
  return c;
}

// Key 80 is named HTTP by the fixture's PROTOCOL.INI. Both sides carry retransmission and
// low-window counts, which plain connections leave at 0.
lw::LanComPortConnection PortConnection(std::uint8_t a, std::uint8_t b, std::uint16_t portA, std::uint16_t portB,
                                        std::int16_t type = 17, std::int16_t key = 80) {
  lw::LanComPortConnection p;
  p.a = lw::IPv4(10, 0, 0, a);
  p.b = lw::IPv4(10, 0, 0, b);
  p.portA = portA;
  p.portB = portB;
  p.protocolType = type;
  p.protocolKey = key;
  p.counters = {Counters(4000, 40, 4, 1), Counters(800, 8, 2, 3)};
  return p;
}

// The table's own time has zero nanoseconds; samples take their times from the tables, not the
// records.
lw::LanComTable Table(std::int32_t n) {
  lw::LanComTable t;
  t.seconds = kStart + 10 * n;
  t.nanoseconds = 0;
  return t;
}

// Record headers lie half a second after their table; the start-record chooser is shown the header
// times, so the tests can tell the two sources apart.
lw::LanComRecord Record(std::int32_t n, std::vector<lw::LanComSubRecord> subRecords) {
  lw::LanComRecord r;
  r.seconds = kStart + 10 * n;
  r.nanoseconds = 500'000'000;
  r.subRecords = std::move(subRecords);
  return r;
}
lw::LanComRecord Record(std::int32_t n, lw::LanComTable table) { return Record(n, {lw::LanComSubRecord(table)}); }

lw::LanComTable NodeTable(std::int32_t n, std::vector<lw::LanComNode> nodes) {
  lw::LanComTable t = Table(n);
  t.nodes = std::move(nodes);
  return t;
}

// Port connections default to none, so a table can hold plain connections only.
lw::LanComTable ConnectionTable(std::int32_t n, std::vector<lw::LanComConnection> connections,
                                std::vector<lw::LanComPortConnection> ports = {}) {
  lw::LanComTable t = Table(n);
  t.connections = std::move(connections);
  t.portConnections = std::move(ports);
  return t;
}

// Sets both row limits high and gMaxPrompt to 1, so no start-record dialog is shown unless a test
// asks for one. It also writes a PROTOCOL.INI that names port 80 HTTP into the temporary data
// directory.
class NodeConnectionTest : public testing_support::ImportFixture {
 protected:
  NodeConnectionTest() {
    gMaxNodes = 1024;
    gMaxConnections = 1024;
    gMaxPrompt = 1;
    gPrefilter = PrefilterState{};
    // Drops any cached PROTOCOL.INI so the file written next is the one read on import.
    protocol_names::ForgetProtocolIni();
    testing_support::WriteFile(user_ / "PROTOCOL.INI", "[UDPTCPPorts]\n80 \"HTTP\"\n");
  }
  // Restores the saved limits and prompt setting, resets the prefilter and drops the cached
  // PROTOCOL.INI, so no test leaks state into the next.
  ~NodeConnectionTest() override {
    gMaxNodes = savedNodes_;
    gMaxConnections = savedConnections_;
    gMaxPrompt = savedPrompt_;
    gPrefilter = PrefilterState{};
    protocol_names::ForgetProtocolIni();
  }

  // Description of the logfile; each test fills its records and config before importing, and every
  // import rebuilds the logfile from it.
  lw::NodeConnectionLogfile file;

  // The cache is dropped after writing, so the next import reads the new text.
  void WriteProtocolIni(const std::string& text) {
    testing_support::WriteFile(user_ / "PROTOCOL.INI", text);
    protocol_names::ForgetProtocolIni();
  }

  // Imports the file; its measurements (Nodes, then Connections, each when added).
  const std::vector<Measurement>& ImportAll() {
    // Each call imports anew into a single logfile, so at(0) is the new one. A reference returned
    // earlier points into gLogFiles and must not be used after the next import.
    gLogFiles.clear();
    AddLogfile(lw::BuildNodeConnectionLogfile(file), "lan.dat");
    Import(1);
    return gLogFiles.at(0).Measurements;
  }
  // The measurement of a category, or nullptr when none was added.
  const Measurement* Find(std::int16_t category) {
    // Imports again on every call, which is why tests that call Nodes() and then Connections()
    // read the first result before the second import.
    for (const Measurement& m : ImportAll()) {
      if (m.Category == category) return &m;
    }
    return nullptr;
  }
  const Measurement& ImportOne(std::int16_t category) {
    const Measurement* m = Find(category);
    // Records a failure but returns a default measurement, so the calling test can continue
    // without dereferencing null.
    if (!m) {
      ADD_FAILURE() << "no measurement of category " << category;
      static const Measurement none;
      return none;
    }
    return *m;
  }
  const Measurement& Nodes() { return ImportOne(core::kCategoryNodes); }
  const Measurement& Connections() { return ImportOne(core::kCategoryConnections); }

  static std::vector<QString> Labels(const Measurement& m) {
    std::vector<QString> labels;
    for (const auto& s : m.Streams) labels.push_back(s.Label);
    return labels;
  }
  // Forwards with the argument order stat, stream, group; streams and samples are counted from 1,
  // as the tests use them.
  static double V(const Measurement& m, std::int16_t group, std::int16_t stat, std::int32_t stream,
                  std::int32_t n) {
    return m.SingleValues(1, stat, stream, group, n);
  }

 private:
  testing_support::TempDir user_;
  // Points the data directory at the temporary one, so the PROTOCOL.INI written there is the one
  // found.
  testing_support::ScopedEnv dataDir_{"LUMIVAR_DATA_DIR", user_.path().string()};
  // These initializers run before the constructor body sets the limits to 1024, so they hold the
  // values in force before the test.
  std::int32_t savedNodes_ = gMaxNodes;
  std::int32_t savedConnections_ = gMaxConnections;
  std::int32_t savedPrompt_ = gMaxPrompt;
};

// Record 0 holds node 1, a plain connection and a port connection; record 1 holds nodes 1 and 2
// and the plain connection again. That gives two samples of two node rows and two connection rows.
TEST_F(NodeConnectionTest, NodesAndConnectionsMeasurements) {
  file.records = {Record(0, ConnectionTable(0, {Connection(1, 2)}, {PortConnection(1, 2, 1025, 80)})),
                  Record(1, ConnectionTable(1, {Connection(1, 2)}))};
  // Nodes are added to the tables after building them; node 2 is first seen in record 1 and still
  // gets a row.
  std::get<lw::LanComTable>(file.records[0].subRecords[0]).nodes = {Node(1)};
  std::get<lw::LanComTable>(file.records[1].subRecords[0]).nodes = {Node(1), Node(2)};
  const std::vector<Measurement>& all = ImportAll();
  // Nodes are added before Connections whenever both are present.
  ASSERT_EQ(all.size(), 2u) << "Nodes, then Connections";

  const Measurement& nodes = all[0];
  EXPECT_EQ(nodes.Category, 2);
  EXPECT_EQ(nodes.NameId, 5202);
  EXPECT_EQ(nodes.SubKind, 0);
  EXPECT_EQ(nodes.SampleCount, 2);
  EXPECT_EQ(nodes.ValueSize, 4);
  EXPECT_EQ(nodes.MaxStatCount, 4);
  EXPECT_EQ(nodes.MaxDirectionCount, 1);
  ASSERT_EQ(nodes.StreamCount, 2);
  EXPECT_EQ(Labels(nodes), (std::vector<QString>{"10.0.0.1", "10.0.0.2"}));
  for (const auto& s : nodes.Streams) {
    EXPECT_EQ(s.RowKind, 0);
    EXPECT_EQ(s.Keys, (std::array<std::int32_t, 8>{}));
  }
  ASSERT_EQ(nodes.GroupCount, 2);
  EXPECT_EQ(nodes.Groups[0].GroupId, 1);
  EXPECT_EQ(nodes.Groups[0].NameId, 9101);
  EXPECT_EQ(nodes.Groups[0].Units, (std::vector<std::int16_t>{5, 6, 7, 10}));
  EXPECT_EQ(nodes.Groups[0].StatNameIds, (std::vector<std::int32_t>{9200, 9203, 9208, 9212}));
  EXPECT_EQ(nodes.Groups[1].GroupId, 2);
  EXPECT_EQ(nodes.Groups[1].NameId, 9102);
  EXPECT_EQ(nodes.Groups[1].Units, (std::vector<std::int16_t>{1, 1, 2, 2}));
  EXPECT_EQ(nodes.Groups[1].StatNameIds, (std::vector<std::int32_t>{9205, 9206, 9210, 9211}));
  // Each destination statistic shares its glossary entry with the matching source statistic.
  EXPECT_EQ(nodes.Groups[1].GlossaryIds, (std::vector<std::int32_t>{9205, 9205, 9210, 9210}));

  const Measurement& connections = all[1];
  EXPECT_EQ(connections.Category, 10);
  EXPECT_EQ(connections.NameId, 5210);
  EXPECT_EQ(connections.MaxStatCount, 9);
  ASSERT_EQ(connections.StreamCount, 2);
  // The plain connection is labelled by type and key; the port connection by both ports and the
  // PROTOCOL.INI name of key 80.
  EXPECT_EQ(Labels(connections), (std::vector<QString>{"10.0.0.1 <-> 10.0.0.2 : IP Type 6",
                                                       "10.0.0.1:1025 <-> 10.0.0.2:80 : HTTP"}));
  EXPECT_EQ(connections.Streams[0].RowKind, 5);
  EXPECT_EQ(connections.Streams[0].Keys, (std::array<std::int32_t, 8>{16, 6, 0, 0, 0, 0, 0, 0}));
  // Port connection keys are type, key, port A and port B.
  EXPECT_EQ(connections.Streams[1].Keys, (std::array<std::int32_t, 8>{17, 80, 1025, 80, 0, 0, 0, 0}));
  EXPECT_EQ(connections.Groups[0].Units, (std::vector<std::int16_t>{5, 6, 7, 8, 10}));
  EXPECT_EQ(connections.Groups[0].StatNameIds, (std::vector<std::int32_t>{9200, 9203, 9208, 9230, 9212}));
  // Nine slots: four source statistics, an empty slot, then four destination statistics.
  EXPECT_EQ(connections.Groups[1].Units, (std::vector<std::int16_t>{1, 2, 2, 2, 0, 1, 2, 2, 2}))
      << "no fifth statistic";
  EXPECT_EQ(connections.Groups[1].StatNameIds,
            (std::vector<std::int32_t>{9205, 9210, 9228, 9231, 0, 9206, 9211, 9229, 9232}));
  EXPECT_EQ(connections.Groups[1].GlossaryIds,
            (std::vector<std::int32_t>{9205, 9210, 9228, 9231, 0, 9205, 9210, 9228, 9231}));
}

// Row identity: an exact duplicate node collapses into one row, IPv4 and IPv6 nodes share the node
// rows, and connections split by type and SubKey. A port connection with both ports 0 joins the
// matching plain connection's row.
TEST_F(NodeConnectionTest, RowIdentityAndLabels) {
  lw::LanComTable v4 = Table(0);
  lw::LanComNode listed = Node(20);
  listed.address = lw::IPv4(192, 168, 1, 20);  // written 14 01 A8 C0
  // An identical copy of the node entry; the labels show only one row for it.
  lw::LanComNode sameOtherMac = listed;
  v4.nodes = {listed, sameOtherMac};
  v4.connections = {
      Connection(1, 2, 16, 6, 0),
      Connection(1, 2, 16, 6, 7),    // differs only in SubKey
      Connection(1, 2, 17, 53),      // TCP port 53
      Connection(1, 2, 18, 53),      // UDP port 53: the same label, another row
  };
  v4.portConnections = {
      PortConnection(1, 2, 0, 0, 16, 6),  // both ports 0: the first connection's row
      PortConnection(1, 2, 65535, 80, 17, 80),
  };
  lw::LanComTable v6 = Table(0);
  v6.ipv6 = true;
  // The IPv6 node 2001:db8::1 is expected to be labelled in upper case with the run of zeros
  // compressed.
  v6.nodes = {{{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {}}};
  file.records = {Record(0, {v4, v6}), Record(1, {lw::LanComSubRecord(NodeTable(1, {listed}))})};
  // Record 1 holds its nodes and its connections as two separate tables; both are read.
  file.records[1].subRecords.push_back(ConnectionTable(1, {Connection(1, 2)}));

  const Measurement& nodes = Nodes();
  EXPECT_EQ(Labels(nodes), (std::vector<QString>{"192.168.1.20", "2001:DB8::1"}));

  const Measurement& connections = Connections();
  // Five rows from six entries: the SubKey 7 entry makes its own row with the same label, and
  // types 17 and 18 share the label "TCP/UDP Port 53" but not the row.
  EXPECT_EQ(Labels(connections), (std::vector<QString>{
                                     "10.0.0.1 <-> 10.0.0.2 : IP Type 6",
                                     "10.0.0.1 <-> 10.0.0.2 : IP Type 6",
                                     "10.0.0.1 <-> 10.0.0.2 : TCP/UDP Port 53",
                                     "10.0.0.1 <-> 10.0.0.2 : TCP/UDP Port 53",
                                     "10.0.0.1:65535 <-> 10.0.0.2:80 : HTTP",
                                 }));
  EXPECT_EQ(connections.Streams[1].Keys[4], 7);
  EXPECT_EQ(connections.Streams[2].Keys[0], 17);
  EXPECT_EQ(connections.Streams[3].Keys[0], 18);
  // The label shows 65535, while the key holds the port read as a signed 16-bit value.
  EXPECT_EQ(connections.Streams[4].Keys[2], -1) << "ports are widened with their sign in the keys";
}

// A name of a megabyte in PROTOCOL.INI labels its connection cut to 255
// characters, and the entries of every record still find their rows.
TEST_F(NodeConnectionTest, ALongNameFromProtocolIniIsCut) {
  // A one-mebibyte name for port 80.
  WriteProtocolIni("[UDPTCPPorts]\n80 \"" + std::string(1 << 20, 'n') + "\"\n");
  lw::LanComPortConnection later = PortConnection(1, 2, 1025, 80);
  // Source bytes go from 4000 to 7000, so sample 2 of row 1 should be 3000.
  later.counters[0].bytes += 3000;
  file.records = {Record(0, ConnectionTable(0, {}, {PortConnection(1, 2, 1025, 80), PortConnection(1, 3, 1025, 80)})),
                  Record(1, ConnectionTable(1, {}, {later}))};
  const Measurement& connections = Connections();
  const QString name(255, QLatin1Char('n'));
  EXPECT_EQ(Labels(connections), (std::vector<QString>{"10.0.0.1:1025 <-> 10.0.0.2:80 : " + name,
                                                       "10.0.0.1:1025 <-> 10.0.0.3:80 : " + name}));
  EXPECT_EQ(connections.SampleCount, 2);
  EXPECT_EQ(V(connections, kCounts, kSrcBytes, 1, 2), 3000);
  // Row 2 is absent from sample 2 and keeps 0.
  EXPECT_EQ(V(connections, kCounts, kSrcBytes, 2, 2), 0);
}

// Each case pairs subtype 31 with ExtKind 1 and 3 and subtype 20 with the others. ExtKinds 4 and
// 255 are expected to read like ExtKind 0: no line rates, yet the entries are still found.
TEST_F(NodeConnectionTest, TableLayoutsByExtKindAndTag) {
  // The second entry of each kind is only found when the entry and
  // extension sizes are right; line rates only come with ExtKind 2 and 3
  // (and always with IPv6 tables).
  struct Case {
    bool ipv6;
    std::uint8_t extKind;
    std::uint16_t subtype;
    bool lineRates;
  } const cases[] = {
      {false, 0, 20, false}, {false, 1, 31, false}, {false, 2, 20, true}, {false, 3, 31, true},
      {false, 4, 20, false}, {false, 255, 20, false}, {true, 0, 20, true}, {true, 1, 31, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ipv6 " << c.ipv6 << " ExtKind " << int{c.extKind});
    auto table = [&](std::int32_t n, std::uint32_t frames) {
      lw::LanComTable t = Table(n);
      t.ipv6 = c.ipv6;
      t.extKind = c.extKind;
      t.subtype = c.subtype;
      t.rate1 = 8000;  // bit/s
      // Node 1 goes from 100 to 200 bytes, 100 bytes in 10 s; node 2 stays at 200 bytes; frames
      // rise from 10 to 30 for both.
      t.nodes = {Node(1, static_cast<std::uint64_t>(100 + 100 * n), frames), Node(2, 200, frames)};
      t.connections = {Connection(1, 2), Connection(3, 4)};
      t.portConnections = {PortConnection(1, 2, 1000, 80), PortConnection(3, 4, 1001, 80)};
      // Only the last port connection's destination side differs, so its sample 1 values (77, 5,
      // 6) prove the last entry was located correctly.
      t.portConnections[1].counters[1] = Counters(77, frames, 5, 6);
      return t;
    };
    file.records = {Record(0, table(0, 10)), Record(1, table(1, 30))};
    const Measurement& nodes = Nodes();
    ASSERT_EQ(nodes.StreamCount, 2);
    // Sample 1 keeps the counters as read: 200. Sample 2 is 30 - 10 = 20 frames.
    EXPECT_EQ(V(nodes, kCounts, kNodeSrcBytes, 2, 1), 200);
    EXPECT_EQ(V(nodes, kCounts, kNodeSrcFrames, 2, 2), 20);
    // 100 bytes in 10 s are 80 bit/s: 1 % of the table's 8000 bit/s, or
    // of the logfile's 100 Mbit/s without line rates in the table.
    EXPECT_FLOAT_EQ(Single(V(nodes, kThroughput, kUtil, 1, 2)), Single(c.lineRates ? 80.0 / 8000 * 100 : 80.0 / 1e8 * 100));

    const Measurement& connections = Connections();
    ASSERT_EQ(connections.StreamCount, 4);
    EXPECT_EQ(connections.Streams[1].Label,
              c.ipv6 ? "A00:3:: <-> A00:4:: : IP Type 6" : "10.0.0.3 <-> 10.0.0.4 : IP Type 6");
    EXPECT_EQ(V(connections, kCounts, kDstBytes, 4, 1), 77);
    EXPECT_EQ(V(connections, kCounts, kDstRetrans, 4, 1), 5);
    EXPECT_EQ(V(connections, kCounts, kDstLowWin, 4, 1), 6);
  }
}

// A foreign sub-record (type -2038, 20 filler bytes) and a table of subtype 21 are skipped, and
// the table after them is still read. Node 9 in the skipped table gets no row.
TEST_F(NodeConnectionTest, OtherSubRecordsArePassedOver) {
  lw::ByteWriter filler;
  filler.Fill(20, 0xEE);
  lw::LanComTable wrongSubtype = NodeTable(0, {Node(9)});
  wrongSubtype.subtype = 21;
  file.records = {
      Record(0, {lw::LanComSubRecord(NodeTable(0, {Node(1)})), lw::SubRecord(-2038, 20, filler),
                 lw::LanComSubRecord(wrongSubtype), lw::LanComSubRecord(NodeTable(0, {Node(2)}))}),
      Record(1, NodeTable(1, {Node(1)})),
  };
  EXPECT_EQ(Labels(Nodes()), (std::vector<QString>{"10.0.0.1", "10.0.0.2"}));
}

TEST_F(NodeConnectionTest, ASubRecordLengthOfZeroEndsItsRecord) {
  // Both a zero and a negative length end the record: node 2, which comes after the stalled
  // sub-record, is never read. The next record is still read, so there are still two samples.
  for (const std::int32_t length : {0, -3}) {
    SCOPED_TRACE(length);
    lw::ByteWriter stalled;
    // A header with only a length, the IPv4 table tag and subtype 20, and no body.
    stalled.I32(length).U16(lw::kIPv4TableTag).U16(20);
    file.records = {
        Record(0, {lw::LanComSubRecord(NodeTable(0, {Node(1)})), stalled,
                   lw::LanComSubRecord(NodeTable(0, {Node(2)}))}),
        Record(1, NodeTable(1, {Node(3)})),
    };
    const Measurement& m = Nodes();
    EXPECT_EQ(Labels(m), (std::vector<QString>{"10.0.0.1", "10.0.0.3"}));
    EXPECT_EQ(m.SampleCount, 2);
  }
}

// A connection count of 0x7FFFFFFF fails only the connections pass, so Nodes is still added.
TEST_F(NodeConnectionTest, TablesThatLieFailTheirMeasurementOnly) {
  // Entry counts are bounded by the table's sub-record: a count beyond it
  // fails the pass that reads those entries, and only that one.
  lw::LanComTable lyingConnections = ConnectionTable(1, {Connection(1, 2)});
  lyingConnections.connectionCount = 0x7FFFFFFF;
  lyingConnections.nodes = {Node(1)};
  file.records = {Record(0, NodeTable(0, {Node(1)})), Record(1, lyingConnections)};
  const auto& nodesOnly = ImportAll();
  ASSERT_EQ(nodesOnly.size(), 1u);
  EXPECT_EQ(nodesOnly[0].Category, core::kCategoryNodes);

  // Connections read past the node entries: a node count that lies fails both.
  lw::LanComTable lyingNodes = ConnectionTable(1, {Connection(1, 2)});
  lyingNodes.nodes = {Node(1)};
  lyingNodes.nodeCount = 50;
  file.records = {Record(0, ConnectionTable(0, {Connection(1, 2)})), Record(1, lyingNodes)};
  EXPECT_TRUE(ImportAll().empty());
}

TEST_F(NodeConnectionTest, LimitWithThePrefilterOffAndOn) {
  // Records 1-3 hold nodes 1-2, 3-4, 5-6; the limit is 3.
  file.records = {Record(0, NodeTable(0, {Node(1), Node(2)})), Record(1, NodeTable(1, {Node(3), Node(4)})),
                  Record(2, NodeTable(2, {Node(5), Node(6)}))};
  // Six distinct nodes against a limit of 3.
  gMaxNodes = 3;

  // With the prompt off, rows are kept in order of first appearance up to the limit, and the
  // installed chooser must never be asked.
  gMaxPrompt = 1;
  ScriptedChooser unused;
  {
    decoders::ScopedStartRecordChooser installed(unused);
    const Measurement& off = Nodes();
    EXPECT_EQ(Labels(off), (std::vector<QString>{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    EXPECT_EQ(off.SampleCount, 3) << "every record is a sample";
  }
  EXPECT_TRUE(unused.seen.empty());

  gMaxPrompt = 0;
  ScriptedChooser chooser;
  // Choosing 2 starts the rows at record 2, so nodes 3 to 5 are kept. All three records remain
  // samples, and node 3 reads 0 in sample 1.
  chooser.choice = 2;
  {
    decoders::ScopedStartRecordChooser installed(chooser);
    const Measurement& on = Nodes();
    EXPECT_EQ(Labels(on), (std::vector<QString>{"10.0.0.3", "10.0.0.4", "10.0.0.5"}));
    EXPECT_EQ(on.SampleCount, 3);
    // Node 3 first appears in sample 2, and keeps 0 in sample 1.
    EXPECT_EQ(V(on, kCounts, kNodeSrcBytes, 1, 1), 0);
    EXPECT_EQ(V(on, kCounts, kNodeSrcBytes, 1, 2), 1000);
  }
  // The chooser is asked once, when a fourth row would pass the limit of 3.
  ASSERT_EQ(chooser.seen.size(), 1u) << "asked at the fourth row";
  EXPECT_EQ(chooser.seen[0].Text2, "Nodes");
  EXPECT_EQ(chooser.seen[0].TimeCount, 3);
  EXPECT_EQ(chooser.seen[0].Times[1].Seconds, kStart + 10) << "the record headers' times";
  EXPECT_EQ(chooser.seen[0].Times[1].Fraction, 500'000'000);
  // The prefilter state left by the import is checked as the tests expect it.
  EXPECT_EQ(gPrefilter.Applied, 0);
  EXPECT_EQ(gPrefilter.StartRecord, 1);

  // Exactly the limit: no dialog.
  gMaxNodes = 6;
  ScriptedChooser silent;
  decoders::ScopedStartRecordChooser installed(silent);
  EXPECT_EQ(Nodes().StreamCount, 6);
  EXPECT_TRUE(silent.seen.empty());

  // With a limit of 0, no measurement is added.
  gMaxNodes = 0;
  EXPECT_TRUE(ImportAll().empty());
}

// Limit 2: the plain connection and the first port connection fill it. Further port connections
// are dropped without asking the chooser.
TEST_F(NodeConnectionTest, PortConnectionsNeverTakeTheRowsPastTheLimit) {
  gMaxPrompt = 0;
  gMaxConnections = 2;
  file.records = {
      Record(0, ConnectionTable(0, {Connection(1, 2)}, {PortConnection(1, 2, 1, 2), PortConnection(1, 2, 3, 4)})),
      Record(1, ConnectionTable(1, {}, {PortConnection(1, 2, 5, 6)})),
  };
  ScriptedChooser chooser;
  decoders::ScopedStartRecordChooser installed(chooser);
  const Measurement& m = Connections();
  EXPECT_EQ(m.StreamCount, 2);
  EXPECT_TRUE(chooser.seen.empty());

  // A connection entry still does.
  file.records.push_back(Record(2, ConnectionTable(2, {Connection(7, 8)})));
  EXPECT_EQ(Connections().StreamCount, 2);
  EXPECT_EQ(chooser.seen.size(), 1u);
  EXPECT_EQ(chooser.seen[0].Text2, "Connections");
}

TEST_F(NodeConnectionTest, CountsAndRatesOfNodes) {
  // Consecutive values are chosen so that frames wrap near 2^32, source bytes fall, and
  // destination bytes exceed 2^32.
  lw::LanComNode first = Node(1);
  first.counters = {Counters(1000, 10), Counters(300, 3)};
  lw::LanComNode second = Node(1);
  second.counters = {Counters(6000, 4294967290u), Counters(900, 9)};
  lw::LanComNode third = Node(1);
  third.counters = {Counters(2000, 5), Counters((std::uint64_t{3} << 32) + 50, 10)};
  lw::LanComNode fourth = Node(1);
  fourth.counters = {Counters(2500, 5), Counters((std::uint64_t{5} << 32) + 10, 10)};
  lw::LanComTable t1 = NodeTable(0, {first});
  // Table 1 is a quarter second late, so the interval to sample 2 is 10 - 0.25 = 9.75 s.
  t1.nanoseconds = 250'000'000;
  file.records = {Record(0, t1), Record(1, NodeTable(1, {second})), Record(2, NodeTable(2, {third})),
                  Record(3, NodeTable(4, {fourth}))};
  const Measurement& m = Nodes();
  ASSERT_EQ(m.SampleCount, 4);
  auto count = [&](int stat, int n) { return V(m, kCounts, static_cast<std::int16_t>(stat), 1, n); };
  auto rate = [&](int stat, int n) { return V(m, kThroughput, static_cast<std::int16_t>(stat), 1, n); };

  // Sample 1: the counters as read, no rates, the frame length of the totals.
  EXPECT_EQ(count(kNodeSrcBytes, 1), 1000);
  EXPECT_EQ(count(kNodeDstBytes, 1), 300);
  EXPECT_EQ(count(kNodeSrcFrames, 1), 10);
  EXPECT_EQ(count(kNodeDstFrames, 1), 3);
  for (int stat : {kUtil, kBitRate, kFrameRate}) EXPECT_EQ(rate(stat, 1), 0) << stat;
  // Sample 1 frame length from the totals: 1000 bytes / 10 frames = 100.
  EXPECT_EQ(rate(kNodeFrameLength, 1), 100);

  // Sample 2, 9.75 s later: plain differences.
  EXPECT_EQ(m.SampleTimes[2].Interval, 9.75);
  EXPECT_EQ(count(kNodeSrcBytes, 2), 5000);
  EXPECT_FLOAT_EQ(Single(rate(kBitRate, 2)), Single(5000 * 8 / 9.75));
  EXPECT_FLOAT_EQ(Single(rate(kUtil, 2)), Single(5000 * 8 / 9.75 / 1e8 * 100));
  // 4294967290 - 10 = 4294967280 frames over 9.75 s.
  EXPECT_FLOAT_EQ(Single(rate(kFrameRate, 2)), Single(static_cast<float>(4294967280.0 / 9.75)));

  // Sample 3: frames 4294967290 -> 5 wrapped once; bytes 6000 -> 2000 fell:
  // the new count; Dest bytes above 2^32 differ exactly.
  EXPECT_EQ(count(kNodeSrcFrames, 3), 11);
  // Bytes fell from 6000 to 2000, which is not treated as a wrap: the new count 2000 is taken.
  EXPECT_EQ(count(kNodeSrcBytes, 3), 2000);
  EXPECT_EQ(count(kNodeDstBytes, 3), static_cast<float>((std::uint64_t{3} << 32) + 50 - 900));
  // 2000 bytes / 11 frames.
  EXPECT_FLOAT_EQ(Single(rate(kNodeFrameLength, 3)), Single(2000.0f / 11));
  // Sample 4 (20 s later): 2 x 2^32 - 40 more Dest bytes.
  EXPECT_EQ(count(kNodeDstBytes, 4), static_cast<float>((std::uint64_t{2} << 32) - 40));
  EXPECT_EQ(count(kNodeSrcFrames, 4), 0);
  EXPECT_EQ(rate(kNodeFrameLength, 4), 0) << "no frames";
  // 2500 - 2000 = 500 bytes over 20 s.
  EXPECT_FLOAT_EQ(Single(rate(kBitRate, 4)), Single(500 * 8 / 20.0));

  // Ranking: Source + Dest bytes of every sample.
  double total = 0;
  for (int n = 1; n <= 4; ++n) total += count(kNodeSrcBytes, n) + static_cast<double>(count(kNodeDstBytes, n));
  // A single total: the source plus destination byte counts of every sample, as stored.
  EXPECT_EQ(m.StreamTotals, (std::vector<double>{total}));
  EXPECT_EQ(m.SampleTimes[1], (core::SampleTime{kStart, 250'000'000, 0}));
  EXPECT_EQ(m.SampleTimes[4].Seconds, kStart + 40) << "the table's time, not the record's";
}

// Node 1 is missing from record 1: it reads 0 there, and in sample 3 it is differenced against
// sample 1, 700 - 100 = 600.
TEST_F(NodeConnectionTest, ANodeAbsentFromASampleKeepsZeroAndSpansTheGapWhenBack) {
  file.records = {Record(0, NodeTable(0, {Node(1, 100, 1), Node(2, 100, 1)})),
                  Record(1, NodeTable(1, {Node(2, 200, 2)})),
                  Record(2, NodeTable(2, {Node(1, 700, 7), Node(2, 300, 3)}))};
  const Measurement& m = Nodes();
  EXPECT_EQ(V(m, kCounts, kNodeSrcBytes, 1, 2), 0);
  EXPECT_EQ(V(m, kCounts, kNodeSrcBytes, 1, 3), 600);
  EXPECT_EQ(V(m, kCounts, kNodeSrcBytes, 2, 3), 100);
}

TEST_F(NodeConnectionTest, RetransmissionsAndLowWindowOfPortConnections) {
  lw::LanComPortConnection p1 = PortConnection(1, 2, 1025, 80);
  // From p1 to p2, source retransmissions rise 10 over 200 frames, a rate of 10 / 200 = 0.05; the
  // low-window count rises 4; destination retransmissions rise 3, low window 0, frames 30.
  p1.counters = {Counters(10'000, 100, 20, 5), Counters(1000, 50, 1, 2)};
  lw::LanComPortConnection p2 = p1;
  p2.counters = {Counters(30'000, 300, 30, 9), Counters(3000, 80, 4, 2)};
  lw::LanComConnection c1 = Connection(3, 4);
  lw::LanComConnection c2 = c1;
  c2.counters = {Counters(2500, 25), Counters(600, 6)};
  file.records = {Record(0, ConnectionTable(0, {c1}, {p1})), Record(1, ConnectionTable(1, {c2}, {p2}))};
  const Measurement& m = Connections();
  ASSERT_EQ(m.StreamCount, 2);
  auto port = [&](std::int16_t group, int stat, int n) { return V(m, group, static_cast<std::int16_t>(stat), 2, n); };
  EXPECT_EQ(port(kCounts, kSrcRetrans, 2), 10);
  EXPECT_EQ(port(kCounts, kSrcFrames, 2), 200);
  EXPECT_FLOAT_EQ(Single(port(kThroughput, kRetransmitRate, 2)), Single(0.05f)) << "a ratio, not a percentage";
  EXPECT_EQ(port(kCounts, kSrcLowWin, 2), 4);
  EXPECT_EQ(port(kCounts, kDstRetrans, 2), 3);
  EXPECT_EQ(port(kCounts, kDstLowWin, 2), 0);
  EXPECT_EQ(port(kCounts, kDstFrames, 2), 30);
  EXPECT_EQ(port(kThroughput, kFrameLength, 2), 100);
  // Sample 1 from the counters as read: 20 retransmissions / 100 frames = 0.2.
  EXPECT_FLOAT_EQ(Single(port(kThroughput, kRetransmitRate, 1)), Single(0.2f));
  // Source and destination bytes as read in sample 1, plus their differences in sample 2.
  EXPECT_EQ(m.StreamTotals[1], 10'000 + 1000 + 20'000 + 2000);

  auto conn = [&](std::int16_t group, int stat, int n) { return V(m, group, static_cast<std::int16_t>(stat), 1, n); };
  // c1 to c2: 2500 - 2000 and 600 - 500 bytes, 6 - 5 destination frames; plain connections have no
  // retransmission or low-window counts.
  EXPECT_EQ(conn(kCounts, kSrcBytes, 2), 500);
  EXPECT_EQ(conn(kCounts, kDstBytes, 2), 100);
  EXPECT_EQ(conn(kCounts, kDstFrames, 2), 1);
  for (int stat : {kSrcRetrans, kSrcLowWin, kDstRetrans, kDstLowWin}) EXPECT_EQ(conn(kCounts, stat, 2), 0) << stat;
  EXPECT_EQ(conn(kThroughput, kRetransmitRate, 2), 0);
  EXPECT_EQ(conn(kThroughput, kFrameLength, 2), 100);
}

// Expected order: a user line-speed profile, then a nonzero table rate1 when the table carries
// line rates, then the logfile's EQ rate, then LN. With none of them utilization is 0.
TEST_F(NodeConnectionTest, LineRateFallbacks) {
  struct Case {
    const char* title;
    std::uint8_t extKind;
    std::int32_t rate1;  // in the table
    std::uint32_t logLN;
    std::uint32_t logEQ;
    bool userRate;  // a line-speed profile's 10 Mbit/s
    double lineRate;
  } const cases[] = {
      {"the table's rate", 2, 4'000'000, 100'000'000, 50'000'000, false, 4'000'000},
      {"rate 0 in the table: EQ", 2, 0, 100'000'000, 50'000'000, false, 50'000'000},
      {"no rates in the table: EQ", 0, 4'000'000, 100'000'000, 50'000'000, false, 50'000'000},
      {"EQ 0: LN", 2, 0, 10'000'000, 0, false, 10'000'000},
      {"none at all", 2, 0, 0, 0, false, 0},
      {"a user rate wins", 2, 4'000'000, 100'000'000, 50'000'000, true, 10'000'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Line rates come from the logfile's configuration.
    file.config.Basic->LineRateLN = c.logLN;
    file.config.Basic->LineRateEQ = c.logEQ;
    lw::LanComTable t0 = NodeTable(0, {Node(1, 0, 0)});
    lw::LanComTable t1 = NodeTable(1, {Node(1, 100'000, 100)});
    for (auto* t : {&t0, &t1}) {
      t->extKind = c.extKind;
      t->rate1 = c.rate1;
      // rate2 is fixed at 1 and should not affect the outcome.
      t->rate2 = 1;
    }
    file.records = {Record(0, t0), Record(1, t1)};
    gLogFiles.clear();
    gProfiles = settings::ProfileSet{};
    AddLogfile(lw::BuildNodeConnectionLogfile(file), "lan.dat");
    if (c.userRate) {
      settings::LineSpeedProfile profile;
      profile.Entries[0] = {1, 11, 1, 100, 10};  // LAN, Fast Ethernet, user rate 10 Mbit/s
      gProfiles.LineSpeedProfiles.push_back(profile);
      // Assigns the profile added above to this logfile.
      gLogFiles[0].LineSpeedProfile = 0;
    }
    ASSERT_TRUE(Import(1));
    const Measurement& m = gLogFiles[0].Measurements.at(0);
    // 100000 bytes in 10 s is 80000 bit/s.
    const double bitRate = 100'000 * 8 / 10.0;
    // A line rate below 1 gives a utilization of 0 rather than a division.
    EXPECT_FLOAT_EQ(Single(V(m, kThroughput, kUtil, 1, 2)), Single(c.lineRate >= 1 ? bitRate / c.lineRate * 100 : 0));
  }
}

TEST_F(NodeConnectionTest, TwoTablesOfARecordMakeOneSample) {
  // Node 1 appears in both tables of record 0, first at 1000 bytes and then at 1500; node 2
  // appears only here.
  lw::LanComTable later = NodeTable(0, {Node(2), Node(1, 1500, 15)});
  later.seconds = kStart + 3;
  later.nanoseconds = 7;
  file.records = {Record(0, {lw::LanComSubRecord(NodeTable(0, {Node(1, 1000, 10)})), later}),
                  Record(1, NodeTable(1, {Node(1, 4000, 40)}))};
  const Measurement& m = Nodes();
  ASSERT_EQ(m.SampleCount, 2);
  EXPECT_EQ(m.SampleTimes[1], (core::SampleTime{kStart + 3, 7, 0})) << "the second table's time";
  // The same row twice in one sample: the later entry overwrites the first,
  // and in sample 1 it is the counter as read; both add to the ranking.
  EXPECT_EQ(V(m, kCounts, kNodeSrcBytes, 1, 1), 1500);
  // Ranking: the first entry 1000 + 500, the later 1500 + 750, then sample 2's 4000 - 1500 = 2500
  // and 2000 - 750 = 1250.
  EXPECT_EQ(m.StreamTotals[0], 1000 + 500 + 1500 + 750 + 2500 + 1250);
  // The next sample is measured against the later entry.
  EXPECT_EQ(V(m, kCounts, kNodeSrcBytes, 1, 2), 2500);
  // Node 2 is absent from sample 2 and keeps 0.
  EXPECT_EQ(V(m, kCounts, kNodeSrcBytes, 2, 2), 0);
}

TEST_F(NodeConnectionTest, WhenNothingIsAdded) {
  // Rows in one record only: fewer than two samples.
  file.records = {Record(0, NodeTable(0, {Node(1)})), Record(1, ConnectionTable(1, {Connection(1, 2)}))};
  EXPECT_TRUE(ImportAll().empty());

  // No configuration object.
  file.records.push_back(Record(2, NodeTable(2, {Node(1)})));
  file.withConfigObject = false;
  EXPECT_TRUE(ImportAll().empty());
  file.withConfigObject = true;
  EXPECT_EQ(ImportAll().size(), 1u);

  // Another mode.
  constexpr std::int16_t kOtherModes[] = {0, 3, 11};
  // A dispatch table holding only this decoder, limited to modes 0, 3 and 11; the built file is
  // not one of them, so Import fails and adds nothing.
  const decoders::DispatchRow table[] = {
      {34, decoders::kAnySubtype, false, &decoders::DecodeNodeConnectionStats, kOtherModes}};
  gLogFiles.clear();
  AddLogfile(lw::BuildNodeConnectionLogfile(file), "lan.dat");
  EXPECT_FALSE(Import(1, table));
  EXPECT_TRUE(gLogFiles[0].Measurements.empty());
}

}  // namespace
