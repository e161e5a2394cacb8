// Where charts, notes and headings land on the pages: the chart positions
// and their order of use, the fit test, title fitting, one chart per page,
// the contents tags and the preview's jump from a contents line; the page
// headers and a cover longer than a page; text that runs right to left.
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "document/document_view.h"
#include "preport/preview.h"
#include "preport/report_document.h"
#include "preport_fixture.h"
#include "support/script_samples.h"
#include "support/needed_fonts.h"

namespace {

using namespace preport_fixture;
using doc::Document;
using doc::ItemRect;
using doc::Twips;
using doc::kTwipsPerInch;
using preport::ReportDocument;

struct Placed {
  int page;
  int position;
  int top;
};

class ReportLayoutTest : public ReportFixture {
 protected:
  // Builds the section's heading and charts; where each chart went.
  std::vector<Placed> Place(std::int32_t m = 1) {
    std::vector<Placed> placed;
    report.AddPReportMeas(m);
    for (std::int32_t e = 1; e <= gPReportSections[static_cast<std::size_t>(m - 1)].ElementCount(); ++e) {
      const int before = report.tagCount();
      report.AddPReportChart(m, e);
      if (report.tagCount() == before) continue;  // excluded
      placed.push_back({doc.pageCount(), report.lastPosition(), doc.drawRect().top()});
    }
    return placed;
  }
  preport::PReportElement Plain(float aspect = preport::kStandardAspect) {
    return Chart("blue.svg", "Chart", {9200}, {9200}, aspect);
  }
  // The report emptied and one section of charts of those aspects (0: the
  // usual), each with the note given for it (none where empty or not given).
  void ChartsOf(const std::vector<float>& aspects, const std::vector<QString>& notes) {
    preport::ClearPReport();
    manager.notes.clear();
    std::vector<preport::PReportElement> elements;
    for (float aspect : aspects) elements.push_back(Plain(aspect == 0 ? preport::kStandardAspect : aspect));
    for (std::size_t i = 0; i < notes.size() && i < elements.size(); ++i) {
      if (notes[i].isEmpty()) continue;
      elements[i].HasNote = -1;
      manager.notes[static_cast<std::int32_t>(i + 1)] = notes[i];
    }
    Section("Vitals", 1, elements);
  }
  Document doc;
  ReportDocument report{doc};
};

TEST_F(ReportLayoutTest, ChartPositionsOfALetterPage) {
  ASSERT_TRUE(report.BeginPReport());
  EXPECT_EQ(report.Slot(1).Left, 720);
  EXPECT_EQ(report.Slot(1).Top, 2880);
  EXPECT_EQ(report.Slot(1).Width, 10800);
  EXPECT_EQ(report.Slot(1).Height, 5220);
  EXPECT_EQ(report.Slot(2).Top, 8460);
}

TEST_F(ReportLayoutTest, SlotTable) {
  // A long note's lines are as high as Arial's.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  const float tall = 10440.0f / 10800.0f;
  QString longNote;
  for (int i = 0; i < 40; ++i) longNote += QString("Line %1 of a long note.\n").arg(i);
  struct Case {
    const char* name;
    std::vector<float> aspects;
    std::vector<QString> notes;  // per chart; empty: none
    std::vector<Placed> expected;
  };
  const std::vector<Case> cases = {
      {"three plain charts", {0, 0, 0}, {}, {{1, 1, 2880}, {1, 2, 8460}, {2, 1, 2880}}},
      {"short note", {0, 0, 0}, {"A short note."}, {{1, 0, -1}, {2, 1, 2880}, {2, 2, 8460}}},
      {"long note", {0, 0, 0}, {longNote}, {{2, 1, 2880}, {2, 2, 8460}, {3, 1, 2880}}},
      {"tall chart in slot 2", {0, tall, 0}, {}, {{1, 1, 2880}, {2, 1, 2880}, {3, 1, 2880}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartsOf(c.aspects, c.notes);
    ASSERT_TRUE(report.BeginPReport());
    const std::vector<Placed> placed = Place();
    ASSERT_EQ(placed.size(), c.expected.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(placed[i].page, c.expected[i].page) << i;
      EXPECT_EQ(placed[i].position, c.expected[i].position) << i;
      if (c.expected[i].top >= 0) {
        EXPECT_EQ(placed[i].top, c.expected[i].top) << i;
      }
    }
  }
}

TEST_F(ReportLayoutTest, ASlotTwoChartsTagIsAtSlotTwosTop) {
  Section("Vitals", 1, {Plain(), Plain()});
  ASSERT_TRUE(report.BeginPReport());
  Place();
  const auto hit = doc.FindTag("%TAG_HEADER|2|3|");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->page, 1);
  EXPECT_EQ(hit->rect.top(), 8460);
}

TEST_F(ReportLayoutTest, AnExcludedElementTakesNoPosition) {
  std::vector<preport::PReportElement> elements{Plain(), Plain(), Plain()};
  elements[1].Excluded = 1;
  Section("Vitals", 1, elements);
  ASSERT_TRUE(report.BeginPReport());
  const std::vector<Placed> placed = Place();
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[1].page, 1);
  EXPECT_EQ(placed[1].position, 2);
}

TEST_F(ReportLayoutTest, OneChartPerPageStartsEveryChartOnAPage) {
  gPReportLayout.ChartsPerPage = 1;
  std::vector<preport::PReportElement> elements{Plain(), Plain(), Plain()};
  elements[0].HasNote = -1;
  manager.notes[1] = "A short note.";
  Section("Vitals", 1, elements);
  ASSERT_TRUE(report.BeginPReport());
  EXPECT_EQ(report.Slot(1).Height, 9720);  // 10800 x 0.9: never wider than 1.1 times its height
  const std::vector<Placed> placed = Place();
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].page, 1);  // below its note on the heading page
  EXPECT_EQ(placed[0].position, 0);
  EXPECT_EQ(placed[1].page, 2);  // a chart below a note leaves no second position behind
  EXPECT_EQ(placed[2].page, 3);
  EXPECT_EQ(placed[1].position, 1);
  EXPECT_EQ(placed[2].position, 1);
}

TEST_F(ReportLayoutTest, LongTitlesShrinkToSixteenPointAtMost) {
  auto headingSize = [&](const QString& title) {
    preport::ClearPReport();
    Section(title, 1, {});
    EXPECT_TRUE(report.BeginPReport());
    report.AddPReportMeas(1);
    double size = 0;
    for (const auto& item : doc.page(1).items) {
      if (const auto* text = std::get_if<doc::TextItem>(&item)) size = std::max(size, text->format.pointSize);
    }
    return size;
  };
  EXPECT_EQ(headingSize("Vitals"), 24);
  const double shrunk = headingSize(QString("Measurement title ").repeated(3));
  EXPECT_LT(shrunk, 24);
  EXPECT_GE(shrunk, 16);
  EXPECT_EQ(headingSize(QString("Measurement title ").repeated(10)), 16);
}

TEST_F(ReportLayoutTest, ADocumentThatCannotStartIsAbandoned) {
  doc.SetPageSize(1000, 1000);  // smaller than the margins
  EXPECT_FALSE(report.BeginPReport());
  EXPECT_FALSE(doc.isOpen());
}

// The chart positions follow the page, upright or across, by one rule (a
// position at most three times as wide as high); a page too narrow for the
// contents' lines or too low for a chart below a heading begins no
// document, and is named for what it lacks and what the report needs. So
// does a page that would print its charts smaller than two to a page of A6
// upright, the smallest paper the report takes: where one to a page prints
// no smaller, it takes one to a page; else it is too low, or, where no
// height would do, too narrow. What it needs is what takes charts that can
// be read, with one chart a page or two.
TEST_F(ReportLayoutTest, ChartPositionsFollowThePageAndAPageWithoutRoomIsNamed) {
  using Fault = preport::PageFit::Fault;
  const struct {
    const char* what;
    std::int16_t perPage;  // the layout's
    Twips width, height;
    int charts;  // to a page, as the page takes them
    preport::PReportChartSlot first;
    Twips secondTop;
    preport::PageFit fit;
  } cases[] = {
      {"Letter portrait", 2, 12240, 15840, 2, {720, 2880, 10800, 5220}, 8460, {}},
      {"Letter landscape", 2, 15840, 12240, 2, {720, 2880, 10260, 3420}, 6660, {}},
      {"A4 landscape", 2, 16834, 11909, 2, {720, 2880, 9762, 3254}, 6494, {}},
      {"A6 portrait", 2, 5947, 8395, 2, {720, 2880, 4494, 1498}, 4738, {}},
      {"A5 landscape", 2, 11909, 8395, 2, {720, 2880, 4494, 1498}, 4738, {}},
      {"the least height for two charts a page", 2, 8395, 8390, 2, {720, 2880, 4485, 1495}, 4735, {}},
      {"one twip less: one chart a page", 2, 8395, 8389, 1, {720, 2880, 6955, 3709}, 0, {}},
      {"Statement landscape", 2, 12240, 7920, 1, {720, 2880, 9720, 3240}, 0, {}},
      {"the least height for one chart a page", 2, 8395, 6175, 1, {720, 2880, 4485, 1495}, 0, {}},
      {"one twip less", 2, 8395, 6174, 0, {}, 0, {Fault::TooLowToRead, 6174, 6174}},
      {"A6 landscape", 2, 8395, 5947, 0, {}, 0, {Fault::TooLowToRead, 5947, 6174}},
      {"A6 landscape, one chart a page", 1, 8395, 5947, 0, {}, 0, {Fault::TooLowToRead, 5947, 6174}},
      {"A7 landscape", 2, 5947, 4190, 0, {}, 0, {Fault::TooLow, 4190, 6174}},
      {"A7 landscape, one chart a page", 1, 5947, 4190, 0, {}, 0, {Fault::TooLow, 4190, 6174}},
      {"A7 portrait", 2, 4190, 5947, 0, {}, 0, {Fault::TooNarrow, 4190, 4380}},
      {"the least width", 2, 4534, 15840, 2, {720, 2880, 3094, 2784}, 6024, {}},
      {"one twip narrower", 2, 4533, 15840, 0, {}, 0, {Fault::TooNarrowToRead, 4533, 4533}},
      {"one twip narrower and low", 2, 4533, 6000, 0, {}, 0, {Fault::TooNarrowToRead, 4533, 4533}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gPReportLayout.ChartsPerPage = c.perPage;
    const preport::PageFit fit = ReportDocument::FitOnPage(c.width, c.height);
    EXPECT_EQ(fit.fault, c.fit.fault);
    EXPECT_EQ(fit.have, c.fit.have);
    EXPECT_EQ(fit.need, c.fit.need);
    Document page;
    page.SetPageSize(c.width, c.height);
    ReportDocument onPage(page);
    ASSERT_EQ(onPage.BeginPReport(), c.fit.fault == Fault::None);
    if (c.fit.fault != Fault::None) continue;
    EXPECT_EQ(onPage.ChartsPerPage(), c.charts);
    EXPECT_EQ(onPage.Slot(1).Left, c.first.Left);
    EXPECT_EQ(onPage.Slot(1).Top, c.first.Top);
    EXPECT_EQ(onPage.Slot(1).Width, c.first.Width);
    EXPECT_EQ(onPage.Slot(1).Height, c.first.Height);
    if (c.charts == 2) {
      EXPECT_EQ(onPage.Slot(2).Top, c.secondTop);
    }
  }
}

// With two charts to a page, a chart that has its page to itself takes the
// room of one chart to a page, where the two-a-page position would leave
// most of the page blank (A5 across: 4488 x 1496 of a text area of
// 10466 x 3711): the last of its section, one before a chart with a note,
// and a tall chart, which leaves no room below it for another; a tall
// chart keeps its proportions within the room, narrower, never reaching
// into the footer. Two charts that share a page keep the two-a-page size.
TEST_F(ReportLayoutTest, AChartWithAPageToItselfTakesThePagesRoom) {
  const float tall = 10440.0f / 10800.0f;
  const QRect pair(720, 2880, 4488, 1496);       // two to a page of A5 across
  const QRect alone(720, 2880, 10466, 3711);     // one to a page
  const QRect tallAlone(720, 2880, 3838, 3711);  // 3711 / 0.9667 wide
  struct Case {
    const char* name;
    std::vector<float> aspects;  // 0: the usual size
    std::vector<QString> notes;  // per chart; empty: none
    std::vector<std::pair<int, QRect>> expected;  // each chart's page and rectangle
  };
  const std::vector<Case> cases = {
      {"three plain charts", {0, 0, 0}, {}, {{1, pair}, {1, pair.translated(0, 1496 + 360)}, {2, alone}}},
      {"a plain chart alone", {0}, {}, {{1, alone}}},
      {"before a chart with a note", {0, 0}, {"", "A short note."}, {{1, alone}, {2, {}}}},
      {"a tall chart", {tall, 0, 0}, {}, {{1, tallAlone}, {2, pair}, {2, pair.translated(0, 1496 + 360)}}},
      {"a tall chart last", {0, 0, tall}, {}, {{1, pair}, {1, pair.translated(0, 1496 + 360)}, {2, tallAlone}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartsOf(c.aspects, c.notes);
    Document a5;
    a5.SetPageSize(11906, 8391);
    ReportDocument onA5(a5);
    ASSERT_TRUE(onA5.BeginPReport());
    ASSERT_EQ(onA5.ChartsPerPage(), 2);
    onA5.AddPReportMeas(1);
    for (std::size_t e = 0; e < c.expected.size(); ++e) {
      onA5.AddPReportChart(1, static_cast<std::int32_t>(e + 1));
      EXPECT_EQ(a5.pageCount(), c.expected[e].first) << e;
      const QRect drawn = a5.drawRect();
      if (!c.expected[e].second.isNull()) {
        EXPECT_EQ(drawn, c.expected[e].second) << e;
      }
      EXPECT_LE(drawn.top() + drawn.height(), a5.pageHeight() - 1800) << e;
    }
  }
  // On Letter upright two to a page are as wide as the text: the last
  // chart of a section, alone on its page, keeps position 1 as the first
  // chart of the section has it.
  ChartsOf({0, 0, 0}, {});
  Document letter;
  ReportDocument onLetter(letter);
  ASSERT_TRUE(onLetter.BeginPReport());
  onLetter.AddPReportMeas(1);
  onLetter.AddPReportChart(1, 1);
  const QRect first = letter.drawRect();
  onLetter.AddPReportChart(1, 2);
  onLetter.AddPReportChart(1, 3);
  EXPECT_EQ(letter.pageCount(), 2);
  EXPECT_EQ(letter.drawRect(), first);
}

TEST_F(ReportLayoutTest, CoverLogoKeepsToTheTextWidthAndAThirdOfThePage) {
  preport::CoverData cover;
  cover.Logo = QImage(4000, 3000, QImage::Format_RGB32);  // far larger than the page
  cover.Logo.fill(Qt::darkBlue);
  ASSERT_TRUE(report.BeginPReport());
  report.EndPReport(cover);
  const doc::PictureItem* logo = nullptr;
  for (const auto& item : doc.page(1).items) {
    if (const auto* picture = std::get_if<doc::PictureItem>(&item)) {
      if (!logo) logo = picture;
    }
  }
  ASSERT_NE(logo, nullptr);
  EXPECT_LE(logo->rect.width(), 10800);
  EXPECT_LE(logo->rect.height(), 15840 / 3);
  EXPECT_NEAR(static_cast<double>(logo->rect.width()) / logo->rect.height(), 4.0 / 3.0, 0.01);
}

TEST_F(ReportLayoutTest, RightClickOnAContentsLineShowsItsPage) {
  FullReport();
  preport::FrmPReportPreview preview;
  ReportDocument built(preview.document());
  BuildAll(built);
  preview.DocumentReady(built.frontPages());
  const Document& doc2 = preview.document();

  // Contents lines for all eleven headings: "…|1|1|" never stood for "…|1|10|" or "…|1|11|".
  const auto lines = doc2.TagsWithPrefix("TOC|");
  ASSERT_EQ(lines.size(), 11u);
  const auto tall = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.name.startsWith("TOC|3|"); });
  ASSERT_NE(tall, lines.end());
  preview.view().ShowPage(tall->page);
  const QPoint inside = tall->rect.center();
  EXPECT_EQ(preview.JumpToTOCEntry(Qt::LeftButton, inside), tall->page);  // a left click does nothing
  EXPECT_EQ(preview.JumpToTOCEntry(Qt::RightButton, QPoint(100, 100)), tall->page);  // not on a line
  EXPECT_EQ(preview.JumpToTOCEntry(Qt::RightButton, inside), 5);  // content page 3 after cover and contents
}

// ---- page headers and the cover ----

constexpr Twips kHeaderBottom = 1440 - 180;  // the header row ends this far above the top margin

// What lies above a page header's bottom edge (reaching below `from`).
std::vector<doc::Item> HeaderItems(const std::vector<doc::Item>& all, Twips from = INT_MIN) {
  std::vector<doc::Item> items;
  for (const auto& item : all) {
    const QRect r = ItemRect(item);
    if (r.top() + r.height() <= kHeaderBottom && r.top() + r.height() > from) items.push_back(item);
  }
  return items;
}

// The header row as one page header was printed before every page's was
// laid out once: the whole table measured and printed just above the top
// margin, in the report's header style.
std::vector<doc::Item> HeaderAsPrintedWhole(Document& report, const std::array<QString, 3>& headers) {
  report.ApplyStyle("Header");
  Document page;
  page.settings() = report.settings();
  page.settings().tableBorder = doc::TableBorder::None;
  page.StartDoc();
  doc::Table table;
  const Twips width = page.textWidth();
  table.columns = {{static_cast<Twips>(0.33 * width), doc::Align::Left, false},
                   {static_cast<Twips>(0.34 * width), doc::Align::Center, false},
                   {static_cast<Twips>(0.33 * width), doc::Align::Right, false}};
  table.header = {headers[0], headers[1], headers[2]};
  page.SetPosition(page.settings().marginLeft, page.settings().marginTop - page.MeasureTable(table) - 180);
  page.AddTable(table);
  return page.page(1).items;
}

std::string Texts(const std::vector<doc::Item>& items) {
  std::string all;
  for (const auto& item : items) {
    if (const auto* text = std::get_if<doc::TextItem>(&item)) {
      all += QString("\"%1\" at %2,%3; ").arg(text->text.left(30)).arg(text->box.x()).arg(text->box.y()).toStdString();
    }
  }
  return all;
}

// Headers of every ordinary shape print on every page exactly as the whole
// header row printed there before: the same texts, boxes and baselines.
TEST_F(ReportLayoutTest, PageHeadersPrintOnEveryPageAsTheirWholeRow) {
  FullReport();
  const std::vector<std::array<QString, 3>> cases = {
      {"Left head", "Centre head", "Right head"},
      {"Two\nlines", "", "Three\nlines\nhere"},
      {"", "A centre header long enough to wrap onto a second line of its column, and on to a third one", ""},
      {"Only left", "", ""},
      {"", "", QString::fromUtf8("用語集: 右")},
      {"", "", ""},
  };
  for (const auto& headers : cases) {
    SCOPED_TRACE(headers[0].toStdString() + "|" + headers[1].toStdString() + "|" + headers[2].toStdString());
    gPReportLayout.Headers = headers;
    Document built;
    ReportDocument builder(built);
    BuildAll(builder);
    ASSERT_GE(built.pageCount(), 10);  // ten in Arial's widths; wider fonts may add one
    const std::vector<doc::Item> whole = HeaderAsPrintedWhole(built, headers);
    EXPECT_EQ(whole.empty(), (headers == std::array<QString, 3>{}));
    for (int page = 1; page <= built.pageCount(); ++page) {
      const std::vector<doc::Item> printed = HeaderItems(built.page(page).items);
      EXPECT_TRUE(printed == whole) << "page " << page << ": " << Texts(printed) << "\nexpected " << Texts(whole);
    }
  }
}

// Lines of letters, as a document pasted whole gives, as many as the layout
// dialog takes (65 535 characters).
QString LargestLines() { return (QString(79, u'x') + u'\n').repeated(820).left(65535); }

// The cover pages: those before the contents.
int CoverPages(const Document& built) {
  const auto contents = built.FindTag("%PDF_HEADER|1|Table of Contents");
  return contents ? contents->page - 1 : 0;
}

// Numbered lines as long as LargestLines: "1:xxx...", "2:xxx...".
QString NumberedLines() {
  QString text;
  for (int i = 1; text.size() < 65535; ++i) {
    const QString number = QString::number(i) + u':';
    text += number + QString(79 - number.size(), u'x') + u'\n';
  }
  return text.left(65535);
}

// The texts of a page's header items that lie in the columns from `left` to
// `right`, in the order printed.
QString HeaderText(const std::vector<doc::Item>& items, Twips left, Twips right) {
  QString text;
  for (const auto& item : HeaderItems(items)) {
    const auto* line = std::get_if<doc::TextItem>(&item);
    if (line && line->box.left() >= left && line->box.left() < right) text += line->text;
  }
  return text;
}

// The largest title and headers: every page shows the same header, each
// column the first lines of its text that fit between the page's top edge
// and the top margin (less the gap above it), cut at a line: nothing lies
// above the page or reaches into the margin. The headers add no page, and
// the title is printed once, whole, on the cover's pages, which come first.
TEST_F(ReportLayoutTest, TheLargestTitleAndHeadersShowTheirFirstLinesAndAddNoPage) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  FullReport();
  const QString text = LargestLines();
  gPReportLayout.Title = text;
  Document titleOnly;
  ReportDocument titleOnlyBuilder(titleOnly);
  BuildAll(titleOnlyBuilder);
  const QString header = NumberedLines();
  gPReportLayout.Headers = {header, header, header};
  BuildAll(report);
  Document& built = doc;
  const int cover = CoverPages(built);
  EXPECT_EQ(built.pageCount(), titleOnly.pageCount());
  EXPECT_EQ(built.pageCount(), 10 - 1 + cover);  // the ordinary report's pages, the cover as long as its title
  EXPECT_GT(cover, 50);
  EXPECT_LT(cover, 100);

  const std::vector<doc::Item> first = HeaderItems(built.page(1).items);
  ASSERT_GE(first.size(), 3u * 6);
  const QString unbroken = QString(header).remove(u'\n');
  const Twips third = (built.pageWidth() - 2 * 720) / 3;
  for (int column = 0; column < 3; ++column) {
    SCOPED_TRACE(column);
    const QString shown = HeaderText(first, 720 + column * third, 720 + (column + 1) * third);
    EXPECT_TRUE(unbroken.startsWith(shown)) << shown.toStdString();
    EXPECT_GE(shown.size(), 3 * 79) << shown.toStdString();
  }
  for (int page = 1; page <= built.pageCount(); ++page) {
    SCOPED_TRACE(page);
    const std::vector<doc::Item> printed = HeaderItems(built.page(page).items);
    EXPECT_TRUE(printed == first) << Texts(printed);
    for (const auto& item : printed) EXPECT_GE(ItemRect(item).top(), 0) << Texts({item});
  }

  QString title;
  for (int page = 1; page <= built.pageCount(); ++page) {
    for (const auto& item : built.page(page).items) {
      const auto* line = std::get_if<doc::TextItem>(&item);
      if (line && line->format.pointSize == 24 && line->text.startsWith(u'x')) {
        EXPECT_LE(page, cover);
        title += line->text;
      }
    }
  }
  EXPECT_EQ(title, QString(text).remove(u'\n'));
}

// One header of the largest size beside two short ones: the short ones stay
// on every page where they stand without it, and the long one shows its
// first lines from the page's top edge down, the last it shows ending with
// them just above the top margin. Its column holds it: nothing of it
// crosses into the others'.
TEST_F(ReportLayoutTest, ALargestHeaderLeavesTheOtherTwoInTheirPlaces) {
  FullReport();
  const QString largest = NumberedLines();
  const std::array<QString, 3> shortHeaders = {"Left head", "Centre head", "Right head"};
  for (std::size_t big = 0; big < 3; ++big) {
    SCOPED_TRACE(big);
    std::array<QString, 3> without = shortHeaders;
    without[big] = QString();
    gPReportLayout.Headers = without;
    Document plain;
    ReportDocument plainBuilder(plain);
    BuildAll(plainBuilder);
    std::array<QString, 3> with = shortHeaders;
    with[big] = largest;
    gPReportLayout.Headers = with;
    Document built;
    ReportDocument builder(built);
    BuildAll(builder);
    ASSERT_EQ(built.pageCount(), plain.pageCount());

    // The long header's column: widths of a third, a little more, and a third of the text width.
    const double textWidth = built.pageWidth() - 2 * 720;
    const std::array<Twips, 3> widths = {static_cast<Twips>(std::floor(0.33 * textWidth)),
                                         static_cast<Twips>(std::floor(0.34 * textWidth)),
                                         static_cast<Twips>(std::floor(0.33 * textWidth))};
    Twips columnLeft = 720;
    for (std::size_t c = 0; c < big; ++c) columnLeft += widths[c];
    const Twips columnRight = columnLeft + widths[big];
    for (int page = 1; page <= built.pageCount(); ++page) {
      SCOPED_TRACE(page);
      const std::vector<doc::Item> expected = HeaderItems(plain.page(page).items);
      ASSERT_EQ(expected.size(), 2u) << Texts(expected);
      std::vector<doc::Item> others;
      int lowestLong = INT_MIN;
      QString shown;
      for (const auto& item : HeaderItems(built.page(page).items)) {
        const auto* text = std::get_if<doc::TextItem>(&item);
        if (text && (text->text.front().isDigit() || text->text.startsWith(u'x'))) {
          EXPECT_GE(text->box.left(), columnLeft);
          EXPECT_LE(text->box.left() + text->box.width(), columnRight);
          EXPECT_GE(text->box.top(), 0);
          lowestLong = std::max(lowestLong, text->baseline);
          shown += text->text;
        } else {
          others.push_back(item);
        }
      }
      EXPECT_TRUE(others == expected) << Texts(others) << "\nexpected " << Texts(expected);
      EXPECT_EQ(lowestLong, std::get<doc::TextItem>(expected.front()).baseline);
      EXPECT_TRUE(shown.startsWith("1:x")) << shown.toStdString();
      EXPECT_TRUE(QString(largest).remove(u'\n').startsWith(shown)) << shown.toStdString();
    }
  }
}

// A title longer than the cover page goes on over the next pages, and they
// are the cover too: the cover's first page, with the logo and the title's
// first line, is page 1, the contents follow the cover's last page, and no
// cover page carries a page number or the footer logo.
TEST_F(ReportLayoutTest, ATitleLongerThanTheCoverPageKeepsTheCoverFirst) {
  FullReport();
  // The content pages, as the report with its one-line title has them
  // (eight in Arial's widths).
  int content = 0;
  {
    Document ordinary;
    ReportDocument builder(ordinary);
    BuildAll(builder);
    content = ordinary.pageCount() - CoverPages(ordinary) - gPReportFrontPages;
  }
  ASSERT_GE(content, 8);
  QStringList lines;
  for (int i = 1; i <= 60; ++i) lines << QString("Title line %1").arg(i);
  gPReportLayout.Title = lines.join(u'\n');
  preport::FrmPReportPreview preview;
  ReportDocument built(preview.document());
  BuildAll(built);
  preview.DocumentReady(built.frontPages());
  const Document& pages = preview.document();
  const int cover = CoverPages(pages);
  ASSERT_GE(cover, 2);
  ASSERT_EQ(gPReportFrontPages, 1);
  const int front = cover + gPReportFrontPages;
  ASSERT_EQ(pages.pageCount(), front + content);

  const auto textsOf = [&](int page) {
    QStringList texts;
    for (const auto& item : pages.page(page).items) {
      if (const auto* text = std::get_if<doc::TextItem>(&item)) texts << text->text;
    }
    return texts;
  };
  const auto picturesOf = [&](int page) {
    return std::count_if(pages.page(page).items.begin(), pages.page(page).items.end(),
                         [](const auto& item) { return std::holds_alternative<doc::PictureItem>(item); });
  };
  QStringList title;
  for (int page = 1; page <= pages.pageCount(); ++page) {
    SCOPED_TRACE(page);
    const QStringList texts = textsOf(page);
    for (const QString& text : texts) {
      if (text.startsWith("Title line ")) {
        EXPECT_LE(page, cover);
        title << text;
      }
    }
    const QString number = texts.filter(QRegularExpression("^Page \\d+ of \\d+$")).join(',');
    if (page <= front) {
      EXPECT_TRUE(number.isEmpty()) << number.toStdString();
    } else {
      EXPECT_EQ(number, QString("Page %1 of %2").arg(page - front).arg(content));
    }
    // The cover's logo on its first page, the footer logo on no cover page.
    EXPECT_EQ(picturesOf(page) > 0, page == 1 || page > cover) << picturesOf(page);
  }
  EXPECT_EQ(title, lines);
  EXPECT_TRUE(textsOf(1).startsWith("Title line 1"));
  EXPECT_TRUE(textsOf(cover).contains("Source Logfile"));
  EXPECT_TRUE(textsOf(cover).contains("Report Type: Custom"));
  EXPECT_TRUE(textsOf(cover + 1).contains("Table of Contents"));
  EXPECT_TRUE(textsOf(front + 1).contains("Preface"));
  const auto outline = pages.FindTag("%PDF_HEADER|1|Title line 1\n");
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->page, 1);

  // A right click on the contents line of content page 3 still shows it.
  const auto lines3 = pages.TagsWithPrefix("TOC|3|");
  ASSERT_FALSE(lines3.empty());
  preview.view().ShowPage(lines3.front().page);
  EXPECT_EQ(preview.JumpToTOCEntry(Qt::RightButton, lines3.front().rect.center()), front + 3);
}


// ---- text that runs right to left ----

// Lines of the page's text items in the size, by baseline (in order down
// the page): the lines' extents and their texts.
struct PrintedLine {
  QRect box;
  QString text;
};
std::vector<PrintedLine> LinesOfSize(const doc::Page& page, double pointSize) {
  std::map<int, PrintedLine> lines;
  for (const auto& item : page.items) {
    const auto* text = std::get_if<doc::TextItem>(&item);
    if (!text || text->format.pointSize != pointSize) continue;
    PrintedLine& line = lines[text->baseline];
    line.box |= text->box;
    line.text += text->text;
  }
  std::vector<PrintedLine> ordered;
  for (auto& [baseline, line] : lines) ordered.push_back(line);
  return ordered;
}

// A title, headers, preface, summary and note in Hebrew, Arabic, Hebrew
// with digits and Latin words, or a script no installed font may hold: all
// of it lies inside the page, the text of the body inside the margins. The
// title is centred; the paragraphs of the preface, the summary and the note
// are aligned as the text box aligns them (left at the right margin, right
// at the left one, a long paragraph's lines from the right); the header
// columns keep to their sides of the page. Each reads back as written.
TEST_F(ReportLayoutTest, RightToLeftTextLiesInsideThePageAlignedAsInTheBox) {
  FullReport();
  constexpr Twips kLeft = 720;
  constexpr Twips kRight = 12240 - 720;
  for (const testing_support::ScriptSample& sample : testing_support::kRightToLeftSamples) {
    SCOPED_TRACE(sample.script);
    const QString text = QString::fromUtf8(sample.text);
    gPReportLayout.Title = text;
    gPReportLayout.Headers = {text, text, text};
    doc::RichParagraph longer;
    longer.runs.push_back({QString(text + u' ').repeated(30).trimmed(), doc::CharFormat{"Arial", 12}});
    AlignedBodies(text, {longer});
    Document built;
    ReportDocument builder(built);
    BuildAll(builder);

    const QRect page(0, 0, built.pageWidth(), built.pageHeight());
    int bodies = 0;
    for (int n = 1; n <= built.pageCount(); ++n) {
      SCOPED_TRACE(n);
      for (const auto& item : built.page(n).items) {
        EXPECT_TRUE(page.contains(ItemRect(item))) << Texts({item});
      }
      const std::vector<PrintedLine> lines = LinesOfSize(built.page(n), 12);
      if (lines.empty()) continue;
      ++bodies;
      ASSERT_GT(lines.size(), 4u);
      for (const PrintedLine& line : lines) {
        EXPECT_GE(line.box.left(), kLeft);
        EXPECT_LE(line.box.left() + line.box.width(), kRight);
      }
      for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)].text, text);
      EXPECT_NEAR(lines[0].box.left() + lines[0].box.width(), kRight, 20);
      EXPECT_NEAR(lines[1].box.center().x(), (kLeft + kRight) / 2, 20);
      EXPECT_NEAR(lines[2].box.left(), kLeft, 20);
      EXPECT_NEAR(lines[3].box.left() + lines[3].box.width(), kRight, 20);
    }
    EXPECT_EQ(bodies, 3);  // the preface, the note's page, the summary

    const std::vector<PrintedLine> title = LinesOfSize(built.page(1), 24);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].text, text);
    EXPECT_NEAR(title[0].box.center().x(), built.pageWidth() / 2, 20);

    // The header row: columns of a third, a little more, and a third of the
    // text width, each text inside its own, at its side (the cells' padding
    // from the edge).
    const double textWidth = kRight - kLeft;
    const Twips left = kLeft;
    const Twips centre = left + static_cast<Twips>(std::floor(0.33 * textWidth));
    const Twips right = centre + static_cast<Twips>(std::floor(0.34 * textWidth));
    const Twips end = right + static_cast<Twips>(std::floor(0.33 * textWidth));
    std::vector<QRect> cells;
    for (const auto& item : HeaderItems(built.page(2).items)) cells.push_back(ItemRect(item));
    QRect inLeft;
    QRect inCentre;
    QRect inRight;
    for (const QRect& r : cells) {
      EXPECT_GE(r.top(), 0);
      (r.left() < centre ? inLeft : r.left() < right ? inCentre : inRight) |= r;
    }
    EXPECT_NEAR(inLeft.left(), left + 60, 2);
    EXPECT_LE(inLeft.left() + inLeft.width(), centre);
    EXPECT_NEAR(inCentre.center().x(), (centre + right) / 2, 20);
    EXPECT_GE(inRight.left(), right);
    EXPECT_NEAR(inRight.left() + inRight.width(), end - 60, 2);
  }
}

}  // namespace
