// The add-to-report dialog offscreen: the options a page of each chart kind
// offers, what OK passes on, and Cancel, after which a fresh showing starts
// again from the visible chart.
#include <QLabel>

#include <gtest/gtest.h>

#include <set>

#include "core/report_model.h"
#include "core/report_road.h"
#include "core/text_lookup.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preport_state.h"
#include "preport/window/frm_preport_add.h"
#include "support/qt_app.h"

namespace {

using preport::FrmPReportAdd;

class AddDialogTest : public ::testing::Test {
 protected:
  AddDialogTest() {
    testing_support::App();
    gLCID = 1033;
    BindStringLibraries();
    gReport = {};
    gMeasPages.resize(3);
    gMeasPages[0].ChartKind = 0;
    gMeasPages[1].ChartKind = 1;  // benchmark
    gMeasPages[2].ChartKind = 2;
    gSelPage = 1;
    gPReportAddWhat = 5;  // leftovers of an earlier showing
    gPReportAddAllMeas = -1;
    gCancelled = 0;
  }
  ~AddDialogTest() override {
    gReport = {};
    gSelPage = 1;
    gPReportAddWhat = 0;
    gPReportAddAllMeas = 0;
    gCancelled = 0;
  }

  static std::set<std::size_t> VisibleOptions(FrmPReportAdd& dialog) {
    std::set<std::size_t> shown;
    for (std::size_t i = 0; i < 9; ++i) {
      if (dialog.SSOption1(i).isVisibleTo(&dialog)) shown.insert(i);
    }
    return shown;
  }

  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam scoped{seam};
};

TEST_F(AddDialogTest, LoadStartsFromTheVisibleChartWithTheTextsOfTheTable) {
  FrmPReportAdd dialog;
  EXPECT_EQ(dialog.windowTitle(), "Lumivar");
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(dialog.SSOption1(0).text(), "Visible Chart");
  EXPECT_EQ(dialog.SSOption1(4).text(), "Summaries and Trends");
  EXPECT_EQ(dialog.SSOption1(7).text(), "Summaries, Pies and Trends");
  EXPECT_EQ(dialog.SSOption1(8).text(), "Insert Image from File");
  EXPECT_EQ(dialog.SSCheck1().text(), "Add charts from all measurements");
  EXPECT_EQ(dialog.lblInfo()->text(), "Select charts and images to add to the current report.");
  EXPECT_TRUE(dialog.SSOption1(0).isChecked());
  EXPECT_FALSE(dialog.SSCheck1().value());
  EXPECT_EQ(gPReportAddWhat, 0);
  EXPECT_EQ(gPReportAddAllMeas, 0);
}

// Kind 0 offers everything; a benchmark page only the visible chart, the
// summaries and an image, and not all pages; another kind, or no page,
// leaves the dialog as designed.
TEST_F(AddDialogTest, OptionsOfferedFollowTheCurrentPagesChartKind) {
  const std::set<std::size_t> all{0, 1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    std::int32_t page;
    std::set<std::size_t> options;
    bool allPages;
  };
  const Case cases[] = {
      {1, all, true},
      {2, {0, 2, 8}, false},
      {3, all, true},
      {0, all, true},
      {4, all, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    gSelPage = c.page;
    FrmPReportAdd dialog;
    EXPECT_EQ(VisibleOptions(dialog), c.options);
    EXPECT_EQ(dialog.SSCheck1().isVisibleTo(&dialog), c.allPages);
    dialog.show();  // every option offered gets its room in the frame
    for (std::size_t i : c.options) EXPECT_GE(dialog.SSOption1(i).height(), dialog.SSOption1(i).sizeHint().height()) << i;
  }
}

// Through the seam, as the Add-to-Report command shows it.
TEST_F(AddDialogTest, OkPassesTheChosenOptionAndTheAllPagesBox) {
  struct Case {
    std::int32_t page;
    int option;  // -1: left as loaded
    bool allPages;
    std::int16_t what;
    std::int16_t allMeas;
  };
  const Case cases[] = {
      {1, -1, false, 0, 0},
      {1, 7, true, 7, -1},
      {1, 8, true, 8, -1},
      {1, 3, false, 3, 0},
      {2, 2, false, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    gSelPage = c.page;
    gCancelled = -1;
    FrmPReportAdd dialog;
    seam.HandleModal([&c](QDialog& d) {
      auto& add = static_cast<FrmPReportAdd&>(d);
      if (c.option >= 0) add.SSOption1(static_cast<std::size_t>(c.option)).click();
      if (c.allPages) add.SSCheck1().click();
      add.cmdOK().click();
      return d.result();
    });
    EXPECT_EQ(platform::ui::Current().RunModal(dialog), QDialog::Accepted);
    EXPECT_EQ(gPReportAddWhat, c.what);
    EXPECT_EQ(gPReportAddAllMeas, c.allMeas);
    EXPECT_EQ(gCancelled, 0);
  }
}

TEST_F(AddDialogTest, CancelLeavesBothResultsZeroAndTheNextShowingStartsAfresh) {
  {
    FrmPReportAdd dialog;
    dialog.SSOption1(5).click();
    dialog.SSCheck1().click();
    dialog.cmdCancel().click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(gCancelled, -1);
    EXPECT_EQ(gPReportAddWhat, 0);
    EXPECT_EQ(gPReportAddAllMeas, 0);
  }
  FrmPReportAdd again;
  EXPECT_TRUE(again.SSOption1(0).isChecked());
  EXPECT_FALSE(again.SSCheck1().value());
  again.cmdOK().click();
  EXPECT_EQ(gPReportAddWhat, 0);
  EXPECT_EQ(gPReportAddAllMeas, 0);
  EXPECT_EQ(gCancelled, 0);
}

}  // namespace
