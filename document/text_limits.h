// What a text may hold, counted in one place: the RTF reader, the check of
// a paste and the text box all feed one TextTally, so that a paragraph, a
// run, a character and a font count the same wherever a text comes from.
//
// Each paragraph costs a block in a text box and a paragraph in print, each
// run (a stretch of one format; neighbours of one format are one run) a
// fragment in both, each character its share of the layout, and each font (a
// font name at a size, bold or not, italic or not) a look-up among the
// system's fonts and a place among the formats a text box compares every run
// with: a file of nothing but line breaks, format switches or font names
// would otherwise cost minutes and gigabytes. Some costs add no height at
// all: a font name is looked up, compared and copied for every run that uses
// it, and each bidirectional embedding opens a level that the layout walks
// again for every line. All of these are far more than any note, preface or
// summary needs. How long the text is once laid out is bounded as well
// (text_extent.h), and counted here with the rest: its length, the
// characters it draws in its fonts, and the fonts that fall back for a
// script no face holds, as TextHeight measures them.
#pragma once

#include <QStringView>

#include <cstddef>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "document/rich_text.h"

namespace doc {

// A text's paragraphs, runs and characters. What they cost grows with
// their number, each its share: 30 000 short lines cost the layout check's
// child (layout_probe.h) 1.6 to 2 s of processor time and open in about
// 2.5 s on two cores, a log listing of 5000 lines of 59 characters 0.5 to
// 0.8 s and 0.7 to 1.1 s, at a load of eleven on eight cores
// (BM_OpenOrdinaryText, BM_ProbeShortLines): within the child's 4 s, so a
// text within them (and within what a text may cost together, TextCost) is
// taken every time, and one past them refused by its count, every time. (A fifth as many once cost the child as much, when it
// painted every paragraph, drew every printed page and counted the text
// twice.) A file of 30 000 lines whose last line ends with a line's end
// holds an empty paragraph after it, and a table's rows and headings add
// paragraphs of their own: 32 000 leaves room for them, each a line's
// share (0.78 s of the child for 30 000 lines on two quiet cores).
inline constexpr std::size_t kMaxFileParagraphs = 32'000;
// As many as the lines, each line of plain text a run: a text of too many
// lines is refused for its lines.
inline constexpr std::size_t kMaxFileRuns = 32'000;
inline constexpr std::size_t kMaxFileCharacters = 300'000;
// The runs of one paragraph: Qt lays a paragraph out again whole for every
// key typed into it, each run a fragment of its own, so that what a key
// costs grows with the paragraph's runs, not the text's: a typed letter in
// a paragraph of 30 000 runs cost 0.18 s of the 0.3 s a key may take, in
// one of 10 000 0.05 s (BM_ProbeLargestText, shape 0).
inline constexpr std::size_t kMaxParagraphRuns = 10'000;
// Tabs: each begins a stretch the layout places on its own, as a run does,
// and Qt works out the place of a paragraph's tab from the items around it,
// so that a paragraph's tabs cost also the square of their number a layout,
// a repaint and a key (2000 took the child 2 s and a typed letter 0.36 s).
// A text holds at most kMaxTabs, a paragraph at most kMaxParagraphTabs, and
// the squares of its paragraphs' tabs add up to at most kMaxTabSquares,
// sixteen such paragraphs' worth (256 tabs cost the child about 30 ms, a
// typed letter 15 ms): a spreadsheet range of 8000 cells as tabbed text
// (400 rows of 20 cells, 200 of 40: 7600 and 7800 tabs, their squares
// adding up to 144 400 and 304 200) costs the child 0.23 to 0.38 s and opens
// in 0.3 to 0.55 s at a load of eleven (BM_OpenOrdinaryText).
inline constexpr std::size_t kMaxTabs = 12'000;
inline constexpr std::size_t kMaxParagraphTabs = 256;
inline constexpr std::size_t kMaxTabSquares = 16 * kMaxParagraphTabs * kMaxParagraphTabs;
inline constexpr std::size_t kMaxFileFonts = 200;
// A real face name is a few dozen characters.
inline constexpr qsizetype kMaxFontNameLength = 128;
// Marks that embed, override or isolate a direction (and the marks that
// set one), counted together.
inline constexpr std::size_t kMaxBidiControls = 1000;
// The paragraphs a text's tables may hold in their cells (each cell holds
// one at least): a box builds a cell in Qt's table and lays it out, several
// times what a paragraph costs outside a table: a spreadsheet range of 400
// rows of 20 cells pasted as an HTML table costs the child 1.1 to 1.6 s and
// opens in 1.8 to 2.4 s, 10 000 cells of a word in 64 columns cost it 1.5 s,
// at a load of eleven (BM_OpenOrdinaryText, BM_ProbeLargestText). 24 000
// cells took it 1.7 to 2 s when it painted every row: past this count a
// table is refused by it, before anything is built.
inline constexpr std::size_t kMaxTableParagraphs = 10'000;

// What a text costs, counted: every count above bounds one thing a text
// holds, each where it alone costs the layout check's child about half its
// time, but a text may hold many such things together, and their costs add
// up (a Tibetan line of 60 000 letters and 32 000 short lines, each within
// its count, took the child past its time together). So what a text holds
// is also weighed whole, each thing at what it costs the child to read, lay
// out, paint and print (BM_ProbeCostOf in bench/layout_probe_bench.cpp
// measures each alone, on one core): the sum, in seconds of processor time
// on a quiet core, is the text's cost, and a text whose cost is past
// kMaxTextSeconds is refused by this count, at once, whatever mix of things
// adds up to it.
struct TextCost {
  std::size_t paragraphs = 0;
  std::size_t characters = 0;
  std::size_t runs = 0;
  std::size_t tabs = 0;
  std::size_t tabSquares = 0;  // each paragraph's tabs squared, added up
  std::size_t tabStops = 0;    // each paragraph's own stops, added up
  std::size_t tableParagraphs = 0;
  std::size_t glyphs = 0;  // different characters in each font (TextHeight)
  std::size_t shaped = 0;  // characters of shaped scripts (IsShaped)
  std::size_t unheld = 0;  // letters that no installed face holds
  std::size_t fallback = 0;  // letters drawn in a face their font falls back to
  std::size_t fallbackParagraphs = 0;  // paragraphs that hold any such letter
  std::size_t fallbackCellParagraphs = 0;  // those of them in a table's cell
  // Fonts that fall back for a script no installed face holds (each once
  // for each such script), each of which has every installed font family
  // searched for the script (InstalledFontFamilies) on the screen and again
  // in print: what a font costs follows from how many are installed.
  std::size_t fallbackFonts = 0;
  std::size_t fontFamilies = 0;
  // Characters of words a box lays out as one line (ParagraphCost), added up.
  std::size_t unbroken = 0;
  // (Its length costs nothing past its lines' letters: the child draws
  // three printed pages.)
  double costliestKey = 0;  // what a key costs in its costliest paragraph (ParagraphCost)

  // What it all costs the child, in seconds.
  double Seconds() const;
};

// The most a text may cost by the count, in seconds of the child's
// processor time on a busy core. What people bring at the capacity of a
// text costs at most 1.5 (30 000 short lines; a spreadsheet range of 8000
// cells pasted as an HTML table 1.3, a log listing of 5000 lines of 59
// characters 0.5, the range as tabbed text 0.2), the texts that hold
// several things near their counts together 2.1 to 3.1
// (tests/support/combined_texts.h; BM_CountText): a fifth above the one,
// an eighth below the others. A text within it costs the child at most about
// 2 s with its start, on one core of a machine at a load of thirty (1.4 s on
// two cores at a load of ten): the child's processor time
// (LayoutProbeProgram::processorTime, 3 s) stands well above, so that no
// text within it comes near that time, and it opens within 3 s on two
// cores.
inline constexpr double kMaxTextSeconds = 1.8;

// What one paragraph holds that a key typed into it costs by: Qt lays the
// paragraph out whole again for every key, shaping each of its runs, each
// of its letters of a shaped script, and each letter no installed face
// holds (which every face is asked for again), placing each tab from the
// items around it (the square of its tabs), seeking the caret's place
// among the characters of its cluster (the square of its length), and
// laying out and drawing again the line of a word the box does not break
// (a word longer than kLongestBrokenWord, words joined by no-break spaces
// counted as one: each letter of it past that length costs a key more again
// than a letter in words costs it).
struct ParagraphCost {
  std::size_t characters = 0;
  std::size_t runs = 0;
  std::size_t tabs = 0;
  std::size_t cluster = 0;  // the longest: a letter and the marks on it
  std::size_t shaped = 0;
  std::size_t unheld = 0;
  std::size_t fallback = 0;  // letters drawn in a face their font falls back to (not weighed)
  std::size_t unbroken = 0;  // letters of its longest word past kLongestBrokenWord

  // What a key typed into it costs, with the repaint it brings, in seconds
  // of processor time on a busy core.
  double KeySeconds() const;
};

// What a text's paragraphs weigh by as they are measured (TextHeight) and
// as a count keeps them (TextTally), added up paragraph by paragraph.
struct LayoutWeights {
  std::size_t tabStops = 0;  // each paragraph's own tab stops
  std::size_t unheld = 0;    // letters no installed face holds
  // Letters drawn in a face their font falls back to, the paragraphs that
  // hold any, and those of them in a table's cell.
  std::size_t fallbackLetters = 0;
  std::size_t fallbackParagraphs = 0;
  std::size_t fallbackCellParagraphs = 0;
  std::size_t unbroken = 0;  // letters of each paragraph's longest word past kLongestBrokenWord
  // What a key costs in the paragraph where it costs most
  // (ParagraphCost::KeySeconds).
  double costliestKey = 0;

  // Adds a paragraph's letters no face holds, those that fall back and
  // those of its longest word.
  void AddLetters(const ParagraphCost& cost, bool inCell);
};

// What one font that falls back for a script no installed face holds costs
// the layout check's child, in seconds of a busy core: its own share and a
// search of every installed font family (InstalledFontFamilies) on the
// screen and again in print, at what each family costs (1.07 s among 225
// families).
double FallbackFontSeconds();

// The most fonts a text may write scripts no installed face holds in: as
// many as their searches keep within what a text may cost
// (kMaxTextSeconds), never more than kMaxFallbackFonts (text_extent.h):
// four where at most 44 font families are installed, three up to 88, two
// up to 176, one up to 441 (a machine of some 440 fonts has about 230); none past that, where
// the search of one costs more than a text may.
std::size_t MostFallbackFonts();

// The most a key may cost by the count, in its costliest paragraph: half
// the time a key may take in the layout check (kKeyTime), which stands
// behind it for what no count knows. A Tibetan line of 60 000 letters
// costs 0.1; a stack of 30 000 Tibetan letters 0.3 and a paragraph of
// 12 000 letters no face holds 0.4 are refused, wherever they stand.
inline constexpr double kMaxKeySeconds = 0.15;

// The largest text file a box reads.
inline constexpr qint64 kMaxTextFileBytes = 32 * 1024 * 1024;
// Pasted or dropped HTML (or Markdown) is parsed whole before anything
// else can be judged: larger than this, or with elements nested deeper,
// it is refused unread. Qt's reader took seconds for a 15 MB attribute and
// minutes for 20 000 tables nested in each other.
inline constexpr qsizetype kMaxPastedHtml = 4 * 1024 * 1024;
inline constexpr int kMaxHtmlDepth = 64;

// Why a text was not taken, as a box says it: the file is too large, the
// text past a limit of ReadRichTextFile or of what it lays out
// (text_extent.h), pasted HTML too large or nested too deep, or a paste
// that brought nothing a box reads but a box's own copy that does not read
// (Unreadable), or a file that holds no text (NoText: nothing but
// characters a box leaves out, such as NULs, control characters and
// U+FFFC, or nothing at all), or plain text without a byte-order mark that
// is not of one encoding throughout (NotOneEncoding: read in one, part of
// it would show as garbage).
enum class RichTextError {
  TooLarge = 1,
  TooManyParagraphs,
  TooManyRuns,
  TooManyCharacters,
  TooManyFonts,
  TooLong,
  TooManyGlyphs,
  FontNameTooLong,
  TooManyBidiControls,
  TooManyFallbackFonts,
  HtmlTooLarge,
  HtmlTooDeep,
  Unreadable,
  TooManyTableParagraphs,
  TooManyTabs,
  TooManyParagraphTabs,
  TooManyTabsTogether,
  TooManyShapedCharacters,
  NoText,
  // Of plain text, whose paragraphs are its lines.
  TooManyLines,
  TooManyLineTabs,
  TooManyParagraphRuns,
  NotOneEncoding,
  // Of its cost counted whole (TextCost), and of a key in its costliest
  // paragraph (ParagraphCost).
  TooCostly,
  TooCostlyToEdit
};
const std::error_category& RichTextErrorCategory();
std::error_code make_error_code(RichTextError e);

// A count as the refusals write it, its thousands apart ("300,000"), as
// both locales of the program write a number.
std::string CountText(std::size_t count);

// The limit a refused text went past. Length, Glyphs, FallbackFonts and
// ShapedCharacters are what it lays out (text_extent.h): the caller of
// ReadRichTextFile judges them, and says Length for each.
enum class TextLimit {
  None,
  Paragraphs,
  Runs,
  Characters,
  Fonts,
  FontName,
  BidiControls,
  Length,
  Glyphs,
  FallbackFonts,
  TableParagraphs,
  Tabs,
  ParagraphTabs,
  TabSquares,
  ShapedCharacters,
  ParagraphRuns,
  Cost,
  KeyCost
};

// What counts as one font: a name at a size, bold or not, italic or not
// (colour and underline need no font of their own).
struct FontKey {
  QString name;
  double pointSize = 0;
  bool bold = false;
  bool italic = false;

  friend bool operator==(const FontKey&, const FontKey&) = default;
  friend bool operator<(const FontKey& a, const FontKey& b) {
    return std::tie(a.name, a.pointSize, a.bold, a.italic) < std::tie(b.name, b.pointSize, b.bold, b.italic);
  }
};
FontKey FontKeyOf(const CharFormat& format);

// U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069.
bool IsBidiControl(char16_t c);

class TextHeight;

// A tab, as every count of a paragraph's tabs takes it.
constexpr bool IsTab(char32_t c) { return c == u'\t'; }
// The tabs the paragraph holds.
std::size_t ParagraphTabs(const RichParagraph& paragraph);

// The tabs of paragraphs: in all, in the one holding the most, and each
// paragraph's number squared, added up.
struct TabCount {
  std::size_t tabs = 0;
  std::size_t most = 0;
  std::size_t squares = 0;
};
TabCount CountTabs(const std::vector<RichParagraph>& paragraphs);

// The paragraphs, runs, characters, fonts and bidirectional controls of a
// text as it is read or built, and what it lays out. Each Add says the first
// limit the text has gone past so far (and keeps saying it).
class TextTally {
 public:
  // A paragraph ended.
  TextLimit AddParagraph();
  // A run begins in the format.
  TextLimit AddRun(const CharFormat& format);
  // Characters of the current run (a line break counts as a paragraph too),
  // its paragraphs as a box holds them (HeldText: a form feed ends one) and
  // every character given counted.
  TextLimit AddCharacters(QStringView text);
  // A paragraph in a table's cell.
  TextLimit AddTableParagraph();
  // Paragraphs counted as they were read, of the tabs `read`, joined into
  // lines of the tabs `joined` (a table's row read as text, its cells apart
  // by tabs): the tabs added count as characters and as tabs, and each
  // line's as one paragraph's.
  TextLimit Rejoin(const TabCount& read, const TabCount& joined);
  // A whole paragraph: its runs (as they stand), characters and its end,
  // and, in a table's cell, as one of the tables' paragraphs.
  TextLimit Add(const RichParagraph& paragraph);
  // What the text lays out, as `height` has measured it so far: its length,
  // its characters in their fonts, the fonts that fall back for one script
  // and its tallest line, its paragraphs' tab stops, its letters no face
  // holds and its costliest paragraph (in place of what an earlier call
  // gave); and the text's cost, counted whole, judged.
  TextLimit SetLayout(const TextHeight& height);

  // Keys typed into a text counted whole, judged without counting it again:
  // each adds at most what it may, so that every count stays an upper bound.
  // Text typed in `format` (no line's end): its characters, a run of its own
  // and the run typed into split in two unless it `joinsRun` (the run
  // before it, in its format), its tabs in the paragraph holding the most,
  // each character a glyph, and two of the tallest lines a character may
  // take for each character; each letter beyond ASCII that some installed
  // face holds as drawn in a face its font falls back to, its paragraph
  // (in a table's cell where `inCell`) as one more that falls back, and each
  // that no face holds as one no face holds, its script in `format` as one
  // more font falling back for it; in the paragraph that costs a key most,
  // each letter no face holds as one more there, a mark as lengthening its
  // longest cluster, a tab as one more of the most it holds, a letter that
  // breaks no word as lengthening its longest word. (Not joining a run, the
  // text splits the run it is typed into only where it `splitsRun`: not in
  // an empty paragraph, nor at a paragraph's ends.)
  TextLimit AddTyped(QStringView text, const CharFormat& format, bool joinsRun, bool splitsRun = true,
                     bool inCell = false);
  // A paragraph begun at a key, in `format` and spaced as `paragraph`: the
  // run it splits, two of the tallest lines and the paragraph's spacing.
  TextLimit AddTypedParagraph(const CharFormat& format, const RichParagraph& paragraph);
  // A character taken from within a word: one fewer, and nothing grows.
  void RemoveCharacter();

  // The first limit passed, in the order they are passed.
  TextLimit exceeded() const { return exceeded_; }
  // The limit passed, paragraphs first, then runs, characters, and then
  // the first of the others passed.
  TextLimit Verdict() const;
  std::size_t paragraphs() const { return paragraphs_; }
  std::size_t runs() const { return runs_; }
  std::size_t characters() const { return characters_; }
  std::size_t fonts() const { return fonts_.size(); }
  std::size_t bidiControls() const { return bidi_; }
  std::size_t tableParagraphs() const { return tableParagraphs_; }
  std::size_t tabs() const { return tabs_; }
  // The most runs a paragraph holds (or, after keys, may hold).
  std::size_t paragraphRuns() const { return mostParagraphRuns_; }
  // The most tabs a paragraph holds (or, after keys, may hold).
  std::size_t paragraphTabs() const { return mostParagraphTabs_; }
  // The squares of its paragraphs' tabs, added up (or, after keys, at most).
  std::size_t tabSquares() const { return tabSquares_; }
  std::size_t glyphs() const { return glyphs_; }
  std::size_t fallbackFonts() const { return fallbackFonts_; }
  std::size_t shapedCharacters() const { return shaped_; }
  double length() const { return length_; }  // in twips, laid out kMeasureWidth wide
  // What the text holds, weighed whole (or, after keys, at most).
  TextCost cost() const;

 private:
  TextLimit Past(TextLimit limit);
  // The limit of the tabs it has gone past.
  TextLimit PastTabs();
  // The limit of what the text lays out that it has gone past.
  TextLimit PastLayout();
  // The limit of what it costs counted whole, and a key, it has gone past.
  TextLimit PastCost();
  // `lines` of the tallest a character in `format` may take, and `spacing`.
  TextLimit AddLines(const CharFormat& format, std::size_t lines, double spacing);

  std::size_t paragraphs_ = 0;
  std::size_t runs_ = 0;
  std::size_t characters_ = 0;
  std::size_t bidi_ = 0;
  std::size_t tableParagraphs_ = 0;
  std::size_t tabs_ = 0;
  std::size_t paragraphTabs_ = 0;  // of the paragraph being counted
  std::size_t paragraphRuns_ = 0;  // of the paragraph being counted
  std::size_t mostParagraphRuns_ = 0;
  std::size_t mostParagraphTabs_ = 0;
  std::size_t tabSquares_ = 0;
  std::set<FontKey> fonts_;
  std::size_t glyphs_ = 0;
  std::size_t fallbackFonts_ = 0;
  std::size_t shaped_ = 0;  // characters of shaped scripts (IsShaped)
  LayoutWeights weights_;
  double length_ = 0;
  double tallestLine_ = 0;
  TextLimit exceeded_ = TextLimit::None;
};

// The limit the text goes past (paragraphs first, then runs, characters,
// fonts, font names, bidirectional controls, the tables' paragraphs and
// tabs); None when it keeps within all. Runs are counted as they stand:
// Normalize first to count neighbours of one format once.
TextLimit ExceededLimit(const RichText& text);

// The limit plain text goes past, read as a box holds it (HeldText) one
// paragraph a line ("\n", "\r\n", "\r" or any other end a box makes),
// each line with a character one run in `format`; counted before any
// paragraph is made.
TextLimit ExceededPlainLimit(QStringView text, const CharFormat& format);

// Plain text counted as ExceededPlainLimit counts it, given a piece at a
// time (a file as it is read), so that a text past a limit is refused as
// soon as its count passes it. The limit said is the same however the text
// comes in pieces: a line is counted a stretch of kCountedStretch characters
// at a time wherever its pieces end.
class PlainTally {
 public:
  static constexpr qsizetype kCountedStretch = 16 * 1024;

  explicit PlainTally(CharFormat format);
  // The next piece of the text: the first limit the text has gone past so
  // far (and that one from then on).
  TextLimit Add(QStringView piece);
  // The text has ended: the first limit it goes past.
  TextLimit End();
  // The first limit the text has gone past so far.
  TextLimit exceeded() const { return tally_.exceeded(); }

 private:
  // Counts the lines `rest_` ends, and the stretches of the line it holds;
  // `ended`: the text ends with it.
  TextLimit Count(bool ended);
  // Characters of the line being counted.
  void AddLineCharacters(QStringView characters);

  CharFormat format_;
  TextTally tally_;
  QString rest_;          // held, not yet counted: of the line being counted
  qsizetype scanned_ = 0;  // of rest_, found to hold no line's end
  QString highHalf_;      // a high surrogate that ended the last piece
  bool lineRun_ = false;  // the line being counted has a run
};

// True when the HTML nests elements more than `most` deep, as Qt's HTML
// reader would nest them: a quick scan of its tags before any parser sees
// it. Comments are skipped and quoted attribute values may hold ">" (its
// tags end where Qt's reader ends them, HtmlTagEnd); a
// closing tag closes the innermost open element of its name and all opened
// within it, and closes nothing when none is open; the text of a script or a
// style sheet is markup like any other. Elements whose end a reader infers
// (p, li, tr, td and the like) add no depth of their own.
bool HtmlNestsDeeper(QStringView html, int most);

}  // namespace doc

template <>
struct std::is_error_code_enum<doc::RichTextError> : std::true_type {};
