// The statistic catalogue of the chart slot editor: the tabs of every
// measurement type with their position counts, the captions and statistic
// names in English, the look-up of a statistic's place, that every
// statistic the decoders offer for charting has a button in its type, and a
// slot's selection over the catalogue restored from stored ids (counts as
// written, which may not match the array) and stored in catalogue order.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "autoreport/chart_slot.h"
#include "autoreport/stat_catalogue.h"
#include "core/text_lookup.h"

namespace {

using autoreport::CatalogueSpot;
using autoreport::CatalogueTabs;
using autoreport::FindCatalogueStat;

// Every test compares captions and names with English text, so the fixture sets gLCID to 1033 and
// then binds the string libraries before any catalogue call is made.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLCID = 1033;
    BindStringLibraries();
  }
};

// Counts each tab's positions, including empty ones that hold id 0, in tab order. A type with no
// tabs, such as 13 or -1, gives an empty vector.
std::vector<std::size_t> PositionCounts(std::int16_t type) {
  std::vector<std::size_t> counts;
  for (const autoreport::CatalogueTab& tab : CatalogueTabs(type)) counts.push_back(tab.StatIds.size());
  return counts;
}

// The positions of a tab that show a button.
std::vector<std::size_t> ButtonPositions(const autoreport::CatalogueTab& tab) {
  std::vector<std::size_t> positions;
  for (std::size_t p = 0; p < tab.StatIds.size(); ++p) {
    // Positions are reported 1-based, and an id of 0 marks an empty position. For example, the
    // first LMI tab holds 21100 to 21104 and then a 0, so it gives {1, 2, 3, 4, 5}.
    if (tab.StatIds[p] != 0) positions.push_back(p + 1);
  }
  return positions;
}

// Every tab's position count, type by type; a slip in a range or a dash of
// the table shows here as the tab whose count moved.
TEST_F(CatalogueTest, EveryTypeHasItsTabsWithTheirPositionCounts) {
  using Counts = std::vector<std::size_t>;
  // There is one row per measurement type, indexed by type from 0. Each row lists the 1-based tabs
  // in order. Type 0 alone has 30 tabs.
  const Counts expected[autoreport::kMeasTypeCount] = {
      {11, 4, 7, 12, 5, 10, 11, 16, 6, 16, 11, 12, 11, 19, 19, 14, 5, 19, 4, 9, 15, 18, 8, 11, 15, 11, 15, 14, 14, 19},
      {5, 3, 10},
      {7, 8, 9, 5},
      {10, 4, 7, 6},
      {3, 6, 5, 5},
      {14, 9},
      {6, 3, 3},
      {11, 9, 6, 8, 8, 9, 5},
      {10, 6},
      {5, 9},
      {5, 9},
      {4},
      {11, 4, 7, 5, 3, 3, 10, 3, 11},
  };
  for (std::int16_t type = 0; type < autoreport::kMeasTypeCount; ++type) {
    SCOPED_TRACE(type);
    EXPECT_EQ(PositionCounts(type), expected[type]);
    // The tab count reported on its own must agree with the number of tabs actually returned.
    EXPECT_EQ(autoreport::CatalogueTabCount(type), expected[type].size());
  }
  // -1 lies below the first type, 13 lies just past the thirteen rows above, and 300 is far out.
  // Each of these must give no tabs and a count of 0.
  for (const std::int16_t outside : {std::int16_t{-1}, std::int16_t{13}, std::int16_t{300}}) {
    EXPECT_TRUE(CatalogueTabs(outside).empty()) << outside;
    EXPECT_EQ(autoreport::CatalogueTabCount(outside), 0u) << outside;
  }
}

// Reading the table above, type 0 tabs 14, 15, 18 and 30 each have 19 positions, and no tab
// anywhere has more.
TEST_F(CatalogueTest, NoTabReachesTheTwentiethButton) {
  std::vector<std::pair<std::int16_t, std::size_t>> largest;
  std::size_t most = 0;
  for (std::int16_t type = 0; type < autoreport::kMeasTypeCount; ++type) {
    const std::vector<std::size_t> counts = PositionCounts(type);
    for (std::size_t t = 0; t < counts.size(); ++t) {
      most = std::max(most, counts[t]);
      // The tab is recorded 1-based so it matches the tab numbers used by the other cases.
      if (counts[t] == 19) largest.emplace_back(type, t + 1);
    }
  }
  EXPECT_EQ(most, 19u);
  const std::vector<std::pair<std::int16_t, std::size_t>> expected = {{0, 14}, {0, 15}, {0, 18}, {0, 30}};
  EXPECT_EQ(largest, expected);
}

TEST_F(CatalogueTest, TabsWithTheirButtonsAndIds) {
  struct Case {
    std::int16_t type;
    std::size_t tab;
    std::vector<std::size_t> buttons;
    std::vector<std::int32_t> ids;  // of the buttons, in order
  };
  // Ids are listed in position order, not sorted. Type 10 tab 2 puts 9205, 9210, 9228 and 9231
  // before 9206, with position 5 empty between them. Type 12 tab 9 and type 0 tab 11 both have 11
  // positions over ids starting at 10400, but the multiport tab shows five buttons where the plain
  // one shows nine.
  const Case cases[] = {
      // Six positions, the sixth empty.
      {6, 1, {1, 2, 3, 4, 5}, {21100, 21101, 21102, 21103, 21104}},
      // Multiport OC3 against the plain OC3 tab of the same caption.
      {12, 9, {1, 4, 5, 6, 11}, {10400, 10403, 10404, 10405, 10410}},
      {0, 11, {1, 2, 3, 4, 5, 6, 7, 8, 11}, {10400, 10401, 10402, 10403, 10404, 10405, 10406, 10407, 10410}},
      {11, 1, {1, 2, 3, 4}, {25100, 25101, 25102, 25103}},
      {0, 14, {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19},
       {10450, 10451, 10452, 10453, 10454, 10456, 10457, 10458, 10459, 10460, 10461, 10462, 10465, 10466, 10467, 10468}},
      {0, 18, {1, 2, 6, 7, 8, 11, 12, 13, 16, 17, 18, 19},
       {12000, 12001, 12005, 12006, 12007, 12010, 12011, 12012, 12015, 12016, 12017, 12018}},
      {5, 1, {1, 2, 6, 7, 8, 9, 11, 12, 13, 14},
       {20100, 20101, 20105, 20106, 20107, 20108, 20110, 20111, 20112, 20113}},
      {10, 2, {1, 2, 3, 4, 6, 7, 8, 9}, {9205, 9210, 9228, 9231, 9206, 9211, 9229, 9232}},
      {7, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}, {24100, 24101, 24102, 24103, 24104, 24105, 24106, 24107, 24108, 24110}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " tab " << c.tab);
    const std::vector<autoreport::CatalogueTab> tabs = CatalogueTabs(c.type);
    // ASSERT returns from the whole test, so a tab past the type's count also skips the cases
    // after it.
    ASSERT_LE(c.tab, tabs.size());
    const autoreport::CatalogueTab& tab = tabs[c.tab - 1];
    EXPECT_EQ(ButtonPositions(tab), c.buttons);
    std::vector<std::int32_t> ids;
    // p is 1-based, so the id sits at p - 1.
    for (std::size_t p : ButtonPositions(tab)) ids.push_back(tab.StatIds[p - 1]);
    EXPECT_EQ(ids, c.ids);
  }
}

// Types 1, 2, 3, 10 and 12 open with the same two captions over different ids.
TEST_F(CatalogueTest, SameCaptionsOverDifferentStatistics) {
  // Types 1 and 2 have 9212 in the fourth position of their first tab, 3 and 12 have 9204, and 10
  // has 9230.
  const std::pair<std::int16_t, std::int32_t> fourthOfFirstTab[] = {{1, 9212}, {2, 9212}, {3, 9204}, {10, 9230}, {12, 9204}};
  for (const auto& [type, id] : fourthOfFirstTab) {
    const std::vector<autoreport::CatalogueTab> tabs = CatalogueTabs(type);
    ASSERT_GE(tabs.size(), 2u);
    EXPECT_EQ(tabs[0].Caption, "Throughput") << type;
    EXPECT_EQ(tabs[1].Caption, "Counts") << type;
    // at(3) is the fourth position. It throws on a shorter tab, so a short tab fails the test
    // instead of reading past the array.
    EXPECT_EQ(tabs[0].StatIds.at(3), id) << type;
  }
}

TEST_F(CatalogueTest, CaptionsInEnglish) {
  struct Case {
    std::int16_t type;
    std::size_t tab;
    const char* caption;
  };
  const Case cases[] = {
      {0, 3, "T1"},
      {0, 4, "T1 (Tessaray)"},
      {0, 14, "OC3/STM-1e/UTP (Tessaray STS3C)"},
      {0, 15, "OC3/STM-1e/UTP (Tessaray STM1)"},
      {0, 17, "DDS (Tessaray)"},
      {0, 30, "DECNet"},
      {6, 2, "Keep Alive LMI T391 Timer"},
      {7, 1, "RTP/RTCP"},
      {9, 1, "General (Tessaray)"},
      {11, 1, "General"},
      {12, 5, "Convergence Sub-Layer"},
  };
  // As above, a failed ASSERT here ends the test, so the remaining captions are not checked.
  for (const Case& c : cases) {
    const std::vector<autoreport::CatalogueTab> tabs = CatalogueTabs(c.type);
    ASSERT_LE(c.tab, tabs.size());
    EXPECT_EQ(tabs[c.tab - 1].Caption, c.caption) << "type " << c.type << " tab " << c.tab;
  }
}

// A caption or button that shows a bare number names a text the table lacks.
TEST_F(CatalogueTest, EveryCaptionAndStatisticHasAnEnglishText) {
  for (std::int16_t type = 0; type < autoreport::kMeasTypeCount; ++type) {
    for (const autoreport::CatalogueTab& tab : CatalogueTabs(type)) {
      bool numeric = false;
      // A caption that parses as a whole number counts as one the text table could not resolve,
      // and so does an empty caption.
      tab.Caption.toInt(&numeric);
      EXPECT_FALSE(numeric || tab.Caption.isEmpty()) << "type " << type << ": " << tab.Caption.toStdString();
      for (std::int32_t id : tab.StatIds) {
        // 0 marks an empty position and names no statistic.
        if (id == 0) continue;
        const QString name = GetUIString(id);
        EXPECT_FALSE(name.isEmpty() || name == QString::number(id)) << "type " << type << " id " << id;
      }
    }
  }
  // Spot checks of the exact English names, taken from several measurement types.
  const std::pair<std::int32_t, const char*> names[] = {
      {9213, "Line Status"},   {10452, "RDI-L(FERF) or RDI-P(Yellow)"}, {14518, "DECV Fragments"},
      {16309, "Too Long"},     {23206, "SCR Non-Conf + Virl Tag Cells"}, {24110, "QoS"},
      {25103, "Back to Back Frames"},
  };
  for (const auto& [id, name] : names) EXPECT_EQ(GetUIString(id), name) << id;
}

// A found spot is a (tab, position) pair, both 1-based. For example, 10465 is at type 0 tab 14
// position 16, matching the button list above. 10455 is not found, because it would sit in the
// empty sixth position of that tab. 9201 is absent from type 1. Id 0 is never found, even though
// empty positions hold 0. Type 13 has no tabs at all.
TEST_F(CatalogueTest, FindsTheTabAndPositionOfAStatistic) {
  struct Case {
    std::int16_t type;
    std::int32_t id;
    std::optional<CatalogueSpot> spot;
  };
  const Case cases[] = {
      {0, 9200, CatalogueSpot{1, 1}},  {0, 10465, CatalogueSpot{14, 16}}, {12, 10410, CatalogueSpot{9, 11}},
      {0, 10410, CatalogueSpot{11, 11}}, {7, 24704, CatalogueSpot{7, 5}}, {0, 10455, std::nullopt},
      {1, 9201, std::nullopt},          {3, 0, std::nullopt},              {13, 9200, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FindCatalogueStat(c.type, c.id), c.spot) << c.type << " " << c.id;
}

// Every statistic that a decoder of the program offers for charting (unit
// code above 0), by measurement type, as the decoders name them; the filter
// counters named by their users are not catalogue statistics. A decoder
// change that adds a statistic the runner cannot ask for fails here.
TEST_F(CatalogueTest, EveryStatisticTheDecodersChartHasAButtonOfItsType) {
  // Both ends of a run are included.
  struct Run {
    std::int32_t first;
    std::int32_t last;
  };
  struct Offered {
    std::int16_t type;
    const char* decoders;
    std::vector<Run> ids;
  };
  // Vitals and multiport vitals share the same throughput and counts ids.
  const std::vector<Run> kVitalsThroughputAndCounts = {
      {9200, 9204}, {9207, 9209}, {9212, 9215}, {9222, 9223}};
  const Offered offered[] = {
      {0, "LAN, WAN and ATM vitals: throughput and counts", kVitalsThroughputAndCounts},
      {0, "LAN vitals: line groups",
       {{10000, 10006}, {10100, 10104}, {10200, 10203}, {10205, 10208}, {10210, 10210}, {10300, 10305},
        {10400, 10407}, {10410, 10410}, {10500, 10503}, {10505, 10507}, {10510, 10511}, {10600, 10603},
        {10605, 10607}, {10610, 10610}, {10700, 10708}, {10710, 10713}}},
      {0, "LAN vitals: LAN and link groups",
       {{12000, 12001}, {12005, 12007}, {12010, 12012}, {12015, 12018}, {12100, 12103}, {12200, 12201},
        {12205, 12208}, {12300, 12306}, {12310, 12314}, {12400, 12403}, {12405, 12408}, {12410, 12417},
        {12500, 12503}, {12505, 12507}, {12600, 12603}, {12605, 12610}}},
      {0, "LAN vitals: protocol groups",
       {{14000, 14014}, {14100, 14110}, {14200, 14214}, {14300, 14313}, {14400, 14413}, {14500, 14518}}},
      {0, "WAN and ATM line status",
       {{10050, 10060}, {10150, 10158}, {10250, 10264}, {10350, 10352}, {10354, 10359}, {10361, 10364},
        {10450, 10454}, {10456, 10462}, {10465, 10468}, {10550, 10562}, {10565, 10568}, {10750, 10753}}},
      {1, "protocols, protocol distribution", {{9200, 9200}, {9202, 9203}, {9207, 9208}, {9212, 9212}, {9216, 9216},
                                                {9224, 9224}, {16300, 16309}}},
      {2, "nodes, top talkers", {{9200, 9200}, {9203, 9203}, {9205, 9206}, {9208, 9208}, {9210, 9212}, {9214, 9216},
                                 {9222, 9224}, {17300, 17303}, {17305, 17308}}},
      {3, "VLAN, DLCI, VPI.VCI and X.25 channels",
       {{9200, 9204}, {9207, 9208}, {9212, 9212}, {9216, 9216}, {9220, 9221}, {9224, 9224}, {9226, 9227},
        {18300, 18306}, {18400, 18405}}},
      {4, "WAN and ATM BERT", {{19100, 19102}, {19200, 19205}, {19300, 19304}, {19400, 19404}}},
      {5, "CIR", {{20100, 20101}, {20105, 20108}, {20110, 20113}, {20200, 20203}, {20205, 20208}}},
      {6, "LMI", {{21100, 21104}, {21200, 21202}, {21300, 21302}}},
      {7, "RTP, RTCP, voice-quality tests",
       {{24100, 24108}, {24110, 24110}, {24200, 24208}, {24300, 24305}, {24400, 24407}, {24500, 24507},
        {24600, 24608}, {24700, 24704}}},
      {8, "cell loss and delay", {{22100, 22109}, {22200, 22205}}},
      {9, "ATM and channel policing", {{23100, 23104}, {23200, 23208}}},
      {10, "connections", {{9200, 9200}, {9203, 9203}, {9205, 9206}, {9208, 9208}, {9210, 9212}, {9228, 9232}}},
      {11, "LAN benchmark", {{25100, 25103}}},
      {12, "multiport vitals: throughput and counts", kVitalsThroughputAndCounts},
      {12, "multiport vitals: line and port link groups",
       {{10000, 10006}, {10100, 10104}, {10400, 10400}, {10403, 10405}, {10410, 10410}, {13000, 13002},
        {13100, 13102}, {13200, 13209}, {13300, 13302}}},
  };
  for (const Offered& o : offered) {
    for (const Run& run : o.ids) {
      for (std::int32_t id = run.first; id <= run.last; ++id) {
        // Only presence is checked here, not the place, which the earlier cases cover.
        EXPECT_TRUE(FindCatalogueStat(o.type, id)) << "type " << o.type << " (" << o.decoders << "): " << id;
      }
    }
  }
}

// StatCount is set as given, independent of how many ids are stored, so a slot can claim more or
// fewer ids than it actually holds.
settings::AReportChart SlotWith(std::int16_t count, std::vector<std::int32_t> ids) {
  settings::AReportChart chart;
  chart.StatCount = count;
  for (std::int32_t id : ids) chart.StatIds.push_back({id, 0});
  return chart;
}

// Restore reads at most StatCount stored ids, stops at the end of the array, and reads none when
// the count is negative. It keeps only ids that are in this type's catalogue, keeps a repeated id
// once, and reports the selection in catalogue order, tab first and then position. For example,
// {10054, 9203, 10050} with count 3 gives 9203 (tab 1) before 10050 and 10054. 24100 belongs to
// type 7 and is dropped.
TEST_F(CatalogueTest, SelectionRestoresTheFirstStatCountIdsTheCatalogueOffers) {
  struct Case {
    const char* what;
    settings::AReportChart slot;
    std::vector<std::int32_t> selected;
  };
  const Case cases[] = {
      {"ids on two tabs, stored out of order", SlotWith(3, {10054, 9203, 10050}), {9203, 10050, 10054}},
      {"only the first StatCount ids", SlotWith(1, {10054, 9203}), {10054}},
      {"a count beyond the array", SlotWith(9, {9203}), {9203}},
      {"a negative count", SlotWith(-2, {9203}), {}},
      {"ids of another type, a repeated id", SlotWith(4, {24100, 9203, 9203, 0}), {9203}},
  };
  for (const Case& c : cases) {
    autoreport::StatSelection selection(0);
    selection.Restore(c.slot);
    EXPECT_EQ(selection.SelectedIds(), c.selected) << c.what;
    // TotalCount must match the number of ids that were actually restored, not the stored
    // StatCount.
    EXPECT_EQ(selection.TotalCount(), static_cast<std::int16_t>(c.selected.size())) << c.what;
  }
}

// Select takes a 1-based tab and position and returns true only when the state changes. Type 0 tab
// 1 has 11 positions and its fifth is empty, and type 0 has 30 tabs. Tabs() is 0-based, so
// Tabs()[3] is tab 4.
TEST_F(CatalogueTest, SelectionCountsPerTabAndStoresInCatalogueOrder) {
  autoreport::StatSelection selection(0);
  EXPECT_TRUE(selection.Select(4, 5, true));   // 10054
  EXPECT_TRUE(selection.Select(1, 3, true));   // 9203
  EXPECT_FALSE(selection.Select(1, 3, true)) << "already selected";
  EXPECT_FALSE(selection.Select(1, 5, true)) << "an empty position";
  EXPECT_FALSE(selection.Select(1, 12, true)) << "past the tab's positions";
  EXPECT_FALSE(selection.Select(31, 1, true)) << "past the tabs";
  EXPECT_EQ(selection.Tabs()[0].SelectedCount, 1);
  EXPECT_EQ(selection.Tabs()[3].SelectedCount, 1);
  // Position 5 of tab 4, the one just selected, reads -1 in Selected.
  EXPECT_EQ(selection.Tabs()[3].Selected[4], -1);

  // The old id 22100 is replaced. 9203 is stored before 10054 even though 10054 was selected
  // first, because storing follows catalogue order.
  settings::AReportChart chart = SlotWith(0, {22100});
  selection.StoreInto(chart);
  EXPECT_EQ(chart.StatCount, 2);
  ASSERT_EQ(chart.StatIds.size(), 2u);
  EXPECT_EQ(chart.StatIds[0], (settings::AReportStat{9203, 0}));
  EXPECT_EQ(chart.StatIds[1], (settings::AReportStat{10054, 0}));

  // With nothing selected the count is 0 and the old ids stay.
  EXPECT_TRUE(selection.Select(1, 3, false));
  EXPECT_TRUE(selection.Select(4, 5, false));
  EXPECT_EQ(selection.Tabs()[3].SelectedCount, 0);
  // With an empty selection only StatCount is written, so the two earlier ids stay. Readers must
  // therefore go by the count, as Restore does.
  selection.StoreInto(chart);
  EXPECT_EQ(chart.StatCount, 0);
  EXPECT_EQ(chart.StatIds.size(), 2u);
}

}  // namespace
