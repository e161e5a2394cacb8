// The LAN vitals decoder: section type 35, the vitals records of a LAN
// interface or of a multiport WAN/ATM line card.
#pragma once

#include <cstdint>
#include <span>

#include "core/logfile_container.h"
#include "core/measurement_store.h"

namespace decoders {

// Decodes section h into one measurement of the current logfile: category 0
// the single-interface "Vitals", category 12 the "Multiport Vitals" with one
// row per port. The import driver calls it twice per section, 0 then 12;
// each call reads the section from its first record. False when nothing was
// added (no port data for category 12, no usable "LanVitalsConfig", a first
// record of another format) or when the decode failed after adding.
bool DecodeVitals(std::int16_t h, std::int16_t category);

// The same over a given container and file (fuzzing); the measurement is
// still appended to the logfile gCurrentLogFile, and the OC12 rule still
// rewrites config.InterfaceType and that logfile's InterfaceType.
bool DecodeVitals(core::LogfileConfig& config, std::span<const std::uint8_t> file, std::int16_t h,
                  std::int16_t category);

// The number of directions of the vitals groups for a line type: 1 for
// Ethernet, Fast Ethernet, Token Ring and FDDI (10, 11, 13, 15), else the
// logfile's direction count.
std::int16_t VitalsSideCount(std::int16_t lineType, const core::LogFileEntry& logfile);

}  // namespace decoders
