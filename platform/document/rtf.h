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
// character its share of the layout: a file of nothing but line breaks or
// format switches would otherwise cost minutes and gigabytes. Far more than
// any note, preface or summary needs; the largest text these allow loads
// into a box and prints in about a second (bench/document_bench.cpp).
inline constexpr std::size_t kMaxFileParagraphs = 100'000;
inline constexpr std::size_t kMaxFileRuns = 100'000;
inline constexpr std::size_t kMaxFileCharacters = 1'000'000;

// The limit a refused text went past.
enum class TextLimit { None, Paragraphs, Runs, Characters };

// The limit the text goes past (paragraphs first, then runs, then
// characters); None when it keeps within all three. Runs are counted as
// they stand: Normalize first to count neighbours of one format once.
TextLimit ExceededLimit(const RichText& text);

// The rich text of a file's bytes: RTF when they look like it; otherwise
// plain text, read as UTF-8 when it starts with a UTF-8 byte-order mark and
// else in the given code page, one paragraph per line in `plainFormat`.
// Adjacent runs of one format are merged. nullopt for a text past one of
// the limits above (reading stops there), the limit in `exceeded`.
std::optional<RichText> ReadRichTextFile(std::string_view bytes, int plainCodePage, const CharFormat& plainFormat = {},
                                         const AnsiCodec& codec = DefaultAnsiCodec(), TextLimit* exceeded = nullptr);

// RTF for the text. Characters the code page holds are written as its bytes
// (\'hh), the others as \uN, so that readers of either kind get the text.
std::string WriteRtf(const RichText& text, int codePage, const AnsiCodec& codec = DefaultAnsiCodec());

}  // namespace platform::doc
