// RTF reading and writing for the rich-text subset a text box produces:
// fonts, sizes, bold, italic, underline, colours, alignment, indents,
// paragraph spacing, \uN characters, and 8-bit text in code page 1252 or
// 932. Everything else (pictures, tables, fields' instructions, style
// sheets, document information) is skipped; its visible text, where it has
// any, is kept as plain runs.
//
// RTF files come from outside: the reader never trusts a number, a nesting
// depth or a font or colour index in them. Whatever the bytes, it returns
// some rich text.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/document/ansi_codec.h"
#include "platform/document/rich_text.h"

namespace platform::doc {

// True when the bytes begin (after white space) with "{\rtf".
bool LooksLikeRtf(std::string_view bytes);

// The rich text of RTF bytes.
RichText ReadRtf(std::string_view bytes, const AnsiCodec& codec = DefaultAnsiCodec());

// What a text read from a file may hold at most. Each paragraph costs a
// block in a text box and a paragraph in print, each run (a stretch of one
// format; neighbours of one format are one run) a fragment in both, each
// character its share of the layout, and each font (a font name at a size,
// bold or not, italic or not) a look-up among the system's fonts and a
// place among the formats a text box compares every run with: a file of
// nothing but line breaks, format switches or font names would otherwise
// cost minutes and gigabytes. Far more than any note, preface or summary
// needs. How long the text is once laid out is bounded as well
// (text_extent.h).
inline constexpr std::size_t kMaxFileParagraphs = 30'000;
inline constexpr std::size_t kMaxFileRuns = 30'000;
inline constexpr std::size_t kMaxFileCharacters = 300'000;
inline constexpr std::size_t kMaxFileFonts = 200;

// The limit a refused text went past. Length is a text's length once laid
// out, which the caller of ReadRichTextFile judges (text_extent.h).
enum class TextLimit { None, Paragraphs, Runs, Characters, Fonts, Length };

// Judges a text's length as it is read: given each paragraph as it ends,
// false once the paragraphs so far are longer than a text may be.
using LengthCheck = std::function<bool(const RichParagraph&)>;

// The limit the text goes past (paragraphs first, then runs, characters
// and fonts); None when it keeps within all four. Runs are counted as they
// stand: Normalize first to count neighbours of one format once.
TextLimit ExceededLimit(const RichText& text);

// The rich text of a file's bytes: RTF when they look like it; otherwise
// plain text, read as UTF-8 when it starts with a UTF-8 byte-order mark and
// else in the given code page, one paragraph per line in `plainFormat`.
// Adjacent runs of one format are merged. nullopt for a text past one of
// the limits above or that `length` finds too long (reading stops there),
// the limit in `exceeded`.
std::optional<RichText> ReadRichTextFile(std::string_view bytes, int plainCodePage, const CharFormat& plainFormat = {},
                                         const AnsiCodec& codec = DefaultAnsiCodec(), TextLimit* exceeded = nullptr,
                                         const LengthCheck& length = {});

// RTF for the text. Characters the code page holds are written as its bytes
// (\'hh), the others as \uN, so that readers of either kind get the text.
std::string WriteRtf(const RichText& text, int codePage, const AnsiCodec& codec = DefaultAnsiCodec());

}  // namespace platform::doc
