// The time-alignment dialog over its model: the rows shown for one and for
// several interfaces, the graph's bars and lines, the selected interface's
// labels and fine tuning, OK committing and Cancel leaving everything.
#include <QDateEdit>
#include <QLabel>
#include <QTest>
#include <QTimeEdit>

#include <cmath>
#include <memory>
#include <vector>

#include "chart_fixture.h"
#include "charting/dialogs/frm_time_align.h"
#include "platform/ui_seam_scripted.h"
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

// Keys typed into one section of a fine-tune box, as a person does after
// putting the cursor there ("\b" is Backspace).
struct Typing {
  bool time;  // the time box, else the date box
  QDateTimeEdit::Section section;
  const char* keys;
};

QDateTimeEdit& Box(charting::FrmTimeAlign& dialog, bool time) {
  if (time) return *dialog.timeFineTune();
  return *dialog.dateFineTune();
}

QDateTimeEdit& Type(charting::FrmTimeAlign& dialog, const Typing& t) {
  QDateTimeEdit& box = Box(dialog, t.time);
  box.setFocus();
  box.setSelectedSection(t.section);
  QTest::keyClicks(&box, QString::fromLatin1(t.keys));
  return box;
}

// Two interfaces; the person picks interface 1 and makes it the primary, so
// that Apply keeps its fine tuning. Its start is 2026-03-02 08:00:00.
class FineTuneTest : public TimeAlignDialogTest {
 protected:
  std::unique_ptr<charting::FrmTimeAlign> Open() {
    gTimeAlign = {};
    Files(2);
    auto dialog = std::make_unique<charting::FrmTimeAlign>();
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    dialog->BtnIf(1).setValue(-1);
    dialog->BtnPrimary(1).setValue(-1);
    return dialog;
  }
};

// The shift that moves interface 1's start to that date and time.
std::int32_t ShiftTo(QDate date, QTime time) {
  return static_cast<std::int32_t>(QDateTime(date, time, Qt::UTC).toSecsSinceEpoch() - kT0);
}

// What the person typed and sees in the fine-tune boxes counts when OK or
// Apply is clicked straight away: no Enter, and the focus still in the box
// (the buttons take none), so the box itself never finished the edit.
TEST_F(FineTuneTest, WhatTheBoxesShowIsTakenByOkAndApplyWithoutEnter) {
  struct Case {
    const char* name;
    std::vector<Typing> typing;
    const char* shown;  // what the last box shows as the button is clicked
    bool ok;            // OK, else Apply and then OK
    QDate date;
    QTime time;
  } const cases[] = {
      {"day, OK", {{false, QDateTimeEdit::DaySection, "09"}}, "2026-03-09", true, {2026, 3, 9}, {8, 0}},
      {"two-digit year, OK", {{false, QDateTimeEdit::YearSection, "27"}}, "27-03-02", true, {2027, 3, 2}, {8, 0}},
      {"two-digit year of the 1900s, Apply", {{false, QDateTimeEdit::YearSection, "99"}}, "99-03-02", false,
       {1999, 3, 2}, {8, 0}},
      {"hour, OK", {{true, QDateTimeEdit::HourSection, "11"}}, "11:00:00", true, {2026, 3, 2}, {11, 0}},
      {"one digit of the hour, Apply", {{true, QDateTimeEdit::HourSection, "2"}}, "2:00:00", false, {2026, 3, 2},
       {2, 0}},
      {"month and minute, OK",
       {{false, QDateTimeEdit::MonthSection, "04"}, {true, QDateTimeEdit::MinuteSection, "30"}}, "08:30:00", true,
       {2026, 4, 2}, {8, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    const auto dialog = Open();
    QDateTimeEdit* last = nullptr;
    for (const Typing& typing : c.typing) last = &Type(*dialog, typing);
    ASSERT_TRUE(last->hasFocus());
    EXPECT_EQ(last->text(), c.shown);
    // The box the person is still in has not finished the edit (leaving the
    // date box for the time box has finished the date).
    if (c.typing.size() == 1) {
      EXPECT_EQ(dialog->model().Shift(1), 0);
    }
    if (!c.ok) {
      dialog->cmdApply().click();
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_EQ(dialog->model().Shift(1), ShiftTo(c.date, c.time));
      EXPECT_EQ(dialog->dateFineTune()->date(), c.date);
      EXPECT_EQ(dialog->timeFineTune()->time(), c.time);
    }
    dialog->cmdOK().click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(gReportInterfaces[0].TimeShift, ShiftTo(c.date, c.time));
    EXPECT_EQ(gReportInterfaces[1].TimeShift, 0);
    EXPECT_TRUE(seam.messageTexts().isEmpty());
  }
}

// A text that is no date or time, or a start that no shift can reach, is
// refused by OK and Apply with a message that names it: the dialog stays
// open with the text in the box and nothing moves, whether or not the
// person left the box before. Mended, it is taken by the next OK.
TEST_F(FineTuneTest, ATextThatIsNoDateOrTimeIsRefusedAndTheDialogStaysOpen) {
  struct Case {
    const char* name;
    Typing typing;
    bool leaveFirst;
    bool ok;  // OK, else Apply
    const char* shown;
    const char* said;
    Typing mend;
    QDate date;
    QTime time;
  } const cases[] = {
      {"day emptied, OK", {false, QDateTimeEdit::DaySection, "\b"}, false, true, "2026-03-",
       "\"2026-03-\" is not a date", {false, QDateTimeEdit::DaySection, "05"}, {2026, 3, 5}, {8, 0}},
      {"hour emptied, Apply", {true, QDateTimeEdit::HourSection, "\b"}, false, false, ":00:00",
       "\":00:00\" is not a time of day", {true, QDateTimeEdit::HourSection, "10"}, {2026, 3, 2}, {10, 0}},
      {"hour emptied, box left, OK", {true, QDateTimeEdit::HourSection, "\b"}, true, true, ":00:00",
       "\":00:00\" is not a time of day", {true, QDateTimeEdit::HourSection, "10"}, {2026, 3, 2}, {10, 0}},
      {"a century back, OK", {false, QDateTimeEdit::YearSection, "1900"}, false, true, "1900-03-02",
       "1900-03-02 08:00:00 is too far from the start of", {false, QDateTimeEdit::YearSection, "2024"},
       {2024, 3, 2}, {8, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    const auto dialog = Open();
    QDateTimeEdit& box = Type(*dialog, c.typing);
    if (c.leaveFirst) {
      dialog->cmdCancel().setFocus();
      EXPECT_EQ(box.text(), c.shown);  // not put back to a value of Qt's
      EXPECT_EQ(dialog->model().Shift(1), 0);
      box.setFocus();
    }
    EXPECT_EQ(box.text(), c.shown);
    seam.AnswerMessage(platform::ui::kOk);
    (c.ok ? dialog->cmdOK() : dialog->cmdApply()).click();
    ASSERT_EQ(seam.messageTexts().size(), 1);
    EXPECT_TRUE(seam.messageTexts().front().contains(QString::fromLatin1(c.said)))
        << seam.messageTexts().front().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(box.text(), c.shown);
    EXPECT_TRUE(box.hasFocus());
    EXPECT_EQ(dialog->model().Shift(1), 0);
    EXPECT_EQ(gReportInterfaces[0].TimeShift, 0);

    Type(*dialog, c.mend);
    dialog->cmdOK().click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(gReportInterfaces[0].TimeShift, ShiftTo(c.date, c.time));
    EXPECT_EQ(seam.pendingSteps(), 0u);
  }
}

}  // namespace
