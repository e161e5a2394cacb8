// The time-alignment dialog over its model: the rows shown for one and for
// several interfaces, the graph's bars and lines, the selected interface's
// labels and fine tuning, OK committing and Cancel leaving everything.
#include <QDateEdit>
#include <QLabel>
#include <QTest>
#include <QTimeEdit>

#include <cmath>

#include "chart_fixture.h"
#include "charting/dialogs/frm_time_align.h"
#include "support/qt_app.h"

namespace {

using namespace testing_support;

class TimeAlignDialogTest : public ChartFixture {
 protected:
  TimeAlignDialogTest() { App(); }
  void Files(int n) {
    std::vector<core::LogFileEntry> files;
    for (int i = 0; i < n; ++i) {
      files.push_back(MakeLogFile(static_cast<std::int16_t>(3 + i), {MakeMeasurement(0, 3, {{1, 1, 2}})},
                                  kT0 + i * 7200, kT0 + i * 7200 + 3600));
      files.back().TimeShift = i * 3600;
    }
    Report(files);
  }
};

TEST_F(TimeAlignDialogTest, OneInterfaceShowsNoRowsToChoose) {
  Files(1);
  charting::FrmTimeAlign dialog;
  EXPECT_FALSE(dialog.BtnIf(0).isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.BtnIf(1).isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.BtnIf(2).isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.BtnAlign(1).isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.cmdApply().isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.BtnIf(1).isPressed());
  EXPECT_TRUE(dialog.BtnPrimary(1).isPressed());
  EXPECT_EQ(dialog.lblZoomFile()->text(), "link3.dat");
  EXPECT_EQ(dialog.lblTimezone()->text(), "GMT 0");
}

TEST_F(TimeAlignDialogTest, RowsBarsLinesAndOk) {
  Files(3);
  charting::FrmTimeAlign dialog;
  EXPECT_TRUE(dialog.BtnIf(0).isPressed());  // no primary kept: "All"
  EXPECT_EQ(dialog.lblZoomFile()->text(), "All");
  EXPECT_FALSE(dialog.dateFineTune()->isVisibleTo(&dialog));
  const auto& graph = dialog.graph();
  EXPECT_EQ(graph.Subsets(), 3);
  EXPECT_EQ(graph.YData(0, 0), 8);
  EXPECT_EQ(graph.YData(2, 1), 6);
  EXPECT_EQ(graph.XData(1, 0), gReportInterfaces[1].StartDate);
  EXPECT_EQ(graph.VerticalLine(0), gReportInterfaces[0].StartDate);
  EXPECT_EQ(graph.VerticalLine(1), gReportInterfaces[2].EndDate);

  // Interface 2 as the primary, aligned by start, trimmed to it.
  dialog.BtnPrimary(2).setValue(-1);
  dialog.BtnAlign(1).setValue(-1);
  dialog.BtnTrim(1).setValue(-1);
  EXPECT_FALSE(dialog.BtnPrimary(0).isPressed());
  dialog.cmdApply().click();
  EXPECT_EQ(dialog.model().Shift(1), 10800);
  EXPECT_EQ(graph.VerticalLine(0), gReportInterfaces[1].StartDate);
  // Selecting interface 3 zooms to its bar and offers its fine tuning.
  dialog.BtnIf(3).setValue(-1);
  EXPECT_TRUE(graph.Zoomed());
  EXPECT_TRUE(dialog.dateFineTune()->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.lblTimezone()->text(), "GMT 2");
  dialog.timeFineTune()->setTime(dialog.timeFineTune()->time().addSecs(60));
  emit dialog.timeFineTune()->editingFinished();
  EXPECT_EQ(dialog.model().Shift(3), -10800 + 60);

  dialog.cmdOK().click();
  EXPECT_EQ(gTimeAlign.PrimaryInterface, 2);
  EXPECT_EQ(gTimeAlign.Align, charting::AlignMode::Start);
  EXPECT_EQ(gReportInterfaces[0].TimeShift, 10800);
  EXPECT_EQ(gReportInterfaces[2].TimeShift, -10740);
  EXPECT_EQ(gTimeAlign.TrimStart, gReportInterfaces[1].StartDate);
}

// A year typed into the fine-tune date with one or two digits takes its
// century when the person leaves the control: 76-99 in the 1900s, 0-75 in the 2000s.
TEST_F(TimeAlignDialogTest, TwoDigitYearsOfTheFineTuneDateTakeTheirCentury) {
  Files(1);
  charting::FrmTimeAlign dialog;
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  QDateEdit& date = *dialog.dateFineTune();
  ASSERT_TRUE(date.isVisible());
  const QDate start = date.date();  // 2026-03-02, the interface's start
  struct Case {
    const char* typed;
    int year;
  } const cases[] = {{"99", 1999}, {"76", 1976}, {"75", 2075}, {"5", 2005}, {"0", 2000}, {"2024", 2024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    date.setFocus();
    date.setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(&date, QString::fromLatin1(c.typed));
    dialog.cmdOK().setFocus();  // leaving the control
    const QDate expected(c.year, start.month(), start.day());
    EXPECT_EQ(date.date(), expected);
    EXPECT_EQ(dialog.model().Shift(1), start.daysTo(expected) * 86400);
    EXPECT_EQ(std::floor(dialog.model().FineTuneBase()),
              core::kUnixEpochDate + static_cast<double>(QDate(1970, 1, 1).daysTo(expected)));
  }
  // Moving on to the month completes the year too.
  date.setFocus();
  date.setSelectedSection(QDateTimeEdit::YearSection);
  QTest::keyClicks(&date, "98-07");
  dialog.cmdOK().setFocus();
  EXPECT_EQ(date.date(), QDate(1998, 7, start.day()));
  EXPECT_EQ(dialog.model().Shift(1), start.daysTo(QDate(1998, 7, start.day())) * 86400);
}

TEST_F(TimeAlignDialogTest, CancelLeavesTheAlignment) {
  Files(2);
  const charting::TimeAlignSettings before = gTimeAlign;
  gCancelled = 0;
  charting::FrmTimeAlign dialog;
  dialog.BtnPrimary(1).setValue(-1);
  dialog.BtnAlign(1).setValue(-1);
  dialog.cmdApply().click();
  dialog.cmdCancel().click();
  EXPECT_EQ(gCancelled, -1);
  EXPECT_EQ(gTimeAlign.PrimaryInterface, before.PrimaryInterface);
  EXPECT_EQ(gReportInterfaces[1].TimeShift, 0);
}

}  // namespace
