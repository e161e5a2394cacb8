// The Frame Relay LMI statistics decoder (section type 73).
#pragma once

#include <cstdint>

namespace decoders {

bool DecodeLMIStats(std::int16_t h);

}  // namespace decoders
