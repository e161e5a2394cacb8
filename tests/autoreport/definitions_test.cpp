// AutoReport definitions without a window: the values of a new definition,
// copy and chapter, the slot rules (only a defined slot is included or
// emptied; one out of range is left as stored), the embedded chart styles
// collected before a save, and how slots read from a profile file.
#include "autoreport/areport_definitions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "areport_print.h"
#include "core/text_lookup.h"
#include "settings/profile_bytes.h"
#include "settings/profiles.h"
#include "settings/registry_calls.h"

namespace {

using namespace autoreport;
using profile_bytes::Bytes;
using settings::AReportChapter;
using settings::AReportChart;
using settings::AReportDefinition;
using settings::AReportStat;
using settings::ChartStyle;
using settings::LayoutProfile;

class DefinitionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLCID = 1033;
    BindStringLibraries();
    gProfiles = {};
    for (double id : {41000.0, 41001.0}) {
      LayoutProfile layout = settings::MakeDefaultLayout(-1);
      layout.ID = id;
      layout.Name = id == 41000 ? "Monthly" : "Weekly";
      layout.Title = "Title of " + layout.Name;
      gProfiles.LayoutProfiles.push_back(layout);
    }
    for (double id : {42000.0, 42001.0, 42002.0}) gProfiles.ChartStyles.push_back(Style(id));
  }
  void TearDown() override { gProfiles = {}; }

  static ChartStyle Style(double id) {
    ChartStyle style = settings::MakeDefaultChartStyle(-1);
    style.ID = id;
    style.Name = QString::number(id);
    return style;
  }
  // A slot as the slot editor stores it.
  static AReportChart DefinedSlot(double styleID = 0) {
    AReportChart chart;
    chart.Name = "Utilisation";
    chart.Defined = -1;
    chart.Include = -1;
    chart.ChartsToAdd = 3;
    chart.ChartStyleID = styleID;
    chart.PlotStyle = -1;
    chart.StatCount = 2;
    chart.StatIds = {{24100, 0}, {24101, 0}};
    chart.TopNCount = 10;
    chart.TopNSignificance = 90;
    return chart;
  }
  // A definition holding `chapters` chapters of one defined slot each.
  static AReportDefinition WithChapters(std::int16_t chapters) {
    AReportDefinition definition;
    definition.ID = 43000;
    definition.Name = "Weekly WAN";
    for (std::int16_t c = 0; c < chapters; ++c) {
      AReportChapter chapter;
      chapter.Name = QStringLiteral("chapter %1").arg(c);
      chapter.Include = -1;
      chapter.Charts[3] = DefinedSlot();
      definition.Chapters.push_back(chapter);
    }
    definition.ChapterCount = chapters;
    return definition;
  }
};

// The defaults take the preferred layout and chart style when they name a
// profile, and the built-in ones otherwise; ID, chapters and styles stay.
TEST_F(DefinitionsTest, DefaultsTakeThePreferredLayoutAndChartStyle) {
  struct Case {
    const char* name;
    std::int16_t layout, style;
    LayoutProfile expectedLayout;
    double expectedStyle;
  };
  const Case cases[] = {
      {"both preferred", 1, 2, gProfiles.LayoutProfiles[1], 42002},
      {"none preferred", -1, -1, settings::MakeDefaultLayout(-1), 0},
      {"preferences name no profile", 2, 3, settings::MakeDefaultLayout(-1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AReportDefinition definition = WithChapters(2);
    definition.Description = "old";
    definition.StreamsOption = 1;
    definition.ChartStyleCount = 1;
    definition.EmbeddedChartStyles = {Style(7)};
    AReportDefinition expected = definition;
    expected.Name = "New AutoReport 3";
    expected.Description = "";
    expected.Layout = c.expectedLayout;
    expected.ChartStyleID = c.expectedStyle;
    expected.StreamsOption = 0;
    ApplyAReportDefaults(definition, 2, c.layout, c.style);
    EXPECT_EQ(definition, expected);
  }
}

// New definitions made within one second, and copies, never share an ID
// with each other or with what the list already holds.
TEST_F(DefinitionsTest, AddedAndCopiedDefinitionsGetIDsOfTheirOwn) {
  const double now = settings::DateValueNow();
  AReportDefinition existing = WithChapters(2);
  existing.ID = now;
  existing.Layout.ID = now + 1.0 / 86400;
  gProfiles.AReports = {existing};

  const int first = AddAReport(0, 1);
  const int second = AddAReport(0, 1);
  const int copy = CopyAReport(0, 0, 1);
  ASSERT_EQ(first, 1);
  ASSERT_EQ(second, 2);
  ASSERT_EQ(copy, 3);
  ASSERT_EQ(gProfiles.AReports.size(), 4u);

  std::set<std::string> ids{settings::FormatIDText(existing.Layout.ID)};
  for (const AReportDefinition& d : gProfiles.AReports) {
    EXPECT_TRUE(ids.insert(settings::FormatIDText(d.ID)).second) << "ID repeated: " << d.ID;
  }
  EXPECT_EQ(gProfiles.AReports[1].Name, "New AutoReport 2");
  EXPECT_EQ(gProfiles.AReports[2].Name, "New AutoReport 3");
  EXPECT_EQ(gProfiles.AReports[2].Layout, gProfiles.LayoutProfiles[0]);
  EXPECT_EQ(gProfiles.AReports[2].ChartStyleID, 42001);
  EXPECT_EQ(gProfiles.AReports[2].ChapterCount, 0);

  AReportDefinition expectedCopy = existing;
  expectedCopy.ID = gProfiles.AReports[3].ID;
  expectedCopy.Name = "Copy of Weekly WAN";
  EXPECT_EQ(gProfiles.AReports[3], expectedCopy);
  EXPECT_EQ(gProfiles.AReports[0], existing);

  EXPECT_EQ(CopyAReport(4, 0, 1), -1);  // no such definition
  EXPECT_EQ(gProfiles.AReports.size(), 4u);
}

TEST_F(DefinitionsTest, AFullListTakesNoMoreDefinitions) {
  gProfiles.AReports.resize(32767);
  EXPECT_EQ(AddAReport(-1, -1), -1);
  EXPECT_EQ(CopyAReport(0, -1, -1), -1);
  EXPECT_EQ(gProfiles.AReports.size(), 32767u);
}

// A new chapter follows the valid ones (stale chapters beyond the count are
// dropped, a count claiming more than the array is held to it), starts with
// 20 never-stored slots and, once typed, is named after its type and included.
TEST_F(DefinitionsTest, NewChapterStartsEmptyAndIsNamedAfterItsType) {
  struct Case {
    const char* name;
    std::int16_t held, count;
    std::int16_t measType;
    int expectedIndex;
    const char* expectedName;
  };
  const Case cases[] = {
      {"after the last chapter was deleted", 1, 0, 0, 0, "Vitals"},
      {"after two chapters and a stale one", 3, 2, 8, 2, "Cell Loss / Delay"},
      {"count claiming more than the array", 2, 5, 12, 2, "Multiport Vitals"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AReportDefinition definition = WithChapters(c.held);
    definition.ChapterCount = c.count;
    const AReportDefinition before = definition;

    const int index = AppendAReportChapter(definition);
    ASSERT_EQ(index, c.expectedIndex);
    ASSERT_EQ(definition.Chapters.size(), static_cast<std::size_t>(index) + 1);
    EXPECT_EQ(definition.ChapterCount, index + 1);
    for (std::size_t k = 0; k < static_cast<std::size_t>(index); ++k) EXPECT_EQ(definition.Chapters[k], before.Chapters[k]);
    AReportChapter& added = definition.Chapters[static_cast<std::size_t>(index)];
    EXPECT_EQ(added, AReportChapter{});
    for (const AReportChart& chart : added.Charts) {
      EXPECT_FALSE(SlotDefined(chart));
      EXPECT_TRUE(chart.StatIds.empty());
    }

    added.MeasType = c.measType;
    ApplyAReportChapterDefaults(added);
    EXPECT_EQ(added.Name, c.expectedName);
    EXPECT_EQ(added.Include, -1);
  }
}

// Including and emptying change a defined slot only; a slot that is empty
// or out of range stays exactly as stored.
TEST_F(DefinitionsTest, OnlyDefinedSlotsAreIncludedOrEmptied) {
  AReportChart outOfRange = DefinedSlot();
  outOfRange.TopNCount = 0;
  AReportChart excluded = DefinedSlot();
  excluded.Include = 0;
  struct Case {
    const char* name;
    AReportChart slot;
    bool changes;
  };
  const Case cases[] = {
      {"defined", excluded, true},
      {"never stored", AReportChart{}, false},
      {"defined but out of range", outOfRange, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AReportChart chart = c.slot;
    EXPECT_EQ(SetAReportChartInclude(chart, true), c.changes);
    EXPECT_EQ(chart.Include, c.changes ? -1 : c.slot.Include);

    AReportChart expected = chart;
    if (c.changes) expected.Defined = expected.Include = 0;  // name, statistics and the rest stay
    EXPECT_EQ(DeleteAReportChart(chart), c.changes);
    EXPECT_EQ(chart, expected);
    EXPECT_FALSE(SetAReportChartInclude(chart, true));  // an emptied slot cannot be included
  }
}

// Before a save each definition embeds, in the order of the chart-style
// list, the styles it or its defined slots name; one naming none holds a
// single blank style. The file then reads back as the list.
TEST_F(DefinitionsTest, EmbeddedStylesAreCollectedFromTheDefinitionAndItsDefinedSlots) {
  AReportDefinition allDefault = WithChapters(1);
  allDefault.ChartStyleCount = 3;
  allDefault.EmbeddedChartStyles = {Style(42000), Style(42001), Style(42002)};

  AReportDefinition mixed = WithChapters(2);
  mixed.ChartStyleID = 42002;
  mixed.Chapters[1].Charts[0] = DefinedSlot(42000);
  mixed.Chapters[1].Charts[1] = DefinedSlot(42002);  // named twice: embedded once
  mixed.Chapters[0].Charts[5] = DefinedSlot(42001);
  mixed.Chapters[0].Charts[5].Defined = 0;          // emptied
  mixed.Chapters[0].Charts[6] = DefinedSlot(42001);
  mixed.Chapters[0].Charts[6].PlotStyle = 12;       // out of range
  mixed.Chapters.push_back(WithChapters(1).Chapters[0]);
  mixed.Chapters.back().Charts[0] = DefinedSlot(42001);  // stale chapter beyond the count

  AReportDefinition unknownStyle = WithChapters(0);
  unknownStyle.ChartStyleID = 99999;

  gProfiles.AReports = {allDefault, mixed, unknownStyle};
  CollectAReportChartStyles(gProfiles.AReports, gProfiles.ChartStyles);

  const auto& list = gProfiles.AReports;
  EXPECT_EQ(list[0].ChartStyleCount, 0);
  EXPECT_EQ(list[0].EmbeddedChartStyles, std::vector<ChartStyle>{ChartStyle{}});
  EXPECT_EQ(list[1].ChartStyleCount, 2);
  EXPECT_EQ(list[1].EmbeddedChartStyles, (std::vector<ChartStyle>{Style(42000), Style(42002)}));
  EXPECT_EQ(list[2].ChartStyleCount, 0);
  EXPECT_EQ(list[2].EmbeddedChartStyles, std::vector<ChartStyle>{ChartStyle{}});

  const std::string bytes = settings::WriteProfileFile(settings::BuildProfileFileHeader("a", "b", "c"), settings::kAutoReports, gProfiles);
  settings::ProfileFileContents contents;
  ASSERT_EQ(settings::ReadProfileFile(bytes, contents), settings::ProfileReadResult::Ok);
  EXPECT_EQ(contents.Records.AReports, gProfiles.AReports);
}

// ---- Slots as a profile file holds them ----

Bytes SlotBytes(std::int16_t defined, std::int16_t chartsToAdd, std::int16_t plotStyle, std::int16_t streamSelect,
                std::int16_t topNCount, std::int16_t sort) {
  return Bytes()
      .Text("Chart 0").Text("").I16(defined).I16(-1).I16(chartsToAdd).Text("").Text("").Text("")
      .F64(0).I16(plotStyle).I16(1).ArrayOf(1).I32(24100).I32(0)
      .I16(streamSelect).I16(0).I16(0).I16(topNCount).I16(90).I16(sort).Fill(256, 0x5A);
}

Bytes EmptySlotBytes() {
  return Bytes().Text("").Text("").I16(0).I16(0).I16(0).Text("").Text("").Text("").F64(0).I16(0).I16(0)
      .NoArray().I16(0).I16(0).I16(0).I16(0).I16(0).I16(0).Fill(256);
}

// A file of one definition with one chapter: `first` in slot 0, then 19 empty slots.
Bytes DefinitionFile(const Bytes& first) {
  Bytes file = profile_bytes::Header("banner").I16(settings::kAutoReports).I16(1);
  file.F64(43000).Text("r").Text("");
  file.F64(41000).Text("layout").Text("").I16(2).Text("").Text("").Text("").Text("").I16(0).I16(0).I16(0)
      .Text("").I16(0).I16(0);
  file.F64(0).I16(0).NoArray().I16(0).I16(1).ArrayOf(1);
  file.Text("Vitals").Text("").I16(0).I16(-1).Append(first);
  for (int k = 1; k < 20; ++k) file.Append(EmptySlotBytes());
  return file;
}

// A slot the slot editor never stored has no statistics array (a 2-byte
// header, 298 bytes in all) and reads as an empty, undefined slot.
TEST(AReportFileTest, ANeverStoredSlotReadsWithoutAStatisticsArray) {
  const Bytes slot = EmptySlotBytes();
  EXPECT_EQ(slot.size(), 298u);
  const std::string file = DefinitionFile(slot).str();
  settings::ProfileFileContents contents;
  ASSERT_EQ(settings::ReadProfileFile(file, contents), settings::ProfileReadResult::Ok);
  ASSERT_EQ(contents.Records.AReports.size(), 1u);
  const AReportDefinition& definition = contents.Records.AReports[0];
  ASSERT_EQ(ValidChapterCount(definition), 1u);
  for (const AReportChart& chart : definition.Chapters[0].Charts) {
    EXPECT_EQ(chart, AReportChart{});
    EXPECT_FALSE(SlotDefined(chart));
  }
  EXPECT_EQ(settings::WriteProfileFile(contents.Header, contents.Kind, contents.Records), file);
}

// A stored slot with any value out of its range reads as not defined, and
// the record keeps every byte of it.
TEST(AReportFileTest, AStoredSlotOutOfRangeReadsAsNotDefinedAndKeepsItsBytes) {
  struct Case {
    const char* name;
    Bytes slot;
    bool defined;
  };
  const Case cases[] = {
      {"in range", SlotBytes(-1, 6, 11, 1, 100, 1), true},
      {"lowest values", SlotBytes(-1, 0, -1, 0, 1, 0), true},
      {"defined flag 1", SlotBytes(1, 0, -1, 0, 10, 0), false},
      {"Top N 0", SlotBytes(-1, 0, -1, 0, 0, 0), false},
      {"Top N 101", SlotBytes(-1, 0, -1, 0, 101, 0), false},
      {"charts to add 7", SlotBytes(-1, 7, -1, 0, 10, 0), false},
      {"plot style 12", SlotBytes(-1, 0, 12, 0, 10, 0), false},
      {"plot style -2", SlotBytes(-1, 0, -2, 0, 10, 0), false},
      {"stream choice 2", SlotBytes(-1, 0, -1, 2, 10, 0), false},
      {"sort -1", SlotBytes(-1, 0, -1, 0, 10, -1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = DefinitionFile(c.slot).str();
    settings::ProfileFileContents contents;
    ASSERT_EQ(settings::ReadProfileFile(file, contents), settings::ProfileReadResult::Ok);
    const AReportChart& chart = contents.Records.AReports.at(0).Chapters.at(0).Charts[0];
    EXPECT_EQ(SlotDefined(chart), c.defined);
    EXPECT_EQ(chart.StatIds, (std::vector<AReportStat>{AReportStat{24100, 0}}));
    EXPECT_EQ(settings::WriteProfileFile(contents.Header, contents.Kind, contents.Records), file);
  }
}

}  // namespace
