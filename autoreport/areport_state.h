// The AutoReport dialogs' editing state: which definition, chapter and chart
// slot is being edited, and whether the dialog edits definitions or chooses
// one to run. (What a run shares with the charts lives in
// charting/areport_state.h.)
#pragma once

#include <cstdint>

extern std::int16_t gAReportIndex;     // 0-based index in gProfiles.AReports
extern std::int16_t gAReportEditMode;  // -1: edit the definitions; 0: choose one to run
