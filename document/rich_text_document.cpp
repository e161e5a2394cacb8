#include "rich_text_document.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/html_tag.h"
#include "document/table_layout.h"
#include "document/text_extent.h"
#include "document/text_limits.h"
#include "document/twip_layout.h"

namespace doc {
namespace {

// A paragraph's indents, spacing and tab stops are kept in twips in
// RichText, in a document's pixels in a QTextDocument: a box's own pixels
// (`pixelsPerTwip`, from its dots to the inch), so that they stand where
// they print, in inches; a document read from pasted HTML or Markdown in
// CSS pixels, 96 to the inch, as Qt reads (and writes) a length. From a
// document (a paste may bring any value) they are kept to the range a text
// may have.
double ToPixels(Twips t, double pixelsPerTwip) { return t * pixelsPerTwip; }
Twips ToTwips(double pixels, double pixelsPerTwip, Twips lowest) {
  const double twips = pixels / pixelsPerTwip;
  if (!std::isfinite(twips)) return 0;
  const double kept = std::clamp(twips, static_cast<double>(lowest), static_cast<double>(kMaxIndent));
  return static_cast<Twips>(std::lround(kept));
}
Twips IndentTwips(double pixels, double pixelsPerTwip) { return ToTwips(pixels, pixelsPerTwip, -kMaxIndent); }
Twips SpacingTwips(double pixels, double pixelsPerTwip) { return ToTwips(pixels, pixelsPerTwip, 0); }

Qt::Alignment ToQt(Align a) {
  switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Justify: return Qt::AlignJustify;
    case Align::Left: break;
  }
  return Qt::AlignLeft;
}

Align FromQt(Qt::Alignment a) {
  if (a & Qt::AlignJustify) return Align::Justify;
  if (a & Qt::AlignHCenter) return Align::Center;
  if (a & Qt::AlignRight) return Align::Right;
  return Align::Left;
}

// A paragraph's own tab stops, in twips from the text's edge as the text
// gave them (RichParagraph::tabStops). The block's tab positions are what
// its layout takes (pixels from where each line begins, TabPositions): a
// hanging indent's stop joins them and a stop before the first line's
// beginning leaves them, so the stops themselves are kept beside them.
constexpr int kTabStopsProperty = QTextFormat::UserProperty + 1;

// A box shows a paragraph as the page prints it, between its text's edges
// and half its text wide at least (IndentedRoom, in the width of the box's
// lines as the text comes in): Qt's layout keeps a negative left or right
// margin at the edge, but takes a first line's indent past it, where it was
// cut off, and an indent past the box's lines out of sight. The indents the
// text gives are kept beside those shown, and are what the box gives back
// while the block shows what they show.
constexpr int kIndentsProperty = QTextFormat::UserProperty + 2;

struct Indents {
  Twips left = 0;
  Twips right = 0;
  Twips firstLine = 0;
  friend bool operator==(const Indents&, const Indents&) = default;
};

Indents BlockIndents(const QTextBlockFormat& bf, double pixelsPerTwip) {
  return {IndentTwips(bf.leftMargin(), pixelsPerTwip), IndentTwips(bf.rightMargin(), pixelsPerTwip),
          IndentTwips(bf.textIndent(), pixelsPerTwip)};
}

// The runs of a block's fragments, every character as the document holds
// it (a box's count is of what it holds), or of their stretch from `from`
// to `to`.
void AppendRuns(const QTextBlock& block, const CharFormat& fallback, std::vector<TextRun>& runs, int from = 0,
                int to = std::numeric_limits<int>::max()) {
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid()) continue;
    const int start = std::max(fragment.position(), from);
    const int end = std::min(fragment.position() + fragment.length(), to);
    if (start >= end) continue;
    runs.push_back({fragment.text().mid(start - fragment.position(), end - start), FromQt(fragment.charFormat(), fallback)});
  }
}

// The paragraph's format shown in `room` of a room `text` wide: its
// indents those the room takes, the text's own kept beside them.
QTextBlockFormat ShownFormat(const RichParagraph& p, double pixelsPerTwip, const ParagraphRoom& room, Twips text) {
  QTextBlockFormat bf;
  bf.setAlignment(ToQt(p.align));
  // Said only where the text says it: otherwise the box takes the way the
  // first letter runs, as it does for what is typed.
  if (p.direction != Direction::Auto) {
    bf.setLayoutDirection(p.direction == Direction::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  }
  const Indents given{p.leftIndent, p.rightIndent, p.firstLineIndent};
  const Indents shown{room.offset, text - room.offset - room.width, room.firstLine};
  bf.setLeftMargin(ToPixels(shown.left, pixelsPerTwip));
  bf.setRightMargin(ToPixels(shown.right, pixelsPerTwip));
  bf.setTextIndent(ToPixels(shown.firstLine, pixelsPerTwip));
  if (shown != given) {
    bf.setProperty(kIndentsProperty, QVariant::fromValue(QList<int>{given.left, given.right, given.firstLine,
                                                                    shown.left, shown.right, shown.firstLine}));
  }
  bf.setTopMargin(ToPixels(p.spaceBefore, pixelsPerTwip));
  bf.setBottomMargin(ToPixels(p.spaceAfter, pixelsPerTwip));
  const std::vector<Twips> stops = KeptTabStops(p.tabStops);
  // Its stops where the text puts them, from where its lines begin as shown.
  bf.setTabPositions(WithIndentsOf(room, text, p,
                                   [&](const RichParagraph& shownAs) { return TabPositions(shownAs, pixelsPerTwip); }));
  if (!stops.empty()) bf.setProperty(kTabStopsProperty, QVariant::fromValue(QList<int>(stops.begin(), stops.end())));
  return bf;
}

// ---- tables ----
//
// A box shows a table's rows of cells as a QTextTable: one for each stretch
// of rows whose cells have the same edges, a column for each cell, as wide
// as the cell, the table's left margin at the first cell's left edge.
// Each cell's padding is its gap less its frame's side (which Qt lays
// inside the cell), so its text stands where the printed page puts it, in
// inches from the text's left edge. The cell's place in twips (edges, gap,
// frame, whether its width follows its text) is kept beside the pixels, so
// that it comes back as it went in:
// each number a property of its own (the formats of a document are looked
// up by a hash of their properties, in which a list counts as its type alone:
// 30 000 cells whose places were lists took a second to put in).
constexpr int kCellProperty = QTextFormat::UserProperty + 2;  // and the seven after it
constexpr int kCellProperties = 8;

// A QTextTable that shows rows of the same table as the one before it (a
// long table, or rows of other edges) says so; one that does not begins a
// table, as a pasted one does: two tables with nothing between them stay
// two tables.
constexpr int kContinuesTableProperty = QTextFormat::UserProperty + 10;

// What Word leaves between a cell's edge and its text by default: the gap
// of a pasted table's cells.
constexpr Twips kPastedCellGap = 108;

// A frame's side in a document's pixels: a visible line at least.
double BorderPixels(Twips width, double pixelsPerTwip) {
  return width > 0 ? std::max(1.0, width * pixelsPerTwip) : 0;
}

// How much wider the cell's text is in the box than on paper
// (BoxTextScale): the most any of its runs' formats is (each format
// measured once, in `measured`); 1 for an empty cell.
double BoxTextScale(std::span<const RichParagraph> cell, double pixelsPerTwip, std::map<FontKey, double>& measured) {
  double scale = 0;
  for (const RichParagraph& p : cell) {
    for (const TextRun& run : p.runs) {
      if (run.text.isEmpty()) continue;
      auto [at, added] = measured.try_emplace(FontKeyOf(run.format), 1.0);
      if (added) at->second = BoxTextScale(run.format, pixelsPerTwip);
      scale = std::max(scale, at->second);
    }
  }
  return scale > 0 ? scale : 1;
}

// A cell as the box shows it: its place where the box lays its table out,
// from the text's left edge, in the box's pixels (its column widened where
// its text needs more room than its gap on the right gives), and how much
// wider its text is in the box than on paper (BoxTextScale).
struct ShownCell {
  TableCell place;
  double left = 0;
  double right = 0;
  double scale = 1;
};

// The right side of a cell's frame that the box draws: Qt draws each
// cell's sides inside it, so where the cell `next` to it on the right has
// a side on their edge too, that one draws it (once, as the page draws it
// on the edge).
Twips DrawnRight(const TableCell& cell, const TableCell* next) {
  return next && next->borders.left > 0 ? 0 : cell.borders.right;
}

// How much more room across than the page gives it (`place`, less its
// gaps) a cell's text takes in the box, in the box's pixels, with the sides
// of its frame `drawn` drawn inside it: as much as its text is wider
// (`scale`, BoxTextScale) and a pixel, the side on its left where it is
// wider than the gap (its text begins there), the side on its right,
// less the gap on its right.
double BoxNeeds(const TableCell& place, double scale, const CellBorders& drawn, double pixelsPerTwip) {
  const double gap = place.gap * pixelsPerTwip;
  const double text = std::max(place.TextWidth(), 0) * pixelsPerTwip;
  return text * (scale - 1) + 1 + std::max(0.0, BorderPixels(drawn.left, pixelsPerTwip) - gap) +
         BorderPixels(drawn.right, pixelsPerTwip) - gap;
}

// The format of the cell, shown as `shown`, the sides of its frame `drawn`
// drawn. Its text begins where the page prints it, and has the room the
// page gives it as wide as its text is in the box (and a pixel), from its
// gap on the right and where its column was widened (BoxNeeds): so that
// its lines break at the words the page breaks them.
QTextTableCellFormat ToQt(const TableCell& cell, const ShownCell& shown, const CellBorders& drawn,
                          double pixelsPerTwip) {
  QTextTableCellFormat f;
  const double gap = shown.place.gap * pixelsPerTwip;
  const double left = BorderPixels(drawn.left, pixelsPerTwip);
  const double top = BorderPixels(drawn.top, pixelsPerTwip);
  const double right = BorderPixels(drawn.right, pixelsPerTwip);
  const double bottom = BorderPixels(drawn.bottom, pixelsPerTwip);
  const double widened = shown.right - shown.left - (shown.place.right - shown.place.left) * pixelsPerTwip;
  f.setLeftPadding(std::max(0.0, gap - left));
  f.setRightPadding(std::max(0.0, widened - BoxNeeds(shown.place, shown.scale, drawn, pixelsPerTwip)));
  const double padding = kCellTextPadding * pixelsPerTwip;
  f.setTopPadding(std::max(0.0, padding - top));
  f.setBottomPadding(std::max(0.0, padding - bottom));
  const auto side = [&f](double width, void (QTextTableCellFormat::*set)(qreal),
                         void (QTextTableCellFormat::*style)(QTextFrameFormat::BorderStyle),
                         void (QTextTableCellFormat::*brush)(const QBrush&)) {
    if (width <= 0) return;
    (f.*set)(width);
    (f.*style)(QTextFrameFormat::BorderStyle_Solid);
    (f.*brush)(QColor(0, 0, 0));
  };
  side(left, &QTextTableCellFormat::setLeftBorder, &QTextTableCellFormat::setLeftBorderStyle,
       &QTextTableCellFormat::setLeftBorderBrush);
  side(top, &QTextTableCellFormat::setTopBorder, &QTextTableCellFormat::setTopBorderStyle,
       &QTextTableCellFormat::setTopBorderBrush);
  side(right, &QTextTableCellFormat::setRightBorder, &QTextTableCellFormat::setRightBorderStyle,
       &QTextTableCellFormat::setRightBorderBrush);
  side(bottom, &QTextTableCellFormat::setBottomBorder, &QTextTableCellFormat::setBottomBorderStyle,
       &QTextTableCellFormat::setBottomBorderBrush);
  const int place[kCellProperties] = {cell.left,       cell.right,         cell.gap,
                                      cell.borders.left, cell.borders.top,  cell.borders.right,
                                      cell.borders.bottom, cell.autoWidth ? 1 : 0};
  for (int i = 0; i < kCellProperties; ++i) f.setProperty(kCellProperty + i, place[i]);
  return f;
}

// The cell's place as a box that made it keeps it; none for a table of
// another's making (pasted HTML or Markdown).
std::optional<TableCell> KeptCell(const QTextTableCell& cell) {
  const QTextCharFormat format = cell.format();
  int kept[kCellProperties] = {};
  for (int i = 0; i < kCellProperties; ++i) {
    const QVariant v = format.property(kCellProperty + i);
    if (v.typeId() != QMetaType::Int) return std::nullopt;
    kept[i] = v.toInt();
  }
  TableCell c;
  c.left = kept[0];
  c.right = kept[1];
  c.gap = kept[2];
  c.borders = {kept[3], kept[4], kept[5], kept[6]};
  c.autoWidth = kept[7] != 0;
  return c;
}

// The edges of a row's cells as the box shows them, in order.
std::vector<std::pair<double, double>> RowEdges(const std::vector<ShownCell>& cells) {
  std::vector<std::pair<double, double>> edges;
  for (const ShownCell& cell : cells) edges.emplace_back(cell.left, cell.right);
  return edges;
}

// A QTextTable holds at most this many cells: Qt lays every cell of a
// table out again for each key typed into one (a table of 29 000 cells
// took 1.3 to 2.3 s a key), so a long table is shown as several, one below
// the other, each of this many cells or a row.
constexpr std::size_t kCellsPerQtTable = 256;

// Inserts the rows of a table from paragraph `first` on (of its row
// `row`, counted in `shown`) that are shown with the same edges as the
// first one, as one QTextTable at the cursor (which splits its paragraph
// there), as many as kCellsPerQtTable allows; the cursor then stands at
// the beginning of the paragraph after the table. The paragraph after
// those rows, and `row` the row after them.
std::size_t InsertTable(QTextCursor& cursor, const std::vector<RichParagraph>& paragraphs, std::size_t first,
                        const std::vector<std::vector<ShownCell>>& shown, std::size_t& row, double pixelsPerTwip) {
  const std::vector<std::pair<double, double>> edges = RowEdges(shown[row]);
  std::vector<std::pair<std::size_t, std::size_t>> rows;
  std::size_t at = first;
  while (at < paragraphs.size() && paragraphs[at].cell && row + rows.size() < shown.size() &&
         (rows.size() + 1) * edges.size() <= kCellsPerQtTable) {
    if (RowEdges(shown[row + rows.size()]) != edges) break;
    const std::size_t end = RowEnd(paragraphs, at);
    rows.emplace_back(at, end);
    at = end;
  }
  QTextTableFormat format;
  format.setBorder(0);
  format.setCellSpacing(0);
  format.setCellPadding(0);
  format.setMargin(0);
  format.setLeftMargin(edges.front().first);
  if (row > 0) format.setProperty(kContinuesTableProperty, true);
  QList<QTextLength> widths;
  for (const auto& [left, right] : edges) widths << QTextLength(QTextLength::FixedLength, right - left);
  format.setColumnWidthConstraints(widths);
  QTextTable* table = cursor.insertTable(static_cast<int>(rows.size()), static_cast<int>(edges.size()), format);
  // Qt draws each cell's sides inside it: where two cells side by side, or
  // one above the other, both have a side on their edge, the one on the
  // right or below draws it (once, as the page draws it on the edge).
  const std::span<const std::vector<ShownCell>> grid(shown.data() + row, rows.size());
  const auto drawn = [&grid](std::size_t r, std::size_t c) {
    CellBorders sides = grid[r][c].place.borders;
    sides.right = DrawnRight(grid[r][c].place, c + 1 < grid[r].size() ? &grid[r][c + 1].place : nullptr);
    if (r + 1 < grid.size() && grid[r + 1][c].place.borders.top > 0) sides.bottom = 0;
    return sides;
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    QTextCursor in;
    const TableCell* place = nullptr;
    for (std::size_t k = rows[r].first; k < rows[r].second; ++k) {
      const RichParagraph& p = paragraphs[k];
      const bool begins = k == rows[r].first || p.cell->column != paragraphs[k - 1].cell->column;
      const auto c = static_cast<std::size_t>(p.cell->column);
      if (begins) place = &grid[r][c].place;
      // Its indents as the page takes them in the cell.
      const QTextBlockFormat shownAs =
          ShownFormat(p, pixelsPerTwip, CellParagraphRoom(*place, p), std::max(place->TextWidth(), 1));
      if (begins) {
        QTextTableCell cell = table->cellAt(static_cast<int>(r), p.cell->column);
        cell.setFormat(ToQt(*p.cell, grid[r][c], drawn(r, c), pixelsPerTwip));
        in = cell.firstCursorPosition();
        in.setBlockFormat(shownAs);
      } else {
        in.insertBlock(shownAs);
      }
      for (const TextRun& run : p.runs) in.insertText(run.text, ToQt(run.format));
    }
  }
  row += rows.size();
  cursor = table->lastCursorPosition();
  cursor.movePosition(QTextCursor::NextBlock);
  return at;
}

// The table [first, end) of `paragraphs` as the box shows it, laid out as
// `placed`: each cell where it is placed, in pixels, and each column
// widened by what the text of a cell that ends there needs beyond the gap
// on its right (BoxNeeds), every edge right of it moved along.
std::vector<std::vector<ShownCell>> ShownCells(const std::vector<RichParagraph>& paragraphs, std::size_t first,
                                               std::size_t end, const PlacedTable& placed, double pixelsPerTwip) {
  std::vector<std::vector<ShownCell>> shown;
  std::map<Twips, double> widened;  // at each right edge, the most a cell ending there needs
  std::map<FontKey, double> measured;
  std::size_t k = first;
  for (const std::vector<TableCell>& cells : placed.rows) {
    auto& out = shown.emplace_back();
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const TableCell& place = cells[c];
      std::size_t last = k + 1;
      while (last < end && paragraphs[last].cell->row == paragraphs[k].cell->row &&
             paragraphs[last].cell->column == paragraphs[k].cell->column) {
        ++last;
      }
      const double scale = BoxTextScale(std::span(paragraphs).subspan(k, last - k), pixelsPerTwip, measured);
      CellBorders drawn = place.borders;
      drawn.right = DrawnRight(place, c + 1 < cells.size() ? &cells[c + 1] : nullptr);
      double& most = widened[place.right];
      most = std::max(most, BoxNeeds(place, scale, drawn, pixelsPerTwip));
      out.push_back({place, place.left * pixelsPerTwip, place.right * pixelsPerTwip, scale});
      k = last;
    }
  }
  // Every edge moved right by what the columns before it were widened.
  std::map<Twips, double> moved;
  double by = 0;
  for (const auto& [edge, needs] : widened) {
    moved[edge] = by + std::max(needs, 0.0);
    by = moved[edge];
  }
  const auto movedAt = [&moved](Twips edge) {
    const auto after = moved.upper_bound(edge);
    return after == moved.begin() ? 0.0 : std::prev(after)->second;
  };
  for (auto& row : shown) {
    for (ShownCell& cell : row) {
      cell.left += movedAt(cell.place.left);
      cell.right += movedAt(cell.place.right);
    }
  }
  return shown;
}

// Inserts the table that begins at paragraph `first` (TableEnd), laid out
// in the box's lines `width` wide (PlaceTable), as QTextTables one below
// the other (InsertTable). The paragraph after it.
std::size_t InsertTables(QTextCursor& cursor, const std::vector<RichParagraph>& paragraphs, std::size_t first,
                         Twips width, double pixelsPerTwip) {
  const std::size_t end = TableEnd(paragraphs, first);
  const PlacedTable placed = PlaceTable(std::span(paragraphs).subspan(first, end - first), width, TableRoom::Box);
  const std::vector<std::vector<ShownCell>> shown = ShownCells(paragraphs, first, end, placed, pixelsPerTwip);
  std::size_t row = 0;
  std::size_t at = first;
  while (at < end && row < shown.size()) at = InsertTable(cursor, paragraphs, at, shown, row, pixelsPerTwip);
  return at;
}

// The outermost table that holds the block, if any.
QTextTable* OutermostTable(const QTextBlock& block) {
  QTextTable* outermost = nullptr;
  for (QTextFrame* frame = QTextCursor(block).currentFrame(); frame; frame = frame->parentFrame()) {
    if (auto* table = qobject_cast<QTextTable*>(frame)) outermost = table;
  }
  return outermost;
}

// The columns of a QTextTable that a text's table has (ColumnsOf): those
// it keeps, and at each of their edges the table's edge.
struct TableColumns {
  std::vector<int> kept;  // Qt's columns, ascending
  std::vector<int> edge;  // at each of Qt's edges to the last kept column's end, the table's
  int count() const { return static_cast<int>(kept.size()); }
  // The table's edge at Qt's edge `at`: a span past the last kept column ends there.
  int EdgeAt(int at) const {
    return edge[static_cast<std::size_t>(std::clamp(at, 0, static_cast<int>(edge.size()) - 1))];
  }
};

// Calls `take(cell, first, end)` for each cell of the table's row `r` that
// begins in a kept column (a cell that a span from above covers too), with
// the table's columns it spans, [first, end).
template <typename Take>
void ForEachCell(const QTextTable& table, const TableColumns& columns, int r, const Take& take) {
  for (const int c : columns.kept) {
    const QTextTableCell cell = table.cellAt(r, c);
    if (!cell.isValid() || cell.column() != c) continue;  // covered from the left
    take(cell, columns.EdgeAt(c), columns.EdgeAt(c + std::max(cell.columnSpan(), 1)));
  }
}

// The widths a pasted table gives its columns (HTML's width), its cells'
// gaps taken: none for a column it gives none.
using GivenWidths = std::vector<std::optional<double>>;
GivenWidths GivenWidthsOf(const QTextTable& table, const TableColumns& columns) {
  const QList<QTextLength> given = table.format().columnWidthConstraints();
  GivenWidths widths(columns.kept.size());
  for (std::size_t k = 0; k < columns.kept.size(); ++k) {
    const int c = columns.kept[k];
    if (c >= given.size() || given[c].type() == QTextLength::VariableLength) continue;
    const double width = given[c].type() == QTextLength::FixedLength ? given[c].rawValue() / kCssPixelsPerTwip
                                                                       : given[c].rawValue() / 100 * kMeasureWidth;
    if (std::isfinite(width)) widths[k] = std::clamp(width, 0.0, static_cast<double>(kMaxIndent));
  }
  return widths;
}

// True when the pasted table gives none of the columns [first, end) a
// width: a cell across them has a width that follows its text.
bool FollowsText(const GivenWidths& given, int first, int end) {
  return std::none_of(given.begin() + first, given.begin() + end,
                      [](const std::optional<double>& width) { return width.has_value(); });
}

// The paragraphs of the table's cell, each in its own format (in no table yet).
std::vector<RichParagraph> CellParagraphs(const QTextTable& table, const QTextTableCell& cell,
                                          const CharFormat& fallback, double pixelsPerTwip) {
  std::vector<RichParagraph> paragraphs;
  const QTextDocument& document = *table.document();
  for (QTextBlock block = document.findBlock(cell.firstPosition());
       block.isValid() && block.position() <= cell.lastPosition(); block = block.next()) {
    RichParagraph p = doc::FromQt(block.blockFormat(), pixelsPerTwip);
    AppendRuns(block, fallback, p.runs);
    paragraphs.push_back(std::move(p));
  }
  return paragraphs;
}

// A pasted table's cell laid out before its columns have edges: its
// columns [first, end), and its paragraphs [at, at + count) of the layout's.
struct LaidCell {
  int first = 0;
  int end = 0;
  std::size_t at = 0;
  std::size_t count = 0;
};

// The columns' edges of a table of another's making (pasted HTML or
// Markdown), from its left edge: laid out as the box lays out a table whose
// widths follow its text (PlaceTable), in the width a text is measured in,
// else (its longest words wider together) each column as wide as its
// longest word (up to the widest a text may be, where the box narrows the
// widest). A width the table gives a column (`given`) is kept, at least
// its longest word. No wider together than a text may be.
// Its columns are those its rows fill (ColumnsOf).
std::vector<Twips> PastedColumnEdges(const QTextTable& table, const TableColumns& columns, const GivenWidths& given,
                                     const CharFormat& fallback, double pixelsPerTwip) {
  // Each cell's paragraphs, each cell's columns standing for its edges until they are known.
  std::vector<RichParagraph> laid;
  std::vector<LaidCell> cells;  // in order
  for (int r = 0; r < table.rows(); ++r) {
    int column = 0;
    ForEachCell(table, columns, r, [&](const QTextTableCell& cell, int first, int end) {
      std::vector<RichParagraph> paragraphs;
      if (cell.row() == r) paragraphs = CellParagraphs(table, cell, fallback, pixelsPerTwip);
      if (paragraphs.empty()) paragraphs.emplace_back();  // covered from above: empty
      cells.push_back({first, end, laid.size(), paragraphs.size()});
      const TableCell place{r, column++, first, end, kPastedCellGap, {}, FollowsText(given, first, end)};
      for (RichParagraph& p : paragraphs) {
        p.cell = place;
        laid.push_back(std::move(p));
      }
    });
  }
  // Each cell measured once, for its least width and each layout.
  std::unordered_map<const RichParagraph*, CellText> measured;
  const CellMeasure measure = [&measured](std::span<const RichParagraph> cell) {
    const auto [at, added] = measured.try_emplace(cell.data());
    if (added) at->second = MeasureCellText(cell);
    return at->second;
  };
  // The widths before the layout: a given width, at least the longest word of each cell of its column alone.
  std::vector<Twips> widths(static_cast<std::size_t>(columns.count()), kMinCellTextWidth + 2 * kPastedCellGap);
  for (std::size_t c = 0; c < widths.size(); ++c) {
    if (given[c]) widths[c] = static_cast<Twips>(std::ceil(*given[c]));
  }
  for (const LaidCell& cell : cells) {
    const auto c = static_cast<std::size_t>(cell.first);
    if (cell.end != cell.first + 1 || !given[c]) continue;
    const CellText text = measure(std::span(laid).subspan(cell.at, cell.count));
    widths[c] = std::max(widths[c], LeastCellWidth(text, kPastedCellGap));
  }
  std::vector<Twips> provisional{0};
  // Each column 22 inches at most, so that columns given more than a text
  // may have together leave every column after them a width of its own.
  for (const Twips width : widths) provisional.push_back(provisional.back() + std::min(width, kMaxIndent));
  for (RichParagraph& p : laid) {
    p.cell->left = provisional[static_cast<std::size_t>(p.cell->left)];
    p.cell->right = provisional[static_cast<std::size_t>(p.cell->right)];
  }
  const PlacedTable placed = PlaceTable(laid, kMeasureWidth, TableRoom::Box, measure);
  // Each column's edge where the layout placed it (every edge a cell of the
  // table has: its rows begin at the text's left edge, so the layout's grid
  // holds them as they are), else as far from the one before as before.
  std::vector<Twips> edges;
  for (std::size_t c = 0; c < provisional.size(); ++c) {
    const auto at = std::lower_bound(placed.grid.begin(), placed.grid.end(), provisional[c]);
    const bool laidOut = at != placed.grid.end() && *at == provisional[c];
    const Twips edge = laidOut ? placed.edges[static_cast<std::size_t>(at - placed.grid.begin())]
                       : c == 0 ? 0
                                : edges.back() + provisional[c] - provisional[c - 1];
    edges.push_back(std::min(edge, kMaxIndent + 1));
  }
  return edges;
}

// The frame of a pasted table's cell: the table's border round every
// cell, or the sides the cell's own style gives, in twips.
CellBorders PastedBorders(const QTextTable& table, const QTextTableCell& cell) {
  const QTextTableFormat tf = table.format();
  const double all = tf.borderStyle() != QTextFrameFormat::BorderStyle_None ? tf.border() : 0;
  const QTextTableCellFormat cf = cell.format().toTableCellFormat();
  const auto twips = [all](double own, QTextFrameFormat::BorderStyle style) {
    const double pixels = own > 0 && style != QTextFrameFormat::BorderStyle_None ? own : all;
    if (!std::isfinite(pixels) || pixels <= 0) return Twips{0};
    return static_cast<Twips>(std::clamp<double>(std::round(pixels / kCssPixelsPerTwip), 1, kMaxCellBorder));
  };
  return {twips(cf.leftBorder(), cf.leftBorderStyle()), twips(cf.topBorder(), cf.topBorderStyle()),
          twips(cf.rightBorder(), cf.rightBorderStyle()), twips(cf.bottomBorder(), cf.bottomBorderStyle())};
}

// True when the table's HTML gives the cell that begins at row `r`, column
// `c`: one that holds text, or whose paragraph has a format of its own (Qt's
// reader aligns a cell's paragraph). The cells Qt adds to fill a row
// shorter than the widest have neither.
bool GivenCell(const QTextTable& table, const QTextTableCell& cell, int r, int c) {
  if (!cell.isValid() || cell.row() != r || cell.column() != c) return false;
  if (cell.lastPosition() > cell.firstPosition()) return true;
  return !table.document()->findBlock(cell.firstPosition()).blockFormat().properties().isEmpty();
}

// The columns of a table: a box's own, all of Qt's; a pasted one's, those
// its rows fill. Qt makes a table as wide as its widest row with its spans
// ("colspan=100" on a heading, meant as the whole width, made 100 columns,
// and a cell after it the 101st). A pasted table keeps Qt's columns up to
// the last cell any row gives (a cell that spans columns counted by its
// first), less those in which no row gives a cell and a span covers from
// the left: so a span past the last column a row fills ends there, and one
// with a cell after it ends where that cell begins, next to the columns
// the other rows fill. (A browser gives the columns no cell begins in no
// width.)
TableColumns ColumnsOf(const QTextTable& table, bool pasted) {
  const int all = std::max(table.columns(), 0);
  std::vector<bool> given(static_cast<std::size_t>(all), !pasted);
  std::vector<bool> spanned(static_cast<std::size_t>(all), false);
  int filled = pasted ? 0 : all;
  for (int r = 0; pasted && r < table.rows(); ++r) {
    // Each cell of the row once: a span is stepped over, its columns but the first marked.
    for (int c = 0; c < all;) {
      const QTextTableCell cell = table.cellAt(r, c);
      if (!cell.isValid()) {
        ++c;
        continue;
      }
      const int end = std::min(std::max(cell.column() + std::max(cell.columnSpan(), 1), c + 1), all);
      if (GivenCell(table, cell, r, c)) {
        given[static_cast<std::size_t>(c)] = true;
        filled = std::max(filled, c + 1);
      }
      for (int k = std::max(cell.column() + 1, c); k < end; ++k) spanned[static_cast<std::size_t>(k)] = true;
      c = end;
    }
  }
  TableColumns columns;
  columns.edge.push_back(0);
  for (int c = 0; c < filled; ++c) {
    const auto at = static_cast<std::size_t>(c);
    if (given[at] || !spanned[at]) columns.kept.push_back(c);
    columns.edge.push_back(columns.count());
  }
  return columns;
}

// The rows `firstRow` to `lastRow` of a table as RichText's rows, numbered
// from `row` on (a number further on where the table begins a table right
// after another's rows, FollowsInTable): each cell's paragraphs (those of
// tables within it too), a cell that a span from above covers empty, a
// cell that spans columns as wide as they are together. A pasted table is
// as wide as its rows fill.
void AppendRows(const QTextTable& table, int firstRow, int lastRow, const CharFormat& fallback, double pixelsPerTwip,
                RichText& text, int& row) {
  const bool begins = firstRow == 0 && !table.format().boolProperty(kContinuesTableProperty);
  if (begins && !text.paragraphs.empty() && text.paragraphs.back().cell) ++row;
  // A table a box made keeps every cell's place (KeptCell).
  const bool pasted = !KeptCell(table.cellAt(0, 0));
  const TableColumns columns = ColumnsOf(table, pasted);
  // A pasted table's widths and edges, measured when first needed.
  GivenWidths given;
  std::vector<Twips> edges;
  for (int r = firstRow; r <= lastRow; ++r, ++row) {
    int column = 0;
    ForEachCell(table, columns, r, [&](const QTextTableCell& cell, int first, int end) {
      std::optional<TableCell> place = KeptCell(cell);
      if (!place) {
        if (edges.empty()) {
          given = GivenWidthsOf(table, columns);
          edges = PastedColumnEdges(table, columns, given, fallback, pixelsPerTwip);
        }
        place = TableCell{0,
                          0,
                          edges[static_cast<std::size_t>(first)],
                          edges[static_cast<std::size_t>(end)],
                          kPastedCellGap,
                          PastedBorders(table, cell),
                          FollowsText(given, first, end)};
      }
      place->row = row;
      place->column = column++;
      if (cell.row() != r) {  // covered from above
        RichParagraph empty;
        empty.cell = place;
        text.paragraphs.push_back(std::move(empty));
        return;
      }
      for (RichParagraph& p : CellParagraphs(table, cell, fallback, pixelsPerTwip)) {
        p.cell = place;
        text.paragraphs.push_back(std::move(p));
      }
    });
  }
}

// Qt keeps a paragraph of its own before and after every table, and hides
// it (lays it out in no room) where it is empty: a box shows nothing of
// such a paragraph, and it is no part of its text. (An empty paragraph of a
// text beside a table has a paragraph of its own, apart from these:
// InsertParagraphs.) As Qt's layout finds it: empty, just before a table
// and not a rule or of a background of its own, or just after one.
bool HiddenBesideTable(const QTextBlock& block) {
  if (block.length() != 1) return false;
  const QTextBlockFormat format = block.blockFormat();
  if (TableStartingAfter(block) && !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth) &&
      !format.hasProperty(QTextFormat::BackgroundBrush)) {
    return true;
  }
  return TableEndingBefore(block) != nullptr;
}

// True when the stretch from `from` to `to` lies in one cell of the table.
bool WithinOneCell(const QTextTable& table, int from, int to) {
  const QTextTableCell a = table.cellAt(from);
  const QTextTableCell b = table.cellAt(to);
  return a.isValid() && b.isValid() && a == b;
}

}  // namespace

namespace {

// Calls `each(at, end)` for each tag of the HTML, from its '<' to its '>'
// (HtmlTagEnd), once; where a tag is not closed, the rest is in it.
template <typename Each>
void ForEachTag(QStringView all, Each each) {
  const qsizetype n = all.size();
  for (qsizetype at = all.indexOf(u'<'); at >= 0 && at + 1 < n; at = all.indexOf(u'<', at + 1)) {
    if (!all[at + 1].isLetter()) continue;
    const qsizetype end = HtmlTagEnd(all, at + 1);
    each(at, end);
    at = end;
  }
}

qsizetype SkipSpaces(QStringView all, qsizetype at) {
  while (at < all.size() && all[at].isSpace()) ++at;
  return at;
}

}  // namespace

QString WithBoundedSpans(const QString& html) {
  constexpr int kMost = static_cast<int>(kMaxTableColumns) + 1;
  const QStringView all(html);
  QString out;
  qsizetype copied = 0;  // what of the HTML is in `out`
  ForEachTag(all, [&](qsizetype at, qsizetype end) {
    // Each "colspan=N" in the tag, N a number Qt reads (one past an int it reads as none, a span of 1).
    const QStringView tag = all.mid(at, end - at);
    for (qsizetype found = tag.indexOf(u"colspan", 0, Qt::CaseInsensitive); found >= 0;
         found = tag.indexOf(u"colspan", found + 1, Qt::CaseInsensitive)) {
      const qsizetype name = at + found;
      qsizetype value = SkipSpaces(all, name + 7);
      if (value >= end || all[value] != u'=') continue;
      value = SkipSpaces(all, value + 1);
      if (value < end && (all[value] == u'"' || all[value] == u'\'')) value = SkipSpaces(all, value + 1);
      if (value < end && all[value] == u'+') ++value;
      qsizetype digits = value;
      while (digits < end && all[digits].isDigit()) ++digits;
      bool number = false;
      if (all.mid(value, digits - value).toInt(&number) <= kMost || !number) continue;
      out += all.mid(copied, value - copied);
      out += QString::number(kMost);
      copied = digits;
    }
  });
  if (copied == 0) return html;
  out += all.mid(copied);
  return out;
}

QString WithJustifiedBlocks(const QString& html) {
  static const QStringList kBlocks = {QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("li"),
                                      QStringLiteral("td"), QStringLiteral("th"),  QStringLiteral("blockquote"),
                                      QStringLiteral("h1"), QStringLiteral("h2"),  QStringLiteral("h3"),
                                      QStringLiteral("h4"), QStringLiteral("h5"),  QStringLiteral("h6")};
  const QStringView all(html);
  QString out;
  qsizetype copied = 0;  // what of the HTML is in `out`
  ForEachTag(all, [&](qsizetype at, qsizetype end) {
    qsizetype name = at + 1;
    while (name < end && all[name].isLetterOrNumber()) ++name;
    if (!kBlocks.contains(all.mid(at + 1, name - at - 1).toString(), Qt::CaseInsensitive)) return;
    // "text-align" then ':' and "justify", in its style.
    const QStringView tag = all.mid(at, end - at);
    for (qsizetype found = tag.indexOf(u"text-align", 0, Qt::CaseInsensitive); found >= 0;
         found = tag.indexOf(u"text-align", found + 1, Qt::CaseInsensitive)) {
      qsizetype value = SkipSpaces(all, at + found + 10);
      if (value >= end || all[value] != u':') continue;
      value = SkipSpaces(all, value + 1);
      if (!all.mid(value, std::min<qsizetype>(7, end - value)).startsWith(u"justify", Qt::CaseInsensitive)) continue;
      out += all.mid(copied, name - copied);
      out += QStringLiteral(" align=\"justify\"");
      copied = name;
      return;
    }
  });
  if (copied == 0) return html;
  out += all.mid(copied);
  return out;
}

double BoxTextScale(const CharFormat& format, double pixelsPerTwip, const QString& text) {
  // A text's beginning says as much as the whole of it.
  constexpr qsizetype kMeasured = 256;
  const QString measured = text.left(kMeasured);
  const double paper = TwipMetrics(format).horizontalAdvance(measured) * pixelsPerTwip;
  if (!(paper > 0)) return 1;
  QFont font(format.fontName);
  const double pixels = PointSize(format.pointSize) * kTwipsPerPoint * pixelsPerTwip;
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  font.setBold(format.bold);
  font.setItalic(format.italic);
  return QFontMetricsF(font).horizontalAdvance(measured) / paper;
}

double PointSize(double points) {
  return std::isfinite(points) && points > 0 ? std::clamp(points, kMinPointSize, kMaxPointSize) : 10;
}

QTextCharFormat ToQt(const CharFormat& f) {
  QTextCharFormat q;
  q.setFontFamilies({f.fontName});
  q.setFontPointSize(PointSize(f.pointSize));
  q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  q.setFontItalic(f.italic);
  q.setFontUnderline(f.underline);
  q.setForeground(f.color);
  return q;
}

CharFormat FromQt(const QTextCharFormat& q, const CharFormat& fallback) {
  CharFormat f = fallback;
  const QStringList families = q.fontFamilies().toStringList();
  if (!families.isEmpty() && !families.front().isEmpty()) f.fontName = families.front();
  if (q.fontPointSize() > 0) f.pointSize = PointSize(q.fontPointSize());
  f.bold = q.fontWeight() >= QFont::DemiBold;
  f.italic = q.fontItalic();
  f.underline = q.fontUnderline();
  if (q.foreground().style() != Qt::NoBrush) f.color = q.foreground().color();
  return f;
}

QTextBlockFormat ToQt(const RichParagraph& p, double pixelsPerTwip, Twips text) {
  return ShownFormat(p, pixelsPerTwip, IndentedRoom(p, text, 0), text);
}

RichParagraph FromQt(const QTextBlockFormat& bf, double pixelsPerTwip) {
  RichParagraph p;
  p.align = FromQt(bf.alignment());
  if (bf.hasProperty(QTextFormat::LayoutDirection)) {
    switch (bf.layoutDirection()) {
      case Qt::LeftToRight: p.direction = Direction::LeftToRight; break;
      case Qt::RightToLeft: p.direction = Direction::RightToLeft; break;
      case Qt::LayoutDirectionAuto: break;
    }
  }
  Indents indents = BlockIndents(bf, pixelsPerTwip);
  const QList<int> kept = bf.property(kIndentsProperty).value<QList<int>>();
  if (kept.size() == 6 && indents == Indents{kept[3], kept[4], kept[5]}) {
    // Still showing what the text's own indents show: those.
    indents = {std::clamp(kept[0], -kMaxIndent, kMaxIndent), std::clamp(kept[1], -kMaxIndent, kMaxIndent),
               std::clamp(kept[2], -kMaxIndent, kMaxIndent)};
  }
  p.leftIndent = indents.left;
  p.rightIndent = indents.right;
  p.firstLineIndent = indents.firstLine;
  p.spaceBefore = SpacingTwips(bf.topMargin(), pixelsPerTwip);
  p.spaceAfter = SpacingTwips(bf.bottomMargin(), pixelsPerTwip);
  const QList<int> stops = bf.property(kTabStopsProperty).value<QList<int>>();
  p.tabStops = KeptTabStops(std::vector<Twips>(stops.begin(), stops.end()));
  return p;
}

RichText RichOf(const QTextDocument& document, const CharFormat& fallback, double pixelsPerTwip, int from, int to) {
  RichText text;
  // Only a text that holds a table has frames.
  const bool frames = !document.rootFrame()->childFrames().isEmpty();
  int row = 0;
  for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
    const QTextTable* table = frames ? OutermostTable(block) : nullptr;
    if (table && !WithinOneCell(*table, from, to)) {
      // Every row of the table the stretch reaches into, whole.
      const QTextTableCell first = table->cellAt(std::max(from, table->firstPosition()));
      const QTextTableCell last = table->cellAt(std::min(to, table->lastPosition()));
      AppendRows(*table, first.isValid() ? first.row() : 0, last.isValid() ? last.row() : table->rows() - 1, fallback,
                 pixelsPerTwip, text, row);
      while (block.next().isValid() && block.next().position() <= table->lastPosition()) block = block.next();
      continue;
    }
    if (frames && HiddenBesideTable(block)) continue;
    RichParagraph p = doc::FromQt(block.blockFormat(), pixelsPerTwip);
    AppendRuns(block, fallback, p.runs, from, to);
    text.paragraphs.push_back(std::move(p));
  }
  text.Normalize();
  KeepTables(text);
  return text;
}

namespace {

// True when the block is a paragraph of the document's text as RichOf
// gives it (a block of a table's cell, or outside a table one Qt does not
// hide). Only an empty block may be hidden: the others are held without
// looking for their table.
bool HeldBlock(const QTextBlock& block, bool frames) {
  return !frames || block.length() != 1 || QTextCursor(block).currentTable() || !HiddenBesideTable(block);
}

}  // namespace

TextPlace PlaceOf(const QTextDocument& document, int position) {
  const bool frames = !document.rootFrame()->childFrames().isEmpty();
  int paragraph = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const bool held = HeldBlock(block, frames);
    if (position < block.position() + block.length()) {
      return held ? TextPlace{paragraph, std::max(position - block.position(), 0)} : TextPlace{paragraph, -1};
    }
    if (held) ++paragraph;
  }
  return {paragraph, 0};
}

int PositionOf(const QTextDocument& document, const TextPlace& place) {
  const bool frames = !document.rootFrame()->childFrames().isEmpty();
  int paragraph = 0;
  QTextBlock hidden;  // the hidden paragraph just before the block, if any
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (!HeldBlock(block, frames)) {
      hidden = block;
      continue;
    }
    if (paragraph++ < place.paragraph) {
      hidden = {};
      continue;
    }
    if (place.offset >= 0) return block.position() + std::min(place.offset, block.length() - 1);
    return hidden.isValid() ? hidden.position() : std::max(block.position() - 1, 0);
  }
  return std::max(document.characterCount() - 1, 0);
}

QTextTable* TableStartingAfter(const QTextBlock& block) {
  const QTextBlock next = block.next();
  QTextTable* table = next.isValid() ? QTextCursor(next).currentTable() : nullptr;
  return table && table->firstPosition() == next.position() ? table : nullptr;
}

QTextTable* TableEndingBefore(const QTextBlock& block) {
  const QTextBlock previous = block.previous();
  QTextTable* table = previous.isValid() ? QTextCursor(previous).currentTable() : nullptr;
  return table && table->lastPosition() == block.position() - 1 ? table : nullptr;
}

void InsertParagraphs(QTextCursor& cursor, const RichText& text, bool firstFormatToo, double pixelsPerTwip,
                      ShownWidths widths) {
  cursor.beginEditBlock();
  // Tables do not nest: in a table's cell, a table's paragraphs are paragraphs.
  const bool tables = cursor.currentTable() == nullptr;
  const std::vector<RichParagraph>& paragraphs = text.paragraphs;
  bool first = true;
  bool afterTable = false;  // the cursor begins the paragraph after a table
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const RichParagraph& p = paragraphs[i];
    // An empty paragraph of the text beside a table has a paragraph of its
    // own, apart from the one Qt keeps (and hides, HiddenBesideTable)
    // between it and the table, so that the box shows it and holds it.
    const bool empty = p.runs.empty();
    if (tables && p.cell) {
      const bool emptyBefore = i > 0 && !paragraphs[i - 1].cell && paragraphs[i - 1].runs.empty();
      if (emptyBefore && cursor.block().length() == 1) cursor.insertBlock(QTextBlockFormat());
      i = InsertTables(cursor, paragraphs, i, widths.tables, pixelsPerTwip) - 1;
      first = false;
      afterTable = true;
      continue;
    }
    if (afterTable && !empty) {
      cursor.setBlockFormat(ToQt(p, pixelsPerTwip, widths.text));
    } else if (afterTable || !first) {
      cursor.insertBlock(ToQt(p, pixelsPerTwip, widths.text));
    } else if (firstFormatToo) {
      cursor.setBlockFormat(ToQt(p, pixelsPerTwip, widths.text));
    }
    first = false;
    afterTable = false;
    for (const TextRun& run : p.runs) cursor.insertText(run.text, ToQt(run.format));
  }
  cursor.endEditBlock();
}

}  // namespace doc
