// The interactive report window offscreen, through its driver and through
// its controls: the load, page switches, interfaces and directions, the
// statistic buttons and the chart tabs, the streams tree in both orders, the
// Top-N stepping, renaming, and the AutoReport that waits for the window.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "charting/chart_builders.h"
#include "core/glossary_explanation.h"
#include "core/status_bar.h"
#include "core/text_lookup.h"
#include "ireport/window/frm_ireport.h"
#include "platform/graph_export.h"
#include "platform/ui_seam_scripted.h"
#include "settings/global_config.h"
#include "settings/profiles.h"
#include "settings/profiles_cs.h"
#include "settings/settings_globals.h"
#include "shell/road/chart_commands.h"
#include "support/temp_dir.h"
#include "support/qt_app.h"
#include "chart_export.h"
#include "../charting/chart_fixture.h"

namespace {

using namespace testing_support;
using ireport::FrmIReport;

class WindowTest : public ChartFixture {
 protected:
  WindowTest() {
    App();
    gPlotBy = 1;
  }
  ~WindowTest() override { gPlotBy = 0; }
};

TEST_F(WindowTest, LoadShowsInterfacesDirectionsAndPagePicked) {
  core::LogFileEntry one = MakeLogFile(4, {MakeMeasurement(0, 4, {{1, 2, 1}})});
  one.DirectionCount = 1;
  Report({MakeLogFile(3, {MakeMeasurement(0, 4, {{1, 2, 2}}), MakeMeasurement(core::kCategoryProtocols, 4, {{1, 1, 2}}, {"IP"}, 1)}),
          one, MakeLogFile(11, {MakeMeasurement(0, 4, {{1, 2, 2}})})});
  FrmIReport w;
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(w.BtnIf(i).isVisibleTo(&w)) << i;
    EXPECT_TRUE(w.BtnIf(i).isPressed()) << i;
    EXPECT_TRUE(w.BtnIfEq(i).isPressed()) << i;
  }
  EXPECT_FALSE(w.BtnIfLn(2).isVisibleTo(&w));
  EXPECT_TRUE(w.BtnIfLn(3).isPressed());
  EXPECT_FALSE(w.BtnIf(4).isVisibleTo(&w));
  EXPECT_TRUE(gReportInterfaces[1].Direction1Selected);
  EXPECT_FALSE(gReportInterfaces[1].Direction2Selected);
  EXPECT_TRUE(w.BtnMeas(1).isPressed());
  EXPECT_TRUE(w.BtnMeas(2).isVisibleTo(&w));
  EXPECT_EQ(gSelPage, 1);
  EXPECT_EQ(w.SSActiveTabsStats().count(), 1);
  // A page switch: the new page's groups, swatches of its interfaces only.
  w.ShowPage(2);
  EXPECT_FALSE(w.BtnMeas(1).isPressed());
  EXPECT_EQ(gSelPage, 2);
  EXPECT_TRUE(w.BarIF(1)->isVisibleTo(&w));
  EXPECT_FALSE(w.BarIF(2)->isVisibleTo(&w));
  EXPECT_TRUE(w.TopNPanel()->isVisibleTo(&w));
  EXPECT_EQ(w.SSActiveTabsStreams().count(), 1);
  // Releasing one of two directions keeps the interface pressed; the second releases it.
  w.PressDirection(3, 1, false);
  EXPECT_TRUE(w.BtnIf(3).isPressed());
  w.PressDirection(3, 2, false);
  EXPECT_FALSE(w.BtnIf(3).isPressed());
  EXPECT_FALSE(gReportInterfaces[2].Selected);
}

TEST_F(WindowTest, StatisticPicksMakeChartsAndSelectTheNewestTab) {
  Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 3, 2}})}), MakeLogFile(4, {MakeMeasurement(0, 6, {{1, 3, 2}})})});
  FrmIReport w;
  ASSERT_EQ(gChartPages[0].SortMode, 1);
  w.PressStat(1, true);
  w.PressStat(3, true);
  auto& tabs = w.SSActiveTabsChart(1);
  ASSERT_EQ(tabs.count(), 2);
  EXPECT_EQ(tabs.selectedTab()->index(), 2);
  EXPECT_EQ(gCurChart, 2);
  const charting::PageGraphs& graphs = *charting::GraphsOf(1);
  EXPECT_TRUE(graphs.Trend.Visible());
  EXPECT_EQ(graphs.Trend.Subsets(), 4);  // two interfaces, two directions
  // Releasing the newest: the last tab is selected.
  w.PressStat(3, false);
  EXPECT_EQ(tabs.count(), 1);
  EXPECT_EQ(tabs.selectedTab()->index(), 1);
  // Summary and pie of the chart.
  w.PressChartType(1);
  EXPECT_TRUE(graphs.Summary.Visible());
  EXPECT_FALSE(graphs.Trend.Visible());
  // Together: one chart per interface.
  w.SetSortMode(0);
  EXPECT_EQ(tabs.count(), 2);
  EXPECT_EQ(gChartPages[0].Charts[0].Title, "T1");

  // The Chart menu acts on the graph shown.
  EXPECT_EQ(charting::ShownGraph(gSelPage), &graphs.Summary);
  {
    TempDir dir;
    const QByteArray svg = ExportShownChart(dir, "chart.svg");
    ASSERT_FALSE(svg.isEmpty());
    EXPECT_TRUE(svg.contains(GetUIString(1524).toUtf8()));  // the summary's title
  }

  if (const char* shot = std::getenv("LUMIVAR_WINDOW_SHOT")) {
    w.PressChartType(0);
    w.resize(1280, 860);
    w.show();
    QApplication::processEvents();
    w.grab().save(QString::fromLocal8Bit(shot));
  }
}

TEST_F(WindowTest, TheDefaultChartStyleSetsTheGraphsUp) {
  TempDir data;
  ScopedEnv dataEnv("LUMIVAR_DATA_DIR", data.path().string());
  settings::ChartStyle plain = settings::MakeDefaultChartStyle(-1);
  plain.ID = 44000;
  plain.Name = "Plain";
  settings::ChartStyle bars = plain;
  bars.ID = 44001;
  bars.Name = "Bars, large";
  bars.PlotStyleIndex = 5;
  bars.PlotConstant = settings::MapChartStyleConstant(settings::kMapPlotStyle, 5, settings::kIndexToConstant);
  bars.FontSizeIndex = 2;
  bars.FontConstant = settings::MapChartStyleConstant(settings::kMapFontSize, 2, settings::kIndexToConstant);
  gProfiles.ChartStyles = {plain, bars};
  ASSERT_TRUE(SaveProfiles(settings::kChartStyles, false));
  gProfiles = {};
  gDefaultChartStyleID = bars.ID;
  Report({MakeLogFile(3, {MakeMeasurement(0, 4, {{1, 2, 2}})})});
  {
    FrmIReport w;
    // The style of the default profile, not the built-in values, from the first set-up on.
    const charting::PageGraphs& graphs = *charting::GraphsOf(1);
    EXPECT_EQ(graphs.Trend.PlottingMethod(), bars.PlotConstant);
    const platform::graph::Graph* all[] = {&graphs.Trend, &graphs.Summary, &graphs.Pie};
    for (const platform::graph::Graph* g : all) EXPECT_EQ(g->FontSize(), bars.FontConstant);
    EXPECT_EQ(gCurrentChartStyle, bars);
    EXPECT_EQ(w.findChild<platform::controls::ListBox*>("comboChartStyles")->selectedIndex(), 2);
  }
  gDefaultChartStyleID = 0;
  gProfiles = {};
}

// Names each new profile as the person types it in the profile input dialog.
class TypedNames final : public settings::ProfileInputRunner {
 public:
  explicit TypedNames(QString name) : name_(std::move(name)) {}
  bool EditNames(int, QString& name, QString&, std::int16_t*) override {
    name = name_;
    return true;
  }
  bool EditLineSpeedEntry(settings::LineSpeedEntry&) override { return false; }
  bool EditChannelEntry(settings::ChannelEntry&, const std::vector<settings::ChannelEntry>&) override { return false; }

 private:
  QString name_;
};

// While a report is open, the person makes, drops and removes chart styles
// in the configuration dialog; back in the window its list shows the styles
// there are, and the one picked is the one the next charts are drawn in.
TEST_F(WindowTest, TheChartStyleListFollowsTheProfiles) {
  ProfileFolders folders;
  gProfiles = {};
  Report({MakeLogFile(3, {MakeMeasurement(0, 4, {{1, 2, 2}})})});
  FrmIReport w;
  auto& list = *w.findChild<platform::controls::ListBox*>("comboChartStyles");
  const auto listed = [&list] {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) items << list.itemText(i);
    return items;
  };
  const auto backInTheWindow = [&w] {
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
  };
  const QStringList before = listed();
  ASSERT_EQ(list.selectedIndex(), 0);

  // A new style, larger fonts, OK: listed, picked and in force.
  {
    settings::GlobalConfigModel config;
    TypedNames typed("Line, Large");
    config.Add(settings::kChartStyles, typed);
    gCurrentChartStyle.FontSizeIndex = 2;
    config.StoreChartStyle();
    ASSERT_TRUE(config.Ok({}));
  }
  backInTheWindow();
  EXPECT_EQ(listed(), QStringList(before) << "Line, Large");
  EXPECT_EQ(list.text(), "Line, Large");
  EXPECT_EQ(gCurrentChartStyle.Name, "Line, Large");
  EXPECT_EQ(gCurrentChartStyle.FontSizeIndex, 2);

  // The person picks "Default"; a style made and then cancelled is not listed.
  w.SetChartStyle(0);
  {
    settings::GlobalConfigModel config;
    TypedNames typed("Bars");
    config.Add(settings::kChartStyles, typed);
    config.Cancel();
  }
  gCancelled = 0;
  backInTheWindow();
  EXPECT_EQ(listed(), QStringList(before) << "Line, Large");
  EXPECT_EQ(list.selectedIndex(), 0);
  EXPECT_EQ(gCurrentChartStyle, settings::MakeDefaultChartStyle(-1));

  // The picked style removed: gone from the list, "Default" picked and in force.
  w.SetChartStyle(list.count() - 1);
  {
    settings::GlobalConfigModel config;
    config.SelectProfile(settings::kChartStyles, static_cast<int>(gProfiles.ChartStyles.size()) - 1);
    config.Delete(settings::kChartStyles);
    ASSERT_TRUE(config.Ok({}));
  }
  backInTheWindow();
  EXPECT_EQ(listed(), before);
  EXPECT_EQ(list.selectedIndex(), gProfiles.ChartStyles.empty() ? 0 : list.count() - 1);
  EXPECT_EQ(list.selectedIndex() == 0, gCurrentChartStyle == settings::MakeDefaultChartStyle(-1));
  gProfiles = {};
  gDefaultChartStyleID = 0;
}

TEST_F(WindowTest, ThePieLeavesRoomBelowIt) {
  Report({MakeLogFile(3, {MakeMeasurement(0, 4, {{1, 2, 2}})})});
  FrmIReport w;
  w.resize(1200, 800);
  w.show();
  QApplication::processEvents();
  w.PressStat(1, true);
  const charting::PageGraphs& graphs = *charting::GraphsOf(1);
  const QRect area = w.SSActiveTabsChart(1).clientArea();
  EXPECT_EQ(graphs.Trend.Geometry(), area);
  w.PressChartType(2);
  ASSERT_TRUE(graphs.Pie.Visible());
  EXPECT_EQ(graphs.Pie.Geometry(), area.adjusted(0, 0, 0, -500 / 15)) << "500 twips shorter";
  w.PressChartType(1);
  EXPECT_EQ(graphs.Summary.Geometry(), area);
}

TEST_F(WindowTest, AChartShowsTheTablesOfItsOwnSeriesOnly) {
  // T1 has three statistics of three units, E1 only the first.
  Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 3, 2, {1, 6, 601}}})}),
          MakeLogFile(4, {MakeMeasurement(0, 6, {{1, 1, 2}})})});
  FrmIReport w;
  w.SetSortMode(0);
  for (int s = 1; s <= 3; ++s) w.PressStat(s, true);
  ASSERT_EQ(gChartPages[0].Charts.size(), 2u);
  const charting::PageGraphs& graphs = *charting::GraphsOf(1);
  auto shownTables = [](const platform::graph::Graph& g) {
    const auto& tables = g.Snapshot()->tables;
    return std::count_if(tables.begin(), tables.end(), [](const auto& t) { return t.second.show; });
  };
  const QString a = gChartPages[0].Charts[0].Key;
  const QString b = gChartPages[0].Charts[1].Key;
  for (const int type : {0, 1}) {
    w.PressChartType(type);
    const platform::graph::Graph& g = type == 0 ? static_cast<const platform::graph::Graph&>(graphs.Trend)
                                                : graphs.Summary;
    w.SelectChartTab(a);
    EXPECT_EQ(shownTables(g), 6) << "chart type " << type;  // three axes: a table and a caption each
    w.SelectChartTab(b);
    EXPECT_EQ(shownTables(g), 2) << "chart type " << type;
    w.SelectChartTab(a);
    EXPECT_EQ(shownTables(g), 6) << "chart type " << type;
  }
}

// The least chart the panels leave room for before they scroll.
constexpr int kSmallChart = 200;

// Tall windows show both panels whole and give the chart what is left, less
// than half the window where that is all there is; a short one scrolls the
// interface rows first and keeps the measurement buttons and the command row.
TEST_F(WindowTest, TheChartTakesWhatThePanelsLeaveAndTheCommandRowGoesLast) {
  Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 12, 2}})}), MakeLogFile(4, {MakeMeasurement(0, 6, {{1, 12, 2}})})});
  FrmIReport w;
  w.PressStat(1, true);
  auto* timeAlign = w.findChild<QWidget*>(QStringLiteral("BtnTimeAlign"));
  ASSERT_NE(timeAlign, nullptr);
  auto whole = [](const QWidget& widget) {
    return !widget.visibleRegion().isEmpty() && widget.visibleRegion().boundingRect() == widget.rect();
  };
  for (const int height : {1000, 640, 520, 420}) {
    w.resize(1280, height);
    w.show();
    QApplication::processEvents();
    const QRect chart = w.SSActiveTabsChart(1).clientArea();
    EXPECT_EQ(charting::GraphsOf(1)->Trend.Geometry(), chart) << height;
    const bool panelsWhole = whole(w.BtnIf(1)) && whole(w.BtnStat(12));
    if (height >= 640) {
      EXPECT_TRUE(panelsWhole) << height;
      for (int s = 1; s <= 12; ++s) EXPECT_TRUE(whole(w.BtnStat(s))) << height << " " << s;
    } else {
      EXPECT_FALSE(panelsWhole) << height;
    }
    // Panels that scroll keep a small chart, while their first rows leave one.
    if (height == 520) {
      EXPECT_GE(chart.height(), kSmallChart);
    }
    if (height == 640) {
      EXPECT_LT(chart.height(), height / 2);
    }
    // The measurement buttons and the command row always show.
    EXPECT_TRUE(whole(*timeAlign)) << height;
    EXPECT_TRUE(whole(w.BtnMeas(1))) << height;
  }
}

// A group of two statistics and one of seventeen (four rows) in a short
// window: looking from one to the other leaves the row of tabs under the
// pointer; the larger group's buttons keep the height of their text, and
// its panel scrolls to the rows it cannot show.
TEST_F(WindowTest, LookingAtAnotherStatisticsTabLeavesTheTabsWhereTheyAre) {
  Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 2, 2}, {2, 17, 2}})})});
  FrmIReport w;
  w.resize(1280, 480);
  w.show();
  QApplication::processEvents();
  const auto tabsAt = [&w] { return w.SSActiveTabsStats().mapTo(&w, QPoint(0, 0)); };
  const QPoint first = tabsAt();
  w.ShowStatTab(2);
  QApplication::processEvents();
  EXPECT_EQ(tabsAt(), first);
  auto* scroll = qobject_cast<QScrollArea*>(w.SSActiveTabsStats().parentWidget()->parentWidget()->parentWidget());
  ASSERT_NE(scroll, nullptr);
  for (int s = 1; s <= 17; ++s) {
    const platform::controls::RibbonButton& b = w.BtnStat(s);
    EXPECT_GE(b.height(), QFontMetrics(b.font()).height()) << s;
    EXPECT_LE(QFontMetrics(b.font()).horizontalAdvance(b.caption()), b.width() - 8) << s;
    const QRect inPanel(b.mapTo(scroll->widget(), QPoint(0, 0)), b.size());
    EXPECT_TRUE(scroll->widget()->rect().contains(inPanel)) << s;
  }
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(scroll->verticalScrollBar()->maximum(), scroll->widget()->height() - scroll->viewport()->height());
  EXPECT_GE(w.SSActiveTabsChart(1).parentWidget()->height(), kSmallChart);
  w.ShowStatTab(1);
  QApplication::processEvents();
  EXPECT_EQ(tabsAt(), first);
}

// Why the statistics panel does not fit the buttons it shows; empty when it
// does: every row that the chart's room above the small chart could take is
// shown, and the panel keeps no room it does not need.
std::string StatsPanelUnfitted(FrmIReport& w) {
  const auto* scroll = qobject_cast<const QScrollArea*>(w.SSActiveTabsStats().parentWidget()->parentWidget()->parentWidget());
  if (!scroll) return "no scroll area around the statistics";
  const QWidget& inside = *scroll->widget();
  const int view = scroll->viewport()->height();
  const auto& charts = w.SSActiveTabsChart(gSelPage);
  const int spare =
      charts.parentWidget()->height() - charts.contentsMargins().top() - charts.contentsMargins().bottom() - kSmallChart;
  if (spare < 0) return "the chart is smaller than a small chart";
  // Where each row of buttons ends in the panel; the last row ends with the panel.
  std::vector<int> ends;
  for (int s = 1; s <= w.StatButtonCount(); ++s) {
    const platform::controls::RibbonButton& b = w.BtnStat(s);
    if (b.isVisibleTo(&w)) ends.push_back(b.mapTo(&inside, QPoint(0, b.height())).y());
  }
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  if (ends.empty()) return "no statistic shown";
  ends.back() = inside.sizeHint().height();
  for (const int end : ends) {
    if (end <= view) continue;
    if (end - view <= spare) {
      return "a row " + std::to_string(end - view) + " px below the view is hidden while the chart has " +
             std::to_string(spare) + " px to spare";
    }
    return {};
  }
  if (view > ends.back()) return std::to_string(view - ends.back()) + " px of the panel are empty";
  return {};
}

// A page of one row of statistics and a group of four rows beside it, and a
// page of three rows: after each switch of page or of statistics tab the
// statistics panel fits what it now shows.
TEST_F(WindowTest, TheStatisticsPanelFitsEachPageAndTabShown) {
  Report({MakeLogFile(3, {MakeMeasurement(0, 4, {{1, 2, 2}, {2, 17, 2}}),
                          MakeMeasurement(core::kCategoryBERT, 4, {{1, 12, 2}})})});
  for (const QSize size : {QSize(1280, 720), QSize(1600, 1000)}) {
    FrmIReport w;
    w.resize(size);
    w.show();
    QApplication::processEvents();
    const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
    EXPECT_EQ(StatsPanelUnfitted(w), "") << at << ", first shown";
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"four rows", [&] { w.ShowStatTab(2); }},  {"one row again", [&] { w.ShowStatTab(1); }},
        {"page 2", [&] { w.ShowPage(2); }},        {"page 1", [&] { w.ShowPage(1); }},
        {"four rows again", [&] { w.ShowStatTab(2); }}, {"page 2 again", [&] { w.ShowPage(2); }},
    };
    for (const auto& [what, step] : steps) {
      step();
      QApplication::processEvents();
      EXPECT_EQ(StatsPanelUnfitted(w), "") << at << ", " << what;
    }
  }
}

TEST_F(WindowTest, VoicePagesWithOnlyFixedStreamsShowNoTree) {
  Report({MakeLogFile(41, {MakeMeasurement(core::kCategoryVoice, 4, {{1, 2, 1}}, {""}, 1),
                           MakeMeasurement(core::kCategoryVoice, 4, {{2, 2, 1}}, {""}, 1)})});
  FrmIReport w;
  EXPECT_FALSE(w.TopNPanel()->isVisibleTo(&w));
  EXPECT_FALSE(w.SSActiveTabsStreams().isVisibleTo(&w));
  EXPECT_FALSE(w.SSActiveTabsStreams().tab(1)->isEnabled());
}

TEST_F(WindowTest, BenchmarkPagesHideTheChartTypes) {
  core::Measurement bench = MakeMeasurement(core::kCategoryBenchmarking, 4, {{1, 4, 1}});
  bench.ChartKind = 1;
  Report({MakeLogFile(11, {MakeMeasurement(0, 4, {{1, 2, 2}}), bench})});
  FrmIReport w;
  EXPECT_TRUE(w.btnChartType(0).isVisibleTo(&w));
  w.ShowPage(2);
  EXPECT_FALSE(w.btnChartType(0).isVisibleTo(&w));
  EXPECT_TRUE(w.btnChartType(0).isPressed());
}

class StreamWindowTest : public WindowTest {
 protected:
  // n channels whose totals fall with their number, named in reverse.
  void Channels(int n) {
    std::vector<QString> names;
    for (int s = 1; s <= n; ++s) names.push_back(QStringLiteral("DLCI %1").arg(100 - s));
    Named(names);
  }
  // Channels of these names, whose totals fall in the order given.
  void Named(const std::vector<QString>& names) {
    const auto n = static_cast<int>(names.size());
    core::Measurement m = MakeMeasurement(core::kCategoryChannels, 3, {{1, 1, 2}}, {});
    m.Streams.clear();
    m.StreamTotals.clear();
    for (int s = 1; s <= n; ++s) {
      core::StreamEntry e;
      e.Label = names[static_cast<std::size_t>(s - 1)];
      e.Keys[0] = s;
      m.Streams.push_back(e);
      m.StreamTotals.push_back(1000.0 - s);
    }
    m.StreamCount = static_cast<std::int16_t>(n);
    m.ValueSize = 8;
    core::AllocateCube(m);
    Report({MakeLogFile(3, {m})});
  }
  static std::vector<int> Checked(FrmIReport&) {
    std::vector<int> out;
    const auto& streams = gMeasPages[0].StreamGroups[0].Streams;
    for (std::size_t s = 0; s < streams.size(); ++s) {
      if (streams[s].Selected) out.push_back(static_cast<int>(s + 1));
    }
    return out;
  }
  static std::vector<int> Range(int from, int to) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
  }
};

TEST_F(StreamWindowTest, TreeOrders) {
  Channels(5);
  FrmIReport w;
  EXPECT_EQ(w.ShownStreams(), (std::vector<int>{1, 2, 3, 4, 5}));  // by throughput
  w.SetTreeSort(1);
  EXPECT_EQ(w.ShownStreams(), (std::vector<int>{5, 4, 3, 2, 1}));  // DLCI 95 .. DLCI 99
  w.SetTreeSort(0);
  EXPECT_EQ(w.ShownStreams(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(StreamWindowTest, SortByAlphaTakesNumbersInNamesByValue) {
  Named({"132", "DLCI 9", "2", "dlci 10", "17", "1", "DLCI 010a"});
  FrmIReport w;
  EXPECT_EQ(w.SSActiveTabsStreams().caption(), gMeasPages[0].StreamGroups[0].Name);
  w.SetTreeSort(1);
  // 1, 2, 17, 132, DLCI 9, dlci 10, DLCI 010a
  EXPECT_EQ(w.ShownStreams(), (std::vector<int>{6, 3, 5, 1, 2, 4, 7}));
  w.SetTreeSort(0);
  EXPECT_EQ(w.ShownStreams(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(StreamWindowTest, TopNSteps) {
  Channels(25);
  FrmIReport w;
  w.SetTopN(10);
  struct Step {
    int button;
    std::vector<int> checked;
  } const steps[] = {
      {0, Range(1, 10)}, {2, Range(11, 20)}, {2, Range(21, 25)}, {2, Range(1, 10)},
      {2, Range(11, 20)}, {1, Range(1, 10)}, {3, Range(16, 25)},
  };
  for (const Step& s : steps) {
    w.StepTopN(s.button);
    EXPECT_EQ(Checked(w), s.checked) << s.button;
  }
  w.ClearTree();
  EXPECT_TRUE(Checked(w).empty());
  w.StepTopN(1);  // nothing checked: previous checks 1..N
  EXPECT_EQ(Checked(w), Range(1, 10));
}

TEST_F(StreamWindowTest, TopNOfTwentyOverSeven) {
  Channels(7);
  FrmIReport w;
  w.SetTopN(20);
  w.StepTopN(3);
  EXPECT_EQ(Checked(w), Range(1, 7));
}

TEST_F(StreamWindowTest, AChartWithoutDataSaysSo) {
  Channels(3);
  FrmIReport w;
  w.resize(1000, 800);
  const auto* noData = w.findChild<QLabel*>(QStringLiteral("lblNoData1"));
  ASSERT_NE(noData, nullptr);
  EXPECT_EQ(noData->text(), "No data");
  EXPECT_FALSE(noData->isVisibleTo(&w));  // no chart yet
  // A statistic picked with no stream checked: its chart tab, nothing to draw.
  w.PressStat(1, true);
  ASSERT_EQ(w.SSActiveTabsChart(1).count(), 1);
  EXPECT_TRUE(noData->isVisibleTo(&w));
  EXPECT_EQ(noData->geometry(), w.SSActiveTabsChart(1).clientArea());
  // A stream checked: the chart is drawn; unchecked again: no data again.
  w.ClickStream(1);
  EXPECT_TRUE(charting::GraphsOf(1)->Trend.Visible());
  EXPECT_FALSE(noData->isVisibleTo(&w));
  w.PressChartType(1);
  EXPECT_FALSE(noData->isVisibleTo(&w));
  w.ClickStream(1);
  EXPECT_TRUE(noData->isVisibleTo(&w));
  // No chart at all: nothing said.
  w.PressStat(1, false);
  EXPECT_FALSE(noData->isVisibleTo(&w));
}

TEST_F(StreamWindowTest, RenameRules) {
  Channels(3);
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  FrmIReport w;
  w.RenameStream(2, "Head office");
  EXPECT_EQ(gMeasPages[0].StreamGroups[0].Streams[1].DisplayName, "Head office");
  seam.AnswerMessage(platform::ui::kOk);
  w.RenameStream(3, "Head office");  // already used
  seam.AnswerMessage(platform::ui::kOk);
  w.RenameStream(3, "  ");  // empty
  EXPECT_EQ(gMeasPages[0].StreamGroups[0].Streams[2].DisplayName, "DLCI 97");
  EXPECT_EQ(seam.messageTexts().size(), 2);
  w.ClickStream(1);
  w.RenameStream(1, "Checked");  // a checked stream is not renamed
  EXPECT_EQ(gMeasPages[0].StreamGroups[0].Streams[0].DisplayName, "DLCI 99");
}

// Renaming with the mouse, as a person does: a right-button press or a
// click opens the editor over an unchecked stream; leaving the tree or
// pressing Enter ends it. In alphabetical order the stream moves to its place.
TEST_F(StreamWindowTest, RenameByMouseEndsWhenTheTreeLosesTheFocus) {
  Named({"North", "South", "East"});
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  FrmIReport w;
  w.resize(1200, 800);
  w.show();
  QApplication::setActiveWindow(&w);
  w.SetTreeSort(1);
  ASSERT_EQ(w.ShownStreams(), (std::vector<int>{3, 1, 2}));  // East, North, South
  QTreeWidget& list = *w.SSTree1().findChild<QTreeWidget*>();
  const auto at = [&](int stream) {
    const QString text = gMeasPages[0].StreamGroups[0].Streams[static_cast<std::size_t>(stream - 1)].DisplayName;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
      if (list.topLevelItem(row)->text(0) == text) return list.visualItemRect(list.topLevelItem(row)).center();
    }
    ADD_FAILURE() << "no row for stream " << stream;
    return QPoint();
  };
  QLineEdit& editor = *w.SSTree1().findChild<QLineEdit*>();
  const auto name = [](int stream) {
    return gMeasPages[0].StreamGroups[0].Streams[static_cast<std::size_t>(stream - 1)].DisplayName;
  };

  // A right-button press on "South"; the focus then goes to the N list.
  QTest::mouseClick(list.viewport(), Qt::RightButton, Qt::NoModifier, at(2));
  ASSERT_TRUE(w.SSTree1().isEditingLabel());
  QTest::keyClicks(&editor, "Alpha site");
  w.findChild<QWidget*>("Combo1")->setFocus();
  EXPECT_FALSE(w.SSTree1().isEditingLabel());
  EXPECT_EQ(name(2), "Alpha site");
  EXPECT_EQ(w.ShownStreams(), (std::vector<int>{2, 3, 1}));  // Alpha site, East, North

  // A click on an unchecked stream checks it; a checked one is not renamed.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at(1));
  EXPECT_TRUE(gMeasPages[0].StreamGroups[0].Streams[0].Selected);
  EXPECT_FALSE(w.SSTree1().isEditingLabel());
  QTest::mouseClick(list.viewport(), Qt::RightButton, Qt::NoModifier, at(1));
  EXPECT_FALSE(w.SSTree1().isEditingLabel());
  // The next click on it unchecks it, and the click opens the editor.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at(1));
  EXPECT_FALSE(gMeasPages[0].StreamGroups[0].Streams[0].Selected);
  ASSERT_TRUE(w.SSTree1().isEditingLabel());
  QTest::keyClicks(&editor, "Zulu");
  QTest::keyClick(&editor, Qt::Key_Return);
  EXPECT_EQ(name(1), "Zulu");
  EXPECT_EQ(w.ShownStreams(), (std::vector<int>{2, 3, 1}));  // Alpha site, East, Zulu
  EXPECT_EQ(w.SSTree1().selectedNode()->key(), "10001") << "the renamed stream stays selected";
  EXPECT_TRUE(seam.calls().empty());
}

// What a person sees of the picks on the channels page: the flags of every
// group, the pressed statistic buttons and checked streams shown, and the
// series charted.
struct PickState {
  std::vector<bool> stats, streams, pressed, checked;
  int series = 0;
  bool operator==(const PickState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PickState& p) {
  const auto bits = [&](const std::vector<bool>& v) {
    for (bool b : v) out << (b ? '1' : '0');
    out << ' ';
  };
  bits(p.stats);
  bits(p.streams);
  bits(p.pressed);
  bits(p.checked);
  return out << p.series << " series";
}

PickState PicksOf(FrmIReport& w) {
  PickState p;
  const core::MeasPage& page = gMeasPages[0];
  for (const core::StatGroup& g : page.StatGroups) {
    for (const core::StatItem& s : g.Statistics) p.stats.push_back(s.Selected);
  }
  for (const core::StreamGroup& g : page.StreamGroups) {
    for (const core::StreamItem& s : g.Streams) p.streams.push_back(s.Selected);
  }
  for (int s = 1; s <= w.StatButtonCount(); ++s) p.pressed.push_back(w.BtnStat(s).isPressed());
  for (const platform::controls::TreeNode* node : w.SSTree1().shownOrder()) p.checked.push_back(node->image() == "CHECKED");
  for (const core::ChartEntry& chart : gChartPages[0].Charts) p.series += chart.SeriesCount();
  return p;
}

TEST_F(WindowTest, PicksSurviveALookAtAnotherTab) {
  // Two interfaces' channels: two statistics tabs and two streams tabs.
  const struct {
    const char* tab;
    void (FrmIReport::*show)(int);
  } cases[] = {{"statistics tab", &FrmIReport::ShowStatTab}, {"streams tab", &FrmIReport::ShowStreamTab}};
  for (const auto& c : cases) {
    const auto channels = [] {
      return MakeMeasurement(core::kCategoryChannels, 4, {{1, 3, 2}, {2, 3, 2}}, {"DLCI 16", "DLCI 17", "DLCI 18"});
    };
    Report({MakeLogFile(3, {channels()}), MakeLogFile(4, {channels()})});
    FrmIReport w;
    ASSERT_EQ(w.SSActiveTabsStats().count(), 2) << c.tab;
    ASSERT_EQ(w.SSActiveTabsStreams().count(), 2) << c.tab;
    // Picked on tab 1 of each: a statistic and a stream of it.
    w.PressStat(2, true);
    w.ClickStream(1);
    const PickState picked = PicksOf(w);
    ASSERT_GT(picked.series, 0) << c.tab;
    ASSERT_TRUE(picked.pressed[1]) << c.tab;
    ASSERT_TRUE(picked.streams[0]) << c.tab;
    // A look at tab 2 and back.
    (w.*c.show)(2);
    EXPECT_EQ(PicksOf(w).series, picked.series) << c.tab;
    (w.*c.show)(1);
    EXPECT_EQ(PicksOf(w), picked) << c.tab;
  }
}

// The pages' tabs under the chart bar: a click on one shows that page as its
// measurement button does, and the commands act on the chart it shows.
TEST_F(WindowTest, APageTabShowsItsPageAndTheCommandsActOnIt) {
  Report({MakeLogFile(11, {MakeMeasurement(0, 4, {{1, 3, 2}}), MakeMeasurement(core::kCategoryBERT, 4, {{1, 2, 2}})})});
  FrmIReport w;
  std::vector<std::pair<int, int>> added;  // page and chart of each add
  w.SetReportAdder([&](preport::AddKind) { added.emplace_back(gSelPage, gCurChart); });
  w.PressStat(1, true);
  w.ShowPage(2);
  w.PressStat(2, true);
  w.ShowPage(1);
  platform::controls::TabControl& pages = *w.findChild<platform::controls::TabControl*>("SSActiveTabsMeas");
  ASSERT_EQ(pages.count(), 2);

  pages.setSelectedTab(pages.tab(2));
  EXPECT_EQ(gSelPage, 2);
  EXPECT_TRUE(w.BtnMeas(2).isPressed());
  EXPECT_FALSE(w.BtnMeas(1).isPressed());
  EXPECT_EQ(w.SSActiveTabsStats().tab(1)->caption(), gMeasPages[1].StatGroups[0].Name);
  EXPECT_TRUE(w.BtnStat(2).isPressed());
  EXPECT_EQ(charting::ShownGraph(gSelPage), &charting::GraphsOf(2)->Trend);
  w.PressAddChart();
  EXPECT_EQ(added, (std::vector<std::pair<int, int>>{{2, 1}}));

  // Its measurement button still leads back, tab and all.
  w.ShowPage(1);
  EXPECT_EQ(pages.selectedTab()->index(), 1);
  EXPECT_EQ(charting::ShownGraph(gSelPage), &charting::GraphsOf(1)->Trend);
}

TEST_F(WindowTest, APendingAutoReportRunsOnceAfterTheWindowShows) {
  Report({MakeLogFile(3, {MakeMeasurement(0, 4, {{1, 2, 2}})})});
  core::RecordingStatusSink sink;
  core::ScopedStatusSink attached(sink);
  // An empty bar, whatever the tests before this one left there.
  ClearStatusBar1(0);
  const QString starting = QStringLiteral("Starting the AutoReport ...");
  const auto said = [] { return StatusBar1().Visible() ? StatusBar1().Text(core::StatusPanel::Text1) : QString(); };
  int runs = 0;
  {
    gAutoReportMode = -1;
    FrmIReport w;
    // While the run waits for the window, the status bar says that it starts.
    QString saidAtRun;
    w.SetAutoReportRunner(
        [&] {
          ++runs;
          saidAtRun = said();
        },
        0);
    EXPECT_EQ(said(), QString());
    w.show();
    EXPECT_EQ(said(), starting);
    ASSERT_FALSE(sink.painted().empty());
    EXPECT_EQ(sink.painted().back().text(core::StatusPanel::Text1), starting);
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(saidAtRun, starting);
    w.hide();
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
  }
  {
    // Closed while it waits: no run, and the notice goes.
    FrmIReport w;
    w.SetAutoReportRunner([&] { ++runs; }, 0);
    w.show();
    EXPECT_EQ(said(), starting);
    w.close();
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(StatusBar1().Visible());
  }
  gAutoReportMode = 0;
}

}  // namespace

#include <QPlainTextEdit>

#include "ireport/window/frm_if_user_labels.h"

namespace {

TEST_F(WindowTest, InterfaceNamesDialog) {
  std::vector<core::ReportInterface> interfaces(2);
  interfaces[0] = {1, 3, "T1", "a.dat", 2, "EQ", "LN"};
  interfaces[1] = {2, 4, "E1", "b.dat", 1, "Uni", ""};
  {
    ireport::FrmIfUserLabels dialog(interfaces);
    EXPECT_FALSE(dialog.txtPort2(1)->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.txtPort2(0)->isVisibleTo(&dialog));
    dialog.txtIf(1)->setText("Branch");
    dialog.cmdReset_Click();
    EXPECT_EQ(dialog.txtIf(1)->text(), "E1");
    dialog.reject();  // Cancel keeps the names
  }
  EXPECT_EQ(interfaces[1].DisplayName, "E1");
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  ireport::FrmIfUserLabels dialog(interfaces);
  // Refused, each with a message and nothing taken: a name of the other
  // interface, an empty name, an empty port label, two equal port labels.
  const struct {
    int row;
    const char* name;
    const char* port1;
    const char* port2;
  } refused[] = {{1, "T1", "Uni", ""}, {1, " ", "Uni", ""}, {1, "Branch", "", ""}, {0, "T1", "EQ", "EQ"}};
  for (const auto& r : refused) {
    dialog.cmdReset_Click();
    dialog.txtIf(static_cast<std::size_t>(r.row))->setText(r.name);
    dialog.txtPort1(static_cast<std::size_t>(r.row))->setText(r.port1);
    if (r.row == 0) dialog.txtPort2(0)->setText(r.port2);
    seam.AnswerMessage(platform::ui::kOk);
    dialog.cmdOK_Click();
    EXPECT_EQ(interfaces[1].DisplayName, "E1") << r.name;
    EXPECT_EQ(interfaces[0].DirectionLabel2, "LN") << r.name;
  }
  EXPECT_EQ(seam.messageTexts().size(), 4);
  dialog.cmdReset_Click();
  dialog.txtIf(1)->setText("Branch");
  dialog.txtPort1(1)->setText("Out");
  dialog.cmdOK_Click();
  EXPECT_EQ(interfaces[1].DisplayName, "Branch");
  EXPECT_EQ(interfaces[1].DirectionLabel1, "Out");
}

TEST_F(WindowTest, RightClickOnAStatisticShowsItsExplanation) {
  Report({MakeLogFile(3, {MakeMeasurement(0, 4, {{1, 2, 2}})})});
  FrmIReport w;
  w.RightClickStat(2);
  ASSERT_NE(w.GlossaryPopup(), nullptr);
  EXPECT_EQ(w.GlossaryPopup()->windowTitle(), GetUIString(9202));
  EXPECT_EQ(w.GlossaryPopup()->findChild<QPlainTextEdit*>("txtGlossary")->toPlainText(), GetGlossaryString(20002));
  EXPECT_FALSE(gMeasPages[0].StatGroups[0].Statistics[1].Selected);  // no pick

  // One pop-up serves every statistic; a left click picks and shows nothing new.
  QWidget* popup = w.GlossaryPopup();
  gMeasPages[0].StatGroups[0].Statistics[0].GlossaryId = 9206;  // "--- Uses 9205"
  w.RightClickStat(1);
  EXPECT_EQ(w.GlossaryPopup(), popup);
  EXPECT_EQ(popup->findChild<QPlainTextEdit*>("txtGlossary")->toPlainText(),
            *core::GlossaryExplanation(9205));
  w.PressStat(2, true);
  EXPECT_TRUE(gMeasPages[0].StatGroups[0].Statistics[1].Selected);
  EXPECT_EQ(popup->windowTitle(), GetUIString(9201));

  // Escape closes it, from its text or from the pop-up itself; the next
  // right-click opens it again.
  const auto shownNow = [](const QPointer<QWidget>& guarded) {
    const QWidget* widget = guarded.data();
    return widget != nullptr && widget->isVisible();
  };
  for (const bool onText : {true, false}) {
    QWidget* shown = w.GlossaryPopup();
    ASSERT_NE(shown, nullptr);
    const QPointer<QWidget> watched(shown);
    ASSERT_TRUE(shownNow(watched));
    QWidget* target = onText ? shown->findChild<QPlainTextEdit*>("txtGlossary") : shown;
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_FALSE(shownNow(watched)) << onText;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w.RightClickStat(2);
    QWidget* again = w.GlossaryPopup();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->windowTitle(), GetUIString(9202));
  }
}

TEST(GlossaryPopupText, ExplainsFollowsReferencesAndShowsNoMarks) {
  testing_support::App();
  gLCID = 1033;
  BindStringLibraries();
  const struct {
    std::int32_t id;
    QString shown;
  } cases[] = {
      {9206, *core::GlossaryExplanation(9205)},  // a reference
      {10204, ""},                               // unused
      {19205, "Sync Loss"},                      // a name only
      {987654, "987654"},                        // no entry at all
  };
  for (const auto& c : cases) EXPECT_EQ(ireport::GlossaryPopupText(c.id), c.shown) << c.id;
}

TEST(GlossaryPopupPlace, UnderItsButtonFlippedAtTheScreensEdges) {
  const QRect screen(0, 0, 1000, 800);
  const QRect right(1000, 0, 1000, 800);  // a second screen to the right
  const QSize size(300, 200);
  const struct {
    const char* what;
    QRect button;
    QSize size;
    QRect screen;
    QRect place;
  } cases[] = {
      {"room everywhere", {100, 100, 80, 24}, size, screen, {100, 124, 300, 200}},
      {"at the right edge", {900, 100, 80, 24}, size, screen, {680, 124, 300, 200}},
      {"at the bottom", {100, 700, 80, 24}, size, screen, {100, 500, 300, 200}},
      {"in the bottom-right corner", {950, 770, 50, 30}, size, screen, {700, 570, 300, 200}},
      {"on the second screen", {1900, 50, 80, 24}, size, right, {1680, 74, 300, 200}},
      {"on the second screen's left edge", {1000, 50, 80, 24}, size, right, {1000, 74, 300, 200}},
      {"no room above or below", {100, 300, 80, 24}, QSize(300, 700), screen, {100, 100, 300, 700}},
      {"larger than the screen", {100, 100, 80, 24}, QSize(1200, 900), screen, screen},
  };
  for (const auto& c : cases) EXPECT_EQ(ireport::GlossaryPopupPlace(c.button, c.size, c.screen), c.place) << c.what;
}

// The pop-up's frame counts: flipped above a button near the screen's
// bottom, the title bar too stands over the button, never on it; under the
// button, the frame starts at its bottom edge; whole on the screen, frame
// and all.
TEST(GlossaryPopupPlace, TheWindowFrameCountsInThePlace) {
  const QRect screen(0, 0, 1000, 800);
  const QSize inside(300, 200);
  const QMargins frame(1, 20, 1, 1);  // a title bar of 20 px
  const struct {
    const char* what;
    QRect button;
    QRect geometry;  // the pop-up's own, inside its frame
  } cases[] = {
      {"room below", {100, 100, 80, 24}, {101, 144, 300, 200}},
      {"at the bottom: above, frame and all", {100, 700, 80, 24}, {101, 499, 300, 200}},
      {"at the right edge", {900, 100, 80, 24}, {679, 144, 300, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect placed = ireport::GlossaryPopupGeometry(c.button, inside, frame, screen);
    EXPECT_EQ(placed, c.geometry);
    const QRect outer = placed.marginsAdded(frame);
    EXPECT_FALSE(outer.intersects(c.button));
    EXPECT_TRUE(screen.contains(outer));
  }
}

// A right-click on a statistic button opens the pop-up next to that button,
// whole on the screen, with the keyboard: the first Escape closes it. Also
// after looking at another statistic and back at the window, and for a
// button in the screen's bottom-right corner.
TEST_F(WindowTest, TheGlossaryPopUpOpensBesideItsStatisticAndOneEscapeClosesIt) {
  Report({MakeLogFile(3, {MakeMeasurement(0, 4, {{1, 7, 2}})})});
  FrmIReport w;
  w.resize(700, 520);
  w.move(0, 0);
  w.show();
  QApplication::processEvents();
  const QRect screen = w.screen()->availableGeometry();
  const auto globalRect = [](const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); };
  // Opens it from statistic s as the mouse does; why it is not right there, or empty.
  const auto rightClick = [&](int s) -> std::string {
    QTest::mouseClick(&w.BtnStat(s), Qt::RightButton);
    QApplication::processEvents();
    QWidget* popup = w.GlossaryPopup();
    if (!popup || !popup->isVisible()) return "not shown";
    const QRect button = globalRect(w.BtnStat(s));
    const QRect frame = popup->frameGeometry();
    if (!screen.contains(frame)) return "not whole on the screen";
    if (frame.intersects(button)) return "over its button";
    if (frame.top() != button.bottom() + 1 && frame.bottom() + 1 != button.top()) return "not under or over its button";
    if (frame.left() != button.left() && frame.right() != button.right()) return "not in line with its button";
    if (QApplication::activeWindow() != popup) return "not the active window";
    if (QApplication::focusWidget() != popup->findChild<QWidget*>("txtGlossary")) return "without the keyboard";
    return {};
  };
  const auto escape = [&] {
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QWidget* popup = w.GlossaryPopup();
    return popup == nullptr || !popup->isVisible();
  };
  const auto title = [&] {
    const QWidget* popup = w.GlossaryPopup();
    return popup ? popup->windowTitle() : QString();
  };

  EXPECT_EQ(rightClick(2), "");
  EXPECT_EQ(title(), GetUIString(9202));
  // Another statistic: the pop-up moves to it.
  EXPECT_EQ(rightClick(6), "");
  EXPECT_EQ(title(), GetUIString(9206));
  // Back in the window, a click on a statistic picks it; the next
  // right-click brings the pop-up back with the keyboard.
  w.activateWindow();
  QApplication::processEvents();
  QTest::mouseClick(&w.BtnStat(1), Qt::LeftButton);
  EXPECT_TRUE(w.BtnStat(1).isPressed());
  EXPECT_EQ(rightClick(1), "");
  EXPECT_TRUE(escape());
  EXPECT_EQ(rightClick(1), "");
  EXPECT_TRUE(escape());

  // The window's statistic button in the screen's bottom-right corner: the
  // pop-up goes over it and to its left.
  const QRect button = globalRect(w.BtnStat(7));
  w.move(w.pos() + screen.bottomRight() - button.bottomRight());
  QApplication::processEvents();
  ASSERT_EQ(globalRect(w.BtnStat(7)).bottomRight(), screen.bottomRight());
  EXPECT_EQ(rightClick(7), "");
  const QWidget* corner = w.GlossaryPopup();
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->frameGeometry().bottomRight(), QPoint(screen.right(), globalRect(w.BtnStat(7)).top() - 1));
  EXPECT_TRUE(escape());
}

}  // namespace

#include "charting/dialogs/frm_time_align.h"

namespace {

TEST_F(WindowTest, ATimeAlignmentTakenWithOkRedrawsTheChartsAtOnce) {
  Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 2, 2}})}, kT0, kT0 + 3600),
          MakeLogFile(4, {Shifted(MakeMeasurement(0, 6, {{1, 2, 2}}), 1800)}, kT0 + 1800, kT0 + 5400)});
  FrmIReport w;
  w.PressStat(1, true);
  const charting::PageGraphs& graphs = *charting::GraphsOf(1);
  const double before = graphs.Trend.XData(2, 0);  // interface 2, first direction
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  seam.HandleModal([](QDialog& d) {
    auto& dialog = dynamic_cast<charting::FrmTimeAlign&>(d);
    dialog.BtnPrimary(1).setValue(-1);
    dialog.BtnAlign(1).setValue(-1);
    dialog.cmdApply().click();
    dialog.accept();
    return d.result();
  });
  w.PressTimeAlign();
  EXPECT_FALSE(seam.pendingSteps());
  EXPECT_EQ(gReportInterfaces[1].TimeShift, -1800);
  EXPECT_NEAR(graphs.Trend.XData(2, 0), before - 1800 / 86400.0, 1e-9);
}

}  // namespace

#include "charting/areport_state.h"
#include "preport/preport_state.h"
#include "preport/window/frm_preport_manager.h"

namespace {

// What one "add" took: the page, the chart, its type and the pie shown.
struct Added {
  int page, chart, type, pie;
  bool operator==(const Added&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Added& a) {
  return out << "{p" << a.page << " c" << a.chart << " t" << a.type << " pie" << a.pie << "}";
}

class ReportCommandTest : public WindowTest {
 protected:
  ReportCommandTest() {
    core::Measurement bench = MakeMeasurement(core::kCategoryBenchmarking, 4, {{1, 4, 1}});
    bench.ChartKind = 1;
    Report({MakeLogFile(11, {MakeMeasurement(0, 4, {{1, 3, 1}}), bench})});
  }
  ~ReportCommandTest() override { gAutoReportMode = 0; }

  // Records every add instead of exporting the chart.
  void Record(FrmIReport& w) {
    w.SetReportAdder([this](preport::AddKind kind) {
      if (kind == preport::AddKind::Image) {
        added.push_back({gSelPage, 0, -1, 0});
        return;
      }
      const charting::PageGraphs& graphs = *charting::GraphsOf(gSelPage);
      const int type = gChartPages[static_cast<std::size_t>(gSelPage - 1)].ChartType;
      added.push_back({gSelPage, gCurChart, type, type == 2 ? graphs.Pie.PieShown() : 0});
    });
  }
  // "Add to Report" with the dialog answering `what` (and "all measurements").
  void Add(FrmIReport& w, int what, bool all = false) {
    seam.HandleModal([what, all](QDialog& dialog) {
      EXPECT_EQ(dialog.objectName(), "frmPReportAdd");
      gPReportAddWhat = static_cast<std::int16_t>(what);
      gPReportAddAllMeas = all ? -1 : 0;
      gCancelled = 0;
      return 1;
    });
    w.PressAddToReport();
  }

  std::vector<Added> added;
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed{seam};
};

TEST_F(ReportCommandTest, EveryChoiceAddsItsChartsInOrder) {
  FrmIReport w;
  Record(w);
  w.PressStat(1, true);
  w.PressStat(3, true);
  ASSERT_EQ(w.SSActiveTabsChart(1).count(), 2);

  // Summary, pie and trend, chart by chart; the trend, pressed last, stays pressed.
  Add(w, 7);
  const std::vector<Added> spt = {{1, 1, 1, 0}, {1, 1, 2, 1}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 2, 2, 1}, {1, 2, 0, 0}};
  EXPECT_EQ(added, spt);
  EXPECT_TRUE(w.btnChartType(0).isPressed());

  // One chart of both statistics: two pies, each added.
  added.clear();
  w.SetSortMode(0);
  ASSERT_EQ(w.SSActiveTabsChart(1).count(), 1);
  Add(w, 3);
  EXPECT_EQ(added, (std::vector<Added>{{1, 1, 2, 1}, {1, 1, 2, 2}}));
  EXPECT_TRUE(w.btnChartType(2).isPressed());

  // Pie 2 shown, then a chart of one pie is picked: it shows its only pie.
  w.SetSortMode(1);
  ASSERT_EQ(w.SSActiveTabsChart(1).count(), 2);
  charting::PageGraphs& graphs = *charting::GraphsOf(1);
  graphs.Pie.SetPieShown(2);
  w.SelectChartTab(w.SSActiveTabsChart(1).tab(1)->key());
  EXPECT_EQ(graphs.Pie.Subsets(), 1);
  EXPECT_EQ(graphs.Pie.PieShown(), 1);
  w.SetSortMode(0);

  // The visible chart alone; an image; a cancelled dialog adds nothing.
  added.clear();
  Add(w, 0);
  Add(w, 8);
  seam.HandleModal([](QDialog&) {
    gCancelled = -1;
    return 0;
  });
  w.PressAddToReport();
  EXPECT_EQ(added, (std::vector<Added>{{1, 1, 2, 1}, {1, 1, 2, 2}, {1, 0, -1, 0}}));
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

TEST_F(ReportCommandTest, BenchmarkPagesAddTheirChartsOnceAndNoTrends) {
  FrmIReport w;
  Record(w);
  w.ShowPage(2);
  w.PressStat(1, true);
  w.PressStat(2, true);
  const int charts = w.SSActiveTabsChart(2).count();
  ASSERT_GE(charts, 1);
  for (int what : {1, 3, 5}) Add(w, what);
  EXPECT_TRUE(added.empty());
  Add(w, 2);
  ASSERT_EQ(static_cast<int>(added.size()), charts);
  for (int c = 1; c <= charts; ++c) EXPECT_EQ(added[static_cast<std::size_t>(c - 1)].chart, c);
}

TEST_F(ReportCommandTest, AllMeasurementsVisitsEveryPageAndEndsCleanOnTheFirst) {
  FrmIReport w;
  Record(w);
  w.PressStat(1, true);
  w.ShowPage(2);
  w.PressStat(1, true);
  w.ShowPage(1);
  Add(w, 2, true);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0].page, 1);
  EXPECT_EQ(added[1].page, 2);
  // Back on page 1, with page 1's statistics in the tabs and on the buttons.
  EXPECT_EQ(gSelPage, 1);
  EXPECT_TRUE(w.BtnMeas(1).isPressed());
  EXPECT_FALSE(w.BtnMeas(2).isPressed());
  ASSERT_EQ(w.SSActiveTabsStats().count(), static_cast<int>(gMeasPages[0].StatGroups.size()));
  EXPECT_EQ(w.SSActiveTabsStats().tab(1)->caption(), gMeasPages[0].StatGroups[0].Name);
  EXPECT_TRUE(w.BtnStat(1).isPressed());
  EXPECT_TRUE(w.btnChartType(0).isVisibleTo(&w));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ReportCommandTest, ClearingAReportWithContentAsksFirst) {
  FrmIReport w;
  // An empty report clears without a question.
  w.PressClearReport();
  EXPECT_TRUE(seam.calls().empty());
  preport::FrmPReportManager* second = &w.ReportManager();
  EXPECT_EQ(preport::CurrentReportManager(), second);

  // A chart in the report: No keeps it, Yes empties it.
  w.PressStat(1, true);
  w.PressAddChart();
  ASSERT_EQ(gPReportElementCount, 1);
  ASSERT_EQ(second->TileCount(), 1);
  EXPECT_TRUE(second->PVPicture1(1)->isVisibleTo(second));
  seam.AnswerMessage(platform::ui::kNo);
  w.PressClearReport();
  EXPECT_EQ(gPReportElementCount, 1);
  seam.AnswerMessage(platform::ui::kYes);
  w.PressClearReport();
  EXPECT_EQ(gPReportElementCount, 0);
  EXPECT_TRUE(gPReportSections.empty());
  ASSERT_EQ(seam.calls().size(), 2u);
  EXPECT_EQ(seam.calls()[0].message.style & 7, platform::ui::kYesNo);

  // An AutoReport run clears without asking.
  w.PressAddChart();
  gAutoReportMode = -1;
  w.PressClearReport();
  EXPECT_EQ(gPReportElementCount, 0);
  EXPECT_EQ(seam.calls().size(), 2u);
}

TEST_F(ReportCommandTest, AddingSaysSoInTheStatusBar) {
  core::RecordingStatusSink sink;
  core::ScopedStatusSink attached(sink);
  FrmIReport w;
  const auto said = [&] { return StatusBar1().Text(core::StatusPanel::Text1); };

  // "Add this Chart to Report" on a page with no chart adds nothing, and says so.
  w.PressAddChart();
  EXPECT_EQ(gPReportElementCount, 0);
  EXPECT_EQ(said(), "Nothing to add to the printed report: no chart is shown");

  // One chart: its caption, and how many the report holds.
  w.PressStat(1, true);
  w.PressAddChart();
  ASSERT_EQ(gPReportElementCount, 1);
  const QString caption = gPReportSections.at(0).Elements.at(0).Caption;
  EXPECT_EQ(said(), "Added to the printed report: " + caption.simplified() + " (1 in the report)");
  EXPECT_TRUE(StatusBar1().Visible());
  ASSERT_FALSE(sink.painted().empty());
  EXPECT_EQ(sink.painted().back().text(core::StatusPanel::Text1), said());

  // A pie of two statistics adds a chart per pie.
  w.PressStat(3, true);
  w.SetSortMode(0);
  w.PressChartType(2);
  w.PressAddChart();
  ASSERT_EQ(gPReportElementCount, 3);
  EXPECT_EQ(said(), "Added to the printed report: 2 charts (3 in the report)");

  // "Add to Report" says so too; during an AutoReport run the bar shows the run's progress instead.
  Add(w, 0);
  EXPECT_EQ(said(), "Added to the printed report: 2 charts (5 in the report)");
  gAutoReportMode = -1;
  ClearStatusBar1(0);
  w.PressAddChart();
  EXPECT_EQ(gPReportElementCount, 7);
  EXPECT_EQ(said(), "");
}

// Each add command takes the last command's word back before anything
// else: its dialog, its failure's message and a cancel that says nothing of
// its own never stand beside an earlier "Added to the printed report".
TEST_F(ReportCommandTest, AnAddTakesTheLastCommandsWordBackFirst) {
  const auto said = [] { return StatusBar1().Text(core::StatusPanel::Text1); };
  FrmIReport w;
  w.PressStat(1, true);
  // The next chart's picture cannot be written: a folder stands at its name
  // (in place of the picture an earlier report left there).
  const auto pictureBlocked = [] {
    const QString next = preport::ChartPictureFolder().PictureFile(gPReportElementCount + 1);
    QFile::remove(next);
    return QDir().mkdir(next);
  };
  const auto notSaved = [&](const platform::ui::MessageRequest& m) {
    EXPECT_TRUE(m.text.startsWith("The chart could not be saved")) << m.text.toStdString();
    EXPECT_EQ(said(), "");
  };
  const struct {
    const char* name;
    std::function<void()> add;
    const char* saidAfter;  // how the word after it starts
  } cases[] = {
      {"Add to Report, cancelled in its dialog",
       [&] {
         seam.HandleModal([&](QDialog&) {
           EXPECT_EQ(said(), "");
           gCancelled = -1;
           return 0;
         });
         w.PressAddToReport();
       },
       ""},
      {"Add to Report, the picture not saved",
       [&] {
         ASSERT_TRUE(pictureBlocked());
         seam.HandleModal([](QDialog&) {
           gPReportAddWhat = 0;  // the chart shown
           gPReportAddAllMeas = 0;
           gCancelled = 0;
           return 1;
         });
         seam.AnswerMessage(platform::ui::kOk, notSaved);
         w.PressAddToReport();
       },
       "Nothing added to the printed report; left out: "},
      {"Add this Chart to Report, the picture not saved",
       [&] {
         ASSERT_TRUE(pictureBlocked());
         seam.AnswerMessage(platform::ui::kOk, notSaved);
         w.PressAddChart();
       },
       "Nothing added to the printed report; left out: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w.PressAddChart();
    ASSERT_TRUE(said().startsWith("Added to the printed report: ")) << said().toStdString();
    const std::int32_t before = gPReportElementCount;
    c.add();
    EXPECT_EQ(seam.pendingSteps(), 0u);
    EXPECT_EQ(gPReportElementCount, before);
    EXPECT_EQ(said().left(static_cast<int>(std::strlen(c.saidAfter))), c.saidAfter) << said().toStdString();
    QDir().rmdir(preport::ChartPictureFolder().PictureFile(gPReportElementCount + 1));
    gCancelled = 0;
  }
  ClearStatusBar1(0);
}

TEST_F(ReportCommandTest, AnAutoReportRunAddsNothingAfterACancelUntilTheReportIsCleared) {
  FrmIReport w;
  Record(w);
  w.PressStat(1, true);
  // A dialog of the run's road was cancelled: "Add to Report" adds nothing.
  gAutoReportMode = -1;
  gPReportAddWhat = 0;
  gPReportAddAllMeas = 0;
  gCancelled = -1;
  w.PressAddToReport();
  EXPECT_TRUE(added.empty());
  // The run starts with "Clear Report", whose new report manager clears the flag.
  w.PressClearReport();
  EXPECT_EQ(gCancelled, 0);
  w.PressAddToReport();
  EXPECT_EQ(added, (std::vector<Added>{{1, 1, 0, 0}}));
  EXPECT_TRUE(seam.calls().empty()) << "no dialog during a run";
}

TEST_F(ReportCommandTest, ReportManagerButtonShowsTheManager) {
  FrmIReport w;
  EXPECT_FALSE(w.ReportManager().isVisible());
  w.PressReportManager();
  EXPECT_TRUE(w.ReportManager().isVisible());
  w.ReportManager().cmdCancel_Click();
  EXPECT_FALSE(w.ReportManager().isVisible());
}

// Running an AutoReport from the window empties the printed report, so a
// report with content is only given up when the person says Yes.
TEST_F(ReportCommandTest, AnAutoReportRunFromTheWindowAsksBeforeTheCollectedReportGoes) {
  FrmIReport w;
  int runs = 0;
  w.SetAutoReportRunner([&runs] { ++runs; gAutoReportMode = 0; }, 0);
  const auto chooseRun = [](QWidget*) { gAutoReportMode = -1; };
  w.SetAutoReportDialog(chooseRun);
  const auto settle = [] { QCoreApplication::processEvents(); };

  // An empty printed report: the run starts without a question, a moment
  // later, and the status bar says so meanwhile.
  w.PressAReport();
  EXPECT_EQ(StatusBar1().Text(core::StatusPanel::Text1), "Starting the AutoReport ...");
  settle();
  EXPECT_TRUE(seam.calls().empty());
  EXPECT_EQ(runs, 1);

  // A chart collected: No keeps it and starts nothing; Yes starts the run.
  w.PressStat(1, true);
  w.PressAddChart();
  ASSERT_EQ(gPReportElementCount, 1);
  seam.AnswerMessage(platform::ui::kNo);
  w.PressAReport();
  settle();
  EXPECT_EQ(gAutoReportMode, 0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(gPReportElementCount, 1);
  seam.AnswerMessage(platform::ui::kYes);
  w.PressAReport();
  settle();
  EXPECT_EQ(runs, 2);
  ASSERT_EQ(seam.calls().size(), 2u);
  EXPECT_EQ(seam.calls()[0].message.style & 7, platform::ui::kYesNo);
  gAReportFromIReport = 0;
}

TEST_F(ReportCommandTest, AutoReportsButtonWithoutADialogSaysSo) {
  FrmIReport w;
  seam.AnswerMessage(platform::ui::kOk);
  w.PressAReport();
  EXPECT_EQ(gAReportFromIReport, -1);
  ASSERT_EQ(seam.messageTexts().size(), 1);
  gAReportFromIReport = 0;
}

}  // namespace

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTimer>

#include "document/program_printer.h"
#include "support/pdf_info.h"
#include "support/needed_fonts.h"
#include "support/script_samples.h"

namespace {

// The Chart menu's full screen, export and print on the chart shown.
class ChartCommandTest : public WindowTest {
 protected:
  ChartCommandTest() { Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 3, 2}})})}); }
  ~ChartCommandTest() override { doc::ResetProgramPrinter(); }
  static bool Gone(const QPointer<QWidget>& view) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return view.isNull();
  }
};

// Charted together, a page has a chart per interface before any statistic
// is picked: it is empty, not without data, until something is picked.
TEST_F(ChartCommandTest, NothingPickedIsNotNoData) {
  FrmIReport w;
  w.resize(1000, 800);
  w.show();
  const auto* noData = w.findChild<QLabel*>(QStringLiteral("lblNoData1"));
  ASSERT_NE(noData, nullptr);
  w.SetSortMode(0);
  QCoreApplication::processEvents();
  ASSERT_GT(w.SSActiveTabsChart(1).count(), 0);
  EXPECT_FALSE(noData->isVisible());
  w.PressStat(1, true);
  EXPECT_TRUE(charting::GraphsOf(1)->Trend.Visible());
  EXPECT_FALSE(noData->isVisible());
  w.PressStat(1, false);
  EXPECT_FALSE(noData->isVisible());
}

TEST_F(ChartCommandTest, FullScreenEndsByEscapeDoubleClickOrClosingAndGoesWithItsOwner) {
  FrmIReport w;
  QWidget owner;
  EXPECT_EQ(shell::ChartFullScreen(&owner), nullptr);  // no chart yet
  w.PressStat(1, true);
  const struct {
    const char* how;
    std::function<void(QWidget&)> end;
  } ends[] = {
      {"Escape",
       [](QWidget& v) {
         QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&v, &key);
       }},
      {"double click",
       [](QWidget& v) {
         const QPointF at(v.width() / 2.0, v.height() / 2.0);
         QMouseEvent click(QEvent::MouseButtonDblClick, at, v.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
         QApplication::sendEvent(&v, &click);
       }},
      {"closing the window", [](QWidget& v) { v.close(); }},
  };
  for (const auto& e : ends) {
    QWidget* const shown = shell::ChartFullScreen(&owner);
    if (shown == nullptr) {
      ADD_FAILURE() << e.how;
      continue;
    }
    const QPointer<QWidget> view = shown;
    EXPECT_TRUE(shown->isFullScreen()) << e.how;
    EXPECT_EQ(shown->windowTitle(), charting::GraphsOf(1)->Trend.MainTitle()) << e.how;
    e.end(*shown);
    EXPECT_TRUE(Gone(view)) << e.how;
  }
  // Open while the main window closes (File > Exit): the program ends all the same.
  owner.show();
  const QWidget* const open = shell::ChartFullScreen(&owner);
  ASSERT_TRUE(open != nullptr && open->isVisible());
  QTimer::singleShot(0, &owner, [&owner] { owner.close(); });
  QTimer stillRunning;
  stillRunning.setSingleShot(true);
  QObject::connect(&stillRunning, &QTimer::timeout, [] { QApplication::exit(1); });
  stillRunning.start(5000);
  EXPECT_EQ(QApplication::exec(), 0);
}

TEST_F(ChartCommandTest, ExportWritesTheFormatOfTheNameItIsGiven) {
  FrmIReport w;
  w.PressStat(1, true);
  TempDir dir;
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  for (const char* name : {"chart.svg", "chart.png"}) {
    const QString path = QString::fromStdString((dir / name).string());
    seam.ChooseFilesAnswer(QStringList{path});
    shell::ChartExport(nullptr);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray head = file.read(64);
    EXPECT_EQ(head.contains("<svg") || head.contains("<?xml"), QByteArray(name).endsWith(".svg")) << name;
    EXPECT_EQ(head.startsWith("\x89PNG"), QByteArray(name).endsWith(".png")) << name;
  }
  // The dialog is told which extension a bare name takes.
  EXPECT_EQ(seam.calls().back().file.defaultExtension, "png");
  EXPECT_TRUE(seam.calls().back().file.filter.contains("(*.svg)"));
}

// Chart Export and Print say in the status bar what was written where; a
// file that could not be written has its message, and nothing of an
// earlier command's file stands beside it (a print, then an export that fails).
TEST_F(ChartCommandTest, ExportAndPrintSayInTheStatusBarWhatWasWrittenWhere) {
  const auto said = [] { return StatusBar1().Text(core::StatusPanel::Text1); };
  ClearStatusBar1(0);
  FrmIReport w;
  w.PressStat(1, true);
  TempDir dir;
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  const QString png = QString::fromStdString((dir / "chart.png").string());
  seam.ChooseFilesAnswer(QStringList{png});
  shell::ChartExport(nullptr);
  ASSERT_TRUE(QFile::exists(png));
  EXPECT_EQ(said(), "Chart exported: " + png);
  EXPECT_TRUE(StatusBar1().Visible());

  // A name under a file, which no folder holds.
  testing_support::WriteFile(dir / "plain", "");
  const QString nowhere = QString::fromStdString((dir / "plain" / "chart.svg").string());
  const auto failedExport = [&] {
    seam.ChooseFilesAnswer(QStringList{nowhere});
    seam.AnswerMessage(platform::ui::kOk, [&](const platform::ui::MessageRequest&) {
      EXPECT_EQ(said(), "");
      EXPECT_FALSE(StatusBar1().Visible());
    });
    shell::ChartExport(nullptr);
    EXPECT_EQ(seam.messageTexts().last(), "The chart could not be written to " + nowhere + ".");
    EXPECT_EQ(said(), "");
  };
  failedExport();

  // Printed where Printer Setup chose: here a file.
  const QString printed = QString::fromStdString((dir / "printed.pdf").string());
  {
    QPrinter setup;
    setup.setOutputFileName(printed);
    doc::SetProgramPrinter(setup);
  }
  shell::ChartPrint(false, nullptr);
  ASSERT_TRUE(QFile::exists(printed));
  EXPECT_EQ(said(), "Chart printed to " + printed);
  // Then an export that fails: no "Chart printed to ..." beside its message.
  failedExport();
  EXPECT_EQ(seam.pendingSteps(), 0u);
  ClearStatusBar1(0);
}

// "Chart printed to ..." speaks of one print: a print cancelled in its
// dialog, or one that fails, does not leave an earlier print's word in the
// bar, neither while its dialog or failure message is up nor after.
TEST_F(ChartCommandTest, AnEarlierPrintsWordGoesWhenAPrintIsCancelledOrFails) {
  const auto said = [] { return StatusBar1().Text(core::StatusPanel::Text1); };
  ClearStatusBar1(0);
  FrmIReport w;
  w.PressStat(1, true);
  TempDir dir;
  const auto setUp = [](const QString& file) {
    QPrinter setup;
    setup.setOutputFileName(file);
    doc::SetProgramPrinter(setup);
  };
  const QString printed = QString::fromStdString((dir / "printed.pdf").string());
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  core::RecordingStatusSink sink;
  core::ScopedStatusSink attached(sink);
  const auto printAgain = [&](const std::function<void()>& print) {
    setUp(printed);
    shell::ChartPrint(false, nullptr);
    ASSERT_EQ(said(), "Chart printed to " + printed);
    sink.clear();
    print();
    for (const core::StatusBarState& state : sink.painted()) {
      EXPECT_FALSE(state.text(core::StatusPanel::Text1).contains("printed")) << state.text(core::StatusPanel::Text1).toStdString();
    }
    EXPECT_EQ(said(), "");
  };
  {
    SCOPED_TRACE("cancelled in the print dialog");
    printAgain([&] {
      seam.HandleModal([&](QDialog&) {
        EXPECT_EQ(said(), "");
        return static_cast<int>(QDialog::Rejected);
      });
      shell::ChartPrint(true, nullptr);
    });
  }
  {
    SCOPED_TRACE("failed: the file chosen in Printer Setup is a folder now");
    printAgain([&] {
      const QString folder = QString::fromStdString((dir / "taken.pdf").string());
      ASSERT_TRUE(QDir().mkdir(folder));
      setUp(folder);
      seam.AnswerMessage(platform::ui::kOk);
      shell::ChartPrint(false, nullptr);
      EXPECT_TRUE(seam.messageTexts().last().startsWith("The chart could not be printed to " + folder));
    });
  }
  EXPECT_EQ(seam.pendingSteps(), 0u);
  ClearStatusBar1(0);
}

TEST_F(ChartCommandTest, PrintsStartFromThePrinterSetupChose) {
  FrmIReport w;
  w.PressStat(1, true);
  TempDir dir;
  const QString chosen = QString::fromStdString((dir / "chosen.pdf").string());
  // What Printer Setup left: a printer writing to a file, in portrait.
  {
    QPrinter setup;
    setup.setOutputFileName(chosen);
    setup.setPageOrientation(QPageLayout::Portrait);
    doc::SetProgramPrinter(setup);
  }
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  // With options: the dialog starts from it; cancelled, nothing is printed.
  seam.HandleModal([&](QDialog& dialog) {
    const QPrinter& printer = *dynamic_cast<QPrintDialog&>(dialog).printer();
    EXPECT_EQ(printer.outputFileName(), chosen);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    return 0;
  });
  shell::ChartPrint(true, nullptr);
  EXPECT_FALSE(QFile::exists(chosen));
  // Without options: printed there at once.
  shell::ChartPrint(false, nullptr);
  QFile printed(chosen);
  ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
  EXPECT_TRUE(printed.read(5).startsWith("%PDF"));
  EXPECT_EQ(seam.pendingSteps(), 0u);
  // As the report's PDF: the chart's title, the program as its creator, the
  // fonts named as the subsets they are.
  ASSERT_NE(charting::ShownGraph(gSelPage), nullptr);
  EXPECT_TRUE(testing_support::PdfDescribedAsOurs(chosen, charting::ShownGraph(gSelPage)->MainTitle(), "Lumivar 4.6.4"));
}

// A chart printed into a PDF file copies back the texts it shows as they are
// shown: ideographs whose glyphs are radicals' too, the fullwidth solidus,
// "fi" and "ffi" in words; and a title in each script (shaped
// scripts read back with letters lost, letters drawn as boxes as the first
// of them drawn), white space aside.
TEST_F(ChartCommandTest, AChartPrintedIntoAFileCopiesBackItsText) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk}));
  FrmIReport w;
  w.PressStat(1, true);
  platform::graph::Graph* g = charting::ShownGraph(gSelPage);
  ASSERT_NE(g, nullptr);
  std::vector<std::pair<QString, QString>> texts = {
      {QString::fromUtf8("用 大 十 一 音 見 二 日 ／ Logfile"), QString::fromUtf8("office traffic 入出力／見出し")}};
  // A chart shows a long text cut short: the samples' titles alone.
  for (const testing_support::CopyBackSample& c : testing_support::kCopyBackSamples) {
    texts.emplace_back(QString::fromUtf8(c.title), QString());
  }
  const auto letters = [](QString text) { return text.remove(QRegularExpression("\\s")); };
  TempDir dir;
  const QString printed = QString::fromStdString((dir / "chart.pdf").string());
  for (const auto& [title, subtitle] : texts) {
    SCOPED_TRACE(title.toStdString());
    g->SetMainTitle(title);
    g->SetSubTitle(subtitle);
    g->Action(platform::graph::kActionApply);
    {
      QPrinter setup;
      setup.setOutputFileName(printed);
      doc::SetProgramPrinter(setup);
    }
    shell::ChartPrint(false, nullptr);
    const QString text = testing_support::PdfPageText(printed, 1);
    EXPECT_TRUE(letters(text).contains(letters(title))) << text.toStdString();
    EXPECT_TRUE(letters(text).contains(letters(subtitle))) << text.toStdString();
    if (&title == &texts.front().first) {  // Latin and Japanese, blanks and all
      EXPECT_TRUE(text.contains(title)) << text.toStdString();
      EXPECT_TRUE(text.contains(subtitle)) << text.toStdString();
    }
    for (QChar c : text) {
      const unsigned u = c.unicode();
      EXPECT_FALSE((u >= 0x2E80 && u <= 0x2FDF) || (u >= 0xFB00 && u <= 0xFB06) || u == 0x2215) << std::hex << u;
    }
  }
}

// On a machine without a printer, a print before any Printer Setup goes to a
// PDF file that the person names, starting from the file and paper Printer
// Setup proposes: Cancel prints nothing and is no error, a file that cannot be
// written says why and what to do, and every print without a setup asks
// again. After Printer Setup, prints go where it chose, unasked.
TEST_F(ChartCommandTest, WithoutAPrinterAPrintBeforeAnySetupAsksForItsFile) {
  doc::ScopedNoSystemPrinter noPrinter;
  const auto said = [] { return StatusBar1().Text(core::StatusPanel::Text1); };
  ClearStatusBar1(0);
  FrmIReport w;
  w.PressStat(1, true);
  TempDir dir;
  const auto file = [&](const char* name) { return QString::fromStdString((dir / name).string()); };
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);

  seam.ChooseFilesAnswer(std::nullopt);
  shell::ChartPrint(false, nullptr);
  ASSERT_EQ(seam.calls().size(), 1u);
  const platform::ui::FileRequest asked = seam.calls().back().file;
  EXPECT_EQ(asked.mode, platform::ui::FileRequest::Mode::Save);
  EXPECT_EQ(asked.caption, "Print to File (PDF)");
  EXPECT_EQ(asked.directory, doc::ProposedPrintFile());
  EXPECT_EQ(asked.defaultExtension, "pdf");
  EXPECT_TRUE(seam.messageTexts().isEmpty());
  EXPECT_EQ(said(), "");

  // Files that cannot be written: why, and what to do; nothing said in the bar.
  ASSERT_TRUE(QDir(QString::fromStdString(dir.path().string())).mkdir("taken.pdf"));
  const struct {
    QString path;
    const char* why;
  } unwritable[] = {{file("gone/chart.pdf"), "its folder does not exist"}, {file("taken.pdf"), "it is a folder"}};
  for (const auto& u : unwritable) {
    seam.ChooseFilesAnswer(QStringList{u.path});
    seam.AnswerMessage(platform::ui::kOk);
    shell::ChartPrint(false, nullptr);
    EXPECT_EQ(seam.messageTexts().last(), "The chart could not be printed to " + u.path + ": " + u.why +
                                              ". Choose another file or a printer in File > Printer Setup.");
  }
  EXPECT_EQ(said(), "");

  // Named again: printed there. With options, the dialog accepted without a
  // file named asks for it the same way.
  for (const bool withOptions : {false, true}) {
    const QString printed = file(withOptions ? "with options.pdf" : "chart.pdf");
    if (withOptions) seam.HandleModal([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
    seam.ChooseFilesAnswer(QStringList{printed});
    shell::ChartPrint(withOptions, nullptr);
    QFile pdf(printed);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << printed.toStdString();
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF")) << printed.toStdString();
    // On the paper Printer Setup would offer (the locale's: Letter), across.
    EXPECT_TRUE(testing_support::ToolOutput("pdfinfo", {printed}).contains("792 x 612 pts (letter)"))
        << printed.toStdString();
    EXPECT_EQ(said(), "Chart printed to " + printed);
  }

  // Printer Setup chose a file: printed there without a question.
  const QString chosen = file("chosen.pdf");
  {
    QPrinter setup;
    setup.setOutputFileName(chosen);
    doc::SetProgramPrinter(setup);
  }
  const std::size_t calls = seam.calls().size();
  shell::ChartPrint(false, nullptr);
  EXPECT_TRUE(QFile::exists(chosen));
  EXPECT_EQ(seam.calls().size(), calls);
  EXPECT_EQ(seam.pendingSteps(), 0u);
  ClearStatusBar1(0);
}

}  // namespace
