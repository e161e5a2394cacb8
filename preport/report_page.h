// The page the printed report prints on: the printer's page as Printer
// Setup left it (paper and orientation), else the locale's usual paper
// upright; the same for the preview, Print, Create PDF, an AutoReport's run
// and lvreport. A page the report cannot be laid out on is refused with a
// message naming the paper and why when the report is to print on it;
// Printer Setup may choose it still, for the charts it prints. Printer
// Setup's choice is kept beside the other settings, so that it holds after
// a restart as the machine's default printer does.
#pragma once

#include <QPageLayout>
#include <QString>

#include <optional>

class QWidget;

namespace preport {

// The report's page now.
QPageLayout ReportPage();

// The page a text that comes into the report (Get Text from File, a paste,
// a drop) is judged on, by the pages it prints: the report's page, or,
// where the report with the layout in force cannot be laid out on that one
// (Printer Setup keeps such a page for the charts), the locale's paper
// upright, the report's page when none is chosen. The report never prints
// on a page it cannot be laid out on.
QPageLayout TextsPage();

// "A4 portrait", "Letter / ANSI A landscape".
QString PageName(const QPageLayout& page);

// Where a refusal sends the person to choose another page: File > Printer
// Setup, whose page the report's Print Preview and Create PDF print on, or
// the report's Print dialog, which is open.
enum class ChooseIn { PrinterSetup, PrintDialog };

// Why the report (with the layout in force) cannot be laid out on `page`,
// as a message naming the paper, its size, what the report needs and where
// to choose one; nothing when it can.
std::optional<QString> PageRefusal(const QPageLayout& page, ChooseIn where = ChooseIn::PrinterSetup);
// Says the refusal, if any, in a message box; true when it did.
bool SayPageRefused(const QPageLayout& page, ChooseIn where = ChooseIn::PrinterSetup, QWidget* parent = nullptr);
// Printer Setup chose `page`: when the report cannot be laid out on it, says
// so, and that the page is kept for the charts, which print on it; true
// when it did.
bool SayPageOnlyForCharts(const QPageLayout& page, QWidget* parent = nullptr);

// Printer Setup's choice as the user's hive keeps it, in the Config key:
// "Printer" (the printer's name, empty for "Print to File (PDF)"), "Paper"
// (the paper's key, "A4", "Letter"), "PaperWidth" and "PaperHeight" (its
// size upright in twips, for a paper of a printer's own) and "Orientation"
// (1 portrait, 2 landscape).
//
// Makes the stored choice the program printer's (none stored: none). What
// is stored is read as outside input: a paper not known nor of a size
// between 1 and 100 inches is the locale's, an orientation other than 2 is
// portrait, and a printer this machine does not know is its default
// printer. A page the report cannot be laid out on is kept, as Printer
// Setup keeps it: the report is judged against it, with its layout, when
// it prints.
void LoadPrinterSetup();
// Stores the program printer's choice. A failure is said (the choice holds
// until the program ends) and returned as false.
bool SavePrinterSetup(QWidget* parent = nullptr);

}  // namespace preport
