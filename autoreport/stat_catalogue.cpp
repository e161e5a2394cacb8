/*
 * Holds the fixed statistic catalogue as compile-time tables: one array of tabs per measurement
 * type, with each tab's positions written as a short text list. ReadPositions turns a list into at
 * most kStatButtons ids. A static_assert checks at compile time that every list reads and that no
 * id repeats within a type. The public functions parse the lists again on each call to build tab
 * lists and to find a statistic, and they take captions from GetUIString, so captions follow the
 * UI texts in force at the time of the call.
 */
#include "autoreport/stat_catalogue.h"

#include <QStringList>

#include <array>
#include <span>
#include <string_view>

#include "core/text_lookup.h"

namespace autoreport {
namespace {

// One tab: its caption (one UI text, or three joined by "/", then a literal
// suffix) and its positions written as a list: an id, "a to b" for every id
// from a to b on positions of their own, or "-" for an empty position.
struct TabDef {
  // Each non-zero entry becomes one part of the caption, in array order; a single-text caption
  // such as {9101} leaves the other two entries zero-initialised.
  std::array<std::int32_t, 3> caption;  // UI text ids; unused entries 0
  std::string_view suffix;
  // Read only by ReadPositions; for example "10200 to 10203, -, 10205" gives six positions: 10200,
  // 10201, 10202, 10203, an empty one, then 10205.
  std::string_view positions;
};

constexpr std::string_view kTessaray = " (Tessaray)";
constexpr std::array<std::int32_t, 3> kOc3Family = {5106, 5120, 5108};  // OC3/STM-1e/UTP

// Tab order here is the tab order of the editor, so a tab's place in this array is its tab number
// less one.
constexpr TabDef kVitals[] = {
    {{9101}, {}, "9200, 9201, 9203, 9204, -, 9208, 9209, 9212, 9222, 9223, 9213"},
    {{9102}, {}, "9202, 9207, 9214, 9215"},
    {{5102}, {}, "10000 to 10006"},
    {{5102}, kTessaray, "10050 to 10061"},
    {{5103}, {}, "10100 to 10104"},
    {{5103}, kTessaray, "10150 to 10159"},
    {{5100}, {}, "10200 to 10203, -, 10205 to 10208, -, 10210"},
    {{5100}, kTessaray, "10250 to 10265"},
    {{5101}, {}, "10300 to 10305"},
    {{5101}, kTessaray, "10350 to 10365"},
    {{5106}, {}, "10400 to 10407, -, -, 10410"},
    {{5120}, {}, "10500 to 10503, -, 10505 to 10507, -, -, 10510, 10511"},
    {{5108}, {}, "10600 to 10603, -, 10605 to 10607, -, -, 10610"},
    {kOc3Family, " (Tessaray STS3C)", "10450 to 10454, -, 10456 to 10462, -, -, 10465 to 10468"},
    {kOc3Family, " (Tessaray STM1)", "10550 to 10562, -, -, 10565 to 10568"},
    {{5118}, {}, "10700 to 10708, -, 10710 to 10713"},
    {{5113}, kTessaray, "10750 to 10754"},
    {{9111}, {}, "12000, 12001, -, -, -, 12005 to 12007, -, -, 12010 to 12012, -, -, 12015 to 12018"},
    {{5109}, {}, "12100 to 12103"},
    {{9112}, {}, "12200, 12201, -, -, -, 12205 to 12208"},
    {{5112}, {}, "12300 to 12306, -, -, -, 12310 to 12314"},
    {{5114}, {}, "12400 to 12403, -, 12405 to 12408, -, 12410 to 12417"},
    {{9107}, {}, "12500 to 12503, -, 12505 to 12507"},
    {{9106}, {}, "12600 to 12603, -, 12605 to 12610"},
    {{9113}, {}, "14000 to 14014"},
    {{9114}, {}, "14100 to 14110"},
    {{9115}, {}, "14200 to 14214"},
    {{9116}, {}, "14300 to 14313"},
    {{9117}, {}, "14400 to 14413"},
    {{9118}, {}, "14500 to 14518"},
};

constexpr TabDef kProtocols[] = {
    {{9101}, {}, "9200, 9203, 9208, 9212, 9224"},
    {{9102}, {}, "9202, 9207, 9216"},
    {{9103}, {}, "16300 to 16309"},
};

constexpr TabDef kNodes[] = {
    {{9101}, {}, "9200, 9203, 9208, 9212, 9224, 9222, 9223"},
    {{9102}, {}, "9205, 9206, 9210, 9211, -, 9216, 9214, 9215"},
    {{5114}, {}, "17300 to 17303, -, 17305 to 17308"},
    {{5112}, {}, "17400 to 17404"},
};

constexpr TabDef kChannels[] = {
    {{9101}, {}, "9200, 9201, 9203, 9204, 9224, 9226, 9227, 9208, 9221, 9212"},
    {{9102}, {}, "9202, 9207, 9220, 9216"},
    {{9104}, {}, "18300 to 18306"},
    {{9106}, {}, "18400 to 18405"},
};

constexpr TabDef kBert[] = {
    {{9101}, {}, "19100 to 19102"},
    {{9102}, {}, "19200 to 19205"},
    {{9119}, {}, "19300 to 19304"},
    {{9120}, {}, "19400 to 19404"},
};

constexpr TabDef kCir[] = {
    {{9101}, {}, "20100, 20101, -, -, -, 20105 to 20108, -, 20110 to 20113"},
    {{9102}, {}, "20200 to 20203, -, 20205 to 20208"},
};

// The trailing "-" gives this tab a sixth, empty position after 21100 to 21104.
constexpr TabDef kLmi[] = {
    {{9100}, {}, "21100 to 21104, -"},
    {{9121}, {}, "21200 to 21202"},
    {{9122}, {}, "21300 to 21302"},
};

constexpr TabDef kVoice[] = {
    {{9133}, {}, "24100 to 24108, -, 24110"},
    {{9127}, {}, "24200 to 24208"},
    {{9128}, {}, "24300 to 24305"},
    {{9129}, {}, "24400 to 24407"},
    {{9130}, {}, "24500 to 24507"},
    {{9131}, {}, "24600 to 24608"},
    {{9132}, {}, "24700 to 24704"},
};

constexpr TabDef kCellLossDelay[] = {
    {{9124}, {}, "22100 to 22109"},
    {{9125}, {}, "22200 to 22205"},
};

constexpr TabDef kPolicing[] = {
    {{9100}, kTessaray, "23100 to 23104"},
    {{9126}, {}, "23200 to 23208"},
};

constexpr TabDef kConnections[] = {
    {{9101}, {}, "9200, 9203, 9208, 9230, 9212"},
    {{9102}, {}, "9205, 9210, 9228, 9231, -, 9206, 9211, 9229, 9232"},
};

constexpr TabDef kBenchmarking[] = {
    {{9100}, {}, "25100 to 25103"},
};

constexpr TabDef kMultiportVitals[] = {
    {{9101}, {}, "9200, 9201, 9203, 9204, -, 9208, 9209, 9212, 9222, 9223, 9213"},
    {{9102}, {}, "9202, 9207, 9214, 9215"},
    {{5102}, {}, "10000 to 10006"},
    {{5103}, {}, "10100 to 10104"},
    {{9135}, {}, "13000 to 13002"},
    {{9136}, {}, "13100 to 13102"},
    {{9106}, {}, "13200 to 13209"},
    {{9107}, {}, "13300 to 13302"},
    {{5106}, {}, "10400, -, -, 10403 to 10405, -, -, -, -, 10410"},
};

// By measurement type.
constexpr std::array<std::span<const TabDef>, kMeasTypeCount> kCatalogue = {
    kVitals, kProtocols,     kNodes,    kChannels,   kBert,         kCir,             kLmi,
    kVoice,  kCellLossDelay, kPolicing, kConnections, kBenchmarking, kMultiportVitals,
};

// A tab's positions read from its list; `valid` is false for a list that
// does not read, runs backwards, or holds no position or more than the buttons.
struct Positions {
  // Zero-initialised so the struct is usable in constant expressions; entries past count stay 0.
  std::array<std::int32_t, kStatButtons> ids{};
  std::size_t count = 0;
  bool valid = true;
};

// Strips spaces only, so a tab or other whitespace left in a list makes NumberOf fail and the list
// invalid.
constexpr std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A whole decimal number, or -1.
constexpr std::int32_t NumberOf(std::string_view s) {
  // Six digits at most keeps n within int32 range; an empty item, such as the one between two
  // adjacent commas, reads as -1.
  if (s.empty() || s.size() > 6) return -1;
  std::int32_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Each comma-separated item adds positions through `add`, which marks the result invalid instead
// of writing past ids when a 21st position arrives; the loop stops as soon as valid turns false.
constexpr Positions ReadPositions(std::string_view list) {
  Positions out;
  auto add = [&out](std::int32_t id) {
    if (out.count == out.ids.size()) {
      out.valid = false;
      return;
    }
    out.ids[out.count++] = id;
  };
  while (out.valid) {
    // With no comma left, find gives npos and substr(0, npos) takes the rest of the list as the
    // last item.
    const std::size_t comma = list.find(',');
    const std::string_view item = Trimmed(list.substr(0, comma));
    if (item == "-") {
      add(0);
    } else {
      const std::size_t to = item.find(" to ");
      const std::int32_t first = NumberOf(Trimmed(item.substr(0, to)));
      // to + 4 skips the four characters of " to "; a single number stands for the range first to
      // first.
      const std::int32_t last = to == std::string_view::npos ? first : NumberOf(Trimmed(item.substr(to + 4)));
      // first <= 0 rejects both an unreadable number (-1) and a literal 0, which would collide
      // with the empty-position marker.
      if (first <= 0 || last < first) out.valid = false;
      for (std::int32_t id = first; out.valid && id <= last; ++id) add(id);
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  // An empty list reads as one empty item, which fails NumberOf, so this catches lists whose items
  // all failed before adding anything.
  if (out.count == 0) out.valid = false;
  return out;
}

// Every list reads, and no id occurs twice within a type.
constexpr bool CatalogueIsWellFormed() {
  // Ids may repeat across types (Vitals and Multiport Vitals share many); only repeats within one
  // type are refused, which keeps FindCatalogueStat's first match the only match.
  for (std::span<const TabDef> tabs : kCatalogue) {
    if (tabs.empty()) return false;
    for (std::size_t t = 0; t < tabs.size(); ++t) {
      const Positions here = ReadPositions(tabs[t].positions);
      if (!here.valid) return false;
      for (std::size_t u = 0; u <= t; ++u) {
        const Positions there = ReadPositions(tabs[u].positions);
        for (std::size_t p = 0; p < here.count; ++p) {
          // Against an earlier tab every position is compared; against the same tab only the
          // positions before p, so a position is never compared with itself. Empty positions (0)
          // are skipped.
          for (std::size_t q = 0; q < (u == t ? p : there.count); ++q) {
            if (here.ids[p] != 0 && here.ids[p] == there.ids[q]) return false;
          }
        }
      }
    }
  }
  return true;
}
// Evaluated at compile time, so a malformed list or a duplicate id stops the build rather than
// reaching the editor.
static_assert(CatalogueIsWellFormed(), "every tab reads as 1 to 20 positions and no id repeats within a type");

std::span<const TabDef> TabsOf(std::int16_t measType) {
  // A type outside 0 to kMeasTypeCount - 1 gives an empty span, so CatalogueTabs returns no tabs
  // and FindCatalogueStat finds nothing.
  if (measType < 0 || measType >= kMeasTypeCount) return {};
  return kCatalogue[static_cast<std::size_t>(measType)];
}

QString CaptionOf(const TabDef& tab) {
  QStringList parts;
  for (std::int32_t id : tab.caption) {
    if (id != 0) parts << GetUIString(id);
  }
  // Parts are joined with "/" and the suffix is appended after the join, so a three-text caption
  // reads text/text/text followed by the suffix.
  return parts.join(QLatin1Char('/')) + QString::fromLatin1(tab.suffix.data(), static_cast<qsizetype>(tab.suffix.size()));
}

}  // namespace

std::vector<CatalogueTab> CatalogueTabs(std::int16_t measType) {
  std::vector<CatalogueTab> tabs;
  for (const TabDef& def : TabsOf(measType)) {
    const Positions positions = ReadPositions(def.positions);
    // Copies only the first count ids, so a tab's StatIds has exactly as many elements as its list
    // has positions, trailing empty ones included.
    tabs.push_back({CaptionOf(def), {positions.ids.begin(), positions.ids.begin() + static_cast<std::ptrdiff_t>(positions.count)}});
  }
  return tabs;
}

std::size_t CatalogueTabCount(std::int16_t measType) { return TabsOf(measType).size(); }

std::optional<CatalogueSpot> FindCatalogueStat(std::int16_t measType, std::int32_t statId) {
  // Refused up front because every empty position holds 0 and would otherwise match.
  if (statId == 0) return std::nullopt;
  const std::span<const TabDef> tabs = TabsOf(measType);
  for (std::size_t t = 0; t < tabs.size(); ++t) {
    const Positions positions = ReadPositions(tabs[t].positions);
    for (std::size_t p = 0; p < positions.count; ++p) {
      // Tab and position are returned counted from 1: the third position of the first tab gives
      // {1, 3}.
      if (positions.ids[p] == statId) return CatalogueSpot{t + 1, p + 1};
    }
  }
  return std::nullopt;
}

}  // namespace autoreport
