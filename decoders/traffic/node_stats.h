// The node statistics decoder.
#pragma once

#include <QString>

#include <cstdint>

namespace decoders {

// Section type 36: the stations a LAN analyser saw, by MAC address (and,
// from software version 103 on, the side of the line), as one Nodes
// measurement. False, with nothing appended, without the section's
// "LanNodeStatsConfig" object, with a node limit of 0, or when the records
// name no station.
bool DecodeNodeStats(std::int16_t h);

// A station's label from its address words (high = a1 x 256 + a0, low = a5
// x 2^24 + a4 x 2^16 + a3 x 2^8 + a2): the six bytes a0..a5 as
// "00-11-22-33-44-55", or with bitReversed -1 (Token Ring, FDDI) each byte's
// bits reversed and no separators ("C00000000001"); well-known addresses by
// name; then the side: " (Hub)", " (Node)" or " (Node-Hub)".
QString FormatNodeLabel(std::int32_t high, std::int32_t low, std::int32_t side, std::int16_t bitReversed);

}  // namespace decoders
