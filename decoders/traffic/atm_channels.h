// The ATM channel statistics decoder.
#pragma once

#include <cstdint>

namespace decoders {

// Section types 88 and 89: the VPI.VCI channels of an ATM line, as one
// Channels measurement. False, with nothing appended, with a channel limit
// of 0; False after appending when the record that supplies the channels
// holds none (the import driver removes the measurement).
bool DecodeATMChannels(std::int16_t h);

// A channel's VPI and VCI from its 4-byte cell header (first byte lowest).
// Interface types 3 and 4 log the VCI in bytes 0-1 and the VPI in byte 2
// (UNI) or bytes 2-3 (NNI); every other type logs the standard header bit
// layout (an 8-bit VPI on UNI, 12 bits on NNI, a 16-bit VCI). uniNni 0 is UNI.
struct VpiVci {
  std::int64_t vpi = 0;
  std::int64_t vci = 0;
  // The channel key VPI x 100000 + VCI, in 64 bits.
  std::int64_t Key() const { return vpi * 100'000 + vci; }
};
VpiVci VpiVciFromHeader(std::uint32_t header, std::int16_t interfaceType, std::uint8_t uniNni);

}  // namespace decoders
