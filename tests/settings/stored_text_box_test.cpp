// The boxes for a text kept in a profile file, offscreen. Both boxes take a
// paste or a drop whole or refuse it whole, naming its length; what an input
// method commits or keys type stops at one character more than a profile
// file holds, counted as the box counts it; a text shown again. Both boxes:
// 30 marks in a row at most.
#include "settings/stored_text.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <functional>
#include <memory>
#include <string>

#include "core/code_page.h"
#include "core/text_lookup.h"
#include "settings/profiles.h"
#include "platform/ui_seam_scripted.h"
#include "support/qt_app.h"

namespace {

// The most a box holds: one character more than a profile file holds.
constexpr qsizetype kBound = static_cast<qsizetype>(settings::kMaxProfileTextBytes) + 1;

QString Repeated(const char* unit, qsizetype length) {
  QString text;
  const QString piece = QString::fromUtf8(unit);
  while (text.size() < length) text += piece;
  return text.left(length);
}

// How the text reaches the box.
enum class Road { Paste, InputMethod, Keys };

void PutIn(QPlainTextEdit& box, Road road, const QString& text) {
  switch (road) {
    case Road::Paste:
      QGuiApplication::clipboard()->setText(text);
      QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
      break;
    case Road::InputMethod: {
      QInputMethodEvent event;
      event.setCommitString(text);
      QCoreApplication::sendEvent(&box, &event);
      break;
    }
    case Road::Keys:
      for (const QChar c : text) {
        if (c == u'\n') {
          QTest::keyClick(&box, Qt::Key_Return);
        } else {
          // A key whose text is the character, as a keyboard layout gives it.
          QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
          QCoreApplication::sendEvent(&box, &press);
          QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
          QCoreApplication::sendEvent(&box, &release);
        }
      }
      break;
  }
}

// A letter under `marks` acute accents.
QString Accented(qsizetype marks) { return u'a' + QString(marks, QChar(0x0301)); }

// The most characters a text can have.
constexpr qsizetype kLimit = kBound - 1;

// What a box says when it refuses `inserted` characters beside `kept`.
// The refusals are UI texts.
void BindEnglishTexts() {
  gLCID = 1033;
  BindStringLibraries();
}

// Its counts with their thousands apart: "70,000 characters".
QString Refused(qsizetype inserted, qsizetype kept) {
  const QLocale english(QLocale::English);
  if (kept == 0) {
    return QStringLiteral("The text was not inserted: it has %1 characters, and a text can have at most 65,535.")
        .arg(english.toString(inserted));
  }
  return QStringLiteral("The text was not inserted: it has %1 characters, and with the %2 kept in the box the text "
                        "would have %3, more than the 65,535 a text can have.")
      .arg(english.toString(inserted), english.toString(kept), english.toString(inserted + kept));
}

TEST(StoredMultiLineBox, HoldsAtMostOneCharacterMoreThanAFileHolds) {
  testing_support::App();
  BindEnglishTexts();
  const QString full(kBound, u'x');
  struct Case {
    const char* what;
    QString before;
    int selectFrom, selectTo;  // the selection the text replaces; -1: the cursor at the end
    Road road;
    QString text;
    QString after;
    QString refusal;  // what the box says; empty: nothing
  } const cases[] = {
      {"a paste far past the bound is refused whole, with its length", {}, -1, -1, Road::Paste,
       QString(4 * kBound, u'x'), {}, Refused(4 * kBound, 0)},
      {"a paste that fits goes in whole", "ab", -1, -1, Road::Paste, "c\r\nd", "abc\nd", {}},
      {"a paste past the room left is refused whole, with the room it had", QString(kBound - 3, u'x'), -1, -1,
       Road::Paste, "abcdef", QString(kBound - 3, u'x'), Refused(6, kBound - 3)},
      {"CR LF and a lone CR count as the one line end the box makes of them", {}, -1, -1, Road::Paste,
       Repeated("x\r\n", 3 * (kLimit / 2)) + "\r", Repeated("x\n", kLimit - 1) + "\n", {}},
      {"the selection a paste replaces makes room", QString(kLimit, u'x'), 10, 110, Road::Paste,
       QString(100, u'y'), QString(10, u'x') + QString(100, u'y') + QString(kLimit - 110, u'x'), {}},
      {"a full box whose selection is too small for the paste refuses it", full, 10, 20, Road::Paste,
       QString(100, u'y'), full, Refused(100, kBound - 10)},
      {"a character beyond the basic plane counts two, as the box counts it", QString(kLimit - 2, u'x'), -1, -1,
       Road::Paste, QString::fromUtf8("😀"), QString(kLimit - 2, u'x') + QString::fromUtf8("😀"), {}},
      {"one more and the paste is refused", QString(kLimit - 1, u'x'), -1, -1, Road::Paste,
       QString::fromUtf8("😀"), QString(kLimit - 1, u'x'), Refused(2, kLimit - 1)},
      {"what an input method commits is cut the same way", {}, -1, -1, Road::InputMethod,
       Repeated("表", 3 * kBound), Repeated("表", kBound), {}},
      {"an input method's commit that fits goes in whole", "ab", -1, -1, Road::InputMethod, "表\n", "ab表\n", {}},
      {"keys typed into a full box type nothing", full, -1, -1, Road::Keys, "y\nz", full, {}},
      {"keys type up to the bound", QString(kBound - 1, u'x'), -1, -1, Road::Keys, "yz",
       QString(kBound - 1, u'x') + "y", {}},
      {"a key typed over a selection in a full box replaces it", full, 0, 1, Road::Keys, "y",
       "y" + QString(kBound - 1, u'x'), {}},
      {"a paste keeps 30 marks in a row", "b", -1, -1, Road::Paste, Accented(4 * kBound) + "c" + Accented(40),
       "b" + Accented(30) + "c" + Accented(30), {}},
      {"counting those just before it", Accented(20), -1, -1, Road::Paste, QString(20, QChar(0x0301)), Accented(30),
       {}},
      {"marks beyond the basic plane count the same", {}, -1, -1, Road::Paste,
       u'a' + QString::fromUtf8("𝅥").repeated(40), u'a' + QString::fromUtf8("𝅥").repeated(30), {}},
      {"an input method's commit keeps 30 marks in a row", {}, -1, -1, Road::InputMethod, Accented(100), Accented(30),
       {}},
      {"a mark typed past 30 in a row types nothing", Accented(29), -1, -1, Road::Keys,
       QString(3, QChar(0x0301)) + "b", Accented(30) + "b", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    const std::unique_ptr<QPlainTextEdit> box(settings::NewStoredMultiLineBox(c.before));
    box->show();
    box->setFocus();
    QTextCursor cursor = box->textCursor();
    if (c.selectFrom < 0) {
      cursor.movePosition(QTextCursor::End);
    } else {
      cursor.setPosition(c.selectFrom);
      cursor.setPosition(c.selectTo, QTextCursor::KeepAnchor);
    }
    box->setTextCursor(cursor);
    if (!c.refusal.isEmpty()) seam.AnswerMessage(platform::ui::kOk);
    PutIn(*box, c.road, c.text);
    QCoreApplication::processEvents();
    const QString held = box->toPlainText();
    EXPECT_EQ(held.size(), c.after.size());
    EXPECT_TRUE(held == c.after) << "the box holds " << held.left(40).toStdString() << "...";
    EXPECT_EQ(seam.messageTexts(), c.refusal.isEmpty() ? QStringList{} : QStringList{c.refusal});
    EXPECT_EQ(seam.pendingSteps(), 0u);
    // Undo takes back what went in, and never brings back more than the bound.
    box->undo();
    EXPECT_LE(box->toPlainText().size(), kBound);
  }
}

// The line box takes a paste or a drop whole or refuses it whole, naming
// its length and the limit, as the multi-line box does; keys type up to the
// bound. A paste that replaces a selection is counted without it.
TEST(StoredTextBox, APasteTooLongIsRefusedWholeWithItsLength) {
  testing_support::App();
  BindEnglishTexts();
  const auto paste = [](QLineEdit& box, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
  };
  const auto drop = [](QLineEdit& box, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at = box.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &dropped);
  };
  struct Case {
    const char* what;
    QString before;
    bool selectAll;
    std::function<void(QLineEdit&, const QString&)> putIn;
    QString text;
    QString after;
    QString refusal;  // empty: nothing said
  } const cases[] = {
      {"70 000 characters pasted", {}, false, paste, QString(70000, u'x'), {}, Refused(70000, 0)},
      {"a paste past the room left", QString(kLimit - 3, u'x'), false, paste, "abcd", QString(kLimit - 3, u'x'),
       Refused(4, kLimit - 3)},
      {"a paste that fills the box to the limit", QString(kLimit - 4, u'x'), false, paste, "abcd",
       QString(kLimit - 4, u'x') + "abcd", {}},
      {"a paste over the whole text counts without it", QString(kLimit, u'x'), true, paste,
       QString(kLimit, u'y'), QString(kLimit, u'y'), {}},
      {"70 000 characters dropped", "b", false, drop, QString(70000, u'x'), "b", Refused(70000, 1)},
      {"keys type up to the bound", QString(kLimit, u'x'), false,
       [](QLineEdit& box, const QString& text) { QTest::keyClicks(&box, text); }, "yz", QString(kLimit, u'x') + "y",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    const std::unique_ptr<QLineEdit> box(settings::NewStoredTextBox(c.before));
    box->show();
    box->setFocus();
    if (c.selectAll) {
      box->selectAll();
    } else {
      box->end(false);
    }
    if (!c.refusal.isEmpty()) seam.AnswerMessage(platform::ui::kOk);
    c.putIn(*box, c.text);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->text().size(), c.after.size());
    EXPECT_TRUE(box->text() == c.after);
    EXPECT_EQ(seam.messageTexts(), c.refusal.isEmpty() ? QStringList{} : QStringList{c.refusal});
    EXPECT_EQ(seam.pendingSteps(), 0u);
  }
}

// A text shown again in its box reads as after setPlainText: the cursor at
// the start and nothing to undo; a different text replaces it.
TEST(StoredMultiLineBox, ShowingATextAgainReadsAsSettingIt) {
  testing_support::App();
  const std::unique_ptr<QPlainTextEdit> box(settings::NewStoredMultiLineBox());
  box->show();
  box->setFocus();
  PutIn(*box, Road::Keys, "weekly\nlines");
  ASSERT_TRUE(box->document()->isUndoAvailable());
  settings::ShowStoredText(*box, "weekly\nlines");
  EXPECT_EQ(box->toPlainText(), "weekly\nlines");
  EXPECT_EQ(box->textCursor().position(), 0);
  EXPECT_FALSE(box->textCursor().hasSelection());
  EXPECT_FALSE(box->document()->isUndoAvailable());
  settings::ShowStoredText(*box, "monthly");
  EXPECT_EQ(box->toPlainText(), "monthly");
  EXPECT_EQ(box->textCursor().position(), 0);
  EXPECT_FALSE(box->document()->isUndoAvailable());
}

// The line box: of a run of marks, whatever road it came by, 30 are kept.
TEST(StoredTextBox, KeepsThirtyMarksInARow) {
  testing_support::App();
  struct Case {
    const char* what;
    QString before;
    std::function<void(QLineEdit&)> putIn;
    QString after;
  } const cases[] = {
      {"a paste far past the bound", "b",
       [](QLineEdit& box) {
         QGuiApplication::clipboard()->setText(Accented(4 * kBound));
         QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
       },
       "b" + Accented(30)},
      {"an input method's commit", Accented(20),
       [](QLineEdit& box) {
         QInputMethodEvent event;
         event.setCommitString(QString(20, QChar(0x0301)) + "c");
         QCoreApplication::sendEvent(&box, &event);
       },
       Accented(30) + "c"},
      {"a mark typed past 30", Accented(30),
       [](QLineEdit& box) {
         QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x0301)));
         QCoreApplication::sendEvent(&box, &press);
       },
       Accented(30)},
      {"a text that needs no cut", "b", [](QLineEdit& box) { QTest::keyClicks(&box, "cd"); }, "bcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<QLineEdit> box(settings::NewStoredTextBox(c.before));
    box->show();
    box->setFocus();
    box->end(false);
    c.putIn(*box);
    EXPECT_TRUE(box->text() == c.after) << box->text().size() << " characters";
    EXPECT_EQ(box->cursorPosition(), c.after.size());
  }
}

// Neither code page of a profile file holds a mark, so the boxes' cut of a
// long run never changes a text that can be stored.
TEST(StoredTextBox, NoCodePageOfAProfileFileHoldsAMark) {
  QString marks;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
        category == QChar::Mark_Enclosing) {
      marks += QString::fromUcs4(&c, 1);
    }
  }
  ASSERT_GT(marks.size(), 2000);
  for (const int codePage : {1252, 932}) {
    EXPECT_EQ(core::UnstorableCharacters(marks, codePage), marks) << codePage;
  }
}

}  // namespace
