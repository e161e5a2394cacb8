// A text's table laid out in its room, measured by a stand-in that reads
// each cell's measures from its text ("word/line" in twips), so that the
// rules are checked whatever fonts the machine has: a table that fits
// stays where its edges are; a row left of the margin moves onto the text,
// every row alike; a table too wide gives from the room beyond its words,
// a column of numbers staying whole; columns that follow their texts take
// their widest lines where they fit and share the room by what each needs
// beyond its longest word; where the longest words do not fit, paper
// narrows the gaps, then draws the text smaller, then narrows the widest
// first; rows join a table while numbered one after another and their
// edges make 64 columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "document/table_layout.h"
#include "document/twip_layout.h"
#include "document_fixture.h"

namespace {

using namespace doc;

// A cell of a test table: its edges and gap, whether its width follows its
// text, and its measures (longest word, widest line).
struct TestCell {
  Twips left = 0;
  Twips right = 0;
  double word = 0;
  double line = 0;
  bool autoWidth = false;
  Twips gap = 0;
};

// A row of cells to the edges given, the first from `left`.
std::vector<TestCell> Edges(Twips left, const std::vector<Twips>& rights, Twips gap = 108, bool autoWidth = false) {
  std::vector<TestCell> row;
  for (std::size_t i = 0; i < rights.size(); ++i) {
    row.push_back({i == 0 ? left : rights[i - 1], rights[i], 0, 0, autoWidth, gap});
  }
  return row;
}

// The rows as a text's paragraphs, each cell's measures as its text (of
// `points`, measured at that size).
std::vector<RichParagraph> TableText(const std::vector<std::vector<TestCell>>& rows, double points = 10) {
  std::vector<RichParagraph> paragraphs;
  CharFormat format;
  format.pointSize = points;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const TestCell& t = rows[r][c];
      RichParagraph p;
      p.runs.push_back({QString::number(t.word) + "/" + QString::number(t.line), format});
      p.cell = TableCell{static_cast<int>(r), static_cast<int>(c), t.left, t.right, t.gap, {}, t.autoWidth};
      paragraphs.push_back(p);
    }
  }
  return paragraphs;
}

CellText FromText(std::span<const RichParagraph> cell) {
  const QStringList measures = cell.front().PlainText().split('/');
  return {measures.value(0).toDouble(), measures.value(1).toDouble()};
}

PlacedTable Place(const std::vector<std::vector<TestCell>>& rows, Twips width, TableRoom room = TableRoom::Page) {
  return PlaceTable(TableText(rows), width, room, FromText);
}

// The cells' edges, row by row.
std::vector<std::vector<std::pair<Twips, Twips>>> EdgesOf(const std::vector<std::vector<TableCell>>& rows) {
  std::vector<std::vector<std::pair<Twips, Twips>>> edges;
  for (const auto& row : rows) {
    auto& out = edges.emplace_back();
    for (const TableCell& c : row) out.emplace_back(c.left, c.right);
  }
  return edges;
}
std::vector<std::vector<std::pair<Twips, Twips>>> EdgesOf(const std::vector<std::vector<TestCell>>& rows) {
  std::vector<std::vector<std::pair<Twips, Twips>>> edges;
  for (const auto& row : rows) {
    auto& out = edges.emplace_back();
    for (const TestCell& c : row) out.emplace_back(c.left, c.right);
  }
  return edges;
}

Twips Width(const TableCell& c) { return c.right - c.left; }

// A table that fits its room is left to the twip where its edges are, on
// paper and in the box: Word's table (its first edge its gap left of the
// margin), one as wide as the text, one indented, rows of other edges.
TEST(TableLayoutTest, ATableThatFitsStaysWhereItsEdgesAre) {
  const struct {
    const char* name;
    std::vector<std::vector<TestCell>> rows;
  } cases[] = {
      {"Word's table", {Edges(-108, {1800, 6000, 7800, 9360}), Edges(-108, {1800, 6000, 7800, 9360})}},
      {"as wide as the text", {Edges(0, {5000, 10800})}},
      {"indented", {Edges(3000, {5000, 7000})}},
      {"rows of other edges", {Edges(0, {2000, 4000}), Edges(500, {3000, 3500, 9000}, 60)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const TableRoom room : {TableRoom::Page, TableRoom::Box}) {
      const PlacedTable placed = Place(c.rows, 10800, room);
      EXPECT_FALSE(placed.narrowed);
      EXPECT_EQ(EdgesOf(placed.rows), EdgesOf(c.rows));
      for (std::size_t r = 0; r < c.rows.size(); ++r) {
        for (std::size_t k = 0; k < c.rows[r].size(); ++k) EXPECT_EQ(placed.rows[r][k].gap, c.rows[r][k].gap);
      }
    }
  }
}

// A row dragged into the margin (Word's \trleft-1000, or a box's own
// form's cells wholly left of it) is moved right just enough that no
// cell's text begins left of the text's edge, in the box as on paper;
// then fitted as any table too wide.
TEST(TableLayoutTest, ARowLeftOfTheMarginMovesOntoTheText) {
  const struct {
    const char* name;
    std::vector<std::vector<TestCell>> rows;
    std::vector<std::vector<std::pair<Twips, Twips>>> moved;
  } cases[] = {
      {"\\trleft-1000", {Edges(-1000, {2000, 5000})}, {{{-108, 2892}, {2892, 5892}}}},
      {"\\trleft-2880", {Edges(-2880, {2000, 5000})}, {{{-108, 4772}, {4772, 7772}}}},
      {"cells wholly left of the margin", {Edges(-3000, {-2000, -1000})}, {{{-108, 892}, {892, 1892}}}},
      {"without a gap", {Edges(-500, {1000}, 0)}, {{{0, 1500}}}},
      {"each row just enough",
       {Edges(-108, {1800, 6000}), Edges(-1000, {1800, 6000})},
       {{{-108, 1800}, {1800, 6000}}, {{-108, 2692}, {2692, 6892}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const TableRoom room : {TableRoom::Page, TableRoom::Box}) {
      EXPECT_EQ(EdgesOf(Place(c.rows, 10800, room).rows), c.moved);
    }
  }
  // Moved, then too wide for A6's 4513 twips: fitted, no text left of the edge.
  const std::vector<std::vector<TestCell>> wide = {Edges(-2880, {2000, 5000})};
  const PlacedTable fitted = Place(wide, 4513);
  EXPECT_EQ(fitted.rows[0].front().left, -108);
  EXPECT_EQ(fitted.rows[0].back().right, 4513);
  for (const TableCell& cell : fitted.rows[0]) EXPECT_GE(cell.left + cell.gap, 0);
}

// A table whose edges give its widths, wider than its room (a Word table
// of 6.25 inches on A6): the columns with room beyond their longest words
// give it, those of numbers and short headings keep their words whole, and
// the column of sentences wraps more; the table ends at the text's edge.
// A table indented too far for its words begins further left, no further
// than the text's edge.
TEST(TableLayoutTest, ANarrowedTableGivesFromTheRoomBeyondItsWords) {
  // Link, Description, Loss %, Delay ms: their longest words and widest lines.
  std::vector<TestCell> row = Edges(-108, {2000, 6000, 7500, 9000});
  const double words[] = {700, 1300, 620, 600};
  for (std::size_t k = 0; k < row.size(); ++k) row[k].word = words[k];
  const PlacedTable placed = Place({row}, 4513);
  EXPECT_FALSE(placed.narrowed);
  const std::vector<TableCell>& cells = placed.rows[0];
  EXPECT_EQ(cells.front().left, -108);
  EXPECT_EQ(cells.back().right, 4513);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_GE(cells[k].TextWidth(), words[k]);
    EXPECT_LE(Width(cells[k]), row[k].right - row[k].left);
    if (k > 0) {
      EXPECT_EQ(cells[k].left, cells[k - 1].right);
    }
  }
  // Given in proportion, the "Loss %" column (1500 of 9108) would have 744
  // twips, less than its word and its gaps: the sentences gave more.
  EXPECT_LT(Width(cells[1]), 4000 * 4621 / 9108);

  // Indented by 3000 on A6: the words need more than the 1513 left.
  std::vector<TestCell> indented = Edges(3000, {5000, 7000});
  indented[0].word = indented[1].word = 600;
  const PlacedTable moved = Place({indented}, 4513);
  EXPECT_LT(moved.rows[0].front().left, 3000);
  EXPECT_GE(moved.rows[0].front().left, 0);
  EXPECT_EQ(moved.rows[0].back().right, 4513);
  for (const TableCell& cell : moved.rows[0]) EXPECT_GE(cell.TextWidth(), 600);
  EXPECT_FALSE(moved.narrowed);

  // In the box such a table is shown as its edges give it.
  EXPECT_EQ(EdgesOf(Place({row}, 4513, TableRoom::Box).rows), EdgesOf(std::vector<std::vector<TestCell>>{row}));
}

// A table whose edges give its widths, narrowed: the columns give first
// the room beyond their widest lines, each keeping its widest line where
// those fit together (a short heading whose longest stretch is a letter,
// 回線品質, whole, while the column of "12.5" gives up the room its edges
// gave it), and only then the room beyond their longest words. Measured
// as a Japanese Word table on A6: heading, description, loss, delay.
TEST(TableLayoutTest, ANarrowedTableGivesTheRoomBeyondItsLinesFirst) {
  // Each column's longest word and widest line (a letter of a CJK text).
  struct Measures {
    double word[4];
    double line[4];
  };
  const struct {
    const char* name;
    Twips width;
    Measures measures;
    bool linesWhole[4];  // which columns keep their widest lines
  } cases[] = {
      {"on A6: the short columns' lines whole", 4513, {{220, 220, 400, 420}, {880, 9000, 400, 420}}, {true, false, true, true}},
      {"wider: the sentences take the rest", 6000, {{220, 220, 400, 420}, {880, 9000, 400, 420}},
       {true, false, true, true}},
      {"every line fits: the rest beyond them", 9000, {{220, 220, 400, 420}, {880, 3000, 400, 420}}, {true, true, true, true}},
      {"the short lines do not fit: beyond the words", 2600, {{220, 220, 400, 420}, {880, 9000, 400, 420}},
       {false, false, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TestCell> row = Edges(-108, {1800, 6000, 7800, 9360});
    for (std::size_t k = 0; k < row.size(); ++k) {
      row[k].word = c.measures.word[k];
      row[k].line = c.measures.line[k];
    }
    const PlacedTable placed = Place({row, row}, c.width);
    EXPECT_FALSE(placed.narrowed);
    const std::vector<TableCell>& cells = placed.rows[0];
    EXPECT_EQ(cells.back().right, std::min<Twips>(c.width, 9360));
    for (std::size_t k = 0; k < cells.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_GE(cells[k].TextWidth(), c.measures.word[k]);
      EXPECT_LE(Width(cells[k]), row[k].right - row[k].left);
      const double line = std::min<double>(c.measures.line[k], row[k].right - row[k].left - 216);
      EXPECT_EQ(cells[k].TextWidth() >= line, c.linesWhole[k]);
    }
  }
}

// Columns that follow their texts (a pasted table's) take their widest
// lines where those fit, however their edges were; where they do not, each
// its longest word and a share of the room left: a column that needs no
// more than an even share all it needs (a number, a heading, 地域), the
// others the rest in proportion to what each needs beyond its word. A
// heading across the columns widens them where it needs more.
TEST(TableLayoutTest, ColumnsThatFollowTheirTextsShareTheRoomByWhatTheyNeed) {
  const auto row = [](std::vector<std::pair<double, double>> measures, Twips width = 1000) {
    std::vector<Twips> rights;
    for (std::size_t k = 0; k < measures.size(); ++k) rights.push_back(static_cast<Twips>(k + 1) * width);
    std::vector<TestCell> cells = Edges(0, rights, 108, true);
    for (std::size_t k = 0; k < cells.size(); ++k) std::tie(cells[k].word, cells[k].line) = measures[k];
    return cells;
  };
  // Link | Loss % | Delay ms over Boston | 64 | 12.5 and a row of 25 words.
  const std::vector<std::vector<TestCell>> links = {row({{500, 500}, {480, 760}, {560, 1000}, {1200, 1200}}),
                                                     row({{800, 800}, {250, 250}, {420, 420}, {1100, 14000}})};
  // Where every widest line fits: each column as wide as it, the table no wider.
  const PlacedTable wide = Place(links, 30000);
  EXPECT_FALSE(wide.narrowed);
  const double lines[] = {800, 760, 1000, 14000};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_GE(wide.rows[1][k].TextWidth(), lines[k]);
    EXPECT_LE(wide.rows[1][k].TextWidth(), lines[k] * 1.02 + 10);
  }
  // On A6's 4513: every word whole, the columns in line, the table as wide as the text.
  const PlacedTable a6 = Place(links, 4513);
  EXPECT_FALSE(a6.narrowed);
  EXPECT_EQ(a6.rows[0].front().left, 0);
  EXPECT_EQ(a6.rows[1].back().right, 4513);
  for (std::size_t r = 0; r < 2; ++r) {
    for (std::size_t k = 0; k < 4; ++k) EXPECT_GE(a6.rows[r][k].TextWidth(), links[r][k].word) << r << "," << k;
  }
  EXPECT_EQ(EdgesOf(a6.rows)[0], EdgesOf(a6.rows)[1]);
  // The same layout in the box at the same width: box and paper agree.
  EXPECT_EQ(EdgesOf(Place(links, 4513, TableRoom::Box).rows), EdgesOf(a6.rows));
  // With 6000: the short columns whole on one line, the sentences take the rest.
  const PlacedTable roomier = Place(links, 6000);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_GE(roomier.rows[1][k].TextWidth(), lines[k]) << k;
  EXPECT_EQ(roomier.rows[1].back().right, 6000);

  // Two long columns share what the short one leaves in proportion to
  // what each needs beyond its word (9000 and 3000).
  const PlacedTable shared = Place({row({{400, 400}, {1000, 10000}, {1000, 4000}})}, 6000);
  const double first = shared.rows[0][1].TextWidth() - 1000;
  const double second = shared.rows[0][2].TextWidth() - 1000;
  EXPECT_NEAR(first / second, 3.0, 0.1);

  // A heading across three columns wider than they need together.
  std::vector<TestCell> heading = {{0, 3000, 900, 9000, true, 108}};
  const PlacedTable spanned = Place({heading, row({{300, 300}, {300, 300}, {300, 300}})}, 20000);
  EXPECT_GE(spanned.rows[0][0].TextWidth(), 9000);
  EXPECT_EQ(spanned.rows[0][0].right, spanned.rows[1][2].right);
}

// Where the longest words do not fit, paper fits the table first by its
// gaps (as little as will do, none below the least), then by drawing its
// text smaller (gaps with it, as little as will do, not below 6 points),
// and only then narrows the widest columns, each to one level, the
// narrower keeping their words whole: it is said narrowed (words broken,
// letters perhaps drawn smaller). Text of 6 points is not drawn smaller.
// The box keeps the words whole and scrolls, up to 22 inches.
TEST(TableLayoutTest, WhereTheWordsDoNotFitTheGapsGiveThenTheTextThenTheWidestWords) {
  // Three columns following their texts, gaps of 108, words of 3000, 1000
  // and 500 twips at 10 points: 5199 twips at the least.
  std::vector<TestCell> row = Edges(0, {1000, 2000, 3000}, 108, true);
  const double words[] = {3000, 1000, 500};
  for (std::size_t k = 0; k < 3; ++k) row[k].word = row[k].line = words[k];
  enum class Fitted { AsItIs, Gaps, Smaller, Narrowed };
  const struct {
    const char* name;
    Twips width;
    double points;
    Fitted fitted;
  } cases[] = {
      {"the words fit", 5199, 10, Fitted::AsItIs},
      {"narrower gaps fit", 4800, 10, Fitted::Gaps},
      {"smaller text fits", 3500, 10, Fitted::Smaller},
      {"not even 6 points fit", 2000, 10, Fitted::Narrowed},
      {"6 points already", 3500, 6, Fitted::Narrowed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<RichParagraph> text = TableText({row}, c.points);
    const PlacedTable placed = PlaceTable(text, c.width, TableRoom::Page, FromText);
    const std::vector<TableCell>& cells = placed.rows[0];
    EXPECT_LE(cells.back().right, c.width);
    EXPECT_GT(cells.back().right, c.width - 10);  // as much of the room as will do
    EXPECT_EQ(placed.fitted, c.fitted != Fitted::AsItIs);
    EXPECT_EQ(placed.narrowed, c.fitted == Fitted::Narrowed);
    // Drawn smaller only where narrower gaps do not do, never below 6 points.
    const double least = std::min(6 / c.points, 1.0);
    EXPECT_GE(placed.scale, least);
    if (c.fitted == Fitted::AsItIs || c.fitted == Fitted::Gaps) {
      EXPECT_EQ(placed.scale, 1);
    } else if (c.fitted == Fitted::Smaller) {
      EXPECT_LT(placed.scale, 1);
      EXPECT_GT(placed.scale, least);
    } else {
      EXPECT_EQ(placed.scale, least);
    }
    for (std::size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const TableCell& cell = cells[k];
      // The gaps: kept where the words fit, else as wide as will do and no narrower than the least.
      const auto leastGap = static_cast<Twips>(std::ceil(kLeastCellGap * placed.scale));
      if (c.fitted == Fitted::AsItIs) {
        EXPECT_EQ(cell.gap, 108);
      } else if (c.fitted == Fitted::Gaps) {
        EXPECT_LT(cell.gap, 108);
        EXPECT_GT(cell.gap, kLeastCellGap);
      } else {
        EXPECT_EQ(cell.gap, leastGap);
      }
      // Every word whole at the size it is drawn, but the widest where narrowed.
      const double word = words[k] * placed.scale;
      if (c.fitted == Fitted::Narrowed && k == 0) {
        EXPECT_LT(cell.TextWidth(), word);
        EXPECT_GT(cell.TextWidth(), words[1] * placed.scale);
      } else {
        EXPECT_GE(cell.TextWidth(), word);
      }
    }
    // The box keeps the words whole at their size and its gaps, and scrolls.
    const PlacedTable box = PlaceTable(text, c.width, TableRoom::Box, FromText);
    EXPECT_FALSE(box.narrowed);
    EXPECT_EQ(box.scale, 1);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(box.rows[0][k].gap, 108);
      EXPECT_GE(box.rows[0][k].TextWidth(), words[k]);
    }
    EXPECT_EQ(box.rows[0].back().right, std::max<Twips>(c.width, 5199));
  }
  // Past 22 inches the box narrows the widest.
  std::vector<TestCell> wide = row;
  wide[0].word = wide[0].line = 40000;
  const PlacedTable box = Place({wide}, 10080, TableRoom::Box);
  EXPECT_TRUE(box.narrowed);
  EXPECT_EQ(box.rows[0].back().right, kMaxIndent);
  EXPECT_GE(box.rows[0][1].TextWidth(), 1000);
}

// 64 columns of 400 twips on A6 are each about 70 twips wide, with a gap
// of an eighth; edges that go back, lie far out or leave no room still
// give cells within the room, never a crash.
TEST(TableLayoutTest, SixtyFourColumnsAndOddEdgesStayWithinTheRoom) {
  std::vector<Twips> rights;
  for (int k = 1; k <= 64; ++k) rights.push_back(400 * k);
  std::vector<TestCell> many = Edges(0, rights, 100);
  for (TestCell& c : many) c.word = c.line = 500;
  const PlacedTable placed = Place({many}, 4513);
  EXPECT_TRUE(placed.narrowed);
  const std::vector<TableCell>& cells = placed.rows[0];
  ASSERT_EQ(cells.size(), 64u);
  EXPECT_EQ(cells.front().left, 0);
  EXPECT_EQ(cells.back().right, 4513);
  for (std::size_t k = 0; k < cells.size(); ++k) {
    if (k > 0) {
      EXPECT_EQ(cells[k].left, cells[k - 1].right);
    }
    EXPECT_GE(Width(cells[k]), 70);
    EXPECT_EQ(cells[k].gap, Width(cells[k]) / 8);
    EXPECT_GT(cells[k].TextWidth(), 0);
  }
  const std::vector<std::vector<TestCell>> odds = {
      {{30000, 31680, 0, 0, false, 0}, {-31680, 5, 0, 0, false, 1440}}, {{-31680, 31680, 0, 0, false, 0}}, many};
  for (const std::vector<TestCell>& odd : odds) {
    for (const Twips width : {4513, 1, 0, -500}) {
      for (const std::vector<TableCell>& row : Place({odd}, width).rows) {
        for (const TableCell& cell : row) {
          EXPECT_LT(cell.left, cell.right);
          EXPECT_GE(cell.gap, 0);
          EXPECT_GT(cell.TextWidth(), 0);
          if (width > static_cast<Twips>(odd.size())) {
            EXPECT_LE(cell.right, width);
          }
        }
      }
    }
  }
}

// A cell of no width on the table's right edge (a column a pasted table
// gives no room, after columns given all a text may have) stands on the
// last column with the cell before it, on paper and in the box: every cell
// has width, none reaches past the room.
TEST(TableLayoutTest, ACellOfNoWidthOnTheRightEdgeTakesTheLastColumn) {
  const std::vector<TestCell> row = {
      {0, 31680, 600, 600, false, 108}, {31680, 63360, 600, 600, false, 108}, {63360, 63360, 500, 500, true, 108}};
  for (const TableRoom room : {TableRoom::Page, TableRoom::Box}) {
    for (const Twips width : {10080, 4513}) {
      SCOPED_TRACE(std::to_string(width) + (room == TableRoom::Page ? " on paper" : " in the box"));
      const PlacedTable placed = Place({row, row}, width, room);
      ASSERT_EQ(placed.rows.size(), 2u);
      for (const std::vector<TableCell>& cells : placed.rows) {
        ASSERT_EQ(cells.size(), 3u);
        for (const TableCell& cell : cells) {
          EXPECT_LT(cell.left, cell.right);
          EXPECT_LE(cell.right, width);
        }
        EXPECT_EQ(cells[2].left, cells[1].left);
        EXPECT_EQ(cells[2].right, cells[1].right);
      }
    }
  }
}

// A cell's text measured as the page measures it, a run's piece at a time
// in the run's own font: its longest word across runs, and its widest line
// from the first run on, on the line after a break too (the measure goes
// back to the first run for its lines after it has gone through the words).
TEST(TableLayoutTest, ACellsWordsAndLinesAreMeasuredInTheirRunsFonts) {
  document_fixture::App();
  const CharFormat small{"Arial", 10};
  const CharFormat large{"Arial", 20, true};
  const auto advance = [](const CharFormat& f, const char* text) { return TwipMetrics(f).horizontalAdvance(text); };
  const struct {
    const char* name;
    std::vector<TextRun> runs;
    double word;
    double line;
  } cases[] = {
      {"a word across two runs",
       {{"Short ", small}, {"longest", large}, {"word next", small}},
       advance(large, "longest") + advance(small, "word"),
       advance(small, "Short ") + advance(large, "longest") + advance(small, "word next")},
      {"the widest line first, of runs before the break",
       {{"Wide ", large}, {"line", small}, {QString(QChar::LineSeparator) + "narrow", small}},
       advance(large, "Wide"),
       advance(large, "Wide ") + advance(small, "line")},
      {"the widest line last",
       {{"ab", small}, {QString(QChar::LineSeparator) + "x", small}, {" much wider", large}},
       std::max(advance(large, "much"), advance(large, "wider")),  // which is wider is the font's
       advance(small, "x") + advance(large, " much wider")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichParagraph p;
    p.runs = c.runs;
    const CellText measured = MeasureCellText(std::span(&p, 1));
    EXPECT_NEAR(measured.word, c.word, 1e-6);
    EXPECT_NEAR(measured.line, c.line, 1e-6);
  }
}

// Rows one after another are one table while their edges together make at
// most 64 columns, as they stand once moved onto the text (rows of the same
// edges and other gaps left of the margin stand apart); the row that would
// make more begins the next table.
TEST(TableLayoutTest, RowsJoinATableWhileTheirEdgesMakeSixtyFourColumns) {
  std::vector<Twips> rights;
  for (int k = 1; k <= 40; ++k) rights.push_back(300 * k);
  std::vector<Twips> others;
  for (int k = 1; k <= 40; ++k) others.push_back(300 * k + 150);
  const std::vector<RichParagraph> text =
      TableText({Edges(0, rights), Edges(0, {6000, 12000}), Edges(0, others), Edges(0, rights)});
  EXPECT_EQ(TableEnd(text, 0), 42u);
  EXPECT_EQ(TableEnd(text, 42), 82u);
  EXPECT_EQ(TableEnd(text, 82), 122u);
  TableGrid grid;
  EXPECT_TRUE(grid.Join(RowCells(std::span(text).subspan(0, 40))));
  EXPECT_EQ(grid.edges().size(), 41u);
  EXPECT_FALSE(grid.Join(RowCells(std::span(text).subspan(42, 40))));
  EXPECT_EQ(grid.edges().size(), 41u);

  // 40 columns and a row of 24 edges more make 64: it joins; of 25, 65: it begins the next table.
  for (const int more : {24, 25}) {
    SCOPED_TRACE(more);
    std::vector<Twips> between;
    for (int k = 1; k <= more; ++k) between.push_back(300 * k + 150);
    between.push_back(12000);
    const std::vector<RichParagraph> joining = TableText({Edges(0, rights), Edges(0, between)});
    TableGrid sixtyFour;
    ASSERT_TRUE(sixtyFour.Join(RowCells(std::span(joining).subspan(0, 40))));
    EXPECT_EQ(sixtyFour.Join(RowCells(std::span(joining).subspan(40))), more == 24);
    EXPECT_EQ(sixtyFour.edges().size(), more == 24 ? 65u : 41u);
    EXPECT_EQ(TableEnd(joining, 0), more == 24 ? joining.size() : 40u);
  }

  const std::vector<RichParagraph> moved = TableText({Edges(-1000, {1000}, 0), Edges(-1000, {1000}, 500)});
  TableGrid onTheText;
  EXPECT_TRUE(onTheText.Join(RowCells(std::span(moved).subspan(0, 1))));
  EXPECT_TRUE(onTheText.Join(RowCells(std::span(moved).subspan(1, 1))));
  EXPECT_EQ(onTheText.edges(), (std::vector<Twips>{-500, 0, 1500, 2000}));
}

// Two tables with nothing between them stay two: a row numbered otherwise
// than next after the row before it begins a table of its own, whatever
// its edges (the same ones too).
TEST(TableLayoutTest, ARowNumberedApartBeginsATableOfItsOwn) {
  std::vector<RichParagraph> text =
      TableText({Edges(0, {1000, 2000}), Edges(0, {1000, 2000}), Edges(0, {1000, 2000}), Edges(0, {3000})});
  EXPECT_EQ(TableEnd(text, 0), text.size());
  for (std::size_t k = 4; k < text.size(); ++k) ++text[k].cell->row;  // 0, 1, 3, 4
  EXPECT_EQ(TableEnd(text, 0), 4u);
  EXPECT_EQ(TableEnd(text, 4), text.size());
  TableGrid grid;
  EXPECT_TRUE(grid.Join(RowCells(std::span(text).subspan(0, 2))));
  EXPECT_TRUE(grid.Join(RowCells(std::span(text).subspan(2, 2))));
  EXPECT_FALSE(grid.Join(RowCells(std::span(text).subspan(4, 2))));
}

}  // namespace
