// The AutoReport runner: plays gRunAReport on the interactive report window
// as a person would, chapter by chapter and chart slot by chart slot, and
// ends in the print preview of the report it made.
#pragma once

#include "autoreport/ireport_driver.h"

namespace autoreport {

void RunAReport(IReportDriver& window);

}  // namespace autoreport
