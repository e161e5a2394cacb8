// The multi-line box for a text kept in a profile file, offscreen: whatever
// a person pastes, commits through an input method or types stops at one
// character more than a profile file holds, counted as the box counts it;
// a text that fits goes in whole. And a text shown again in such a box.
#include "settings/stored_text.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <memory>
#include <string>

#include "settings/profiles.h"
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
          QTest::keyClick(&box, c.toLatin1());
        }
      }
      break;
  }
}

TEST(StoredMultiLineBox, HoldsAtMostOneCharacterMoreThanAFileHolds) {
  testing_support::App();
  const QString full(kBound, u'x');
  struct Case {
    const char* what;
    QString before;
    int selectFrom, selectTo;  // the selection the text replaces; -1: the cursor at the end
    Road road;
    QString text;
    QString after;
  } const cases[] = {
      {"a paste far past the bound is cut to it", {}, -1, -1, Road::Paste, QString(4 * kBound, u'x'), full},
      {"a paste that fits goes in whole", "ab", -1, -1, Road::Paste, "c\r\nd", "abc\nd"},
      {"a paste fills the room left", QString(kBound - 3, u'x'), -1, -1, Road::Paste, "abcdef",
       QString(kBound - 3, u'x') + "abc"},
      {"CR LF and a lone CR count as the one line end the box makes of them", {}, -1, -1, Road::Paste,
       Repeated("x\r\ny\r", 3 * kBound), Repeated("x\ny\n", kBound)},
      {"the selection a paste replaces makes room", full, 10, 20, Road::Paste, QString(100, u'y'),
       QString(10, u'x') + QString(10, u'y') + QString(kBound - 20, u'x')},
      {"a character beyond the basic plane at the cut is kept whole", QString(kBound - 1, u'x'), -1, -1, Road::Paste,
       QString::fromUtf8("😀z"), QString(kBound - 1, u'x') + QString::fromUtf8("😀")},
      {"what an input method commits is cut the same way", {}, -1, -1, Road::InputMethod,
       Repeated("表", 3 * kBound), Repeated("表", kBound)},
      {"an input method's commit that fits goes in whole", "ab", -1, -1, Road::InputMethod, "表\n", "ab表\n"},
      {"keys typed into a full box type nothing", full, -1, -1, Road::Keys, "y\nz", full},
      {"keys type up to the bound", QString(kBound - 1, u'x'), -1, -1, Road::Keys, "yz", QString(kBound - 1, u'x') + "y"},
      {"a key typed over a selection in a full box replaces it", full, 0, 1, Road::Keys, "y",
       "y" + QString(kBound - 1, u'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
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
    PutIn(*box, c.road, c.text);
    const QString held = box->toPlainText();
    EXPECT_EQ(held.size(), c.after.size());
    EXPECT_TRUE(held == c.after) << "the box holds " << held.left(40).toStdString() << "...";
    // Undo takes back what went in, and never brings back more than the bound.
    box->undo();
    EXPECT_LE(box->toPlainText().size(), kBound);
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

}  // namespace
