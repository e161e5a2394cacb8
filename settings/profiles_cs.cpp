/*
 * Holds the two series palettes as one constant table of RGB triples, packs a chosen pair of
 * columns into the 32-bit values of gSeriesPalette and unpacks them again as Qt colours.
 * SeriesColor reads whatever gSeriesPalette holds, so colours follow the last BuildSeriesPalette
 * call. Chart styles are translated between list indexes and graph-control constants through two
 * lookup tables. MakeDefaultChartStyle copies a live style but resets its choices to index 0 of
 * each list.
 */
#include "profiles_cs.h"

#include "profiles.h"

namespace settings {
namespace {

// One table entry; each channel is 0 to 255.
struct Rgb {
  std::uint8_t r, g, b;
};

// Per colour: Default bank 0, Default bank 1, High Contrast bank 0, High
// Contrast bank 1. In Default the two banks are a darker and a lighter
// shade of one hue; in High Contrast they hold different hues.
constexpr std::array<std::array<Rgb, 4>, kPaletteColours> kPalettes = {{
    {{{204, 0, 0}, {255, 51, 51}, {204, 0, 0}, {0, 0, 204}}},  // 0
    {{{0, 0, 204}, {51, 51, 255}, {0, 204, 0}, {204, 204, 0}}},  // 1
    {{{0, 204, 0}, {51, 255, 51}, {204, 0, 204}, {0, 204, 204}}},  // 2
    {{{204, 204, 0}, {255, 255, 51}, {204, 102, 0}, {102, 0, 204}}},  // 3
    {{{204, 0, 204}, {255, 51, 255}, {0, 204, 102}, {204, 0, 102}}},  // 4
    {{{0, 204, 204}, {51, 255, 255}, {0, 102, 204}, {102, 204, 0}}},  // 5
    {{{204, 102, 0}, {255, 153, 51}, {102, 0, 0}, {0, 0, 102}}},  // 6
    {{{102, 0, 204}, {153, 51, 255}, {0, 102, 0}, {102, 102, 0}}},  // 7
    {{{0, 204, 102}, {51, 255, 153}, {102, 0, 102}, {0, 102, 102}}},  // 8
    {{{204, 0, 102}, {255, 51, 153}, {102, 51, 0}, {51, 0, 102}}},  // 9
    {{{0, 102, 204}, {51, 153, 255}, {0, 102, 51}, {102, 0, 51}}},  // 10
    {{{102, 204, 0}, {153, 255, 51}, {0, 51, 102}, {51, 102, 0}}},  // 11
    {{{102, 0, 0}, {153, 51, 51}, {102, 51, 51}, {51, 51, 102}}},  // 12
    {{{0, 0, 102}, {51, 51, 153}, {51, 102, 51}, {102, 102, 51}}},  // 13
    {{{0, 102, 0}, {51, 153, 51}, {102, 51, 102}, {51, 102, 102}}},  // 14
    {{{102, 102, 0}, {153, 153, 51}, {204, 153, 153}, {153, 153, 204}}},  // 15
    {{{102, 0, 102}, {153, 51, 153}, {153, 204, 153}, {204, 204, 153}}},  // 16
    {{{0, 102, 102}, {51, 153, 153}, {204, 153, 204}, {153, 204, 204}}},  // 17
    {{{102, 51, 0}, {153, 102, 51}, {204, 153, 102}, {153, 102, 204}}},  // 18
    {{{51, 0, 102}, {102, 51, 153}, {102, 204, 153}, {204, 102, 153}}},  // 19
    {{{0, 102, 51}, {51, 153, 102}, {102, 153, 204}, {153, 204, 102}}},  // 20
    {{{102, 0, 51}, {153, 51, 102}, {204, 102, 102}, {102, 102, 204}}},  // 21
    {{{0, 51, 102}, {51, 102, 153}, {102, 204, 102}, {204, 204, 102}}},  // 22
    {{{51, 102, 0}, {102, 153, 51}, {204, 102, 204}, {102, 204, 204}}},  // 23
    {{{102, 51, 51}, {153, 102, 102}, {255, 51, 51}, {51, 51, 255}}},  // 24
    {{{51, 51, 102}, {102, 102, 153}, {51, 255, 51}, {255, 255, 51}}},  // 25
    {{{51, 102, 51}, {102, 153, 102}, {255, 51, 255}, {51, 255, 255}}},  // 26
    {{{102, 102, 51}, {153, 153, 102}, {255, 153, 51}, {153, 51, 255}}},  // 27
    {{{102, 51, 102}, {153, 102, 153}, {51, 255, 153}, {255, 51, 153}}},  // 28
    {{{51, 102, 102}, {102, 153, 153}, {51, 153, 255}, {153, 255, 51}}},  // 29
    {{{204, 153, 153}, {255, 204, 204}, {153, 51, 51}, {51, 51, 153}}},  // 30
    {{{153, 153, 204}, {204, 204, 255}, {51, 153, 51}, {153, 153, 51}}},  // 31
    {{{153, 204, 153}, {204, 255, 204}, {153, 51, 153}, {51, 153, 153}}},  // 32
    {{{204, 204, 153}, {255, 255, 204}, {153, 102, 51}, {102, 51, 153}}},  // 33
    {{{204, 153, 204}, {255, 204, 255}, {51, 153, 102}, {153, 51, 102}}},  // 34
    {{{153, 204, 204}, {204, 255, 255}, {51, 102, 153}, {102, 153, 51}}},  // 35
    {{{204, 153, 102}, {255, 204, 153}, {153, 102, 102}, {102, 102, 153}}},  // 36
    {{{153, 102, 204}, {204, 153, 255}, {102, 153, 102}, {153, 153, 102}}},  // 37
    {{{102, 204, 153}, {153, 255, 204}, {153, 102, 153}, {102, 153, 153}}},  // 38
    {{{204, 102, 153}, {255, 153, 204}, {255, 204, 204}, {204, 204, 255}}},  // 39
    {{{102, 153, 204}, {153, 204, 255}, {204, 255, 204}, {255, 255, 204}}},  // 40
    {{{153, 204, 102}, {204, 255, 153}, {255, 204, 255}, {204, 255, 255}}},  // 41
    {{{204, 102, 102}, {255, 153, 153}, {255, 204, 153}, {204, 153, 255}}},  // 42
    {{{102, 102, 204}, {153, 153, 255}, {153, 255, 204}, {255, 153, 204}}},  // 43
    {{{102, 204, 102}, {153, 255, 153}, {153, 204, 255}, {204, 255, 153}}},  // 44
    {{{204, 204, 102}, {255, 255, 153}, {255, 153, 153}, {153, 153, 255}}},  // 45
    {{{204, 102, 204}, {255, 153, 255}, {153, 255, 153}, {255, 255, 153}}},  // 46
    {{{102, 204, 204}, {153, 255, 255}, {255, 153, 255}, {153, 255, 255}}},  // 47
}};

// Red fills the low byte, green the next and blue the third, and the top byte stays 0: r 1, g 2, b
// 3 gives 1 + 512 + 196608 = 197121.
constexpr std::uint32_t ToColourValue(Rgb c) {
  return std::uint32_t{c.r} + 256u * std::uint32_t{c.g} + 65536u * std::uint32_t{c.b};
}

// List index and graph-control constant of the plot styles ("Area" to
// "Points + Spline") and of the font sizes ("Small" to "Large").
constexpr std::array<std::int16_t, 12> kPlotConstants = {9, 0, 12, 13, 6, 10, 2, 1, 3, 4, 8, 5};
constexpr std::array<std::int16_t, 3> kFontConstants = {2, 1, 0};

// Forward, an index in range returns its entry and anything else returns 0. Backward, a linear
// search returns the position of the first equal entry, or 0 when none matches. With
// kFontConstants, index 0 gives 2, constant 1 gives index 1 and constant 7 gives 0. Since 0 is
// also a real answer in both directions, a 0 alone does not show whether value was found.
template <std::size_t N>
std::int16_t Map(const std::array<std::int16_t, N>& table, std::int16_t value, bool toConstant) {
  if (toConstant) {
    return value >= 0 && static_cast<std::size_t>(value) < N ? table[static_cast<std::size_t>(value)] : 0;
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i] == value) return static_cast<std::int16_t>(i);
  }
  return 0;
}

// Fills all 48 colours from table columns first and first + 1; the callers pass 0 for the Default
// pair and 2 for the High Contrast pair.
constexpr SeriesPalette PaletteOf(std::size_t first) {
  SeriesPalette palette{};
  for (std::size_t colour = 0; colour < kPalettes.size(); ++colour) {
    palette[colour][0] = ToColourValue(kPalettes[colour][first]);
    palette[colour][1] = ToColourValue(kPalettes[colour][first + 1]);
  }
  return palette;
}

}  // namespace

// An index outside the list keeps the default-constructed style, with a zero ID and empty texts.
// In either case the six choice fields are overwritten afterwards, so a copied style's own choices
// never survive.
ChartStyle MakeDefaultChartStyle(std::int16_t index) {
  ChartStyle style;
  const auto& styles = gProfiles.ChartStyles;
  if (index >= 0 && static_cast<std::size_t>(index) < styles.size()) style = styles[static_cast<std::size_t>(index)];
  style.PlotStyleIndex = 0;
  // 9 and 2 are kPlotConstants[0] and kFontConstants[0], so each constant agrees with the index 0
  // set beside it; a change to either table must be carried over here.
  style.PlotConstant = 9;
  style.FontSizeIndex = 0;
  style.FontConstant = 2;
  style.PaletteIndex = 0;
  style.LegendIndex = 0;
  return style;
}

// A which other than kMapPlotStyle or kMapFontSize gives 0 without reading value; any direction
// but -1, whether 0 or 1, maps a constant back to its index.
std::int16_t MapChartStyleConstant(std::int16_t which, std::int16_t value, std::int16_t direction) {
  const bool toConstant = direction == kIndexToConstant;
  if (which == kMapPlotStyle) return Map(kPlotConstants, value, toConstant);
  if (which == kMapFontSize) return Map(kFontConstants, value, toConstant);
  return 0;
}

// The two checks are exclusive, and a build replaces all 48 pairs at once.
void BuildSeriesPalette(std::int32_t palette) {
  if (palette == kPaletteDefault) gSeriesPalette = PaletteOf(0);
  if (palette == kPaletteHighContrast) gSeriesPalette = PaletteOf(2);
}

QColor SeriesColor(int colour, int bank) {
  // An out-of-range colour or bank, such as 48 or 2, returns black before the array is indexed; a
  // stored 197121 comes back as red 1, green 2, blue 3 at full opacity.
  if (colour < 0 || colour >= kPaletteColours || bank < 0 || bank > 1) return QColor(Qt::black);
  const std::uint32_t value = gSeriesPalette[static_cast<std::size_t>(colour)][static_cast<std::size_t>(bank)];
  return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                static_cast<int>((value >> 16) & 0xFFu));
}

}  // namespace settings

settings::ChartStyle gCurrentChartStyle;
// Default from the start, before start-up builds it again.
settings::SeriesPalette gSeriesPalette = settings::PaletteOf(0);
