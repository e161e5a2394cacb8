// The line-speed, channel and report-layout profiles, the built-in default
// layout and the text routines that render their coded fields for lists and
// dialogs. Booleans in records are 16-bit: -1 true, 0 false. Every record
// begins with ID (its creation date and time), Name and Description.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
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

}  // namespace settings
