// The fonts of a PDF that Qt's writer made, mended with libqpdf so that the
// text copies and searches as it was written, and so that readers see the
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
// forms (U+FB01 for "fi"), a glyph two characters share comes back as the
// lower one (U+2027 for U+30FB, U+2215 for U+FF0F, a Kangxi radical for its
// ideograph), and the glyphs of a shaped script (a reph, a vowel sign drawn
// before its consonant, a conjunct) come back as letters lost or in another
// order. Here every text item the pages draw is recorded once more, on a
// device that keeps only text, at the writer's resolution; each item is
// paired with the text run the writer showed for it on the same page, and
// split into its clusters (the characters the shaper drew as one group of
// glyphs). A glyph drawn alone for one text is named by it in the text map;
// a cluster that its glyphs' names do not spell, in order (a reordered or
// conjunct cluster, a glyph drawn for different texts, such as the missing
// glyph), is marked with its text as a replacement-text span (/ActualText).
// Letters that no installed font holds are drawn by Qt as outlines, with no
// text: each is given an invisible glyph of its own at its box, in a font
// whose text map names it.
//
// This file holds the recording of the text items, the radicals shared
// with ideographs, the subsets' names, and MendFonts, which pairs each
// page's items with its runs and puts the rest together. The pieces it puts
// together, each in a file of its own (namespace pdf_mend): the scan of a
// page's content for its text runs and the text put into it
// (pdf_content.h), the clusters of each item and the pairing of items with
// runs (pdf_clusters.h), the fonts' text maps (pdf_text_maps.h), the
// replacement-text spans (pdf_spans.h) and the letters drawn as boxes
// (pdf_box_letters.h).
#pragma once

#include <QFont>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QTransform>

#include <functional>
#include <vector>

#include "document/document.h"
#include "document/pdf/pdf_text_maps.h"

class QPainter;
class QPDF;

namespace doc {

// One text item as the painter handed it to the device: its text and font,
// and where it was drawn (the start of its baseline in the painter's
// coordinates, the painter's transform to the device's dots, its width and
// ascent there, and whether it runs right to left).
struct ShownText {
  QString text;
  QFont font;
  QPointF origin;
  QTransform transform;
  qreal width = 0;
  qreal ascent = 0;
  bool rightToLeft = false;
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

// Radical -> ideograph (RadicalMap, pdf_text_maps.h), for every radical
// whose glyph is one of the ideographs shown in a font that shows it.
RadicalMap SharedRadicals(const ShownTexts& shown);

// Rewrites the text maps of the PDF's fonts from what the pages showed
// (glyphs no page names keep their map entry, with the radicals of
// SharedRadicals(shown) turned into their ideographs; a glyph drawn for
// different texts loses its entry), marks every cluster that its glyphs'
// names do not spell with its text, gives each letter drawn as a box an
// invisible glyph that names it, and names each embedded subset by its
// tagged font name ("ABCDEF+Name").
void MendFonts(QPDF& pdf, const ShownTexts& shown);

}  // namespace doc
