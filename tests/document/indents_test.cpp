// A paragraph's indents and spacing on paper where the text box shows
// them: left, first-line and hanging indents, space before and after, in
// the box, on the page the preview draws and in the PDF, the same in inches
// from the text's left and top edges; kept exactly from RTF through the box
// and back, and pasted HTML's margins taken in CSS pixels. A paragraph
// indented past the text's edges prints every word on the paper, where the
// box shows it.
#include <QMimeData>
#include <QPageSize>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"
#include "document/rich_text_box.h"
#include "document/rtf.h"
#include "document/text_extent.h"
#include "document/twip_layout.h"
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
using document_fixture::RtfEscaped;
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

// A paragraph's indents give way where they would leave a line less than
// half its room: all of them (left, right, first line, either sign) in
// the same proportion, so that its widest taker, the first line or the
// others, keeps half the room exactly; its lines stay within the room and
// the reach round it. Indents that leave half the room are kept as they
// are.
TEST(IndentsTest, IndentsGiveWayInProportionToKeepHalfTheRoom) {
  const auto paragraph = [](Twips left, Twips right, Twips first, Direction direction = Direction::Auto) {
    RichParagraph p;
    p.leftIndent = left;
    p.rightIndent = right;
    p.firstLineIndent = first;
    p.direction = direction;
    return p;
  };
  const struct {
    const char* name;
    RichParagraph paragraph;
    Twips text;
    Twips reach;
    ParagraphRoom room;  // offset, width, first line
  } cases[] = {
      {"leaving half the room: kept", paragraph(1000, 500, 500), 4000, 0, {1000, 2500, 500}},
      {"far in from the left", paragraph(6000, 0, 0), 4000, 0, {2000, 2000, 0}},
      {"the middle of Letter's text on A6's", paragraph(5040, 0, 0), 4513, 0, {2256, 2257, 0}},
      {"far in from the right", paragraph(0, 6000, 0), 4000, 0, {0, 2000, 0}},
      {"far in from both sides", paragraph(3000, 3000, 0), 4000, 0, {1000, 2000, 0}},
      {"a first line far in", paragraph(0, 0, 8000), 4000, 0, {0, 4000, 2000}},
      {"a hanging first line at the edge", paragraph(3000, 0, -3000), 4000, 0, {2000, 2000, -2000}},
      {"left past the edge, far in from the right", paragraph(-2000, 6000, 0), 4000, 0, {0, 2000, 0}},
      {"into a cell's gap, its first line far in", paragraph(-500, 0, 6000), 4000, 100, {-34, 4034, 2034}},
      {"right to left, its first line far in", paragraph(0, 1000, 5000, Direction::RightToLeft), 4000, 0,
       {0, 3667, 1667}},
      {"a room narrower than the narrowest line", paragraph(500, 0, 0), 150, 0, {0, 150, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ParagraphRoom room = IndentedRoom(c.paragraph, c.text, c.reach);
    EXPECT_EQ(room.offset, c.room.offset);
    EXPECT_EQ(room.width, c.room.width);
    EXPECT_EQ(room.firstLine, c.room.firstLine);
  }
}

// The text's letters, white space left out, in order of their code.
QString SortedLetters(QString text) {
  text.remove(QRegularExpression(QStringLiteral("\\s")));
  std::sort(text.begin(), text.end());
  return text;
}


// A paragraph indented past the text's edges (Word writes negative indents
// for a paragraph dragged into its margin; the RTF reader and the box's own
// form take them to 22 inches either way), or so far in that its lines
// would be a letter or two wide (Word's closing block at the middle of a
// Letter page, \li5040, on A6), prints every word on the paper, whole, on
// Letter and on A6, in Create PDF's PDF and in Print's (into a PDF file):
// each inside the text's edges (the paragraph's edge kept at the text's, as
// the box keeps it), its first words where the box shows them, the side it
// begins at (the left, the right for \qr and for a paragraph running right
// to left) at the text's edge, or, indented far in, no further in than
// half the text. Its letters are all there, and a few short paragraphs
// take a page.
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
  // Where its first word begins: at the text's left or right edge, or
  // `far` in from the left, on Letter and on A6 (the paper's text 10 800
  // and 4 513 twips wide: its indents give way to keep half of it).
  enum class Begins { Left, Right, Far };
  const struct {
    const char* name;
    std::string format;
    QString text;
    Begins begins;
    std::string end = "\\par ";
    std::pair<Twips, Twips> far = {};
    int paragraphs = 1;         // the paragraph so many times, one after the other
    bool endsByMiddle = false;  // its words end by the middle of the text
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
      {"22 inches in from the left", "\\li31680", QStringLiteral("Far"), Begins::Far, "\\par ", {5400, 2256}},
      {"22 inches in, its first line back out", "\\li31680\\fi-31680", "Back " + filling, Begins::Left},
      {"a cell's first line left of the margin", "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl\\fi-3000",
       "Cellfirst " + filling, Begins::Left, "\\cell \\cell\\row "},
      {.name = "a closing block at the middle of a Letter page",
       .format = "\\li5040",
       .text = QStringLiteral("Yours sincerely,"),
       .begins = Begins::Far,
       .far = {5040, 2256}},
      {.name = "short paragraphs far in from the left",
       .format = "\\li6000",
       .text = QStringLiteral("Kind regards from the team"),
       .begins = Begins::Far,
       .far = {5400, 2256},
       .paragraphs = 6},
      {.name = "short paragraphs far in from the right",
       .format = "\\ri6000",
       .text = QStringLiteral("Kind regards from the team"),
       .begins = Begins::Left,
       .paragraphs = 6,
       .endsByMiddle = true},
      {.name = "short paragraphs whose first lines are far in",
       .format = "\\fi8000",
       .text = QStringLiteral("Kind regards from the team"),
       .begins = Begins::Far,
       .far = {5400, 2256},
       .paragraphs = 6},
      {.name = "a first line far in", .format = "\\fi8000", .text = "Firstfar " + filling, .begins = Begins::Far,
       .far = {5400, 2256}},
      {.name = "full lines far in from both sides",
       .format = "\\li6000\\ri6000",
       .text = "Narrowed " + filling,
       .begins = Begins::Far,
       .far = {2700, 1128}},
      // Half the cell's text (1 784 twips) from its gap (108) on.
      {.name = "a cell's paragraph far in",
       .format = "\\trowd\\trgaph108\\cellx2000\\cellx4000\\pard\\intbl\\li5000",
       .text = "Cellfar " + filling,
       .begins = Begins::Far,
       .end = "\\cell \\cell\\row ",
       .far = {1000, 1000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body;
    QString written;
    for (int k = 0; k < c.paragraphs; ++k) {
      body += "\\pard" + c.format + " " + RtfEscaped(c.text.trimmed()) + c.end;
      written += c.text + u' ';
    }
    const std::string rtf = PrefaceRtf(body);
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

    // Its words, each whole (pdftotext parts the letters of Hebrew).
    const bool latin = !written.isRightToLeft();
    QStringList wholeWords = written.split(u' ', Qt::SkipEmptyParts);
    wholeWords.sort();
    for (const QPageSize::PageSizeId paper : {QPageSize::Letter, QPageSize::A6}) {
      SCOPED_TRACE(QPageSize::name(paper).toStdString());
      Document doc;
      LayOutAsPreface(doc, text, QPageSize(paper));
      EXPECT_EQ(doc.pageCount(), 1);
      const double width = doc.textWidth() / static_cast<double>(kTwipsPerInch);
      const double far = (paper == QPageSize::Letter ? c.far.first : c.far.second) / static_cast<double>(kTwipsPerInch);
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
        QStringList printedWords;
        QString letters;
        double leftmost = width;
        double rightmost = 0;
        for (const testing_support::PlacedWord& w : words) {
          EXPECT_GE(w.left, -0.5 / 72) << "\"" << w.text.toStdString() << "\" at " << w.left * 72 << "pt";
          EXPECT_LE(w.right, width + 0.5 / 72) << "\"" << w.text.toStdString() << "\" to " << w.right * 72
                                               << "pt of the text's " << width * 72;
          letters += w.text;
          printedWords << w.text;
          leftmost = std::min(leftmost, w.left);
          rightmost = std::max(rightmost, w.right);
        }
        EXPECT_EQ(SortedLetters(letters), SortedLetters(written));
        if (latin) {
          printedWords.sort();
          EXPECT_EQ(printedWords, wholeWords);
        }
        if (c.endsByMiddle) {
          EXPECT_LE(rightmost, width / 2 + 0.5 / 72);
        }
        if (c.begins == Begins::Far) {
          // The first word, where its paragraph begins.
          const QString first = written.section(u' ', 0, 0);
          const auto at = std::find_if(words.begin(), words.end(),
                                       [&](const testing_support::PlacedWord& w) { return w.text == first; });
          ASSERT_NE(at, words.end());
          EXPECT_NEAR(at->left, far, 1.0 / 72);
        } else if (c.begins == Begins::Left) {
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

// Where the lines of a paragraph (all but its last) begin and end, in
// inches from the text's left edge: the first line's, and the others'
// (none where it has no other), each the same for every line that it
// stands for. Where its lines are ragged at the left, their right ends
// alone (the left ones 0).
struct LineEdges {
  double firstLeft = 0;
  double firstRight = 0;
  std::optional<double> left;
  std::optional<double> right;
};

::testing::AssertionResult SameEdges(const LineEdges& box, const LineEdges& paper) {
  const auto near = [](double a, double b) { return std::abs(a - b) <= 1.0 / 72; };
  const auto nearBoth = [&](const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || near(*a, *b));
  };
  if (near(box.firstLeft, paper.firstLeft) && near(box.firstRight, paper.firstRight) &&
      nearBoth(box.left, paper.left) && nearBoth(box.right, paper.right)) {
    return ::testing::AssertionSuccess();
  }
  const auto pt = [](const std::optional<double>& v) { return v ? std::to_string(*v * 72) : std::string("none"); };
  return ::testing::AssertionFailure()
         << "box: first line " << box.firstLeft * 72 << ".." << box.firstRight * 72 << "pt, others " << pt(box.left)
         << ".." << pt(box.right) << "pt; paper: first line " << paper.firstLeft * 72 << ".." << paper.firstRight * 72
         << "pt, others " << pt(paper.left) << ".." << pt(paper.right) << "pt";
}

// Adds a line's edges: the first as the first line's, the others checked
// against those before them; its left edge only where `lefts`.
void AddEdges(LineEdges& edges, bool first, double left, double right, bool lefts) {
  if (!lefts) left = 0;
  if (first) {
    edges.firstLeft = left;
    edges.firstRight = right;
    return;
  }
  if (!edges.left) {
    edges.left = left;
    edges.right = right;
    return;
  }
  EXPECT_NEAR(*edges.left, left, 0.5 / 72);
  EXPECT_NEAR(*edges.right, right, 0.5 / 72);
}

// The edges of the lines of the box's one paragraph, as its layout places
// their first and last letters.
LineEdges BoxLineEdges(RichTextBox& box, bool lefts) {
  box.window()->show();
  QApplication::processEvents();
  QTextDocument& document = *box.document();
  document.documentLayout()->documentSize();
  const QTextBlock block = document.begin();
  const QTextLayout& layout = *block.layout();
  const QString text = block.text();
  const double dpi = box.logicalDpiX();
  LineEdges edges;
  for (int l = 0; l + 1 < layout.lineCount(); ++l) {
    const QTextLine line = layout.lineAt(l);
    const int start = line.textStart();
    int stop = start + line.textLength();
    while (stop > start && text[stop - 1].isSpace()) --stop;
    double left = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    for (int i = start; i <= stop; ++i) {
      const double x = (layout.position().x() + line.cursorToX(i) - document.documentMargin()) / dpi;
      left = std::min(left, x);
      right = std::max(right, x);
    }
    AddEdges(edges, l == 0, left, right, lefts);
  }
  return edges;
}

// The edges of a PDF page's lines of words but the last, in inches from
// the text's left edge, `textLeft` from the page's.
LineEdges PdfLineEdges(const QString& pdf, double textLeft, bool lefts) {
  std::vector<testing_support::PlacedWord> words = testing_support::PdfWordsPlaced(pdf, 1, textLeft);
  std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.top < b.top; });
  std::vector<std::pair<double, double>> lines;
  double top = -1;
  for (const testing_support::PlacedWord& w : words) {
    if (lines.empty() || w.top - top > 2.0 / 72) {
      lines.emplace_back(w.left, w.right);
      top = w.top;
    }
    lines.back().first = std::min(lines.back().first, w.left);
    lines.back().second = std::max(lines.back().second, w.right);
  }
  LineEdges edges;
  for (std::size_t l = 0; l + 1 < lines.size(); ++l) {
    AddEdges(edges, l == 0, lines[l].first, lines[l].second, lefts);
  }
  return edges;
}

// A box whose lines are as wide as the paper's text shows a paragraph
// indented far in as the paper prints it: its indents giving way alike, so
// that its lines are as wide as the paper's and stand where they do. A
// justified paragraph's lines (all but its last) reach from edge to edge
// of its room, in the box and on paper, so their edges show the room; a
// paragraph running right to left, aligned to where its lines begin,
// shows where they begin. (Qt's box ends a justified line running right
// to left a space short of its room's right edge.)
TEST(IndentsTest, ABoxAsWideAsThePapersTextShowsIndentsGivingWayAsPrinted) {
  ASSERT_TRUE(testing_support::HasFonts(
      {testing_support::NeededFont::Liberation, testing_support::NeededFont::NotoHebrew}));
  App();
  const std::string filling =
      "words that run on across the whole width of the page until they wrap at its edge and carry on below ";
  std::string hebrew;
  const QString words = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd ");
  for (int i = 0; i < 40; ++i) hebrew += RtfEscaped(words);
  const struct {
    const char* name;
    std::string format;
    std::string text;
    bool lefts = true;  // false: ragged at the left, its right ends compared
  } cases[] = {
      {"kept as written", "\\li1440\\ri720\\fi360", filling + filling},
      {"far in from the left", "\\li6000", filling + filling + filling},
      {"far in from the right", "\\ri6000", filling + filling + filling},
      {"a first line far in", "\\fi8000", filling + filling},
      {"far in from both sides", "\\li6000\\ri6000", filling + filling + filling + filling},
      {"a hanging first line far out", "\\li9000\\fi-9000", filling + filling + filling},
      {"right to left, its first line far in", "\\rtlpar\\qr\\ri2000\\fi8000", hebrew, false},
  };
  Document letter;
  LayOutAsPreface(letter, RichText{}, QPageSize(QPageSize::Letter));
  const double textInches = letter.textWidth() / static_cast<double>(kTwipsPerInch);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichTextBox box;
    box.SetDefaultFormat(CharFormat{"Arial", 11});
    box.setLineWrapMode(QTextEdit::FixedPixelWidth);
    box.setLineWrapColumnOrWidth(
        static_cast<int>(std::lround(textInches * box.logicalDpiX() + 2 * box.document()->documentMargin())));
    box.resize(1000, 600);
    ASSERT_EQ(box.LineWidth(), letter.textWidth());
    const std::string aligned = c.lefts ? "\\qj" : "";
    ASSERT_FALSE(box.TakeFileBytes(PrefaceRtf("\\pard" + aligned + c.format + " " + c.text + "\\par "), 1252));
    const LineEdges shown = BoxLineEdges(box, c.lefts);
    ASSERT_TRUE(shown.left.has_value());

    Document doc;
    LayOutAsPreface(doc, box.Rich(), QPageSize(QPageSize::Letter));
    const testing_support::TempDir dir;
    const double textLeft = doc.settings().marginLeft / static_cast<double>(kTwipsPerInch);
    for (const QString& pdf : testing_support::CreatedAndPrintedPdfs(doc, dir.path())) {
      SCOPED_TRACE(pdf.toStdString());
      EXPECT_TRUE(SameEdges(shown, PdfLineEdges(pdf, textLeft, c.lefts)));
    }
  }
}

}  // namespace
