// lvreport's AutoReport mode: a saved definition played on logfiles through
// the program's own report road and windows, offscreen, ending in a PDF.
#pragma once

#include <QString>
#include <QStringList>

namespace lvreport {

// The exit status of a run whose PDF is in place, but whose folder could not
// be flushed (the disk reported an error; the file may not survive a power
// failure).
inline constexpr int kExitUnconfirmed = 4;

// Prints the names of the definitions that can be run (the user's own file,
// else the default file), one per line. 1, with the profile store's message,
// when the file of definitions could not be read or is not one.
int ListAReports();

// Runs definition `name` on the logfiles and saves the report as `pdf`.
// 0 when the PDF was written; kExitUnconfirmed (with a message) when it was
// written but not confirmed; 1 (with a message) otherwise, among them when
// the file of definitions could not be read or is not one.
int RunAReportToPdf(const QString& name, const QString& pdf, const QStringList& files);

}  // namespace lvreport
