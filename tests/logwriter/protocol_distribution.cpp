/*
 * Turns protocol distribution samples into bytes and wraps them in a logfile. ProtocolSampleBytes
 * lays out one sample's body and hands it to HeadedSample. BuildProtocolDistributionLogfile joins
 * every sample, then adds the configuration, one type-71 block timed by the first and last
 * sample's ticks, and the names section.
 */
#include "logwriter/protocol_distribution.h"

#include "logwriter/channel_stats.h"
#include "logwriter/sample_blocks.h"

namespace logwriter {
namespace {

// Each direction takes 4 + 8 + 8 = 20 bytes, so an entry is 4 + 4 + 2 × 20 = 48 bytes.
void WriteCounters(ByteWriter& out, const ProtocolCounters& c) { out.U32(c.frames).F64(c.bytes).Fill(8, kUnreadByte); }

}  // namespace

ByteWriter ProtocolSampleBytes(const ProtocolSample& s) {
  ByteWriter body;
  body.Fill(8, kUnreadByte);
  for (std::size_t l = 0; l < s.lists.size(); ++l) {
    body.I32(s.counts[l].value_or(static_cast<std::int32_t>(s.lists[l].size())));
  }
  // The header comes to 8 + 3 × 4 + 8 + 4 + 4 = 36 bytes.
  body.Fill(8, kUnreadByte).I32(s.ticks).I32(s.lineRate);
  for (const auto& list : s.lists) {
    for (const ProtocolEntry& e : list) {
      body.I32(e.kind).I32(e.id);
      // Index 1 goes first, so direction 2's block comes before direction 1's.
      WriteCounters(body, e.directions[1]);
      WriteCounters(body, e.directions[0]);
    }
  }
  return HeadedSample(body);
}

LogfileBuilder BuildProtocolDistributionLogfile(const ProtocolDistributionLogfile& file) {
  ByteWriter samples;
  for (const ProtocolSample& s : file.samples) samples.Append(ProtocolSampleBytes(s));
  const auto count = static_cast<std::int32_t>(file.samples.size());
  // With no samples, both times are 0.
  const auto first = file.samples.empty() ? 0u : static_cast<std::uint32_t>(file.samples.front().ticks);
  const auto last = file.samples.empty() ? 0u : static_cast<std::uint32_t>(file.samples.back().ticks);
  LogfileBuilder b(file.technology);
  b.AddConfiguration(file.config);
  b.AddDataBlock(71, 0, MillisecondBlockFields(0, count, first, last), samples, "Protocol Distribution");
  b.AddNamesSection();
  return b;
}

}  // namespace logwriter
