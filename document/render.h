// Drawing the document: one path for every device. The painter is set up
// so that one unit is one twip of the page; the preview scales it to the
// window, the printer and the PDF writer to their resolution.
#pragma once

#include "document/document.h"

#include <QPageLayout>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QRawFont;

namespace doc {

// Whether the font is the font engines' box font: the fallback that draws
// a letter no installed font holds as a box. It has no family and no
// character map, and gives every character a glyph, even a noncharacter
// that no font maps (U+FFFF). A font of another format than TrueType and
// OpenType (a PostScript Type 1 font, such as Nimbus Sans) has no
// character map table either, and is a font like any other.
bool IsBoxFont(const QRawFont& font);

// Draws page `number` (1-based) with the painter in twips.
void RenderPage(const Document& document, int number, QPainter& painter);

// Draws every page on a paged device (printer or PDF writer), one device
// page per document page, scaled from twips to the device's resolution.
// False when the device could not be painted on.
bool RenderDocument(const Document& document, QPagedPaintDevice& device);

// The document's page for a printer: its paper, upright or across as the
// page is higher or wider, no margins.
QPageLayout DocumentPageLayout(const Document& document);

// Prints the whole document: the printer is put in full-page mode with the
// document's page size, and the job is named after the document.
bool PrintDocument(const Document& document, QPrinter& printer);

}  // namespace doc
