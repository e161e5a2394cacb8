// The protocol distribution decoder.
#pragma once

#include <cstdint>

namespace decoders {

// The protocol layers of a protocol distribution block: each is one pass
// over the block (and the SubKind of the Protocols measurement it builds).
inline constexpr std::int16_t kNetworkLayer = 13;
inline constexpr std::int16_t kTransportLayer = 14;
inline constexpr std::int16_t kApplicationLayer = 15;

// Section type 71: the protocols of one layer (mode 13 network, 14
// transport, 15 application) as one Protocols measurement, limited by
// gMaxProtocols with the pre-filter. False without appending for a limit of
// 0 or another mode; False after appending when the selecting sample's list
// is empty (the import driver removes the measurement).
bool DecodeProtocolDistribution(std::int16_t h, std::int16_t mode);

}  // namespace decoders
