// The page model: pages, positions, styles, text flow, tables, tags, page
// moves, overlays and pictures.
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "document_fixture.h"
#include "document/document.h"
#include "document/document_view.h"
#include "document/render.h"
#include "document/rich_text_box.h"
#include "support/qt_printers.h"
#include "support/needed_fonts.h"

namespace {

using namespace doc;
using document_fixture::App;

// All text of a page, fragment by fragment.
std::vector<QString> Texts(const Page& page) {
  std::vector<QString> out;
  for (const Item& item : page.items) {
    if (const auto* t = std::get_if<TextItem>(&item)) out.push_back(t->text);
  }
  return out;
}

// A page drawn at a tenth of a twip per pixel (144 dpi).
QImage RenderPageAtATenth(const Document& doc, int number = 1) {
  QImage page(doc.pageWidth() / 10, doc.pageHeight() / 10, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.scale(0.1, 0.1);
  RenderPage(doc, number, painter);
  painter.end();
  return page;
}

QString Joined(const Page& page) {
  QString all;
  for (const QString& t : Texts(page)) all += t;
  return all;
}

TEST(DocumentTest, StartsOnALetterPageWithTheReportMargins) {
  App();
  Document doc;
  doc.StartDoc();
  EXPECT_EQ(doc.pageCount(), 1);
  EXPECT_EQ(doc.pageWidth(), 12240);
  EXPECT_EQ(doc.pageHeight(), 15840);
  EXPECT_EQ(doc.settings().marginLeft, 720);
  EXPECT_EQ(doc.settings().marginRight, 720);
  EXPECT_EQ(doc.settings().marginBottom, 1800);
  EXPECT_EQ(doc.textWidth(), 12240 - 1440);
  doc.NewPage();
  doc.NewPage();
  EXPECT_EQ(doc.pageCount(), 3);
  doc.KillDoc();
  EXPECT_EQ(doc.pageCount(), 0);
  EXPECT_FALSE(doc.FindTag(""));
}

TEST(DocumentTest, StylesKeepAndRestoreEverySetting) {
  App();
  Document doc;
  doc.settings().fontSize = 24;
  doc.settings().bold = true;
  doc.settings().align = Align::Center;
  doc.settings().marginBottom = -1000;
  doc.DefineStyle("Title");
  doc.settings() = Settings{};
  doc.DefineStyle("Normal");
  ASSERT_TRUE(doc.ApplyStyle("Title"));
  EXPECT_EQ(doc.settings().fontSize, 24);
  EXPECT_TRUE(doc.settings().bold);
  EXPECT_EQ(doc.settings().align, Align::Center);
  EXPECT_EQ(doc.settings().marginBottom, -1000);
  ASSERT_TRUE(doc.ApplyStyle("Normal"));
  EXPECT_FALSE(doc.settings().bold);
  EXPECT_FALSE(doc.ApplyStyle("Missing"));
  EXPECT_FALSE(doc.settings().bold);
}

TEST(DocumentTest, ParagraphsMoveThePositionDownAndWrapBetweenTheMargins) {
  App();
  Document doc;
  doc.StartDoc();
  doc.SetPosition(0, 2000);
  doc.PrintParagraph("One line");
  const Twips afterOne = doc.currentY();
  EXPECT_GT(afterOne, 2000 + 150);  // a 10 point line is about 230 twips
  EXPECT_LT(afterOne, 2000 + 400);

  doc.PrintParagraph(QString("word ").repeated(300));
  const Page& page = doc.page(1);
  int lines = 0;
  for (const Item& item : page.items) {
    const auto* t = std::get_if<TextItem>(&item);
    ASSERT_TRUE(t);
    EXPECT_GE(t->box.left(), 720);
    EXPECT_LE(t->box.right(), 12240 - 720 + 20) << t->text.toStdString();
    ++lines;
  }
  EXPECT_GT(lines, 5);

  doc.settings().align = Align::Right;
  doc.PrintParagraph("right");
  const auto& last = std::get<TextItem>(doc.page(1).items.back());
  EXPECT_NEAR(last.box.right(), 12240 - 720, 40);
}

TEST(DocumentTest, MeasuredWidthGrowsWithTheFontSize) {
  App();
  Document doc;
  doc.settings().fontSize = 24;
  const Twips at24 = doc.MeasureText("Printed report title");
  doc.settings().fontSize = 12;
  const Twips at12 = doc.MeasureText("Printed report title");
  EXPECT_GT(at24, 0);
  EXPECT_NEAR(at24, 2 * at12, at12 / 10);
}

TEST(DocumentTest, RichTextFlowsOverPagesBelowTheTopMargin) {
  App();
  Document doc;
  doc.StartDoc();
  doc.SetPosition(720, 1440);
  RichText text;
  for (int i = 0; i < 200; ++i) {
    RichParagraph p;
    p.runs.push_back({QString("Paragraph %1").arg(i), CharFormat{"Arial", 12, i % 2 == 0, false, false, QColor(0, 0, 150)}});
    text.paragraphs.push_back(p);
  }
  doc.PrintRichText(text);
  ASSERT_GT(doc.pageCount(), 1);
  for (int n = 1; n <= doc.pageCount(); ++n) {
    for (const Item& item : doc.page(n).items) {
      const auto& t = std::get<TextItem>(item);
      EXPECT_GE(t.box.top(), 1440);
      EXPECT_LE(t.box.bottom(), 15840 - 1800);
    }
  }
  EXPECT_EQ(Texts(doc.page(2)).front().left(10), "Paragraph ");
  EXPECT_TRUE(Texts(doc.page(doc.pageCount())).back() == "Paragraph 199");
}

// Sizes from the ordinary to the largest a text may have.
constexpr double kSizes[] = {10, 72, 400, 800, 1200, 1638};

// A paragraph of one run.
RichText OneRun(const QString& text, const CharFormat& format) {
  RichParagraph paragraph;
  paragraph.runs.push_back({text, format});
  return RichText{{paragraph}};
}

// A line of any size is as high as its font: its height and ascent are the
// font's, measured at a size whose metrics hold and scaled up (the
// toolkit's own metrics break from about 900 points in twips on). Latin and
// Japanese text, and an empty paragraph.
TEST(DocumentTest, LinesAreAsHighAsTheirFontAtEverySize) {
  App();
  constexpr int kSafePixels = 1000;
  const struct {
    const char* name;
    QString text;
    QString font;
  } texts[] = {{"latin", "Hg", "Arial"}, {"japanese", QString::fromUtf8("用語"), "MS Gothic"}, {"empty", "", "Arial"}};
  for (const auto& t : texts) {
    for (const double size : kSizes) {
      SCOPED_TRACE(testing::Message() << t.name << " at " << size << " points");
      QFont safe(t.font);
      safe.setPixelSize(kSafePixels);
      safe.setHintingPreference(QFont::PreferNoHinting);
      qreal ascent = QFontMetricsF(safe).ascent();
      qreal descent = QFontMetricsF(safe).descent();
      if (!t.text.isEmpty()) {
        QTextLayout layout(t.text, safe);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        ascent = line.ascent();
        descent = line.descent();
      }
      const double up = size * kTwipsPerPoint / kSafePixels;

      // A page wide enough for the line and tall enough for any.
      Document doc;
      doc.SetPageSize(100'000, 1'000'000);
      doc.StartDoc();
      const Twips top = doc.currentY();
      doc.PrintRichText(OneRun(t.text, CharFormat{t.font, size}));
      EXPECT_NEAR(doc.currentY() - top, (ascent + descent) * up, 6);
      if (t.text.isEmpty()) continue;
      const std::vector<Item>& items = doc.page(1).items;
      ASSERT_EQ(items.size(), 1u);
      const auto& line = std::get<TextItem>(items.front());
      EXPECT_EQ(line.box.top(), top);
      EXPECT_EQ(line.box.height(), doc.currentY() - top);
      EXPECT_NEAR(line.baseline - top, ascent * up, 3);
      EXPECT_EQ(line.scale, 1);
    }
  }
}

// A line of any size prints whole on its page, its box in the text area and
// its glyphs inside it, reaching down to the baseline and, for the "g",
// below (not cut off by the page's edge or drawn above their line). A line
// taller than the text area (from some 560 points on) is printed as tall as
// the text area. The preview and the printer draw the same way.
TEST(DocumentTest, LinesOfEverySizePrintWholeOnTheirPage) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  App();
  for (const double size : kSizes) {
    SCOPED_TRACE(testing::Message() << size << " points");
    Document doc;
    doc.StartDoc();
    doc.PrintRichText(OneRun("Hg", CharFormat{"Arial", size}));
    const Settings& s = doc.settings();
    const QRect area(s.marginLeft, s.marginTop, doc.pageWidth() - s.marginLeft - s.marginRight,
                     doc.pageHeight() - s.marginTop - s.marginBottom);
    for (int n = 1; n <= doc.pageCount(); ++n) {
      EXPECT_TRUE(document_fixture::PrintedWhole(doc.page(n), area, RenderPageAtATenth(doc, n), 0.1));
    }
    // Up to 400 points the two letters share a line; larger, each has a page.
    EXPECT_EQ(doc.pageCount(), size > 400 ? 2 : 1);
  }
}

// Ordinary text in a paragraph with a word at the largest size (laid out
// with it in fonts a fifth the size) breaks and stands as it does alone,
// its widths within a thousandth.
TEST(DocumentTest, OrdinaryTextBesideALargeWordKeepsItsLines) {
  App();
  const QString words = QString("The links were measured every minute and every statistic is charted. ").repeated(12);
  const CharFormat ordinary{"Arial", 10};
  RichText mixed = OneRun("W ", CharFormat{"Arial", 1638});
  mixed.paragraphs.front().runs.push_back({words, ordinary});
  const auto lines = [](const RichText& text) {
    Document doc;
    doc.SetPageSize(kLetterWidth, 1'000'000);
    doc.StartDoc();
    doc.PrintRichText(text);
    std::vector<TextItem> items;
    for (const Item& item : doc.page(1).items) items.push_back(std::get<TextItem>(item));
    return items;
  };
  const std::vector<TextItem> alone = lines(OneRun(words, ordinary));
  std::vector<TextItem> beside = lines(mixed);
  ASSERT_EQ(beside.size(), alone.size() + 1);  // the large word has a line of its own
  EXPECT_EQ(beside.front().text, "W ");
  beside.erase(beside.begin());
  const int shift = beside.front().box.top() - alone.front().box.top();
  for (std::size_t i = 0; i < alone.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(beside[i].text, alone[i].text);
    EXPECT_EQ(beside[i].box.top() - shift, alone[i].box.top());
    EXPECT_EQ(beside[i].box.height(), alone[i].box.height());
    EXPECT_NEAR(beside[i].box.left(), alone[i].box.left(), 1);
    EXPECT_NEAR(beside[i].box.width(), alone[i].box.width(), 2 + alone[i].box.width() / 1000);
  }
}

// The lines of a printed paragraph, each as the fragments it holds (from
// every page, in order).
struct PrintedLine {
  QString text;
  std::vector<Twips> fragmentX;
};
std::vector<PrintedLine> PrintedLines(const Document& doc) {
  std::vector<PrintedLine> lines;
  int y = -1;
  for (int n = 1; n <= doc.pageCount(); ++n) {
    y = -1;
    for (const Item& item : doc.page(n).items) {
      const auto& t = std::get<TextItem>(item);
      if (t.box.top() != y) lines.emplace_back();
      y = t.box.top();
      lines.back().text += t.text;
      lines.back().fragmentX.push_back(t.box.left());
    }
  }
  return lines;
}

// Long paragraphs are laid out a part at a time (so that one of any length
// costs in proportion to it); their lines break exactly where one layout of
// the whole paragraph breaks them, and their fragments stand where it puts
// them: words, one long word of many formats, Japanese text, a first-line
// indent.
TEST(DocumentTest, LongParagraphsBreakAsOneLayoutOfTheWholeParagraph) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk}));
  App();
  const CharFormat plain{"Arial", 10};
  const CharFormat bold{"Arial", 10, true};
  const CharFormat big{"Times New Roman", 15, false, true};
  auto words = [&](int count) {
    RichParagraph p;
    for (int i = 0; i < count; ++i) {
      p.runs.push_back({QString("word%1 ").arg(i), i % 3 == 0 ? bold : plain});
      if (i % 17 == 0) p.runs.push_back({QString("x").repeated(i % 40) + " ", big});
    }
    return p;
  };
  RichParagraph longWord;
  for (int i = 0; i < 3000; ++i) longWord.runs.push_back({i % 2 ? "b" : "a", i % 2 ? plain : bold});
  RichParagraph mixed = words(150);
  mixed.runs.push_back({QString("y").repeated(2500), plain});
  for (const TextRun& run : words(100).runs) mixed.runs.push_back(run);
  RichParagraph japanese;
  japanese.runs.push_back({document_fixture::kJapanese.repeated(60), CharFormat{"MS Gothic", 11}});
  RichParagraph indented = words(400);
  indented.firstLineIndent = 1440;
  const std::vector<std::pair<const char*, RichParagraph>> cases = {
      {"words", words(600)}, {"one long word", longWord}, {"words round a long word", mixed},
      {"japanese", japanese}, {"first-line indent", indented}};

  for (const auto& [name, paragraph] : cases) {
    Document doc;
    doc.StartDoc();
    doc.PrintRichText(RichText{{paragraph}});
    const std::vector<PrintedLine> printed = PrintedLines(doc);

    // The whole paragraph in one layout.
    QString text;
    QList<QTextLayout::FormatRange> ranges;
    std::vector<qsizetype> runStarts;
    for (const TextRun& run : paragraph.runs) {
      runStarts.push_back(text.size());
      ranges << QTextLayout::FormatRange{static_cast<int>(text.size()), static_cast<int>(run.text.size()), {}};
      ranges.back().format.setFont(TwipFont(run.format));
      text += run.text;
    }
    QTextLayout layout(text, TwipFont(paragraph.runs.front().format));
    layout.setFormats(ranges);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<PrintedLine> expected;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      const Twips indent = expected.empty() ? paragraph.firstLineIndent : 0;
      line.setLineWidth(doc.textWidth() - indent);
      const qsizetype start = line.textStart();
      const qsizetype end = start + line.textLength();
      PrintedLine& e = expected.emplace_back();
      e.text = text.mid(start, end - start);
      for (std::size_t r = 0; r < runStarts.size(); ++r) {
        const qsizetype runEnd = r + 1 < runStarts.size() ? runStarts[r + 1] : text.size();
        if (runEnd <= start || runStarts[r] >= end) continue;
        const auto x = line.cursorToX(static_cast<int>(std::max(start, runStarts[r])));
        e.fragmentX.push_back(720 + indent + static_cast<Twips>(std::lround(x)));
      }
    }
    layout.endLayout();

    ASSERT_EQ(printed.size(), expected.size()) << name;
    EXPECT_GT(expected.size(), 20u) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(printed[i].text, expected[i].text) << name << " line " << i;
      EXPECT_EQ(printed[i].fragmentX, expected[i].fragmentX) << name << " line " << i;
    }
  }
}

// Get Text from File with one paragraph of many formatting runs: the box
// takes the text in one edit (laid out once), not one change per run
// (each of which lays the growing paragraph out again).
TEST(RichTextBoxTest, AParagraphOfManyRunsIsLoadedAsOneChange) {
  App();
  QTemporaryDir folder;
  const QString path = folder.filePath("preface.rtf");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\\rtf1 ");
  for (int i = 0; i < 1000; ++i) file.write("\\b a\\b0 b");
  file.write("}");
  file.close();

  RichTextBox box;
  box.setPlainText("Before.");
  int changes = 0;
  QObject::connect(box.document(), &QTextDocument::contentsChange, [&changes] { ++changes; });
  std::error_code error;
  ASSERT_TRUE(box.LoadFile(path, 1252, error));
  EXPECT_LE(changes, 3);  // clearing and setting the text: a few changes, not one per run
  const RichText loaded = box.Rich();
  ASSERT_EQ(loaded.paragraphs.size(), 1u);
  ASSERT_EQ(loaded.paragraphs[0].runs.size(), 2000u);
  EXPECT_TRUE(loaded.paragraphs[0].runs[0].format.bold);
  EXPECT_FALSE(loaded.paragraphs[0].runs[1].format.bold);
  EXPECT_EQ(loaded.PlainText(), QString("ab").repeated(1000));
}

TEST(DocumentTest, TableCellsPrintTheirTextLiterally) {
  App();
  Document doc;
  doc.StartDoc();
  doc.SetPosition(720, 2000);
  Table table;
  table.columns = {{2000, Align::Left, false}, {2000, Align::Center, false}, {3000, Align::Right, false}};
  table.header = {"Interface", "Ports", "Source Logfile"};
  table.headerShade = QColor(255, 255, 0);
  table.body = {{"WAN | 1", "A & B", "trace;01|x.dat"}, {"only one cell"}};
  const Twips height = doc.MeasureTable(table);
  doc.AddTable(table);
  EXPECT_EQ(doc.currentY(), 2000 + height);
  const std::vector<QString> texts = Texts(doc.page(1));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "WAN | 1"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "trace;01|x.dat"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "only one cell"), texts.end());

  // Appended rows continue the table without a second header.
  Table more = table;
  more.append = true;
  more.body = {{"LAN", "A", "b.dat"}};
  doc.AddTable(more);
  const std::vector<QString> all = Texts(doc.page(1));
  EXPECT_EQ(std::count(all.begin(), all.end(), "Interface"), 1);
  EXPECT_NE(std::find(all.begin(), all.end(), "LAN"), all.end());
}

// A table's first row never stands alone at the foot of a page: where it
// fits below the text but not with the next row, both begin the next page
// (a header with the first row of the body; without a header, the first
// two rows); where the two fit, or could not fit on any page, nothing
// moves. Appended rows continue where they are.
TEST(DocumentTest, ATablesFirstRowIsKeptWithTheNext) {
  App();
  Table table;
  table.columns = {{2000, Align::Left, false}, {2000, Align::Left, false}};
  table.header = {"Interface", "Ports"};
  table.body = {{"WAN 1", "A"}, {"WAN 2", "B"}, {"WAN 3", "C"}};
  Table bare = table;
  bare.header.clear();
  Table appended = table;
  appended.append = true;
  Document measure;
  const Twips row = measure.MeasureTable(bare) / 3;
  const Twips bottom = 15840 - 1800;
  const struct {
    const char* name;
    const Table& table;
    Twips room;  // below the current y
    const char* first;
    int page;  // where the first row prints
  } cases[] = {
      {"a header with room for itself alone", table, row + row / 2, "Interface", 2},
      {"a header with room for the first row too", table, 2 * row + 10, "Interface", 1},
      {"no header, room for one row", bare, row + row / 2, "WAN 1", 2},
      {"no header, room for two", bare, 2 * row + 10, "WAN 1", 1},
      {"appended rows", appended, row + row / 2, "WAN 1", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    doc.StartDoc();
    doc.SetPosition(720, bottom - c.room);
    doc.AddTable(c.table);
    int found = 0;
    for (int page = 1; page <= doc.pageCount() && found == 0; ++page) {
      const std::vector<QString> texts = Texts(doc.page(page));
      if (std::find(texts.begin(), texts.end(), c.first) != texts.end()) found = page;
    }
    EXPECT_EQ(found, c.page);
  }
}

TEST(DocumentTest, OneLineColumnsCutWhatDoesNotFit) {
  App();
  Document doc;
  doc.StartDoc();
  doc.SetPosition(720, 2000);
  Table table;
  table.columns = {{3000, Align::Left, true}, {500, Align::Right, false}};
  table.header = {"Heading" + QString(" . . . . . . . . .").repeated(8), "12"};
  const Twips oneRow = doc.MeasureTable(table);
  doc.AddTable(table);
  const auto& cut = std::get<TextItem>(doc.page(1).items.front());
  EXPECT_TRUE(cut.text.startsWith("Heading . ."));
  EXPECT_LT(cut.text.size(), table.header[0].size());
  EXPECT_LE(cut.box.right(), 720 + 3000);
  EXPECT_LT(oneRow, 400);
}

// An item as a failure message shows it.
std::string Described(const Item& item) {
  const auto rect = [](const QRect& r) { return QString("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
  QString text;
  if (const auto* t = std::get_if<TextItem>(&item)) {
    text = QString("text \"%1\" %2 baseline %3 %4pt").arg(t->text.left(40), rect(t->box)).arg(t->baseline).arg(t->format.pointSize);
  } else if (const auto* b = std::get_if<BoxItem>(&item)) {
    text = QString("box %1%2%3").arg(rect(b->rect), b->fill ? " filled" : "", b->frame ? " framed" : "");
  } else {
    text = "picture " + rect(std::get<PictureItem>(item).rect);
  }
  return text.toStdString();
}

void ExpectSameItems(const std::vector<Item>& actual, const std::vector<Item>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    ASSERT_TRUE(actual[i] == expected[i]) << i << ": " << Described(actual[i]) << "\nexpected " << Described(expected[i]);
  }
}

// A table laid out once and placed prints what AddTable prints in its place,
// item for item, and leaves the current y where AddTable leaves it.
TEST(DocumentTest, ALaidOutTablePrintsAsAddTablePrintsIt) {
  App();
  struct Case {
    const char* name;
    TableBorder border;
    double fontSize;
    Table table;
  };
  Table header;
  header.columns = {{3564, Align::Left, false}, {3672, Align::Center, false}, {3564, Align::Right, false}};
  header.header = {"Left\nhead", "A centre header long enough to wrap in its column, and on again", "Right\nhead\nthree"};
  Table grid;
  grid.columns = {{2000, Align::Center, false}, {1200, Align::Left, true}, {3000, Align::Right, false}};
  grid.header = {"Interface", "Ports", "Source Logfile"};
  grid.headerShade = QColor(255, 255, 0);
  grid.body = {{"T1", "EQ & LN and more than fits one line", "trace01.dat"}, {"only one cell"}, {"", "", "a\nb\nc"}};
  Table rows = grid;
  rows.header.clear();
  rows.bodyShade = QColor(220, 220, 255);
  Table appended = grid;
  appended.append = true;
  const std::vector<Case> cases = {
      {"page header", TableBorder::None, 8, header},
      {"grid with a shaded header", TableBorder::Grid, 10, grid},
      {"framed rows without a header", TableBorder::BoxRows, 10, rows},
      {"framed table", TableBorder::Box, 12, grid},
      {"appended rows", TableBorder::Grid, 10, appended},
      {"no columns", TableBorder::Grid, 10, Table{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document added;
    Document placed;
    for (Document* doc : {&added, &placed}) {
      doc->settings().tableBorder = c.border;
      doc->settings().fontSize = c.fontSize;
      doc->StartDoc();
      doc->SetPosition(1000, 2000);
    }
    added.AddTable(c.table);
    const LaidOutTable laid = placed.LayOutTable(c.table);
    EXPECT_EQ(laid.height, placed.MeasureTable(c.table));
    placed.AddTable(laid);
    ExpectSameItems(placed.page(1).items, added.page(1).items);
    EXPECT_EQ(placed.currentY(), added.currentY());
    EXPECT_EQ(placed.pageCount(), 1);
  }
}

// A laid-out table placed so that it runs up off the page: placed on every
// page, it keeps what can show there, the same items as the whole table
// printed there, and leaves the rest out.
TEST(DocumentTest, ALaidOutTableLeavesOutWhatLiesOffThePage) {
  App();
  Table table;
  table.columns = {{3564, Align::Left, false}, {3672, Align::Center, false}, {3564, Align::Right, false}};
  QString lines;
  for (int i = 1; i <= 3000; ++i) lines += QString("Header line %1\n").arg(i);
  table.header = {lines, "Short centre", lines + "Last of the right"};
  Document added;
  Document placed;
  for (Document* doc : {&added, &placed}) {
    doc->settings().fontSize = 8;
    doc->StartDoc();
    doc->NewPage();
    doc->EndDoc();
  }
  const Twips height = added.MeasureTable(table);
  const Twips top = 1440 - height - 180;
  const LaidOutTable laid = placed.LayOutTable(table);
  ASSERT_EQ(laid.height, height);
  added.BeginOverlay(2);
  added.SetPosition(720, top);
  added.AddTable(table);
  added.EndOverlay();
  for (int page : {1, 2}) {
    placed.BeginOverlay(page);
    placed.SetPosition(720, top);
    placed.AddTable(laid);
    EXPECT_EQ(placed.currentY(), 1260);
    placed.EndOverlay();
  }
  // What reaches onto the page is all there, as printed whole; nothing more
  // than an inch above the page's top edge.
  const auto reaches = [](const Item& item, Twips y) {
    const QRect box = std::get<TextItem>(item).box;
    return box.top() + box.height() > y;
  };
  std::vector<Item> shown;
  std::vector<Item> near;
  for (const Item& item : added.page(2).items) {
    if (reaches(item, 0)) shown.push_back(item);
    if (reaches(item, -kTwipsPerInch)) near.push_back(item);
  }
  ASSERT_GT(shown.size(), 6u);
  ExpectSameItems(placed.page(1).items, placed.page(2).items);
  const std::vector<Item>& kept = placed.page(1).items;
  ASSERT_GE(kept.size(), shown.size());
  ASSERT_LE(kept.size(), near.size());
  for (const Item& item : shown) EXPECT_NE(std::find(kept.begin(), kept.end(), item), kept.end()) << Described(item);
  for (const Item& item : kept) EXPECT_NE(std::find(near.begin(), near.end(), item), near.end()) << Described(item);
  EXPECT_LT(kept.size(), added.page(2).items.size() / 100);
  const std::vector<QString> texts = Texts(placed.page(1));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Last of the right"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "Header line 1"), texts.end());
}

TEST(DocumentTest, TagsAreFoundByTheWholeBeginningOfTheirName) {
  App();
  Document doc;
  doc.StartDoc();
  doc.AddTag("%TAG_HEADER|1|10|Tenth");
  doc.NewPage();
  doc.SetPosition(720, 3000);
  doc.OpenTag("%TAG_HEADER|1|1|First");
  doc.PrintParagraph("First");
  doc.CloseTag();
  doc.AddTag("%TAG_HEADER|1|1|Later duplicate");

  const auto first = doc.FindTag("%TAG_HEADER|1|1|");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "%TAG_HEADER|1|1|First");
  EXPECT_EQ(first->page, 2);
  EXPECT_EQ(first->rect.top(), 3000);
  EXPECT_GT(first->rect.height(), 100);
  EXPECT_EQ(doc.FindTag("%TAG_HEADER|1|10|")->page, 1);
  EXPECT_FALSE(doc.FindTag("%TAG_HEADER|2|"));
  EXPECT_EQ(doc.TagsWithPrefix("%TAG_HEADER|1|").size(), 3u);

  EXPECT_EQ(doc.TagAt(2, first->rect.center()), "%TAG_HEADER|1|1|First");
  EXPECT_EQ(doc.TagAt(2, QPoint(100, 100)), "");
  EXPECT_EQ(doc.TagAt(1, first->rect.center()), "");
}

TEST(DocumentTest, ATagWhoseContentBreaksToANewPageGoesAlong) {
  App();
  Document doc;
  doc.StartDoc();
  doc.SetPosition(720, 15840 - 1800 - 100);  // room for no row
  doc.AddTag("%TAG_HEADER|1|1|Before");
  doc.OpenTag("TOC|5|100|200");
  Table line;
  line.columns = {{5000, Align::Left, true}, {500, Align::Right, false}};
  line.header = {"Heading", "5"};
  doc.AddTable(line);
  doc.CloseTag();
  ASSERT_EQ(doc.pageCount(), 2);
  const auto hit = doc.FindTag("TOC|");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->page, 2);
  EXPECT_EQ(hit->rect.top(), doc.settings().marginTop);
  EXPECT_EQ(doc.TagAt(2, hit->rect.center()), "TOC|5|100|200");
  EXPECT_EQ(doc.page(1).tags.size(), 1u);
  EXPECT_EQ(doc.FindTag("%TAG_HEADER|1|1|")->page, 1);
}

TEST(DocumentTest, TagNumbersHaveNoCeiling) {
  App();
  Document doc;
  doc.StartDoc();
  constexpr int kTags = 40000;
  for (int i = 1; i <= kTags; ++i) {
    if (i % 100 == 0) doc.NewPage();
    doc.AddTag(QString("%TAG_HEADER|2|%1|Chart").arg(i));
  }
  EXPECT_EQ(doc.TagsWithPrefix("%TAG_HEADER|").size(), static_cast<std::size_t>(kTags));
  for (int i : {1, 20000, 20001, 32768, 39999, kTags}) {
    const auto hit = doc.FindTag(QString("%TAG_HEADER|2|%1|").arg(i));
    ASSERT_TRUE(hit) << i;
    EXPECT_EQ(hit->page, i / 100 + 1) << i;
  }
}

TEST(DocumentTest, MovedPagesTakeTheirTagsAndOverlaysAlong) {
  App();
  Document doc;
  doc.StartDoc();
  for (int i = 1; i <= 5; ++i) {
    if (i > 1) doc.NewPage();
    doc.SetPosition(720, 2000);
    doc.OpenTag(QString("P%1|").arg(i));
    doc.PrintParagraph(QString("Page %1").arg(i));
    doc.CloseTag();
  }
  doc.EndDoc();
  doc.MovePagesToFront(4, 5);  // cover and contents built last
  EXPECT_EQ(Joined(doc.page(1)), "Page 4");
  EXPECT_EQ(Joined(doc.page(2)), "Page 5");
  EXPECT_EQ(Joined(doc.page(3)), "Page 1");
  EXPECT_EQ(doc.FindTag("P4|")->page, 1);
  EXPECT_EQ(doc.FindTag("P1|")->page, 3);
  EXPECT_EQ(doc.TagsWithPrefix("P").front().name, "P4|");

  for (int n = 1; n <= doc.pageCount(); ++n) {
    doc.BeginOverlay(n);
    doc.SetPosition(720, 15840 - 1440);
    doc.PrintParagraph(QString("Footer %1").arg(n));
    doc.EndOverlay();
  }
  EXPECT_EQ(Joined(doc.page(3)), "Page 1Footer 3");
  EXPECT_EQ(doc.pageCount(), 5);  // an overlay never begins a page

  doc.MovePagesToFront(0, 2);  // out of range: nothing moves
  doc.MovePagesToFront(3, 9);
  EXPECT_EQ(Joined(doc.page(1)), "Page 4Footer 1");
}

TEST(DocumentTest, APictureThatCannotBeLoadedIsALabelledEmptyBox) {
  App();
  Document doc;
  doc.StartDoc();
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  doc.DrawPicture(Picture::FromImage(red, "red.bmp"), QRect(720, 1440, 4000, 2000), PictureFit::Stretch);
  const PicturePtr missing = Picture::Load("/nonexistent/7wmf.tmp");
  EXPECT_FALSE(missing->ok());
  EXPECT_EQ(missing->label(), "7wmf.tmp");
  doc.DrawPicture(missing, QRect(720, 5000, 4000, 2000), PictureFit::Stretch);

  const QImage page = RenderPageAtATenth(doc);
  EXPECT_EQ(page.pixelColor(272, 244), QColor(Qt::red));
  // Inside the empty box: white, never the previous picture.
  EXPECT_EQ(page.pixelColor(100, 520), QColor(Qt::white));
  // Its frame is drawn.
  EXPECT_NE(page.pixelColor(72, 600), QColor(Qt::white));
}

TEST(DocumentTest, ContainKeepsThePictureProportions) {
  App();
  Document doc;
  doc.StartDoc();
  QImage wide(200, 100, QImage::Format_RGB32);
  wide.fill(Qt::blue);
  doc.DrawPicture(Picture::FromImage(wide, "logo.gif"), QRect(0, 0, 4000, 4000), PictureFit::Contain);
  const QImage page = RenderPageAtATenth(doc);
  EXPECT_EQ(page.pixelColor(200, 200), QColor(Qt::blue));
  EXPECT_EQ(page.pixelColor(200, 50), QColor(Qt::white));  // above the centred picture
}

// The whole page fits the view, whatever its size: the page is as many
// pixels as the view leaves it, never one more for a scale that comes out a
// hair above (a scroll bar of one pixel, at some heights and widths only).
TEST(DocumentViewTest, TheWholePageNeverScrolls) {
  App();
  Document doc;
  document_fixture::BuildSample(doc);
  DocumentView view;
  view.SetDocument(&doc);
  view.show();
  // Nothing drawn at each size: what fits is the scroll bars' business, and
  // painting a window of 1400 pixels 1600 times took 15 s.
  view.setUpdatesEnabled(false);
  view.ShowWholePage();
  int scrolled = 0;
  for (int height = 300; height <= 1200; ++height) {
    view.resize(1400, height);
    QApplication::processEvents();
    if (view.verticalScrollBar()->maximum() != 0 || view.horizontalScrollBar()->maximum() != 0) ++scrolled;
  }
  for (int width = 200; width <= 900; ++width) {
    view.resize(width, 1400);
    QApplication::processEvents();
    if (view.verticalScrollBar()->maximum() != 0 || view.horizontalScrollBar()->maximum() != 0) ++scrolled;
  }
  EXPECT_EQ(scrolled, 0);
}

TEST(DocumentViewTest, ShowsPagesAndHandsOnPressesInTwips) {
  App();
  Document doc;
  document_fixture::BuildSample(doc);
  DocumentView view;
  view.resize(612 + 24 + view.verticalScrollBar()->sizeHint().width(), 600);
  view.SetDocument(&doc);
  view.show();
  view.ShowPage(2);
  EXPECT_EQ(view.shownPage(), 2);
  view.ShowPage(99);
  EXPECT_EQ(view.shownPage(), doc.pageCount());
  view.ShowPage(2);

  // A right click on the first contents line finds its tag.
  const auto line = doc.FindTag("TOC|");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->page, 2);
  view.ScrollIntoView(line->rect);
  std::vector<QString> pressed;
  view.onMousePress = [&](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint twips) {
    if (button == Qt::RightButton) pressed.push_back(doc.TagAt(view.shownPage(), twips));
  };
  const double scale = view.viewport()->width() > 0 ? (view.viewport()->width() - 24) / 12240.0 : 0;
  const QPoint inLine(12 + static_cast<int>(line->rect.center().x() * scale),
                      12 + static_cast<int>(line->rect.center().y() * scale) - view.verticalScrollBar()->value());
  for (QPoint at : {inLine, QPoint(5, 5)}) {
    QMouseEvent press(QEvent::MouseButtonPress, at, view.viewport()->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &press);
  }
  QMouseEvent left(QEvent::MouseButtonPress, inLine, view.viewport()->mapToGlobal(inLine), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &left);
  ASSERT_EQ(pressed.size(), 2u);
  EXPECT_TRUE(pressed[0].startsWith("TOC|1|")) << pressed[0].toStdString();
  EXPECT_EQ(pressed[1], "");
  const QPoint back = view.ToTwips(inLine);
  EXPECT_NEAR(back.y(), line->rect.center().y(), 40);
}

// The wheel turned by `delta` eighths of a degree (one notch: 120; down is negative) over the view.
void Wheel(DocumentView& view, int delta) {
  const QPointF at(view.viewport()->width() / 2.0, view.viewport()->height() / 2.0);
  QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.viewport(), &wheel);
}

TEST(DocumentViewTest, TheWheelTurnsPagesOnlyPastAPagesEnd) {
  App();
  Document doc;
  document_fixture::BuildSample(doc);
  ASSERT_GE(doc.pageCount(), 3);
  DocumentView view;
  view.resize(612 + 24 + view.verticalScrollBar()->sizeHint().width(), 600);  // a page taller than the view
  view.SetDocument(&doc);
  view.show();
  std::vector<int> shown;
  view.onPageShown = [&](int page) { shown.push_back(page); };
  view.ShowPage(1);
  QScrollBar& bar = *view.verticalScrollBar();
  ASSERT_GT(bar.maximum(), 0);

  // Up at the top of the first page: nothing to turn to.
  Wheel(view, 120);
  EXPECT_EQ(view.shownPage(), 1);
  EXPECT_EQ(bar.value(), 0);

  // Down: the page scrolls to its end first; the notch after that turns it.
  int notches = 0;
  while (bar.value() < bar.maximum() && notches < 100) {
    Wheel(view, -120);
    ++notches;
    ASSERT_EQ(view.shownPage(), 1);
  }
  EXPECT_GT(notches, 1);
  Wheel(view, -120);
  EXPECT_EQ(view.shownPage(), 2);
  EXPECT_EQ(bar.value(), 0);  // from its top

  // Up at the top of page 2: page 1, from its end.
  Wheel(view, 120);
  EXPECT_EQ(view.shownPage(), 1);
  EXPECT_EQ(bar.value(), bar.maximum());

  // A touchpad's small steps past the end gather to one notch; scrolling
  // back into the page starts over.
  for (int step = 0; step < 3; ++step) Wheel(view, -30);
  EXPECT_EQ(view.shownPage(), 1);
  Wheel(view, 30);
  EXPECT_EQ(view.shownPage(), 1);
  EXPECT_LT(bar.value(), bar.maximum());
  bar.setValue(bar.maximum());
  for (int step = 0; step < 3; ++step) Wheel(view, -30);
  EXPECT_EQ(view.shownPage(), 1);
  Wheel(view, -30);
  EXPECT_EQ(view.shownPage(), 2);

  // At the end of the last page the wheel goes no further.
  view.ShowPage(doc.pageCount());
  bar.setValue(bar.maximum());
  for (int n = 0; n < 3; ++n) Wheel(view, -120);
  EXPECT_EQ(view.shownPage(), doc.pageCount());
  EXPECT_EQ(bar.value(), bar.maximum());

  EXPECT_EQ(shown, (std::vector<int>{1, 2, 1, 2, doc.pageCount()}));
}

}  // namespace
