// The series cache of each page: one slot per charted selection (interface,
// direction, page, stream group, stream, statistic group, statistic) holding
// its points copied out of the measurement's cube inside the trim window and
// shifted by the interface's time shift, with their minimum, mean, maximum
// and sum. A slot is freed by clearing its in-use flag and reused first.
#pragma once

#include <cstdint>

namespace charting {

// Finds, reuses or fills the slot of the committed selection on page
// gChartPage; 0 when the logfile has no data for it.
std::int32_t GetSeriesSlot();
// Fills slot s's points and statistics from the source that
// SelectSeriesSource(s) set.
void LoadSeriesPoints(std::int32_t s);
// Points the cube cursors (gCurrentLogFile, gCurrentMeasurement,
// gCurrentStream, gCurrentGroup, gCurrentStat, gCurrentDirection) at slot s.
void SelectSeriesSource(std::int32_t s);

// Looks every series of every chart of every page up again (after the time
// alignment changed), so that no chart mixes alignments. The committed
// selection is left as it was.
void RefreshAllSeries();

}  // namespace charting
