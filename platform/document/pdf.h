// Writing the document as a PDF file: pages drawn by Qt's PDF writer at 1440
// dots to the inch (one dot a twip), then, with libqpdf, the outline made
// from the document's tags and the text maps of CJK fonts mended, and the
// result written to a temporary file in the target folder that is renamed
// to the target only when complete. A failed write leaves no file behind
// (and an older file of the same name as it was).
#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <map>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/document/document.h"

namespace platform::doc {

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
WriteResult WritePdf(const Document& document, const std::filesystem::path& path, const PdfInfo& info,
                     QString* error = nullptr);

// A PDF that Qt's printer wrote into a file (a print into a PDF file) given
// what MakePdf gives its own: each embedded subset named by its tagged font
// name. Rewritten in place as WritePdf writes (see atomic_file.h); a path
// that is no regular file is left as the printer wrote it. Failed (with a
// reason in *error) when the file cannot be read as a PDF or not rewritten:
// the printed file is then as it was.
WriteResult MendPrintedPdf(const std::filesystem::path& path, QString* error = nullptr);

// CJK fonts share one glyph between a radical (Kangxi radicals
// U+2F00-U+2FD5, CJK radicals supplement U+2E80-U+2EF3) and the ideograph it
// stands for; Qt's writer names such a glyph by the radical in the font's
// text map, so the PDF's text would copy and search as radicals.
// SharedRadicals finds the ideographs the document really printed; the maps
// are rewritten in pdf_fonts.h (MendToUnicodeMap, MendFonts).
using RadicalMap = std::map<char16_t, char16_t>;
// Radical -> ideograph, for every radical whose glyph is one of the
// document's ideographs in a font the document's text is drawn with.
RadicalMap SharedRadicals(const Document& document);

}  // namespace platform::doc
