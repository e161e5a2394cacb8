/*
 * Plain arithmetic for the chart builders, with no shared state: series grouped into at most five
 * axes by unit code, a power-of-ten exponent and a Y-scale rule from an axis's extremes, the text
 * of a statistics-table cell, and series grouped into pies by statistic.
 */
#include "chart_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/text_lookup.h"

namespace charting {
namespace {

constexpr double kNoValue = -9999;

// "#,##0" and "#,##0.00": rounded, thousands separated by commas.
QString Grouped(double v, int decimals) {
  QString digits = QString::number(std::fabs(v), 'f', decimals);
  const qsizetype point = decimals > 0 ? digits.indexOf('.') : digits.size();
  // Commas go in every three digits to the left of the point, so 1234567.891 with two decimals
  // becomes "1,234,567.89".
  for (qsizetype i = point - 3; i > 0; i -= 3) digits.insert(i, ',');
  // The minus sign is added only when some digit is non-zero, so -0.001 at two decimals gives
  // "0.00".
  const bool negative = v < 0 && digits.contains(QRegularExpression("[1-9]"));
  return negative ? "-" + digits : digits;
}

// "0.00E+00".
QString Scientific(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2E", v);
  return QString::fromLatin1(text);
}

}  // namespace

std::vector<AxisGroup> GroupAxes(const std::vector<core::SeriesRef>& series) {
  std::vector<AxisGroup> groups;
  for (std::size_t k = 0; k < series.size(); ++k) {
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const AxisGroup& g) { return g.UnitCode == series[k].UnitCode; });
    if (it == groups.end()) {
      // A series of a sixth unit code is dropped, while later series of the five kept units still
      // join their axes.
      if (groups.size() == kMaxAxisGroups) continue;
      groups.push_back({series[k].UnitCode, {}});
      it = groups.end() - 1;
    }
    it->Series.push_back(static_cast<std::int32_t>(k + 1));
  }
  return groups;
}

// Steps of three: 45000 gives 3 and 0.0005 gives -6; zero or a negative value gives 0.
int ScaleExponent(double m) {
  if (m >= 1e12) return 12;
  if (m >= 1e9) return 9;
  if (m >= 1e6) return 6;
  if (m >= 1e3) return 3;
  if (m >= 1) return 0;
  if (m >= 1e-3) return -3;
  if (m >= 1e-6) return -6;
  if (m >= 1e-9) return -9;
  if (m > 0) return -12;
  return 0;
}

YScale YScaleFor(double maximum, double minimum) {
  if (maximum == 0 && minimum == 0) return {3, 0, 1};
  if (maximum > 0 && minimum >= 0) return {1, 0, 0};
  if (minimum < 0 && maximum <= 0) return {2, 0, 0};
  return {0, 0, 0};
}

QString FormatTableValue(double v, bool scaled) {
  if (v == kNoValue) return GetUIString(204);
  if (v <= -1000 || v >= 1000) return scaled ? Scientific(v) : Grouped(v, 0);
  // Zero shows "0" even on a scaled axis.
  if (v == 0) return QStringLiteral("0");
  if ((v >= 0.01 && v < 1000) || (v > -1000 && v <= -0.01)) return scaled ? Scientific(v) : Grouped(v, 2);
  if (v > 0 && v < 0.01) return scaled ? Scientific(v) : QStringLiteral("< 0.01");
  // Tiny negative values end here and never get scientific notation, even when scaled.
  return QStringLiteral("> -0.01");
}

std::vector<PieSubset> GroupPies(const core::ChartEntry& chart, const std::vector<core::ChartSeries>& cache) {
  std::vector<PieSubset> pies;
  for (std::size_t k = 0; k < chart.Series.size(); ++k) {
    const std::int32_t slot = chart.Series[k].Slot;
    // A skipped slot still uses up its index k, so the stored indexes stay positions in
    // chart.Series.
    if (slot < 1 || static_cast<std::size_t>(slot) > cache.size()) continue;
    const core::ChartSeries& s = cache[static_cast<std::size_t>(slot - 1)];
    auto it = std::find_if(pies.begin(), pies.end(),
                           [&](const PieSubset& p) { return p.StatGroup == s.StatGroup && p.Stat == s.Stat; });
    if (it == pies.end()) {
      pies.push_back({s.StatGroup, s.Stat, {}});
      it = pies.end() - 1;
    }
    it->Series.push_back(static_cast<std::int32_t>(k + 1));
  }
  return pies;
}

}  // namespace charting
