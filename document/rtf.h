// RTF reading and writing for the rich-text subset a text box produces:
// fonts, sizes, bold, italic, underline, colours, alignment, indents,
// paragraph spacing and direction, tab stops (\tx), tables, \uN characters,
// and 8-bit text in code page 1252 or 932 (1255 and 1256 in fonts of the
// Hebrew and Arabic character sets). A table's row (\trowd, \trleft,
// \trgaph, \clbrdrt and the other sides, \cellx, then its cells' paragraphs,
// \intbl, each cell ended by \cell, and \row) is a row of cells
// (rich_text.h); a row that does not keep to a table's shape (a \cell with
// no row's definition, edges that go back or fall before the margin, more
// cells than edges or than a row may hold, a row without its end) is read
// as text, and a table within a cell as the cell's text. Everything else
// (pictures, fields' instructions, style sheets, document information) is
// skipped; its visible text, where it has any, is kept as plain runs.
//
// RTF files come from outside: the reader never trusts a number, a nesting
// depth or a font or colour index in them. Whatever the bytes, it returns
// some rich text, read as a text box will hold it: a paragraph ends wherever
// the box would end one, characters that are not text become what the box
// holds of them (HeldText, rich_text.h), and a font's name is read whole,
// whether written in bytes of a code page or as \uN.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "document/ansi_codec.h"
#include "document/rich_text.h"
#include "document/text_limits.h"

namespace doc {

// True when the bytes begin (after white space) with "{\rtf".
bool LooksLikeRtf(std::string_view bytes);

// The rich text of RTF bytes.
RichText ReadRtf(std::string_view bytes, const AnsiCodec& codec = DefaultAnsiCodec());

// A text read from a file keeps within the limits of text_limits.h.
// Judges a text's length as it is read: given each paragraph as it ends,
// false once the paragraphs so far are longer than a text may be.
using LengthCheck = std::function<bool(const RichParagraph&)>;

// The rich text of a file's bytes: RTF when they look like it (after a
// UTF-8 byte-order mark, if any); otherwise plain text, one paragraph per
// line in `plainFormat`. A byte-order mark decides how plain text is read
// (UTF-8, UTF-16 little- or big-endian); without one, as UTF-8 or in the
// given code page, or as UTF-16 where it reads clearly better
// (DecodePlainText, text_encoding.h). A surrogate without its partner or a
// last odd byte of UTF-16, and bytes that are not UTF-8 after its mark, are
// read as U+FFFD.
// Adjacent runs of one format are merged. nullopt for a text past one of
// the limits above or that `length` finds too long (reading stops there),
// the limit in `exceeded`; and, no limit passed (None), for plain text
// without a mark that is not of one encoding throughout
// (PlainReading::ChangesEncoding).
std::optional<RichText> ReadRichTextFile(std::string_view bytes, int plainCodePage, const CharFormat& plainFormat = {},
                                         const AnsiCodec& codec = DefaultAnsiCodec(), TextLimit* exceeded = nullptr,
                                         const LengthCheck& length = {});

// What a plain-text file holds, counted as ReadRichTextFile counts it as it
// reads it, its text not kept (a box with a layout check counts a file so
// before it asks the check to read it): the first limit it passes (the
// rest then unread), whether it is of one encoding throughout, and whether
// a box holds anything of it (a character, or a line's end).
struct PlainFileCount {
  TextLimit exceeded = TextLimit::None;
  bool oneEncoding = true;
  bool holdsText = false;
};
PlainFileCount CountPlainFile(std::string_view bytes, int codePage, const CharFormat& format,
                              const AnsiCodec& codec = DefaultAnsiCodec());

// RTF for the text, as a text box holds it (a character a box ends a
// paragraph at is written \par, a line separator \line). Characters the code
// page holds, in the text and in font names, are written as its bytes
// (\'hh), the others as \uN, so that readers of either kind get the text;
// each stretch of a run is written in the run's font of the character set
// of the script the stretch writes (177 for Hebrew, 178 for Arabic, else the
// document's), a font whose text writes several scripts once for each, and
// text in a set other than the document's as \uN. A paragraph that says which way it
// runs is written \rtlpar or \ltrpar, its alignment to the page's sides.
std::string WriteRtf(const RichText& text, int codePage, const AnsiCodec& codec = DefaultAnsiCodec());

}  // namespace doc
