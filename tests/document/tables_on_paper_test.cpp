// Paper fits a table to the page: a row wider than the text it prints in
// (RTF edges reach 22 inches; a Word table of 6.25 inches on A6) has its
// columns narrowed in proportion, each cell's words wrapping inside its
// narrower column and, where a word is wider than its column, broken
// inside; a row of 64 columns on A6 keeps every letter on the page, drawn
// smaller. A table that fits prints as it always did, and the estimate of
// a text's length follows the rows as the page fits them.
#include <QMimeData>
#include <QPageSize>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "document/document.h"
#include "document/pdf/pdf.h"
#include "document/rich_text_box.h"
#include "document/rtf.h"
#include "document/table_layout.h"
#include "document/text_extent.h"
#include "document/twip_layout.h"
#include "document_fixture.h"
#include "support/mime_into_box.h"
#include "support/needed_fonts.h"
#include "support/printed_pdfs.h"
#include "support/pdf_info.h"
#include "support/table_cells.h"
#include "support/temp_dir.h"

namespace {

using namespace doc;
using document_fixture::App;
using testing_support::ExpectedCell;
using testing_support::PlacedWord;

constexpr double kHalfPoint = 0.5 / 72;

// The Word table the fault was seen with: columns to 2000, 6000, 7500 and
// 9000 twips (6.25 inches), "Description" the widest.
const std::vector<int> kWideEdges = {2000, 6000, 7500, 9000};
// Wider than Letter's 7.5 inches of text.
const std::vector<int> kWiderThanLetter = {3000, 9000, 12000, 15000};

// A row of 64 columns of 400 twips (25 600 in all, Arial 11), "W1 iiiiiiii"
// to "W64 iiiiiiii" (a wide letter and narrow ones), and a paragraph
// "After" it.
std::string SixtyFourColumnsRtf() {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs22 \\trowd\\trgaph108";
  for (int k = 1; k <= 64; ++k) rtf += "\\cellx" + std::to_string(400 * k);
  rtf += "\\pard\\intbl ";
  for (int k = 1; k <= 64; ++k) rtf += "W" + std::to_string(k) + " iiiiiiii\\cell ";
  return rtf + "\\row \\pard After\\par}";
}

// Rows of a cell of short paragraphs, each on one line where its first
// line's indent gives way to keep half the cell's room (a line 200 twips
// wide, as the indent asks, would hold a word).
std::string IndentedFirstLinesRtf() {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ";
  for (int row = 0; row < 8; ++row) {
    rtf += "\\trowd\\trgaph108\\cellx4200";
    for (int k = 0; k < 4; ++k) rtf += "\\pard\\intbl\\fi3900 Loss of frame" + std::string(k < 3 ? "\\par " : "\\cell");
    rtf += "\\row ";
  }
  return rtf + "\\pard After\\par}";
}

// A Japanese Word table (MS Gothic 11, edges 1800, 6000, 7800 and 9360 as
// Word gives a table of 6.5 inches): "回線品質" and two lines of links, a
// long description, the loss and the delay ("12.5" in a column of 78 pt).
std::string JapaneseWordTableRtf() {
  const auto escaped = [](const QString& text) {
    std::string out;
    for (const QChar c : text) {
      out += c.unicode() < 0x80 ? std::string(1, static_cast<char>(c.unicode()))
                                : "\\u" + std::to_string(static_cast<std::int16_t>(c.unicode())) + "?";
    }
    return out;
  };
  const std::string frame =
      "\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 \\clbrdrr\\brdrs\\brdrw10 ";
  std::string row = "\\trowd\\trgaph108\\trleft-108";
  for (const int edge : {1800, 6000, 7800, 9360}) row += frame + "\\cellx" + std::to_string(edge);
  const auto cells = [&](const QStringList& texts) {
    std::string out = row + "\n";
    for (const QString& t : texts) out += "\\pard\\intbl " + escaped(t) + "\\cell\n";
    return out + "\\pard\\intbl " + row + "\\row\n";
  };
  return "{\\rtf1\\ansi\\ansicpg932\\uc1\\deff0{\\fonttbl{\\f0\\fmodern\\fcharset128 MS Gothic;}}\n"
         "\\pard\\f0\\fs22 " +
         escaped(QString::fromUtf8("月曜日の回線。")) + "\\par\n" +
         cells({QString::fromUtf8("回線品質"), QString::fromUtf8("説明"), QString::fromUtf8("損失 %"),
                QString::fromUtf8("遅延 ms")}) +
         cells({QString::fromUtf8("東京"),
                QString::fromUtf8("本社とデータセンターを結ぶ専用線で、週末と祝日には二番目の回線が予備として使われます。"),
                "64", "12.5"}) +
         cells({QString::fromUtf8("大阪"), QString::fromUtf8("支社の回線。"), "0.5", "3"}) +
         "\\pard " + escaped(QString::fromUtf8("表の後。")) + "\\par\n}";
}

RichText Read(const std::string& rtf) {
  std::optional<RichText> text = ReadRichTextFile(rtf, 1252, {}, DefaultAnsiCodec());
  if (!text) ADD_FAILURE() << "not read";
  return text.value_or(RichText{});
}

// The words of every page, in inches from the text's left edge, each page
// below the one before it.
template <typename WordsOfPage>
std::vector<PlacedWord> AllPages(const Document& doc, WordsOfPage wordsOf) {
  std::vector<PlacedWord> all;
  for (int page = 1; page <= doc.pageCount(); ++page) {
    for (PlacedWord w : wordsOf(page)) {
      w.top += (page - 1) * doc.pageHeight() / static_cast<double>(kTwipsPerInch);
      all.push_back(w);
    }
  }
  return all;
}

// Every word inside the text's width (within half a point).
::testing::AssertionResult InsideTheText(const std::vector<PlacedWord>& words, Twips width) {
  const double right = width / static_cast<double>(kTwipsPerInch);
  for (const PlacedWord& w : words) {
    if (w.left < -kHalfPoint || w.right > right + kHalfPoint) {
      return ::testing::AssertionFailure() << "\"" << w.text.toStdString() << "\" stands at " << w.left * 72 << ".."
                                           << w.right * 72 << "pt, outside the text's 0.." << right * 72 << "pt";
    }
  }
  return ::testing::AssertionSuccess();
}

// The Word table the fault was seen with, and one wider than Letter,
// printed on A6 upright, A5 and Letter: every word of every cell present,
// in reading order, inside the page's text and inside its own narrowed
// column, the long description wrapped; on the page the preview draws and
// in the PDF (pdftotext). On A6 "WWWWWWW" is wider than its column, and is
// broken inside it, its letters all there.
TEST(TablesOnPaperTest, AWideTableFitsThePageItPrintsOn) {
  App();
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  const struct {
    const char* name;
    QPageSize::PageSizeId paper;
    std::vector<int> edges;
  } cases[] = {
      {"A6", QPageSize::A6, kWideEdges},
      {"A5", QPageSize::A5, kWideEdges},
      {"Letter", QPageSize::Letter, kWiderThanLetter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RichText text = Read(testing_support::WordTableRtf(c.edges));
    Document doc;
    LayOutAsPreface(doc, text, QPageSize(c.paper));
    const Twips width = doc.textWidth();
    ASSERT_LT(width, c.edges.back());
    const std::vector<ExpectedCell> cells = testing_support::PlacedCells(text, width);
    ASSERT_EQ(cells.size(), 16u);
    EXPECT_EQ(cells[7].text, "12.5");
    const std::vector<std::pair<int, int>> wrapped = {{1, 1}, {2, 1}};
    const auto check = [&](const std::vector<PlacedWord>& words, const char* where) {
      EXPECT_TRUE(InsideTheText(words, width)) << where;
      const auto given = testing_support::GivenToCells(words, cells, "After");
      EXPECT_TRUE(testing_support::CellsInTheirColumns(given, cells, wrapped, true)) << where;
    };
    check(AllPages(doc, [&doc](int page) { return testing_support::PreviewWordsPlaced(doc, page); }), "the preview");

    const testing_support::TempDir dir;
    const QString pdf = QString::fromStdString((dir.path() / "table.pdf").string());
    ASSERT_EQ(WritePdf(doc, pdf.toStdString(), {"Lumivar", "Table"}), platform::WriteResult::Written);
    const double textLeft = doc.settings().marginLeft / static_cast<double>(kTwipsPerInch);
    check(AllPages(doc, [&](int page) { return testing_support::PdfWordsPlaced(pdf, page, textLeft); }), "the PDF");
  }
}

// A Word row dragged into the margin (\trleft-1000: its first cell's text
// would begin 0.62 inch left of it, off A6's paper; \trleft-2880: its
// first cell wholly off Letter's) prints every word on the paper, moved
// right just enough that its text begins at the text's left edge, in
// Create PDF's PDF and in Print's (into a PDF file), on Letter and on A6;
// the box shows it where the paper prints it. Word's ordinary row
// (\trleft-108) prints where it did, its text at the margin.
TEST(TablesOnPaperTest, ARowLeftOfTheMarginPrintsOnThePaper) {
  App();
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  for (const int left : {-1000, -2880, -108}) {
    SCOPED_TRACE(left);
    const std::string rtf = document_fixture::PrefaceRtf(
        "Before the table.\\par \\trowd\\trgaph108\\trleft" + std::to_string(left) +
        "\\cellx2000\\cellx5000\\pard\\intbl Leftmost words here\\cell Second cell\\cell\\row \\pard After\\par ");
    RichTextBox box;
    box.SetDefaultFormat(CharFormat{"Arial", 11});
    box.resize(1000, 600);
    ASSERT_FALSE(box.TakeFileBytes(rtf, 1252));
    const RichText text = box.Rich();
    ASSERT_EQ(testing_support::ExpectedCells(text).size(), 2u);
    const auto shown = testing_support::BoxCellWords(box);
    ASSERT_EQ(shown.at({0, 0}).size(), 3u);
    EXPECT_NEAR(shown.at({0, 0}).front().left, 0, 1.0 / 72) << "the box";
    for (const QPageSize::PageSizeId paper : {QPageSize::Letter, QPageSize::A6}) {
      SCOPED_TRACE(QPageSize::name(paper).toStdString());
      Document doc;
      LayOutAsPreface(doc, text, QPageSize(paper));
      const std::vector<ExpectedCell> cells = testing_support::PlacedCells(text, doc.textWidth());
      const testing_support::TempDir dir;
      const double textLeft = doc.settings().marginLeft / static_cast<double>(kTwipsPerInch);
      for (const QString& pdf : testing_support::CreatedAndPrintedPdfs(doc, dir.path())) {
        SCOPED_TRACE(pdf.toStdString());
        const std::vector<PlacedWord> words = testing_support::PdfWordsPlaced(pdf, 1, textLeft);
        QStringList read;
        for (const PlacedWord& w : words) read << w.text;
        for (const char* word : {"Leftmost", "words", "here", "Second", "cell"}) EXPECT_TRUE(read.contains(word)) << word;
        EXPECT_TRUE(InsideTheText(words, doc.textWidth()));
        const auto given = testing_support::GivenToCells(words, cells, "After");
        EXPECT_NEAR(given.at({0, 0}).front().left, 0, 1.0 / 72);
        if (paper == QPageSize::Letter) {
          EXPECT_TRUE(testing_support::CellsBeginAsInTheBox(shown, given));
        }
      }
    }
  }
}

// A table that fits its page prints as it always did, to the twip: on
// Letter and A4 Word's table, on Letter a table exactly as wide as the
// text, on A6 one within its text, each page the same as on a page wide
// enough for any table.
TEST(TablesOnPaperTest, ATableThatFitsPrintsAsBefore) {
  App();
  const struct {
    const char* name;
    QPageSize::PageSizeId paper;
    std::string rtf;
  } cases[] = {
      {"Word's table on Letter", QPageSize::Letter, testing_support::WordTableRtf()},
      {"Word's table on A4", QPageSize::A4, testing_support::WordTableRtf()},
      {"as wide as Letter's text", QPageSize::Letter, testing_support::WordTableRtf({2000, 6000, 9000, 10800})},
      {"within A6's text", QPageSize::A6, testing_support::WordTableRtf({1000, 2500, 3500, 4500})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RichText text = Read(c.rtf);
    Document onPaper;
    LayOutAsPreface(onPaper, text, QPageSize(c.paper));
    const QSizeF size = QPageSize(c.paper).size(QPageSize::Inch);
    Document wide;
    LayOutAsPreface(wide, text, QPageSize(QSizeF(30, size.height()), QPageSize::Inch, QString(), QPageSize::ExactMatch));
    ASSERT_EQ(onPaper.pageCount(), wide.pageCount());
    for (int page = 1; page <= onPaper.pageCount(); ++page) {
      EXPECT_TRUE(onPaper.page(page).items == wide.page(page).items) << "page " << page;
    }
  }
}

// The height of the text's lines as LayOutAsPreface prints them on a page
// `width` inches wide, tall enough for all of them (`height` inches); and
// the page's text width.
std::pair<double, Twips> PrintedHeight(const RichText& text, double width, double height = 40) {
  Document doc;
  LayOutAsPreface(doc, text, QPageSize(QSizeF(width, height), QPageSize::Inch, QString(), QPageSize::ExactMatch));
  EXPECT_EQ(doc.pageCount(), 1);
  return {testing_support::PrintedTextHeight(doc.page(1)), doc.textWidth()};
}

// The estimate of a text's length measures a table's rows as the page fits
// them, and, where that narrows them, as the box shows them (as the text
// gives them): the taller. The wide table on A6, its columns half as wide
// and its cells on more lines, is estimated as tall as it prints there; on
// Letter, where it fits, as it prints there; 64 columns on A6, their
// letters drawn smaller and shorter on paper than in the box, as tall as
// the box shows them (as they print on a page wide enough for them), and
// no taller: their narrowed cells are measured at the size they print, not
// a letter to a line; a cell's paragraphs whose first lines' indents give
// way to keep half the cell's room, as they print (measured as the indents
// ask, twice as tall).
TEST(TablesOnPaperTest, TheEstimateFollowsTheFittedRows) {
  App();
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  const struct {
    const char* name;
    std::string rtf;
    QPageSize::PageSizeId paper;
    bool asGiven;  // taller as the text gives it than fitted
  } cases[] = {
      {"the wide table on A6", testing_support::WordTableRtf(kWideEdges), QPageSize::A6, false},
      {"the wide table on Letter", testing_support::WordTableRtf(kWideEdges), QPageSize::Letter, false},
      {"64 columns on A6", SixtyFourColumnsRtf(), QPageSize::A6, true},
      {"first lines indented past half their cells' room", IndentedFirstLinesRtf(), QPageSize::Letter, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RichText text = Read(c.rtf);
    const auto [printed, width] = PrintedHeight(text, QPageSize(c.paper).size(QPageSize::Inch).width());
    const double given = PrintedHeight(text, 30).first;
    EXPECT_EQ(given > printed, c.asGiven);
    const double tallest = std::max(printed, given);
    const double estimate = EstimateTextHeight(text, width);
    EXPECT_GE(estimate, 0.9 * tallest);
    EXPECT_LE(estimate, 1.15 * tallest);
  }
}

// 64 columns on A6 are each narrower than a letter: every letter of every
// cell is printed, inside its column and the page's text, drawn smaller
// (no letter reaches into the next column), on the page the preview draws
// and in the PDF.
TEST(TablesOnPaperTest, SixtyFourColumnsOnA6KeepEveryLetterOnThePage) {
  App();
  const RichText text = Read(SixtyFourColumnsRtf());
  QString letters;
  for (int k = 1; k <= 64; ++k) letters += "W" + QString::number(k) + "iiiiiiii";
  ASSERT_EQ(std::count_if(text.paragraphs.begin(), text.paragraphs.end(), [](const RichParagraph& p) { return p.cell; }),
            64);
  Document doc;
  LayOutAsPreface(doc, text, QPageSize(QPageSize::A6));
  ASSERT_EQ(doc.pageCount(), 1);
  const Twips width = doc.textWidth();
  const std::vector<ExpectedCell> cells = testing_support::PlacedCells(text, width);
  ASSERT_EQ(cells.size(), 64u);

  // The page model: each cell's letters inside its column, every one there.
  const std::vector<PlacedWord> previewed = testing_support::PreviewWordsPlaced(doc, 1);
  EXPECT_TRUE(InsideTheText(previewed, width));
  QString shown;
  for (const ExpectedCell& cell : cells) {
    QString inCell;
    for (const PlacedWord& w : previewed) {
      if (w.text == "After") continue;
      const double middle = (w.left + w.right) / 2;
      if (middle < cell.left || middle > cell.right) continue;
      EXPECT_GE(w.left, cell.left - kHalfPoint) << w.text.toStdString() << " in cell " << cell.column;
      EXPECT_LE(w.right, cell.right + kHalfPoint) << w.text.toStdString() << " in cell " << cell.column;
      inCell += w.text;
    }
    EXPECT_EQ(inCell, QString(cell.text).remove(u' ')) << "cell " << cell.column;
    shown += inCell;
  }
  EXPECT_EQ(shown, letters);

  // The PDF: every letter on the page, inside the text.
  const testing_support::TempDir dir;
  const QString pdf = QString::fromStdString((dir.path() / "columns.pdf").string());
  ASSERT_EQ(WritePdf(doc, pdf.toStdString(), {"Lumivar", "Columns"}), platform::WriteResult::Written);
  const std::vector<PlacedWord> printed =
      testing_support::PdfWordsPlaced(pdf, 1, doc.settings().marginLeft / static_cast<double>(kTwipsPerInch));
  EXPECT_TRUE(InsideTheText(printed, width));
  QString read;
  for (const PlacedWord& w : printed) {
    if (w.text != "After") read += w.text;
  }
  std::sort(read.begin(), read.end());
  std::sort(letters.begin(), letters.end());
  EXPECT_EQ(read, letters);
}

// The Japanese Word table on A6: the columns give the room beyond their
// widest lines before a line breaks where it need not, so "回線品質" stays
// on one line (it broke as "回線品 / 質" while the column of "12.5" kept
// 55 pt), every number whole, the description wrapping; in the PDF.
TEST(TablesOnPaperTest, AJapaneseTableKeepsItsHeadingWholeOnA6) {
  App();
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk}));
  const RichText text = Read(JapaneseWordTableRtf());
  Document doc;
  LayOutAsPreface(doc, text, QPageSize(QPageSize::A6));
  ASSERT_LT(doc.textWidth(), 9360);
  const std::vector<ExpectedCell> cells = testing_support::PlacedCells(text, doc.textWidth());
  ASSERT_EQ(cells.size(), 12u);
  EXPECT_EQ(cells[0].text, QString::fromUtf8("回線品質"));
  const testing_support::TempDir dir;
  const QString pdf = QString::fromStdString((dir.path() / "table.pdf").string());
  ASSERT_EQ(WritePdf(doc, pdf.toStdString(), {"Lumivar", "Table"}), platform::WriteResult::Written);
  QStringList words;
  for (int page = 1; page <= doc.pageCount(); ++page) {
    for (const auto& [rect, word] : testing_support::PdfPageWords(pdf, page).words) words << word;
  }
  for (const char* whole : {"回線品質", "64", "12.5", "0.5", "ms"}) {
    EXPECT_TRUE(words.contains(QString::fromUtf8(whole))) << whole << " not whole in: " << words.join(' ').toStdString();
  }
  // The column of "12.5" no wider than its widest line needs, give or take a gap.
  EXPECT_LT((cells[3].right - cells[3].left) * 72, 45);
  const double textRight = doc.textWidth() / static_cast<double>(kTwipsPerInch);
  EXPECT_LE(cells.back().right, textRight + 1e-9);
}

// A spreadsheet range as a spreadsheet puts it on the clipboard: an HTML
// table of `rows` rows, each of a label ("R1" ...) where asked and
// `columns` values.
struct Range {
  const char* name;
  int rows;
  int columns;
  bool labels;
  std::function<QString(int row, int column)> value;
};

QString RangeHtml(const Range& range) {
  QString html = QStringLiteral("<table>");
  for (int r = 1; r <= range.rows; ++r) {
    html += QStringLiteral("<tr>");
    if (range.labels) html += QStringLiteral("<td>R%1</td>").arg(r);
    for (int c = 0; c < range.columns; ++c) html += "<td>" + range.value(r, c) + "</td>";
    html += QStringLiteral("</tr>");
  }
  return html + QStringLiteral("</table>");
}

RichText PastedRange(const Range& range) {
  RichTextBox box;
  box.SetDefaultFormat(CharFormat{"Arial", 11});
  box.resize(1000, 600);
  auto data = std::make_unique<QMimeData>();
  data->setHtml(RangeHtml(range));
  testing_support::Paste(box, std::move(data));
  return box.Rich();
}

// A spreadsheet range pasted into a box (and saved and read back as RTF)
// prints on Letter with every value whole where it can: 400 rows of 20
// values "12.5" (every one of which once broke over two lines) each one
// word of the PDF, inside its column, the table's text drawn smaller but
// not below 6 points; a range of 20 values of eight figures and a label
// of each row, too wide for its words even at 6 points, keeps every label
// ("R1" ... "R400", its shortest words, once broken too) whole, and breaks
// a value only where it is the longest word of its column (a column whose
// values are all whole keeps the width of its longest). The estimate of
// its length is no shorter than it prints.
TEST(TablesOnPaperTest, ASpreadsheetRangeShrinksBeforeItsNumbersBreak) {
  App();
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  const Range twelve{"400 x 20 of 12.5", 400, 20, false, [](int, int) { return QStringLiteral("12.5"); }};
  const Range wide{"400 x 20 of eight figures and labels", 400, 20, true, [](int r, int c) {
                     return QStringLiteral("%1.%2").arg(10000 + (r * 37 + c * 101) % 90000).arg((r + c) % 90 + 10);
                   }};
  const struct {
    const char* name;
    Range range;
    bool throughRtf;
    bool valuesWhole;
  } cases[] = {
      {"pasted", twelve, false, true},
      {"saved and read back", twelve, true, true},
      {"with labels", wide, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.range.name) + " " + c.name);
    RichText text = PastedRange(c.range);
    ASSERT_EQ(text.paragraphs.size(), std::size_t(c.range.rows * (c.range.columns + (c.range.labels ? 1 : 0))));
    if (c.throughRtf) text = ReadRtf(WriteRtf(text, 1252));
    Document doc;
    LayOutAsPreface(doc, text, QPageSize(QPageSize::Letter));
    const Twips width = doc.textWidth();
    // The table's text drawn smaller, to 6 points at the least.
    for (int page = 1; page <= doc.pageCount(); ++page) {
      for (const Item& item : doc.page(page).items) {
        if (const auto* t = std::get_if<TextItem>(&item)) {
          ASSERT_GE(t->format.pointSize * t->scale, 6 - 1e-9);
        }
      }
    }
    const std::vector<ExpectedCell> cells = testing_support::PlacedCells(text, width);
    const testing_support::TempDir dir;
    const QString pdf = QString::fromStdString((dir.path() / "range.pdf").string());
    ASSERT_EQ(WritePdf(doc, pdf.toStdString(), {"Lumivar", "Range"}), platform::WriteResult::Written);
    const double textLeft = doc.settings().marginLeft / static_cast<double>(kTwipsPerInch);
    const std::vector<PlacedWord> words =
        AllPages(doc, [&](int page) { return testing_support::PdfWordsPlaced(pdf, page, textLeft); });
    EXPECT_TRUE(InsideTheText(words, width));
    // Each word of the PDF inside a column of the first row (every row has them).
    const int perRow = c.range.columns + (c.range.labels ? 1 : 0);
    std::multiset<QString> read;
    for (const PlacedWord& w : words) {
      read.insert(w.text);
      const bool inAColumn = std::any_of(cells.begin(), cells.begin() + perRow, [&w](const ExpectedCell& cell) {
        return w.left >= cell.left - kHalfPoint && w.right <= cell.right + kHalfPoint;
      });
      EXPECT_TRUE(inAColumn) << w.text.toStdString() << " at " << w.left * 72 << ".." << w.right * 72 << "pt";
    }
    std::map<int, int> broken;  // of each column, its values not printed whole
    for (const ExpectedCell& cell : cells) {
      const auto found = read.find(cell.text);
      if (found != read.end()) {
        read.erase(found);
      } else {
        ++broken[cell.column];
      }
    }
    if (c.valuesWhole) {
      EXPECT_TRUE(broken.empty()) << broken.size() << " columns hold broken values";
    } else {
      EXPECT_EQ(broken.count(0), 0u) << broken[0] << " labels broken";
    }
    // No column breaks a word shorter than the longest of a column kept whole.
    std::map<int, double> longest;  // each column's longest word
    for (const RichParagraph& p : text.paragraphs) {
      double& word = longest[p.cell->column];
      word = std::max(word, MeasureCellText(std::span(&p, 1)).word);
    }
    for (const auto& [column, count] : broken) {
      for (const auto& [other, word] : longest) {
        if (!broken.count(other)) {
          EXPECT_GE(longest[column], word) << column << " broken, " << other << " whole";
        }
      }
    }
    // Printed on a page long enough for it, no longer than the estimate.
    const double printed = PrintedHeight(text, QPageSize(QPageSize::Letter).size(QPageSize::Inch).width(), 120).first;
    EXPECT_GE(EstimateTextHeight(text, width), printed);
  }
}

}  // namespace
