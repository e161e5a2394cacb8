// The benchmark chart: the current chart of a page whose measurements carry
// benchmark tests (chart kind 1) drawn on the page's trend graph with
// numeric X values. Each series reference stands for one test of one
// logfile (statistic k of the benchmark group is test k); each test's
// result table is drawn as curves against its own X values (frame size or
// load), one Y axis per test, at most five tests.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace charting {

inline constexpr std::size_t kMaxBenchmarkTests = 5;

// The axis titles of the tests' axis codes; empty for a code without one.
QString BenchmarkXAxisText(std::int16_t code);
QString BenchmarkYAxisText(std::int16_t code);

// Draws the current chart (gCurChart) of the shown page (gSelPage) on its
// trend graph. reinit: reset the graph and set it up again first. Nothing
// while the window loads; a chart without a test to draw leaves the graph
// hidden and empty.
void DrawBenchmarkChart(bool reinit);

}  // namespace charting
