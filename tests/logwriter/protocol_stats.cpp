/*
 * Builds protocol statistics records and the LAN logfile that holds them. The kind picks a row of
 * kShapes, which fixes how ProtEntryBytes lays out an entry; the mode adds channel counters or a
 * label stack. ProtStatsRecordBytes puts a table header, the optional totals and the entries into
 * one record as packed sub-records. BuildProtStatsLogfile adds the configuration object and the
 * type-29 block.
 */
#include "logwriter/protocol_stats.h"

namespace logwriter {
namespace {

struct KindShape {
  std::size_t keyBytes;        // type, key and the bytes up to the first block
  std::size_t blockBytes;      // of each direction block
  std::size_t directions;
  std::size_t counters;        // counters written per block
  std::size_t channelCounters;  // per direction in modes 10 and 11
  bool labelStack;             // in mode 12
};
// These rows are for kinds 1-6. keyBytes plus directions × blockBytes gives kProtEntrySizes; for
// kind 6 that is 8 + 2 × 136 = 280.
constexpr KindShape kShapes[] = {
    {4, 128, 1, 6, 0, false}, {4, 128, 2, 6, 0, false}, {8, 128, 1, 6, 0, false},
    {8, 128, 2, 6, 3, false}, {8, 128, 2, 6, 6, true},  {8, 136, 2, 17, 10, true},
};

// Kind 0, or any kind above 6, falls back to kind 1's shape.
const KindShape& ShapeOf(std::uint8_t kind) { return kShapes[kind >= 1 && kind <= 6 ? kind - 1 : 0]; }

}  // namespace

ByteWriter ProtEntryBytes(const ProtEntry& e, std::uint8_t kind, std::int32_t mode) {
  const KindShape& shape = ShapeOf(kind);
  ByteWriter out;
  out.I16(e.type).I16(e.key);
  if (shape.keyBytes == 8) out.U8(0xE1).U8(kind == 6 ? e.atmErrorKind : 0xE2).Fill(2, 0xE3);
  for (std::size_t d = 0; d < shape.directions; ++d) {
    for (std::size_t c = 0; c < shape.counters; ++c) out.Counter64HighFirst(e.counters[d][c]);
    // Pads the block after its counters. Kind 1 writes 6 × 8 = 48 bytes of counters and 80 bytes
    // of padding; kind 6 fills all 136 bytes with its 17 counters.
    out.Fill(shape.blockBytes - 8 * shape.counters, 0xE4);
  }
  if ((mode == 10 || mode == 11) && shape.channelCounters > 0) {
    // Kind 4 adds 2 × 3 × 8 = 48 bytes here, and kind 6 adds 2 × 10 × 8 = 160 bytes.
    for (std::size_t d = 0; d < 2; ++d) {
      for (std::size_t c = 0; c < shape.channelCounters; ++c) out.Counter64HighFirst(e.channel[d][c]);
    }
  }
  if (mode == 12 && shape.labelStack) {
    for (std::int32_t word : e.labelStack) out.I32(word);
  }
  return out;
}

ByteWriter ProtStatsRecordBytes(const ProtStatsRecord& r, std::int32_t mode) {
  ByteWriter body;
  if (!r.withTable) {
    body.Append(PackedSubRecord(kProtStatsTag, 200, ByteWriter().Fill(16, 0xE5)));
    return Record(r.seconds, r.nanoseconds, body);
  }
  ByteWriter header;
  header.U8(r.kind).Fill(11, 0xE6);
  header.I32(r.tableSeconds.value_or(r.seconds)).I32(r.tableNanoseconds.value_or(r.nanoseconds));
  // The header is 1 + 11 + 8 + 12 + 4 + 4 = 40 bytes; kinds 4 and up append 8 more.
  header.Fill(12, 0xE6).I32(r.entryCount.value_or(static_cast<std::int32_t>(r.entries.size()))).Fill(4, 0xE6);
  if (r.kind >= 4) header.Fill(8, 0xE7);
  body.Append(PackedSubRecord(kProtStatsTag, kProtTableHeader, header));
  if (r.withTotals) {
    ProtEntry totals;
    totals.type = -1;
    totals.key = -1;
    // Only the direction counters are marked; the channel counters and the label stack stay zero.
    for (auto& block : totals.counters) block.fill(0xFFFF);
    body.Append(PackedSubRecord(kProtStatsTag, kProtTotals, ProtEntryBytes(totals, r.kind, mode)));
  }
  for (const ProtEntry& e : r.entries) body.Append(PackedSubRecord(kProtStatsTag, kProtEntry, ProtEntryBytes(e, r.kind, mode)));
  if (r.withTrailer) body.Append(PackedSubRecord(kProtStatsTag, 300, ByteWriter().Fill(8, 0xE8)));
  return Record(r.seconds, r.nanoseconds, body);
}

ByteWriter ProtStatsRecords(std::span<const ProtStatsRecord> records, std::int32_t mode) {
  ByteWriter out;
  for (const ProtStatsRecord& r : records) out.Append(ProtStatsRecordBytes(r, mode));
  return out;
}

LogfileBuilder BuildProtStatsLogfile(const ProtStatsLogfile& file) {
  LogfileBuilder b(kLan);
  b.AddConfiguration(file.config);
  ByteWriter data;
  // 38 bytes of mode and zero fields come before the list count.
  data.I32(file.mode).I32(0).I32(0).Fill(12, 0).I32(0).I32(0).I16(0).I32(0);
  data.I32(file.configListCount.value_or(static_cast<std::int32_t>(file.configList.size())));
  for (std::int32_t v : file.configList) data.I32(v);
  data.I16(0);
  b.AddSection(ConfigId(43, file.instance),
               ConfigObjectSection("LanProtStatsConfig", file.withConfigObject ? std::optional(data) : std::nullopt));
  // The times and the count come from records, even when recordBytes replaces their bytes.
  const BlockFields fields = RecordListFields(file.records, file.recordCount);
  b.AddDataBlock(29, file.instance, fields, file.recordBytes ? *file.recordBytes : ProtStatsRecords(file.records, file.mode),
                 file.blockName);
  b.AddNamesSection();
  return b;
}

}  // namespace logwriter
