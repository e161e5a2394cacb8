// The chart slot editor offscreen: a stored slot shown with its picks and
// values, a slot never stored or out of range shown with the defaults of a
// new slot, picks on several statistics tabs kept while tabs change and
// stored in catalogue order, Defaults, the chart-style rules, the stream
// settings by measurement type, OK storing the slot and Cancel or run mode
// leaving it as it was.
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "autoreport/areport_definitions.h"
#include "autoreport/areport_state.h"
#include "autoreport/window/frm_areport_chart_add.h"
#include "charting/areport_state.h"
#include "core/report_road.h"
#include "core/text_lookup.h"
#include "platform/ui_seam_scripted.h"
#include "settings/profiles.h"
#include "support/qt_app.h"

namespace {

using autoreport::FrmAReportChartAdd;
using platform::controls::RibbonButton;
using settings::AReportChart;

constexpr double kStyleA = 40000.25;
constexpr double kStyleB = 40001.5;
constexpr std::size_t kVitalsChapter = 0;
constexpr std::size_t kChannelsChapter = 1;
constexpr std::int32_t kStoredSlot = 2;

std::vector<std::int32_t> IdsOf(const AReportChart& chart) {
  std::vector<std::int32_t> ids;
  for (const settings::AReportStat& s : chart.StatIds) ids.push_back(s.StatId);
  return ids;
}

std::vector<std::size_t> PressedButtons(FrmAReportChartAdd& dialog) {
  std::vector<std::size_t> pressed;
  for (std::size_t p = 1; p <= autoreport::kStatButtons; ++p) {
    if (dialog.BtnStat(p).isPressed() && !dialog.BtnStat(p).isHidden()) pressed.push_back(p);
  }
  return pressed;
}

bool TabColoured(FrmAReportChartAdd& dialog, int tab) {
  return dialog.SSActiveTabsStats().tab(tab)->usesOwnBackColor();
}

void ShowTab(FrmAReportChartAdd& dialog, int tab) {
  auto& tabs = dialog.SSActiveTabsStats();
  tabs.setSelectedTab(tabs.tab(tab));
}

// A stored slot of a Vitals chapter: statistics on tabs 1 and 4 (Bit Rate,
// T1 Tessaray AIS) and one id the catalogue does not offer.
AReportChart StoredSlot() {
  AReportChart c;
  c.Name = "Line errors";
  c.Description = "Alarms of the T1 line";
  c.Defined = -1;
  c.Include = 0;
  c.ChartsToAdd = 3;
  c.MainTitle = "Main";
  c.SubTitle = "Sub";
  c.ExtraTitle = "kept";
  c.ChartStyleID = kStyleB;
  c.PlotStyle = 4;
  c.StatCount = 3;
  c.StatIds = {{10052, 0}, {24100, 0}, {9203, 0}};
  c.StreamSelect = 1;
  c.TopNCount = 25;
  c.TopNSignificance = 80;
  c.Sort = 1;
  c.Reserved[7] = 0x5a;
  return c;
}

class ChartDialogTest : public ::testing::Test {
 protected:
  ChartDialogTest() {
    testing_support::App();
    gLCID = 1033;
    BindStringLibraries();
    settings::ChartStyle a = settings::MakeDefaultChartStyle(0);
    a.ID = kStyleA;
    a.Name = "Bold";
    settings::ChartStyle b = settings::MakeDefaultChartStyle(0);
    b.ID = kStyleB;
    b.Name = "Print";
    gProfiles.ChartStyles = {a, b};
    settings::AReportDefinition definition;
    definition.ChapterCount = 2;
    definition.Chapters.resize(2);
    definition.Chapters[kVitalsChapter].MeasType = 0;
    definition.Chapters[kChannelsChapter].MeasType = 3;
    definition.Chapters[kVitalsChapter].Charts[kStoredSlot] = StoredSlot();
    gProfiles.AReports = {definition};
    Edit(kVitalsChapter, kStoredSlot);
    gAReportEditMode = -1;
    gCancelled = 0;
  }
  ~ChartDialogTest() override {
    gProfiles.AReports.clear();
    gProfiles.ChartStyles.clear();
    gAReportIndex = 0;
    gAReportChapter = 0;
    gAReportChart = 0;
    gAReportEditMode = 0;
    gCancelled = 0;
  }

  static void Edit(std::size_t chapter, std::int32_t slot) {
    gAReportIndex = 0;
    gAReportChapter = static_cast<std::int32_t>(chapter);
    gAReportChart = slot;
  }
  static AReportChart& Slot(std::size_t chapter, std::int32_t slot) {
    return gProfiles.AReports[0].Chapters[chapter].Charts.at(static_cast<std::size_t>(slot));
  }
};

TEST_F(ChartDialogTest, LoadShowsTheStoredSlot) {
  FrmAReportChartAdd dialog;
  EXPECT_EQ(dialog.windowTitle(), "Lumivar");
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(dialog.findChild<QLabel*>("lblTitle")->text(), "Add Chart to Chapter");
  EXPECT_EQ(dialog.findChild<QLabel*>("lblPlotStyle")->text(), "Plotting Style");
  EXPECT_EQ(dialog.cmdDefaults().text(), "Defaults");

  EXPECT_EQ(dialog.txtChartName()->text(), "Line errors");
  EXPECT_EQ(dialog.txtChartDescription()->text(), "Alarms of the T1 line");
  EXPECT_EQ(dialog.txtMainTitle()->text(), "Main");
  EXPECT_EQ(dialog.txtSubTitle()->text(), "Sub");
  EXPECT_FALSE(dialog.chkChartInclude().value());
  EXPECT_EQ(dialog.comboChartStyle().text(), "Print");
  EXPECT_EQ(dialog.comboPlotStyle().text(), "Spline");
  EXPECT_EQ(dialog.ComboChartSort().text(), "Chart Stats Separately");
  EXPECT_EQ(dialog.ComboAddWhatCharts().text(), "Summaries and Trends");
  EXPECT_EQ(dialog.ComboStreamSelectMode().text(), "Top N");
  EXPECT_EQ(dialog.comboTopNCount().text(), "N = 25");
  EXPECT_EQ(dialog.comboTopNSignificance().text(), "N = 80");
  EXPECT_EQ(dialog.workingCopy(), StoredSlot()) << "loading writes nothing";

  // Vitals: 30 tabs; the two holding picks are coloured; tab 1 is shown.
  auto& tabs = dialog.SSActiveTabsStats();
  ASSERT_EQ(tabs.count(), 30);
  EXPECT_EQ(tabs.tab(14)->caption(), "OC3/STM-1e/UTP (Tessaray STS3C)");
  for (int t = 1; t <= tabs.count(); ++t) EXPECT_EQ(TabColoured(dialog, t), t == 1 || t == 4) << t;
  EXPECT_EQ(tabs.selectedTab()->index(), 1);
  EXPECT_EQ(dialog.statistics().TotalCount(), 2);
  EXPECT_EQ(PressedButtons(dialog), std::vector<std::size_t>{3});
  EXPECT_EQ(dialog.BtnStat(3).caption(), "Bit Rate");
  EXPECT_EQ(dialog.BtnStat(3).toolTipText(), "Bit Rate");
  EXPECT_EQ(dialog.BtnStat(3).backColor(), QColor(2, 98, 158));
  EXPECT_EQ(dialog.BtnStat(3).textColor(), QColor(Qt::white));
  EXPECT_EQ(dialog.BtnStat(1).backColor(), dialog.BtnStat(1).palette().color(QPalette::Button))
      << "a released button keeps the system colours";
  EXPECT_TRUE(dialog.BtnStat(5).isHidden()) << "empty position";
  for (std::size_t p = 12; p <= 20; ++p) EXPECT_TRUE(dialog.BtnStat(p).isHidden()) << p;
  ShowTab(dialog, 4);
  EXPECT_EQ(PressedButtons(dialog), std::vector<std::size_t>{3});
  EXPECT_EQ(dialog.BtnStat(3).caption(), "AIS");
}

// Never stored, or stored with a value out of its range: the defaults of a
// new slot, and OK makes it a valid defined slot.
TEST_F(ChartDialogTest, SlotsNotDefinedOpenWithTheDefaults) {
  struct Case {
    const char* what;
    std::int32_t slot;
    std::function<void(AReportChart&)> stored;
  };
  const Case cases[] = {
      {"never stored, first slot", 0, [](AReportChart&) {}},
      {"never stored, last slot", 19, [](AReportChart&) {}},
      {"Top-N count 0", 5, [](AReportChart& c) { c = StoredSlot(); c.TopNCount = 0; }},
      {"plot style 12", 6, [](AReportChart& c) { c = StoredSlot(); c.PlotStyle = 12; }},
      {"sort 2", 7, [](AReportChart& c) { c = StoredSlot(); c.Sort = 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AReportChart& slot = Slot(kVitalsChapter, c.slot);
    c.stored(slot);
    Edit(kVitalsChapter, c.slot);
    FrmAReportChartAdd dialog;
    const QString name = QStringLiteral("Chart %1").arg(c.slot);
    EXPECT_EQ(dialog.txtChartName()->text(), name);
    EXPECT_EQ(dialog.txtChartDescription()->text(), "");
    EXPECT_EQ(dialog.txtMainTitle()->text(), "");
    EXPECT_TRUE(dialog.chkChartInclude().value());
    EXPECT_EQ(dialog.comboChartStyle().text(), "Default");
    EXPECT_EQ(dialog.comboPlotStyle().text(), "Default");
    EXPECT_EQ(dialog.ComboAddWhatCharts().text(), "Trends");
    EXPECT_EQ(dialog.ComboChartSort().text(), "Chart Stats Together");
    EXPECT_EQ(dialog.ComboStreamSelectMode().text(), "All");
    EXPECT_EQ(dialog.ComboTopNPrimaryStat().text(), "Top N by Throughput");
    EXPECT_EQ(dialog.comboTopNCount().text(), "N = 10");
    EXPECT_EQ(dialog.statistics().TotalCount(), 0);
    EXPECT_TRUE(PressedButtons(dialog).empty());
    for (int t = 1; t <= dialog.SSActiveTabsStats().count(); ++t) EXPECT_FALSE(TabColoured(dialog, t)) << t;

    dialog.cmdOK().click();
    EXPECT_TRUE(autoreport::SlotDefined(slot));
    EXPECT_EQ(slot.Name, name);
    EXPECT_EQ(slot.Include, -1);
    EXPECT_EQ(slot.ChartStyleID, 0);
    EXPECT_EQ(slot.PlotStyle, -1);
    EXPECT_EQ(slot.Sort, 0);
    EXPECT_EQ(slot.StreamSelect, 0);
    EXPECT_EQ(slot.TopNCount, 10);
    EXPECT_EQ(slot.TopNSignificance, 90);
    EXPECT_EQ(slot.StatCount, 0);
  }
}

// Viewing another tab keeps the picks of the tab left; OK stores the picks
// of every tab in catalogue order, whatever the order of pressing.
TEST_F(ChartDialogTest, PicksOnSeveralTabsSurviveTabChangesAndAreStoredInCatalogueOrder) {
  Edit(kVitalsChapter, 9);
  FrmAReportChartAdd dialog;
  ShowTab(dialog, 4);  // T1 (Tessaray): 10050 to 10061
  dialog.BtnStat(5).setValue(RibbonButton::kPressed);
  dialog.BtnStat(1).setValue(RibbonButton::kPressed);
  dialog.BtnStat(2).setValue(RibbonButton::kPressed);
  dialog.BtnStat(2).setValue(RibbonButton::kReleased);
  EXPECT_TRUE(TabColoured(dialog, 4));
  ShowTab(dialog, 1);
  EXPECT_TRUE(PressedButtons(dialog).empty());
  dialog.BtnStat(3).setValue(RibbonButton::kPressed);  // Bit Rate
  ShowTab(dialog, 23);                                 // viewed only
  ShowTab(dialog, 4);
  EXPECT_EQ(PressedButtons(dialog), (std::vector<std::size_t>{1, 5}));
  EXPECT_TRUE(TabColoured(dialog, 1));
  EXPECT_FALSE(TabColoured(dialog, 23));
  EXPECT_EQ(dialog.statistics().TotalCount(), 3);

  dialog.cmdOK().click();
  const AReportChart& slot = Slot(kVitalsChapter, 9);
  EXPECT_EQ(slot.Defined, -1);
  EXPECT_EQ(slot.StatCount, 3);
  EXPECT_EQ(IdsOf(slot), (std::vector<std::int32_t>{9203, 10050, 10054}));
  for (const settings::AReportStat& s : slot.StatIds) EXPECT_EQ(s.Unused, 0);
}

// Releasing every pick stores count 0 and leaves the old ids in the array.
TEST_F(ChartDialogTest, OkWithoutPicksStoresCountZero) {
  FrmAReportChartAdd dialog;
  dialog.BtnStat(3).setValue(RibbonButton::kReleased);
  ShowTab(dialog, 4);
  dialog.BtnStat(3).setValue(RibbonButton::kReleased);
  EXPECT_FALSE(TabColoured(dialog, 4));
  dialog.cmdOK().click();
  const AReportChart& slot = Slot(kVitalsChapter, kStoredSlot);
  EXPECT_EQ(slot.StatCount, 0);
  EXPECT_EQ(IdsOf(slot), IdsOf(StoredSlot()));
}

// Defaults resets every setting but leaves the pressed statistics, which OK
// stores (the id the catalogue does not offer is gone).
TEST_F(ChartDialogTest, DefaultsKeepThePressedStatistics) {
  FrmAReportChartAdd dialog;
  dialog.txtMainTitle()->setText("Edited");
  dialog.cmdDefaults().click();
  EXPECT_EQ(dialog.txtChartName()->text(), "Chart 2");
  EXPECT_EQ(dialog.txtMainTitle()->text(), "");
  EXPECT_TRUE(dialog.chkChartInclude().value());
  EXPECT_EQ(dialog.comboChartStyle().selectedIndex(), 0);
  EXPECT_EQ(dialog.comboPlotStyle().selectedIndex(), 0);
  EXPECT_EQ(dialog.ComboAddWhatCharts().selectedIndex(), 0);
  EXPECT_EQ(dialog.comboTopNCount().selectedIndex(), 9);
  EXPECT_EQ(dialog.comboTopNSignificance().selectedIndex(), 89);
  EXPECT_EQ(dialog.workingCopy().StatCount, 0);
  EXPECT_EQ(PressedButtons(dialog), std::vector<std::size_t>{3});

  dialog.cmdOK().click();
  const AReportChart& slot = Slot(kVitalsChapter, kStoredSlot);
  EXPECT_EQ(slot.Name, "Chart 2");
  EXPECT_EQ(slot.MainTitle, "");
  EXPECT_EQ(slot.Include, -1);
  EXPECT_EQ(slot.ChartStyleID, 0);
  EXPECT_EQ(slot.ChartsToAdd, 0);
  EXPECT_EQ(slot.StreamSelect, 0);
  EXPECT_EQ(slot.TopNCount, 10);
  EXPECT_EQ(slot.Sort, 0);
  EXPECT_EQ(slot.StatCount, 2);
  EXPECT_EQ(IdsOf(slot), (std::vector<std::int32_t>{9203, 10052}));
  EXPECT_EQ(slot.ExtraTitle, "kept");
}

// OK in edit mode, through the UI seam as the AutoReport dialog opens it:
// every control's value reaches the slot; the fields no control edits are
// carried through; gCancelled stays 0.
TEST_F(ChartDialogTest, OkStoresTheEditedSlot) {
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam scoped(seam);
  seam.HandleModal([](QDialog& d) {
    auto& dialog = dynamic_cast<FrmAReportChartAdd&>(d);
    dialog.txtChartName()->setText("Errors");
    dialog.txtChartDescription()->setText("Both lines");
    dialog.txtMainTitle()->setText("T1 alarms");
    dialog.txtSubTitle()->setText("per hour");
    dialog.chkChartInclude().setValue(true);
    dialog.ComboAddWhatCharts().setSelectedIndex(6);
    dialog.ComboChartSort().setSelectedIndex(0);
    dialog.ComboStreamSelectMode().setSelectedIndex(0);
    dialog.comboTopNCount().setSelectedIndex(99);
    dialog.comboTopNSignificance().setSelectedIndex(0);
    dialog.comboPlotStyle().setSelectedIndex(12);
    dialog.BtnStat(1).setValue(RibbonButton::kPressed);
    dialog.cmdOK().click();
    return dialog.result();
  });
  FrmAReportChartAdd dialog;
  EXPECT_EQ(platform::ui::Current().RunModal(dialog), QDialog::Accepted);

  AReportChart expected = StoredSlot();
  expected.Name = "Errors";
  expected.Description = "Both lines";
  expected.MainTitle = "T1 alarms";
  expected.SubTitle = "per hour";
  expected.Include = -1;
  expected.ChartsToAdd = 6;
  expected.Sort = 0;
  expected.StreamSelect = 0;
  expected.TopNCount = 100;
  expected.TopNSignificance = 1;
  expected.PlotStyle = 11;
  expected.StatCount = 3;
  expected.StatIds = {{9200, 0}, {9203, 0}, {10052, 0}};
  EXPECT_EQ(Slot(kVitalsChapter, kStoredSlot), expected);
  EXPECT_EQ(gCancelled, 0);
}

// Cancel, and OK or Cancel in run mode, leave the slot as it was; run mode
// also disables the settings but not the statistics.
TEST_F(ChartDialogTest, CancelAndRunModeStoreNothing) {
  struct Case {
    std::int16_t mode;
    bool ok;
    std::int16_t cancelled;
  };
  const Case cases[] = {{-1, false, -1}, {0, true, 0}, {0, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.ok ? " OK" : " Cancel"));
    gAReportEditMode = c.mode;
    gCancelled = 0;
    const auto before = gProfiles.AReports;
    FrmAReportChartAdd dialog;
    const bool run = c.mode == 0;
    EXPECT_EQ(dialog.txtChartName()->isEnabled(), !run);
    EXPECT_EQ(dialog.chkChartInclude().isEnabled(), !run);
    EXPECT_EQ(dialog.comboTopNCount().isEnabled(), !run);
    EXPECT_TRUE(dialog.SSActiveTabsStats().isEnabled());
    EXPECT_TRUE(dialog.BtnStat(1).isEnabled());
    EXPECT_TRUE(dialog.cmdDefaults().isEnabled());
    dialog.BtnStat(1).setValue(RibbonButton::kPressed);
    dialog.txtChartName()->setText("Changed");
    dialog.cmdDefaults().click();
    (c.ok ? dialog.cmdOK() : dialog.cmdCancel()).click();
    EXPECT_EQ(dialog.result(), c.ok ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(gProfiles.AReports, before);
    EXPECT_EQ(gCancelled, c.cancelled);
  }
}

TEST_F(ChartDialogTest, ChartStyleChoices) {
  // A named style resets the plot style to the style's own; "Default" does not.
  {
    FrmAReportChartAdd dialog;
    dialog.comboChartStyle().setSelectedIndex(1);
    EXPECT_EQ(dialog.workingCopy().ChartStyleID, kStyleA);
    EXPECT_EQ(dialog.comboPlotStyle().selectedIndex(), 0);
    EXPECT_EQ(dialog.workingCopy().PlotStyle, -1);
    dialog.comboPlotStyle().setSelectedIndex(3);
    dialog.comboChartStyle().setSelectedIndex(0);
    EXPECT_EQ(dialog.workingCopy().ChartStyleID, 0);
    EXPECT_EQ(dialog.workingCopy().PlotStyle, 2);
  }
  // An ID that names no style shows "Default" and is kept through OK.
  Slot(kVitalsChapter, kStoredSlot).ChartStyleID = 12345.0;
  {
    FrmAReportChartAdd dialog;
    EXPECT_EQ(dialog.comboChartStyle().selectedIndex(), 0);
    dialog.cmdOK().click();
    EXPECT_EQ(Slot(kVitalsChapter, kStoredSlot).ChartStyleID, 12345.0);
  }
  // Without chart styles the list is hidden, its label is not.
  gProfiles.ChartStyles.clear();
  FrmAReportChartAdd dialog;
  EXPECT_FALSE(dialog.comboChartStyle().isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.findChild<QLabel*>("lblChartStyleProfile")->isVisibleTo(&dialog));
}

// The stream settings show for the types with streams only; the Top-N count
// shows with "Top N"; the significance never shows. Hidden settings keep
// their values.
TEST_F(ChartDialogTest, StreamSettingsFollowTheMeasurementType) {
  for (std::int16_t type = 0; type < autoreport::kMeasTypeCount; ++type) {
    SCOPED_TRACE(type);
    gProfiles.AReports[0].Chapters[kVitalsChapter].MeasType = type;
    FrmAReportChartAdd dialog;
    const bool streams = type == 1 || type == 2 || type == 3 || type == 5 || type == 7 || type == 9 || type == 10 ||
                         type == 12;
    for (const char* name : {"lblStreamSelectMode", "lblTopNPrimaryStat"}) {
      EXPECT_EQ(dialog.findChild<QLabel*>(name)->isVisibleTo(&dialog), streams) << name;
    }
    EXPECT_EQ(dialog.ComboStreamSelectMode().isVisibleTo(&dialog), streams);
    EXPECT_EQ(dialog.ComboTopNPrimaryStat().isVisibleTo(&dialog), streams);
    EXPECT_EQ(dialog.comboTopNCount().isVisibleTo(&dialog), streams) << "the stored slot chose Top N";
    EXPECT_FALSE(dialog.comboTopNSignificance().isVisibleTo(&dialog));
    EXPECT_EQ(static_cast<std::size_t>(dialog.SSActiveTabsStats().count()), autoreport::CatalogueTabCount(type));
    if (streams) {
      dialog.ComboStreamSelectMode().setSelectedIndex(0);
      EXPECT_FALSE(dialog.comboTopNCount().isVisibleTo(&dialog));
      dialog.ComboStreamSelectMode().setSelectedIndex(1);
      EXPECT_TRUE(dialog.comboTopNCount().isVisibleTo(&dialog));
    }
    dialog.cmdOK().click();
    EXPECT_EQ(Slot(kVitalsChapter, kStoredSlot).StreamSelect, 1);
    EXPECT_EQ(Slot(kVitalsChapter, kStoredSlot).TopNCount, 25);
  }
}

// Indexes that name no slot: the defaults are shown and OK stores nothing.
TEST_F(ChartDialogTest, IndexesThatNameNoSlot) {
  const std::tuple<std::int16_t, std::int32_t, std::int32_t> cases[] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 20}, {0, 0, -1}};
  const auto before = gProfiles.AReports;
  for (const auto& [index, chapter, slot] : cases) {
    gAReportIndex = index;
    gAReportChapter = chapter;
    gAReportChart = slot;
    FrmAReportChartAdd dialog;
    EXPECT_EQ(dialog.txtChartName()->text(), QStringLiteral("Chart %1").arg(slot));
    dialog.cmdOK().click();
    EXPECT_EQ(gProfiles.AReports, before);
  }
}

}  // namespace
