// RTP statistics blocks (section type 83) and whole LAN logfiles around
// them: records of a snapshot of the monitored calls and streams, read by
// the RTP statistics decoder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "logwriter/logfile_writer.h"

namespace logwriter {

inline constexpr std::int16_t kRtpStatsTag = -2039;
inline constexpr std::int16_t kRtpStatsSubtype = 100;
inline constexpr std::size_t kRtpSnapshotHeaderSize = 92;
inline constexpr std::size_t kRtpCallSize = 40;
inline constexpr std::size_t kRtpStreamSize = 372;
inline constexpr std::size_t kRtpThirdEntrySize = 80;

struct RtpCall {
  std::uint32_t start = 0;  // seconds
  std::uint32_t end = 0;
  std::int32_t firstStream = 0;  // number of the call's first stream, counted from 0
};

struct RtpStream {
  std::int32_t id = 1;
  std::array<std::uint8_t, 4> address{192, 0, 2, 1};  // in dotted order
  std::uint16_t port = 5004;
  std::uint16_t payloadType = 0;
  std::uint32_t received = 0;
  std::uint32_t lost = 0;
  std::uint32_t jitterNs = 0;
  std::int32_t status = 0;
};

// One record: its header time and, when rtp, the RTP statistics sub-record
// as its first sub-record; otherwise an RTCP sub-record comes first.
struct RtpRecord {
  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
  bool rtp = true;
  // The snapshot's own time; by default the record's.
  std::optional<std::int32_t> snapshotSeconds;
  std::optional<std::int32_t> snapshotNanoseconds;
  std::int32_t interfaceCount = 1;  // the header count that enables the interface row
  std::vector<RtpCall> calls;
  std::vector<RtpStream> streams;
  std::int32_t thirdCount = 0;  // entries of the unused third table
  // Header counts written instead of the tables' sizes (the tables are
  // written as they are).
  std::optional<std::int32_t> callCount;
  std::optional<std::int32_t> streamCount;
};

// The sub-record body: snapshot header and the three tables.
ByteWriter RtpSnapshot(const RtpRecord& record);
// The record: RecordHeader, then the RTP (or an RTCP) sub-record.
ByteWriter RtpStatsRecord(const RtpRecord& record);
ByteWriter RtpStatsRecords(std::span<const RtpRecord> records);

struct RtpLogfile : LanBlockLogfile {
  RtpLogfile() { blockName = "RTP Statistics"; }
  std::vector<RtpRecord> records;
  // Bytes written instead of the records (broken blocks); the block header's
  // times still come from records.
  std::optional<ByteWriter> recordBytes;
};

// A LAN logfile: the configuration sections, the RTP configuration section,
// the RTP block (its header's times from the first and last record) and the
// names section.
LogfileBuilder BuildRtpLogfile(const RtpLogfile& file);

}  // namespace logwriter
