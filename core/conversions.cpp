/*
 * Converts logged values for reports: log times into day-numbered date values, signed words read
 * as unsigned, IPv4 and IPv6 addresses into text, and decimal text into numbers. It also reads
 * zero-terminated code-page texts from the open logfile or from a cursor window.
 * ReadZeroTerminatedString finds the file through gLogFileNumber, reads through
 * ReadZeroTerminatedText, and then stores the 1-based position after the terminator in the file.
 * The date helpers share kUnixEpochDate, so ConvertLogTimeToDate and GeneralDateText agree that
 * day 25569 is 1970-01-01.
 */
#include "conversions.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/code_page.h"
#include "core/data_files.h"
#include "core/text_lookup.h"

double ConvertLogTimeToDate(std::int32_t seconds, std::int32_t zoneHours, std::int32_t nanoseconds, std::int32_t offset1,
                            std::int32_t offset2) {
  // Nanoseconds become a fraction of a second before the offsets are added. Seconds 86400,
  // nanoseconds 500000000, both offsets 0 and zoneHours 9 give 86400.5 / 86400 + 25569 + 0.375 ≈
  // 25570.3750058.
  const double total = nanoseconds / 1e9 + static_cast<double>(seconds) + static_cast<double>(offset1) +
                       static_cast<double>(offset2);
  return total / 86400.0 + core::kUnixEpochDate + zoneHours / 24.0;
}

// Adds 2^16 to a negative word: -1 gives 65535 and -32768 gives 32768, which is why the result
// needs 32 bits.
std::int32_t ConvertToUnsigned16(std::int16_t value) { return value >= 0 ? value : value + 65536; }

double ConvertToUnsigned32(std::int32_t value) {
  // Done in double because 2^32 - 1 does not fit in int32; -1 gives 4294967295.
  return value >= 0 ? static_cast<double>(value) : static_cast<double>(value) + 4294967296.0;
}

double CombineUnsigned64(std::int32_t high, std::int32_t low) {
  // Each half is made unsigned first: high 1 and low -1 give 4294967296 + 4294967295 = 8589934591.
  // The sum is a double, so it is exact only up to 2^53.
  return 4294967296.0 * ConvertToUnsigned32(high) + ConvertToUnsigned32(low);
}

QString FormatIPv4Address(std::int32_t address, std::int16_t order) {
  // Only the two documented orders produce text, and the check comes before the UI text lookup.
  if (order != 0 && order != -1) return {};
  const auto value = static_cast<std::uint32_t>(address);
  // b[0] is the most significant byte. For 0x0A000001, b is {10, 0, 0, 1}; order 0 writes 10, 0,
  // 0, 1 and order -1 writes 1, 0, 0, 10, each joined with UI text 202.
  const unsigned b[4] = {value >> 24 & 0xFFu, value >> 16 & 0xFFu, value >> 8 & 0xFFu, value & 0xFFu};
  const QString dot = GetUIString(202);
  QString out;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out += dot;
    out += QString::number(order == 0 ? b[i] : b[3 - i]);
  }
  return out;
}

QString FormatIPv6Address(std::span<const std::uint8_t, 16> bytes) {
  QString out;
  // The two flags track only the first zero run: being inside it, and being past it. Zero groups
  // of later runs are never compressed.
  bool inFirstZeroRun = false;
  bool firstZeroRunDone = false;
  for (std::size_t k = 0; k < 8; ++k) {
    const unsigned group = static_cast<unsigned>(bytes[2 * k]) << 8 | bytes[2 * k + 1];
    const bool last = k == 7;
    if (group != 0) {
      if (inFirstZeroRun) {
        inFirstZeroRun = false;
        firstZeroRunDone = true;
      }
      out += QString::number(group, 16).toUpper();
      if (!last) out += ':';
      continue;
    }
    // Further zero groups of the first run add nothing, because the "::" already stands for them.
    if (inFirstZeroRun) continue;
    if (!firstZeroRunDone) {
      inFirstZeroRun = true;
      // After earlier groups the text already ends in ':', so one more colon makes "::"; at the
      // start both colons are written. Groups 2001,0,0,1,0,0,0,1 give "2001::1:0:0:0:1", and all
      // zeros give "::".
      out += out.endsWith(':') ? QStringLiteral(":") : QStringLiteral("::");
      continue;
    }
    out += '0';
    if (!last) out += ':';
  }
  return out;
}

double RoundUpToInteger(double x) {
  // Rounds toward positive infinity: 2.1 gives 3, -2.1 gives -3 + 1 = -2, and 5 stays 5.
  const double whole = std::floor(x);
  return x == whole ? x : whole + 1;
}

QString ReadZeroTerminatedString(std::int64_t position) {
  core::DataFile& file = core::GetDataFile(gLogFileNumber);
  // Positions are 1-based, as DataFile keeps them, so position 1 is byte 0. GetDataFile has
  // already thrown if no logfile is open.
  if (position < 1) throw core::FileError("Bad record number: " + std::to_string(position));
  const auto bytes = file.bytes();
  const auto start = static_cast<std::uint64_t>(position - 1);
  // A position past the last byte reads nothing but still moves the file's position there.
  if (start >= bytes.size()) {
    file.set_position(position);
    return {};
  }
  platform::ByteCursor cursor(bytes);
  cursor.Seek(start);
  QString text = core::ReadZeroTerminatedText(cursor);
  // cursor.offset() is 0-based and already past the zero byte, so adding 1 gives the 1-based
  // position of the next byte.
  file.set_position(static_cast<std::int64_t>(cursor.offset()) + 1);
  return text;
}

namespace core {

std::optional<double> ParseDecimalText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // std::from_chars accepts a leading '-' but not '+', so one '+' is dropped here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars must consume every remaining character. "1e999" fails with an out-of-range error,
  // and a spelled-out infinity or NaN parses but is rejected by the isfinite check.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int32_t> RoundToInt32(double value) {
  // nearbyint follows the current rounding mode, which is round-half-to-even by default: 2.5 gives
  // 2 and 3.5 gives 4.
  const double rounded = std::nearbyint(value);
  // The range test is negated so that NaN, which fails every comparison, also yields no value.
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(rounded);
}

QString ReadZeroTerminatedText(platform::ByteCursor& cursor) {
  const std::string_view rest = cursor.Rest().chars();
  const std::size_t zero = rest.find('\0');
  // Without a zero byte the text runs to the window's end and the cursor stops there. With one,
  // the terminator is skipped as well.
  const std::size_t length = zero == std::string_view::npos ? rest.size() : zero;
  QString text = FromAnsi(rest.substr(0, length));
  cursor.Skip(zero == std::string_view::npos ? length : length + 1);
  return text;
}

QString GeneralDateText(double date) {
  if (!std::isfinite(date)) return {};
  // Date values count days, so (date - 25569) × 86,400,000 gives milliseconds since 1970. Reading
  // them in UTC keeps the value's clock time unchanged.
  const double ms = std::round((date - kUnixEpochDate) * 86'400'000.0);
  // Keeps the cast to qint64 and the QDateTime conversion within range.
  if (!(std::fabs(ms) < 9.0e15)) return {};
  const QDateTime at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), QTimeZone::utc());
  const QLocale locale = QLocale::system();
  QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  // Strips runs of 't' and the blanks before them from the locale's long time format, so no zone
  // is shown.
  static const QRegularExpression zone(QStringLiteral("\\s*t+"));
  timeFormat.remove(zone);
  return locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(at.time(), timeFormat);
}

// Always uses English group separators, whatever the system locale.
QString CountText(qint64 count) { return QLocale(QLocale::English).toString(count); }

}  // namespace core
