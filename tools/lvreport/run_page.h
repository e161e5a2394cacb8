// The page an lvreport run prints on, and the report judged against it
// before any logfile is read, on either road.
#pragma once

#include "command_line.h"

namespace lvreport {

// The page Printer Setup keeps, as the program prints on it, with the paper
// or orientation the command line names instead for this run alone
// (nothing is stored).
void ChooseRunPage(const CommandLine& line);

// Whether the report, with the layout in force, cannot be laid out on the
// run's page: said on stderr, naming the paper and why.
bool PageRefused();

}  // namespace lvreport
