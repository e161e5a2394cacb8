// Top talkers blocks (section type 17) and whole WAN logfiles around them:
// fixed samples of a SampleHeader and 9260 bytes, each listing up to 256
// stations, read by the top talkers decoder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "logwriter/logfile_writer.h"

namespace logwriter {

inline constexpr std::size_t kTalkerSampleSize = 9260;
inline constexpr std::size_t kTalkerSlots = 256;

struct Talker {
  std::array<std::uint8_t, 4> address{10, 0, 0, 1};  // in dotted order
  std::uint32_t macWord1 = 0;
  std::uint32_t macWord2 = 0;
  std::int32_t directionFlag = 16;  // 16 EQ (direction 1), 0 LN (direction 2)
  std::int32_t type = 1;            // 1 IPv4, 2 MAC
  std::array<std::uint32_t, 4> counters{};  // bytes sent, bytes received, frames sent, frames received
};

struct TalkerSample {
  std::int32_t ticks = 0;  // milliseconds since the log's StartTime
  std::int32_t rateLN = 1'544'000;
  std::int32_t rateEQ = 1'544'000;
  std::vector<Talker> entries;  // written into the first slots; the rest are filled with junk
  std::optional<std::int32_t> entryCount;
};

// The 9260 bytes after the sample header.
ByteWriter TalkerSampleBytes(const TalkerSample& sample);
ByteWriter TalkerSamples(std::span<const TalkerSample> samples);

struct TopTalkersLogfile {
  std::uint8_t technology = kHdlc;
  Configuration config = [] {
    Configuration c;
    c.Basic->InterfaceType = 3;  // T1
    c.Basic->LineRateLN = 1'544'000;
    c.Basic->LineRateEQ = 1'544'000;
    return c;
  }();
  std::vector<TalkerSample> samples;
  std::optional<ByteWriter> sampleBytes;
  std::optional<std::int32_t> recordCount;
  std::string blockName = "Top Talkers";
};

LogfileBuilder BuildTopTalkersLogfile(const TopTalkersLogfile& file);

}  // namespace logwriter
