/*
 * Keeps the Printer Setup choice for the whole process and applies it to each new QPrinter. Until
 * a choice is stored, a printer gets the usual paper in landscape, and it becomes a PDF printer
 * while a ScopedNoSystemPrinter is alive. EnsurePrintTarget asks for a PDF file when a printer has
 * neither a named system printer nor an output file. After a print into a PDF file, FinishPdfPrint
 * records the text again from the same painting and mends the file's fonts. PrintFailedText words
 * a failure from the same printer state.
 */
#include "platform/document/program_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

#include "platform/document/pdf.h"
#include "platform/ui_seam.h"

namespace platform::doc {
namespace {

// What Printer Setup chose; empty until it was accepted.
struct PrinterChoice {
  QString printerName;
  QPrinter::OutputFormat format = QPrinter::NativeFormat;
  QString outputFile;
  QPageLayout layout;
  int copies = 1;
  QPrinter::ColorMode color = QPrinter::Color;
  QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
};

// This is a function-local static, made on first call and shared by every caller. It stays nullopt
// until SetProgramPrinter or after ResetProgramPrinter.
std::optional<PrinterChoice>& Choice() {
  static std::optional<PrinterChoice> choice;
  return choice;
}

bool& SystemPrinterHidden() {
  static bool hidden = false;
  return hidden;
}

}  // namespace

// The flag's previous value is kept and restored by the destructor, so nested scopes unwind back
// to the outer state.
ScopedNoSystemPrinter::ScopedNoSystemPrinter() : before_(SystemPrinterHidden()) { SystemPrinterHidden() = true; }

ScopedNoSystemPrinter::~ScopedNoSystemPrinter() { SystemPrinterHidden() = before_; }

void StartFromProgramPrinter(QPrinter& printer, const QPageSize& usualPaper) {
  const std::optional<PrinterChoice>& choice = Choice();
  if (!choice) {
    // A PDF printer without a file: what a machine without a printer gives.
    if (SystemPrinterHidden()) printer.setOutputFormat(QPrinter::PdfFormat);
    if (usualPaper.isValid()) printer.setPageSize(usualPaper);
    printer.setPageOrientation(QPageLayout::Landscape);
    return;
  }
  printer.setOutputFormat(choice->format);
  // The name is set only for native output, so a PDF choice does not bring a system printer name
  // into the printer.
  if (choice->format == QPrinter::NativeFormat) printer.setPrinterName(choice->printerName);
  printer.setOutputFileName(choice->outputFile);
  printer.setPageLayout(choice->layout);
  printer.setCopyCount(choice->copies);
  printer.setColorMode(choice->color);
  printer.setDuplex(choice->duplex);
}

// A later call replaces the whole choice, not single settings.
void SetProgramPrinter(const QPrinter& printer) {
  PrinterChoice choice;
  choice.printerName = printer.printerName();
  choice.format = printer.outputFormat();
  choice.outputFile = printer.outputFileName();
  choice.layout = printer.pageLayout();
  choice.copies = printer.copyCount();
  choice.color = printer.colorMode();
  choice.duplex = printer.duplex();
  Choice() = choice;
}

// Falls back to usualPaper when nothing was chosen or the chosen layout's page size is invalid.
QPageSize ProgramPrinterPaper(const QPageSize& usualPaper) {
  const std::optional<PrinterChoice>& choice = Choice();
  return choice && choice->layout.pageSize().isValid() ? choice->layout.pageSize() : usualPaper;
}

void ResetProgramPrinter() { Choice().reset(); }

// The output file wins: a printer with a file reads "to …" even when it also names a printer.
QString PrintedWhere(const QPrinter& printer) {
  if (!printer.outputFileName().isEmpty()) return QStringLiteral("to ") + printer.outputFileName();
  return QStringLiteral("on ") + printer.printerName();
}

QString ProposedPrintFile() {
  const QString home = QDir::homePath();
  const QString current = QDir::currentPath();
  // The added slash keeps a sibling such as "/home/user2" from counting as inside "/home/user".
  const bool inHome = current == home || current.startsWith(home.endsWith(u'/') ? home : home + u'/');
  return QDir(inHome ? current : home).filePath(QStringLiteral("print.pdf"));
}

bool EnsurePrintTarget(QPrinter& printer, QWidget* parent) {
  // A named native printer, or any printer with an output file, already has a target. Only
  // otherwise is the user asked.
  const bool toPrinter = printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
  if (toPrinter || !printer.outputFileName().isEmpty()) return true;
  platform::ui::FileRequest request;
  request.mode = platform::ui::FileRequest::Mode::Save;
  request.caption = QStringLiteral("Print to File (PDF)");
  request.directory = ProposedPrintFile();
  request.filter = QStringLiteral("PDF Files (*.pdf)");
  request.defaultExtension = QStringLiteral("pdf");
  const std::optional<QStringList> files = platform::ui::Current().ChooseFiles(parent, request);
  // Cancelling or choosing nothing returns false and leaves the printer untouched.
  if (!files || files->isEmpty() || files->front().isEmpty()) return false;
  QString path = files->front();
  // "report" becomes "report.pdf", while a name with any suffix, such as "report.txt", is kept.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  return true;
}

void DescribePdfPrint(QPrinter& printer, const QString& title, const QString& creator) {
  printer.setDocName(title);
  printer.setCreator(creator);
}

namespace {

// Only PDF output into a named file is read back and rewritten. Native printing is left as it is.
bool PrintsIntoPdfFile(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

// encodeName gives the file system's bytes for the name, so a non-ASCII name reaches the same file
// Qt wrote.
std::filesystem::path PrintedFile(const QPrinter& printer) {
  return QFile::encodeName(printer.outputFileName()).toStdString();
}

}  // namespace

// The text is recorded at the printer's page size and resolution, with the painting that drew the
// print, so fonts, breaks and elisions match the file.
void FinishPdfPrint(const QPrinter& printer, int pages, const PagePainting& paint) {
  if (!PrintsIntoPdfFile(printer)) return;
  MendPrintedPdf(PrintedFile(printer),
                 RecordShownText(pages, QSize(printer.width(), printer.height()), printer.resolution(), paint));
}

void FinishPdfPrint(const QPrinter& printer, const Document& document) {
  if (!PrintsIntoPdfFile(printer)) return;
  MendPrintedPdf(PrintedFile(printer), RecordShownText(document, printer.resolution()));
}

QString PrintFailedText(const QString& what, const QPrinter& printer) {
  const QString file = printer.outputFileName();
  if (file.isEmpty() && printer.printerName().isEmpty()) {
    return QStringLiteral("%1 could not be printed: no printer is set up. Choose a printer, or Print to File (PDF), "
                          "in File > Printer Setup.")
        .arg(what);
  }
  if (file.isEmpty()) {
    return QStringLiteral("%1 could not be printed on %2. Check that the printer is ready, or choose another printer "
                          "in File > Printer Setup.")
        .arg(what, printer.printerName());
  }
  const QFileInfo info(file);
  // The reason is chosen in order: the path is a folder, its parent folder is missing, or
  // otherwise a general write failure.
  const QString why = info.isDir()           ? QStringLiteral("it is a folder")
                      : !info.dir().exists() ? QStringLiteral("its folder does not exist")
                                             : QStringLiteral("the file could not be written there");
  return QStringLiteral("%1 could not be printed to %2: %3. Choose another file or a printer in File > Printer Setup.")
      .arg(what, file, why);
}

}  // namespace platform::doc
