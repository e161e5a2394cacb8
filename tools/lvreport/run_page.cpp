/*
 * Sets the page an lvreport run prints on from the stored printer setup, with the command line's
 * paper or orientation in its place, and reports on stderr when the report cannot fit that page.
 */
#include "run_page.h"

#include <QString>

#include <iostream>
#include <optional>

#include "document/program_printer.h"
#include "preport/report_page.h"

namespace lvreport {

void ChooseRunPage(const CommandLine& line) {
  preport::LoadPrinterSetup();
  // With neither option the stored setup stands and no printer is chosen for the run.
  if (!line.paper && !line.orientation) return;
  const QPageLayout page = preport::ReportPage();
  doc::ChooseProgramPrinter(doc::ProgramPrinterName().value_or(QString()),
                            doc::PageOf(line.paper.value_or(page.pageSize()),
                                        line.orientation.value_or(page.orientation())));
}

bool PageRefused() {
  const std::optional<QString> refusal = preport::PageRefusal(preport::ReportPage());
  if (refusal) std::cerr << "lvreport: " << refusal->toStdString() << "\n";
  return refusal.has_value();
}

}  // namespace lvreport
