// The time alignment: a shift in seconds per report interface, added to the
// times of all its chart points, and the trim window from which chart points
// are taken. TimeAlignment holds the dialog's state and rules without a
// window; the dialog shows it, and the report driver commits its initial
// state unseen right after the model is built.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace charting {

enum class AlignMode : std::int16_t { None = 0, Start = 1, Timezones = 2 };
enum class TrimMode : std::int16_t { None = 0, All = 1, Starts = 2, Ends = 3 };

struct TimeAlignSettings {
  std::int16_t SelectedInterface = 0;  // 0: "All"
  std::int16_t PrimaryInterface = 0;   // 0: none
  AlignMode Align = AlignMode::None;
  std::array<bool, 4> AutoSync{};  // Day, Hour, Minute, Second: kept, used by nothing
  TrimMode Trim = TrimMode::None;
  double TrimStart = 0;  // OLE dates
  double TrimEnd = 0;
};

class TimeAlignment {
 public:
  // Loads from gTimeAlign, the interfaces' shifts and gFileOverlay (which it
  // clears), and runs Apply. A kept primary beyond the interfaces of this
  // report counts as none.
  TimeAlignment();

  std::int32_t InterfaceCount() const { return static_cast<std::int32_t>(shifts_.size()); }

  // The row buttons (index 0..n or 0..2/0..3), as a press runs them.
  void SelectInterface(std::int16_t p);
  void SetPrimary(std::int16_t p) { working_.PrimaryInterface = p; }
  void SetAlignMode(AlignMode mode) { working_.Align = mode; }
  void SetTrimMode(TrimMode mode) { working_.Trim = mode; }
  void SetAutoSync(std::size_t k, bool on) { working_.AutoSync.at(k) = on; }

  void Apply();
  void Reset();

  void ZoomAll();
  void ZoomIn();
  void ZoomOut();
  void ZoomTrim();
  // A click on bar `subset` (0-based: interface subset + 1).
  void ClickBar(std::int32_t subset);

  // Dragging trim line n (0 or 1) with the mouse at graph X positions.
  void GrabLine(std::int32_t n);
  void MoveMouse(double x);
  void ReleaseMouse() { dragging_ = false; }

  // The fine-tune controls of the selected interface: the date chosen (its
  // midnight counts) and the time of day chosen (a fraction of a day);
  // FineTuneTo takes both at once. Each moves the interface's shifted start
  // there and refreshes the graph; false, and nothing changes, when no
  // interface is selected or the shift would not fit in 32 bits (about 68
  // years either way).
  bool FineTuneDate(double date);
  bool FineTuneTime(double timeOfDay);
  bool FineTuneTo(double date, double timeOfDay);
  // The start of the selected interface plus its shift; the controls show it.
  double FineTuneBase() const;

  // OK: writes gTimeAlign (the trim window from the two lines, the earlier
  // one first) and every interface's time shift.
  void Commit() const;

  const TimeAlignSettings& Working() const { return working_; }
  std::int32_t Shift(std::int32_t i) const { return shifts_.at(static_cast<std::size_t>(i - 1)); }
  // Interface i's bar: shifted start and end.
  double BarStart(std::int32_t i) const;
  double BarEnd(std::int32_t i) const;
  double FullStart() const { return fullStart_; }
  double FullEnd() const { return fullEnd_; }
  double RangeMin() const { return rangeMin_; }
  double RangeMax() const { return rangeMax_; }
  bool Zoomed() const { return zoomed_; }
  double Line(std::int32_t n) const { return lines_.at(static_cast<std::size_t>(n)); }
  bool Dragging() const { return dragging_; }

 private:
  void RefreshGraph();
  void SetRange(double min, double max);

  TimeAlignSettings working_;
  std::vector<std::int32_t> shifts_;
  double fullStart_ = 0;
  double fullEnd_ = 0;
  double rangeMin_ = 0;
  double rangeMax_ = 0;
  bool zoomed_ = false;
  std::array<double, 2> lines_{};
  bool dragging_ = false;
  std::int32_t draggedLine_ = 0;
};

// The report driver's load and unload of the dialog without showing it:
// commits the initial state (trim window, shifts) for a new model.
void CommitTimeAlignmentUnseen();

// The century of a two-digit year as the fine-tune date control reads it:
// 76-99 (and negative years) are 1900s, 0-75 are 2000s.
std::int32_t ExpandTwoDigitYear(std::int32_t year);

// The fine-tune boxes show a date as year-month-day ("2026-03-02") and a
// time of day as hours:minutes:seconds ("08:00:00"), the same under every
// locale, so that what a box shows reads back unchanged. Empty for a date
// that is not finite or lies outside the years 1 to 9999.
QString FineTuneDateText(double date);
QString FineTuneTimeText(double date);

// A fine-tune box's text read as it stands, or the reason it is refused
// (one sentence that quotes the text). The date is year-month-day with
// ASCII digits: a year of four digits, or of one or two (a minus sign
// allowed) that takes its century by ExpandTwoDigitYear; a month and a day
// of one or two digits. Under the Japanese locale (1041) the date may also
// be written with slashes ("2024/02/29"), the locale's short date form that
// the printed report shows. The time is hours:minutes:seconds, each of one
// or two digits, hours 0-23. Blanks around the text count for nothing.
struct FineTuneReading {
  double Value = 0;  // the date's midnight as a date value, or the time of day as a fraction of a day
  QString Refusal;   // empty when the text was read
  bool FullWidth = false;  // refused for full-width characters (digits an input method gave)
  bool Read() const { return Refusal.isEmpty(); }
};
FineTuneReading ReadFineTuneDate(const QString& text, std::int32_t lcid);
FineTuneReading ReadFineTuneTime(const QString& text);

// The message that refuses a fine-tune box's text: the reading's reason and
// how to type it, with the example the box was given. A text refused for
// full-width characters is asked for in half-width digits, since the
// example looks the same to an eye used to both.
QString FineTuneDateRefusal(const FineTuneReading& reading, const QString& example, std::int32_t lcid);
QString FineTuneTimeRefusal(const FineTuneReading& reading, const QString& example);

}  // namespace charting

// Starts zeroed; written only by the dialog's OK (or the unseen commit).
extern charting::TimeAlignSettings gTimeAlign;
