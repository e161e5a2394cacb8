// Letters of scripts that no installed font holds, found among this
// machine's fonts when a test runs: which scripts a machine lacks depends on
// the fonts it has, and what a fallback costs needs such a script.
#pragma once

#include <QChar>
#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <QString>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

// A letter of each of many scripts, those few fonts hold first.
inline constexpr char32_t kScriptLetterCandidates[] = {
    0x0710,   // Syriac, which the tests' font configuration leaves out (unheld_script.h)
    0x11EE0,  // Makasar
    0x119A0,  // Nandinagari
    0x10FB0,  // Chorasmian
    0x11900,  // Dives Akuru
    0x18B00,  // Khitan small script
    0x12F90,  // Cypro-Minoan
    0x10F70,  // Old Uyghur
    0x16A70,  // Tangsa
    0x1E290,  // Toto
    0x10570,  // Vithkuqi
    0x11D60,  // Gunjala Gondi
    0x11A00,  // Zanabazar square
    0x16E40,  // Medefaidrin
    0x1E100,  // Nyiakeng Puachue Hmong
    0x1E2C0,  // Wancho
    0x11800,  // Dogra
    0x10E80,  // Yezidi
    0x0915,   // Devanagari
    0x0995,   // Bengali
    0x0B95,   // Tamil
    0x0C15,   // Telugu
    0x1780,   // Khmer
    0x1000,   // Myanmar
    0x0E81,   // Lao
    0x1200,   // Ethiopic
    0x13A0,   // Cherokee
    0xA000,   // Yi
    0x1401,   // Canadian syllabics
};

// Up to `count` letters, each of a script of its own that no face of any
// installed family holds (asked of each face's own character map).
inline std::vector<char32_t> UnheldScriptLetters(std::size_t count) {
  std::vector<QRawFont> faces;
  for (const QString& family : QFontDatabase::families()) {
    for (const bool bold : {false, true}) {
      QFont font(family);
      font.setBold(bold);
      const QRawFont face = QRawFont::fromFont(font);
      if (face.isValid()) faces.push_back(face);
    }
  }
  std::vector<char32_t> letters;
  std::set<QChar::Script> scripts;
  for (const char32_t c : kScriptLetterCandidates) {
    if (letters.size() >= count) break;
    const QChar::Script script = QChar::script(c);
    if (script <= QChar::Script_Common || scripts.contains(script)) continue;
    bool held = false;
    for (const QRawFont& face : faces) held = held || face.supportsCharacter(static_cast<uint>(c));
    if (held) continue;
    scripts.insert(script);
    letters.push_back(c);
  }
  return letters;
}

// Why a test could not run: fewer scripts than it needs lack a font here.
inline std::string TooFewUnheldScripts(std::size_t wanted, std::size_t found) {
  return "a test of scripts that no installed font holds needs " + std::to_string(wanted) + ", and only " +
         std::to_string(found) + " of the candidates in tests/support/unheld_scripts.h lack a font here";
}

}  // namespace testing_support
