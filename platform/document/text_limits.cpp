#include "text_limits.h"

namespace platform::doc {

FontKey FontKeyOf(const CharFormat& format) { return {format.fontName, format.pointSize, format.bold, format.italic}; }

bool IsBidiControl(char16_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

TextLimit TextTally::Past(TextLimit limit) {
  if (exceeded_ == TextLimit::None) exceeded_ = limit;
  return exceeded_;
}

TextLimit TextTally::AddParagraph() {
  if (++paragraphs_ > kMaxFileParagraphs) return Past(TextLimit::Paragraphs);
  return exceeded_;
}

TextLimit TextTally::AddRun(const CharFormat& format) {
  if (++runs_ > kMaxFileRuns) return Past(TextLimit::Runs);
  if (format.fontName.size() > kMaxFontNameLength) return Past(TextLimit::FontName);
  // Past the limit the set stops growing: a text of a million fonts costs no
  // more than one of a few hundred.
  if (fonts_.size() <= kMaxFileFonts) fonts_.insert(FontKeyOf(format));
  if (fonts_.size() > kMaxFileFonts) return Past(TextLimit::Fonts);
  return exceeded_;
}

TextLimit TextTally::AddCharacters(QStringView text) {
  characters_ += static_cast<std::size_t>(text.size());
  for (const QChar c : text) {
    if (IsBidiControl(c.unicode())) ++bidi_;
    // A line break within a paragraph is a paragraph of its own in a
    // plain-text file: counted as one, a text saved either way reads back.
    if (c == QLatin1Char('\n') || c == QChar::LineSeparator) ++paragraphs_;
  }
  if (paragraphs_ > kMaxFileParagraphs) return Past(TextLimit::Paragraphs);
  if (characters_ > kMaxFileCharacters) return Past(TextLimit::Characters);
  if (bidi_ > kMaxBidiControls) return Past(TextLimit::BidiControls);
  return exceeded_;
}

TextLimit TextTally::Add(const RichParagraph& paragraph) {
  for (const TextRun& run : paragraph.runs) {
    AddRun(run.format);
    AddCharacters(run.text);
  }
  return AddParagraph();
}

TextLimit TextTally::Verdict() const {
  if (paragraphs_ > kMaxFileParagraphs) return TextLimit::Paragraphs;
  if (runs_ > kMaxFileRuns) return TextLimit::Runs;
  if (characters_ > kMaxFileCharacters) return TextLimit::Characters;
  return exceeded_;
}

TextLimit ExceededLimit(const RichText& text) {
  // Counted whole, so that the order of the limits does not depend on where
  // in the text each is passed.
  TextTally tally;
  for (const RichParagraph& p : text.paragraphs) tally.Add(p);
  return tally.Verdict();
}

TextLimit ExceededPlainLimit(QStringView text, const CharFormat& format) {
  TextTally tally;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size() && tally.exceeded() == TextLimit::None; ++i) {
    const bool end = i == text.size();
    if (!end && text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r')) continue;
    const QStringView line = text.sliced(start, i - start);
    if (!line.isEmpty()) {
      tally.AddRun(format);
      tally.AddCharacters(line);
    }
    tally.AddParagraph();
    if (!end && text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  return tally.exceeded();
}

}  // namespace platform::doc
