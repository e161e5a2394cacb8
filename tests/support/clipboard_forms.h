// A box's own form of a text on the clipboard as any program could put it
// there: well formed, but as large as the largest paste a box takes (just
// under 32 MB), each shape past one limit of a text. Some pass a count the
// form gives before what it counts (paragraphs, a paragraph's runs, a run's
// characters, a font name's), others pass a limit only as they are read
// (runs, paragraphs' ends, characters spread over many paragraphs). And
// tables of a given shape in that form. Header-only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "document/rich_text.h"
#include "document/rich_text_wire.h"
#include "document/text_limits.h"

namespace testing_support {

struct HostileForm {
  const char* name;
  std::function<std::string()> bytes;
  doc::TextLimit limit;  // the limit it passes first
  doc::RichTextError error;  // as a box says it
};

namespace hostile_form_detail {

using namespace doc;

inline std::string Head(std::size_t paragraphs) {
  wire::Writer out;
  out.U64(paragraphs);
  return std::string(wire::kFormHeader) + out.Take();
}

// A paragraph's fields before its runs, and after them.
inline std::string ParagraphHead(std::size_t runs) {
  wire::Writer out;
  out.U8(0);
  for (int i = 0; i < 5; ++i) out.I32(0);
  out.U64(runs);
  return out.Take();
}
inline std::string ParagraphTail() {
  wire::Writer out;
  out.U64(0);  // no tab stops
  out.U8(0);   // the direction its first letter gives
  return out.Take();
}

// A run of `n` of the character `c`, in a font named by `fontLength` of
// the letter F.
inline void AppendRun(std::string& bytes, std::size_t n, char16_t c, bool bold, std::size_t fontLength = 1) {
  const auto string = [&bytes](std::size_t length, char16_t unit) {
    wire::Writer out;
    out.U64(length);
    bytes += out.bytes();
    const std::size_t at = bytes.size();
    bytes.resize(at + 2 * length);
    for (std::size_t i = 0; i < length; ++i) {
      bytes[at + 2 * i] = static_cast<char>(unit & 0xFF);
      bytes[at + 2 * i + 1] = static_cast<char>(unit >> 8);
    }
  };
  string(n, c);
  string(fontLength, u'F');
  wire::Writer out;
  CharFormat format;
  out.F64(format.pointSize);
  out.U8(bold ? 1 : 0);
  out.U8(0);
  out.U8(0);
  out.U64(format.color.rgba64());
  bytes += out.bytes();
}

// `paragraphs` paragraphs, each of `runs` runs of `n` of `c`, alternately
// plain and bold (so that no two neighbours are of one format).
inline std::string Paragraphs(std::size_t paragraphs, std::size_t runs, std::size_t n, char16_t c) {
  const std::string head = ParagraphHead(runs);
  const std::string tail = ParagraphTail();
  std::string bytes = Head(paragraphs);
  if (paragraphs == 1 && runs == 1) {
    AppendRun(bytes += head, n, c, false);
    return bytes + tail;
  }
  std::string plain;
  std::string bold;
  AppendRun(plain, n, c, false);
  AppendRun(bold, n, c, true);
  bytes.reserve(bytes.size() + paragraphs * (head.size() + runs * plain.size() + tail.size()));
  for (std::size_t p = 0; p < paragraphs; ++p) {
    bytes += head;
    for (std::size_t r = 0; r < runs; ++r) bytes += r % 2 ? bold : plain;
    bytes += tail;
  }
  return bytes;
}

// As many paragraphs of `runs` runs of `n` of `c` as fill `room` bytes.
inline std::string Filling(std::size_t room, std::size_t runs, std::size_t n, char16_t c) {
  std::string run;
  AppendRun(run, n, c, false);
  return Paragraphs(room / (ParagraphHead(runs).size() + runs * run.size() + ParagraphTail().size()), runs, n, c);
}

// One paragraph of as many runs of a `c` as fill `room` bytes.
inline std::string RunsFilling(std::size_t room, char16_t c) {
  std::string run;
  AppendRun(run, 1, c, false);
  return Paragraphs(1, room / run.size(), 1, c);
}

}  // namespace hostile_form_detail

// The shapes: 16 million letters in one run, 880 000 empty paragraphs,
// 860 000 runs in one paragraph, runs, paragraphs' ends and letters spread
// over 5700 paragraphs (fewer than a text may have), a font name of 16
// million letters.
inline std::vector<HostileForm> HostileForms() {
  using namespace hostile_form_detail;
  // Room for a header and a paragraph's head.
  const std::size_t room = static_cast<std::size_t>(kMaxTextFileBytes) - 1024;
  const std::size_t letters = room / 2 - 64;
  return {
      {"letters in one run", [=] { return Paragraphs(1, 1, letters, u'a'); }, TextLimit::Characters, RichTextError::TooManyCharacters},
      {"empty paragraphs", [=] { return Filling(room, 0, 0, u'a'); }, TextLimit::Paragraphs,
       RichTextError::TooManyParagraphs},
      {"alternating bold runs of a letter in one paragraph", [=] { return RunsFilling(room, u'a'); },
       TextLimit::Runs, RichTextError::TooManyRuns},
      {"alternating bold runs of a control character in one paragraph", [=] { return RunsFilling(room, u'\1'); },
       TextLimit::Runs, RichTextError::TooManyRuns},
      {"paragraphs of 150 runs of a letter", [=] { return Filling(room, 150, 1, u'a'); }, TextLimit::Runs,
       RichTextError::TooManyRuns},
      {"paragraphs of a run of 2900 form feeds", [=] { return Filling(room, 1, 2900, u'\f'); },
       TextLimit::Paragraphs, RichTextError::TooManyParagraphs},
      {"paragraphs of a run of 2900 letters", [=] { return Filling(room, 1, 2900, u'a'); }, TextLimit::Characters,
       RichTextError::TooManyCharacters},
      {"a font name of all its letters",
       [=] {
         std::string bytes = Head(1) + ParagraphHead(1);
         AppendRun(bytes, 1, u'a', false, letters);
         return bytes + ParagraphTail();
       },
       TextLimit::FontName, RichTextError::FontNameTooLong},
  };
}

// A table's shape: `rows` rows of `columns` cells `width` twips wide, their
// text `gap` twips within each edge, each cell `lines` paragraphs ("Line 0",
// "Line 1" ...; none: one empty paragraph).
struct TableShape {
  int rows = 1;
  int columns = 1;
  int lines = 0;
  doc::Twips width = 2000;
  doc::Twips gap = 60;
};

// The table alone in a box's own form.
inline std::string OwnFormTable(const TableShape& shape) {
  doc::RichText text;
  for (int r = 0; r < shape.rows; ++r) {
    for (int c = 0; c < shape.columns; ++c) {
      for (int l = 0; l < std::max(shape.lines, 1); ++l) {
        doc::RichParagraph p;
        if (shape.lines > 0) p.runs.push_back({QStringLiteral("Line %1").arg(l), doc::CharFormat{}});
        p.cell = doc::TableCell{r, c, c * shape.width, c * shape.width + shape.width, shape.gap, {}};
        text.paragraphs.push_back(std::move(p));
      }
    }
  }
  return doc::wire::WriteForm(text);
}

}  // namespace testing_support
