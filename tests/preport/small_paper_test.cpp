// The report's own furniture on every paper: the footer's date and time
// whole on one line, "Page k of N" on one line, the cover's words whole and
// the cover on one page where it can be, contents lines whole or ending in
// "…"; on A6 and A5 through the PDF road, on small and wide pages in the
// page model; and on Letter and A4, where everything fits, the furniture in
// the columns and sizes it always had.
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

#include "document/program_printer.h"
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
// it, or cut to end with "…" after a beginning of the heading.
::testing::AssertionResult ShownAsContentsLine(const QString& shown, const QString& heading) {
  static const QRegularExpression leader("^[ .]*$");
  if (shown.startsWith(heading) && leader.match(shown.mid(heading.size())).hasMatch()) {
    return ::testing::AssertionSuccess();
  }
  const QString stem = shown.chopped(shown.isEmpty() ? 0 : 1);
  if (shown.endsWith(QChar(0x2026)) && !stem.trimmed().isEmpty() && heading.startsWith(stem)) {
    return ::testing::AssertionSuccess();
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
// one line, on one page where the paper holds it (a short wide page
// cannot: there the fewest); every contents line its heading whole or cut
// to end with "…".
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
      {"A6 landscape", QPageSize::A6, true, 1033, 2, false},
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
    QSizeF size = QPageSize(paper.paper).size(QPageSize::Inch) * doc::kTwipsPerInch;
    if (paper.landscape) size.transpose();
    Document built;
    built.SetPageSize(qRound(size.width()), qRound(size.height()));
    ReportDocument report(built);
    BuildAll(report);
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

// A cover that runs over two pages (A6 landscape) keeps its table's header
// with the first two of its rows: never the header and one row alone at
// the foot of a page.
TEST_F(SmallPaperTest, TheCoversTableKeepsItsHeaderWithItsFirstRows) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  QSizeF size = QPageSize(QPageSize::A6).size(QPageSize::Inch) * doc::kTwipsPerInch;
  size.transpose();
  Document built;
  built.SetPageSize(qRound(size.width()), qRound(size.height()));
  ReportDocument report(built);
  BuildAll(report);
  const int cover = report.frontPages() - gPReportFrontPages;
  ASSERT_GT(cover, 1);
  int n = 1;
  while (n < cover && !Strings(TextsOf(built.page(n))).contains("Interface")) ++n;
  const QStringList strings = Strings(TextsOf(built.page(n)));
  ASSERT_TRUE(strings.contains("Interface"));
  for (std::size_t row = 0; row < 2; ++row) {
    EXPECT_TRUE(strings.contains(gReportInterfaces[row].DisplayName))
        << gReportInterfaces[row].DisplayName.toStdString() << " not with the header on page " << n << ": "
        << strings.join(" / ").toStdString();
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
    const QSizeF size = QPageSize(paper).size(QPageSize::Inch) * doc::kTwipsPerInch;
    Document built;
    built.SetPageSize(qRound(size.width()), qRound(size.height()));
    ReportDocument report(built);
    BuildAll(report);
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

}  // namespace
