// The CIR statistics decoder.
#pragma once

#include <cstdint>

namespace decoders {

// Section type 75: traffic per Frame Relay DLCI against its committed and
// excess information rates, as one CIR measurement; no entity limit. False
// after appending when the block's last sample holds no DLCI (the import
// driver removes the measurement).
bool DecodeCIRStats(std::int16_t h);

}  // namespace decoders
