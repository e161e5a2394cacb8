#include "text_extent.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "document/text_limits.h"

namespace doc {
namespace {

// A character a font lacks is drawn in a font it falls back to; lines that
// hold one are about 1.45 em of the font asked for (the CJK fonts' lines),
// some taller (symbol fonts, 1.7 em), as each is measured.
constexpr double kFallbackLineEms = 1.5;
// Fallback widths are measured at this size and scaled.
constexpr int kReferencePixels = 200;

// What a character takes on a line, in twips.
// A line is as high as the highest ascent on it and the deepest descent
// (with the leading below it) of the fonts that draw its characters.
struct Glyph {
  double advance = -1;  // -1: not measured yet
  double ascent = 0;
  double descent = 0;
  bool fallback = false;  // drawn by a face the font falls back to
};

// What the fonts of a text have measured so far.
struct FontCounts {
  std::size_t glyphs = 0;
  // Fonts that fall back for a script no installed face holds, each counted
  // once for each such script it writes.
  std::size_t fallbackFonts = 0;
  double tallestLine = 0;  // of any font measured
};

struct FcCharSetFree {
  void operator()(FcCharSet* p) const { FcCharSetDestroy(p); }
};
struct FcPatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcObjectSetFree {
  void operator()(FcObjectSet* p) const { FcObjectSetDestroy(p); }
};
struct FcFontSetFree {
  void operator()(FcFontSet* p) const { FcFontSetDestroy(p); }
};

// The family of an installed face that holds the character, from the
// character maps fontconfig keeps of every face (the faces Qt falls back
// to), without opening one; nullopt when none does.
std::optional<QString> FamilyHolding(char32_t c) {
  const std::unique_ptr<FcCharSet, FcCharSetFree> set(FcCharSetCreate());
  const std::unique_ptr<FcPattern, FcPatternFree> pattern(FcPatternCreate());
  const std::unique_ptr<FcObjectSet, FcObjectSetFree> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!set || !pattern || !objects || !FcCharSetAddChar(set.get(), c) ||
      !FcPatternAddCharSet(pattern.get(), FC_CHARSET, set.get())) {
    return QString();  // unknown: taken as held, as the box would find it
  }
  const std::unique_ptr<FcFontSet, FcFontSetFree> found(FcFontList(nullptr, pattern.get(), objects.get()));
  if (!found || found->nfont <= 0) return std::nullopt;
  FcChar8* family = nullptr;
  if (FcPatternGetString(found->fonts[0], FC_FAMILY, 0, &family) != FcResultMatch || !family) return QString();
  return QString::fromUtf8(reinterpret_cast<const char*>(family));
}

}  // namespace

std::size_t InstalledFontFamilies() {
  static const std::size_t families = [] {
    const std::unique_ptr<FcPattern, FcPatternFree> pattern(FcPatternCreate());
    const std::unique_ptr<FcObjectSet, FcObjectSetFree> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    if (!pattern || !objects) return std::size_t{0};
    const std::unique_ptr<FcFontSet, FcFontSetFree> found(FcFontList(nullptr, pattern.get(), objects.get()));
    std::set<std::string> names;
    for (int i = 0; found && i < found->nfont; ++i) {
      FcChar8* family = nullptr;
      if (FcPatternGetString(found->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family) {
        names.insert(reinterpret_cast<const char*>(family));
      }
    }
    return names.size();
  }();
  return families;
}

bool AnyFaceHolds(char32_t c) { return FamilyHolding(c).has_value(); }

namespace {

// The widths of the characters a face lacks, as the faces it falls back to
// draw them, in ems, and whether any installed face holds them; measured
// once per face (a name, bold or not, italic or not), whatever the size.
class FallbackWidths {
 public:
  // A character's advance and the height of a line that holds it, in ems,
  // as the face it falls back to lays it out.
  struct Ems {
    double advance = 0;
    double ascent = 0;
    double descent = 0;  // with the leading
  };

  Ems Measure(const CharFormat& format, char32_t c) {
    Face& f = FaceOf(format);
    auto it = f.ems.find(c);
    if (it == f.ems.end()) {
      QTextLayout layout(QString::fromUcs4(&c, 1), f.font);
      layout.beginLayout();
      const QTextLine line = layout.createLine();
      layout.endLayout();
      const Ems ems = line.isValid() ? Ems{line.naturalTextWidth() / kReferencePixels, line.ascent() / kReferencePixels,
                                           (line.descent() + std::max(0.0, line.leading())) / kReferencePixels}
                                     : Ems{};
      it = f.ems.insert(c, ems);
    }
    return *it;
  }

  // False when no installed face holds the character: for each font and
  // size, every face is then tried again (and shaping a complex script in
  // each costs milliseconds). Faces found holding a character are asked
  // first; a script of which many letters are held by no face is taken as
  // held by none (so a text of many such letters asks a few of them).
  bool Held(char32_t c) {
    const QChar::Script script = QChar::script(c);
    const bool wholeScript = script > QChar::Script_Common;
    if (wholeScript && unheld_[script] >= kUnheldLettersOfAScript) return false;
    if (auto it = held_.find(c); it != held_.end()) return *it;
    for (const QRawFont& face : holders_) {
      if (face.supportsCharacter(static_cast<uint>(c))) return true;
    }
    const std::optional<QString> family = FamilyHolding(c);
    if (!family) {
      if (wholeScript) ++unheld_[script];
      held_.insert(c, false);
      return false;
    }
    if (holders_.size() < kMostHolders && !family->isEmpty()) {
      QRawFont face = QRawFont::fromFont(QFont(*family));
      if (face.isValid() && face.supportsCharacter(static_cast<uint>(c))) holders_.push_back(std::move(face));
    }
    held_.insert(c, true);
    return true;
  }

 private:
  static constexpr std::size_t kMostHolders = 16;
  static constexpr std::size_t kUnheldLettersOfAScript = 64;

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
  std::vector<QRawFont> holders_;
  QHash<char32_t, bool> held_;
  std::map<QChar::Script, std::size_t> unheld_;
};

bool IsSpace(char32_t c);

// What a character that no installed face holds takes: the box the font
// engines draw it as, as wide as an em and as high, on the baseline.
constexpr FallbackWidths::Ems kUnheldBox{1, 1, 0};

// The characters of a paragraph's runs, each whole (a surrogate pair as one).
template <typename Each>
void ForEachCharacter(const QString& text, Each each) {
  for (qsizetype i = 0, n = 0; i < text.size(); i += n) each(CodePointAt(text, i, n));
}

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
    const QFontMetricsF metrics(font_);
    line_ = metrics.lineSpacing() * scale_;
    ascent_ = metrics.ascent() * scale_;
    fallbackLine_ = std::max(line_, kFallbackLineEms * pixels_);
    counts_.tallestLine = std::max(counts_.tallestLine, fallbackLine_);
  }

  double line() const { return line_; }
  double fallbackLine() const { return fallbackLine_; }
  // What the font itself takes of a line.
  Glyph Shape() const { return {0, ascent_, line_ - ascent_}; }

  // Counts the scripts that no installed face holds which the text writes
  // in the font: before any character is measured, so that a text past the
  // bound is refused with no face searched for them.
  // The letters the font lacks: those another face holds (drawn in it) and
  // those no installed face holds, once counted (white space and the ends
  // of lines are not drawn: no letters).
  struct Lacked {
    std::size_t held = 0;
    std::size_t unheld = 0;
  };
  Lacked CountFallbacks(const QString& text) {
    Lacked lacked;
    ForEachCharacter(text, [this, &lacked](char32_t c) {
      if (c < 0x80 || primary_.supportsCharacter(static_cast<uint>(c))) return;
      const bool held = CountFallback(c);
      if (!IsLineEnd(c) && !IsSpace(c)) ++(held ? lacked.held : lacked.unheld);
    });
    return lacked;
  }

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
      // A character no installed face holds is drawn by the font engines'
      // last resort, a box 1 em wide standing 1 em above the baseline: known
      // without laying it out, which searches every installed face for it
      // (half a second and more for each font, on a machine of 437 fonts).
      const FallbackWidths::Ems ems = CountFallback(c) ? fallback_.Measure(format_, c) : kUnheldBox;
      Glyph g{ems.advance * pixels_, std::max(ascent_, ems.ascent * pixels_), std::max(line_ - ascent_, ems.descent * pixels_),
              true};
      g.descent += std::max(0.0, fallbackLine_ - g.ascent - g.descent);
      counts_.tallestLine = std::max(counts_.tallestLine, g.ascent + g.descent);
      return g;
    }
    const QList<quint32> glyphs = primary_.glyphIndexesForString(QString::fromUcs4(&c, 1));
    const QList<QPointF> advances = primary_.advancesForGlyphIndexes(glyphs);
    double advance = 0;
    for (const QPointF& a : advances) advance += a.x();
    return {advance * scale_, ascent_, line_ - ascent_};
  }

  // False, once counted, when no installed face holds the character.
  bool CountFallback(char32_t c) {
    if (fallback_.Held(c)) return true;
    if (fallbackScripts_.insert(QChar::script(c)).second) ++counts_.fallbackFonts;
    return false;
  }

  CharFormat format_;
  QFont font_;
  FontCounts& counts_;
  FallbackWidths& fallback_;
  double scale_ = 1;
  int pixels_ = 0;
  QRawFont primary_;
  double line_ = 0;
  double ascent_ = 0;
  double fallbackLine_ = 0;
  std::array<Glyph, 128> ascii_{};
  QHash<char32_t, Glyph> others_;
  std::set<QChar::Script> fallbackScripts_;
};

// No line breaks at these spaces, and they are as wide as they are drawn.
bool IsNoBreakSpace(char32_t c) { return c == 0x00A0 || c == 0x2007 || c == 0x202F; }
// Other control characters and white space print as a space, which hangs
// past the line's end.
bool IsSpace(char32_t c) { return !IsNoBreakSpace(c) && (c < 0x20 || QChar::isSpace(c)); }
// Ideographs, kana and hangul: a line may break before and after each.
bool BreaksAround(char32_t c) { return c >= 0x2E80 && !IsNoBreakSpace(c); }

// The lines of one paragraph, filled as the document fills them: a line
// breaks after white space or round an ideograph, white space hangs past the
// line's end, a tab goes to the next of the paragraph's stops (`tabStops`,
// as LineTabStops gives them, then the default ones) from the line's beginning (and ends the line when
// the stop is past the end), a word that does not fit begins the next line,
// and a word wider than a whole line is broken anywhere.
class Lines {
 public:
  Lines(double firstWidth, double width, const std::vector<Twips>& tabStops)
      : width_(firstWidth), nextWidth_(width), tabStops_(tabStops) {}

  // The line height of the run the next characters belong to: an empty line's.
  void SetRunLine(double line) { runLine_ = line; }
  void Space(Glyph g) {
    PlaceWord();
    x_ += g.advance;
    Hold(g);
  }
  // `font`: the shape of the tab's font.
  void Tab(Glyph font) {
    PlaceWord();
    Hold(font);
    const double to = NextTabStop(tabStops_, x_);
    if (x_ > 0 && to > width_) {
      EndLine();  // the tab hangs past the end of the line it ends
    } else {
      x_ = to;
    }
  }
  void Letter(Glyph g) {
    wordWidth_ += g.advance;
    if (broken_) {
      PlaceBroken(g);
      return;
    }
    word_.push_back(g);
    // A word wider than every line is broken anywhere: placed as it comes,
    // the rest of it never held (a word of 300 000 letters, held whole,
    // took a count of the text most of its time).
    if (wordWidth_ > std::max(width_, nextWidth_)) {
      if (x_ > 0) EndLine();
      for (const Glyph& held : word_) PlaceBroken(held);
      word_.clear();
      broken_ = true;
    }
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
    if (x_ > 0 || ascent_ + descent_ > 0 || height_ == 0) EndLine();
    return height_;
  }

 private:
  void PlaceWord() {
    if (broken_) {
      broken_ = false;
      wordWidth_ = 0;
      return;
    }
    if (word_.empty()) return;
    if (x_ > 0 && x_ + wordWidth_ > width_) EndLine();
    for (const Glyph& g : word_) {
      if (x_ > 0 && x_ + g.advance > width_ && wordWidth_ > width_) EndLine();
      x_ += g.advance;
      Hold(g);
    }
    word_.clear();
    wordWidth_ = 0;
  }
  // A letter of a word broken anywhere.
  void PlaceBroken(Glyph g) {
    if (x_ > 0 && x_ + g.advance > width_) EndLine();
    x_ += g.advance;
    Hold(g);
  }
  void Hold(Glyph g) {
    ascent_ = std::max(ascent_, g.ascent);
    descent_ = std::max(descent_, g.descent);
  }
  void EndLine() {
    height_ += ascent_ + descent_ > 0 ? ascent_ + descent_ : runLine_;
    x_ = 0;
    ascent_ = descent_ = 0;
    width_ = nextWidth_;
  }

  double width_;
  double nextWidth_;
  const std::vector<Twips>& tabStops_;
  double x_ = 0;
  double ascent_ = 0;
  double descent_ = 0;
  double runLine_ = 0;
  double height_ = 0;
  std::vector<Glyph> word_;
  double wordWidth_ = 0;
  bool broken_ = false;  // the word being placed is wider than every line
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

// The widest letter of the paragraph in its fonts (a mark takes no room of its own).
double WidestLetter(const RichParagraph& p, FontTable& fonts) {
  double widest = 0;
  for (const TextRun& run : p.runs) {
    FontMeasure& font = fonts.Of(run.format);
    ForEachCharacter(run.text, [&](char32_t c) {
      if (!IsLineEnd(c) && c != '\t' && !IsSpace(c)) widest = std::max(widest, font.Measure(c).advance);
    });
  }
  return widest;
}

// Counts the fallback fonts the paragraph's runs take; false once the text
// has passed their bound: it is refused, and nothing more is measured.
bool FallbacksCounted(const RichParagraph& p, FontTable& fonts) {
  const std::size_t most = MostFallbackFonts();
  for (const TextRun& run : p.runs) {
    if (fonts.counts().fallbackFonts > most) return false;
    fonts.Of(run.format).CountFallbacks(run.text);
  }
  return fonts.counts().fallbackFonts <= most;
}

// What the paragraph holds that a key in it costs by; its letters no face
// holds counted with the fonts that fall back for them, none once those are
// past their bound (the text is refused, and no face is searched again).
ParagraphCost CostOf(const RichParagraph& p, FontTable& fonts) {
  ParagraphCost cost;
  cost.runs = p.runs.size();
  std::size_t cluster = 0;
  std::size_t word = 0;
  std::size_t longest = 0;
  for (const TextRun& run : p.runs) {
    cost.characters += static_cast<std::size_t>(run.text.size());
    ForEachCharacter(run.text, [&](char32_t c) {
      if (IsTab(c)) ++cost.tabs;
      if (IsShaped(c)) ++cost.shaped;
      cluster = IsMark(c) ? cluster + 1 : 1;
      cost.cluster = std::max(cost.cluster, cluster);
      word = BreaksWords(c) ? 0 : word + 1;
      longest = std::max(longest, word);
    });
    if (fonts.counts().fallbackFonts <= MostFallbackFonts()) {
      const FontMeasure::Lacked lacked = fonts.Of(run.format).CountFallbacks(run.text);
      cost.fallback += lacked.held;
      cost.unheld += lacked.unheld;
    }
  }
  const auto brokenAnywhere = static_cast<std::size_t>(kLongestBrokenWord);
  cost.unbroken = longest > brokenAnywhere ? longest - brokenAnywhere : 0;
  return cost;
}

// The paragraph's height in lines `available` wide (its indents taken).
// `fitLetters`: a paragraph of a narrowed table's cell, drawn smaller where
// its widest letter does not fit (FitLetters). `empty`: the format an empty
// paragraph's line takes (a text box gives a new paragraph the format of
// the text before it).
double ParagraphHeight(const RichParagraph& p, Twips available, bool fitLetters, FontTable& fonts,
                       const CharFormat& empty) {
  if (!FallbacksCounted(p, fonts)) return 0;
  const LetterFit letters = fitLetters ? FitLetters(available, WidestLetter(p, fonts)) : LetterFit{1, available};
  const std::vector<Twips> tabStops = LineTabStops(p);
  Lines lines(std::max<Twips>(letters.width - p.firstLineIndent, kMinTextWidth), letters.width, tabStops);
  lines.SetRunLine(fonts.Of(p.runs.empty() ? empty : p.runs.front().format).line());
  for (const TextRun& run : p.runs) {
    FontMeasure& font = fonts.Of(run.format);
    lines.SetRunLine(font.line());
    // A run's characters that its font lacks are laid out together with the
    // faces they fall back to, and each line that holds one is as high as
    // the tallest of those faces.
    Glyph tallest;
    ForEachCharacter(run.text, [&](char32_t c) {
      if (IsLineEnd(c) || c == '\t' || IsSpace(c)) return;
      if (const Glyph g = font.Measure(c); g.fallback) {
        tallest.ascent = std::max(tallest.ascent, g.ascent);
        tallest.descent = std::max(tallest.descent, g.descent);
      }
    });
    const auto measure = [&font, &tallest](char32_t c) {
      Glyph g = font.Measure(c);
      if (g.fallback) {
        g.ascent = tallest.ascent;
        g.descent = tallest.descent;
      }
      return g;
    };
    ForEachCharacter(run.text, [&](char32_t c) {
      if (IsLineEnd(c)) {
        lines.LineEnd();
      } else if (c == '\t') {
        lines.Tab(font.Shape());
      } else if (IsSpace(c)) {
        lines.Space(font.Measure(' '));
      } else if (BreaksAround(c)) {
        lines.Ideograph(measure(c));
      } else {
        lines.Letter(measure(c));
      }
    });
  }
  return p.spaceBefore + lines.Finish() * letters.scale + p.spaceAfter;
}

// What a table's cell asks for across, as the estimate measures its
// characters (CellText): nothing once the text has passed the bound of
// fallback fonts (it is refused, and nothing more is measured).
CellText EstimateCellText(std::span<const RichParagraph> cell, FontTable& fonts) {
  CellText text;
  for (const RichParagraph& p : cell) {
    if (!FallbacksCounted(p, fonts)) return {};
    const std::vector<Twips> stops = LineTabStops(p);
    double word = 0;
    double longest = 0;
    double x = 0;
    double widest = 0;
    const auto endWord = [&] {
      longest = std::max(longest, word);
      word = 0;
    };
    for (const TextRun& run : p.runs) {
      FontMeasure& font = fonts.Of(run.format);
      ForEachCharacter(run.text, [&](char32_t c) {
        if (IsLineEnd(c)) {
          endWord();
          widest = std::max(widest, x);
          x = 0;
        } else if (c == '\t') {
          endWord();
          x = NextTabStop(stops, x);
        } else if (IsSpace(c)) {
          endWord();
          x += font.Measure(' ').advance;
        } else {
          const double advance = font.Measure(c).advance;
          if (BreaksAround(c)) endWord();
          word += advance;
          x += advance;
          if (BreaksAround(c)) endWord();
        }
      });
    }
    endWord();
    widest = std::max(widest, x);
    const double indents = std::max(p.leftIndent, 0) + std::max(p.rightIndent, 0);
    text.word = std::max(text.word, longest + indents);
    text.line = std::max(text.line, widest + indents + std::max(p.firstLineIndent, 0));
  }
  return text;
}

// A paragraph that stands in a table's row, as the estimate measures it.
bool InTable(const RichParagraph& p) {
  return p.cell && p.cell->column >= 0 && static_cast<std::size_t>(p.cell->column) < kMaxTableColumns;
}

}  // namespace

struct TextHeight::Fonts {
  FontTable table;
  CharFormat last;  // of the last run so far
};

struct ParagraphCostCounter::Fonts {
  FontTable table;
};

ParagraphCostCounter::ParagraphCostCounter() : fonts_(std::make_unique<Fonts>()) {}
ParagraphCostCounter::~ParagraphCostCounter() = default;

ParagraphCost ParagraphCostCounter::Of(const RichParagraph& paragraph) { return CostOf(paragraph, fonts_->table); }

TextHeight::TextHeight(Twips width) : fonts_(std::make_unique<Fonts>()), width_(width) {}
TextHeight::~TextHeight() = default;

LayoutLimit TextHeight::Add(const RichParagraph& paragraph) {
  const auto add = [this](const RichParagraph& p) {
    const ParagraphCost cost = CostOf(p, fonts_->table);
    weights_.AddLetters(cost, p.cell.has_value());
    weights_.costliestKey = std::max(weights_.costliestKey, cost.KeySeconds());
    weights_.tabStops += p.tabStops.size();
    if (InTable(p)) {
      // A table is measured once its rows are all in: its columns follow them all.
      if (table_.size() > rowStart_ && table_.back().cell->row != p.cell->row) EndRow();
      table_.push_back(p);
      return;
    }
    MeasureTable();
    // Between the text's edges, as the page and the box lay it out.
    const ParagraphRoom room = IndentedRoom(p, width_, 0);
    height_ += WithIndentsOf(room, width_, p, [&](const RichParagraph& laid) {
      return ParagraphHeight(laid, room.width, false, fonts_->table, fonts_->last);
    });
    if (!p.runs.empty()) fonts_->last = p.runs.back().format;
  };
  for (const TextRun& run : paragraph.runs) {
    ForEachCharacter(run.text, [this](char32_t c) { if (IsShaped(c)) ++shaped_; });
  }
  // Measured as a text box holds it (HoldText), paragraphs ended where it ends them.
  if (std::any_of(paragraph.runs.begin(), paragraph.runs.end(),
                  [](const TextRun& run) { return !IsHeldText(run.text) || HasParagraphEnd(run.text); })) {
    RichText held{{paragraph}};
    HoldText(held);
    for (const RichParagraph& p : held.paragraphs) add(p);
  } else {
    add(paragraph);
  }
  const FontCounts& counts = fonts_->table.counts();
  return ExceededLayoutLimit(height_, counts.glyphs, counts.fallbackFonts, shaped_);
}

void TextHeight::EndRow() const {
  if (table_.size() == rowStart_) return;
  const std::span<const RichParagraph> row = std::span(table_).subspan(rowStart_);
  if (!grid_.Join(RowCells(row))) {
    // The row begins a table of its own: the one before it is whole.
    std::vector<RichParagraph> next(table_.begin() + static_cast<std::ptrdiff_t>(rowStart_), table_.end());
    table_.resize(rowStart_);
    MeasureTable();
    table_ = std::move(next);
    grid_.Join(RowCells(table_));
  }
  rowStart_ = table_.size();
}

std::vector<double> TextHeight::RowHeights(const std::vector<std::vector<TableCell>>& rows, bool narrowed,
                                           double scale) const {
  // A table's row is as tall as its tallest cell, each cell's text wrapped
  // between its gaps (at its own size, in the cell as wide at it, where the
  // table is drawn smaller).
  const double zoom = std::min(scale, 1.0);
  std::vector<double> heights;
  std::size_t first = 0;
  for (const std::vector<TableCell>& cells : rows) {
    const std::size_t end = RowEnd(table_, first);
    std::vector<double> tall(cells.size(), 0);
    std::size_t cell = 0;
    for (std::size_t k = first; k < end; ++k) {
      const RichParagraph& p = table_[k];
      if (k > first && p.cell->column != table_[k - 1].cell->column) ++cell;
      const TableCell zoomed = ZoomedCell(cells[cell], zoom);
      const ParagraphRoom room = CellParagraphRoom(zoomed, p);
      tall[cell] += zoom * WithIndentsOf(room, std::max(zoomed.TextWidth(), 1), p, [&](const RichParagraph& laid) {
        return ParagraphHeight(laid, room.width, narrowed, fonts_->table, fonts_->last);
      });
      if (!p.runs.empty()) fonts_->last = p.runs.back().format;
    }
    double tallest = 0;
    for (const double h : tall) tallest = std::max(tallest, h);
    heights.push_back(2 * kCellTextPadding + tallest);
    first = end;
  }
  return heights;
}

void TextHeight::MeasureTable() const {
  EndRow();
  if (table_.empty()) return;
  // Laid out as the page lays it out; also as the box shows it, where the
  // page lays it out otherwise (a table whose edges give its widths, as
  // they give it, where the page narrows it; one whose words the page fits
  // to it past its gaps, as wide as its words): each row the taller of the
  // two.
  const CellMeasure measure = [this](std::span<const RichParagraph> cell) {
    return EstimateCellText(cell, fonts_->table);
  };
  const PlacedTable page = PlaceTable(table_, width_, TableRoom::Page, measure);
  const bool automatic =
      std::any_of(table_.begin(), table_.end(), [](const RichParagraph& p) { return p.cell->autoWidth; });
  const PlacedTable box = automatic && !page.fitted ? page : PlaceTable(table_, width_, TableRoom::Box, measure);
  const CharFormat before = fonts_->last;
  std::vector<double> heights = RowHeights(page.rows, page.narrowed, page.scale);
  if (box.rows != page.rows || box.scale != page.scale) {
    fonts_->last = before;
    const std::vector<double> shown = RowHeights(box.rows, false, 1);
    for (std::size_t r = 0; r < heights.size(); ++r) heights[r] = std::max(heights[r], shown[r]);
  }
  for (const double h : heights) height_ += h;
  table_.clear();
  rowStart_ = 0;
  grid_ = TableGrid();
}

double TextHeight::height() const {
  MeasureTable();
  return height_;
}
std::size_t TextHeight::glyphs() const {
  MeasureTable();
  return fonts_->table.counts().glyphs;
}
std::size_t TextHeight::fallbackFonts() const {
  MeasureTable();
  return fonts_->table.counts().fallbackFonts;
}
double TextHeight::tallestLine() const {
  MeasureTable();
  return fonts_->table.counts().tallestLine;
}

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

bool BreaksWords(char32_t c) { return IsLineEnd(c) || IsSpace(c) || BreaksAround(c); }

qsizetype LongestWord(const RichParagraph& paragraph) {
  qsizetype longest = 0;
  qsizetype current = 0;
  for (const TextRun& run : paragraph.runs) {
    ForEachCharacter(run.text, [&](char32_t c) {
      current = BreaksWords(c) ? 0 : current + 1;
      longest = std::max(longest, current);
    });
  }
  return longest;
}

LayoutLimit ExceededLayoutLimit(double length, std::size_t glyphs, std::size_t fallbackFonts,
                                std::size_t shapedCharacters) {
  if (length > kMaxTextLength) return LayoutLimit::Length;
  if (glyphs > kMaxTextGlyphs) return LayoutLimit::Glyphs;
  if (fallbackFonts > MostFallbackFonts()) return LayoutLimit::FallbackFonts;
  if (shapedCharacters > kMaxShapedCharacters) return LayoutLimit::ShapedCharacters;
  return LayoutLimit::None;
}

bool IsShaped(char32_t c) {
  switch (QChar::script(c)) {
    case QChar::Script_Unknown:
    case QChar::Script_Inherited:
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Armenian:
    case QChar::Script_Georgian:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
      return false;
    default:
      return true;
  }
}

bool IsMark(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_NotAssigned:
      return true;
    default:
      return false;
  }
}

LayoutLimit ExceededLayoutLimit(const RichText& text) {
  TextHeight height;
  for (const RichParagraph& p : text.paragraphs) {
    if (const LayoutLimit limit = height.Add(p); limit != LayoutLimit::None) return limit;
  }
  // With the last row measured.
  return ExceededLayoutLimit(height.height(), height.glyphs(), height.fallbackFonts(), height.shapedCharacters());
}

}  // namespace doc
