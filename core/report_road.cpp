/*
 * Defines the report road flags, each 0 until the driver sets it.
 */
#include "report_road.h"

std::int16_t gAutoReportMode = 0;
std::int16_t gCancelled = 0;
std::int16_t gFileOverlay = 0;
std::int16_t gIfUserLabels = 0;
