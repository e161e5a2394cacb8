// Display names of protocol-stack identifiers: the pair of a protocol-stack
// type code (what kind of identifier follows: an IP protocol, a TCP port, a
// VLAN id, a DLCI, an MPLS label stack ...) and a key, as the protocol and
// connection statistics of LAN logfiles log them.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace protocol_names {

// The MPLS label-stack entries of a stream (RFC 3032 layout, the label in
// the upper 20 bits); all zeros where the logfile gives none.
using LabelStack = std::array<std::int32_t, 8>;

// The name of a protocol-stack type and key. Every name has a built-in form
// ("IP Type 6", "VpiVci 3.33", "Non-VLAN"); for the keyed types the first
// matching entry of the type's PROTOCOL.INI section replaces it. Type codes
// 13 and 14 are MPLS: key -1 "Unlabeled", 0 "Sliced", else "MPLS Stack "
// and the labels (0 to 1048575) joined by "/" up to the first label 0 (the
// empty name when the first label is 0). An unknown type code gives
// "ERROR Unknown PSType". Never fails: a malformed PROTOCOL.INI line is
// skipped.
QString LookupProtocolName(std::int16_t type, std::int16_t key, const LabelStack& labelStack);

// Whether a "[UDPTCPPorts]" name of this key is completed by the lookup: the
// other ports of a service that uses several are appended (20 ",21", 137
// "-139" ...), or, for the X11 ports from 6000, the last character becomes
// "x".
bool CompletesPortName(std::int16_t key);

}  // namespace protocol_names
