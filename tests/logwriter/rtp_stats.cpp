/*
 * Builds RTP statistics records and the LAN logfile that holds them. RtpSnapshot writes the
 * snapshot header, the call and stream tables, and pattern bytes for the third table.
 * RtpStatsRecord wraps that body, or an RTCP-tagged sub-record, in a record. BuildRtpLogfile hands
 * the records to BuildLanBlockLogfile.
 */
#include "logwriter/rtp_stats.h"

namespace logwriter {

ByteWriter RtpSnapshot(const RtpRecord& r) {
  ByteWriter out;
  out.U32(0x52545053);  // not read
  out.I32(r.snapshotSeconds.value_or(r.seconds)).I32(r.snapshotNanoseconds.value_or(r.nanoseconds));
  out.I32(r.callCount.value_or(static_cast<std::int32_t>(r.calls.size())));
  out.I32(r.streamCount.value_or(static_cast<std::int32_t>(r.streams.size())));
  // The header is 4 + 8 + 4 + 4 + 4 + 4 + 64 = 92 bytes. Overridden counts do not change which
  // tables follow.
  out.I32(r.interfaceCount).I32(r.thirdCount).Fill(64, 0x77);
  for (const RtpCall& c : r.calls) {
    // Each call is 8 + 4 + 4 + 4 + 16 + 4 = 40 bytes.
    out.Fill(8, 0x78).U32(c.start).Fill(4, 0x78).U32(c.end).Fill(16, 0x78).I32(c.firstStream);
  }
  for (const RtpStream& s : r.streams) {
    out.I32(s.id);
    for (std::uint8_t b : s.address) out.U8(b);
    out.U16(s.port).Fill(260, 0x79).U16(s.payloadType).Fill(20, 0x79);
    out.U32(s.received).U32(s.lost).Fill(12, 0x79).U32(s.jitterNs).Fill(48, 0x79);
    // A stream comes to 292 + 72 + 8 = 372 bytes.
    out.I32(s.status).Fill(4, 0x79);
  }
  // Two third entries take 2 × 80 = 160 bytes; a count of zero or less writes none.
  if (r.thirdCount > 0) out.Fill(static_cast<std::size_t>(r.thirdCount) * kRtpThirdEntrySize, 0x7A);
  return out;
}

ByteWriter RtpStatsRecord(const RtpRecord& r) {
  ByteWriter body;
  if (r.rtp) {
    body.Append(SubRecord(kRtpStatsTag, kRtpStatsSubtype, RtpSnapshot(r)));
  } else {
    ByteWriter rtcp;
    rtcp.Fill(40, 0x7B);
    body.Append(SubRecord(-2038, 100, rtcp));
  }
  return Record(r.seconds, r.nanoseconds, body);
}

ByteWriter RtpStatsRecords(std::span<const RtpRecord> records) {
  ByteWriter out;
  for (const RtpRecord& r : records) out.Append(RtpStatsRecord(r));
  return out;
}

LogfileBuilder BuildRtpLogfile(const RtpLogfile& file) {
  ByteWriter config;
  config.U32(1).Fill(28, 0x7C);
  // The record count override and records-per-page go into the block fields. The times come from
  // records, even when recordBytes replaces their bytes.
  return BuildLanBlockLogfile(file, {84, "LanRTPStatsConfig", config, 83}, RecordListFields(file.records, file.recordCount, file.recordsPerPage),
                              file.recordBytes ? *file.recordBytes : RtpStatsRecords(file.records));
}

}  // namespace logwriter
