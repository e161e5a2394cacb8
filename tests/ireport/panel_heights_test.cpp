// How the report window shares its height: both panels whole and the chart
// with what is left, however little; only below the small chart do the
// panels give way in whole rows, the top panel's scrolling rows first, the
// statistic rows next, the fixed rows never.
#include <gtest/gtest.h>

#include "ireport/panel_heights.h"

namespace {

using ireport::PanelHeights;
using ireport::PanelRows;
using ireport::SharePanelHeights;

// Shaped like the window: the top panel's command row (fixed 40) over the
// measurement row (30) and the interface rows (75); the statistics panel's
// caption and tabs (50) over four rows of buttons (30 each).
PanelRows Top() { return {40, {30, 75}, 0, 0, 0}; }
PanelRows Stats() { return {50, {30, 30, 30, 30}, 0, 0, 0}; }

TEST(PanelHeightsTest, ThePanelsStayWholeWhileTheSmallChartFits) {
  struct Case {
    const char* what;
    PanelRows top;
    PanelRows stats;
    int room;
    PanelHeights want;
  } const cases[] = {
      // Whole panels; the chart takes the rest, less than half the room.
      {"plenty of room", Top(), Stats(), 600, {145, 170, 285, 2, 4}},
      {"the small chart exactly", Top(), Stats(), 515, {145, 170, 200, 2, 4}},
      // One pixel short: the top panel's interface rows scroll, its
      // measurement row and command row stay.
      {"one pixel short", Top(), Stats(), 514, {70, 170, 274, 1, 4}},
      {"the top panel down to its first row", Top(), Stats(), 440, {70, 170, 200, 1, 4}},
      // Then the statistic rows, one by one from the last.
      {"a statistic row goes", Top(), Stats(), 439, {70, 140, 229, 1, 3}},
      {"down to the first statistic row", Top(), Stats(), 300, {70, 80, 150, 1, 1}},
      // Shorter than the panels' least: the chart has nothing, never less.
      {"no room for a chart", Top(), Stats(), 120, {70, 80, 0, 1, 1}},
      // A page without statistic buttons: the caption and tabs only.
      {"no statistic rows", Top(), {50, {}, 0, 0, 0}, 600, {145, 50, 405, 2, 0}},
      // A panel wider than the window adds its horizontal scroll bar.
      {"scrolls across", {40, {30, 75}, 12, 12, 0}, Stats(), 600, {157, 170, 273, 2, 4}},
      // Scrolling down, the vertical bar brings a horizontal one, and the
      // scroll area keeps its least height.
      {"scrolling brings a bar across", {40, {30, 75}, 0, 12, 0}, Stats(), 514, {82, 170, 262, 1, 4}},
      {"the least height while scrolling", {40, {30, 75}, 0, 0, 90}, Stats(), 514, {90, 170, 254, 1, 4}},
  };
  for (const Case& c : cases) {
    const PanelHeights got = SharePanelHeights(c.top, c.stats, c.room, 200);
    EXPECT_EQ(got.top, c.want.top) << c.what;
    EXPECT_EQ(got.stats, c.want.stats) << c.what;
    EXPECT_EQ(got.chart, c.want.chart) << c.what;
    EXPECT_EQ(got.topRows, c.want.topRows) << c.what;
    EXPECT_EQ(got.statRows, c.want.statRows) << c.what;
    // What the panels and the chart take is the room, unless the panels'
    // least heights are more.
    if (got.chart > 0) {
      EXPECT_EQ(got.top + got.stats + got.chart, c.room) << c.what;
    }
  }
}

// From a tall window down to none, a pixel at a time: the panels never grow
// as the room shrinks; the chart is shorter than the small chart only with
// both panels down to their first rows; and a row is hidden only where
// showing it too would leave the chart short.
TEST(PanelHeightsTest, ShrinkingTheRoomHidesOnlyTheRowsThatDoNotFit) {
  using ireport::PanelHeight;
  const PanelRows top = Top();
  const PanelRows stats = Stats();
  PanelHeights before = SharePanelHeights(top, stats, 1000, 200);
  for (int room = 999; room >= 0; --room) {
    const PanelHeights now = SharePanelHeights(top, stats, room, 200);
    EXPECT_LE(now.top, before.top) << room;
    EXPECT_LE(now.stats, before.stats) << room;
    if (now.chart < 200) {
      EXPECT_EQ(now.topRows, 1) << room;
      EXPECT_EQ(now.statRows, 1) << room;
    }
    if (now.statRows < 4 && now.statRows > 0) {
      EXPECT_LT(room - now.top - PanelHeight(stats, now.statRows + 1), 200) << room;
    } else if (now.topRows < 2) {
      EXPECT_LT(room - PanelHeight(top, now.topRows + 1) - now.stats, 200) << room;
    }
    before = now;
  }
}

}  // namespace
