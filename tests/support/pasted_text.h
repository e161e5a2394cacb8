// A paste over a text box's text as a person makes it: the text on the
// clipboard, then Ctrl+A and Ctrl+V in the box. The text is far more than a profile file holds,
// in lines, as a log or a document copied whole gives; the box refuses it
// whole and says so. Header-only: tests that use it link Qt6::Test.
#pragma once

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QWidget>

namespace testing_support {

// A million characters: lines of 79 `letter`s, each ended by a line feed.
inline QString PastedLines(QChar letter) { return (QString(79, letter) + u'\n').repeated(12'500); }

inline void PasteOver(QWidget& box, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  box.setFocus();
  QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
}

// What a box for a stored text says when it refuses a paste of `pasted`
// characters over its whole text.
inline QString PasteRefusal(qsizetype pasted) {
  return QStringLiteral("The text was not inserted: it has %1 characters, and a text can have at most 65,535.")
      .arg(QLocale(QLocale::English).toString(pasted));
}

// The text a line box or a multi-line box holds.
inline QString BoxText(const QWidget& box) {
  if (const auto* line = qobject_cast<const QLineEdit*>(&box)) return line->text();
  if (const auto* lines = qobject_cast<const QPlainTextEdit*>(&box)) return lines->toPlainText();
  return {};
}

}  // namespace testing_support
