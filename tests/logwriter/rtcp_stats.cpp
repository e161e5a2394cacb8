/*
 * Builds RTCP monitor records and the LAN logfile that holds them. RtcpReport writes the report
 * header and its stream, statistics and auxiliary tables, adding each table's extension when the
 * extension version is nonzero. RtcpStatsRecord puts that body, or an RTP-tagged sub-record, into
 * a record. BuildRtcpLogfile adds the optional configuration section and the type-68 block.
 */
#include "logwriter/rtcp_stats.h"

namespace logwriter {

ByteWriter RtcpReport(const RtcpRecord& r) {
  const bool extended = r.extensionVersion != 0;
  ByteWriter out;
  out.U32(0x52544350);  // not read
  out.I32(r.reportSeconds.value_or(r.seconds)).I32(r.reportNanoseconds.value_or(r.nanoseconds));
  out.Fill(8, 0x61);
  out.I32(r.streamCount.value_or(static_cast<std::int32_t>(r.streams.size())));
  out.I32(r.statsCount.value_or(static_cast<std::int32_t>(r.stats.size())));
  // The header comes to 4 + 8 + 8 + 4 + 4 + 4 + 4 + 32 + 4 + 32 = 104 bytes.
  out.Fill(4, 0x61).I32(r.auxCount.value_or(r.auxRecords)).Fill(32, 0x61).I32(r.extensionVersion).Fill(32, 0x61);
  for (const RtcpStream& s : r.streams) {
    out.I32(s.id);
    // The addresses are 32-bit numbers whose most significant byte is the first of the dotted form.
    for (const auto& a : {s.addressA, s.addressB}) {
      out.U32(static_cast<std::uint32_t>(a[0]) << 24 | static_cast<std::uint32_t>(a[1]) << 16 |
              static_cast<std::uint32_t>(a[2]) << 8 | a[3]);
    }
    out.U16(s.portA).U16(s.portB).I16(s.delayValid).Fill(8, 0x62).U16(s.payloadType).Fill(8, 0x62);
    out.I32(s.statsIndex).U32(s.mos).Fill(48, 0x62).U32(s.delayUs).Fill(4, 0x62).I32(s.errors);
    // A stream comes to 268 bytes. The family byte is written only when extended; otherwise a
    // pattern byte takes its place.
    out.Fill(148, 0x62).U8(extended ? s.family : 0x62).Fill(15, 0x62);
    if (extended) {
      // The extension is 16 + 16 + 28 + 4 + 8 + 4 + 12 = 88 bytes.
      out.Bytes(s.ipv6A).Bytes(s.ipv6B).Fill(28, 0x63).U32(s.qos).Fill(8, 0x63).U32(s.rFactor).Fill(12, 0x63);
    }
  }
  for (const RtcpCallStats& c : r.stats) {
    out.Fill(4, 0x64).U32(c.packets).U32(c.lost).Fill(12, 0x64).U32(c.octets).U32(c.jitterUs);
    out.Fill(44, 0x64).I32(c.startSeconds).Fill(4, 0x64).U32(c.endSeconds).Fill(24, 0x64);
    // Each statistics row is 112 bytes, or 12 more when extended.
    if (extended) out.U32(c.qos).Fill(8, 0x65);
  }
  if (r.auxRecords > 0) {
    // Auxiliary records are pattern bytes only: three extended ones take 3 × (64 + 32) = 288
    // bytes. A count of zero or less writes none.
    out.Fill(static_cast<std::size_t>(r.auxRecords) * (kRtcpAuxSize + (extended ? kRtcpAuxExtensionSize : 0)), 0x66);
  }
  return out;
}

ByteWriter RtcpStatsRecord(const RtcpRecord& r) {
  ByteWriter body;
  if (r.rtcp) {
    body.Append(SubRecord(kRtcpTag, kRtcpSubtype, RtcpReport(r)));
  } else {
    ByteWriter rtp;
    // 92 bytes under the RTP statistics tag, so the record's first sub-record is not an RTCP
    // report.
    rtp.Fill(92, 0x67);
    body.Append(SubRecord(-2039, 100, rtp));
  }
  return Record(r.seconds, r.nanoseconds, body);
}

ByteWriter RtcpStatsRecords(std::span<const RtcpRecord> records) {
  ByteWriter out;
  for (const RtcpRecord& r : records) out.Append(RtcpStatsRecord(r));
  return out;
}

LogfileBuilder BuildRtcpLogfile(const RtcpLogfile& file) {
  LogfileBuilder b(kLan);
  b.AddConfiguration(file.config);
  if (file.withConfigSection) {
    ByteWriter section;
    section.U32(4);
    if (file.withConfigObject) {
      ByteWriter data;
      data.U32(2).CString("g711u.ecf").CString("g729.ecf").Fill(16, 0x68);
      Object(section, "LanRtcpMonConfig", data);
    }
    b.AddSection(ConfigId(69, file.instance), std::move(section));
  }
  BlockFields fields;
  fields.RecordCount = file.recordCount.value_or(static_cast<std::int32_t>(file.records.size()));
  // With no records, FirstTime, LastTime and LastNanoseconds keep their BlockFields defaults. With
  // recordBytes set, they still come from records.
  if (!file.records.empty()) {
    fields.FirstTime = file.records.front().seconds;
    fields.LastTime = file.records.back().seconds;
    fields.LastNanoseconds = file.records.back().nanoseconds;
  }
  b.AddDataBlock(68, file.instance, fields, file.recordBytes ? *file.recordBytes : RtcpStatsRecords(file.records),
                 file.blockName);
  b.AddNamesSection();
  return b;
}

}  // namespace logwriter
