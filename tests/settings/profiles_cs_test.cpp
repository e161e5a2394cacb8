/*
 * Checks the chart-style helpers: the two-way mapping between list indexes and chart constants,
 * the default style built from fixed values or from a stored style's identity, and the series
 * palette. The palette is built into a global table of dark and light colour pairs. Both palette
 * tests rebuild that global, and the high-contrast test rebuilds the default one at its end, so
 * later code sees the standard colours.
 */
#include "settings/profiles_cs.h"

#include <gtest/gtest.h>

#include "settings/profiles.h"

namespace {

using namespace settings;

// Packs a colour with red in the low byte, so Rgb(51, 51, 51) is 0x333333; the three helpers below
// take the bytes back out.
std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r + 256 * g + 65536 * b; }
std::uint32_t Red(std::uint32_t c) { return c & 0xFF; }
std::uint32_t Green(std::uint32_t c) { return (c >> 8) & 0xFF; }
std::uint32_t Blue(std::uint32_t c) { return (c >> 16) & 0xFF; }

// Direction -1 maps an index in table 0 (12 entries) or table 1 (3 entries) to a constant, and any
// other direction maps a constant back. Anything not found gives 0, which is also a real index:
// {0, 9, 0} and {0, 7, 0} both yield 0, because 7 is no constant of table 0.
TEST(ChartStyleTest, ConstantsMapBothWays) {
  struct Case {
    std::int16_t which, value, direction, expected;
  } const cases[] = {
      {0, 0, -1, 9},  {0, 1, -1, 0},  {0, 2, -1, 12}, {0, 3, -1, 13}, {0, 4, -1, 6},  {0, 5, -1, 10},
      {0, 6, -1, 2},  {0, 7, -1, 1},  {0, 8, -1, 3},  {0, 9, -1, 4},  {0, 10, -1, 8}, {0, 11, -1, 5},
      {1, 0, -1, 2},  {1, 1, -1, 1},  {1, 2, -1, 0},
      // Outside the tables, or neither table.
      {0, 12, -1, 0}, {0, -1, -1, 0}, {1, 3, -1, 0},  {2, 0, -1, 0},
      // Constants back to indexes: any direction other than -1.
      {0, 9, 0, 0},   {0, 8, 0, 10},  {0, 5, 1, 11},  {0, 7, 0, 0},   {0, 11, 0, 0},
      {1, 2, 0, 0},   {1, 0, 0, 2},   {1, 5, 0, 0},   {3, 1, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapChartStyleConstant(c.which, c.value, c.direction), c.expected)
        << c.which << " " << c.value << " " << c.direction;
  }
  // Index to constant and back returns the index for every entry of table 0: 10 maps to 8, and 8
  // maps back to 10.
  for (std::int16_t i = 0; i < 12; ++i) {
    EXPECT_EQ(MapChartStyleConstant(0, MapChartStyleConstant(0, i, -1), 0), i);
  }
}

TEST(ChartStyleTest, DefaultStyleKeepsIdentityAndReservedParts) {
  const ChartStyle builtIn = MakeDefaultChartStyle(-1);
  ChartStyle expected;
  expected.PlotConstant = 9;
  expected.FontConstant = 2;
  EXPECT_EQ(builtIn, expected);

  ChartStyle custom;
  custom.ID = 38447.5;
  custom.Name = "Bars";
  custom.Description = "big";
  custom.PlotStyleIndex = 5;
  custom.PlotConstant = 10;
  custom.FontSizeIndex = 2;
  custom.FontConstant = 0;
  custom.PaletteIndex = 1;
  custom.LegendIndex = 1;
  custom.Reserved1[7] = 0x42;
  custom.ReservedText2 = "kept";
  gProfiles.ChartStyles = {custom};
  // Index 0 keeps the stored style's ID, Name, Description and reserved parts. It resets the four
  // indexes to 0 and the two constants to the built-in 9 and 2.
  const ChartStyle reset = MakeDefaultChartStyle(0);
  ChartStyle want = custom;
  want.PlotStyleIndex = want.FontSizeIndex = want.PaletteIndex = want.LegendIndex = 0;
  want.PlotConstant = 9;
  want.FontConstant = 2;
  EXPECT_EQ(reset, want);
  // An index past the list is the built-in style.
  EXPECT_EQ(MakeDefaultChartStyle(5), expected);
  gProfiles = {};
}

TEST(SeriesPaletteTest, DefaultPaletteIsTwoShadesOfEachHue) {
  BuildSeriesPalette(kPaletteDefault);
  // Rows of the palette table.
  EXPECT_EQ(gSeriesPalette[0][0], Rgb(204, 0, 0));
  EXPECT_EQ(gSeriesPalette[0][1], Rgb(255, 51, 51));
  EXPECT_EQ(gSeriesPalette[7][0], Rgb(102, 0, 204));
  EXPECT_EQ(gSeriesPalette[24][1], Rgb(153, 102, 102));
  EXPECT_EQ(gSeriesPalette[47][0], Rgb(102, 204, 204));
  EXPECT_EQ(gSeriesPalette[47][1], Rgb(153, 255, 255));
  // The light shade is the dark one plus 51 in each channel. This cannot carry into the next byte,
  // because no dark channel exceeds 204 (204 + 51 = 255). No two dark shades are equal.
  for (std::size_t k = 0; k < kPaletteColours; ++k) {
    const auto dark = gSeriesPalette[k][0];
    const auto light = gSeriesPalette[k][1];
    EXPECT_LE(std::max({Red(dark), Green(dark), Blue(dark)}), 204u) << k;
    EXPECT_EQ(light, dark + Rgb(51, 51, 51)) << k;
    for (std::size_t j = 0; j < k; ++j) EXPECT_NE(gSeriesPalette[j][0], dark) << j << " " << k;
  }
}

TEST(SeriesPaletteTest, HighContrastGivesTheDirectionsDifferentHues) {
  BuildSeriesPalette(kPaletteDefault);
  const SeriesPalette standard = gSeriesPalette;
  BuildSeriesPalette(kPaletteHighContrast);
  EXPECT_EQ(gSeriesPalette[0][0], Rgb(204, 0, 0));
  EXPECT_EQ(gSeriesPalette[0][1], Rgb(0, 0, 204));
  EXPECT_EQ(gSeriesPalette[29][1], Rgb(153, 255, 51));
  // High contrast puts the dark shades of standard entries 2k and 2k+1 side by side in row k, and
  // their light shades in row 24 + k. So the two columns of any row hold different hues.
  for (std::size_t k = 0; k < 24; ++k) {
    EXPECT_EQ(gSeriesPalette[k][0], standard[2 * k][0]) << k;
    EXPECT_EQ(gSeriesPalette[k][1], standard[2 * k + 1][0]) << k;
    EXPECT_EQ(gSeriesPalette[24 + k][0], standard[2 * k][1]) << k;
    EXPECT_EQ(gSeriesPalette[24 + k][1], standard[2 * k + 1][1]) << k;
  }
  EXPECT_EQ(SeriesColor(0, 1), QColor(0, 0, 204));
  // Row 48 lies past the 48 rows filled above and comes back black.
  EXPECT_EQ(SeriesColor(48, 0), QColor(Qt::black));

  const SeriesPalette highContrast = gSeriesPalette;
  // Codes 2 and -1 leave the table exactly as the high-contrast build left it.
  BuildSeriesPalette(2);
  BuildSeriesPalette(-1);
  EXPECT_EQ(gSeriesPalette, highContrast);
  // Restores the standard palette for whatever runs next.
  BuildSeriesPalette(kPaletteDefault);
}

}  // namespace
