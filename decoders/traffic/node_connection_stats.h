// The node and connection statistics decoder.
#pragma once

#include <cstdint>

namespace decoders {

inline constexpr std::int16_t kNodesMode = 2;
inline constexpr std::int16_t kConnectionsMode = 10;

// Section type 34, decoded twice: mode 2 gives the Nodes measurement (one
// row per node address), mode 10 the Connections measurement (one row per
// connection and per port connection). False, with nothing appended,
// without the section's "LanComConfig" object, for another mode, with a
// limit (gMaxNodes, gMaxConnections) of 0, and when the block gives fewer
// than two samples or no row.
bool DecodeNodeConnectionStats(std::int16_t h, std::int16_t mode);

}  // namespace decoders
