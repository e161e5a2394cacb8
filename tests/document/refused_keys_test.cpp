// A key, an input method's commit and the menu's edits are judged before
// they are made, whatever they bring: one refused at a limit leaves the
// text and its undo history exactly as they were (a zero-width non-joiner
// typed at the end of a text at a limit once emptied the box for good: it
// was let in unjudged and taken back by an undo that took the text away
// with it), and the box tells which limit it met once, not for every key
// held or typed on at it.
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextLayout>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/rich_text_box.h"
#include "document/rich_text_wire.h"
#include "document/rtf.h"
#include "document/text_encoding.h"
#include "document/text_extent.h"
#include "document/text_limits.h"
#include "document_fixture.h"
#include "support/mime_into_box.h"

namespace {

using namespace doc;
using document_fixture::App;

// The characters a person types that draw nothing: joiners, marks of
// direction (Persian keyboards type a zero-width non-joiner from a key,
// Hebrew and Arabic ones the marks) and a soft hyphen.
const struct {
  const char* name;
  char16_t c;
} kFormatCharacters[] = {
    {"zero-width joiner", 0x200D},  {"zero-width non-joiner", 0x200C}, {"left-to-right mark", 0x200E},
    {"right-to-left mark", 0x200F}, {"left-to-right embedding", 0x202A}, {"left-to-right isolate", 0x2066},
    {"soft hyphen", 0x00AD},
};

// The text in lines of `width` characters (the last one shorter).
QString InLines(const QString& text, qsizetype width) {
  QStringList lines;
  for (qsizetype at = 0; at < text.size(); at += width) lines << text.mid(at, width);
  return lines.join('\n');
}

// A text just at a limit a single typed character can pass.
struct AtLimit {
  const char* name;
  RichText text;  // without a line's end after its last line
  bool plain;     // comes as plain text (a .txt file, a plain paste), else as RTF and a box's own copy
  std::error_code limit;
  // Whether typing `c` at the end passes the limit (with a line's end after
  // the last line: typed into the empty paragraph after it).
  std::function<bool(char16_t c, bool lineEnd)> passes;
};

std::vector<AtLimit> Limits() {
  std::vector<AtLimit> limits;
  const auto always = [](char16_t, bool) { return true; };
  // 300 000 characters of words, 3000 lines.
  limits.push_back({"characters", PlainToRich(InLines(QString("word ").repeated(kMaxFileCharacters / 5), 100)), true,
                    RichTextError::TooManyCharacters, always});
  // 8000 different ideographs.
  QString ideographs;
  for (std::size_t i = 0; i < kMaxTextGlyphs; ++i) ideographs += QChar(static_cast<char16_t>(0x4E00 + i));
  limits.push_back({"different characters", PlainToRich(InLines(ideographs, 100)), true, RichTextError::TooManyGlyphs,
                    always});
  // 1000 right-to-left marks, each after a letter.
  limits.push_back({"marks of direction", PlainToRich(InLines(QString("w\u200F").repeated(kMaxBidiControls), 100)),
                    true, RichTextError::TooManyBidiControls, [](char16_t c, bool) { return IsBidiControl(c); }});
  // 32 000 runs, a bold and a plain letter to a line: a character typed
  // after the last line's end begins a run, one typed at its end joins it.
  std::string runs = "{\\rtf1 ";
  for (std::size_t i = 0; i < kMaxFileRuns / 2; ++i) runs += (i ? "\\par " : "") + std::string("{\\b a}b");
  limits.push_back({"runs", ReadRtf(runs + "}"), false, RichTextError::TooManyRuns,
                    [](char16_t, bool lineEnd) { return lineEnd; }});
  return limits;
}

RichText WithLineEnd(RichText text) {
  text.paragraphs.push_back(text.paragraphs.back());
  text.paragraphs.back().runs.clear();
  return text;
}

// The roads a text at a limit comes into an empty box by.
struct Bringing {
  const char* name;
  std::function<void(RichTextBox&, const AtLimit&, const RichText&)> bring;
};
const Bringing kBringings[] = {
    {"Get Text from File",
     [](RichTextBox& box, const AtLimit& at, const RichText& text) {
       const std::string bytes = at.plain ? std::string(kUtf8Mark) + text.PlainText().replace('\n', "\r\n").toStdString()
                                          : WriteRtf(text, 1252);
       ASSERT_FALSE(box.TakeFileBytes(bytes, 1252));
     }},
    {"a paste into an empty box",
     [](RichTextBox& box, const AtLimit& at, const RichText& text) {
       auto data = std::make_unique<QMimeData>();
       data->setText(text.PlainText());
       if (!at.plain) data->setData("application/x-lumivar-rich-text", QByteArray::fromStdString(wire::WriteForm(text)));
       testing_support::Paste(box, std::move(data));
     }},
};

void SendKey(RichTextBox& box, int key, Qt::KeyboardModifiers modifiers, const QString& text, bool held = false) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers, text, held, static_cast<quint16>(held ? 3 : 1));
  QApplication::sendEvent(&box, &event);
}

void Commit(RichTextBox& box, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(&box, &event);
}

// The ways a person types a character.
struct Typing {
  const char* name;
  std::function<void(RichTextBox&, char16_t)> type;
  int count;  // how many it types
};
const Typing kTypings[] = {
    {"a key", [](RichTextBox& box, char16_t c) { SendKey(box, c, Qt::NoModifier, QString(QChar(c))); }, 1},
    // Windows types a zero-width non-joiner at Ctrl+Shift+2.
    {"a key with Ctrl+Shift",
     [](RichTextBox& box, char16_t c) { SendKey(box, c, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(c))); },
     1},
    {"AltGr (Ctrl+Alt)",
     [](RichTextBox& box, char16_t c) { SendKey(box, c, Qt::ControlModifier | Qt::AltModifier, QString(QChar(c))); },
     1},
    {"a key held (three at once)",
     [](RichTextBox& box, char16_t c) { SendKey(box, c, Qt::NoModifier, QString(3, QChar(c)), true); }, 3},
    {"an input method's commit", [](RichTextBox& box, char16_t c) { Commit(box, QString(QChar(c))); }, 1},
};

// What the box holds and can undo and redo.
struct State {
  RichText text;
  int undoSteps = 0;
  bool undo = false;
  bool redo = false;

  explicit State(const RichTextBox& box)
      : text(box.Rich()), undoSteps(box.document()->availableUndoSteps()),
        undo(box.document()->isUndoAvailable()), redo(box.document()->isRedoAvailable()) {}
};

// The box holds what it held and can undo and redo what it could.
::testing::AssertionResult AsItWas(const RichTextBox& box, const State& before) {
  const State now(box);
  if (now.text != before.text) {
    return ::testing::AssertionFailure() << "the text changed: " << before.text.PlainText().size() << " characters, now "
                                         << now.text.PlainText().size();
  }
  if (now.undoSteps != before.undoSteps || now.undo != before.undo || now.redo != before.redo) {
    return ::testing::AssertionFailure() << "the history changed: " << before.undoSteps << " steps, undo " << before.undo
                                         << ", redo " << before.redo << "; now " << now.undoSteps << ", " << now.undo
                                         << ", " << now.redo;
  }
  return ::testing::AssertionSuccess();
}

// The ways each character is typed at the `limit`th limit: every way at the
// first, one way each, in turn, at the others (each way counting a text of
// many runs whole again).
std::vector<const Typing*> Typings(std::size_t limit, std::size_t character) {
  std::vector<const Typing*> typings;
  for (const Typing& typing : kTypings) typings.push_back(&typing);
  if (limit == 0) return typings;
  return {typings[(limit + character) % typings.size()]};
}

// Each format character, typed at the end of a text at each limit (with and
// without a line's end after the last line, the text brought in by Get Text
// from File or pasted into an empty box) by a key, a key with Ctrl+Shift or
// AltGr, a key held or an input method, is refused where the text with it
// would pass the limit: the box keeps its text and undo history, says the
// limit once, and Ctrl+Z then takes away the text that came in, and Ctrl+Y
// brings it back, exactly. Where it passes no limit, it is typed.
TEST(RefusedKeysTest, AFormatCharacterAtALimitLeavesTheTextAndItsHistory) {
  App();
  const std::vector<AtLimit> limits = Limits();
  for (std::size_t l = 0; l < limits.size(); ++l) {
    const AtLimit& at = limits[l];
    for (const bool lineEnd : {false, true}) {
      const RichText text = lineEnd ? WithLineEnd(at.text) : at.text;
      ASSERT_FALSE(RichTextBox::CheckText(text)) << at.name;
      for (const Bringing& bringing : kBringings) {
        SCOPED_TRACE(std::string(at.name) + (lineEnd ? ", a line's end after the last line, " : ", ") + bringing.name);
        RichTextBox box;
        box.show();
        QApplication::processEvents();
        std::vector<std::error_code> said;
        box.onKeyRefused = [&said](std::error_code e) { said.push_back(e); };
        bringing.bring(box, at, text);
        ASSERT_EQ(box.Rich().PlainText(), text.PlainText());
        box.moveCursor(QTextCursor::End);
        const State before(box);
        ASSERT_TRUE(before.undo);

        // Refused, every way: nothing changes, the limit is said once.
        for (std::size_t i = 0; i < std::size(kFormatCharacters); ++i) {
          const auto& [name, c] = kFormatCharacters[i];
          if (!at.passes(c, lineEnd)) continue;
          for (const Typing* typing : Typings(l, i)) {
            SCOPED_TRACE(std::string(name) + " by " + typing->name);
            typing->type(box, c);
            ASSERT_TRUE(AsItWas(box, before));
          }
        }
        if (std::none_of(std::begin(kFormatCharacters), std::end(kFormatCharacters),
                         [&](const auto& f) { return at.passes(f.c, lineEnd); })) {
          EXPECT_TRUE(said.empty());
        } else {
          EXPECT_EQ(said, std::vector<std::error_code>{at.limit});
        }
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(box.Rich().IsBlank());
        QTest::keyClick(&box, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(box.Rich(), before.text);

        // Taken where the text with it passes no limit, and taken away again.
        box.moveCursor(QTextCursor::End);
        for (std::size_t i = 0; i < std::size(kFormatCharacters); ++i) {
          const auto& [name, c] = kFormatCharacters[i];
          if (at.passes(c, lineEnd)) continue;
          for (const Typing* typing : Typings(l, i)) {
            SCOPED_TRACE(std::string(name) + " by " + typing->name);
            typing->type(box, c);
            EXPECT_EQ(box.Rich().PlainText(), text.PlainText() + QString(typing->count, QChar(c)));
            EXPECT_FALSE(RichTextBox::CheckText(box.Rich()));
            for (int k = 0; k < typing->count; ++k) QTest::keyClick(&box, Qt::Key_Backspace);
            ASSERT_EQ(box.Rich().PlainText(), text.PlainText());
          }
        }
      }
    }
  }
}

// Letters typed after a text came in (a file's, a paste's) are an undo step
// of their own: Ctrl+Z takes back the letters and leaves the text that came
// in, and only the next Ctrl+Z takes that away (Qt joined the letters to the
// text's own step, and one Ctrl+Z took both).
TEST(RefusedKeysTest, LettersTypedAfterATextCameInAreUndoneAlone) {
  App();
  const RichText came = PlainToRich(QStringLiteral("A preface\nof two lines"));
  for (const bool file : {true, false}) {
    SCOPED_TRACE(file ? "Get Text from File" : "a paste");
    RichTextBox box;
    box.show();
    QApplication::processEvents();
    if (file) {
      ASSERT_FALSE(box.TakeFileBytes(std::string(kUtf8Mark) + came.PlainText().toStdString(), 1252));
    } else {
      auto data = std::make_unique<QMimeData>();
      data->setText(came.PlainText());
      testing_support::Paste(box, std::move(data));
    }
    ASSERT_EQ(box.Rich().PlainText(), came.PlainText());
    box.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box, QStringLiteral("xy"));
    ASSERT_EQ(box.Rich().PlainText(), came.PlainText() + "xy");
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.Rich().PlainText(), came.PlainText());
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(box.Rich().IsBlank());
  }
}

// A text of 300 000 characters, the most a text may have.
RichText FullText() { return PlainToRich(InLines(QString("word ").repeated(kMaxFileCharacters / 5), 100)); }

// The box judges every key that Qt's own box types, whatever modifiers it
// comes with and whatever it brings, and makes every key as Qt's own box
// does: far from the limits, each key leaves the box holding what a
// QTextEdit holds after it; at the most characters a text may have, a key
// that types is refused and leaves the text and its undo history, the step
// to redo too, as they were.
TEST(RefusedKeysTest, EveryKeyThatTypesIsJudged) {
  App();
  const struct {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool types;  // as Qt's own box takes it
    bool held = false;
  } keys[] = {
      {"a letter", Qt::Key_A, Qt::NoModifier, "a", true},
      {"a letter held (three at once)", Qt::Key_A, Qt::NoModifier, "aaa", true, true},
      {"a digit of the keypad with Ctrl", Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, "1", true},
      {"a letter with Ctrl and Meta", Qt::Key_B, Qt::ControlModifier | Qt::MetaModifier, "b", true},
      {"AltGr+E (Ctrl+Alt)", Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, "\u20AC", true},
      {"Ctrl+Shift+2 as a zero-width non-joiner", Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier, "\u200C", true},
      {"a zero-width joiner with Ctrl", 0x200D, Qt::ControlModifier, "\u200D", true},
      {"a character of private use", 0xE000, Qt::NoModifier, "\uE000", true},
      {"a character of another plane", 0x1F600, Qt::NoModifier, QString::fromUcs4(U"\U0001F600", 1), true},
      {"a right-to-left mark with Shift", 0x200F, Qt::ShiftModifier, "\u200F", true},
      {"a tab", Qt::Key_Tab, Qt::NoModifier, "\t", true},
      {"a space with Shift", Qt::Key_Space, Qt::ShiftModifier, " ", true},
      {"a text that ends a paragraph", Qt::Key_A, Qt::NoModifier, "a\u2029b", true},
      {"a letter with Ctrl (a command)", Qt::Key_B, Qt::ControlModifier, "b", false},
      {"a tab with Ctrl", Qt::Key_Tab, Qt::ControlModifier, "\t", false},
      {"an unassigned character", 0x0378, Qt::NoModifier, "\u0378", false},
      {"Ctrl+Delete at a paragraph's end", Qt::Key_Delete, Qt::ControlModifier, "", false},
      {"the key that sets right to left", Qt::Key_Direction_R, Qt::NoModifier, "", false},
  };
  RichTextBox full;
  full.show();
  QApplication::processEvents();
  const RichText most = FullText();
  full.SetRich(most);
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    const auto send = [&k](QTextEdit& box) {
      QKeyEvent event(QEvent::KeyPress, k.key, k.modifiers, k.text, k.held, static_cast<quint16>(k.held ? 3 : 1));
      QApplication::sendEvent(&box, &event);
    };
    // Far from the limits, as Qt's own box.
    RichTextBox box;
    QTextEdit qt;
    for (QTextEdit* edit : {static_cast<QTextEdit*>(&box), &qt}) {
      edit->show();
      edit->setPlainText("one two\nthree four");
      QTextCursor cursor(edit->document());
      cursor.setPosition(7);
      edit->setTextCursor(cursor);
      send(*edit);
    }
    EXPECT_EQ(box.toPlainText(), qt.toPlainText());
    EXPECT_EQ(qt.toPlainText().size() > QString("one two\nthree four").size(), k.types);
    EXPECT_EQ(box.document()->firstBlock().blockFormat().layoutDirection(),
              qt.document()->firstBlock().blockFormat().layoutDirection());
    if (!k.types) continue;

    // At the limit, with a Backspace to redo.
    full.moveCursor(QTextCursor::End);
    QTest::keyClick(&full, Qt::Key_Backspace);
    QTest::keyClick(&full, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(full.Rich(), most);
    const State before(full);
    ASSERT_TRUE(before.redo);
    send(full);
    EXPECT_TRUE(AsItWas(full, before));
    QTest::keyClick(&full, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(full.Rich().PlainText(), most.PlainText().chopped(1));
    QTest::keyClick(&full, Qt::Key_Z, Qt::ControlModifier);
  }
}

// An input method's commit refused while it composes a text beside a
// selection it made leaves the text whole: taking the text composed away
// once took the selection's text with it, unjudged.
TEST(RefusedKeysTest, ARefusedCommitBesideASelectionLeavesTheText) {
  App();
  RichTextBox box;
  box.show();
  QApplication::processEvents();
  const RichText most = FullText();
  box.SetRich(most);
  box.moveCursor(QTextCursor::End);
  // Composing "ab" with the paragraph's first three characters selected.
  QInputMethodEvent composing("ab", {{QInputMethodEvent::Selection, 0, 3, {}}});
  QApplication::sendEvent(&box, &composing);
  ASSERT_EQ(box.textCursor().selectedText().size(), 3);
  ASSERT_EQ(box.Rich(), most);
  // Four characters for the three: one more than a text may have.
  Commit(box, "abcd");
  EXPECT_EQ(box.Rich(), most);
  EXPECT_TRUE(box.textCursor().block().layout()->preeditAreaText().isEmpty());
  // Three for three are taken.
  QTextCursor three(box.document());
  three.setPosition(0);
  three.setPosition(3, QTextCursor::KeepAnchor);
  box.setTextCursor(three);
  Commit(box, "abc");
  EXPECT_TRUE(box.Rich().PlainText().startsWith("abcd word"));
}

// A key held at a limit is judged once, counting the text whole, and its
// repeats are refused as it was while the text, the cursor and the format
// typed in stay; the same key after an edit, elsewhere or in another format
// is judged anew: after the last line of a text of as many runs as a text
// may have, a character begins a run and is refused; at the last line's
// end it joins that line's run and is taken.
TEST(RefusedKeysTest, AKeyHeldAtALimitIsJudgedOnceWhereItStands) {
  App();
  const std::vector<AtLimit> limits = Limits();
  const AtLimit& runs = limits[3];
  ASSERT_EQ(runs.limit, std::error_code(RichTextError::TooManyRuns));
  RichTextBox box;
  box.show();
  QApplication::processEvents();
  ASSERT_FALSE(box.TakeFileBytes(WriteRtf(WithLineEnd(runs.text), 1252), 1252));
  box.moveCursor(QTextCursor::End);
  const RichText before = box.Rich();
  const std::size_t counted = box.WholeCounts();
  for (int i = 0; i < 10; ++i) SendKey(box, 'x', Qt::NoModifier, "x", i > 0);
  EXPECT_EQ(box.WholeCounts(), counted + 1);
  EXPECT_EQ(box.Rich(), before);

  // In another format: judged again, and refused.
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  box.mergeCurrentCharFormat(bold);
  SendKey(box, 'x', Qt::NoModifier, "x");
  EXPECT_EQ(box.WholeCounts(), counted + 2);
  EXPECT_EQ(box.Rich(), before);
  // At the last line's end, taken.
  box.moveCursor(QTextCursor::Left);
  SendKey(box, 'x', Qt::NoModifier, "x");
  EXPECT_EQ(box.Rich().paragraphs[box.Rich().paragraphs.size() - 2].PlainText(), "abx");
  // After the edit, the key after the last line is judged anew.
  box.moveCursor(QTextCursor::End);
  SendKey(box, 'x', Qt::NoModifier, "x");
  EXPECT_EQ(box.WholeCounts(), counted + 3);
  EXPECT_TRUE(box.Rich().paragraphs.back().runs.empty());
}

// A refusal is told once for each limit met: not again for a key held, a
// commit or a key typed on at the same limit, again at another limit and
// after an edit is taken; the tip by the caret says it until the text
// changes or the box loses the keys.
TEST(RefusedKeysTest, ALimitMetIsToldOnce) {
  App();
  // As many paragraphs as a text may have, the first thousand with a mark
  // of direction: at both limits.
  QString lines = QString("w\u200F\n").repeated(kMaxBidiControls) + QString("w\n").repeated(kMaxFileParagraphs - kMaxBidiControls);
  lines.chop(1);
  const RichText text = PlainToRich(lines);
  ASSERT_FALSE(RichTextBox::CheckText(text));
  RichTextBox box;
  box.show();
  QApplication::processEvents();
  box.setFocus();
  std::vector<std::error_code> said;
  box.onKeyRefused = [&](std::error_code e) {
    said.push_back(e);
    box.ShowTip(QString::fromStdString(e.message()));
  };
  box.SetRich(text);
  box.moveCursor(QTextCursor::End);
  const QString marks = QString::fromStdString(std::error_code(RichTextError::TooManyBidiControls).message());
  const QString paragraphs = QString::fromStdString(std::error_code(RichTextError::TooManyParagraphs).message());

  for (int i = 0; i < 10; ++i) SendKey(box, 0x200F, Qt::NoModifier, "\u200F", i > 0);
  Commit(box, "\u200F");
  EXPECT_EQ(said.size(), 1u);
  ASSERT_TRUE(box.Tip());
  EXPECT_EQ(box.Tip()->text(), marks);
  // Below the caret, on the screen.
  const QRect caret(box.viewport()->mapToGlobal(box.cursorRect().topLeft()), box.cursorRect().size());
  const QRect tip = box.Tip()->geometry();
  EXPECT_TRUE(tip.top() > caret.bottom() && tip.top() - caret.bottom() < 10) << tip.top() << " " << caret.bottom();
  EXPECT_TRUE(box.screen()->availableGeometry().contains(tip));

  QTest::keyClick(&box, Qt::Key_Return);  // another limit
  QTest::keyClick(&box, Qt::Key_Return);
  SendKey(box, 0x200F, Qt::NoModifier, "\u200F");  // and back
  EXPECT_EQ(said, (std::vector<std::error_code>{RichTextError::TooManyBidiControls, RichTextError::TooManyParagraphs,
                                                RichTextError::TooManyBidiControls}));
  ASSERT_TRUE(box.Tip());
  EXPECT_EQ(box.Tip()->text(), marks);

  QTest::keyClicks(&box, "x");  // taken: the tip goes
  EXPECT_FALSE(box.Tip());
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(said.size(), 4u);
  ASSERT_TRUE(box.Tip());
  EXPECT_EQ(box.Tip()->text(), paragraphs);
  QTest::keyClick(&box, Qt::Key_Left);  // a move leaves it up
  EXPECT_TRUE(box.Tip());
  QLineEdit elsewhere;
  elsewhere.show();
  QApplication::setActiveWindow(&elsewhere);
  elsewhere.setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(box.Tip());
}

}  // namespace
