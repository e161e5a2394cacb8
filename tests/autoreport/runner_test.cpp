// The AutoReport runner against a recording stand-in of the interactive
// report window: statistics passes, stream windows and their title
// suffixes, the slots and chapters it plays or skips, the panels it writes,
// the closing status that counts the charts left out, and a run that fails
// part-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "autoreport/areport_main.h"
#include "charting/areport_state.h"
#include "core/report_model.h"
#include "core/report_road.h"
#include "core/status_bar.h"
#include "core/text_lookup.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preport_state.h"
#include "settings/profiles.h"
#include "settings/settings_globals.h"
#include "slot_fixture.h"
#include "support/left_out_printer.h"
#include "support/qt_app.h"

namespace {

using autoreport::IReportDriver;

// Does to the model what the window's handlers do, and records each call
// with what the charts would read at that moment.
class RecordingWindow final : public IReportDriver {
 public:
  void PressClearReport() override {
    gPReportElementCount = 0;
    Log("clear");
  }
  void ShowPage(int page) override {
    gSelPage = page;
    Log("page " + std::to_string(page));
  }
  void ShowFirstPage() override {
    gSelPage = 1;
    Log("first page");
  }
  void ShowStatTab(int group) override { gSelStatGroup = group; }
  void PressStat(int s, bool pressed) override {
    core::StatGroup& group = gMeasPages.at(static_cast<std::size_t>(gSelPage - 1))
                                 .StatGroups.at(static_cast<std::size_t>(gSelStatGroup - 1));
    core::StatItem& stat = group.Statistics.at(static_cast<std::size_t>(s - 1));
    if (stat.Selected == pressed) return;
    stat.Selected = pressed;
    group.SelectedCount += pressed ? 1 : -1;
    if (pressed) statsPressed.push_back(stat.StatisticId);
  }
  bool StreamTabEnabled(int group) const override { return group != disabledTab; }
  void ShowStreamTab(int group) override { gSelStreamGroup = group; }
  void ClearTree() override {
    StreamGroup().SelectedCount = 0;
    Log("clear tree " + std::to_string(gSelStreamGroup));
  }
  int TopN() const override { return topN; }
  void SetTopN(int n) override {
    topN = n;
    Log("set n" + std::to_string(n));
  }
  void StepTopN(int index) override {
    StreamGroup().SelectedCount = topN;
    windows.push_back(gAReportTitleSuffix.toStdString());
    Log("topn " + std::to_string(index) + " n" + std::to_string(topN));
  }
  int SortMode() const override { return sortMode; }
  void SetSortMode(int mode) override {
    sortMode = mode;
    sortedInRun = gAutoReportMode != 0;
    Log("sort " + std::to_string(mode));
  }
  void SetChartStyle(int item) override { Log("style " + std::to_string(item)); }
  std::vector<preport::LeftOutChart> PressAddToReport() override {
    if (failAtAdd && --failAtAdd == 0) throw std::runtime_error("the chart could not be drawn");
    std::string pass = "add" + std::to_string(gPReportAddWhat) + " chapter" + std::to_string(gAReportChapter) +
                       " slot" + std::to_string(gAReportChart) + " [";
    for (int id : statsPressed) pass += std::to_string(id) + " ";
    pass += "]" + gAReportTitleSuffix.toStdString();
    adds.push_back(pass);
    statsPressed.clear();
    EXPECT_TRUE(gAReportChartActive);
    // An add that leaves nothing out puts its chart into the printed report.
    std::vector<preport::LeftOutChart> leftOut;
    if (!leftOutByAdd.empty()) {
      leftOut = std::move(leftOutByAdd.front());
      leftOutByAdd.erase(leftOutByAdd.begin());
    }
    if (leftOut.empty()) ++gPReportElementCount;
    return leftOut;
  }
  void PressReportManager() override { Log("manager"); }
  void PressPrintPreview() override {
    Log("preview");
    barAtPreview = StatusBar1().state();
  }
  bool SettleCollectedReport(bool made) override {
    Log(made ? "drop collected" : "keep collected");
    return collectedHoldsSomething;
  }

  core::StreamGroup& StreamGroup() {
    return gMeasPages.at(static_cast<std::size_t>(gSelPage - 1))
        .StreamGroups.at(static_cast<std::size_t>(gSelStreamGroup - 1));
  }
  void Log(const std::string& what) { calls.push_back(what); }

  std::vector<std::string> calls;
  std::vector<std::string> adds;
  std::vector<std::string> windows;  // the title suffix at each Top-N step
  std::vector<int> statsPressed;
  int topN = 10;     // the window's Combo1 and ComboChartSort as the person left them
  int sortMode = 0;
  bool sortedInRun = false;  // the last sort was set while the run's mode was on
  int disabledTab = 0;
  int failAtAdd = 0;
  // What each add leaves out of the printed report, in turn; nothing after the last.
  std::vector<std::vector<preport::LeftOutChart>> leftOutByAdd;
  core::StatusBarState barAtPreview;  // the status bar as the preview opened
  bool collectedHoldsSomething = false;  // the report collected before the run
};

core::MeasPage Page(std::int16_t category, const QString& name, std::vector<std::vector<int>> groups,
                    std::vector<int> streamCounts = {}, core::TreeMode tree = core::TreeMode::None) {
  core::MeasPage page;
  page.Category = category;
  page.Name = name;
  page.Tree = tree;
  for (const auto& ids : groups) {
    core::StatGroup g;
    for (int id : ids) g.Statistics.push_back({QString::number(id), false, 1, id, id});
    page.StatGroups.push_back(g);
  }
  int k = 0;
  for (int count : streamCounts) {
    core::StreamGroup g;
    g.Name = QStringLiteral("Group %1").arg(++k);
    g.Streams.resize(static_cast<std::size_t>(count));
    page.StreamGroups.push_back(g);
  }
  return page;
}

using autoreport_fixture::Slot;

class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest() {
    testing_support::App();
    gRunAReport = {};
    gRunAReport.Name = "Weekly";
    gProfiles = {};
    gDefaultChartStyleID = 0;
    gReportInterfaces.resize(1);
    gAutoReportMode = -1;
  }
  ~RunnerTest() override {
    gMeasPages.clear();
    gReportInterfaces.clear();
    gRunAReport = {};
    gAutoReportMode = 0;
    gPReportElementCount = 0;
  }

  // One chapter of `type` holding the slots at positions 0, 1, ...
  void Chapter(std::int16_t type, std::vector<settings::AReportChart> charts, std::int16_t include = -1) {
    settings::AReportChapter chapter;
    chapter.Name = QStringLiteral("Chapter %1").arg(gRunAReport.Chapters.size() + 1);
    chapter.MeasType = type;
    chapter.Include = include;
    for (std::size_t k = 0; k < charts.size(); ++k) chapter.Charts[k] = charts[k];
    gRunAReport.Chapters.push_back(chapter);
    gRunAReport.ChapterCount = static_cast<std::int16_t>(gRunAReport.Chapters.size());
  }
  void Run() { autoreport::RunAReport(window); }

  RecordingWindow window;
};

std::vector<int> Range(int from, int to) {
  std::vector<int> out;
  for (int i = from; i <= to; ++i) out.push_back(i);
  return out;
}

TEST_F(RunnerTest, StatisticsTogetherGoInPassesOfEightInPageOrder) {
  // Nine statistics over two groups; the slot lists them out of page order,
  // one twice, and one the page does not offer.
  gMeasPages = {Page(0, "Vitals", {Range(9201, 9205), Range(9206, 9209)})};
  Chapter(0, {Slot({9209, 9201, 9202, 9203, 9204, 9205, 9206, 9207, 9208, 9203, 9999}),
              Slot(Range(9201, 9208))});
  Run();
  ASSERT_EQ(window.adds.size(), 3u);
  EXPECT_EQ(window.adds[0], "add2 chapter0 slot0 [9201 9202 9203 9204 9205 9206 9207 9208 ]");
  EXPECT_EQ(window.adds[1], "add2 chapter0 slot0 [9209 ]");
  EXPECT_EQ(window.adds[2], "add2 chapter0 slot1 [9201 9202 9203 9204 9205 9206 9207 9208 ]");
  // Every pick is released again; the run ends on the first page, mode and flags reset.
  for (const auto& g : gMeasPages[0].StatGroups) EXPECT_EQ(g.SelectedCount, 0);
  EXPECT_EQ(gAutoReportMode, 0);
  EXPECT_FALSE(gAReportChartActive);
  const std::vector<std::string> tail(window.calls.end() - 5, window.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"manager", "preview", "first page", "sort 0", "set n10"}));
  EXPECT_EQ(gPReportLayoutSet, -1);
}

TEST_F(RunnerTest, StatisticsSeparatelyMakeOnePassEach) {
  gMeasPages = {Page(0, "Vitals", {Range(9201, 9203)})};
  Chapter(0, {Slot({9201, 9202, 9203}, 1)});
  Run();
  EXPECT_EQ(window.adds, (std::vector<std::string>{"add2 chapter0 slot0 [9201 ]", "add2 chapter0 slot0 [9202 ]",
                                                   "add2 chapter0 slot0 [9203 ]"}));
}

TEST_F(RunnerTest, StreamWindowsAndTheirTitleSuffixes) {
  const struct {
    std::int16_t sort, streamSelect, topN;
    std::vector<std::string> windows;
  } cases[] = {
      {0, 1, 10, {}},  // ten windows of one stream, " (Top 1 of 10)" ...
      {0, 0, 10, {}},  // every stream: " (Top 1 of 25)" ... " (Top 25 of 25)"
      {1, 1, 30, {" (Top 1 - 20 Nodes)", " (Top 21 - 25 Nodes)"}},
      {1, 1, 10, {" (Top 1 - 10 Nodes)"}},
      {1, 0, 10, {" (Top 1 - 20 Nodes)", " (Top 21 - 25 Nodes)"}},  // never beyond the streams there are
  };
  for (auto c : cases) {
    if (c.windows.empty()) {
      const int last = c.streamSelect == 1 ? c.topN : 25;
      for (int s = 1; s <= last; ++s) {
        c.windows.push_back(" (Top " + std::to_string(s) + " of " + std::to_string(last) + ")");
      }
    }
    gMeasPages = {Page(2, "Nodes", {{9201}}, {25}, core::TreeMode::PerInterface)};
    gRunAReport.Chapters.clear();
    Chapter(2, {Slot({9201}, c.sort, c.streamSelect, c.topN)});
    window = {};
    Run();
    EXPECT_EQ(window.windows, c.windows) << c.sort << c.streamSelect << c.topN;
    EXPECT_EQ(window.adds.size(), c.windows.size());
    EXPECT_EQ(gAReportTitleSuffix, "");
  }
}

TEST_F(RunnerTest, PagesWithoutStreamsDisabledTabsAndTheUsersOwnStreams) {
  // No streams: one step with no window and no suffix, then the statistics.
  gMeasPages = {Page(0, "Vitals", {{9201}}),
                Page(7, "Voice", {{24100}}, {1, 3, 0}, core::TreeMode::PerInterface)};
  Chapter(0, {Slot({9201})});
  Chapter(7, {Slot({24100})});
  window.disabledTab = 1;
  Run();
  EXPECT_EQ(window.adds, (std::vector<std::string>{"add2 chapter0 slot0 [9201 ]",
                                                   // the disabled tab and the empty group: no window, one add
                                                   "add2 chapter1 slot0 [24100 ]",
                                                   "add2 chapter1 slot0 [24100 ] (Top 1 of 3)",
                                                   "add2 chapter1 slot0 [24100 ] (Top 2 of 3)",
                                                   "add2 chapter1 slot0 [24100 ] (Top 3 of 3)"}));

  // With the user's own streams kept, no stream is checked or unchecked.
  window = {};
  window.disabledTab = 1;
  gRunAReport.StreamsOption = 1;
  gMeasPages[1].StreamGroups[1].SelectedCount = 2;
  Run();
  EXPECT_TRUE(window.windows.empty());
  for (const auto& call : window.calls) EXPECT_EQ(call.find("clear tree"), std::string::npos) << call;
  // The user's streams chart the same for every group: once per chapter.
  EXPECT_EQ(window.adds, (std::vector<std::string>{"add2 chapter0 slot0 [9201 ]", "add2 chapter1 slot0 [24100 ]"}));
}

TEST_F(RunnerTest, OnlyIncludedChaptersAndPlayableSlotsArePlayed) {
  gMeasPages = {Page(0, "Vitals", {{9201, 9202}}), Page(3, "Channels", {{9201}})};
  settings::AReportChart deleted = Slot({9201});
  deleted.Defined = 0;  // emptied, its include flag left on
  settings::AReportChart excluded = Slot({9201});
  excluded.Include = 0;
  settings::AReportChart noStats = Slot({});
  settings::AReportChart outOfRange = Slot({9201});
  outOfRange.TopNCount = 0;
  settings::AReportChart absent = Slot({9999});  // the page has no such statistic
  Chapter(0, {deleted, excluded, noStats, outOfRange, absent, Slot({9202})});
  Chapter(3, {Slot({9201})}, 0);  // chapter left out
  Chapter(5, {Slot({9201})});     // no page of its type
  Run();
  EXPECT_EQ(window.adds, (std::vector<std::string>{"add2 chapter0 slot5 [9202 ]"}));
}

TEST_F(RunnerTest, ChartStylesAndSortFollowTheSlot) {
  settings::ChartStyle style;
  for (double id : {40000.0, 40001.0}) {
    style.ID = id;
    gProfiles.ChartStyles.push_back(style);
  }
  gMeasPages = {Page(0, "Vitals", {{9201}})};
  settings::AReportChart own = Slot({9201}, 1);
  own.ChartStyleID = 40001;
  gRunAReport.ChartStyleID = 40000;
  Chapter(0, {Slot({9201}), own});
  Run();
  std::vector<std::string> settingsCalls;
  for (const auto& call : window.calls) {
    if (call.starts_with("style") || call.starts_with("sort")) settingsCalls.push_back(call);
  }
  // The person's own sort comes back at the end.
  EXPECT_EQ(settingsCalls, (std::vector<std::string>{"style 1", "sort 0", "style 2", "sort 1", "sort 0"}));

  // No style of its own and a preference that names no profile: "Default".
  window = {};
  gRunAReport.ChartStyleID = 0;
  gDefaultChartStyleID = 12345;
  gRunAReport.Chapters[0].Charts[1] = {};
  Run();
  EXPECT_NE(std::find(window.calls.begin(), window.calls.end(), "style 0"), window.calls.end());
}

TEST_F(RunnerTest, PanelsNameTheDefinitionChapterAndChart) {
  gMeasPages = {Page(0, "Vitals", {Range(9201, 9209)})};
  settings::AReportChart second = Slot(Range(9201, 9209));
  second.Name = "Load";
  Chapter(0, {settings::AReportChart{}, second});
  core::RecordingStatusSink sink;
  core::ScopedStatusSink attached(sink);
  Run();
  // What each panel showed, its emptyings aside.
  const auto shown = [&](core::StatusPanel panel) {
    std::vector<QString> texts = sink.Shown(panel);
    std::erase_if(texts, [](const QString& t) { return t.isEmpty(); });
    return texts;
  };
  EXPECT_EQ(shown(core::StatusPanel::Text1), std::vector<QString>{"Weekly : Chapter 1 : Chart 2"});
  EXPECT_EQ(shown(core::StatusPanel::Text2), std::vector<QString>{"Chapter 1 : Load"});
  EXPECT_EQ(shown(core::StatusPanel::Text3), (std::vector<QString>{"Selecting Stats", "Selecting Stats ."}));
  EXPECT_FALSE(sink.painted().back().visible);
}

// Charts the adds leave out are counted, with their reasons, in the status
// bar as the run closes: it stays through the preview and after. A run that
// leaves nothing out closes the bar empty, as before.
TEST_F(RunnerTest, TheClosingStatusCountsTheChartsLeftOut) {
  using preport::LeftOutReason;
  const preport::LeftOutChart noData{"Chapter 1", "Peak Bit Rate", LeftOutReason::NoData};
  const preport::LeftOutChart nothing{"Chapter 1", "Total Cells", LeftOutReason::NoChart};
  const struct {
    const char* name;
    std::vector<std::vector<preport::LeftOutChart>> leftOutByAdd;
    QString said;  // empty: the bar closes hidden and empty
  } cases[] = {
      {"nothing left out", {{}, {}, {}}, {}},
      {"one", {{}, {noData}}, "The AutoReport \"Weekly 100%\" left 1 chart out of the printed report (no data)"},
      {"three over two adds", {{noData, noData}, {}, {noData}},
       "The AutoReport \"Weekly 100%\" left 3 charts out of the printed report (no data)"},
      {"two reasons", {{noData}, {nothing, noData}},
       "The AutoReport \"Weekly 100%\" left 3 charts out of the printed report (no data: 2, nothing to draw: 1)"},
  };
  gRunAReport.Name = "Weekly 100%";
  gMeasPages = {Page(0, "Vitals", {Range(9201, 9203)})};
  Chapter(0, {Slot({9201, 9202, 9203}, 1)});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window = {};
    window.leftOutByAdd = c.leftOutByAdd;
    core::RecordingStatusSink sink;
    core::ScopedStatusSink attached(sink);
    std::vector<preport::LeftOutChart> expected;
    for (const auto& add : c.leftOutByAdd) expected.insert(expected.end(), add.begin(), add.end());
    EXPECT_EQ(autoreport::RunAReport(window), expected);
    ASSERT_EQ(window.adds.size(), 3u);
    EXPECT_EQ(window.barAtPreview.visible, !c.said.isEmpty());
    EXPECT_EQ(window.barAtPreview.text(core::StatusPanel::Text1), c.said);
    EXPECT_EQ(sink.painted().back(), window.barAtPreview);
  }
}

// A run that puts not a single chart into the printed report makes no
// report: no manager, no preview (an empty contents page and a blank page),
// nothing printed or saved. It says so, and why, and the bar closes empty.
// What can be told before a chart is drawn is said before anything changes:
// the report collected on the window is not even cleared. A run that finds
// out only by drawing its charts gives the collected report back, and says
// that it is kept where it holds anything.
TEST_F(RunnerTest, ARunWithoutAChartMakesNoReportAndSaysSo) {
  gLCID = 1033;
  BindStringLibraries();
  using preport::LeftOutReason;
  const preport::LeftOutChart noData{"Chapter 1", "Peak Bit Rate", LeftOutReason::NoData};
  const preport::LeftOutChart nothing{"Chapter 1", "Total Cells", LeftOutReason::NoChart};
  settings::AReportChart unticked = Slot({9201, 9202, 9203}, 1);
  unticked.Include = 0;
  settings::AReportChart withoutStatistics = Slot({}, 1);
  const QString kept = "\r\n\r\nThe printed report collected before the run is kept as it was.";
  const struct {
    const char* name;
    std::int16_t chapterType;  // the page is of type 0
    std::vector<std::vector<preport::LeftOutChart>> leftOutByAdd;
    QString said;
    bool judgedFirst;  // said before the collected report is touched
    std::int16_t chapterIncluded = -1;  // every chapter's Include
    settings::AReportChart chart = Slot({9201, 9202, 9203}, 1);  // every chapter's one chart
    int chapters = 1;
    bool collectedHoldsSomething = false;
  } cases[] = {
      {"no page of the chapter's type", 5, {},
       "The AutoReport \"Weekly 100%\" makes no report: none of its charts apply to these logfiles.", true},
      {"no statistic of its charts on the page", 0, {},
       "The AutoReport \"Weekly 100%\" makes no report: none of its charts apply to these logfiles.", true, -1,
       Slot({9301, 9302}, 1)},
      {"every chart left out, nothing collected before", 0, {{noData}, {noData, nothing}, {noData}},
       "The AutoReport \"Weekly 100%\" made no report: none of its charts could be drawn from these logfiles "
       "(4 charts, no data: 3, nothing to draw: 1).",
       false},
      {"every chart left out, a report collected before", 0, {{noData}, {noData}, {noData}},
       "The AutoReport \"Weekly 100%\" made no report: none of its charts could be drawn from these logfiles "
       "(3 charts, no data)." + kept,
       false, -1, Slot({9201, 9202, 9203}, 1), 1, true},
      {"every chapter's Include Chapter unticked", 0, {},
       "The AutoReport \"Weekly 100%\" makes no report: every chapter is left out (\"Include Chapter\" is ticked on "
       "none).",
       true, 0, Slot({9201, 9202, 9203}, 1), 2},
      {"every chart's Include Chart unticked", 0, {},
       "The AutoReport \"Weekly 100%\" makes no report: every chart of its chapters is left out (no chart is ticked on "
       "its chapter's tab).",
       true, -1, unticked, 2},
      {"no chapter", 0, {}, "The AutoReport \"Weekly 100%\" makes no report: none of its chapters holds a chart to make.",
       true, -1, Slot({9201}), 0},
      {"its charts without statistics", 0, {},
       "The AutoReport \"Weekly 100%\" makes no report: none of its chapters holds a chart to make.", true, -1,
       withoutStatistics},
  };
  gRunAReport.Name = "Weekly 100%";
  gMeasPages = {Page(0, "Vitals", {Range(9201, 9203)})};
  const auto called = [this](const char* call) {
    return std::count(window.calls.begin(), window.calls.end(), call);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gRunAReport.Chapters.clear();
    gRunAReport.ChapterCount = 0;
    for (int k = 0; k < c.chapters; ++k) Chapter(c.chapterType, {c.chart}, c.chapterIncluded);
    gAutoReportMode = -1;
    window = {};
    window.leftOutByAdd = c.leftOutByAdd;
    window.collectedHoldsSomething = c.collectedHoldsSomething;
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    seam.AnswerMessage(platform::ui::kOk);
    core::RecordingStatusSink sink;
    core::ScopedStatusSink attached(sink);
    std::vector<preport::LeftOutChart> expected;
    for (const auto& add : c.leftOutByAdd) expected.insert(expected.end(), add.begin(), add.end());
    EXPECT_EQ(autoreport::RunAReport(window), expected);
    EXPECT_EQ(gPReportElementCount, 0);
    EXPECT_EQ(seam.messageTexts().join(u'\n').toStdString(), c.said.toStdString());
    EXPECT_EQ(called("manager"), 0);
    EXPECT_EQ(called("preview"), 0);
    // The report collected on the window is left as it was, once.
    EXPECT_EQ(called("keep collected"), 1);
    EXPECT_EQ(called("drop collected"), 0);
    EXPECT_FALSE(sink.painted().back().visible);
    EXPECT_EQ(sink.painted().back().text(core::StatusPanel::Text1), "");
    EXPECT_EQ(gAutoReportMode, 0);  // the run is over all the same
    // What the run did, short of putting the person's sort and N back.
    std::vector<std::string> played;
    for (const std::string& call : window.calls) {
      if (!call.starts_with("sort ") && !call.starts_with("set n")) played.push_back(call);
    }
    if (c.judgedFirst) {
      // Nothing of the collected report goes, and the window stays where it was.
      EXPECT_EQ(played, std::vector<std::string>{"keep collected"});
    } else {
      EXPECT_EQ(played.front(), "clear");
      EXPECT_EQ(played.back(), "first page");  // back on the window's first page
    }
  }
}

// A run that made its report lets the one collected before it go, once,
// before the manager and the preview show it; a run that fails part-way
// keeps what it made as its report, and without a chart gives the
// collected one back.
TEST_F(RunnerTest, TheCollectedReportGoesOnlyForAReportMade) {
  gMeasPages = {Page(0, "Vitals", {Range(9201, 9209)})};
  Chapter(0, {Slot(Range(9201, 9203), 1)});  // separately: an add per statistic
  const struct {
    const char* name;
    int failAtAdd;
    std::vector<std::string> settled;
  } cases[] = {
      {"made", 0, {"drop collected", "manager", "preview"}},
      {"failed after a chart", 2, {"drop collected"}},
      {"failed before a chart", 1, {"keep collected"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gAutoReportMode = -1;
    gPReportElementCount = 0;
    window = {};
    window.failAtAdd = c.failAtAdd;
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    if (c.failAtAdd) seam.AnswerMessage(platform::ui::kOk);
    Run();
    std::vector<std::string> settled;
    for (const std::string& call : window.calls) {
      if (call.ends_with("collected") || call == "manager" || call == "preview") settled.push_back(call);
    }
    EXPECT_EQ(settled, c.settled);
    EXPECT_EQ(window.calls.front(), "clear");
  }
}

TEST_F(RunnerTest, AFailurePartWayIsReportedAndResetsTheRun) {
  gMeasPages = {Page(0, "Vitals", {Range(9201, 9209)})};
  Chapter(0, {Slot(Range(9201, 9209))});
  window.failAtAdd = 2;
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  seam.AnswerMessage(platform::ui::kOk);
  Run();
  EXPECT_EQ(window.adds.size(), 1u);
  ASSERT_EQ(seam.messageTexts().size(), 1);
  EXPECT_TRUE(seam.messageTexts().front().contains("the chart could not be drawn"));
  EXPECT_EQ(gAutoReportMode, 0);
  EXPECT_FALSE(gAReportChartActive);
  EXPECT_FALSE(gClearingSelection);
  EXPECT_EQ(gAReportTitleSuffix, "");
}

TEST_F(RunnerTest, ThePersonsSortAndNComeBackAfterARunAndAfterAFailedOne) {
  // A page of streams charted separately: the run sets "Separately" and N = 20 on the way.
  gMeasPages = {Page(2, "Channels", {{9201, 9202}}, {45}, core::TreeMode::Shared)};
  Chapter(2, {Slot({9201, 9202}, 1, 0, 45)});
  struct Case {
    const char* name;
    int failAtAdd;
  } const cases[] = {{"complete", 0}, {"failing", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window = {};
    window.sortMode = 0;  // Together
    window.topN = 7;
    window.failAtAdd = c.failAtAdd;
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    if (c.failAtAdd) seam.AnswerMessage(platform::ui::kOk);
    Run();
    EXPECT_NE(std::find(window.calls.begin(), window.calls.end(), "set n20"), window.calls.end());
    EXPECT_NE(std::find(window.calls.begin(), window.calls.end(), "sort 1"), window.calls.end());
    EXPECT_EQ(window.sortMode, 0);
    EXPECT_EQ(window.topN, 7);
    // Put back last, once the run is over, so the charts redraw as for the person.
    const std::vector<std::string> tail(window.calls.end() - 2, window.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"sort 0", "set n7"}));
    EXPECT_FALSE(window.sortedInRun);
    EXPECT_EQ(seam.pendingSteps(), 0u);
  }
}

}  // namespace
