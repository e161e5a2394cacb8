// The text maps (ToUnicode CMaps) of a PDF's fonts, as the mending of its
// text (pdf_fonts.h) reads and writes them: Qt's map of each font read into
// codes and the text each names, a map written from such codes, and the
// radicals of Qt's maps turned into the ideographs they share a glyph with.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <string>

namespace doc {

// CJK fonts share one glyph between a radical (Kangxi radicals
// U+2F00-U+2FD5, CJK radicals supplement U+2E80-U+2EF3) and the ideograph it
// stands for; Qt's writer names such a glyph by the radical in the font's
// text map, so the PDF's text would copy and search as radicals.
// Radical -> ideograph.
using RadicalMap = std::map<char16_t, char16_t>;

// A ToUnicode CMap with every radical of the map replaced by its ideograph.
QByteArray MendToUnicodeMap(const QByteArray& cmap, const RadicalMap& radicals);

namespace pdf_mend {

// A font's codes and the text each names.
using CodeMap = std::map<std::uint16_t, QString>;

// The entries of a ToUnicode CMap (bfchar and bfrange sections).
CodeMap ReadCMap(const QByteArray& cmap);

// A ToUnicode CMap of codes of two bytes (or of one); codes of no text are
// left out.
std::string WriteCMap(const CodeMap& map, int codeBytes = 2);

// The text's UTF-16 units in hex, four upper-case digits each.
std::string ToHex(const QString& text);

}  // namespace pdf_mend
}  // namespace doc
