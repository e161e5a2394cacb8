// The one count of what a text may hold (TextTally): keys typed into a text
// are judged from its count without counting it again, and the counts they
// leave stay upper bounds of the text typed, counted whole.
#include <gtest/gtest.h>

#include <string>

#include "document/rich_text.h"
#include "document/text_extent.h"
#include "document/text_limits.h"
#include "document_fixture.h"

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
// passed unseen.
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
      {"words at 1638 points", "W W W", tall, false, {}},
      {"marks of direction", QString(QChar(0x202B)).repeated(3), {}, true, {}},
      {"tabs", "\t\t\t", {}, true, {}},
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
    EXPECT_GE(kept.length(), whole.length());
  }
}

// Typing says the limit it would pass, as a whole count would: characters,
// paragraphs, marks of direction, tabs (in all, and in a paragraph: any
// might be the one typed into) and length.
TEST(TextLimitsTest, TypingPastALimitSaysWhich) {
  App();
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

  // Lines at 1638 points, each of which may take a line of its own, soon
  // pass the length a text may have.
  TextTally length = near("Short.");
  TextLimit limit = length.AddTyped(QStringLiteral("W"), tall, false);
  for (int i = 0; i < 10'000 && limit == TextLimit::None; ++i) limit = length.AddTyped(QStringLiteral("W"), tall, true);
  EXPECT_EQ(limit, TextLimit::Length);
  EXPECT_GT(length.length(), kMaxTextLength);
}

}  // namespace
