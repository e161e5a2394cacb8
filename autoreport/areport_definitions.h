// What a definition, a chapter and a chart slot hold when they are new, and
// the rules every editor of them keeps.
#pragma once

#include "settings/areport_records.h"

namespace autoreport {

// True when the slot was stored by the slot editor and every value lies in
// its range (TopNCount 1-100, ChartsToAdd 0-6, Sort and StreamSelect 0 or 1,
// PlotStyle -1 to 11). A slot out of range is kept as stored but reads as
// not defined: never played, shown empty.
bool SlotDefined(const settings::AReportChart& chart);

}  // namespace autoreport
