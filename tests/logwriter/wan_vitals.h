// WAN line vitals blocks (section type 6, subtype 31) and whole WAN logfiles
// around them: fixed 264-byte samples of two 128-byte direction blocks (EQ,
// LN) and a tick count in milliseconds since the log's start.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "logwriter/logfile_writer.h"

namespace logwriter {

struct WanDirection {
  // C0 frames, C1 bytes, C2 FCS error frames, C3 short frames, C4 abort frames.
  std::array<std::uint64_t, 5> counters{};
  // V1 peak bit rate in kbit/s, V4 line rate in kbit/s; the others unused.
  std::array<std::uint32_t, 6> values{};
  std::array<std::uint32_t, 16> filters{};
};

struct WanVitalsSample {
  std::uint32_t ticks = 0;  // milliseconds since StartTime
  std::array<WanDirection, 2> directions{};
};

inline constexpr std::size_t kWanVitalsSampleSize = 264;

ByteWriter WanVitalsSamples(std::span<const WanVitalsSample> samples);

struct WanLogfile {
  std::uint8_t technology = kFrameRelay;
  Configuration config;
  std::vector<std::string> filters;  // logical filter names; none: no filter section
  std::vector<WanVitalsSample> samples;
  std::string blockName = "Line Vitals";
  bool withNames = true;
};

// The configuration sections, the filters, the vitals block (its header's
// times from the first and last sample) and the names section.
LogfileBuilder BuildWanLogfile(const WanLogfile& file);

// A WAN vitals logfile of `samples` samples one second apart, three
// logical filters (IP, IPX, LMI) and counters that rise steadily: the load
// of the import benchmarks, and of tests that want many samples.
WanLogfile SteadyWanLogfile(std::size_t samples);

}  // namespace logwriter
