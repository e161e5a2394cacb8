// The protocol statistics decoder.
#pragma once

#include <cstdint>

namespace decoders {

// Section type 29: the table of protocols (or channels: VLANs, DLCIs,
// VPI.VCIs, MPLS label stacks) a LAN analyser keeps, as one Protocols or
// Channels measurement by the mode of the section's "LanProtStatsConfig"
// object. False, with nothing appended, without that object, for a mode it
// does not know, or with a limit of 0.
bool DecodeProtocolStats(std::int16_t h);

}  // namespace decoders
