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
// one's glyph from its font, and the layout check's child paints each: some
// 45 microseconds a character, so that 50 000 ideographs in four sizes took
// the child 2.2 s of its 2 and were taken or refused by chance; as many as
// this take it about 0.9 s.
inline constexpr std::size_t kMaxTextGlyphs = 20'000;

// The most fonts (a name at a size, bold or not, italic or not) that may
// fall back for scripts that no installed face holds, a font counted once
// for each such script it writes. Each looks the script up among every
// installed face again: a quarter of a second and more each, on the screen
// and again in print. (A script some face holds is found at once.) A
// paragraph's are counted before any of its characters is measured, and a
// paragraph past the bound is not measured.
inline constexpr std::size_t kMaxFallbackFonts = 4;

// The limit of what a text lays out that it goes past.
enum class LayoutLimit { None, Length, Glyphs, FallbackFonts };

// The limit a text of this length (in twips), these characters in their
// fonts and these fonts falling back for one script goes past (TextHeight
// and TextTally both judge by it).
LayoutLimit ExceededLayoutLimit(double length, std::size_t glyphs, std::size_t fallbackFonts);

// The height of a text laid out in lines `width` wide, in twips: its
// paragraphs' spacing and lines (a table's row as tall as its tallest cell,
// each cell's paragraphs in lines as wide as its text, the table laid out
// in the width as the page lays it out, PlaceTable; a row of a table whose
// edges give its widths and that this narrows as the taller of it so and
// as the text gives it, as a box shows it), added up a paragraph at a time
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
  // The tallest line a character of the fonts so far may take.
  double tallestLine() const;

 private:
  // The last row added is whole: it joins the table so far, or the table
  // so far is measured and it begins the next.
  void EndRow() const;
  // Measures the table added so far, if any: its height is added. (Kept
  // back until its rows are all in, it is a measure still to be taken:
  // asking for what was added takes it.)
  void MeasureTable() const;
  // The height of the table's rows placed so, each as tall as its tallest cell.
  std::vector<double> RowHeights(const std::vector<std::vector<TableCell>>& rows, bool narrowed) const;

  struct Fonts;  // each font measured once
  std::unique_ptr<Fonts> fonts_;
  Twips width_;
  mutable double height_ = 0;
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
// kMaxTextGlyphs characters in its fonts, or a script no installed face
// holds in more than kMaxFallbackFonts fonts (each once for each script).
LayoutLimit ExceededLayoutLimit(const RichText& text);

}  // namespace doc
