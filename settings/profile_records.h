// The line-speed, channel and report-layout profiles, the built-in default
// layout and the text routines that render their coded fields for lists and
// dialogs. Booleans in records are 16-bit: -1 true, 0 false. Every record
// begins with ID (its creation date and time), Name and Description.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace settings {

// One interface a line-speed profile covers.
struct LineSpeedEntry {
  std::int16_t InterfaceClass = 0;  // 1 LAN, 2 WAN, 3 ATM
  std::int16_t InterfaceType = 0;   // interface type code; its name is UI text 5099 + code
  std::int16_t RateMode = 0;        // 0 observed rate, 1 user rate, 2 prompt for rate
  std::int32_t TypicalRate = 0;     // Mbps (LAN), kbps (WAN), cells per second (ATM)
  std::int32_t UserRate = 0;        // same unit; 0 = none
  bool operator==(const LineSpeedEntry&) const = default;
};

inline constexpr std::size_t kLineSpeedEntries = 24;

// Profile kind 4: which line rate to use instead of the logged one.
struct LineSpeedProfile {
  double ID = 0;
  QString Name;
  QString Description;
  std::array<LineSpeedEntry, kLineSpeedEntries> Entries{};
  bool operator==(const LineSpeedProfile&) const = default;
};

// One channel of a channel profile.
struct ChannelEntry {
  std::int16_t ChannelType = 0;  // 0 DLCI, 1 VPI.VCI, 2 VLAN id
  std::int32_t ChannelId = 0;    // the DLCI, the VPI or the VLAN id
  std::int32_t Vci = 0;          // the VCI of a VPI.VCI channel
  QString DisplayName;
  std::int32_t Rate = 0;  // 0 = none
  std::int32_t Reserved = 0;
  bool operator==(const ChannelEntry&) const = default;
};

// Profile kind 5: labels and rates for channels. EntryCount says how many
// entries are valid; Entries may hold one stale element more (a list emptied
// by deletion keeps it), which files carry unchanged.
struct ChannelProfile {
  double ID = 0;
  QString Name;
  QString Description;
  std::int16_t UndefinedAction = 0;  // 0 disable, 1 use line rate, 2 prompt for rate
  std::int16_t EntryCount = 0;
  std::vector<ChannelEntry> Entries;
  bool operator==(const ChannelProfile&) const = default;
};

// Profile kind 6 (and embedded in every AutoReport): the printed report's look.
struct LayoutProfile {
  double ID = 0;
  QString Name;
  QString Description;
  std::int16_t ChartsPerPage = 0;
  QString Title;
  std::array<QString, 3> Headers;  // left, centre, right
  std::int16_t ShowFilename = 0;
  std::int16_t ShowDate = 0;
  std::int16_t ShowPageNumbers = 0;
  QString Logo;  // empty: none, "0": the built-in logo, else a GIF file's path
  std::int16_t IncludeGlossary = 0;
  std::int16_t IncludeContents = 0;
  bool operator==(const LayoutProfile&) const = default;
};

// A copy of layout `index` of the live list (index >= 0 and in range), else
// a blank record; then every field but ID, Name and Description set to the
// built-in layout's values.
LayoutProfile MakeDefaultLayout(std::int16_t index);

// "WAN T1" and the like: the class word (WAN, ATM; none for LAN) and the
// interface type's name; empty for an unknown class.
QString FormatInterfaceType(std::int16_t interfaceClass, std::int16_t interfaceType);
QString FormatChannelAction(std::int16_t action);
// "64 kbps": the rate, a space and the unit of the class; empty for rate 0
// or an unknown class.
QString FormatLineRate(std::int16_t interfaceClass, std::int32_t rate);
QString FormatRateMode(std::int16_t mode);

// Overwrites the 24 entries of line-speed profile `index` of the live list
// (nothing for an index out of range) with the built-in interfaces: rate
// mode 0, user rate 0.
void DefaultLineSpeedEntries(std::int16_t index);
// The built-in 24 entries themselves.
std::array<LineSpeedEntry, kLineSpeedEntries> DefaultLineSpeedTable();
// "DLCI 100", "VPi.VCi 0.32", "VLAN ID 12"; empty for an unknown type.
QString FormatChannelId(const ChannelEntry& entry);
// "64 kbps" by the entry's channel type; empty for rate 0 or an unknown type.
QString FormatChannelRate(const ChannelEntry& entry, std::int32_t rate);
// "DLCI", "VPi.VCi", "VLAN ID"; empty for an unknown type.
QString FormatChannelType(std::int16_t type);
// Empty for 0, else the number in decimal.
QString FormatOptionalLong(std::int32_t value);

// A whole number as a person types it: surrounding blanks, an optional sign,
// decimal digits and an optional fraction after the locale's decimal
// separator (or "."); the fraction rounds half to even. No exponents, no hex,
// no group separators. Nothing when the text is anything else or the value
// is outside the signed 32-bit range.
std::optional<std::int32_t> ParseWholeNumber(const QString& text);
// 0 for an empty (or blank) text, else ParseWholeNumber, 0 when that fails.
std::int32_t ParseOptionalLong(const QString& text);

}  // namespace settings
