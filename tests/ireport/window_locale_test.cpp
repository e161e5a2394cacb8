// The interactive report window under the registry's locale: the window's
// fonts are applied first, then the pages' graphs are made, and every graph
// is made in the locale's graph fonts (under 1041 the Japanese font and
// character set), so that every chart drawn on it, on the screen, in an
// exported picture or in the printed report, is in that font.
#include <QApplication>
#include <QFile>

#include "charting/chart_builders.h"
#include "ireport/window/frm_ireport.h"
#include "platform/registry.h"
#include "platform/ui_seam_scripted.h"
#include "settings/locale_fonts.h"
#include "settings/settings_globals.h"
#include "shell/road/chart_commands.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "chart_export.h"
#include "panels_in_view.h"
#include "../charting/chart_fixture.h"

namespace {

using namespace testing_support;
using ireport::FrmIReport;
namespace pg = platform::graph;
namespace reg = platform::registry;

class WindowLocaleTest : public ChartFixture {
 protected:
  WindowLocaleTest() {
    App();
    gPlotBy = 1;
  }
  ~WindowLocaleTest() override {
    gPlotBy = 0;
    charting::CreatePageGraphs(0);
  }
  static void SetLocale(std::uint32_t lcid) {
    ASSERT_EQ(reg::SetValue(reg::Hive::LocalMachine, "Software\\Velmora\\Lumivar", "LCID", reg::DwordValue(lcid)),
              reg::kSuccess);
  }
  TempDir hives_;
  ScopedEnv hivesEnv_{"LUMIVAR_REGISTRY_DIR", hives_.path().string()};
};

// A report shaped like the samples the program starts with: eight
// interfaces of two directions; a page with a group of twenty statistics
// (four rows) beside smaller groups, a page with streams, a voice page.
// On laptop and desktop screens, under English and Japanese fonts, both
// panels above the chart show whole on every page and statistics tab, and
// after a resize, with room left for a chart.
TEST_F(WindowLocaleTest, BothPanelsShowWholeOnLaptopScreensInEachLocale) {
  // What a maximised main window's title bar, menu bar and status bar take
  // (under a window manager, with Japanese fonts: 18, 19 and 27 px).
  constexpr int kAroundTheReport = 64;
  for (const std::uint32_t lcid : {1033u, 1041u}) {
    SetLocale(lcid);
    std::vector<core::LogFileEntry> files;
    for (std::int16_t type = 1; type <= 8; ++type) {
      files.push_back(MakeLogFile(type, {MakeMeasurement(0, 4, {{1, 20, 2}, {2, 12, 2}, {3, 6, 2}}),
                                         MakeMeasurement(core::kCategoryProtocols, 4, {{1, 11, 2}}, {"IP", "IPX"}, 1),
                                         MakeMeasurement(core::kCategoryVoice, 4, {{1, 9, 1}, {2, 7, 1}}, {""}, 1)}));
    }
    Report(files);
    ASSERT_EQ(gReportInterfaces.size(), 8u);
    for (const QSize screen : {QSize(1280, 720), QSize(1280, 800), QSize(1366, 768), QSize(1600, 1000)}) {
      const std::string at = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + " under " +
                             std::to_string(lcid);
      FrmIReport w;
      w.resize(screen - QSize(0, kAroundTheReport));
      w.show();
      QApplication::processEvents();
      const auto expectWhole = [&](const std::string& when) {
        for (int group = 1; group <= w.SSActiveTabsStats().count(); ++group) {
          w.ShowStatTab(group);
          QApplication::processEvents();
          const std::string where =
              at + ", " + when + ", page " + std::to_string(gSelPage) + ", tab " + std::to_string(group);
          EXPECT_EQ(HiddenInPanels(w), "") << where;
          EXPECT_GE(ChartArea(w), kSmallChart) << where;
        }
      };
      for (int page = 1; page <= static_cast<int>(gMeasPages.size()); ++page) {
        w.ShowPage(page);
        expectWhole("shown");
      }
      w.ShowPage(1);
      w.resize(screen);
      QApplication::processEvents();
      w.resize(screen - QSize(0, kAroundTheReport));
      QApplication::processEvents();
      expectWhole("resized");
    }
  }
}

// The fonts a graph is drawn with, from what it last published, and the
// form its date axis writes dates in: as the printed report does under
// 1041, year-month-day under every other locale.
void ExpectFonts(const pg::Graph& graph, const QString& font, int charset, const std::string& where) {
  const pg::GraphState& shown = *graph.Snapshot();
  const pg::GraphState& set = graph.State();
  const QString dateForm = charset == 128 ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("yyyy-MM-dd");
  for (const pg::GraphState* state : {&shown, &set}) {
    EXPECT_EQ(state->labelFont, font) << where;
    EXPECT_EQ(state->mainTitleFont, font) << where;
    EXPECT_EQ(state->subTitleFont, font) << where;
    EXPECT_EQ(state->characterSet, charset) << where;
    EXPECT_EQ(state->dateForm, dateForm) << where;
  }
}

TEST_F(WindowLocaleTest, EveryGraphIsMadeInTheLocalesGraphFonts) {
  for (const std::uint32_t lcid : {1041u, 1033u}) {
    SetLocale(lcid);
    const QString font = lcid == 1041 ? settings::JapaneseFontName() : QStringLiteral("Arial");
    const int charset = lcid == 1041 ? 128 : 1;
    Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 3, 2}}),
                            MakeMeasurement(core::kCategoryProtocols, 6, {{1, 2, 2}}, {"IP", "IPX"}, 1)}),
            MakeLogFile(4, {MakeMeasurement(0, 6, {{1, 3, 2}})})});
    FrmIReport w;
    // Every page's three graphs, before any chart is drawn on them.
    for (std::int32_t p = 1; p <= 2; ++p) {
      const charting::PageGraphs& graphs = *charting::GraphsOf(p);
      for (const pg::Graph* g : std::initializer_list<const pg::Graph*>{&graphs.Trend, &graphs.Summary, &graphs.Pie}) {
        ExpectFonts(*g, font, charset,
                    std::to_string(lcid) + " page " + std::to_string(p) + " " + g->ControlType().toStdString());
      }
    }

    // Two charts, a look at the first again (drawn without setting the
    // graphs up afresh), then its summary and its pie.
    w.PressStat(1, true);
    w.PressStat(2, true);
    platform::controls::TabControl& tabs = w.SSActiveTabsChart(1);
    ASSERT_EQ(tabs.count(), 2);
    tabs.setSelectedTab(tabs.tab(1));
    ASSERT_EQ(gCurChart, 1);
    const charting::PageGraphs& graphs = *charting::GraphsOf(1);
    ExpectFonts(graphs.Trend, font, charset, std::to_string(lcid) + " trend");
    w.PressChartType(1);
    ExpectFonts(graphs.Summary, font, charset, std::to_string(lcid) + " summary");
    w.PressChartType(2);
    ExpectFonts(graphs.Pie, font, charset, std::to_string(lcid) + " pie");

    // An exported chart names the font it is drawn in.
    w.PressChartType(0);
    TempDir dir;
    const QString svg = QString::fromUtf8(ExportShownChart(dir, "chart.svg"));
    ASSERT_FALSE(svg.isEmpty()) << lcid;
    EXPECT_TRUE(svg.contains("font-family=\"" + font + "\"")) << lcid;
    if (lcid == 1041) {
      EXPECT_FALSE(svg.contains("font-family=\"Arial\"")) << svg.toStdString();
    }
    // The time axis dates its first tick as the cover and footers do.
    EXPECT_EQ(svg.contains(">2026/03/02<"), lcid == 1041) << lcid;
    EXPECT_EQ(svg.contains(">2026-03-02<"), lcid != 1041) << lcid;
  }
}

}  // namespace
