// AutoReport definitions as the profile store keeps them (profile kind 2): a
// layout, chart styles and chapters of 20 chart slots each. The store reads
// and writes them without interpreting them, except for the embedded layout
// and chart styles (merged into the profile lists) and the chapter list.
// Count fields, not array sizes, say how many entries are valid; arrays may
// hold stale elements, which files carry unchanged.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "profile_records.h"
#include "profiles_cs.h"

namespace settings {

// One statistic of a chart slot: 8 bytes in the file, the statistic id and
// four bytes that every writer leaves 0 (kept as read).
struct AReportStat {
  std::int32_t StatId = 0;
  std::int32_t Unused = 0;
  bool operator==(const AReportStat&) const = default;
};

// One chart slot of a chapter.
struct AReportChart {
  QString Name;
  QString Description;
  std::int16_t Defined = 0;
  std::int16_t Include = 0;
  std::int16_t ChartsToAdd = 0;
  QString MainTitle;
  QString SubTitle;
  QString ExtraTitle;
  double ChartStyleID = 0;     // 0 = the definition's style
  std::int16_t PlotStyle = 0;  // -1 = the style's own
  std::int16_t StatCount = 0;
  std::vector<AReportStat> StatIds;
  std::int16_t StreamSelect = 0;
  std::int16_t Spare = 0;
  std::int16_t TopNBy = 0;
  std::int16_t TopNCount = 0;
  std::int16_t TopNSignificance = 0;
  std::int16_t Sort = 0;
  std::array<std::uint8_t, 256> Reserved{};
  bool operator==(const AReportChart&) const = default;
};

inline constexpr std::size_t kChartsPerChapter = 20;

struct AReportChapter {
  QString Name;
  QString Description;
  std::int16_t MeasType = 0;  // measurement category 0 to 12
  std::int16_t Include = 0;
  std::array<AReportChart, kChartsPerChapter> Charts;
  bool operator==(const AReportChapter&) const = default;
};

struct AReportDefinition {
  double ID = 0;
  QString Name;
  QString Description;
  LayoutProfile Layout;
  double ChartStyleID = 0;  // 0 = the default style
  std::int16_t ChartStyleCount = 0;
  std::vector<ChartStyle> EmbeddedChartStyles;
  std::int16_t StreamsOption = 0;
  std::int16_t ChapterCount = 0;
  std::vector<AReportChapter> Chapters;
  bool operator==(const AReportDefinition&) const = default;
};

}  // namespace settings
