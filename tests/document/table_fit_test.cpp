// Table columns fitted to their texts: words that fit leave a table as it
// is; a word wider than its column takes room from the others or widens
// the table; a text kept whole stays on one line; what no room holds is
// broken at a sensible point and nothing of it is lost. One-line cells
// show their text with the leader, or cut to end with "…".
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <optional>

#include "document/document.h"
#include "document/table_fit.h"
#include "document_fixture.h"
#include "support/needed_fonts.h"

namespace {

using namespace doc;
using document_fixture::App;

Twips TotalWidth(const Table& table) {
  return std::accumulate(table.columns.begin(), table.columns.end(), 0,
                         [](Twips sum, const TableColumn& column) { return sum + column.width; });
}

// The laid-out texts of each column, top to bottom (white space at their
// ends left out); a text lying across
// two columns, or outside the table, is named in `strays`.
struct ColumnTexts {
  std::vector<QStringList> columns;
  QStringList strays;
};
ColumnTexts TextsByColumn(const Table& table, const LaidOutTable& laid) {
  ColumnTexts out;
  out.columns.resize(table.columns.size());
  std::vector<std::multimap<int, QString>> byTop(table.columns.size());
  for (const Item& item : laid.items) {
    const auto* text = std::get_if<TextItem>(&item);
    if (!text) continue;
    Twips left = 0;
    bool placed = false;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      const Twips right = left + table.columns[i].width;
      if (text->box.left() >= left && text->box.left() + text->box.width() <= right) {
        byTop[i].emplace(text->box.top(), text->text);
        placed = true;
        break;
      }
      left = right;
    }
    if (!placed) out.strays << text->text;
  }
  for (std::size_t i = 0; i < byTop.size(); ++i) {
    for (const auto& [top, text] : byTop[i]) out.columns[i] << text.trimmed();
  }
  return out;
}

TEST(TableFitTest, ColumnsTakeTheRoomTheirWordsNeed) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  App();
  const auto column = [](Twips width, bool keepWhole = false) {
    TableColumn c{width, Align::Center, false};
    c.keepWhole = keepWhole;
    return c;
  };
  const QString leader = QString(" . . . . . . . . .").repeated(8);
  const struct Case {
    const char* name;
    std::vector<TableColumn> columns;
    std::vector<QString> header;
    std::vector<std::vector<QString>> body;
    double points;
    Twips widest;
    bool wholeTexts;
    bool unchanged;             // the table as it came
    bool sameWidth;             // as wide as it came
    std::vector<std::pair<std::size_t, Twips>> kept;  // columns that keep their width
    QStringList lines;          // texts each printed as one line
  } cases[] = {
      {"words that fit, on one line",
       {column(2340), column(2340), column(4680)},
       {"Interface", "Ports", "Source Logfile"},
       {{"Fast Ethernet", "Hub & Node", "wan-8port-t1-frame-relay.dat"}},
       10, 10800, false, true, true, {}, {"Fast Ethernet", "wan-8port-t1-frame-relay.dat"}},
      {"words that fit, wrapped", {column(1100), column(1100)}, {}, {{"Fast Ethernet", "EQ & LN"}},
       10, 4000, false, true, true, {}, {"Fast", "Ethernet"}},
      {"a cover on small paper",
       {column(765), column(765), column(1530)},
       {"Interface", "Ports", "Source Logfile"},
       {{"Fast Ethernet", "Hub & Node", "ethernet_all_tests.log"}, {"8-Port T1", "EQ & LN", "analog_psqm_echo.log"}},
       10, 4500, false, false, false, {}, {"Interface", "ethernet_all_tests.log", "analog_psqm_echo.log"}},
      {"a cover on small paper, texts whole",
       {column(765), column(765), column(1530)},
       {"Interface", "Ports", "Source Logfile"},
       {{"Fast Ethernet", "Hub & Node", "ethernet_all_tests.log"}},
       8, 4500, true, false, false, {}, {"Fast Ethernet", "Hub & Node", "ethernet_all_tests.log", "Source Logfile"}},
      {"a footer on small paper",
       {column(900), column(2700), column(900, true)},
       {"12/15/2026 10:02:21 PM", "", "Page 10 of 43"},
       {},
       8, 4500, false, false, true, {}, {"12/15/2026 10:02:21 PM", "Page 10 of 43"}},
      {"a long page number in the contents",
       {column(1000), TableColumn{7800, Align::Left, true, leader}, column(500)},
       {},
       {{"", "Glossary", "12345"}},
       10, 0, false, false, true, {{0, 1000}}, {"12345"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table table;
    table.columns = c.columns;
    table.header = c.header;
    table.body = c.body;
    CharFormat format;
    format.fontName = "Arial";
    format.pointSize = c.points;
    const FittedTable fitted = FitColumns(table, c.widest, format, std::nullopt, c.wholeTexts);
    EXPECT_TRUE(fitted.wordsWhole);
    EXPECT_EQ(fitted.table.header, table.header);
    EXPECT_EQ(fitted.table.body, table.body);
    const Twips before = TotalWidth(table);
    const Twips after = TotalWidth(fitted.table);
    if (c.sameWidth) {
      EXPECT_EQ(after, before);
    } else {
      EXPECT_GT(after, before);
      EXPECT_LE(after, c.widest);
    }
    for (std::size_t i = 0; c.unchanged && i < table.columns.size(); ++i) {
      EXPECT_EQ(fitted.table.columns[i].width, table.columns[i].width) << i;
    }
    for (const auto& [index, width] : c.kept) EXPECT_EQ(fitted.table.columns[index].width, width) << index;

    Document doc;
    doc.settings().fontSize = c.points;
    const ColumnTexts texts = TextsByColumn(fitted.table, doc.LayOutTable(fitted.table));
    EXPECT_TRUE(texts.strays.isEmpty()) << texts.strays.join(" / ").toStdString();
    QStringList all;
    for (const QStringList& lines : texts.columns) all << lines;
    for (const QString& line : c.lines) EXPECT_TRUE(all.contains(line)) << line.toStdString() << " in " << all.join(" / ").toStdString();
  }
}

// What no room can hold is broken, as a last resort, after "_", ".", "/",
// "\", "-" or ":" where one lies within the room, else where the room ends;
// every piece lies in its column and together they give the text back.
TEST(TableFitTest, AWordNoRoomHoldsIsBrokenAtASensiblePointAndKeptWhole) {
  App();
  const struct Case {
    const char* name;
    QString word;
    Twips width;
    QString ends;  // what every piece but the last ends with
  } cases[] = {
      {"a logfile name", "a_very_long_logfile_name_from_the_instrument_at_the_far_end.dat", 1400, "_."},
      {"a path", "C:\\Captures\\March\\SiteSeven\\LinkA\\ethernet_all_tests.log", 1400, "\\_.:"},
      {"no sensible point", QString(300, u'x'), 1400, {}},
      {"letters with their marks", QString::fromUtf8("e\xcc\x81").repeated(200), 1400, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table table;
    table.columns = {TableColumn{c.width, Align::Left, false}, TableColumn{c.width, Align::Left, false}};
    table.body = {{c.word, "short"}};
    CharFormat format;
    format.fontName = "Arial";
    format.pointSize = 10;
    const FittedTable fitted = FitColumns(table, 2 * c.width, format);
    EXPECT_FALSE(fitted.wordsWhole);
    EXPECT_EQ(TotalWidth(fitted.table), 2 * c.width);
    Document doc;
    const ColumnTexts texts = TextsByColumn(fitted.table, doc.LayOutTable(fitted.table));
    EXPECT_TRUE(texts.strays.isEmpty()) << texts.strays.join(" / ").toStdString();
    ASSERT_GT(texts.columns[0].size(), 1);
    EXPECT_EQ(texts.columns[0].join(QString()), c.word);
    EXPECT_EQ(texts.columns[1], QStringList{"short"});
    for (qsizetype i = 0; i + 1 < texts.columns[0].size(); ++i) {
      const QString& piece = texts.columns[0][i];
      EXPECT_TRUE(c.ends.isEmpty() || c.ends.contains(piece.back())) << piece.toStdString();
      // Never a mark torn from its letter.
      EXPECT_FALSE(texts.columns[0][i + 1].front().isMark()) << i;
    }
  }
}

// A name of any length from a logfile is fitted and laid out in what its
// length costs, and comes back whole: one with no break at all, and one
// with a sensible point every few letters.
TEST(TableFitTest, AHostileNameIsBrokenWithoutLosingALetter) {
  App();
  const QString words[] = {QString(200000, u'w'), QString("abcdef_").repeated(30000)};
  for (const QString& word : words) {
    Table table;
    table.columns = {TableColumn{2000, Align::Center, false}, TableColumn{2000, Align::Center, false}};
    table.header = {"Interface", "Source Logfile"};
    table.body = {{"Fast Ethernet", word}};
    CharFormat format;
    format.fontName = "Arial";
    const FittedTable fitted = FitColumns(table, 6000, format);
    EXPECT_FALSE(fitted.wordsWhole);
    EXPECT_EQ(TotalWidth(fitted.table), 6000);
    Document doc;
    const ColumnTexts texts = TextsByColumn(fitted.table, doc.LayOutTable(fitted.table));
    EXPECT_TRUE(texts.strays.isEmpty());
    // The interface's column keeps its texts whole beside the name no column holds.
    EXPECT_EQ(texts.columns[0], (QStringList{"Interface", "Fast Ethernet"}));
    EXPECT_EQ(texts.columns[1].mid(1).join(QString()), word);
  }
}

// A name far longer than any line measures as long as its letters, in any
// font and size: Qt's sum of advances wraps past about 33 million pixels,
// where the name would measure negative and be taken as fitting its column.
TEST(TableFitTest, ALongNameMeasuresAsLongAsItsLetters) {
  App();
  CharFormat format;
  format.fontName = "Arial";
  format.pointSize = 36;
  const doc::TwipMetrics metrics(format);
  const qreal letter = metrics.horizontalAdvance("w");
  ASSERT_GT(letter, 0);
  for (const qsizetype n : {qsizetype{1000}, qsizetype{100000}, qsizetype{300000}}) {
    SCOPED_TRACE(n);
    const QString word(n, u'w');
    const qreal expected = static_cast<qreal>(n) * letter;
    EXPECT_NEAR(metrics.horizontalAdvance(word), expected, expected * 1e-3);
    EXPECT_NEAR(WidestWord(word, format), expected, expected * 1e-3);
    Table table;
    table.columns = {TableColumn{2000, Align::Center, false}, TableColumn{2000, Align::Center, false}};
    table.body = {{"Fast Ethernet", word}};
    EXPECT_FALSE(FitColumns(table, 6000, format).wordsWhole);
  }
}

// A one-line cell shows its text whole and as much of the leader as fits,
// or, when the text does not fit, its text cut where a letter ends and
// ending with "…"; in either case inside its column.
TEST(TableFitTest, OneLineCellsShowTheirTextWithTheLeaderOrEndInAnEllipsis) {
  App();
  const QString leader = QString(" . . . . . . . . .").repeated(8);
  const QString ellipsis(QChar(0x2026));
  const struct Case {
    const char* name;
    QString text;
    Twips width;
    bool whole;
  } cases[] = {
      {"a heading that fits", "Vitals", 3000, true},
      {"a heading just wider than its column", "Peak Line Utilization", 1400, false},
      {"a long heading", "Loss of Signal (LOS) Seconds and Errored Seconds per Interval", 3000, false},
      {"no heading", "", 3000, true},
      {"letters with their marks", QString::fromUtf8("Cafe\xcc\x81 ").repeated(40), 3000, false},
      {"letters past U+FFFF", QString::fromUtf8("\xf0\x9d\x90\x80\xf0\x9d\x90\x81").repeated(60), 3000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    doc.StartDoc();
    doc.SetPosition(720, 2000);
    Table table;
    table.columns = {TableColumn{c.width, Align::Left, true, leader}, TableColumn{500, Align::Right, false}};
    table.body = {{c.text, "12"}};
    doc.AddTable(table);
    std::vector<TextItem> texts;
    for (const Item& item : doc.page(1).items) {
      if (const auto* text = std::get_if<TextItem>(&item)) texts.push_back(*text);
    }
    ASSERT_EQ(texts.size(), 2u);
    const TextItem& shown = texts[0];
    EXPECT_EQ(texts[1].text, "12");
    EXPECT_GE(shown.box.left(), 720);
    EXPECT_LE(shown.box.left() + shown.box.width(), 720 + c.width);
    if (c.whole) {
      EXPECT_TRUE(shown.text.startsWith(c.text)) << shown.text.toStdString();
      EXPECT_TRUE(QRegularExpression("^[ .]+$").match(shown.text.mid(c.text.size())).hasMatch())
          << shown.text.toStdString();
      continue;
    }
    ASSERT_TRUE(shown.text.endsWith(ellipsis)) << shown.text.toStdString();
    const QString stem = shown.text.chopped(1);
    EXPECT_FALSE(stem.isEmpty());
    EXPECT_FALSE(stem.back().isSpace());
    EXPECT_TRUE(c.text.startsWith(stem));
    EXPECT_FALSE(c.text[stem.size()].isMark());
    EXPECT_FALSE(c.text[stem.size()].isLowSurrogate());
  }

  // A column with room for a consonant but not for the vowel sign it takes:
  // the cut leaves out the two together.
  const QString syllable = QString::fromUtf8("\xe0\xa4\x95\xe0\xa4\xbf");  // ka, vowel sign i
  const QString text = syllable.repeated(20);
  const TwipMetrics metrics(CharFormat{"Arial", 10});
  const auto room = [&](const QString& shown) { return static_cast<Twips>(std::ceil(metrics.horizontalAdvance(shown))); };
  const QString torn = syllable.repeated(5) + syllable.front();
  ASSERT_LT(room(torn), room(syllable.repeated(6)));
  Document doc;
  doc.StartDoc();
  Table table;
  table.columns = {TableColumn{2 * kCellPadding + room(torn) + room(ellipsis) + 1, Align::Left, true, leader}};
  table.body = {{text}};
  doc.AddTable(table);
  const auto& shown = std::get<TextItem>(doc.page(1).items.front());
  EXPECT_EQ(shown.text, syllable.repeated(5) + ellipsis);
}

}  // namespace
