/*
 * Writes the byte layouts of LAN vitals records and assembles them into LAN logfiles.
 * LanVitalsRecordBytes picks a layout from the record's format: formats 3 and 4 put an interface
 * block straight after a leading sub-record, while format 8 and above append an interface
 * sub-record and any prebuilt port sub-records. LanBodyOf, LanBodyBytes and LanPortSubRecord build
 * those port sub-records from a port id and line type. BuildLanLogfile picks the LanVitalsConfig
 * layout from the first record's format.
 */
#include "logwriter/lan_vitals.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace logwriter {
namespace {

// The lists of each body: counters from offset 0, gauges and absolute
// values at their offsets.
struct BodyShape {
  std::size_t size;
  // Counters are 8-byte values from offset 0; gauges and absolutes are 4-byte values from their
  // offsets, and kUnused pads the body to size.
  std::size_t counters;
  std::size_t gaugeAt;
  std::size_t gauges;
  std::size_t absoluteAt;
  std::size_t absolutes;
};

// E1 example: 11 counters fill bytes 0 to 88, where 11 gauges start and end at 132, and the rest
// up to 264 is padding. In every shape the offsets lie at or past the counters' end, so no Fill
// before them goes backwards.
BodyShape ShapeOf(LanBody kind) {
  switch (kind) {
    case LanBody::Line8PortT1:
    case LanBody::Line4PortOC3: return {360, 15, 120, 15, 0, 0};
    case LanBody::Line8PortE1: return {264, 11, 88, 11, 0, 0};
    case LanBody::ConvergenceSublayer: return {144, 6, 0, 0, 96, 6};
    case LanBody::Ima: return {144, 6, 0, 0, 0, 0};
    case LanBody::Atm8Port: return {408, 17, 0, 0, 272, 17};
    case LanBody::Atm4PortOC3: return {504, 21, 0, 0, 336, 21};
    case LanBody::Wan: return {336, 14, 0, 0, 0, 0};
    case LanBody::SubRecord33: return {240, 10, 0, 0, 160, 10};
  }
  // Reached only for a value outside the enumerators listed.
  throw std::invalid_argument("no such body");
}

// Unused bytes of the blocks: a recognisable pattern, never read.
constexpr std::uint8_t kUnused = 0x5C;

}  // namespace

// With 8 tables of 27 values, as LanVitalsExamples fills, counters take 1728 bytes and gauges 864,
// leaving 864 bytes of padding before the absolutes at 3456.
ByteWriter LanInterfaceBlock(const LanInterfaceValues& values) {
  ByteWriter out;
  for (const auto& table : values.counters) {
    for (std::uint64_t c : table) out.Counter64HighFirst(c);
  }
  for (const auto& table : values.gauges) {
    for (std::int32_t g : table) out.I32(g);
  }
  out.Fill(3456 - out.size(), kUnused);
  for (const auto& table : values.absolute) {
    for (std::uint32_t a : table) out.U32(a);
  }
  out.Fill(5184 - out.size(), kUnused);
  return out;
}

ByteWriter LanShortInterfaceBlock(const LanInterfaceValues& values) {
  ByteWriter out;
  // Only tables 1 to 7 and their first 20 fields are written, and no gauges: 7*20*8 = 1120 counter
  // bytes padded to 2240, then 560 absolute bytes padded to 3360.
  for (std::size_t t = 1; t < 8; ++t) {
    for (std::size_t f = 0; f < 20; ++f) out.Counter64HighFirst(values.counters[t][f]);
  }
  out.Fill(2240 - out.size(), kUnused);
  for (std::size_t t = 1; t < 8; ++t) {
    for (std::size_t f = 0; f < 20; ++f) out.U32(values.absolute[t][f]);
  }
  out.Fill(3360 - out.size(), kUnused);
  return out;
}

ByteWriter LanBodyBytes(LanBody kind, const LanBodyValues& values) {
  const BodyShape shape = ShapeOf(kind);
  // Fewer values than the shape holds are allowed and written as 0; more than it holds throws.
  if (values.counters.size() > shape.counters || values.gauges.size() > shape.gauges ||
      values.absolute.size() > shape.absolutes) {
    throw std::invalid_argument("more values than the body holds");
  }
  ByteWriter out;
  // Body counters use Counter64, not the interface block's Counter64HighFirst.
  for (std::size_t f = 0; f < shape.counters; ++f) out.Counter64(f < values.counters.size() ? values.counters[f] : 0);
  if (shape.gauges > 0) {
    out.Fill(shape.gaugeAt - out.size(), kUnused);
    for (std::size_t f = 0; f < shape.gauges; ++f) out.I32(f < values.gauges.size() ? values.gauges[f] : 0);
  }
  if (shape.absolutes > 0) {
    out.Fill(shape.absoluteAt - out.size(), kUnused);
    for (std::size_t f = 0; f < shape.absolutes; ++f) out.U32(f < values.absolute.size() ? values.absolute[f] : 0);
  }
  out.Fill(shape.size - out.size(), kUnused);
  return out;
}

// Ids 1-8 are line ports, 9-16 convergence sublayer, 17-24 IMA, 25-32 ATM, 33 its own body and
// 34-41 WAN; only line types 24, 25 and 26 change the choice, and any other id throws.
LanBody LanBodyOf(std::uint16_t id, std::int16_t lineType) {
  if (id >= 1 && id <= 8) {
    if (lineType == 24) return LanBody::Line8PortT1;
    if (lineType == 25) return LanBody::Line8PortE1;
    return LanBody::Line4PortOC3;
  }
  if (id >= 9 && id <= 16) return LanBody::ConvergenceSublayer;
  if (id >= 17 && id <= 24) return LanBody::Ima;
  if (id >= 25 && id <= 32) return lineType == 26 ? LanBody::Atm4PortOC3 : LanBody::Atm8Port;
  if (id == 33) return LanBody::SubRecord33;
  if (id >= 34 && id <= 41) return LanBody::Wan;
  throw std::invalid_argument("not a port sub-record");
}

// The content is the 16-bit format, 22 unused bytes and the body, under tag 0 with the port id as
// subtype.
ByteWriter LanPortSubRecord(std::uint16_t id, const ByteWriter& body, std::int16_t format) {
  ByteWriter content;
  content.I16(format).Fill(22, kUnused).Append(body);
  return SubRecord(0, static_cast<std::int16_t>(id), content);
}

ByteWriter LanInterfaceSubRecord(std::int32_t seconds, std::int32_t nanoseconds, const LanInterfaceValues& values) {
  ByteWriter content;
  // The format field, then the 162-byte block: the time at sub-record
  // offsets 16 and 20.
  content.I16(8).Fill(6, kUnused).I32(seconds).I32(nanoseconds).Fill(162 - 14, kUnused);
  content.Append(LanInterfaceBlock(values));
  return SubRecord(0, 0, content);
}

// The length is written as given, in words, whatever the bytes after it, so it can disagree with
// them.
ByteWriter LanRawSubRecord(std::int32_t lengthWords, std::uint16_t id, const ByteWriter& bytes) {
  ByteWriter out;
  out.I32(lengthWords).I16(0).U16(id);
  return out.Append(bytes);
}

ByteWriter LanVitalsRecordBytes(const LanVitalsRecord& record) {
  const bool withInterface = record.interface.has_value();
  // The lead subtype defaults to 8 only for a record of format 8 or more without an interface
  // block, and to 0 otherwise.
  const std::uint16_t lead = record.leadSubtype.value_or(withInterface || record.format < 8 ? 0 : 8);
  ByteWriter body;
  switch (record.format) {
    case 3:
    case 4: {
      if (!withInterface) throw std::invalid_argument("a format-3 or 4 record holds an interface block");
      const std::size_t block = record.format == 3 ? 130 : 162;
      // The length in words covers the 8-byte header, the format and the block: 140/4 = 35 for
      // format 3 and 172/4 = 43 for format 4; the interface block appended after it is outside
      // that count.
      body.I32(static_cast<std::int32_t>((8 + 2 + block) / 4)).I16(0).U16(lead).I16(record.format);
      body.Fill(6, kUnused).I32(record.seconds).I32(record.nanoseconds).Fill(block - 14, kUnused);
      body.Append(record.format == 3 ? LanShortInterfaceBlock(*record.interface)
                                     : LanInterfaceBlock(*record.interface));
      break;
    }
    default:
      // Any other format gets a 94-byte head, (8+2+94)/4 = 26 words; only formats 8 and above
      // carry sub-records, so subRecords on a lower format are dropped.
      body.I32((8 + 2 + 94) / 4).I16(0).U16(lead).I16(record.format).Fill(94, kUnused);
      if (record.format >= 8) {
        if (withInterface) body.Append(LanInterfaceSubRecord(record.seconds, record.nanoseconds, *record.interface));
        for (const ByteWriter& sub : record.subRecords) body.Append(sub);
      }
      break;
  }
  return Record(record.seconds, record.nanoseconds, body);
}

ByteWriter LanVitalsConfigData(std::int16_t recordFormat, std::int16_t lineType, std::int16_t linkProtocol,
                               std::int16_t listCount) {
  ByteWriter out;
  out.I16(lineType).I16(1).I16(2).I16(3);
  if (recordFormat == 3) {
    out.I32(0).I32(0).I32(0);
    for (int block = 0; block < 21; ++block) out.U32(0x11223344);
    return out;
  }
  // Outside format 3, listCount 32-bit entries follow the count, then the link protocol and 40
  // pairs of words.
  out.I16(listCount).I16(0);
  for (int i = 0; i < listCount; ++i) out.U32(0xA0A0A0A0u + static_cast<std::uint32_t>(i));
  out.I16(linkProtocol).I16(0).I16(0).I16(0).I16(0);
  for (int block = 0; block < 40; ++block) out.U32(4).U32(0x55667788);
  return out;
}

LogfileBuilder BuildLanLogfile(const LanLogfile& file) {
  LogfileBuilder b(file.technology);
  b.AddConfiguration(file.config);
  // The configuration layout follows the first record's format, or format 8 for an empty file.
  const std::int16_t firstFormat = file.records.empty() ? 8 : file.records.front().format;
  if (file.withVitalsConfig) {
    ByteWriter section;
    section.U32(1);
    Object(section, "LanVitalsConfig",
           LanVitalsConfigData(firstFormat, file.lineType, file.linkProtocol, file.configListCount.value_or(2)));
    b.AddSection(ConfigId(47, file.instance), std::move(section));
  }
  BlockFields fields;
  fields.Subtype = 0;
  fields.RecordCount = static_cast<std::int32_t>(file.records.size());
  fields.RecordsPerPage = 32;
  if (!file.records.empty()) {
    fields.FirstTime = file.records.front().seconds;
    fields.LastTime = file.records.back().seconds;
  }
  ByteWriter records;
  for (const LanVitalsRecord& record : file.records) records.Append(LanVitalsRecordBytes(record));
  b.AddDataBlock(35, file.instance, fields, records, file.blockName);
  if (file.withNames) b.AddNamesSection();
  return b;
}

std::vector<NamedLogfile> LanVitalsExamples() {
  constexpr std::int32_t kStart = 1'100'000'000;
  std::vector<NamedLogfile> out;
  auto add = [&](std::string name, const LanLogfile& file) {
    out.push_back({std::move(name), BuildLanLogfile(file).Build()});
  };

  LanInterfaceValues values;
  for (std::size_t t = 0; t < 8; ++t) {
    for (std::size_t f = 0; f < 27; ++f) {
      // Each counter encodes its table and field, so table 2 field 5 holds 2005; gauges are -f and
      // absolutes 3f.
      values.counters[t][f] = 1000 * t + f;
      values.gauges[t][f] = -static_cast<std::int32_t>(f);
      values.absolute[t][f] = static_cast<std::uint32_t>(f * 3);
    }
  }
  for (const std::int16_t format : std::initializer_list<std::int16_t>{3, 4}) {
    LanLogfile file;
    file.config.Basic->InterfaceType = 10;
    file.lineType = 10;
    for (std::int32_t n = 0; n < 2; ++n) {
      LanVitalsRecord record;
      record.format = format;
      record.seconds = kStart + 60 * n;
      record.interface = values;
      file.records.push_back(record);
    }
    add("lan-vitals-format" + std::to_string(format), file);
  }

  // Port cards: every family of port sub-records, and damaged sub-records.
  struct Card {
    const char* name;
    std::int16_t interfaceType;
    std::int16_t lineType;
    std::int16_t linkProtocol;
  } const cards[] = {{"8port-t1", 24, 24, 400}, {"8port-e1", 25, 25, 0}, {"oc12", 19, 19, 200}};
  for (const Card& card : cards) {
    LanLogfile file;
    file.technology = kTechnology17;
    file.config.Basic->InterfaceType = card.interfaceType;
    file.config.Basic->LinkProtocol = card.linkProtocol;
    file.lineType = card.lineType;
    // For line type 19 the bodies are chosen as for line type 26, giving OC3 line and ATM bodies.
    const std::int16_t bodies = card.lineType == 19 ? 26 : card.lineType;
    for (std::int32_t n = 0; n < 3; ++n) {
      LanVitalsRecord record;
      record.seconds = kStart + 60 * n;
      record.interface = values;
      // The ids cover every body family and both ends of the WAN range.
      for (const std::uint16_t id : std::initializer_list<std::uint16_t>{1, 2, 9, 17, 25, 26, 33, 34, 41}) {
        LanBodyValues body;
        // Six counters of 100*(n+1)*id, for example 5000 for id 25 in the second record.
        body.counters.assign(6, 100u * static_cast<std::uint64_t>(n + 1) * id);
        record.subRecords.push_back(LanPortSubRecord(id, LanBodyBytes(LanBodyOf(id, bodies), body)));
      }
      // The third record ends with a raw sub-record for id 35 whose length field is 0, though 8
      // bytes follow it.
      if (n == 2) record.subRecords.push_back(LanRawSubRecord(0, 35, ByteWriter{}.Fill(8)));
      file.records.push_back(record);
    }
    add(std::string("lan-vitals-") + card.name, file);
  }
  return out;
}

}  // namespace logwriter
