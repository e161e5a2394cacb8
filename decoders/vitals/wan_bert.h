// The WAN bit error rate test decoder (section type 27).
#pragma once

#include <cstdint>

namespace decoders {

// One BERT measurement of the test's results; False, with nothing added,
// when the logfile has no "CBERTConfig" in configuration section (28, 0).
bool DecodeBERTResults(std::int16_t h);

}  // namespace decoders
