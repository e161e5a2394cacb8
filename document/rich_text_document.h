// The conversion between a QTextDocument (what a text box and Qt's readers
// of pasted HTML and Markdown hold) and RichText: character and paragraph
// formats both ways, a document's text (or a stretch of it) as RichText,
// and RichText put into a document at a cursor.
//
// A paragraph's indents, spacing and tab stops are twips in RichText and a
// document's pixels in a QTextDocument: a box's own (`pixelsPerTwip`, from
// its dots to the inch), or CSS pixels (kCssPixelsPerTwip) for a document
// read from pasted HTML or Markdown, as Qt reads and writes lengths.
#pragma once

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <QVariant>

#include <limits>

#include "document/rich_text.h"
#include "document/text_extent.h"

namespace doc {

inline constexpr int kCssDpi = 96;
inline constexpr double kCssPixelsPerTwip = static_cast<double>(kCssDpi) / kTwipsPerInch;

// A size within the range a text may have; 10 points where there is none.
double PointSize(double points);

// Qt draws a font at a whole number of pixels (Arial 11 at 96 dots to the
// inch at 15, where the page's 11 points are 14.67): a text is that much
// wider or narrower in a box of `pixelsPerTwip` than on paper. How much,
// for the text (its beginning) in the format: its width in the box to its
// width on paper, in the box's pixels. (Advances scale with the size, but
// for the odd pixel where fonts are hinted: one text says it for all.)
double BoxTextScale(const CharFormat& format, double pixelsPerTwip,
                    const QString& text = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789"));

QTextCharFormat ToQt(const CharFormat& f);
// The format of a document's character format; what it does not say, from `fallback`.
CharFormat FromQt(const QTextCharFormat& q, const CharFormat& fallback);

// The paragraph's format in a document of `pixelsPerTwip` whose lines are
// `text` twips wide: its indents as the page takes them in a text that wide
// (IndentedRoom), the text's own kept beside them for FromQt.
QTextBlockFormat ToQt(const RichParagraph& p, double pixelsPerTwip, Twips text = kMeasureWidth);
// A paragraph without runs in the paragraph format of a document of `pixelsPerTwip`.
RichParagraph FromQt(const QTextBlockFormat& bf, double pixelsPerTwip);

// The text of a document in the formats RichText holds, every character
// as the document holds it, or of its stretch from `from` to `to`: each
// paragraph the stretch reaches into (its first and last perhaps empty), in
// its format. A line break within a paragraph stays the line separator it
// is. A table's rows are rows of cells (RichParagraph::cell), whole where
// the stretch reaches into more than one cell; a table of another's making
// (pasted HTML or Markdown) has its columns as wide as its texts where it
// fits the width a text is measured in, and its border round every cell. The empty
// paragraphs Qt keeps before and after a table, which a box shows nothing
// of, are no part of the text.
RichText RichOf(const QTextDocument& document, const CharFormat& fallback, double pixelsPerTwip, int from = 0,
                int to = std::numeric_limits<int>::max());

// The widths, in twips, a document shows a text in: its lines' (where a
// paragraph's indents give way, IndentedRoom) and its tables' (PlaceTable).
struct ShownWidths {
  Twips text = kMeasureWidth;
  Twips tables = kMeasureWidth;
};

// Inserts the paragraphs (held as a box holds text: HoldText) at the
// cursor, in one edit: the first one's runs join the cursor's paragraph,
// which keeps its format unless `firstFormatToo`; each other one begins a
// paragraph of its own, its indents taken in lines `widths.text` wide. A
// table's rows become QTextTables (see the .cpp), laid out in lines
// `widths.tables` wide (PlaceTable), their cells' paragraphs indented as
// the page indents them in the cell, but in a table's cell, where tables
// do not nest, paragraphs. An empty paragraph beside a table stays a
// paragraph the box shows: RichOf gives back the text put in.
void InsertParagraphs(QTextCursor& cursor, const RichText& text, bool firstFormatToo, double pixelsPerTwip,
                      ShownWidths widths = {});

// A position of a box's document as a place in its text as RichOf gives
// it, and back: so a place means the same in two documents that hold one
// text, whatever empty paragraphs Qt keeps (and hides) round the tables of
// either (a box the person edited, and one the text was put into whole,
// the layout check's). A position in such a hidden paragraph is the place
// just before the paragraph that follows it; that place is the hidden
// paragraph's position where there is one, else the end of the paragraph
// before. A place past the text is its end.
TextPlace PlaceOf(const QTextDocument& document, int position);
int PositionOf(const QTextDocument& document, const TextPlace& place);

// The table whose first paragraph comes right after `block`, and the one
// whose last paragraph comes right before it; none where another paragraph
// (or none) stands there.
QTextTable* TableStartingAfter(const QTextBlock& block);
QTextTable* TableEndingBefore(const QTextBlock& block);

// The HTML with every cell's column span at most kMaxTableColumns + 1 (a
// span given as a number past that, within what Qt's reader reads as a
// number, written as that many). Qt makes a table as wide as its widest
// row with its spans, up to 20 480 columns, and fills every row with
// empty cells: "colspan=5000" over 30 rows took a second to read and
// another to go through, 10^9 three seconds each. A table is never wider
// than kMaxTableColumns, and the columns past a table's last or before a
// cell after such a span are no columns of it (only a span covers them),
// so the text read is the same.
QString WithBoundedSpans(const QString& html);

// The HTML with every paragraph, division, list item, heading, quotation
// and table cell whose own style says "text-align: justify" saying so as
// Qt's reader takes it (align="justify"): Qt reads that alignment only
// from the attribute, so a paragraph justified by its style, as word
// processors and browsers copy it, came in aligned left.
QString WithJustifiedBlocks(const QString& html);

// A document that fetches nothing: a style sheet or picture that pasted
// HTML names (a device, a pipe, a huge file) is never read.
class InertDocument final : public QTextDocument {
 protected:
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

}  // namespace doc
