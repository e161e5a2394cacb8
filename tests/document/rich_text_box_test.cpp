// The rich-text box keeps what comes in within what a text may cost: a
// paste or drop past a limit is refused and said, what it fetches is
// nothing, typing stops at the length a text may have, and the box never
// lays a text out narrower than its length is measured in.
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QTest>
#include <QInputMethodEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/rich_text_box.h"
#include "document/rtf.h"
#include "document/text_extent.h"
#include "document/text_limits.h"
#include "document_fixture.h"
#include "support/encoded_texts.h"
#include "support/fault_injection.h"
#include "support/mime_into_box.h"
#include "support/temp_dir.h"
#include "support/unheld_script.h"

namespace {

using namespace doc;
using document_fixture::App;

std::string Repeat(const std::string& piece, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += piece;
  return s;
}

QString Html(const std::string& body) { return QString::fromStdString("<html><body>" + body + "</body></html>"); }

std::unique_ptr<QMimeData> HtmlData(const QString& html) {
  auto data = std::make_unique<QMimeData>();
  data->setHtml(html);
  data->setText("plain");
  return data;
}

std::unique_ptr<QMimeData> PlainData(const QString& text) {
  auto data = std::make_unique<QMimeData>();
  data->setText(text);
  return data;
}

using testing_support::Drop;
using testing_support::Paste;

// A text whose paragraph break, once taken away, joins a long paragraph to
// one indented 22 inches: a longer text, though shorter. (The indent gives
// way to keep half the text: 100 000 words at 40 points, 10 to a line of
// the text's whole width, take 20 000 lines of its half, more than a text
// may.)
RichText JoinedByRemovingItsBreak() {
  RichText joined =
      PlainToRich(QString("W ").repeated(2000) + "\n" + QString("W ").repeated(100'000), CharFormat{"Arial", 40});
  joined.paragraphs[0].leftIndent = kMaxIndent;
  return joined;
}

// Selects the text from `from` to `to`, as a drag starts from it, and gives
// the data a drag of it carries.
std::unique_ptr<QMimeData> SelectForDrag(RichTextBox& box, int from, int to) {
  QTextCursor selection(box.document());
  selection.setPosition(from);
  selection.setPosition(to, QTextCursor::KeepAnchor);
  box.setTextCursor(selection);
  auto data = std::make_unique<QMimeData>();
  data->setHtml(QTextDocumentFragment(selection).toHtml());
  data->setText(selection.selectedText());
  return data;
}

// The point in the viewport where a drop puts the text at `position`.
QPoint PointOf(RichTextBox& box, int position) {
  QTextCursor at(box.document());
  at.setPosition(position);
  return box.cursorRect(at).center();
}

// Pastes and drops past a limit (their HTML's sizes and spacing, paragraphs,
// fonts, or size) are refused with the limit and leave the text as it was;
// within the limits they come in, in their formats.
TEST(RichTextBoxTest, PastesAndDropsPastALimitAreRefusedWithTheLimit) {
  App();
  const std::string tallWords = "<p style=\"font-size:1638pt\">" + Repeat("a ", 400) + "</p>";
  const struct {
    const char* name;
    std::function<std::unique_ptr<QMimeData>()> data;
    std::error_code refused;  // none: taken
  } cases[] = {
      {"1638-point words", [&] { return HtmlData(Html(tallWords)); }, RichTextError::TooLong},
      {"sizes past any a text may have",
       [] { return HtmlData(Html("<p style=\"font-size:20000pt\">" + Repeat("a ", 400) + "</p>")); },
       RichTextError::TooLong},
      {"paragraphs 22 inches apart",
       [] { return HtmlData(Html(Repeat("<p style=\"margin-top:2112px;margin-bottom:2112px\">a</p>", 300))); },
       RichTextError::TooLong},
      {"paragraphs 200 inches apart (as 22)",
       [] { return HtmlData(Html(Repeat("<p style=\"margin-top:19200px\">a</p>", 500))); }, RichTextError::TooLong},
      {"lines of plain text", [] { return PlainData(QString("line\n").repeated(kMaxFileParagraphs)); },
       RichTextError::TooManyLines},
      {"a table of a cell more than tables may hold",
       [] {
         return HtmlData(Html("<table>" + Repeat("<tr><td>a</td><td>b</td></tr>", kMaxTableParagraphs / 2) +
                              "<tr><td>c</td></tr></table>"));
       },
       RichTextError::TooManyTableParagraphs},
      {"font names", [] {
         std::string html;
         for (std::size_t i = 0; i <= kMaxFileFonts; ++i) {
           html += "<span style=\"font-family:'Font " + std::to_string(i) + "'\">w </span>";
         }
         return HtmlData(Html(html));
       },
       RichTextError::TooManyFonts},
      {"a clipboard over 32 MB", [] { return PlainData(QString(33 << 20, 'w')); }, RichTextError::TooLarge},
      {"no-break spaces at 1638 points",
       [] { return HtmlData(Html("<p style=\"font-size:1638pt\">" + Repeat("&nbsp;", 400) + "</p>")); },
       RichTextError::TooLong},
      {"tabs at 1638 points",
       [] {
         return HtmlData(Html(Repeat("<p style=\"font-size:1638pt;white-space:pre\">" + Repeat("\t", 20) + "</p>", 300)));
       },
       RichTextError::TooLong},
      {"a font name of 100 000 characters",
       [] { return HtmlData(Html("<span style=\"font-family:'" + std::string(100'000, 'n') + "'\">w</span>")); },
       RichTextError::FontNameTooLong},
      {"marks of direction", [] { return PlainData(QString(QChar(0x202B)).repeated(kMaxBidiControls + 1)); },
       RichTextError::TooManyBidiControls},
      {"20 000 tables nested",
       [] { return HtmlData(Html(Repeat("<table><tr><td>", 20'000) + "x" + Repeat("</td></tr></table>", 20'000))); },
       RichTextError::HtmlTooDeep},
      {"a style attribute of 15 MB",
       [] { return HtmlData(Html("<p style=\"" + std::string(15 << 20, ' ') + "\">a</p>")); },
       RichTextError::HtmlTooLarge},
      {"a million empty lines", [] { return PlainData(QString(1'000'000, '\n')); }, RichTextError::TooManyLines},
      {"a bold 14-point word", [] { return HtmlData(Html("<b style=\"font-size:14pt\">bold</b>")); }, {}},
  };
  for (const auto& c : cases) {
    for (const bool drop : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (drop ? " dropped" : " pasted"));
      RichTextBox box;
      box.setPlainText("Kept. ");
      box.moveCursor(QTextCursor::End);
      box.show();  // a hidden box takes no drop
      QApplication::processEvents();
      std::vector<std::error_code> said;
      std::vector<RichTextBox::Road> roads;
      box.onInsertRefused = [&](std::error_code error, RichTextBox::Road road) {
        said.push_back(error);
        roads.push_back(road);
      };
      drop ? Drop(box, c.data()) : Paste(box, c.data());
      if (c.refused) {
        EXPECT_EQ(said, std::vector<std::error_code>{c.refused});
        EXPECT_EQ(roads, std::vector{drop ? RichTextBox::Road::Drop : RichTextBox::Road::Paste});
        EXPECT_EQ(box.Rich().PlainText(), "Kept. ");
      } else {
        EXPECT_TRUE(said.empty());
        const RichText text = box.Rich();
        EXPECT_EQ(text.PlainText(), drop ? "boldKept. " : "Kept. bold");
        const TextRun& bold = text.paragraphs.at(0).runs.at(drop ? 0 : 1);
        EXPECT_TRUE(bold.format.bold);
        EXPECT_EQ(bold.format.pointSize, 14);
      }
    }
  }
}

// The HTML of a paste is read without what it names: a style sheet or a
// picture that is a named pipe (or a device) is never opened, a picture
// never shown, and its text comes in; so for text pasted as Markdown.
TEST(RichTextBoxTest, APasteFetchesNothingItNames) {
  App();
  testing_support::TempDir dir;
  const std::filesystem::path pipe = dir.path() / "pipe.css";
  testing_support::FifoGuard pipes({pipe});
  const std::string named = pipe.string();
  const std::string html = "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"" + named +
                           "\"></head><body><p>Text<img src=\"" + named + "\" width=\"10\" height=\"100000000\">" +
                           "</p></body></html>";
  auto markdown = std::make_unique<QMimeData>();
  markdown->setData("text/markdown", QByteArray::fromStdString("Text <link rel=\"stylesheet\" href=\"" + named +
                                                               "\"> ![picture](" + named + ")"));
  RichTextBox box;
  Paste(box, HtmlData(QString::fromStdString(html)));
  EXPECT_EQ(box.Rich().PlainText(), "Text");
  box.clear();
  Paste(box, std::move(markdown));
  EXPECT_TRUE(box.Rich().PlainText().startsWith("Text")) << box.Rich().PlainText().toStdString();
  EXPECT_FALSE(box.Rich().PlainText().contains(QChar::ObjectReplacementCharacter));
  EXPECT_TRUE(pipes.blocked().empty()) << "opened " << pipes.blocked().front();
}

// A text that comes in is counted once, as it is taken; the letters typed
// after it, the first too, add to that count and count nothing again,
// whatever road the text came by (counted again, the first letter after
// 5000 lines cost 46 ms, growing with the text). At the most characters
// a text may have, which a key adds exactly, a letter is refused by the
// count, not counted whole again.
TEST(RichTextBoxTest, TheFirstLetterAfterATextComesInCountsNothingAgain) {
  App();
  const std::string lines = Repeat("A line of a log listing\r\n", 2000);
  const struct {
    const char* name;
    std::function<std::error_code(RichTextBox&)> bring;
  } roads[] = {
      {"an RTF file", [](RichTextBox& box) { return box.TakeFileBytes("{\\rtf1 " + Repeat("A line\\par ", 2000) + "}", 1252); }},
      // Counted as the box holds it once put in, its table's cells fitted to the box.
      {"an RTF file with a table",
       [](RichTextBox& box) {
         return box.TakeFileBytes(
             "{\\rtf1 \\trowd\\cellx2000\\cellx4000 a\\cell b\\cell\\row\\pard " + Repeat("A line\\par ", 2000) + "}",
             1252);
       }},
      {"a plain-text file", [&](RichTextBox& box) { return box.TakeFileBytes(lines, 1252); }},
      {"a plain paste",
       [&](RichTextBox& box) {
         Paste(box, PlainData(QString::fromStdString(lines)));
         return std::error_code();
       }},
      {"an HTML paste",
       [](RichTextBox& box) {
         Paste(box, HtmlData(Html("<table><tr><td>a</td><td>b</td></tr></table>" + Repeat("<p>A line</p>", 2000))));
         return std::error_code();
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    RichTextBox box;
    box.show();
    QApplication::processEvents();
    ASSERT_FALSE(road.bring(box));
    ASSERT_GE(box.document()->blockCount(), 2000);
    box.moveCursor(QTextCursor::End);
    const std::size_t counted = box.WholeCounts();
    EXPECT_GE(counted, 1u);
    QTest::keyClicks(&box, "ab");
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, "c");
    EXPECT_EQ(box.WholeCounts(), counted);
    EXPECT_TRUE(box.toPlainText().endsWith("ab\nc")) << box.toPlainText().right(10).toStdString();
  }

  RichTextBox box;
  box.show();
  ASSERT_FALSE(box.TakeFileBytes(Repeat("w ", kMaxFileCharacters / 2), 1252));
  box.moveCursor(QTextCursor::End);
  const std::size_t counted = box.WholeCounts();
  QTest::keyClicks(&box, "ab");
  EXPECT_EQ(box.WholeCounts(), counted);
  EXPECT_EQ(box.document()->characterCount(), static_cast<int>(kMaxFileCharacters) + 1);
}

// Typing stops at the length a text may have: at the end of a text that
// takes nearly all of it, new paragraphs 22 inches apart are refused and the
// text stays within; emptied, the box takes typing again.
TEST(RichTextBoxTest, TypingStopsAtTheLengthATextMayHave) {
  App();
  const std::string paragraph = "\\pard\\sb31680\\sa31680 a\\par ";
  const auto spaced = [&](std::size_t n) { return ReadRtf("{\\rtf1 " + Repeat(paragraph, n) + "}"); };
  // A paragraph is 5 pages long: the search stops well past the limit.
  std::size_t most = 1;
  while (most < 1000 && ExceededLayoutLimit(spaced(most + 1)) == LayoutLimit::None) ++most;
  ASSERT_LT(most, 1000u);
  RichTextBox box;
  box.show();
  QApplication::processEvents();
  QTest::keyClicks(&box, "typed");
  ASSERT_EQ(box.Rich().PlainText(), "typed");
  box.SetRich(spaced(most));
  box.moveCursor(QTextCursor::End);
  const int blocks = box.document()->blockCount();
  for (int i = 0; i < 5; ++i) QTest::keyClick(&box, Qt::Key_Return);
  QTest::keyClicks(&box, "more");
  EXPECT_EQ(box.document()->blockCount(), blocks);
  EXPECT_EQ(ExceededLayoutLimit(box.Rich()), LayoutLimit::None);

  QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&box, Qt::Key_Delete);
  QTest::keyClicks(&box, "typed");
  QTest::keyClick(&box, Qt::Key_Return);
  QTest::keyClicks(&box, "again");
  EXPECT_EQ(box.Rich().PlainText(), "typed\nagain");
}

// Pasted HTML just within its bounds comes in; just past them (nested one
// element deeper, one character larger) it is refused unread.
TEST(RichTextBoxTest, PastedHtmlIsBoundedInSizeAndDepthBeforeItIsRead) {
  App();
  const auto nested = [](int depth) {
    return Html(Repeat("<div>", static_cast<std::size_t>(depth)) + "deep" + Repeat("</div>", static_cast<std::size_t>(depth)));
  };
  // Elements whose end may be left out, and empty ones, nest nothing.
  const QString loose = Html(Repeat("<p>a<br><img src=\"\"><li>b", 500));
  const QString sized = Html("<p>sized</p><!--") + QString(doc::kMaxPastedHtml, 'c');
  const struct {
    const char* name;
    QString html;
    std::error_code refused;
    QString text;
  } cases[] = {
      {"nested as deep as it may be", nested(doc::kMaxHtmlDepth), {}, "deep"},
      {"nested one deeper", nested(doc::kMaxHtmlDepth + 1), RichTextError::HtmlTooDeep, ""},
      {"paragraphs left open", loose, {}, ""},
      {"as large as it may be", sized.left(doc::kMaxPastedHtml), {}, "sized"},
      {"one character larger", sized.left(doc::kMaxPastedHtml + 1), RichTextError::HtmlTooLarge, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichTextBox box;
    std::vector<std::error_code> said;
    box.onInsertRefused = [&said](std::error_code error, RichTextBox::Road) { said.push_back(error); };
    Paste(box, HtmlData(c.html));
    if (c.refused) {
      EXPECT_EQ(said, std::vector<std::error_code>{c.refused});
      EXPECT_TRUE(box.Rich().IsBlank());
    } else {
      EXPECT_TRUE(said.empty());
      EXPECT_TRUE(box.Rich().PlainText().startsWith(c.text)) << box.Rich().PlainText().left(40).toStdString();
    }
  }
}

// Tables nested as deep as Qt's HTML reader nests them, a frame a table.
int QtTableDepth(const QString& html) {
  QTextDocument document;
  document.setHtml(html);
  const std::function<int(QTextFrame*)> depth = [&depth](QTextFrame* frame) {
    int deepest = 0;
    for (QTextFrame* child : frame->childFrames()) deepest = std::max(deepest, 1 + depth(child));
    return deepest;
  };
  return depth(document.rootFrame());
}

// The scan of pasted HTML nests elements as Qt's reader does (tables nested
// as it nests them, found by setting the same HTML into a document): a
// closing tag closes the innermost element of its name and everything
// opened in it, and nothing when none is open; a script's or a style
// sheet's text, closed or not, is read as markup, and costs as such; a
// quote opens an attribute's value only as its first character.
TEST(RichTextBoxTest, TheScanOfPastedHtmlNestsAsQtsReaderNests) {
  App();
  const int most = doc::kMaxHtmlDepth;
  const auto deep = [most](const std::string& piece) { return Repeat(piece, static_cast<std::size_t>(most) + 1); };
  const struct {
    const char* name;
    QString html;
    bool tooDeep;
    bool tables;  // Qt's nesting is seen in its tables
  } cases[] = {
      {"tables left open", Html(deep("<table><tr><td>")), true, true},
      {"closing tags that close nothing", Html(deep("<table><tr><td></x>")), true, true},
      {"cells closed, tables not", Html(deep("<table><tr><td></td></tr>")), true, true},
      {"closing rows and bodies", Html(deep("<table><tr><td></tbody>")), true, true},
      {"tables closed", Html(deep("<table><tr><td>a</table>")), false, true},
      {"closed through an element they are in", Html(deep("<b><table><tr><td></b>")), false, true},
      {"closed through a paragraph they are in", Html(deep("<p><table><tr><td></p>")), false, true},
      {"closed through a list item", Html(deep("<ul><li><table><tr><td></li></ul>")), false, true},
      {"as deep as they may be", Html(Repeat("<table><tr><td></x>", static_cast<std::size_t>(most))), false, true},
      {"a comment's closing tags", Html(deep("<table><tr><td><!-- </table> -->")), true, true},
      {"a quoted \">\"", Html(deep("<table title=\"</table>\"><tr><td>")), true, true},
      // A quote opens a value only as its first character: within one, it is a letter.
      {"a quote within an unquoted value", Html("<p title=don't>" + deep("<table><tr><td>")), true, true},
      {"a quoted \">\" after a quote within a value", Html("<p title=don't>a</p>" + deep("<table title='>'><tr><td>")),
       true, true},
      {"tags in a quoted value", Html("<p title=\"" + deep("<table><tr><td>") + "\">a</p>"), false, true},
      {"after an open script", Html("<script>x" + deep("<table><tr><td>")), true, false},
      {"after an open style sheet", Html("<style>x" + deep("<table><tr><td>")), true, false},
      {"within a script", Html("<script>" + deep("<table><tr><td>") + "</script>"), true, false},
      {"after a closed script", Html("<script>x</script>" + deep("<table><tr><td>")), true, true},
      {"lists", Html(deep("<ul><li>")), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HtmlNestsDeeper(c.html, most), c.tooDeep);
    if (c.tables) {
      EXPECT_EQ(QtTableDepth(c.html) > most, c.tooDeep);
    }
  }
  // As it was found: 12 000 tables, each closing a tag it never opened, are
  // refused unread.
  RichTextBox box;
  std::vector<std::error_code> said;
  box.onInsertRefused = [&said](std::error_code error, RichTextBox::Road) { said.push_back(error); };
  Paste(box, HtmlData(Html(Repeat("<table><tr><td></x>", 12'000))));
  EXPECT_EQ(said, std::vector<std::error_code>{RichTextError::HtmlTooDeep});
  EXPECT_EQ(box.document()->blockCount(), 1);
}

// Wherever a text box would end a paragraph (line feeds, carriage returns,
// paragraph separators, the marks of frames, and the characters that are
// not text but mean the end of one, in RTF as \\uN or in plain
// text of any code page, or in a text's runs), what is counted is what the
// box holds, paragraph for paragraph, and what it holds saves and reads back
// as counted.
TEST(RichTextBoxTest, ABoxHoldsTheParagraphsATextWasCountedIn) {
  App();
  struct Shape {
    std::string name;
    std::string bytes;
    int codePage;
  };
  std::vector<Shape> shapes = {
      {"1252 line ends", "a\rb\n\r\nc\r", 1252},
      {"932 line ends", "\x93\xfa\n\r\r\x96\x7b\r\n", 932},
  };
  const struct {
    const char* name;
    int unit;
    const char* utf8;
  } ends[] = {
      {"line feed", 10, "\n"},
      {"carriage return", 13, "\r"},
      {"paragraph separator", 0x2029, "\xE2\x80\xA9"},
      {"frame mark U+FDD0", 0xFDD0, "\xEF\xB7\x90"},
      {"frame mark U+FDD1", 0xFDD1, "\xEF\xB7\x91"},
      {"form feed", 12, "\f"},
      {"next line", 0x85, "\xC2\x85"},
      {"record separator", 0x1E, "\x1E"},
  };
  std::vector<RichText> built;
  for (const auto& end : ends) {
    const std::string u = "\\u" + std::to_string(static_cast<std::int16_t>(end.unit)) + "?";
    shapes.push_back({std::string("rtf ") + end.name,
                      "{\\rtf1\\ansi\\uc1\\pard\\sb200\\sa100 a" + u + "b" + u + u + "{\\b c}" + u + "\\par}", 1252});
    shapes.push_back({std::string("utf-8 ") + end.name,
                      std::string("\xEF\xBB\xBF") + "a" + end.utf8 + "b" + end.utf8 + end.utf8 + "c" + end.utf8, 1252});
    RichParagraph spaced;
    spaced.spaceBefore = 200;
    const QString e(QChar(static_cast<char16_t>(end.unit)));
    spaced.runs = {{"a" + e + "b" + e, CharFormat{}}, {e + "c", CharFormat{"Arial", 12}}, {e, CharFormat{}}};
    RichText text;
    text.paragraphs = {spaced, spaced};
    built.push_back(text);
  }
  // Ends in runs of their own: a box inserts each run apart, so "\r" and
  // "\n" in two runs end two paragraphs, and in one run, one.
  RichParagraph apart;
  apart.runs = {{"a\r", CharFormat{}}, {"\nb\r\nc", CharFormat{"Arial", 12}}};
  built.push_back(RichText{{apart}});

  const auto counted = [](const RichText& text) {
    TextTally tally;
    for (const RichParagraph& p : text.paragraphs) tally.Add(p);
    return tally.paragraphs();
  };
  const auto check = [&counted](const RichText& text) {
    RichTextBox box;
    box.SetRich(text);
    const std::size_t blocks = static_cast<std::size_t>(box.document()->blockCount());
    EXPECT_EQ(blocks, counted(text));
    const std::optional<RichText> back = ReadRichTextFile(WriteRtf(box.Rich(), 1252), 1252);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->paragraphs.size(), blocks);
    EXPECT_EQ(counted(*back), blocks);
    EXPECT_EQ(ExceededLayoutLimit(*back) == LayoutLimit::None, ExceededLayoutLimit(text) == LayoutLimit::None);
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const std::optional<RichText> read = ReadRichTextFile(shape.bytes, shape.codePage);
    ASSERT_TRUE(read);
    EXPECT_GE(read->paragraphs.size(), 4u);
    for (const RichParagraph& p : read->paragraphs) {
      for (const TextRun& run : p.runs) EXPECT_FALSE(HasParagraphEnd(run.text));
    }
    check(*read);
  }
  for (std::size_t i = 0; i < built.size(); ++i) {
    SCOPED_TRACE("set into the box " + std::to_string(i));
    check(built[i]);
  }

  // As they were found: line feeds in a paragraph 22 inches apart, and
  // carriage returns at 1 point, each a paragraph of the box.
  testing_support::TempDir dir;
  const struct {
    const char* name;
    std::string rtf;
    std::error_code refused;
  } files[] = {
      {"spaced line feeds",
       "{\\rtf1\\ansi\\uc1\\pard\\sb31680\\sa31680\\fs2 Preface" + Repeat("x\\u10?", 29'000) + "end\\par}",
       RichTextError::TooLong},
      {"carriage returns", "{\\rtf1\\ansi\\uc1\\fs2 " + Repeat("\\u13?", 299'000) + "}", RichTextError::TooManyParagraphs},
      {"paragraph separators", "{\\rtf1\\ansi\\uc1\\fs2 " + Repeat("\\u8233?", kMaxFileParagraphs + 1) + "}",
       RichTextError::TooManyParagraphs},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::filesystem::path path = dir.path() / "text.rtf";
    std::ofstream(path, std::ios::binary) << f.rtf;
    RichTextBox box;
    std::error_code error;
    EXPECT_FALSE(box.LoadFile(QString::fromStdString(path.string()), 1252, error));
    EXPECT_EQ(error, f.refused);
  }
}

// An input method's commit passes the same gate as typing: one that would
// take the text past a limit is refused (the text stays), one within comes
// in, and so does a long text being composed only when it could be committed.
// Each text past a limit is one that Qt lays out in moments, so that an
// ungated input method fails here rather than hangs.
TEST(RichTextBoxTest, AnInputMethodsCommitKeepsWithinTheLimits) {
  App();
  const auto commit = [](RichTextBox& box, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(&box, &event);
  };
  const auto compose = [](RichTextBox& box, const QString& text) {
    QInputMethodEvent event(text, {});
    QApplication::sendEvent(&box, &event);
  };
  CharFormat tall;
  tall.pointSize = kMaxPointSize;
  // Words of one letter, `characters` in all.
  const auto words = [](qsizetype characters) { return QString("w ").repeated(characters / 2) + QString(characters % 2, 'w'); };
  // Lines at 1638 points, a few past the length a text may have.
  RichText tallLines = PlainToRich("Kept. ", tall);
  while (RichTextBox::CheckText(tallLines) != std::error_code(RichTextError::TooLong)) {
    tallLines.paragraphs.push_back(PlainToRich("a", tall).paragraphs[0]);
  }
  const auto lines = static_cast<qsizetype>(tallLines.paragraphs.size());
  const struct {
    const char* name;
    CharFormat format;
    QString text;
    bool taken;
  } cases[] = {
      {"one paragraph more than a text may have", {}, QString("a\n").repeated(kMaxFileParagraphs), false},
      {"as many paragraphs as a text may have", {}, QString("a\n").repeated(kMaxFileParagraphs - 1), true},
      {"lines at 1638 points just too long", tall, QString("\na").repeated(lines - 1), false},
      {"lines at 1638 points within", tall, QString("\na").repeated(lines / 2), true},
      {"one character more than a text may have", {}, words(kMaxFileCharacters - 5), false},
      {"as many characters as a text may have", {}, words(kMaxFileCharacters - 6), true},
      {"Japanese", {}, document_fixture::kJapanese, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool committed : {true, false}) {
      RichTextBox box;
      box.SetDefaultFormat(c.format);
      box.setPlainText("Kept. ");
      box.moveCursor(QTextCursor::End);
      box.show();
      QApplication::processEvents();
      if (committed) {
        commit(box, c.text);
        EXPECT_EQ(box.Rich().PlainText(), c.taken ? "Kept. " + c.text : "Kept. ");
        EXPECT_FALSE(RichTextBox::CheckText(box.Rich()));
      } else {
        // Composed: shown only when it could be committed.
        compose(box, c.text);
        EXPECT_EQ(box.textCursor().block().layout()->preeditAreaText().isEmpty(), !c.taken);
        compose(box, {});
        EXPECT_EQ(box.Rich().PlainText(), "Kept. ");
      }
    }
  }
}

// Typing and deleting pass the gate: typing stops at the characters and
// paragraphs a text may have; a Backspace that joins a long paragraph to one
// indented 22 inches (a longer text, though shorter) is refused; undo and
// redo bring back only what the box held.
TEST(RichTextBoxTest, KeysKeepWithinEveryLimit) {
  App();
  RichTextBox box;
  box.show();
  QApplication::processEvents();
  box.SetRich(PlainToRich(QString(kMaxFileCharacters - 3, 'w')));
  box.moveCursor(QTextCursor::End);
  QTest::keyClicks(&box, "abcdef");
  EXPECT_EQ(box.Rich().PlainText().size(), qsizetype(kMaxFileCharacters));
  EXPECT_TRUE(box.Rich().PlainText().endsWith("wabc"));

  box.SetRich(PlainToRich(QString("p\n").repeated(kMaxFileParagraphs - 2) + "p"));
  box.moveCursor(QTextCursor::End);
  for (int i = 0; i < 5; ++i) QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(box.document()->blockCount(), int(kMaxFileParagraphs));
  QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);  // a line break counts as a paragraph
  EXPECT_EQ(box.Rich().PlainText().count('\n'), qsizetype(kMaxFileParagraphs - 1));

  // A paragraph indented 22 inches, its lines half the text's width, then
  // 200 000 characters of words: joined, all of them are indented.
  const RichText joined = JoinedByRemovingItsBreak();
  ASSERT_FALSE(RichTextBox::CheckText(joined));
  RichText merged = joined;
  merged.paragraphs[0].runs[0].text += merged.paragraphs[1].runs[0].text;
  merged.paragraphs.pop_back();
  ASSERT_EQ(RichTextBox::CheckText(merged), std::error_code(RichTextError::TooLong));
  box.SetRich(joined);
  QTextCursor start(box.document()->findBlockByNumber(1));
  box.setTextCursor(start);
  QTest::keyClick(&box, Qt::Key_Backspace);
  EXPECT_EQ(box.document()->blockCount(), 2);
  EXPECT_EQ(box.Rich().PlainText(), joined.PlainText());
  // Within a word a Backspace takes the letter.
  box.moveCursor(QTextCursor::End);
  QTest::keyClick(&box, Qt::Key_Backspace);
  QTest::keyClick(&box, Qt::Key_Backspace);
  EXPECT_EQ(box.Rich().paragraphs[1].PlainText().size(), 199'998);

  // Undo and redo of what was typed.
  box.clear();
  QTest::keyClicks(&box, "one two");
  QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
  const QString undone = box.Rich().PlainText();
  EXPECT_NE(undone, "one two");
  QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(box.Rich().PlainText(), "one two");
}

// Opens the box's menu and chooses the action named `name` once it is up,
// as a click does; false when the menu has no such action enabled.
bool ChooseFromMenu(RichTextBox& box, const char* name) {
  bool chosen = false;
  QTimer::singleShot(0, [&chosen, name] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* action : menu->actions()) {
      if (action->objectName() == QLatin1String(name) && action->isEnabled()) {
        action->trigger();
        chosen = true;
      }
    }
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), box.viewport()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(box.viewport(), &event);
  return chosen;
}

// Puts the cursor at `position` of the box's text.
void PutCursor(RichTextBox& box, int position) {
  QTextCursor cursor(box.document());
  cursor.setPosition(position);
  box.setTextCursor(cursor);
}

// Types a letter at the end of the box's text and takes it back, as a
// person typing on does: the box has counted the text it was given since.
void TypeOnAndBack(RichTextBox& box) {
  box.moveCursor(QTextCursor::End);
  QTest::keyClick(&box, Qt::Key_X);
  QTest::keyClick(&box, Qt::Key_Backspace);
}

// An input method's commit in place of text around the cursor (from
// replacementStart, replacementLength long) passes the gate as the edit it
// makes: taking away the paragraph break that joins a long paragraph to one
// indented 22 inches is refused; a letter in place of the space between two
// words, or one put into a word away from the cursor, makes a word longer
// than a line breaks, and the box wraps only between words.
TEST(RichTextBoxTest, AnInputMethodsReplacementPassesTheGate) {
  App();
  const auto commit = [](RichTextBox& box, const QString& text, int from, int length) {
    QInputMethodEvent event;
    event.setCommitString(text, from, length);
    QApplication::sendEvent(&box, &event);
  };
  const int longest = static_cast<int>(RichTextBox::kLongestBrokenWord);
  RichTextBox box;
  box.show();
  QApplication::processEvents();

  const RichText joined = JoinedByRemovingItsBreak();
  box.SetRich(joined);
  PutCursor(box, box.document()->firstBlock().length());
  commit(box, "", -1, 1);
  EXPECT_EQ(box.document()->blockCount(), 2);
  EXPECT_EQ(box.Rich().PlainText(), joined.PlainText());

  const QString half(longest / 2 + 1, 'w');
  box.SetRich(PlainToRich(half + " " + half));
  box.moveCursor(QTextCursor::End);
  ASSERT_EQ(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  commit(box, "w", -static_cast<int>(half.size()) - 1, 1);
  EXPECT_EQ(box.Rich().PlainText(), half + "w" + half);
  EXPECT_EQ(box.wordWrapMode(), QTextOption::WordWrap);

  const QString word(longest, 'w');
  box.SetRich(PlainToRich(word + " b"));
  box.moveCursor(QTextCursor::End);
  TypeOnAndBack(box);  // counted, as a person typing on has it
  ASSERT_EQ(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  commit(box, "w", -2, 0);
  EXPECT_EQ(box.Rich().PlainText(), word + "w b");
  EXPECT_EQ(box.wordWrapMode(), QTextOption::WordWrap);
}

// A script no installed font holds may be written in at most as many fonts
// and sizes as this machine's font families allow (MostFallbackFonts),
// typed or pasted: in a box holding it in as many, a letter of it typed or
// pasted in another size is refused, and one in a size the box holds comes
// in (where none may be, none comes in).
TEST(RichTextBoxTest, FontsThatFallBackAreCountedWhenTypedOrPasted) {
  App();
  ASSERT_TRUE(testing_support::FamiliesHoldingUnheldScript().isEmpty())
      << testing_support::FamiliesHoldingUnheldScript().join(", ").toStdString();
  const QString letter(QChar(testing_support::kUnheldLetters[0]));
  const std::size_t most = MostFallbackFonts();
  RichText held;
  for (std::size_t i = 0; i < most; ++i) {
    held.paragraphs.push_back(PlainToRich(testing_support::UnheldWord(), CharFormat{"Arial", 10.0 + double(i)}).paragraphs[0]);
  }
  ASSERT_FALSE(RichTextBox::CheckText(held));
  const struct {
    const char* name;
    std::function<void(RichTextBox&, double)> bring;  // the letter at a size
  } roads[] = {
      {"typed",
       [&letter](RichTextBox& box, double size) {
         QTextCharFormat format;
         format.setFontPointSize(size);
         box.mergeCurrentCharFormat(format);
         QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
         QApplication::sendEvent(&box, &key);
       }},
      {"pasted",
       [&letter](RichTextBox& box, double size) {
         Paste(box, HtmlData(Html("<span style=\"font-family:'Arial';font-size:" + std::to_string(size) + "pt\">" +
                                  letter.toStdString() + "</span>")));
       }},
  };
  for (const auto& road : roads) {
    for (const double size : {10.0 + double(most), 10.0}) {
      SCOPED_TRACE(std::string(road.name) + " at " + std::to_string(size) + " points");
      const bool taken = most > 0 && size == 10;
      RichTextBox box;
      box.show();
      QApplication::processEvents();
      std::vector<std::error_code> said;
      box.onInsertRefused = [&said](std::error_code error, RichTextBox::Road) { said.push_back(error); };
      box.SetRich(held);
      TypeOnAndBack(box);  // counted, as a person typing on has it
      road.bring(box, size);
      EXPECT_EQ(box.Rich().PlainText(), held.PlainText() + (taken ? letter : QString()));
      EXPECT_FALSE(RichTextBox::CheckText(box.Rich()));
      if (QString(road.name) == "pasted") {
        EXPECT_EQ(said, taken ? std::vector<std::error_code>{}
                              : std::vector<std::error_code>{RichTextError::TooManyFallbackFonts});
      }
    }
  }
}

// A box wraps only between words while it holds a word longer than
// kLongestBrokenWord (words joined by no-break spaces are one word),
// however the word came in: from a file, a paste, a drop, typing, or a
// Backspace or Delete that joins two words into one. Each road into a box
// of its own, as each finds it.
TEST(RichTextBoxTest, ALongWordWrapsOnlyBetweenWordsOnEveryRoad) {
  App();
  testing_support::TempDir dir;
  const QString joined = QString("word") + QChar(0x00A0);
  const QChar ideograph(0x4E2D);
  // Joins the halves of `word`, parted by `by`, with a Backspace after it or
  // a Delete before it.
  const auto joinBy = [](QChar by, bool back) {
    return [by, back](RichTextBox& box, const QString& word) {
      const int half = static_cast<int>(word.size() / 2);
      box.SetRich(PlainToRich(word.left(half) + by + word.mid(half)));
      TypeOnAndBack(box);
      PutCursor(box, back ? half + 1 : half);
      QTest::keyClick(&box, back ? Qt::Key_Backspace : Qt::Key_Delete);
    };
  };
  const struct {
    const char* name;
    std::function<void(RichTextBox&, const QString&)> bring;
  } roads[] = {
      {"from a file",
       [&dir](RichTextBox& box, const QString& word) {
         const QString path = QString::fromStdString((dir / "word.txt").string());
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         file.write(word.toLatin1());
         file.close();
         std::error_code error;
         ASSERT_TRUE(box.LoadFile(path, 1252, error)) << error.message();
       }},
      {"pasted as plain text", [](RichTextBox& box, const QString& word) { Paste(box, PlainData(word)); }},
      {"pasted as HTML", [](RichTextBox& box, const QString& word) { Paste(box, HtmlData(word.toHtmlEscaped())); }},
      {"dropped", [](RichTextBox& box, const QString& word) { Drop(box, PlainData(word)); }},
      {"typed",
       [](RichTextBox& box, const QString& word) {
         box.SetRich(PlainToRich(word.left(RichTextBox::kLongestBrokenWord - 10)));
         box.moveCursor(QTextCursor::End);
         QTest::keyClicks(&box, word.mid(RichTextBox::kLongestBrokenWord - 10));
       }},
      {"joined by a Backspace of an ideograph", joinBy(ideograph, true)},
      {"joined by a Delete of an ideograph", joinBy(ideograph, false)},
      {"joined by a Backspace of a space", joinBy(QChar(' '), true)},
      {"joined by a Delete of a tab", joinBy(QChar('\t'), false)},
      {"joined by a Delete of a paragraph's end", joinBy(QChar('\n'), false)},
      {"joined by a Backspace of a paragraph's end", joinBy(QChar('\n'), true)},
  };
  for (const bool longer : {true, false}) {
    const QString word = joined.repeated(RichTextBox::kLongestBrokenWord / 5 + (longer ? 1 : -1)) + "w";
    for (const auto& road : roads) {
      SCOPED_TRACE(std::string(road.name) + (longer ? ", a long word" : ", a short word"));
      RichTextBox box;
      box.show();
      QApplication::processEvents();
      road.bring(box, word);
      EXPECT_EQ(box.Rich().PlainText(), word);
      EXPECT_EQ(box.wordWrapMode(), longer ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
  }
}

// The wrap rule follows the content after every edit: a long word made
// short or split by a key, or taken away, lets the box wrap anywhere again
// (unless another paragraph still holds one), and undo brings the rule back
// with the word.
TEST(RichTextBoxTest, TheWrapRuleFollowsTheContentAfterEveryEdit) {
  App();
  const int longest = static_cast<int>(RichTextBox::kLongestBrokenWord);
  const QString word(longest + 1, 'w');
  const struct {
    const char* name;
    std::function<void(RichTextBox&)> edit;
    bool takesAll;  // the other paragraph too
  } edits[] = {
      {"a Backspace at its end",
       [&](RichTextBox& box) {
         PutCursor(box, longest + 1);
         QTest::keyClick(&box, Qt::Key_Backspace);
       },
       false},
      {"a Delete at its start",
       [](RichTextBox& box) {
         PutCursor(box, 0);
         QTest::keyClick(&box, Qt::Key_Delete);
       },
       false},
      {"a space typed into it",
       [&](RichTextBox& box) {
         PutCursor(box, longest / 2);
         QTest::keyClick(&box, Qt::Key_Space);
       },
       false},
      {"Enter in it",
       [&](RichTextBox& box) {
         PutCursor(box, longest / 2);
         QTest::keyClick(&box, Qt::Key_Return);
       },
       false},
      {"all of it selected and deleted",
       [](RichTextBox& box) {
         QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClick(&box, Qt::Key_Delete);
       },
       true},
      {"Clear Text", [](RichTextBox& box) { box.clear(); }, true},
  };
  for (const auto& e : edits) {
    for (const bool another : {false, true}) {
      SCOPED_TRACE(std::string(e.name) + (another ? ", another long word kept" : ""));
      RichTextBox box;
      box.show();
      QApplication::processEvents();
      const QString text = another ? word + "\n" + word : word;
      box.SetRich(PlainToRich(text));
      TypeOnAndBack(box);
      box.document()->clearUndoRedoStacks();  // the edit is the step to undo
      ASSERT_EQ(box.Rich().PlainText(), text);
      ASSERT_EQ(box.wordWrapMode(), QTextOption::WordWrap);
      e.edit(box);
      ASSERT_NE(box.Rich().PlainText(), text);
      EXPECT_EQ(box.wordWrapMode(),
                another && !e.takesAll ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
      if (!box.document()->isUndoAvailable()) continue;  // Clear Text starts a text anew
      QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
      EXPECT_EQ(box.Rich().PlainText(), text);
      EXPECT_EQ(box.wordWrapMode(), QTextOption::WordWrap);
    }
  }
}

// What a box holds can always be saved and read back, as RTF or as plain
// text: at the limits, a line break in a paragraph counting as a paragraph.
TEST(RichTextBoxTest, WhatABoxHoldsReadsBackFromItsFile) {
  App();
  testing_support::TempDir dir;
  RichTextBox box;
  box.show();
  QApplication::processEvents();
  // Paragraphs of two lines, as many as a text may hold, committed at once.
  const QString lines = QString("p") + QChar(QChar::LineSeparator) + "p";
  QInputMethodEvent commit;
  commit.setCommitString((lines + "\n").repeated(kMaxFileParagraphs / 2 - 1) + lines);
  QApplication::sendEvent(&box, &commit);
  ASSERT_EQ(box.document()->blockCount(), int(kMaxFileParagraphs / 2));
  QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
  const RichText held = box.Rich();
  // Line breaks stay line breaks: U+2028, as the box holds them.
  const auto lineEnds = [](const QString& plain) { return QString(plain).replace(QChar::LineSeparator, '\n'); };
  EXPECT_EQ(held.PlainText().count(QChar::LineSeparator), qsizetype(kMaxFileParagraphs / 2));
  EXPECT_EQ(lineEnds(held.PlainText()).count('\n'), qsizetype(kMaxFileParagraphs - 1));
  for (const char* name : {"held.rtf", "held.txt"}) {
    SCOPED_TRACE(name);
    const QString path = QString::fromStdString((dir.path() / name).string());
    std::error_code error;
    ASSERT_EQ(box.SaveFile(path, 1252, error), platform::WriteResult::Written);
    RichTextBox again;
    ASSERT_TRUE(again.LoadFile(path, 1252, error)) << error.message();
    EXPECT_EQ(lineEnds(again.Rich().PlainText()), lineEnds(held.PlainText()));
    // In RTF, each paragraph with its line breaks.
    if (QString(name).endsWith("rtf")) {
      EXPECT_EQ(again.document()->blockCount(), box.document()->blockCount());
    }
  }
}

// Get Text from File reads a plain-text file as its editor wrote it: in
// UTF-8 with or without its mark and in UTF-16 with its mark on a machine
// of either code page, in the machine's code page otherwise; each line a
// paragraph in the box's own format.
TEST(RichTextBoxTest, APlainTextFileReadsAsItsEditorWroteIt) {
  App();
  testing_support::TempDir dir;
  const CharFormat format{"Arial", 11};
  for (const testing_support::EncodedText& file : testing_support::EncodedTexts()) {
    SCOPED_TRACE(file.name);
    testing_support::WriteFile(dir / "text.txt", file.bytes);
    RichTextBox box;
    box.SetDefaultFormat(format);
    std::error_code error;
    ASSERT_TRUE(box.LoadFile(QString::fromStdString((dir / "text.txt").string()), file.codePage, error))
        << error.message();
    testing_support::ExpectReadAsWritten(box.Rich(), file, format);
  }
}

// A paragraph's direction comes through the box as the file says it: a
// paragraph that runs right to left (or left to right) whatever its first
// letter is laid out so in the box, and the box gives it back so, as Save
// Text to File writes it; one whose file says nothing runs the way its
// first letter does, and is written saying nothing.
TEST(RichTextBoxTest, AParagraphsDirectionComesThroughTheBox) {
  App();
  const struct {
    const char* text;
    Direction direction;
    Qt::LayoutDirection laidOut;
  } cases[] = {
      {"Report", Direction::RightToLeft, Qt::RightToLeft},
      {"שלום Report", Direction::RightToLeft, Qt::RightToLeft},
      {"שלום Report", Direction::LeftToRight, Qt::LeftToRight},
      {"Report", Direction::LeftToRight, Qt::LeftToRight},
      {"שלום Report", Direction::Auto, Qt::RightToLeft},
      {"Report שלום", Direction::Auto, Qt::LeftToRight},
  };
  RichText text;
  for (const auto& c : cases) {
    for (const Align align : {Align::Left, Align::Right}) {
      RichParagraph p;
      p.direction = c.direction;
      p.align = align;
      p.runs.push_back({QString::fromUtf8(c.text), CharFormat{}});
      text.paragraphs.push_back(p);
    }
  }
  const std::string rtf = WriteRtf(text, 1252);
  RichTextBox box;
  ASSERT_FALSE(box.TakeFileBytes(rtf, 1252));
  EXPECT_EQ(box.Rich(), text);
  EXPECT_EQ(WriteRtf(box.Rich(), 1252), rtf);
  QTextBlock block = box.document()->begin();
  for (const auto& c : cases) {
    for (int twice = 0; twice < 2; ++twice, block = block.next()) {
      ASSERT_TRUE(block.isValid());
      EXPECT_EQ(block.textDirection(), c.laidOut) << c.text;
    }
  }
}

// The box's menu passes the same gate: Delete of a paragraph's end that
// would join a long paragraph to one indented 22 inches is refused; Cut of
// a word is taken (and copied), and Undo brings it back.
TEST(RichTextBoxTest, TheMenusDeleteCutAndUndoPassTheGate) {
  App();
  const RichText joined = JoinedByRemovingItsBreak();
  RichTextBox box;
  box.show();
  QApplication::processEvents();
  box.SetRich(joined);
  QTextCursor end(box.document()->firstBlock());
  end.movePosition(QTextCursor::EndOfBlock);
  end.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
  box.setTextCursor(end);
  ASSERT_TRUE(ChooseFromMenu(box, "edit-delete"));
  EXPECT_EQ(box.document()->blockCount(), 2);
  EXPECT_EQ(box.Rich().PlainText(), joined.PlainText());

  box.setPlainText("one two three");
  QTextCursor word(box.document());
  word.setPosition(4);
  word.setPosition(8, QTextCursor::KeepAnchor);
  box.setTextCursor(word);
  ASSERT_TRUE(ChooseFromMenu(box, "edit-cut"));
  EXPECT_EQ(box.Rich().PlainText(), "one three");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "two ");
  ASSERT_TRUE(ChooseFromMenu(box, "edit-undo"));
  EXPECT_EQ(box.Rich().PlainText(), "one two three");
}

// Text dragged within the box moves as one edit that passes the gate,
// whether the box's drop takes it (the selection's data, as the box made it
// for the drag, dropped as a move) or MoveSelection is asked directly:
// dropped onto itself nothing moves; within the limits it moves, and undo
// brings it back whole; a move whose taking away would pass a limit is
// refused whole (the text taken away as well), said as a drop, and the drop
// moves nothing, so the drag's source takes nothing away either.
TEST(RichTextBoxTest, TextMovedByDraggingPassesTheGate) {
  App();
  // Drags the text from `from` to `to` and drops it at `at`; true when it moved.
  using Move = std::function<bool(RichTextBox&, int, int, int)>;
  const struct {
    const char* name;
    Move move;
  } roads[] = {
      {"MoveSelection",
       [](RichTextBox& box, int from, int to, int at) {
         const std::unique_ptr<QMimeData> dragged = SelectForDrag(box, from, to);
         return box.MoveSelection(dragged.get(), PointOf(box, at));
       }},
      {"a drop within the box",
       [](RichTextBox& box, int from, int to, int at) {
         QTextCursor selection(box.document());
         selection.setPosition(from);
         selection.setPosition(to, QTextCursor::KeepAnchor);
         box.setTextCursor(selection);
         box.copy();  // the selection's data, made as for a drag
         const QMimeData* dragged = QGuiApplication::clipboard()->mimeData();
         const QPoint point = PointOf(box, at);
         QDragEnterEvent enter(point, Qt::MoveAction, dragged, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(box.viewport(), &enter);
         QDragMoveEvent move(point, Qt::MoveAction, dragged, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(box.viewport(), &move);
         QDropEvent drop(point, Qt::MoveAction, dragged, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(box.viewport(), &drop);
         return drop.dropAction() == Qt::MoveAction;
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    RichTextBox box;
    box.show();
    QApplication::processEvents();
    std::vector<std::pair<std::error_code, RichTextBox::Road>> said;
    box.onInsertRefused = [&said](std::error_code error, RichTextBox::Road r) { said.emplace_back(error, r); };

    box.setPlainText("one two three");
    EXPECT_FALSE(road.move(box, 4, 8, 5));  // onto itself
    EXPECT_EQ(box.Rich().PlainText(), "one two three");
    EXPECT_TRUE(road.move(box, 4, 8, 13));
    EXPECT_EQ(box.Rich().PlainText(), "one threetwo ");
    box.undo();
    EXPECT_EQ(box.Rich().PlainText(), "one two three");
    EXPECT_TRUE(said.empty());

    // The paragraph break dragged to the text's end: taking it away joins
    // the paragraphs, too long to lay out, so neither half of the move is made.
    const RichText joined = JoinedByRemovingItsBreak();
    box.SetRich(joined);
    const int breakAt = box.document()->firstBlock().length() - 1;
    EXPECT_FALSE(road.move(box, breakAt - 2, breakAt + 1, box.document()->characterCount() - 1));
    EXPECT_EQ(box.document()->blockCount(), 2);
    EXPECT_EQ(box.Rich().PlainText(), joined.PlainText());
    EXPECT_EQ(said, (std::vector<std::pair<std::error_code, RichTextBox::Road>>{
                        {RichTextError::TooLong, RichTextBox::Road::Drop}}));
    EXPECT_FALSE(RichTextBox::CheckText(box.Rich()));
  }
}

// Undo and redo as a person makes them: by each key the system binds to
// them (Ctrl+Z and Alt+Backspace; Ctrl+Y, Ctrl+Shift+Z and
// Alt+Shift+Backspace), or from the box's menu.
struct UndoRoad {
  std::string name;
  std::function<void(RichTextBox&)> undo;
  std::function<void(RichTextBox&)> redo;
};
std::vector<UndoRoad> UndoRoads() {
  std::vector<UndoRoad> roads;
  const auto press = [](const QKeySequence& keys) {
    return [keys](RichTextBox& box) { QTest::keySequence(&box, keys); };
  };
  const QList<QKeySequence> undos = QKeySequence::keyBindings(QKeySequence::Undo);
  const QList<QKeySequence> redos = QKeySequence::keyBindings(QKeySequence::Redo);
  for (qsizetype i = 0; i < std::max(undos.size(), redos.size()); ++i) {
    const QKeySequence& undo = undos.at(std::min(i, undos.size() - 1));
    const QKeySequence& redo = redos.at(std::min(i, redos.size() - 1));
    roads.push_back({(undo.toString() + " and " + redo.toString()).toStdString(), press(undo), press(redo)});
  }
  roads.push_back({"the menu's Undo and Redo", [](RichTextBox& box) { EXPECT_TRUE(ChooseFromMenu(box, "edit-undo")); },
                   [](RichTextBox& box) { EXPECT_TRUE(ChooseFromMenu(box, "edit-redo")); }});
  return roads;
}

// Undo and redo pass the gate on every road: bringing back what is within
// the limits, they are kept; bringing back a text past a limit (marks of
// direction put in by code, which passes no gate), they are taken back and
// the box keeps its text.
TEST(RichTextBoxTest, UndoAndRedoPastALimitAreTakenBackOnEveryRoad) {
  App();
  const QString marks = QString(QChar(0x202B)).repeated(kMaxBidiControls + 1);
  // Put in by code at the end, in a paragraph of its own: one step to undo.
  const auto putIn = [&marks](RichTextBox& box) {
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    end.insertBlock();
    end.insertText(marks);
    end.endEditBlock();
  };
  for (const UndoRoad& road : UndoRoads()) {
    SCOPED_TRACE(road.name);
    RichTextBox box;
    box.show();
    QApplication::processEvents();
    box.setFocus();
    QTest::keyClicks(&box, "Kept.");
    ASSERT_EQ(box.Rich().PlainText(), "Kept.");

    // Past a limit only by redoing.
    putIn(box);
    road.undo(box);
    EXPECT_EQ(box.Rich().PlainText(), "Kept.");
    road.redo(box);
    EXPECT_EQ(box.Rich().PlainText(), "Kept.");
    EXPECT_TRUE(box.document()->isRedoAvailable());  // still there, never made

    // Within the limits, both are kept.
    box.moveCursor(QTextCursor::End);
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, "More.");
    road.undo(box);
    EXPECT_EQ(box.Rich().PlainText(), "Kept.\n");
    road.redo(box);
    EXPECT_EQ(box.Rich().PlainText(), "Kept.\nMore.");

    // Past a limit only by undoing: the marks taken away by keys.
    RichTextBox marked;
    marked.show();
    QApplication::processEvents();
    putIn(marked);
    QTest::keyClick(&marked, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&marked, Qt::Key_Delete);
    ASSERT_TRUE(marked.Rich().IsBlank());
    road.undo(marked);
    EXPECT_TRUE(marked.Rich().IsBlank());
    EXPECT_FALSE(RichTextBox::CheckText(marked.Rich()));
  }
}

// Undo and redo lay a long word they bring back out only between words,
// on every road: broken anywhere, the box measures the rest of the word
// again for every line (a word of 120 000 characters took 1.4 s, one of
// 300 000 ten times that).
TEST(RichTextBoxTest, UndoAndRedoLayALongWordOutOnlyBetweenWords) {
  App();
  const QString word(RichTextBox::kLongestBrokenWord + 1, 'w');
  for (const UndoRoad& road : UndoRoads()) {
    SCOPED_TRACE(road.name);
    RichTextBox box;
    box.show();
    QApplication::processEvents();
    // How the box wrapped whenever it laid the long word out.
    std::vector<QTextOption::WrapMode> laidOut;
    QObject::connect(box.document(), &QTextDocument::contentsChanged, &box, [&box, &laidOut, &word] {
      if (box.toPlainText().contains(word)) laidOut.push_back(box.wordWrapMode());
    });
    box.setPlainText("Kept.");
    box.moveCursor(QTextCursor::End);
    Paste(box, PlainData(word));
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Delete);
    ASSERT_EQ(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    road.undo(box);  // the word deleted comes back
    ASSERT_EQ(box.Rich().PlainText(), "Kept." + word);
    road.undo(box);  // the word pasted goes
    ASSERT_EQ(box.Rich().PlainText(), "Kept.");
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    road.redo(box);  // and comes back
    ASSERT_EQ(box.Rich().PlainText(), "Kept." + word);
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WordWrap);
    EXPECT_EQ(laidOut, std::vector<QTextOption::WrapMode>(laidOut.size(), QTextOption::WordWrap));
    EXPECT_EQ(laidOut.size(), 3u);  // pasted, brought back by the undo and by the redo
  }
}

// What an undo or redo brings back is counted whatever key made it, so
// typing after it still stops at the characters a text may have (Alt+
// Backspace, which undoes, was once taken for a Backspace and the count
// kept, and typing went past the limit).
TEST(RichTextBoxTest, TypingAfterAnUndoOrRedoStopsAtTheLimits) {
  App();
  // One character fewer than a text may have, in paragraphs of 29.
  const QString line(29, 'w');
  const auto most = static_cast<qsizetype>(kMaxFileCharacters) - 1;
  const QString full = (line + "\n").repeated(most / 29) + QString(most % 29, 'w');
  const QString end = full.right(1000);
  for (const UndoRoad& road : UndoRoads()) {
    for (const bool redo : {false, true}) {
      SCOPED_TRACE(road.name + (redo ? ", redo" : ", undo"));
      RichTextBox box;
      box.show();
      QApplication::processEvents();
      if (redo) {
        // The text's end pasted, undone, then brought back by the redo.
        box.SetRich(PlainToRich(full.chopped(1000)));
        box.moveCursor(QTextCursor::End);
        Paste(box, PlainData(end));
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(box.Rich().PlainText(), full.chopped(1000));
        road.redo(box);
      } else {
        // The text's end deleted by keys, then brought back by the undo.
        box.SetRich(PlainToRich(full));
        box.moveCursor(QTextCursor::End);
        QTextCursor last(box.document());
        last.movePosition(QTextCursor::End);
        last.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 1000);
        box.setTextCursor(last);
        QTest::keyClick(&box, Qt::Key_Delete);
        ASSERT_EQ(box.Rich().PlainText(), full.chopped(1000));
        road.undo(box);
      }
      ASSERT_EQ(box.Rich().PlainText(), full);
      box.moveCursor(QTextCursor::End);
      QTest::keyClicks(&box, "abcdef");
      EXPECT_FALSE(RichTextBox::CheckText(box.Rich()));
      EXPECT_EQ(box.Rich().PlainText(), full + "a");
    }
  }
}

// A refused paste or drop leaves no step behind: undo and redo then undo
// and redo what the box did before, and leave the text as it was.
TEST(RichTextBoxTest, UndoAndRedoAfterARefusedPasteLeaveTheBoxAsItWas) {
  App();
  const std::string tall = "<p style=\"font-size:1638pt\">" + Repeat("a ", 400) + "</p>";
  for (const bool drop : {false, true}) {
    SCOPED_TRACE(drop ? "dropped" : "pasted");
    RichTextBox box;
    box.show();
    QApplication::processEvents();
    box.setPlainText("Kept.");
    box.moveCursor(QTextCursor::End);
    box.setFocus();
    QTest::keyClicks(&box, " Typed.");
    ASSERT_EQ(box.Rich().PlainText(), "Kept. Typed.");
    const int undoSteps = box.document()->availableUndoSteps();
    drop ? Drop(box, HtmlData(Html(tall))) : Paste(box, HtmlData(Html(tall)));
    EXPECT_EQ(box.Rich().PlainText(), "Kept. Typed.");
    EXPECT_EQ(box.document()->availableUndoSteps(), undoSteps);
    EXPECT_FALSE(box.document()->isRedoAvailable());
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.Rich().PlainText(), "Kept.");
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(box.Rich().PlainText(), "Kept. Typed.");
    // Nothing of the refused text is brought back by a second redo or undo.
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(box.Rich().PlainText(), "Kept. Typed.");
    EXPECT_FALSE(RichTextBox::CheckText(box.Rich()));
  }
}

// However narrow its window, a box lays its text out at least as wide as a
// text's length is measured at (kMeasureWidth).
TEST(RichTextBoxTest, ABoxIsNeverNarrowerThanTheLinesTextsAreMeasuredIn) {
  App();
  QWidget window;
  auto* box = new RichTextBox(&window);
  box->setPlainText(QString("word ").repeated(500));
  window.resize(100, 100);
  box->resize(100, 100);
  window.show();
  QApplication::processEvents();
  EXPECT_GE(box->document()->textWidth() * kTwipsPerInch / box->logicalDpiX(), kMeasureWidth);
}

// Qt's layout lets a cursor stop between the two halves of a character
// written as a pair of surrogates (an emoji, a mathematical letter) that
// follows letters of a shaped script in one run of text: the arrow keys
// never stand there in the box, so a letter typed or text pasted at any
// place they reach leaves every such character whole.
TEST(RichTextBoxTest, ArrowKeysNeverStandInsideACharacterOfTwoHalves) {
  App();
  const struct {
    const char* name;
    std::u16string text;
  } cases[] = {
      {"Devanagari", u"\u0928\u0947\u091F\U0001F600\U0001D400x"},
      {"Thai", u"\u0E01\u0E32 \U0001F600y"},
      {"Khmer", u"\u1780\u17B6\U0001F4E1"},
      {"Tibetan", u"\u0F40\u0F90\U0001D401\U0001F600"},
  };
  const auto whole = [](const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i].isHighSurrogate() != (i + 1 < text.size() && text[i + 1].isLowSurrogate())) return false;
      if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate())) return false;
    }
    return true;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString text = QString::fromStdU16String(c.text);
    RichTextBox box;
    box.resize(600, 200);
    box.show();
    box.setPlainText(text);
    box.moveCursor(QTextCursor::Start);
    std::vector<int> stops{box.textCursor().position()};
    for (int i = 0; i < text.size(); ++i) {
      QTest::keyClick(&box, Qt::Key_Right);
      stops.push_back(box.textCursor().position());
      EXPECT_TRUE(whole(text.left(stops.back()))) << "Right stopped at " << stops.back();
      EXPECT_FALSE(box.textCursor().hasSelection());
    }
    EXPECT_EQ(stops.back(), text.size());
    // Back to the start by Left, never held at a pair.
    for (int i = 0; i < text.size(); ++i) QTest::keyClick(&box, Qt::Key_Left);
    EXPECT_EQ(box.textCursor().position(), 0);
    // A letter typed at every place the keys reach, and a selection made
    // with Shift, leave every character whole.
    for (const int at : stops) {
      box.setPlainText(text);
      box.moveCursor(QTextCursor::Start);
      while (box.textCursor().position() < at) QTest::keyClick(&box, Qt::Key_Right);
      QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier);
      QTest::keyClicks(&box, "a");
      EXPECT_TRUE(whole(box.toPlainText())) << at;
    }
  }
}

}  // namespace
