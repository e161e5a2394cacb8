// Characters that are not text never enter a text box as themselves, on any
// road, and what a box holds is what it counts.
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "document/rich_text_box.h"
#include "document/rtf.h"
#include "document/text_limits.h"
#include "document_fixture.h"
#include "support/mime_into_box.h"

namespace {

using namespace doc;
using document_fixture::App;
using testing_support::Drop;
using testing_support::Paste;

QString Character(char32_t c) { return QString::fromUcs4(&c, 1); }

// A text with each character that is not text between letters, and what a
// box holds of it: a form feed, next line and the information separators
// end a paragraph, a vertical tab breaks a line, the unit separator is a
// tab; other control characters, U+FFFC and noncharacters are left out.
// Characters around them that are text stay as they are.
struct Sample {
  QString text;
  QString held;  // as RichText::PlainText gives it
};

Sample SampleOf(bool asciiOnly) {
  const struct {
    char32_t c;
    const char* held;
  } characters[] = {
      {0x00, ""},         {0x01, ""},        {0x08, ""},           {0x0B, "\u2028"}, {0x0C, "\n"},
      {0x1B, ""},         {0x1C, "\n"},      {0x1D, "\n"},         {0x1E, "\n"},     {0x1F, "\t"},
      {0x7F, ""},         {'\t', "\t"},      {0x80, ""},           {0x85, "\n"},     {0x9F, ""},
      {0xFFFC, ""},       {0xFDD2, ""},      {0xFDEF, ""},         {0xFFFE, ""},     {0xFFFF, ""},
      {0x1FFFE, ""},      {0x10FFFF, ""},    {0xFDD0, "\n"},       {0xFFFD, "\uFFFD"}, {0x00AD, "\u00AD"},
      {0x200D, "\u200D"}, {0x1F600, "\U0001F600"}, {0x0301, "\u0301"}, {0x05D0, "\u05D0"},
  };
  Sample sample;
  char letter = 'a';
  for (const auto& c : characters) {
    if (asciiOnly && c.c >= 0x80) continue;
    sample.text += QLatin1Char(letter) + Character(c.c);
    sample.held += QLatin1Char(letter) + QString::fromUtf8(c.held);
    letter = letter == 'z' ? 'A' : static_cast<char>(letter + 1);
  }
  sample.text += "end";
  sample.held += "end";
  return sample;
}

// An RTF file that writes every UTF-16 unit of the text as \uN.
std::string RtfOf(const QString& text) {
  std::string rtf = "{\\rtf1\\ansi\\uc1 ";
  for (const QChar c : text) rtf += "\\u" + std::to_string(static_cast<std::int16_t>(c.unicode())) + "?";
  return rtf + "}";
}

std::unique_ptr<QMimeData> PlainData(const QString& text) {
  auto data = std::make_unique<QMimeData>();
  data->setText(text);
  return data;
}

// The box's text as its document holds it, paragraphs ended by "\n": the
// count (of Rich()) must see every character of it.
QString DocumentText(const RichTextBox& box) {
  return box.document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// Every road of text into a box: files (RTF and plain text), pastes and
// drops (plain text and HTML), a key, an input method's commit, and text
// set by code. Each brings the sample; what the box holds is text alone,
// each character as it means, and what it counts is what it holds.
TEST(HeldTextTest, CharactersThatAreNotTextNeverEnterABox) {
  App();
  const Sample any = SampleOf(false);
  const Sample ascii = SampleOf(true);
  const struct {
    const char* name;
    const Sample& sample;
    std::function<void(RichTextBox&, const QString&)> bring;
  } roads[] = {
      {"an RTF file's \\uN", any,
       [](RichTextBox& box, const QString& text) { EXPECT_FALSE(box.TakeFileBytes(RtfOf(text), 1252)); }},
      {"a UTF-8 text file", any,
       [](RichTextBox& box, const QString& text) {
         EXPECT_FALSE(box.TakeFileBytes("\xEF\xBB\xBF" + text.toStdString(), 1252));
       }},
      {"a text file in code page 1252", ascii,
       [](RichTextBox& box, const QString& text) { EXPECT_FALSE(box.TakeFileBytes(text.toStdString(), 1252)); }},
      {"an RTF file's bytes", ascii,
       [](RichTextBox& box, const QString& text) {
         std::string rtf = "{\\rtf1\\ansi ";
         for (const QChar c : text) {
           char hex[8];
           std::snprintf(hex, sizeof hex, "\\'%02x", c.unicode());
           rtf += hex;
         }
         EXPECT_FALSE(box.TakeFileBytes(rtf + "}", 1252));
       }},
      {"pasted plain text", any, [](RichTextBox& box, const QString& text) { Paste(box, PlainData(text)); }},
      {"dropped plain text", any, [](RichTextBox& box, const QString& text) { Drop(box, PlainData(text)); }},
      {"pasted HTML", any,
       [](RichTextBox& box, const QString& text) {
         auto data = std::make_unique<QMimeData>();
         data->setHtml("<p style=\"white-space:pre-wrap\">" + text.toHtmlEscaped() + "</p>");
         Paste(box, std::move(data));
       }},
      {"a key", any,
       [](RichTextBox& box, const QString& text) {
         QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
         QApplication::sendEvent(&box, &key);
       }},
      {"an input method's commit", any,
       [](RichTextBox& box, const QString& text) {
         QInputMethodEvent commit;
         commit.setCommitString(text);
         QApplication::sendEvent(&box, &commit);
       }},
      {"SetRich", any,
       [](RichTextBox& box, const QString& text) {
         RichText rich;
         rich.paragraphs.emplace_back().runs.push_back({text, CharFormat{}});
         box.SetRich(rich);
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    RichTextBox box;
    box.show();  // a hidden box takes no drop
    QApplication::processEvents();
    std::vector<std::error_code> said;
    box.onInsertRefused = [&said](std::error_code error, RichTextBox::Road) { said.push_back(error); };
    road.bring(box, road.sample.text);
    EXPECT_TRUE(said.empty());
    const RichText held = box.Rich();
    EXPECT_EQ(held.PlainText(), road.sample.held);
    EXPECT_EQ(held.PlainText(), DocumentText(box));
    for (const RichParagraph& p : held.paragraphs) {
      for (const TextRun& run : p.runs) EXPECT_TRUE(IsHeldText(run.text)) << run.text.toStdString();
    }
  }
}

// As they were found: 75 000 form feeds in one line (a 75 KB text file,
// RTF's \u12?, a paste) are 75 001 paragraphs, more than a text may have;
// 299 000 object replacement characters pasted six times bring nothing,
// and the box's count stays what it holds.
TEST(HeldTextTest, FormFeedsAndObjectMarksCostWhatABoxHolds) {
  App();
  const QString feeds(75'000, QChar(0x0C));
  // Plain text says its lines.
  const struct {
    const char* name;
    std::function<std::error_code(RichTextBox&)> bring;
    RichTextError refused;
  } roads[] = {
      {"a text file", [&](RichTextBox& box) { return box.TakeFileBytes(feeds.toStdString(), 1252); },
       RichTextError::TooManyLines},
      {"RTF", [&](RichTextBox& box) { return box.TakeFileBytes(RtfOf(feeds), 1252); }, RichTextError::TooManyParagraphs},
      {"a paste",
       [&](RichTextBox& box) {
         std::error_code said;
         box.onInsertRefused = [&said](std::error_code error, RichTextBox::Road) { said = error; };
         Paste(box, PlainData(feeds));
         return said;
       },
       RichTextError::TooManyLines},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    RichTextBox box;
    box.setPlainText("Kept.");
    EXPECT_EQ(road.bring(box), std::error_code(road.refused));
    EXPECT_EQ(box.Rich().PlainText(), "Kept.");
  }

  RichTextBox box;
  box.show();
  QApplication::processEvents();
  box.setPlainText("Kept.");
  box.moveCursor(QTextCursor::End);
  const QString marks(299'000, QChar(0xFFFC));
  for (int i = 0; i < 6; ++i) Paste(box, PlainData(marks));
  Paste(box, PlainData(marks + "a" + marks));
  EXPECT_EQ(box.Rich().PlainText(), "Kept.a");
  EXPECT_EQ(box.document()->characterCount(), 7);
}

// What a box holds is what it counts, whatever put it there: 300 001 object
// replacement characters put in by code (no road takes them in) are counted,
// and a letter typed after them is refused.
TEST(HeldTextTest, ABoxCountsEveryCharacterItHolds) {
  App();
  RichTextBox box;
  box.show();
  QApplication::processEvents();
  QTextCursor end(box.document());
  end.insertText(QString(static_cast<qsizetype>(kMaxFileCharacters) + 1, QChar(0xFFFC)));
  EXPECT_EQ(box.Rich().PlainText().size(), qsizetype(kMaxFileCharacters) + 1);
  EXPECT_EQ(RichTextBox::CheckText(box.Rich()), std::error_code(RichTextError::TooManyCharacters));
  box.moveCursor(QTextCursor::End);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(&box, &key);
  EXPECT_EQ(box.document()->characterCount(), int(kMaxFileCharacters) + 2);
}

// A font's name is held as one line of text, whatever brought it: the
// characters that are not text, ends of lines and paragraphs and tabs are
// left out, and white space at its ends, as the RTF reader reads a name;
// a name of text stays as it is. A colour is held opaque. So a name read
// from an RTF file (its \uN kept by the reader) is held as a pasted one.
TEST(HeldTextTest, AFontsNameIsOneLineOfText) {
  App();
  const QChar nul(0);
  const struct {
    QString name;
    QString held;
  } names[] = {
      {QStringLiteral("Arial"), QStringLiteral("Arial")},
      {QString::fromUtf8("ＭＳ ゴシック"), QString::fromUtf8("ＭＳ ゴシック")},
      {QString::fromUtf8("Noto \U0001F600 Sans"), QString::fromUtf8("Noto \U0001F600 Sans")},
      {QStringLiteral(" Arial\t"), QStringLiteral("Arial")},
      {QString("Ari") + nul + "al", QStringLiteral("Arial")},
      {QStringLiteral("Ari\fal\v"), QStringLiteral("Arial")},
      {QString::fromUtf8("Ari\u2028al\u2029\uFDD0"), QStringLiteral("Arial")},
      {QString::fromUtf8("Ari\uFFFCal") + Character(0x85) + Character(0x7F) + Character(0xFDD2) +
           Character(0xFFFF) + Character(0x10FFFF),
       QStringLiteral("Arial")},
      {QStringLiteral("\r\n"), QString()},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(n.name.toStdString());
    EXPECT_EQ(HeldFontName(n.name), n.held);
    RichText text = PlainToRich(QStringLiteral("x"), CharFormat{n.name, 10, false, false, false, QColor(1, 2, 3, 64)});
    HoldText(text);
    ASSERT_EQ(text.paragraphs.size(), 1u);
    EXPECT_EQ(text.paragraphs[0].runs.at(0).format.fontName, n.held);
    EXPECT_EQ(text.paragraphs[0].runs.at(0).format.color.rgba(), qRgb(1, 2, 3));
    if (n.held.isEmpty()) continue;
    std::string rtf = "{\\rtf1\\ansi\\uc1{\\fonttbl{\\f0 ";
    for (const QChar c : n.name) rtf += "\\u" + std::to_string(static_cast<std::int16_t>(c.unicode())) + "?";
    RichTextBox box;
    ASSERT_FALSE(box.TakeFileBytes(rtf + ";}}\\f0 x}", 1252));
    EXPECT_EQ(box.Rich().paragraphs.at(0).runs.at(0).format.fontName, n.held);
  }
}

}  // namespace
