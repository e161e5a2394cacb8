// How the bytes of a plain-text file are read. A byte-order mark decides
// (UTF-8, UTF-16 little- or big-endian). A file without one is read the way
// its bytes make most sense: the 8-bit reading (UTF-8 where the bytes are
// valid UTF-8, else the machine's code page) and UTF-16 of either order are
// each judged by what they give on the file's start, and UTF-16 is taken
// only where it reads clearly better. So a text of a code page with a stray
// zero byte (a crash or a preallocation leaves them) reads as that text,
// and Japanese in UTF-16 reads as Japanese whether or not a line holds
// ASCII, and from three characters on. The rest of the file is judged as it
// is read, so that a file of two encodings is refused, not shown half as
// garbage.
#pragma once

#include <QString>

#include <QStringView>

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "document/ansi_codec.h"

namespace doc {

// How much of a file without a mark chooses its reading: far more than any
// text needs to show what it is. (The rest is judged only against the
// reading chosen, as it is read.)
inline constexpr std::size_t kJudgedBytes = 64 * 1024;

// The byte-order mark of UTF-8, which a writer may put before any text.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The text of a plain-text file's bytes, `codePage` the machine's (1252, or
// 932 under 1041). An odd last byte of UTF-16 and a surrogate without its
// partner read as U+FFFD, a mark alone as an empty text. Read as UTF-8 or in
// the code page, the zero bytes are left out (in neither are they part of a
// character: "日\0本" in code page 932 reads as 日本). None for a file
// without a mark that is not of one encoding throughout (see
// PlainReading::ChangesEncoding).
//
// The judge gives each reading points of doubt: for a character no text
// holds (U+FFFD, unassigned, private-use, a noncharacter, a control or
// invisible format character; a NUL for each zero byte it stands for), an
// ideograph that no Japanese code page writes, and a character odd where it
// stands (letters of two scripts with nothing between, a capital after a
// small letter, a digit against a letter of an alphabet, or between
// Japanese and half-width katakana, punctuation such as "," or "(" inside a
// word, a rare character one of whose bytes is zero). A reading in which a
// box holds nothing but ends of lines (bytes of control characters,
// U+FFFC, zeros) is taken first. UTF-16 is taken when twice its points are
// fewer than the 8-bit reading's, NULs counted alike in both (an odd count
// of bytes: the U+FFFD the last one reads as counts in UTF-16's points);
// bytes that are ASCII but for zeros need a further character's worth
// unless they read as kana, and a text of fewer than eight characters of
// UTF-16 one more for each character it is short of eight, so that a short
// label of a code page ("0.3RXñ") reads as written, unless it reads as
// Japanese of three characters or more: kana and common ideographs need
// nothing more, ideographs alone a point for each character short of six.
std::optional<QString> DecodePlainText(std::string_view bytes, int codePage,
                                       const AnsiCodec& codec = DefaultAnsiCodec());

// Takes a piece of a file's text as it is read: false stops the reading.
using TextPieceTaker = std::function<bool(QStringView)>;

// About how many bytes of a file each piece of its text is read from.
inline constexpr std::size_t kPieceBytes = 64 * 1024;

// How a reading of a file in pieces ended: with its whole text given, or
// stopped by its taker, or stopped where a stretch of a file without a mark
// reads clearly better in an encoding other than the one its first
// kJudgedBytes chose (or in which it holds nothing but ends of lines, or
// that is UTF-8 where it is read in the code page): the file is not of one
// encoding throughout, and one reading would show part of it as garbage.
enum class PlainReading { Whole, Stopped, ChangesEncoding };

// The text DecodePlainText gives, read a piece at a time: each piece of
// whole characters, read from about `pieceBytes` of the file, is given to
// `take` before the next is read, so that a reader that counts the text as
// it comes stops a file past its count without reading the rest. The
// pieces joined are the text, however large they are. Each stretch of a
// file without a mark is judged as it is read, in stretches of 2 kB and
// ever shorter ones at its end: a piece is given once the stretches that
// begin in it are judged.
PlainReading DecodePlainTextInPieces(std::string_view bytes, int codePage, const AnsiCodec& codec,
                                     const TextPieceTaker& take, std::size_t pieceBytes = kPieceBytes);

}  // namespace doc
