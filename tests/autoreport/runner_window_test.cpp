// An AutoReport played for real on the interactive report window offscreen:
// the charts land in one section per chapter, the report manager shows and
// the preview opens; the window ends on its first page with the run over. A
// chart without any value is left out, named and counted.
#include <QDialog>
#include <QStatusBar>

#include <gtest/gtest.h>

#include "autoreport/window/window_driver.h"
#include "charting/areport_state.h"
#include "core/status_bar.h"
#include "core/text_lookup.h"
#include "ireport/window/frm_ireport.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preport_state.h"
#include "preport/preview.h"
#include "preport/window/frm_preport_manager.h"
#include "settings/settings_globals.h"
#include "slot_fixture.h"
#include "support/left_out_printer.h"
#include "support/qt_app.h"
#include "../charting/chart_fixture.h"

namespace {

using namespace testing_support;

using autoreport_fixture::Slot;

class RunnerWindowTest : public ChartFixture {
 protected:
  RunnerWindowTest() {
    App();
    gPlotBy = 1;
  }
  ~RunnerWindowTest() override {
    gPlotBy = 0;
    gRunAReport = {};
    gAutoReportMode = 0;
  }
  // The AutoReport "Daily" of one chapter "Line" whose first slot is `slot`,
  // to be run.
  static void RunDailyLineChapter(const settings::AReportChart& slot) {
    gRunAReport = {};
    gRunAReport.Name = "Daily";
    gRunAReport.Layout = settings::MakeDefaultLayout(-1);
    settings::AReportChapter chapter;
    chapter.Name = "Line";
    chapter.MeasType = 0;
    chapter.Include = -1;
    chapter.Charts[0] = slot;
    gRunAReport.Chapters.push_back(chapter);
    gRunAReport.ChapterCount = 1;
    gAutoReportMode = -1;
  }
};

TEST_F(RunnerWindowTest, ChaptersBecomeSectionsAndThePreviewOpens) {
  Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 3, 2}}),
                          MakeMeasurement(core::kCategoryChannels, 6, {{1, 2, 2}}, {"DLCI 16", "DLCI 17"})})});
  ireport::FrmIReport window;
  gRunAReport = {};
  gRunAReport.Name = "Daily";
  gRunAReport.Layout = settings::MakeDefaultLayout(-1);
  gRunAReport.Layout.Title = "Daily Title";
  for (const auto& [type, name, slot] :
       {std::tuple{std::int16_t{0}, "Line", Slot({9201, 9202}, 0, 0, 10, 1)},
        std::tuple{std::int16_t{core::kCategoryChannels}, "Channels", Slot({9201}, 1, 0, 10, 0)}}) {
    settings::AReportChapter chapter;
    chapter.Name = name;
    chapter.MeasType = type;
    chapter.Include = -1;
    chapter.Charts[0] = slot;
    gRunAReport.Chapters.push_back(chapter);
  }
  gRunAReport.ChapterCount = 2;
  gAutoReportMode = -1;
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  int previews = 0;
  seam.HandleModal([&](QDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), "frmPReportPreview");
    ++previews;
    return 0;
  });
  // Nothing left out: nothing said, the status bar closes empty.
  EXPECT_TRUE(autoreport::RunAReportOn(window).empty());
  EXPECT_FALSE(StatusBar1().Visible());
  EXPECT_EQ(StatusBar1().Text(core::StatusPanel::Text1), "");
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(gAutoReportMode, 0);
  // Both statistics in one summary; one trend of the channel statistic over both streams.
  ASSERT_EQ(gPReportSections.size(), 2u);
  EXPECT_EQ(gPReportSections[0].Title, "Line");
  EXPECT_EQ(gPReportSections[0].KeyKind, preport::SectionKeyKind::Chapter);
  EXPECT_EQ(gPReportSections[0].ElementCount(), 1);
  EXPECT_EQ(gPReportSections[1].Title, "Channels");
  EXPECT_EQ(gPReportSections[1].ElementCount(), 1);
  EXPECT_EQ(gPReportLayout.Title, "Daily Title");
  EXPECT_EQ(gPReportLayoutSet, -1);
  EXPECT_TRUE(window.ReportManager().isVisible());
  EXPECT_EQ(window.ReportManager().TileCount(), 2);
  EXPECT_EQ(gSelPage, 1);
  EXPECT_TRUE(window.BtnMeas(1).isPressed());
  for (const core::MeasPage& page : gMeasPages) {
    EXPECT_EQ(page.SelectedStatCount, 0) << page.Name.toStdString();
  }
  window.ReportManager().hide();
}

// A statistic the logfile never gave a value (every cell -9999) charts as
// "No data": the run leaves its chart out, names it to its caller and
// counts it in the status bar as it closes; the others are added.
TEST_F(RunnerWindowTest, AChartWithoutAnyValueIsLeftOutAndCounted) {
  const auto value = [](int, int s, int, int, int n) { return s == 2 ? -9999.0 : 10.0 * n; };
  Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 3, 2}}, {}, 0, 60, value)})});
  ireport::FrmIReport window;
  RunDailyLineChapter(Slot({9201, 9202, 9203}, 1, 0, 10, 0));  // separately, trends
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  core::StatusBarState atPreview;
  QString inPreview;
  seam.HandleModal([&](QDialog& dialog) {
    atPreview = StatusBar1().state();
    // The preview covers the main window: its own bar says it.
    inPreview = dynamic_cast<preport::FrmPReportPreview&>(dialog).statusBar()->currentMessage();
    return 0;
  });
  const std::vector<preport::LeftOutChart> leftOut = autoreport::RunAReportOn(window);
  // Named by its chapter and the caption it would have had: during a run, the slot's name and the statistic.
  const QString caption = "Slot : " + gMeasPages[0].StatGroups[0].Statistics[1].Name;
  EXPECT_EQ(leftOut, (std::vector<preport::LeftOutChart>{{"Line", caption, preport::LeftOutReason::NoData}}));
  ASSERT_EQ(gPReportSections.size(), 1u);
  EXPECT_EQ(gPReportSections[0].ElementCount(), 2);
  for (const preport::PReportElement& e : gPReportSections[0].Elements) EXPECT_NE(e.Caption, caption);
  const QString said = "The AutoReport \"Daily\" left 1 chart out of the printed report (no data)";
  EXPECT_TRUE(atPreview.visible);
  EXPECT_EQ(atPreview.text(core::StatusPanel::Text1), said);
  EXPECT_EQ(inPreview, said);
  // The window back on its first page, the person's sort and N put back: still said.
  EXPECT_TRUE(StatusBar1().Visible());
  EXPECT_EQ(StatusBar1().Text(core::StatusPanel::Text1), said);
  // Clear Report: the report it spoke of goes, and the word with it.
  gAutoReportMode = 0;
  seam.AnswerMessage(platform::ui::kYes);
  window.PressClearReport();
  EXPECT_EQ(StatusBar1().Text(core::StatusPanel::Text1), "");
  EXPECT_EQ(seam.pendingSteps(), 0u);
  window.ReportManager().hide();
}

// A run whose every chart is left out (the logfile never gave a value)
// makes no report: it says so, opens neither the manager nor the preview
// (whose contents page and blank page would print or save as a report),
// and ends on the window's first page with the status bar empty.
TEST_F(RunnerWindowTest, ARunWhoseChartsAreAllLeftOutMakesNoReport) {
  gLCID = 1033;
  BindStringLibraries();
  const auto none = [](int, int, int, int, int) { return -9999.0; };
  Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 3, 2}}, {}, 0, 60, none)})});
  ireport::FrmIReport window;
  RunDailyLineChapter(Slot({9201, 9202}, 1, 0, 10, 0));  // separately, trends
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  // Only the message is answered: a preview would be an unscripted call.
  seam.AnswerMessage(platform::ui::kOk);
  const std::vector<preport::LeftOutChart> leftOut = autoreport::RunAReportOn(window);
  ASSERT_FALSE(leftOut.empty());
  EXPECT_EQ(gPReportElementCount, 0);
  ASSERT_EQ(seam.messageTexts().size(), 1);
  EXPECT_TRUE(seam.messageTexts().front().startsWith(
      "The AutoReport \"Daily\" made no report: none of its charts could be drawn from these logfiles ("))
      << seam.messageTexts().front().toStdString();
  EXPECT_EQ(seam.pendingSteps(), 0u);
  for (const auto& call : seam.calls()) EXPECT_NE(call.kind, platform::ui::ScriptedSeam::CallKind::Modal);
  EXPECT_FALSE(window.ReportManager().isVisible());
  EXPECT_FALSE(StatusBar1().Visible());
  EXPECT_EQ(StatusBar1().Text(core::StatusPanel::Text1), "");
  EXPECT_EQ(gAutoReportMode, 0);
  EXPECT_EQ(gSelPage, 1);
  EXPECT_TRUE(window.BtnMeas(1).isPressed());
}

TEST_F(RunnerWindowTest, TheWindowKeepsThePersonsSortAndN) {
  Report({MakeLogFile(3, {MakeMeasurement(core::kCategoryChannels, 6, {{1, 2, 2}}, {"DLCI 16", "DLCI 17"})})});
  ireport::FrmIReport window;
  // The person charts together, five streams at a time.
  window.SetSortMode(0);
  window.SetTopN(5);
  gRunAReport = {};
  gRunAReport.Name = "Streams";
  gRunAReport.Layout = settings::MakeDefaultLayout(-1);
  settings::AReportChapter chapter;
  chapter.Name = "Channels";
  chapter.MeasType = core::kCategoryChannels;
  chapter.Include = -1;
  chapter.Charts[0] = Slot({9201}, 1, 0, 10, 0);  // separately: twenty streams a window
  gRunAReport.Chapters.push_back(chapter);
  gRunAReport.ChapterCount = 1;
  gAutoReportMode = -1;
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  seam.HandleModal([](QDialog&) { return 0; });
  autoreport::RunAReportOn(window);
  ASSERT_EQ(gPReportSections.size(), 1u);
  EXPECT_EQ(window.SortMode(), 0);
  EXPECT_EQ(gChartSortMode, 0);
  EXPECT_EQ(window.TopN(), 5);
  window.ReportManager().hide();
}

}  // namespace
