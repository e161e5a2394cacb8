// Node and connection statistics (section type 34, with the configuration
// object "LanComConfig" in configuration section 41 of the same instance),
// decoded twice per section:
//   mode 2: the Nodes measurement, one row per node address;
//   mode 10: the Connections measurement, one row per connection (two
//     addresses and a protocol) and per port connection (two addresses, two
//     ports and a protocol).
// Both have the groups "Throughput" and "Counts", a cube of singles and one
// sample per record that holds rows of the mode. Rows are limited by
// gMaxNodes or gMaxConnections (collected from the chosen start record on,
// with the pre-filter).
//
// A record is its RecordHeader, 28 bytes not read, then sub-records stepped
// by their Length (in 32-bit words) from byte 40. A sub-record with tag
// 0xF70C (IPv4 addresses of 4 bytes) or 0xF70D (IPv6 addresses of 16 bytes)
// and subtype 20 or 31 is a table; every other one is passed over. A table:
//   header, 36 bytes: ExtKind (4, a byte; taken as 3 in IPv6 tables),
//     seconds (16), nanoseconds (20), node count (24), connection count
//     (28), port-connection count (32);
//   line rates, 8 bytes, for ExtKind 2 and 3: rate of the second direction,
//     then the rate of the first (bit/s; 0 = not given);
//   the node entries: address, MAC (6), 2 not used, two counter blocks;
//   the connection entries: address A, address B, two MACs (12), protocol
//     type (16-bit), protocol key (16-bit), sub-key (32-bit), two counter
//     blocks;
//   the port-connection entries: as connections, with port A and port B
//     (16-bit each) before the protocol type and 8 bytes not used before
//     the counter blocks;
//   each entry followed by an extension block whose size ExtKind gives.
// A counter block (24 bytes; 36 in port connections): bytes high and low
// words (0, 4), frames (16), then retransmitted frames (24) and low-window
// count (32). Counters are running totals; each sample holds their increase
// since the row's previous appearance.
#include "decoders/traffic/node_connection_stats.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/conversions.h"
#include "core/logfile_container.h"
#include "decoders/decoder_frame.h"
#include "decoders/traffic/stream_frame.h"
#include "protocol_names/protocol_stack_names.h"
#include "settings/settings_globals.h"

namespace decoders {
namespace {

constexpr std::int32_t kConfigType = 41;
constexpr std::string_view kConfigClass = "LanComConfig";
constexpr std::uint64_t kFirstSubRecordOffset = 40;

constexpr std::uint16_t kIPv4TableTag = 0xF70C;
constexpr std::uint16_t kIPv6TableTag = 0xF70D;
constexpr std::uint16_t kTableSubtypes[] = {20, 31};

constexpr std::uint64_t kTableHeaderSize = 36;
constexpr std::uint64_t kCounterBlockSize = 24;
constexpr std::uint64_t kPortCounterBlockSize = 36;

// What a table's ExtKind brings: the line rates after the header, and the
// extension block after each entry.
struct Extension {
  bool lineRates;
  std::uint64_t entry;      // after node and connection entries
  std::uint64_t portEntry;  // after port-connection entries
};
constexpr Extension kExtensions[] = {
    {false, 0, 0},   // 0
    {false, 8, 12},  // 1
    {true, 20, 24},  // 2
    {true, 20, 24},  // 3
};
constexpr std::uint8_t kIPv6ExtKind = 3;

constexpr Extension ExtensionOf(std::uint8_t extKind) {
  return extKind < std::size(kExtensions) ? kExtensions[extKind] : Extension{false, 0, 0};
}

// ---------------------------------------------------------------------------
// Statistics.

// "Throughput": the first three alike in both modes; nodes end with Frame
// Length, connections with Retransmit Frame Rate and Frame Length.
enum ThroughputStat : std::int16_t {
  kLineUtilization = 1, kBitRate = 2, kFrameRate = 3,
  kNodeFrameLength = 4,
  kRetransmitRate = 4, kConnectionFrameLength = 5,
};

constexpr StatDef kNodeThroughputStats[] = {
    {kLineUtilization, 5, 9200}, {kBitRate, 6, 9203}, {kFrameRate, 7, 9208}, {kNodeFrameLength, 10, 9212}};
constexpr StatDef kNodeCountStats[] = {
    {1, 1, 9205}, {2, 1, 9206, 9205}, {3, 2, 9210}, {4, 2, 9211, 9210}};
constexpr StatDef kConnectionThroughputStats[] = {{kLineUtilization, 5, 9200},
                                                  {kBitRate, 6, 9203},
                                                  {kFrameRate, 7, 9208},
                                                  {kRetransmitRate, 8, 9230},
                                                  {kConnectionFrameLength, 10, 9212}};
// Statistic 5 is none: it is never written and not offered.
constexpr StatDef kConnectionCountStats[] = {
    {1, 1, 9205}, {2, 2, 9210}, {3, 2, 9228}, {4, 2, 9231},
    {6, 1, 9206, 9205}, {7, 2, 9211, 9210}, {8, 2, 9229, 9228}, {9, 2, 9232, 9231}};

constexpr std::int16_t kThroughputGroup = 1;
constexpr std::int16_t kCountsGroup = 2;

// The counters of a counter block.
enum class Counter : std::uint8_t { Bytes, Frames, Retransmits, LowWindow };

// Where a row kind's counters go in "Counts": statistic := counter of block.
struct CountSource {
  std::int16_t stat;
  std::uint8_t block;  // 0 "Source", 1 "Dest"
  Counter counter;
};
constexpr CountSource kNodeCounts[] = {
    {1, 0, Counter::Bytes}, {2, 1, Counter::Bytes}, {3, 0, Counter::Frames}, {4, 1, Counter::Frames}};
constexpr CountSource kConnectionCounts[] = {
    {1, 0, Counter::Bytes}, {2, 0, Counter::Frames}, {6, 1, Counter::Bytes}, {7, 1, Counter::Frames}};
constexpr CountSource kPortConnectionCounts[] = {
    {1, 0, Counter::Bytes},       {2, 0, Counter::Frames},    {3, 0, Counter::Retransmits},
    {4, 0, Counter::LowWindow},   {6, 1, Counter::Bytes},     {7, 1, Counter::Frames},
    {8, 1, Counter::Retransmits}, {9, 1, Counter::LowWindow},
};

// The "Counts" statistics the throughput formulas and the ranking read.
struct CountStats {
  std::int16_t sourceBytes;
  std::int16_t destBytes;
  std::int16_t sourceFrames;
  std::int16_t sourceRetransmits;
};

struct ModeDef {
  std::int16_t mode;
  std::int16_t category;
  std::int32_t* limit;
  std::int16_t rowKind;  // StreamEntry::RowKind of every row
  GroupDef throughput;
  GroupDef counts;
  CountStats countStats;
  std::int16_t frameLength;  // in "Throughput"
};

constexpr ModeDef kModes[] = {
    {kNodesMode, core::kCategoryNodes, &gMaxNodes, 0,
     {kThroughputGroup, 9101, 4, 1, kNodeThroughputStats},
     {kCountsGroup, 9102, 4, 1, kNodeCountStats},
     {1, 2, 3, 0},
     kNodeFrameLength},
    {kConnectionsMode, core::kCategoryConnections, &gMaxConnections, 5,
     {kThroughputGroup, 9101, 5, 1, kConnectionThroughputStats},
     {kCountsGroup, 9102, 9, 1, kConnectionCountStats},
     {1, 6, 2, 3},
     kConnectionFrameLength},
};

const ModeDef* FindMode(std::int16_t mode) {
  for (const ModeDef& def : kModes) {
    if (def.mode == mode) return &def;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Rows.

enum class RowKind : std::uint8_t { Node, Connection, PortConnection };

// A row's identity: its addresses (as numbers of their texts, RowTexts) and
// for connections the ports, protocol and sub-key. Node rows have only
// address A; connection rows have ports 0, and so has a port connection whose
// ports are both 0 (it is that connection's row). The label follows from the
// key and is made once per row (RowLabel), never per entry.
struct RowKey {
  std::uint32_t addressA = 0;
  std::uint32_t addressB = 0;
  std::int16_t portA = 0;
  std::int16_t portB = 0;
  std::int16_t protocolType = 0;
  std::int16_t protocolKey = 0;
  std::int32_t subKey = 0;
  bool operator==(const RowKey&) const = default;
};

struct RowKeyHash {
  std::size_t operator()(const RowKey& k) const {
    return qHashMulti(0, k.addressA, k.addressB, k.portA, k.portB, k.protocolType, k.protocolKey, k.subKey);
  }
};

struct CounterBlock {
  std::uint64_t bytes = 0;
  std::uint32_t frames = 0;
  std::uint32_t retransmits = 0;
  std::uint32_t lowWindow = 0;

  double Value(Counter c) const {
    switch (c) {
      case Counter::Bytes: return static_cast<double>(bytes);
      case Counter::Frames: return frames;
      case Counter::Retransmits: return retransmits;
      case Counter::LowWindow: return lowWindow;
    }
    return 0;
  }
};

// One entry of a table as a row.
struct Row {
  RowKey key;
  RowKind kind = RowKind::Node;
  std::array<CounterBlock, 2> blocks;
};

CounterBlock ReadCounterBlock(platform::ByteCursor& in, bool portCounters) {
  platform::ByteCursor block = in.Take(portCounters ? kPortCounterBlockSize : kCounterBlockSize);
  CounterBlock c;
  const std::uint64_t high = block.U32();
  const std::uint64_t low = block.U32();
  c.bytes = high << 32 | low;
  block.Skip(8);
  c.frames = block.U32();
  if (portCounters) {
    block.Skip(4);
    c.retransmits = block.U32();
    block.Skip(4);
    c.lowWindow = block.U32();
  }
  return c;
}

// The texts of one call's rows: address texts and protocol names, each
// made once per address and per type and key. An address is known by the
// number of its text, so two addresses written alike are one.
class RowTexts {
 public:
  std::uint32_t Address(platform::ByteCursor& in, bool ipv6) {
    if (!ipv6) {
      const std::int32_t address = in.I32();
      return Cached(v4_, address, [&] { return Number(FormatIPv4Address(address, 0)); });
    }
    const std::span<const std::uint8_t> bytes = in.Bytes(16);
    return Cached(v6_, std::string(bytes.begin(), bytes.end()),
                  [&] { return Number(FormatIPv6Address(std::span<const std::uint8_t, 16>(bytes.data(), 16))); });
  }
  const QString& AddressText(std::uint32_t number) const { return addresses_[number]; }

  // TCP (17) and UDP (18) ports are named as TCP/UDP ports (19), so that
  // both get the same name.
  const QString& Protocol(std::int16_t type, std::int16_t key) {
    const std::int16_t lookedUp = type == 17 || type == 18 ? std::int16_t{19} : type;
    const std::uint32_t id = static_cast<std::uint32_t>(static_cast<std::uint16_t>(lookedUp)) << 16 |
                             static_cast<std::uint16_t>(key);
    return Cached(names_, id,
                  [&] { return protocol_names::LookupProtocolName(lookedUp, key, protocol_names::LabelStack{}); });
  }

 private:
  template <typename Key, typename Value, typename Make>
  static const Value& Cached(std::unordered_map<Key, Value>& cache, const Key& key, Make&& make) {
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, make()).first;
    return it->second;
  }
  std::uint32_t Number(const QString& text) {
    const auto [it, fresh] = numbers_.try_emplace(text, static_cast<std::uint32_t>(addresses_.size()));
    if (fresh) addresses_.push_back(text);
    return it->second;
  }

  std::unordered_map<std::int32_t, std::uint32_t> v4_;
  std::unordered_map<std::string, std::uint32_t> v6_;
  std::unordered_map<QString, std::uint32_t> numbers_;
  std::vector<QString> addresses_;
  std::unordered_map<std::uint32_t, QString> names_;
};

// A row's stream label: a node's address; for a connection "A <-> B : name"
// with ":port" after each address when the row has ports.
QString RowLabel(const RowKey& key, RowKind kind, RowTexts& texts) {
  const QString& a = texts.AddressText(key.addressA);
  if (kind == RowKind::Node) return a;
  const QString& b = texts.AddressText(key.addressB);
  const QString& protocol = texts.Protocol(key.protocolType, key.protocolKey);
  const bool ports = key.portA != 0 || key.portB != 0;
  QString label;
  label.reserve(a.size() + b.size() + protocol.size() + 20);
  label += a;
  if (ports) label += QLatin1Char(':') + QString::number(static_cast<std::uint16_t>(key.portA));
  label += QLatin1String(" <-> ") + b;
  if (ports) label += QLatin1Char(':') + QString::number(static_cast<std::uint16_t>(key.portB));
  label += QLatin1String(" : ") + protocol;
  return label;
}

// ---------------------------------------------------------------------------
// Tables.

struct TableHeader {
  std::uint8_t extKind = 0;  // as it counts: 3 in IPv6 tables
  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
  std::int32_t nodeCount = 0;
  std::int32_t connectionCount = 0;
  std::int32_t portConnectionCount = 0;
  std::optional<std::array<std::int32_t, 2>> lineRates;  // first direction, second direction
};

// One table of a record; its entries are taken kind by kind, in file order,
// each kind's entries bounded by the sub-record's end.
class Table {
 public:
  // nullopt when the sub-record is not a table.
  static std::optional<Table> Open(const SubRecord& sub) {
    const auto tag = static_cast<std::uint16_t>(sub.header.Tag);
    const auto subtype = static_cast<std::uint16_t>(sub.header.Subtype);
    if (tag != kIPv4TableTag && tag != kIPv6TableTag) return std::nullopt;
    if (std::find(std::begin(kTableSubtypes), std::end(kTableSubtypes), subtype) == std::end(kTableSubtypes)) {
      return std::nullopt;
    }
    Table t;
    t.ipv6_ = tag == kIPv6TableTag;
    t.rest_ = sub.bytes.Rest();
    platform::ByteCursor h = t.rest_.Take(kTableHeaderSize);
    h.Skip(4);
    const std::uint8_t extKind = h.U8();
    h.Skip(11);
    t.header.extKind = t.ipv6_ ? kIPv6ExtKind : extKind;
    t.header.seconds = h.I32();
    t.header.nanoseconds = h.I32();
    t.header.nodeCount = h.I32();
    t.header.connectionCount = h.I32();
    t.header.portConnectionCount = h.I32();
    t.extension_ = ExtensionOf(t.header.extKind);
    if (t.extension_.lineRates) {
      const std::int32_t second = t.rest_.I32();
      const std::int32_t first = t.rest_.I32();
      t.header.lineRates = std::array{first, second};
    }
    return t;
  }

  bool ipv6() const { return ipv6_; }

  // The bytes of the entries of each kind (none for a count of 0 or less);
  // taken in this order. platform::ReadPastEnd when they run past the table.
  platform::ByteCursor TakeNodes() { return Take(header.nodeCount, NodeSize()); }
  platform::ByteCursor TakeConnections() { return Take(header.connectionCount, ConnectionSize()); }
  platform::ByteCursor TakePortConnections() { return Take(header.portConnectionCount, PortConnectionSize()); }

  std::uint64_t NodeSize() const { return AddressSize() + 8 + 2 * kCounterBlockSize + extension_.entry; }
  std::uint64_t ConnectionSize() const { return 2 * AddressSize() + 20 + 2 * kCounterBlockSize + extension_.entry; }
  std::uint64_t PortConnectionSize() const {
    return 2 * AddressSize() + 24 + 8 + 2 * kPortCounterBlockSize + extension_.portEntry;
  }

  TableHeader header;

 private:
  std::uint64_t AddressSize() const { return ipv6_ ? 16 : 4; }
  platform::ByteCursor Take(std::int32_t count, std::uint64_t size) {
    if (count <= 0) return rest_.Take(0);
    return rest_.Take(static_cast<std::uint64_t>(count) * size);  // at most 2^31 x 136: no overflow
  }

  bool ipv6_ = false;
  Extension extension_{};
  platform::ByteCursor rest_;
};

Row ReadNode(platform::ByteCursor entry, bool ipv6, RowTexts& texts) {
  Row row;
  row.kind = RowKind::Node;
  row.key.addressA = texts.Address(entry, ipv6);
  entry.Skip(8);  // MAC address, 2 not used
  row.blocks[0] = ReadCounterBlock(entry, false);
  row.blocks[1] = ReadCounterBlock(entry, false);
  return row;
}

Row ReadConnection(platform::ByteCursor entry, bool ipv6, RowKind kind, RowTexts& texts) {
  const bool ports = kind == RowKind::PortConnection;
  Row row;
  row.kind = kind;
  RowKey& key = row.key;
  key.addressA = texts.Address(entry, ipv6);
  key.addressB = texts.Address(entry, ipv6);
  entry.Skip(12);  // the two MAC addresses
  std::uint16_t portA = 0;
  std::uint16_t portB = 0;
  if (ports) {
    portA = entry.U16();
    portB = entry.U16();
  }
  key.portA = static_cast<std::int16_t>(portA);
  key.portB = static_cast<std::int16_t>(portB);
  key.protocolType = entry.I16();
  key.protocolKey = entry.I16();
  key.subKey = entry.I32();
  if (ports) entry.Skip(8);
  row.blocks[0] = ReadCounterBlock(entry, ports);
  row.blocks[1] = ReadCounterBlock(entry, ports);
  return row;
}

// Calls visit(table) for each table of the record, in file order, until it
// returns false. A sub-record whose Length would not move the walk on ends
// the record's walk.
template <typename Visit>
void ForEachTable(const Record& record, Visit&& visit) {
  SubRecordWalk subs(record, kFirstSubRecordOffset);
  while (!subs.AtEnd()) {
    const std::optional<SubRecord> sub = subs.NextUnlessStalled();
    if (!sub) return;
    std::optional<Table> table = Table::Open(*sub);
    if (table && !visit(*table)) return;
  }
}

// Calls each(row) for each entry of a kind's entry bytes, until it returns false.
template <typename Each>
bool ForEachEntry(platform::ByteCursor entries, std::uint64_t size, Each&& each) {
  while (!entries.AtEnd()) {
    if (!each(entries.Take(size))) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The decoder's call.

class NodeConnectionCall {
 public:
  NodeConnectionCall(const DataBlock& block, const ModeDef& mode) : block_(block), mode_(mode) {}

  bool Decode() {
    const std::int32_t limit = *mode_.limit;
    SelectEntities({limit, CategoryNameId(mode_.category)},
                   [&](const EntityScanRule& rule) { return CollectRows(rule); },
                   [&] { return RecordCandidateTimes(block_); });
    const std::int32_t samples = CountSamples();
    if (samples < 2 || rows_.empty()) return false;

    core::Measurement& m = BeginMeasurement(mode_.category);
    m.SampleCount = samples;
    SetStreams(m, Streams());
    SetGroups(m, {MakeGroup(mode_.throughput), MakeGroup(mode_.counts)});
    SizeMeasurement(m, 4);
    FillSamples(m);
    return true;
  }

 private:
  bool Nodes() const { return mode_.mode == kNodesMode; }

  // The first pass: the rows, in order of first appearance, from the rule's
  // start record on.
  std::size_t CollectRows(const EntityScanRule& rule) {
    rows_.clear();
    RecordWalk records(block_);
    for (std::int32_t r = 1; r <= block_.RecordCount(); ++r) {
      const Record record = records.Next();
      if (r < rule.StartRecord()) continue;
      bool stopped = false;
      auto add = [&](const Row& row) {
        rows_.Add(row.key, row.kind);
        stopped = rule.StopsAt(rows_.size());
        return !stopped;
      };
      ForEachTable(record, [&](Table& t) {
        const bool ipv6 = t.ipv6();
        if (Nodes()) {
          ForEachEntry(t.TakeNodes(), t.NodeSize(),
                       [&](platform::ByteCursor e) { return add(ReadNode(e, ipv6, texts_)); });
        } else {
          t.TakeNodes();  // read only to reach the connections
          ForEachEntry(t.TakeConnections(), t.ConnectionSize(), [&](platform::ByteCursor e) {
            return add(ReadConnection(e, ipv6, RowKind::Connection, texts_));
          });
          // Port connections are examined only while the rows are below the
          // limit: they never take the rows past it.
          if (!stopped && rows_.size() < rule.Limit()) {
            ForEachEntry(t.TakePortConnections(), t.PortConnectionSize(), [&](platform::ByteCursor e) {
              return rows_.size() < rule.Limit() && add(ReadConnection(e, ipv6, RowKind::PortConnection, texts_));
            });
          }
        }
        stopped = rule.StopsAt(rows_.size());
        return !stopped;
      });
      if (stopped) break;
    }
    return rows_.size();
  }

  bool HasRowsOfMode(const TableHeader& t) const {
    return Nodes() ? t.nodeCount > 0 : t.connectionCount > 0 || t.portConnectionCount > 0;
  }

  // The samples: the records, from the first, that hold a table with rows
  // of the mode.
  std::int32_t CountSamples() const {
    std::int32_t samples = 0;
    RecordWalk records(block_);
    for (std::int32_t r = 1; r <= block_.RecordCount(); ++r) {
      bool rows = false;
      ForEachTable(records.Next(), [&](const Table& t) {
        rows = HasRowsOfMode(t.header);
        return !rows;
      });
      if (rows) ++samples;
    }
    return samples;
  }

  std::vector<core::StreamEntry> Streams() {
    std::vector<core::StreamEntry> streams;
    streams.reserve(rows_.size());
    for (const auto& row : rows_) {
      core::StreamEntry s;
      s.RowKind = mode_.rowKind;
      s.Label = RowLabel(row.key, row.info, texts_);
      if (!Nodes()) {
        s.Keys[0] = row.key.protocolType;
        s.Keys[1] = row.key.protocolKey;
        s.Keys[2] = row.key.portA;
        s.Keys[3] = row.key.portB;
        s.Keys[4] = row.key.subKey;
      }
      streams.push_back(std::move(s));
    }
    return streams;
  }

  // The line rates of a sample: the last table's own, else those of the
  // logfile's configuration; a line-speed profile's user rate overrides them.
  void UpdateLineRates(const TableHeader& last) {
    if (last.lineRates) lineRates_ = {(*last.lineRates)[0], (*last.lineRates)[1]};
    const std::int64_t ln = gLogConfig.LineRateLN;
    const std::int64_t eq = gLogConfig.LineRateEQ;
    if (lineRates_[0] == 0) lineRates_[0] = eq;
    if (lineRates_[1] == 0) lineRates_[1] = ln;
    if (lineRates_[0] == 0) lineRates_[0] = ln;
    if (lineRates_[1] == 0) lineRates_[1] = eq;
    if (core::CurrentLogFile().UserRateApplied == -1) lineRates_ = {ln, eq};
  }

  // The second pass: every record from the first; one sample per record
  // with rows of the mode, its time from the record's last table.
  void FillSamples(core::Measurement& m) {
    previous_.assign(rows_.size(), {});
    RecordWalk records(block_);
    std::int32_t n = 0;
    std::vector<Row> nodes;
    std::vector<Row> connections;
    std::vector<Row> portConnections;
    for (std::int32_t r = 1; r <= block_.RecordCount(); ++r) {
      ShowRecordProgress(r, block_.RecordCount());
      const Record record = records.Next();
      nodes.clear();
      connections.clear();
      portConnections.clear();
      std::optional<TableHeader> last;
      ForEachTable(record, [&](Table& t) {
        last = t.header;
        const bool ipv6 = t.ipv6();
        const platform::ByteCursor nodeBytes = t.TakeNodes();
        if (Nodes()) {
          ForEachEntry(nodeBytes, t.NodeSize(), [&](platform::ByteCursor e) {
            nodes.push_back(ReadNode(e, ipv6, texts_));
            return true;
          });
          return true;
        }
        ForEachEntry(t.TakeConnections(), t.ConnectionSize(), [&](platform::ByteCursor e) {
          connections.push_back(ReadConnection(e, ipv6, RowKind::Connection, texts_));
          return true;
        });
        ForEachEntry(t.TakePortConnections(), t.PortConnectionSize(), [&](platform::ByteCursor e) {
          portConnections.push_back(ReadConnection(e, ipv6, RowKind::PortConnection, texts_));
          return true;
        });
        return true;
      });
      if (nodes.empty() && connections.empty() && portConnections.empty()) continue;
      if (n == m.SampleCount) throw DecodeError("more samples than counted");
      gCurrentSample = ++n;
      SetLoggedTime(m.SampleTimes, n, last->seconds, last->nanoseconds);
      UpdateLineRates(*last);
      for (const std::vector<Row>* rows : {&nodes, &connections, &portConnections}) {
        for (const Row& row : *rows) FillRow(m, n, row);
      }
    }
  }

  // One row of sample n; a row that is not among the collected ones is
  // passed over.
  void FillRow(core::Measurement& m, std::int32_t n, const Row& row) {
    const auto known = rows_.IndexOf(row.key);
    if (!known) return;
    const auto stream = static_cast<std::int32_t>(*known + 1);
    auto cell = [&](std::int16_t group, std::int16_t stat) -> float& {
      return m.SingleValues(1, stat, stream, group, n);
    };
    std::array<CounterBlock, 2>& previous = previous_[*known];

    // The counts: from sample 2 on, the increase since the row's previous
    // appearance (a 64-bit byte counter that fell was reset, a 32-bit
    // counter wraps once); in sample 1 the counters as read.
    std::span<const CountSource> sources = kNodeCounts;
    if (row.kind == RowKind::Connection) sources = kConnectionCounts;
    if (row.kind == RowKind::PortConnection) sources = kPortConnectionCounts;
    for (const CountSource& source : sources) {
      const double current = row.blocks[source.block].Value(source.counter);
      double value = current;
      if (n >= 2) {
        const double before = previous[source.block].Value(source.counter);
        value = source.counter == Counter::Bytes ? CounterDelta64(before, current) : CounterDelta32(before, current);
      }
      cell(kCountsGroup, source.stat) = static_cast<float>(value);
    }

    const CountStats& counts = mode_.countStats;
    const double sourceBytes = cell(kCountsGroup, counts.sourceBytes);
    const double sourceFrames = cell(kCountsGroup, counts.sourceFrames);
    m.StreamTotals[*known] += sourceBytes + static_cast<double>(cell(kCountsGroup, counts.destBytes));

    const double interval = m.SampleTimes[static_cast<std::size_t>(n)].Interval;
    if (interval > 0) {
      cell(kThroughputGroup, kBitRate) = static_cast<float>(BitRate(sourceBytes, interval));
      cell(kThroughputGroup, kFrameRate) = static_cast<float>(PerSecond(sourceFrames, interval));
      cell(kThroughputGroup, kLineUtilization) = static_cast<float>(
          Utilisation(cell(kThroughputGroup, kBitRate), static_cast<double>(lineRates_[0])));
    } else {
      for (const std::int16_t stat : {kBitRate, kFrameRate, kLineUtilization}) cell(kThroughputGroup, stat) = 0;
    }
    const bool retransmits = row.kind == RowKind::PortConnection;
    if (sourceFrames > 0) {
      cell(kThroughputGroup, mode_.frameLength) = static_cast<float>(sourceBytes / sourceFrames);
      if (retransmits) {
        cell(kThroughputGroup, kRetransmitRate) =
            static_cast<float>(cell(kCountsGroup, counts.sourceRetransmits) / sourceFrames);
      }
    } else {
      cell(kThroughputGroup, mode_.frameLength) = 0;
      if (!Nodes()) cell(kThroughputGroup, kRetransmitRate) = 0;
    }

    // What the row's next appearance is measured against. Connection rows
    // keep the previous retransmission and low-window counts.
    for (std::size_t b = 0; b < 2; ++b) {
      previous[b].bytes = row.blocks[b].bytes;
      previous[b].frames = row.blocks[b].frames;
      if (retransmits) {
        previous[b].retransmits = row.blocks[b].retransmits;
        previous[b].lowWindow = row.blocks[b].lowWindow;
      }
    }
  }

  const DataBlock& block_;
  const ModeDef& mode_;
  RowTexts texts_;
  // The collected rows by identity, with the kind of entry that first gave each.
  EntityList<RowKey, RowKind, RowKeyHash> rows_;
  // Per row, the raw counters of its last appearance.
  std::vector<std::array<CounterBlock, 2>> previous_;
  std::array<std::int64_t, 2> lineRates_{0, 0};
};

}  // namespace

bool DecodeNodeConnectionStats(std::int16_t h, std::int16_t mode) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    if (!FindDecoderConfig(kConfigType, block.Instance(), kConfigClass)) return false;
    const ModeDef* def = FindMode(mode);
    if (!def || !LimitAllowsEntities(*def->limit)) return false;
    block.CheckRecordCount(kRecordHeaderSize);
    return NodeConnectionCall(block, *def).Decode();
  });
}

}  // namespace decoders
