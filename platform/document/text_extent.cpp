#include "text_extent.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <vector>

namespace platform::doc {
namespace {

// A character a font lacks is drawn in a font it falls back to: ideographs,
// kana and hangul in the CJK fonts, 1 em wide and on lines of about 1.45 em;
// the glyphs of other scripts are narrower.
constexpr double kFallbackAdvanceEms = 1;
constexpr double kFallbackLineEms = 1.5;

// What a character takes on a line, in twips.
struct Glyph {
  double advance = -1;  // -1: not measured yet
  double line = 0;      // the height of a line that holds it
};

// A font's measures, as the document lays it out and draws it (TwipFont:
// sizes in twips; a large font measured smaller and scaled up, TwipFontScale).
class FontMeasure {
 public:
  // `glyphs` counts the characters measured.
  FontMeasure(const CharFormat& format, std::size_t& glyphs)
      : font_(TwipFont(format, TwipFontScale(format))), glyphs_(glyphs), scale_(TwipFontScale(format)) {
    const int pixels = TwipFont(format).pixelSize();
    primary_ = QRawFont::fromFont(font_);
    line_ = QFontMetricsF(font_).lineSpacing() * scale_;
    fallbackAdvance_ = kFallbackAdvanceEms * pixels;
    fallbackLine_ = std::max(line_, kFallbackLineEms * pixels);
  }

  double line() const { return line_; }
  double fallbackLine() const { return fallbackLine_; }

  Glyph Measure(char32_t c) {
    if (c < ascii_.size()) {
      Glyph& g = ascii_[c];
      if (g.advance < 0) g = Lookup(c);
      return g;
    }
    auto it = others_.find(c);
    if (it == others_.end()) it = others_.insert(c, Lookup(c));
    return *it;
  }

 private:
  // From the font's own tables (a look-up, where shaping the character
  // would cost microseconds, seconds for a text of many fonts and
  // characters).
  Glyph Lookup(char32_t c) const {
    ++glyphs_;
    if (!primary_.supportsCharacter(static_cast<uint>(c))) return {fallbackAdvance_, fallbackLine_};
    const QList<quint32> glyphs = primary_.glyphIndexesForString(QString::fromUcs4(&c, 1));
    const QList<QPointF> advances = primary_.advancesForGlyphIndexes(glyphs);
    double advance = 0;
    for (const QPointF& a : advances) advance += a.x();
    return {advance * scale_, line_};
  }

  QFont font_;
  std::size_t& glyphs_;
  double scale_ = 1;
  QRawFont primary_;
  double line_ = 0;
  double fallbackAdvance_ = 0;
  double fallbackLine_ = 0;
  std::array<Glyph, 128> ascii_{};
  QHash<char32_t, Glyph> others_;
};

bool IsLineEnd(char32_t c) {
  return c == '\n' || c == '\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}
// Tabs and other control characters print as a space.
bool IsSpace(char32_t c) { return c < 0x20 || QChar::isSpace(c); }
// Ideographs, kana and hangul: a line may break before and after each.
bool BreaksAround(char32_t c) { return c >= 0x2E80; }

// The lines of one paragraph, filled as the document fills them: a line
// breaks after white space or round an ideograph, white space hangs past the
// line's end, a word that does not fit begins the next line, and a word wider
// than a whole line is broken anywhere.
class Lines {
 public:
  Lines(double firstWidth, double width) : width_(firstWidth), nextWidth_(width) {}

  // The line height of the run the next characters belong to: an empty line's.
  void SetRunLine(double line) { runLine_ = line; }
  void Space(Glyph g) {
    PlaceWord();
    x_ += g.advance;
    tallest_ = std::max(tallest_, g.line);
  }
  void Letter(Glyph g) {
    word_.push_back(g);
    wordWidth_ += g.advance;
  }
  void Ideograph(Glyph g) {
    PlaceWord();
    Letter(g);
    PlaceWord();
  }
  void LineEnd() {
    PlaceWord();
    EndLine();
  }
  // The height of every line, the last one ended.
  double Finish() {
    PlaceWord();
    if (x_ > 0 || tallest_ > 0 || height_ == 0) EndLine();
    return height_;
  }

 private:
  void PlaceWord() {
    if (word_.empty()) return;
    if (x_ > 0 && x_ + wordWidth_ > width_) EndLine();
    for (const Glyph& g : word_) {
      if (x_ > 0 && x_ + g.advance > width_ && wordWidth_ > width_) EndLine();
      x_ += g.advance;
      tallest_ = std::max(tallest_, g.line);
    }
    word_.clear();
    wordWidth_ = 0;
  }
  void EndLine() {
    height_ += tallest_ > 0 ? tallest_ : runLine_;
    x_ = 0;
    tallest_ = 0;
    width_ = nextWidth_;
  }

  double width_;
  double nextWidth_;
  double x_ = 0;
  double tallest_ = 0;
  double runLine_ = 0;
  double height_ = 0;
  std::vector<Glyph> word_;
  double wordWidth_ = 0;
};

// The fonts of a text, each measured once.
class FontTable {
 public:
  FontMeasure& Of(const CharFormat& f) {
    const auto key = std::make_tuple(f.fontName, f.pointSize, f.bold, f.italic);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) it = fonts_.try_emplace(key, f, glyphs_).first;
    return it->second;
  }
  std::size_t glyphs() const { return glyphs_; }

 private:
  std::size_t glyphs_ = 0;
  std::map<std::tuple<QString, double, bool, bool>, FontMeasure> fonts_;
};

double ParagraphHeight(const RichParagraph& p, Twips width, FontTable& fonts) {
  const Twips available = std::max<Twips>(width - p.leftIndent - p.rightIndent, kMinTextWidth);
  Lines lines(std::max<Twips>(available - p.firstLineIndent, kMinTextWidth), available);
  lines.SetRunLine(fonts.Of(p.runs.empty() ? CharFormat{} : p.runs.front().format).line());
  for (const TextRun& run : p.runs) {
    FontMeasure& font = fonts.Of(run.format);
    lines.SetRunLine(font.line());
    const QString& text = run.text;
    for (qsizetype i = 0; i < text.size(); ++i) {
      char32_t c = text[i].unicode();
      if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        ++i;
      }
      if (IsLineEnd(c)) {
        lines.LineEnd();
      } else if (IsSpace(c)) {
        lines.Space(font.Measure(' '));
      } else if (BreaksAround(c)) {
        lines.Ideograph(font.Measure(c));
      } else {
        lines.Letter(font.Measure(c));
      }
    }
  }
  return p.spaceBefore + lines.Finish() + p.spaceAfter;
}

}  // namespace

struct TextHeight::Fonts {
  FontTable table;
};

TextHeight::TextHeight(Twips width) : fonts_(std::make_unique<Fonts>()), width_(width) {}
TextHeight::~TextHeight() = default;

LayoutLimit TextHeight::Add(const RichParagraph& paragraph) {
  height_ += ParagraphHeight(paragraph, width_, fonts_->table);
  if (height_ > kMaxTextLength) return LayoutLimit::Length;
  if (glyphs() > kMaxTextGlyphs) return LayoutLimit::Glyphs;
  return LayoutLimit::None;
}

std::size_t TextHeight::glyphs() const { return fonts_->table.glyphs(); }

double EstimateTextHeight(const RichText& text, Twips width) {
  TextHeight height(width);
  for (const RichParagraph& p : text.paragraphs) height.Add(p);
  return height.height();
}

double EstimateLineHeight(const CharFormat& format) {
  std::size_t glyphs = 0;
  return FontMeasure(format, glyphs).fallbackLine();
}

LayoutLimit ExceededLayoutLimit(const RichText& text) {
  TextHeight height;
  for (const RichParagraph& p : text.paragraphs) {
    if (const LayoutLimit limit = height.Add(p); limit != LayoutLimit::None) return limit;
  }
  return LayoutLimit::None;
}

}  // namespace platform::doc
