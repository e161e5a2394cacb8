// The ATM policing decoder.
#pragma once

#include <cstdint>

namespace decoders {

// Section type 49, subtype 19: the policing counters of the one ATM
// connection an analyser polices, as one Policing measurement (one row, two
// directions). False, with nothing appended, without the "CATMPolicingData"
// object in configuration section (56, 0).
bool DecodePolicing(std::int16_t h);

}  // namespace decoders
