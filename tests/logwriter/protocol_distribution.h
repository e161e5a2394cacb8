// Protocol distribution blocks (section type 71) and whole WAN logfiles
// around them: samples of a SampleHeader, a 36-byte header and three lists
// of 48-byte protocol entries (network, transport, application). Directions
// are given in the measurement's order; an entry holds direction 2's block
// first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "logwriter/logfile_writer.h"

namespace logwriter {

inline constexpr std::size_t kProtocolDistributionHeaderSize = 36;
inline constexpr std::size_t kProtocolEntrySize = 48;

// Identifier kinds (the low byte of an entry's Kind).
inline constexpr std::int32_t kNlpidKind = 1;
inline constexpr std::int32_t kEthertypeKind = 2;
inline constexpr std::int32_t kBridgedMediaKind = 3;
inline constexpr std::int32_t kIpProtocolKind = 4;
inline constexpr std::int32_t kTcpPortKind = 5;
inline constexpr std::int32_t kUdpPortKind = 6;
inline constexpr std::int32_t kSapPairKind = 7;
inline constexpr std::int32_t kSnapKind = 8;

struct ProtocolCounters {
  std::uint32_t frames = 0;  // running counters (or per interval with IntervalCounters)
  double bytes = 0;
};

struct ProtocolEntry {
  std::int32_t kind = kIpProtocolKind;
  std::int32_t id = 6;
  std::array<ProtocolCounters, 2> directions{};
};

struct ProtocolSample {
  std::int32_t ticks = 0;        // milliseconds since the log's start
  std::int32_t lineRate = 2'048'000;  // bit/s
  std::array<std::vector<ProtocolEntry>, 3> lists;  // network, transport, application
  // Written instead of a list's size.
  std::array<std::optional<std::int32_t>, 3> counts;
};

// The sample: a SampleHeader, the header and the three lists.
ByteWriter ProtocolSampleBytes(const ProtocolSample& sample);

struct ProtocolDistributionLogfile {
  Configuration config;
  std::uint8_t technology = kPpp;
  std::vector<ProtocolSample> samples;
};
LogfileBuilder BuildProtocolDistributionLogfile(const ProtocolDistributionLogfile& file);

}  // namespace logwriter
