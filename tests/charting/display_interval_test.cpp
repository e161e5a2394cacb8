// The display-interval dialog: it opens on the setting ("As Logged", time
// disabled at 00:00:00), Custom alone enables the time, and neither OK nor
// Cancel changes the setting.
#include <QTimeEdit>
#include <gtest/gtest.h>

#include "charting/dialogs/frm_display_interval.h"
#include "core/report_road.h"
#include "support/open_logfile.h"
#include "support/qt_app.h"

namespace {

// Walks the dialog's option group through Custom and back, checking that choice() follows the
// selection and that the time field is enabled only on option 5. Clicking OK with option 3 picked
// still leaves gDisplayInterval at option 0 with no interval and gCancelled at 0. A second dialog
// opens again on option 0, and its Cancel sets gCancelled to -1 without touching the setting.
TEST(DisplayIntervalTest, OptionsEnableTheTimeAndClosingChangesNothing) {
  testing_support::App();
  testing_support::BindEnglishTexts();
  gDisplayInterval = {};
  gCancelled = 0;
  charting::FrmDisplayInterval dialog;
  EXPECT_EQ(dialog.windowTitle(), "Display Interval");
  EXPECT_EQ(dialog.optInterval().selectedIndex(), 0);
  EXPECT_FALSE(dialog.timeCustom()->isEnabled());
  EXPECT_EQ(dialog.timeCustom()->time(), QTime(0, 0, 0));
  const struct {
    int option;
    bool timeEnabled;
  } steps[] = {{5, true}, {2, false}, {5, true}, {0, false}};
  for (const auto& s : steps) {
    dialog.optInterval().setSelectedIndex(s.option);
    EXPECT_EQ(dialog.choice().Option(), s.option);
    EXPECT_EQ(dialog.timeCustom()->isEnabled(), s.timeEnabled) << s.option;
  }
  dialog.optInterval().setSelectedIndex(3);
  dialog.cmdOK()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(gDisplayInterval.Option, 0);
  EXPECT_EQ(gDisplayInterval.IntervalSeconds, 0);
  EXPECT_EQ(gCancelled, 0);

  charting::FrmDisplayInterval again;
  EXPECT_EQ(again.optInterval().selectedIndex(), 0);
  again.cmdCancel()->click();
  EXPECT_EQ(gCancelled, -1);
  EXPECT_EQ(gDisplayInterval.Option, 0);
}

}  // namespace
