// The chapter type dialog offscreen: the 13 type names, OK writing the
// chosen type into the chapter the AutoReport dialog has just appended (and
// into no other), no way out but OK, and indexes that name no chapter.
#include <QLabel>

#include <gtest/gtest.h>

#include "autoreport/areport_state.h"
#include "autoreport/window/frm_areport_chapter_add.h"
#include "charting/areport_state.h"
#include "core/report_road.h"
#include "core/text_lookup.h"
#include "settings/profiles.h"
#include "support/qt_app.h"

namespace {

using autoreport::FrmAReportChapterAdd;

// 99 is no type the dialog offers, so a chapter still holding it was not written.
constexpr std::int16_t kUnset = 99;

class ChapterDialogTest : public ::testing::Test {
 protected:
  // The application object is created before any dialog is built. gAReportIndex 1 picks the second
  // definition, since the first is an empty default, and gAReportChapter 1 picks its appended
  // chapter. gCancelled starts at -1 so the test can see the dialog leave it alone.
  ChapterDialogTest() {
    testing_support::App();
    gLCID = 1033;
    BindStringLibraries();
    // A definition whose second chapter was just appended.
    settings::AReportDefinition definition;
    definition.Name = "Weekly";
    definition.ChapterCount = 2;
    definition.Chapters.resize(2);
    definition.Chapters[0].MeasType = 3;
    definition.Chapters[1].MeasType = kUnset;
    gProfiles.AReports = {settings::AReportDefinition{}, definition};
    gAReportIndex = 1;
    gAReportChapter = 1;
    gCancelled = -1;
  }
  // The globals are reset so later tests do not find this definition or its indexes.
  ~ChapterDialogTest() override {
    gProfiles.AReports.clear();
    gAReportIndex = 0;
    gAReportChapter = 0;
    gCancelled = 0;
  }

  static std::int16_t TypeOf(std::size_t chapter) { return gProfiles.AReports[1].Chapters[chapter].MeasType; }
};

TEST_F(ChapterDialogTest, OffersTheThirteenTypesWithVitalsChosen) {
  FrmAReportChapterAdd dialog;
  EXPECT_EQ(dialog.windowTitle(), "Lumivar");
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(dialog.lblTitle()->text(), "Add Chapter");
  EXPECT_EQ(dialog.lblChapterAdd()->text(), "Select Measurement Type");
  EXPECT_EQ(dialog.cmdOK().text(), "OK");
  ASSERT_EQ(dialog.comboMeasType().count(), 13);
  EXPECT_EQ(dialog.comboMeasType().itemText(0), "Vitals");
  EXPECT_EQ(dialog.comboMeasType().itemText(8), "Cell Loss / Delay");
  EXPECT_EQ(dialog.comboMeasType().itemText(12), "Multiport Vitals");
  EXPECT_EQ(dialog.comboMeasType().selectedIndex(), 0);
}

TEST_F(ChapterDialogTest, OkGivesTheNewChapterTheChosenType) {
  // -1 presses OK without touching the combo, so the expected type is the default index 0, which
  // is why max(chosen, 0) is used.
  for (const int chosen : {-1, 0, 7, 12}) {  // -1: OK at once
    gProfiles.AReports[1].Chapters[1].MeasType = kUnset;
    FrmAReportChapterAdd dialog;
    if (chosen >= 0) dialog.comboMeasType().setSelectedIndex(chosen);
    dialog.cmdOK().click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(TypeOf(1), std::max(chosen, 0)) << chosen;
    EXPECT_EQ(TypeOf(0), 3) << "another chapter changed";
    EXPECT_EQ(gCancelled, -1) << "the dialog does not touch gCancelled";
  }
}

TEST_F(ChapterDialogTest, OnlyOkCloses) {
  FrmAReportChapterAdd dialog;
  dialog.show();
  // reject() stands in for Escape. The dialog stays open and the chapter keeps 99.
  dialog.reject();  // Escape
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(TypeOf(1), kUnset);
  dialog.comboMeasType().setSelectedIndex(4);
  dialog.cmdOK().click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(TypeOf(1), 4);
}

TEST_F(ChapterDialogTest, IndexesThatNameNoChapterChangeNothing) {
  // Pairs of (definition index, chapter index). -1 and 2 fall outside the two definitions, and -1
  // and 2 fall outside the two chapters. OK still accepts, but the profiles must compare equal to
  // the copy taken before.
  const std::pair<std::int16_t, std::int32_t> cases[] = {{-1, 0}, {2, 0}, {1, -1}, {1, 2}};
  const std::vector<settings::AReportDefinition> before = gProfiles.AReports;
  for (const auto& [index, chapter] : cases) {
    gAReportIndex = index;
    gAReportChapter = chapter;
    FrmAReportChapterAdd dialog;
    dialog.comboMeasType().setSelectedIndex(5);
    dialog.cmdOK().click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(gProfiles.AReports, before) << index << " " << chapter;
  }
}

}  // namespace
