// The length of a text, estimated without laying it out, against the
// lengths the printed document and a text box really lay it out at.
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "document_fixture.h"
#include "document/document.h"
#include "document/rich_text_box.h"
#include "document/rtf.h"
#include "document/text_extent.h"
#include "document/text_limits.h"
#include "support/unheld_script.h"
#include "support/unheld_scripts.h"
#include "support/needed_fonts.h"

namespace {

using namespace doc;
using document_fixture::App;

// The height the document prints the text at, kMeasureWidth wide, on a page
// tall enough to hold it whole.
double PrintedHeight(const RichText& text) {
  Document doc;
  doc.SetPageSize(kMeasureWidth + 1440, 50'000'000);
  doc.StartDoc();
  const Twips top = doc.currentY();
  doc.PrintRichText(text);
  return doc.currentY() - top;
}

// The height a text box lays the text out at, kMeasureWidth wide, in twips.
double BoxHeight(const RichText& text) {
  RichTextBox box;
  box.SetRich(text);
  QTextDocument& document = *box.document();
  document.setDocumentMargin(0);
  const double pixelsPerTwip = box.logicalDpiY() / static_cast<double>(kTwipsPerInch);
  document.setTextWidth(kMeasureWidth * box.logicalDpiX() / static_cast<double>(kTwipsPerInch));
  return document.documentLayout()->documentSize().height() / pixelsPerTwip;
}

RichText Rtf(const std::string& body) { return ReadRtf("{\\rtf1 " + body + "}"); }

std::string Repeat(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// The estimate is never much below what the box or the page lays out (a
// text it let through would then be longer than the limit says), nor far
// above what the page prints (an ordinary text would be refused).
TEST(TextExtentTest, TheEstimateFollowsTheBoxAndThePrintedPage) {
  App();
  // Japanese and the dingbats as Noto draws them: where no face holds a
  // letter, the estimate takes it as the em-wide box of the last resort,
  // which some machines' fonts draw narrower (more than the page, never
  // less).
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk, testing_support::NeededFont::NotoSymbols}));
  const std::string words = Repeat("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ", 60);
  std::string symbols;
  for (int c = 0x2700; c < 0x27C0; ++c) symbols += "\\u" + std::to_string(c) + "? ";
  const struct {
    const char* name;
    RichText text;
  } cases[] = {
      {"English at 10 points", Rtf("\\fs20 " + Repeat(words + "\\par ", 5))},
      {"Japanese at 11 points",
       PlainToRich(document_fixture::kJapanese.repeated(300), CharFormat{"Arial", 11})},
      {"72-point title over the body", Rtf("\\qc\\fs144 The title of the report\\par\\pard\\fs22 " + words)},
      {"sizes mixed in a paragraph", Rtf(Repeat("\\fs16 small words \\fs48 large words ", 200))},
      {"indents", Rtf("\\li2880\\ri2880\\fi-720 " + words + "\\par\\pard\\li31680 " + words.substr(0, 400))},
      // The estimate adds both spaces of every paragraph, the page lays the
      // larger between two: 3600 twips a paragraph against 2880, about 1.3
      // times the page whatever the font's line. (With 1440 after, 4320
      // against 2880, only a line taller than an em kept it below 1.5: the
      // face fontconfig gives for Arial among DejaVu's alone, whose line is
      // an em, came to 1.51.)
      {"spacing", Rtf(Repeat("\\pard\\sb2880\\sa720 One line.\\par ", 40))},
      {"line breaks", Rtf(Repeat("short\\line ", 300))},
      {"a long word", Rtf(std::string(5000, 'w'))},
      {"600-point words", Rtf("\\fs1200 " + Repeat("a ", 40))},
      {"1638-point words", Rtf("\\fs3276 " + Repeat("a ", 40))},
      {"1638-point words in 10-point text", Rtf(Repeat("\\fs3276 W \\fs20 " + words.substr(0, 600) + " ", 4))},
      // No line breaks at a no-break space, and it is as wide as drawn.
      {"no-break spaces at 72 points", Rtf("\\fs144 " + Repeat("\\~", 200))},
      {"words joined by no-break spaces", Rtf("\\fs20 " + Repeat("word\\~", 400))},
      {"figure and narrow no-break spaces", Rtf("\\fs40 " + Repeat("12\\u8199?34\\u8239?", 200))},
      // Drawn by the fonts Arial falls back to, some far wider than an em.
      {"symbols Arial lacks", Rtf("\\fs40 " + Repeat(symbols, 20))},
      // Drawn as boxes an em wide and high, found without laying them out.
      {"a script no installed font holds", Rtf("\\fs40 " + Repeat(testing_support::UnheldRtf() + " ", 600))},
      {"a script no font holds among words, in bold at 72 points",
       Rtf("\\b\\fs144 " + Repeat("word " + testing_support::UnheldRtf() + " ", 40))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double estimate = EstimateTextHeight(c.text, kMeasureWidth);
    EXPECT_GE(estimate, 0.9 * BoxHeight(c.text));
    const double printed = PrintedHeight(c.text);
    EXPECT_GE(estimate, 0.9 * printed);
    EXPECT_LE(estimate, 1.5 * printed);
    // Counted a paragraph at a time, the same.
    TextHeight height;
    for (const RichParagraph& p : c.text.paragraphs) height.Add(p);
    EXPECT_DOUBLE_EQ(height.height(), estimate);
  }
}

// The box and the printed page put tabs on stops, the paragraph's own and
// then the default ones, which wrap: a line of tabs is as long in the
// estimate as in the box and on the page. A stop far along the line makes
// each tab end it.
//
// The box's screen font is hinted, its advances whole pixels: a word is a
// few percent narrower or wider there than printed, and than the estimate,
// which measures as the page does (Liberation Sans at 10 points is drawn
// at 13 pixels, 2.5 % narrower, at 11 points at 15, 2 % wider; DejaVu's
// glyphs are rounded one by one, up to 9 % a word). A word that ends within
// that much of the line's end is wrapped by one and not by the other, so
// every last word here ends half a word short of the end, measured in the
// printed font: the lines break alike whatever the fonts.
TEST(TextExtentTest, TabsGoToTheBoxsStops) {
  App();
  const int word = static_cast<int>(std::ceil(QFontMetricsF(TwipFont(CharFormat{"Arial", 10})).horizontalAdvance("word")));
  const std::string lastStop = std::to_string(kMeasureWidth - 3 * word / 2);
  const std::string words = Repeat("word\\tab ", 200);
  const struct {
    const char* name;
    RichText text;
  } cases[] = {
      {"tabs at 1638 points", Rtf("\\fs3276 " + Repeat("\\tab ", 40))},
      {"tabs between words", Rtf("\\fs20 " + Repeat("a\\tab bb\\tab ccc\\tab ", 100))},
      {"tabs in an indented paragraph",
       Rtf("\\li" + std::to_string(kMeasureWidth - 2 * kTabStop - 3 * word / 2) + "\\fs20 " + Repeat("word\\tab ", 100))},
      {"a stop near the line's end", Rtf("\\pard\\tx" + lastStop + "\\fs20 " + words)},
      {"stops near the line's start", Rtf("\\pard\\tx100\\tx200\\tx300\\fs20 " + words)},
      {"a table's last cells near the line's end",
       Rtf(Repeat("\\trowd\\cellx" + std::to_string(kMeasureWidth - 3 * word) + "\\cellx" + lastStop + "\\cellx" +
                      std::to_string(kMeasureWidth) + "\\pard\\intbl\\fs20 word\\cell word\\cell word\\cell\\row ",
                  100))},
      {"list items, their last stop near the line's end",
       Rtf(Repeat("\\pard\\li720\\fi-360\\tx" + lastStop + "\\fs20 1.\\tab word\\tab word\\par ", 100))},
      {"first lines indented, their stop near the line's end",
       Rtf(Repeat("\\pard\\fi1440\\tx" + lastStop + "\\fs20 word\\tab word\\par ", 100))},
      {"stops at 72 points", Rtf("\\pard\\tx4000\\tx8000\\fs144 " + Repeat("ab\\tab ", 40))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double estimate = EstimateTextHeight(c.text, kMeasureWidth);
    const double box = BoxHeight(c.text);
    EXPECT_GE(estimate, 0.9 * box);
    EXPECT_LE(estimate, 1.5 * box);
    const double printed = PrintedHeight(c.text);
    EXPECT_GE(estimate, 0.9 * printed);
    EXPECT_LE(estimate, 1.5 * printed);
  }
}

// Ordinary texts (a few pages of preface) are far within what a text may lay
// out; the texts that froze the box are far past its length, and a text of
// ideographs in many sizes past the characters it may draw.
TEST(TextExtentTest, OrdinaryTextsAreWithinTheLimitsAndHostileOnesPastThem) {
  App();
  const std::string words = Repeat("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ", 40);
  const auto limit = [](const RichText& text) { return ExceededLayoutLimit(text); };
  EXPECT_EQ(limit(Rtf(Repeat("\\fs22 " + words + "\\par ", 12))), LayoutLimit::None);
  EXPECT_EQ(limit(Rtf("\\fs144 " + words)), LayoutLimit::None);
  EXPECT_EQ(limit(PlainToRich(document_fixture::kJapanese.repeated(400), CharFormat{"Arial", 11})), LayoutLimit::None);
  EXPECT_EQ(limit(Rtf("\\fs3276 " + Repeat("a ", 3340))), LayoutLimit::Length);
  EXPECT_EQ(limit(Rtf(Repeat("\\pard\\sb31680\\sa31680 a\\par ", 5999) + "a")), LayoutLimit::Length);
  EXPECT_GT(EstimateTextHeight(Rtf("\\fs3276 " + Repeat("a ", 3340))), 5 * kMaxTextLength);
  // No-break spaces and tabs at 1638 points, as they were found.
  EXPECT_EQ(limit(Rtf("\\fs3276 " + Repeat("\\~", 3400))), LayoutLimit::Length);
  EXPECT_EQ(limit(Rtf("\\fs3276 " + Repeat("\\tab ", 40'100))), LayoutLimit::Length);
  // A table's rows at 1638 points, each as tall as its cell; one row that
  // ends the text, as tall as all of them (a row is measured once it is
  // whole), counted a paragraph at a time too.
  EXPECT_EQ(limit(Rtf("\\fs3276 " + Repeat("\\trowd\\cellx9000\\pard\\intbl a\\cell\\row ", 400))), LayoutLimit::Length);
  const RichText row = Rtf("\\fs3276 \\trowd\\cellx9000\\pard\\intbl " + Repeat("a\\par ", 400) + "a\\cell\\row ");
  ASSERT_TRUE(row.paragraphs.back().cell);
  EXPECT_EQ(limit(row), LayoutLimit::Length);
  TextHeight rowHeight;
  for (const RichParagraph& p : row.paragraphs) rowHeight.Add(p);
  EXPECT_GT(rowHeight.height(), kMaxTextLength);

  // Each character counts once in each font: half the characters a text may
  // draw in one size, as many again in another, then one more.
  const auto ideographs = [](int size, std::size_t from, std::size_t count) {
    RichParagraph p;
    QString text;
    // Ideographs, then hangul: letters the CJK fonts hold.
    for (std::size_t i = from; i < from + count; ++i) {
      text += QChar(static_cast<char16_t>(i < 20'976 ? 0x4E00 + i : 0xAC00 + i - 20'976));
    }
    p.runs.push_back({text, CharFormat{"Arial", static_cast<double>(size)}});
    return p;
  };
  RichText glyphs;
  glyphs.paragraphs = {ideographs(10, 0, kMaxTextGlyphs / 2), ideographs(12, 0, kMaxTextGlyphs / 2),
                       ideographs(10, 0, kMaxTextGlyphs / 2)};
  EXPECT_EQ(limit(glyphs), LayoutLimit::None);
  glyphs.paragraphs.push_back(ideographs(12, kMaxTextGlyphs / 2, 1));
  EXPECT_EQ(limit(glyphs), LayoutLimit::Glyphs);
}

// A script that no installed face holds (the tests' fonts leave one out)
// may be written in as many fonts as this machine's font families let a text
// have (MostFallbackFonts); one more is refused. Scripts count apart, and a
// script that some face holds (kana, in the CJK fonts) or the text's own font
// holds not at all.
TEST(TextExtentTest, AScriptDrawnByFallbackIsBoundedInFontsAndSizes) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk}));
  App();
  ASSERT_EQ(testing_support::FamiliesHoldingUnheldScript(), QStringList());
  const std::size_t most = MostFallbackFonts();
  const std::string unheld = testing_support::UnheldRtf() + " ";
  const std::string kana = "\\u12354?\\u12356?\\u12358? ";
  const auto sizes = [](const std::string& text, std::size_t n) {
    std::string rtf;
    for (std::size_t i = 0; i < n; ++i) rtf += "\\fs" + std::to_string(20 + i) + " " + text;
    return Rtf(rtf);
  };
  const auto limit = [most](std::size_t fonts) { return fonts > most ? LayoutLimit::FallbackFonts : LayoutLimit::None; };
  EXPECT_EQ(ExceededLayoutLimit(sizes(unheld, most)), LayoutLimit::None);
  EXPECT_EQ(ExceededLayoutLimit(sizes(unheld, most + 1)), LayoutLimit::FallbackFonts);
  EXPECT_EQ(ExceededLayoutLimit(sizes(unheld + kana, most)), LayoutLimit::None);
  EXPECT_EQ(ExceededLayoutLimit(sizes("Latin words ", 4 * kMaxFallbackFonts)), LayoutLimit::None);
  EXPECT_EQ(ExceededLayoutLimit(sizes(kana, 4 * kMaxFallbackFonts)), LayoutLimit::None);
  // Bold and italic are fonts of their own.
  EXPECT_EQ(ExceededLayoutLimit(Rtf(Repeat("\\b " + unheld + "\\b0 " + unheld, 9))), limit(2));
  std::string styled;
  for (std::size_t i = 0; i < std::max<std::size_t>(most / 2, 1); ++i) {
    styled += "\\fs" + std::to_string(20 + i) + "\\b " + unheld + "\\b0 " + unheld;
  }
  const std::size_t styledFonts = 2 * std::max<std::size_t>(most / 2, 1);
  EXPECT_EQ(ExceededLayoutLimit(Rtf(styled)), limit(styledFonts));
  EXPECT_EQ(ExceededLayoutLimit(Rtf(styled + "\\i " + unheld)), limit(styledFonts + 1));
}

// Each font that falls back for such a script has every installed family
// searched (InstalledFontFamilies, here by the tests' fonts): the more there
// are, the fewer such fonts a text may have, never more than
// kMaxFallbackFonts; and as many as it may have cost the text no more than
// it may cost.
TEST(TextExtentTest, FontsThatFallBackAreAsManyAsTheFamiliesInstalledAllow) {
  App();
  ASSERT_GT(InstalledFontFamilies(), 0u);
  const std::size_t most = MostFallbackFonts();
  EXPECT_LE(most, kMaxFallbackFonts);
  EXPECT_LE(static_cast<double>(most) * FallbackFontSeconds(), kMaxTextSeconds);
  if (most < kMaxFallbackFonts) {
    EXPECT_GT(static_cast<double>(most + 1) * FallbackFontSeconds(), kMaxTextSeconds);
  }
  TextCost fonts;
  fonts.fallbackFonts = most;
  fonts.fontFamilies = InstalledFontFamilies();
  EXPECT_NEAR(fonts.Seconds(), static_cast<double>(most) * FallbackFontSeconds(), 1e-9);
  // The refusal says how many such fonts a text may have here, and why.
  const std::string said = make_error_code(RichTextError::TooManyFallbackFonts).message();
  EXPECT_NE(said.find(CountText(InstalledFontFamilies()) + " font families"), std::string::npos) << said;
  if (most > 0) {
    EXPECT_NE(said.find("more than " + CountText(most) + " font"), std::string::npos) << said;
  }
}

// `letters` written over and over, a space after each round of them, until
// `count` letters are written, in paragraphs of `perParagraph` letters at
// most (0: one paragraph).
RichText Written(const std::u32string& letters, std::size_t count, std::size_t perParagraph = 0) {
  RichText text;
  QString paragraph;
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t c = letters[i % letters.size()];
    paragraph += QString::fromUcs4(&c, 1);
    if ((i + 1) % letters.size() == 0) paragraph += u' ';
    if (perParagraph > 0 && (i + 1) % perParagraph == 0) {
      text.paragraphs.push_back(PlainToRich(paragraph, CharFormat{"Arial", 11}).paragraphs[0]);
      paragraph.clear();
    }
  }
  if (!paragraph.isEmpty() || text.paragraphs.empty()) {
    text.paragraphs.push_back(PlainToRich(paragraph, CharFormat{"Arial", 11}).paragraphs[0]);
  }
  return text;
}

// A text may hold kMaxShapedCharacters letters of scripts a font shapes
// together, in one paragraph or many, in any of them; one more is refused
// by that count, whatever fonts the machine has. Scripts whose characters
// stand each for itself (and digits, punctuation and spaces) are not
// counted: as many of them and more are taken.
TEST(TextExtentTest, ShapedScriptsAreBoundedInCharacters) {
  App();
  const struct {
    const char* name;
    std::u32string letters;
    bool shaped;
  } scripts[] = {
      {"Tibetan stacks", U"\u0F66\u0F90\u0FB1\u0F7A\u0F0B", true},
      {"Thai", U"\u0E23\u0E32\u0E22\u0E07\u0E32\u0E19\u0E40\u0E04\u0E23\u0E37\u0E2D", true},
      {"Arabic", U"\u0634\u0628\u0643\u0629", true},
      {"Devanagari", U"\u0928\u0947\u091F\u0935\u0930\u094D\u0915", true},
      {"Hebrew", U"\u05E9\u05DC\u05D5\u05DD", true},
      {"Latin", U"network", false},
      {"Cyrillic", U"\u0441\u0435\u0442\u044C", false},
      {"kana and ideographs", U"\u3042\u30A2\u4E00\u4E8C", false},
      {"digits and punctuation", U"12,5.", false},
  };
  for (const auto& script : scripts) {
    for (const std::size_t perParagraph : {std::size_t{0}, std::size_t{500}}) {
      SCOPED_TRACE(std::string(script.name) + (perParagraph ? " in paragraphs" : " in one paragraph"));
      EXPECT_EQ(ExceededLayoutLimit(Written(script.letters, kMaxShapedCharacters, perParagraph)), LayoutLimit::None);
      TextHeight height;
      for (const RichParagraph& p : Written(script.letters, kMaxShapedCharacters + 1, perParagraph).paragraphs) {
        height.Add(p);
      }
      EXPECT_EQ(height.shapedCharacters(), script.shaped ? kMaxShapedCharacters + 1 : 0);
      EXPECT_EQ(ExceededLayoutLimit(Written(script.letters, kMaxShapedCharacters + 1, perParagraph)),
                script.shaped ? LayoutLimit::ShapedCharacters : LayoutLimit::None);
    }
  }
  // Counted in a table's cells as well, once each, though a table is laid
  // out twice where its columns are narrowed.
  const RichText cell = Rtf("\\trowd\\cellx3000\\pard\\intbl " + Repeat("\\u3942?\\u3984?\\u4017? ", 1000) +
                            "\\cell\\row ");
  ASSERT_TRUE(cell.paragraphs.front().cell);
  TextHeight height;
  for (const RichParagraph& p : cell.paragraphs) height.Add(p);
  EXPECT_EQ(height.height() > 0 ? height.shapedCharacters() : 0, 3000u);
}

}  // namespace

namespace {

// Words of letters of the given scripts, in each of the fonts.
RichText ScriptsInFonts(const std::vector<char32_t>& letters, const std::vector<CharFormat>& fonts) {
  RichParagraph p;
  for (const CharFormat& font : fonts) {
    QString words;
    for (const char32_t c : letters) words += QString::fromUcs4(&c, 1).repeated(3) + " ";
    p.runs.push_back({words, font});
  }
  RichText text;
  text.paragraphs = {p};
  return text;
}

std::vector<CharFormat> Sizes(std::size_t n, const QString& name = "Arial") {
  std::vector<CharFormat> fonts;
  for (std::size_t i = 0; i < n; ++i) fonts.push_back(CharFormat{name, 10 + static_cast<double>(i)});
  return fonts;
}

}  // namespace

// Scripts that no installed face holds (found among this machine's fonts)
// may be written in MostFallbackFonts fonts in all, a font counting once for
// each such script; they are counted before they are measured, and nothing
// is measured past the bound.
TEST(TextExtentTest, ScriptsNoFontHoldsAreBoundedInFontsBeforeTheyAreMeasured) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk}));
  App();
  const std::vector<char32_t> letters = testing_support::UnheldScriptLetters(2);
  ASSERT_EQ(letters.size(), 2u) << testing_support::TooFewUnheldScripts(2, letters.size());
  const std::vector<char32_t> one = {letters[0]};
  const std::size_t most = MostFallbackFonts();
  EXPECT_EQ(ExceededLayoutLimit(ScriptsInFonts(one, Sizes(most))), LayoutLimit::None);
  EXPECT_EQ(ExceededLayoutLimit(ScriptsInFonts(one, Sizes(most + 1))), LayoutLimit::FallbackFonts);
  // Two scripts in half the fonts each are as many; in one font more, too many.
  EXPECT_EQ(ExceededLayoutLimit(ScriptsInFonts(letters, Sizes(most / 2))), LayoutLimit::None);
  EXPECT_EQ(ExceededLayoutLimit(ScriptsInFonts(letters, Sizes(most / 2 + 1))),
            LayoutLimit::FallbackFonts);
  // Letters some face holds, in as many fonts as a text may have, count nothing.
  RichText held = ScriptsInFonts({U'a', U'\u3042', U'\u4E00'}, Sizes(kMaxFileFonts));
  EXPECT_EQ(ExceededLayoutLimit(held), LayoutLimit::None);

  // 199 font names in one paragraph: counting stops at the first font past
  // the bound, and no character of the paragraph is measured.
  std::vector<CharFormat> names;
  for (int i = 0; i < 199; ++i) names.push_back(CharFormat{QString("Face %1").arg(i), 10});
  TextHeight height;
  EXPECT_EQ(height.Add(ScriptsInFonts(one, names).paragraphs.front()), LayoutLimit::FallbackFonts);
  EXPECT_EQ(height.fallbackFonts(), most + 1);
  EXPECT_EQ(height.glyphs(), 0u);
}

// Characters a box ends a paragraph at are measured as the paragraphs it
// makes of them, each with the paragraph's spacing; an empty paragraph is
// as high as the text before it, whose format the box gives it.
TEST(TextExtentTest, ParagraphsAreMeasuredAsTheBoxMakesThem) {
  App();
  for (const char16_t end : {u'\n', u'\r', u'\u2029', u'\uFDD0', u'\uFDD1'}) {
    SCOPED_TRACE(static_cast<int>(end));
    RichParagraph spaced;
    spaced.spaceBefore = spaced.spaceAfter = 31680;
    spaced.runs.push_back({QString("x%1").arg(QChar(end)).repeated(250), CharFormat{"Arial", 1}});
    RichText text;
    text.paragraphs = {spaced};
    EXPECT_EQ(ExceededLayoutLimit(text), LayoutLimit::Length);
    const RichText read = ReadRtf("{\\rtf1\\ansi\\uc1\\pard\\sb31680\\sa31680\\fs2 Preface" +
                                  Repeat("x\\u" + std::to_string(static_cast<std::int16_t>(end)) + "?", 250) +
                                  "end\\par}");
    EXPECT_EQ(read.paragraphs.size(), 251u);
    EXPECT_EQ(ExceededLayoutLimit(read), LayoutLimit::Length);
  }
  const RichText empties = Rtf("{\\fs400 x\\par}" + Repeat("\\par ", 8));
  EXPECT_GE(EstimateTextHeight(empties), 0.9 * BoxHeight(empties));
}
