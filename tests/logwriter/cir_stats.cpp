/*
 * Serializes CIR statistics samples and wraps them in a Frame Relay logfile. CirSampleBytes writes
 * the 24-byte header and one entry per DLCI. BuildCirLogfile concatenates the samples into a
 * type-75 block whose millisecond times come from the first and last sample.
 */
#include "logwriter/cir_stats.h"

#include "logwriter/channel_stats.h"

namespace logwriter {
namespace {

// Each count takes 8+8+12 = 28 bytes, so a direction is 84 bytes and an entry 16+2*84 = 184.
void WriteDirection(ByteWriter& out, const CirDirection& d) {
  for (const CirCounts* c : {&d.total, &d.withinCir, &d.aboveCirWithinEir}) {
    out.F64(c->frames).F64(c->bytes).Fill(12, 0x5B);
  }
}

}  // namespace

ByteWriter CirSampleBytes(const CirSample& s) {
  ByteWriter body;
  body.U32(0xCCCCCCCC).I32(s.dlciCount.value_or(static_cast<std::int32_t>(s.dlcis.size())));
  body.Fill(8, 0x5B).U32(s.ticks).U32(0xCCCCCCCC);
  for (const CirDlci& e : s.dlcis) {
    body.I32(e.dlci).I32(e.committed).I32(e.excess).I32(e.factor);
    WriteDirection(body, e.directions[1]);
    WriteDirection(body, e.directions[0]);
  }
  return HeadedSample(body);
}

LogfileBuilder BuildCirLogfile(const CirLogfile& file) {
  ByteWriter samples;
  for (const CirSample& s : file.samples) samples.Append(CirSampleBytes(s));
  const auto count = static_cast<std::int32_t>(file.samples.size());
  // An empty file gives count 0 and both times 0.
  const std::uint32_t first = file.samples.empty() ? 0 : file.samples.front().ticks;
  const std::uint32_t last = file.samples.empty() ? 0 : file.samples.back().ticks;
  const BlockFields fields = MillisecondBlockFields(0, count, first, last);
  LogfileBuilder b(kFrameRelay);
  b.AddConfiguration(file.config);
  b.AddDataBlock(75, 0, fields, samples, "CIR Stats");
  b.AddNamesSection();
  return b;
}

}  // namespace logwriter
