/*
 * Reads a voice-quality text log into the current logfile entry. Import opens the file and checks
 * its size, then a FieldReader over the mapped bytes skips any byte-order mark, takes the first
 * field as the signature and scans forward to the data-section marker. It then fills the entry
 * header and calls the test decoder once per test type, widening the entry's dates with each
 * success. Any failure ends in a single message box through Refuse. The Scanner-based parsers give
 * numbers, dates and times in fixed forms, whatever the user's locale.
 */
#include "decoders/traffic/voice_quality_reader.h"

#include <QString>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>
#include <system_error>

#include "decoders/decoder_frame.h"
#include "decoders/traffic/voice_quality_tests.h"
#include "platform/ui_seam.h"
#include "core/conversions.h"
#include "core/data_files.h"
#include "core/logfile_container.h"
#include "core/measurement_store.h"
#include "core/text_lookup.h"

namespace decoders::voice {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only spaces and tabs are stripped; a CR or LF stays part of the text.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Pairs an exact signature text with the interface type it gives.
struct Signature {
  std::string_view text;
  std::int16_t interfaceType;
};

// There is no "10-100" signature of version 4.4.
constexpr Signature kSignatures[] = {
    {"Velmora Analog MarnithSonex Log File (Version 2.00)", 41},
    {"Velmora Analog Sonex Log File (Version 4.11)", 41},
    {"Velmora Analog Sonex Log File (Version 4.2)", 41},
    {"Velmora Analog Sonex Log File (Version 4.3)", 41},
    {"Velmora Analog Sonex Log File (Version 4.4)", 41},
    {"Velmora T1 MarnithSonex Log File (Version 2.00)", 42},
    {"Velmora T1 Sonex Log File (Version 4.11)", 42},
    {"Velmora T1 Sonex Log File (Version 4.2)", 42},
    {"Velmora T1 Sonex Log File (Version 4.3)", 42},
    {"Velmora T1 Sonex Log File (Version 4.4)", 42},
    {"Velmora E1 MarnithSonex Log File (Version 2.00)", 43},
    {"Velmora E1 Sonex Log File (Version 4.11)", 43},
    {"Velmora E1 Sonex Log File (Version 4.2)", 43},
    {"Velmora E1 Sonex Log File (Version 4.3)", 43},
    {"Velmora E1 Sonex Log File (Version 4.4)", 43},
    {"Velmora 10-100 Sonex Log File (Version 4.2)", 44},
    {"Velmora 10/100 Sonex Log File (Version 4.2)", 44},
    {"Velmora 10-100 Sonex Log File (Version 4.3)", 44},
    {"Velmora 10/100 Sonex Log File (Version 4.3)", 44},
    {"Velmora 10/100 Sonex Log File (Version 4.4)", 44},
};

// A small cursor over a text being parsed.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  bool AtEnd() const { return i_ >= text_.size(); }
  // Returning '\0' at the end lets IsDigit and IsBlank fail there, so the loops need no bounds
  // checks of their own.
  char Peek() const { return AtEnd() ? '\0' : text_[i_]; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++i_;
    return true;
  }
  // Returns how many blanks were passed; ParseLogDate needs that count to tell a real separator
  // from none.
  std::size_t SkipBlanks() {
    const std::size_t start = i_;
    while (IsBlank(Peek())) ++i_;
    return i_ - start;
  }
  // 1 to maxDigits decimal digits as a whole number.
  std::optional<std::int32_t> Digits(std::size_t maxDigits) {
    std::int32_t value = 0;
    std::size_t n = 0;
    // Stops after maxDigits even if more digits follow, so "123456" with a limit of 5 reads 12345
    // and leaves the 6. Five digits at most keeps the value within int32_t.
    while (n < maxDigits && IsDigit(Peek())) {
      value = value * 10 + (text_[i_] - '0');
      ++i_;
      ++n;
    }
    if (n == 0) return std::nullopt;
    return value;
  }
  // Looks ahead without moving. Callers demand an exact width here first, which is why
  // dereferencing the following Digits result cannot meet an empty optional.
  std::size_t DigitRun() const {
    std::size_t n = 0;
    while (i_ + n < text_.size() && IsDigit(text_[i_ + n])) ++n;
    return n;
  }
  // "AM" or "PM" in any case: 0 for AM, 12 for PM.
  std::optional<std::int32_t> Meridiem() {
    // Needs two characters left with M or m second. For example "pm" advances by 2 and gives 12,
    // while "PX" is refused and consumes nothing.
    if (text_.size() - i_ < 2 || (text_[i_ + 1] != 'M' && text_[i_ + 1] != 'm')) return std::nullopt;
    const char c = text_[i_];
    std::int32_t offset = 0;
    if (c == 'A' || c == 'a') {
      offset = 0;
    } else if (c == 'P' || c == 'p') {
      offset = 12;
    } else {
      return std::nullopt;
    }
    i_ += 2;
    return offset;
  }
  std::size_t position() const { return i_; }
  std::string_view Rest() const { return text_.substr(i_); }

 private:
  std::string_view text_;
  std::size_t i_ = 0;
};

// A time after its date or alone, in seconds: H:MM[:SS[.fff]] with an
// optional AM or PM. Hours run to maxHours in the 24-hour form.
std::optional<double> ScanTime(Scanner& s, std::int32_t maxHours) {
  // Worked example: "1:05:30.25 PM" gives hours 1, minutes 5 and seconds 30.25. PM turns hour 1
  // into 13, so the result is 13*3600 + 5*60 + 30.25 = 47130.25.
  const auto hours = s.Digits(5);
  if (!hours || !s.Take(':')) return std::nullopt;
  // Minutes must be exactly two digits, so "1:5" is refused.
  if (s.DigitRun() != 2) return std::nullopt;
  const auto minutes = s.Digits(2);
  double seconds = 0;
  if (s.Take(':')) {
    if (s.DigitRun() != 2) return std::nullopt;
    seconds = *s.Digits(2);
    if (s.Take('.')) {
      const std::size_t digits = s.DigitRun();
      if (digits == 0 || digits > 9) return std::nullopt;
      double scale = 0.1;
      // The fraction is added one digit at a time, up to nine digits: ".25" adds 0.2 and then
      // 0.05.
      for (std::size_t i = 0; i < digits; ++i, scale /= 10) seconds += *s.Digits(1) * scale;
    }
  }
  if (*minutes > 59 || seconds >= 60) return std::nullopt;
  std::int32_t hour = *hours;
  // Blanks before AM or PM are optional. Without a meridiem the caller's AtEnd check still rejects
  // anything left over.
  s.SkipBlanks();
  if (const auto meridiem = s.Meridiem()) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // hour % 12 maps 12 AM to 0 and 12 PM to 12.
    hour = hour % 12 + *meridiem;
  } else if (hour > maxHours) {
    return std::nullopt;
  }
  return hour * 3600.0 + *minutes * 60.0 + seconds;
}

bool IsLeapYear(std::int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::int32_t DaysInMonth(std::int32_t year, std::int32_t month) {
  constexpr std::array<std::int32_t, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1-12; ParseLogDate checks the month range before it calls this.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Days from 30 December 1899 to a valid civil date.
double DateSerial(std::int32_t year, std::int32_t month, std::int32_t day) {
  // Days since 1970-01-01 by the proleptic Gregorian calendar.
  const std::int64_t y = month <= 2 ? year - 1 : year;
  // Counting the year from March puts the leap day at its end. era and yoe split the year into
  // 400-year cycles of 146097 days, and doy is the day within the March-based year.
  const std::int64_t era = y / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (month + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day count of the algorithm's origin before 1970-01-01, so days is measured from
  // that date.
  const std::int64_t days = era * 146097 + doe - 719468;
  // Adding core::kUnixEpochDate moves the count onto the date-value origin.
  return static_cast<double>(days) + core::kUnixEpochDate;
}

// The file's number for the life of the import: closed when it ends.
class OpenLog {
 public:
  // Publishes the file number in gLogFileNumber for the length of the import.
  explicit OpenLog(const QString& path) : number_(OpenDataFile(path, core::kOpenTextInput)) {
    gLogFileNumber = number_;
  }
  ~OpenLog() {
    core::CloseDataFile(number_);
    // The global is cleared only if it still holds this log's number.
    if (gLogFileNumber == number_) gLogFileNumber = 0;
  }
  // Copying is deleted because a copy would close the same file number a second time.
  OpenLog(const OpenLog&) = delete;
  OpenLog& operator=(const OpenLog&) = delete;

  core::DataFile& file() const { return core::GetDataFile(number_); }

 private:
  std::int16_t number_;
};

enum class Refusal {
  kEmpty,
  kNoSignature,
  kNoDataSection,
  kNoStatistics,
  kUnreadable,
  // The size case is checked before any byte is mapped.
  kTooLarge,     // past the logfiles' 2 GB limit
  kDamaged,      // shortened or rewritten by another program while it was read
  kOutOfMemory,  // its measurements need more memory than there is
};

QString RefusalText(Refusal refusal) {
  switch (refusal) {
    // Each text follows the file name in the message.
    case Refusal::kEmpty: return " does not contain any data.";
    case Refusal::kNoSignature: return " does not contain valid Sonex log data.";
    case Refusal::kNoDataSection: return " does not contain Sonex log data in .csv format.";
    case Refusal::kNoStatistics:
      return QStringLiteral(" does not contain any logged statistics that ") +
             "can be used with Lumivar. Please make sure you save statistics " +
             "measurements with at least 2 samples when creating a log file.";
    case Refusal::kUnreadable: return " can't be read and can't be included in this report.";
    case Refusal::kTooLarge:
    case Refusal::kDamaged:
    // These three have no text here: RefusalMessage builds their whole message another way.
    case Refusal::kOutOfMemory: break;
  }
  return {};
}

QString RefusalMessage(const QString& fileName, Refusal refusal) {
  switch (refusal) {
    case Refusal::kTooLarge:  // as for binary logfiles: the file, then the reason's own text
      return fileName + QStringLiteral("\n\n") + GetUIString(core::kReasonTooLarge);
    case Refusal::kDamaged: return core::DamagedLogfileMessage(fileName);
    case Refusal::kOutOfMemory: return core::TooLargeForMemoryMessage(fileName);
    default: return fileName + RefusalText(refusal);
  }
}

// Always returns false, so callers can return its result directly.
bool Refuse(const QString& fileName, Refusal refusal) {
  platform::ui::MsgBox(RefusalMessage(fileName, refusal), platform::ui::kOkOnly | platform::ui::kExclamation,
                       GetUIString(101));
  return false;
}

// The position just after the data-section marker; nullopt when the file
// ends first.
std::optional<std::size_t> FindDataSection(FieldReader& reader) {
  while (!reader.AtEnd()) {
    // The marker is matched as a whole field, quoted or not, and position() already lies past its
    // comma or line end.
    if (reader.Next().text == kDataMarker) return reader.position();
  }
  return std::nullopt;
}

void WidenDates(core::LogFileEntry& entry, const TestDates& dates) {
  // A StartDate of 0 means no test has set it yet; Import clears it to 0 before the tests run.
  if (entry.StartDate == 0 || entry.StartDate > dates.first) entry.StartDate = dates.first;
  if (entry.EndDate < dates.last) entry.EndDate = dates.last;
}

bool Import(const TestDecoder& decode) {
  core::LogFileEntry& entry = core::CurrentLogFile();
  const QString fileName = entry.FileName;
  // Held in an optional so the file is opened inside the try, yet stays open until Import returns.
  std::optional<OpenLog> log;
  std::span<const std::uint8_t> bytes;
  try {
    log.emplace(entry.Path);
    if (log->file().size() == 0) return Refuse(fileName, Refusal::kEmpty);
    // The size is checked before a byte is mapped or read.
    if (log->file().size() > core::kMaxLogfileSize) return Refuse(fileName, Refusal::kTooLarge);
    bytes = log->file().bytes();
  } catch (const core::FileError&) {
    return Refuse(fileName, Refusal::kUnreadable);
  }
  // What the log holds says nothing when another program changed it under the reader.
  auto refuseContents = [&](Refusal refusal) {
    return Refuse(fileName, log->file().damaged() ? Refusal::kDamaged : refusal);
  };

  FieldReader reader(bytes);
  reader.set_position(ByteOrderMarkLength(bytes));
  // The signature must be the log's first field after the byte-order mark.
  const auto interfaceType = InterfaceTypeOfSignature(reader.Next().text);
  if (!interfaceType) return refuseContents(Refusal::kNoSignature);
  const auto dataStart = FindDataSection(reader);
  if (!dataStart) return refuseContents(Refusal::kNoDataSection);

  entry.TimeMode = 2;
  entry.StartDate = 0;
  entry.EndDate = 0;
  entry.TimeShift = 0;
  entry.InterfaceType = *interfaceType;
  entry.DirectionCount = 1;
  entry.DirectionLabel1 = 5000;  // "Uni"

  const VoiceLog voiceLog{bytes, *dataStart, *interfaceType};
  bool added = false;
  // Decoders only set this flag, so it is cleared once before the loop and read after all types
  // have run.
  gDecoderOutOfMemory = false;
  for (std::int16_t type = kFirstTestType; type <= kLastTestType; ++type) {
    // Reset for each type. A decoder that returns false after leaving -1 here has appended a
    // measurement that must be removed.
    gMeasurementAdded = 0;
    TestDates dates;
    if (decode(voiceLog, type, dates)) {
      added = true;
      WidenDates(core::CurrentLogFile(), dates);
    } else if (gMeasurementAdded == -1) {
      RemoveMeasurement();
    }
  }
  // Checked after all decoding, because damage can appear while the tests are being read.
  if (log->file().damaged()) {
    core::CurrentLogFile().Measurements.clear();  // nothing read from it is kept
    return Refuse(fileName, Refusal::kDamaged);
  }
  // Running out of memory is named only when no test succeeded.
  if (!added) return Refuse(fileName, gDecoderOutOfMemory ? Refusal::kOutOfMemory : Refusal::kNoStatistics);
  return true;
}

}  // namespace

FieldReader::FieldReader(std::span<const std::uint8_t> bytes)
    : text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}

// Clamping keeps AtEnd and every index within text_.
void FieldReader::set_position(std::size_t position) { position_ = std::min(position, text_.size()); }

void FieldReader::SkipBlanks() {
  while (position_ < text_.size() && IsBlank(text_[position_])) ++position_;
}

void FieldReader::SkipTerminator() {
  if (position_ >= text_.size()) return;
  // Consumes one comma, CR or LF, and treats CR LF as a single terminator.
  const char c = text_[position_++];
  if (c == '\r' && position_ < text_.size() && text_[position_] == '\n') ++position_;
}

Field FieldReader::Next() {
  SkipBlanks();
  if (AtEnd()) return {};
  if (text_[position_] == '"') {
    const std::size_t start = position_ + 1;
    // The field ends at the next double quote. For example "x,y" junk,z gives the field x,y, drops
    // " junk" and reads z next.
    const std::size_t close = text_.find('"', start);
    Field field{text_.substr(start, close == std::string_view::npos ? std::string_view::npos : close - start), true};
    // Without a closing quote the field runs to the end and the reader moves there.
    position_ = close == std::string_view::npos ? text_.size() : close + 1;
    while (position_ < text_.size() && text_[position_] != ',' && !IsLineEnd(text_[position_])) ++position_;
    SkipTerminator();
    return field;
  }
  const std::size_t start = position_;
  while (position_ < text_.size() && text_[position_] != ',' && !IsLineEnd(text_[position_])) ++position_;
  // Leading blanks were skipped already; Trim removes the trailing ones.
  Field field{Trim(text_.substr(start, position_ - start)), false};
  SkipTerminator();
  return field;
}

std::size_t ByteOrderMarkLength(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
}

std::optional<std::int16_t> InterfaceTypeOfSignature(std::string_view field) {
  for (const Signature& s : kSignatures) {
    if (s.text == field) return s.interfaceType;
  }
  return std::nullopt;
}

std::optional<double> ParseNumber(std::string_view text) {
  text = Trim(text);
  // The text is checked against the grammar by hand first, so from_chars never sees forms the
  // tester does not write.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t mantissa = i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  // A number needs at least one mantissa digit, so ".", "-" and "e5" are refused.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  // Anything after the number, such as "12 ms", makes the whole text invalid.
  if (i != text.size()) return std::nullopt;

  // from_chars knows no leading '+' and reads in the C locale.
  const std::string_view body = text.substr(mantissa);
  double value = 0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
  // Values too large for a double come back from from_chars as an error or an infinity, and both
  // give nullopt.
  if (error != std::errc{} || end != body.data() + body.size() || !std::isfinite(value)) return std::nullopt;
  // The sign is applied here because the body passed to from_chars starts after it. For example
  // "+1.5e3" reads "1.5e3" and gives 1500.
  return text.front() == '-' ? -value : value;
}

std::optional<double> ParseTimeOfDay(std::string_view text) {
  Scanner s(Trim(text));
  // The high hour limit allows durations: "100:00:00" gives 360000 seconds.
  const auto seconds = ScanTime(s, 99999);
  if (!seconds || !s.AtEnd()) return std::nullopt;
  return seconds;
}

std::optional<double> ParseLogDate(std::string_view text) {
  Scanner s(Trim(text));
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  bool iso = false;
  // A run of four leading digits chooses the YYYY-MM-DD form.
  if (s.DigitRun() == 4) {  // YYYY-MM-DD
    year = *s.Digits(4);
    if (!s.Take('-') || s.DigitRun() != 2) return std::nullopt;
    month = *s.Digits(2);
    if (!s.Take('-') || s.DigitRun() != 2) return std::nullopt;
    day = *s.Digits(2);
    iso = true;
  } else {  // M/D/YYYY or M/D/YY
    const std::size_t monthDigits = s.DigitRun();
    if (monthDigits < 1 || monthDigits > 2) return std::nullopt;
    month = *s.Digits(2);
    if (!s.Take('/')) return std::nullopt;
    const std::size_t dayDigits = s.DigitRun();
    if (dayDigits < 1 || dayDigits > 2) return std::nullopt;
    day = *s.Digits(2);
    if (!s.Take('/')) return std::nullopt;
    const std::size_t yearDigits = s.DigitRun();
    if (yearDigits == 2) {
      year = *s.Digits(2);
      year += year < 30 ? 2000 : 1900;
    } else if (yearDigits == 4) {
      year = *s.Digits(4);
    } else {
      return std::nullopt;
    }
  }
  // The month range is tested before DaysInMonth, which indexes its table by month.
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;

  double seconds = 0;
  if (!s.AtEnd()) {
    // "T" is accepted only after the YYYY-MM-DD form; the slash forms need at least one blank
    // before the time.
    const bool separated = s.SkipBlanks() > 0 || (iso && s.Take('T'));
    if (!separated) return std::nullopt;
    const auto time = ScanTime(s, 23);
    if (!time || !s.AtEnd()) return std::nullopt;
    seconds = *time;
  }
  // The time becomes a fraction of a day: 12:00 gives 43200 / 86400 = 0.5.
  return DateSerial(year, month, day) + seconds / 86400.0;
}

}  // namespace decoders::voice

bool ImportVoiceQualityLog() { return ImportVoiceQualityLog(decoders::voice::DecodeVoiceQualityTest); }

// Any std::exception escaping Import gives false and shows no message box.
bool ImportVoiceQualityLog(const decoders::voice::TestDecoder& decode) {
  try {
    return decoders::voice::Import(decode);
  } catch (const std::exception&) {
    // Nothing the log holds leads here; a store without the entry does.
    return false;
  }
}
