#include "text_limits.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/html_tag.h"
#include "document/text_extent.h"

namespace doc {

std::string CountText(std::size_t count) {
  return QLocale(QLocale::English).toString(static_cast<qulonglong>(count)).toStdString();
}

namespace {

// What to do with a text past a limit of its size.
constexpr const char* kSplitIt = ": shorten it, or split it between the preface and the summary";

class ErrorCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "rich text"; }
  std::string message(int value) const override {
    switch (static_cast<RichTextError>(value)) {
      case RichTextError::TooLarge:
        return "it is larger than " + std::to_string(kMaxTextFileBytes >> 20) + " MB";
      case RichTextError::TooManyParagraphs:
        return "it has more than " + CountText(kMaxFileParagraphs) + " paragraphs" + kSplitIt;
      case RichTextError::TooManyLines:
        return "it has more than " + CountText(kMaxFileParagraphs) + " lines" + kSplitIt;
      case RichTextError::TooManyRuns:
        return "it changes format more than " + CountText(kMaxFileRuns) + " times" + kSplitIt;
      case RichTextError::TooManyParagraphRuns:
        return "a paragraph of it changes format more than " + CountText(kMaxParagraphRuns) +
               " times: split it into paragraphs";
      case RichTextError::TooManyCharacters:
        return "it has more than " + CountText(kMaxFileCharacters) + " characters" + kSplitIt;
      case RichTextError::TooManyFonts:
        return "it uses more than " + CountText(kMaxFileFonts) + " fonts and sizes";
      case RichTextError::TooLong:
        return "it would be more than " + CountText(kMaxTextPages) + " pages long";
      case RichTextError::TooManyGlyphs:
        return "it has more than " + CountText(kMaxTextGlyphs) + " different characters in its fonts and sizes";
      case RichTextError::FontNameTooLong:
        return "it names a font longer than " + CountText(kMaxFontNameLength) + " characters";
      case RichTextError::TooManyBidiControls:
        return "it has more than " + CountText(kMaxBidiControls) + " marks of writing direction";
      case RichTextError::TooManyFallbackFonts: {
        // What each such font costs follows from the font families installed.
        const std::size_t most = MostFallbackFonts();
        const std::string searched =
            "all " + CountText(InstalledFontFamilies()) + " font families installed here are searched for them";
        if (most == 0) return "it writes letters that no installed font holds: " + searched + ", which takes too long";
        return "it writes letters that no installed font holds in more than " + CountText(most) +
               (most == 1 ? " font and size" : " fonts and sizes") + ": for each, " + searched +
               ", which takes too long";
      }
      case RichTextError::HtmlTooLarge:
        return "its HTML is larger than " + std::to_string(kMaxPastedHtml >> 20) + " MB";
      case RichTextError::HtmlTooDeep:
        return "its HTML nests more than " + std::to_string(kMaxHtmlDepth) + " elements deep";
      case RichTextError::Unreadable: return "it could not be read";
      case RichTextError::TooManyTableParagraphs:
        // What is counted is the paragraphs in the cells, one at least in each.
        return "its tables have more than " + CountText(kMaxTableParagraphs) +
               " cells (a cell of several paragraphs counts as several)" + kSplitIt;
      case RichTextError::TooManyTabs: return "it has more than " + CountText(kMaxTabs) + " tabs" + kSplitIt;
      case RichTextError::TooManyParagraphTabs:
        return "a paragraph of it holds more than " + CountText(kMaxParagraphTabs) + " tabs";
      case RichTextError::TooManyLineTabs:
        return "a line of it holds more than " + CountText(kMaxParagraphTabs) + " tabs";
      case RichTextError::TooManyTabsTogether:
        return "it has too many lines of many tabs to be laid out in time" + std::string(kSplitIt);
      case RichTextError::TooManyShapedCharacters:
        return "it has more than " + CountText(kMaxShapedCharacters) +
               " characters of scripts whose letters are shaped together (such as Arabic, Devanagari, Thai or Tibetan)" +
               kSplitIt;
      case RichTextError::NoText: return "it holds no text";
      case RichTextError::NotOneEncoding: return "it is not written in one encoding throughout";
      case RichTextError::TooCostly:
        return "it holds too much together to be laid out and shown in time" + std::string(kSplitIt);
      case RichTextError::TooCostlyToEdit:
        return "a paragraph of it holds too much to be edited in time: split it into paragraphs";
    }
    return "unreadable text";
  }
  // Each is a file too large to be read, for callers that ask only that.
  std::error_condition default_error_condition(int) const noexcept override {
    return std::make_error_condition(std::errc::file_too_large);
  }
};

}  // namespace

const std::error_category& RichTextErrorCategory() {
  static const ErrorCategory category;
  return category;
}

std::error_code make_error_code(RichTextError e) { return {static_cast<int>(e), RichTextErrorCategory()}; }

FontKey FontKeyOf(const CharFormat& format) { return {format.fontName, format.pointSize, format.bold, format.italic}; }

bool IsBidiControl(char16_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

namespace {

// What each thing a text holds costs the layout check's child, in seconds
// of processor time, as BM_ProbeCostOf measures each alone on one core of a
// busy machine (a load of thirty on eight cores): the child reads, lays out
// in its box, paints where it costs most and prints the text, each of these
// for each thing. Where a road costs more (a table pasted as HTML is read
// by Qt, put into a copy and read back), at the dearer road's cost.
constexpr double kParagraphSeconds = 19e-6;       // 30 000 short lines: 1.2 s with their runs
constexpr double kCharacterSeconds = 0.95e-6;     // 300 000 letters in words: 0.25 s
constexpr double kRunSeconds = 20e-6;             // 30 000 runs, 500 a paragraph: 0.7 s
constexpr double kTabSeconds = 13e-6;             // 12 000 tabs, four a paragraph: 0.3 s with their paragraphs
constexpr double kTabSquareSeconds = 0.083e-6;    // 16 paragraphs of 256 tabs: 0.1 s
constexpr double kTabStopSeconds = 0.79e-6;       // 30 000 paragraphs of 64 stops: 2.6 s with the paragraphs
// A table's cell (besides its paragraph and run): 92 us read from a file,
// 168 us pasted as HTML (8000 cells: 1.7 s); weighed between, so that as
// many cells as tables may hold (10 000 of a word: 1.6) keep within what a
// text may cost.
constexpr double kTableParagraphSeconds = 120e-6;
constexpr double kGlyphSeconds = 167e-6;          // 8000 ideographs: 1.4 s
constexpr double kShapedSeconds = 4e-6;           // 60 000 letters of Tibetan: 0.5 s with their paragraphs
constexpr double kUnheldSeconds = 4e-6;           // 12 000 letters no face holds: 0.05 s past their font's search
constexpr double kFallbackSeconds = 2e-6;         // 100 000 letters of Japanese in paragraphs of 1000: 0.4 s
// A paragraph that falls back for some of its letters is laid out with the
// faces it falls back to: some 190 us read from a file or pasted as plain
// text or HTML paragraphs (3846 lines of Japanese cost 0.7 s more than as
// many of English), 330 us in a table's cell pasted as HTML (4088 rows of a
// Japanese line: 2.5 s, of an English one 1.2 s). On one quiet core, 2307
// lines of Japanese cost the child 0.12 s more than as many of English by
// every road that makes them paragraphs, 0.2 s more as an RTF table's rows
// and 0.43 s more as an HTML table's: a cell is weighed apart.
constexpr double kFallbackParagraphSeconds = 190e-6;
constexpr double kFallbackCellSeconds = 300e-6;
// A font that falls back for a script no installed face holds has every
// installed font family searched for the script (InstalledFontFamilies):
// on one quiet core each further size of such a word cost the child 0.22 s
// among 25 families, 0.26 s among 37 and 0.61 s among 225 (about 1.05 s on
// a busy core), so some 0.17 s a font and 1.95 ms a family, weighed as on a
// busy core.
constexpr double kFallbackFontSeconds = 0.3;
constexpr double kFallbackFamilySeconds = 3.4e-3;
// A letter of a word a box lays out as one line, past kLongestBrokenWord:
// one paragraph of 295 000 characters of words joined by no-break spaces
// cost the child 0.79 s on one quiet core, as many in words 0.38 s.
constexpr double kUnbrokenSeconds = 2e-6;
// The child measures a key at a few places, each a move, a letter and
// their repaints, and repaints the costliest screens: a stack of 30 000
// Tibetan letters, 0.3 s a key, cost it 1.1 s.
constexpr double kMeasuredKeys = 4;

// What a key costs, with its repaint, for each thing its paragraph holds
// (typed letters, moves and repaints as the child measures them, on a busy
// core).
constexpr double kKeyCharacterSeconds = 0.15e-6;  // 150 000 letters in words: 22 ms
constexpr double kKeyRunSeconds = 2.8e-6;         // 10 000 runs: 28 ms
constexpr double kKeyTabSquareSeconds = 0.09e-6;  // 2000 tabs: 0.36 s
constexpr double kKeyClusterSeconds = 10e-6;      // a stack of 10 000 Tibetan letters: 0.13 s, of 30 000 0.26 s
constexpr double kKeyShapedSeconds = 1.7e-6;      // 60 000 letters of Tibetan: 0.1 s
// Every face asked again for each: 12 000 letters no face holds behind
// long Greek paragraphs cost a typed letter 0.36 to 0.46 s on two quiet
// cores (alone in a box, a few milliseconds: the faces' answers kept).
constexpr double kKeyUnheldSeconds = 33e-6;
// The line of such a word laid out and drawn again: a letter typed into
// that paragraph cost 70 to 94 ms, into as many characters of words 6 to
// 20 ms.
constexpr double kKeyUnbrokenSeconds = 0.25e-6;

double Times(std::size_t n, double seconds) { return static_cast<double>(n) * seconds; }

}  // namespace

double TextCost::Seconds() const {
  const std::size_t cells = std::min(fallbackCellParagraphs, fallbackParagraphs);
  return Times(paragraphs, kParagraphSeconds) + Times(characters, kCharacterSeconds) + Times(runs, kRunSeconds) +
         Times(tabs, kTabSeconds) + Times(tabSquares, kTabSquareSeconds) + Times(tabStops, kTabStopSeconds) +
         Times(tableParagraphs, kTableParagraphSeconds) + Times(glyphs, kGlyphSeconds) +
         Times(shaped, kShapedSeconds) + Times(unheld, kUnheldSeconds) + Times(fallback, kFallbackSeconds) +
         Times(fallbackParagraphs - cells, kFallbackParagraphSeconds) + Times(cells, kFallbackCellSeconds) +
         Times(fallbackFonts, kFallbackFontSeconds) + Times(fallbackFonts * fontFamilies, kFallbackFamilySeconds) +
         Times(unbroken, kUnbrokenSeconds) +
         kMeasuredKeys * costliestKey;
}

double ParagraphCost::KeySeconds() const {
  return Times(characters, kKeyCharacterSeconds) + Times(runs, kKeyRunSeconds) +
         Times(tabs * tabs, kKeyTabSquareSeconds) + Times(cluster, kKeyClusterSeconds) +
         Times(shaped, kKeyShapedSeconds) + Times(unheld, kKeyUnheldSeconds) + Times(unbroken, kKeyUnbrokenSeconds);
}

void LayoutWeights::AddLetters(const ParagraphCost& cost, bool inCell) {
  unheld += cost.unheld;
  fallbackLetters += cost.fallback;
  if (cost.fallback > 0) {
    ++fallbackParagraphs;
    if (inCell) ++fallbackCellParagraphs;
  }
  unbroken += cost.unbroken;
}

double FallbackFontSeconds() {
  return kFallbackFontSeconds + Times(InstalledFontFamilies(), kFallbackFamilySeconds);
}

std::size_t MostFallbackFonts() {
  return std::min(kMaxFallbackFonts, static_cast<std::size_t>(kMaxTextSeconds / FallbackFontSeconds()));
}

TextCost TextTally::cost() const {
  TextCost cost;
  cost.paragraphs = paragraphs_;
  cost.characters = characters_;
  cost.runs = runs_;
  cost.tabs = tabs_;
  cost.tabSquares = tabSquares_;
  cost.tabStops = weights_.tabStops;
  cost.tableParagraphs = tableParagraphs_;
  cost.glyphs = glyphs_;
  cost.shaped = shaped_;
  cost.unheld = weights_.unheld;
  cost.fallback = weights_.fallbackLetters;
  cost.fallbackParagraphs = weights_.fallbackParagraphs;
  cost.fallbackCellParagraphs = weights_.fallbackCellParagraphs;
  cost.fallbackFonts = fallbackFonts_;
  cost.fontFamilies = InstalledFontFamilies();
  cost.unbroken = weights_.unbroken;
  cost.costliestKey = weights_.costliestKey;
  return cost;
}

TextLimit TextTally::PastCost() {
  if (weights_.costliestKey > kMaxKeySeconds) return Past(TextLimit::KeyCost);
  if (cost().Seconds() > kMaxTextSeconds) return Past(TextLimit::Cost);
  return exceeded_;
}

TextLimit TextTally::Past(TextLimit limit) {
  if (exceeded_ == TextLimit::None) exceeded_ = limit;
  return exceeded_;
}

TextLimit TextTally::AddParagraph() {
  paragraphTabs_ = 0;
  paragraphRuns_ = 0;
  if (++paragraphs_ > kMaxFileParagraphs) return Past(TextLimit::Paragraphs);
  return exceeded_;
}

TextLimit TextTally::PastTabs() {
  // A paragraph's first: it is passed first wherever a text is read in order.
  if (mostParagraphTabs_ > kMaxParagraphTabs) return Past(TextLimit::ParagraphTabs);
  if (tabs_ > kMaxTabs) return Past(TextLimit::Tabs);
  if (tabSquares_ > kMaxTabSquares) return Past(TextLimit::TabSquares);
  return exceeded_;
}

TextLimit TextTally::AddRun(const CharFormat& format) {
  if (++runs_ > kMaxFileRuns) return Past(TextLimit::Runs);
  mostParagraphRuns_ = std::max(mostParagraphRuns_, ++paragraphRuns_);
  if (mostParagraphRuns_ > kMaxParagraphRuns) return Past(TextLimit::ParagraphRuns);
  if (format.fontName.size() > kMaxFontNameLength) return Past(TextLimit::FontName);
  // Past the limit the set stops growing: a text of a million fonts costs no
  // more than one of a few hundred.
  if (fonts_.size() <= kMaxFileFonts) fonts_.insert(FontKeyOf(format));
  if (fonts_.size() > kMaxFileFonts) return Past(TextLimit::Fonts);
  return exceeded_;
}

TextLimit TextTally::AddCharacters(QStringView text) {
  // Its paragraphs and marks counted as a box holds it (a form feed ends a
  // paragraph there), and every character given: a box holds fewer of those
  // that are not text, never more, and a text from a box holds what it holds.
  if (!IsHeldText(text)) {
    const QString held = HeldText(text.toString());
    characters_ += static_cast<std::size_t>(text.size() - held.size());
    return AddCharacters(held);
  }
  characters_ += static_cast<std::size_t>(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (IsBidiControl(c.unicode())) ++bidi_;
    // Where a box ends a paragraph, it is one. A line break within a
    // paragraph is a paragraph of its own in a plain-text file: counted as
    // one, a text saved either way reads back. (Its tabs stay the
    // paragraph's: the box lays them out as one.)
    if (const qsizetype end = ParagraphEndAt(text, i); end > 0) {
      ++paragraphs_;
      paragraphTabs_ = 0;
      paragraphRuns_ = 1;  // the run goes on in the next
      i += end - 1;
    } else if (c == QChar::LineSeparator) {
      ++paragraphs_;
    } else if (IsTab(c.unicode())) {
      ++tabs_;
      mostParagraphTabs_ = std::max(mostParagraphTabs_, ++paragraphTabs_);
      tabSquares_ += 2 * paragraphTabs_ - 1;  // n squared is (n - 1) squared and 2n - 1
    }
  }
  if (paragraphs_ > kMaxFileParagraphs) return Past(TextLimit::Paragraphs);
  if (characters_ > kMaxFileCharacters) return Past(TextLimit::Characters);
  if (bidi_ > kMaxBidiControls) return Past(TextLimit::BidiControls);
  return PastTabs();
}

TextLimit TextTally::AddTableParagraph() {
  if (++tableParagraphs_ > kMaxTableParagraphs) return Past(TextLimit::TableParagraphs);
  return exceeded_;
}

std::size_t ParagraphTabs(const RichParagraph& paragraph) {
  std::size_t tabs = 0;
  for (const TextRun& run : paragraph.runs) {
    tabs += static_cast<std::size_t>(
        std::count_if(run.text.begin(), run.text.end(), [](QChar c) { return IsTab(c.unicode()); }));
  }
  return tabs;
}

TabCount CountTabs(const std::vector<RichParagraph>& paragraphs) {
  TabCount count;
  for (const RichParagraph& p : paragraphs) {
    const std::size_t tabs = ParagraphTabs(p);
    count.tabs += tabs;
    count.most = std::max(count.most, tabs);
    count.squares += tabs * tabs;
  }
  return count;
}

TextLimit TextTally::Rejoin(const TabCount& read, const TabCount& joined) {
  // Joining only adds tabs: the read ones stay, each in one line.
  const std::size_t added = joined.tabs > read.tabs ? joined.tabs - read.tabs : 0;
  characters_ += added;
  tabs_ += added;
  mostParagraphTabs_ = std::max(mostParagraphTabs_, joined.most);
  if (joined.squares > read.squares) tabSquares_ += joined.squares - read.squares;
  if (characters_ > kMaxFileCharacters) return Past(TextLimit::Characters);
  return PastTabs();
}

TextLimit TextTally::Add(const RichParagraph& paragraph) {
  for (const TextRun& run : paragraph.runs) {
    AddRun(run.format);
    AddCharacters(run.text);
  }
  if (paragraph.cell) AddTableParagraph();
  return AddParagraph();
}

TextLimit TextTally::PastLayout() {
  switch (ExceededLayoutLimit(length_, glyphs_, fallbackFonts_, shaped_)) {
    case LayoutLimit::Length: return Past(TextLimit::Length);
    case LayoutLimit::Glyphs: return Past(TextLimit::Glyphs);
    case LayoutLimit::FallbackFonts: return Past(TextLimit::FallbackFonts);
    case LayoutLimit::ShapedCharacters: return Past(TextLimit::ShapedCharacters);
    case LayoutLimit::None: break;
  }
  return exceeded_;
}

TextLimit TextTally::SetLayout(const TextHeight& height) {
  length_ = height.height();
  glyphs_ = height.glyphs();
  fallbackFonts_ = height.fallbackFonts();
  shaped_ = height.shapedCharacters();
  tallestLine_ = height.tallestLine();
  weights_ = height.weights();
  PastLayout();
  return PastCost();
}

TextLimit TextTally::AddLines(const CharFormat& format, std::size_t lines, double spacing) {
  tallestLine_ = std::max(tallestLine_, EstimateLineHeight(format));
  length_ += 2 * tallestLine_ * static_cast<double>(lines) + spacing;
  return PastLayout();
}

TextLimit TextTally::AddTyped(QStringView text, const CharFormat& format, bool joinsRun, bool splitsRun,
                              bool inCell) {
  // The paragraph typed into may be the one holding the most runs and
  // tabs: they go on from there.
  paragraphRuns_ = mostParagraphRuns_;
  paragraphTabs_ = mostParagraphTabs_;
  const std::size_t tabsBefore = paragraphTabs_;
  if (!joinsRun) {
    AddRun(format);
    if (splitsRun) AddRun(format);  // the other half of the run typed into
  }
  AddCharacters(text);
  const auto n = static_cast<std::size_t>(text.size());
  glyphs_ += n;
  // ASCII is a script some face holds. A letter beyond it that some face
  // holds may be drawn in a face `format` falls back to; one that none holds
  // writes a script `format` may not yet fall back for, each script a font
  // more. Whether any face holds it is asked of fontconfig, for the first 64
  // different ones: the rest are taken as held by none.
  constexpr std::size_t kAsked = 64;
  std::map<char32_t, bool> asked;
  std::set<QChar::Script> scripts;
  // What it adds to a key in the paragraph that costs a key most, as if
  // typed there: its characters, runs, marks (each lengthening the longest
  // cluster), letters of shaped scripts, letters no face holds, letters
  // that break no word (each lengthening its longest word), and its tabs
  // as more of the most a paragraph holds.
  ParagraphCost added;
  added.runs = joinsRun ? 0 : (splitsRun ? 2 : 1);
  for (qsizetype i = 0, length = 0; i < text.size(); i += length) {
    const char32_t c = CodePointAt(text, i, length);
    ++added.characters;
    if (c >= 0x80) {
      auto known = asked.find(c);
      if (known == asked.end() && asked.size() < kAsked) known = asked.emplace(c, AnyFaceHolds(c)).first;
      if (known != asked.end() && known->second) {
        ++added.fallback;
      } else {
        scripts.insert(QChar::script(c));
        ++added.unheld;
      }
    }
    if (IsShaped(c)) ++added.shaped;
    if (IsMark(c)) ++added.cluster;
    if (!BreaksWords(c)) ++added.unbroken;
  }
  shaped_ += added.shaped;
  fallbackFonts_ += scripts.size();
  weights_.AddLetters(added, inCell);
  weights_.costliestKey += added.KeySeconds() + ParagraphCost{.tabs = paragraphTabs_}.KeySeconds() -
                   ParagraphCost{.tabs = tabsBefore}.KeySeconds();
  AddLines(format, n, 0);
  return PastCost();
}

TextLimit TextTally::AddTypedParagraph(const CharFormat& format, const RichParagraph& paragraph) {
  AddParagraph();
  AddRun(format);
  AddLines(format, 1, static_cast<double>(paragraph.spaceBefore) + static_cast<double>(paragraph.spaceAfter));
  return PastCost();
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
  PlainTally tally(format);
  tally.Add(text);
  return tally.End();
}

PlainTally::PlainTally(CharFormat format) : format_(std::move(format)) {
  // Each line is counted as a paragraph where it begins, so that a text of
  // too many lines is refused for its lines rather than for their runs.
  tally_.AddParagraph();
}

TextLimit PlainTally::Add(QStringView piece) {
  if (tally_.exceeded() != TextLimit::None) return tally_.exceeded();
  // Counted as a box will hold it, each pair of surrogates whole.
  QString text = std::exchange(highHalf_, {});
  text += piece;
  if (!text.isEmpty() && text.back().isHighSurrogate()) {
    highHalf_ = text.back();
    text.chop(1);
  }
  rest_ += HeldText(std::move(text));
  return Count(false);
}

TextLimit PlainTally::End() {
  if (tally_.exceeded() != TextLimit::None) return tally_.exceeded();
  rest_ += HeldText(std::exchange(highHalf_, {}));
  return Count(true);
}

void PlainTally::AddLineCharacters(QStringView characters) {
  if (characters.isEmpty()) return;
  if (!lineRun_) tally_.AddRun(format_);
  lineRun_ = true;
  tally_.AddCharacters(characters);
}

TextLimit PlainTally::Count(bool ended) {
  // Line by line as they are found (a file of line ends is refused at the
  // first line past the limit), a long line a stretch at a time.
  qsizetype start = 0;
  qsizetype i = scanned_;
  while (tally_.exceeded() == TextLimit::None) {
    qsizetype end = 0;
    for (; i < rest_.size() && (end = ParagraphEndAt(rest_, i)) == 0; ++i) {
      if (i + 1 - start >= kCountedStretch && !rest_[i].isHighSurrogate()) {
        AddLineCharacters(QStringView(rest_).sliced(start, i + 1 - start));
        start = i + 1;
        if (tally_.exceeded() != TextLimit::None) {
          i = start;  // what follows takes nothing more of the stretch
          break;
        }
      }
    }
    if (i == rest_.size() || tally_.exceeded() != TextLimit::None) break;
    // A carriage return that ends the piece may be the first half of "\r\n".
    if (!ended && end == 1 && rest_[i] == QLatin1Char('\r') && i + 1 == rest_.size()) break;
    AddLineCharacters(QStringView(rest_).sliced(start, i - start));
    i += end;
    start = i;
    lineRun_ = false;
    tally_.AddParagraph();
  }
  if (ended) {
    AddLineCharacters(QStringView(rest_).sliced(start, i - start));
    rest_.clear();
    scanned_ = 0;
  } else {
    rest_.remove(0, start);
    scanned_ = i - start;
  }
  return tally_.exceeded();
}

namespace {

// How an element nests, as Qt's HTML reader nests it.
enum class Nesting {
  None,       // holds nothing (and html, head and body, which Qt keeps one of)
  Inferred,   // an element whose end a reader may infer: it nests what it holds, but adds no depth
  Counted,    // every other element, known or not
};

Nesting NestingOf(const QString& name) {
  static const QStringList none = {"area", "base", "br",   "col",  "embed", "hr",   "img",  "input",
                                   "link", "meta", "param", "source", "track", "wbr", "html", "head", "body"};
  static const QStringList inferred = {"p",  "li",    "dt",    "dd",     "tr",       "td",       "th", "thead",
                                       "tbody", "tfoot", "option", "optgroup", "colgroup", "rt", "rp"};
  if (none.contains(name)) return Nesting::None;
  if (inferred.contains(name)) return Nesting::Inferred;
  return Nesting::Counted;
}

}  // namespace

bool HtmlNestsDeeper(QStringView html, int most) {
  // The elements open, innermost last, and how many of each name are open:
  // a closing tag closes the innermost open element of its name and every
  // element opened inside it, and one whose name is not open closes nothing.
  struct Open {
    QString name;
    bool counted;
  };
  std::vector<Open> open;
  std::map<QString, int> openByName;
  int depth = 0;
  qsizetype i = 0;
  const qsizetype n = html.size();
  while ((i = html.indexOf(QLatin1Char('<'), i)) >= 0) {
    if (html.sliced(i).startsWith(u"<!--")) {
      i = html.indexOf(u"-->", i + 4);
      if (i < 0) break;
      i += 3;
      continue;
    }
    qsizetype j = i + 1;
    const bool closing = j < n && html[j] == QLatin1Char('/');
    if (closing) ++j;
    const qsizetype nameStart = j;
    while (j < n && (html[j].isLetterOrNumber() || html[j] == QLatin1Char(':') || html[j] == QLatin1Char('-'))) ++j;
    if (j == nameStart) {  // "<!DOCTYPE", "<?xml", a lone "<"
      i = j;
      continue;
    }
    const QString name = html.sliced(nameStart, j - nameStart).toString().toLower();
    j = HtmlTagEnd(html, j);
    const bool empty = j > 0 && j < n && html[j - 1] == QLatin1Char('/');
    i = j;
    // A script's or style sheet's text is read as markup too, closed or not.
    const Nesting nesting = NestingOf(name);
    if (nesting == Nesting::None) continue;
    if (closing) {
      if (!openByName.contains(name)) continue;
      for (bool closed = false; !closed;) {
        closed = open.back().name == name;
        if (open.back().counted) --depth;
        auto it = openByName.find(open.back().name);
        if (--it->second == 0) openByName.erase(it);
        open.pop_back();
      }
    } else if (!empty) {
      const bool counted = nesting == Nesting::Counted;
      open.push_back({name, counted});
      ++openByName[name];
      if (counted && ++depth > most) return true;
    }
  }
  return false;
}

}  // namespace doc
