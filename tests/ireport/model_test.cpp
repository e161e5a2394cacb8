// The interactive report's model built from measurements held in memory:
// interfaces and their names and dates, pages in first-appearance order,
// merged statistic groups, stream groups of both tree modes, throughput
// order and numbering of equal names, and what a build without pages leaves.
#include <gtest/gtest.h>

#include <cmath>

#include "core/report_model.h"
#include "core/report_road.h"
#include "ireport/merge.h"
#include "ireport/model_build.h"
#include "settings/settings_globals.h"
#include "support/open_logfile.h"
#include "support/qt_printers.h"

namespace {

using core::LogFileEntry;
using core::Measurement;
using core::MeasurementGroup;
using core::StreamEntry;

// A group of `count` statistics; statistic s has unit `unit`, name id
// base + s, glossary id 20000 + base + s.
MeasurementGroup Group(std::int16_t id, std::int16_t count, std::int32_t base = 9200, std::int16_t unit = 1) {
  MeasurementGroup g;
  g.GroupId = id;
  g.NameId = 9101;  // "Throughput"
  g.DirectionCount = 2;
  g.SetStatCount(count);
  // Statistics are numbered from 1. Group(1, 2) with the default base defines name ids 9201 and
  // 9202 and glossary ids 29201 and 29202.
  for (std::int32_t s = 1; s <= count; ++s) g.Define(s, unit, base + s, 20000 + base + s);
  return g;
}

// GroupCount is taken from the vector, so it always matches Groups. The default is one group, id
// 1, with two statistics.
Measurement Meas(std::int16_t category, std::vector<MeasurementGroup> groups = {Group(1, 2)}) {
  Measurement m;
  m.Category = category;
  m.GroupCount = static_cast<std::int16_t>(groups.size());
  m.Groups = std::move(groups);
  return m;
}

// Only the label and the first key are set. The shared stream-group test tells equal labels apart
// by this key.
StreamEntry Stream(const QString& label, std::int32_t key0 = 0) {
  StreamEntry e;
  e.Label = label;
  e.Keys[0] = key0;
  return e;
}

// Works on a copy. StreamCount mirrors the vector's size, but totals may be shorter or empty, as
// with the measurement called other in the shared-group test.
Measurement WithStreams(Measurement m, std::vector<StreamEntry> streams, std::vector<double> totals = {},
                        std::int16_t subKind = 0) {
  m.SubKind = subKind;
  m.StreamCount = static_cast<std::int16_t>(streams.size());
  m.Streams = std::move(streams);
  m.StreamTotals = std::move(totals);
  return m;
}

// Every logfile gets two directions labelled by ids 5001 and 5002, which the English texts render
// as "EQ" and "LN". The tests show type 3 named T1, 4 named E1 and 11 named Fast Ethernet.
LogFileEntry File(std::int16_t type, std::vector<Measurement> measurements, const QString& name = "f.dat") {
  LogFileEntry e;
  e.FileName = name;
  e.InterfaceType = type;
  e.DirectionCount = 2;
  e.DirectionLabel1 = 5001;
  e.DirectionLabel2 = 5002;
  e.Measurements = std::move(measurements);
  return e;
}

std::vector<QString> StreamNames(const core::StreamGroup& g) {
  std::vector<QString> out;
  for (const auto& s : g.Streams) out.push_back(s.DisplayName);
  return out;
}

// English texts are bound so that names looked up by id can be compared with literals. The globals
// are reset before and after each test, so an installed model never carries into the next test.
class ModelTest : public ::testing::Test {
 protected:
  ModelTest() {
    testing_support::BindEnglishTexts();
    gLogFiles.clear();
    gReport = {};
    gIfUserLabels = 0;
    gPlotBy = 0;
  }
  ~ModelTest() override {
    gLogFiles.clear();
    gReport = {};
  }

  // Builds from the given files rather than gLogFiles. askNames decides whether an installed namer
  // is asked, as the last test shows.
  static core::ReportContext Build(const std::vector<LogFileEntry>& files, bool askNames = false) {
    return ireport::BuildReportContext(files, askNames, 0);
  }
};

TEST_F(ModelTest, InterfaceNamesAreNumberedWhenTheirTypeNamesAreShared) {
  struct Case {
    std::vector<std::int16_t> types;
    std::vector<QString> names;
  } const cases[] = {
      {{3, 3, 4}, {"T1:1", "T1:2", "E1"}},
      {{3}, {"T1"}},
      {{4, 3, 4, 3, 11}, {"E1:1", "T1:1", "E1:2", "T1:2", "Fast Ethernet"}},
      // Two types whose names read alike still get unique names.
      {{8, 20}, {"---:1", "---:2"}},
  };
  // A number is added only where a type name is shared, counted per name in order of appearance.
  // {4, 3, 4, 3, 11} gives E1:1, T1:1, E1:2, T1:2. Types 8 and 20 both read "---" and are numbered
  // as one name.
  for (const Case& c : cases) {
    std::vector<LogFileEntry> files;
    for (std::int16_t type : c.types) files.push_back(File(type, {Meas(core::kCategoryVitals)}));
    const core::ReportContext r = Build(files);
    std::vector<QString> names;
    for (const auto& i : r.Interfaces) names.push_back(i.DisplayName);
    EXPECT_EQ(names, c.names);
  }
}

TEST_F(ModelTest, LogfilesWithoutMeasurementsHaveNoInterface) {
  // The first logfile has no measurements and gets no interface. FileIndex is 1-based, so the two
  // interfaces point at logfiles 2 and 3.
  const core::ReportContext r = Build({File(3, {}), File(3, {Meas(0)}), File(4, {Meas(0)})});
  ASSERT_EQ(r.Interfaces.size(), 2u);
  EXPECT_EQ(r.Interfaces[0].FileIndex, 2);
  EXPECT_EQ(r.Interfaces[0].DisplayName, "T1");  // the empty T1 logfile does not count
  EXPECT_EQ(r.Interfaces[0].DirectionLabel1, "EQ");
  EXPECT_EQ(r.Interfaces[0].DirectionLabel2, "LN");
  EXPECT_EQ(r.Interfaces[1].FileIndex, 3);
}

TEST_F(ModelTest, DatesOfBinaryAndVoiceLogs) {
  LogFileEntry binary = File(3, {Meas(0)});
  binary.FirstSecond = 1772438400;  // 2026-03-02 08:00:00 UTC
  binary.LastSecond = 1772442000;
  binary.ZoneHours = -5;
  binary.TimeShift = 1800;
  LogFileEntry voice = File(41, {Meas(core::kCategoryVoice)});
  voice.TimeMode = 2;
  voice.StartDate = 38063.5;
  voice.EndDate = 38063.75;
  voice.FirstSecond = 1;  // not used for a voice log
  // The expected start is day 46083 plus 8:30 as a fraction of a day (30600 / 86400), minus 5/24
  // for zone -5. The half-hour shift shows up in TimeOffset, while TimeShift reads 0.
  const core::ReportContext r = Build({binary, voice});
  // 2026-03-02 is day 46083 after 1899-12-30.
  EXPECT_DOUBLE_EQ(r.Interfaces[0].StartDate, 46083 + (8 * 3600 + 1800) / 86400.0 - 5 / 24.0);
  EXPECT_DOUBLE_EQ(r.Interfaces[0].EndDate, 46083 + (9 * 3600 + 1800) / 86400.0 - 5 / 24.0);
  EXPECT_EQ(r.Interfaces[0].TimeOffset, 1800);
  EXPECT_EQ(r.Interfaces[0].TimeShift, 0);
  EXPECT_EQ(r.Interfaces[1].StartDate, 38063.5);
  EXPECT_EQ(r.Interfaces[1].EndDate, 38063.75);
}

TEST_F(ModelTest, PagesInFirstAppearanceOrderWithPresentFlagsAndFirstChartKind) {
  Measurement bench = Meas(core::kCategoryVitals);
  bench.ChartKind = 1;
  // Present holds one flag per interface. Protocols appears only in the T1 file and Channels only
  // in the E1 file, and each category has its own tree mode.
  const core::ReportContext r =
      Build({File(3, {Meas(core::kCategoryVitals), Meas(core::kCategoryProtocols)}),
             File(4, {Meas(core::kCategoryChannels), bench})});
  ASSERT_EQ(r.MeasPages.size(), 3u);
  const std::vector<std::pair<QString, std::vector<bool>>> want = {
      {"Vitals", {true, true}}, {"Protocols", {true, false}}, {"Channels", {false, true}}};
  for (std::size_t p = 0; p < want.size(); ++p) {
    EXPECT_EQ(r.MeasPages[p].Name, want[p].first);
    EXPECT_EQ(r.MeasPages[p].Present, want[p].second);
  }
  EXPECT_EQ(r.MeasPages[0].ChartKind, 0);  // the later benchmark measurement does not change it
  EXPECT_EQ(r.MeasPages[1].Tree, core::TreeMode::Shared);
  EXPECT_EQ(r.MeasPages[2].Tree, core::TreeMode::PerInterface);
  EXPECT_EQ(r.MeasPages[0].Tree, core::TreeMode::None);
}

TEST_F(ModelTest, InstalledModelStartsUnselectedOnPageOneInSortModeOne) {
  gLogFiles = {File(3, {Meas(0), Meas(core::kCategoryBERT)}), File(4, {Meas(0)})};
  gPlotBy = 0;
  gSelPage = 7;
  gSelStat = 3;
  // A build that installs a model returns -1. Selections are reset: page 1, and every interface,
  // direction and statistic unpicked. Each chart page holds one pick flag per interface in both
  // Picked lists. gPlotBy chooses gChartSortMode, 0 here and 1 after the second build.
  ASSERT_EQ(BuildIReportModel(), -1);
  EXPECT_EQ(gSelPage, 1);
  EXPECT_EQ(gChartSortMode, 0);
  ASSERT_EQ(gChartPages.size(), 2u);
  for (const core::ChartPage& c : gChartPages) {
    EXPECT_EQ(c.SortMode, 1);
    EXPECT_EQ(c.ChartType, 0);
    EXPECT_EQ(c.Picked[0], (std::vector<bool>{false, false}));
    EXPECT_EQ(c.Picked[1], (std::vector<bool>{false, false}));
    EXPECT_EQ(c.PickedDirectionCounts, (std::vector<std::int16_t>{0, 0}));
  }
  for (const core::ReportInterface& i : gReportInterfaces) {
    EXPECT_FALSE(i.Selected || i.Direction1Selected || i.Direction2Selected);
  }
  for (const core::MeasPage& p : gMeasPages) {
    EXPECT_EQ(p.SelectedStatCount, 0);
    for (const auto& g : p.StatGroups) {
      for (const auto& s : g.Statistics) EXPECT_FALSE(s.Selected);
    }
  }
  gPlotBy = 1;
  ASSERT_EQ(BuildIReportModel(), -1);
  EXPECT_EQ(gChartSortMode, 1);
}

TEST_F(ModelTest, ABuildWithoutPagesLeavesTheInstalledModel) {
  gLogFiles = {File(3, {Meas(0)})};
  ASSERT_EQ(BuildIReportModel(), -1);
  gSelPage = 1;
  gSelStat = 4;
  gLogFiles = {File(4, {})};
  // The E1 file has no measurements, so this build makes no pages and returns 0. The model from
  // the first build stays installed, with the T1 interface, one page and gSelStat still 4. An
  // empty logfile list gives the same result.
  EXPECT_EQ(BuildIReportModel(), 0);
  ASSERT_EQ(gReportInterfaces.size(), 1u);
  EXPECT_EQ(gReportInterfaces[0].DisplayName, "T1");
  EXPECT_EQ(gMeasPages.size(), 1u);
  EXPECT_EQ(gSelStat, 4);
  gLogFiles.clear();
  EXPECT_EQ(BuildIReportModel(), 0);
  EXPECT_EQ(gMeasPages.size(), 1u);
}

// Statistic s of a merged group: unit, name id as stored, name.
struct Stat {
  std::int16_t unit;
  std::int32_t id;
  QString name;
  // The defaulted == compares unit, id and name together, so one mismatch fails the whole vector.
  bool operator==(const Stat&) const = default;
};
std::vector<Stat> Stats(const core::StatGroup& g) {
  std::vector<Stat> out;
  for (const auto& s : g.Statistics) out.push_back({s.UnitCode, s.StatisticId, s.Name});
  return out;
}

TEST_F(ModelTest, GroupsOfElevenAndEightStatisticsMergeToElevenInEitherOrder) {
  const Measurement eleven = Meas(0, {Group(1, 11, 9200, 1)});
  const Measurement eight = Meas(0, {Group(1, 8, 9300, 2)});
  // Runs with the file order swapped. Both files have group 1, so Present is true for both
  // interfaces either way.
  for (const bool elevenFirst : {true, false}) {
    const core::ReportContext r = elevenFirst ? Build({File(3, {eleven}), File(4, {eight})})
                                              : Build({File(4, {eight}), File(3, {eleven})});
    ASSERT_EQ(r.MeasPages[0].StatGroups.size(), 1u);
    const core::StatGroup& g = r.MeasPages[0].StatGroups[0];
    ASSERT_EQ(g.StatisticCount(), 11);
    EXPECT_EQ(g.Present, (std::vector<bool>{true, true}));
    // 1-8 from the first file; 9-11 from the eleven-statistic group.
    const std::int32_t first = elevenFirst ? 9200 : 9300;
    EXPECT_EQ(g.Statistics[0].StatisticId, first + 1);
    EXPECT_EQ(g.Statistics[7].StatisticId, first + 8);
    EXPECT_EQ(g.Statistics[8].StatisticId, 9209);
    EXPECT_EQ(g.Statistics[10].UnitCode, 1);
    EXPECT_EQ(g.Statistics[10].GlossaryId, 20000 + 9211);
    EXPECT_EQ(g.Statistics[10].Name, GetUIString(9211));
  }
}

TEST_F(ModelTest, HolesAreFilledFromALaterFileAndUserLabelsNameTheirStatistics) {
  MeasurementGroup first = Group(25, 3, 9200);
  first.Units[1] = 0;  // statistic 2 not in the first file
  MeasurementGroup second = Group(25, 4, 9300, 5);
  second.StatNameIds[3] = -9999;  // statistic 4 named by its label
  second.UserLabels[3] = "Port errors";
  MeasurementGroup labelled = Group(26, 1);
  labelled.StatNameIds[0] = -9999;
  labelled.UserLabels[0] = "IP";
  // Statistic 2 has unit 0 in the first file, so it is taken from the second file with unit 5 and
  // id 9302. Statistic 4 exists only in the second file. Id -9999 makes the name come from
  // UserLabels. Group 26 is only in the T1 file.
  const core::ReportContext r = Build({File(3, {Meas(0, {first, labelled})}), File(4, {Meas(0, {second})})});
  const auto& groups = r.MeasPages[0].StatGroups;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(Stats(groups[0]), (std::vector<Stat>{{1, 9201, GetUIString(9201)},
                                                 {5, 9302, GetUIString(9302)},
                                                 {1, 9203, GetUIString(9203)},
                                                 {5, -9999, "Port errors"}}));
  EXPECT_EQ(Stats(groups[1]), (std::vector<Stat>{{1, -9999, "IP"}}));
  EXPECT_EQ(groups[0].Present, (std::vector<bool>{true, true}));
  EXPECT_EQ(groups[1].Present, (std::vector<bool>{true, false}));
}

TEST_F(ModelTest, FilterGroupsTakeTheInterfaceNameAndStayApart) {
  MeasurementGroup filter1 = Group(61, 2);
  filter1.NameId = 9160;
  MeasurementGroup filter2 = Group(62, 2);
  filter2.NameId = 9160;
  MeasurementGroup again = Group(61, 2);
  again.NameId = 9160;
  // Groups 61 and 62 share NameId 9160, yet stay apart and get " : " plus their interface's name.
  // Group 61 in the third file, Fast Ethernet, merges into the first group, which gives three
  // Present flags.
  const core::ReportContext r =
      Build({File(3, {Meas(0, {filter1})}), File(4, {Meas(0, {filter2})}), File(11, {Meas(0, {again})})});
  const auto& groups = r.MeasPages[0].StatGroups;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].Name, GetUIString(9160) + " : T1");
  EXPECT_EQ(groups[1].Name, GetUIString(9160) + " : E1");
  // A later group of the same id merges and keeps the first name.
  EXPECT_EQ(groups[0].Present, (std::vector<bool>{true, false, true}));
}

TEST_F(ModelTest, SharedStreamGroupsUniteEqualStreamsAndSumTheirTotals) {
  const Measurement a = WithStreams(Meas(core::kCategoryProtocols),
                                    {Stream("IP : 800", 0x800), Stream("ARP", 0x806), Stream("X", 1)}, {10, 3, 1}, 2);
  const Measurement b = WithStreams(Meas(core::kCategoryProtocols),
                                    {Stream("IP : 800", 0x800), Stream("X", 2)}, {5, 7}, 2);
  const Measurement other = WithStreams(Meas(core::kCategoryProtocols), {Stream("TCP")}, {}, 3);
  // a and b have subkind 2 and share group 2. other has subkind 3 and forms a second group present
  // only on T1. Streams are united by label and key, so "IP : 800" with key 0x800 sums to 10 + 5 =
  // 15. A group of the shared mode records CreatingInterface 0.
  const core::ReportContext r = Build({File(3, {a, other}), File(4, {b})});
  const auto& groups = r.MeasPages[0].StreamGroups;
  ASSERT_EQ(groups.size(), 2u);
  const core::StreamGroup& g = groups[0];
  EXPECT_EQ(g.GroupId, 2);
  EXPECT_EQ(g.Name, GetUIString(9002));
  EXPECT_EQ(g.CreatingInterface, 0);
  EXPECT_EQ(g.Present, (std::vector<bool>{true, true}));
  // "X" under different keys stays two streams, told apart by numbers.
  EXPECT_EQ(StreamNames(g), (std::vector<QString>{"IP : 800", "ARP", "X (1)", "X (2)"}));
  EXPECT_EQ(g.Streams[2].Label, "X");
  EXPECT_EQ(g.Streams[3].Keys[0], 2);
  // Totals 15, 3, 1, 7.
  std::vector<std::pair<double, std::int32_t>> order;
  // Each entry pairs a total with its 1-based stream number, highest total first. Stream 1 (15)
  // comes before 4 (7), 2 (3) and 3 (1).
  for (const auto& e : g.ThroughputOrder) order.emplace_back(e.Value, e.Stream);
  EXPECT_EQ(order, (std::vector<std::pair<double, std::int32_t>>{{15, 1}, {7, 4}, {3, 2}, {1, 3}}));
  EXPECT_EQ(groups[1].Present, (std::vector<bool>{true, false}));
  EXPECT_EQ(groups[1].ThroughputOrder[0].Value, 0);  // no totals: nothing added
}

TEST_F(ModelTest, PerInterfaceStreamGroupsOnePerMeasurement) {
  const Measurement a = WithStreams(Meas(core::kCategoryChannels), {Stream("DLCI 16"), Stream("DLCI 17")}, {1, 2});
  const Measurement b = WithStreams(Meas(core::kCategoryChannels), {Stream("DLCI 16")}, {4});
  // Each Channels measurement gets its own group named after its interface, with a 1-based
  // CreatingInterface. T1 holds two measurements, so it has two groups. In the first group, DLCI
  // 17 (total 2) leads DLCI 16 (total 1).
  const core::ReportContext r = Build({File(3, {a, b}), File(4, {a})});
  const auto& groups = r.MeasPages[0].StreamGroups;
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].Name, "T1");
  EXPECT_EQ(groups[0].CreatingInterface, 1);
  EXPECT_EQ(groups[1].CreatingInterface, 1);
  EXPECT_EQ(groups[2].Name, "E1");
  EXPECT_EQ(groups[2].Present, (std::vector<bool>{false, true}));
  EXPECT_EQ(groups[0].ThroughputOrder[0].Stream, 2);
}

TEST_F(ModelTest, VoiceFixedStreamIsPickedOnlyInTheFirstOfConsecutiveGroupsOfAnInterface) {
  auto voice = [](std::int16_t subKind, std::int16_t streams) {
    std::vector<StreamEntry> rows(static_cast<std::size_t>(streams));
    return WithStreams(Meas(core::kCategoryVoice, {Group(1, 2), Group(2, 2)}), rows, {}, subKind);
  };
  // Five voice measurements give five stream groups. Subkind 1 groups are fixed-stream groups and
  // subkind 2 is not. On interface 41, only group 0 is picked: group 1 follows another fixed group
  // and group 2 is not fixed. Group 3 is the first fixed group of interface 42, so it is picked
  // too.
  const core::ReportContext r =
      Build({File(41, {voice(1, 1), voice(1, 1), voice(2, 1)}), File(42, {voice(1, 1), voice(1, 0)})});
  const auto& groups = r.MeasPages[0].StreamGroups;
  ASSERT_EQ(groups.size(), 5u);
  struct Want {
    bool fixed;
    bool picked;
  } const want[] = {{true, true}, {true, false}, {false, false}, {true, true}};
  for (std::size_t k = 0; k < std::size(want); ++k) {
    EXPECT_EQ(groups[k].FixedStreamFlag, want[k].fixed) << k;
    EXPECT_EQ(groups[k].Streams[0].Selected, want[k].picked) << k;
  }
  EXPECT_EQ(groups[0].Streams[0].DisplayName, r.Interfaces[0].DisplayName);
  // A fixed-stream group without streams stays empty.
  EXPECT_TRUE(groups[4].FixedStreamFlag);
  EXPECT_TRUE(groups[4].Streams.empty());
  // Voice groups above 1 qualify their statistics' names.
  EXPECT_FALSE(r.MeasPages[0].StatGroups[0].QualifyFlag);
  EXPECT_TRUE(r.MeasPages[0].StatGroups[1].QualifyFlag);
}

TEST(SortEntitiesTest, DescendingTotalsLaterStreamFirstOnTies) {
  struct Case {
    std::vector<double> totals;
    std::vector<std::int32_t> order;
  } const cases[] = {
      {{5, 9, 5}, {2, 3, 1}},
      {{1, 1, 1, 1}, {4, 3, 2, 1}},
      {{0, -9999, 3}, {3, 1, 2}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    core::StreamGroup g;
    // Stream numbers are assigned by SortEntities from each entry's position, 1-based. For {5, 9,
    // 5}, 9 (stream 2) comes first, then the tie at 5 puts stream 3 before stream 1. For {0,
    // -9999, 3}, the order is 3, 1, 2.
    for (double t : c.totals) g.ThroughputOrder.push_back({t, 0});
    ireport::SortEntities(g);
    std::vector<std::int32_t> order;
    for (const auto& e : g.ThroughputOrder) order.push_back(e.Stream);
    EXPECT_EQ(order, c.order);
  }
}

TEST(NumberDuplicateNamesTest, NumbersInTheWidthOfTheStreamCount) {
  auto numbered = [](std::vector<QString> names) {
    core::StreamGroup g;
    for (const QString& n : names) g.Streams.push_back({n, false, {}, n});
    ireport::NumberDuplicateNames(g);
    return StreamNames(g);
  };
  // Numbers are zero-padded to the digit count of the stream count: two digits for 12 streams,
  // three for 100.
  EXPECT_EQ(numbered({"A", "B", "A"}), (std::vector<QString>{"A (1)", "B", "A (2)"}));
  std::vector<QString> twelve(12, "x");
  twelve[1] = twelve[5] = twelve[11] = "DLCI 16";
  for (int i = 0; i < 12; ++i) {
    if (twelve[static_cast<std::size_t>(i)] == "x") twelve[static_cast<std::size_t>(i)] = QString::number(i);
  }
  const auto out12 = numbered(twelve);
  EXPECT_EQ(out12[1], "DLCI 16 (01)");
  EXPECT_EQ(out12[5], "DLCI 16 (02)");
  EXPECT_EQ(out12[11], "DLCI 16 (03)");
  std::vector<QString> hundred;
  for (int i = 0; i < 100; ++i) hundred.push_back(i < 2 ? "N" : QString::number(i));
  const auto out100 = numbered(hundred);
  EXPECT_EQ(out100[0], "N (001)");
  EXPECT_EQ(out100[1], "N (002)");
  // Case matters; a single name stays as it is.
  EXPECT_EQ(numbered({"a", "A"}), (std::vector<QString>{"a", "A"}));
  // A name that a numbered name would repeat is skipped, so names stay unique.
  EXPECT_EQ(numbered({"A", "A (1)", "A"}), (std::vector<QString>{"A (2)", "A (1)", "A (3)"}));
  // The second "B" would become "B (2)", which is already taken, so it takes "B (3)".
  EXPECT_EQ(numbered({"B", "B", "B (2)"}), (std::vector<QString>{"B (1)", "B (3)", "B (2)"}));
}

TEST(CompareStreamNamesTest, LettersWithoutCaseAndNumbersByValue) {
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  struct Case {
    const char* a;
    const char* b;
    int order;  // -1: a first, 1: b first
  } const cases[] = {
      {"2", "17", -1},
      {"17", "132", -1},
      {"1", "2", -1},
      {"DLCI 9", "DLCI 10", -1},
      {"dlci 10", "DLCI 11", -1},
      {"Port 2a", "Port 2b", -1},
      {"Port 2", "Port 2a", -1},
      {"a7", "b1", -1},
      {"node 007", "node 8", -1},
      {"10.0.0.9", "10.0.0.10", -1},
      {"9", "a", -1},
      {"", "a", -1},
      // Equal but for case or leading zeros: still a fixed order.
      {"Hub", "hub", -1},
      {"x", "X", 1},
      {"007", "7", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(sign(ireport::CompareStreamNames(c.a, c.b)), c.order);
    // Each pair is checked in both orders, so the comparison must be antisymmetric. Among names
    // equal but for case, the upper case comes first. Among names equal but for leading zeros, the
    // one with more zeros comes first.
    EXPECT_EQ(sign(ireport::CompareStreamNames(c.b, c.a)), -c.order);
  }
  EXPECT_EQ(ireport::CompareStreamNames("DLCI 16 (01)", "DLCI 16 (01)"), 0);
  // Digit runs longer than any integer still compare by value.
  EXPECT_LT(ireport::CompareStreamNames("99999999999999999999998", "99999999999999999999999"), 0);
  EXPECT_LT(ireport::CompareStreamNames("9999999999999999999999", "10000000000000000000000"), 0);
}

class RenamingNamer final : public ireport::InterfaceNamer {
 public:
  // Counts its calls and records the interface count. It renames the first interface and its first
  // direction label, so the test can see where the new name reaches.
  void NameInterfaces(std::vector<core::ReportInterface>& interfaces) override {
    ++calls;
    seen = interfaces.size();
    interfaces[0].DisplayName = "Head office";
    interfaces[0].DirectionLabel1 = "Out";
  }
  int calls = 0;
  std::size_t seen = 0;
};

TEST_F(ModelTest, TheInstalledNamerRenamesInterfacesBeforeThePagesAreMerged) {
  MeasurementGroup filter = Group(61, 1);
  filter.NameId = 9160;
  const std::vector<LogFileEntry> files = {
      File(3, {Meas(0, {filter}), WithStreams(Meas(core::kCategoryChannels), {Stream("DLCI 16")})}),
      File(4, {Meas(0)})};
  RenamingNamer namer;
  ireport::ScopedInterfaceNamer installed(namer);
  // With askNames false the namer is never called. With true it is called once, on both
  // interfaces, before merging, so the filter group's suffix and the per-interface Channels group
  // on page 2 carry "Head office".
  const core::ReportContext kept = Build(files, false);
  EXPECT_EQ(namer.calls, 0);
  EXPECT_EQ(kept.Interfaces[0].DisplayName, "T1");

  const core::ReportContext r = Build(files, true);
  EXPECT_EQ(namer.calls, 1);
  EXPECT_EQ(namer.seen, 2u);
  EXPECT_EQ(r.Interfaces[0].DirectionLabel1, "Out");
  EXPECT_EQ(r.MeasPages[0].StatGroups[0].Name, GetUIString(9160) + " : Head office");
  EXPECT_EQ(r.MeasPages[1].StreamGroups[0].Name, "Head office");

  // BuildIReportModel asks only when the logfile selection said so.
  gLogFiles = files;
  // gIfUserLabels set to -1 is what makes BuildIReportModel ask the namer.
  gIfUserLabels = -1;
  ASSERT_EQ(BuildIReportModel(), -1);
  EXPECT_EQ(namer.calls, 2);
  EXPECT_EQ(gReportInterfaces[0].DisplayName, "Head office");
}

}  // namespace
