// Justified paragraphs (RTF's \qj, HTML's text-align: justify): kept
// justified through every road a text takes (Get Text from File, a paste of
// HTML, a box's copy, Save Text to File), shown so in the box, and printed
// so: every line but the paragraph's last, and one that ends in a line
// break, reaching from the one edge of its room to the other, the spaces
// between its words (in Japanese, its letters) taking what is left over.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageSize>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"
#include "document/rich_text_box.h"
#include "document/rtf.h"
#include "document/text_extent.h"
#include "document_fixture.h"
#include "support/mime_into_box.h"
#include "support/needed_fonts.h"
#include "support/printed_pdfs.h"
#include "support/table_cells.h"
#include "support/temp_dir.h"

namespace {

using namespace doc;
using document_fixture::App;
using document_fixture::PrefaceRtf;
using document_fixture::RtfEscaped;

const std::string kFilling =
    "words that run on across the whole width of the page until they wrap at its edge and carry on below ";


// The alignment of each of the box's paragraphs.
std::vector<Align> Alignments(const RichTextBox& box) {
  std::vector<Align> aligns;
  for (const RichParagraph& p : box.Rich().paragraphs) aligns.push_back(p.align);
  return aligns;
}

// A justified paragraph stays justified by every road into and out of a
// box, whichever way it runs, and the box lays it out justified; the other
// alignments stay as they were beside it. Its length is estimated as a
// paragraph aligned left: its lines break at the same words.
TEST(JustifiedTest, AJustifiedParagraphStaysJustified) {
  App();
  const std::string hebrew = RtfEscaped(QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"));
  const std::string rtf = PrefaceRtf("\\pard\\qj Justified " + kFilling + "\\par\\pard\\rtlpar\\qj " + hebrew +
                                     "\\par\\pard\\qc Centred\\par\\pard\\qr Right\\par\\pard Left\\par ");
  const std::vector<Align> aligns = {Align::Justify, Align::Justify, Align::Center, Align::Right, Align::Left};
  RichTextBox box;
  ASSERT_FALSE(box.TakeFileBytes(rtf, 1252));
  EXPECT_EQ(Alignments(box), aligns);
  EXPECT_EQ(box.document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);

  // Save Text to File writes \qj, and Get Text from File reads it back.
  const testing_support::TempDir dir;
  const QString saved = QString::fromStdString((dir.path() / "saved.rtf").string());
  std::error_code error;
  ASSERT_EQ(box.SaveFile(saved, 1252, error), platform::WriteResult::Written);
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_EQ(bytes.count("\\qj"), 2);
  RichTextBox again;
  ASSERT_TRUE(again.LoadFile(saved, 1252, error));
  EXPECT_EQ(again.Rich(), box.Rich());

  // A box's copy, pasted by its own form.
  box.selectAll();
  box.copy();
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  RichTextBox pasted;
  testing_support::Paste(pasted, [copied] {
    auto data = std::make_unique<QMimeData>();
    for (const QString& format : copied->formats()) data->setData(format, copied->data(format));
    return data;
  }());
  EXPECT_EQ(pasted.Rich(), box.Rich());

  // HTML of another program's making, justified by a paragraph's style (as
  // browsers and word processors copy it: Qt's reader takes only the
  // attribute), a division's, a table cell's, or the attribute; "justify"
  // elsewhere justifies nothing.
  RichTextBox other;
  auto data = std::make_unique<QMimeData>();
  data->setHtml(QStringLiteral(
      "<html><body><!--StartFragment--><p style=\"margin:0; TEXT-ALIGN : Justify;\">Styled</p>"
      "<p class=MsoNormal style='text-align:justify'>Word's</p><div style=\"text-align: justify\"><p>In</p></div>"
      "<p align=\"justify\">Attributed</p><p title=\"text-align: left\">Plain</p>"
      "<p style=\"text-align: center\"><span style=\"text-align: justify\">Centred</span></p>"
      "<table><tr><td style=\"text-align: justify\">Cell</td></tr></table><!--EndFragment--></body></html>"));
  testing_support::Paste(other, std::move(data));
  const RichText read = other.Rich();
  std::vector<std::pair<QString, Align>> got;
  for (const RichParagraph& p : read.paragraphs) got.emplace_back(p.PlainText(), p.align);
  EXPECT_EQ(got, (std::vector<std::pair<QString, Align>>{{"Styled", Align::Justify},
                                                         {"Word's", Align::Justify},
                                                         {"In", Align::Justify},
                                                         {"Attributed", Align::Justify},
                                                         {"Plain", Align::Left},
                                                         {"Centred", Align::Center},
                                                         {"Cell", Align::Justify}}));

  RichText left = box.Rich();
  for (RichParagraph& p : left.paragraphs) p.align = Align::Left;
  EXPECT_EQ(EstimateTextHeight(box.Rich(), 4513), EstimateTextHeight(left, 4513));
}

// The lines of a PDF page: its words grouped by their tops, each line's
// words left to right.
std::vector<std::vector<testing_support::PlacedWord>> PdfLines(const QString& pdf, double textLeft) {
  std::vector<testing_support::PlacedWord> words = testing_support::PdfWordsPlaced(pdf, 1, textLeft);
  std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.top < b.top; });
  std::vector<std::vector<testing_support::PlacedWord>> lines;
  for (const testing_support::PlacedWord& w : words) {
    if (lines.empty() || w.top - lines.back().front().top > 2.0 / 72) lines.emplace_back();
    lines.back().push_back(w);
  }
  for (auto& line : lines) {
    std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
  }
  return lines;
}

std::string Described(const std::vector<testing_support::PlacedWord>& line) {
  std::string out;
  for (const testing_support::PlacedWord& w : line) {
    out += w.text.toStdString() + "@" + std::to_string(w.left * 72) + ".." + std::to_string(w.right * 72) + "pt ";
  }
  return out;
}

// A justified paragraph prints justified, on Letter and on A6, in Create
// PDF's PDF and in Print's: each line but its last, and one that ends in a
// line break, reaches from its room's left edge to its right within a
// point (its indents taken; a line running right to left too), its words
// whole, in order and apart; its last line, and one that ends in a line
// break, keep their words as close as a space sets them, the last at the
// side where its lines begin. Runs of other formats in a line move along
// with the spaces before them; a line with a tab keeps the tab's stop and
// stretches after it; a line of Japanese, which has no spaces, stretches
// between its letters.
TEST(JustifiedTest, JustifiedLinesReachFromEdgeToEdgeOnPaper) {
  using testing_support::NeededFont;
  ASSERT_TRUE(testing_support::HasFonts({NeededFont::Liberation, NeededFont::NotoHebrew, NeededFont::NotoCjk}));
  App();
  std::string hebrew;
  for (int i = 0; i < 16; ++i) {
    hebrew += RtfEscaped(QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d8\u05d5\u05d1 "));
  }
  // Japanese as it is written, without spaces.
  const std::string japanese = RtfEscaped(QString::fromUtf8("平均使用率は回線の用量を示します。").repeated(6));
  const struct {
    const char* name;
    std::string rtf;
    bool latin = true;                  // words pdftotext keeps whole
    Twips left = 0;                     // the room's edges, in from the text's
    Twips right = 0;
    std::optional<std::pair<QString, Twips>> at = {};  // a word and where it begins
    bool lastAtRight = false;           // the last line begins at the right
  } cases[] = {
      {.name = "a paragraph", .rtf = "\\pard\\qj Justified " + kFilling + kFilling + kFilling + "Lastword\\par "},
      {.name = "indented", .rtf = "\\pard\\qj\\li720\\ri1440 Indented " + kFilling + kFilling + "Lastword\\par ",
       .left = 720, .right = 1440},
      {.name = "a line break",
       .rtf = "\\pard\\qj Broken " + kFilling + "Breakhere\\line After " + kFilling + kFilling + "Lastword\\par "},
      {.name = "runs of other formats",
       .rtf = "\\pard\\qj Formats " + kFilling + "{\\b some bold words} and {\\i italic ones} " + kFilling +
              "{\\b closing} " + kFilling + "Lastword\\par "},
      {.name = "a tab", .rtf = "\\pard\\qj\\tx2880 Label\\tab Tabbed " + kFilling + kFilling + "Lastword\\par ",
       .at = std::pair{QStringLiteral("Tabbed"), 2880}},
      {.name = "right to left", .rtf = "\\pard\\rtlpar\\qj " + hebrew + "\\par ", .latin = false, .lastAtRight = true},
      {.name = "Japanese", .rtf = "\\pard\\qj{\\f1 " + japanese + "}\\par ", .latin = false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 MS Gothic;}}\\f0\\fs22 " +
                            c.rtf + "}";
    const RichText text = ReadRtf(rtf);
    ASSERT_EQ(text.paragraphs.size(), 1u);
    const QStringList written = text.paragraphs.front()
                                    .PlainText()
                                    .replace(QChar(QChar::LineSeparator), u' ')
                                    .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QPageSize::PageSizeId paper : {QPageSize::Letter, QPageSize::A6}) {
      SCOPED_TRACE(QPageSize::name(paper).toStdString());
      Document doc;
      LayOutAsPreface(doc, text, QPageSize(paper));
      ASSERT_EQ(doc.pageCount(), 1);
      const double left = c.left / static_cast<double>(kTwipsPerInch);
      const double right = (doc.textWidth() - c.right) / static_cast<double>(kTwipsPerInch);
      const testing_support::TempDir dir;
      const double textLeft = doc.settings().marginLeft / static_cast<double>(kTwipsPerInch);
      for (const QString& pdf : testing_support::CreatedAndPrintedPdfs(doc, dir.path())) {
        SCOPED_TRACE(pdf.toStdString());
        const std::vector<std::vector<testing_support::PlacedWord>> lines = PdfLines(pdf, textLeft);
        ASSERT_GE(lines.size(), 2u);
        QStringList printed;
        for (std::size_t l = 0; l < lines.size(); ++l) {
          const std::vector<testing_support::PlacedWord>& line = lines[l];
          SCOPED_TRACE(Described(line));
          const bool last = l + 1 == lines.size();
          const bool broken = std::any_of(line.begin(), line.end(), [](const auto& w) { return w.text == "Breakhere"; });
          for (std::size_t k = 0; k < line.size(); ++k) {
            printed << line[k].text;
            if (k > 0) {
              EXPECT_GE(line[k].left, line[k - 1].right - 0.25 / 72);
            }
          }
          if (last || broken) {
            // As close as a space sets them: no gap a tenth of an inch wide.
            for (std::size_t k = 1; k < line.size(); ++k) {
              EXPECT_LT(line[k].left - line[k - 1].right, 0.1);
            }
            if (c.lastAtRight) {
              EXPECT_NEAR(line.back().right, right, 1.0 / 72);
            } else {
              EXPECT_NEAR(line.front().left, left, 1.0 / 72);
            }
            continue;
          }
          EXPECT_NEAR(line.front().left, left, 1.0 / 72);
          EXPECT_NEAR(line.back().right, right, 1.0 / 72);
        }
        if (c.latin) {
          EXPECT_EQ(printed, written);
        }
        if (c.at) {
          const auto word = std::find_if(lines.front().begin(), lines.front().end(),
                                         [&](const auto& w) { return w.text == c.at->first; });
          ASSERT_NE(word, lines.front().end());
          EXPECT_NEAR(word->left, c.at->second / static_cast<double>(kTwipsPerInch), 1.0 / 72);
        }
      }
    }
  }
}

}  // namespace
