// The content of a page of a PDF that Qt's writer made, as the mending of
// its text (pdf_fonts.h) reads and changes it: the text objects and the
// glyph codes each shows, where their operators lie, and text put into the
// content at those places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QPDFPageObjectHelper;

namespace doc::pdf_mend {

// A glyph code a text object shows, and where its showing operator lies in
// the page's content: from its first operand to just past the operator.
struct ShownCode {
  std::uint16_t code;
  std::uint32_t begin;
  std::uint32_t end;
};

struct ShownRun {
  std::string font;  // the font resource name
  std::vector<ShownCode> codes;
};

struct PageScan {
  std::vector<ShownRun> runs;  // one per text object, in the content's order
  // Just past the page's first matrix (Qt's from the device's dots to the
  // page), where text placed in dots can be added: npos when there is none.
  std::size_t afterPageMatrix = std::string::npos;
};

// Per text object (BT ... ET) of a page's content, its font resource and the
// two-byte codes it shows; Qt's writer makes one text object per text item
// and shows each glyph as a hex string of its own. A font without a bold face
// is made bold by showing its glyphs twice, the second time inside a marked
// span whose replacement text is empty (so that the text copies once): codes
// shown inside a span that has a replacement text are not the item's own
// glyphs and are left out. A plain scan: the content is the writer's own,
// and a page that does not pair up teaches nothing.
PageScan ScanPage(const std::string& content);

// A page's content streams, decoded and joined.
std::string PageContent(QPDFPageObjectHelper& page);

// Text to put into a page's content at an offset.
struct Insertion {
  std::size_t at;
  std::string text;
};

// The content with each insertion put in at its offset (those at one offset
// in the order given).
std::string WithInsertions(const std::string& content, std::vector<Insertion> insertions);

}  // namespace doc::pdf_mend
