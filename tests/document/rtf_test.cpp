// RTF reading and writing of the rich-text subset, and plain-text files.
#include <gtest/gtest.h>

#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "document/rtf.h"
#include "support/encoded_texts.h"
#include "support/qt_printers.h"

namespace {

using namespace doc;

RichText Sample() {
  RichText text;
  RichParagraph title;
  title.align = Align::Center;
  title.spaceAfter = 120;
  title.runs.push_back({"Summary of the ", CharFormat{"Arial", 14, true, false, false, QColor(0, 0, 0)}});
  title.runs.push_back({"week", CharFormat{"Arial", 14, true, true, true, QColor(200, 0, 0)}});
  RichParagraph body;
  body.leftIndent = 720;
  body.rightIndent = 360;
  body.firstLineIndent = -360;
  body.runs.push_back({"Braces {} and \\ back-slash, caf\u00e9, 50\u20ac, tab\there. ", CharFormat{"Times New Roman", 10.5}});
  body.runs.push_back({QString::fromUtf8("日本語 ⺟ and \U0001F600 emoji"), CharFormat{"MS Gothic", 9}});
  RichParagraph right;
  right.align = Align::Right;
  right.runs.push_back({"right", CharFormat{}});
  right.runs.push_back({" odd font", CharFormat{"Font; {with} \\ marks", 8}});
  text.paragraphs = {title, body, RichParagraph{}, right};
  return text;
}

TEST(RtfTest, RoundTripKeepsTextAndFormattingInBothCodePages) {
  for (int codePage : {1252, 932}) {
    const RichText original = Sample();
    const std::string rtf = WriteRtf(original, codePage);
    EXPECT_TRUE(LooksLikeRtf(rtf));
    const RichText back = ReadRtf(rtf);
    ASSERT_EQ(back.paragraphs.size(), original.paragraphs.size()) << rtf;
    for (std::size_t i = 0; i < original.paragraphs.size(); ++i) {
      EXPECT_EQ(back.paragraphs[i], original.paragraphs[i]) << codePage << " paragraph " << i << "\n" << rtf;
    }
  }
}

// A font's name outside the code page is written \\uN, inside it as its
// bytes, and read whole either way (as a word processor writes it, too):
// the runs keep the font they name.
TEST(RtfTest, FontNamesOutsideTheCodePageAreKeptWhole) {
  const QString gothic = QString::fromUtf8("ＭＳ ゴシック");
  const QString mincho = QString::fromUtf8("ＭＳ 明朝");
  RichText text;
  RichParagraph p;
  p.runs = {{"Gothic ", CharFormat{gothic, 10}}, {QString::fromUtf8("明朝"), CharFormat{mincho, 12, true}},
            {" Arial", CharFormat{}}};
  text.paragraphs = {p};
  for (int codePage : {1252, 932}) {
    SCOPED_TRACE(codePage);
    const std::string rtf = WriteRtf(text, codePage);
    EXPECT_EQ(ReadRtf(rtf), text) << rtf;
    EXPECT_EQ(ReadRichTextFile(rtf, 1252).value(), text) << rtf;
  }
  const struct {
    const char* name;
    std::string table;
  } tables[] = {
      {"written \\uN", "{\\f1\\fnil \\u-211?\\u-205? \\u12468?\\u12471?\\u12483?\\u12463?;}"},
      {"\\uN standing for bytes", "{\\f1\\fnil\\uc2 \\u-211\\'82\\'6c\\u-205\\'82\\'72 \\u12468\\'83\\'53\\u12471\\'83\\'56"
                                    "\\u12483\\'83\\'62\\u12463\\'83\\'4e;}"},
      {"bytes of its charset", "{\\f1\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}"},
      {"bytes of the document's code page", "{\\f1\\fnil \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}"},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    const RichText read = ReadRtf("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0 Arial;}" + t.table + "}\\f1 x\\f0 y}");
    ASSERT_EQ(read.paragraphs.size(), 1u);
    ASSERT_EQ(read.paragraphs[0].runs.size(), 2u);
    EXPECT_EQ(read.paragraphs[0].runs[0].format.fontName, gothic);
    EXPECT_EQ(read.paragraphs[0].runs[1].format.fontName, "Arial");
  }
}

// A paragraph's direction is read and written: \\rtlpar and \\ltrpar say it
// (\\pard forgets it), and a paragraph that says nothing runs the way its
// first letter does. RTF aligns to the page's sides (\\qr at the right
// margin whichever way a paragraph runs); a box aligns to where the lines
// begin, so Left in a paragraph running right to left is \\qr.
TEST(RtfTest, AParagraphsDirectionIsReadAndWritten) {
  const RichText read = ReadRtf(
      "{\\rtf1 \\pard\\rtlpar\\qr a\\par \\qr\\rtlpar b\\par \\pard\\ql\\rtlpar c\\par \\pard\\rtlpar\\qc d\\par "
      "\\pard\\ltrpar\\qr e\\par \\pard\\qr f\\par \\pard g\\par}");
  const struct {
    Direction direction;
    Align align;
  } expected[] = {{Direction::RightToLeft, Align::Left},   {Direction::RightToLeft, Align::Left},
                  {Direction::RightToLeft, Align::Right},  {Direction::RightToLeft, Align::Center},
                  {Direction::LeftToRight, Align::Right},  {Direction::Auto, Align::Right},
                  {Direction::Auto, Align::Left}};
  ASSERT_EQ(read.paragraphs.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(read.paragraphs[i].direction, expected[i].direction) << i;
    EXPECT_EQ(read.paragraphs[i].align, expected[i].align) << i;
  }

  RichText text;
  for (const Direction direction : {Direction::Auto, Direction::LeftToRight, Direction::RightToLeft}) {
    for (const Align align : {Align::Left, Align::Center, Align::Right}) {
      RichParagraph p;
      p.direction = direction;
      p.align = align;
      p.runs.push_back({QString::fromUtf8("שלום Report"), CharFormat{}});
      text.paragraphs.push_back(p);
    }
  }
  for (const int codePage : {1252, 932}) {
    SCOPED_TRACE(codePage);
    const std::string rtf = WriteRtf(text, codePage);
    EXPECT_EQ(ReadRtf(rtf), text) << rtf;
    EXPECT_NE(rtf.find("\\pard\\rtlpar\\qr"), std::string::npos) << rtf;  // starting at the right
    EXPECT_NE(rtf.find("\\pard\\ltrpar\\ql"), std::string::npos) << rtf;
  }
}

// A font that writes Hebrew or Arabic is written in its character set
// (177, 178), and its text as \\uN: a reader reads a font's bytes in the
// code page of its set (1255, 1256), as it reads the bytes another editor
// writes there. Other fonts keep the document's set (0, or 128 in code page
// 932), their text in its bytes. Each stretch of a run is written in the
// set of its own script (spaces, digits and punctuation going with the
// stretch they stand in), one font name in several sets where its runs
// write several scripts, whether each script has a run of its own or one
// run holds them all, as a plain-text file or typing gives.
TEST(RtfTest, FontsOfHebrewAndArabicKeepTheirCharacterSets) {
  const QString hebrew = QString::fromUtf8("שלום");
  const QString arabic = QString::fromUtf8("سلام");
  RichText text;
  RichParagraph p;
  p.runs = {{QString::fromUtf8("Café "), CharFormat{"Arial", 12}},
            {hebrew + QString::fromUtf8(" café"), CharFormat{"David", 12}},
            {" " + arabic, CharFormat{"Simplified Arabic", 12}}};
  text.paragraphs = {p};
  for (const auto& [codePage, document] : {std::pair{1252, "0"}, std::pair{932, "128"}}) {
    SCOPED_TRACE(codePage);
    const std::string rtf = WriteRtf(text, codePage);
    EXPECT_NE(rtf.find(std::string("{\\f0\\fnil\\fcharset") + document + " Arial;}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\f1\\fnil\\fcharset177 David;}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find(std::string("{\\f2\\fnil\\fcharset") + document + " David;}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\f3\\fnil\\fcharset178 Simplified Arabic;}"), std::string::npos) << rtf;
    // é after the Hebrew word, in the document's set: a byte of 1252, none of 932.
    EXPECT_NE(rtf.find(codePage == 1252 ? "caf\\'e9" : "caf\\u233?"), std::string::npos) << rtf;
    EXPECT_EQ(ReadRtf(rtf), text) << rtf;
  }
  // The font table's set of the font a text is written in, from the "{\fN"
  // before it.
  const auto charsetOf = [](const std::string& rtf, const std::string& written) {
    const std::size_t run = rtf.find(written);
    const std::size_t font = rtf.rfind("{\\f", run);
    if (run == std::string::npos || font == std::string::npos) return std::string("?");
    const std::string number = rtf.substr(font + 3, rtf.find('\\', font + 3) - font - 3);
    const std::size_t entry = rtf.find("{\\f" + number + "\\fnil\\fcharset");
    if (entry == std::string::npos) return std::string("?");
    const std::size_t set = entry + 3 + number.size() + 14;
    return rtf.substr(set, rtf.find(' ', set) - set);
  };
  // One font for every script: each run's in its own script's set.
  RichParagraph mixed;
  mixed.runs = {{QStringLiteral("Link "), CharFormat{"Arial", 12}},
                {hebrew, CharFormat{"Arial", 12, true}},
                {QStringLiteral(" 64 "), CharFormat{"Arial", 12, false, true}},
                {arabic, CharFormat{"Arial", 12, false, false, true}}};
  const RichText oneFont{{mixed}};
  const std::string rtf = WriteRtf(oneFont, 1252);
  EXPECT_EQ(ReadRtf(rtf), oneFont) << rtf;
  EXPECT_EQ(charsetOf(rtf, "Link "), "0") << rtf;
  EXPECT_EQ(charsetOf(rtf, "\\u1513?"), "177") << rtf;  // ש
  EXPECT_EQ(charsetOf(rtf, " 64 "), "0") << rtf;
  EXPECT_EQ(charsetOf(rtf, "\\u1587?"), "178") << rtf;  // س
  // One run of all three: each stretch in its own set, read back as the run.
  RichParagraph line;
  line.runs = {{QString::fromUtf8("Link ") + hebrew + QString::fromUtf8(" 64, ") + arabic + QString::fromUtf8(" café"),
                CharFormat{"Arial", 12}}};
  const RichText oneRun{{line}};
  const std::string written = WriteRtf(oneRun, 1252);
  EXPECT_EQ(ReadRtf(written), oneRun) << written;
  EXPECT_EQ(charsetOf(written, "Link "), "0") << written;
  EXPECT_EQ(charsetOf(written, "\\u1513?"), "177") << written;
  EXPECT_EQ(charsetOf(written, "\\u1493?\\u1501? 64, "), "177") << written;  // the Hebrew word ends, then what follows it
  EXPECT_EQ(charsetOf(written, "\\u1587?"), "178") << written;
  EXPECT_EQ(charsetOf(written, "caf\\'e9"), "0") << written;

  const RichText bytes = ReadRtf(
      "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset177 David;}{\\f1\\fnil\\fcharset178 Arial;}}"
      "\\pard\\rtlpar\\f0 \\'f9\\'ec\\'e5\\'ed\\par \\pard\\rtlpar\\f1 \\'d3\\'e1\\'c7\\'e3\\par}");
  ASSERT_EQ(bytes.paragraphs.size(), 2u);
  EXPECT_EQ(bytes.paragraphs[0].PlainText(), hebrew);
  EXPECT_EQ(bytes.paragraphs[1].PlainText(), arabic);
}

// A character a box ends a paragraph at, left in a run (a text set from
// elsewhere), is written as the paragraph's end it is in the box (\\par),
// each part in the paragraph's format; a line separator is a line break
// within its paragraph (\\line).
TEST(RtfTest, ParagraphEndsInARunAreWrittenAsParagraphs) {
  RichParagraph p;
  p.align = Align::Center;
  p.spaceAfter = 120;
  CharFormat bold;
  bold.bold = true;
  p.runs = {{QString::fromUtf8("one\ntwo\r\nthree\rfour\u2029five\uFDD0six"), CharFormat{}},
            {QString::fromUtf8("seven\u2028eight"), bold}};
  const RichText text{{p}};
  RichText asHeld = text;
  SplitAtParagraphEnds(asHeld);
  ASSERT_EQ(asHeld.paragraphs.size(), 6u);
  for (const int codePage : {1252, 932}) {
    SCOPED_TRACE(codePage);
    const std::string rtf = WriteRtf(text, codePage);
    const RichText back = ReadRtf(rtf);
    EXPECT_EQ(back, asHeld) << rtf;
    EXPECT_EQ(back.paragraphs.back().PlainText(), QString::fromUtf8("sixseven\u2028eight"));
    std::size_t lines = 0;
    for (std::size_t at = rtf.find("\\line"); at != std::string::npos; at = rtf.find("\\line", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << rtf;
  }
}

// Control characters are no part of a font's name, however the font table
// writes them (bytes, escapes, \\uN): the runs name the font by its name.
TEST(RtfTest, ControlCharactersAreNoPartOfAFontsName) {
  for (const char* control : {"\x01", "\t", "\x1f", "\\'07", "\\'0a", "\\u9?", "\\u10?", "\\u31?", "\\u0?"}) {
    SCOPED_TRACE(control);
    const RichText read = ReadRtf(std::string("{\\rtf1{\\fonttbl{\\f0\\fnil Ari") + control + "al;}}\\f0 x}");
    ASSERT_EQ(read.paragraphs.size(), 1u);
    ASSERT_EQ(read.paragraphs[0].runs.size(), 1u);
    EXPECT_EQ(read.paragraphs[0].runs[0].format.fontName, "Arial");
  }
}

TEST(RtfTest, WritesCodePageBytesWhereTheyExistAndUnicodeElsewhere) {
  RichText text = PlainToRich(QString::fromUtf8("café 日本"));
  const std::string western = WriteRtf(text, 1252);
  EXPECT_NE(western.find("caf\\'e9"), std::string::npos) << western;
  EXPECT_NE(western.find("\\u26085?"), std::string::npos) << western;  // 日 has no 1252 byte
  const std::string japanese = WriteRtf(text, 932);
  EXPECT_NE(japanese.find("\\ansicpg932"), std::string::npos);
  EXPECT_NE(japanese.find("\\'93\\'fa"), std::string::npos) << japanese;  // 日 in Shift-JIS
}

TEST(RtfTest, ReadsWhatARichTextBoxWrites) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
      "{\\f1\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}\r\n"
      "{\\colortbl ;\\red0\\green0\\blue255;}\r\n"
      "{\\*\\generator Riched20 10.0;}\\viewkind4\\uc1 \r\n"
      "\\pard\\qc\\li720\\f0\\fs20 Caf\\'e9 \\b bold\\b0  \\cf1\\ul blue\\ulnone\\cf0\\par\r\n"
      "\\pard\\f1\\fs18 \\'93\\'fa\\'96\\'7b \\u8364?\\par\r\n"
      "{\\pict\\wmetafile8 0123456789abcdef}\\par\r\n}";
  const RichText text = ReadRtf(rtf);
  ASSERT_EQ(text.paragraphs.size(), 3u);
  const RichParagraph& first = text.paragraphs[0];
  EXPECT_EQ(first.align, Align::Center);
  EXPECT_EQ(first.leftIndent, 720);
  EXPECT_EQ(first.PlainText(), QString::fromUtf8("Café bold blue"));
  ASSERT_EQ(first.runs.size(), 4u);
  EXPECT_TRUE(first.runs[1].format.bold);
  EXPECT_EQ(first.runs[3].format.color, QColor(0, 0, 255));
  EXPECT_TRUE(first.runs[3].format.underline);
  EXPECT_EQ(first.runs[0].format.pointSize, 10);
  const RichParagraph& second = text.paragraphs[1];
  EXPECT_EQ(second.align, Align::Left);
  EXPECT_EQ(second.PlainText(), QString::fromUtf8("日本 €"));
  EXPECT_EQ(second.runs[0].format.fontName, QString::fromUtf8("ＭＳ ゴシック"));
  EXPECT_EQ(text.paragraphs[2].PlainText(), "");
}

TEST(RtfTest, TextThatIsNotRtfIsReadAsPlainText) {
  const RichText latin = ReadRichTextFile("Line one\r\ncaf\xe9\n", 1252).value();
  ASSERT_EQ(latin.paragraphs.size(), 3u);
  EXPECT_EQ(latin.paragraphs[1].PlainText(), QString::fromUtf8("café"));
  const RichText sjis = ReadRichTextFile("\x93\xfa\x96\x7b", 932).value();
  EXPECT_EQ(sjis.PlainText(), QString::fromUtf8("日本"));
  const RichText utf8 = ReadRichTextFile("\xEF\xBB\xBF\xE7\x94\xA8", 1252).value();
  EXPECT_EQ(utf8.PlainText(), QString::fromUtf8("用"));
  EXPECT_TRUE(ReadRichTextFile("{\\rtf1 {\\b }\\par}", 1252)->IsBlank());
  EXPECT_FALSE(ReadRichTextFile("  x ", 1252)->IsBlank());
}

// Plain text whose bytes are cut or broken reads soundly: an odd byte of
// UTF-16 and a surrogate without its partner as U+FFFD, a mark alone or no
// byte at all as an empty text; bytes that only look like UTF-8 (a
// sequence cut short, longer than it need be, or of a surrogate) read in the
// code page; RTF after a UTF-8 mark as RTF.
TEST(RtfTest, PlainTextOfAnyEncodingReadsSoundly) {
  const QString replacement(QChar(QChar::ReplacementCharacter));
  const struct {
    const char* name;
    std::string bytes;
    QString text;
  } cases[] = {
      {"an empty file", "", ""},
      {"the UTF-8 mark alone", "\xEF\xBB\xBF", ""},
      {"the UTF-16 LE mark alone", "\xFF\xFE", ""},
      {"the UTF-16 BE mark alone", "\xFE\xFF", ""},
      {"an odd byte of UTF-16 LE", std::string("\xFF\xFE" "a\0b", 5), "a" + replacement},
      {"an odd byte of UTF-16 BE", std::string("\xFE\xFF" "\0a\0", 5), "a" + replacement},
      {"a pair of surrogates", std::string("\xFF\xFE" "\x42\xD8\xB7\xDF", 6), QString::fromUtf8("\U00020BB7")},
      {"a high surrogate at the end", std::string("\xFF\xFE" "a\0\x42\xD8", 6), "a" + replacement},
      {"a high surrogate before a letter", std::string("\xFF\xFE" "\x42\xD8" "a\0", 6), replacement + "a"},
      {"a low surrogate alone", std::string("\xFE\xFF" "\xDF\xB7\0a", 6), replacement + "a"},
      {"two high surrogates", std::string("\xFF\xFE" "\x42\xD8\x42\xD8\xB7\xDF", 8),
       replacement + QString::fromUtf8("\U00020BB7")},
      {"a line feed of UTF-16", std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10), "a\nb"},
      {"a byte that is no UTF-8 after its mark", "\xEF\xBB\xBF" "a\xFF" "b", "a" + replacement + "b"},
      {"UTF-8 cut short", "caf\xC3", QString::fromUtf8("cafÃ")},
      {"UTF-8 longer than it need be", "\xE0\x80\xAF", QString::fromUtf8("à€¯")},
      {"UTF-8 of a surrogate", "\xED\xA0\x80", QString::fromUtf8("í\u00a0€")},
      {"UTF-8 past U+10FFFF", "\xF4\x91\x92\x93", QString::fromUtf8("ô‘’“")},
      {"RTF after a UTF-8 mark", "\xEF\xBB\xBF{\\rtf1 {\\b bold}}", "bold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RichText> read = ReadRichTextFile(c.bytes, 1252);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->PlainText(), c.text);
  }
  // RTF after a mark keeps its formats.
  EXPECT_TRUE(ReadRichTextFile("\xEF\xBB\xBF{\\rtf1 {\\b bold}}", 1252)->paragraphs.at(0).runs.at(0).format.bold);
}

// A plain-text file without a byte-order mark reads as written, on a
// machine of either code page: a text of a code page with stray NULs (a
// crash or a preallocation leaves them) as that text, the NULs left out,
// wherever they stand; Japanese in UTF-16 whose zero bytes fall on the
// other side from ASCII's (the ideographic space that indents a paragraph,
// 一), or that holds no zero byte at all; English in UTF-16 of either order
// and in UTF-8.
TEST(RtfTest, AFileWithoutAMarkReadsAsWritten) {
  using testing_support::Utf16Bytes;
  const auto inCodePage = [](const QString& text, int codePage) {
    std::string bytes;
    EXPECT_TRUE(DefaultAnsiCodec().Encode(text, codePage, bytes));
    return bytes;
  };
  const auto withNuls = [](std::string bytes, std::initializer_list<std::size_t> at) {
    for (const std::size_t i : at) bytes.insert(i, 1, '\0');
    return bytes;
  };
  const QString latin = QString::fromUtf8("Café crème à 50 ¾\r\nœuvre déjà vue");
  const QString japanese = QString::fromUtf8("用語の説明\r\nﾊﾝｶｸ　全角");
  const QString indented = QString::fromUtf8("　一日目の報告です。\r\n　二日目も同じでした。");
  const QString line = QString::fromUtf8("東京と大阪の回線");
  const QString english = "Line utilization\r\nstayed below 40 %.";
  const std::string latinBytes = inCodePage(latin, 1252);
  const std::string japaneseBytes = inCodePage(japanese, 932);
  const struct {
    const char* name;
    std::string bytes;
    int codePage;  // the machine's it is written in; 0: either
    QString text;
  } cases[] = {
      {"1252 with one NUL", latinBytes + '\0', 1252, latin},
      {"1252 with three NULs", withNuls(latinBytes, {0, 9, latinBytes.size() + 2}), 1252, latin},
      {"1252 with a NUL inside a word", withNuls(latinBytes, {2}), 1252, latin},
      {"932 with one NUL", japaneseBytes + '\0', 932, japanese},
      {"932 with a NUL inside a character", withNuls(japaneseBytes, {1}), 932, japanese},
      {"Japanese indented in UTF-16 LE", Utf16Bytes(indented, false, false), 0, indented},
      {"Japanese indented in UTF-16 BE", Utf16Bytes(indented, true, false), 0, indented},
      {"a line of Japanese in UTF-16 LE", Utf16Bytes(line, false, false), 0, line},
      {"English in UTF-16 LE", Utf16Bytes(english, false, false), 0, english},
      {"English in UTF-16 BE", Utf16Bytes(english, true, false), 0, english},
      {"English in UTF-8", english.toStdString(), 0, english},
  };
  for (const auto& c : cases) {
    for (const int machine : {1252, 932}) {
      if (c.codePage != 0 && c.codePage != machine) continue;
      SCOPED_TRACE(std::string(c.name) + " on a machine of " + std::to_string(machine));
      const std::optional<RichText> read = ReadRichTextFile(c.bytes, machine);
      ASSERT_TRUE(read);
      EXPECT_EQ(read->PlainText(), QString(c.text).replace("\r\n", "\n"));
    }
  }
}

// The converter of this library, counting the bytes it is given to read.
class CountingCodec final : public AnsiCodec {
 public:
  QString Decode(std::string_view bytes, int codePage) const override {
    read += bytes.size();
    return DefaultAnsiCodec().Decode(bytes, codePage);
  }
  bool Encode(const QString& text, int codePage, std::string& out) const override {
    return DefaultAnsiCodec().Encode(text, codePage, out);
  }
  mutable std::size_t read = 0;
};

// A plain-text file as large as a box reads, far past the characters or
// the lines a text may have, is refused by its count as it is read, by
// the limit its lines pass first (on a machine of either code page, the
// same for the same characters), its bytes read no further than a little
// past where the count passed the limit.
TEST(RtfTest, ALargeFileIsRefusedByItsCountAsItIsRead) {
  std::string japanese;
  ASSERT_TRUE(DefaultAnsiCodec().Encode(
      QString::fromUtf8("回線の使用率は昼の間ずっと高いままでしたが、夜には元の値に戻りました。"), 932, japanese));
  const struct {
    const char* name;
    std::string line;  // repeated, each ended by CR LF, as far as the file's size allows
  } cases[] = {
      {"lines of code page 1252", "Caf\xE9 line utilization stayed below 40 %."},
      {"lines of code page 932", japanese},
      {"short lines", "\xE9"},
  };
  const auto size = static_cast<std::size_t>(kMaxTextFileBytes);
  const auto refused = [](const std::string& bytes, int machine, TextLimit limit) {
    const CountingCodec codec;
    TextLimit exceeded = TextLimit::None;
    EXPECT_FALSE(ReadRichTextFile(bytes, machine, {}, codec, &exceeded));
    EXPECT_EQ(exceeded, limit);
    EXPECT_GT(codec.read, 0u);
    EXPECT_LT(codec.read, bytes.size() / 8);
  };
  for (const auto& c : cases) {
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() + c.line.size() + 2 <= size) bytes += c.line + "\r\n";
    for (const int machine : {1252, 932}) {
      SCOPED_TRACE(std::string(c.name) + " on a machine of " + std::to_string(machine));
      // The line in which the characters pass their limit, or the one past
      // the lines a text may have, whichever comes first.
      const auto characters = static_cast<std::size_t>(DefaultAnsiCodec().Decode(c.line, machine).size());
      const std::size_t pastCharacters = kMaxFileCharacters / characters + 1;
      refused(bytes, machine, pastCharacters <= kMaxFileParagraphs ? TextLimit::Characters : TextLimit::Paragraphs);
    }
  }
  std::string line(size - 1, 'w');
  line += '\xE9';
  for (const int machine : {1252, 932}) {
    SCOPED_TRACE("one line on a machine of " + std::to_string(machine));
    refused(line, machine, TextLimit::Characters);
  }
}

// A text past a limit is refused, whichever line ends, paragraph marks,
// format switches, characters or fonts take it there, and says which limit;
// one unit fewer is read whole.
TEST(RtfTest, TextsPastALimitAreRefused) {
  const std::size_t paragraphs = kMaxFileParagraphs;
  const auto repeat = [](std::string_view prefix, std::string_view piece, std::size_t n, std::string_view suffix) {
    std::string s(prefix);
    for (std::size_t i = 0; i < n; ++i) s += piece;
    return s + std::string(suffix);
  };
  // `names` font names, each in four styles; `another`: one name more.
  const auto styles = [](std::size_t names, bool another) {
    std::string table = "{\\rtf1{\\colortbl;\\red200\\green0\\blue0;}{\\fonttbl";
    std::string body;
    for (std::size_t f = 0; f < names + (another ? 1 : 0); ++f) {
      const std::string n = std::to_string(f);
      table += "{\\f" + n + " Font " + n + ";}";
      body += "\\f" + n + " a\\b b\\i c\\b0 d\\ul e\\cf1 f\\i0\\ul0\\cf0 ";
    }
    return table + "}" + body + "}";
  };
  // Words in `n` sizes, a size (and so a font) each.
  const auto sizes = [](std::size_t n) {
    std::string s = "{\\rtf1 ";
    for (std::size_t i = 0; i < n; ++i) s += "\\fs" + std::to_string(2 + i) + " a ";
    return s + "}";
  };
  // Runs in a font whose name is `length` characters long (in code page 932
  // two bytes each).
  const auto named = [](qsizetype length, bool shiftJis = false) {
    std::string name;
    for (qsizetype i = 0; i < length; ++i) name += shiftJis ? "\\'82\\'a0" : "n";
    std::string rtf = std::string("{\\rtf1{\\fonttbl{\\f1") + (shiftJis ? "\\fcharset128 " : " ") + name + ";}}";
    for (int i = 0; i < 50; ++i) rtf += "\\f1 a\\f0 b";
    return rtf + "}";
  };
  // `rows` rows without their cells' edges, each of `cells` one-word cells
  // after a first cell of `tabs` tabs and a word (`cells` tabs and `tabs`
  // more on each row's line).
  const auto row = [&repeat](std::size_t rows, std::size_t cells, std::size_t tabs = 0) {
    const std::string line = "\\trowd " + repeat("", "\\tab ", tabs, "w\\cell ") + repeat("", "w\\cell ", cells, "\\row ");
    return repeat("{\\rtf1 ", line, rows, "}");
  };
  struct Case {
    const char* name;
    std::string atMost;   // exactly at the limit
    std::string tooMany;  // one past it
    TextLimit limit;
  };
  const std::vector<Case> cases = {
      {"line feeds", std::string(paragraphs - 1, '\n'), std::string(paragraphs, '\n'), TextLimit::Paragraphs},
      {"carriage returns", std::string(paragraphs - 1, '\r'), std::string(paragraphs, '\r'), TextLimit::Paragraphs},
      {"both", repeat("", "\r\n", paragraphs - 1, ""), repeat("", "\r\n", paragraphs, ""), TextLimit::Paragraphs},
      {"rtf paragraphs", repeat("{\\rtf1 ", "x\\par ", paragraphs, "}"), repeat("{\\rtf1 ", "x\\par ", paragraphs, "y}"),
       TextLimit::Paragraphs},
      // Lines of words: each line begins a paragraph before it adds a run.
      {"lines of words", repeat("", "w\n", paragraphs - 1, "w"), repeat("", "w\n", paragraphs, "w"),
       TextLimit::Paragraphs},
      // Wherever a text box would end a paragraph, the reader ends one.
      {"rtf line feeds", repeat("{\\rtf1 ", "x\\u10?", paragraphs - 1, "x}"),
       repeat("{\\rtf1 ", "x\\u10?", paragraphs, "x}"), TextLimit::Paragraphs},
      {"rtf carriage returns", repeat("{\\rtf1\\fs2 ", "x\\u13?", paragraphs - 1, "x}"),
       repeat("{\\rtf1\\fs2 ", "x\\u13?", paragraphs, "x}"), TextLimit::Paragraphs},
      {"rtf paragraph separators", repeat("{\\rtf1 ", "x\\u8233?", paragraphs - 1, "x}"),
       repeat("{\\rtf1 ", "x\\u8233?", paragraphs, "x}"), TextLimit::Paragraphs},
      {"rtf frame marks", repeat("{\\rtf1 ", "x\\u-560?", paragraphs - 1, "x}"),
       repeat("{\\rtf1 ", "x\\u-559?", paragraphs, "x}"), TextLimit::Paragraphs},
      {"plain paragraph separators", repeat("\xEF\xBB\xBF", "x\xE2\x80\xA9", paragraphs - 1, "x"),
       repeat("\xEF\xBB\xBF", "x\xE2\x80\xA9", paragraphs, "x"), TextLimit::Paragraphs},
      {"plain frame marks", repeat("\xEF\xBB\xBF", "x\xEF\xB7\x90", paragraphs - 1, "x"),
       repeat("\xEF\xBB\xBF", "x\xEF\xB7\x91", paragraphs, "x"), TextLimit::Paragraphs},
      // One paragraph of runs bold and plain by turns.
      {"format switches", repeat("{\\rtf1 ", "\\b a\\b0 b", kMaxParagraphRuns / 2, "}"),
       repeat("{\\rtf1 ", "\\b a\\b0 b", kMaxParagraphRuns / 2, "\\b c}"), TextLimit::ParagraphRuns},
      // Runs of paragraphs count together.
      {"runs over paragraphs", repeat("{\\rtf1 ", "\\b a\\b0 b\\par ", kMaxFileRuns / 2, "}"),
       repeat("{\\rtf1 ", "\\b a\\b0 b\\par ", kMaxFileRuns / 2, "\\b c}"), TextLimit::Runs},
      {"rtf characters", "{\\rtf1 " + std::string(kMaxFileCharacters, 'w') + "}",
       "{\\rtf1 " + std::string(kMaxFileCharacters, 'w') + "\\tab}", TextLimit::Characters},
      {"plain characters", std::string(kMaxFileCharacters, 'w') + "\r\n",
       "\r\n" + std::string(kMaxFileCharacters + 1, 'w'), TextLimit::Characters},
      // A font is a name at a size, bold or not, italic or not.
      {"sizes", sizes(kMaxFileFonts), sizes(kMaxFileFonts + 1), TextLimit::Fonts},
      // Bold and italic make fonts of their own; underline and colour do not.
      {"names and styles", styles(kMaxFileFonts / 4, false), styles(kMaxFileFonts / 4, true), TextLimit::Fonts},
      // A font name is copied and compared for every run that uses it.
      {"a font's name", named(kMaxFontNameLength), named(kMaxFontNameLength + 1), TextLimit::FontName},
      {"a font's name in Shift-JIS", named(kMaxFontNameLength, true), named(kMaxFontNameLength + 1, true),
       TextLimit::FontName},
      {"a font's name of 100 000 characters", named(kMaxFontNameLength), named(100'000), TextLimit::FontName},
      // Embeddings and their ends, marks and isolates alike.
      {"marks of direction", repeat("{\\rtf1 ", "\\u8235?a\\u8236?", kMaxBidiControls / 2, "}"),
       repeat("{\\rtf1 ", "\\u8235?a\\u8236?", kMaxBidiControls / 2, "\\u8207?}"), TextLimit::BidiControls},
      {"isolates in plain text", repeat("\xEF\xBB\xBF", "\xE2\x81\xA7" "a" "\xE2\x81\xA9", kMaxBidiControls / 2, ""),
       repeat("\xEF\xBB\xBF", "\xE2\x81\xA7" "a" "\xE2\x81\xA9", kMaxBidiControls / 2, "\xE2\x80\x8E"),
       TextLimit::BidiControls},
      // A row without its cells' edges is one line, its cells apart by tabs:
      // the tabs between them count as the line's, and as characters.
      {"a row as text of a tab a cell", row(1, kMaxParagraphTabs), row(1, kMaxParagraphTabs + 1),
       TextLimit::ParagraphTabs},
      {"rows as text of tabs between and within cells", row(kMaxTabSquares / (256 * 256), 128, 128),
       row(kMaxTabSquares / (256 * 256) + 1, 128, 128), TextLimit::TabSquares},
      {"rows as text of many tabs in all", row(kMaxTabs / 20, 1, 19), row(kMaxTabs / 20 + 1, 1, 19),
       TextLimit::Tabs},
      {"a row as text of many characters", "{\\rtf1\\trowd " + std::string(kMaxFileCharacters - 2, 'w') + "\\cell w\\cell\\row}",
       "{\\rtf1\\trowd " + std::string(kMaxFileCharacters - 1, 'w') + "\\cell w\\cell\\row}", TextLimit::Characters},
  };
  for (const Case& c : cases) {
    TextLimit exceeded = TextLimit::Paragraphs;
    const std::optional<RichText> read = ReadRichTextFile(c.atMost, 1252, {}, DefaultAnsiCodec(), &exceeded);
    ASSERT_TRUE(read) << c.name;
    EXPECT_EQ(exceeded, TextLimit::None) << c.name;
    EXPECT_EQ(ExceededLimit(*read), TextLimit::None) << c.name;
    if (c.limit == TextLimit::Paragraphs) {
      EXPECT_EQ(read->paragraphs.size(), paragraphs) << c.name;
    }
    EXPECT_FALSE(ReadRichTextFile(c.tooMany, 1252, {}, DefaultAnsiCodec(), &exceeded)) << c.name;
    EXPECT_EQ(exceeded, c.limit) << c.name;
    // The whole text, read without limits, goes past the same one.
    EXPECT_EQ(ExceededLimit(LooksLikeRtf(c.tooMany) ? ReadRtf(c.tooMany) : PlainToRich(QString::fromStdString(c.tooMany))),
              c.limit)
        << c.name;
  }
}

// The judge of a text's length sees each paragraph as it ends, in order, and
// the reading stops at the first it refuses (a long file is not read to its
// end); a judge that takes every paragraph leaves the text whole.
TEST(RtfTest, TheJudgeOfLengthSeesEachParagraphAndStopsTheReading) {
  std::string rtf = "{\\rtf1 ";
  std::string plain;
  for (int i = 0; i < 1000; ++i) {
    rtf += "\\pard\\sb" + std::to_string(i) + " p" + std::to_string(i) + "\\par ";
    plain += "p" + std::to_string(i) + "\n";
  }
  for (const std::string& bytes : {rtf + "}", plain}) {
    std::vector<QString> seen;
    const auto firstThree = [&seen](const RichParagraph& p) {
      seen.push_back(p.PlainText());
      return seen.size() < 3;
    };
    TextLimit exceeded = TextLimit::None;
    EXPECT_FALSE(ReadRichTextFile(bytes, 1252, {}, DefaultAnsiCodec(), &exceeded, firstThree));
    EXPECT_EQ(exceeded, TextLimit::Length);
    EXPECT_EQ(seen, (std::vector<QString>{"p0", "p1", "p2"}));

    Twips spacing = 0;
    const std::optional<RichText> whole =
        ReadRichTextFile(bytes, 1252, {}, DefaultAnsiCodec(), &exceeded, [&spacing](const RichParagraph& p) {
          spacing += p.spaceBefore;
          return true;
        });
    ASSERT_TRUE(whole);
    EXPECT_EQ(exceeded, TextLimit::None);
    EXPECT_EQ(whole->paragraphs.size(), bytes == plain ? 1001u : 1000u);
    EXPECT_EQ(spacing, bytes == plain ? 0 : 999 * 1000 / 2);
  }
}

// Neighbours of one format are one run, however the file splits them
// (groups, repeated or undone switches, fonts of one name, escapes), so
// they count once against the limit: a million of them are one run. The
// merged text writes and reads back unchanged.
TEST(RtfTest, NeighboursOfOneFormatAreOneRun) {
  const struct {
    const char* name;
    std::string rtf;
    std::vector<QString> runs;
  } cases[] = {
      {"groups", "{\\rtf1 {\\b one }{\\b two}{\\b  three}}", {"one two three"}},
      {"repeated switch", "{\\rtf1 \\b a\\b b\\i0 c\\ul0 d}", {"abcd"}},
      {"undone switch", "{\\rtf1 a\\b\\b0 b\\i \\i0 c}", {"abc"}},
      {"empty groups between", "{\\rtf1 a{\\b}{\\i }{}b}", {"ab"}},
      {"fonts of one name", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Arial;}}\\f0 a\\f1 b\\f0 c}", {"abc"}},
      {"escapes and symbols", "{\\rtf1 caf\\'e9{\\u8364?}\\tab x}", {QString::fromUtf8("café€\tx")}},
      {"colours of one value", "{\\rtf1{\\colortbl;\\red9\\green8\\blue7;\\red9\\green8\\blue7;}\\cf1 a\\cf2 b}", {"ab"}},
      {"switches stay apart", "{\\rtf1 a{\\b b}c}", {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    const RichText text = ReadRichTextFile(c.rtf, 1252).value();
    ASSERT_EQ(text.paragraphs.size(), 1u) << c.name;
    std::vector<QString> runs;
    for (const TextRun& run : text.paragraphs[0].runs) runs.push_back(run.text);
    EXPECT_EQ(runs, c.runs) << c.name;
    for (const int codePage : {1252, 932}) EXPECT_EQ(ReadRtf(WriteRtf(text, codePage)), text) << c.name;
  }

  std::string many = "{\\rtf1 ";
  for (std::size_t i = 0; i < 2 * kMaxFileRuns; ++i) many += "{\\b a}\\b0\\b b";
  const std::optional<RichText> merged = ReadRichTextFile(many + "}", 1252);
  ASSERT_TRUE(merged);
  ASSERT_EQ(merged->paragraphs.size(), 1u);
  ASSERT_EQ(merged->paragraphs[0].runs.size(), 1u);
  EXPECT_TRUE(merged->paragraphs[0].runs[0].format.bold);
  EXPECT_EQ(merged->PlainText().size(), qsizetype(4 * kMaxFileRuns));
  EXPECT_EQ(ReadRtf(WriteRtf(*merged, 1252)), *merged);
}

TEST(RtfTest, BrokenRtfStillGivesText) {
  struct Case {
    const char* name;
    std::string rtf;
    QString text;
  };
  const std::vector<Case> cases = {
      {"unclosed groups", "{\\rtf1 {\\b open {\\i deeper", "open deeper"},
      {"extra closing braces", "{\\rtf1 a}}}} b", "a b"},
      {"huge numbers", "{\\rtf1\\fs99999999999999999\\li-99999999999\\cf2147483647\\f-5 text}", "text"},
      {"deep nesting", "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "y}", "y"},
      {"cut escape", "{\\rtf1 a\\'", "a"},
      {"unicode skip", "{\\rtf1\\uc2 \\u-3913\\'82\\'a0z}", QString::fromUtf8("\uF0B7z")},
      {"ignorable destination", "{\\rtf1 {\\*\\unknown hidden}shown}", "shown"},
      {"binary data", std::string("{\\rtf1 {\\pict\\bin4 }{}\0}after}", 30), "after"},
      {"binary count past the end", "{\\rtf1 a\\bin999999999 bcd}", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadRtf(c.rtf).PlainText(), c.text) << c.name;
  }
}

}  // namespace
