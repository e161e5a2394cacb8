/*
 * Serialises channel-statistics records for ATM VP/VC, frame relay DLCI and X.25 LCN logfiles and
 * wraps each set in a one-block logfile. Each record writer lays out a header and per-channel
 * direction blocks. The Build functions concatenate the records, derive block fields from the
 * first and last records' ticks through FieldsOf, and pass everything to BuildChannelLogfile. The
 * ATM layout also depends on table kind and software version.
 */
#include "logwriter/channel_stats.h"

#include <algorithm>

namespace logwriter {
namespace {

// Bytes no reader uses are written with a recognisable filler.
constexpr std::uint8_t kUnused = 0x5A;

// A WAN-family logfile of one channel block and the names section.
LogfileBuilder BuildChannelLogfile(std::uint8_t technology, const Configuration& config, std::uint16_t type,
                                   const BlockFields& fields, const ByteWriter& records, std::string name) {
  LogfileBuilder b(technology);
  b.AddConfiguration(config);
  b.AddDataBlock(type, 0, fields, records, std::move(name));
  b.AddNamesSection();
  return b;
}

// An explicit count overrides the records' count. Times come from the end records' ticks times
// msPerTick, truncated: 1000 ticks at 1.024 gives 1024 ms. An empty list gives 0 for both times.
template <typename Record>
BlockFields FieldsOf(std::int16_t subtype, std::span<const Record> records, std::optional<std::int32_t> count,
                     double msPerTick = 1.0) {
  const auto n = count.value_or(static_cast<std::int32_t>(records.size()));
  if (records.empty()) return MillisecondBlockFields(subtype, n, 0, 0);
  auto ms = [&](const Record& r) { return static_cast<std::uint32_t>(static_cast<double>(r.ticks) * msPerTick); };
  return MillisecondBlockFields(subtype, n, ms(records.front()), ms(records.back()));
}

// Each direction is 28 bytes, 44 in the wide table and 48 when wider. Wider is set only for wide
// tables from version 22, matching AtmEntrySize's 92/100 split.
void WriteAtmDirection(ByteWriter& out, const AtmChannelDirection& d, bool wide, bool wider) {
  out.U32(d.bytes).U32(d.hecErrors).U32(d.clpCells).U32(0);
  if (wide) out.Fill(16, kUnused);
  out.U32(d.peakKbps).U32(0x11111111).U16(0x2222).U16(0x3333);
  if (wider) out.Fill(4, kUnused);
}

// Writes 80 bytes: an 8-byte double, six 4-byte counts and 48 filler bytes.
void WriteDlciDirection(ByteWriter& out, const DlciDirection& d) {
  out.F64(d.bytes).U32(d.frames).U32(d.shortFrames).U32(d.de).U32(d.fecn).U32(d.becn).U32(d.peakKbps);
  out.Fill(48, kUnused);
}

// Writes 32 bytes, so an LCN number plus two directions fills the 68 bytes that an empty slot
// takes.
void WriteLcnDirection(ByteWriter& out, const LcnDirection& d) {
  out.F64(d.bytes).F64(d.frames).U32(0x44444444).U32(0x55555555).U16(d.peakKbps).Fill(6, kUnused);
}

}  // namespace

BlockFields MillisecondBlockFields(std::int16_t subtype, std::int32_t recordCount, std::uint32_t firstMs,
                                   std::uint32_t lastMs) {
  BlockFields fields;
  fields.Subtype = subtype;
  fields.RecordCount = recordCount;
  fields.RecordsPerPage = 64;
  fields.PageEntrySize = 8;
  fields.FirstTime = static_cast<std::int32_t>(firstMs);
  // LastTime is stored relative to the first record: a first time of 1024 and a last time of 3072
  // give 2048.
  fields.LastTime = static_cast<std::int32_t>(lastMs - firstMs);
  return fields;
}

std::size_t AtmEntrySize(std::int32_t tableKind, std::int16_t softwareVersion) {
  if (tableKind == kAtmNarrowTable) return 60;
  return softwareVersion <= 21 ? 92 : 100;
}

ByteWriter AtmChannelRecordBytes(const AtmChannelRecord& r, std::int16_t softwareVersion) {
  ByteWriter out;
  const auto count = r.channelCount.value_or(static_cast<std::int32_t>(r.channels.size()));
  out.I32(r.ticks).U32(0x66666666).I32(r.tableKind).I32(count);
  // A count of zero or below stops after the 16-byte header even when channels exist. Otherwise
  // every channel is written, whatever the count says.
  if (count <= 0) return out;
  ByteWriter table;
  const bool wide = r.tableKind == kAtmWideTable;
  const bool wider = wide && softwareVersion >= 22;
  for (const AtmChannel& c : r.channels) {
    for (std::uint8_t b : c.header) table.U8(b);
    for (const AtmChannelDirection& d : c.directions) WriteAtmDirection(table, d, wide, wider);
  }
  out.Append(table);
  // Version 20 and older pad the table with zeros up to kAtmFixedTableArea. A longer table is not
  // cut, and later versions get no padding.
  if (softwareVersion <= 20 && table.size() < kAtmFixedTableArea) out.Fill(kAtmFixedTableArea - table.size(), 0);
  return out;
}

LogfileBuilder BuildAtmChannelLogfile(const AtmChannelLogfile& file) {
  ByteWriter records;
  for (const AtmChannelRecord& r : file.records) records.Append(AtmChannelRecordBytes(r, file.config.SoftwareVersion));
  return BuildChannelLogfile(kAtm, file.config, file.type,
                             FieldsOf<AtmChannelRecord>(0, file.records, file.recordCount, 1.024), records,
                             "Enhanced VPVC Stats");
}

ByteWriter DlciRecordBytes(const DlciRecord& r) {
  ByteWriter body;
  body.U32(0x77777777);
  body.I32(r.channelCount.value_or(static_cast<std::int32_t>(r.channels.size())));
  // The fill brings the header to kDlciRecordHeaderSize, counting the 20 bytes already written.
  body.U32(r.ticks).U32(0x77777777).I32(r.lineRateKbps).Fill(kDlciRecordHeaderSize - 20, kUnused);
  for (const DlciChannel& c : r.channels) {
    body.I32(c.dlci);
    WriteDlciDirection(body, c.directions[1]);
    WriteDlciDirection(body, c.directions[0]);
  }
  return HeadedSample(body);
}

LogfileBuilder BuildDlciLogfile(const DlciLogfile& file) {
  ByteWriter records;
  for (const DlciRecord& r : file.records) records.Append(DlciRecordBytes(r));
  return BuildChannelLogfile(kFrameRelay, file.config, 77, FieldsOf<DlciRecord>(41, file.records, file.recordCount),
                             records, "Enhanced DLCI Stats");
}

ByteWriter LcnRecordBytes(const LcnRecord& r) {
  ByteWriter body;
  body.U32(0x88888888).U32(r.ticks).U16(0x9999);
  body.I16(r.channelCount.value_or(static_cast<std::int16_t>(r.lcns.size())));
  body.I32(r.lineRateKbps);
  // Exactly kLcnSlots slots are written. Missing slots are zero-filled, and any LCNs past the last
  // slot are dropped.
  for (std::size_t i = 0; i < kLcnSlots; ++i) {
    if (i < r.lcns.size()) {
      const LcnSlot& s = r.lcns[i];
      body.I32(s.lcn);
      WriteLcnDirection(body, s.directions[1]);
      WriteLcnDirection(body, s.directions[0]);
    } else {
      body.Fill(68, 0);
    }
  }
  body.Fill(192, kUnused);  // the trailer
  return HeadedSample(body);
}

LogfileBuilder BuildLcnLogfile(const LcnLogfile& file) {
  ByteWriter records;
  for (const LcnRecord& r : file.records) records.Append(LcnRecordBytes(r));
  // No override is passed, so RecordCount is always the records' count. Ticks are taken as
  // milliseconds.
  return BuildChannelLogfile(kX25, file.config, 77, FieldsOf<LcnRecord>(34, file.records, std::nullopt), records,
                             "Enhanced LCN Stats");
}

}  // namespace logwriter
