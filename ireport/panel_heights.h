// How the interactive report window shares its height between the two
// panels above the chart (the top panel and the statistics panel) and the
// chart below them. Pure arithmetic on the heights of the panels' rows, so
// that the rule is tested without a window; the window measures its rows,
// asks, and sizes its splitters with the answer. Heights are in pixels.
#pragma once

#include <vector>

namespace ireport {

// A panel above the chart, as the rows of controls it holds.
struct PanelRows {
  // Shown at any height: margins, a caption, a row of tabs, and rows that
  // never scroll (the top panel's command rows).
  int fixed = 0;
  // The rows that scroll when room is short, top to bottom, each with the
  // spacing above it. The first one is always shown.
  std::vector<int> rows;
  // What the panel adds while it shows every row (a horizontal scroll bar
  // when it is wider than the window) and while it scrolls down (the
  // horizontal scroll bar that the vertical one may bring).
  int acrossWhole = 0;
  int acrossScrolling = 0;
  // The least height Qt gives the panel (its scroll area's, with the
  // fixed rows); it never gets less.
  int least = 0;
};

struct PanelHeights {
  int top = 0;
  int stats = 0;
  int chart = 0;
  // How many of each panel's scrolling rows are shown whole.
  int topRows = 0;
  int statRows = 0;
};

// Shares `room` (the height of the top panel, the statistics panel and the
// chart together) so that both panels show every row and the chart takes
// what is left, however little. Only when that would leave the chart less
// than `smallChart` do the panels give way and scroll, in whole rows: the
// top panel's scrolling rows first, down to its first row, then the rows
// of statistic buttons, down to the first. Its fixed rows never go. The
// chart's height is never negative; the panels keep their least heights
// even when the room is shorter than that.
PanelHeights SharePanelHeights(const PanelRows& top, const PanelRows& stats, int room, int smallChart);

// The height of `panel` showing its first `shown` rows (all of them when
// `shown` is at least their number).
int PanelHeight(const PanelRows& panel, int shown);

}  // namespace ireport
