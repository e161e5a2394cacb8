// Formatted text as a rich-text box holds it: paragraphs of runs, each run
// with its own font, size, weight, slant, underline and colour, each
// paragraph with its alignment, indents, spacing and tab stops, and tables:
// rows of cells side by side, each cell holding paragraphs. The document
// prints it (Document::PrintRichText); rtf.h reads and writes it as RTF.
#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <vector>

namespace doc {

// Sizes and positions of printed pages are in twips: 1440 to the inch, 20 to the point.
using Twips = int;
inline constexpr Twips kTwipsPerInch = 1440;
inline constexpr Twips kTwipsPerPoint = 20;

// The range of sizes and paragraph indents and spacing a text may have (the
// sizes RTF can write, \fs2 to \fs3276; indents wider than any page):
// the reader, the text box and the printed document keep to it.
inline constexpr double kMinPointSize = 1;
inline constexpr double kMaxPointSize = 1638;
inline constexpr Twips kMaxIndent = 22 * kTwipsPerInch;

// Tab stops. A paragraph's own stops are measured from the text's left
// edge (where a line of a paragraph without indents begins), as RTF's \tx
// and word processors measure them. A text box puts a tab at the next of
// them, and past the last (or where there is none) at the next of the
// default stops, kTabStop apart (80 pixels at 96 dots to the inch, Qt's own
// distance), both measured as LineTabStops says; the printed page puts it
// at the same place, in inches. A paragraph keeps at most kMaxTabStops
// stops (Word's own bound; a row of a table has one for each of its cells
// but the first), each within kMaxIndent: every tab looks its stop up among
// them, in the box, in print and in the estimate.
inline constexpr Twips kTabStop = 1200;
inline constexpr std::size_t kMaxTabStops = 64;

// A paragraph's alignment as a text box shows it: Left is the side where
// its lines begin (the right one for a paragraph running right to left).
// Justify: every line but the paragraph's last, and one that ends in a
// line break, stretched from edge to edge; those begin at Left's side.
enum class Align { Left, Center, Right, Justify };

// Left and right swapped, centre and justified kept.
constexpr Align Mirrored(Align align) {
  return align == Align::Left ? Align::Right : align == Align::Right ? Align::Left : align;
}

// The way a paragraph runs. Auto: the way its first letter of either
// direction runs, as a text box decides it (a paragraph whose source says
// nothing, and every paragraph typed).
enum class Direction { Auto, LeftToRight, RightToLeft };

struct CharFormat {
  QString fontName = QStringLiteral("Arial");
  double pointSize = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  QColor color = QColor(0, 0, 0);

  friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

struct TextRun {
  QString text;
  CharFormat format;

  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Tables. A table's row is cells side by side, each holding one paragraph
// or more, as RTF writes them (\trowd, \cellx, \intbl, \cell, \row): each
// cell's text wraps between its edges less the gap on either side, and the
// row is as tall as its tallest cell. A paragraph in a table says where it
// stands (RichParagraph::cell): paragraphs one after another with the same
// row number are one row, and within it those with the same column one
// cell, the columns from 0 in order, every cell with one paragraph at
// least. A row holds at most kMaxTableColumns cells, each at least
// kMinCellTextWidth wide between its gaps, its edges ascending (each cell
// begins where the one before it ends) and within kMaxIndent of the text's
// left edge. Tables do not nest: a table within a cell is read as its text.
inline constexpr std::size_t kMaxTableColumns = 64;
inline constexpr Twips kMinCellTextWidth = 200;
// The widest a cell's gap and each side of its frame may be.
inline constexpr Twips kMaxCellGap = kTwipsPerInch;
inline constexpr Twips kMaxCellBorder = 75;  // RTF's widest pen, \brdrw75

// The sides of a cell's frame that are drawn, each its width in twips
// (none where 0), centred on the cell's edge.
struct CellBorders {
  Twips left = 0;
  Twips top = 0;
  Twips right = 0;
  Twips bottom = 0;

  friend bool operator==(const CellBorders&, const CellBorders&) = default;
};

// Where a paragraph stands in a table.
struct TableCell {
  // The same for every paragraph of one row; the next number for the next
  // row of its table, another for the first row of a table that follows
  // another with nothing between them (FollowsInTable).
  int row = 0;
  int column = 0;  // the cell's place in its row, from 0
  // The cell's edges, from the text's left edge (RTF's \trleft and \cellx).
  Twips left = 0;
  Twips right = 0;
  // Between each edge and the cell's text (RTF's \trgaph).
  Twips gap = 0;
  CellBorders borders;
  // Its width follows its text (a pasted table's, RTF's \clftsWidth1 in a
  // row of \trautofit1): its column is as wide as the table's layout gives
  // it where it lays out (table_layout.h), its edges only where it stands
  // among the columns. Else its edges give its width.
  bool autoWidth = false;

  // The width the cell's text wraps in.
  Twips TextWidth() const { return right - left - 2 * gap; }
  friend bool operator==(const TableCell&, const TableCell&) = default;
};

struct RichParagraph {
  std::vector<TextRun> runs;
  Align align = Align::Left;
  Twips leftIndent = 0;
  Twips rightIndent = 0;
  Twips firstLineIndent = 0;  // relative to leftIndent; negative for a hanging first line
  Twips spaceBefore = 0;
  Twips spaceAfter = 0;
  // Its own tab stops, from the text's left edge (see kTabStop): ascending,
  // each from 1 to kMaxIndent, at most kMaxTabStops of them (KeptTabStops).
  std::vector<Twips> tabStops;
  Direction direction = Direction::Auto;
  // In a table: the cell it stands in; none outside a table.
  std::optional<TableCell> cell;

  QString PlainText() const;
  friend bool operator==(const RichParagraph&, const RichParagraph&) = default;
};

// Tab stops as a paragraph keeps them: ascending, each once, those from 1
// to kMaxIndent, the first kMaxTabStops of them.
std::vector<Twips> KeptTabStops(std::vector<Twips> stops);
// The stops a layout puts the paragraph's tabs at, measured from where a
// line begins, as a text box's layout (Qt's) measures each line's stops:
// the paragraph's own, less where its first line begins (its left indent
// and first-line indent), and for a hanging first line the left indent,
// the stop word processors make of a hanging indent (which list items
// rely on); those past the line's beginning, ascending. So a first line's
// tabs go where word processors put them. A later line begins where the
// left indent is, the first-line indent away from the first line's
// beginning, and its tabs go to these stops from there: a hanging
// paragraph's later lines have theirs the hanging room further right.
std::vector<Twips> LineTabStops(const RichParagraph& p);
// Where a tab at `x` (from the line's beginning) goes: the first of the
// stops (LineTabStops) past it, else the next default stop.
double NextTabStop(const std::vector<Twips>& stops, double x);

struct RichText {
  std::vector<RichParagraph> paragraphs;

  // The text without formatting, paragraphs separated by "\n".
  QString PlainText() const;
  // True when there is no character but white space (a box holding only
  // formatting counts as empty).
  bool IsBlank() const;
  // Adjacent runs of the same format merged, empty runs dropped.
  void Normalize();

  friend bool operator==(const RichText&, const RichText&) = default;
};

// A place in a text: its paragraph's index and the offset in the
// paragraph's characters; offset -1 is the place just before the paragraph,
// outside it (where Qt keeps a paragraph of its own before a table).
struct TextPlace {
  int paragraph = 0;
  int offset = 0;

  friend bool operator==(const TextPlace&, const TextPlace&) = default;
};

// True when a row numbered `row` right after the row numbered `before` is
// of the same table: it is numbered next. (Two tables one after the other
// with nothing between them stay two tables so.)
inline bool FollowsInTable(int before, int row) { return static_cast<long long>(before) + 1 == row; }

// The paragraphs [first, end) of the row that begins at `first` (a
// paragraph in a table): those after it in the same row.
std::size_t RowEnd(const std::vector<RichParagraph>& paragraphs, std::size_t first);

// True when the text's tables keep to the rules above (a paragraph outside
// a table always does).
bool TablesWellFormed(const RichText& text);
// The text's tables as the rules above keep them: a row that breaks one
// (its cells out of order, too many, an edge out of range) is read as text
// (RowAsText); a cell's paragraphs take the first one's edges, gap and
// frame, and a gap or a frame too wide is narrowed. Rows are numbered from
// 0 in order, a table that follows another with nothing between them from
// one number further on (FollowsInTable).
void KeepTables(RichText& text);
// A table's row read as text, out of the table: its cells side by side on
// one line, apart by tabs (a tab in the format of the text before it), each
// in the first paragraph's format; the paragraphs of a cell of more than
// one stay paragraphs, and empty cells at the row's end add nothing. So a
// row of a hundred cells, most of them empty, is one line, never a
// paragraph for each cell.
std::vector<RichParagraph> RowAsText(std::vector<RichParagraph> row);

// The text as a copy gives it to another program (text/plain): each
// paragraph a line, a line break within one a line too, a no-break space a
// space (as Qt gives a text); each row of a table one line, its cells apart
// by tabs, every cell of the row (so that its columns keep their places),
// as word processors copy a table: an editor or a spreadsheet keeps the
// rows. Within a cell, its paragraphs, lines and tabs are spaces.
QString CopiedText(const RichText& text);

// A text box ends a paragraph at each line feed, carriage return ("\r\n"
// ends one), paragraph separator (U+2029) and each of the two marks Qt
// keeps for frames (U+FDD0, U+FDD1), wherever it comes in; a line separator
// (U+2028) breaks a line within a paragraph. The readers end a paragraph
// there too, so a text holds none of them in its runs, and what counts or
// measures a text takes them as the box does.
//
// The length of the paragraph end at text[i]: 0 where there is none, 2 for
// "\r\n", else 1.
qsizetype ParagraphEndAt(QStringView text, qsizetype i);

// The code point at text[i] (a pair of surrogates read as one; a surrogate
// without its partner as itself) and its `length` in the text, 1 or 2.
char32_t CodePointAt(QStringView text, qsizetype i, qsizetype& length);
bool HasParagraphEnd(QStringView text);
// The stretches of the text between its paragraph ends: one more than the
// ends (an end at either side gives an empty stretch there).
std::vector<QStringView> ParagraphPieces(QStringView text);

// The paragraph as a text box holds it: split at the ends its runs hold
// (each run's own, as the box inserts one run at a time), each part in the
// paragraph's format; an empty part has no runs.
std::vector<RichParagraph> SplitAtParagraphEnds(const RichParagraph& paragraph);
// Every paragraph of the text split so.
void SplitAtParagraphEnds(RichText& text);

// Characters that are not text never enter a box as themselves: every road
// of text into a box (its readers, pastes, drops, keys, input methods, and
// text set by code) takes it through HeldText, so that what a box holds, and
// so what is counted, is text. Each becomes what it means:
// - a form feed, next line (U+0085) and the file, group and record
//   separators (U+001C to U+001E) end a paragraph, as a line feed does (they
//   become a paragraph separator, U+2029);
// - a vertical tab breaks a line within a paragraph, as word processors
//   write a line break with it (U+2028);
// - the unit separator (U+001F) parts fields, as a tab does (a tab);
// - other control characters (C0 but tab and the ends above, DEL, C1 but
//   U+0085), the object replacement character (U+FFFC: a box holds no
//   objects) and noncharacters (U+FDD2 to U+FDEF, and the last two code
//   points of each plane) are left out. U+FDD0 and U+FDD1, which a box ends
//   a paragraph at, stay.
// A single control character costs a box a search of every installed font
// at every layout (75 000 form feeds took half a second a key), and U+FFFC
// is an object that Qt's copy of a selection leaves out with the text
// around it.
QString HeldText(QString text);
// True when HeldText gives the text back as it is.
bool IsHeldText(QStringView text);
// A font's name as a box holds it, whatever brought it (a file, a paste, a
// box's own copy from any program): a name is one line of text, so the
// characters that are not text (above), and every end of a paragraph or a
// line and every tab, are left out, and white space at either end, as the
// RTF reader reads a name; so Save Text to File writes a name that reads
// back the same.
QString HeldFontName(const QString& name);
// A format as a box holds it: its font's name held, its colour opaque (as
// RTF gives every colour: a box does not show a text of a colour it does
// not draw, and the printed page would draw it black).
void HoldFormat(CharFormat& format);
// Every run of the text as a box holds it: held (above; runs left empty
// go), in its format held, then split at its paragraph ends.
void HoldText(RichText& text);

// Plain text as rich text: one paragraph per line, lines ended as a text
// box ends paragraphs (above), in the given format; held as a box holds it.
RichText PlainToRich(const QString& text, const CharFormat& format = {});

}  // namespace doc
