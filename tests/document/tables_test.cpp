// Tables stay tables: a table's row read from RTF (or pasted as HTML) is a
// row of cells, each cell's words inside its column in the box, in the
// preview and in the PDF, a long cell wrapped, a cell of two paragraphs
// whole, the frames the file gives drawn; Save Text to File writes it back
// as a table; malformed tables are read as text; a table is counted and
// measured as any text is, and the layout check's wire form carries it.
#include <QApplication>
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "document/document.h"
#include "document/layout_probe_child.h"
#include "document/pdf/pdf.h"
#include "document/rich_text_box.h"
#include "document/rich_text_document.h"
#include "document/rich_text_wire.h"
#include "document/rtf.h"
#include "document/table_layout.h"
#include "document/text_extent.h"
#include "document/text_limits.h"
#include "document_fixture.h"
#include "support/mime_into_box.h"
#include "support/needed_fonts.h"
#include "support/tab_columns.h"
#include "support/table_cells.h"
#include "support/temp_dir.h"

namespace {

using namespace doc;
using document_fixture::App;
using document_fixture::PrefaceRtf;
using testing_support::CellsBeginAsInTheBox;
using testing_support::CellsInTheirColumns;
using testing_support::ExpectedCell;

std::string Repeat(const std::string& piece, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += piece;
  return s;
}

// A table as Word writes one: each row's definition, then its cells.
std::string RtfTable(const std::vector<std::vector<std::string>>& rows, const std::string& definition) {
  std::string rtf;
  for (const auto& row : rows) {
    rtf += "\\trowd" + definition + "\\pard\\intbl ";
    for (const std::string& cell : row) rtf += cell + "\\cell ";
    rtf += "\\row ";
  }
  return rtf + "\\pard\\par ";
}

// Three rows of four cells of an inch, each cell's words wrapping over lines.
RichText WrappedRows() {
  const std::string words = Repeat("Leased line to the data centre ", 3);
  return ReadRtf(PrefaceRtf(Repeat("\\trowd\\trgaph108\\cellx1500\\cellx3000\\cellx4500\\cellx6000"
                                   "\\pard\\intbl " + words + "\\cell " + words + "\\cell " + words + "\\cell " +
                                   words + "\\cell\\row ", 3)));
}

// The paragraphs of the text that stand in a table.
std::size_t CellParagraphs(const RichText& text) {
  return static_cast<std::size_t>(
      std::count_if(text.paragraphs.begin(), text.paragraphs.end(), [](const RichParagraph& p) { return p.cell; }));
}

// A Word table of links, loaded by Get Text from File, stands as a table
// in the box, on the page the preview draws and in the PDF: every cell's
// words inside its column (the edges \cellx and \trleft give, less the
// gap \trgaph gives), the long description wrapped, the row's cells side
// by side, "64" under "Loss %", the two paragraphs of a cell one above the
// other in it; each cell beginning where the box shows it. The frames the
// file gives are drawn in the box and on paper.
TEST(TablesTest, AWordTablePrintsAsATable) {
  App();
  // Laid out in Arial's metrics: where its words and columns fall is set out for them.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  RichTextBox box;
  box.SetDefaultFormat(CharFormat{"Arial", 11});
  box.resize(1000, 600);
  ASSERT_FALSE(box.TakeFileBytes(testing_support::WordTableRtf(), 1252));
  const RichText held = box.Rich();
  const std::vector<ExpectedCell> cells = testing_support::ExpectedCells(held);
  ASSERT_EQ(cells.size(), 16u);
  EXPECT_EQ(cells[6].text, "64");
  EXPECT_EQ(cells[9].text, "First paragraph of the cell. Second paragraph of the cell.");
  EXPECT_NEAR(cells[2].left, (6000 + 108) / 1440.0, 1e-9);  // "Loss %"
  const std::vector<std::pair<int, int>> wrapped = {{1, 1}, {2, 1}};

  const auto shown = testing_support::BoxCellWords(box);
  EXPECT_TRUE(CellsInTheirColumns(shown, testing_support::ExpectedCells(held, true), wrapped)) << "the box";

  Document doc;
  testing_support::PrintInto(doc, held);
  const auto previewed = testing_support::GivenToCells(testing_support::PreviewWordsPlaced(doc, 1), cells, "After");
  EXPECT_TRUE(CellsInTheirColumns(previewed, cells, wrapped)) << "the preview";
  EXPECT_TRUE(CellsBeginAsInTheBox(shown, previewed)) << "the preview";

  const testing_support::TempDir dir;
  const QString pdf = QString::fromStdString((dir.path() / "table.pdf").string());
  ASSERT_EQ(WritePdf(doc, pdf.toStdString(), {"Lumivar", "Table"}), platform::WriteResult::Written);
  const double textLeft = doc.settings().marginLeft / static_cast<double>(kTwipsPerInch);
  const auto printed = testing_support::GivenToCells(testing_support::PdfWordsPlaced(pdf, 1, textLeft), cells, "After");
  EXPECT_TRUE(CellsInTheirColumns(printed, cells, wrapped)) << "the PDF";
  EXPECT_TRUE(CellsBeginAsInTheBox(shown, printed)) << "the PDF";

  // The frames: in the box every edge of every cell once (a side two cells
  // share drawn by the one on the right or below); on paper a line at
  // every edge of every row.
  const QTextTable* table = nullptr;
  for (QTextBlock block = box.document()->begin(); block.isValid() && !table; block = block.next()) {
    table = QTextCursor(block).currentTable();
  }
  ASSERT_TRUE(table);
  ASSERT_EQ(table->rows(), 4);
  ASSERT_EQ(table->columns(), 4);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
      const QTextTableCellFormat f = table->cellAt(r, c).format().toTableCellFormat();
      EXPECT_GT(f.leftBorder(), 0);
      EXPECT_GT(f.topBorder(), 0);
      EXPECT_EQ(f.rightBorder() > 0, c == 3);
      EXPECT_EQ(f.bottomBorder() > 0, r == 3);
    }
  }
  std::vector<int> edges;
  for (const Item& item : doc.page(1).items) {
    const auto* b = std::get_if<BoxItem>(&item);
    if (b && b->fill && b->rect.width() < b->rect.height()) edges.push_back(b->rect.center().x());
  }
  for (const Twips cellx : {-108, 1800, 6000, 7800, 9360}) {
    const Twips x = doc.settings().marginLeft + cellx;
    // (A line between two cells is each one's side.)
    EXPECT_EQ(std::count_if(edges.begin(), edges.end(), [x](int at) { return std::abs(at - x) <= 10; }),
              cellx == -108 || cellx == 9360 ? 4 : 8)
        << "the lines at " << cellx;
  }
}

// Save Text to File writes a table back as an RTF table (its definition,
// its cells, their frames), and Get Text from File reads the same table:
// cells, edges, gap, frames and the paragraphs within the cells.
TEST(TablesTest, SaveTextToFileWritesTheTableBack) {
  App();
  const struct {
    const char* name;
    std::string rtf;
  } cases[] = {
      {"a Word table of links", testing_support::WordTableRtf()},
      {"a table at the margin, its last cell empty",
       PrefaceRtf(RtfTable({{"a", "b", ""}, {"c", "d", "e"}}, "\\cellx1000\\cellx3000\\cellx4000"))},
      {"rows of other edges one after another",
       PrefaceRtf(RtfTable({{"a", "b"}}, "\\trgaph108\\cellx2000\\cellx4000") +
                  RtfTable({{"c", "d", "e"}}, "\\trgaph60\\trleft500\\cellx3000\\cellx3500\\cellx9000"))},
      {"a table first in the text, tabs in its cells",
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx3000\\cellx6000\\pard\\intbl x\\tab y\\cell z\\cell\\row "
       "\\pard After\\par}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichTextBox box;
    ASSERT_FALSE(box.TakeFileBytes(c.rtf, 1252));
    const RichText held = box.Rich();
    EXPECT_GT(CellParagraphs(held), 0u);
    const std::string saved = WriteRtf(held, 1252);
    for (const char* word : {"\\trowd", "\\cellx", "\\intbl", "\\cell", "\\row"}) {
      EXPECT_NE(saved.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(ReadRtf(saved), held);
    EXPECT_TRUE(document_fixture::SavedAndReadBackAsHeld(box));
  }
  // The frames come back as the file gave them.
  RichTextBox box;
  ASSERT_FALSE(box.TakeFileBytes(testing_support::WordTableRtf(), 1252));
  const RichText held = box.Rich();
  const auto cell = std::find_if(held.paragraphs.begin(), held.paragraphs.end(), [](const RichParagraph& p) { return p.cell; });
  ASSERT_NE(cell, held.paragraphs.end());
  EXPECT_EQ(cell->cell->borders, (CellBorders{10, 10, 10, 10}));
  EXPECT_EQ(cell->cell->left, -108);
  EXPECT_EQ(cell->cell->right, 1800);
  EXPECT_EQ(cell->cell->gap, 108);
}

// Rows one after another in a file are one table, as Word reads them,
// unless a row ends its table (\lastrow, as Word writes a table's last
// row): the rows after it are a table of their own, with its own columns.
// Save Text to File writes \lastrow on each table's last row, so two
// tables with nothing between them come back as two; the layout check's
// form carries them as two, and a row read as text between tables leaves
// each as it was.
TEST(TablesTest, TwoTablesWithNothingBetweenThemStayTwo) {
  const std::string first = "\\trowd\\trgaph108\\cellx1000\\cellx2000";
  const std::string second = "\\trowd\\trgaph108\\cellx6000\\cellx6500\\cellx7000";
  const auto row = [](const std::string& definition, const std::string& cells) {
    return definition + "\\pard\\intbl " + cells + "\\row ";
  };
  const struct {
    const char* name;
    std::string body;
    std::size_t firstTable;  // its paragraphs
  } cases[] = {
      {"one after another: one table",
       row(first, "a\\cell b\\cell") + row(first, "c\\cell d\\cell") + row(second, "e\\cell f\\cell g\\cell"), 7},
      {"the first ended by \\lastrow: two",
       row(first, "a\\cell b\\cell") + row(first + "\\lastrow", "c\\cell d\\cell") +
           row(second, "e\\cell f\\cell g\\cell"),
       4},
      {"\\lastrow given again after the cells, as Word does: two",
       row(first, "a\\cell b\\cell") + first + "\\pard\\intbl c\\cell d\\cell" + first + "\\lastrow\\row " +
           row(second, "e\\cell f\\cell g\\cell"),
       4},
      {"two tables of the same edges: two",
       row(first + "\\lastrow", "a\\cell b\\cell") + row(first, "c\\cell d\\cell"), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RichText text = ReadRtf(PrefaceRtf(c.body + "\\pard After\\par "));
    ASSERT_EQ(CellParagraphs(text), c.firstTable == 2 ? 4u : 7u);
    EXPECT_EQ(TableEnd(text.paragraphs, 0), c.firstTable);
    // Written and read back, through the layout check's form, and kept to a table's rules: the same.
    const std::string saved = WriteRtf(text, 1252);
    EXPECT_EQ(ReadRtf(saved), text);
    wire::Writer out;
    out.Text(text);
    const std::string bytes = out.Take();
    wire::Reader in(bytes);
    RichText carried;
    ASSERT_TRUE(in.Text(carried) && in.AtEnd());
    EXPECT_EQ(carried, text);
    RichText kept = text;
    KeepTables(kept);
    EXPECT_EQ(kept, text);
    // Each table ends its last row with \lastrow.
    std::size_t ends = 0;
    for (std::size_t at = saved.find("\\lastrow"); at != std::string::npos; at = saved.find("\\lastrow", at + 1)) ++ends;
    EXPECT_EQ(ends, c.firstTable == 7 ? 1u : 2u);
  }
  // A row read as text between two tables: each table as before, apart.
  RichText text = ReadRtf(PrefaceRtf(row(first + "\\lastrow", "a\\cell b\\cell") + row(first, "c\\cell d\\cell") +
                                     row(second, "e\\cell f\\cell g\\cell")));
  RichText broken = text;
  broken.paragraphs[2].cell->column = 5;  // the second table's first row breaks the rules
  KeepTables(broken);
  ASSERT_FALSE(broken.paragraphs[2].cell);
  EXPECT_EQ(TableEnd(broken.paragraphs, 0), 2u);
  EXPECT_EQ(TableEnd(broken.paragraphs, 3), 6u);
}

// A box's own form may stand a row's cells left of the margin (down to 22
// inches): the box takes it as a table, shown on the text (its first
// cell's text at the text's edge), and Save Text to File writes it back
// as it came (\trleft-3000\cellx-1000), which Get Text from File reads
// as the same table; a Word file's row before the margin is read as a
// table too.
TEST(TablesTest, CellsLeftOfTheMarginComeBackThroughSaveAndGet) {
  App();
  RichText own;
  for (const auto& [left, right, words] : {std::tuple{-3000, -1000, "Leftmost words"}, std::tuple{-1000, 2000, "Second"}}) {
    RichParagraph p;
    p.runs.push_back({QString::fromLatin1(words), CharFormat{"Arial", 11}});
    p.cell = TableCell{0, static_cast<int>(own.paragraphs.size()), left, right, 108, {}};
    own.paragraphs.push_back(p);
  }
  own.paragraphs.push_back(PlainToRich(QStringLiteral("After"), CharFormat{"Arial", 11}).paragraphs.front());
  ASSERT_TRUE(TablesWellFormed(own));
  RichTextBox box;
  box.SetDefaultFormat(CharFormat{"Arial", 11});
  box.resize(1000, 600);
  auto data = std::make_unique<QMimeData>();
  data->setData(QStringLiteral("application/x-lumivar-rich-text"), QByteArray::fromStdString(wire::WriteForm(own)));
  data->setText(QStringLiteral("Plain beside."));
  testing_support::Paste(box, std::move(data));
  const RichText held = box.Rich();
  ASSERT_EQ(CellParagraphs(held), 2u);
  EXPECT_EQ(held.paragraphs.front().cell->left, -3000);
  const auto shown = testing_support::BoxCellWords(box);
  ASSERT_FALSE(shown.at({0, 0}).empty());
  EXPECT_NEAR(shown.at({0, 0}).front().left, 0, 1.0 / 72);

  const std::string saved = WriteRtf(held, 1252);
  EXPECT_NE(saved.find("\\trleft-3000"), std::string::npos);
  EXPECT_NE(saved.find("\\cellx-1000"), std::string::npos);
  EXPECT_EQ(ReadRtf(saved), held);
  EXPECT_TRUE(document_fixture::SavedAndReadBackAsHeld(box));
  EXPECT_EQ(CellParagraphs(ReadRtf(PrefaceRtf(RtfTable({{"a", "b"}}, "\\trleft-3000\\cellx-2000\\cellx-1000")))), 2u);
}

// A table from outside that does not keep to a table's shape is read as
// text (every word of it kept), never a crash or a hang: each row of a
// well-formed table stays a table. (A row of 10 000 cells, too wide to be
// a table, is one line of 9999 tabs, more than a paragraph may hold.)
TEST(TablesTest, MalformedTablesAreReadAsText) {
  App();
  std::string manyEdges;
  for (int i = 1; i <= 10'000; ++i) manyEdges += "\\cellx" + std::to_string(i * 300);
  const struct {
    const char* name;
    std::string rtf;
    std::size_t cells;  // paragraphs read into a table
    TextLimit file = TextLimit::None;  // the limit it passes as a file
  } cases[] = {
      {"a cell without a row's definition", PrefaceRtf("\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par "), 0},
      {"a cell without \\intbl or \\trowd", PrefaceRtf("a\\cell b\\cell\\row after\\par "), 0},
      {"edges that go back", PrefaceRtf(RtfTable({{"a", "b"}}, "\\cellx3000\\cellx2000")), 0},
      {"an edge past the widest text", PrefaceRtf(RtfTable({{"a", "b"}}, "\\cellx3000\\cellx99999999")), 0},
      {"more cells than edges", PrefaceRtf(RtfTable({{"a", "b", "c"}}, "\\cellx3000\\cellx6000")), 0},
      {"a row without its end", PrefaceRtf("\\trowd\\cellx3000\\pard\\intbl a\\cell b\\par\\pard after\\par "), 0},
      {"a row without its end, last in the file", PrefaceRtf("\\trowd\\cellx3000\\cellx6000\\pard\\intbl a\\cell b"), 0},
      {"10 000 cells in a row", PrefaceRtf("a b " + RtfTable({std::vector<std::string>(10'000, "x")}, manyEdges)), 0,
       TextLimit::ParagraphTabs},
      {"a table within a cell",
       PrefaceRtf("\\trowd\\cellx4000\\cellx8000\\pard\\intbl a\\cell\\pard\\intbl\\itap2 b\\nestcell c\\nestcell"
                  "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}"
                  "\\pard\\intbl d\\cell\\row\\pard after\\par "),
       3},
      {"a row of no cells", PrefaceRtf("\\trowd\\cellx3000\\row\\pard a b\\par "), 0},
      {"gaps narrowed in narrow cells", PrefaceRtf(RtfTable({{"a", "b"}}, "\\trgaph500\\cellx1000\\cellx1300")), 2},
      {"a cell narrower than any text", PrefaceRtf(RtfTable({{"a", "b"}}, "\\cellx1000\\cellx1100")), 0},
      {"a well-formed row after a malformed one",
       PrefaceRtf(RtfTable({{"a", "b"}}, "\\cellx3000\\cellx2000") + RtfTable({{"c", "d"}}, "\\cellx3000\\cellx6000")), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RichText text = ReadRtf(c.rtf);
    EXPECT_TRUE(TablesWellFormed(text));
    EXPECT_EQ(CellParagraphs(text), c.cells);
    for (const char* word : {"a", "b"}) EXPECT_TRUE(text.PlainText().contains(QLatin1String(word))) << word;
    // Read as a file too, within the limits, and printed.
    TextLimit exceeded = TextLimit::None;
    const std::optional<RichText> file = ReadRichTextFile(c.rtf, 1252, {}, DefaultAnsiCodec(), &exceeded);
    EXPECT_EQ(exceeded, c.file);
    if (file) {
      EXPECT_EQ(*file, text);
    }
    Document doc;
    testing_support::PrintInto(doc, text);
    EXPECT_GE(doc.pageCount(), 1);
  }
}

// A table's cells are paragraphs, counted against the limits as they are
// read, and the paragraphs of a text's tables too: as many as a text's
// tables may hold are taken, one row more is refused as soon as it is
// read, whatever shape the tables have (rows of four cells; nine cells of
// 1500 lines; rows of three cells, 4000 or 10 001 of them, both more
// paragraphs than any text may hold); paragraphs outside a table count as
// before. Its rows measured as the page lays them out: as tall as their
// tallest cell, each cell wrapped in its column, within the box's and the
// page's heights. (Rows too tall to lay out: text_extent_test.cpp.)
TEST(TablesTest, TablesAreCountedAndMeasuredAsText) {
  App();
  const std::string row4 = "\\trowd\\cellx1000\\cellx2000\\cellx3000\\cellx4000\\pard\\intbl a\\cell b\\cell c\\cell d\\cell\\row ";
  const std::string row3 = "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl a\\cell b\\cell c\\cell\\row ";
  const std::string lines = Repeat("a line\\par ", 1499) + "a line";
  const std::string tallRow =
      "\\trowd\\cellx3000\\cellx6000\\cellx9000\\pard\\intbl " + lines + "\\cell " + lines + "\\cell " + lines + "\\cell\\row ";
  const struct {
    const char* name;
    std::string rtf;
    TextLimit exceeded;
  } cases[] = {
      {"as many cells as tables may hold", Repeat(row4, kMaxTableParagraphs / 4), TextLimit::None},
      {"a row more", Repeat(row4, kMaxTableParagraphs / 4 + 1), TextLimit::TableParagraphs},
      {"nine cells of 1500 lines", Repeat(tallRow, 3), TextLimit::TableParagraphs},
      {"4000 rows of three cells", Repeat(row3, 4000), TextLimit::TableParagraphs},
      {"10 001 rows of three cells", Repeat(row3, 10'001), TextLimit::TableParagraphs},
      {"the most paragraphs besides the most cells",
       Repeat("a\\par ", kMaxFileParagraphs - kMaxTableParagraphs - 1) + Repeat(row4, kMaxTableParagraphs / 4),
       TextLimit::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextLimit exceeded = TextLimit::None;
    const std::optional<RichText> read = ReadRichTextFile(PrefaceRtf(c.rtf), 1252, {}, DefaultAnsiCodec(), &exceeded);
    EXPECT_EQ(exceeded, c.exceeded);
    EXPECT_EQ(read.has_value(), c.exceeded == TextLimit::None);
    if (read) {
      EXPECT_EQ(ExceededLimit(*read), TextLimit::None);
    }
  }

  // A row's cells side by side: as tall as the tallest, not all of them.
  const RichText wrapped = WrappedRows();
  const double estimate = EstimateTextHeight(wrapped);
  Document doc;
  testing_support::PrintInto(doc, wrapped);
  ASSERT_EQ(doc.pageCount(), 1);
  const double printed = testing_support::PrintedTextHeight(doc.page(1));
  EXPECT_GE(estimate, 0.9 * printed);
  EXPECT_LE(estimate, 1.5 * printed);
}

// The same rows in a box: the estimate follows what the box shows. The box
// draws in its hinted screen font, whose widths are a few percent off the
// printed ones, so a line that fills a cell of an inch on paper may wrap a
// word earlier in the box. With Arial's metrics no line of these cells is
// that close; in a face where "Leased line " fills the cell exactly, every
// cell shows four lines for the page's three, past the bounds.
TEST(TablesTest, ARowInTheBoxIsAsTallAsTheEstimateSays) {
  App();
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  const RichText wrapped = WrappedRows();
  const double estimate = EstimateTextHeight(wrapped);
  RichTextBox box;
  box.resize(1000, 600);
  box.SetRich(wrapped);
  box.show();
  QApplication::processEvents();
  const double shown = box.document()->documentLayout()->documentSize().height() / box.logicalDpiY() * kTwipsPerInch;
  EXPECT_GE(estimate, 0.9 * shown);
  EXPECT_LE(estimate, 1.5 * shown);
}

// The layout check's form of a text carries its cells, and refuses cells
// that break a table's rules: the answer comes from outside the window.
TEST(TablesTest, TheWireFormCarriesCellsAndRefusesBadOnes) {
  const RichText table = ReadRtf(testing_support::WordTableRtf());
  ASSERT_GT(CellParagraphs(table), 0u);
  const auto encoded = [](const RichText& text) {
    wire::Writer out;
    out.Text(text);
    return out.Take();
  };
  const auto read = [](const std::string& bytes, RichText& text) {
    wire::Reader in(bytes);
    return in.Text(text) && in.AtEnd();
  };
  RichText back;
  ASSERT_TRUE(read(encoded(table), back));
  EXPECT_EQ(back, table);
  // A pasted table's cells, whose widths follow their texts, stay so.
  RichText pasted = table;
  for (RichParagraph& p : pasted.paragraphs) {
    if (p.cell) p.cell->autoWidth = true;
  }
  ASSERT_TRUE(read(encoded(pasted), back));
  EXPECT_EQ(back, pasted);

  const auto first = static_cast<std::size_t>(
      std::find_if(table.paragraphs.begin(), table.paragraphs.end(), [](const RichParagraph& p) { return p.cell; }) -
      table.paragraphs.begin());
  const struct {
    const char* name;
    void (*wrong)(TableCell&);
  } cases[] = {
      {"a column out of order", [](TableCell& c) { c.column = 3; }},
      {"edges that go back", [](TableCell& c) { c.right = c.left - 1; }},
      {"an edge past the widest text", [](TableCell& c) { c.right = kMaxIndent + 1; }},
      {"a gap too wide", [](TableCell& c) { c.gap = kMaxCellGap + 1; }},
      {"a frame too wide", [](TableCell& c) { c.borders.top = kMaxCellBorder + 1; }},
      {"a frame of a negative width", [](TableCell& c) { c.borders.left = -1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichText wrong = table;
    c.wrong(*wrong.paragraphs[first].cell);
    RichText none;
    EXPECT_FALSE(read(encoded(wrong), none));
  }
  // A count of cells the bytes cannot hold, a cell of no paragraph, and
  // one whose width follows its text neither yes (1) nor no (0).
  std::string bytes = encoded(table);
  const std::size_t count = bytes.size() - CellParagraphs(table) * wire::kCellBytes - 8;
  std::string huge = bytes;
  huge.replace(count, 8, std::string("\0\0\0\0\0\0\0\x10", 8));
  RichText none;
  EXPECT_FALSE(read(huge, none));
  std::string astray = bytes;
  astray.replace(count + 8, 8, std::string("\xff\xff\0\0\0\0\0\0", 8));
  EXPECT_FALSE(read(astray, none));
  std::string neither = bytes;
  neither[count + 8 + wire::kCellBytes - 1] = 2;
  EXPECT_FALSE(read(neither, none));
  neither[count + 8 + wire::kCellBytes - 1] = 1;
  EXPECT_TRUE(read(neither, none));
}

// In the box a cell's text has the room the page gives it as wide as its
// text is in the box, and a pixel, whatever frame the cell has, so that
// its lines break where the page breaks them. Qt draws each side of a frame
// inside its cell, a visible pixel however thin the side (a hairline,
// \brdrw1, is a fifteenth of a pixel at 96 dots to the inch), and a side
// wider than the gap pushes the text in that far: the column is widened by
// what each takes. The text begins where the page prints it, or just
// inside a side wider than its gap.
TEST(TablesTest, ACellsTextHasThePagesRoomInTheBoxWhateverItsFrame) {
  App();
  constexpr double kPixelsPerTwip = 96.0 / kTwipsPerInch;
  const CharFormat format{"Arial", 11};
  const double scale = BoxTextScale(format, kPixelsPerTwip);
  const struct {
    const char* name;
    Twips gap;
    CellBorders borders;
  } cases[] = {
      {"hairlines, Word's gap", 108, {1, 1, 1, 1}},
      {"hairlines, a gap of a pixel", 15, {1, 1, 1, 1}},
      {"hairlines, no gap", 0, {1, 1, 1, 1}},
      {"a hairline on the right alone", 20, {0, 0, 1, 0}},
      {"the widest sides, a narrow gap", 30, {75, 75, 75, 75}},
      {"no frame", 108, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichText text;
    for (int column = 0; column < 3; ++column) {
      RichParagraph p;
      p.runs.push_back({"Leased line between the head office and the data centre", format});
      p.cell = TableCell{0, column, column * 2000, column * 2000 + 2000, c.gap, c.borders};
      text.paragraphs.push_back(p);
    }
    QTextDocument document;
    QTextCursor cursor(&document);
    InsertParagraphs(cursor, text, true, kPixelsPerTwip);
    ASSERT_EQ(document.rootFrame()->childFrames().size(), 1);
    const auto* table = qobject_cast<const QTextTable*>(document.rootFrame()->childFrames().front());
    ASSERT_TRUE(table);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    const double gap = c.gap * kPixelsPerTwip;
    for (int column = 0; column < 3; ++column) {
      SCOPED_TRACE(column);
      const QTextTableCellFormat f = table->cellAt(0, column).format().toTableCellFormat();
      const double room = widths[column].rawValue() - f.leftBorder() - f.leftPadding() - f.rightPadding() - f.rightBorder();
      EXPECT_NEAR(room, (2000 - 2 * c.gap) * kPixelsPerTwip * scale + 1, 1e-6);
      EXPECT_NEAR(f.leftBorder() + f.leftPadding(), std::max(gap, f.leftBorder()), 1e-6);
    }
  }
}

// A table pasted as HTML comes in as a table: a row of cells for each of
// its rows (a cell that a span covers empty, one that spans columns as
// wide as they are), each column as wide as its widest text where the
// table fits, its long texts wrapped where it would not, its border drawn
// round every cell; and it stands in the box as on paper.
TEST(TablesTest, APastedHtmlTableComesInAsATable) {
  App();
  // Laid out in Arial's metrics: where its words and columns fall is set out for them.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  std::string html = "<p>Before.</p><table border=1>";
  html += "<tr><td>Row 0</td><td>Link 0</td><td>0 %</td></tr>";
  html += "<tr><td>Row 1</td><td>Link 12 (backup)</td><td>100 %</td></tr>";
  html += "<tr><td colspan=2>Spans two</td><td rowspan=2>Last<br>of all</td></tr><tr><td>A\tb</td><td></td></tr>";
  html += "</table><p>After.</p><table><tr><td>Long</td><td>" + Repeat("a long text that wraps in its cell ", 20) +
          "</td></tr></table>";
  RichTextBox box;
  box.SetDefaultFormat(CharFormat{"Arial", 11});
  box.resize(1000, 600);
  auto data = std::make_unique<QMimeData>();
  data->setHtml(QString::fromStdString(html));
  testing_support::Paste(box, std::move(data));

  const RichText held = box.Rich();
  EXPECT_TRUE(TablesWellFormed(held));
  EXPECT_TRUE(std::all_of(held.paragraphs.begin(), held.paragraphs.end(),
                          [](const RichParagraph& p) { return !p.cell || p.cell->autoWidth; }));
  // Where the box lays them out, in its lines' width.
  std::vector<ExpectedCell> cells = testing_support::PlacedCells(held, box.TableWidth(), TableRoom::Box);
  QStringList texts;
  for (const ExpectedCell& c : cells) texts << c.text;
  EXPECT_EQ(texts, (QStringList{"Row 0", "Link 0", "0 %", "Row 1", "Link 12 (backup)", "100 %", "Spans two",
                                QString("Last") + QChar::LineSeparator + "of all", "A b", "", "", "Long",
                                QString::fromStdString(Repeat("a long text that wraps in its cell ", 20))}));
  ASSERT_EQ(cells.size(), 13u);
  // The columns line up, as wide as their widest text; a span as wide as its columns.
  EXPECT_EQ(cells[1].left, cells[4].left);
  EXPECT_GT(cells[4].right - cells[4].left, cells[1].right - cells[1].left - 1e-9);
  EXPECT_NEAR(cells[6].right, cells[4].right, 1e-9);
  EXPECT_NEAR(cells[7].left, cells[5].left, 1e-9);
  // The second table fits the box's lines, its long cell wrapped.
  EXPECT_LE(cells[12].right, box.TableWidth() / static_cast<double>(kTwipsPerInch) + 1e-9);
  const auto framed = std::find_if(held.paragraphs.begin(), held.paragraphs.end(), [](const RichParagraph& p) { return p.cell; });
  ASSERT_NE(framed, held.paragraphs.end());
  EXPECT_GT(framed->cell->borders.top, 0);
  EXPECT_EQ(held.paragraphs.back().cell->borders, CellBorders{});

  // Where the first table's cells stand.
  std::erase_if(cells, [](const ExpectedCell& c) { return c.row >= 4; });
  auto shown = testing_support::BoxCellWords(box);
  std::erase_if(shown, [](const auto& cell) { return cell.first.first >= 4; });
  Document doc;
  testing_support::PrintInto(doc, held);
  std::vector<ExpectedCell> printedCells = testing_support::PlacedCells(held, doc.textWidth());
  std::erase_if(printedCells, [](const ExpectedCell& c) { return c.row >= 4; });
  const auto previewed =
      testing_support::GivenToCells(testing_support::PreviewWordsPlaced(doc, 1), printedCells, "After.");
  EXPECT_TRUE(CellsBeginAsInTheBox(shown, previewed));
  EXPECT_TRUE(CellsInTheirColumns(shown, cells, {})) << "the box";
  EXPECT_TRUE(CellsInTheirColumns(previewed, printedCells, {})) << "the preview";
  EXPECT_TRUE(document_fixture::SavedAndReadBackAsHeld(box));
}

// A table of links pasted as HTML into the box: its first row's cells
// `first`, `rows` rows of three cells (a link, its loss, its delay) and
// then `rest` (more rows, the table's end, what follows it). What the box
// holds then.
RichText PastedLinks(RichTextBox& box, const std::string& first, int rows, const std::string& rest) {
  std::string html = "<table border=1><tr>" + first + "</tr>";
  for (int r = 0; r < rows; ++r) {
    html += "<tr><td>Link " + std::to_string(r) + "</td><td>" + std::to_string(r) + " %</td><td>12.5</td></tr>";
  }
  auto data = std::make_unique<QMimeData>();
  data->setHtml(QString::fromStdString(html + rest));
  testing_support::Paste(box, std::move(data));
  return box.Rich();
}

// A heading cell that spans "the whole width" (colspan=100, or as many as
// Qt's reader takes) ends at the table's last column: the table is as wide
// as its rows fill, three columns, its rows its own, never a paragraph for
// each empty cell of a grid a hundred columns wide.
TEST(TablesTest, AHeadingSpanningThePageEndsAtTheTablesLastColumn) {
  App();
  for (const char* span : {"100", "1000", "4"}) {
    SCOPED_TRACE(span);
    RichTextBox box;
    const RichText held = PastedLinks(box, std::string("<th colspan=") + span + ">Links of the region</th>", 20,
                                      "<tr><td>Last</td><td></td></tr></table>");
    EXPECT_TRUE(TablesWellFormed(held));
    const std::vector<ExpectedCell> cells = testing_support::ExpectedCells(held);
    ASSERT_EQ(cells.size(), 1u + 20 * 3 + 3);
    EXPECT_EQ(held.paragraphs.size(), cells.size());
    EXPECT_EQ(cells[0].text, "Links of the region");
    EXPECT_NEAR(cells[0].left, cells[1].left, 1e-9);
    EXPECT_NEAR(cells[0].right, cells[3].right, 1e-9);  // the heading spans the three columns
    EXPECT_EQ(cells[5].text, "1 %");
    EXPECT_EQ(cells.back().row, 21);
    EXPECT_TRUE(document_fixture::SavedAndReadBackAsHeld(box));
  }
}

// A heading that spans "the whole width" with a note after it
// (<td colspan=100>Title</td><td>note</td>, or a span of 5000, or more than
// Qt's reader takes) over 30 rows of three cells stays a table, as the
// same row with a span of 3 makes it: the heading across the three columns
// the rows fill, the note in a fourth after them (a column the rows leave
// empty), never rows read as lines of tabs.
TEST(TablesTest, ASpanFollowedByACellStaysATable) {
  App();
  for (const char* span : {"3", "100", "5000", "1000000000"}) {
    SCOPED_TRACE(span);
    RichTextBox box;
    const RichText held =
        PastedLinks(box, std::string("<td colspan=") + span + ">Title</td><td>note</td>", 30, "</table><p>After</p>");
    EXPECT_TRUE(TablesWellFormed(held));
    const std::vector<ExpectedCell> cells = testing_support::ExpectedCells(held);
    ASSERT_EQ(cells.size(), 2u + 30 * 4);
    EXPECT_EQ(held.paragraphs.size(), cells.size() + 1);
    EXPECT_EQ(held.paragraphs.back().PlainText(), "After");
    EXPECT_EQ(cells[0].text, "Title");
    EXPECT_EQ(cells[1].text, "note");
    // The heading across the three columns, the note after them, each row's last cell empty.
    EXPECT_NEAR(cells[0].left, cells[2].left, 1e-9);
    EXPECT_NEAR(cells[0].right, cells[4].right, 1e-9);
    EXPECT_NEAR(cells[1].left, cells[5].left, 1e-9);
    EXPECT_EQ(cells[4].text, "12.5");
    EXPECT_EQ(cells[5].text, "");
    EXPECT_EQ(cells.back().row, 30);
    EXPECT_TRUE(document_fixture::SavedAndReadBackAsHeld(box));
  }
}

// Before Qt reads pasted HTML, a cell's column span past 65 is written as
// 65 (Qt would make the table as wide as the span, up to 20 480 columns,
// each row filled with empty cells: seconds to read): in a tag only, however
// its attribute is written; a number Qt reads as none is left as it is.
TEST(TablesTest, ColumnSpansAreBoundedBeforeQtReadsThem) {
  const struct {
    const char* html;
    const char* bounded;
  } cases[] = {
      {"<td colspan=5000>a</td>", "<td colspan=65>a</td>"},
      {"<TD COLSPAN = \"+1000000000\">a</TD>", "<TD COLSPAN = \"+65\">a</TD>"},
      {"<td title='a>b' colspan='100' rowspan=2>", "<td title='a>b' colspan='65' rowspan=2>"},
      {"<th colspan=64><td colspan=65><td colspan=66>", "<th colspan=64><td colspan=65><td colspan=65>"},
      {"<td colspan=99999999999>", "<td colspan=99999999999>"},
      {"<p>colspan=5000 in the text</p>", "<p>colspan=5000 in the text</p>"},
      {"a < b, <td colspan=300", "a < b, <td colspan=65"},
      {"<td class=\"x\" colspan=\"300", "<td class=\"x\" colspan=\"65"},
      // A quote within an unquoted value opens nothing.
      {"<p title=don't>a</p><td colspan=5000>", "<p title=don't>a</p><td colspan=65>"},
      {"<p title=don't>a</p><td title='>' colspan=5000>", "<p title=don't>a</p><td title='>' colspan=65>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(WithBoundedSpans(QString::fromUtf8(c.html)), QString::fromUtf8(c.bounded));
  }
}

// A row that is read as text (here more columns than a row may hold, most
// of them empty; from RTF a row without its definition, a row without its
// end) is one line, its cells apart by tabs: never a paragraph for each
// cell, none for the empty ones at its end.
TEST(TablesTest, ARowReadAsTextIsOneLine) {
  App();
  std::string wide = "<table><tr>";
  for (int c = 0; c < 100; ++c) wide += c % 10 == 0 ? "<td>w" + std::to_string(c) + "</td>" : "<td></td>";
  wide += "</tr><tr><td>a</td><td>b</td></tr></table><p>After</p>";
  RichTextBox box;
  auto data = std::make_unique<QMimeData>();
  data->setHtml(QString::fromStdString(wide));
  testing_support::Paste(box, std::move(data));
  const RichText pasted = box.Rich();
  EXPECT_EQ(CellParagraphs(pasted), 0u);
  ASSERT_EQ(pasted.paragraphs.size(), 3u);
  QString first = "w0";
  for (int c = 10; c < 100; c += 10) first += QString(10, QLatin1Char('\t')) + "w" + QString::number(c);
  EXPECT_EQ(pasted.paragraphs[0].PlainText(), first);
  EXPECT_EQ(pasted.paragraphs[1].PlainText(), "a\tb");

  std::string edges65;
  for (int i = 1; i <= 65; ++i) edges65 += "\\cellx" + std::to_string(i * 300);
  const struct {
    const char* name;
    std::string rtf;
    QStringList lines;
  } cases[] = {
      {"a cell without a row's definition", PrefaceRtf("\\pard\\intbl a\\cell b\\cell\\cell\\row\\pard after\\par "),
       {"a\tb", "after"}},
      {"a row without its end", PrefaceRtf("\\trowd\\cellx3000\\pard\\intbl a\\cell b\\par\\pard after\\par "),
       {"a\tb", "after"}},
      {"a cell of two paragraphs, an empty cell",
       PrefaceRtf("\\pard\\intbl a\\par c\\cell\\cell b\\cell\\row\\pard after\\par "), {"a", "c\t\tb", "after"}},
      {"two empty cells before a cell", PrefaceRtf("\\pard\\intbl\\cell\\cell C\\cell\\row\\pard after\\par "),
       {"\t\tC", "after"}},
      {"65 cells", PrefaceRtf(RtfTable({std::vector<std::string>(65, "x")}, edges65)),
       {QStringList(QList<QString>(65, "x")).join(QLatin1Char('\t')), ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RichText text = ReadRtf(c.rtf);
    QStringList lines;
    for (const RichParagraph& p : text.paragraphs) lines << p.PlainText();
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(CellParagraphs(text), 0u);
  }
}

// The top of the first line whose text is `text` in the box's layout, and
// on the first printed page, in inches from the top of the text.
struct Tops {
  double box = -1;
  double page = -1;
};
Tops TopsOf(RichTextBox& box, const QString& text) {
  Tops tops;
  box.show();
  QApplication::processEvents();
  QAbstractTextDocumentLayout* layout = box.document()->documentLayout();
  for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
    if (block.text() != text) continue;
    // (A cell's paragraph is laid out from its table's corner.)
    const QTextTable* table = QTextCursor(block).currentTable();
    const double corner = table ? layout->frameBoundingRect(const_cast<QTextTable*>(table)).top() : 0;
    tops.box = (corner + layout->blockBoundingRect(block).top()) / box.logicalDpiY();
    break;
  }
  Document doc;
  testing_support::PrintInto(doc, box.Rich());
  const Twips top = doc.settings().marginTop + 720;
  for (const Item& item : doc.page(1).items) {
    const auto* t = std::get_if<TextItem>(&item);
    if (t && t->text == text) {
      tops.page = (t->box.top() - top) / static_cast<double>(kTwipsPerInch);
      break;
    }
  }
  return tops;
}

// An empty paragraph beside a table (before it, after one that ends the
// text, between two tables) is a paragraph of the text like any other: the
// box holds it as the file gives it, shows it a line high as the page
// prints it, and Save Text to File writes it.
TEST(TablesTest, AnEmptyParagraphBesideATableIsKept) {
  App();
  // Laid out in Arial's metrics: where its words and columns fall is set out for them.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  const std::string row = "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl Cell\\cell Next\\cell\\row ";
  const struct {
    const char* name;
    std::string body;
    std::size_t paragraphs;
  } cases[] = {
      {"before a table", "\\pard Before\\par\\par " + row + "\\pard After\\par ", 5},
      {"first in the text, before a table", "\\pard\\par " + row + "\\pard After\\par ", 4},
      {"after a table that ends the text", "\\pard Before\\par " + row + "\\pard\\par ", 4},
      {"two after a table", "\\pard Before\\par " + row + "\\pard\\par\\par After\\par ", 6},
      {"between two tables", row + "\\pard\\par " + row, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rtf = PrefaceRtf(c.body);
    RichTextBox box;
    box.SetDefaultFormat(CharFormat{"Arial", 11});
    box.resize(1000, 600);
    ASSERT_FALSE(box.TakeFileBytes(rtf, 1252));
    const RichText held = box.Rich();
    EXPECT_EQ(held.paragraphs.size(), c.paragraphs);
    EXPECT_EQ(held, ReadRtf(rtf));
    EXPECT_TRUE(document_fixture::SavedAndReadBackAsHeld(box));
  }
  // A line high in the box and on paper: the table's row a line lower than
  // without it.
  RichTextBox with;
  RichTextBox without;
  for (RichTextBox* box : {&with, &without}) {
    box->SetDefaultFormat(CharFormat{"Arial", 11});
    box->resize(1000, 600);
  }
  ASSERT_FALSE(with.TakeFileBytes(PrefaceRtf("\\pard Before\\par\\par " + row), 1252));
  ASSERT_FALSE(without.TakeFileBytes(PrefaceRtf("\\pard Before\\par " + row), 1252));
  const Tops lower = TopsOf(with, "Cell");
  const Tops higher = TopsOf(without, "Cell");
  const double line = 11.0 / 72;  // at least the font's size
  EXPECT_GT(lower.box - higher.box, line);
  EXPECT_GT(lower.page - higher.page, line);
}

// A key pressed in the box, as the window delivers it.
void Press(QWidget& box, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(&box, &press);
}

// The box's cursor in the paragraph holding `text`, after it.
void PlaceAfter(RichTextBox& box, const QString& text) {
  QTextCursor at = box.document()->find(text, 0, QTextDocument::FindCaseSensitively);
  ASSERT_FALSE(at.isNull()) << text.toStdString();
  at.clearSelection();
  box.setTextCursor(at);
}

// The top of the first paragraph holding `text` after the first holding
// `from` (from the start where it is empty), in the box's layout.
qreal TopInBox(const RichTextBox& box, const QString& text, const QString& from = {}) {
  const QTextDocument& document = *box.document();
  const int start = from.isEmpty() ? 0 : document.find(from, 0, QTextDocument::FindCaseSensitively).position();
  const QTextCursor at = document.find(text, start, QTextDocument::FindCaseSensitively);
  return at.isNull() ? -1 : document.documentLayout()->blockBoundingRect(at.block()).top();
}

// Enter at the end of the paragraph just before a table, or at the start of
// the one just after a table (between two tables too), begins a paragraph a
// line high at once, as in a word processor, and the box holds it: what
// follows moves down a line, the cursor stands in the new paragraph (after
// a table, still at the start of its own), and a letter typed goes there.
// (Qt's own Enter began it in the empty paragraph Qt keeps beside a table
// and hides: nothing showed, and the box held nothing new, until a letter
// was typed.) Undone, the box is as it was.
TEST(TablesTest, EnterBesideATableBeginsAParagraphThatShows) {
  App();
  const std::string row = "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl Cell\\cell Next\\cell\\row ";
  const std::string around = "\\pard Before\\par " + row + "\\pard After\\par ";
  const std::string between = row + "\\pard Mid\\par " + row;
  const struct {
    const char* name;
    std::string body;
    QString at;         // the paragraph the cursor is in
    bool atEnd;         // at its end, else at its start
    QString moved;      // the first paragraph holding it after `from` moves down a line
    QString from;
    std::size_t begun;  // the paragraph of the text begun
  } cases[] = {
      {"before a table", around, "Before", true, "Cell", {}, 1},
      {"after a table", around, "After", false, "After", {}, 3},
      {"between two tables, before the second", between, "Mid", true, "Cell", "Mid", 3},
      {"between two tables, after the first", between, "Mid", false, "Mid", {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichTextBox box;
    box.SetDefaultFormat(CharFormat{"Arial", 11});
    box.resize(1000, 600);
    box.show();
    ASSERT_FALSE(box.TakeFileBytes(PrefaceRtf(c.body), 1252));
    QApplication::processEvents();
    const RichText before = box.Rich();
    const qreal top = TopInBox(box, c.moved, c.from);
    QTextCursor at = box.document()->find(c.at, 0, QTextDocument::FindCaseSensitively);
    ASSERT_FALSE(at.isNull());
    at.setPosition(c.atEnd ? at.block().position() + at.block().length() - 1 : at.block().position());
    box.setTextCursor(at);
    Press(box, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::processEvents();
    EXPECT_GT(TopInBox(box, c.moved, c.from) - top, QFontMetricsF(box.document()->defaultFont()).height() / 2);
    const RichText after = box.Rich();
    ASSERT_EQ(after.paragraphs.size(), before.paragraphs.size() + 1);
    EXPECT_TRUE(after.paragraphs[c.begun].runs.empty());
    EXPECT_FALSE(after.paragraphs[c.begun].cell);
    if (c.atEnd) {
      Press(box, Qt::Key_X, Qt::NoModifier, "x");
      EXPECT_EQ(box.Rich().paragraphs[c.begun].PlainText(), "x");
      box.undo();
    } else {
      EXPECT_EQ(box.textCursor().block().text(), c.at);
      EXPECT_TRUE(box.textCursor().atBlockStart());
    }
    EXPECT_EQ(box.Rich(), after);
    box.undo();
    EXPECT_EQ(box.Rich(), before);
  }
}

// Tab in a table's cell goes to the next cell and selects its text, as in
// a word processor, across the QTextTables a long table is shown as, and
// Shift+Tab to the one before; neither goes past the table's first or last
// cell. Ctrl+Tab types a tab in the cell; outside a table Tab types one.
TEST(TablesTest, TabGoesToTheNextCell) {
  App();
  std::string rows;
  for (int r = 0; r < 130; ++r) {  // 260 cells: shown as two QTextTables
    const std::string n = std::to_string(r);
    rows += "\\trowd\\cellx2000\\cellx4000\\pard\\intbl r" + n + "a\\cell r" + n + "b\\cell\\row ";
  }
  RichTextBox box;
  box.resize(1000, 400);
  box.show();
  QApplication::processEvents();
  ASSERT_FALSE(box.TakeFileBytes(PrefaceRtf("\\pard Before\\par " + rows + "\\pard After\\par "), 1252));
  const auto selected = [&box] { return box.textCursor().selectedText(); };
  PlaceAfter(box, "r0a");
  Press(box, Qt::Key_Tab, Qt::NoModifier, "\t");
  EXPECT_EQ(selected(), "r0b");
  Press(box, Qt::Key_Tab, Qt::NoModifier, "\t");
  EXPECT_EQ(selected(), "r1a");
  Press(box, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(selected(), "r0b");
  PlaceAfter(box, "r127b");
  Press(box, Qt::Key_Tab, Qt::NoModifier, "\t");
  EXPECT_EQ(selected(), "r128a");
  Press(box, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(selected(), "r127b");
  PlaceAfter(box, "r129b");
  Press(box, Qt::Key_Tab, Qt::NoModifier, "\t");
  EXPECT_EQ(box.textCursor().block().text(), "r129b");
  PlaceAfter(box, "r0a");
  Press(box, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(box.textCursor().block().text(), "r0a");
  EXPECT_TRUE(box.hasFocus() || !QApplication::focusWidget());

  PlaceAfter(box, "r5a");
  Press(box, Qt::Key_Tab, Qt::ControlModifier, "\t");
  EXPECT_EQ(box.textCursor().block().text(), "r5a\t");
  PlaceAfter(box, "After");
  Press(box, Qt::Key_Tab, Qt::NoModifier, "\t");
  EXPECT_EQ(box.textCursor().block().text(), "After\t");
  EXPECT_EQ(box.Rich().PlainText().count(QLatin1Char('\t')), 2);
}

// Tab moves and types nothing, so nothing is counted for it: in a box as
// full as a text may be, Tab still goes to the next cell, where Ctrl+Tab,
// a tab typed, is refused as a letter would be.
TEST(TablesTest, TabInAFullBoxStillGoesToTheNextCell) {
  App();
  RichText text;
  RichParagraph words;
  words.runs.push_back({Repeat("abcd ", kMaxFileCharacters / 5 - 1).append(".").c_str(), CharFormat{}});
  text.paragraphs.push_back(words);
  int k = 0;
  for (const char* cell : {"x", "y", "z", "w"}) {  // two rows of two cells
    RichParagraph p;
    p.runs.push_back({cell, CharFormat{}});
    p.cell = TableCell{k / 2, k % 2, k % 2 * 2000, k % 2 * 2000 + 2000, 108, {}};
    text.paragraphs.push_back(p);
    ++k;
  }
  RichTextBox box;
  box.SetRich(text);
  ASSERT_EQ(box.Rich(), text);
  ASSERT_FALSE(RichTextBox::CheckText(text));
  PlaceAfter(box, "x");
  Press(box, Qt::Key_Tab, Qt::ControlModifier, "\t");
  EXPECT_EQ(box.Rich(), text);
  Press(box, Qt::Key_Tab, Qt::NoModifier, "\t");
  EXPECT_EQ(box.textCursor().selectedText(), "y");
  Press(box, Qt::Key_Tab, Qt::NoModifier, "\t");
  EXPECT_EQ(box.textCursor().selectedText(), "z");
  EXPECT_EQ(box.Rich(), text);
}

// A key that begins a paragraph in a table's cell adds one to the tables'
// paragraphs: in a box whose tables hold as many as they may, Enter in a
// cell is refused (the box keeps its text), Enter after the table taken.
TEST(TablesTest, EnterInACellCountsAParagraphOfTheTables) {
  App();
  RichTextBox box;
  box.resize(1000, 400);
  box.show();
  ASSERT_FALSE(box.TakeFileBytes(
      PrefaceRtf("\\pard Before\\par " +
                 Repeat("\\trowd\\cellx1000\\cellx2000\\cellx3000\\cellx4000\\pard\\intbl a\\cell b\\cell c\\cell d\\cell\\row ",
                        kMaxTableParagraphs / 4) +
                 "\\pard After\\par "),
      1252));
  // A letter typed first: the box keeps a count of the keys since.
  PlaceAfter(box, "After");
  Press(box, Qt::Key_S, Qt::NoModifier, "s");
  const RichText held = box.Rich();
  ASSERT_EQ(held.paragraphs.back().PlainText(), "Afters");
  ASSERT_EQ(CellParagraphs(held), kMaxTableParagraphs);
  QTextCursor cell = box.document()->find("b", 0, QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords);
  ASSERT_TRUE(cell.currentTable());
  cell.clearSelection();
  box.setTextCursor(cell);
  Press(box, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(box.Rich(), held);
  PlaceAfter(box, "Afters");
  Press(box, Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(box.Rich().paragraphs.size(), held.paragraphs.size() + 1);
}

// A table of `rows` rows of `columns` cells holding a word each, between
// two paragraphs.
RichText TableOf(int rows, int columns) {
  RichText text = PlainToRich(QStringLiteral("Before"));
  const Twips width = std::min<Twips>(2000, kMaxIndent / columns);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      RichParagraph p;
      p.runs.push_back({QStringLiteral("w%1").arg(r), CharFormat{}});
      p.cell = TableCell{r, c, c * width, c * width + width, 60, {}};
      text.paragraphs.push_back(p);
    }
  }
  text.paragraphs.push_back(PlainToRich(QStringLiteral("After")).paragraphs.front());
  return text;
}

// A long table is shown as QTextTables of at most 256 cells each, as many
// whole rows as that holds (Qt lays every cell of a table out again for
// each key typed into one), and the layout check's child paints a row
// whole to learn what it costs, never a cell at a time, and only the few
// rows that hold most, however long the table. Held by their counts.
TEST(TablesTest, ALongTableIsShownInPiecesAndPaintedARowAtATime) {
  App();
  const struct {
    int rows;
    int columns;
    std::vector<int> pieces;  // the rows of each QTextTable
  } cases[] = {
      {200, 3, {85, 85, 30}},
      {10, 64, {4, 4, 2}},
      {1, 2, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " rows of " << c.columns);
    RichTextBox box;
    box.resize(1000, 400);
    box.show();
    box.SetRich(TableOf(c.rows, c.columns));
    QApplication::processEvents();
    std::vector<int> pieces;
    for (QTextFrame* frame : box.document()->rootFrame()->childFrames()) {
      const auto* table = qobject_cast<QTextTable*>(frame);
      ASSERT_TRUE(table);
      EXPECT_EQ(table->columns(), c.columns);
      pieces.push_back(table->rows());
    }
    EXPECT_EQ(pieces, c.pieces);
    // Each row, the paragraphs before and after the table, and the empty
    // one Qt keeps between two of its pieces, each painted whole where it
    // is among the few painted (all of them where they are few), however
    // many rows there are.
    const std::size_t rows = static_cast<std::size_t>(c.rows) + 2 + (c.pieces.size() - 1);
    if (rows <= 4) {
      EXPECT_EQ(ParagraphPaints(box), rows);
    } else {
      EXPECT_LE(ParagraphPaints(box), std::min<std::size_t>(rows, 24));
    }
  }
}

// Tab stops stay for what is written with tabs: a paragraph's \tx stops
// are kept, and a tab in a cell goes to the default stops from the cell's
// text's edge, in the box as on paper.
TEST(TablesTest, TabsInACellGoToStopsFromItsEdge) {
  App();
  RichTextBox box;
  box.SetDefaultFormat(CharFormat{"Arial", 11});
  ASSERT_FALSE(box.TakeFileBytes(
      PrefaceRtf("\\trowd\\trgaph108\\cellx1800\\cellx7000\\pard\\intbl Link\\cell Loss\\tab Delay\\cell\\row "
                 "\\pard\\tx2880 Name\\tab Value\\par "),
      1252));
  const auto shown = testing_support::BoxCellWords(box);
  ASSERT_EQ(shown.at({0, 1}).size(), 2u);
  // From the cell's text's edge (1800 + 108), the first default stop (1200 twips) on.
  EXPECT_NEAR(shown.at({0, 1})[1].left, (1800 + 108 + kTabStop) / 1440.0, 1.0 / 72);
  EXPECT_EQ(box.Rich().paragraphs.back().tabStops, std::vector<Twips>{2880});
  Document doc;
  testing_support::PrintInto(doc, box.Rich());
  const std::vector<ExpectedCell> cells = testing_support::ExpectedCells(box.Rich());
  const auto previewed = testing_support::GivenToCells(testing_support::PreviewWordsPlaced(doc, 1), cells, "Name");
  EXPECT_TRUE(CellsBeginAsInTheBox(shown, previewed));
  ASSERT_EQ(previewed.at({0, 1}).size(), 2u);
  EXPECT_NEAR(previewed.at({0, 1})[1].left, shown.at({0, 1})[1].left, 1.0 / 72);
}

// Where a table's row stands on paper: a row that does not fit below the
// text but fits on a page begins the next page whole (never split where it
// could have moved); a table's first row that fits below the text but not
// with the next row begins the next page with it, never alone at the foot
// of a page; a row that fits stays.
TEST(TablesTest, ARowThatDoesNotFitBelowTheTextBeginsTheNextPage) {
  App();
  const std::string three = "First line of the cell\\line second line\\line third line";
  const std::string row = "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl ";
  const RichText tall = ReadRtf(PrefaceRtf(row + three + "\\cell Name\\cell\\row \\pard After\\par "));
  const RichText pair =
      ReadRtf(PrefaceRtf(row + "Heading\\cell Value\\cell\\row " + row + "Second\\cell Row\\cell\\row \\pard After\\par "));
  // The height of the text's first row alone.
  const auto rowHeight = [](const RichText& text) {
    Document doc;
    testing_support::PrintInto(doc, RichText{{text.paragraphs.begin(), text.paragraphs.begin() + 2}});
    return testing_support::PrintedTextHeight(doc.page(1)) + 2 * kCellTextPadding;
  };
  const struct {
    const char* name;
    const RichText& text;
    double room;  // below the text, in the first row's heights
    int page;     // where its first cell's words print
  } cases[] = {
      {"a row of three lines, room for two", tall, 0.7, 2},
      {"a row of three lines, room for it", tall, 1.1, 1},
      {"a first row with room for itself alone", pair, 1.5, 2},
      {"a first row with room for the next too", pair, 2.2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    doc.StartDoc();
    const Twips bottom = doc.pageHeight() - doc.settings().marginBottom;
    doc.SetCurrentY(bottom - static_cast<Twips>(c.room * rowHeight(c.text)));
    doc.PrintRichText(c.text);
    doc.EndDoc();
    std::map<int, int> pages;  // of the first cell's words
    for (int page = 1; page <= doc.pageCount(); ++page) {
      for (const Item& item : doc.page(page).items) {
        const auto* t = std::get_if<TextItem>(&item);
        if (t && (t->text.contains("line") || t->text == "Heading")) ++pages[page];
      }
    }
    ASSERT_EQ(pages.size(), 1u) << "the row is split over pages";
    EXPECT_EQ(pages.begin()->first, c.page);
  }
}

// A table taller than a page goes on over pages, a row at a time, a row
// taller than a page a part of each cell on each; every word printed once.
TEST(TablesTest, ATableGoesOnOverPages) {
  App();
  const std::string words = Repeat("word ", 2500);
  const RichText text = ReadRtf(PrefaceRtf(
      Repeat("\\trowd\\trgaph108\\clbrdrl\\brdrs\\brdrw10\\cellx3000\\cellx9000\\pard\\intbl Name\\cell Value\\cell\\row ", 60) +
      "\\trowd\\trgaph108\\cellx3000\\cellx9000\\pard\\intbl Tall\\cell " + words + "\\cell\\row "));
  Document doc;
  testing_support::PrintInto(doc, text);
  ASSERT_GT(doc.pageCount(), 3);
  int printed = 0;
  int names = 0;
  for (int page = 1; page <= doc.pageCount(); ++page) {
    for (const Item& item : doc.page(page).items) {
      const auto* t = std::get_if<TextItem>(&item);
      if (!t) continue;
      printed += static_cast<int>(t->text.count(QStringLiteral("word")));
      names += t->text == "Name";
      EXPECT_GE(t->box.top(), doc.settings().marginTop);
      EXPECT_LE(t->box.bottom(), doc.pageHeight() - doc.settings().marginBottom);
    }
  }
  EXPECT_EQ(printed, 2500);
  EXPECT_EQ(names, 60);
}

}  // namespace
