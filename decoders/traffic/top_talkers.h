// The top talkers decoder.
#pragma once

#include <cstdint>

namespace decoders {

// Section type 17: the busiest IPv4 stations a WAN analyser listed in each
// sample, as one Nodes measurement with one row per address. False, with
// nothing appended, with a node limit of 0; False after appending (the
// import driver removes it) when no sample lists an IPv4 station.
bool DecodeTopTalkers(std::int16_t h);

}  // namespace decoders
