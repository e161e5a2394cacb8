/*
 * Builds the default layout and line-speed entries from the live profile set and a built-in table,
 * and renders coded record fields as text assembled from UI strings. The channel formatters share
 * one type check and two arrays indexed by channel type. The parsers turn typed text into 32-bit
 * values, and ParseOptionalLong maps blank text and failures to 0.
 */
#include "profile_records.h"

#include <QLocale>

#include <cmath>
#include <limits>

#include "profiles.h"
#include "core/text_lookup.h"

namespace settings {

LayoutProfile MakeDefaultLayout(std::int16_t index) {
  LayoutProfile layout;
  const auto& layouts = gProfiles.LayoutProfiles;
  // An index out of range keeps the default-constructed record, so ID stays 0 and Name and
  // Description stay empty.
  if (index >= 0 && static_cast<std::size_t>(index) < layouts.size()) layout = layouts[static_cast<std::size_t>(index)];
  layout.ChartsPerPage = 2;
  layout.Headers = {};
  layout.Title = GetUIString(1810);
  layout.ShowFilename = layout.ShowDate = layout.ShowPageNumbers = -1;
  layout.Logo = QStringLiteral("0");
  layout.IncludeGlossary = layout.IncludeContents = -1;
  return layout;
}

QString FormatInterfaceType(std::int16_t interfaceClass, std::int16_t interfaceType) {
  const QString name = GetUIString(5099 + interfaceType);
  // Class 1 gives the name alone; classes 2 and 3 put a class word and text 201 before it, e.g.
  // class 2, type 7 gives text 2317, text 201, text 5106.
  switch (interfaceClass) {
    case 1: return name;
    case 2: return GetUIString(2317) + GetUIString(201) + name;
    case 3: return GetUIString(2318) + GetUIString(201) + name;
    default: return {};
  }
}

QString FormatChannelAction(std::int16_t action) {
  switch (action) {
    case 0: return GetUIString(2319);
    case 1: return GetUIString(2320);
    case 2: return GetUIString(2321);
    default: return {};
  }
}

QString FormatLineRate(std::int16_t interfaceClass, std::int32_t rate) {
  // Rate 0 means none, so it is empty whatever the class; e.g. class 2, rate 64 gives "64", text
  // 201, text 2325.
  if (rate == 0) return {};
  std::int32_t unit = 0;
  switch (interfaceClass) {
    case 1: unit = 2324; break;
    case 2: unit = 2325; break;
    case 3: unit = 2326; break;
    default: return {};
  }
  return QString::number(rate) + GetUIString(201) + GetUIString(unit);
}

QString FormatRateMode(std::int16_t mode) {
  switch (mode) {
    case 0: return GetUIString(2322);
    case 1: return GetUIString(2323);
    case 2: return GetUIString(2321);
    default: return {};
  }
}

namespace {

struct DefaultInterface {
  std::int16_t interfaceClass;
  std::int16_t interfaceType;
  std::int32_t typicalRate;
};

// One row per line-speed entry, copied in this order; a row left out would be zero-filled by
// aggregate initialization rather than refused.
constexpr std::array<DefaultInterface, kLineSpeedEntries> kDefaultInterfaces{{
    {1, 10, 10},    {1, 11, 100},   {1, 12, 1000},  {1, 13, 16},    {1, 15, 100},   {2, 1, 0},
    {2, 2, 0},      {2, 3, 0},      {2, 4, 0},      {2, 5, 0},      {2, 6, 0},      {2, 7, 0},
    {2, 14, 0},     {2, 16, 0},     {2, 17, 0},     {2, 21, 0},     {2, 22, 0},     {3, 1, 104268},
    {3, 2, 86890},  {3, 3, 3623},   {3, 4, 4528},   {3, 7, 353211}, {3, 9, 0},      {3, 21, 0},
}};

// UI text of a channel type's name and of its rate unit.
constexpr std::array<std::int32_t, 3> kChannelTypeName{2328, 2329, 2327};
// Both arrays are read only after KnownChannelType accepts the type, so only indexes 0 to 2 are
// used.
constexpr std::array<std::int32_t, 3> kChannelRateUnit{2325, 2326, 2324};

bool KnownChannelType(std::int16_t type) { return type >= 0 && type < 3; }

}  // namespace

std::array<LineSpeedEntry, kLineSpeedEntries> DefaultLineSpeedTable() {
  // Value-initialized, so RateMode and UserRate stay 0 while class, type and typical rate come
  // from the table.
  std::array<LineSpeedEntry, kLineSpeedEntries> entries{};
  for (std::size_t i = 0; i < kLineSpeedEntries; ++i) {
    entries[i].InterfaceClass = kDefaultInterfaces[i].interfaceClass;
    entries[i].InterfaceType = kDefaultInterfaces[i].interfaceType;
    entries[i].TypicalRate = kDefaultInterfaces[i].typicalRate;
  }
  return entries;
}

void DefaultLineSpeedEntries(std::int16_t index) {
  auto& list = gProfiles.LineSpeedProfiles;
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return;
  list[static_cast<std::size_t>(index)].Entries = DefaultLineSpeedTable();
}

QString FormatChannelType(std::int16_t type) {
  return KnownChannelType(type) ? GetUIString(kChannelTypeName[static_cast<std::size_t>(type)]) : QString();
}

QString FormatChannelId(const ChannelEntry& entry) {
  if (!KnownChannelType(entry.ChannelType)) return {};
  // For type 1 a VCI part follows, e.g. VPI 0, VCI 32 gives text 2329, text 201, "0", text 202,
  // "32".
  QString text = FormatChannelType(entry.ChannelType) + GetUIString(201) + QString::number(entry.ChannelId);
  if (entry.ChannelType == 1) text += GetUIString(202) + QString::number(entry.Vci);
  return text;
}

QString FormatChannelRate(const ChannelEntry& entry, std::int32_t rate) {
  if (rate == 0 || !KnownChannelType(entry.ChannelType)) return {};
  return QString::number(rate) + GetUIString(201) +
         GetUIString(kChannelRateUnit[static_cast<std::size_t>(entry.ChannelType)]);
}

QString FormatOptionalLong(std::int32_t value) { return value == 0 ? QString() : QString::number(value); }

std::optional<std::int32_t> ParseWholeNumber(const QString& text) {
  const QString t = text.trimmed();
  // In Qt 6 decimalPoint() returns a string; its first character is used, with '.' when it is
  // empty.
  const QChar localeSeparator = QLocale().decimalPoint().isEmpty() ? QChar('.') : QLocale().decimalPoint().at(0);
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  QString whole;
  QString fraction;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') whole += t[i++];
  if (i < t.size() && (t[i] == '.' || t[i] == localeSeparator)) {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') fraction += t[i++];
  }
  // Trailing characters, or no digit at all, reject the text: "12a", "-" and "." give nothing,
  // while ".5" and "3." pass.
  if (i != t.size() || (whole.isEmpty() && fraction.isEmpty())) return std::nullopt;
  // Whole part with at most 11 significant digits fits a double exactly.
  while (whole.size() > 1 && whole.startsWith('0')) whole.remove(0, 1);
  // After leading zeros are dropped, "000000000001" passes while any 12-digit whole part is
  // refused before conversion.
  if (whole.size() > 11) return std::nullopt;
  // The fraction is capped at 15 digits and parsed as "0." plus those digits, so "2.5" becomes 2.0
  // plus 0.5 and rounds to 2, and "3.5" rounds to 4.
  const double value = (whole.isEmpty() ? 0.0 : whole.toDouble()) +
                       (fraction.isEmpty() ? 0.0 : ("0." + fraction.left(15)).toDouble());
  const double rounded = std::nearbyint(negative ? -value : value);  // half to even by default rounding
  // The rounded double is range-checked before the cast, because converting an out-of-range double
  // to an integer is undefined.
  if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

std::int32_t ParseOptionalLong(const QString& text) {
  // Blank text returns 0 at once, since ParseWholeNumber would reject it.
  if (text.trimmed().isEmpty()) return 0;
  return ParseWholeNumber(text).value_or(0);
}

}  // namespace settings
