// The RTP statistics decoder.
#pragma once

#include <cstdint>

namespace decoders {

// Section type 83: the RTP streams of the voice calls a LAN analyser
// monitored, as one Voice measurement (one row per stream and a "Total
// Interface" row). False, with nothing appended, without the section's
// "LanRTPStatsConfig" object or with a voice-stream limit of 0.
bool DecodeRTPStats(std::int16_t h);

}  // namespace decoders
