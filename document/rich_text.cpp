/*
 * Reshapes rich text into the form a text box holds. HoldText puts every run through HeldText and
 * HoldFormat, drops runs left empty, then splits paragraphs at the paragraph ends they hold;
 * PlainToRich does the same for a single string. HoldingOf is the one classification of characters
 * that HeldText, IsHeldText and HeldFontName share. KeepTables, TablesWellFormed and CopiedText
 * all walk the paragraphs row by row with RowEnd: HoldRowCells clamps each row, RowWellFormed
 * checks it, and a failing row is flattened by RowAsText. Tab stops are trimmed by KeptTabStops,
 * moved to a line's start by LineTabStops, and looked up by NextTabStop.
 */
#include "rich_text.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace doc {

// Out-of-range stops go first, and sorting must come before std::unique, which removes only
// adjacent duplicates; the cut keeps the smallest stops. Example: {0, 720, 720, 360} becomes {360,
// 720}.
std::vector<Twips> KeptTabStops(std::vector<Twips> stops) {
  std::erase_if(stops, [](Twips stop) { return stop < 1 || stop > kMaxIndent; });
  std::sort(stops.begin(), stops.end());
  stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
  if (stops.size() > kMaxTabStops) stops.resize(kMaxTabStops);
  return stops;
}

std::vector<Twips> LineTabStops(const RichParagraph& p) {
  // Summed in long long so two extreme int indents cannot overflow. Example: leftIndent 720 and
  // firstLineIndent -360 give start 360, so a stop at 1440 becomes 1080, and the hanging stop 360
  // goes in before it: {360, 1080}.
  const long long start = static_cast<long long>(p.leftIndent) + p.firstLineIndent;
  std::vector<Twips> stops;
  for (const Twips stop : KeptTabStops(p.tabStops)) {
    if (stop > start) stops.push_back(static_cast<Twips>(stop - start));
  }
  if (p.firstLineIndent < 0) {
    const Twips hanging = -p.firstLineIndent;
    const auto at = std::lower_bound(stops.begin(), stops.end(), hanging);
    // lower_bound keeps the list ascending, and a stop already at the hanging place is not added
    // twice.
    if (at == stops.end() || *at != hanging) stops.insert(at, hanging);
  }
  return stops;
}

double NextTabStop(const std::vector<Twips>& stops, double x) {
  // upper_bound finds the first stop strictly past x, so a tab standing exactly on a stop goes on
  // to the next one.
  const auto past = std::upper_bound(stops.begin(), stops.end(), x,
                                     [](double at, Twips stop) { return at < static_cast<double>(stop); });
  if (past != stops.end()) return *past;
  // Default stops are kTabStop apart from 0. Example: x = 1300 gives (1 + 1) * 1200 = 2400; x =
  // 1200 also gives 2400.
  return (std::floor(x / kTabStop) + 1) * kTabStop;
}

QString RichParagraph::PlainText() const {
  QString out;
  for (const TextRun& run : runs) out += run.text;
  return out;
}

QString RichText::PlainText() const {
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(paragraphs.size()));
  for (const RichParagraph& p : paragraphs) lines << p.PlainText();
  // No trailing newline; a text with no paragraphs gives an empty string.
  return lines.join(QLatin1Char('\n'));
}

bool RichText::IsBlank() const {
  for (const RichParagraph& p : paragraphs) {
    for (const TextRun& run : p.runs) {
      for (QChar c : run.text) {
        if (!c.isSpace()) return false;
      }
    }
  }
  // Also true when there are no paragraphs or no runs.
  return true;
}

namespace {

// Appends the runs to the paragraph's, joining its last run where they
// are of one format.
void AppendJoined(RichParagraph& p, std::vector<TextRun> runs) {
  for (TextRun& run : runs) {
    // Compares every field of the format through the defaulted ==.
    if (!p.runs.empty() && p.runs.back().format == run.format) {
      p.runs.back().text += run.text;
    } else {
      p.runs.push_back(std::move(run));
    }
  }
}

}  // namespace

void RichText::Normalize() {
  for (RichParagraph& p : paragraphs) {
    // std::exchange leaves p.runs empty, so AppendJoined rebuilds it from scratch. Empty runs are
    // dropped before joining, so two equal runs that had an empty run of another format between
    // them merge.
    std::vector<TextRun> runs = std::exchange(p.runs, {});
    std::erase_if(runs, [](const TextRun& run) { return run.text.isEmpty(); });
    AppendJoined(p, std::move(runs));
  }
}

std::size_t RowEnd(const std::vector<RichParagraph>& paragraphs, std::size_t first) {
  std::size_t end = first + 1;
  // A paragraph outside a table, or a `first` past the end, is a row of its own: first + 1,
  // clamped to the size.
  if (first >= paragraphs.size() || !paragraphs[first].cell) return std::min(end, paragraphs.size());
  const int row = paragraphs[first].cell->row;
  while (end < paragraphs.size() && paragraphs[end].cell && paragraphs[end].cell->row == row) ++end;
  return end;
}

namespace {

// Both bounds are inclusive.
bool Within(Twips v, Twips lowest, Twips highest) { return v >= lowest && v <= highest; }

// True when the row [first, end) keeps to the rules of a table's row.
bool RowWellFormed(const std::vector<RichParagraph>& paragraphs, std::size_t first, std::size_t end) {
  // Only the first paragraph of each cell is kept here, because a same-column paragraph continues
  // without updating it. Precondition: every paragraph in [first, end) has a cell, which RowEnd
  // ensures.
  const TableCell* previous = nullptr;
  for (std::size_t i = first; i < end; ++i) {
    const TableCell& cell = *paragraphs[i].cell;
    if (previous && cell.column == previous->column) {
      // Every field must match, the row number included.
      if (cell != *previous) return false;  // a cell's paragraphs have its edges
      continue;
    }
    const bool next = previous ? cell.column == previous->column + 1 && cell.left == previous->right
                               : cell.column == 0 && cell.left >= -kMaxIndent;
    const bool fits = static_cast<std::size_t>(cell.column) < kMaxTableColumns && cell.right <= kMaxIndent &&
                      Within(cell.gap, 0, kMaxCellGap) &&
                      static_cast<long long>(cell.right) - cell.left - 2LL * cell.gap >= kMinCellTextWidth;
    const CellBorders& b = cell.borders;
    const bool framed = Within(b.left, 0, kMaxCellBorder) && Within(b.top, 0, kMaxCellBorder) &&
                        Within(b.right, 0, kMaxCellBorder) && Within(b.bottom, 0, kMaxCellBorder);
    if (!next || !fits || !framed) return false;
    previous = &cell;
  }
  return true;
}

// The cells of the row [first, end) as a table holds them: a cell's
// paragraphs in its first one's place, gaps and frames within range.
void HoldRowCells(std::vector<RichParagraph>& ps, std::size_t first, std::size_t end) {
  for (std::size_t k = first; k < end; ++k) {
    TableCell& cell = *ps[k].cell;
    if (k > first && cell.column == ps[k - 1].cell->column) {
      // Copied from the paragraph just before, which was already set, so every paragraph of the
      // cell ends up with the first one's cell.
      cell = *ps[k - 1].cell;
      continue;
    }
    const long long width = static_cast<long long>(cell.right) - cell.left;
    // The gap may take at most half of what the width leaves beyond kMinCellTextWidth. Example:
    // width 1000 gives roomy 400, so a gap of 600 becomes 400; a width under 200 forces the gap to
    // 0.
    const long long roomy = std::max<long long>((width - kMinCellTextWidth) / 2, 0);
    cell.gap = static_cast<Twips>(std::clamp<long long>(cell.gap, 0, std::min<long long>(kMaxCellGap, roomy)));
    for (Twips* side : {&cell.borders.left, &cell.borders.top, &cell.borders.right, &cell.borders.bottom}) {
      *side = std::clamp<Twips>(*side, 0, kMaxCellBorder);
    }
  }
}

}  // namespace

std::vector<RichParagraph> RowAsText(std::vector<RichParagraph> row) {
  // Where each cell's paragraphs begin.
  std::vector<std::size_t> cells;
  for (std::size_t k = 0; k < row.size(); ++k) {
    const auto& cell = row[k].cell;
    // A paragraph without a cell also starts a new cell here, so the loop never dereferences a
    // missing cell.
    if (k == 0 || !cell || !row[k - 1].cell || cell->column != row[k - 1].cell->column) cells.push_back(k);
  }
  // Empty cells at the row's end add nothing.
  std::size_t end = row.size();
  // The first cell is always kept, even when it is empty.
  while (cells.size() > 1 && std::all_of(row.begin() + static_cast<std::ptrdiff_t>(cells.back()),
                                         row.begin() + static_cast<std::ptrdiff_t>(end),
                                         [](const RichParagraph& p) { return p.runs.empty(); })) {
    end = cells.back();
    cells.pop_back();
  }
  // The first paragraph with text from each on (`end` where none): a tab
  // between empty cells takes the format of the text after it.
  std::vector<std::size_t> withText(end + 1, end);
  // withText[end] = end is the sentinel. Example: cells A, (empty), C as paragraphs 0, 1, 2 give
  // withText = [0, 2, 2, 3].
  for (std::size_t k = end; k-- > 0;) withText[k] = row[k].runs.empty() ? withText[k + 1] : k;
  std::vector<RichParagraph> text;
  for (std::size_t k = 0, cell = 0; k < end; ++k) {
    RichParagraph& p = row[k];
    p.cell.reset();
    // cells[0] is 0, so k = 0 never starts a next cell, and `text` is non-empty whenever
    // text.back() is read below.
    const bool nextCell = cell + 1 < cells.size() && cells[cell + 1] == k;
    if (!nextCell) {
      text.push_back(std::move(p));
      continue;
    }
    ++cell;
    // A tab in the format of the text before it, else of the text after it
    // (paragraphs after this one are not taken yet). Every tab is put in: a
    // cell after empty ones keeps its place in the line.
    RichParagraph& line = text.back();
    const TextRun* beside = !line.runs.empty() ? &line.runs.back()
                            : withText[k] < end ? &row[withText[k]].runs.front()
                                                : nullptr;
    // Without text on either side no tab is added. Example: cells "A", "", "C" become the one line
    // "A\t\tC".
    if (beside) AppendJoined(line, {{QStringLiteral("\t"), beside->format}});
    AppendJoined(line, std::move(p.runs));
  }
  return text;
}

QString CopiedText(const RichText& text) {
  const auto lineBreaks = [](QString line, QChar as) {
    for (QChar& c : line) {
      // Outside a table a line break becomes a line of its own; inside a cell it becomes a space,
      // and so does a tab, so tabs only ever separate cells.
      if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
        c = as;
      } else if (c == QChar::Nbsp || (as == QLatin1Char(' ') && c == QLatin1Char('\t'))) {
        c = QLatin1Char(' ');
      }
    }
    return line;
  };
  QStringList lines;
  const std::vector<RichParagraph>& ps = text.paragraphs;
  for (std::size_t i = 0; i < ps.size();) {
    const std::size_t end = RowEnd(ps, i);
    if (!ps[i].cell) {
      lines << lineBreaks(ps[i].PlainText(), QLatin1Char('\n'));
      i = end;
      continue;
    }
    QString row;
    for (std::size_t k = i; k < end; ++k) {
      const bool sameCell = k > i && ps[k].cell->column == ps[k - 1].cell->column;
      // Paragraphs of one cell are joined by a space, and cells by a tab.
      if (k > i) row += sameCell ? QLatin1Char(' ') : QLatin1Char('\t');
      row += lineBreaks(ps[k].PlainText(), QLatin1Char(' '));
    }
    lines << row;
    i = end;
  }
  return lines.join(QLatin1Char('\n'));
}

bool TablesWellFormed(const RichText& text) {
  const std::vector<RichParagraph>& ps = text.paragraphs;
  for (std::size_t i = 0; i < ps.size();) {
    const std::size_t end = RowEnd(ps, i);
    if (ps[i].cell && !RowWellFormed(ps, i, end)) return false;
    i = end;
  }
  return true;
}

void KeepTables(RichText& text) {
  std::vector<RichParagraph>& ps = text.paragraphs;
  // Made only once a row is read as text.
  std::vector<RichParagraph> kept;
  // `kept` starts only when the first row turns into text. Before that, table rows are renumbered
  // in place and nothing is copied.
  bool rebuilt = false;
  int rows = 0;
  std::optional<int> before;  // the number the text gave the row kept just before, if any
  for (std::size_t i = 0; i < ps.size();) {
    const std::size_t end = RowEnd(ps, i);
    const auto from = ps.begin() + static_cast<std::ptrdiff_t>(i);
    const auto to = ps.begin() + static_cast<std::ptrdiff_t>(end);
    bool asText = false;
    std::optional<int> given;
    if (ps[i].cell) {
      // Clamped before the check, so only order, edge or width faults turn a row into text.
      // HoldRowCells changes the row even when it then becomes text, and RowAsText drops its
      // cells.
      HoldRowCells(ps, i, end);
      asText = !RowWellFormed(ps, i, end);
      if (!asText) {
        given = ps[i].cell->row;
        // A table right after another begins a number further on.
        if (before && !FollowsInTable(*before, *given)) ++rows;
        for (std::size_t k = i; k < end; ++k) ps[k].cell->row = rows;
        ++rows;
      }
    }
    before = given;
    if (asText && !rebuilt) {
      rebuilt = true;
      kept.reserve(ps.size());
      // The paragraphs before this row are moved out of ps; the loop never reads them again.
      kept.insert(kept.end(), std::make_move_iterator(ps.begin()), std::make_move_iterator(from));
    }
    if (asText) {
      for (RichParagraph& p : RowAsText({std::make_move_iterator(from), std::make_move_iterator(to)})) {
        kept.push_back(std::move(p));
      }
    } else if (rebuilt) {
      kept.insert(kept.end(), std::make_move_iterator(from), std::make_move_iterator(to));
    }
    i = end;
  }
  if (rebuilt) ps = std::move(kept);
}

qsizetype ParagraphEndAt(QStringView text, qsizetype i) {
  // Precondition: i < text.size().
  switch (text[i].unicode()) {
    case u'\r':
      return i + 1 < text.size() && text[i + 1] == QLatin1Char('\n') ? 2 : 1;
    case u'\n':
    case 0x2029:
    case 0xFDD0:
    case 0xFDD1:
      return 1;
    default:
      return 0;
  }
}

bool HasParagraphEnd(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (ParagraphEndAt(text, i) > 0) return true;
  }
  return false;
}

std::vector<QStringView> ParagraphPieces(QStringView text) {
  std::vector<QStringView> pieces;
  qsizetype start = 0;
  // Example: "a\r\nb\n" gives "a", "b" and "". The pieces are views into `text`, which must
  // outlive them.
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype end = ParagraphEndAt(text, i);
    if (end == 0) {
      ++i;
      continue;
    }
    pieces.push_back(text.sliced(start, i - start));
    i += end;
    start = i;
  }
  pieces.push_back(text.sliced(start));
  return pieces;
}

std::vector<RichParagraph> SplitAtParagraphEnds(const RichParagraph& paragraph) {
  std::vector<RichParagraph> parts;
  // Each part copies the paragraph's alignment, indents, tab stops and cell, with no runs.
  RichParagraph part = paragraph;
  part.runs.clear();
  for (const TextRun& run : paragraph.runs) {
    const std::vector<QStringView> pieces = ParagraphPieces(run.text);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (k > 0) {
        parts.push_back(part);
        part.runs.clear();
      }
      // An empty piece adds no run, so a run ending in "\n" leaves the next part empty until a
      // later run fills it.
      if (!pieces[k].isEmpty()) part.runs.push_back({pieces[k].toString(), run.format});
    }
  }
  parts.push_back(std::move(part));
  return parts;
}

void SplitAtParagraphEnds(RichText& text) {
  const auto ends = [](const RichParagraph& p) {
    return std::any_of(p.runs.begin(), p.runs.end(), [](const TextRun& run) { return HasParagraphEnd(run.text); });
  };
  // Returns early so a text without any paragraph ends is not copied.
  if (std::none_of(text.paragraphs.begin(), text.paragraphs.end(), ends)) return;
  std::vector<RichParagraph> split;
  for (const RichParagraph& p : text.paragraphs) {
    if (!ends(p)) {
      split.push_back(p);
      continue;
    }
    for (RichParagraph& part : SplitAtParagraphEnds(p)) split.push_back(std::move(part));
  }
  text.paragraphs = std::move(split);
}

namespace {

// What a box holds in place of a character: the character, another one
// (`replacement`), or nothing.
enum class Held { AsItIs, Replaced, LeftOut };

Held HoldingOf(char32_t c, QChar& replacement) {
  // These cases must come before the C0 range test below, or tab, line feed, carriage return and
  // the replaced controls would be left out.
  switch (c) {
    case 0x0B: replacement = QChar::LineSeparator; return Held::Replaced;
    case 0x0C:
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x85: replacement = QChar::ParagraphSeparator; return Held::Replaced;
    case 0x1F: replacement = QLatin1Char('\t'); return Held::Replaced;
    case u'\t':
    case u'\n':
    case u'\r': return Held::AsItIs;
    default: break;
  }
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return Held::LeftOut;
  if (c == 0xFFFC) return Held::LeftOut;  // the object replacement character
  // The mask matches any code point whose low 16 bits are FFFE or FFFF, the last two of each
  // plane. U+FDD0 and U+FDD1 fall through and are kept.
  if ((c >= 0xFDD2 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return Held::LeftOut;
  return Held::AsItIs;
}

}  // namespace

char32_t CodePointAt(QStringView text, qsizetype i, qsizetype& length) {
  // Set before the surrogate test, so a lone surrogate counts as length 1.
  length = 1;
  const QChar c = text[i];
  if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    length = 2;
    return QChar::surrogateToUcs4(c, text[i + 1]);
  }
  return c.unicode();
}

bool IsHeldText(QStringView text) {
  QChar replacement;
  for (qsizetype i = 0, n = 0; i < text.size(); i += n) {
    if (HoldingOf(CodePointAt(text, i, n), replacement) != Held::AsItIs) return false;
  }
  return true;
}

QString HeldText(QString text) {
  // Returns the text as it is when nothing needs changing.
  if (IsHeldText(text)) return text;
  QString held;
  held.reserve(text.size());
  QChar replacement;
  for (qsizetype i = 0, n = 0; i < text.size(); i += n) {
    switch (HoldingOf(CodePointAt(text, i, n), replacement)) {
      case Held::AsItIs: held += QStringView(text).sliced(i, n); break;
      case Held::Replaced: held += replacement; break;
      case Held::LeftOut: break;
    }
  }
  return held;
}

QString HeldFontName(const QString& name) {
  // Each character of a name that a box keeps; the name itself (shared by
  // the runs that name it) when it keeps them all.
  const auto kept = [](char32_t c) {
    QChar replacement;
    return c != u'\t' && c != u'\n' && c != u'\r' && c != QChar::LineSeparator && c != QChar::ParagraphSeparator &&
           c != 0xFDD0 && c != 0xFDD1 && HoldingOf(c, replacement) == Held::AsItIs;
  };
  qsizetype i = 0;
  // Finds the first character that is not kept; when there is none, the name is returned trimmed
  // without building a copy.
  for (qsizetype n = 0; i < name.size() && kept(CodePointAt(name, i, n)); i += n) {
  }
  if (i == name.size()) return name.trimmed();
  QString held = name.first(i);
  for (qsizetype n = 0; i < name.size(); i += n) {
    if (kept(CodePointAt(name, i, n))) held += QStringView(name).sliced(i, n);
  }
  return held.trimmed();
}

void HoldFormat(CharFormat& format) {
  format.fontName = HeldFontName(format.fontName);
  // Only the alpha channel changes; red, green and blue stay as they are.
  if (format.color.alpha() != 255) format.color.setAlpha(255);
}

void HoldText(RichText& text) {
  for (RichParagraph& p : text.paragraphs) {
    for (TextRun& run : p.runs) {
      run.text = HeldText(std::move(run.text));
      HoldFormat(run.format);
    }
    std::erase_if(p.runs, [](const TextRun& run) { return run.text.isEmpty(); });
  }
  // Split last, because HeldText turns form feeds and the like into U+2029, which only then ends a
  // paragraph.
  SplitAtParagraphEnds(text);
}

RichText PlainToRich(const QString& text, const CharFormat& format) {
  RichText rich;
  RichParagraph whole;
  whole.runs.push_back({HeldText(text), format});
  // An empty `text` gives one paragraph with no runs: the only piece is empty and adds no run.
  rich.paragraphs = SplitAtParagraphEnds(whole);
  return rich;
}

}  // namespace doc
