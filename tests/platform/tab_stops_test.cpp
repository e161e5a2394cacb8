// Tabs on paper where the text box shows them: the default stops, a
// paragraph's own (RTF \tx) and a table's cell edges (\cellx), in the box,
// on the page the preview draws and in the PDF, the same in inches from the
// text's left edge; the stops kept through Save Text to File and the layout
// check's wire form, and bounded; a pasted HTML table taken as an RTF table
// is; tabs in a paragraph that runs right to left.
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document_fixture.h"
#include "platform/document/document.h"
#include "platform/document/pdf.h"
#include "platform/document/render.h"
#include "platform/document/rich_text_box.h"
#include "platform/document/rich_text_wire.h"
#include "platform/document/rtf.h"
#include "platform/document/text_extent.h"
#include "support/mime_into_box.h"
#include "support/pdf_info.h"
#include "support/script_samples.h"
#include "support/tab_columns.h"
#include "support/temp_dir.h"

namespace {

using namespace platform::doc;
using document_fixture::App;
using testing_support::Aligned;
using testing_support::BoxColumns;
using testing_support::Column;
using testing_support::PdfColumns;
using testing_support::SameColumns;
using Line = testing_support::ColumnLine;

std::string Rtf(const std::string& body) {
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs22 " + body + "}";
}

// A table as Word writes one: each row's definition (its left edge and
// cell edges), then its cells.
std::string RtfTable(const std::vector<std::vector<std::string>>& rows, const std::string& definition) {
  std::string rtf;
  for (const auto& row : rows) {
    rtf += "\\trowd" + definition + "\\pard\\intbl ";
    for (const std::string& cell : row) rtf += cell + "\\cell ";
    rtf += "\\row ";
  }
  return rtf + "\\pard\\par ";
}

// The text as the printed report prints a preface.
void PrintInto(Document& doc, const RichText& text) {
  doc.StartDoc();
  doc.SetCurrentY(doc.settings().marginTop + 720);
  doc.PrintRichText(text);
  doc.EndDoc();
}

// The page as the preview draws it, at 288 dots to the inch. In each line's
// band, a run of ink after a gap of more than 6 points (a word's spaces are
// narrower) is a column; it begins where its first letter's ink begins less
// that letter's left side bearing, as `box` names the letter.
std::vector<Line> PreviewColumns(const Document& doc, const std::vector<Line>& box) {
  constexpr double kDpi = 288;
  constexpr double kScale = kDpi / kTwipsPerInch;
  QImage page(static_cast<int>(doc.pageWidth() * kScale), static_cast<int>(doc.pageHeight() * kScale),
              QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    painter.scale(kScale, kScale);
    RenderPage(doc, 1, painter);
  }
  // The lines' bands and formats, in the order printed.
  std::vector<std::pair<QRect, CharFormat>> bands;
  for (const Item& item : doc.page(1).items) {
    const auto* t = std::get_if<TextItem>(&item);
    if (!t || t->text.trimmed().isEmpty()) continue;
    if (bands.empty() || bands.back().first.top() != t->box.top()) bands.push_back({QRect(), t->format});
    bands.back().first |= t->box;
  }
  std::vector<Line> lines;
  for (std::size_t l = 0; l < bands.size(); ++l) {
    const QRect band = bands[l].first;
    std::vector<bool> ink(static_cast<std::size_t>(page.width()), false);
    for (int y = static_cast<int>(band.top() * kScale); y < static_cast<int>(band.bottom() * kScale); ++y) {
      for (int x = 0; x < page.width(); ++x) {
        if (qGray(page.pixel(x, y)) < 160) ink[static_cast<std::size_t>(x)] = true;
      }
    }
    const QFontMetricsF metrics(TwipFont(bands[l].second));
    Line line;
    int blank = page.width();
    for (int x = 0; x < page.width(); ++x) {
      if (!ink[static_cast<std::size_t>(x)]) {
        ++blank;
        continue;
      }
      if (blank > 6 * kDpi / 72) {
        const std::size_t k = line.size();
        const QString word = l < box.size() && k < box[l].size() ? box[l][k].word : QStringLiteral("?");
        const double bearing = metrics.leftBearing(word.front()) * kScale;
        line.push_back({word, (x - bearing) / kDpi});
      }
      blank = 0;
    }
    const double left = line.empty() ? 0 : line.front().inches;
    for (Column& c : line) c.inches -= left;
    lines.push_back(std::move(line));
  }
  return lines;
}

// The box's columns stand in the preview and in the PDF where the box shows them.
void ExpectPrintedAsInTheBox(RichTextBox& box) {
  box.resize(1000, 600);
  const std::vector<Line> shown = BoxColumns(box);
  ASSERT_FALSE(shown.empty());
  Document doc;
  PrintInto(doc, box.Rich());
  EXPECT_TRUE(SameColumns(shown, PreviewColumns(doc, shown))) << "the preview";
  const testing_support::TempDir dir;
  const QString pdf = QString::fromStdString((dir.path() / "columns.pdf").string());
  ASSERT_EQ(WritePdf(doc, pdf.toStdString(), {"Lumivar", "Columns"}), platform::WriteResult::Written);
  EXPECT_TRUE(SameColumns(shown, PdfColumns(pdf, 1, shown))) << "the PDF";
}

const std::vector<std::vector<std::string>> kRows = {
    {"Row 0", "Link 0", "0 %"}, {"Row 1", "Link 12 (backup)", "100 %"}, {"Row 12", "Link 3", "7.5 %"}};

// Columns of a preface read by Get Text from File print where the box shows
// them, for the box's default stops, a paragraph's own and a table's cell
// edges (a table read from RTF is a paragraph a row), in the preface's
// font, indented or not.
TEST(TabStopsTest, ColumnsPrintWhereTheBoxShowsThem) {
  App();
  std::string tabbed;
  for (const auto& row : kRows) tabbed += row[0] + "\\tab " + row[1] + "\\tab " + row[2] + "\\par ";
  const struct {
    const char* name;
    std::string rtf;
    bool aligned;  // every row's columns line up in the box
  } cases[] = {
      {"the box's default stops", Rtf("Interface\\tab Link\\tab Load\\par Row 0\\tab Link 0\\tab 0 %\\par "), true},
      {"default stops overrun by a long cell", Rtf(tabbed), false},
      {"a paragraph's own stops", Rtf("\\pard\\tx2880\\tx5760 " + tabbed), true},
      {"stops of an indented paragraph", Rtf("\\pard\\li720\\fi360\\tx2880\\tx5760\\fs28\\b " + tabbed), true},
      {"a table's cell edges", Rtf(RtfTable(kRows, "\\trgaph108\\trleft-108\\cellx2000\\cellx5200\\cellx7000")),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichTextBox box;
    box.SetDefaultFormat(CharFormat{"Arial", 11});
    ASSERT_FALSE(box.TakeFileBytes(c.rtf, 1252));
    ExpectPrintedAsInTheBox(box);
    if (c.aligned) {
      EXPECT_TRUE(Aligned(BoxColumns(box)));
    }
  }
}

// A table's row is one paragraph, its cells apart by tabs (none after the
// last), with a stop where each cell but the first begins: the cell edges
// from the row's left edge. A paragraph's own stops are measured from its
// left indent. Kept through Save Text to File and Get Text from File.
TEST(TabStopsTest, StopsReadFromRtfAreKeptThroughSaveTextToFile) {
  App();
  const struct {
    const char* name;
    std::string rtf;
    QString text;
    std::vector<Twips> stops;
  } cases[] = {
      {"a table", Rtf(RtfTable({{"a", "b", "c"}}, "\\trgaph108\\trleft-108\\cellx2000\\cellx5200\\cellx7000")),
       "a\tb\tc", {2108, 5308}},
      {"a table at the margin, its last cell empty", Rtf(RtfTable({{"a", "b", ""}}, "\\cellx1000\\cellx3000\\cellx4000")),
       "a\tb\t", {1000, 3000}},
      {"stops of an indented paragraph", Rtf("\\pard\\li720\\tqr\\tx5760\\tx2880 a\\tab b\\tab c\\par "), "a\tb\tc",
       {2160, 5040}},
      {"stops past the indent only", Rtf("\\pard\\li2880\\tx1440\\tx2880\\tx4320 a\\tab b\\par "), "a\tb", {1440}},
      {"stops undone by \\pard", Rtf("\\pard\\tx2880 a\\par\\pard b\\tab c\\par "), "a\nb\tc", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichTextBox box;
    ASSERT_FALSE(box.TakeFileBytes(c.rtf, 1252));
    RichText held = box.Rich();
    while (!held.paragraphs.empty() && held.paragraphs.back().runs.empty()) held.paragraphs.pop_back();
    EXPECT_EQ(held.PlainText(), c.text);
    EXPECT_EQ(held.paragraphs.back().tabStops, c.stops);

    const testing_support::TempDir dir;
    const QString saved = QString::fromStdString((dir.path() / "saved.rtf").string());
    std::error_code error;
    ASSERT_EQ(box.SaveFile(saved, 1252, error), platform::WriteResult::Written) << error.message();
    RichTextBox again;
    ASSERT_TRUE(again.LoadFile(saved, 1252, error)) << error.message();
    EXPECT_EQ(again.Rich(), box.Rich());
  }
}

// A paragraph keeps at most kMaxTabStops stops, however many a file gives:
// a tab looks its stop up among them, in the box, in print and in the
// estimate. The first ones are kept; a table of more columns puts the rest
// at the default stops.
TEST(TabStopsTest, AParagraphKeepsAtMostItsBoundOfStops) {
  App();
  std::string many;
  std::string edges;
  for (int i = 1; i <= 100'000; ++i) many += "\\tx" + std::to_string(i * 10);
  for (int i = 1; i <= 1000; ++i) edges += "\\cellx" + std::to_string(i * 20);
  const RichText stops = ReadRtf(Rtf("\\pard" + many + " a\\tab b\\par "));
  ASSERT_EQ(stops.paragraphs.size(), 1u);
  EXPECT_EQ(stops.paragraphs[0].tabStops.size(), kMaxTabStops);
  EXPECT_EQ(stops.paragraphs[0].tabStops.front(), 10);
  const RichText table = ReadRtf(Rtf(RtfTable({std::vector<std::string>(1000, "x")}, edges)));
  ASSERT_FALSE(table.paragraphs.empty());
  EXPECT_EQ(table.paragraphs[0].tabStops.size(), kMaxTabStops);
  EXPECT_EQ(table.paragraphs[0].PlainText().count(QLatin1Char('\t')), 999);

  // Stops out of order, twice over, or out of range are kept as a paragraph keeps them.
  EXPECT_EQ(KeptTabStops({3000, -5, 0, 1000, 3000, kMaxIndent + 1, 2000}), (std::vector<Twips>{1000, 2000, 3000}));
  RichParagraph unkept;
  unkept.runs.push_back({QStringLiteral("a\tb\tc"), CharFormat{}});
  for (int i = 0; i < 10'000; ++i) unkept.tabStops.push_back(10'000 - i);
  RichTextBox box;
  box.SetRich(RichText{{unkept}});
  EXPECT_EQ(box.Rich().paragraphs.front().tabStops.size(), kMaxTabStops);
  EXPECT_EQ(box.document()->begin().blockFormat().tabPositions().size(), static_cast<qsizetype>(kMaxTabStops));
}

// The layout check's answer carries each paragraph's stops, and a count of
// stops or a stop out of range is refused: the answer comes from outside
// the window.
TEST(TabStopsTest, TheWireFormCarriesTheStopsAndRefusesBadOnes) {
  RichParagraph p;
  p.runs.push_back({QStringLiteral("a\tb"), CharFormat{}});
  p.tabStops = {1, 2880, kMaxIndent};
  const auto encoded = [](const RichParagraph& paragraph) {
    wire::Writer out;
    out.Text(RichText{{paragraph}});
    return out.Take();
  };
  const std::string bytes = encoded(p);
  RichText back;
  wire::Reader in(bytes);
  ASSERT_TRUE(in.Text(back));
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(back.paragraphs.at(0).tabStops, p.tabStops);

  // The stops come just before the paragraph's direction (its last byte):
  // their count 8 + 4 * 3 bytes before it, each stop 4 bytes.
  const std::size_t count = bytes.size() - 1 - 8 - 12;
  const auto refused = [](std::string wrong) {
    wire::Reader reader(wrong);
    RichText none;
    return !reader.Text(none);
  };
  const auto withStop = [&](std::size_t k, std::int32_t value) {
    std::string wrong = bytes;
    for (int i = 0; i < 4; ++i) wrong[count + 8 + 4 * k + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    return wrong;
  };
  EXPECT_TRUE(refused(withStop(0, 0)));
  EXPECT_TRUE(refused(withStop(2, kMaxIndent + 1)));
  EXPECT_TRUE(refused(withStop(1, 1)));  // not past the one before it
  EXPECT_TRUE(refused(withStop(1, -2880)));
  std::string huge = bytes;
  huge.replace(count, 8, std::string("\0\0\0\0\0\0\0\x10", 8));
  EXPECT_TRUE(refused(huge));
  RichParagraph many = p;
  many.tabStops.clear();
  for (Twips i = 1; i <= static_cast<Twips>(kMaxTabStops) + 1; ++i) many.tabStops.push_back(i);
  std::string tooMany;
  {
    // Written by hand: the writer keeps to the bound.
    wire::Writer out;
    out.U64(1);
    out.U8(0);
    for (int i = 0; i < 5; ++i) out.I32(0);
    out.U64(0);
    out.U64(many.tabStops.size());
    for (const Twips stop : many.tabStops) out.I32(stop);
    out.U8(0);  // the direction
    tooMany = out.Take();
  }
  EXPECT_TRUE(refused(tooMany));
  tooMany.erase(tooMany.size() - 5, 4);
  tooMany.replace(8 + 1 + 20 + 8, 8, std::string("\x40\0\0\0\0\0\0\0", 8));
  EXPECT_FALSE(refused(tooMany)) << "exactly the bound";
}

// A table pasted as HTML comes in as an RTF table does: a paragraph a row,
// a tab between two cells, and stops where its columns line up (after the
// widest text of each and a gap), in the box and on paper alike.
TEST(TabStopsTest, APastedHtmlTableComesInAsAParagraphARow) {
  App();
  std::string html = "<p>Before.</p><table border=1>";
  for (const auto& row : kRows) html += "<tr><td>" + row[0] + "</td><td>" + row[1] + "</td><td>" + row[2] + "</td></tr>";
  html += "<tr><td colspan=2>Spans two</td><td rowspan=2>Last<br>of all</td></tr><tr><td>A\tb</td><td></td></tr>";
  html += "</table><p>After.</p>";
  RichTextBox box;
  box.SetDefaultFormat(CharFormat{"Arial", 11});
  auto data = std::make_unique<QMimeData>();
  data->setHtml(QString::fromStdString(html));
  testing_support::Paste(box, std::move(data));

  QStringList texts;
  std::vector<std::vector<Twips>> stops;
  for (const RichParagraph& p : box.Rich().paragraphs) {
    if (p.PlainText().isEmpty()) continue;
    texts << p.PlainText();
    stops.push_back(p.tabStops);
  }
  EXPECT_EQ(texts, (QStringList{"Before.", "Row 0\tLink 0\t0 %", "Row 1\tLink 12 (backup)\t100 %",
                                "Row 12\tLink 3\t7.5 %", "Spans two\t\tLast of all", "A b\t\t", "After."}));
  ASSERT_EQ(stops.size(), 7u);
  ASSERT_EQ(stops[1].size(), 2u);
  EXPECT_GT(stops[1][0], 0);
  EXPECT_GT(stops[1][1], stops[1][0] + 1000);  // past "Link 12 (backup)"
  for (std::size_t row = 2; row <= 5; ++row) EXPECT_EQ(stops[row], stops[1]);
  EXPECT_TRUE(stops.front().empty());

  RichTextBox rows;
  rows.SetDefaultFormat(CharFormat{"Arial", 11});
  RichText table = box.Rich();
  std::erase_if(table.paragraphs, [](const RichParagraph& p) { return p.tabStops.empty(); });
  table.paragraphs.resize(3);
  rows.SetRich(table);
  ExpectPrintedAsInTheBox(rows);
  EXPECT_TRUE(Aligned(BoxColumns(rows)));
}

// A paragraph that runs right to left keeps its tabs and stops sane: it
// prints inside the page, each piece between tabs drawn apart.
TEST(TabStopsTest, RightToLeftParagraphsWithTabsPrintInsideThePage) {
  App();
  const QString hebrew = QString::fromUtf8(testing_support::kRightToLeftSamples[0].text);
  for (const std::vector<Twips>& stops : {std::vector<Twips>{}, std::vector<Twips>{1440, 5000, 9000}}) {
    RichParagraph p;
    p.tabStops = stops;
    p.runs.push_back({hebrew + "\t" + hebrew + "\t12\t" + hebrew, CharFormat{"Arial", 11}});
    for (const Align align : {Align::Left, Align::Center, Align::Right}) {
      p.align = align;
      Document doc;
      PrintInto(doc, RichText{{p, p}});
      for (const Item& item : doc.page(1).items) {
        const auto* t = std::get_if<TextItem>(&item);
        if (!t) continue;
        EXPECT_FALSE(t->text.contains(QLatin1Char('\t')));
        EXPECT_GE(t->box.left(), doc.settings().marginLeft);
        EXPECT_LE(t->box.right(), doc.pageWidth() - doc.settings().marginRight);
      }
    }
  }
}

}  // namespace
