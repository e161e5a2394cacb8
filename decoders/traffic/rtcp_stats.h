// The RTCP monitor decoder.
#pragma once

#include <cstdint>

namespace decoders {

// Section type 68: the RTCP statistics of the voice calls a LAN analyser
// monitored, as one Voice measurement (one row per stream and a "Total
// Interface" row). False, with nothing appended, without the section's
// "LanRtcpMonConfig" object or with a voice-stream limit of 0.
bool DecodeRTCPStats(std::int16_t h);

}  // namespace decoders
