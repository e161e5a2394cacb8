// Build-time generator of the PROTOCOL.INI that ships in the program folder:
// the names of the built-in tables written in the file's own format, so that
// the protocol statistics name IP protocols, ports and link-layer types out of
// the box. A PROTOCOL.INI in the per-user data folder is read instead of it.
//
// Sections written (the other keyed types have no table):
//   [DLLTypes]          LLC SAPs (0x00 to 0xFF) and Ethertypes, "0x" and four
//                       upper-case hex digits, as negative 16-bit keys must be;
//   [IPTypes]           IP protocol numbers;
//   [TCPSpecificPorts]  TCP ports: well-known and registered;
//   [UDPSpecificPorts]  UDP ports: the same, with UDP's own names where they
//                       differ;
//   [UDPTCPPorts]       ports of either protocol. The lookup completes the
//                       names of a few keys (",21" after port 20, the X11
//                       range after 6000): these carry their port, so that
//                       they read "ftp-data 20,21" and "x11 600x".
// Table names that name no protocol ("any", "Reserved", "Unassigned") are
// left out: the built-in form ("IP Type 61") says more.
//
//   lvprotoini <output file>
// Exits 1 (with the reason) when a name cannot be written as an entry or the
// file cannot be written.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "protocol_names/name_tables.h"
#include "protocol_names/protocol_stack_names.h"

namespace {

using protocol_names::NameEntry;

constexpr std::string_view kNoProtocol[] = {"any", "Reserved", "Unassigned"};
constexpr std::string_view kNewLine = "\r\n";

bool NamesAProtocol(std::string_view name) {
  return std::find(std::begin(kNoProtocol), std::end(kNoProtocol), name) == std::end(kNoProtocol);
}

// A name goes between two double quotes on one line, in any code page.
bool Writable(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return c >= ' ' && c <= '~' && c != '"';
  });
}

using Names = std::map<std::int32_t, std::string>;  // by key, ascending

// The tables laid over each other: a later table's name wins.
Names Merge(std::initializer_list<std::span<const NameEntry>> tables) {
  Names names;
  for (const auto& table : tables) {
    for (const NameEntry& e : table) {
      if (NamesAProtocol(e.name)) {
        names[e.key] = std::string(e.name);
      } else {
        names.erase(e.key);
      }
    }
  }
  return names;
}

class IniWriter {
 public:
  void Comment(std::string_view text) { (out_ += "; ").append(text).append(kNewLine); }
  void Section(std::string_view header) { out_.append(kNewLine).append(header).append(kNewLine); }
  bool Entry(const std::string& key, std::string_view name) {
    if (!Writable(name)) {
      std::fprintf(stderr, "lvprotoini: the name of key %s cannot be written: %.*s\n", key.c_str(),
                   static_cast<int>(name.size()), name.data());
      return false;
    }
    out_.append(key).append(" \"").append(name).append("\"").append(kNewLine);
    return true;
  }
  const std::string& text() const { return out_; }

 private:
  std::string out_;
};

std::string HexKey(std::int32_t key) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(key) & 0xFFFFu);
  return text;
}

std::string DecimalKey(std::int32_t key) { return std::to_string(key); }

bool WriteSection(IniWriter& ini, std::string_view header, const Names& names,
                  std::string (*keyText)(std::int32_t) = &DecimalKey) {
  ini.Section(header);
  for (const auto& [key, name] : names) {
    if (!ini.Entry(keyText(key), name)) return false;
  }
  return true;
}

bool WriteAll(IniWriter& ini) {
  using namespace protocol_names;
  ini.Comment("PROTOCOL.INI: names of the protocols that the protocol and connection statistics count.");
  ini.Comment("Each section names one kind of identifier; an entry is the key (decimal, or 0x and");
  ini.Comment("upper-case hexadecimal digits), a blank and the name between double quotes. The first");
  ini.Comment("entry of a key wins. A PROTOCOL.INI in your own data folder is read instead of this one.");

  // Link-layer types: a SAP from the pairs of equal DSAP and SSAP, or an Ethertype.
  Names dll;
  for (const NameEntry& e : SapPairNames()) {
    if ((e.key >> 8) == (e.key & 0xFF) && e.key <= 0xFFFF) dll[e.key & 0xFF] = std::string(e.name);
  }
  for (const NameEntry& e : EthertypeNames()) {
    if (e.key > 0xFF && e.key <= 0xFFFF) dll[e.key] = std::string(e.name);
  }
  const Names ports = Merge({WellKnownPortNames(), LowRegisteredPortNames(), HighRegisteredPortNames()});
  const Names udpPorts = Merge({WellKnownPortNames(), LowRegisteredPortNames(), HighRegisteredPortNames(),
                                UdpWellKnownPortNames(), UdpRegisteredPortNames()});
  Names eitherPorts = ports;
  for (auto& [key, name] : eitherPorts) {
    if (key <= 0xFFFF && CompletesPortName(static_cast<std::int16_t>(static_cast<std::uint16_t>(key)))) {
      name += " " + std::to_string(key);
    }
  }
  return WriteSection(ini, "[DLLTypes]", dll, &HexKey) && WriteSection(ini, "[IPTypes]", Merge({IPProtocolNames()})) &&
         WriteSection(ini, "[TCPSpecificPorts]", ports) && WriteSection(ini, "[UDPSpecificPorts]", udpPorts) &&
         WriteSection(ini, "[UDPTCPPorts]", eitherPorts);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lvprotoini <output file>\n");
    return 2;
  }
  IniWriter ini;
  if (!WriteAll(ini)) return 1;
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << ini.text();
  out.close();
  if (!out) {
    std::fprintf(stderr, "lvprotoini: %s cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}
