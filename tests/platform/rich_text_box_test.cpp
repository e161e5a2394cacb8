// The rich-text box keeps what comes in within what a text may cost: a
// paste or drop past a limit is refused and said, what it fetches is
// nothing, typing stops at the length a text may have, and the box never
// lays a text out narrower than its length is measured in.
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "document_fixture.h"
#include "platform/document/rich_text_box.h"
#include "platform/document/rtf.h"
#include "platform/document/text_extent.h"
#include "support/fault_injection.h"
#include "support/temp_dir.h"

namespace {

using namespace platform::doc;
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

// A paste through the clipboard, as Ctrl+V does.
void Paste(RichTextBox& box, std::unique_ptr<QMimeData> data) {
  QGuiApplication::clipboard()->setMimeData(data.release());
  box.paste();
}

// A drag into the top left corner of the (shown) box, and the drop there.
void Drop(RichTextBox& box, std::unique_ptr<QMimeData> data) {
  QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box.viewport(), &enter);
  QDropEvent drop(QPointF(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box.viewport(), &drop);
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
       RichTextError::TooManyParagraphs},
      {"font names", [] {
         std::string html;
         for (std::size_t i = 0; i <= kMaxFileFonts; ++i) {
           html += "<span style=\"font-family:'Font " + std::to_string(i) + "'\">w </span>";
         }
         return HtmlData(Html(html));
       },
       RichTextError::TooManyFonts},
      {"a clipboard over 32 MB", [] { return PlainData(QString(33 << 20, 'w')); }, RichTextError::TooLarge},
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
      box.onInsertRefused = [&said](std::error_code error) { said.push_back(error); };
      drop ? Drop(box, c.data()) : Paste(box, c.data());
      if (c.refused) {
        EXPECT_EQ(said, std::vector<std::error_code>{c.refused});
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

// Typing stops at the length a text may have: at the end of a text that
// takes nearly all of it, new paragraphs 22 inches apart are refused and the
// text stays within; emptied, the box takes typing again.
TEST(RichTextBoxTest, TypingStopsAtTheLengthATextMayHave) {
  App();
  const std::string paragraph = "\\pard\\sb31680\\sa31680 a\\par ";
  const auto spaced = [&](std::size_t n) { return ReadRtf("{\\rtf1 " + Repeat(paragraph, n) + "}"); };
  std::size_t most = 1;
  while (ExceededLayoutLimit(spaced(most + 1)) == LayoutLimit::None) ++most;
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

}  // namespace
