// The report's own furniture on every paper: the footer's date and time
// whole on one line, "Page k of N" on one line (the footer's font made
// smaller where that is the only way), the cover's words whole and the
// cover on one page where some size holds it, contents lines whole or cut
// with "…", told apart, the last never alone on its page; on A6 and A5
// through the PDF road, on small, narrow and wide pages in the page model;
// and on Letter and A4, where everything fits, the furniture in the columns
// and sizes it always had.
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "document/program_printer.h"
#include "document/table_fit.h"
#include "document/twip_layout.h"
#include "platform/registry.h"
#include "preport/preport_main.h"
#include "preport/report_document.h"
#include "preport_fixture.h"
#include "support/needed_fonts.h"
#include "support/pdf_info.h"

namespace {

using namespace preport_fixture;
using doc::Document;
using doc::TextItem;
using doc::Twips;
using preport::ReportDocument;

Twips Whole(double value) { return static_cast<Twips>(std::floor(value)); }

std::vector<TextItem> TextsOf(const doc::Page& page) {
  std::vector<TextItem> texts;
  for (const auto& item : page.items) {
    if (const auto* text = std::get_if<TextItem>(&item)) texts.push_back(*text);
  }
  return texts;
}

QStringList Strings(const std::vector<TextItem>& texts) {
  QStringList strings;
  for (const TextItem& text : texts) strings << text.text.trimmed();
  return strings;
}

// A contents line as shown: the heading whole with only the leader after
// it, or cut to end with "…" after a beginning of the heading, or cut in
// its middle: a beginning, "…" and an ending of it (the leader after).
::testing::AssertionResult ShownAsContentsLine(const QString& shown, const QString& heading) {
  static const QRegularExpression leader("^[ .]*$");
  if (shown.startsWith(heading) && leader.match(shown.mid(heading.size())).hasMatch()) {
    return ::testing::AssertionSuccess();
  }
  const QString stem = shown.chopped(shown.isEmpty() ? 0 : 1);
  if (shown.endsWith(QChar(0x2026)) && !stem.trimmed().isEmpty() && heading.startsWith(stem)) {
    return ::testing::AssertionSuccess();
  }
  const qsizetype cut = shown.indexOf(QChar(0x2026));
  const QString after = shown.mid(cut + 1);
  for (qsizetype k = after.size(); cut > 0 && k > 0; --k) {
    const QString ending = after.left(k);
    if (heading.startsWith(shown.left(cut)) && heading.endsWith(ending) && cut + k < heading.size() &&
        leader.match(after.mid(k)).hasMatch()) {
      return ::testing::AssertionSuccess();
    }
  }
  return ::testing::AssertionFailure() << "\"" << shown.toStdString() << "\" for \"" << heading.toStdString() << "\"";
}

// The fixture's report with seven interfaces in all, named as the sample
// logfiles name theirs, and a chart whose caption is longer than a
// contents line on small paper.
class SmallPaperTest : public ReportFixture {
 protected:
  SmallPaperTest() {
    FullReport();
    gReportInterfaces.push_back(Interface("Ethernet", "Hub", "Node", 2, "ethernet_all_tests.log"));
    gReportInterfaces.push_back(Interface("8-Port T1", "EQ", "LN", 2, "wan-8port-t1-frame-relay.dat"));
    gReportInterfaces.push_back(Interface("E1:1", "EQ", "LN", 2, "frame-relay-dlci-cir.dat"));
    gReportInterfaces.push_back(Interface("OC3:1", "EQ", "LN", 2, "atm-cell-loss-delay.dat"));
    gReportInterfaces.push_back(Interface("Sonex Analog", "Uni", "", 1, "analog_psqm_echo.log"));
    gPReportSections[1].Elements[0].Caption = "Loss of Signal (LOS) Seconds per Interval";
  }
  ~SmallPaperTest() override { doc::ResetProgramPrinter(); }

  // `count` more interfaces, "Port 1" of "port-1.dat" on.
  static void AddPorts(int count) {
    for (int i = 1; i <= count; ++i) {
      const std::string name = "Port " + std::to_string(i);
      const std::string file = "port-" + std::to_string(i) + ".dat";
      gReportInterfaces.push_back(Interface(name.c_str(), "EQ", "LN", 2, file.c_str()));
    }
  }

  // The report built whole on a page `width` by `height` twips.
  struct Built {
    Built(Twips width, Twips height) {
      document.SetPageSize(width, height);
      BuildAll(report);
    }
    Document document;
    ReportDocument report{document};
  };
  // ... on a paper, upright or across.
  static Built BuiltOn(QPageSize::PageSizeId paper, bool landscape = false) {
    const QSize size =
        doc::PageTwips(doc::PageOf(QPageSize(paper), landscape ? QPageLayout::Landscape : QPageLayout::Portrait));
    return Built(size.width(), size.height());
  }

  // Every word the cover prints, each to come back whole.
  static QStringList CoverWords() {
    QStringList texts = {gPReportLayout.Title, "Interface", "Ports", "Source Logfile", "Report Type: Custom"};
    for (const core::ReportInterface& item : gReportInterfaces) {
      texts << item.DisplayName << item.DirectionLabel1 << item.DirectionLabel2 << item.FileName;
    }
    return texts.join(u' ').split(u' ', Qt::SkipEmptyParts);
  }

  // The texts of the cover, each whole in one printed line.
  static QStringList CoverTexts() {
    QStringList texts = {gPReportLayout.Title, "Report Type: Custom"};
    for (const core::ReportInterface& item : gReportInterfaces) texts << item.DisplayName << item.FileName;
    return texts;
  }

  // The headings the contents list, in order.
  static QStringList Headings(const Document& built) {
    std::map<int, QString> byNumber;
    for (const auto& hit : built.TagsWithPrefix("%TAG_HEADER|")) {
      const QStringList fields = hit.name.split(u'|');
      byNumber[fields.value(2).toInt()] = fields.mid(3).join(u'|');
    }
    QStringList headings;
    for (const auto& [number, text] : byNumber) headings << text;
    return headings;
  }
};

// On small paper and on wide paper, in the page model: every page's date
// and time in one line, whole; "Page k of N" on every content page, in one
// line, and the footer logo clear of both; the cover's texts each whole in
// one line, on one page; every contents line its heading whole or cut to
// end with "…".
TEST_F(SmallPaperTest, TheFurnitureKeepsItsWordsWholeOnEveryPaper) {
  ASSERT_TRUE(
      testing_support::HasFonts({testing_support::NeededFont::Liberation, testing_support::NeededFont::NotoCjk}));
  const struct {
    const char* name;
    QPageSize::PageSizeId paper;
    bool landscape;
    std::uint32_t lcid;  // the locale, whose font the report prints in
    int coverPages;
    bool anyCut;  // some contents line is cut
  } papers[] = {
      {"A6", QPageSize::A6, false, 1033, 1, true},
      {"A5", QPageSize::A5, false, 1033, 1, false},
      {"Statement landscape, one chart a page", QPageSize::Statement, true, 1033, 1, false},
      {"A5 landscape", QPageSize::A5, true, 1033, 1, false},
      {"A4 landscape", QPageSize::A4, true, 1033, 1, false},
      {"Letter landscape", QPageSize::Letter, true, 1033, 1, false},
      {"A6 in the Japanese locale's font", QPageSize::A6, false, 1041, 1, true},
  };
  for (const auto& paper : papers) {
    SCOPED_TRACE(paper.name);
    ASSERT_EQ(platform::registry::SetValue(platform::registry::Hive::LocalMachine, "Software\\Velmora\\Lumivar",
                                           "LCID", platform::registry::DwordValue(paper.lcid)),
              platform::registry::kSuccess);
    Built made = BuiltOn(paper.paper, paper.landscape);
    Document& built = made.document;
    ReportDocument& report = made.report;
    const int front = report.frontPages();
    const int cover = front - gPReportFrontPages;
    const int content = built.pageCount() - front;
    EXPECT_EQ(cover, paper.coverPages);
    const QRect page(0, 0, built.pageWidth(), built.pageHeight());
    QStringList coverLines;
    for (int n = 1; n <= built.pageCount(); ++n) {
      SCOPED_TRACE(n);
      const std::vector<TextItem> texts = TextsOf(built.page(n));
      const QStringList strings = Strings(texts);
      for (const TextItem& text : texts) EXPECT_TRUE(page.contains(text.box)) << text.text.toStdString();
      EXPECT_EQ(strings.count(report.created()), 1) << strings.join(" / ").toStdString();
      const QStringList numbers = strings.filter(QRegularExpression("^Page "));
      if (n > front) {
        EXPECT_EQ(numbers, QStringList{QString("Page %1 of %2").arg(n - front).arg(content)});
      } else {
        EXPECT_TRUE(numbers.isEmpty());
      }
      if (n <= cover) {
        coverLines << strings;
        continue;
      }
      // The footer logo, as drawn in its box, keeps out of the date and the page number.
      for (const auto& item : built.page(n).items) {
        const auto* logo = std::get_if<doc::PictureItem>(&item);
        if (!logo || logo->rect.top() < built.pageHeight() - 1800) continue;
        QSizeF drawn = logo->picture->sizeTwips();
        drawn.scale(logo->rect.size(), Qt::KeepAspectRatio);
        const double left = logo->rect.left() + (logo->rect.width() - drawn.width()) / 2;
        for (const TextItem& text : texts) {
          if (text.text != report.created() && !text.text.startsWith("Page ")) continue;
          const bool apart = left >= text.box.left() + text.box.width() || left + drawn.width() <= text.box.left();
          EXPECT_TRUE(apart) << text.text.toStdString();
        }
      }
    }
    for (const QString& text : CoverTexts()) EXPECT_TRUE(coverLines.contains(text)) << text.toStdString();

    const QStringList headings = Headings(built);
    const auto lines = built.TagsWithPrefix("TOC|");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(headings.size()));
    bool cut = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::vector<TextItem> row;
      for (const TextItem& text : TextsOf(built.page(lines[i].page))) {
        if (lines[i].rect.contains(text.box)) row.push_back(text);
      }
      std::sort(row.begin(), row.end(), [](const TextItem& a, const TextItem& b) { return a.box.left() < b.box.left(); });
      ASSERT_EQ(row.size(), 2u) << i;
      EXPECT_TRUE(ShownAsContentsLine(row[0].text, headings[static_cast<qsizetype>(i)]));
      EXPECT_EQ(row[1].text, lines[i].name.section(u'|', 1, 1));
      cut = cut || row[0].text.endsWith(QChar(0x2026));
    }
    EXPECT_EQ(cut, paper.anyCut);
  }
}

// The contents on A6: entries whose headings differ are told apart, by a
// second level indented less (the heading keeps most of the line) and,
// where their cuts would still read the same, cut in their middle; and the
// last line never stands alone on a contents page, however many lines come
// before it.
TEST_F(SmallPaperTest, ContentsOnA6TellEntriesApartAndKeepTheLastLineWithTheOneBefore) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  const QStringList captions = {"Utilization of CIR", "Utilization of CIR+EIR",
                                "Peak Line Utilization of the Frame Relay Link 1",
                                "Peak Line Utilization of the Frame Relay Link 2"};
  std::vector<preport::PReportElement> charts;
  for (const QString& caption : captions) charts.push_back(Chart("blue.svg", caption, {9200}, {9200}));
  Section("CIR", 3, charts);
  for (int more = 0; more <= 20; ++more) {
    SCOPED_TRACE(more);
    if (more > 0) {
      gPReportSections.back().Elements.push_back(Chart("blue.svg", QString("Chart %1").arg(more), {9200}, {9200}));
      gPReportSections.back().Elements.back().Tile = ++gPReportElementCount;
      gPReportSections.back().Elements.back().Index = gPReportSections.back().ElementCount();
    }
    Built made = BuiltOn(QPageSize::A6);
    Document& built = made.document;
    const QStringList headings = Headings(built);
    const auto lines = built.TagsWithPrefix("TOC|");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(headings.size()));
    std::map<QString, QString> headingOf;  // by what its line shows
    std::map<int, int> linesOn;            // by page
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const QString& heading = headings[static_cast<qsizetype>(i)];
      ++linesOn[lines[i].page];
      std::vector<TextItem> row;
      for (const TextItem& text : TextsOf(built.page(lines[i].page))) {
        if (lines[i].rect.contains(text.box)) row.push_back(text);
      }
      std::sort(row.begin(), row.end(), [](const TextItem& a, const TextItem& b) { return a.box.left() < b.box.left(); });
      ASSERT_EQ(row.size(), 2u) << heading.toStdString();
      EXPECT_TRUE(ShownAsContentsLine(row[0].text, heading));
      const auto [at, added] = headingOf.emplace(row[0].text, heading);
      EXPECT_TRUE(added || at->second == heading)
          << "\"" << row[0].text.toStdString() << "\" for both \"" << at->second.toStdString() << "\" and \""
          << heading.toStdString() << "\"";
    }
    // The second level's heading keeps most of the line: these fit whole.
    for (const char* whole : {"Utilization of CIR", "Utilization of CIR+EIR"}) {
      EXPECT_TRUE(std::any_of(headingOf.begin(), headingOf.end(), [&](const auto& shown) {
        return shown.second == whole && shown.first.startsWith(whole);
      })) << whole;
    }
    EXPECT_GE(linesOn.rbegin()->second, 2) << "on contents page " << linesOn.rbegin()->first;
  }
}

// Where the room allows, the footer's date and time stand on one line: on a
// page whose fifth of the text width holds the date's widest word (its date
// and time, which no line may break) but not the whole date, the date's
// column takes what it needs of the empty middle for the whole of it.
TEST_F(SmallPaperTest, WhereTheRoomAllowsTheFootersDateAndTimeStandOnOneLine) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  Document probe;
  probe.SetPageSize(12240, 15840);
  ReportDocument probing(probe);
  ASSERT_TRUE(probing.BeginPReport());
  const doc::CharFormat footer{"Arial", 8};
  const double word = doc::WidestWord(probing.created(), footer);
  const double whole = doc::TwipMetrics(footer).horizontalAdvance(probing.created());
  ASSERT_GT(whole - word, 200) << probing.created().toStdString();
  // The date's column a fifth of the text width, halfway between the two
  // with a cell's padding: a second's change of the time keeps it between.
  const double column = (word + whole) / 2 + 2 * doc::kCellPadding;
  const auto width = static_cast<Twips>(std::ceil(column / 0.2)) + 1440;
  Built made(width, 15840);
  Document& built = made.document;
  ReportDocument& report = made.report;
  for (int n = 1; n <= built.pageCount(); ++n) {
    SCOPED_TRACE(n);
    const QStringList strings = Strings(TextsOf(built.page(n)));
    EXPECT_EQ(strings.count(report.created()), 1) << strings.join(" / ").toStdString();
  }
}

// The report of ten thousand pages on the narrowest page the report takes,
// where "Page 10000 of 10012" and the date's widest word do not fit beside
// each other at 8 points: the footer's font is made smaller until they do,
// and "Page k of N" stays on one line; the contents' page numbers, wider
// than their column of 500, stay whole beside their headings.
TEST_F(SmallPaperTest, OnTheNarrowestPageTenThousandPagesKeepTheirNumbersWhole) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  const Twips height = 15840;
  const Twips width = ReportDocument::FitOnPage(4400, height).need + 1;
  ASSERT_EQ(ReportDocument::FitOnPage(width, height).fault, preport::PageFit::Fault::None);
  // Each paragraph of the preface on a page of its own.
  doc::RichText preface;
  for (int i = 0; i < 10000; ++i) {
    doc::RichParagraph paragraph;
    paragraph.spaceBefore = height;
    paragraph.runs.push_back({"Line", doc::CharFormat{"Arial", 10}});
    preface.paragraphs.push_back(paragraph);
  }
  manager.richPreface = preface;
  Built made(width, height);
  Document& built = made.document;
  ReportDocument& report = made.report;
  const int front = report.frontPages();
  const int content = built.pageCount() - front;
  ASSERT_GE(content, 10000);
  for (const int n : {1, front + 1, front + 9999, built.pageCount()}) {
    SCOPED_TRACE(n);
    // The footer's line: the date's words, whole and in order, and the page number in one piece.
    QStringList date;
    std::optional<TextItem> number;
    for (const TextItem& text : TextsOf(built.page(n))) {
      if (text.box.top() < height - 1440) continue;
      if (text.text.startsWith("Page ")) {
        number = text;
      } else {
        date << text.text.trimmed();
      }
    }
    EXPECT_EQ(date.join(u' '), report.created());
    if (n <= front) continue;
    ASSERT_TRUE(number);
    EXPECT_EQ(number->text, QString("Page %1 of %2").arg(n - front).arg(content));
    EXPECT_LT(number->format.pointSize, 8);
    EXPECT_GE(number->format.pointSize, 6);
  }
  // The summary's contents line: its page number whole, within the line.
  const auto lines = built.TagsWithPrefix("TOC|");
  ASSERT_FALSE(lines.empty());
  const auto& summary = lines.back();
  QStringList row;
  for (const TextItem& text : TextsOf(built.page(summary.page))) {
    if (!summary.rect.intersects(text.box)) continue;
    row << text.text;
    EXPECT_LE(text.box.left() + text.box.width(), width - 1440) << text.text.toStdString();
  }
  EXPECT_EQ(row.size(), 2);
  EXPECT_EQ(row.value(1), summary.name.section(u'|', 1, 1));
  EXPECT_GT(row.value(1).toInt(), 10000);
}

// A cover that some size holds on one page keeps to it, its table's texts
// each whole in one line: in the Japanese locale's font, the eight
// logfiles of the samples on A5 across, and with a title of 37 Japanese
// letters on A6 upright, where the logo, the gaps and the fonts at their
// largest send the table or the dates over to another page.
TEST_F(SmallPaperTest, ACoverThatSomeSizeHoldsKeepsToOnePage) {
  ASSERT_TRUE(
      testing_support::HasFonts({testing_support::NeededFont::Liberation, testing_support::NeededFont::NotoCjk}));
  ASSERT_EQ(platform::registry::SetValue(platform::registry::Hive::LocalMachine, "Software\\Velmora\\Lumivar", "LCID",
                                         platform::registry::DwordValue(1041)),
            platform::registry::kSuccess);
  gReportInterfaces = {Interface("8-Port T1", "EQ", "LN", 2, "wan-8port-t1-frame-relay.dat"),
                       Interface("Fast Ethernet", "Hub", "Node", 2, "lan-ip-protocols.dat"),
                       Interface("Ethernet", "Hub", "Node", 2, "lan-ethernet-nodes.dat"),
                       Interface("E1:1", "EQ", "LN", 2, "frame-relay-dlci-cir.dat"),
                       Interface("OC3:1", "EQ", "LN", 2, "atm-oc3-bert.dat"),
                       Interface("E1:2", "EQ", "LN", 2, "frame-relay-lmi.dat"),
                       Interface("OC3:2", "EQ", "LN", 2, "atm-cell-loss-delay.dat"),
                       Interface("Sonex Analog", "Uni", "", 1, "analog_psqm_echo.log")};
  const struct {
    const char* what;
    QPageSize::PageSizeId paper;
    bool landscape;
    QString title;
  } cases[] = {
      {"A5 landscape", QPageSize::A5, true, "Network Analysis Report"},
      {"A6 with a long Japanese title", QPageSize::A6, false,
       "ネットワーク解析報告書：東京本社と大阪支社の回線品質の月次まとめ第三版改訂"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.title.size(), c.landscape ? 23 : 37);
    gPReportLayout.Title = c.title;
    Built made = BuiltOn(c.paper, c.landscape);
    Document& built = made.document;
    ReportDocument& report = made.report;
    EXPECT_EQ(report.frontPages() - gPReportFrontPages, 1);
    const QStringList cover = Strings(TextsOf(built.page(1)));
    for (const core::ReportInterface& item : gReportInterfaces) {
      EXPECT_TRUE(cover.contains(item.DisplayName)) << item.DisplayName.toStdString();
      EXPECT_TRUE(cover.contains(item.FileName)) << item.FileName.toStdString();
    }
    EXPECT_TRUE(cover.contains("Report Type: Custom"));
    EXPECT_TRUE(cover.join(QString()).contains(c.title));
  }
}

// A cover too long for one page of A6 keeps its table's header with
// the first two of its rows, wherever a longer or shorter title leaves the
// header: never the header and one row alone at the foot of a page.
TEST_F(SmallPaperTest, TheCoversTableKeepsItsHeaderWithItsFirstRows) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  AddPorts(30);
  for (int words = 1; words <= 40; ++words) {
    SCOPED_TRACE(words);
    gPReportLayout.Title = QStringList(words, "Network").join(u' ');
    Built made = BuiltOn(QPageSize::A6);
    Document& built = made.document;
    ReportDocument& report = made.report;
    const int cover = report.frontPages() - gPReportFrontPages;
    ASSERT_GT(cover, 1);
    int n = 1;
    while (n < cover && !Strings(TextsOf(built.page(n))).contains("Interface")) ++n;
    const QStringList strings = Strings(TextsOf(built.page(n)));
    ASSERT_TRUE(strings.contains("Interface"));
    for (std::size_t row = 0; row < 2; ++row) {
      EXPECT_TRUE(strings.contains(gReportInterfaces[row].FileName))
          << gReportInterfaces[row].FileName.toStdString() << " not with the header on page " << n << ": "
          << strings.join(" / ").toStdString();
    }
  }
}

// On A6 and A5, chosen in Printer Setup, the PDF's text comes back whole:
// every page's footer date, time and AM or PM on one line; every content
// page's "Page k of N" on one line; the cover on one page with each of its
// words whole; every contents line its heading whole or ending in "…".
TEST_F(SmallPaperTest, OnA6AndA5ThePdfsTextComesBackWhole) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  for (const QPageSize::PageSizeId paper : {QPageSize::A6, QPageSize::A5}) {
    SCOPED_TRACE(QPageSize(paper).name().toStdString());
    QPrinter printer;
    printer.setPageSize(QPageSize(paper));
    doc::SetProgramPrinter(printer);
    const QString path = File("small.pdf");
    ASSERT_TRUE(preport::BuildPReport(preport::Output::Pdf, path));
    const QRegularExpressionMatch count =
        QRegularExpression("Pages: +(\\d+)\n").match(testing_support::ToolOutput("pdfinfo", {path}));
    ASSERT_TRUE(count.hasMatch());
    const int pages = count.captured(1).toInt();
    const int front = 1 + gPReportFrontPages;  // the cover, on one page, and the contents
    ASSERT_GT(pages, front);
    EXPECT_TRUE(PageText(path, 2).contains("Table of Contents"));

    const QRegularExpression date("^\\d{1,2}/\\d{1,2}/\\d{4}$");
    const QRegularExpression time("^\\d{1,2}:\\d{2}:\\d{2}$");
    for (int n = 1; n <= pages; ++n) {
      SCOPED_TRACE(n);
      const testing_support::PdfWords words = testing_support::PdfPageWords(path, n);
      ASSERT_FALSE(words.words.empty());
      // The footer's line: the lowest date on the page (the cover's own dates stand above it).
      std::size_t at = words.words.size();
      for (std::size_t i = 0; i < words.words.size(); ++i) {
        if (date.match(words.words[i].second).hasMatch() &&
            (at == words.words.size() || words.words[i].first.top() > words.words[at].first.top())) {
          at = i;
        }
      }
      ASSERT_LT(at + 2, words.words.size());
      const double line = words.words[at].first.top();
      EXPECT_TRUE(time.match(words.words[at + 1].second).hasMatch()) << words.words[at + 1].second.toStdString();
      EXPECT_TRUE(QRegularExpression("^(AM|PM)$").match(words.words[at + 2].second).hasMatch());
      EXPECT_NEAR(words.words[at + 1].first.top(), line, 0.5);
      EXPECT_NEAR(words.words[at + 2].first.top(), line, 0.5);

      const auto page = std::find_if(words.words.begin(), words.words.end(),
                                     [](const auto& word) { return word.second == "Page"; });
      if (n <= front) {
        EXPECT_EQ(page, words.words.end());
        continue;
      }
      ASSERT_GE(std::distance(page, words.words.end()), 4);
      const QStringList shown = {page[0].second, page[1].second, page[2].second, page[3].second};
      EXPECT_EQ(shown, (QStringList{"Page", QString::number(n - front), "of", QString::number(pages - front)}));
      for (int k = 1; k < 4; ++k) EXPECT_NEAR(page[k].first.top(), page[0].first.top(), 0.5) << k;
    }

    QStringList coverWords;
    for (const auto& [box, word] : testing_support::PdfPageWords(path, 1).words) coverWords << word;
    for (const QString& word : CoverWords()) EXPECT_TRUE(coverWords.contains(word)) << word.toStdString();

    // Every contents line: a heading whole, or a beginning of one ending in "…".
    const QStringList headings = {"Preface",
                                  "Vitals",
                                  "Line Utilization",
                                  "Tall chart",
                                  "Figure 2",
                                  "Unexplained",
                                  "Glossary",
                                  "Channels | DLCI; 16",
                                  "Loss of Signal (LOS) Seconds per Interval",
                                  "Summary"};
    int listed = 0;
    const QRegularExpression row("^\\s*(.*\\S)\\s+\\d+$");
    for (int n = 2; n <= front; ++n) {
      for (const QString& text : PageText(path, n).split(u'\n')) {
        const QRegularExpressionMatch m = row.match(text);
        if (!m.hasMatch() || text.contains(date) || text.contains("Table of Contents")) continue;
        QString shown = m.captured(1);
        if (!shown.endsWith(QChar(0x2026))) shown.remove(QRegularExpression("( \\.)+$"));
        ++listed;
        EXPECT_TRUE(std::any_of(headings.begin(), headings.end(), [&](const QString& heading) {
          return ShownAsContentsLine(shown, heading);
        })) << text.toStdString();
      }
    }
    EXPECT_EQ(listed, 11);  // every heading of the report
  }
}

// Where everything fits (the report on Letter and A4), the furniture rules
// change nothing: the cover keeps its gaps, sizes and the table's columns
// of a quarter, a quarter and a half, the footer its columns of a fifth,
// three fifths and a fifth and its logo across the text width, the
// contents their page numbers' column of 500.
TEST_F(SmallPaperTest, WhereEverythingFitsTheFurnitureKeepsItsColumnsAndSizes) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  for (const QPageSize::PageSizeId paper : {QPageSize::Letter, QPageSize::A4}) {
    SCOPED_TRACE(QPageSize(paper).name().toStdString());
    Built made = BuiltOn(paper);
    Document& built = made.document;
    ReportDocument& report = made.report;
    ASSERT_EQ(report.frontPages(), 2);
    const Twips width = built.pageWidth();
    const Twips height = built.pageHeight();
    const Twips text = width - 1440;

    // The cover: the logo 720 below the top margin, the title at 24 points, the table's
    // columns where they always were, its text and the dates at 10 points.
    const auto& coverItems = built.page(1).items;
    std::vector<int> lefts;
    int right = 0;
    std::optional<QRect> logo;
    for (const auto& item : coverItems) {
      if (const auto* box = std::get_if<doc::BoxItem>(&item); box && box->frame) {
        lefts.push_back(box->rect.left());
        right = std::max(right, box->rect.left() + box->rect.width());
      }
      if (const auto* picture = std::get_if<doc::PictureItem>(&item)) logo = picture->rect;
    }
    std::sort(lefts.begin(), lefts.end());
    lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());
    const Twips a = Whole((text - 1440) * 0.25);
    const Twips b = Whole((text - 1440) * 0.5);
    EXPECT_EQ(lefts, (std::vector<int>{1440, 1440 + a, 1440 + 2 * a}));
    EXPECT_EQ(right, 1440 + 2 * a + b);
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->top(), 1440 + 720);
    for (const TextItem& item : TextsOf(built.page(1))) {
      if (item.text == gPReportLayout.Title) {
        EXPECT_EQ(item.format.pointSize, 24);
        EXPECT_GE(item.box.top(), logo->top() + logo->height() + 1440);
      }
      if (item.text == "ethernet_all_tests.log" || item.text.startsWith("Start Time:")) {
        EXPECT_EQ(item.format.pointSize, 10) << item.text.toStdString();
      }
    }

    // The footer and its logo; the contents' page numbers.
    const Twips footerRight = 720 + Whole(0.2 * text) + Whole(0.6 * text) + Whole(0.2 * text) - 60;
    for (int n = 1; n <= built.pageCount(); ++n) {
      SCOPED_TRACE(n);
      for (const TextItem& item : TextsOf(built.page(n))) {
        if (item.text == report.created()) {
          EXPECT_EQ(item.box.left(), 720 + 60);
          EXPECT_EQ(item.format.pointSize, 8);
        } else if (item.text.startsWith("Page ")) {
          EXPECT_EQ(item.box.left() + item.box.width(), footerRight);
          EXPECT_EQ(item.format.pointSize, 8);
        } else if (n == 2 && QRegularExpression("^\\d+$").match(item.text).hasMatch()) {
          EXPECT_EQ(item.box.left() + item.box.width(), 720 + 720 + (text - 1440) - 60) << item.text.toStdString();
        }
      }
      if (n == 1) continue;
      std::vector<QRect> pictures;
      for (const auto& item : built.page(n).items) {
        if (const auto* picture = std::get_if<doc::PictureItem>(&item)) pictures.push_back(picture->rect);
      }
      EXPECT_NE(std::find(pictures.begin(), pictures.end(), QRect(720, height - 1800 + 200, text, 720)), pictures.end());
    }
  }
}

// A statistic's name in the glossary begins a page with the first lines
// of its explanation where they do not fit below the text: on A6 and pages
// a little higher, wherever the explanations before it leave it, no name
// is the last line of its page.
TEST_F(SmallPaperTest, AGlossaryNameIsKeptWithItsExplanation) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  std::vector<std::int32_t> stats;
  for (std::int32_t id = 9200; id <= 9216; ++id) stats.push_back(id);
  gPReportSections.clear();
  gPReportElementCount = 0;
  Section("Vitals", 1, {Chart("blue.svg", "Line Utilization", stats, stats)});
  const QSize a6 = doc::PageTwips(doc::PageOf(QPageSize(QPageSize::A6), QPageLayout::Portrait));
  int names = 0;
  for (Twips height = a6.height(); height < a6.height() + 1000; height += 75) {
    SCOPED_TRACE(height);
    Built made(a6.width(), height);
    const Document& built = made.document;
    for (int n = 1; n <= built.pageCount(); ++n) {
      const std::vector<TextItem> texts = TextsOf(built.page(n));
      for (const TextItem& name : texts) {
        // The names print bold in 14 points at the margin, their explanations in 11 below.
        if (!name.format.bold || name.format.pointSize != 14 || name.box.left() != 720) continue;
        ++names;
        const bool followed = std::any_of(texts.begin(), texts.end(), [&](const TextItem& text) {
          return text.format.pointSize == 11 && text.box.top() > name.box.top();
        });
        EXPECT_TRUE(followed) << name.text.toStdString() << " alone at the foot of page " << n;
      }
    }
  }
  EXPECT_GT(names, 14 * 10);
}

// The cover keeps to one page by making its logo smaller where the gaps
// and the fonts made smaller are not enough: a tall logo on A6 with twelve
// interfaces is drawn at most half as high as the fonts' 60 % leave it of
// the third of the page it may take, and the cover is one page.
TEST_F(SmallPaperTest, ATallLogoIsMadeSmallerToKeepTheCoverToOnePage) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  AddPorts(5);
  QImage logo(200, 600, QImage::Format_RGB32);
  logo.fill(Qt::darkBlue);
  preport::CoverData cover = preport::CurrentCoverData();
  cover.Logo = logo;
  const QSize a6 = doc::PageTwips(doc::PageOf(QPageSize(QPageSize::A6), QPageLayout::Portrait));
  Document built;
  built.SetPageSize(a6.width(), a6.height());
  ReportDocument report(built);
  BuildAll(report, cover);
  EXPECT_EQ(report.frontPages() - gPReportFrontPages, 1);
  std::optional<QRect> drawn;
  for (const auto& item : built.page(1).items) {
    const auto* picture = std::get_if<doc::PictureItem>(&item);
    if (picture && picture->rect.top() < a6.height() / 2) drawn = picture->rect;
  }
  ASSERT_TRUE(drawn);
  EXPECT_LE(drawn->height(), a6.height() / 3.0 * 0.6 / 2);
  EXPECT_NEAR(drawn->width() * 3.0, drawn->height(), 3);  // its proportions kept
}

// Where no size keeps the cover to one page (thirty interfaces on A6), it
// takes the size that prints it on the fewest pages: smaller than its
// own, and on fewer pages than at its own size.
TEST_F(SmallPaperTest, ACoverNoSizeHoldsTakesTheFewestPages) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  AddPorts(30);
  Built made = BuiltOn(QPageSize::A6);
  const int cover = made.report.frontPages() - gPReportFrontPages;
  double tableSize = 0;
  for (int n = 1; n <= cover; ++n) {
    for (const TextItem& text : TextsOf(made.document.page(n))) {
      if (text.text == "port-30.dat") tableSize = text.format.pointSize;
    }
  }
  EXPECT_GT(tableSize, 0);
  EXPECT_LT(tableSize, 10);
  EXPECT_EQ(cover, 2);
}

// Of the sizes tried, largest first, the cover takes the first that keeps
// it to one page with its words whole, and tries none after it; where none
// does, the largest of those that print it on the fewest pages (thirty
// interfaces on A6 print on 6 pages at the cover's own size, then 4, 3, and
// 2 at the last five sizes), its words whole before fewer pages with words
// broken.
TEST(CoverSizeTest, TheCoverTakesTheLargestSizeOfTheFewestPages) {
  using preport::CoverTrial;
  const auto pages = [](std::initializer_list<int> counts) {
    std::vector<CoverTrial> trials;
    for (const int n : counts) trials.push_back({n, true});
    return trials;
  };
  const struct {
    const char* name;
    std::vector<CoverTrial> trials;
    std::size_t chosen;
    std::size_t tried;
  } cases[] = {
      {"one page at the fourth size", pages({3, 2, 2, 1, 1}), 3, 4},
      {"thirty interfaces on A6", pages({6, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2}), 11, 16},
      {"the fewest pages at the cover's own size", pages({2, 2, 3}), 0, 3},
      {"one page with words broken", {{1, false}, {2, true}, {2, true}}, 1, 3},
      {"words broken at every size", {{3, false}, {2, false}, {2, false}}, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t tried = 0;
    EXPECT_EQ(preport::ChosenCoverSize(c.trials.size(),
                                       [&](std::size_t i) {
                                         ++tried;
                                         return c.trials.at(i);
                                       }),
              c.chosen);
    EXPECT_EQ(tried, c.tried);
  }
}

// The report's PDF prints on its paper at the paper's own size, within a
// tenth of a point: ISO B5 at 498.9 x 708.7 pt (176 x 250 mm), not the
// 497 x 706 of its size in inches rounded; so do papers defined in
// millimetres or inches, upright or across. What is drawn stays where the
// page puts it: the footer's "Page" as far above the page's foot on each.
TEST_F(SmallPaperTest, ThePdfsPagesAreTheirPapersSize) {
  const struct {
    QPageSize::PageSizeId paper;
    bool landscape;
    double width, height;  // points
  } cases[] = {
      {QPageSize::B5, false, 176 * 72 / 25.4, 250 * 72 / 25.4},
      {QPageSize::EnvelopeKaku2, false, 240 * 72 / 25.4, 332 * 72 / 25.4},
      {QPageSize::Prc16K, true, 215 * 72 / 25.4, 146 * 72 / 25.4},
      {QPageSize::Letter, false, 612, 792},
  };
  const QRegularExpression points("^([\\d.]+) x ([\\d.]+) pts");
  std::optional<double> footerAboveFoot;
  for (const auto& c : cases) {
    SCOPED_TRACE(doc::PaperName(QPageSize(c.paper)).toStdString());
    doc::ChooseProgramPrinter(QString(),
                              doc::PageOf(QPageSize(c.paper), c.landscape ? QPageLayout::Landscape : QPageLayout::Portrait));
    const QString path = File("sized.pdf");
    ASSERT_TRUE(preport::BuildPReport(preport::Output::Pdf, path));
    const QStringList sizes = testing_support::PdfPageSizes(path);
    ASSERT_GT(sizes.size(), 2);
    for (const QString& size : sizes) {
      const QRegularExpressionMatch m = points.match(size);
      ASSERT_TRUE(m.hasMatch()) << size.toStdString();
      EXPECT_NEAR(m.captured(1).toDouble(), c.width, 0.1) << size.toStdString();
      EXPECT_NEAR(m.captured(2).toDouble(), c.height, 0.1) << size.toStdString();
    }
    const testing_support::PdfWords last = testing_support::PdfPageWords(path, static_cast<int>(sizes.size()));
    const auto page = std::find_if(last.words.begin(), last.words.end(), [](const auto& w) { return w.second == "Page"; });
    ASSERT_NE(page, last.words.end());
    const double above = last.page.height() - page->first.top();
    if (!footerAboveFoot) footerAboveFoot = above;
    EXPECT_NEAR(above, *footerAboveFoot, 0.05);
  }
}

}  // namespace
