#include "text_limits.h"

#include <algorithm>

#include "platform/document/text_extent.h"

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

TextLimit TextTally::PastLayout() {
  switch (ExceededLayoutLimit(length_, glyphs_, fallbackFonts_)) {
    case LayoutLimit::Length: return Past(TextLimit::Length);
    case LayoutLimit::Glyphs: return Past(TextLimit::Glyphs);
    case LayoutLimit::FallbackFonts: return Past(TextLimit::FallbackFonts);
    case LayoutLimit::None: break;
  }
  return exceeded_;
}

TextLimit TextTally::SetLayout(const TextHeight& height) {
  length_ = height.height();
  glyphs_ = height.glyphs();
  fallbackFonts_ = height.fallbackFonts();
  tallestLine_ = height.tallestLine();
  return PastLayout();
}

TextLimit TextTally::AddLines(const CharFormat& format, std::size_t lines, double spacing) {
  tallestLine_ = std::max(tallestLine_, EstimateLineHeight(format));
  length_ += 2 * tallestLine_ * static_cast<double>(lines) + spacing;
  return PastLayout();
}

TextLimit TextTally::AddTyped(QStringView text, const CharFormat& format, bool joinsRun) {
  if (!joinsRun) {
    AddRun(format);
    AddRun(format);  // the other half of the run typed into, whose font is counted
  }
  AddCharacters(text);
  const auto n = static_cast<std::size_t>(text.size());
  glyphs_ += n;
  // ASCII in a font the text uses is a script it draws.
  const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (!joinsRun || !ascii) ++fallbackFonts_;
  return AddLines(format, n, 0);
}

TextLimit TextTally::AddTypedParagraph(const CharFormat& format, const RichParagraph& paragraph) {
  AddParagraph();
  AddRun(format);
  return AddLines(format, 1, static_cast<double>(paragraph.spaceBefore) + static_cast<double>(paragraph.spaceAfter));
}

void TextTally::RemoveCharacter() {
  if (characters_ > 0) --characters_;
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
