// ATM policing blocks (section type 49, subtype 19: 88-byte samples of the
// one policed connection) and channel policing blocks (type 49, subtype 16:
// records of a header and one channel record per policed channel and
// direction), and ATM logfiles around them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "logwriter/logfile_writer.h"

namespace logwriter {

inline constexpr std::size_t kPolicingSampleSize = 88;
inline constexpr std::int16_t kPolicingHeaderSubtype = 100;
inline constexpr std::int16_t kPolicingChannelSubtype = 110;
inline constexpr std::size_t kPolicingFollowingBlockSize = 4096;

// One direction of an ATM policing sample: 64-bit cumulative counters.
struct PolicingCounters {
  std::uint64_t nonConforming = 0;
  std::uint64_t conforming = 0;
  std::uint64_t total = 0;
  std::uint64_t tagged = 0;
};

struct PolicingSample {
  std::int32_t ticks = 0;  // 1.024 ms since the log's start
  PolicingCounters direction1;
  PolicingCounters direction2;
};

// The 88 bytes of a sample: the direction-2 block, then the direction-1 block.
ByteWriter PolicingSampleBytes(const PolicingSample& sample);

struct ChannelPolicing {
  std::uint16_t vpi = 0;
  std::uint16_t vci = 32;
  std::uint8_t direction = 1;
  bool blockFollows = false;  // a 4096-byte block follows the record
  // PCR non-conforming, SCR non-conforming + tagged, total, PCR max, SCR max.
  std::array<std::uint64_t, 5> counters{};
};

struct ChannelPolicingRecord {
  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
  bool withHeader = true;
  // The header's own time; by default the record's.
  std::optional<std::int32_t> headerSeconds;
  std::optional<std::int32_t> headerNanoseconds;
  // The count the header announces; by default the channel records'.
  std::optional<std::int32_t> announced;
  std::vector<ChannelPolicing> channels;
  // Bytes appended after the sub-records (another sub-record, a cut-off one).
  ByteWriter trailer;
};

ByteWriter ChannelPolicingRecordBytes(const ChannelPolicingRecord& record);

struct PolicingLogfile {
  Configuration config = [] {
    Configuration c;
    c.Basic->InterfaceType = 4;  // E1
    c.Basic->LinkProtocol = 200;
    c.Basic->StartTime = 1'700'000'000;
    c.Basic->LineRateLN = 4528;
    c.Basic->LineRateEQ = 4528;
    return c;
  }();
  // Configuration section (1, 56, 0) with "CATMPolicingData" of the
  // policed connection, when set.
  std::optional<std::array<std::int32_t, 2>> policedConnection = std::array<std::int32_t, 2>{0, 32};
  bool withPolicingSection = true;  // the ATM policing block (49, 19)
  std::vector<PolicingSample> samples;
  std::optional<std::int32_t> sampleCount;  // written instead of the samples' count

  // Configuration section (1, 56, 32) with "ATMPolicingConfig", when set.
  bool withChannelConfig = true;
  bool withChannelSection = true;  // the channel policing block (49, 16)
  std::vector<ChannelPolicingRecord> records;
};

// An ATM logfile with its configuration, the two policing configuration
// sections and blocks as asked, and the names section.
LogfileBuilder BuildPolicingLogfile(const PolicingLogfile& file);

}  // namespace logwriter
