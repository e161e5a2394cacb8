// Build-time generator of the default chart-style file that ships in the
// program folder (ChartStylesDefault.lvf): the styles a fresh installation
// offers until the user saves styles of their own.
//   lvprofgen <string library folder> <output file>
#include "settings/profile_generator.h"

namespace {

using settings::ChartStyle;

struct StyleSpec {
  const char* name;
  const char* description;
  std::int16_t plotStyle;  // list index, "Area" to "Points + Spline"
  std::int16_t fontSize;   // 0 small, 1 medium, 2 large
  std::int16_t palette;    // 0 Default, 1 High Contrast
  std::int16_t legend;     // 0 symbols and data table, 1 symbols only
};

constexpr StyleSpec kStyles[] = {
    {"Area", "Filled areas, small fonts, legend with data table", 0, 0, 0, 0},
    {"Line", "Lines, medium fonts, legend with data table", 1, 1, 0, 0},
    {"Line High Contrast", "Lines in contrasting colours for the two directions", 1, 1, 1, 0},
    {"Bar", "Bars, medium fonts, symbols only in the legend", 5, 1, 0, 1},
    {"Points + Line Large", "Points joined by lines, large fonts for presentations", 10, 2, 0, 0},
};

// 1 April 2005, 09:00, one second apart: fixed so the file is the same on
// every build.
constexpr double kFirstID = 38443.0 + 9.0 / 24.0;

}  // namespace

int main(int argc, char** argv) {
  return settings::GenerateProfileFile(argc, argv, "lvprofgen", settings::kChartStyles,
                                       [](settings::ProfileSet& set, const core::TextLookup&) {
                                         double id = kFirstID;
                                         for (const auto& def : kStyles) {
                                           ChartStyle style;
                                           style.ID = id;
                                           id += 1.0 / 86400.0;
                                           style.Name = QString::fromLatin1(def.name);
                                           style.Description = QString::fromLatin1(def.description);
                                           style.PlotStyleIndex = def.plotStyle;
                                           style.PlotConstant = settings::MapChartStyleConstant(
                                               settings::kMapPlotStyle, def.plotStyle, -1);
                                           style.FontSizeIndex = def.fontSize;
                                           style.FontConstant = settings::MapChartStyleConstant(
                                               settings::kMapFontSize, def.fontSize, -1);
                                           style.PaletteIndex = def.palette;
                                           style.LegendIndex = def.legend;
                                           set.ChartStyles.push_back(style);
                                         }
                                         return true;
                                       });
}
