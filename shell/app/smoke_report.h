// Test-only: with LUMIVAR_SMOKE_QUIT_MS set, the program quits by itself
// that many milliseconds after start-up, with status 0 when its main window
// was shown. Before it quits it says on standard output what a person would
// find: the main window, the report opened from the command line (logfiles
// and pages), the chart styles the report window lists and the definitions
// the AutoReport dialog lists, so that a script can check the run command
// end to end:
//   lumivar: main window "Lumivar" shown
//   lumivar: report of 8 logfiles; pages: Vitals, Protocols, ..., Voice
//   lumivar: chart styles listed: Default, Area, ...
//   lumivar: AutoReports listed: Line Vitals, Voice Quality, Network Overview
#pragma once

namespace shell {

class MainWindow;

void QuitSoonForSmokeTest(const MainWindow& window);

}  // namespace shell
