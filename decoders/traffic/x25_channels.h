// The X.25 channel statistics decoder.
#pragma once

#include <cstdint>

namespace decoders {

// Section type 77, subtype 34: the logical channels (LCNs) of an X.25 line,
// as one Channels measurement; no channel limit. False after appending when
// the last record has no slot in use (the import driver removes the
// measurement).
bool DecodeX25Channels(std::int16_t h);

}  // namespace decoders
