// The fonts of a PDF that Qt's writer made, mended with libqpdf so that the
// text copies and searches as it was printed, and so that readers see the
// fonts for the subsets they are.
//
// Qt's writer embeds a TrueType subset of each font and numbers its glyphs
// in the order they are first drawn; its text map (ToUnicode) names a glyph
// by the lowest character the font's own character map gives for it. That
// loses glyphs the shaper substituted (the contextual digits of the CJK
// fonts: "Page 1 of 2" extracted as "Page of"), ligatures come back as their
// presentation forms (U+FB01 for "fi"), and a glyph two characters share
// comes back as the lower one (U+2027 for U+30FB, a Kangxi radical for its
// ideograph). Here every text item the pages draw is recorded once more, on
// a device that keeps only text, at the writer's resolution; each item is
// paired with the text run the writer showed for it on the same page, and
// every glyph is named by the characters it was drawn for.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>

#include <vector>

#include "platform/document/document.h"
#include "platform/document/pdf.h"

class QPDF;

namespace platform::doc {

// One text item as the painter handed it to the device.
struct ShownText {
  QString text;
  QFont font;
};
// Per page (index 0 is page 1), the items in drawing order.
using ShownTexts = std::vector<std::vector<ShownText>>;

// The text the document's pages draw (charts and every other painting
// included), on a device of dots dpi.
ShownTexts RecordShownText(const Document& document, int dpi);

// A ToUnicode CMap with every radical of the map replaced by its ideograph.
QByteArray MendToUnicodeMap(const QByteArray& cmap, const RadicalMap& radicals);

// Rewrites the text maps of the PDF's fonts from what the pages showed
// (glyphs no page names keep their map entry, radicals mended as before),
// and names each embedded subset by its tagged font name ("ABCDEF+Name").
void MendFonts(QPDF& pdf, const ShownTexts& shown, const RadicalMap& radicals);

}  // namespace platform::doc
