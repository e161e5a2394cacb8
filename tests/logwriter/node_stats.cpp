/*
 * Builds node statistics records whose sub-records are packed back to back without padding: a
 * table header, stations outside the table, the entries, then an optional trailer.
 * BuildNodeStatsLogfile puts them in a LAN logfile with a "LanNodeStatsConfig" section of type 44
 * and a block of section type 36 under the file's instance.
 */
#include "logwriter/node_stats.h"

namespace logwriter {

ByteWriter NodeStationBytes(const NodeStation& s) {
  ByteWriter out;
  out.U8(s.kind);
  // Any kind other than 2 or 3 is a single byte. Those two give 1+1+6+48+72+2+6 = 136 bytes.
  if (s.kind != 2 && s.kind != 3) return out;
  out.U8(s.media).Fill(6, 0xD1);
  for (std::uint64_t c : s.counters64) out.Counter64HighFirst(c);
  for (std::uint32_t c : s.counters32) out.U32(c);
  out.U8(s.side).U8(0xD2);
  for (std::uint8_t b : s.address) out.U8(b);
  return out;
}

ByteWriter NodeStatsRecordBytes(const NodeStatsRecord& r) {
  ByteWriter body;
  if (!r.withTable) {
    // Without a table the record holds only a 12-byte sub-record of subtype 200.
    body.Append(PackedSubRecord(kNodeStatsTag, 200, ByteWriter().Fill(12, 0xD3)));
    return Record(r.seconds, r.nanoseconds, body);
  }
  ByteWriter header;
  header.U8(r.format).Fill(11, 0xD4);
  header.I32(r.tableSeconds.value_or(r.seconds)).I32(r.tableNanoseconds.value_or(r.nanoseconds));
  // The header is 40 bytes, or 52 with format 3. entryCount can disagree with the entries written.
  header.Fill(12, 0xD4).I32(r.entryCount.value_or(static_cast<std::int32_t>(r.entries.size()))).Fill(4, 0xD4);
  if (r.format == 3) header.Fill(12, 0xD5);
  body.Append(PackedSubRecord(kNodeStatsTag, kNodeTableHeader, header));
  // Outside stations keep their own subtypes and come before the entries.
  for (const auto& [subtype, station] : r.outside) body.Append(PackedSubRecord(kNodeStatsTag, subtype, NodeStationBytes(station)));
  for (const NodeStation& s : r.entries) body.Append(PackedSubRecord(kNodeStatsTag, kNodeEntry, NodeStationBytes(s)));
  if (r.withTrailer) body.Append(PackedSubRecord(kNodeStatsTag, 140, ByteWriter().Fill(4, 0xD6)));
  return Record(r.seconds, r.nanoseconds, body);
}

ByteWriter NodeStatsRecords(std::span<const NodeStatsRecord> records) {
  ByteWriter out;
  for (const NodeStatsRecord& r : records) out.Append(NodeStatsRecordBytes(r));
  return out;
}

LogfileBuilder BuildNodeStatsLogfile(const NodeStatsLogfile& file) {
  LogfileBuilder b(kLan);
  b.AddConfiguration(file.config);
  ByteWriter data;
  // configListCount is written on its own, so it can contradict the list that follows.
  data.I32(1).I32(2).I32(3).I32(4).I32(5).I16(6).I32(7).I32(file.configListCount);
  ListForm(data, file.configList);
  data.I16(0);
  b.AddSection(ConfigId(44, file.instance),
               ConfigObjectSection("LanNodeStatsConfig", file.withConfigObject ? std::optional(data) : std::nullopt));
  const BlockFields fields = RecordListFields(file.records, file.recordCount);
  // recordBytes replaces the generated records, but RecordCount and the times still come from
  // file.records.
  b.AddDataBlock(36, file.instance, fields, file.recordBytes ? *file.recordBytes : NodeStatsRecords(file.records),
                 file.blockName);
  b.AddNamesSection();
  return b;
}

}  // namespace logwriter
