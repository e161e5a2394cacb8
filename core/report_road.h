// Flags of one report's road from the logfile selection to the interactive
// report; set by the program's report driver and its dialogs, read by the
// model build, the time alignment and the AutoReport. 0 at start.
#pragma once

#include <cstdint>

// -1 while the report being built is an AutoReport.
extern std::int16_t gAutoReportMode;
// -1 when the last modal dialog was cancelled or the last report step failed.
extern std::int16_t gCancelled;
// -1 when the logfile selection asked to overlay the logfiles' start times.
extern std::int16_t gFileOverlay;
// -1 when the logfile selection asked to name the interfaces.
extern std::int16_t gIfUserLabels;
