// The line status decoders: the physical-layer alarm and error counters of
// a WAN or ATM line, per direction and logging interval.
#pragma once

#include <cstdint>

namespace decoders {

// Section type 7, subtype 32: the line status of the WAN instruments.
bool DecodeWANLineStatus(std::int16_t h);
// Section type 7, subtypes 2, 5 and 18: the line status of the ATM
// instruments (5 for T1 and E1 lines, 2 and 18 for the faster ones).
bool DecodeATMLineStatus(std::int16_t h);

}  // namespace decoders
