// Voice-quality test blocks: the part of a voice-quality log after its
// "*** Start of CSV Data ***" marker, turned into one Voice measurement
// (category 7) per test type: one row (the tester's interface), one
// statistic group (the test type) and one sample per test result, the
// sample times being dates.
//
// A block is the separator (61 hyphens), the test name, one ignored field,
// the date field (five characters of prefix, then the date and time), and
// key/value fields. A Trend block holds several results: summary keys whose
// values belong to its last result, and lists (a key, then one value per
// result).
//
// Test types, their test names and groups:
//   2 "Clarity (PSQM)", "Clarity File (PSQM)", "Clarity Trend (PSQM)"  group 9127, 9 statistics
//   3 "Clarity (PESQ)", "Clarity File (PESQ)", "Clarity Trend (PESQ)"  group 9128, 6 statistics
//   4 "Clarity (PAMS)", "Clarity File (PAMS)", "Clarity Trend (PAMS)"  group 9129, 8 statistics
//   5 "Echo - PACE", "Echo - PACE (PSQM)"                              group 9130, 8 statistics
//   6 "Echo - PACE (PESQ)"                                             group 9131, 9 statistics
//   7 "Delay"                                                          group 9132, 5 statistics
// Statistic k of type t is named (and explained) by text 24000 + 100 t + k - 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "decoders/traffic/voice_quality_reader.h"

namespace decoders::voice {

inline constexpr std::int16_t kFirstTestType = 2;
inline constexpr std::int16_t kLastTestType = 7;

// An accepted log: its bytes, where its test blocks begin (just after the
// data-section marker) and the interface type of its signature.
struct VoiceLog {
  std::span<const std::uint8_t> bytes;
  std::size_t dataStart = 0;
  std::int16_t interfaceType = 0;
};

// The date of a test type's first result and the end of its last block (the
// block's date plus its test duration), as date values.
struct TestDates {
  double first = 0;
  double last = 0;
};

// Appends the measurement of one test type to the logfile gCurrentLogFile
// and fills it. True when it was appended and filled, with its dates in
// *dates. False when the type has too few results (nothing appended: at
// least 2, or 1 when the log's last block is a Trend block) or when it
// failed after appending (gMeasurementAdded stays -1 and the importer
// removes the measurement).
bool DecodeVoiceQualityTest(const VoiceLog& log, std::int16_t testType, TestDates& dates);

// How GetVoiceQualityValue treats what it finds.
struct ValueRules {
  bool zeroIsNoValue = false;  // an empty value or 0 gives -9999
  bool asTimeOfDay = false;    // the value is a time (H:MM:SS): its seconds
  bool missingAsZero = false;  // a key not in the block gives 0, else -9999
};

// Looks for key from the reader's position up to the end of the block (the
// next separator or the end of the file). Found: the value after it, the
// reader left after the value. Missing: 0 or -9999 by the rules, the reader
// left where it was. The value: an empty unquoted field or the number 0
// give -9999 under zeroIsNoValue, else 0; "No" and a quoted empty text give
// 0, "Yes" gives 1, a number itself; any other text gives -9999.
double GetVoiceQualityValue(FieldReader& reader, std::string_view key, ValueRules rules);

}  // namespace decoders::voice
