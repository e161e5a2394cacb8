// Voice-quality logs: the text logs that the Sonex voice-quality testers
// write. A log opens with a signature field that names the tester and the
// log version, holds any number of fields the import ignores, then the line
// "*** Start of CSV Data ***" and after it the test blocks (each opened by a
// field of 61 hyphens; voice_quality_tests.h turns them into measurements).
//
// This file holds the field reader that both halves of the import share, the
// signatures and the text parsers, and ImportVoiceQualityLog, the importer
// the report calls for every chosen file whose name lacks ".dat".
//
// Every byte of a log is untrusted: the reader only ever moves forward inside
// the file's bytes or back to a position it handed out, and a field is a view
// into those bytes, so no input can make it read outside them or allocate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace decoders::voice {

// The field that ends the ignored header and starts the test blocks.
inline constexpr std::string_view kDataMarker = "*** Start of CSV Data ***";
// The field that opens every test block: exactly 61 hyphens.
inline constexpr std::string_view kBlockSeparator = "-------------------------------------------------------------";
static_assert(kBlockSeparator.size() == 61);

struct Field {
  std::string_view text;  // without its quotes
  bool quoted = false;
};

// Reads a log field by field:
// - a field ends at a comma or at a line end (CR, LF, or CR LF), which is
//   consumed with it, so "a,\r\n" holds the fields "a" and "";
// - blanks (spaces, tabs) before a field are skipped, and so are blanks at
//   the end of an unquoted field;
// - a field that begins with a double quote runs to the next double quote
//   (commas and line ends included) and loses its quotes; whatever stands
//   between the closing quote and the next comma or line end is dropped;
//   a quote that is never closed runs to the end of the file.
// Past the end every read gives an empty unquoted field.
class FieldReader {
 public:
  explicit FieldReader(std::span<const std::uint8_t> bytes);

  // The read position: a byte offset, 0 at the file's first byte.
  std::size_t position() const { return position_; }
  // Positions beyond the end are taken as the end.
  void set_position(std::size_t position);
  bool AtEnd() const { return position_ >= text_.size(); }

  Field Next();

 private:
  void SkipBlanks();
  void SkipTerminator();

  std::string_view text_;
  std::size_t position_ = 0;
};

// The number of bytes of a UTF-8 byte-order mark at the start (0 or 3).
std::size_t ByteOrderMarkLength(std::span<const std::uint8_t> bytes);

// The interface type a signature gives: 41 analog, 42 T1, 43 E1, 44 10/100;
// nullopt for a field that is none of the 20 accepted signatures (the
// comparison is exact and case-sensitive).
std::optional<std::int16_t> InterfaceTypeOfSignature(std::string_view field);

// A number as the tester writes it, read in the C locale whatever the
// user's locale: an optional sign, digits with an optional decimal point,
// an optional exponent, nothing else. nullopt for anything else and for
// values too large for a double.
std::optional<double> ParseNumber(std::string_view text);

// A test's date and time as a date value (days since 30 December 1899, the
// fraction the time of day). Fixed forms, never the user's locale:
//   M/D/YYYY or M/D/YY (two-digit years 30-99 are 1930-1999, 00-29 are
//   2000-2029), or YYYY-MM-DD;
// optionally followed by blanks (or a "T" after YYYY-MM-DD) and a time:
//   H:MM or H:MM:SS, seconds optionally with a decimal fraction; 24-hour
//   (hours 0-23), or 12-hour with AM or PM after it (hours 1-12, letters in
//   any case, blanks before them optional).
// Years 1900-9999. Blanks around the whole are allowed; nullopt for any
// other text.
std::optional<double> ParseLogDate(std::string_view text);

// A time of day or a duration in seconds: H:MM or H:MM:SS (seconds
// optionally with a fraction), hours 0-99999, or 12-hour with AM or PM as
// in ParseLogDate. nullopt for any other text.
std::optional<double> ParseTimeOfDay(std::string_view text);

// Imports one test type of the log into the current logfile; see
// voice_quality_tests.h. Tests may put another one in its place.
struct VoiceLog;
struct TestDates;
using TestDecoder = std::function<bool(const VoiceLog&, std::int16_t testType, TestDates&)>;

}  // namespace decoders::voice

// Imports the voice-quality log gLogFiles[gCurrentLogFile]: checks its
// signature and data-section marker, fills the entry's header (TimeMode 2,
// the interface type of the signature, one direction "Uni") and appends one
// Voice measurement per test type 2 to 7 that the log holds in sufficient
// number, widening the entry's StartDate and EndDate with each. True when at
// least one measurement was added. A log that is empty, has no accepted
// signature, no data section or no usable test gets a message box naming
// the file; a log that cannot be read gets one too. The log is closed when
// the import ends, whatever its result.
bool ImportVoiceQualityLog();
// The same with another test decoder in place of DecodeVoiceQualityTest (tests).
bool ImportVoiceQualityLog(const decoders::voice::TestDecoder& decode);
