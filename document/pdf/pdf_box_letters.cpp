/*
 * Turns letters that Qt drew as box outlines into invisible text. For each item, Show emits a
 * content-stream snippet of Type 3 text in render mode 3, and gives each distinct letter a code
 * the first time it is met. Afterwards, MakeFonts builds those fonts, up to 255 codes each, with
 * text maps that name the letters. Every Show call must come before MakeFonts, because the letter
 * table they share is filled only by Show.
 */
#include "pdf_box_letters.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QTransform>

#include <qpdf/QPDF.hh>

#include "document/pdf/pdf_text_maps.h"

namespace doc::pdf_mend {

std::string BoxLetters::Show(const ShownText& shown, std::set<std::size_t>& fonts) {
  const QList<uint> letters = shown.text.toUcs4();
  if (letters.isEmpty()) return {};
  // The em is the item's width shared evenly over its letters, or its ascent when no width was
  // recorded: 600 dots over 4 letters give 150.
  const qreal em = shown.width > 0 ? shown.width / static_cast<qreal>(letters.size()) : shown.ascent;
  if (em <= 0) return {};
  const qsizetype n = letters.size();
  // Right-to-left text is written in logical order but placed from the right, so letter k lands in
  // box n-1-k.
  const auto placeOf = [&shown, n](qsizetype k) { return shown.rightToLeft ? n - 1 - k : k; };
  const auto blank = [&](qsizetype place) {
    return QChar::isSpace(static_cast<char32_t>(letters[placeOf(place)]));  // the same both ways
  };
  // Render mode 3 draws nothing, so the glyphs only carry text.
  std::string out = "q BT 3 Tr\n";
  for (qsizetype k = 0; k < n; ++k) {
    const qsizetype place = placeOf(k);
    qreal wide = 1;
    // A letter followed by blanks and then another letter is widened over those blanks, less a
    // quarter em: one letter and two blanks before the next letter give 2.75 ems. Blanks at the
    // end widen nothing.
    if (!blank(place)) {
      qsizetype after = place + 1;
      while (after < n && blank(after)) ++after;
      if (after > place + 1 && after < n) wide = static_cast<qreal>(after - place) - 0.25;
    }
    // The glyphs are half as wide as high (readers take a font of unknown
    // glyphs to be twice as large as its glyphs are wide): so the matrix
    // is twice as wide as high.
    const QTransform m =
        QTransform(2 * em * wide, 0, 0, -em, shown.origin.x() + em * static_cast<qreal>(place), shown.origin.y()) *
        shown.transform;
    // emplace keeps an existing entry, so a letter met again reuses its first index; a new letter
    // gets the map's size before insertion.
    const std::size_t index = letters_.emplace(letters[k], letters_.size()).first->second;
    // The font is index / 255 and the code is index % 255 + 1, as two hex digits: index 300 is
    // code 2e in the second font.
    fonts.insert(index / kPerFont);
    out += FontName(index / kPerFont) + " 1 Tf " + Number(m.m11()) + " " + Number(m.m12()) + " " +
           Number(m.m21()) + " " + Number(m.m22()) + " " + Number(m.dx()) + " " + Number(m.dy()) + " Tm <" +
           QByteArray::number(static_cast<int>(index % kPerFont + 1), 16).rightJustified(2, '0').toStdString() +
           "> Tj\n";
  }
  return out + "ET Q\n";
}

std::vector<QPDFObjectHandle> BoxLetters::MakeFonts(QPDF& pdf) const {
  // One code map per font, rounded up, so 256 letters need two maps.
  std::vector<CodeMap> names((letters_.size() + kPerFont - 1) / kPerFont);
  for (const auto& [letter, index] : letters_) {
    const char32_t c = letter;
    names[index / kPerFont][static_cast<std::uint16_t>(index % kPerFont + 1)] = QString::fromUcs4(&c, 1);
  }
  std::vector<QPDFObjectHandle> fonts;
  // A single glyph procedure that draws nothing serves every code, and its width of 500 matches
  // each Widths entry.
  QPDFObjectHandle glyph = QPDFObjectHandle::newStream(&pdf, "500 0 0 -200 500 800 d1\n");
  for (const CodeMap& map : names) {
    // Indexes are dense from 0, so each map holds codes 1 to its last one with no gaps, and rbegin
    // is never empty.
    const int last = map.rbegin()->first;
    QPDFObjectHandle procs = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle differences = QPDFObjectHandle::newArray();
    QPDFObjectHandle widths = QPDFObjectHandle::newArray();
    differences.appendItem(QPDFObjectHandle::newInteger(1));
    for (int code = 1; code <= last; ++code) {
      const std::string name = "/b" + std::to_string(code);
      procs.replaceKey(name, glyph);
      differences.appendItem(QPDFObjectHandle::newName(name));
      widths.appendItem(QPDFObjectHandle::newInteger(500));
    }
    QPDFObjectHandle encoding = QPDFObjectHandle::newDictionary();
    encoding.replaceKey("/Type", QPDFObjectHandle::newName("/Encoding"));
    encoding.replaceKey("/Differences", differences);
    QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
    font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type3"));
    font.replaceKey("/FontBBox", QPDFObjectHandle::parse("[0 -200 500 800]"));
    // With this matrix a glyph 500 wide is half the text size, as the matrix built in Show
    // expects.
    font.replaceKey("/FontMatrix", QPDFObjectHandle::parse("[0.001 0 0 0.001 0 0]"));
    font.replaceKey("/CharProcs", procs);
    font.replaceKey("/Encoding", encoding);
    font.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(1));
    font.replaceKey("/LastChar", QPDFObjectHandle::newInteger(last));
    font.replaceKey("/Widths", widths);
    font.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    // The text map turns each code back into its letter, which is what copying and searching read.
    font.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&pdf, WriteCMap(map, 1)));
    fonts.push_back(pdf.makeIndirectObject(font));
  }
  return fonts;
}

}  // namespace doc::pdf_mend
