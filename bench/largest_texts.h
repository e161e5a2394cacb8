#pragma once
// The largest texts a note, preface or summary may be, as RTF: every limit
// of a text (text_limits.h, text_extent.h) reached in the shapes that cost
// most, for the benchmarks that load, print, type into and lay them out in
// the layout check's child.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "document/ansi_codec.h"
#include "document/rich_text.h"
#include "document/rtf.h"
#include "document/text_extent.h"
#include "document/text_limits.h"
#include "support/unheld_script.h"
#include "support/table_rtf.h"

namespace bench {

// The largest texts a note, preface or summary may be (rtf.h, text_extent.h),
// in the shapes that cost most:
//   0  switches: one paragraph of doc::kMaxParagraphRuns runs, bold and plain by
//      turns, one character each (one long word: `\b a\b0 b` repeated)
//   1  words: one paragraph of doc::kMaxFileCharacters characters in words,
//      doc::kMaxParagraphRuns runs
//   2  paragraphs: doc::kMaxFileParagraphs paragraphs of one run each, bold and
//      plain by turns, doc::kMaxFileCharacters characters
//   3  one word: doc::kMaxFileCharacters characters without a space
//   4  tall: lines at the largest size (1638 points), as many as the
//      length a text may have allows
//   5  spaced: paragraphs 22 inches apart, as many as that length allows
//   6  fonts: doc::kMaxFileFonts fonts and sizes by turns in words,
//      doc::kMaxParagraphRuns runs
//   7  glyphs: doc::kMaxTextGlyphs different ideographs and sizes (four sizes)
//   8  no-break spaces at 1638 points, as many as the length allows
//   9  tabs at 1638 points, as many as the length allows
//  10  joined: words joined by no-break spaces at 43 points, as many as the
//      length allows
//  11  directions: doc::kMaxBidiControls marks of direction, in pairs round words
//  12  fallback: a script no installed font holds (support/unheld_script.h) in
//      doc::kMaxFallbackFonts sizes
//  13  font names: doc::kMaxParagraphRuns runs in fonts with names doc::kMaxFontNameLength long
//  14  right to left: Hebrew and Latin words by turns, bold and plain by
//      turns, so that each bold Latin word stands between a plain run's
//      Hebrew and Latin words; doc::kMaxParagraphRuns runs in one paragraph,
//      or as many as doc::kMaxShapedCharacters allows
//  15  shaped: Devanagari words, whose reph and vowel signs drawn before
//      their consonants the PDF marks with their text, bold and plain by
//      turns; doc::kMaxParagraphRuns runs in one paragraph, or as many as
//      doc::kMaxShapedCharacters allows
//  16  table: a table of doc::kMaxTableColumns framed columns, a word in each of
//      its cells, as many rows as doc::kMaxTableParagraphs cells allow
//  17  table rows: a table of four framed columns, two words in each cell, as
//      many rows as doc::kMaxTableParagraphs cells allow
//  18  tab stops: doc::kMaxFileParagraphs paragraphs of doc::kMaxTabStops stops
//      each, doc::kMaxTabs tabs in paragraphs of as many as
//      doc::kMaxTabSquares allows, doc::kMaxFileCharacters characters
//  19  table and lines: the table of shape 16, then lines of words to
//      doc::kMaxFileParagraphs paragraphs and doc::kMaxFileCharacters characters
//  20  glyphs in one size: doc::kMaxTextGlyphs different ideographs in one
//      paragraph, one size (each glyph printed as well as painted: more
//      than shape 7 costs, whose sizes share their glyphs in print)
//  21  glyphs in paragraphs: the same in paragraphs of 1000 (more than in
//      one, or in paragraphs of 20 or 100)
//  22  Tibetan: words of stacks (a letter, two joined below it and a vowel
//      sign) in one paragraph, doc::kMaxShapedCharacters characters
//  23  Thai: words without spaces in one paragraph (its line breaks are
//      found by a dictionary), doc::kMaxShapedCharacters characters
//  24  Arabic: joined words in one paragraph, doc::kMaxShapedCharacters
//      characters
//  25  unheld at length: words of a script no installed font holds
//      (support/unheld_script.h, shaped) in one size,
//      doc::kMaxShapedCharacters letters
// Shapes 4, 5, 8 and 9 are the texts that once froze the box, as long as a
// text may be. Texts that hold several things near their counts together,
// each within every count but past what a text may cost together, are
// tests/support/combined_texts.h (BM_CountText, BM_OpenCountedText in
// layout_probe_bench.cpp).
inline constexpr std::int64_t kLargestShapes = 26;

// The characters of shaped scripts (doc::IsShaped) in `rtf`'s \uN escapes.
inline std::size_t ShapedEscapes(const std::string& rtf) {
  std::size_t shaped = 0;
  for (std::size_t at = rtf.find("\\u"); at != std::string::npos; at = rtf.find("\\u", at + 2)) {
    if (doc::IsShaped(static_cast<char32_t>(std::strtoul(rtf.c_str() + at + 2, nullptr, 10)))) ++shaped;
  }
  return shaped;
}

// `piece` (RTF) repeated as often as doc::kMaxShapedCharacters allows.
inline std::string MostShaped(const std::string& piece) {
  const std::size_t each = std::max<std::size_t>(ShapedEscapes(piece), 1);
  std::string rtf;
  for (std::size_t n = 0; n + each <= doc::kMaxShapedCharacters; n += each) rtf += piece;
  return rtf;
}

// The code points as RTF escapes.
inline std::string Escaped(std::initializer_list<char32_t> letters) {
  std::string rtf;
  for (const char32_t c : letters) rtf += "\\u" + std::to_string(c) + "?";
  return rtf;
}

// `count` ideographs from U+4E00 on, in `sizes` sizes from 10 points up,
// a paragraph ended after each `perParagraph` (0: none ended).
inline std::string Ideographs(int sizes, int count, int perParagraph = 0) {
  std::string rtf;
  for (int size = 0; size < sizes; ++size) {
    rtf += "\\fs" + std::to_string(20 + 2 * size) + " ";
    for (int i = 0; i < count; ++i) {
      rtf += "\\u" + std::to_string(0x4E00 + i) + "?";
      if (perParagraph > 0 && (i + 1) % perParagraph == 0) rtf += "\\par ";
    }
  }
  return rtf;
}

// `piece` repeated as often as the length a text may have allows.
inline std::string Longest(const std::string& head, const std::string& piece) {
  const auto fits = [&](std::size_t n) {
    std::string rtf = head;
    for (std::size_t i = 0; i < n; ++i) rtf += piece;
    doc::TextLimit exceeded = doc::TextLimit::None;
    doc::TextHeight height;
    return doc::ReadRichTextFile(rtf + "}", 1252, {}, doc::DefaultAnsiCodec(), &exceeded,
                            [&height](const doc::RichParagraph& p) { return height.Add(p) == doc::LayoutLimit::None; })
        .has_value();
  };
  std::size_t lo = 0;
  std::size_t hi = 1;
  while (hi < (1u << 20) && fits(hi)) hi *= 2;
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  std::string rtf = head;
  for (std::size_t i = 0; i < lo; ++i) rtf += piece;
  return rtf + "}";
}

inline std::string LargestRtf(std::int64_t shape) {
  std::string rtf = "{\\rtf1 ";
  switch (shape) {
    case 0:
      for (std::size_t i = 0; i < doc::kMaxParagraphRuns / 2; ++i) rtf += "\\b a\\b0 b";
      break;
    case 1: {
      const std::string word((doc::kMaxFileCharacters / doc::kMaxParagraphRuns) - 1, 'w');
      for (std::size_t i = 0; i < doc::kMaxParagraphRuns / 2; ++i) rtf += "\\b " + word + " \\b0 " + word + " ";
      break;
    }
    case 2: {
      const std::string line(doc::kMaxFileCharacters / doc::kMaxFileParagraphs - 1, 'w');
      for (std::size_t i = 0; i < doc::kMaxFileParagraphs; ++i) rtf += (i % 2 ? "\\b0 " : "\\b ") + line + " \\par ";
      break;
    }
    case 3:
      rtf += std::string(doc::kMaxFileCharacters, 'w');
      break;
    case 4:
      return Longest("{\\rtf1\\fs3276 ", "a ");
    case 5:
      return Longest("{\\rtf1 ", "\\pard\\sb31680\\sa31680 a\\par ");
    case 6: {
      // Fonts by name and size: doc::kMaxFileFonts / 4 names at four sizes.
      rtf = "{\\rtf1{\\fonttbl";
      const std::size_t names = doc::kMaxFileFonts / 4;
      for (std::size_t f = 0; f < names; ++f) rtf += "{\\f" + std::to_string(f) + " Font " + std::to_string(f) + ";}";
      rtf += "}";
      const std::string word((doc::kMaxFileCharacters / doc::kMaxParagraphRuns) - 1, 'w');
      for (std::size_t i = 0; i < doc::kMaxParagraphRuns; ++i) {
        const std::size_t font = i % doc::kMaxFileFonts;
        rtf += "\\f" + std::to_string(font % names) + "\\fs" + std::to_string(20 + 2 * (font / names)) + " " + word + " ";
      }
      break;
    }
    case 7:
      rtf += Ideographs(4, static_cast<int>(doc::kMaxTextGlyphs / 4) - 1);
      break;
    case 8:
      return Longest("{\\rtf1\\fs3276 x", "\\~");
    case 9:
      return Longest("{\\rtf1\\fs3276 ", "\\tab ");
    case 10:
      return Longest("{\\rtf1\\fs86 ", "word\\~");
    case 11:
      for (std::size_t i = 0; i < doc::kMaxBidiControls / 2; ++i) rtf += "\\u8235?word\\u8236? ";
      break;
    case 14: {
      // "שלום abcd " plain, "fghiשלום " bold: the Latin words run on from
      // one run into the next, which splits the plain run.
      const std::string hebrew = "\\u1513?\\u1500?\\u1493?\\u1501?";
      const std::size_t pairs = std::min(doc::kMaxParagraphRuns / 2, doc::kMaxShapedCharacters / 8);
      for (std::size_t i = 0; i < pairs; ++i) rtf += "\\b0 " + hebrew + " abcd \\b fghi" + hebrew + " ";
      break;
    }
    case 15: {
      // नेटवर्क, रिपोर्ट
      const std::string network = "\\u2344?\\u2375?\\u2335?\\u2357?\\u2352?\\u2381?\\u2325?";
      const std::string report = "\\u2352?\\u2367?\\u2346?\\u2379?\\u2352?\\u2381?\\u2335?";
      const std::size_t pairs = std::min(doc::kMaxParagraphRuns / 2, doc::kMaxShapedCharacters / 14);
      for (std::size_t i = 0; i < pairs; ++i) rtf += "\\b0 " + network + " \\b " + report + " ";
      break;
    }
    case 20:
      rtf += Ideographs(1, static_cast<int>(doc::kMaxTextGlyphs) - 1);
      break;
    case 21:
      rtf += Ideographs(1, static_cast<int>(doc::kMaxTextGlyphs) - 1, 1000);
      break;
    case 22:
      // སྐྱེ་ repeated: a stack of three letters under a vowel sign, then a tsheg.
      rtf += MostShaped(Escaped({0x0F66, 0x0F90, 0x0FB1, 0x0F7A, 0x0F0B}));
      break;
    case 23:
      // รายงานเครือข่าย ("network report"), no spaces between words.
      rtf += MostShaped(Escaped({0x0E23, 0x0E32, 0x0E22, 0x0E07, 0x0E32, 0x0E19, 0x0E40, 0x0E04, 0x0E23, 0x0E37,
                                 0x0E2D, 0x0E02, 0x0E48, 0x0E32, 0x0E22}));
      break;
    case 24:
      // شبكة تقرير ("network report")
      rtf += MostShaped(Escaped({0x0634, 0x0628, 0x0643, 0x0629}) + " " + Escaped({0x062A, 0x0642, 0x0631, 0x064A, 0x0631}) + " ");
      break;
    case 25:
      rtf += MostShaped(testing_support::UnheldRtf() + " ");
      break;
    case 18: {
      // doc::kMaxTabs tabs, "abc" between each, in paragraphs of as many as
      // the squares of their tabs allow; the rest a word each.
      std::string stops = "\\pard";
      for (std::size_t s = 1; s <= doc::kMaxTabStops; ++s) stops += "\\tx" + std::to_string(s * 300);
      const std::size_t each = doc::kMaxTabSquares / doc::kMaxTabs;
      std::string tabbed;
      for (std::size_t i = 0; i < each; ++i) tabbed += "abc\\tab ";
      const std::size_t full = doc::kMaxTabs / each;
      const std::size_t rest = doc::kMaxFileParagraphs - full;
      const std::size_t left = doc::kMaxFileCharacters - full * 4 * each;
      const std::string word(left / rest - 1, 'w');
      for (std::size_t i = 0; i < doc::kMaxFileParagraphs; ++i) rtf += stops + " " + (i < full ? tabbed : word) + "\\par ";
      break;
    }
    case 19: {
      const std::size_t rows = doc::kMaxTableParagraphs / doc::kMaxTableColumns;
      const std::string row = testing_support::FramedTableRow(doc::kMaxTableColumns, 480, "w");
      for (std::size_t r = 0; r < rows; ++r) rtf += row;
      const std::size_t cells = rows * doc::kMaxTableColumns;
      const std::size_t lines = doc::kMaxFileParagraphs - cells - 1;
      std::string line = "\\pard ";
      for (std::size_t i = 0; i + 10 <= (doc::kMaxFileCharacters - cells) / lines; i += 10) line += "wwwwwwwww ";
      for (std::size_t i = 0; i < lines; ++i) rtf += line + "\\par ";
      break;
    }
    case 16:
    case 17: {
      const std::size_t columns = shape == 16 ? doc::kMaxTableColumns : 4;
      const std::string row =
          testing_support::FramedTableRow(columns, shape == 16 ? 480 : 2500, shape == 16 ? "w" : "WAN link");
      for (std::size_t r = 0; r < doc::kMaxTableParagraphs / columns; ++r) rtf += row;
      break;
    }
    case 12:
      for (std::size_t size = 0; size < doc::kMaxFallbackFonts; ++size) {
        rtf += "\\fs" + std::to_string(20 + 2 * size) + " ";
        for (int i = 0; i < 100; ++i) rtf += testing_support::UnheldRtf(3) + " ";
      }
      break;
    default: {
      rtf = "{\\rtf1{\\fonttbl";
      for (int f = 0; f < 4; ++f) {
        rtf += "{\\f" + std::to_string(f) + " " + std::string(static_cast<std::size_t>(doc::kMaxFontNameLength - 1), 'n') +
               std::to_string(f) + ";}";
      }
      rtf += "}";
      for (std::size_t i = 0; i < doc::kMaxParagraphRuns; ++i) rtf += "\\f" + std::to_string(i % 4) + " word ";
      break;
    }
  }
  return rtf + "}";
}

inline const char* LargestShapeName(std::int64_t shape) {
  static const char* const kNames[] = {"switches", "words",  "paragraphs", "one_word",   "tall",
                                       "spaced",   "fonts",  "glyphs",     "no_break",   "tabs",
                                       "joined",   "directions", "fallback", "font_names", "right_to_left",
                                       "shaped",   "table",  "table_rows", "tab_stops", "table_and_lines",
                                       "glyphs_one_size", "glyphs_paragraphs", "tibetan", "thai", "arabic",
                                       "unheld_long"};
  return kNames[std::clamp<std::int64_t>(shape, 0, kLargestShapes - 1)];
}

}  // namespace bench
