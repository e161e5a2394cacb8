// Shared conversions for logged numbers, times and addresses, and the
// reading of zero-terminated texts. Stateless except where they read the
// open logfile (gLogFileNumber) or the locale's code page (gLCID).
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/byte_cursor.h"

// The date value (days since 1899-12-30, fraction = time of day) of a logged
// time: (nanoseconds / 1e9 + seconds + offset1 + offset2) / 86400 + 25569 +
// zoneHours / 24; 25569 is the day number of 1970-01-01.
double ConvertLogTimeToDate(std::int32_t seconds, std::int32_t zoneHours, std::int32_t nanoseconds, std::int32_t offset1,
                            std::int32_t offset2);

// A logged signed word read as unsigned.
std::int32_t ConvertToUnsigned16(std::int16_t value);
double ConvertToUnsigned32(std::int32_t value);
// A 64-bit counter from its two words (stored low word first in logfiles).
double CombineUnsigned64(std::int32_t high, std::int32_t low);

// current - previous; when the counter fell, it wrapped once at 2^32.
inline double ComputeCounterDelta(double previous, double current) {
  if (current >= previous) return current - previous;
  return 4294967296.0 - previous + current;
}

// The four bytes b1 (most significant) .. b4 joined with UI text 202: order 0
// gives b1.b2.b3.b4, order -1 gives b4.b3.b2.b1 (an address stored in network
// order and read as a little-endian number); any other order gives "".
QString FormatIPv4Address(std::int32_t address, std::int16_t order);

// Eight upper-case hexadecimal groups; the FIRST run of zero groups (not the
// longest) is written "::", zero groups of later runs as "0".
QString FormatIPv6Address(std::span<const std::uint8_t, 16> bytes);

// x when x is whole, else floor(x) + 1.
double RoundUpToInteger(double x);

// Reads the open logfile (gLogFileNumber) from a 1-based position up to a
// zero byte, each byte a character of the locale's code page; a text that
// reaches the end of the file ends there. The file is left positioned after
// the zero byte. Throws core::FileError when no logfile is open or the
// position lies before the file's first byte.
QString ReadZeroTerminatedString(std::int64_t position);

namespace core {

// The zero-terminated text at the cursor, read only inside its window: a
// text that reaches the window's end without a zero byte ends there. The
// cursor is left after the zero byte (or at the end).
QString ReadZeroTerminatedText(platform::ByteCursor& cursor);

// A decimal number in the C locale written as text, as the registry and the
// profile files store numbers: the whole text (blanks and tabs around it and
// a leading "+" allowed) and nothing else, finite; otherwise no value.
std::optional<double> ParseDecimalText(std::string_view text);

// A number as a 32-bit integer: fractions round to even, as the original
// conversion does; a number outside the range has no value.
std::optional<std::int32_t> RoundToInt32(double value);

// The day number of 1970-01-01 in date values.
inline constexpr double kUnixEpochDate = 25569.0;

// A date value as text in the general date and time form of the user's
// regional settings (short date, then the time without a zone); empty for
// a value that is not finite. Date values are already in the logfile's
// zone and are shown as they are.
QString GeneralDateText(double date);

// A count as a message says it, its thousands apart: "300,000", as both the
// program's locales (English and Japanese) write one.
QString CountText(qint64 count);

}  // namespace core
