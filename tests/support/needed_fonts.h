// The fonts a test needs, asked for at its start. Most tests hold whatever
// fonts a machine has; some check what only the fonts tools/install-deps
// installs make: the report's pages and windows laid out with the Windows
// fonts' metrics (Liberation, which the program puts in place of Arial and
// Times New Roman), Japanese text drawn and copied back (Noto Sans CJK,
// the font of the Japanese locale), or a text costly to edit because a
// font shapes it (a Tibetan stack in Noto Serif Tibetan: where no font
// holds a script its letters are drawn as cheap boxes, and the same text
// is rightly taken in), or a PostScript Type 1 font (Nimbus Sans, which
// holds no TrueType tables and leaves its missing glyph empty), or Hebrew
// drawn and copied back (Noto Sans Hebrew). Without them such a test fails at once,
// naming the fonts it needs and their Debian packages, instead of failing
// later on a measure those fonts would have given.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <initializer_list>

#include "support/qt_app.h"

namespace testing_support {

enum class NeededFont {
  // Liberation Sans and Serif: the metrics of Arial and Times New Roman.
  Liberation,
  // Noto Sans CJK JP: a font that holds Japanese.
  NotoCjk,
  // Noto Serif Tibetan: a font that stacks Tibetan letters.
  NotoTibetan,
  // Nimbus Sans as the PostScript Type 1 font Qt draws it from: a font with
  // no TrueType tables (no character map table among them) whose missing
  // glyph is empty.
  NimbusSansType1,
  // Noto Sans Hebrew: a font that holds Hebrew, a script that runs right to left.
  NotoHebrew,
  // Noto Sans Symbols2: a font that holds the dingbats Arial lacks.
  NotoSymbols,
};

inline testing::AssertionResult HasFonts(std::initializer_list<NeededFont> needed) {
  App();
  const QStringList families = QFontDatabase::families();
  const auto has = [&families](const char* family) {
    return families.contains(QString::fromLatin1(family), Qt::CaseInsensitive);
  };
  QStringList missing;
  for (const NeededFont font : needed) {
    switch (font) {
      case NeededFont::Liberation:
        if (!has("Liberation Sans") || !has("Liberation Serif")) {
          missing << QStringLiteral("Liberation Sans and Liberation Serif, with the metrics of Arial and Times New Roman "
                                    "(Debian package fonts-liberation2)");
        }
        break;
      case NeededFont::NotoCjk:
        if (!has("Noto Sans CJK JP")) {
          missing << QStringLiteral("Noto Sans CJK JP, a font that holds Japanese (Debian package fonts-noto-cjk)");
        }
        break;
      case NeededFont::NimbusSansType1: {
        // The font Qt draws a text of the family with, as the document does
        // (the family is listed with its foundry, as two foundries make it).
        const QFont nimbus(QStringLiteral("Nimbus Sans"));
        QTextLayout layout(QStringLiteral("A"), nimbus);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        const bool type1 = QFontInfo(nimbus).family().startsWith(QStringLiteral("Nimbus Sans")) && runs.size() == 1 &&
                           runs.front().rawFont().isValid() && runs.front().rawFont().fontTable("head").isEmpty() &&
                           runs.front().rawFont().supportsCharacter(QLatin1Char('A'));
        if (!type1) {
          missing << QStringLiteral("Nimbus Sans drawn from its PostScript Type 1 file (Debian package fonts-urw-base35)");
        }
        break;
      }
      case NeededFont::NotoHebrew:
        if (!has("Noto Sans Hebrew")) {
          missing << QStringLiteral("Noto Sans Hebrew, a font that holds Hebrew (Debian package fonts-noto-core)");
        }
        break;
      case NeededFont::NotoSymbols:
        if (!has("Noto Sans Symbols2")) {
          missing << QStringLiteral("Noto Sans Symbols2, a font that holds dingbats (Debian package fonts-noto-core)");
        }
        break;
      case NeededFont::NotoTibetan:
        if (!has("Noto Serif Tibetan")) {
          missing << QStringLiteral("Noto Serif Tibetan, a font that stacks Tibetan letters (Debian package fonts-noto-core)");
        }
        break;
    }
  }
  if (missing.isEmpty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "this test needs fonts that tools/install-deps installs and this machine "
                                        "lacks: "
                                     << missing.join(QStringLiteral("; ")).toStdString();
}

}  // namespace testing_support
