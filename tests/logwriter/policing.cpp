/*
 * Builds ATM logfiles with policing data. There are optional configuration sections of type 56
 * (instances 0 and 32) and optional blocks of section type 49. Instance 0 holds fixed samples of
 * two direction blocks, and instance 1 holds records of per-channel sub-records. Each part is
 * switched on by its own PolicingLogfile flag.
 */
#include "logwriter/policing.h"

namespace logwriter {
namespace {

// Each block is 4+24+4+8+4 = 44 bytes.
ByteWriter& DirectionBlock(ByteWriter& out, const PolicingCounters& c, std::int32_t ticks) {
  out.U32(0x504F4C31);  // not read
  out.Counter64HighFirst(c.nonConforming).Counter64HighFirst(c.conforming).Counter64HighFirst(c.total);
  out.U32(0x504F4C32).Counter64HighFirst(c.tagged).I32(ticks);
  return out;
}

}  // namespace

ByteWriter PolicingSampleBytes(const PolicingSample& s) {
  ByteWriter out;
  // direction2 comes first, and a sample is 88 bytes. The second block holds ~ticks, so ticks 5
  // becomes -6.
  DirectionBlock(out, s.direction2, s.ticks);
  // The second block's time is not read.
  return DirectionBlock(out, s.direction1, ~s.ticks);
}

ByteWriter ChannelPolicingRecordBytes(const ChannelPolicingRecord& r) {
  ByteWriter body;
  if (r.withHeader) {
    ByteWriter header;
    header.Fill(12, 0x71).I32(r.headerSeconds.value_or(r.seconds)).I32(r.headerNanoseconds.value_or(r.nanoseconds));
    // The header body is 40 bytes. announced may differ from the channels written.
    header.Fill(12, 0x71).I32(r.announced.value_or(static_cast<std::int32_t>(r.channels.size()))).Fill(4, 0x71);
    body.Append(SubRecord(0x1234, kPolicingHeaderSubtype, header));
  }
  for (const ChannelPolicing& c : r.channels) {
    ByteWriter channel;
    // 24 bytes, then 8 per counter.
    channel.U16(c.vpi).U16(c.vci).Fill(14, 0x72).U8(c.direction).Fill(2, 0x72).I16(c.blockFollows ? 1 : 0).U8(0x72);
    for (const std::uint64_t counter : c.counters) channel.Counter64HighFirst(counter);
    body.Append(SubRecord(0x1234, kPolicingChannelSubtype, channel));
    // The following block sits outside any sub-record, right after its channel's.
    if (c.blockFollows) body.Fill(kPolicingFollowingBlockSize, 0x73);
  }
  // Trailer bytes go after every channel, unchanged.
  body.Append(r.trailer);
  return Record(r.seconds, r.nanoseconds, body);
}

LogfileBuilder BuildPolicingLogfile(const PolicingLogfile& file) {
  LogfileBuilder b(kAtm);
  b.AddConfiguration(file.config);
  if (file.policedConnection) {
    ByteWriter section;
    section.U32(4);
    ByteWriter data;
    // The object holds the two policed-connection values, then 112 filler bytes.
    data.I32((*file.policedConnection)[0]).I32((*file.policedConnection)[1]).Fill(112, 0x74);
    Object(section, "CATMPolicingData", data);
    b.AddSection(ConfigId(56, 0), std::move(section));
  }
  if (file.withChannelConfig) {
    ByteWriter section;
    section.U32(4);
    ByteWriter data;
    data.Fill(24, 0x75);
    Object(section, "ATMPolicingConfig", data);
    b.AddSection(ConfigId(56, 32), std::move(section));
  }
  if (file.withPolicingSection) {
    BlockFields fields;
    fields.Subtype = 19;
    // sampleCount may differ from the samples written. RecordsPerPage stays 16, and the times stay
    // 0.
    fields.RecordCount = file.sampleCount.value_or(static_cast<std::int32_t>(file.samples.size()));
    ByteWriter samples;
    for (const PolicingSample& s : file.samples) samples.Append(PolicingSampleBytes(s));
    b.AddDataBlock(49, 0, fields, samples, "ATM Policing");
  }
  if (file.withChannelSection) {
    BlockFields fields;
    fields.Subtype = 16;
    // The count here has no override, and LastNanoseconds stays 0.
    fields.RecordCount = static_cast<std::int32_t>(file.records.size());
    ByteWriter records;
    for (const ChannelPolicingRecord& r : file.records) records.Append(ChannelPolicingRecordBytes(r));
    if (!file.records.empty()) {
      fields.FirstTime = file.records.front().seconds;
      fields.LastTime = file.records.back().seconds;
    }
    b.AddDataBlock(49, 1, fields, records, "Channel Policing");
  }
  // Added last. Its entries, one per section and itself included, are filled in at Build.
  b.AddNamesSection();
  return b;
}

}  // namespace logwriter
