#include "protocol_stack_names.h"

#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

#include "protocol_ini.h"

namespace protocol_names {
namespace {

// How a keyed type writes its key in the built-in name.
enum class KeyForm {
  None,      // no key: the built-in name is the prefix alone
  Decimal,   // signed decimal
  Port,      // unsigned decimal: a port number
  Hex,       // upper-case hexadecimal of the 16-bit key, no leading zeros
  SapOrDll,  // "SAP " and hex for 0 to 255, else the prefix and hex
};

struct KeyedType {
  std::int16_t code;
  std::string_view header;
  std::string_view prefix;
  KeyForm form;
};

constexpr KeyedType kKeyedTypes[] = {
    {3, "[Stacks]", "Other Protocols", KeyForm::None},
    {4, "[DLLTypes]", "DLL Type ", KeyForm::SapOrDll},
    {5, "[VlanIds]", "Vlan Id ", KeyForm::Decimal},
    {16, "[IPTypes]", "IP Type ", KeyForm::Decimal},
    {17, "[TCPSpecificPorts]", "TCP Port ", KeyForm::Port},
    {18, "[UDPSpecificPorts]", "UDP Port ", KeyForm::Port},
    {19, "[UDPTCPPorts]", "TCP/UDP Port ", KeyForm::Port},
    {20, "[CiscoFST8022]", "Cisco Port ", KeyForm::Hex},
    {32, "[IPXSockets]", "IPX Socket ", KeyForm::Hex},
    {33, "[IPXTypes]", "IPX Type ", KeyForm::Hex},
    {48, "[Apple1Types]", "ATalk1 Type ", KeyForm::Decimal},
    {49, "[Apple2Types]", "ATalk2 Type ", KeyForm::Decimal},
    {64, "[DecTypes]", "DEC Type ", KeyForm::Hex},
    {80, "[OSITypes]", "OSI Type ", KeyForm::Hex},
    {96, "[VinesIPTypes]", "VinesIP Type ", KeyForm::Hex},
    {97, "[VinesIPCTypes]", "VinesIPC Port ", KeyForm::Port},
};

struct FixedName {
  std::int16_t code;
  const char* name;
};

constexpr FixedName kFixedNames[] = {
    {1, "Not Parsable"},        {2, "Other Stacks"},         {6, "Non-VLAN"},
    {7, "MAC Frames"},          {8, "MAC Frames"},           {9, "WLAN Management"},
    {10, "WLAN Control"},       {11, "WLAN WEP"},            {12, "WLAN Channel"},
    {21, "arp/rarp"},           {22, "UNKN IP FRAGMENT"},    {23, "TCP/UDP USER PORTS"},
    {24, "TCP SMB"},            {25, "TCP NetBIOS SMB"},     {26, "TCP Oracle TNS"},
    {27, "TCP Sybase TDS"},     {29, "TCP IOS A3"},          {30, "UDP L2TP"},
    {34, "IPX SMB"},            {35, "IPX USER PORTS"},      {36, "SPX Oracle TNS"},
    {50, "phs1 AARP"},          {51, "phs2 AARP"},           {52, "Unkn DDP type"},
    {53, "ADSP"},               {54, "DDP"},                 {55, "ATP"},
    {65, "NSP (Phase V)"},      {66, "TP  (Phase V)"},       {67, "DRP Routing Ctrl"},
    {68, "NSP (Phase IV)"},     {69, "SMB (via DRP/NSP)"},   {70, "SMB (via CLNP/NSP)"},
    {71, "SMB (via CLNP/TP)"},  {72, "DRP Unkn"},            {73, "LAT"},
    {81, "TP"},                 {82, "TP SMB"},              {83, "DECnet Phase V"},
    {84, "OSI SMB"},            {98, "netrpc"},              {99, "VIPC USER PORTS"},
    {100, "VSPP SMB"},
};

// Type 28, voice over IP signalling, named by its key.
constexpr std::int16_t kVoipType = 28;
constexpr FixedName kVoipNames[] = {
    {0, "TCP Q931"}, {256, "TCP H245"}, {512, "TCP RTCP"}, {768, "UDP RAS"}, {1280, "UDP SIP"}, {1536, "UDP MGCP"},
};

// The names of [UDPTCPPorts] stand for a service that uses more than the
// one port; the other ports are appended.
constexpr std::int16_t kTcpUdpPortType = 19;
constexpr std::int16_t kX11Port = 6000;
constexpr FixedName kPortSuffixes[] = {
    {20, ",21"}, {67, ",68"}, {102, ",146,147"}, {111, ",2049"}, {137, "-139"}, {161, ",162"}, {163, ",164"},
};

// The MPLS type codes: 13, and 14, under which the protocol statistics log
// their label stacks.
bool IsMpls(std::int16_t type) { return type == 13 || type == 14; }

std::uint16_t Unsigned(std::int16_t v) { return static_cast<std::uint16_t>(v); }

QString Hex(std::int16_t key) { return QString::number(Unsigned(key), 16).toUpper(); }

// A keyed type's built-in name, its section and the decimal text an entry
// must carry to match the key.
struct KeyedName {
  QString builtIn;
  std::string header;
  QString decimal;
};

std::optional<KeyedName> Keyed(std::int16_t type, std::int16_t key) {
  const QString signedKey = QString::number(key);
  switch (Unsigned(type) >> 12) {
    case 1: {  // VPI in the type code's lower 12 bits, VCI in the key
      const QString vci = QString::number(Unsigned(key));
      return KeyedName{"VpiVci " + QString::number(type & 0xFFF) + "." + vci, "[VpiVciIds]", vci};
    }
    case 2:
      return KeyedName{"DLCI " + signedKey, "[DLCIIds]", signedKey};
    default:
      break;
  }
  for (const auto& t : kKeyedTypes) {
    if (t.code != type) continue;
    KeyedName name{QString::fromLatin1(t.prefix.data(), static_cast<qsizetype>(t.prefix.size())),
                   std::string(t.header), signedKey};
    switch (t.form) {
      case KeyForm::None: break;
      case KeyForm::Decimal: name.builtIn += signedKey; break;
      case KeyForm::Port:
        name.decimal = QString::number(Unsigned(key));
        name.builtIn += name.decimal;
        break;
      case KeyForm::Hex: name.builtIn += Hex(key); break;
      case KeyForm::SapOrDll:
        name.builtIn = (key >= 0 && key <= 255 ? QStringLiteral("SAP ") : name.builtIn) + Hex(key);
        break;
    }
    return name;
  }
  return std::nullopt;
}

// Whether an entry's key text names the key: "0x", then 0, 1, 2, 3, 6 or
// 7 zeros, then the key's upper-case hexadecimal; or else the decimal text.
bool KeyMatches(std::string_view keyText, const std::string& decimal, const std::string& hex) {
  if (!keyText.starts_with("0x")) return keyText == decimal;
  if (keyText.size() < 2 + hex.size() || !keyText.ends_with(hex)) return false;
  const auto zeros = keyText.substr(2, keyText.size() - 2 - hex.size());
  if (zeros.find_first_not_of('0') != std::string_view::npos) return false;
  switch (zeros.size()) {
    case 0: case 1: case 2: case 3: case 6: case 7: return true;
    default: return false;
  }
}

QString WithPortSuffix(QString name, std::int16_t key) {
  if (key == kX11Port) {
    if (name.isEmpty()) return name;
    const qsizetype last = name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1;
    return name.chopped(last) + 'x';
  }
  for (const auto& s : kPortSuffixes)
    if (s.code == key) return name + QString::fromLatin1(s.name);
  return name;
}

QString MplsName(std::int16_t key, const LabelStack& labelStack) {
  if (key == -1) return QStringLiteral("Unlabeled");
  if (key == 0) return QStringLiteral("Sliced");
  QStringList labels;
  for (const std::int32_t entry : labelStack) {
    // The label is the upper 20 bits, a number from 0 to 1048575: read as
    // unsigned, so that labels from 524288 up do not end the stack.
    const std::uint32_t label = static_cast<std::uint32_t>(entry) >> 12;
    if (label < 1) break;
    labels << QString::number(label);
  }
  return labels.isEmpty() ? QString() : "MPLS Stack " + labels.join('/');
}

QString VoipName(std::int16_t key) {
  for (const auto& v : kVoipNames)
    if (v.code == key) return QString::fromLatin1(v.name);
  return Unsigned(key) >> 8 == 4 ? QStringLiteral("UDP RTP") : QStringLiteral("XoIP Unkn");
}

}  // namespace

bool CompletesPortName(std::int16_t key) {
  if (key == kX11Port) return true;
  for (const auto& s : kPortSuffixes)
    if (s.code == key) return true;
  return false;
}

QString LookupProtocolName(std::int16_t type, std::int16_t key, const LabelStack& labelStack) {
  if (IsMpls(type)) return MplsName(key, labelStack);
  if (type == kVoipType) return VoipName(key);
  for (const auto& f : kFixedNames)
    if (f.code == type) return QString::fromLatin1(f.name);
  const auto keyed = Keyed(type, key);
  if (!keyed) return QStringLiteral("ERROR Unknown PSType");

  const std::string decimal = keyed->decimal.toStdString();
  const std::string hex = Hex(key).toStdString();
  const auto fromFile = CurrentProtocolIni().Find(
      keyed->header, [&](std::string_view keyText) { return KeyMatches(keyText, decimal, hex); });
  if (!fromFile) return keyed->builtIn;
  return type == kTcpUdpPortType ? WithPortSuffix(*fromFile, key) : *fromFile;
}

}  // namespace protocol_names
