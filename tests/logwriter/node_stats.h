// Node statistics blocks (section type 36) and whole LAN logfiles around
// them: every record carries the analyser's node table as back-to-back
// sub-records, read by the node statistics decoder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "logwriter/logfile_writer.h"

namespace logwriter {

inline constexpr std::int16_t kNodeStatsTag = -292;  // 63244 read as unsigned; not read
inline constexpr std::int16_t kNodeTableHeader = 100;
inline constexpr std::int16_t kNodeEntry = 120;

// One node entry: a kind byte and, for kinds 2 and 3, 135 bytes.
struct NodeStation {
  std::uint8_t kind = 3;
  std::uint8_t media = 6;  // interface type of the station's medium (13 Token Ring, 15 FDDI)
  std::array<std::uint64_t, 6> counters64{};
  std::array<std::uint32_t, 18> counters32{};
  std::uint8_t side = 2;  // 1 hub, 2 node, 3 both
  std::array<std::uint8_t, 6> address{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};  // a0..a5 in file order
};

struct NodeStatsRecord {
  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
  std::optional<std::int32_t> tableSeconds;  // the table's own time; by default the record's
  std::optional<std::int32_t> tableNanoseconds;
  std::uint8_t format = 1;  // 3: a 12-byte extension follows the table header
  // Sub-records of subtype 110 or 130 written between the header and the entries.
  std::vector<std::pair<std::int16_t, NodeStation>> outside;
  std::vector<NodeStation> entries;  // subtype 120, in table order
  std::optional<std::int32_t> entryCount;
  bool withTable = true;       // false: one sub-record of another subtype only
  bool withTrailer = false;    // a sub-record of another subtype after the entries
};

ByteWriter NodeStationBytes(const NodeStation& station);
ByteWriter NodeStatsRecordBytes(const NodeStatsRecord& record);
ByteWriter NodeStatsRecords(std::span<const NodeStatsRecord> records);

struct NodeStatsLogfile {
  Configuration config = [] {
    Configuration c;
    c.SoftwareVersion = 103;
    c.Basic->InterfaceType = 10;  // Ethernet
    c.Basic->LineRateLN = 10'000'000;
    c.Basic->LineRateEQ = 10'000'000;
    return c;
  }();
  std::uint16_t instance = 1;
  bool withConfigObject = true;  // "LanNodeStatsConfig" in section (1, 44, instance)
  std::int32_t configListCount = 2;
  std::vector<std::int32_t> configList = {5, 7};
  std::vector<NodeStatsRecord> records;
  std::optional<ByteWriter> recordBytes;
  std::optional<std::int32_t> recordCount;
  std::string blockName = "Node Statistics";
};

LogfileBuilder BuildNodeStatsLogfile(const NodeStatsLogfile& file);

}  // namespace logwriter
