// Decoders of the fixed-statistics vitals measurements.
#pragma once

#include <cstdint>

namespace decoders {

// Section type 6, subtype 31: the WAN line vitals of the WAN instruments.
bool DecodeWANVitals(std::int16_t h);
// Section type 6, subtype 13: Gigabit vitals carry nothing this program
// reports; the block appends nothing and gives False.
bool DecodeGigabitVitals(std::int16_t h);

}  // namespace decoders
