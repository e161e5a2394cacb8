// RTCP monitoring blocks (section type 68) and whole LAN logfiles around
// them: records of an RTCP report with its stream, statistics and auxiliary
// records and, from extension version 1 on, their extensions; read by the
// RTCP monitor decoder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "logwriter/logfile_writer.h"

namespace logwriter {

inline constexpr std::int16_t kRtcpTag = -2038;
inline constexpr std::int16_t kRtcpSubtype = 100;
inline constexpr std::size_t kRtcpReportHeaderSize = 104;
inline constexpr std::size_t kRtcpStreamSize = 268;
inline constexpr std::size_t kRtcpStreamExtensionSize = 88;
inline constexpr std::size_t kRtcpStatsSize = 112;
inline constexpr std::size_t kRtcpStatsExtensionSize = 12;
inline constexpr std::size_t kRtcpAuxSize = 64;
inline constexpr std::size_t kRtcpAuxExtensionSize = 32;

using Ipv6Bytes = std::array<std::uint8_t, 16>;

struct RtcpStream {
  std::int32_t id = 1;
  std::array<std::uint8_t, 4> addressA{10, 1, 1, 5};  // in dotted order
  std::array<std::uint8_t, 4> addressB{10, 1, 2, 9};
  std::uint16_t portA = 5004;
  std::uint16_t portB = 5006;
  std::int16_t delayValid = 0;
  std::uint16_t payloadType = 0;
  std::int32_t statsIndex = 0;  // -1: none
  std::uint32_t mos = 4 * 65536;
  std::uint32_t delayUs = 0;
  std::int32_t errors = 0;
  std::uint8_t family = 1;  // written only with an extension version other than 0
  // The extension's fields.
  Ipv6Bytes ipv6A{};
  Ipv6Bytes ipv6B{};
  std::uint32_t qos = 0;
  std::uint32_t rFactor = 0;
};

struct RtcpCallStats {
  std::uint32_t packets = 0;
  std::uint32_t lost = 0;
  std::uint32_t octets = 0;
  std::uint32_t jitterUs = 0;
  std::int32_t startSeconds = 0;
  std::uint32_t endSeconds = 0;
  std::uint32_t qos = 0;  // the extension's
};

// One record: its header time and, when rtcp, the RTCP report as its first
// sub-record; otherwise an RTP statistics sub-record comes first.
struct RtcpRecord {
  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
  bool rtcp = true;
  // The report's own time; by default the record's.
  std::optional<std::int32_t> reportSeconds;
  std::optional<std::int32_t> reportNanoseconds;
  std::int32_t extensionVersion = 0;
  std::vector<RtcpStream> streams;
  std::vector<RtcpCallStats> stats;
  std::int32_t auxRecords = 0;  // auxiliary records (not read), with their extensions
  // Header counts written instead of the tables' sizes (the tables are
  // written as they are).
  std::optional<std::int32_t> streamCount;
  std::optional<std::int32_t> statsCount;
  std::optional<std::int32_t> auxCount;
};

// The sub-record body: report header and the three tables.
ByteWriter RtcpReport(const RtcpRecord& record);
// The record: RecordHeader, then the RTCP (or an RTP) sub-record.
ByteWriter RtcpStatsRecord(const RtcpRecord& record);
ByteWriter RtcpStatsRecords(std::span<const RtcpRecord> records);

struct RtcpLogfile {
  Configuration config = FastEthernetConfiguration();
  std::uint16_t instance = 1;
  bool withConfigSection = true;  // configuration section (1, 69, instance)
  bool withConfigObject = true;   // "LanRtcpMonConfig" inside it
  std::vector<RtcpRecord> records;
  // Bytes written instead of the records (broken blocks).
  std::optional<ByteWriter> recordBytes;
  // RecordCount written in the block header; by default the records' count.
  std::optional<std::int32_t> recordCount;
  std::string blockName = "RTCP Monitor";
};

// A LAN logfile: the configuration sections, the RTCP configuration
// section, the RTCP block (its header's times from the first and last
// record) and the names section.
LogfileBuilder BuildRtcpLogfile(const RtcpLogfile& file);

}  // namespace logwriter
