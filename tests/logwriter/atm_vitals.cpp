/*
 * Serialises ATM vitals samples for section type 6 and assembles ATM logfiles and their example
 * files from them. The two anonymous-namespace writers each emit one fixed-size direction block.
 * The sample writers concatenate these blocks per sample. BuildAtmLogfile passes the bytes to
 * SamplesBlock. Subtype picks the writer and config.SoftwareVersion picks the ATM form, so a
 * logfile's samples and configuration must agree.
 */
#include "logwriter/atm_vitals.h"

#include "logwriter/sample_blocks.h"

namespace logwriter {
namespace {

// Emits 162 bytes: 94 filler bytes, sixteen 4-byte counters (64 bytes) and the 4-byte tick count,
// so two blocks make the 324-byte T1/E1 sample.
void WriteT1E1Direction(ByteWriter& out, const std::array<std::uint32_t, 16>& counters, std::int32_t ticks) {
  out.Fill(94, kUnreadByte);
  for (std::uint32_t c : counters) out.U32(c);
  out.I32(ticks);
}

// One direction block; the older form has fourteen cell-counter words.
void WriteAtmDirection(ByteWriter& out, const AtmDirection& d, std::int32_t ticks, bool version20Form) {
  // The block is 4 filler bytes, 48 bytes of filters and 104 filler bytes, then the counter words.
  // That totals 224 bytes, or 216 in the older form, so two directions give 448 or 432.
  out.Fill(4, kUnreadByte);
  for (std::uint32_t f : d.filters) out.U32(f);
  out.Fill(26 * 4, kUnreadByte);
  out.Counter64HighFirst(d.totalCells).Counter64HighFirst(d.idleCells);  // words 0-3
  out.Fill(3 * 4, kUnreadByte);                                           // words 4-6
  out.U32(d.multiBitHec).U32(d.singleBitHec);                             // words 7, 8
  out.Counter64HighFirst(d.bertBits).U32(d.bertBitErrors).U32(d.bertSyncLosses);  // words 9-12
  out.Fill((version20Form ? 1 : 3) * 4, kUnreadByte);                    // word 13 (to 15)
  out.I32(ticks);
}

}  // namespace

ByteWriter AtmT1E1Samples(std::span<const AtmT1E1Sample> samples) {
  ByteWriter out;
  for (const AtmT1E1Sample& s : samples) {
    WriteT1E1Direction(out, s.counters[0], s.ticks);
    // Direction 2's block carries no tick count of its own.
    WriteT1E1Direction(out, s.counters[1], -1);
  }
  return out;
}

ByteWriter AtmVitalsSamples(std::span<const AtmVitalsSample> samples, bool version20Form) {
  ByteWriter out;
  for (const AtmVitalsSample& s : samples) {
    // Direction 2 (element 1) goes first and alone carries the tick count; direction 1 follows
    // with -1.
    WriteAtmDirection(out, s.directions[1], s.ticks, version20Form);
    WriteAtmDirection(out, s.directions[0], -1, version20Form);
  }
  return out;
}

Configuration AtmConfiguration(std::int16_t interfaceType) {
  Configuration c;
  c.SoftwareVersion = 21;
  c.Basic->InterfaceType = interfaceType;
  c.Basic->LinkProtocol = 200;
  return c;
}

LogfileBuilder BuildAtmLogfile(const AtmLogfile& file) {
  LogfileBuilder b(file.technology);
  b.AddConfiguration(file.config);
  if (!file.filters.empty()) b.AddFilters(file.filters);
  // Subtype 4 writes t1e1Samples and ignores samples, and any other subtype does the reverse.
  AddSampleBlock(b, file.subtype == 4 ? SamplesBlock(6, file.subtype, file.t1e1Samples, AtmT1E1Samples(file.t1e1Samples),
                                                     AtmTicksToMs, file.recordCount, file.blockName)
                                      : SamplesBlock(6, file.subtype, file.samples,
                                                     AtmVitalsSamples(file.samples, file.config.SoftwareVersion <= 20),
                                                     AtmTicksToMs, file.recordCount, file.blockName));
  return b.AddNamesSection();
}

std::vector<NamedLogfile> AtmVitalsExamples() {
  std::vector<NamedLogfile> out;
  auto add = [&](std::string name, const AtmLogfile& file) { out.push_back({std::move(name), BuildAtmLogfile(file).Build()}); };

  AtmLogfile t1e1;
  t1e1.config = AtmConfiguration(3);
  t1e1.subtype = 4;
  t1e1.filters = {"IP", "OAM"};
  for (std::int32_t n = 0; n < 3; ++n) {
    AtmT1E1Sample s;
    // Samples are 58,594 ticks apart, about 60,000 ms at 1.024 ms per tick. Counter c of sample n
    // is 100·c + 7·n, so counter 12 of sample 2 is 1214.
    s.ticks = 58'594 * n;
    for (std::uint32_t c = 0; c < 16; ++c) s.counters[0][c] = 100 * c + 7 * static_cast<std::uint32_t>(n);
    s.counters[1] = s.counters[0];
    t1e1.t1e1Samples.push_back(s);
  }
  add("atm-t1e1-vitals", t1e1);

  AtmLogfile ds3;
  ds3.filters = {"IP", "Signalling", "OAM"};
  for (std::int32_t n = 0; n < 3; ++n) {
    AtmVitalsSample s;
    s.ticks = 58'594 * n;
    for (AtmDirection& d : s.directions) {
      // Starting at 2^32 puts 1 in the high word, so sample 1's total is written as word 1 then
      // word 6,000,000, which exercises the high-first order.
      d.totalCells = (std::uint64_t{1} << 32) + 6'000'000u * static_cast<std::uint64_t>(n);
      d.idleCells = 2'000'000u * static_cast<std::uint64_t>(n);
      d.multiBitHec = static_cast<std::uint32_t>(n);
      d.singleBitHec = static_cast<std::uint32_t>(3 * n);
      d.filters[0] = 1000u * static_cast<std::uint32_t>(n);
    }
    ds3.samples.push_back(s);
  }
  add("atm-ds3-vitals", ds3);
  ds3.config.SoftwareVersion = 20;
  add("atm-ds3-vitals-version20", ds3);

  // This copy is made after the version was set to 20, so it also uses the 432-byte form. Only
  // direction 1, written second, gets BERT counts; sample 2, for example, has 88,000,000 bits and
  // 4 errors.
  AtmLogfile bert = ds3;
  bert.config.TestMode = 9;
  for (std::size_t n = 0; n < bert.samples.size(); ++n) {
    bert.samples[n].directions[0].bertBits = 44'000'000u * n;
    bert.samples[n].directions[0].bertBitErrors = static_cast<std::uint32_t>(n * n);
  }
  add("atm-bert", bert);
  return out;
}

}  // namespace logwriter
