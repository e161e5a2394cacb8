// Decoders of the ATM vitals blocks (section type 6).
#pragma once

#include <cstdint>

namespace decoders {

// Subtype 4: ATM carried on a T1 or E1 line; always a Vitals measurement.
bool DecodeATMT1E1Vitals(std::int16_t h);
// Subtypes 1, 17 and 18: a Vitals measurement, or a BERT measurement when
// the line ran a bit error rate test (TestMode 9 or 10).
bool DecodeATMVitals(std::int16_t h);

}  // namespace decoders
