// A script that no installed font holds, whatever fonts the machine has:
// Syriac. Every test and benchmark program runs under test-fonts.conf (set
// by test_fonts.cpp as it starts), which leaves out every font that writes
// Syriac or holds one of kUnheldLetters. So the program finds no face for the
// script (text_extent.h counts the fonts that fall back for it), its letters
// are laid out by the font engines' fallback, and they print as boxes.
// Syriac is shaped with OpenType, as the Indic scripts are: the engines try
// every installed face for it, and draw it with their box font.
//
// Tests assert FamiliesHoldingUnheldScript() is empty before they rely on
// it, so that a configuration that did not take fails with the families
// that hold it, never passes unnoticed.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include <string>

namespace testing_support {

inline constexpr const char* kUnheldScriptName = "Syriac";
inline constexpr QChar::Script kUnheldScript = QChar::Script_Syriac;
inline constexpr QFontDatabase::WritingSystem kUnheldWritingSystem = QFontDatabase::Syriac;
// ܫܠܡܐ, a word of four letters (test-fonts.conf leaves out each one's fonts).
inline constexpr char16_t kUnheldLetters[] = {0x072B, 0x0720, 0x0721, 0x0710};
inline constexpr int kUnheldLetterCount = 4;

// The letters as a word.
inline QString UnheldWord() {
  return QString(reinterpret_cast<const QChar*>(kUnheldLetters), kUnheldLetterCount);
}

// The first `count` letters (at most kUnheldLetterCount), as RTF escapes.
inline std::string UnheldRtf(int count = kUnheldLetterCount) {
  std::string rtf;
  for (int i = 0; i < count && i < kUnheldLetterCount; ++i) rtf += "\\u" + std::to_string(kUnheldLetters[i]) + "?";
  return rtf;
}

// What holds the script after all, as the program and the font engines see
// it: the families the font database lists for its writing system, and, for
// a letter some font still holds, the letter. Empty under test-fonts.conf;
// needs a QGuiApplication.
inline QStringList FamiliesHoldingUnheldScript() {
  QStringList holding = QFontDatabase::families(kUnheldWritingSystem);
  const QFontMetricsF metrics{QFont()};  // falls back through every installed face
  for (char16_t letter : kUnheldLetters) {
    if (metrics.inFont(QChar(letter))) holding << QStringLiteral("a face holding U+%1").arg(letter, 4, 16, QChar('0'));
  }
  if (!holding.isEmpty()) {
    holding.prepend(QStringLiteral("FONTCONFIG_FILE=%1:").arg(qEnvironmentVariable("FONTCONFIG_FILE")));
  }
  return holding;
}

}  // namespace testing_support
