#include "platform/document/program_printer.h"

#include <QPageLayout>
#include <QPrinter>
#include <QString>

#include <optional>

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

std::optional<PrinterChoice>& Choice() {
  static std::optional<PrinterChoice> choice;
  return choice;
}

}  // namespace

void StartFromProgramPrinter(QPrinter& printer, const QPageSize& usualPaper) {
  const std::optional<PrinterChoice>& choice = Choice();
  if (!choice) {
    if (usualPaper.isValid()) printer.setPageSize(usualPaper);
    printer.setPageOrientation(QPageLayout::Landscape);
    return;
  }
  printer.setOutputFormat(choice->format);
  if (choice->format == QPrinter::NativeFormat) printer.setPrinterName(choice->printerName);
  printer.setOutputFileName(choice->outputFile);
  printer.setPageLayout(choice->layout);
  printer.setCopyCount(choice->copies);
  printer.setColorMode(choice->color);
  printer.setDuplex(choice->duplex);
}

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

QPageSize ProgramPrinterPaper(const QPageSize& usualPaper) {
  const std::optional<PrinterChoice>& choice = Choice();
  return choice && choice->layout.pageSize().isValid() ? choice->layout.pageSize() : usualPaper;
}

void ResetProgramPrinter() { Choice().reset(); }

QString PrintedWhere(const QPrinter& printer) {
  if (!printer.outputFileName().isEmpty()) return QStringLiteral("to ") + printer.outputFileName();
  return QStringLiteral("on ") + printer.printerName();
}

}  // namespace platform::doc
