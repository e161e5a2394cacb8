// Labels of protocol-distribution entries: the name of a protocol
// identifier (LLC SAP pair, Frame Relay NLPID, Ethertype, medium of a
// bridged frame, IP protocol number, TCP or UDP port) with the identifier
// written out. Every table is built in; nothing is read from a file.
//
// A label is the name, the separator (UI texts 201, 200, 201: " : " in
// English) and the identifier, then, except for Ethertypes, a closing blank
// (UI text 201). The texts are fetched on every call.
#pragma once

#include <QString>

#include <cstdint>

namespace protocol_names {

// The label of one protocol-distribution entry, chosen by the low byte of
// kind: 2 Ethertype, 3 bridged medium, 4 IP protocol, 5 and 6 port, 7 SAP
// pair, 8 "SNAP OUI", every other value NLPID. A port is named after
// folding a copy of id onto the first port of its range (FoldPort); it is
// UDP only when the whole kind is 6. id itself is never changed: the entity
// keeps the logged identifier.
QString GetProtocolIdLabel(std::int32_t kind, std::int32_t id);

// Name, separator, identifier in hexadecimal (upper-case, no leading zeros,
// a negative value as its eight two's-complement digits) and closing blank.
QString GetSapPairLabel(std::int32_t id);       // default "Unknown Sap"
QString GetNlpidLabel(std::int32_t id);         // default "Unknown"
QString GetBridgedMediaLabel(std::int32_t id);  // default "Unknown"
// The same without the closing blank.
QString GetEthertypeLabel(std::int32_t id);     // default "Unknown"
// Name, separator, identifier in decimal and closing blank.
QString GetIPProtocolLabel(std::int32_t id);    // default "Unassigned"

// Port names alone. A port a table does not list takes the fallback name of
// its range: "Unassn TCP/UDP" for 0 to 1023, "Unassn Reg Port" for 1024 to
// 49151, "Dynamic/Private" for 49152 to 65535 and the empty name outside
// 0 to 65535 (GetWellKnownPortName gives "Unassn TCP/UDP" for every port it
// does not list, in range or not).
QString GetWellKnownPortName(std::int32_t port);
QString GetLowRegisteredPortName(std::int32_t port);
QString GetHighRegisteredPortName(std::int32_t port);
// The UDP lookups name the ports whose UDP service differs from the TCP one
// and hand every other port on: below 1024 to GetWellKnownPortName; from
// 1024 to GetLowRegisteredPortName up to 2500, else GetHighRegisteredPortName.
QString GetUdpWellKnownPortName(std::int32_t port);
QString GetUdpRegisteredPortName(std::int32_t port);

// The port a label names: 3322-3325, 3367-3371, 4200-4299, 6000-6063,
// 6665-6669 and 27000-27009 each fold onto their first port; every other
// port stands as it is.
std::int32_t FoldPort(std::int32_t port);
// The name of a (folded) port by range and protocol; empty below 0 and
// above 65535.
QString PortName(std::int32_t port, bool udp);

}  // namespace protocol_names
