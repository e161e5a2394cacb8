/*
 * Holds the time alignment dialog's working state: a shift in seconds per interface, the alignment
 * and trim settings, the visible graph range and the two trim lines. The constructor copies
 * gTimeAlign and each interface's TimeShift. Apply recomputes the shifts from the primary
 * interface, and RefreshGraph rebuilds the full range, trim lines and zoom; fine-tuning changes
 * one shift and refreshes the same way. Nothing reaches the model until Commit writes gTimeAlign
 * and the interfaces' shifts. The free functions read and print the fine-tune boxes' dates and
 * times and word the refusals of text that cannot be read.
 */
#include "time_align.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/conversions.h"
#include "core/report_model.h"
#include "core/report_road.h"
#include "settings/locale_fonts.h"

// The series cache reads the trim window from here when it checks and fills slots.
charting::TimeAlignSettings gTimeAlign;

namespace charting {
namespace {

constexpr double kSecondsPerDay = 86400;

// Rounds to whole seconds and clamps to the 32-bit range, so an alignment far off saturates
// instead of overflowing.
std::int32_t ToShift(double seconds) {
  const double rounded = std::nearbyint(seconds);
  return static_cast<std::int32_t>(std::clamp(rounded, double{std::numeric_limits<std::int32_t>::min()},
                                              double{std::numeric_limits<std::int32_t>::max()}));
}

std::int32_t AddShift(std::int32_t shift, double seconds) { return ToShift(static_cast<double>(shift) + seconds); }

// 1-based and checked by at(): an index outside the interfaces throws std::out_of_range.
const core::ReportInterface& Interface(std::int32_t i) {
  return gReportInterfaces.at(static_cast<std::size_t>(i - 1));
}

// A date value as a time in UTC (date values carry the logfile's own zone),
// to the millisecond; none outside the years 1 to 9999.
std::optional<QDateTime> DateTimeOf(double date) {
  if (!std::isfinite(date)) return std::nullopt;
  // Date values count days, so days since kUnixEpochDate times 86,400,000 gives milliseconds since
  // the epoch.
  const double ms = std::round((date - core::kUnixEpochDate) * 86'400'000.0);
  // The bound keeps the millisecond count well inside qint64 before the cast; a NaN fails the test
  // too.
  if (!(std::fabs(ms) < 4.0e14)) return std::nullopt;
  QDateTime at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), QTimeZone::utc());
  if (at.date().year() < 1 || at.date().year() > 9999) return std::nullopt;
  return at;
}

// The typed text as a refusal quotes it, blanks around it left out and a
// long text cut short.
QString Quoted(const QString& text) {
  constexpr qsizetype kLongest = 40;
  QString quoted = text.trimmed();
  if (quoted.size() > kLongest) {
    qsizetype cut = kLongest;
    // Stepping back before a high surrogate keeps a surrogate pair whole, so the cut text stays
    // valid UTF-16.
    if (quoted.at(cut - 1).isHighSurrogate()) --cut;
    quoted = quoted.left(cut) + QChar(0x2026);
  }
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// "there is no hour 25", "there is no hour 25 and no minute 99",
// "there is no hour 25, no minute 99 and no second 60".
QString NoSuch(const QStringList& items) {
  // Needs at least one item; callers pass the faults only when the list is not empty. The last
  // item is joined by " and no ", the others by ", no ".
  QString said = QStringLiteral("there is no ") + items.front();
  for (qsizetype i = 1; i < items.size(); ++i) {
    said += (i + 1 == items.size() ? QStringLiteral(" and no ") : QStringLiteral(", no ")) + items.at(i);
  }
  return said;
}

// Gives a sentence such as "abc" is not a date: there is no month 13. with Value 0 and Read()
// false.
FineTuneReading Refused(const QString& text, const char* what, const QString& why = {}) {
  return {0,
          Quoted(text) + QStringLiteral(" is not ") + QLatin1String(what) +
              (why.isEmpty() ? QString() : QStringLiteral(": ") + why) + QLatin1Char('.'),
          false};
}

// Digits and signs of the full-width forms block, as a Japanese input
// method gives them: they look like the ASCII ones but are not read.
bool HasFullWidth(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E; });
}

FineTuneReading RefusedFullWidth(const QString& text, const char* what) {
  FineTuneReading refused = Refused(text, what, QStringLiteral("it has full-width characters"));
  refused.FullWidth = true;
  return refused;
}

QString HowToType(const FineTuneReading& reading, const QString& what, const QString& shape,
                  const QString& example) {
  // The half-width words are added only for a full-width refusal, as in: Type the date in
  // half-width digits as year-month-day, for example 2024-02-29.
  return QStringLiteral("Type the %1 %2as %3, for example %4.")
      .arg(what, reading.FullWidth ? QStringLiteral("in half-width digits ") : QString(), shape, example);
}

}  // namespace

TimeAlignment::TimeAlignment() {
  // Narrowed to 16 bits to compare with the stored interface numbers.
  const auto n = static_cast<std::int16_t>(gReportInterfaces.size());
  for (const core::ReportInterface& i : gReportInterfaces) shifts_.push_back(i.TimeShift);
  working_ = gTimeAlign;
  // A primary kept from a report with more interfaces names none here.
  const std::int16_t primary = working_.PrimaryInterface >= 0 && working_.PrimaryInterface <= n
                                   ? working_.PrimaryInterface
                                   : std::int16_t{0};
  working_.PrimaryInterface = primary;
  working_.SelectedInterface = primary;
  if (n == 1) {
    working_.SelectedInterface = 1;
    working_.PrimaryInterface = 1;
  }
  // gFileOverlay -1 forces the first interface as primary with start alignment; it is then cleared
  // so later dialogs keep their own settings.
  if (gFileOverlay == -1) {
    working_.PrimaryInterface = 1;
    working_.Align = AlignMode::Start;
    gFileOverlay = 0;
  }
  // Apply replaces every copied shift except the primary's, and with no primary it sets them all
  // to 0.
  Apply();
}

double TimeAlignment::BarStart(std::int32_t i) const {
  return Interface(i).StartDate + Shift(i) / kSecondsPerDay;
}

double TimeAlignment::BarEnd(std::int32_t i) const { return Interface(i).EndDate + Shift(i) / kSecondsPerDay; }

void TimeAlignment::SelectInterface(std::int16_t p) {
  working_.SelectedInterface = p;
  if (p == 0) {
    ZoomAll();
  } else {
    ClickBar(p - 1);
  }
}

// Under start alignment, if the primary starts half a day after interface i and its shift is 0, i
// gets 43,200 seconds so both bars start together. Align None gives 0.
void TimeAlignment::Apply() {
  const std::int32_t primary = working_.PrimaryInterface;
  for (std::int32_t i = 1; i <= InterfaceCount(); ++i) {
    std::int32_t& shift = shifts_[static_cast<std::size_t>(i - 1)];
    if (primary == 0) {
      shift = 0;
    } else if (i == primary) {
      continue;
    } else if (working_.Align == AlignMode::Start) {
      shift = AddShift(Shift(primary), (Interface(primary).StartDate - Interface(i).StartDate) * kSecondsPerDay);
    } else if (working_.Align == AlignMode::Timezones) {
      // Timezone alignment uses the difference of the two TimeOffset values, whatever the
      // primary's own shift is.
      shift = ToShift(static_cast<double>(Interface(i).TimeOffset) - static_cast<double>(Interface(primary).TimeOffset));
    } else {
      shift = 0;
    }
  }
  RefreshGraph();
}

void TimeAlignment::RefreshGraph() {
  // With no interfaces the full range keeps its previous values.
  if (InterfaceCount() > 0) {
    fullStart_ = BarStart(1);
    fullEnd_ = BarEnd(1);
    for (std::int32_t k = 2; k <= InterfaceCount(); ++k) {
      fullStart_ = std::min(fullStart_, BarStart(k));
      fullEnd_ = std::max(fullEnd_, BarEnd(k));
    }
  }
  SetRange(fullStart_, fullEnd_);
  // Both lines return to the full range, or to the primary's bar edges as the trim mode asks, so
  // any refresh discards dragged lines.
  lines_ = {fullStart_, fullEnd_};
  if (const std::int32_t p = working_.PrimaryInterface; p >= 1 && p <= InterfaceCount()) {
    if (working_.Trim == TrimMode::All || working_.Trim == TrimMode::Starts) lines_[0] = BarStart(p);
    if (working_.Trim == TrimMode::All || working_.Trim == TrimMode::Ends) lines_[1] = BarEnd(p);
  }
  // A selection beyond the interfaces falls back to All, which shows the full range; otherwise the
  // view zooms to the selected bar.
  if (working_.SelectedInterface > InterfaceCount()) working_.SelectedInterface = 0;
  SelectInterface(working_.SelectedInterface);
}

void TimeAlignment::SetRange(double min, double max) {
  rangeMin_ = min;
  rangeMax_ = max;
  // The comparison is exact: any range other than the full one counts as zoomed.
  zoomed_ = min != fullStart_ || max != fullEnd_;
}

void TimeAlignment::ZoomAll() { SetRange(fullStart_, fullEnd_); }

// Halves the width about the centre: 10..14 becomes 11..13.
void TimeAlignment::ZoomIn() {
  const double width = rangeMax_ - rangeMin_;
  const double centre = rangeMax_ - width / 2;
  SetRange(centre - width / 4, centre + width / 4);
}

void TimeAlignment::ZoomOut() {
  const double width = rangeMax_ - rangeMin_;
  const double centre = rangeMax_ - width / 2;
  // Doubles the width about the centre, clamped to the full range: 11..13 becomes 10..14 when that
  // is the full range.
  SetRange(std::max(centre - width, fullStart_), std::min(centre + width, fullEnd_));
}

void TimeAlignment::ZoomTrim() { SetRange(lines_[0], lines_[1]); }

// Shows the interface's bar with 5% of its width on each side, so a bar from 10 to 20 gives 9.5 to
// 20.5. It sets zoomed directly, even when that range equals the full one.
void TimeAlignment::ClickBar(std::int32_t subset) {
  const std::int32_t i = subset + 1;
  if (i < 1 || i > InterfaceCount()) return;
  const double width = BarEnd(i) - BarStart(i);
  rangeMin_ = BarStart(i) - 0.05 * width;
  rangeMax_ = BarEnd(i) + 0.05 * width;
  zoomed_ = true;
}

void TimeAlignment::GrabLine(std::int32_t n) {
  if (n != 0 && n != 1) return;
  dragging_ = true;
  draggedLine_ = n;
}

void TimeAlignment::MoveMouse(double x) {
  if (!dragging_) return;
  // A line cannot be dragged outside the visible range.
  lines_[static_cast<std::size_t>(draggedLine_)] = std::clamp(x, rangeMin_, rangeMax_);
}

double TimeAlignment::FineTuneBase() const {
  const std::int32_t p = working_.SelectedInterface;
  return p >= 1 && p <= InterfaceCount() ? BarStart(p) : 0;
}

// Keeps the base's time of day and takes only the chosen date; FineTuneTime likewise keeps the
// base's date.
bool TimeAlignment::FineTuneDate(double date) {
  const double base = FineTuneBase();
  return FineTuneTo(date, base - std::floor(base));
}

bool TimeAlignment::FineTuneTime(double timeOfDay) { return FineTuneTo(std::floor(FineTuneBase()), timeOfDay); }

// The shift changes by the distance from the current shifted start to the target, rounded to whole
// seconds. For example, base 45000.25 with date 45001 and time 0.25 adds 86,400 seconds.
bool TimeAlignment::FineTuneTo(double date, double timeOfDay) {
  const std::int32_t p = working_.SelectedInterface;
  if (p < 1 || p > InterfaceCount()) return false;
  std::int32_t& shift = shifts_[static_cast<std::size_t>(p - 1)];
  const double moved =
      std::nearbyint(static_cast<double>(shift) + (std::floor(date) + timeOfDay - FineTuneBase()) * kSecondsPerDay);
  // A start the shift cannot reach is refused, never moved to somewhere else.
  if (!(moved >= std::numeric_limits<std::int32_t>::min() && moved <= std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  shift = static_cast<std::int32_t>(moved);
  // RefreshGraph resets the trim lines and the zoom from the new shift.
  RefreshGraph();
  return true;
}

void TimeAlignment::Reset() {
  // Only a single-interface report keeps interface 1 selected and primary after a reset.
  const std::int16_t one = InterfaceCount() == 1 ? 1 : 0;
  working_.SelectedInterface = one;
  working_.PrimaryInterface = one;
  working_.Align = AlignMode::None;
  working_.Trim = TrimMode::None;
  working_.AutoSync = {};
  std::fill(shifts_.begin(), shifts_.end(), 0);
  // With no primary, Apply sets every shift to 0 again and refreshes the graph.
  Apply();
}

void TimeAlignment::Commit() const {
  gTimeAlign = working_;
  // Lines dragged across each other still give a window from the earlier.
  gTimeAlign.TrimStart = std::min(lines_[0], lines_[1]);
  gTimeAlign.TrimEnd = std::max(lines_[0], lines_[1]);
  // Only as many interfaces as both lists hold are written.
  for (std::size_t i = 0; i < shifts_.size() && i < gReportInterfaces.size(); ++i) {
    gReportInterfaces[i].TimeShift = shifts_[i];
  }
}

void CommitTimeAlignmentUnseen() { TimeAlignment().Commit(); }

std::int32_t ExpandTwoDigitYear(std::int32_t year) {
  // The % of a negative year keeps its sign, so 100 is added first: -5 gives 95, hence 1995, and
  // -105 also gives 1995.
  if (year < 0) return 1900 + (year % 100 + 100) % 100;
  if (year <= 75) return 2000 + year;
  if (year <= 99) return 1900 + year;
  return year;
}

QString FineTuneDateText(double date) {
  const std::optional<QDateTime> at = DateTimeOf(date);
  return at ? at->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString FineTuneTimeText(double date) {
  const std::optional<QDateTime> at = DateTimeOf(date);
  return at ? at->time().toString(QStringLiteral("HH:mm:ss")) : QString();
}

FineTuneReading ReadFineTuneDate(const QString& text, std::int32_t lcid) {
  // One separator throughout: hyphens, or slashes where the locale writes them.
  static const QRegularExpression pattern(
      QStringLiteral("^\\s*(-?[0-9]{1,2}|[0-9]{4})([-/])([0-9]{1,2})\\2([0-9]{1,2})\\s*$"));
  constexpr const char* kWhat = "a date";
  if (HasFullWidth(text)) return RefusedFullWidth(text, kWhat);
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return Refused(text, kWhat);
  // A slash is accepted only under the Japanese locale; elsewhere the text is refused with no
  // reason given.
  if (match.captured(2) == QLatin1String("/") && lcid != settings::kJapaneseLcid) return Refused(text, kWhat);
  const QString yearText = match.captured(1);
  const std::int32_t typedYear = yearText.toInt();
  // Four digits are taken as typed, so year 0 can come only from 0000; one or two digits go
  // through ExpandTwoDigitYear, so 24 becomes 2024.
  const std::int32_t year = yearText.size() == 4 ? typedYear : ExpandTwoDigitYear(typedYear);
  const std::int32_t month = match.captured(3).toInt();
  const std::int32_t day = match.captured(4).toInt();
  // Every out-of-range part is collected, so one refusal names them all.
  QStringList faults;
  if (year == 0) faults << QStringLiteral("year 0");
  const bool monthKnown = month >= 1 && month <= 12;
  if (!monthKnown) faults << QStringLiteral("month %1").arg(month);
  if (day < 1 || day > 31) faults << QStringLiteral("day %1").arg(day);
  if (!faults.isEmpty()) return Refused(text, kWhat, NoSuch(faults));
  const QDate date(year, month, day);
  // Parts in range can still make no date: 2023-02-29 is refused because 2023-02 has no day 29.
  if (!date.isValid()) {
    return Refused(text, kWhat,
                   QStringLiteral("%1-%2 has no day %3")
                       .arg(year, 4, 10, QLatin1Char('0'))
                       .arg(month, 2, 10, QLatin1Char('0'))
                       .arg(day));
  }
  // The result is the date's midnight: whole days from 1970-01-01 added to kUnixEpochDate.
  return {core::kUnixEpochDate + static_cast<double>(QDate(1970, 1, 1).daysTo(date)), {}};
}

FineTuneReading ReadFineTuneTime(const QString& text) {
  static const QRegularExpression pattern(
      QStringLiteral("^\\s*([0-9]{1,2}):([0-9]{1,2}):([0-9]{1,2})\\s*$"));
  constexpr const char* kWhat = "a time of day";
  if (HasFullWidth(text)) return RefusedFullWidth(text, kWhat);
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return Refused(text, kWhat);
  const std::int32_t hour = match.captured(1).toInt();
  const std::int32_t minute = match.captured(2).toInt();
  const std::int32_t second = match.captured(3).toInt();
  QStringList faults;
  if (hour > 23) faults << QStringLiteral("hour %1").arg(hour);
  if (minute > 59) faults << QStringLiteral("minute %1").arg(minute);
  if (second > 59) faults << QStringLiteral("second %1").arg(second);
  if (!faults.isEmpty()) return Refused(text, kWhat, NoSuch(faults));
  // A fraction of a day: 08:00:00 gives 28,800 / 86,400, a third.
  return {(hour * 3600 + minute * 60 + second) / kSecondsPerDay, {}};
}

QString FineTuneDateRefusal(const FineTuneReading& reading, const QString& example, std::int32_t lcid) {
  QString examples = example;
  // Under the Japanese locale the example is offered in both forms, such as 2024-02-29 or
  // 2024/02/29.
  if (lcid == settings::kJapaneseLcid) examples += QStringLiteral(" or ") + QString(example).replace('-', '/');
  return QStringLiteral("The Fine Tune date %1 ").arg(reading.Refusal) +
         HowToType(reading, QStringLiteral("date"), QStringLiteral("year-month-day"), examples);
}

QString FineTuneTimeRefusal(const FineTuneReading& reading, const QString& example) {
  return QStringLiteral("The Fine Tune time %1 ").arg(reading.Refusal) +
         HowToType(reading, QStringLiteral("time"), QStringLiteral("hours:minutes:seconds"), example);
}

}  // namespace charting
