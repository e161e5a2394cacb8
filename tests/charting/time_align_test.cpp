// The time alignment without its window: the unseen commit after a model
// build, the overlay of the logfile selection, Apply's rules, trim modes,
// zoom, dragging, fine-tuning, Reset, and what Cancel leaves.
#include "charting/series_cache.h"
#include "chart_fixture.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace testing_support;
using charting::AlignMode;
using charting::TimeAlignment;
using charting::TrimMode;

constexpr std::int32_t kHour = 3600;

class TimeAlignTest : public ChartFixture {
 protected:
  // Three logfiles: 08:00-09:00, 10:30-12:00 and 07:00-08:00 (offset +2 h).
  void ThreeFiles() {
    std::vector<core::LogFileEntry> files = {
        MakeLogFile(3, {MakeMeasurement(0, 3, {{1, 1, 2}})}, kT0, kT0 + kHour),
        MakeLogFile(4, {Shifted(MakeMeasurement(0, 3, {{1, 1, 2}}), 150 * 60)}, kT0 + 150 * 60, kT0 + 4 * kHour),
        MakeLogFile(11, {Shifted(MakeMeasurement(0, 3, {{1, 1, 2}}), -kHour)}, kT0 - kHour, kT0)};
    files[2].TimeShift = 2 * kHour;  // the logfile's own offset
    gLogFiles = std::move(files);
    ASSERT_EQ(BuildIReportModel(), -1);
  }
  static double Start(std::int32_t i) { return gReportInterfaces[static_cast<std::size_t>(i - 1)].StartDate; }
  static double End(std::int32_t i) { return gReportInterfaces[static_cast<std::size_t>(i - 1)].EndDate; }
};

TEST_F(TimeAlignTest, UnseenCommitOfOneLogfileTrimsToItsSpan) {
  Report({MakeLogFile(3, {MakeMeasurement(0, 3, {{1, 1, 2}})}, kT0, kT0 + kHour)});
  EXPECT_EQ(gTimeAlign.TrimStart, DateOf(kT0));
  EXPECT_EQ(gTimeAlign.TrimEnd, DateOf(kT0 + kHour));
  EXPECT_EQ(gReportInterfaces[0].TimeShift, 0);
  EXPECT_EQ(gTimeAlign.PrimaryInterface, 1);
  EXPECT_EQ(gTimeAlign.SelectedInterface, 1);
}

TEST_F(TimeAlignTest, OverlayAlignsEveryStartOnTheFirstOnce) {
  ThreeFiles();
  gFileOverlay = -1;
  charting::CommitTimeAlignmentUnseen();
  EXPECT_EQ(gFileOverlay, 0);
  EXPECT_EQ(gTimeAlign.PrimaryInterface, 1);
  EXPECT_EQ(gTimeAlign.Align, AlignMode::Start);
  EXPECT_EQ(gReportInterfaces[0].TimeShift, 0);
  EXPECT_EQ(gReportInterfaces[1].TimeShift, -150 * 60);
  // Interface 3's dates carry its own offset of two hours: 09:00 is moved to 08:00.
  EXPECT_EQ(gReportInterfaces[2].TimeShift, -kHour);
  EXPECT_DOUBLE_EQ(gTimeAlign.TrimStart, Start(1));
  EXPECT_DOUBLE_EQ(gTimeAlign.TrimEnd, End(2) - 150 * 60 / 86400.0);
}

TEST_F(TimeAlignTest, ApplyRules) {
  ThreeFiles();
  TimeAlignment t;
  // No primary: every shift 0, fine-tuned ones too.
  t.SelectInterface(2);
  t.FineTuneTime(0.5);
  EXPECT_NE(t.Shift(2), 0);
  t.Apply();
  EXPECT_EQ(t.Shift(2), 0);

  // Timezones: the difference of the offsets to the primary's.
  t.SetPrimary(1);
  t.SetAlignMode(AlignMode::Timezones);
  t.Apply();
  EXPECT_EQ(t.Shift(3), 2 * kHour);
  EXPECT_EQ(t.Shift(2), 0);

  // The primary keeps its own shift; Start moves the others with it.
  t.SelectInterface(1);
  t.FineTuneTime(9.0 / 24);  // 08:00 -> 09:00
  EXPECT_EQ(t.Shift(1), kHour);
  t.SetAlignMode(AlignMode::Start);
  t.Apply();
  EXPECT_EQ(t.Shift(1), kHour);
  EXPECT_EQ(t.Shift(2), -150 * 60 + kHour);
  EXPECT_DOUBLE_EQ(t.BarStart(2), t.BarStart(1));
  EXPECT_DOUBLE_EQ(t.BarStart(3), t.BarStart(1));

  t.SetAlignMode(AlignMode::None);
  t.Apply();
  EXPECT_EQ(t.Shift(1), kHour);
  EXPECT_EQ(t.Shift(2), 0);
}

TEST_F(TimeAlignTest, TrimModesPlaceTheLinesOnThePrimary) {
  ThreeFiles();
  struct Case {
    TrimMode mode;
    double line0;
    double line1;
  } const cases[] = {
      {TrimMode::None, Start(1), End(2)},
      {TrimMode::All, Start(3), End(3)},
      {TrimMode::Starts, Start(3), End(2)},
      {TrimMode::Ends, Start(1), End(3)},
  };
  for (const Case& c : cases) {
    TimeAlignment t;
    t.SetPrimary(3);
    t.SetTrimMode(c.mode);
    t.Apply();
    EXPECT_DOUBLE_EQ(t.Line(0), c.line0);
    EXPECT_DOUBLE_EQ(t.Line(1), c.line1);
    t.Commit();
    EXPECT_DOUBLE_EQ(gTimeAlign.TrimStart, c.line0);
    EXPECT_DOUBLE_EQ(gTimeAlign.TrimEnd, c.line1);
  }
}

TEST_F(TimeAlignTest, ZoomStaysInsideTheFullRange) {
  ThreeFiles();
  TimeAlignment t;
  t.SelectInterface(0);
  const double width = t.FullEnd() - t.FullStart();
  const double centre = t.FullEnd() - width / 2;
  EXPECT_FALSE(t.Zoomed());
  t.ZoomIn();
  t.ZoomIn();
  EXPECT_NEAR(t.RangeMax() - t.RangeMin(), width / 4, 1e-9);
  EXPECT_NEAR(t.RangeMax() - (t.RangeMax() - t.RangeMin()) / 2, centre, 1e-9);
  EXPECT_TRUE(t.Zoomed());
  for (int i = 0; i < 3; ++i) t.ZoomOut();
  EXPECT_EQ(t.RangeMin(), t.FullStart());
  EXPECT_EQ(t.RangeMax(), t.FullEnd());
  EXPECT_FALSE(t.Zoomed());
  // A bar: its span and 5 % of its width on either side.
  t.ClickBar(1);
  EXPECT_DOUBLE_EQ(t.RangeMin(), Start(2) - 0.05 * (End(2) - Start(2)));
  EXPECT_DOUBLE_EQ(t.RangeMax(), End(2) + 0.05 * (End(2) - Start(2)));
  t.SelectInterface(0);
  t.ZoomTrim();
  EXPECT_EQ(t.RangeMin(), t.Line(0));
  EXPECT_EQ(t.RangeMax(), t.Line(1));
}

TEST_F(TimeAlignTest, DraggedLinesAreClampedKeptByOkAndResetByApply) {
  ThreeFiles();
  TimeAlignment t;
  t.SelectInterface(0);
  t.GrabLine(1);
  t.MoveMouse(t.FullEnd() + 5);  // beyond the range shown: clamped
  EXPECT_EQ(t.Line(1), t.FullEnd());
  t.MoveMouse(Start(1));  // across line 0's side is allowed while dragging
  t.ReleaseMouse();
  t.MoveMouse(End(2));  // not dragging: nothing moves
  EXPECT_EQ(t.Line(1), Start(1));
  t.GrabLine(0);
  t.MoveMouse(End(1));
  t.ReleaseMouse();
  // Lines dragged across each other give the window from the earlier one.
  t.Commit();
  EXPECT_EQ(gTimeAlign.TrimStart, Start(1));
  EXPECT_EQ(gTimeAlign.TrimEnd, End(1));
  t.GrabLine(0);
  t.MoveMouse(End(1));
  t.Apply();
  EXPECT_EQ(t.Line(0), t.FullStart());
}

TEST_F(TimeAlignTest, ResetAndCancel) {
  ThreeFiles();
  {
    TimeAlignment t;
    t.SetPrimary(1);
    t.SetAlignMode(AlignMode::Start);
    t.SetTrimMode(TrimMode::All);
    t.SetAutoSync(2, true);
    t.Apply();
    t.Commit();
  }
  const std::int32_t shift2 = gReportInterfaces[1].TimeShift;
  ASSERT_NE(shift2, 0);
  {
    // Changes that are not committed (Cancel) leave the shifts alone.
    TimeAlignment t;
    t.Reset();
    EXPECT_EQ(t.Working().PrimaryInterface, 0);
    EXPECT_EQ(t.Working().Align, AlignMode::None);
    EXPECT_EQ(t.Working().Trim, TrimMode::None);
    EXPECT_FALSE(t.Working().AutoSync[2]);
    EXPECT_EQ(t.Shift(2), 0);
  }
  EXPECT_EQ(gReportInterfaces[1].TimeShift, shift2);
  EXPECT_EQ(gTimeAlign.Align, AlignMode::Start);
  EXPECT_TRUE(gTimeAlign.AutoSync[2]);
}

TEST_F(TimeAlignTest, APrimaryBeyondTheNewReportCountsAsNone) {
  ThreeFiles();
  gTimeAlign.PrimaryInterface = 3;
  gTimeAlign.Align = AlignMode::Start;
  Report({MakeLogFile(3, {MakeMeasurement(0, 3, {{1, 1, 2}})}, kT0, kT0 + kHour),
          MakeLogFile(4, {MakeMeasurement(0, 3, {{1, 1, 2}})}, kT0 + kHour, kT0 + 2 * kHour)});
  EXPECT_EQ(gTimeAlign.PrimaryInterface, 0);
  EXPECT_EQ(gTimeAlign.SelectedInterface, 0);
  EXPECT_EQ(gReportInterfaces[1].TimeShift, 0);
  EXPECT_EQ(gTimeAlign.Align, AlignMode::Start);  // the mode is kept for the next report
  EXPECT_EQ(gTimeAlign.TrimStart, DateOf(kT0));
  EXPECT_EQ(gTimeAlign.TrimEnd, DateOf(kT0 + 2 * kHour));
}

TEST_F(TimeAlignTest, RefreshingAllSeriesTakesTheNewAlignment) {
  ThreeFiles();
  charting::CommitTimeAlignmentUnseen();
  Commit({.iface = 2});
  gChartPages[0].Charts.push_back({});
  gChartPages[0].Charts[0].Series.push_back({"E1:EQ", 1, charting::GetSeriesSlot(), 0, 0});
  ASSERT_EQ(gChartPages[0].Series[0].PointCount(), 2);
  const double before = gChartPages[0].Series[0].Points[0].Time;
  TimeAlignment t;
  t.SetPrimary(1);
  t.SetAlignMode(AlignMode::Start);
  t.Apply();
  t.Commit();
  Commit({.page = 1, .iface = 1, .stat = 1});
  charting::RefreshAllSeries();
  EXPECT_EQ(gChartInterface, 1);
  ASSERT_EQ(gChartPages[0].Series[0].PointCount(), 2);
  EXPECT_DOUBLE_EQ(gChartPages[0].Series[0].Points[0].Time, before - 150 * 60 / 86400.0);
}

TEST(TwoDigitYearTest, CenturyRule) {
  EXPECT_EQ(charting::ExpandTwoDigitYear(76), 1976);
  EXPECT_EQ(charting::ExpandTwoDigitYear(99), 1999);
  EXPECT_EQ(charting::ExpandTwoDigitYear(0), 2000);
  EXPECT_EQ(charting::ExpandTwoDigitYear(75), 2075);
  EXPECT_EQ(charting::ExpandTwoDigitYear(-5), 1995);
  EXPECT_EQ(charting::ExpandTwoDigitYear(2026), 2026);
}

// What the fine-tune boxes show of a date value reads back as the same
// midnight and second of the day; a value no box can show gives empty texts.
TEST(FineTuneTextTest, ShownTextsReadBack) {
  struct Case {
    double date;
    const char* day;
    const char* time;
  } const cases[] = {
      {DateOf(kT0), "2026-03-02", "08:00:00"},
      {DateOf(kT0) + 0.4 / 86400, "2026-03-02", "08:00:00"},  // part of a second is not shown
      {DateOf(kT0 - 16 * 3600) - 0.2 / 86400000, "2026-03-01", "16:00:00"},
      {DateOf(-631152000 + 3723), "1950-01-01", "01:02:03"},
      {2958465.5, "9999-12-31", "12:00:00"},
      {2958466, "", ""},  // year 10000
      {-1e300, "", ""},
      {std::numeric_limits<double>::quiet_NaN(), "", ""},
      {std::numeric_limits<double>::infinity(), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    const QString day = charting::FineTuneDateText(c.date);
    const QString time = charting::FineTuneTimeText(c.date);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(time, c.time);
    if (day.isEmpty()) continue;
    const charting::FineTuneReading readDay = charting::ReadFineTuneDate(day, 1033);
    const charting::FineTuneReading readTime = charting::ReadFineTuneTime(time);
    ASSERT_TRUE(readDay.Read() && readTime.Read());
    EXPECT_EQ(readDay.Value, std::floor(c.date + 0.5 / 86400000));
    EXPECT_NEAR(readDay.Value + readTime.Value, c.date, 1.0 / 86400);
  }
}

// The date box reads year-month-day under every locale and, under the
// Japanese one, also the year/month/day that the report there prints; one
// separator throughout. Digits an input method gave in full width are
// refused with a message that asks for half-width digits, since the example
// looks the same to the reader.
TEST(FineTuneTextTest, DateFormsOfTheLocale) {
  struct Case {
    const char* text;  // UTF-8
    std::int32_t lcid;
    QDate read;  // invalid: refused
    bool fullWidth;
  } const cases[] = {
      {"2024-02-29", 1033, {2024, 2, 29}, false},
      {"2024-02-29", 1041, {2024, 2, 29}, false},
      {"2024/02/29", 1041, {2024, 2, 29}, false},
      {" 2024/2/9 ", 1041, {2024, 2, 9}, false},
      {"99/12/31", 1041, {1999, 12, 31}, false},
      {"2024/02/29", 1033, {}, false},
      {"2024/02/29", 0, {}, false},
      {"2024-02/29", 1041, {}, false},
      {"2024/02-29", 1041, {}, false},
      {"2026/02/29", 1041, {}, false},
      {"\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x94-02-29", 1041, {}, true},  // full-width year
      {"2024\xef\xbc\x8f" "02\xef\xbc\x8f" "29", 1041, {}, true},                  // full-width slashes
      {"\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x94-02-29", 1033, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " under " + std::to_string(c.lcid));
    const charting::FineTuneReading reading = charting::ReadFineTuneDate(QString::fromUtf8(c.text), c.lcid);
    ASSERT_EQ(reading.Read(), c.read.isValid()) << reading.Refusal.toStdString();
    EXPECT_EQ(reading.FullWidth, c.fullWidth);
    if (c.read.isValid()) {
      EXPECT_EQ(reading.Value,
                DateOf(static_cast<std::int32_t>(QDateTime(c.read, {}, QTimeZone::utc()).toSecsSinceEpoch())));
    }
  }
}

TEST(FineTuneTextTest, RefusalsSayHowToType) {
  const QString wide = QString::fromUtf8("\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x96-03-02");
  struct Case {
    QString said;
    const char* expected;  // UTF-8
  } const cases[] = {
      {charting::FineTuneDateRefusal(charting::ReadFineTuneDate(wide, 1041), "2026-03-02", 1041),
       "The Fine Tune date \"\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x96-03-02\" is not a date: it has "
       "full-width characters. Type the date in half-width digits as year-month-day, for example 2026-03-02 or "
       "2026/03/02."},
      {charting::FineTuneDateRefusal(charting::ReadFineTuneDate("2026-13-02", 1041), "2026-03-02", 1041),
       "The Fine Tune date \"2026-13-02\" is not a date: there is no month 13. Type the date as year-month-day, for "
       "example 2026-03-02 or 2026/03/02."},
      {charting::FineTuneDateRefusal(charting::ReadFineTuneDate("2026/03/02", 1033), "2026-03-02", 1033),
       "The Fine Tune date \"2026/03/02\" is not a date. Type the date as year-month-day, for example 2026-03-02."},
      {charting::FineTuneTimeRefusal(charting::ReadFineTuneTime(QString::fromUtf8("\xef\xbc\x90\xef\xbc\x98:00:00")),
                                     "08:00:00"),
       "The Fine Tune time \"\xef\xbc\x90\xef\xbc\x98:00:00\" is not a time of day: it has full-width characters. "
       "Type the time in half-width digits as hours:minutes:seconds, for example 08:00:00."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.said, QString::fromUtf8(c.expected));
}

// A refusal quotes at most 40 characters of what was typed, never half a
// character.
TEST(FineTuneTextTest, ALongTextIsQuotedShort) {
  QString typed = QStringLiteral("1");
  for (int i = 0; i < 30; ++i) typed += QString::fromUtf8("\xf0\x9f\x95\x90");  // a clock face, two UTF-16 units
  const QString refusal = charting::ReadFineTuneTime(typed).Refusal;
  EXPECT_TRUE(refusal.isValidUtf16());
  const QString quoted = QLatin1Char('"') + typed.left(39) + QChar(0x2026) + QLatin1Char('"');
  EXPECT_TRUE(refusal.startsWith(quoted)) << refusal.toStdString();
}

}  // namespace
