// CIR statistics blocks (section type 75) and whole Frame Relay logfiles
// around them: samples of a SampleHeader, a 24-byte header and one 184-byte
// entry per DLCI with its committed and excess rates and the traffic
// within CIR, above CIR within EIR and in total. Directions are given in
// the measurement's order; an entry holds direction 2's block first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "logwriter/logfile_writer.h"

namespace logwriter {

inline constexpr std::size_t kCirSampleHeaderSize = 24;
inline constexpr std::size_t kCirEntrySize = 184;

struct CirCounts {
  double frames = 0;  // running totals (or per interval with IntervalCounters)
  double bytes = 0;
};

struct CirDirection {
  CirCounts total;
  CirCounts withinCir;
  CirCounts aboveCirWithinEir;
};

struct CirDlci {
  std::int32_t dlci = 16;
  std::int32_t committed = 64;  // CIR = committed x factor / 1000 (kbit/s)
  std::int32_t excess = 32;
  std::int32_t factor = 1000;
  std::array<CirDirection, 2> directions{};
};

struct CirSample {
  std::uint32_t ticks = 0;  // milliseconds since the log's start
  std::vector<CirDlci> dlcis;
  std::optional<std::int32_t> dlciCount;  // written instead of the entries' count
};

// The sample: a SampleHeader, the CIR header and the entries.
ByteWriter CirSampleBytes(const CirSample& sample);

struct CirLogfile {
  Configuration config;
  std::vector<CirSample> samples;
};
LogfileBuilder BuildCirLogfile(const CirLogfile& file);

}  // namespace logwriter
