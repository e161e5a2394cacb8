// The one count of what a text may hold (TextTally): keys typed into a text
// are judged from its count without counting it again, and the counts they
// leave stay upper bounds of the text typed, counted whole; plain text
// counted a piece at a time as it is counted whole.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "document/rich_text.h"
#include "document/text_encoding.h"
#include "document/text_extent.h"
#include "document/text_limits.h"
#include "document/rtf.h"
#include "document_fixture.h"
#include "support/combined_texts.h"
#include "support/encoded_texts.h"
#include "support/needed_fonts.h"
#include "support/unheld_script.h"

namespace {

using namespace doc;
using document_fixture::App;

// The text counted whole, and measured as it lays out.
TextTally Counted(const RichText& text) {
  TextTally tally;
  TextHeight height;
  for (const RichParagraph& p : text.paragraphs) {
    tally.Add(p);
    height.Add(p);
  }
  tally.SetLayout(height);
  return tally;
}

// Whatever is typed at a text's end, in whatever format, the count kept
// through it is never below the count of the text after it: no limit is
// passed unseen, nor what the text costs whole or a key in it.
TEST(TextLimitsTest, TypingKeepsEveryCountAnUpperBound) {
  App();
  CharFormat bold;
  bold.bold = true;
  CharFormat tall;
  tall.pointSize = kMaxPointSize;
  RichParagraph spaced;
  spaced.spaceBefore = 31'680;
  spaced.spaceAfter = 31'680;
  const struct {
    const char* name;
    QString typed;  // empty: Enter
    CharFormat format;
    bool joinsRun;
    RichParagraph paragraph;
  } cases[] = {
      {"letters joining their run", "abc", {}, true, {}},
      {"a word in bold", " bold", bold, false, {}},
      {"Japanese joining its run", document_fixture::kJapanese, {}, true, {}},
      {"Tibetan in bold", QString::fromUtf16(u" \u0F66\u0F90\u0FB1\u0F7A\u0F0B"), bold, false, {}},
      {"Devanagari joining its run", QString::fromUtf16(u"\u0928\u0947\u091F"), {}, true, {}},
      {"words at 1638 points", "W W W", tall, false, {}},
      {"marks of direction", QString(QChar(0x202B)).repeated(3), {}, true, {}},
      {"tabs", "\t\t\t", {}, true, {}},
      {"letters no face holds", testing_support::UnheldWord(), {}, true, {}},
      {"a word longer than a box breaks", QString(1200, u'w'), {}, true, {}},
      {"marks on the letter before them", QString::fromUtf16(u"\u0F90\u0F91\u0F92"), {}, true, {}},
      {"Enter in a paragraph spaced 22 inches", {}, {}, false, spaced},
      {"Enter at 1638 points", {}, tall, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichText text = PlainToRich("Some words\nand more.");
    text.paragraphs.back() = RichParagraph(c.paragraph);
    text.paragraphs.back().runs.push_back({"and more.", {}});
    TextTally kept = Counted(text);
    RichText after = text;
    if (c.typed.isEmpty()) {
      EXPECT_EQ(kept.AddTypedParagraph(c.format, c.paragraph), TextLimit::None);
      RichParagraph next = c.paragraph;
      after.paragraphs.push_back(next);
    } else {
      EXPECT_EQ(kept.AddTyped(c.typed, c.format, c.joinsRun), TextLimit::None);
      after.paragraphs.back().runs.push_back({c.typed, c.joinsRun ? CharFormat{} : c.format});
      after.Normalize();
    }
    const TextTally whole = Counted(after);
    EXPECT_GE(kept.paragraphs(), whole.paragraphs());
    EXPECT_GE(kept.runs(), whole.runs());
    EXPECT_GE(kept.characters(), whole.characters());
    EXPECT_GE(kept.fonts(), whole.fonts());
    EXPECT_GE(kept.bidiControls(), whole.bidiControls());
    EXPECT_GE(kept.tabs(), whole.tabs());
    EXPECT_GE(kept.paragraphTabs(), whole.paragraphTabs());
    EXPECT_GE(kept.glyphs(), whole.glyphs());
    EXPECT_GE(kept.fallbackFonts(), whole.fallbackFonts());
    EXPECT_GE(kept.shapedCharacters(), whole.shapedCharacters());
    EXPECT_GE(kept.length(), whole.length());
    EXPECT_GE(kept.cost().Seconds(), whole.cost().Seconds());
    EXPECT_GE(kept.cost().costliestKey, whole.cost().costliestKey);
  }
}

// What a text holds is weighed whole: things each within its count, and
// within what a text may cost alone, are refused together by the count of
// what they cost (a Tibetan line and as many short lines as a text may
// have; tab stops and tabs; the largest table and lines); and a key is
// weighed by what its paragraph holds, wherever it stands (a stack of
// Tibetan letters, letters no face holds).
TEST(TextLimitsTest, WhatATextHoldsIsWeighedWhole) {
  App();
  // Tibetan costs what a font that stacks it makes it cost.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoTibetan}));
  ASSERT_TRUE(testing_support::FamiliesHoldingUnheldScript().isEmpty());
  const auto lines = [](int n) { return QStringLiteral("A line\n").repeated(n); };
  const auto stack = [](int n) {
    QString s(QChar(0x0F40));
    for (int i = 0; i < n; ++i) s += QChar(0x0F90 + i % 40);
    return s;
  };
  const auto tibetan = [](int n) { return QString::fromUtf16(u"\u0F66\u0F90\u0FB1\u0F7A\u0F0B").repeated(n / 5); };
  const QString unheld = testing_support::UnheldWord();
  const struct {
    const char* name;
    RichText text;
    TextLimit exceeded;
  } cases[] = {
      {"31 990 short lines", PlainToRich(lines(31'990)), TextLimit::None},
      {"a Tibetan line of 59 990 letters", PlainToRich(tibetan(59'990)), TextLimit::None},
      {"both", *ReadRichTextFile(testing_support::CombinedTexts()[0].bytes, 1252), TextLimit::Cost},
      {"tab stops and tabs", *ReadRichTextFile(testing_support::CombinedTexts()[1].bytes, 1252), TextLimit::Cost},
      {"the largest table and lines", *ReadRichTextFile(testing_support::CombinedTexts()[3].bytes, 1252),
       TextLimit::Cost},
      {"a stack of 10 000 Tibetan letters after lines", PlainToRich(lines(100) + stack(10'000)), TextLimit::None},
      {"a stack of 30 000 Tibetan letters after lines", PlainToRich(lines(100) + stack(30'000)), TextLimit::KeyCost},
      {"3000 letters no face holds before lines", PlainToRich(unheld.repeated(750) + "\n" + lines(100)),
       TextLimit::None},
      {"12 000 letters no face holds before lines", PlainToRich(unheld.repeated(3000) + "\n" + lines(100)),
       TextLimit::KeyCost},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextTally counted = Counted(c.text);
    const TextCost cost = counted.cost();
    // Letters no face holds have every installed font family searched, at
    // a cost that follows from how many there are: where that search leaves
    // no room for the rest of the text, it is refused by its cost, though
    // all else it holds is within; where one such font is more than a text
    // may have, by the count of such fonts.
    TextLimit exceeded = c.exceeded;
    const double search = static_cast<double>(cost.fallbackFonts) * FallbackFontSeconds();
    if (cost.fallbackFonts > MostFallbackFonts()) {
      exceeded = TextLimit::FallbackFonts;
    } else if (exceeded == TextLimit::None && search > 0 && cost.Seconds() > kMaxTextSeconds) {
      EXPECT_LE(cost.Seconds() - search, kMaxTextSeconds);
      exceeded = TextLimit::Cost;
    }
    EXPECT_EQ(counted.exceeded(), exceeded) << cost.Seconds() << " s, a key " << cost.costliestKey;
  }
}

// A paragraph's tabs are counted alike by every count that takes them: the
// text's count (in all, in a paragraph, their squares), the cost of a key
// in the paragraph, and the tabs of a table's row read as text.
TEST(TextLimitsTest, AParagraphsTabsAreCountedAlikeByEveryCount) {
  App();
  const CharFormat bold{"Arial", 10, true};
  const struct {
    const char* name;
    QStringList runs;
    std::size_t tabs;
  } cases[] = {
      {"no tab", {"a b"}, 0},
      {"tabs in runs of two formats", {"a\tb\t", "\t\tc"}, 4},
      {"tabs beside pairs of surrogates", {QString::fromUtf8("\U0001F600\t\U0001F600\t")}, 2},
      {"tabs alone", {QString(300, '\t')}, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RichParagraph p;
    for (const QString& run : c.runs) p.runs.push_back({run, p.runs.empty() ? CharFormat{} : bold});
    EXPECT_EQ(ParagraphTabs(p), c.tabs);
    TextTally tally;
    tally.Add(p);
    EXPECT_EQ(tally.tabs(), c.tabs);
    EXPECT_EQ(tally.paragraphTabs(), c.tabs);
    EXPECT_EQ(tally.tabSquares(), c.tabs * c.tabs);
    ParagraphCostCounter cost;
    EXPECT_EQ(cost.Of(p).tabs, c.tabs);
    const TabCount row = CountTabs({p, p});
    EXPECT_EQ(row.tabs, 2 * c.tabs);
    EXPECT_EQ(row.most, c.tabs);
    EXPECT_EQ(row.squares, 2 * c.tabs * c.tabs);
  }
}

// A plain-text file is counted as it is read, a piece of its bytes at a
// time: a character that a piece's end would part is read whole, so that a
// file at as many characters as a text may have is taken, its text as
// written, and one of a character more is refused. Each file is a letter
// and then characters of several bytes (code page 932's two, a pair of
// surrogates in UTF-16 or UTF-8), so that one stands across each piece's
// end, with no byte of ASCII near to cut at.
TEST(TextLimitsTest, AFileCountedInPiecesKeepsItsCharactersWhole) {
  const QString japanese = QString::fromUtf8("回線の使用率は昼の間ずっと高いままでしたが、夜には元の値に戻りました。");
  const QString faces = QString::fromUtf8("\U0001F600\U0001F4C8\U00020BB7");
  const auto in932 = [](const QString& text) {
    std::string bytes;
    EXPECT_TRUE(DefaultAnsiCodec().Encode(text, 932, bytes));
    return bytes;
  };
  const struct {
    const char* name;
    QString characters;
    std::function<std::string(const QString&)> bytes;
    int codePage;
  } files[] = {
      {"code page 932", japanese, in932, 932},
      {"UTF-16", faces, [](const QString& text) { return testing_support::Utf16Bytes(text, false); }, 1252},
      {"UTF-8", faces, [](const QString& text) { return std::string(kUtf8Mark) + text.toStdString(); }, 1252},
  };
  const CharFormat format{"MS Gothic", 10};
  for (const auto& f : files) {
    for (const std::size_t characters : {kMaxFileCharacters, kMaxFileCharacters + 1}) {
      SCOPED_TRACE(std::string(f.name) + ", " + std::to_string(characters) + " characters");
      QString text = QStringLiteral("a");
      while (static_cast<std::size_t>(text.size()) < characters) text += f.characters;
      text.truncate(static_cast<qsizetype>(characters));
      if (text.back().isHighSurrogate()) text.back() = u'w';
      const std::string bytes = f.bytes(text);
      ASSERT_GT(bytes.size(), 4 * kPieceBytes);
      const TextLimit limit = characters > kMaxFileCharacters ? TextLimit::Characters : TextLimit::None;
      const PlainFileCount count = CountPlainFile(bytes, f.codePage, format);
      EXPECT_TRUE(count.oneEncoding);
      EXPECT_EQ(count.exceeded, limit);
      TextLimit exceeded = TextLimit::None;
      const std::optional<RichText> read = ReadRichTextFile(bytes, f.codePage, format, DefaultAnsiCodec(), &exceeded);
      EXPECT_EQ(exceeded, limit);
      if (limit == TextLimit::None) {
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->PlainText() == text);
      }
    }
  }
}

// Typing says the limit it would pass, as a whole count would: characters,
// paragraphs, marks of direction, tabs (in all, and in a paragraph: any
// might be the one typed into), characters of shaped scripts and length.
TEST(TextLimitsTest, TypingPastALimitSaysWhich) {
  App();
  // A Tibetan letter typed is a shaped one where a font stacks it.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoTibetan}));
  CharFormat tall;
  tall.pointSize = kMaxPointSize;
  const auto near = [](const QString& text) { return Counted(PlainToRich(text)); };

  TextTally characters = near(QString(kMaxFileCharacters - 2, 'w'));
  EXPECT_EQ(characters.AddTyped(QStringLiteral("ab"), {}, true), TextLimit::None);
  EXPECT_EQ(characters.AddTyped(QStringLiteral("c"), {}, true), TextLimit::Characters);

  // A run typed where none is split (in an empty paragraph, at a
  // paragraph's ends) is one run more; typed within another, two (a letter
  // typed into the empty paragraph before a table at the most runs was
  // counted as two, and the text counted whole for it: 0.5 s).
  TextTally runs = near(QString("r\n").repeated(kMaxFileRuns - 2) + "r");
  TextTally split = runs;
  EXPECT_EQ(runs.AddTyped(QStringLiteral("b"), CharFormat{"Arial", 10, true}, false, false), TextLimit::None);
  EXPECT_EQ(split.AddTyped(QStringLiteral("b"), CharFormat{"Arial", 10, true}, false, true), TextLimit::Runs);

  TextTally paragraphs = near(QString("p\n").repeated(kMaxFileParagraphs - 1) + "p");
  EXPECT_EQ(paragraphs.AddTypedParagraph({}, {}), TextLimit::Paragraphs);

  TextTally marks = near(QString(QChar(0x202B)).repeated(kMaxBidiControls));
  EXPECT_EQ(marks.AddTyped(QString(QChar(0x202C)), {}, true), TextLimit::BidiControls);

  TextTally row = near(QString("\t").repeated(kMaxParagraphTabs) + "\nA paragraph after it.");
  EXPECT_EQ(row.paragraphTabs(), kMaxParagraphTabs);
  EXPECT_EQ(row.AddTyped(QStringLiteral("\t"), {}, true), TextLimit::ParagraphTabs);
  TextTally tabs = near(QString("\t\t\t\t\n").repeated(kMaxTabs / 4));
  ASSERT_EQ(tabs.tabs(), kMaxTabs);
  EXPECT_EQ(tabs.AddTyped(QStringLiteral("\t"), {}, true), TextLimit::Tabs);
  // Typed into the paragraph of the most tabs, as far as the tally knows:
  // paragraphs of 255 tabs and one of the most the rest of the squares
  // allow, within them; a 256th tab adds 511 more, past them.
  const std::size_t most = kMaxParagraphTabs - 1;
  const std::size_t fullParagraphs = kMaxTabSquares / (most * most);
  std::size_t rest = 0;
  while ((rest + 1) * (rest + 1) <= kMaxTabSquares - fullParagraphs * most * most) ++rest;
  const QString full = QString("\t").repeated(static_cast<qsizetype>(most)) + "\n";
  TextTally squares = near(full.repeated(static_cast<qsizetype>(fullParagraphs)) + QString("\t").repeated(static_cast<qsizetype>(rest)));
  ASSERT_LE(squares.tabSquares(), kMaxTabSquares);
  EXPECT_EQ(squares.AddTyped(QStringLiteral("\t"), {}, true), TextLimit::TabSquares);

  // Letters of a shaped script count, Latin ones and spaces do not.
  const QString stack = QString::fromUtf16(u"\u0F66\u0F90\u0FB1\u0F7A\u0F0B");
  TextTally shaped = near(stack.repeated(kMaxShapedCharacters / 5 - 1) + stack.left(4));
  ASSERT_EQ(shaped.shapedCharacters(), kMaxShapedCharacters - 1);
  EXPECT_EQ(shaped.AddTyped(QStringLiteral(" ab "), {}, true), TextLimit::None);
  EXPECT_EQ(shaped.AddTyped(stack.left(1), {}, true), TextLimit::None);
  EXPECT_EQ(shaped.AddTyped(stack.left(1), {}, true), TextLimit::ShapedCharacters);

  // Lines at 1638 points, each of which may take a line of its own, soon
  // pass the length a text may have.
  TextTally length = near("Short.");
  TextLimit limit = length.AddTyped(QStringLiteral("W"), tall, false);
  for (int i = 0; i < 10'000 && limit == TextLimit::None; ++i) limit = length.AddTyped(QStringLiteral("W"), tall, true);
  EXPECT_EQ(limit, TextLimit::Length);
  EXPECT_GT(length.length(), kMaxTextLength);
}

// Plain text counted a piece at a time (a file as it is read) passes the
// limit it passes counted whole, whatever the pieces' size: a line's end
// ("\r\n" one end even where the pieces part its halves, "\r" alone one),
// a long line's characters, characters a box leaves out (not counted; a
// pair of surrogates is read whole wherever the pieces part it, and after a
// letter a pair stands across each piece of an even size), tabs, and
// line separators before a line long enough to pass a second limit.
TEST(TextLimitsTest, PlainTextCountedInPiecesPassesTheLimitItPassesWhole) {
  const QString line = QStringLiteral("A line\r\n");
  const QString face = QString::fromUtf8("\U0001F600");
  const struct {
    const char* name;
    QString text;
    TextLimit limit;
  } cases[] = {
      {"as many lines as a text may have", line.repeated(kMaxFileParagraphs - 1) + "end", TextLimit::None},
      {"a line more", line.repeated(kMaxFileParagraphs), TextLimit::Paragraphs},
      {"lines ended by CR LF", QStringLiteral("a\r\n").repeated(kMaxFileParagraphs - 1), TextLimit::None},
      {"lines ended by CR", QStringLiteral("a\r").repeated(kMaxFileParagraphs), TextLimit::Paragraphs},
      {"a line of as many characters as a text may have", QString(kMaxFileCharacters, 'w'), TextLimit::None},
      {"a character more", QString(kMaxFileCharacters + 1, 'w'), TextLimit::Characters},
      {"pairs of surrogates", face.repeated(kMaxFileCharacters / 2), TextLimit::None},
      {"pairs of surrogates and a character more", face.repeated(kMaxFileCharacters / 2) + "w",
       TextLimit::Characters},
      // After a letter: a pair stands across every stretch a long line is counted in.
      {"pairs of surrogates after a letter", "w" + face.repeated(kMaxFileCharacters / 2 - 1) + "w", TextLimit::None},
      {"pairs of surrogates after a letter and a character more", "w" + face.repeated(kMaxFileCharacters / 2),
       TextLimit::Characters},
      {"NULs and U+FFFC", QString(kMaxFileCharacters, 'w') + QString(1000, QChar(0)) + QString(1000, QChar(0xFFFC)),
       TextLimit::None},
      {"noncharacters past the first plane",
       QString(kMaxFileCharacters, 'w') + QString::fromUtf8("\U0001FFFE").repeated(1000), TextLimit::None},
      {"a tab more than a paragraph may hold", QString(kMaxParagraphTabs + 1, '\t'), TextLimit::ParagraphTabs},
      {"line separators, then a long line",
       QString(kMaxFileParagraphs, QChar::LineSeparator) + QString(kMaxFileCharacters, 'w'), TextLimit::Paragraphs},
  };
  const CharFormat format{"Arial", 10};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExceededPlainLimit(c.text, format), c.limit);
    for (const qsizetype size : {qsizetype{1}, qsizetype{2}, qsizetype{3}, qsizetype{4096}, qsizetype{40'000}}) {
      SCOPED_TRACE(size);
      PlainTally tally(format);
      for (qsizetype at = 0; at < c.text.size() && tally.exceeded() == TextLimit::None; at += size) {
        tally.Add(QStringView(c.text).sliced(at, std::min(size, c.text.size() - at)));
      }
      EXPECT_EQ(tally.End(), c.limit);
    }
  }
}

}  // namespace
