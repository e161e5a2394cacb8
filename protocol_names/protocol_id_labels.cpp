/*
 * Builds display labels for protocol identifiers and ports: a name from the built-in tables, or a
 * fallback text when the table lacks the key, then a separator and the identifier in hex or
 * decimal. GetProtocolIdLabel picks the label by the low byte of a kind code. Ports are first
 * folded to the start of a listed range, then named from the table that covers their range, and
 * UDP ports try the UDP-only tables first.
 */
#include "protocol_id_labels.h"

#include <array>

#include "core/text_lookup.h"
#include "name_tables.h"

namespace protocol_names {
namespace {

constexpr std::int32_t kLastWellKnownPort = 1023;
constexpr std::int32_t kLastLowRegisteredPort = 2500;
constexpr std::int32_t kLastRegisteredPort = 49151;
constexpr std::int32_t kLastPort = 65535;

struct PortRange {
  std::int32_t first;
  std::int32_t last;
};
// A port inside one of these ranges is labelled as the first port of its range, so 6010 reads as
// 6000.
constexpr std::array<PortRange, 6> kFoldedRanges{{
    {3322, 3325}, {3367, 3371}, {4200, 4299}, {6000, 6063}, {6665, 6669}, {27000, 27009}}};

// The table's name of key, else the fallback.
QString NameOr(std::span<const NameEntry> table, std::int32_t key, const QString& fallback) {
  const auto* name = FindName(table, key);
  return name ? QString::fromUtf8(name->data(), static_cast<qsizetype>(name->size())) : fallback;
}

QString Separator() { return GetUIString(201) + GetUIString(200) + GetUIString(201); }

// Printed as unsigned and unpadded: 0x0800 gives "800", and -1 gives "FFFFFFFF".
QString Hex(std::int32_t id) { return QString::number(static_cast<std::uint32_t>(id), 16).toUpper(); }

QString HexLabel(std::span<const NameEntry> table, std::int32_t id, const QString& fallback) {
  return NameOr(table, id, fallback) + Separator() + Hex(id) + GetUIString(201);
}

// The fallback of a port that its table does not list.
QString UnlistedPortName(std::int32_t port) {
  // 0 to 1023 gets the well-known fallback, 1024 to 49151 the registered one, and 49152 to 65535
  // the dynamic one; anything outside gives an empty name.
  if (port < 0 || port > kLastPort) return {};
  if (port <= kLastWellKnownPort) return QStringLiteral("Unassn TCP/UDP");
  if (port <= kLastRegisteredPort) return QStringLiteral("Unassn Reg Port");
  return QStringLiteral("Dynamic/Private");
}

QString RegisteredPortName(std::span<const NameEntry> table, std::int32_t port) {
  return NameOr(table, port, UnlistedPortName(port));
}

}  // namespace

QString GetSapPairLabel(std::int32_t id) { return HexLabel(SapPairNames(), id, QStringLiteral("Unknown Sap")); }
QString GetNlpidLabel(std::int32_t id) { return HexLabel(NlpidNames(), id, QStringLiteral("Unknown")); }
QString GetBridgedMediaLabel(std::int32_t id) { return HexLabel(BridgedMediaNames(), id, QStringLiteral("Unknown")); }

QString GetEthertypeLabel(std::int32_t id) {
  return NameOr(EthertypeNames(), id, QStringLiteral("Unknown")) + Separator() + Hex(id);
}

QString GetIPProtocolLabel(std::int32_t id) {
  return NameOr(IPProtocolNames(), id, QStringLiteral("Unassigned")) + Separator() + QString::number(id) + GetUIString(201);
}

QString GetWellKnownPortName(std::int32_t port) { return NameOr(WellKnownPortNames(), port, QStringLiteral("Unassn TCP/UDP")); }
QString GetLowRegisteredPortName(std::int32_t port) { return RegisteredPortName(LowRegisteredPortNames(), port); }
QString GetHighRegisteredPortName(std::int32_t port) { return RegisteredPortName(HighRegisteredPortNames(), port); }

QString GetUdpWellKnownPortName(std::int32_t port) {
  return NameOr(UdpWellKnownPortNames(), port, GetWellKnownPortName(port));
}

QString GetUdpRegisteredPortName(std::int32_t port) {
  // A UDP-only name wins; otherwise the shared table on the side of 2500 that holds the port is
  // used, with its range fallback.
  const bool low = port >= 0 && port <= kLastLowRegisteredPort;
  return NameOr(UdpRegisteredPortNames(), port, low ? GetLowRegisteredPortName(port) : GetHighRegisteredPortName(port));
}

std::int32_t FoldPort(std::int32_t port) {
  for (const auto& r : kFoldedRanges)
    if (port >= r.first && port <= r.last) return r.first;
  return port;
}

QString PortName(std::int32_t port, bool udp) {
  if (port < 0 || port > kLastPort) return {};
  if (port <= kLastWellKnownPort) return udp ? GetUdpWellKnownPortName(port) : GetWellKnownPortName(port);
  // Ports above 49151 have no UDP-only table here, so both protocols use the high registered
  // table.
  if (port > kLastRegisteredPort) return GetHighRegisteredPortName(port);
  if (udp) return GetUdpRegisteredPortName(port);
  return port <= kLastLowRegisteredPort ? GetLowRegisteredPortName(port) : GetHighRegisteredPortName(port);
}

QString GetProtocolIdLabel(std::int32_t kind, std::int32_t id) {
  switch (kind & 0xFF) {
    case 2: return GetEthertypeLabel(id);
    case 3: return GetBridgedMediaLabel(id);
    case 4: return GetIPProtocolLabel(id);
    case 7: return GetSapPairLabel(id);
    case 8: return QStringLiteral("SNAP OUI");
    case 5:
    case 6: {
      // The number shown is the folded port, so id 4250 reads with 4200; kind 6 names the port as
      // UDP, kind 5 as TCP.
      const std::int32_t port = FoldPort(id);
      return PortName(port, kind == 6) + Separator() + QString::number(port) + GetUIString(201);
    }
    // Every other kind, 1 included, is labelled as an NLPID.
    default: return GetNlpidLabel(id);
  }
}

}  // namespace protocol_names
