// Writing the document as a PDF file: pages drawn by Qt's PDF writer at 1440
// dots to the inch (one dot a twip), then, with libqpdf, the outline made
// from the document's tags and the fonts' text maps mended, and the
// result written to a temporary file in the target folder that is renamed
// to the target only when complete. A failed write leaves no file behind
// (and an older file of the same name as it was).
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <filesystem>
#include <vector>

#include "document/document.h"
#include "document/pdf/pdf_fonts.h"
#include "platform/atomic_file.h"

namespace doc {

struct PdfInfo {
  QString creator;
  QString title;
  // Tags whose names begin with this make the outline; the rest of the name
  // is the level, "|" and the entry's text ("%PDF_HEADER|2|Glossary").
  QString outlinePrefix = QStringLiteral("%PDF_HEADER|");
};

struct OutlineEntry {
  int level = 1;
  QString title;
  int page = 1;   // 1-based
  Twips top = 0;  // the tag's top on its page
};

// The outline entries of the document, in document order.
std::vector<OutlineEntry> OutlineOf(const Document& document, const QString& prefix);

// The finished PDF as bytes; empty with a reason in *error on failure.
QByteArray MakePdf(const Document& document, const PdfInfo& info, QString* error = nullptr);

// Writes the PDF to the path (see atomic_file.h), which must be a regular
// file or a new name in an existing folder (CheckOutputFile). Failed (with a
// reason in *error) when it could not be written; nothing is left behind then.
// Unconfirmed (with the disk's error in *error) when the file is in place but
// its folder could not be flushed.
platform::WriteResult WritePdf(const Document& document, const std::filesystem::path& path, const PdfInfo& info,
                     QString* error = nullptr);

// A PDF that Qt's printer wrote into a file (a print into a PDF file) given
// what MakePdf gives its own: each embedded subset named by its tagged font
// name, and text maps and marked spans that copy the text back as `shown`
// (the text the print drew, page by page: RecordShownText) shows it, letters
// drawn as boxes included (see pdf_fonts.h). Rewritten in place as
// WritePdf writes (see atomic_file.h); a path that is no regular file is
// left as the printer wrote it. Failed (with a reason in *error) when the
// file cannot be read as a PDF or not rewritten: the printed file is then as
// it was. Given the page's size (`pageTwips`, not empty), each page is made
// that size to the twip, as MakePdf makes its pages, where Qt's printer
// gave it whole points.
platform::WriteResult MendPrintedPdf(const std::filesystem::path& path, const ShownTexts& shown, QString* error = nullptr,
                                     const QSize& pageTwips = QSize());

}  // namespace doc
