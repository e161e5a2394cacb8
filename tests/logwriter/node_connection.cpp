/*
 * Builds the bytes of node and connection statistics records. Each table becomes a sub-record: a
 * 36-byte header, then node, connection and port-connection entries, each followed by filler whose
 * size LanComExtensionOf takes from ExtKind. LanComStatsRecord puts a 28-byte prefix and the
 * sub-records into a Record, and LanComStatsRecords joins records. BuildNodeConnectionLogfile
 * wraps them in a LAN logfile with a "LanComConfig" section of type 41 and a block of section type
 * 34.
 */
#include "logwriter/node_connection.h"

namespace logwriter {
namespace {

void Address(ByteWriter& out, const LanAddress& address, bool ipv6) {
  if (ipv6) {
    out.Bytes(address);
    return;
  }
  out.U32(static_cast<std::uint32_t>(address[0]) << 24 | static_cast<std::uint32_t>(address[1]) << 16 |
          static_cast<std::uint32_t>(address[2]) << 8 | address[3]);
}

// Bytes go as high word then low word. A block is 24 bytes, or 36 with the port fields.
void Counters(ByteWriter& out, const LanComCounters& c, bool ports) {
  out.U32(static_cast<std::uint32_t>(c.bytes >> 32)).U32(static_cast<std::uint32_t>(c.bytes));
  out.Fill(8, 0x61).U32(c.frames).Fill(4, 0x62);
  if (ports) out.U32(c.retransmits).Fill(4, 0x63).U32(c.lowWindow);
}

// A given header count wins even when it disagrees with the entries, which are written anyway.
std::int32_t Count(std::optional<std::int32_t> given, std::size_t entries) {
  return given.value_or(static_cast<std::int32_t>(entries));
}

}  // namespace

// An IPv6 table counts as kind 3 whatever extKind holds. Kind 1 adds 8 and 12 bytes with no rates,
// kinds 2 and 3 add rates plus 20 and 24 bytes, and any other kind adds nothing.
LanComExtension LanComExtensionOf(const LanComTable& table) {
  switch (table.ipv6 ? 3 : table.extKind) {
    case 1: return {false, 8, 12};
    case 2:
    case 3: return {true, 20, 24};
    default: return {false, 0, 0};
  }
}

ByteWriter LanComTableSubRecord(const LanComTable& t) {
  const LanComExtension ext = LanComExtensionOf(t);
  ByteWriter body;
  // The raw extKind is written, not the derived kind. With the counts the header is 4+1+11+8+12 =
  // 36 bytes.
  body.U32(0x4C434F4D).U8(t.extKind).Fill(11, 0x64).I32(t.seconds).I32(t.nanoseconds);
  body.I32(Count(t.nodeCount, t.nodes.size()))
      .I32(Count(t.connectionCount, t.connections.size()))
      .I32(Count(t.portConnectionCount, t.portConnections.size()));
  // rate2 comes before rate1.
  if (ext.lineRates) body.I32(t.rate2).I32(t.rate1);
  // An IPv4 node entry is 4+8+2×24 = 60 bytes before its extension.
  for (const LanComNode& n : t.nodes) {
    Address(body, n.address, t.ipv6);
    body.Fill(6, 0xAA).Fill(2, 0x65);
    for (const auto& c : n.counters) Counters(body, c, false);
    body.Fill(ext.entry, 0x66);
  }
  for (const LanComConnection& c : t.connections) {
    Address(body, c.a, t.ipv6);
    Address(body, c.b, t.ipv6);
    body.Fill(12, 0xBB).I16(c.protocolType).I16(c.protocolKey).I32(c.subKey);
    for (const auto& block : c.counters) Counters(body, block, false);
    body.Fill(ext.entry, 0x67);
  }
  for (const LanComPortConnection& p : t.portConnections) {
    Address(body, p.a, t.ipv6);
    Address(body, p.b, t.ipv6);
    // Port connections use the 36-byte counter form.
    body.Fill(12, 0xCC).U16(p.portA).U16(p.portB).I16(p.protocolType).I16(p.protocolKey).I32(p.subKey);
    body.Fill(8, 0x68);
    for (const auto& block : p.counters) Counters(body, block, true);
    body.Fill(ext.portEntry, 0x69);
  }
  // SubRecord pads the body to whole words.
  return SubRecord(static_cast<std::int16_t>(t.ipv6 ? kIPv6TableTag : kIPv4TableTag),
                   static_cast<std::int16_t>(t.subtype), body);
}

ByteWriter LanComStatsRecord(const LanComRecord& r) {
  ByteWriter body;
  body.Fill(kLanComRecordPrefix, 0x6A);
  for (const LanComSubRecord& sub : r.subRecords) {
    if (const auto* table = std::get_if<LanComTable>(&sub)) {
      body.Append(LanComTableSubRecord(*table));
    } else {
      // Raw bytes go in unchanged, so broken headers can sit among tables.
      body.Append(std::get<ByteWriter>(sub));
    }
  }
  return Record(r.seconds, r.nanoseconds, body);
}

ByteWriter LanComStatsRecords(std::span<const LanComRecord> records) {
  ByteWriter out;
  for (const LanComRecord& r : records) out.Append(LanComStatsRecord(r));
  return out;
}

LogfileBuilder BuildNodeConnectionLogfile(const NodeConnectionLogfile& file) {
  ByteWriter config;
  config.U32(1).Fill(24, 0x6B);
  // RecordListFields takes times from the first and last records, and recordCount overrides the
  // count.
  return BuildLanBlockLogfile(file, {41, "LanComConfig", config, 34}, RecordListFields(file.records, file.recordCount, file.recordsPerPage),
                              LanComStatsRecords(file.records));
}

}  // namespace logwriter
