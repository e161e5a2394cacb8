/*
 * Shares a height among a top panel, a statistics panel and the chart. Rows are hidden from the
 * end of the top panel, then of the statistics panel, until the chart reaches smallChart or each
 * panel is down to one row.
 */
#include "ireport/panel_heights.h"

#include <algorithm>
#include <numeric>

namespace ireport {

namespace {

int RowCount(const PanelRows& panel) { return static_cast<int>(panel.rows.size()); }

}  // namespace

// The panel's fixed part plus its first `shown` rows, plus acrossWhole when every row shows or
// acrossScrolling otherwise, and never less than `least`.
int PanelHeight(const PanelRows& panel, int shown) {
  const int count = RowCount(panel);
  shown = std::clamp(shown, 0, count);
  const int rows = std::accumulate(panel.rows.begin(), panel.rows.begin() + shown, 0);
  const int across = shown == count ? panel.acrossWhole : panel.acrossScrolling;
  return std::max(panel.fixed + rows + across, panel.least);
}

PanelHeights SharePanelHeights(const PanelRows& top, const PanelRows& stats, int room, int smallChart) {
  int topShown = RowCount(top);
  int statShown = RowCount(stats);
  const auto chartLeft = [&] { return room - PanelHeight(top, topShown) - PanelHeight(stats, statShown); };
  // Each step hides the last row still shown, while the chart is short.
  while (chartLeft() < smallChart && topShown > 1) --topShown;
  while (chartLeft() < smallChart && statShown > 1) --statShown;
  PanelHeights heights;
  heights.top = PanelHeight(top, topShown);
  heights.stats = PanelHeight(stats, statShown);
  // The chart may stay shorter than smallChart, and is 0 when the panels already fill the room.
  heights.chart = std::max(0, chartLeft());
  heights.topRows = topShown;
  heights.statRows = statShown;
  return heights;
}

}  // namespace ireport
