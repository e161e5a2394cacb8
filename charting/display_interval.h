// The display interval: a chart setting that names an interval for the chart
// series. Its dialog shows the setting and lets the person pick an option,
// but closing it never changes the setting, so every series shows the logged
// samples (interval seconds 0).
#pragma once

#include <cstdint>

namespace charting {

struct DisplayIntervalSettings {
  std::int16_t Option = 0;  // 0 As Logged, 1 Day, 2 Hour, 3 10 Minutes, 4 Minute, 5 Custom
  std::int32_t IntervalSeconds = 0;
  double CustomTime = 0;  // time of day for Custom
};

inline constexpr std::int16_t kDisplayIntervalCustom = 5;

// The dialog's choice while it is open.
class DisplayIntervalChoice {
 public:
  DisplayIntervalChoice();  // the option of the setting
  void Choose(std::int16_t option) { option_ = option; }
  std::int16_t Option() const { return option_; }
  bool TimeEnabled() const { return option_ == kDisplayIntervalCustom; }

 private:
  std::int16_t option_;
};

}  // namespace charting

extern charting::DisplayIntervalSettings gDisplayInterval;
