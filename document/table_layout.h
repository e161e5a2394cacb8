// A text's table laid out in the room it prints or shows in: the page's
// text on paper, the box's lines on screen, the lines the estimate measures
// in. One layout for all of them, so that at the same width each puts the
// same columns where the others do, and breaks a cell's lines at the same
// words.
//
// A table is rows one after another (no paragraph between them), numbered
// one after another (TableCell::row: a row numbered otherwise begins a
// table of its own, as the second of two tables with nothing between
// them), whose cells' edges together make at most kMaxTableColumns columns
// (TableGrid): a column of the table is the room between two of those
// edges, and a cell spans the columns between its own.
//
// Where it stands. No cell's text begins left of the text's left edge: a
// row that would (of a Word table dragged into the margin, \trleft-1000)
// is moved right just enough. Word's own table, whose first cell's edge
// lies its gap left of the margin, stays where it is.
//
// How wide its columns are. A column's least width is its longest word
// (kMinCellTextWidth at least, and its gaps), its most the width it asks
// for: its widest line in a cell whose width follows its text
// (TableCell::autoWidth, a pasted table's), the width its edges give in
// another. A table whose columns all have their most fits as it is (a
// table whose edges fit is left to the twip where they are). Otherwise the
// columns give first the room beyond their widest lines: where those fit
// together, each column has its widest line (no wider than its cell) and a
// share of the room left towards its most (so a column of numbers that its
// edges make wide gives up what it does not need before a short heading,
// 回線品質, is broken). Where they do not, no word is broken while the
// least widths fit: each column has its least width and a share of the
// room left, a column that needs no more than an even share all it needs,
// the others the rest in proportion to what each needs beyond its longest
// word, up to its widest line (so a column of numbers stays whole and the
// column of sentences wraps more); a table indented too far for its
// words begins further left, no further than the text's left edge.
//
// Where even the least widths do not fit, paper fits the table as a
// browser shrinks a page to its paper: first its cells' gaps are narrowed
// (the widest first, as little as will do, none below kLeastCellGap clear
// of its frame), then its text is drawn smaller, and those gaps with it
// (all of it alike, as little as will do, no letter below
// kLeastTablePoints), each time the
// columns shared out as above; only where even that does not hold its
// longest words are the widest texts narrowed first, each column's to the
// least of its longest word and one level, the longest words broken inside
// (a shorter word never breaks while a longer one stays whole). A box keeps
// such a table as wide as its words (it scrolls sideways), up to kMaxIndent,
// and narrows it so only past that. A cell keeps its gap while the gap
// leaves its text kMinCellTextWidth (at its size), then narrows it, to an
// eighth of its width at least.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "document/rich_text.h"

namespace doc {

// The least a cell's gap is narrowed to on paper, clear of the side of its
// frame, before its table's text is drawn smaller (1.2 points; drawn
// smaller, the gap is too, with the text).
inline constexpr Twips kLeastCellGap = 24;
// The smallest a table's letters are drawn on paper before its longest
// words are broken.
inline constexpr double kLeastTablePoints = 6;

// The edges of a table's rows, as they join it (each row moved onto the
// text, as it is laid out): a row joins while it is numbered next after the
// row before it (FollowsInTable) and the edges of all the rows so far make
// at most kMaxTableColumns columns.
class TableGrid {
 public:
  // True (the row's edges taken) when the row joins the table.
  bool Join(std::span<const TableCell> row);
  const std::vector<Twips>& edges() const { return edges_; }

 private:
  std::vector<Twips> edges_;  // ascending, each once
  int lastRow_ = 0;           // the number of the last row joined
};

// The paragraphs [first, end) of the table that begins at `first` (a
// paragraph in a table): its rows, as TableGrid joins them.
std::size_t TableEnd(const std::vector<RichParagraph>& paragraphs, std::size_t first);

// What a cell's text asks for across, in twips: its longest word (a
// stretch no line may break) and its widest line, each with the room its
// paragraphs' indents take.
struct CellText {
  double word = 0;
  double line = 0;
};
// Measures a cell's paragraphs.
using CellMeasure = std::function<CellText(std::span<const RichParagraph>)>;
// As the page measures a text (TwipMetrics; tabs at the stops a line puts
// them at).
CellText MeasureCellText(std::span<const RichParagraph> cell);
// The least width a cell of this text (as measured), of this gap, takes
// with its longest word whole: the least width of its column.
Twips LeastCellWidth(const CellText& text, Twips gap);

// Where a table is laid out. Page: the room it prints in, fitted to it. Box:
// the box's lines, where a table whose widths its edges give is shown as
// they give it (the box scrolls sideways), and only one whose widths follow
// its text is laid out.
enum class TableRoom { Page, Box };

struct PlacedTable {
  // Each row's cells where they stand, in order.
  std::vector<std::vector<TableCell>> rows;
  // The edges of the table's columns as its cells give them (moved onto
  // the text), ascending, and where each of them stands once laid out.
  std::vector<Twips> grid;
  std::vector<Twips> edges;
  // The longest words did not fit: cells may be narrower than their words
  // (broken inside) or than a letter (drawn smaller, FitLetters).
  bool narrowed = false;
  // Paper fitted the table past its longest words at its gaps: it narrowed
  // its gaps, drew its text smaller or narrowed it (a box lays it out as
  // wide as its words).
  bool fitted = false;
  // The size the table's text is drawn at, of its own: less than 1 where
  // paper draws it smaller to hold its longest words. Each cell's
  // paragraphs are laid out in the cell as wide, at their own size, as it
  // is at this one (ZoomedCell), and drawn at it.
  double scale = 1;
};

// The cell, of a table drawn `scale` times its size, as its text is laid
// out at its own size: its text and gaps that much wider (its left edge
// at 0).
TableCell ZoomedCell(const TableCell& cell, double scale);

// The table [paragraphs, of TableEnd) laid out `width` twips wide, from the
// text's left edge.
PlacedTable PlaceTable(std::span<const RichParagraph> table, Twips width, TableRoom room,
                       const CellMeasure& measure = MeasureCellText);

}  // namespace doc
