// Node and connection statistics blocks (section type 34) and whole LAN
// logfiles around them: records of IPv4 (tag 0xF70C) and IPv6 (tag 0xF70D)
// tables of nodes, connections and port connections, read by the node and
// connection statistics decoder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "logwriter/logfile_writer.h"

namespace logwriter {

inline constexpr std::uint16_t kIPv4TableTag = 0xF70C;
inline constexpr std::uint16_t kIPv6TableTag = 0xF70D;
inline constexpr std::size_t kLanComTableHeaderSize = 36;
inline constexpr std::size_t kLanComRecordPrefix = 28;  // between the RecordHeader and the first sub-record

// An address as written: in an IPv4 table the first four bytes in dotted
// order (written as a little-endian number whose most significant byte is
// the first), in an IPv6 table all sixteen in file order.
using LanAddress = std::array<std::uint8_t, 16>;
constexpr LanAddress IPv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return LanAddress{a, b, c, d};
}

// One counter block (running totals).
struct LanComCounters {
  std::uint64_t bytes = 0;
  std::uint32_t frames = 0;
  std::uint32_t retransmits = 0;  // port connections only
  std::uint32_t lowWindow = 0;    // port connections only
};

struct LanComNode {
  LanAddress address{};
  std::array<LanComCounters, 2> counters{};  // "Source", "Dest"
};

struct LanComConnection {
  LanAddress a{};
  LanAddress b{};
  std::int16_t protocolType = 19;
  std::int16_t protocolKey = 0;
  std::int32_t subKey = 0;
  std::array<LanComCounters, 2> counters{};
};

struct LanComPortConnection {
  LanAddress a{};
  LanAddress b{};
  std::uint16_t portA = 0;
  std::uint16_t portB = 0;
  std::int16_t protocolType = 17;
  std::int16_t protocolKey = 6;
  std::int32_t subKey = 0;
  std::array<LanComCounters, 2> counters{};
};

struct LanComTable {
  bool ipv6 = false;
  std::uint16_t subtype = 20;  // 20 or 31
  std::uint8_t extKind = 0;    // written as is; an IPv6 table is read as 3 whatever it holds
  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
  std::int32_t rate1 = 0;  // line rates, written when the table is read with them
  std::int32_t rate2 = 0;
  std::vector<LanComNode> nodes;
  std::vector<LanComConnection> connections;
  std::vector<LanComPortConnection> portConnections;
  // Header counts written instead of the entries' counts (the entries are
  // written as they are).
  std::optional<std::int32_t> nodeCount;
  std::optional<std::int32_t> connectionCount;
  std::optional<std::int32_t> portConnectionCount;
};

// What a table's ExtKind brings, as read: the line rates, and the extension
// block after node and connection entries and after port-connection entries.
struct LanComExtension {
  bool lineRates;
  std::size_t entry;
  std::size_t portEntry;
};
LanComExtension LanComExtensionOf(const LanComTable& table);

// A sub-record of a record: a table, or bytes written as they are (another
// sub-record, or a broken header).
using LanComSubRecord = std::variant<LanComTable, ByteWriter>;

struct LanComRecord {
  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
  std::vector<LanComSubRecord> subRecords;
};

// The table sub-record: header, tag and subtype, the table's body.
ByteWriter LanComTableSubRecord(const LanComTable& table);
// The record: RecordHeader, 28 bytes not read, the sub-records.
ByteWriter LanComStatsRecord(const LanComRecord& record);
ByteWriter LanComStatsRecords(std::span<const LanComRecord> records);

struct NodeConnectionLogfile : LanBlockLogfile {
  NodeConnectionLogfile() { blockName = "Node and Connection Statistics"; }
  std::vector<LanComRecord> records;
};

// A LAN logfile: the configuration sections, the configuration section
// (1, 41, instance) with "LanComConfig", the block (its header's times from
// the first and last record) and the names section.
LogfileBuilder BuildNodeConnectionLogfile(const NodeConnectionLogfile& file);

}  // namespace logwriter
