// Chart styles: how the interactive report draws its charts (plotting
// method, font size, series palette, legend), the built-in default style,
// the mapping between the style's list indexes and the graph control's
// constants, and the two series colour palettes.
#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <string>

namespace settings {

// A chart style (profile kind 7). The reserved blocks and texts are read by
// nothing; they travel through loads, copies and saves byte for byte. The
// reserved texts are kept as the bytes of the file.
struct ChartStyle {
  double ID = 0;
  QString Name;
  QString Description;
  std::int16_t PlotStyleIndex = 0;  // 0 to 11, see the plot-style table
  std::int16_t FontSizeIndex = 0;   // 0 small, 1 medium, 2 large
  std::int16_t PaletteIndex = 0;    // 0 "Default", 1 "High Contrast"
  std::int16_t LegendIndex = 0;     // 0 symbols and data table, 1 symbols only
  std::array<std::uint8_t, 260> Reserved1{};
  std::int16_t FontConstant = 0;  // the graph control's font-size constant
  std::array<std::uint8_t, 4> Reserved2{};
  std::string ReservedText1;
  std::array<std::uint8_t, 6> Reserved3{};
  std::string ReservedText2;
  std::array<std::uint8_t, 6> Reserved4{};
  std::string ReservedText3;
  std::array<std::uint8_t, 21> Reserved5{};
  std::array<std::uint8_t, 14> Reserved6{};
  std::int16_t PlotConstant = 0;  // the graph control's plotting-method constant
  std::array<std::uint8_t, 262> Reserved7{};

  bool operator==(const ChartStyle&) const = default;
};

// A copy of chart style `index` of the live list (index >= 0 and in range),
// else an all-zero style, with the default plot style, font size, palette
// and legend. ID, name, description and reserved parts stay the copy's.
ChartStyle MakeDefaultChartStyle(std::int16_t index);

inline constexpr std::int16_t kMapPlotStyle = 0;
inline constexpr std::int16_t kMapFontSize = 1;
inline constexpr std::int16_t kIndexToConstant = -1;

// With direction -1 a list index to its graph-control constant; with any
// other direction a constant back to its list index. Anything outside the
// tables gives 0.
std::int16_t MapChartStyleConstant(std::int16_t which, std::int16_t value, std::int16_t direction);

// The series palette: 48 colours in two banks (bank 0 for the first
// direction of an interface, bank 1 for the second), each colour a 32-bit
// RGB value red + 256 x green + 65536 x blue.
inline constexpr int kPaletteColours = 48;
using SeriesPalette = std::array<std::array<std::uint32_t, 2>, kPaletteColours>;

inline constexpr std::int32_t kPaletteDefault = 0;
inline constexpr std::int32_t kPaletteHighContrast = 1;

// Fills gSeriesPalette with palette 0 (Default) or 1 (High Contrast); any
// other value leaves it unchanged.
void BuildSeriesPalette(std::int32_t palette);

// The colour of one palette entry as a Qt colour; black outside the palette.
QColor SeriesColor(int colour, int bank);

}  // namespace settings

// The style in effect for chart building and the chart-style editor's buffer
// (all zero at start).
extern settings::ChartStyle gCurrentChartStyle;
// The series colours, indexed [colour][bank]; Default from start-up.
extern settings::SeriesPalette gSeriesPalette;
