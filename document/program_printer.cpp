/*
 * Holds the program-wide printer choice in one optional PrinterChoice, which SetProgramPrinter and
 * ChooseProgramPrinter write and StartFromProgramPrinter, ProgramPrinterPage and
 * ProgramPrinterName read. Until it is set, prints fall back to the system default printer or,
 * while a ScopedNoSystemPrinter hides system printers, to a PDF printer. Paper helpers name, list
 * and look up QPageSize values and convert pages to twips. A print into a PDF file passes through
 * EnsurePrintTarget, which asks for a file when there is no destination, and then through
 * FinishPdfPrint, which mends the written file.
 */
#include "document/program_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

#include "document/pdf/pdf.h"
#include "document/twip_layout.h"
#include "platform/ui_seam.h"

namespace doc {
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

// A function-local static, so every caller in the process shares one choice; empty means Printer
// Setup has not been accepted.
std::optional<PrinterChoice>& Choice() {
  static std::optional<PrinterChoice> choice;
  return choice;
}

bool& SystemPrinterHidden() {
  static bool hidden = false;
  return hidden;
}

}  // namespace

// Saving the earlier flag lets nested scopes restore it in reverse order.
ScopedNoSystemPrinter::ScopedNoSystemPrinter() : before_(SystemPrinterHidden()) { SystemPrinterHidden() = true; }

ScopedNoSystemPrinter::~ScopedNoSystemPrinter() { SystemPrinterHidden() = before_; }

void StartFromProgramPrinter(QPrinter& printer, const QPageSize& usualPaper) {
  const std::optional<PrinterChoice>& choice = Choice();
  if (!choice) {
    // A PDF printer without a file: what a machine without a printer gives.
    if (SystemPrinterHidden()) printer.setOutputFormat(QPrinter::PdfFormat);
    if (usualPaper.isValid()) printer.setPageSize(usualPaper);
    // Before any choice the page lies across, the chart's page; documents take their page from
    // ProgramPrinterPage instead.
    printer.setPageOrientation(QPageLayout::Landscape);
    return;
  }
  printer.setOutputFormat(choice->format);
  if (choice->format == QPrinter::NativeFormat) printer.setPrinterName(choice->printerName);
  // An empty name would turn a PDF printer back into the system's printer:
  // "Print to File (PDF)" names its file when it prints.
  if (!choice->outputFile.isEmpty()) printer.setOutputFileName(choice->outputFile);
  // A printer that keeps margins of its own refuses a page without any:
  // it takes the paper and orientation still.
  if (!printer.setPageLayout(choice->layout)) {
    printer.setPageSize(choice->layout.pageSize());
    printer.setPageOrientation(choice->layout.orientation());
  }
  printer.setCopyCount(choice->copies);
  printer.setColorMode(choice->color);
  printer.setDuplex(choice->duplex);
}

void SetProgramPrinter(const QPrinter& printer) {
  PrinterChoice choice;
  choice.printerName = printer.printerName();
  choice.format = printer.outputFormat();
  choice.outputFile = printer.outputFileName();
  // The full layout is kept, margins included; ChooseProgramPrinter stores only margin-free pages.
  choice.layout = printer.pageLayout();
  choice.copies = printer.copyCount();
  choice.color = printer.colorMode();
  choice.duplex = printer.duplex();
  Choice() = choice;
}

void ChooseProgramPrinter(const QString& printerName, const QPageLayout& page) {
  PrinterChoice choice = Choice().value_or(PrinterChoice{});
  // A known name is kept. An unknown one becomes the system default, which is empty when there is
  // no printer or printers are hidden, and an empty name then selects PDF output. Copies, colour
  // and duplex come from the earlier choice or the defaults.
  const bool known = !printerName.isEmpty() && SystemPrinterNames().contains(printerName);
  choice.printerName = known ? printerName : printerName.isEmpty() ? QString() : SystemDefaultPrinterName();
  choice.format = choice.printerName.isEmpty() ? QPrinter::PdfFormat : QPrinter::NativeFormat;
  choice.outputFile.clear();
  choice.layout = PageOf(page.pageSize(), page.orientation());
  Choice() = choice;
}

QPageLayout ProgramPrinterPage(const QPageSize& usualPaper) {
  const std::optional<PrinterChoice>& choice = Choice();
  // A chosen layout whose paper is invalid falls back to the usual paper upright, as before any
  // choice.
  if (choice && choice->layout.pageSize().isValid()) {
    return PageOf(choice->layout.pageSize(), choice->layout.orientation());
  }
  return PageOf(usualPaper, QPageLayout::Portrait);
}

std::optional<QString> ProgramPrinterName() {
  const std::optional<PrinterChoice>& choice = Choice();
  if (!choice) return std::nullopt;
  // An empty string (PDF) stays distinct from nullopt (no choice yet).
  return choice->format == QPrinter::NativeFormat ? choice->printerName : QString();
}

void ResetProgramPrinter() { Choice().reset(); }

QStringList SystemPrinterNames() {
  if (SystemPrinterHidden()) return {};
  return QPrinterInfo::availablePrinterNames();
}

QString SystemDefaultPrinterName() {
  if (SystemPrinterHidden()) return {};
  const QString name = QPrinterInfo::defaultPrinterName();
  if (!name.isEmpty()) return name;
  const QStringList all = QPrinterInfo::availablePrinterNames();
  // With no default set, the first listed printer stands in.
  return all.isEmpty() ? QString() : all.front();
}

QList<QPageSize> StandardPapers() {
  QList<QPageSize> papers;
  // Every id from 0 to LastPageSize except Custom, in enum order.
  for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
    if (id != QPageSize::Custom) papers << QPageSize(static_cast<QPageSize::PageSizeId>(id));
  }
  return papers;
}

QString PaperName(const QPageSize& paper) {
  if (paper.id() == QPageSize::Custom) return paper.name();
  // The standard size's own name, whatever a printer calls it; the ISO B
  // sizes (keys "ISOB5", "ISOB5Extra") say so, as "B5" is JIS B5.
  const QPageSize standard(paper.id());
  const bool isoB = standard.key().startsWith(QLatin1String("ISOB"));
  return isoB ? QStringLiteral("ISO ") + standard.name() : standard.name();
}

QList<QPageSize> PapersOf(const QString& printerName) {
  if (!printerName.isEmpty() && SystemPrinterNames().contains(printerName)) {
    QList<QPageSize> papers;
    // Invalid sizes a driver reports are dropped; if none remain, or the printer is unknown, the
    // standard list is used.
    for (const QPageSize& paper : QPrinterInfo::printerInfo(printerName).supportedPageSizes()) {
      if (paper.isValid()) papers << paper;
    }
    if (!papers.isEmpty()) return papers;
  }
  return StandardPapers();
}

std::optional<QPageSize> PaperNamed(const QString& name) {
  const QString wanted = name.trimmed();
  if (wanted.isEmpty()) return std::nullopt;
  const QList<QPageSize> papers = StandardPapers();
  // Names are tried across the whole list before keys, so a name match on one paper wins over a
  // key match on an earlier one; "  a4 " trims to "a4" and matches the name "A4".
  for (const QPageSize& paper : papers) {
    if (PaperName(paper).compare(wanted, Qt::CaseInsensitive) == 0) return paper;
  }
  for (const QPageSize& paper : papers) {
    if (paper.key().compare(wanted, Qt::CaseInsensitive) == 0) return paper;
  }
  return std::nullopt;
}


QSize PageTwips(const QPageLayout& page) {
  const QSizeF paper = PaperTwips(page.pageSize());
  const QSize upright(qRound(paper.width()), qRound(paper.height()));
  // Landscape swaps the rounded sides: an upright page W × H twips becomes H × W.
  return page.orientation() == QPageLayout::Landscape ? upright.transposed() : upright;
}

QPageLayout PageOf(const QPageSize& paper, QPageLayout::Orientation orientation) {
  return QPageLayout(paper, orientation, QMarginsF(0, 0, 0, 0));
}

QPageSize PageAsPaper(const QPageLayout& page) {
  if (page.orientation() != QPageLayout::Landscape) return page.pageSize();
  const QPageSize& paper = page.pageSize();
  // The transposed definition size keeps its units, and ExactMatch stops Qt from snapping it back
  // to a standard upright size.
  return QPageSize(paper.definitionSize().transposed(), paper.definitionUnits(), paper.name(), QPageSize::ExactMatch);
}

QString PrintedWhere(const QPrinter& printer) {
  // A file name wins over the printer name.
  if (!printer.outputFileName().isEmpty()) return QStringLiteral("to ") + printer.outputFileName();
  return QStringLiteral("on ") + printer.printerName();
}

QString ProposedPrintFile() {
  const QString home = QDir::homePath();
  const QString current = QDir::currentPath();
  // The trailing slash keeps a sibling such as /home/user2 from counting as inside /home/user.
  const bool inHome = current == home || current.startsWith(home.endsWith(u'/') ? home : home + u'/');
  return QDir(inHome ? current : home).filePath(QStringLiteral("print.pdf"));
}

bool EnsurePrintTarget(QPrinter& printer, QWidget* parent) {
  // A native printer with a name, or any printer with a file, already has somewhere to print.
  const bool toPrinter = printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty();
  if (toPrinter || !printer.outputFileName().isEmpty()) return true;
  platform::ui::FileRequest request;
  request.mode = platform::ui::FileRequest::Mode::Save;
  request.caption = QStringLiteral("Print to File (PDF)");
  request.directory = ProposedPrintFile();
  request.filter = QStringLiteral("PDF Files (*.pdf)");
  request.defaultExtension = QStringLiteral("pdf");
  const std::optional<QStringList> files = platform::ui::Current().ChooseFiles(parent, request);
  if (!files || files->isEmpty() || files->front().isEmpty()) return false;
  QString path = files->front();
  // Only a missing suffix gets .pdf: "report" becomes "report.pdf", while "report.txt" is kept as
  // typed.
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

bool PrintsIntoPdfFile(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

std::filesystem::path PrintedFile(const QPrinter& printer) {
  // encodeName converts the name to the local file-system encoding before it becomes a path.
  return QFile::encodeName(printer.outputFileName()).toStdString();
}

}  // namespace

void FinishPdfPrint(const QPrinter& printer, int pages, const PagePainting& paint) {
  if (!PrintsIntoPdfFile(printer)) return;
  // The text is recorded at the printer's page size in device pixels and at its resolution, the
  // same values the print itself used.
  MendPrintedPdf(PrintedFile(printer),
                 RecordShownText(pages, QSize(printer.width(), printer.height()), printer.resolution(), paint), nullptr,
                 PageTwips(printer.pageLayout()));
}

void FinishPdfPrint(const QPrinter& printer, const Document& document) {
  if (!PrintsIntoPdfFile(printer)) return;
  MendPrintedPdf(PrintedFile(printer), RecordShownText(document, printer.resolution()), nullptr,
                 PageTwips(printer.pageLayout()));
}

QString PrintFailedText(const QString& what, const QPrinter& printer) {
  const QString file = printer.outputFileName();
  // No file and no printer name means nothing was set up; otherwise the presence of a file name
  // decides between the printer and file messages.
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
  // The reason checks for a folder at the path first, then for a missing parent folder, and
  // otherwise reports a general write failure.
  const QString why = info.isDir()           ? QStringLiteral("it is a folder")
                      : !info.dir().exists() ? QStringLiteral("its folder does not exist")
                                             : QStringLiteral("the file could not be written there");
  return QStringLiteral("%1 could not be printed to %2: %3. Choose another file or a printer in File > Printer Setup.")
      .arg(what, file, why);
}

}  // namespace doc
