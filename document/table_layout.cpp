#include "document/table_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "document/twip_layout.h"

namespace doc {
namespace {

// ---- the table's rows and cells ----

// A row of the table: its cells in order, each with its paragraphs.
struct Row {
  std::vector<TableCell> cells;
  std::vector<std::span<const RichParagraph>> paragraphs;  // each cell's
};

std::vector<Row> RowsOf(std::span<const RichParagraph> table) {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < table.size();) {
    if (!table[i].cell) {
      ++i;
      continue;
    }
    const int number = table[i].cell->row;
    Row& row = rows.emplace_back();
    while (i < table.size() && table[i].cell && table[i].cell->row == number) {
      const int column = table[i].cell->column;
      std::size_t end = i + 1;
      while (end < table.size() && table[end].cell && table[end].cell->row == number &&
             table[end].cell->column == column) {
        ++end;
      }
      row.cells.push_back(*table[i].cell);
      row.paragraphs.push_back(table.subspan(i, end - i));
      i = end;
    }
  }
  return rows;
}

// How far the row's cells move right so that no cell's text begins left
// of the text's left edge: just enough.
long long ShiftOntoTheText(std::span<const TableCell> row) {
  long long shift = 0;
  for (const TableCell& c : row) shift = std::max(shift, -(static_cast<long long>(c.left) + std::max(c.gap, 0)));
  return shift;
}

// Each row moved onto the text.
void MoveOntoTheText(std::vector<Row>& rows) {
  for (Row& row : rows) {
    const long long shift = ShiftOntoTheText(row.cells);
    for (TableCell& c : row.cells) {
      c.left = static_cast<Twips>(c.left + shift);
      c.right = static_cast<Twips>(c.right + shift);
    }
  }
}

// ---- the columns' widths ----

// Room kept beyond a measured width: a word measured alone against its
// place in a laid-out line, and against the box's fonts, drawn in pixels.
Twips WithSlack(double measured) { return static_cast<Twips>(std::ceil(measured * 1.01)) + 2; }

// How a table is fitted to its room on paper: its cells' gaps at most
// `gap` (none narrower than its least, LeastGap), its text drawn `scale`
// times its size.
struct Fit {
  Twips gap = kMaxCellGap;
  double scale = 1;
};

// The least a cell's gap is narrowed to, its text drawn `scale` times its
// size: kLeastCellGap at the text's size, clear of the side of its frame
// drawn over it.
Twips LeastGap(const TableCell& c, double scale) {
  const Twips side = std::max(std::max(c.borders.left, c.borders.right), 0) / 2;
  const auto gap = static_cast<Twips>(std::ceil(kLeastCellGap * std::min(scale, 1.0)));
  return std::min(std::max(c.gap, 0), gap + side);
}

// The cell's gap where the fit allows no more.
Twips FittedGap(const TableCell& c, const Fit& fit) {
  return std::min(std::max(c.gap, 0), std::max(fit.gap, LeastGap(c, fit.scale)));
}

// The width of a cell whose text is `text` wide (at its own size), with its
// gaps, drawn `scale` times its size: its text kMinCellTextWidth at least
// (at its own size).
Twips LeastWidth(double text, Twips gaps, double scale = 1) {
  const Twips own = std::max(WithSlack(text), kMinCellTextWidth);
  if (scale >= 1) return own + gaps;
  return static_cast<Twips>(std::ceil(own * scale)) + gaps;
}

// What each of the table's columns needs across (its longest word), takes
// for its widest line (no more than its most), and would like; and the
// gaps of its cells (the widest of its own cells').
struct Columns {
  std::vector<double> least;
  std::vector<double> line;
  std::vector<double> most;
  std::vector<double> gaps;
};

// Where a cell stands among the grid's columns (of two edges at least):
// [first, end), one column at least, within the grid. A cell of no width
// on the grid's right edge takes its last column.
std::pair<std::size_t, std::size_t> Span(const TableCell& c, const std::vector<Twips>& grid) {
  const auto at = [&grid](Twips edge) {
    return static_cast<std::size_t>(std::lower_bound(grid.begin(), grid.end(), edge) - grid.begin());
  };
  const std::size_t n = grid.size() - 1;
  const std::size_t first = std::min(at(c.left), n - 1);
  return {first, std::clamp(at(c.right), first + 1, n)};
}

// The columns [first, end) of `values` given at least `needed` together:
// what they lack shared in proportion to `weights` (evenly where those are
// none).
void Spread(std::vector<double>& values, std::size_t first, std::size_t end, double needed,
            const std::vector<double>& weights) {
  double have = 0;
  double weight = 0;
  for (std::size_t j = first; j < end; ++j) {
    have += values[j];
    weight += weights[j];
  }
  if (needed <= have) return;
  for (std::size_t j = first; j < end; ++j) {
    const double share = weight > 0 ? weights[j] / weight : 1.0 / static_cast<double>(end - first);
    values[j] += (needed - have) * share;
  }
}

// Each cell's text as measured, row by row.
using Measures = std::vector<std::vector<CellText>>;
Measures MeasureCells(const std::vector<Row>& rows, const CellMeasure& measure) {
  Measures measures;
  measures.reserve(rows.size());
  for (const Row& row : rows) {
    std::vector<CellText>& texts = measures.emplace_back();
    texts.reserve(row.paragraphs.size());
    for (const std::span<const RichParagraph> cell : row.paragraphs) texts.push_back(measure(cell));
  }
  return measures;
}

// Each column's least, line's and most width, from its cells (their
// texts measured, fitted so): a cell of one column gives it its own; a
// cell across several gives them what they lack together, narrower spans
// first. A column any cell whose width its edges give covers would like
// its width in the grid, and its widest line no wider than the cell.
Columns MeasureColumns(const std::vector<Row>& rows, const std::vector<Twips>& grid, const Measures& measures,
                       const Fit& fit) {
  const std::size_t n = grid.size() - 1;
  Columns columns{std::vector<double>(n, 0), std::vector<double>(n, 0), std::vector<double>(n, 0),
                  std::vector<double>(n, 0)};
  struct Wide {
    std::size_t first;
    std::size_t end;
    double least;
    double line;
    double most;
  };
  std::vector<Wide> wide;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    for (std::size_t k = 0; k < row.cells.size(); ++k) {
      const TableCell& c = row.cells[k];
      const auto [first, end] = Span(c, grid);
      const CellText& text = measures[r][k];
      const Twips gaps = 2 * FittedGap(c, fit);
      double least = LeastWidth(text.word, gaps, fit.scale);
      double line = LeastWidth(text.line, gaps, fit.scale);
      double most = line;
      if (!c.autoWidth) {
        const auto width = static_cast<double>(c.right) - c.left;
        least = std::min(least, width);
        line = std::min(line, width);
        most = 0;
        for (std::size_t j = first; j < end; ++j) {
          columns.most[j] = std::max(columns.most[j], static_cast<double>(grid[j + 1] - grid[j]));
        }
      }
      if (end - first == 1) {
        columns.gaps[first] = std::max(columns.gaps[first], static_cast<double>(gaps));
        columns.least[first] = std::max(columns.least[first], least);
        columns.line[first] = std::max(columns.line[first], line);
        columns.most[first] = std::max(columns.most[first], most);
      } else {
        wide.push_back({first, end, least, line, most});
      }
    }
  }
  std::stable_sort(wide.begin(), wide.end(),
                   [](const Wide& a, const Wide& b) { return a.end - a.first < b.end - b.first; });
  for (const Wide& w : wide) Spread(columns.most, w.first, w.end, w.most, columns.most);
  for (const Wide& w : wide) Spread(columns.line, w.first, w.end, w.line, columns.most);
  for (const Wide& w : wide) Spread(columns.least, w.first, w.end, w.least, columns.most);
  for (std::size_t j = 0; j < n; ++j) {
    columns.most[j] = std::max(columns.most[j], columns.least[j]);
    columns.line[j] = std::clamp(columns.line[j], columns.least[j], columns.most[j]);
  }
  return columns;
}

// Each column its width in `from` and a share of `room` beyond it, towards
// its width in `to`: a column that needs (`to` less `from`) no more than an
// even share of what is left takes all it needs, the others share the rest
// in proportion to what each needs.
std::vector<double> ShareBeyond(const std::vector<double>& from, const std::vector<double>& to, double room) {
  const std::size_t n = from.size();
  std::vector<double> widths = from;
  std::vector<std::size_t> open;
  for (std::size_t j = 0; j < n; ++j) {
    if (to[j] > from[j]) open.push_back(j);
  }
  const auto need = [&](std::size_t j) { return to[j] - from[j]; };
  for (bool settled = true; settled && !open.empty();) {
    settled = false;
    const double even = room / static_cast<double>(open.size());
    for (auto it = open.begin(); it != open.end();) {
      if (need(*it) > even) {
        ++it;
        continue;
      }
      widths[*it] += need(*it);
      room -= need(*it);
      it = open.erase(it);
      settled = true;
    }
  }
  double total = 0;
  for (const std::size_t j : open) total += need(j);
  for (const std::size_t j : open) widths[j] += total > 0 ? std::max(room, 0.0) * need(j) / total : 0;
  return widths;
}

double Sum(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

// Where the longest words fit `room` but not every column's most: the
// columns give first the room beyond their widest lines (a column of
// numbers its width its edges give), each column keeping its widest line
// where those fit together; only then the room beyond their longest words
// (the lines wrap), so that a short heading is broken only where the
// lines of all do not fit.
std::vector<double> ShareBeyondWords(const Columns& columns, double room) {
  const double lines = Sum(columns.line);
  if (lines <= room) return ShareBeyond(columns.line, columns.most, room - lines);
  return ShareBeyond(columns.least, columns.line, room - Sum(columns.least));
}

// The level to which the widest of `widths` are narrowed so that they
// take `room` together: those narrower stay whole.
double Level(const std::vector<double>& widths, double room) {
  std::vector<double> sorted = widths;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  double below = 0;  // the columns narrower than the level, whole
  for (std::size_t k = 0; k < n; ++k) {
    const double candidate = (room - below) / static_cast<double>(n - k);
    if (sorted[k] >= candidate) return candidate;
    below += sorted[k];
  }
  return room / static_cast<double>(n);
}

// Where the least widths do not fit `room`: the widest texts narrowed
// first, each column's text the least of its longest word and one level,
// with its gaps; so a column's words break only where every longer one's
// do. (Where not even the gaps fit, each column its least width and one
// level.)
std::vector<double> NarrowWidestFirst(const Columns& columns, double room) {
  const std::size_t n = columns.least.size();
  std::vector<double> widths(n);
  const double gaps = Sum(columns.gaps);
  if (room - gaps < static_cast<double>(n)) {
    const double level = Level(columns.least, room);
    for (std::size_t j = 0; j < n; ++j) widths[j] = std::min(columns.least[j], level);
    return widths;
  }
  std::vector<double> texts(n);
  for (std::size_t j = 0; j < n; ++j) texts[j] = std::max(columns.least[j] - columns.gaps[j], 0.0);
  const double level = Level(texts, room - gaps);
  for (std::size_t j = 0; j < n; ++j) widths[j] = std::min(texts[j], level) + columns.gaps[j];
  return widths;
}

// The least a table's text may be drawn at: no letter of it smaller than
// kLeastTablePoints (1 where it has such letters already, or none).
double LeastScale(std::span<const RichParagraph> table) {
  double smallest = 0;
  for (const RichParagraph& p : table) {
    for (const TextRun& run : p.runs) {
      const bool letters = std::any_of(run.text.begin(), run.text.end(), [](QChar c) { return !c.isSpace(); });
      if (letters && run.format.pointSize > 0 && (smallest == 0 || run.format.pointSize < smallest)) {
        smallest = run.format.pointSize;
      }
    }
  }
  return smallest > kLeastTablePoints ? kLeastTablePoints / smallest : 1.0;
}

// The fit at which the table's longest words take `room` (on paper): its
// cells' gaps narrowed first, as little as will do, down to their least;
// then its text drawn smaller, as little as will do, down to `leastScale`
// (where even that does not hold them, at `leastScale`).
Fit FitToRoom(const std::vector<Row>& rows, const std::vector<Twips>& grid, const Measures& measures, double room,
              double leastScale) {
  const auto fits = [&](const Fit& fit) { return Sum(MeasureColumns(rows, grid, measures, fit).least) <= room; };
  Fit fit{0, 1};
  if (fits(fit)) {
    // The widest gaps that fit: [fits, does not).
    Twips low = 0;
    Twips high = kMaxCellGap;
    while (high - low > 1) {
      const Twips middle = low + (high - low) / 2;
      (fits(Fit{middle, 1}) ? low : high) = middle;
    }
    return Fit{low, 1};
  }
  fit.scale = leastScale;
  if (leastScale >= 1 || !fits(fit)) return fit;
  // The largest scale that fits, to within a thousandth.
  double low = leastScale;
  double high = 1;
  while (high - low > 1e-3) {
    const double middle = (low + high) / 2;
    (fits(Fit{0, middle}) ? low : high) = middle;
  }
  return Fit{0, low};
}

// The rows' cells placed on the columns, from `start`, each column as wide
// as given; each cell's gap as the fit narrows it, and further where it
// would leave its text too little. The columns' edges.
std::vector<Twips> PlaceOnColumns(std::vector<Row>& rows, const std::vector<Twips>& grid, double start,
                                  const std::vector<double>& widths, const Fit& fit) {
  const auto leastText = static_cast<Twips>(std::ceil(kMinCellTextWidth * std::min(fit.scale, 1.0)));
  std::vector<Twips> edges(grid.size());
  double at = start;
  for (std::size_t j = 0; j < edges.size(); ++j) {
    if (j > 0) at += widths[j - 1];
    edges[j] = static_cast<Twips>(std::lround(at));
    if (j > 0) edges[j] = std::max(edges[j], edges[j - 1] + 1);
  }
  for (Row& row : rows) {
    for (TableCell& c : row.cells) {
      const auto [first, end] = Span(c, grid);
      c.left = edges[first];
      c.right = edges[end];
      const Twips cell = c.right - c.left;
      c.gap = std::clamp(FittedGap(c, fit), 0, std::max((cell - leastText) / 2, cell / 8));
    }
  }
  return edges;
}

// ---- measuring a cell's text ----

struct Measured {
  double word = 0;
  double line = 0;
};

// A paragraph's longest word and widest line, as the page measures them.
Measured MeasureParagraph(const RichParagraph& p) {
  QString text;
  std::vector<std::pair<qsizetype, TwipMetrics>> fonts;  // where each run begins, and its font
  for (const TextRun& run : p.runs) {
    if (run.text.isEmpty()) continue;
    fonts.emplace_back(text.size(), TwipMetrics(run.format));
    text += run.text;
  }
  const auto runEnd = [&](std::size_t r) { return r + 1 < fonts.size() ? fonts[r + 1].first : text.size(); };
  // The width of [from, to), a run's piece at a time. Asked from left to
  // right, it goes on from the run it last began in (from the first again
  // where `from` goes back).
  std::size_t run = 0;
  const auto width = [&](qsizetype from, qsizetype to) {
    if (run < fonts.size() && fonts[run].first > from) run = 0;
    while (run + 1 < fonts.size() && runEnd(run) <= from) ++run;
    double w = 0;
    for (std::size_t r = run; r < fonts.size() && fonts[r].first < to; ++r) {
      const qsizetype s = std::max(from, fonts[r].first);
      const qsizetype e = std::min(to, runEnd(r));
      if (s < e) w += fonts[r].second.horizontalAdvance(text.mid(s, e - s));
    }
    return w;
  };
  Measured m;
  for (const auto& [from, end] : UnbreakableStretches(text)) m.word = std::max(m.word, width(from, end));
  // Lines: tabs at the stops a line puts them at.
  const std::vector<Twips> stops = LineTabStops(p);
  double x = 0;
  qsizetype piece = 0;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != QLatin1Char('\t') && !IsLineEnd(text[i].unicode())) continue;
    x += width(piece, i);
    piece = i + 1;
    if (i < text.size() && text[i] == QLatin1Char('\t')) {
      x = NextTabStop(stops, x);
      continue;
    }
    m.line = std::max(m.line, x);
    x = 0;
  }
  const double indents = std::max(p.leftIndent, 0) + std::max(p.rightIndent, 0);
  m.word += indents;
  m.line += indents + std::max(p.firstLineIndent, 0);
  return m;
}

}  // namespace

bool TableGrid::Join(std::span<const TableCell> row) {
  if (!edges_.empty() && !row.empty() && !FollowsInTable(lastRow_, row.front().row)) return false;
  const long long shift = ShiftOntoTheText(row);
  std::vector<Twips> mine;
  for (const TableCell& c : row) {
    mine.push_back(static_cast<Twips>(c.left + shift));
    mine.push_back(static_cast<Twips>(c.right + shift));
  }
  std::sort(mine.begin(), mine.end());
  std::vector<Twips> joined;
  std::set_union(edges_.begin(), edges_.end(), mine.begin(), mine.end(), std::back_inserter(joined));
  joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
  if (!edges_.empty() && joined.size() > kMaxTableColumns + 1) return false;
  edges_ = std::move(joined);
  if (!row.empty()) lastRow_ = row.front().row;
  return true;
}

std::size_t TableEnd(const std::vector<RichParagraph>& paragraphs, std::size_t first) {
  TableGrid grid;
  std::size_t at = first;
  while (at < paragraphs.size() && paragraphs[at].cell) {
    const std::size_t end = RowEnd(paragraphs, at);
    if (!grid.Join(RowCells(std::span(paragraphs).subspan(at, end - at)))) break;
    at = end;
  }
  return std::max(at, std::min(first + 1, paragraphs.size()));
}

CellText MeasureCellText(std::span<const RichParagraph> cell) {
  CellText text;
  for (const RichParagraph& p : cell) {
    const Measured m = MeasureParagraph(p);
    text.word = std::max(text.word, m.word);
    text.line = std::max(text.line, m.line);
  }
  return text;
}

Twips LeastCellWidth(const CellText& text, Twips gap) { return LeastWidth(text.word, 2 * std::max(gap, 0)); }

TableCell ZoomedCell(const TableCell& cell, double scale) {
  if (scale >= 1 || scale <= 0) return cell;
  TableCell zoomed = cell;
  zoomed.gap = static_cast<Twips>(std::lround(std::max(cell.gap, 0) / scale));
  zoomed.left = 0;
  zoomed.right = static_cast<Twips>(std::floor(std::max(cell.TextWidth(), 0) / scale)) + 2 * zoomed.gap;
  return zoomed;
}

PlacedTable PlaceTable(std::span<const RichParagraph> table, Twips width, TableRoom room, const CellMeasure& measure) {
  std::vector<Row> rows = RowsOf(table);
  MoveOntoTheText(rows);
  std::vector<Twips> grid;
  bool automatic = false;
  for (const Row& row : rows) {
    for (const TableCell& c : row.cells) {
      grid.push_back(c.left);
      grid.push_back(c.right);
      automatic = automatic || c.autoWidth;
    }
  }
  std::sort(grid.begin(), grid.end());
  grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
  PlacedTable placed;
  placed.edges = grid;
  if (grid.size() >= 2 && (automatic || (room == TableRoom::Page && grid.back() > width))) {
    const Measures measures = MeasureCells(rows, measure);
    Fit fit;
    Columns columns = MeasureColumns(rows, grid, measures, fit);
    double least = Sum(columns.least);
    const double most = Sum(columns.most);
    double start = grid.front();
    std::vector<double> widths = columns.most;
    if (start + most > width) {
      // Indented too far for its words: further left, no further than the text's left edge.
      if (width - start < least) start = std::max(std::min(start, 0.0), width - least);
      // A twip for each column at least, on a page narrower than any paper.
      double space = std::max(width - start, static_cast<double>(columns.least.size()));
      if (space < least && room == TableRoom::Page) {
        // On paper its gaps narrowed, then its text drawn smaller, before a word is broken.
        placed.fitted = true;
        fit = FitToRoom(rows, grid, measures, space, LeastScale(table));
        columns = MeasureColumns(rows, grid, measures, fit);
        least = Sum(columns.least);
      } else if (space < least) {
        // The box is as wide as the words (it scrolls sideways), up to the widest a table may be.
        space = std::max(space, std::min(least, kMaxIndent - start));
      }
      placed.narrowed = space < least;
      widths = placed.narrowed ? NarrowWidestFirst(columns, space) : ShareBeyondWords(columns, space);
    }
    placed.edges = PlaceOnColumns(rows, grid, start, widths, fit);
    placed.scale = fit.scale;
  }
  placed.grid = std::move(grid);
  for (Row& row : rows) placed.rows.push_back(std::move(row.cells));
  return placed;
}

}  // namespace doc
