// What the printed document's layout of text, the estimate of a text's
// length (text_extent.h) and the text box share: US Letter, the narrowest
// line a paragraph is laid out in, fonts sized in twips, as the document
// lays text out and draws it, and measured, and a paragraph's tab stops as
// a layout takes them.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPageSize>
#include <QSizeF>
#include <QTextOption>

#include <span>
#include <utility>
#include <vector>

#include "document/rich_text.h"

namespace doc {

// US Letter.
inline constexpr Twips kLetterWidth = 12240;
inline constexpr Twips kLetterHeight = 15840;
// The narrowest a paragraph's lines are laid out, whatever its indents,
// where its room is as wide (IndentedRoom keeps half the room besides).
inline constexpr Twips kMinTextWidth = 200;
// The room above and below the text of a table's cell (its gap is to
// either side of it).
inline constexpr Twips kCellTextPadding = 30;

// Fonts larger than this many pixels (400 points in twips) are laid out,
// measured and drawn kLargeFontScale times smaller, and what they measure and
// draw is scaled up: the toolkit's font metrics break where a font's ascent
// passes 16 384 pixels (from about 900 points in twips, earlier for fonts
// with a taller ascent), and lines would come out too low, their glyphs
// drawn above them.
inline constexpr int kLargestTwipFontPixels = 8000;
inline constexpr int kLargeFontScale = 5;

// A paper upright in twips, from the size it is defined by: exact, where
// Qt's own conversions round (ISO B5 came 2 pt short).
QSizeF PaperTwips(const QPageSize& paper);

// The pixel size of the format's font at twips: the size in twips.
int TwipPixels(const CharFormat& format);
// A font for twip coordinates: its pixel size is the size in twips, divided
// by `scale`.
QFont TwipFont(const CharFormat& format, int scale = 1);
// The scale a text in the format is laid out and drawn at: kLargeFontScale
// for a font larger than kLargestTwipFontPixels, else 1.
int TwipFontScale(const CharFormat& format);

// A font's measures in twips, taken at a size where they hold (TwipFontScale).
class TwipMetrics {
 public:
  explicit TwipMetrics(const CharFormat& format)
      : scale_(TwipFontScale(format)), metrics_(TwipFont(format, scale_)) {}
  qreal height() const { return metrics_.height() * scale_; }
  qreal ascent() const { return metrics_.ascent() * scale_; }
  // The text's advance, measured a piece at a time where it is long: Qt
  // sums advances in 26.6 fixed point, which wraps past about 33 million
  // pixels (200 000 letters of a 10-point font in twips), so a long name
  // from a logfile would measure negative and seem to fit anywhere.
  qreal horizontalAdvance(const QString& text) const;

 private:
  int scale_;
  QFontMetricsF metrics_;
};

// The stretches of the text that no line may break, in order: from each
// place a line may break to the next, the white space at its end left out
// (none for a stretch of white space alone), each [first, second).
std::vector<std::pair<qsizetype, qsizetype>> UnbreakableStretches(const QString& text);

// True for a character that ends a line: a line or paragraph separator, a
// line feed or a carriage return.
inline bool IsLineEnd(char32_t c) {
  return c == '\n' || c == '\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The text's letters (each a character with its marks, never half a pair of
// surrogates) in order: where each ends, and its advance in the metrics'
// font, each different letter measured once.
std::vector<std::pair<qsizetype, qreal>> LetterAdvances(const QString& text, const TwipMetrics& metrics);

// Tables. A table's rows are laid out where they print or show
// (table_layout.h); these place a cell's paragraphs within it.
//
// The cells of a row of a text's paragraphs (each in a table, a cell's
// paragraphs side by side), in order, one for each.
std::vector<TableCell> RowCells(std::span<const RichParagraph> row);

// True for a paragraph that runs right to left: the way it says, else the
// way its first letter of either direction runs, as a text box decides it.
bool RunsRightToLeft(const RichParagraph& paragraph);

// Where a paragraph's lines stand in a room `text` wide (a page's text, a
// cell's): `offset` from the room's left edge, `width` wide, its first line
// `firstLine` further in at the side where its lines begin (the right for
// a paragraph running right to left; negative for a hanging one). Its
// indents are taken as far as `reach` past either edge of the room and no
// further, so that none of its lines leaves the room and what lies round it
// (a paragraph dragged left of the page's margin, \li-2000, printed its
// first words off the paper). Every line, the first too, keeps half the
// room at least (and kMinTextWidth where the room is that wide): indents
// that would leave less (Word's closing block at the middle of a Letter
// page, \li5040, on A6) all give way in proportion, so that the paragraph
// keeps its shape and its lines stay readable; indents that leave half the
// room are taken as they are.
struct ParagraphRoom {
  Twips offset = 0;
  Twips width = 0;
  Twips firstLine = 0;
  friend bool operator==(const ParagraphRoom&, const ParagraphRoom&) = default;
};
ParagraphRoom IndentedRoom(const RichParagraph& paragraph, Twips text, Twips reach);

// Calls `use` with the paragraph as it is laid out in `room` of a room
// `text` wide: its indents those the room takes (its tab stops stay where
// the text puts them); the paragraph itself where they are its own.
template <typename Use>
decltype(auto) WithIndentsOf(const ParagraphRoom& room, Twips text, const RichParagraph& paragraph, Use use) {
  const Twips right = text - room.offset - room.width;
  if (paragraph.leftIndent == room.offset && paragraph.firstLineIndent == room.firstLine &&
      paragraph.rightIndent == right) {
    return use(paragraph);
  }
  RichParagraph laid = paragraph;
  laid.leftIndent = room.offset;
  laid.rightIndent = right;
  laid.firstLineIndent = room.firstLine;
  return use(std::as_const(laid));
}

// Where a cell's paragraph wraps, from the left edge of the cell's text:
// between its indents as IndentedRoom takes them in the cell's text, its
// lines half the cell's text wide at least, reaching into the cell's gaps
// and no further.
ParagraphRoom CellParagraphRoom(const TableCell& cell, const RichParagraph& paragraph);

// In a table narrowed past its longest words a cell may be narrower than a
// letter (64 columns on A6): a paragraph of such a cell is drawn smaller, so that its widest
// letter fits its room and no line is narrower than kMinTextWidth at its
// own size, and no letter leaves its cell or the page. It is laid out
// `width` wide (in twips of its own size) and drawn at `scale`.
struct LetterFit {
  double scale = 1;
  Twips width = 0;
};
// For a paragraph whose widest letter is `widestLetter` twips, in a room
// `width` wide: the room itself at scale 1 where the letter fits it.
LetterFit FitLetters(Twips width, double widestLetter);

// A paragraph's tab stops as a layout takes them, from where each line
// begins (LineTabStops), for a layout whose unit is `unitsPerTwip` of a
// twip's: left stops, as a text box takes them.
QList<QTextOption::Tab> TabPositions(const RichParagraph& paragraph, qreal unitsPerTwip);

}  // namespace doc
