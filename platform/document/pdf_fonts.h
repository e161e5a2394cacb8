// The fonts of a PDF that Qt's writer made, mended with libqpdf so that the
// text copies and searches as it was printed, and so that readers see the
// fonts for the subsets they are. The same for every PDF the program writes:
// the report's own (MakePdf) and a print into a PDF file (MendPrintedPdf),
// of the report's pages or of a chart.
//
// Qt's writer embeds a TrueType subset of each font and numbers its glyphs
// in the order they are first drawn; its text map (ToUnicode) names a glyph
// by the lowest character of the font's own character map that gives it,
// and only among the characters below U+10000. That loses glyphs the shaper
// substituted (the contextual digits of the CJK fonts: "Page 1 of 2"
// extracted as "Page of") and letters past U+FFFF (the mathematical
// alphanumerics, U+1D400 on), ligatures come back as their presentation
// forms (U+FB01 for "fi"), and a glyph two characters share comes back as the
// lower one (U+2027 for U+30FB, U+2215 for U+FF0F, a Kangxi radical for its
// ideograph). Here every text item the pages draw is recorded once more, on
// a device that keeps only text, at the writer's resolution; each item is
// paired with the text run the writer showed for it on the same page, and
// every glyph is named by the characters it was drawn for.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <vector>

#include "platform/document/document.h"

class QPainter;
class QPDF;

namespace platform::doc {

// One text item as the painter handed it to the device.
struct ShownText {
  QString text;
  QFont font;
};
// Per page (index 0 is page 1), the items in drawing order.
using ShownTexts = std::vector<std::vector<ShownText>>;

// Draws page `page` (1-based) of a print: the painter's unit is the device's dot.
using PagePainting = std::function<void(int page, QPainter& painter)>;

// The text that `paint` draws on `pages` pages of `pixels` dots at `dpi`:
// give it the printer's page (QPrinter::width(), height(), resolution()) and
// the very painting that drew the print, so that fonts resolve, lines break
// and texts elide as they did there.
ShownTexts RecordShownText(int pages, QSize pixels, int dpi, const PagePainting& paint);
// The text the document's pages draw (charts and every other painting
// included), on a device of dots dpi, as RenderDocument draws them there.
ShownTexts RecordShownText(const Document& document, int dpi);

// CJK fonts share one glyph between a radical (Kangxi radicals
// U+2F00-U+2FD5, CJK radicals supplement U+2E80-U+2EF3) and the ideograph it
// stands for; Qt's writer names such a glyph by the radical in the font's
// text map, so the PDF's text would copy and search as radicals.
using RadicalMap = std::map<char16_t, char16_t>;
// Radical -> ideograph, for every radical whose glyph is one of the
// ideographs shown in a font that shows it.
RadicalMap SharedRadicals(const ShownTexts& shown);

// A ToUnicode CMap with every radical of the map replaced by its ideograph.
QByteArray MendToUnicodeMap(const QByteArray& cmap, const RadicalMap& radicals);

// Rewrites the text maps of the PDF's fonts from what the pages showed
// (glyphs no page names keep their map entry, with the radicals of
// SharedRadicals(shown) turned into their ideographs), and names each
// embedded subset by its tagged font name ("ABCDEF+Name").
void MendFonts(QPDF& pdf, const ShownTexts& shown);

}  // namespace platform::doc
