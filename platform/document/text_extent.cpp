#include "text_extent.h"

#include <QFontMetricsF>
#include <QHash>
#include <QFontDatabase>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <set>
#include <tuple>
#include <vector>

#include "platform/document/text_limits.h"

namespace platform::doc {
namespace {

// A character a font lacks is drawn in a font it falls back to; lines that
// hold one are about 1.45 em of the font asked for (the CJK fonts' lines).
constexpr double kFallbackLineEms = 1.5;
// Fallback widths are measured at this size and scaled.
constexpr int kReferencePixels = 200;

// What a character takes on a line, in twips.
struct Glyph {
  double advance = -1;  // -1: not measured yet
  double line = 0;      // the height of a line that holds it
  bool fallback = false;  // drawn by a face the font falls back to
};

// What the fonts of a text have measured so far.
struct FontCounts {
  std::size_t glyphs = 0;
  // Per script that no installed face holds, the fonts that fall back for it.
  std::map<QChar::Script, std::size_t> fallbackFonts;
  std::size_t mostFallbackFonts = 0;
  double tallestLine = 0;  // of any font measured
};

// The writing system the font database lists faces for, of the scripts
// that have one.
std::optional<QFontDatabase::WritingSystem> WritingSystemOf(QChar::Script script) {
  using W = QFontDatabase::WritingSystem;
  static constexpr std::pair<QChar::Script, W> kSystems[] = {
      {QChar::Script_Latin, W::Latin},         {QChar::Script_Greek, W::Greek},
      {QChar::Script_Cyrillic, W::Cyrillic},   {QChar::Script_Armenian, W::Armenian},
      {QChar::Script_Hebrew, W::Hebrew},       {QChar::Script_Arabic, W::Arabic},
      {QChar::Script_Syriac, W::Syriac},       {QChar::Script_Thaana, W::Thaana},
      {QChar::Script_Devanagari, W::Devanagari}, {QChar::Script_Bengali, W::Bengali},
      {QChar::Script_Gurmukhi, W::Gurmukhi},   {QChar::Script_Gujarati, W::Gujarati},
      {QChar::Script_Oriya, W::Oriya},         {QChar::Script_Tamil, W::Tamil},
      {QChar::Script_Telugu, W::Telugu},       {QChar::Script_Kannada, W::Kannada},
      {QChar::Script_Malayalam, W::Malayalam}, {QChar::Script_Sinhala, W::Sinhala},
      {QChar::Script_Thai, W::Thai},           {QChar::Script_Lao, W::Lao},
      {QChar::Script_Tibetan, W::Tibetan},     {QChar::Script_Myanmar, W::Myanmar},
      {QChar::Script_Georgian, W::Georgian},   {QChar::Script_Khmer, W::Khmer},
      {QChar::Script_Han, W::Japanese},        {QChar::Script_Hiragana, W::Japanese},
      {QChar::Script_Katakana, W::Japanese},   {QChar::Script_Hangul, W::Korean},
      {QChar::Script_Ogham, W::Ogham},         {QChar::Script_Runic, W::Runic},
      {QChar::Script_Nko, W::Nko},
  };
  for (const auto& [s, w] : kSystems) {
    if (s == script) return w;
  }
  return std::nullopt;
}

// The widths of the characters a face lacks, as the faces it falls back to
// draw them, and the height of a line that holds one (a fallback face's line
// may be far taller than the face's own: 1.7 em for symbols, 2.8 em for
// Tibetan), in ems, and whether any installed face holds their script;
// measured once per face (a name, bold or not, italic or not), whatever the
// size.
class FallbackWidths {
 public:
  struct Ems {
    double advance = 0;
    double line = 0;
  };

  Ems Measure(const CharFormat& format, char32_t c) {
    Face& f = FaceOf(format);
    auto it = f.ems.find(c);
    if (it == f.ems.end()) {
      QTextLayout layout(QString::fromUcs4(&c, 1), f.font);
      layout.beginLayout();
      const QTextLine line = layout.createLine();
      layout.endLayout();
      it = f.ems.insert(c, Ems{line.naturalTextWidth() / kReferencePixels, line.height() / kReferencePixels});
    }
    return *it;
  }

  // False when no installed face writes the character's script: for each
  // size, every face is then tried again (and shaping a complex script in
  // each costs milliseconds).
  bool Held(char32_t c) {
    const std::optional<QFontDatabase::WritingSystem> system = WritingSystemOf(QChar::script(c));
    if (!system) return true;
    auto it = held_.find(*system);
    if (it == held_.end()) it = held_.emplace(*system, !QFontDatabase::families(*system).isEmpty()).first;
    return it->second;
  }

 private:
  struct Face {
    QFont font;
    QHash<char32_t, Ems> ems;
  };

  Face& FaceOf(const CharFormat& format) {
    const auto key = std::make_tuple(format.fontName, format.bold, format.italic);
    auto face = faces_.find(key);
    if (face == faces_.end()) {
      QFont font = TwipFont(format);
      font.setPixelSize(kReferencePixels);
      face = faces_.try_emplace(key, Face{font, {}}).first;
    }
    return face->second;
  }

  std::map<std::tuple<QString, bool, bool>, Face> faces_;
  std::map<QFontDatabase::WritingSystem, bool> held_;
};

// A font's measures, as the document lays it out and draws it (TwipFont:
// sizes in twips; a large font measured smaller and scaled up, TwipFontScale).
class FontMeasure {
 public:
  FontMeasure(const CharFormat& format, FontCounts& counts, FallbackWidths& fallback)
      : format_(format),
        font_(TwipFont(format, TwipFontScale(format))),
        counts_(counts),
        fallback_(fallback),
        scale_(TwipFontScale(format)) {
    pixels_ = TwipFont(format).pixelSize();
    primary_ = QRawFont::fromFont(font_);
    line_ = QFontMetricsF(font_).lineSpacing() * scale_;
    fallbackLine_ = std::max(line_, kFallbackLineEms * pixels_);
    counts_.tallestLine = std::max(counts_.tallestLine, fallbackLine_);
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
  Glyph Lookup(char32_t c) {
    ++counts_.glyphs;
    if (!primary_.supportsCharacter(static_cast<uint>(c))) {
      const QChar::Script script = QChar::script(c);
      if (!fallback_.Held(c) && fallbackScripts_.insert(script).second) {
        counts_.mostFallbackFonts = std::max(counts_.mostFallbackFonts, ++counts_.fallbackFonts[script]);
      }
      const FallbackWidths::Ems ems = fallback_.Measure(format_, c);
      const double line = std::max(fallbackLine_, ems.line * pixels_);
      counts_.tallestLine = std::max(counts_.tallestLine, line);
      return {ems.advance * pixels_, line, true};
    }
    const QList<quint32> glyphs = primary_.glyphIndexesForString(QString::fromUcs4(&c, 1));
    const QList<QPointF> advances = primary_.advancesForGlyphIndexes(glyphs);
    double advance = 0;
    for (const QPointF& a : advances) advance += a.x();
    return {advance * scale_, line_};
  }

  CharFormat format_;
  QFont font_;
  FontCounts& counts_;
  FallbackWidths& fallback_;
  double scale_ = 1;
  int pixels_ = 0;
  QRawFont primary_;
  double line_ = 0;
  double fallbackLine_ = 0;
  std::array<Glyph, 128> ascii_{};
  QHash<char32_t, Glyph> others_;
  std::set<QChar::Script> fallbackScripts_;
};

bool IsLineEnd(char32_t c) {
  return c == '\n' || c == '\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}
// No line breaks at these spaces, and they are as wide as they are drawn.
bool IsNoBreakSpace(char32_t c) { return c == 0x00A0 || c == 0x2007 || c == 0x202F; }
// Other control characters and white space print as a space, which hangs
// past the line's end.
bool IsSpace(char32_t c) { return !IsNoBreakSpace(c) && (c < 0x20 || QChar::isSpace(c)); }
// Ideographs, kana and hangul: a line may break before and after each.
bool BreaksAround(char32_t c) { return c >= 0x2E80 && !IsNoBreakSpace(c); }

// The lines of one paragraph, filled as the document fills them: a line
// breaks after white space or round an ideograph, white space hangs past the
// line's end, a tab goes to the next stop (and ends the line when the stop
// is past the end), a word that does not fit begins the next line, and a word
// wider than a whole line is broken anywhere.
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
  void Tab(double line) {
    PlaceWord();
    tallest_ = std::max(tallest_, line);
    const double to = (std::floor(x_ / kTabStop) + 1) * kTabStop;
    if (x_ > 0 && to > width_) {
      EndLine();  // the tab hangs past the end of the line it ends
    } else {
      x_ = to;
    }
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
    FontKey key = FontKeyOf(f);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) it = fonts_.try_emplace(std::move(key), f, counts_, fallback_).first;
    return it->second;
  }
  const FontCounts& counts() const { return counts_; }

 private:
  FontCounts counts_;
  FallbackWidths fallback_;
  std::map<FontKey, FontMeasure> fonts_;
};

// The characters of a paragraph's runs, each whole (a surrogate pair as one).
template <typename Each>
void ForEachCharacter(const QString& text, Each each) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    each(c);
  }
}

double ParagraphHeight(const RichParagraph& p, Twips width, FontTable& fonts) {
  const Twips available = std::max<Twips>(width - p.leftIndent - p.rightIndent, kMinTextWidth);
  Lines lines(std::max<Twips>(available - p.firstLineIndent, kMinTextWidth), available);
  lines.SetRunLine(fonts.Of(p.runs.empty() ? CharFormat{} : p.runs.front().format).line());
  for (const TextRun& run : p.runs) {
    FontMeasure& font = fonts.Of(run.format);
    lines.SetRunLine(font.line());
    // A run's characters that its font lacks are laid out together with the
    // faces they fall back to, and each line that holds one is as high as
    // the tallest of those faces.
    double fallbackLine = 0;
    ForEachCharacter(run.text, [&](char32_t c) {
      if (IsLineEnd(c) || c == '\t' || IsSpace(c)) return;
      if (const Glyph g = font.Measure(c); g.fallback) fallbackLine = std::max(fallbackLine, g.line);
    });
    const auto measure = [&font, fallbackLine](char32_t c) {
      Glyph g = font.Measure(c);
      if (g.fallback) g.line = fallbackLine;
      return g;
    };
    ForEachCharacter(run.text, [&](char32_t c) {
      if (IsLineEnd(c)) {
        lines.LineEnd();
      } else if (c == '\t') {
        lines.Tab(font.line());
      } else if (IsSpace(c)) {
        lines.Space(font.Measure(' '));
      } else if (BreaksAround(c)) {
        lines.Ideograph(measure(c));
      } else {
        lines.Letter(measure(c));
      }
    });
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
  if (fallbackFonts() > kMaxFallbackFonts) return LayoutLimit::FallbackFonts;
  return LayoutLimit::None;
}

std::size_t TextHeight::glyphs() const { return fonts_->table.counts().glyphs; }
std::size_t TextHeight::fallbackFonts() const { return fonts_->table.counts().mostFallbackFonts; }
double TextHeight::tallestLine() const { return fonts_->table.counts().tallestLine; }

double EstimateTextHeight(const RichText& text, Twips width) {
  TextHeight height(width);
  for (const RichParagraph& p : text.paragraphs) height.Add(p);
  return height.height();
}

double EstimateLineHeight(const CharFormat& format) {
  FontCounts counts;
  FallbackWidths fallback;
  return FontMeasure(format, counts, fallback).fallbackLine();
}

qsizetype LongestWord(const RichParagraph& paragraph) {
  qsizetype longest = 0;
  qsizetype current = 0;
  for (const TextRun& run : paragraph.runs) {
    ForEachCharacter(run.text, [&](char32_t c) {
      current = IsLineEnd(c) || IsSpace(c) || BreaksAround(c) ? 0 : current + 1;
      longest = std::max(longest, current);
    });
  }
  return longest;
}

LayoutLimit ExceededLayoutLimit(const RichText& text) {
  TextHeight height;
  for (const RichParagraph& p : text.paragraphs) {
    if (const LayoutLimit limit = height.Add(p); limit != LayoutLimit::None) return limit;
  }
  return LayoutLimit::None;
}

}  // namespace platform::doc
