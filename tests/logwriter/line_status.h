// Line status blocks (section type 7) and whole logfiles around them: the
// WAN block (subtype 32) in the three sample layouts of the logger's software
// versions, and the ATM blocks in the layout of subtype 5 (T1 and E1 lines)
// and of subtypes 2 and 18 (the other lines).
//
// Every sample holds one block of 32-bit counters per direction, direction
// 2's first. Bytes the reader must skip are written as a non-zero filler, so
// that a read at a wrong offset shows.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "logwriter/example_logfiles.h"
#include "logwriter/logfile_writer.h"

namespace logwriter {

// Counter c of one direction at element c; a layout writes only the
// counters it carries (WAN: 65, 84 or 90 by version; ATM: 12 for subtype 5,
// 26 for subtypes 2 and 18).
using LineCounters = std::array<std::uint32_t, 90>;

struct LineSample {
  // WAN: milliseconds since StartTime; ATM: ticks of 1.024 ms.
  std::int32_t ticks = 0;
  std::array<LineCounters, 2> directions{};  // [0] direction 1, [1] direction 2
};

inline constexpr std::int16_t kWanLineStatusSubtype = 32;

// The size of one sample: WAN by software version (1176 up to 20, 1502 for
// 21, 1622 from 22), ATM by subtype (334 for 5, 224 for 2 and 18).
std::size_t WanLineSampleSize(std::int16_t softwareVersion);
std::size_t AtmLineSampleSize(std::int16_t subtype);

ByteWriter WanLineSamples(std::int16_t softwareVersion, std::span<const LineSample> samples);
ByteWriter AtmLineSamples(std::int16_t subtype, std::span<const LineSample> samples);

struct LineStatusLogfile {
  // kAtm for an ATM logfile; any WAN technology otherwise.
  std::uint8_t technology = kFrameRelay;
  // SoftwareVersion picks the WAN layout; Framing, CellMapping and
  // IntervalCounters go into the interface object and "CLogConfig".
  Configuration config;
  // kWanLineStatusSubtype: the WAN layout; 2, 5 or 18: the ATM one.
  std::int16_t subtype = kWanLineStatusSubtype;
  std::vector<LineSample> samples;
  std::string blockName = "Line Status";
};

// The configuration sections, the line status block (its header's times
// from the first and last sample, in milliseconds) and the names section.
LogfileBuilder BuildLineStatusLogfile(const LineStatusLogfile& file);

// Small line status logfiles of every layout and line family, among them
// lines without a statistic set and an ATM block of the wrong family: the
// seeds of the line status decoders' fuzz target.
std::vector<NamedLogfile> LineStatusExamples();

}  // namespace logwriter
