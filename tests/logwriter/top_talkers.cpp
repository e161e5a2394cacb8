/*
 * Writes top talkers samples as the data of a section type 17 block and wraps them in a whole
 * logfile. TalkerSampleBytes lays out one sample: filler, ticks, both line rates, an entry count
 * and 256 station slots. TalkerSamples puts a sample header before each sample and concatenates
 * them. BuildTopTalkersLogfile adds the configuration, then the block whose header times come from
 * the first and last samples, then the names section.
 */
#include "logwriter/top_talkers.h"

namespace logwriter {

ByteWriter TalkerSampleBytes(const TalkerSample& s) {
  ByteWriter out;
  // The layout is 44 bytes up to and including the count, then 256 slots of 36 bytes: 44 + 9216 =
  // 9260, which is kTalkerSampleSize.
  out.Fill(8, 0xC1).I32(s.ticks).Fill(20, 0xC1).I32(s.rateLN).I32(s.rateEQ);
  // When set, entryCount is written instead of the real number of entries, so the count can
  // disagree with the slots.
  out.I32(s.entryCount.value_or(static_cast<std::int32_t>(s.entries.size())));
  for (std::size_t i = 0; i < kTalkerSlots; ++i) {
    if (i >= s.entries.size()) {
      // Slots past the entries hold what the logger left there.
      out.U32(0x0A0000FF).U32(0xC2).U32(0xC3).I32(16).I32(1).U32(999).U32(999).U32(99).U32(99);
      continue;
    }
    const Talker& t = s.entries[i];
    // The address is written from its last byte to its first.
    out.U8(t.address[3]).U8(t.address[2]).U8(t.address[1]).U8(t.address[0]);
    out.U32(t.macWord1).U32(t.macWord2).I32(t.directionFlag).I32(t.type);
    for (std::uint32_t c : t.counters) out.U32(c);
  }
  return out;
}

ByteWriter TalkerSamples(std::span<const TalkerSample> samples) {
  ByteWriter out;
  for (const TalkerSample& s : samples) out.Append(HeadedSample(TalkerSampleBytes(s)));
  return out;
}

LogfileBuilder BuildTopTalkersLogfile(const TopTalkersLogfile& file) {
  LogfileBuilder b(file.technology);
  b.AddConfiguration(file.config);
  BlockFields fields;
  fields.RecordCount = file.recordCount.value_or(static_cast<std::int32_t>(file.samples.size()));
  fields.RecordsPerPage = 16;
  if (!file.samples.empty()) {
    fields.FirstTime = file.samples.front().ticks;
    // LastTime is measured from the first sample, not from the log's start. For example, samples
    // at 1000 and 61000 give FirstTime 1000 and LastTime 60000.
    fields.LastTime = file.samples.back().ticks - file.samples.front().ticks;
  }
  // sampleBytes, when present, replaces the bytes generated from samples.
  b.AddDataBlock(17, 0, fields, file.sampleBytes ? *file.sampleBytes : TalkerSamples(file.samples), file.blockName);
  b.AddNamesSection();
  return b;
}

}  // namespace logwriter
