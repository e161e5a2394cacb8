// Fuzzes the RTF reader: any bytes, as RTF or as a plain-text file in either
// code page, must read without a crash, a hang or output out of proportion
// to the input, within the limits of a file's text (neighbours of one format
// merged), with no character a text box would end a paragraph at left in a
// run, each paragraph's tab stops as a paragraph keeps them and its tables
// kept to a table's rules, and what was read must come back unchanged
// through the writer and the reader, each character in the font it was read
// in, each paragraph with its stops and in its table's cell.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "document/rtf.h"

namespace {

using namespace doc;

void Check(bool condition) {
  if (!condition) std::abort();
}

// The text as the writer can express it: line breaks as line separators,
// other control characters dropped.
QString Writable(const QString& text) {
  QString out;
  for (QChar c : text) {
    if (c == QLatin1Char('\n')) {
      out += QChar(QChar::LineSeparator);
    } else if (c.unicode() >= 0x20 || c == QLatin1Char('\t')) {
      out += c;
    }
  }
  return out;
}

// The font of each character the writer can express, in order.
std::vector<QString> FontOfEachCharacter(const RichParagraph& p) {
  std::vector<QString> fonts;
  for (const TextRun& run : p.runs) fonts.insert(fonts.end(), static_cast<std::size_t>(Writable(run.text).size()), run.format.fontName);
  return fonts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (int codePage : {1252, 932}) {
    const std::optional<RichText> read = ReadRichTextFile(bytes, codePage);
    if (!read) continue;  // more paragraphs, runs or characters than a text may have
    const RichText& text = *read;
    Check(ExceededLimit(text) == TextLimit::None);
    Check(TablesWellFormed(text));
    for (const RichParagraph& p : text.paragraphs) {
      Check(KeptTabStops(p.tabStops) == p.tabStops);  // ascending, in range, at most the bound
      for (std::size_t i = 0; i < p.runs.size(); ++i) {
        Check(!p.runs[i].text.isEmpty());
        Check(!HasParagraphEnd(p.runs[i].text));
        Check(i == 0 || !(p.runs[i].format == p.runs[i - 1].format));  // neighbours of one format are one run
      }
    }
    Check(static_cast<std::size_t>(text.PlainText().size()) <= size + 1);
    const RichText back = ReadRtf(WriteRtf(text, codePage));
    Check(back.paragraphs.size() == text.paragraphs.size());
    for (std::size_t i = 0; i < text.paragraphs.size(); ++i) {
      Check(Writable(back.paragraphs[i].PlainText()) == Writable(text.paragraphs[i].PlainText()));
      Check(FontOfEachCharacter(back.paragraphs[i]) == FontOfEachCharacter(text.paragraphs[i]));
      Check(back.paragraphs[i].tabStops == text.paragraphs[i].tabStops);
      Check(back.paragraphs[i].cell == text.paragraphs[i].cell);
    }
  }
  return 0;
}
