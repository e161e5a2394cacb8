// A pasted table's columns follow their texts, laid out in the width the
// table prints or shows in: on Letter, A5 and A6 every number and heading
// word prints whole (in English and in Japanese), the column of sentences
// wrapping instead; the box breaks a cell's lines at the words the page
// breaks them at the same width; the columns stay so through Save Text to
// File and Get Text from File; the estimate measures the rows as they
// print.
#include <QMimeData>
#include <QPageSize>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/pdf/pdf.h"
#include "document/rich_text_box.h"
#include "document/rich_text_document.h"
#include "document/rtf.h"
#include "document/table_layout.h"
#include "document/text_extent.h"
#include "document_fixture.h"
#include "support/mime_into_box.h"
#include "support/needed_fonts.h"
#include "support/pdf_info.h"
#include "support/table_cells.h"
#include "support/temp_dir.h"

namespace {

using namespace doc;
using document_fixture::App;
using testing_support::ExpectedCell;

// A table of links as a web page gives it: headings, a row of numbers, a
// row whose last cell is a sentence of 25 words (or its Japanese), and a
// paragraph after it.
struct LinksTable {
  const char* name;
  QString html;
  CharFormat format;      // the box's
  QStringList whole;      // words that must print whole
  QString after;          // the paragraph after the table
};

LinksTable English() {
  const QString sentence = QStringLiteral(
      "Leased line between the head office and the data centre, backed up by a second carrier over the weekends "
      "and on public holidays while the first is serviced");
  return {"English",
          "<table border=1><tr><th>Link</th><th>Loss %</th><th>Delay ms</th></tr>"
          "<tr><td>Boston</td><td>64</td><td>12.5</td></tr>"
          "<tr><td>Region</td><td>0.1%</td><td>" + sentence + "</td></tr></table><p>After the table.</p>",
          CharFormat{"Arial", 11},
          {"Link", "Loss", "%", "Delay", "ms", "Boston", "64", "12.5", "Region", "0.1%"},
          "After"};
}

LinksTable Japanese() {
  const QString sentence = QString::fromUtf8(
      "本社とデータセンターを結ぶ専用線で、週末と祝日には二番目の回線が予備として使われ、最初の回線は保守されます。"
      "平日の午後には使用率が最も高くなり、夜間には低下します。");
  return {"Japanese",
          QString::fromUtf8("<table border=1><tr><th>地域</th><th>損失 %</th><th>遅延 ms</th></tr>"
                            "<tr><td>東京</td><td>64</td><td>12.5</td></tr>"
                            "<tr><td>大阪</td><td>0.1％</td><td>") +
              sentence + QString::fromUtf8("</td></tr></table><p>表の後。</p>"),
          CharFormat{"MS Gothic", 11},
          {QString::fromUtf8("地域"), QString::fromUtf8("損失"), QString::fromUtf8("遅延"), "ms",
           QString::fromUtf8("東京"), QString::fromUtf8("大阪"), "64", "12.5", QString::fromUtf8("0.1％")},
          QString::fromUtf8("表の後。")};
}

// A box (wide enough for 9 inches of lines) holding the pasted table.
std::unique_ptr<RichTextBox> Pasted(const LinksTable& table) {
  auto box = std::make_unique<RichTextBox>();
  box->SetDefaultFormat(table.format);
  box->resize(1000, 600);
  auto data = std::make_unique<QMimeData>();
  data->setHtml(table.html);
  testing_support::Paste(*box, std::move(data));
  return box;
}

// The words of every page of the PDF.
QStringList PdfWords(const QString& pdf, int pages) {
  QStringList words;
  for (int page = 1; page <= pages; ++page) {
    for (const auto& [rect, text] : testing_support::PdfPageWords(pdf, page).words) words << text;
  }
  return words;
}

// Every one of the words is a word of the PDF (whole: pdftotext parts a
// word broken over two lines), and every word of the PDF lies on its page.
::testing::AssertionResult PrintedWhole(const QString& pdf, int pages, const QStringList& whole) {
  const QStringList words = PdfWords(pdf, pages);
  for (const QString& w : whole) {
    if (!words.contains(w)) {
      return ::testing::AssertionFailure() << "\"" << w.toStdString() << "\" is not printed whole: "
                                           << words.join(' ').toStdString();
    }
  }
  for (int page = 1; page <= pages; ++page) {
    const testing_support::PdfWords placed = testing_support::PdfPageWords(pdf, page);
    for (const auto& [rect, text] : placed.words) {
      if (rect.left() < 0 || rect.right() > placed.page.width()) {
        return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" leaves page " << page;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult HasTheFonts() {
  return testing_support::HasFonts({testing_support::NeededFont::Liberation, testing_support::NeededFont::NotoCjk});
}

// The table pasted into a box and printed as a preface on Letter, A5 and
// A6 upright: every number and heading word whole in the PDF's text, on
// the page, in English and in Japanese.
TEST(PastedTablesTest, NumbersAndHeadingsPrintWholeOnEveryPaper) {
  App();
  ASSERT_TRUE(HasTheFonts());
  for (const LinksTable& table : {English(), Japanese()}) {
    SCOPED_TRACE(table.name);
    const RichText text = Pasted(table)->Rich();
    ASSERT_GT(std::count_if(text.paragraphs.begin(), text.paragraphs.end(),
                            [](const RichParagraph& p) { return p.cell && p.cell->autoWidth; }),
              8);
    for (const QPageSize::PageSizeId paper : {QPageSize::Letter, QPageSize::A5, QPageSize::A6}) {
      SCOPED_TRACE(QPageSize::name(paper).toStdString());
      Document doc;
      LayOutAsPreface(doc, text, QPageSize(paper));
      const testing_support::TempDir dir;
      const QString pdf = QString::fromStdString((dir.path() / "table.pdf").string());
      ASSERT_EQ(WritePdf(doc, pdf.toStdString(), {"Lumivar", "Table"}), platform::WriteResult::Written);
      EXPECT_TRUE(PrintedWhole(pdf, doc.pageCount(), table.whole));
    }
  }
}

// The box lays the table out in its lines' width as the page does in a
// text as wide: each cell's lines break at the same words, every number
// and heading word whole (no "Regio|n", "0.|1%", "地|域"), and the table
// within the box's lines.
TEST(PastedTablesTest, TheBoxBreaksACellsLinesWhereThePageDoes) {
  App();
  ASSERT_TRUE(HasTheFonts());
  for (const LinksTable& table : {English(), Japanese()}) {
    SCOPED_TRACE(table.name);
    const std::unique_ptr<RichTextBox> box = Pasted(table);
    const RichText text = box->Rich();
    const Twips width = box->TableWidth();
    const auto shown = testing_support::BoxCellLines(*box);
    ASSERT_EQ(shown.size(), 9u);
    for (const auto& [cell, lines] : shown) {
      // A word the cell holds (its lines run together) that no line holds whole.
      for (const QString& word : table.whole) {
        const bool whole = std::any_of(lines.begin(), lines.end(), [&word](const QString& l) { return l.contains(word); });
        EXPECT_TRUE(whole || !lines.join(QString()).contains(word))
            << "\"" << word.toStdString() << "\" broken in cell " << cell.first << "," << cell.second << ": "
            << lines.join('|').toStdString();
      }
    }
    Document doc;
    const double inches = (width + 1440) / static_cast<double>(kTwipsPerInch);
    LayOutAsPreface(doc, text, QPageSize(QSizeF(inches, 11), QPageSize::Inch, QString(), QPageSize::ExactMatch));
    ASSERT_EQ(doc.textWidth(), width);
    ASSERT_EQ(doc.pageCount(), 1);
    const std::vector<ExpectedCell> cells = testing_support::PlacedCells(text, width);
    const auto printed = testing_support::LinesOf(
        testing_support::GivenToCells(testing_support::PreviewWordsPlaced(doc, 1), cells, table.after));
    EXPECT_EQ(printed, shown);
    EXPECT_GT(shown.at({2, 2}).size(), 1);  // the sentence wraps
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);  // within the box's lines
  }
}

// A pasted table's columns stay columns that follow their texts through
// Save Text to File and Get Text from File (RTF's \trautofit1 and
// \clftsWidth1): the same table comes back.
TEST(PastedTablesTest, TheirColumnsStaySoThroughSaveAndGet) {
  App();
  const std::unique_ptr<RichTextBox> box = Pasted(English());
  const RichText held = box->Rich();
  const std::string rtf = WriteRtf(held, 1252);
  EXPECT_NE(rtf.find("\\trautofit1"), std::string::npos);
  EXPECT_NE(rtf.find("\\clftsWidth1"), std::string::npos);
  EXPECT_EQ(ReadRtf(rtf), held);
  EXPECT_TRUE(document_fixture::SavedAndReadBackAsHeld(*box));
}

// The estimate measures the table's rows as the page lays them out, on A6
// and on Letter.
TEST(PastedTablesTest, TheEstimateMeasuresTheRowsAsTheyPrint) {
  App();
  ASSERT_TRUE(HasTheFonts());
  for (const LinksTable& table : {English(), Japanese()}) {
    SCOPED_TRACE(table.name);
    const RichText text = Pasted(table)->Rich();
    for (const QPageSize::PageSizeId paper : {QPageSize::Letter, QPageSize::A6}) {
      SCOPED_TRACE(QPageSize::name(paper).toStdString());
      Document doc;
      LayOutAsPreface(doc, text, QPageSize(paper));
      ASSERT_EQ(doc.pageCount(), 1);
      const double printed = testing_support::PrintedTextHeight(doc.page(1));
      const double estimate = EstimateTextHeight(text, doc.textWidth());
      EXPECT_GE(estimate, 0.9 * printed);
      EXPECT_LE(estimate, 1.2 * printed);
    }
  }
}

// A width the HTML gives a column is kept, and widened to the longest
// word of a cell of that column alone (not of a cell across it): such a
// column's cells have their edges' width, a cell across columns given
// none follows its text.
TEST(PastedTablesTest, AWidthTheHtmlGivesAColumnIsKeptAtLeastItsLongestWord) {
  App();
  auto box = std::make_unique<RichTextBox>();
  box->SetDefaultFormat(CharFormat{"Arial", 11});
  auto data = std::make_unique<QMimeData>();
  data->setHtml(
      "<table border=1><tr><td width=144>Given</td><td width=10>Unbreakable</td><td>Free text</td><td>x</td></tr>"
      "<tr><td colspan=2>A heading across both given columns, far wider than they are</td><td colspan=2>y</td></tr>"
      "</table>");
  testing_support::Paste(*box, std::move(data));
  const RichText text = box->Rich();
  ASSERT_EQ(text.paragraphs.size(), 6u);
  std::vector<TableCell> cells;
  for (const RichParagraph& p : text.paragraphs) {
    ASSERT_TRUE(p.cell) << p.PlainText().toStdString();
    cells.push_back(*p.cell);
  }
  const auto width = [](const TableCell& c) { return c.right - c.left; };
  EXPECT_EQ(width(cells[0]), 144 * kTwipsPerInch / kCssDpi);
  EXPECT_EQ(width(cells[1]), LeastCellWidth(MeasureCellText(std::span(&text.paragraphs[1], 1)), cells[1].gap));
  EXPECT_FALSE(cells[0].autoWidth);
  EXPECT_FALSE(cells[1].autoWidth);
  EXPECT_TRUE(cells[2].autoWidth);
  EXPECT_EQ(cells[4].left, cells[0].left);
  EXPECT_EQ(cells[4].right, cells[1].right);
  EXPECT_FALSE(cells[4].autoWidth);
  EXPECT_TRUE(cells[5].autoWidth);
  EXPECT_EQ(cells[5].right, cells[3].right);
}

// A table whose HTML gives two columns together more than a text may
// have (in pixels or in percent) and a further column nothing: still a
// table of three columns side by side, each as wide as its longest word at
// least, together no wider than the width a text is measured in.
TEST(PastedTablesTest, ColumnsGivenTooMuchLeaveTheOthersTheirRoom) {
  App();
  for (const char* given : {"3000", "400%"}) {
    SCOPED_TRACE(given);
    auto box = std::make_unique<RichTextBox>();
    box->SetDefaultFormat(CharFormat{"Arial", 11});
    auto data = std::make_unique<QMimeData>();
    data->setHtml(QString("<table border=1><tr><td width=%1>Given one</td><td width=%1>Given two</td><td>Third</td></tr>"
                          "<tr><td>a</td><td>b</td><td>Unspoken</td></tr></table>")
                      .arg(given));
    testing_support::Paste(*box, std::move(data));
    const RichText text = box->Rich();
    EXPECT_EQ(text.paragraphs.size(), 6u);
    for (std::size_t k = 0; k < text.paragraphs.size(); ++k) {
      const RichParagraph& p = text.paragraphs[k];
      if (!p.cell) {
        ADD_FAILURE() << "\"" << p.PlainText().toStdString() << "\" is no table's";
        continue;
      }
      EXPECT_EQ(p.cell->column, static_cast<int>(k % 3));
      EXPECT_EQ(p.cell->left, k % 3 == 0 ? 0 : text.paragraphs[k - 1].cell->right);
      EXPECT_GE(p.cell->right - p.cell->left, LeastCellWidth(MeasureCellText(std::span(&p, 1)), p.cell->gap))
          << p.PlainText().toStdString();
      EXPECT_LE(p.cell->right, kMeasureWidth);
    }
  }
}

// A spreadsheet range whose numbers together are wider than the box's
// lines keeps every number whole on a line of its own cell, and the box
// scrolls sideways to it (paper draws such a table smaller,
// tables_on_paper_test.cpp); narrower, the same range fits the lines.
TEST(PastedTablesTest, ARangeWiderThanTheBoxKeepsItsNumbersWholeAndScrolls) {
  App();
  ASSERT_TRUE(HasTheFonts());
  QString html = "<table>";
  for (int r = 0; r < 3; ++r) html += "<tr>" + QString("<td>12.5</td>").repeated(20) + "</tr>";
  html += "</table>";
  for (const int columns : {20, 8}) {
    SCOPED_TRACE(columns);
    RichTextBox box;
    box.SetDefaultFormat(CharFormat{"Arial", 11});
    box.resize(800, 400);
    auto data = std::make_unique<QMimeData>();
    data->setHtml(columns == 20 ? html : QString(html).replace(QString("<td>12.5</td>").repeated(20),
                                                                  QString("<td>12.5</td>").repeated(8)));
    testing_support::Paste(box, std::move(data));
    const auto lines = testing_support::BoxCellLines(box);
    ASSERT_EQ(lines.size(), std::size_t(3 * columns));
    for (const auto& [cell, cellLines] : lines) {
      EXPECT_EQ(cellLines, QStringList{"12.5"}) << cell.first << "," << cell.second << ": " << cellLines.join('|').toStdString();
    }
    EXPECT_EQ(box.horizontalScrollBar()->maximum() > 0, columns == 20);
  }
}

// Two tables pasted one after the other, nothing between them, stay two
// tables, each with its own columns: in the box, through Save Text to File
// and Get Text from File (RTF), and on paper, where each is laid out as it
// is alone (the long cell of the second once narrowed the first's columns
// on their joined grid, and on A6 stood 11 lines high).
TEST(PastedTablesTest, TwoTablesPastedOneAfterTheOtherKeepTheirOwnColumns) {
  App();
  const QString first = "<table border=1><tr><th>Link</th><th>Loss %</th></tr><tr><td>Boston</td><td>64</td></tr></table>";
  const QString second =
      "<table border=1><tr><td>Leased line between the head office and the data centre, backed up by a second "
      "carrier over the weekends</td><td>x</td><td>12.5</td></tr></table>";
  RichTextBox box;
  box.SetDefaultFormat(CharFormat{"Arial", 11});
  box.resize(1000, 600);
  for (const QString& html : {first, second}) {
    auto data = std::make_unique<QMimeData>();
    data->setHtml(html);
    testing_support::Paste(box, std::move(data));
  }
  const RichText held = box.Rich();
  ASSERT_EQ(held.paragraphs.size(), 7u);
  ASSERT_TRUE(std::all_of(held.paragraphs.begin(), held.paragraphs.end(), [](const RichParagraph& p) { return p.cell; }));
  // Each table alone, as pasted into a box of its own.
  const auto alone = [](const QString& html) {
    RichTextBox own;
    own.SetDefaultFormat(CharFormat{"Arial", 11});
    own.resize(1000, 600);
    auto data = std::make_unique<QMimeData>();
    data->setHtml(html);
    testing_support::Paste(own, std::move(data));
    return own.Rich();
  };
  const std::vector<RichText> tables = {alone(first), alone(second)};

  RichTextBox again;
  again.SetDefaultFormat(CharFormat{"Arial", 11});
  const testing_support::TempDir dir;
  const QString saved = QString::fromStdString((dir.path() / "two.rtf").string());
  std::error_code error;
  ASSERT_EQ(box.SaveFile(saved, 1252, error), platform::WriteResult::Written);
  ASSERT_TRUE(again.LoadFile(saved, 1252, error)) << error.message();
  for (const auto& [where, text] : {std::pair{"pasted", held}, std::pair{"saved and read back", again.Rich()}}) {
    SCOPED_TRACE(where);
    EXPECT_EQ(text, held);
    ASSERT_EQ(TableEnd(text.paragraphs, 0), 4u);
    EXPECT_EQ(TableEnd(text.paragraphs, 4), 7u);
    for (const QPageSize::PageSizeId paper : {QPageSize::A6, QPageSize::Letter}) {
      SCOPED_TRACE(QPageSize::name(paper).toStdString());
      Document doc;
      LayOutAsPreface(doc, text, QPageSize(paper));
      const std::vector<ExpectedCell> both = testing_support::PlacedCells(text, doc.textWidth());
      std::vector<ExpectedCell> each = testing_support::PlacedCells(tables[0], doc.textWidth());
      for (ExpectedCell cell : testing_support::PlacedCells(tables[1], doc.textWidth())) {
        cell.row += 3;  // numbered after the first table's, one further on
        each.push_back(cell);
      }
      ASSERT_EQ(both.size(), each.size());
      for (std::size_t k = 0; k < both.size(); ++k) {
        EXPECT_EQ(both[k].text, each[k].text);
        EXPECT_NEAR(both[k].left, each[k].left, 1e-9) << k;
        EXPECT_NEAR(both[k].right, each[k].right, 1e-9) << k;
      }
    }
  }
  // The box shows the first table read back where it shows it read back alone.
  again.resize(1000, 600);
  RichTextBox firstAlone;
  firstAlone.SetDefaultFormat(CharFormat{"Arial", 11});
  firstAlone.resize(1000, 600);
  ASSERT_FALSE(firstAlone.TakeFileBytes(WriteRtf(tables[0], 1252), 1252));
  const auto shown = testing_support::BoxCellWords(again);
  const auto shownAlone = testing_support::BoxCellWords(firstAlone);
  ASSERT_EQ(shownAlone.size(), 4u);
  for (const auto& [cell, words] : shownAlone) {
    SCOPED_TRACE(std::to_string(cell.first) + "," + std::to_string(cell.second));
    ASSERT_EQ(shown.at(cell).size(), words.size());
    for (std::size_t k = 0; k < words.size(); ++k) {
      EXPECT_EQ(shown.at(cell)[k].text, words[k].text);
      EXPECT_NEAR(shown.at(cell)[k].left, words[k].left, 1.0 / 96);
      EXPECT_NEAR(shown.at(cell)[k].top - shown.at({0, 0})[0].top, words[k].top - shownAlone.at({0, 0})[0].top, 1.0 / 96);
    }
  }
}

}  // namespace
