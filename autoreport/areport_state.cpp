/*
 * Holds the dialog's chosen definition index and its edit mode.
 */
#include "autoreport/areport_state.h"

std::int16_t gAReportIndex = 0;
std::int16_t gAReportEditMode = 0;
