// A document printed as a person prints it into a PDF: by Create PDF and
// by Print (into a PDF file), so that a test reads both. Header-only.
#pragma once

#include <QPrinter>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "document/document.h"
#include "document/pdf/pdf.h"
#include "document/program_printer.h"
#include "document/render.h"

namespace testing_support {

// The document as Create PDF writes it and as Print prints it (into a PDF
// file), in `folder`: the two files, or none (and a failure) where either
// is not written.
inline std::vector<QString> CreatedAndPrintedPdfs(const doc::Document& doc, const std::filesystem::path& folder) {
  const QString created = QString::fromStdString((folder / "created.pdf").string());
  if (doc::WritePdf(doc, created.toStdString(), {"Lumivar", "Printed"}) != platform::WriteResult::Written) {
    ADD_FAILURE() << "Create PDF wrote no file";
    return {};
  }
  const QString printed = QString::fromStdString((folder / "printed.pdf").string());
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(printed);
  if (!doc::PrintDocument(doc, printer)) {
    ADD_FAILURE() << "Print printed nothing";
    return {};
  }
  doc::FinishPdfPrint(printer, doc);
  return {created, printed};
}

}  // namespace testing_support
