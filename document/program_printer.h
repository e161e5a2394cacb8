// The program's printer: the printer and the page that Printer Setup
// chose. Every print starts from it: a print makes a printer of its own,
// hands it to StartFromProgramPrinter, and may then change it (in its print
// dialog, or the page layout a document needs) for that print alone.
// Until Printer Setup was accepted once, the program printer is the
// system's default printer; a document (the printed report) prints on the
// usual paper the caller names (the locale's) upright, a chart print on it
// across (StartFromProgramPrinter). Once Printer Setup chose, both take its
// paper and orientation.
// A machine without a printer prints into a PDF file; so does "Print to File
// (PDF)": until a print dialog named that file, a print asks for it
// (EnsurePrintTarget).
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QStringList>

#include <optional>

#include "document/document.h"
#include "document/pdf/pdf_fonts.h"

class QPrinter;
class QString;
class QWidget;

namespace doc {

// Gives `printer` the program printer's choice: before any, the system's
// default printer with `usualPaper` (when valid) across, the chart's page.
void StartFromProgramPrinter(QPrinter& printer, const QPageSize& usualPaper = QPageSize());
// The page a document prints on: the paper and orientation Printer Setup
// chose, else `usualPaper` upright. No margins.
QPageLayout ProgramPrinterPage(const QPageSize& usualPaper);
// The printer Printer Setup chose: its name, or empty for "Print to File
// (PDF)"; nothing before any choice.
std::optional<QString> ProgramPrinterName();
// Makes the choice of `printer` (as a print setup left it) the program printer.
void SetProgramPrinter(const QPrinter& printer);
// Printer Setup's choice: the printer named (empty: "Print to File (PDF)";
// a name the system does not know: its default printer) and the page
// (paper and orientation). The copies, colour and duplex the program
// printer held are kept; a file an earlier choice named is not.
void ChooseProgramPrinter(const QString& printerName, const QPageLayout& page);
// Back to the system's default printer (tests).
void ResetProgramPrinter();

// The printers of the system (none while a ScopedNoSystemPrinter lives),
// and the one it prints on by default (empty when there is none).
QStringList SystemPrinterNames();
QString SystemDefaultPrinterName();
// The program's one list of papers, the same for Printer Setup, the
// report's Print dialog, the messages that name a page and lvreport's
// --paper: every standard paper, each under a name of its own. A bare "B5"
// (B4, ...) is JIS B5, as printers, their drivers and Japanese users name
// it and as Printer Setup keeps it; the ISO size is named "ISO B5".
QList<QPageSize> StandardPapers();
// The name a paper is shown under: "A4", "JIS B5", "ISO B5", "Letter /
// ANSI A"; a printer's paper of a standard size by that size's name, a
// paper of its own by the name it has.
QString PaperName(const QPageSize& paper);
// The papers a print on `printerName` may take: those the printer names,
// or for "Print to File (PDF)" (empty name), and a printer that names
// none, every standard paper.
QList<QPageSize> PapersOf(const QString& printerName);
// The standard paper of that name ("A4", "letter", "jis b5", "ISO B5"),
// compared without case, else of that key, as Printer Setup keeps it
// ("Letter", "B5" for JIS B5, "ISOB5").
std::optional<QPageSize> PaperNamed(const QString& name);

// A page (paper and orientation) in twips, as wide and high as it prints.
QSize PageTwips(const QPageLayout& page);
// A page with no margins: `paper` upright or across.
QPageLayout PageOf(const QPageSize& paper, QPageLayout::Orientation orientation);
// The page as a paper of its own, as wide and as high as the page prints:
// the paper itself when upright.
QPageSize PageAsPaper(const QPageLayout& page);

// While it lives, the program printer acts as on a machine without a
// printer: until Printer Setup chose one, a print has no printer of the
// system to go to (tests, whatever printers the machine has).
class ScopedNoSystemPrinter {
 public:
  ScopedNoSystemPrinter();
  ~ScopedNoSystemPrinter();
  ScopedNoSystemPrinter(const ScopedNoSystemPrinter&) = delete;
  ScopedNoSystemPrinter& operator=(const ScopedNoSystemPrinter&) = delete;

 private:
  bool before_;
};

// Where `printer` prints, for a status text: "on <printer>", or "to <file>"
// when it prints into a file.
QString PrintedWhere(const QPrinter& printer);

// The file that Printer Setup's "Print to File (PDF)" proposes: print.pdf in
// the working folder when that lies in the home folder, else in the home folder.
QString ProposedPrintFile();

// A printer with nowhere to print (no printer of the system, no file named
// yet) is given the PDF file the person chooses in a save dialog through the
// UI seam, which proposes ProposedPrintFile. False when the person cancelled:
// nothing is printed then, and that is no error.
bool EnsurePrintTarget(QPrinter& printer, QWidget* parent);

// A print into a PDF file carries what the report's PDF carries: `title`
// and `creator` in its document information (set before printing), each
// embedded font subset named by its tagged name, and text that copies and
// searches as it was printed (FinishPdfPrint, after printing). A print on a
// printer takes the title as its job's name.
void DescribePdfPrint(QPrinter& printer, const QString& title, const QString& creator);
// After a print of `pages` pages that `paint` drew on the printer: a PDF file
// is mended from the text the same painting draws once more, on a device
// that keeps only text (pdf_fonts.h). Nothing is done for a print on a
// printer. The file stays as printed (and readable) when it could not be
// mended.
void FinishPdfPrint(const QPrinter& printer, int pages, const PagePainting& paint);
// The same after PrintDocument printed the document.
void FinishPdfPrint(const QPrinter& printer, const Document& document);

// The message of a print that failed: `what` ("The chart") could not be
// printed where `printer` prints, why as far as it is known, and what to do.
QString PrintFailedText(const QString& what, const QPrinter& printer);

}  // namespace doc
