// The ATM cell loss and delay test decoder (section type 50).
#pragma once

#include <cstdint>

namespace decoders {

bool DecodeCellLossDelay(std::int16_t h);

}  // namespace decoders
