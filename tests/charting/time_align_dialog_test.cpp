// The time-alignment dialog over its model: the rows shown for one and for
// several interfaces, the graph's bars and lines, the selected interface's
// labels and fine tuning, OK committing and Cancel leaving everything.
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <memory>
#include <vector>

#include "chart_fixture.h"
#include "charting/dialogs/frm_time_align.h"
#include "core/machine_locale.h"
#include "platform/ui_seam_scripted.h"
#include "settings/locale_fonts.h"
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
  EXPECT_EQ(dialog.timeFineTune()->text(), "11:00:00");
  dialog.timeFineTune()->setText("11:01:00");
  emit dialog.timeFineTune()->editingFinished();
  EXPECT_EQ(dialog.model().Shift(3), -10800 + 60);

  dialog.cmdOK().click();
  EXPECT_EQ(gTimeAlign.PrimaryInterface, 2);
  EXPECT_EQ(gTimeAlign.Align, charting::AlignMode::Start);
  EXPECT_EQ(gReportInterfaces[0].TimeShift, 10800);
  EXPECT_EQ(gReportInterfaces[2].TimeShift, -10740);
  EXPECT_EQ(gTimeAlign.TrimStart, gReportInterfaces[1].StartDate);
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

// The fine-tune boxes as a person reaches them: a click into the box, the
// cursor put somewhere, keys typed ("\b" is Backspace, "\x7f" Delete).
enum class Into { Date, Time };
enum class From { All, Start, End };  // Ctrl+A, Home, End

struct Typing {
  Into into;
  From from;
  const char* keys;  // UTF-8
};

QWidget& Box(charting::FrmTimeAlign& dialog, Into into) {
  return *dialog.findChild<QWidget*>(into == Into::Date ? "dateFineTune" : "timeFineTune");
}

QString Shown(const QWidget& box) { return box.property("text").toString(); }

QWidget& Type(charting::FrmTimeAlign& dialog, const Typing& t) {
  QWidget& box = Box(dialog, t.into);
  box.setFocus();
  switch (t.from) {
    case From::All: QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier); break;
    case From::Start: QTest::keyClick(&box, Qt::Key_Home); break;
    case From::End: QTest::keyClick(&box, Qt::Key_End); break;
  }
  for (const QChar key : QString::fromUtf8(t.keys)) {
    if (key == QChar(0x7f)) {
      QTest::keyClick(&box, Qt::Key_Delete);
    } else if (key.unicode() < 0x80) {
      QTest::keyClick(&box, key.toLatin1());
    } else {  // as an input method commits it
      QInputMethodEvent input;
      input.setCommitString(key);
      QApplication::sendEvent(&box, &input);
    }
  }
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
  return static_cast<std::int32_t>(QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch() - kT0);
}

// A date or time typed into a fine-tune box stands in the box exactly as
// typed, and is what OK or Apply takes when clicked straight away: no Enter,
// and the focus still in the box (the buttons take none from code), so the
// box itself never finished the edit. A year of one or two digits takes its
// century: 76-99 in the 1900s, 0-75 in the 2000s.
TEST_F(FineTuneTest, WhatIsTypedIsTakenExactlyByOkAndApply) {
  struct Case {
    const char* name;
    std::vector<Typing> typing;
    const char* shown;  // what the last box shows as the button is clicked
    bool ok;            // OK, else Apply and then OK
    QDate date;
    QTime time;
  } const cases[] = {
      {"a time over the whole box", {{Into::Time, From::All, "08:10:00"}}, "08:10:00", true, {2026, 3, 2}, {8, 10}},
      {"the last second of a day", {{Into::Time, From::All, "23:59:59"}}, "23:59:59", false, {2026, 3, 2},
       {23, 59, 59}},
      {"one digit a section", {{Into::Time, From::All, "9:5:7"}}, "9:5:7", true, {2026, 3, 2}, {9, 5, 7}},
      {"midnight, blanks around", {{Into::Time, From::All, " 00:00:00 "}}, " 00:00:00 ", false, {2026, 3, 2},
       {0, 0}},
      {"the seconds retyped", {{Into::Time, From::End, "\b\b30"}}, "08:00:30", true, {2026, 3, 2}, {8, 0, 30}},
      {"the hour retyped", {{Into::Time, From::Start, "\x7f\x7f" "11"}}, "11:00:00", false, {2026, 3, 2}, {11, 0}},
      {"a colon typed", {{Into::Time, From::End, "\b\b\b\b\b" "45:15"}}, "08:45:15", true, {2026, 3, 2},
       {8, 45, 15}},
      {"a day", {{Into::Date, From::End, "\b\b09"}}, "2026-03-09", true, {2026, 3, 9}, {8, 0}},
      {"a leap day", {{Into::Date, From::All, "2024-02-29"}}, "2024-02-29", false, {2024, 2, 29}, {8, 0}},
      {"year 27", {{Into::Date, From::All, "27-03-02"}}, "27-03-02", true, {2027, 3, 2}, {8, 0}},
      {"year 99", {{Into::Date, From::All, "99-12-31"}}, "99-12-31", false, {1999, 12, 31}, {8, 0}},
      {"year 98, another month", {{Into::Date, From::All, "98-07-02"}}, "98-07-02", true, {1998, 7, 2}, {8, 0}},
      {"year 76", {{Into::Date, From::All, "76-01-01"}}, "76-01-01", true, {1976, 1, 1}, {8, 0}},
      {"year 75", {{Into::Date, From::All, "75-06-30"}}, "75-06-30", false, {2075, 6, 30}, {8, 0}},
      {"year 5, one digit each", {{Into::Date, From::All, "5-3-9"}}, "5-3-9", true, {2005, 3, 9}, {8, 0}},
      {"year 0", {{Into::Date, From::All, "0-03-02"}}, "0-03-02", false, {2000, 3, 2}, {8, 0}},
      {"month, then minute",
       {{Into::Date, From::All, "2026-04-02"}, {Into::Time, From::All, "08:30:00"}}, "08:30:00", true, {2026, 4, 2},
       {8, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    const auto dialog = Open();
    QWidget* last = nullptr;
    for (const Typing& typing : c.typing) last = &Type(*dialog, typing);
    ASSERT_TRUE(last->hasFocus());
    EXPECT_EQ(Shown(*last), QString::fromUtf8(c.shown));
    // The box the person is still in has not finished the edit (leaving the
    // date box for the time box has finished the date).
    if (c.typing.size() == 1) {
      EXPECT_EQ(dialog->model().Shift(1), 0);
    }
    if (!c.ok) {
      dialog->cmdApply().click();
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_EQ(dialog->model().Shift(1), ShiftTo(c.date, c.time));
      EXPECT_EQ(Shown(Box(*dialog, Into::Date)), c.date.toString("yyyy-MM-dd"));
      EXPECT_EQ(Shown(Box(*dialog, Into::Time)), c.time.toString("HH:mm:ss"));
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
// refused by OK and Apply with a message that says what is wrong: the
// dialog stays open with the text in the box, the box has the focus with
// its text selected, and nothing moves. Mended, it is taken by the next OK.
TEST_F(FineTuneTest, ATextThatIsNoDateOrTimeIsRefusedAndTheDialogStaysOpen) {
  struct Case {
    const char* name;
    Typing typing;
    bool ok;  // OK, else Apply
    const char* shown;
    const char* said;
  } const cases[] = {
      {"hour 25, minute 99", {Into::Time, From::All, "25:99:00"}, true, "25:99:00",
       "The Fine Tune time \"25:99:00\" is not a time of day: there is no hour 25 and no minute 99. Type the time "
       "as hours:minutes:seconds, for example 08:00:00."},
      {"hour 24", {Into::Time, From::All, "24:00:00"}, false, "24:00:00", ": there is no hour 24."},
      {"second 60", {Into::Time, From::End, "\b\b60"}, true, "08:00:60", ": there is no second 60."},
      {"every section", {Into::Time, From::All, "99:99:99"}, false, "99:99:99",
       "there is no hour 99, no minute 99 and no second 99."},
      {"hour emptied", {Into::Time, From::Start, "\x7f\x7f"}, false, ":00:00",
       "The Fine Tune time \":00:00\" is not a time of day. Type the time"},
      {"seconds left out", {Into::Time, From::All, "12:00"}, true, "12:00", "\"12:00\" is not a time of day."},
      {"box emptied", {Into::Time, From::All, "\b"}, true, "", "\"\" is not a time of day."},
      {"a sign", {Into::Time, From::All, "-1:00:00"}, false, "-1:00:00", "\"-1:00:00\" is not a time of day."},
      {"full-width digits", {Into::Time, From::All, "\xef\xbc\x91\xef\xbc\x92:00:00"}, true,
       "\xef\xbc\x91\xef\xbc\x92:00:00",
       "is not a time of day: it has full-width characters. Type the time in half-width digits as "
       "hours:minutes:seconds, for example 08:00:00."},
      {"a long paste", {Into::Time, From::All, "1234567890123456789012345678901234567890123"}, false,
       "1234567890123456789012345678901234567890123",
       "\"1234567890123456789012345678901234567890\xe2\x80\xa6\" is not a time of day."},
      {"month 13", {Into::Date, From::All, "2026-13-02"}, true, "2026-13-02",
       "The Fine Tune date \"2026-13-02\" is not a date: there is no month 13. Type the date as year-month-day, "
       "for example 2026-03-02."},
      {"month 0", {Into::Date, From::All, "2026-00-02"}, false, "2026-00-02", ": there is no month 0."},
      {"day 0", {Into::Date, From::End, "\b"}, true, "2026-03-0", ": there is no day 0."},
      {"day 32 of month 13", {Into::Date, From::All, "2026-13-32"}, true, "2026-13-32",
       ": there is no month 13 and no day 32."},
      {"April 31, two-digit year", {Into::Date, From::All, "26-04-31"}, false, "26-04-31",
       "\"26-04-31\" is not a date: 2026-04 has no day 31."},
      {"no leap day", {Into::Date, From::All, "2026-02-29"}, true, "2026-02-29", ": 2026-02 has no day 29."},
      {"year 0000", {Into::Date, From::All, "0000-03-02"}, false, "0000-03-02", ": there is no year 0."},
      {"day emptied", {Into::Date, From::End, "\b\b"}, true, "2026-03-", "\"2026-03-\" is not a date. Type"},
      {"slashes", {Into::Date, From::All, "2026/03/02"}, false, "2026/03/02", "\"2026/03/02\" is not a date."},
      {"three-digit year", {Into::Date, From::All, "202-03-02"}, true, "202-03-02", "\"202-03-02\" is not a date."},
      {"a century back", {Into::Date, From::All, "1900-03-02"}, true, "1900-03-02",
       "1900-03-02 08:00:00 is too far from the start of"},
      {"year 9999", {Into::Date, From::All, "9999-12-31"}, false, "9999-12-31",
       "9999-12-31 08:00:00 is too far from the start of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    const auto dialog = Open();
    QWidget& box = Type(*dialog, c.typing);
    EXPECT_EQ(Shown(box), QString::fromUtf8(c.shown));
    seam.AnswerMessage(platform::ui::kOk);
    (c.ok ? dialog->cmdOK() : dialog->cmdApply()).click();
    ASSERT_EQ(seam.messageTexts().size(), 1);
    EXPECT_TRUE(seam.messageTexts().front().contains(QString::fromUtf8(c.said)))
        << seam.messageTexts().front().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Shown(box), QString::fromUtf8(c.shown));
    EXPECT_TRUE(box.hasFocus());
    EXPECT_EQ(box.property("selectedText").toString(), QString::fromUtf8(c.shown));
    EXPECT_EQ(dialog->model().Shift(1), 0);
    EXPECT_EQ(gReportInterfaces[0].TimeShift, 0);

    const bool date = c.typing.into == Into::Date;
    Type(*dialog, {c.typing.into, From::All, date ? "2026-03-05" : "10:00:00"});
    dialog->cmdOK().click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(gReportInterfaces[0].TimeShift, date ? ShiftTo({2026, 3, 5}, {8, 0}) : ShiftTo({2026, 3, 2}, {10, 0}));
    EXPECT_EQ(seam.pendingSteps(), 0u);
  }
}

// A box the person leaves takes a date or time it reads at once (the chart
// moves); a text it does not read stays in the box until OK refuses it, and
// while it does, the other box left with a date of its own moves nothing
// either: the two boxes are read together.
TEST_F(FineTuneTest, ABoxLeftTakesWhatItReadsAndKeepsWhatItDoesNot) {
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  const auto dialog = Open();
  QWidget& date = Box(*dialog, Into::Date);
  QWidget& time = Box(*dialog, Into::Time);

  Type(*dialog, {Into::Time, From::All, "09:30:00"});
  date.setFocus();
  EXPECT_EQ(dialog->model().Shift(1), 5400);
  EXPECT_EQ(Shown(time), "09:30:00");

  Type(*dialog, {Into::Time, From::All, "25:00:00"});
  date.setFocus();
  EXPECT_EQ(Shown(time), "25:00:00");
  EXPECT_EQ(dialog->model().Shift(1), 5400);

  Type(*dialog, {Into::Date, From::All, "2026-03-03"});
  dialog->cmdCancel().setFocus();  // looking elsewhere
  EXPECT_EQ(dialog->model().Shift(1), 5400);
  EXPECT_EQ(Shown(date), "2026-03-03");
  EXPECT_EQ(Shown(time), "25:00:00");

  seam.AnswerMessage(platform::ui::kOk);
  dialog->cmdOK().click();
  ASSERT_EQ(seam.messageTexts().size(), 1);
  EXPECT_TRUE(seam.messageTexts().front().contains("there is no hour 25"));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(time.hasFocus());
  EXPECT_EQ(Shown(date), "2026-03-03");
  EXPECT_EQ(gReportInterfaces[0].TimeShift, 0);

  QTest::keyClicks(&time, "09:45:00");
  dialog->cmdOK().click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(gReportInterfaces[0].TimeShift, 86400 + 6300);
}

// Enter in the date box while the time box holds a text that is no time:
// the time is refused and the date does not move on its own, although
// Enter also finishes the date box's edit.
TEST_F(FineTuneTest, EnterMovesNothingWhileTheOtherBoxIsRefused) {
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  const auto dialog = Open();
  const charting::TimeAlignment& model = dialog->model();
  QWidget& time = Type(*dialog, {Into::Time, From::All, "08:00:60"});
  seam.AnswerMessage(platform::ui::kOk);
  QWidget& date = Type(*dialog, {Into::Date, From::All, "2026-03-04"});
  QTest::keyClick(&date, Qt::Key_Return);
  ASSERT_EQ(seam.messageTexts().size(), 1);
  EXPECT_TRUE(seam.messageTexts().front().contains("there is no second 60")) << seam.messageTexts().front().toStdString();
  EXPECT_EQ(model.Shift(1), 0);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(time.hasFocus());
  EXPECT_EQ(Shown(date), "2026-03-04");
  EXPECT_EQ(Shown(time), "08:00:60");

  QTest::keyClicks(&time, "08:00:59");
  QTest::keyClick(&time, Qt::Key_Return);
  EXPECT_EQ(model.Shift(1), 2 * 86400 + 59);
  EXPECT_EQ(seam.messageTexts().size(), 1);
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

// The dialog opens with the focus on OK, first in the tab order before
// Cancel and Reset: Enter straight away is OK, and zooms nothing. After a
// click on a row button (which takes the focus), Enter is still OK.
TEST_F(FineTuneTest, ItOpensWithTheFocusOnOk) {
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  for (const bool clickFirst : {false, true}) {
    SCOPED_TRACE(clickFirst ? "after a click on a row button" : "straight away");
    gCancelled = 0;
    const auto dialog = Open();
    const charting::TimeAlignment& model = dialog->model();
    const double width = model.RangeMax() - model.RangeMin();
    ASSERT_EQ(QApplication::focusWidget(), &dialog->cmdOK());
    if (clickFirst) {
      QTest::mouseClick(&dialog->BtnPrimary(2), Qt::LeftButton);
      ASSERT_EQ(QApplication::focusWidget(), &dialog->BtnPrimary(2));
    } else {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), &dialog->cmdCancel());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), &dialog->cmdReset());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
      ASSERT_EQ(QApplication::focusWidget(), &dialog->cmdOK());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(gCancelled, 0);
    EXPECT_DOUBLE_EQ(model.RangeMax() - model.RangeMin(), width);
  }
}

// Under the Japanese locale the date box also reads the date as the report
// there prints it; digits typed in full width are refused with a word to
// type them in half width.
TEST_F(FineTuneTest, TheJapaneseLocaleReadsItsOwnDateForm) {
  const core::ScopedMachineLocale locale(1041);
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  const auto dialog = Open();
  QWidget& date = Type(*dialog, {Into::Date, From::All, "\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x94/02/29"});
  seam.AnswerMessage(platform::ui::kOk);
  dialog->cmdApply().click();
  ASSERT_EQ(seam.messageTexts().size(), 1);
  EXPECT_TRUE(seam.messageTexts().front().contains("Type the date in half-width digits"))
      << seam.messageTexts().front().toStdString();
  EXPECT_TRUE(date.hasFocus());
  EXPECT_EQ(dialog->model().Shift(1), 0);

  Type(*dialog, {Into::Date, From::All, "2024/02/29"});
  dialog->cmdOK().click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(gReportInterfaces[0].TimeShift, ShiftTo({2024, 2, 29}, {8, 0}));
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

// Enter in a fine-tune box takes its text at once, or says at once why it
// does not, and goes no further: the dialog neither zooms nor closes.
TEST_F(FineTuneTest, EnterTakesWhatABoxShowsOrSaysWhyNot) {
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  const auto dialog = Open();
  const charting::TimeAlignment& model = dialog->model();
  const double width = model.RangeMax() - model.RangeMin();

  QWidget& time = Type(*dialog, {Into::Time, From::All, "09:30:00"});
  QTest::keyClick(&time, Qt::Key_Return);
  EXPECT_EQ(model.Shift(1), 5400);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_DOUBLE_EQ(model.RangeMax() - model.RangeMin(), width);
  EXPECT_TRUE(seam.messageTexts().isEmpty());

  seam.AnswerMessage(platform::ui::kOk);
  QWidget& date = Type(*dialog, {Into::Date, From::All, "2026-13-02"});
  QTest::keyClick(&date, Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_EQ(seam.messageTexts().size(), 1);
  EXPECT_TRUE(seam.messageTexts().front().contains("\"2026-13-02\" is not a date: there is no month 13."));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(date.hasFocus());
  EXPECT_EQ(Shown(date), "2026-13-02");
  EXPECT_EQ(model.Shift(1), 5400);
  EXPECT_DOUBLE_EQ(model.RangeMax() - model.RangeMin(), width);

  QTest::keyClicks(&date, "2026-03-03");
  QTest::keyClick(&date, Qt::Key_Return);
  EXPECT_EQ(model.Shift(1), 86400 + 5400);
  dialog->cmdOK().click();
  EXPECT_EQ(gReportInterfaces[0].TimeShift, 86400 + 5400);
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

// What the boxes show under the English and the Japanese locale reads back
// unchanged: typed over itself, it moves nothing. The boxes take the
// locale's font as the date and time controls they stand for, and the
// alignment graph its graph fonts.
TEST_F(FineTuneTest, WhatTheBoxesShowReadsBackUnchangedInEveryLocale) {
  for (const std::int32_t lcid : {1033, 1041}) {
    SCOPED_TRACE(lcid);
    const core::ScopedMachineLocale locale(lcid);
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    const auto dialog = Open();
    EXPECT_EQ(dialog->graph().LabelFont() == settings::JapaneseFontName(), lcid == 1041);
    EXPECT_EQ(dialog->graph().CharacterSet() == settings::kCharsetShiftJis, lcid == 1041);
    EXPECT_EQ(dialog->graph().DateForm(), lcid == 1041 ? "yyyy/MM/dd" : "yyyy-MM-dd");
    for (const Into into : {Into::Date, Into::Time}) {
      QWidget& box = Box(*dialog, into);
      EXPECT_EQ(Shown(box), into == Into::Date ? "2026-03-02" : "08:00:00");
      EXPECT_EQ(box.font().family() == settings::JapaneseFontName(), lcid == 1041);
      const QString shown = Shown(box);
      Type(*dialog, {into, From::All, shown.toUtf8().constData()});
      EXPECT_EQ(Shown(box), shown);
    }
    dialog->cmdApply().click();
    EXPECT_EQ(dialog->model().Shift(1), 0);
    dialog->cmdOK().click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(gReportInterfaces[0].TimeShift, 0);
    EXPECT_TRUE(seam.messageTexts().isEmpty());
  }
}

}  // namespace
