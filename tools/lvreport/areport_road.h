// lvreport's AutoReport mode: a saved definition played on logfiles through
// the program's own report road and windows, offscreen, ending in a PDF.
#pragma once

#include <QString>
#include <QStringList>

namespace lvreport {

// Prints the names of the definitions that can be run (the user's own file,
// else the default file), one per line.
int ListAReports();

// Runs definition `name` on the logfiles and saves the report as `pdf`.
// 0 only when the PDF was written; 1 (with a message) otherwise.
int RunAReportToPdf(const QString& name, const QString& pdf, const QStringList& files);

}  // namespace lvreport
