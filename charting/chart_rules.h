// The arithmetic of the chart builders, apart from any graph: axis groups
// by unit code, the scale exponent of an axis, the Y-scale rule, the values
// of the statistics table, and the pies of a chart.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "core/report_model.h"

namespace charting {

// One Y axis of the trend and summary charts.
struct AxisGroup {
  std::int16_t UnitCode = 0;
  std::vector<std::int32_t> Series;  // 1-based series reference indexes, in chart order
  bool operator==(const AxisGroup&) const = default;
};
inline constexpr std::size_t kMaxAxisGroups = 5;

// Up to five axes, one per unit code in order of first appearance; a
// series of a sixth unit code is left out.
std::vector<AxisGroup> GroupAxes(const std::vector<core::SeriesRef>& series);

// The power of ten an axis of a scaled unit code (above 100) shows its
// values in, from its largest value.
int ScaleExponent(double maximum);

// The Y scale of an axis from its largest and smallest values: both 0 gives
// 0 to 1; all values at or above 0 start at 0; all at or below 0 end at 0;
// values of both signs scale automatically.
struct YScale {
  int Control = 0;  // 0 automatic, 1 minimum fixed, 2 maximum fixed, 3 both
  double Minimum = 0;
  double Maximum = 0;
  bool operator==(const YScale&) const = default;
};
YScale YScaleFor(double maximum, double minimum);

// A value of the statistics table ("n/a" for -9999); `scaled` when the axis
// shows its values in a power of ten.
QString FormatTableValue(double v, bool scaled);

// The pies of a chart: one per (statistic group, statistic) of the series'
// slots, in order of first appearance.
struct PieSubset {
  std::int32_t StatGroup = 0;
  std::int32_t Stat = 0;
  std::vector<std::int32_t> Series;  // 1-based series reference indexes, in chart order
  bool operator==(const PieSubset&) const = default;
};
std::vector<PieSubset> GroupPies(const core::ChartEntry& chart, const std::vector<core::ChartSeries>& cache);

}  // namespace charting
