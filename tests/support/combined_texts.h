// Texts that keep within every count of a text, each thing near its own
// count, but hold several such things together: their costs add up, so that
// each costs the layout check's child more than any one thing at its count.
// Each is refused by the count of what the text costs whole (TextCost), on
// every run; the tests check the verdict, bench/layout_probe_bench.cpp what
// each would cost.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "document/rich_text.h"
#include "document/text_limits.h"
#include "support/table_rtf.h"

namespace testing_support {

struct CombinedText {
  const char* name;
  bool html = false;  // pasted as HTML, else an RTF file
  std::string bytes;
};

namespace combined {

inline std::string Repeat(const std::string& piece, std::size_t n) {
  std::string s;
  s.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) s += piece;
  return s;
}

// A paragraph's 64 tab stops, 150 twips apart from `first`.
inline std::string Stops(int first) {
  std::string stops = "\\pard";
  for (std::size_t s = 0; s < doc::kMaxTabStops; ++s) stops += "\\tx" + std::to_string(first + static_cast<int>(s) * 150);
  return stops + " ";
}

// `count` characters of Tibetan words (a stack of three letters under a
// vowel sign, then a tsheg) as RTF escapes.
inline std::string Tibetan(std::size_t count) {
  static const char* const kWord[] = {"\\u3942?", "\\u3984?", "\\u4017?", "\\u3962?", "\\u3851?"};
  std::string rtf;
  for (std::size_t i = 0; i < count; ++i) rtf += kWord[i % 5];
  return rtf;
}

}  // namespace combined

// The texts:
//   0  a Tibetan line of 59 990 letters and 31 990 short lines
//   1  30 000 paragraphs of 64 tab stops, 12 000 tabs in 250 of them
//   2  the same with the stops past the paper's edge, the tabs in 3000
//      paragraphs of four
//   3  the largest table (64 columns of a word, 10 000 cells), then lines to
//      the most paragraphs and tabs a text may have
//   4  4088 rows of one cell of Japanese, pasted as HTML
inline std::vector<CombinedText> CombinedTexts() {
  using namespace combined;
  std::vector<CombinedText> texts;
  texts.push_back({"Tibetan line and short lines", false,
                   "{\\rtf1 " + Tibetan(59'990) + "\\par " + Repeat("A line\\par ", 31'990) + "}"});
  texts.push_back({"tab stops and tabs", false,
                   "{\\rtf1 " + Repeat(Stops(150) + Repeat("abc\\tab ", 48) + "\\par ", 250) +
                       Repeat(Stops(150) + "A line\\par ", 29'750) + "}"});
  texts.push_back({"tab stops past the edge and tabs", false,
                   "{\\rtf1 " + Repeat(Stops(15'000) + "a\\tab b\\tab c\\tab d\\tab e\\par ", 3'000) +
                       Repeat(Stops(15'000) + "A line\\par ", 27'000) + "}"});
  {
    const std::size_t rows = doc::kMaxTableParagraphs / doc::kMaxTableColumns;
    const std::size_t cells = rows * doc::kMaxTableColumns;
    const std::size_t tabbed = doc::kMaxTabs / 4;
    const std::size_t lines = doc::kMaxFileParagraphs - cells - tabbed - 2;
    texts.push_back({"largest table and lines", false,
                     "{\\rtf1 " + Repeat(FramedTableRow(doc::kMaxTableColumns, 480, "w"), rows) + "\\pard " +
                         Repeat("a\\tab b\\tab c\\tab d\\tab e\\par ", tabbed) + Repeat("A line\\par ", lines) + "}"});
  }
  {
    std::string html = "<html><body><table border=1>";
    for (int r = 0; r < 4088; ++r) {
      html += "<tr><td>\xE5\x9B\x9E\xE7\xB7\x9A\xE3\x81\xAE\xE4\xBD\xBF\xE7\x94\xA8\xE7\x8E\x87\xE3\x81\xAF"  // 回線の使用率は
              "\xE6\x98\xBC\xE3\x81\xAE\xE9\x96\x93\xE9\xAB\x98\xE3\x81\x84\xE3\x81\xBE\xE3\x81\xBE"      // 昼の間高いまま
              "\xE3\x81\xA7\xE3\x81\x97\xE3\x81\x9F " +                                                      // でした
              std::to_string(r) + "</td></tr>";
    }
    texts.push_back({"rows of Japanese pasted as HTML", true, html + "</table></body></html>"});
  }
  return texts;
}

}  // namespace testing_support
