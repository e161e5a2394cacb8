// Letters that no installed font holds, in a PDF that Qt's writer made, as
// the mending of its text (pdf_fonts.h) gives them text of their own:
// invisible glyphs at their boxes, in Type 3 fonts of empty glyphs whose
// text maps name them.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/pdf/pdf_fonts.h"

class QPDF;

namespace doc::pdf_mend {

// Qt's writer draws a letter that no installed font holds (its box font's
// glyph) as an outline, with no text. Each such letter is given a glyph of
// its own in a font of empty glyphs, whose text map names it, shown
// invisibly at the letter's box, in the order written (as the writer shows
// the glyphs of a text that runs right to left): so it copies and searches
// as itself. The box font draws white space among such letters as boxes
// too, a whole em wide; readers take a gap so wide for one between columns
// and read the words apart. So a letter before such white space is shown
// that much wider, less a quarter of an em: as wide a gap as a blank.
class BoxLetters {
 public:
  // The text that shows the item's letters at their boxes, in the page's
  // dots (just after the page's matrix), each box as wide as the item is
  // over its letters; the fonts it uses are added to `fonts`.
  std::string Show(const ShownText& shown, std::set<std::size_t>& fonts);

  static std::string FontName(std::size_t font) { return "/LumivarBoxes" + std::to_string(font + 1); }

  // The fonts, once every letter is shown.
  std::vector<QPDFObjectHandle> MakeFonts(QPDF& pdf) const;

 private:
  static constexpr std::size_t kPerFont = 255;  // codes 1 to 255
  static std::string Number(qreal v) { return QByteArray::number(v, 'f', 4).toStdString(); }

  std::map<uint, std::size_t> letters_;  // each letter's place, in the order first shown
};

}  // namespace doc::pdf_mend
