/*
 * Writes LMI statistics samples and a logfile that holds them. LmiSamples lays out each record
 * field by field and wraps it in HeadedSample, and it may overwrite the header's length.
 * BuildLmiLogfile puts those bytes in a type-73 sample block between the configuration sections
 * and the names section.
 */
#include "logwriter/lmi_stats.h"

#include "logwriter/sample_blocks.h"

namespace logwriter {

ByteWriter LmiSamples(std::span<const LmiSample> samples) {
  ByteWriter out;
  for (const LmiSample& s : samples) {
    ByteWriter record;
    record.I32(s.version).Fill(2, kUnreadByte).I16(s.dlcis).I32(s.ticks).Fill(32, kUnreadByte);
    for (std::uint32_t c : s.counters) record.U32(c);
    record.Fill(54, kUnreadByte);
    for (double t : s.t391) record.F64(t);
    record.Fill(8, kUnreadByte);
    for (double t : s.t392) record.F64(t);
    record.Fill(92, kUnreadByte).Fill(s.padding, kUnreadByte);
    const std::size_t at = out.size();
    out.Append(HeadedSample(record));
    // SampleLength sits 18 bytes into the 22-byte header, after the marker byte, the 13-byte name
    // and the zero word, so this replaces only that field.
    if (s.sampleLength) out.PatchU32(at + 18, static_cast<std::uint32_t>(*s.sampleLength));
  }
  return out;
}

LogfileBuilder BuildLmiLogfile(const LmiLogfile& file) {
  LogfileBuilder b(file.technology);
  b.AddConfiguration(file.config);
  AddSampleBlock(b, SamplesBlock(73, 0, file.samples, LmiSamples(file.samples), Milliseconds, file.recordCount,
                                 file.blockName));
  return b.AddNamesSection();
}

std::vector<NamedLogfile> LmiExamples() {
  LmiLogfile file;
  for (std::int32_t n = 0; n < 3; ++n) {
    LmiSample s;
    s.ticks = 10'000 * n;
    s.version = 2;
    s.dlcis = static_cast<std::int16_t>(12 + n);
    const auto u = static_cast<std::uint32_t>(n);
    s.counters = {3 * u, u, 0, u, 1, 0};
    s.t391 = {10.0, 9.5, 10.5, 0};
    s.t392 = {15.0, 14.0, 16.0, 0};
    // The middle sample gets 12 trailing bytes, which makes its SampleLength 22 + 286 + 12 = 320
    // instead of 308.
    s.padding = n == 1 ? 12 : 0;
    file.samples.push_back(s);
  }
  return {{"frame-relay-lmi", BuildLmiLogfile(file).Build()}};
}

}  // namespace logwriter
