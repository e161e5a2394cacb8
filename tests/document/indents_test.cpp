// A paragraph's indents and spacing on paper where the text box shows
// them: left, first-line and hanging indents, space before and after, in
// the box, on the page the preview draws and in the PDF, the same in inches
// from the text's left and top edges; kept exactly from RTF through the box
// and back, and pasted HTML's margins taken in CSS pixels. A paragraph
// indented past the text's edges prints every word on the paper, where the
// box shows it.
#include <QMimeData>
#include <QPageSize>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/rich_text_box.h"
#include "document/rtf.h"
#include "document/text_extent.h"
#include "document_fixture.h"
#include "support/mime_into_box.h"
#include "support/needed_fonts.h"
#include "support/printed_pdfs.h"
#include "support/tab_columns.h"
#include "support/table_cells.h"
#include "support/temp_dir.h"

namespace {

using namespace doc;
using document_fixture::App;
using document_fixture::PrefaceRtf;
using document_fixture::Margins;
using document_fixture::MarginsOf;
using testing_support::ExpectPrintedAsInTheBox;
using testing_support::From;

// Each line of a preface read by Get Text from File begins where the box
// shows it, from the text's left edge, with as much room above it as the
// box leaves: indents of every kind, and the space between two paragraphs
// (the larger of the space after the one and before the other, as the box
// lays them out). Lines begin with capitals flat on top, whose ink shows
// where the line is.
//
// The preview's page is read by its ink, a line's band at a time, so the
// letters must keep within their line: asks for Arial's metrics. Where no
// configuration names a stand-in for Arial, fontconfig gives the first face
// it has (of DejaVu alone, DejaVu Math TeX Gyre), whose "g" reaches further
// below the baseline than the font's descent; printed lines are as high as
// ascent and descent, so the tails of "Hanging" lie in the band of the line
// below, and were read as its first two columns (the box and the paper put
// that line's first word at the same 72 points).
TEST(IndentsTest, IndentsAndSpacingPrintWhereTheBoxShowsThem) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  App();
  const struct {
    const char* name;
    std::string rtf;
  } cases[] = {
      {"a left indent", "\\pard\\li720 Left indented\\par\\pard Back at the margin\\par "},
      {"a first-line indent", "\\pard\\li720\\fi1080 First line further in\\line Then at the indent\\par "},
      {"a hanging indent", "\\pard\\li1440\\fi-1080 Hanging first line\\line Further in below it\\par "},
      {"a hanging indent to the margin", "\\pard\\li357\\fi-357 Level with the margin\\line Indented a little\\par "},
      {"space before", "\\pard Top line\\par\\pard\\sb480 Half an inch lower\\par\\pard Right below it\\par "},
      {"space after", "\\pard\\sa360 Top line\\par\\pard Lower by a quarter inch\\par "},
      {"space after and before meeting",
       "\\pard\\sa240 Top line\\par\\pard\\sb480 Before wins\\par\\pard\\sa600 Then after\\par"
       "\\pard\\sb150 Bigger after wins\\par "},
      {"indents and spacing in no whole pixels", "\\pard\\li333\\sa97 Top line\\par\\pard\\li1001\\fi-7\\sb211 Below\\par "},
      {"a larger font indented", "\\pard\\li2000\\fi-500\\sa200\\fs36\\b Heading\\par\\pard\\li500\\fs36 Body\\par "},
      // At the text's edge, its tab stops where the text puts them.
      {"left of the margin", "\\pard\\li-2000\\tx1440 Leftmost\\tab Tabbed\\line Below\\par\\pard Back\\par "},
      {"hanging left of the margin", "\\pard\\li360\\fi-2360 Hanging\\tab at its stop\\line Below\\par "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichTextBox box;
    box.SetDefaultFormat(CharFormat{"Arial", 11});
    ASSERT_FALSE(box.TakeFileBytes(PrefaceRtf(c.rtf), 1252));
    ExpectPrintedAsInTheBox(box, From::TextEdge);
  }
}

// A text takes on paper the room it takes in the box: its first line at
// the text's top (the box lays the space before the first paragraph out
// nowhere), the space between two paragraphs the larger of the two, and
// nothing below its last line (nor the space after it).
TEST(IndentsTest, ATextTakesOnPaperTheRoomItTakesInTheBox) {
  App();
  const auto paragraph = [](const char* text, Twips before, Twips after) {
    RichParagraph p;
    p.spaceBefore = before;
    p.spaceAfter = after;
    p.runs.push_back({QString::fromLatin1(text), CharFormat{"Arial", 11}});
    return p;
  };
  RichText text;
  text.paragraphs = {paragraph("First", 720, 240), paragraph("Second", 480, 720), paragraph("Third", 0, 1440)};
  Document doc;
  doc.StartDoc();
  const Twips top = doc.settings().marginTop + 720;
  doc.SetCurrentY(top);
  doc.PrintRichText(text);
  std::vector<QRect> lines;
  for (const Item& item : doc.page(1).items) {
    if (const auto* t = std::get_if<TextItem>(&item)) lines.push_back(t->box);
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].top(), top);
  EXPECT_EQ(lines[1].top(), lines[0].top() + lines[0].height() + 480);
  EXPECT_EQ(lines[2].top(), lines[1].top() + lines[1].height() + 720);
  EXPECT_EQ(doc.currentY(), lines[2].top() + lines[2].height());

  // A paragraph printed on its own keeps the spacing below it.
  Document plain;
  plain.settings().paragraphSpacing = 300;
  plain.StartDoc();
  plain.SetCurrentY(top);
  plain.PrintParagraph(QStringLiteral("One"));
  plain.PrintParagraph(QStringLiteral("Two"));
  std::vector<QRect> printed;
  for (const Item& item : plain.page(1).items) {
    if (const auto* t = std::get_if<TextItem>(&item)) printed.push_back(t->box);
  }
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[1].top(), printed[0].top() + printed[0].height() + 300);
}

// Indents and spacing come back from the box in the twips they went in
// with, whatever their value in the box's pixels, and those past the range
// a text may have are kept to it; through Save Text to File and Get Text
// from File the RTF says them again.
TEST(IndentsTest, IndentsAndSpacingComeBackAsWritten) {
  App();
  const struct {
    const char* name;
    std::string rtf;
    Margins margins;
  } cases[] = {
      {"whole points", "\\li720\\ri360\\fi-360\\sb120\\sa240", {720, 360, -360, 120, 240}},
      {"no whole pixels", "\\li357\\ri1\\fi-7\\sb7\\sa333", {357, 1, -7, 7, 333}},
      {"the widest", "\\li31680\\ri31680\\fi-31680\\sb31680\\sa31680", {31680, 31680, -31680, 31680, 31680}},
      {"past the widest", "\\li99999\\ri-99999\\fi-99999\\sb-5\\sa99999", {31680, -31680, -31680, 0, 31680}},
      {"past the text's edges", "\\li-2000\\ri-1000\\fi-9000", {-2000, -1000, -9000, 0, 0}},
      {"a first line past the right edge", "\\rtlpar\\ri360\\fi-5000", {0, 360, -5000, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichTextBox box;
    ASSERT_FALSE(box.TakeFileBytes(PrefaceRtf("\\pard" + c.rtf + " Text\\par "), 1252));
    EXPECT_EQ(MarginsOf(box.Rich().paragraphs.front()), c.margins);
    EXPECT_TRUE(document_fixture::SavedAndReadBackAsHeld(box));
  }
}

// Pasted HTML's margins are CSS pixels, 96 to the inch, whatever the box's
// own dots to the inch (Qt reads a length in pixels only, and gives a
// paragraph 12 above and below where its HTML says nothing); far past the
// range a text may have, they are kept to it.
TEST(IndentsTest, PastedHtmlMarginsAreCssPixels) {
  App();
  RichTextBox box;
  auto data = std::make_unique<QMimeData>();
  data->setHtml(QStringLiteral(
      "<p>Before</p>"
      "<p style=\"margin-left:48px; margin-right:24px; text-indent:-24px; margin-top:16px; margin-bottom:8px\">In</p>"
      "<p style=\"margin-left:100000px; text-indent:-100000px; margin-bottom:100000px\">Far</p>"));
  testing_support::Paste(box, std::move(data));
  const RichText held = box.Rich();
  ASSERT_GE(held.paragraphs.size(), 3u);
  EXPECT_EQ(held.paragraphs[1].PlainText(), "In");
  EXPECT_EQ(MarginsOf(held.paragraphs[1]), (Margins{720, 360, -360, 240, 120}));
  EXPECT_EQ(MarginsOf(held.paragraphs[2]), (Margins{kMaxIndent, 0, -kMaxIndent, 180, kMaxIndent}));
}

// The text's letters, white space left out, in order of their code.
QString SortedLetters(QString text) {
  text.remove(QRegularExpression(QStringLiteral("\\s")));
  std::sort(text.begin(), text.end());
  return text;
}

// A text of letters beyond Latin-1 as RTF writes it (\uN?).
std::string RtfEscaped(const QString& text) {
  std::string out;
  for (const QChar c : text) {
    out += c.unicode() < 0x80 ? std::string(1, static_cast<char>(c.unicode()))
                              : "\\u" + std::to_string(static_cast<std::int16_t>(c.unicode())) + "?";
  }
  return out;
}

// A paragraph indented past the text's edges (Word writes negative indents
// for a paragraph dragged into its margin; the RTF reader and the box's own
// form take them to 22 inches either way) prints every word on the paper,
// on Letter and on A6, in Create PDF's PDF and in Print's (into a PDF
// file): each inside the text's edges (the paragraph's edge kept at the
// text's, as the box keeps it), its first words where the box shows them,
// the side it begins at (the left, the right for \qr and for a paragraph
// running right to left) at the text's edge. Its letters are all there.
// The box shows each line within its text's edges too, and what Save Text
// to File writes from it Get Text from File reads back as it was
// (IndentsAndSpacingComeBackAsWritten: the twips the text gave).
TEST(IndentsTest, AParagraphIndentedPastTheTextPrintsOnThePaper) {
  ASSERT_TRUE(testing_support::HasFonts(
      {testing_support::NeededFont::Liberation, testing_support::NeededFont::NotoHebrew}));
  App();
  const QString hebrew = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d8\u05d5\u05d1 ");
  const QString filling = QStringLiteral(
      "words that run on across the whole width of the page until they wrap at its edge and carry on below ");
  enum class Begins { Left, Right };
  const struct {
    const char* name;
    std::string format;
    QString text;
    Begins begins;
    std::string end = "\\par ";
  } cases[] = {
      {"left of the margin", "\\li-2000", "Leftmost " + filling, Begins::Left},
      {"a first line left of the margin", "\\fi-2000", "Firstline " + filling + filling, Begins::Left},
      {"a hanging first line left of the margin", "\\li360\\fi-2360", "Hanging " + filling, Begins::Left},
      {"aligned right past the margin", "\\qr\\ri-2000", QStringLiteral("Rightmost words"), Begins::Right},
      {"full lines past the right margin", "\\ri-2000", "Fullline " + filling + filling, Begins::Left},
      {"right to left past the right margin", "\\rtlpar\\qr\\ri-2000", hebrew + hebrew + hebrew + hebrew, Begins::Right},
      {"right to left, its first line past it", "\\rtlpar\\qr\\fi-2000", hebrew + hebrew + hebrew, Begins::Right},
      {"22 inches out on both sides", "\\li-31680\\ri-31680\\fi-31680", "Widest " + filling + filling,
       Begins::Left},
      {"22 inches in from the left", "\\li31680", QStringLiteral("Far"), Begins::Right},
      {"22 inches in, its first line back out", "\\li31680\\fi-31680", "Back " + filling, Begins::Left},
      {"a cell's first line left of the margin", "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl\\fi-3000",
       "Cellfirst " + filling, Begins::Left, "\\cell \\cell\\row "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rtf = PrefaceRtf("\\pard" + c.format + " " + RtfEscaped(c.text.trimmed()) + c.end);
    RichTextBox box;
    box.SetDefaultFormat(CharFormat{"Arial", 11});
    ASSERT_FALSE(box.TakeFileBytes(rtf, 1252));
    const RichText text = box.Rich();
    ASSERT_FALSE(text.paragraphs.empty());
    EXPECT_TRUE(document_fixture::SavedAndReadBackAsHeld(box));

    // The box: every line within its text's edges (a table's lines are
    // the table tests' to measure).
    const bool inCell = text.paragraphs.front().cell.has_value();
    box.resize(1000, 600);
    const std::vector<testing_support::ColumnLine> shown = testing_support::BoxColumns(box, From::TextEdge);
    ASSERT_FALSE(shown.empty());
    const double boxWidth = (box.viewport()->width() - 2 * box.document()->documentMargin()) / box.logicalDpiX();
    for (const testing_support::ColumnLine& line : shown) {
      if (inCell) break;
      EXPECT_GE(line.columns.front().inches, -0.5 / 72) << line.columns.front().word.toStdString();
      EXPECT_LE(line.columns.front().inches, boxWidth);
    }

    for (const QPageSize::PageSizeId paper : {QPageSize::Letter, QPageSize::A6}) {
      SCOPED_TRACE(QPageSize::name(paper).toStdString());
      Document doc;
      LayOutAsPreface(doc, text, QPageSize(paper));
      const double width = doc.textWidth() / static_cast<double>(kTwipsPerInch);
      // Its length is estimated as it prints (it was measured in lines as
      // wide as its indents made them, and seemed one line long).
      if (doc.pageCount() == 1 && !inCell) {
        const double printed = testing_support::PrintedTextHeight(doc.page(1));
        EXPECT_GE(EstimateTextHeight(text, doc.textWidth()), 0.9 * printed);
      }
      const testing_support::TempDir dir;
      const double textLeft = doc.settings().marginLeft / static_cast<double>(kTwipsPerInch);
      for (const QString& pdf : testing_support::CreatedAndPrintedPdfs(doc, dir.path())) {
        SCOPED_TRACE(pdf.toStdString());
        std::vector<testing_support::PlacedWord> words;
        for (int page = 1; page <= doc.pageCount(); ++page) {
          for (const testing_support::PlacedWord& w : testing_support::PdfWordsPlaced(pdf, page, textLeft)) {
            words.push_back(w);
          }
        }
        EXPECT_FALSE(words.empty());
        QString letters;
        double leftmost = width;
        double rightmost = 0;
        for (const testing_support::PlacedWord& w : words) {
          EXPECT_GE(w.left, -0.5 / 72) << "\"" << w.text.toStdString() << "\" at " << w.left * 72 << "pt";
          EXPECT_LE(w.right, width + 0.5 / 72) << "\"" << w.text.toStdString() << "\" to " << w.right * 72
                                               << "pt of the text's " << width * 72;
          letters += w.text;
          leftmost = std::min(leftmost, w.left);
          rightmost = std::max(rightmost, w.right);
        }
        EXPECT_EQ(SortedLetters(letters), SortedLetters(c.text));
        if (c.begins == Begins::Left) {
          EXPECT_NEAR(leftmost, 0, 1.0 / 72);
          // Where the box shows the first line's first word (a cell's
          // paragraph may stand in the cell's gap on paper, not in the box).
          if (paper == QPageSize::Letter && !inCell) {
            EXPECT_NEAR(leftmost, shown.front().columns.front().inches, 1.0 / 72);
          }
        } else {
          EXPECT_NEAR(rightmost, width, 1.0 / 72);
        }
      }
    }
  }
}

}  // namespace
