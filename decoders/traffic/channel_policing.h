// The channel policing decoder.
#pragma once

#include <cstdint>

namespace decoders {

// Section type 49, subtype 16: the policing counters of every policed ATM
// channel (VPI.VCI), as one Policing measurement (one row per channel, two
// directions). False, with nothing appended, without the
// "ATMPolicingConfig" object in configuration section (56, 32) or with a
// channel limit of 0; False after appending when the channel list is empty.
bool DecodeChannelPolicing(std::int16_t h);

}  // namespace decoders
