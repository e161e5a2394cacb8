// The charts of a page and their series: titles and labels by sort and tree
// mode, adding an existing key, removal with the last entry moving into the
// gap, the tab that is selected when the selected tab goes, and the slots
// freed; the colours of series; the queries of the graph set-up.
#include <algorithm>

#include "charting/graph_setup.h"
#include "charting/series_cache.h"
#include "charting/series_colours.h"
#include "chart_fixture.h"

namespace {

using namespace testing_support;
using namespace charting;
using testing_support::FakeTabs;

class PageChartsTest : public ChartFixture {
 protected:
  // Two interfaces; page 1 Vitals (groups of two and one direction), page 2
  // Channels with streams "DLCI 16", "DLCI 17" on interface 1 and "Branch"
  // on interface 2, page 3 Protocols shared by both.
  void TwoInterfaces() {
    Report({MakeLogFile(3, {MakeMeasurement(0, 5, {{1, 3, 2}, {2, 2, 1}}),
                            MakeMeasurement(core::kCategoryChannels, 5, {{1, 2, 2}}, {"DLCI 16", "DLCI 17"}),
                            MakeMeasurement(core::kCategoryProtocols, 5, {{1, 2, 2}}, {"IP"}, 1)}),
            MakeLogFile(4, {MakeMeasurement(0, 5, {{1, 3, 2}}),
                            MakeMeasurement(core::kCategoryChannels, 5, {{1, 2, 2}}, {"Branch"}),
                            MakeMeasurement(core::kCategoryProtocols, 5, {{1, 2, 2}}, {"IP"}, 1)})});
    for (std::int32_t p = 1; p <= 3; ++p) InstallChartTabs(p, &tabs[static_cast<std::size_t>(p - 1)]);
  }
  // Charts the committed selection as the selection operations do: the
  // chart, the slot, the series.
  void Chart(const Pick& pick, const QString& suffix = {}) {
    Commit(pick);
    AddChart(suffix);
    gCurSeriesSlot = GetSeriesSlot();
    ASSERT_GT(gCurSeriesSlot, 0);
    AddSeriesRef();
  }
  core::ChartPage& Page(std::int32_t p) { return gChartPages[static_cast<std::size_t>(p - 1)]; }
  std::vector<QString> Keys(std::int32_t p) {
    std::vector<QString> out;
    for (const auto& c : Page(p).Charts) out.push_back(c.Key);
    return out;
  }

  FakeTabs tabs[3];
};

TEST_F(PageChartsTest, TitlesAndLabelsBySortAndTreeMode) {
  TwoInterfaces();
  gReportInterfaces[1].DisplayName = "Branch";
  struct Case {
    Pick pick;
    std::int16_t sortMode;
    QString title;
    QString label;
  } const cases[] = {
      // One chart per statistic: series named by interface (and direction
      // for two-direction groups only).
      {{.page = 1, .iface = 2, .direction = 2, .stat = 3}, 1, GetUIString(9203), "Branch:LN"},
      {{.page = 1, .iface = 1, .direction = 1, .statGroup = 2, .stat = 2}, 1, GetUIString(9202), "T1"},
      // Streams: the stream, and the interface when several are charted.
      {{.page = 2, .iface = 1, .streamGroup = 1, .stream = 2, .stat = 1}, 1, GetUIString(9201), "DLCI 17:T1:EQ"},
      // A stream named as its interface is named once.
      {{.page = 2, .iface = 2, .streamGroup = 2, .stream = 1, .stat = 1}, 1, GetUIString(9201), "Branch:EQ"},
      // One chart per interface or stream: series named by statistic.
      {{.page = 1, .iface = 2, .direction = 1, .stat = 2}, 0, "Branch", GetUIString(9202) + ":EQ"},
      {{.page = 2, .iface = 1, .streamGroup = 1, .stream = 1, .stat = 2}, 0, "DLCI 16:T1",
       GetUIString(9202) + ":EQ"},
      {{.page = 3, .iface = 2, .streamGroup = 1, .stream = 1, .stat = 2}, 0, "IP",
       GetUIString(9202) + ":Branch:EQ"},
  };
  for (const Case& c : cases) {
    Page(c.pick.page).SortMode = c.sortMode;
    Commit(c.pick);
    gCurSeriesSlot = GetSeriesSlot();
    ASSERT_GT(gCurSeriesSlot, 0);
    EXPECT_EQ(ChartTitle(), c.title);
    EXPECT_EQ(SeriesLabel(), c.label);
  }
}

TEST_F(PageChartsTest, AddingAnExistingKeyOnlyMakesItCurrent) {
  TwoInterfaces();
  Chart({.stat = 1});
  Chart({.stat = 2});
  Chart({.iface = 2, .stat = 1});
  EXPECT_EQ(gCurChart, 1);
  ASSERT_EQ(Page(1).ChartCount(), 2);
  EXPECT_EQ(Page(1).Charts[0].Interface, 1);  // the fields of its creation stay
  EXPECT_EQ(Page(1).Charts[0].SeriesCount(), 2);
  // The same title under another suffix is another chart with its own tab.
  Commit({.stat = 1});
  AddChart("2");
  EXPECT_EQ(gCurChart, 3);
  EXPECT_EQ(Keys(1), (std::vector<QString>{GetUIString(9201), GetUIString(9202), GetUIString(9201) + "2"}));
  ASSERT_EQ(tabs[0].tabs.size(), 3u);
  EXPECT_EQ(tabs[0].tabs[2].caption, GetUIString(9201));
  EXPECT_TRUE(tabs[0].visible);
  // A series whose label the chart has is not added again.
  Commit({.iface = 2, .stat = 1});
  gCurChart = 1;
  gCurSeriesSlot = GetSeriesSlot();
  AddSeriesRef();
  EXPECT_EQ(Page(1).Charts[0].SeriesCount(), 2);
  EXPECT_EQ(gCurSeriesRef, 2);
}

TEST_F(PageChartsTest, RemovalMovesTheLastChartIntoTheGapAndFreesItsSlots) {
  TwoInterfaces();
  for (std::int32_t stat = 1; stat <= 3; ++stat) Chart({.stat = stat});
  const std::int32_t slotOfFirst = Page(1).Charts[0].Series[0].Slot;
  tabs[0].selected = 2;
  Commit({.stat = 1});
  RemoveChart({});
  EXPECT_TRUE(gChartRemoved);
  EXPECT_EQ(gCurChart, 2);
  EXPECT_EQ(Keys(1), (std::vector<QString>{GetUIString(9203), GetUIString(9202)}));
  EXPECT_EQ(FindChart(GetUIString(9203)), 1);
  EXPECT_FALSE(Page(1).Series[static_cast<std::size_t>(slotOfFirst - 1)].InUse);
  EXPECT_TRUE(Page(1).Series[1].InUse);
  // A key that is not there: nothing happens.
  gChartRemoved = false;
  RemoveChart("7");
  EXPECT_FALSE(gChartRemoved);
  EXPECT_EQ(Page(1).ChartCount(), 2);
}

TEST_F(PageChartsTest, TheTabSelectedWhenTheSelectedTabGoes) {
  struct Case {
    std::int32_t selected;  // 1-based tab of the three
    std::int32_t removed;   // statistic whose chart goes
    QString selectedAfter;
  } const cases[] = {
      {1, 1, GetUIString(9203)},  // the first tab goes: the last is selected
      {2, 2, GetUIString(9201)},  // another selected tab goes: the first is selected
      {3, 1, GetUIString(9203)},  // a tab that is not selected goes: the selection stays
  };
  for (const Case& c : cases) {
    TwoInterfaces();
    tabs[0] = {};
    for (std::int32_t stat = 1; stat <= 3; ++stat) Chart({.stat = stat});
    tabs[0].selected = c.selected;
    Commit({.stat = c.removed});
    RemoveChart({});
    EXPECT_EQ(tabs[0].tabs.size(), 2u);
    EXPECT_EQ(tabs[0].SelectedKey(), c.selectedAfter) << c.selected << " " << c.removed;
  }
}

TEST_F(PageChartsTest, TheLastChartHidesTheTabsAndTheNextReusesTabOne) {
  TwoInterfaces();
  Chart({.stat = 1});
  Commit({.stat = 1});
  RemoveChart({});
  EXPECT_EQ(gCurChart, 0);
  EXPECT_FALSE(tabs[0].visible);
  EXPECT_EQ(Page(1).ChartCount(), 0);
  EXPECT_EQ(FindChart(GetUIString(9201)), 0);
  Chart({.stat = 2});
  EXPECT_TRUE(tabs[0].visible);
  ASSERT_EQ(tabs[0].tabs.size(), 1u);
  EXPECT_EQ(tabs[0].tabs[0].caption, GetUIString(9202));
}

TEST_F(PageChartsTest, RemovingASeriesFreesOnlyItsSlot) {
  TwoInterfaces();
  Chart({.iface = 1, .stat = 1});
  Chart({.iface = 2, .stat = 1});
  Chart({.iface = 2, .direction = 2, .stat = 1});
  Commit({.iface = 1, .stat = 1});
  gCurSeriesSlot = GetSeriesSlot();
  const std::int32_t freed = gCurSeriesSlot;
  RemoveSeriesRef();
  const core::ChartEntry& chart = Page(1).Charts[0];
  ASSERT_EQ(chart.SeriesCount(), 2);
  EXPECT_EQ(chart.Series[0].Label, "E1:LN");  // the last moved into the gap
  EXPECT_FALSE(Page(1).Series[static_cast<std::size_t>(freed - 1)].InUse);
  EXPECT_TRUE(Page(1).Series[static_cast<std::size_t>(chart.Series[0].Slot - 1)].InUse);
}

TEST_F(PageChartsTest, QueriesOfTheCurrentChart) {
  TwoInterfaces();
  Commit({});
  gCurChart = 0;
  EXPECT_EQ(GetMaxSeriesPoints(), 0);
  EXPECT_EQ(GetStatsTableSeriesPerRow(), 2);
  Chart({.stat = 1});
  Page(1).Series[0].Points.resize(7);
  EXPECT_EQ(GetMaxSeriesPoints(), 7);
  Page(1).Charts[0].Series[0].Label = QString(50, 'x');
  EXPECT_EQ(GetStatsTableSeriesPerRow(), 2);
  Page(1).Charts[0].Series[0].Label = QString(51, 'x');
  EXPECT_EQ(GetStatsTableSeriesPerRow(), 1);
}

TEST(SeriesColourTest, ByInterfaceStreamOrStatistic) {
  struct Case {
    std::int16_t sort, tree;
    std::int32_t iface, direction, streamGroup, stream, statGroup, stat, interfaces, streamGroups;
    SeriesColour want;
  } const cases[] = {
      {1, 0, 3, 1, 0, 0, 1, 1, 3, 0, {2, 0}},       // by interface, first direction: bank 0
      {1, 0, 3, 2, 0, 0, 1, 1, 3, 0, {2, 1}},       // second direction: bank 1
      {0, 0, 1, 1, 0, 0, 1, 1, 1, 0, {0, 0}},       // by statistic
      {0, 0, 1, 1, 0, 0, 2, 3, 1, 0, {22, 0}},
      {0, 1, 1, 1, 1, 1, 3, 9, 1, 1, {1, 0}},       // 48 wraps to 1
      {0, 0, 1, 1, 0, 0, 3, 10, 1, 0, {0, 0}},      // 49 wraps to 0
      {1, 1, 1, 1, 2, 3, 1, 1, 1, 4, {12, 0}},      // by stream: (2 + 1) x 4
      {0, 2, 2, 2, 1, 1, 1, 2, 3, 1, {6, 1}},       // shared streams: (1 + 0 + 1) x 3
      {2, 0, 1, 2, 0, 0, 1, 1, 1, 0, {0, 0}},       // any other mode
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SeriesColourFor(c.sort, c.tree, c.iface, c.direction, c.streamGroup, c.stream, c.statGroup, c.stat,
                              c.interfaces, c.streamGroups),
              c.want)
        << c.sort << c.tree << " stat " << c.stat;
  }
}

TEST_F(PageChartsTest, AssignSeriesColorWritesTheReference) {
  TwoInterfaces();
  Chart({.iface = 2, .direction = 2, .stat = 1});
  AssignSeriesColor(gCurSeriesRef);
  const core::SeriesRef& ref = Page(1).Charts[0].Series[0];
  EXPECT_EQ(ref.ColorIndex, 1);
  EXPECT_EQ(ref.PaletteBank, 1);
}

}  // namespace
