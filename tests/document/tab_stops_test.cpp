// Tabs on paper where the text box shows them: the default stops and a
// paragraph's own (RTF \tx), in the box, on the page the preview draws and
// in the PDF, the same in inches from the line's beginning, the lines as
// far apart; list items where Word shows them; the stops kept through Save
// Text to File and the layout check's wire form, and bounded; tabs in a
// paragraph that runs right to left. (Tables: tables_test.cpp.)
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/rich_text_box.h"
#include "document/rich_text_wire.h"
#include "document/rtf.h"
#include "document_fixture.h"
#include "support/needed_fonts.h"
#include "support/script_samples.h"
#include "support/tab_columns.h"

namespace {

using namespace doc;
using document_fixture::App;
using document_fixture::PrefaceRtf;
using testing_support::Aligned;
using testing_support::BoxColumns;
using testing_support::ExpectPrintedAsInTheBox;
using testing_support::From;
using testing_support::PrintInto;
using testing_support::ShownAndPrinted;

const std::vector<std::vector<std::string>> kRows = {
    {"Row 0", "Link 0", "0 %"}, {"Row 1", "Link 12 (backup)", "100 %"}, {"Row 12", "Link 3", "7.5 %"}};

// Columns of a preface read by Get Text from File print where the box shows
// them, for the box's default stops and a paragraph's own, in the
// preface's font, indented or not.
TEST(TabStopsTest, ColumnsPrintWhereTheBoxShowsThem) {
  App();
  // Laid out in Arial's metrics: where its words and columns fall is set out for them.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  std::string tabbed;
  for (const auto& row : kRows) tabbed += row[0] + "\\tab " + row[1] + "\\tab " + row[2] + "\\par ";
  const struct {
    const char* name;
    std::string rtf;
    bool aligned;  // every row's columns line up in the box
  } cases[] = {
      {"the box's default stops",
       PrefaceRtf("Interface\\tab Link\\tab Load\\par Row 0\\tab Link 0\\tab 0 %\\par "), true},
      {"default stops overrun by a long cell", PrefaceRtf(tabbed), false},
      {"a paragraph's own stops", PrefaceRtf("\\pard\\tx2880\\tx5760 " + tabbed), true},
      {"stops of an indented paragraph", PrefaceRtf("\\pard\\li720\\fi360\\tx2880\\tx5760\\fs28\\b " + tabbed), true},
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

// Lines of many tabs at many stops of the paragraph's own, a few points
// apart, or past its last stop print where the box shows them (in the PDF,
// whose words pdftotext places exactly: the preview is read from its
// painted page, which parts no pieces this close): the printed page places
// a line's pieces between tabs in one pass, each tab at the stop the
// layout takes, as Qt's own cursor positions do (asked for each piece,
// they took a line of tabs the cube of its tabs).
TEST(TabStopsTest, LinesOfManyTabsPrintWhereTheBoxShowsThem) {
  App();
  // The stops are a few points apart, set against Arial's widths.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  std::string dense = "\\pard";
  for (int stop = 1; stop <= 64; ++stop) dense += "\\tx" + std::to_string(stop * 150 + stop % 3 * 40);
  // Lines of eight pieces, one of them empty (two tabs together).
  std::string lines;
  for (int line = 0; line < 6; ++line) {
    lines += "Link " + std::to_string(line) + "\\tab w\\tab 12.5 %\\tab\\tab x\\tab Link\\tab w\\tab 7 %\\par ";
  }
  for (const std::string& stops : {dense, std::string("\\pard\\tx300\\tx700")}) {
    SCOPED_TRACE(stops);
    RichTextBox box;
    box.SetDefaultFormat(CharFormat{"Arial", 11});
    ASSERT_FALSE(box.TakeFileBytes(PrefaceRtf(stops + " " + lines), 1252));
    const testing_support::ColumnsShownAndPrinted shown = ShownAndPrinted(box);
    ASSERT_EQ(shown.box.size(), 6u);
    EXPECT_EQ(shown.box.front().columns.size(), 7u);
    EXPECT_TRUE(testing_support::SameColumns(shown.box, shown.pdf));
  }
}

// An RTF text in Arial 11 whose font 1 is Symbol, as Word writes bullets.
std::string ListRtf(const std::string& body) {
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\ftech\\fcharset2 Symbol;}}\\f0\\fs22 " +
         body + "}";
}

// List items stand where Word shows them: a tab after the number or bullet
// of a hanging first line goes to the paragraph's stop, measured from the
// text's left edge as RTF measures it, or, with no stop before it, to the
// left indent (the stop a hanging indent makes); after a first-line indent
// it goes to the stop as measured from the edge too. In the box, the
// preview and the PDF alike, within a point; the stops come back from the
// box and from Save Text to File as the file gave them.
TEST(TabStopsTest, ListItemsStandWhereWordShowsThem) {
  App();
  // Laid out in Arial's metrics: where its words and columns fall is set out for them.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  const struct {
    const char* name;
    std::string rtf;
    std::vector<Twips> stops;  // as the file gives them
    double inches;             // where the item's text begins, from the text's left edge
  } cases[] = {
      {"a number, its stop at the left indent", "\\pard\\li720\\fi-360\\tx720 1.\\tab Item one\\par ", {720}, 0.5},
      {"a number, no stop", "\\pard\\li720\\fi-360 2.\\tab Item two\\par ", {}, 0.5},
      {"a number as Word writes one",
       "{\\listtext\\pard\\plain\\f0\\fs22 3.\\tab}\\pard\\fi-360\\li720\\jclisttab\\tx720\\ls2 Item three\\par ", {720},
       0.5},
      {"a bullet (U+2022)", "\\pard\\li720\\fi-360\\tx720 \\u8226?\\tab Bullet\\par ", {720}, 0.5},
      {"a bullet in Symbol as Word writes one",
       "{\\listtext\\pard\\plain\\f1\\fs22 \\'b7\\tab}\\pard\\fi-360\\li720\\jclisttab\\tx720\\ls1 Symbol bullet\\par ",
       {720}, 0.5},
      {"a bullet in Symbol as WordPad writes one",
       "{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720 WordPad bullet\\par ",
       {}, 0.5},
      {"a second level", "\\pard\\li1440\\fi-360\\tx1440 a.\\tab Sub item\\par ", {1440}, 1.0},
      {"a stop before the hanging indent", "\\pard\\li1440\\fi-1440\\tx720 Term\\tab Meaning\\par ", {720}, 0.5},
      {"stops past the hanging indent", "\\pard\\li720\\fi-360\\tx2880\\tx4320 4.\\tab Item four\\par ",
       {2880, 4320}, 0.5},
      {"a first-line indent", "\\pard\\fi360\\tx720 A\\tab After a first-line indent\\par ", {720}, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichTextBox box;
    box.SetDefaultFormat(CharFormat{"Arial", 11});
    ASSERT_FALSE(box.TakeFileBytes(ListRtf(c.rtf), 1252));
    const testing_support::ColumnsShownAndPrinted lines = ShownAndPrinted(box, From::TextEdge);
    for (const auto& [where, shown] : {std::pair{"the box", &lines.box}, std::pair{"the preview", &lines.preview},
                                       std::pair{"the PDF", &lines.pdf}}) {
      ASSERT_FALSE(shown->empty()) << where;
      ASSERT_EQ(shown->front().columns.size(), 2u) << where << ": " << testing_support::Described(*shown);
      EXPECT_NEAR(shown->front().columns[1].inches, c.inches, testing_support::kPointInches)
          << where << ": " << testing_support::Described(*shown);
    }
    EXPECT_TRUE(testing_support::SameColumns(lines.box, lines.preview)) << "the preview";
    EXPECT_TRUE(testing_support::SameColumns(lines.box, lines.pdf)) << "the PDF";

    const RichText held = box.Rich();
    ASSERT_FALSE(held.paragraphs.empty());
    EXPECT_EQ(held.paragraphs.front().tabStops, c.stops);
    const std::string saved = WriteRtf(held, 1252);
    for (const Twips stop : c.stops) {
      EXPECT_NE(saved.find("\\tx" + std::to_string(stop)), std::string::npos) << saved;
    }
    EXPECT_TRUE(document_fixture::SavedAndReadBackAsHeld(box));
  }
}

// A paragraph's own stops are measured from the text's left edge, as RTF
// measures them, and kept as the file gives them, those before its indent
// too. Kept through Save Text to File and Get Text from File.
TEST(TabStopsTest, StopsReadFromRtfAreKeptThroughSaveTextToFile) {
  App();
  const struct {
    const char* name;
    std::string rtf;
    QString text;
    std::vector<Twips> stops;
  } cases[] = {
      {"stops of an indented paragraph",
       PrefaceRtf("\\pard\\li720\\tqr\\tx5760\\tx2880 a\\tab b\\tab c\\par "), "a\tb\tc",
       {2880, 5760}},
      {"stops before the indent too", PrefaceRtf("\\pard\\li2880\\tx1440\\tx2880\\tx4320 a\\tab b\\par "), "a\tb",
       {1440, 2880, 4320}},
      {"stops undone by \\pard", PrefaceRtf("\\pard\\tx2880 a\\par\\pard b\\tab c\\par "), "a\nb\tc", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichTextBox box;
    ASSERT_FALSE(box.TakeFileBytes(c.rtf, 1252));
    RichText held = box.Rich();
    while (!held.paragraphs.empty() && held.paragraphs.back().runs.empty()) held.paragraphs.pop_back();
    EXPECT_EQ(held.PlainText(), c.text);
    EXPECT_EQ(held.paragraphs.back().tabStops, c.stops);
    EXPECT_TRUE(document_fixture::SavedAndReadBackAsHeld(box));
  }
}

// A paragraph keeps at most kMaxTabStops stops, however many a file gives:
// a tab looks its stop up among them, in the box, in print and in the
// estimate. The first ones are kept.
TEST(TabStopsTest, AParagraphKeepsAtMostItsBoundOfStops) {
  App();
  std::string many;
  for (int i = 1; i <= 100'000; ++i) many += "\\tx" + std::to_string(i * 10);
  const RichText stops = ReadRtf(PrefaceRtf("\\pard" + many + " a\\tab b\\par "));
  ASSERT_EQ(stops.paragraphs.size(), 1u);
  EXPECT_EQ(stops.paragraphs[0].tabStops.size(), kMaxTabStops);
  EXPECT_EQ(stops.paragraphs[0].tabStops.front(), 10);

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

  // The stops come just before the paragraph's direction (its last byte
  // before the text's count of cells): their count 8 + 4 * 3 bytes before
  // it, each stop 4 bytes.
  const std::size_t count = bytes.size() - 8 - 1 - 8 - 12;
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
    out.U8(0);   // the direction
    out.U64(0);  // no cells
    tooMany = out.Take();
  }
  EXPECT_TRUE(refused(tooMany));
  tooMany.erase(tooMany.size() - 8 - 5, 4);
  tooMany.replace(8 + 1 + 20 + 8, 8, std::string("\x40\0\0\0\0\0\0\0", 8));
  EXPECT_FALSE(refused(tooMany)) << "exactly the bound";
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
