// How long a rich text is once it is laid out in lines, estimated from its
// fonts' metrics without laying it out. A text box and the printed document
// both lay a text out line by line: a few thousand lines at the largest size,
// or paragraphs spaced 22 inches apart, would take a box's layout past the
// height it can hold (it never returns) and print thousands of pages, though
// the text is small. The estimate breaks lines as the document does (after
// white space and around ideographs, a word wider than the line anywhere),
// each character at its own advance and each line as high as its tallest
// font, so it costs one pass over the characters and a font look-up per
// format, and a text can be refused before anything lays it out.
//
// No-break spaces (U+00A0, U+2007, U+202F) join words: no line breaks at
// them, and they take their full width. Tabs go to the next tab stop, the
// paragraph's own or the box's (kTabStop, rich_text.h); one whose stop is
// past the line's end ends the line.
// A character a font lacks takes the width of the font it falls back to,
// measured once in each face, and its line is as high as the tallest face
// its run falls back to (and at least 1.5 em). Characters that end a
// paragraph in a text box (rich_text.h) end one here too, and an empty
// paragraph's line is as high as the text before it, as a box gives it that
// text's format.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "document/rich_text.h"
#include "document/table_layout.h"
#include "document/text_limits.h"
#include "document/twip_layout.h"

namespace doc {

// A text's length is measured in lines this wide: a little narrower than the
// text of a Letter or A4 page (7.5 and 7.27 inches), and no RichTextBox lays
// a text out narrower.
inline constexpr Twips kMeasureWidth = 7 * kTwipsPerInch;
// ... and counted in pages of this height: the text of a Letter page with the
// document's default margins.
inline constexpr Twips kMeasurePageHeight = kLetterHeight - 1440 - 1800;
// The most pages a text may be long. Far more than any note, preface or
// summary needs, and a tenth of the height a text box can lay out at the
// usual 96 dots to the inch.
inline constexpr int kMaxTextPages = 1000;

// ... in twips.
inline constexpr double kMaxTextLength = static_cast<double>(kMaxTextPages) * kMeasurePageHeight;

// The most different characters a text may draw in each of its fonts (a
// character in two fonts or sizes counts twice). A box's layout takes each
// one's glyph from its font, and the layout check's child lays out, paints
// and prints each: about 0.15 ms a character on a busy core (90 us on a
// quiet one), more in paragraphs of a thousand than in one, or in four
// sizes that share their glyphs in print. 20 000 different ideographs on
// one line took the child 1.8 to 2 s of its 2 on a quiet machine (3.2 s on
// a busy one) and were taken or refused by chance; as many as this, in
// paragraphs of a thousand, the costliest shape, take it 1.6 to 1.8 s on a
// busy core (about 0.9 s quiet), in one paragraph 1.2 s
// (bench/layout_probe_bench.cpp, BM_ProbeLargestText shapes 20 and 21).
inline constexpr std::size_t kMaxTextGlyphs = 8'000;

// The most characters a text may hold of the scripts whose letters a font
// shapes together (IsShaped: Arabic, Hebrew, the Indic scripts, Thai,
// Tibetan and the like), counted in every font. The child shapes every
// paragraph of them as it lays it out, paints it and prints it; Tibetan
// stacks cost it most, some 20 us a character on a busy core (Thai and
// Devanagari about two thirds of that, Arabic half). 82 000 characters of
// Tibetan took the child up to 1.9 s of its 2 and were taken or refused by
// chance; as many as this take it 1.2 to 1.4 s on a busy core, about 0.8 s
// quiet (BM_ProbeLargestText shapes 15 and 22 to 24). A text past it is
// refused by this count as it is read, every time.
inline constexpr std::size_t kMaxShapedCharacters = 60'000;

// The most fonts (a name at a size, bold or not, italic or not) that may
// fall back for scripts that no installed face holds, a font counted once
// for each such script it writes, wherever few font families are
// installed. Each looks the script up among every installed family again,
// on the screen and again in print, so that what each costs follows from
// how many are installed (InstalledFontFamilies): the most a text may have
// is as many as keep within what a text may cost (MostFallbackFonts,
// text_limits.h), never more than this. (A script some face holds is found
// at once.) A paragraph's are counted before any of its characters is
// measured, and a paragraph past the bound is not measured.
inline constexpr std::size_t kMaxFallbackFonts = 4;

// The font families fontconfig lists, counted once a process: for each
// font that falls back for a script no installed face holds, Qt looks the
// script up in a face of every one of them.
std::size_t InstalledFontFamilies();

// True when some installed face holds the character, as fontconfig's
// character maps of every face tell it (none opened); a character it
// cannot tell of is taken as held.
bool AnyFaceHolds(char32_t c);

// The longest word a text box breaks anywhere to fit its lines: a box
// holding a longer one (characters no line may break, LongestWord) wraps
// only between words and lays that word out as one line, however long
// (RichTextBox).
inline constexpr qsizetype kLongestBrokenWord = 1000;

// The limit of what a text lays out that it goes past.
enum class LayoutLimit { None, Length, Glyphs, FallbackFonts, ShapedCharacters };

// The limit a text of this length (in twips), these characters in their
// fonts, these fonts falling back for a script no face holds
// (MostFallbackFonts) and these characters of shaped scripts goes past
// (TextHeight and TextTally both judge by it).
LayoutLimit ExceededLayoutLimit(double length, std::size_t glyphs, std::size_t fallbackFonts,
                                std::size_t shapedCharacters);

// True for a letter or mark of a script whose letters a font shapes together
// into clusters (joined, reordered, stacked): every script but Latin, Greek,
// Cyrillic, the ideographs, kana, hangul and bopomofo, and characters that
// belong to no script of their own (digits, punctuation, spaces), whose
// characters stand each for itself.
bool IsShaped(char32_t c);

// True for a mark that a font draws on the character before it, one
// cluster with it (a vowel sign, a letter joined below another, a variation
// selector), and for a code point not assigned, which the shaper keeps in
// the cluster it stands in (a stack of 30 000 Tibetan letters, U+0F98 among
// them, is one cluster to it).
bool IsMark(char32_t c);

// What a paragraph holds that a key in it costs by (ParagraphCost), as a
// text box holds it, its letters no installed face holds found as the
// program's font look-ups find them: each face searched once, a script of
// which many letters are held by none taken as held by none.
class ParagraphCostCounter {
 public:
  ParagraphCostCounter();
  ~ParagraphCostCounter();
  ParagraphCostCounter(const ParagraphCostCounter&) = delete;
  ParagraphCostCounter& operator=(const ParagraphCostCounter&) = delete;

  // Of a paragraph's text (in runs of the formats given, or one run).
  ParagraphCost Of(const RichParagraph& paragraph);

 private:
  struct Fonts;
  std::unique_ptr<Fonts> fonts_;
};

// The height of a text laid out in lines `width` wide, in twips: its
// paragraphs' spacing and lines (a table's row as tall as its tallest cell,
// each cell's paragraphs in lines as wide as its text, the table laid out
// in the width as the page lays it out, PlaceTable; a row of a table that
// the page lays out otherwise than a box shows it as the taller of the two:
// one whose edges give its widths and that the page narrows, as the text
// gives it; one whose words the page fits past its gaps, as wide as its
// words), added up a paragraph at a time
// (as a file is read, so that reading can stop where the text grows too
// long). A table is measured once it has ended (its columns follow all its
// rows): when a paragraph outside it, or of a row that does not join it,
// is added, or when anything is asked of what was added (Add's answer
// leaves out the table not yet ended, which a reader gives whole).
class TextHeight {
 public:
  explicit TextHeight(Twips width = kMeasureWidth);
  ~TextHeight();
  TextHeight(const TextHeight&) = delete;
  TextHeight& operator=(const TextHeight&) = delete;

  // Adds the paragraph; the limit the text goes past so far.
  LayoutLimit Add(const RichParagraph& paragraph);
  double height() const;
  // The different characters measured so far, counted in each font.
  std::size_t glyphs() const;
  // The fonts that fall back for scripts no face holds so far, each once
  // for each such script.
  std::size_t fallbackFonts() const;
  // The characters of shaped scripts (IsShaped) added so far, each paragraph
  // counted as it is added (a table's too, before the table is measured).
  std::size_t shapedCharacters() const { return shaped_; }
  // The tallest line a character of the fonts so far may take.
  double tallestLine() const;
  // What its paragraphs weigh by so far: the letters no installed face
  // holds and those drawn in a face their font falls back to are each found
  // so before they are measured (none counted once the fonts falling back
  // for them are past their bound).
  const LayoutWeights& weights() const { return weights_; }

 private:
  // The last row added is whole: it joins the table so far, or the table
  // so far is measured and it begins the next.
  void EndRow() const;
  // Measures the table added so far, if any: its height is added. (Kept
  // back until its rows are all in, it is a measure still to be taken:
  // asking for what was added takes it.)
  void MeasureTable() const;
  // The height of the table's rows placed so (narrowed past their longest
  // words, drawn at `scale`), each as tall as its tallest cell.
  std::vector<double> RowHeights(const std::vector<std::vector<TableCell>>& rows, bool narrowed, double scale) const;

  struct Fonts;  // each font measured once
  std::unique_ptr<Fonts> fonts_;
  Twips width_;
  mutable double height_ = 0;
  std::size_t shaped_ = 0;
  LayoutWeights weights_;
  // The paragraphs of the table being added, not measured yet; those of
  // its rows from `rowStart_` on not yet joined to its grid.
  mutable std::vector<RichParagraph> table_;
  mutable std::size_t rowStart_ = 0;
  mutable TableGrid grid_;
};

// The height of the whole text laid out in lines `width` wide, in twips.
double EstimateTextHeight(const RichText& text, Twips width = kMeasureWidth);

// The height of the tallest line a character in the format may take: a line
// of characters the font lacks is as high as the font they fall back to.
double EstimateLineHeight(const CharFormat& format);

// True when no word runs through the character, as a line may break beside
// it: white space and other controls, a line's end, an ideograph, kana or
// hangul (not a no-break space, which joins words).
bool BreaksWords(char32_t c);

// The longest stretch of a paragraph's characters that no line may break:
// characters between those that break words (BreaksWords), words joined by
// no-break spaces counted as one.
qsizetype LongestWord(const RichParagraph& paragraph);

// The limit the text goes past: longer than kMaxTextPages pages of
// kMeasurePageHeight, laid out kMeasureWidth wide, more than
// kMaxTextGlyphs characters in its fonts, a script no installed face
// holds in more than MostFallbackFonts fonts (each once for each script),
// or more than kMaxShapedCharacters characters of shaped scripts.
LayoutLimit ExceededLayoutLimit(const RichText& text);

}  // namespace doc
