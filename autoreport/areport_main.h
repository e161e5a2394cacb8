// The AutoReport runner: plays gRunAReport on the interactive report window
// as a person would, chapter by chapter and chart slot by chart slot, and
// ends in the print preview of the report it made.
#pragma once

#include <vector>

#include "autoreport/ireport_driver.h"

namespace autoreport {

// Plays the run. The charts it left out of the printed report (without any
// value, say) are counted in the status bar as it closes, and returned.
std::vector<preport::LeftOutChart> RunAReport(IReportDriver& window);

}  // namespace autoreport
