// The Frame Relay channel statistics decoder.
#pragma once

#include <cstdint>

namespace decoders {

// Section type 77, subtype 41: the DLCIs of a Frame Relay line, as one
// Channels measurement. False, with nothing appended, with a channel limit
// of 0; False after appending when the record that supplies the channels
// holds none (the import driver removes the measurement).
bool DecodeFrameRelayChannels(std::int16_t h);

}  // namespace decoders
