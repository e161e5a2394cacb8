/*
 * Checks the core conversion helpers. It covers log times turned into day-number dates, signed
 * words read as unsigned, 32-bit halves combined and wrapping counter deltas, rounding up, and
 * IPv4 and IPv6 text. It also covers zero-terminated strings read from the open logfile or from a
 * byte window, and the numbered data-file table. The string cases go through OpenLogfile, which
 * makes a byte vector the file at gLogFileNumber. The data-file cases work in a temporary folder
 * and close every number at the end.
 */
#include "core/conversions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <limits>

#include "core/data_files.h"
#include "support/open_logfile.h"
#include "support/temp_dir.h"

namespace {

using testing_support::OpenLogfile;
using testing_support::TempDir;

// Dates count days, so one second is 1/86400 of a day and 25569.0 is the day of the epoch.
constexpr double kSecond = 1.0 / 86400;

TEST(ConversionsTest, LogTimeToDate) {
  struct Case {
    std::int32_t seconds, zone, nanoseconds, offset1, offset2;
    double expected;
  } const cases[] = {
      {0, 0, 0, 0, 0, 25569.0},                          // 1970-01-01 00:00:00
      {0, 2, 0, 0, 0, 25569.0 + 2.0 / 24},               // 02:00 of that day
      {0, 0, 500'000'000, 0, 0, 25569.0 + 0.5 * kSecond},  // half a second later
      {86400, 0, 0, 0, 0, 25570.0},
      {1000, 0, 0, -1000, 0, 25569.0},
      {0, 0, 0, 3600, -7200, 25569.0 - 3600 * kSecond},
      // Sums beyond 32 bits do not overflow.
      {std::numeric_limits<std::int32_t>::max(), 0, 0, std::numeric_limits<std::int32_t>::max(), 0,
       25569.0 + 2.0 * std::numeric_limits<std::int32_t>::max() * kSecond},
  };
  for (const auto& c : cases) {
    // The result adds up seconds, the zone in hours, the nanoseconds and both offsets. For
    // example, {0, 0, 0, 3600, -7200} nets -3600 s, so the date is one hour before 25569.0.
    EXPECT_NEAR(ConvertLogTimeToDate(c.seconds, c.zone, c.nanoseconds, c.offset1, c.offset2), c.expected, 1e-9)
        << c.seconds << " " << c.zone << " " << c.nanoseconds;
  }
}

TEST(ConversionsTest, UnsignedReadingsAndCounters) {
  // A negative 16-bit reading gains 65536, so -1 gives 65535 and -32768 gives 32768, while
  // non-negative values pass through unchanged.
  EXPECT_EQ(ConvertToUnsigned16(-1), 65535);
  EXPECT_EQ(ConvertToUnsigned16(-32768), 32768);
  EXPECT_EQ(ConvertToUnsigned16(32767), 32767);
  EXPECT_EQ(ConvertToUnsigned32(-1), 4294967295.0);
  EXPECT_EQ(ConvertToUnsigned32(5), 5.0);
  EXPECT_EQ(ConvertToUnsigned32(std::numeric_limits<std::int32_t>::min()), 2147483648.0);
  // The first argument is the high half and the second the unsigned low half: 1 * 4294967296 +
  // 4294967295 = 8589934591.
  EXPECT_EQ(CombineUnsigned64(1, -1), 8589934591.0);
  EXPECT_EQ(CombineUnsigned64(0, 7), 7.0);
  EXPECT_EQ(CombineUnsigned64(-1, 0), 4294967295.0 * 4294967296.0);

  // Counters wrap at 2^32. From 4294967000 to 200 the counter first climbs 296 to the wrap, then
  // 200 more, giving 496. A drop from 10 to 5 reads as a wrap of 4294967291.
  struct Case {
    double previous, current, expected;
  } const deltas[] = {
      {10, 10, 0}, {4294967295.0, 0, 1}, {4294967000.0, 200, 496}, {5, 10, 5}, {10, 5, 4294967291.0},
  };
  for (const auto& c : deltas) EXPECT_EQ(ComputeCounterDelta(c.previous, c.current), c.expected) << c.previous;
}

TEST(ConversionsTest, RoundUpToInteger) {
  struct Case {
    double x, expected;
  } const cases[] = {{2, 2}, {2.1, 3}, {-1.5, -1}, {-2, -2}, {0, 0}, {0.0001, 1}};
  // This is a ceiling, so -1.5 goes up to -1, not away from zero, and any positive fraction such
  // as 0.0001 becomes 1.
  for (const auto& c : cases) EXPECT_EQ(RoundUpToInteger(c.x), c.expected) << c.x;
}

TEST(ConversionsTest, IPv4Addresses) {
  testing_support::BindEnglishTexts();
  struct Case {
    std::uint32_t address;
    std::int16_t order;
    const char* expected;
  } const cases[] = {
      {0xC0A80001u, 0, "192.168.0.1"}, {0xC0A80001u, -1, "1.0.168.192"}, {0xC0A80001u, 1, ""},
      {0xC0A80001u, 2, ""},            {0xFFFFFFFFu, 0, "255.255.255.255"}, {0, -1, "0.0.0.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatIPv4Address(static_cast<std::int32_t>(c.address), c.order), c.expected) << c.address;
  }
}

TEST(ConversionsTest, IPv6AddressesCompressTheFirstZeroRun) {
  struct Case {
    std::array<std::uint16_t, 8> groups;
    const char* expected;
  } const cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, "::"},
      {{0xFE80, 0, 0, 0, 0, 0, 0, 1}, "FE80::1"},
      {{1, 0, 0, 2, 0, 0, 0, 3}, "1::2:0:0:0:3"},
      // The first run, not the longest, becomes "::".
      {{1, 0, 2, 0, 0, 0, 0, 3}, "1::2:0:0:0:0:3"},
      {{1, 0, 0, 0, 0, 0, 0, 0}, "1::"},
      {{0, 0, 1, 0, 0, 0, 0, 5}, "::1:0:0:0:0:5"},
      {{0, 1, 2, 3, 4, 5, 6, 0}, "::1:2:3:4:5:6:0"},
      // Upper case, no leading zeros; a high byte of zero leaves the low byte's digits.
      {{0x2001, 0x0DB8, 0x00AB, 0x0A0B, 0x000F, 0x0100, 0xFFFF, 0x1234}, "2001:DB8:AB:A0B:F:100:FFFF:1234"},
  };
  for (const auto& c : cases) {
    // Each 16-bit group is stored high byte first, which is the order FormatIPv6Address reads the
    // 16 bytes in.
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t k = 0; k < 8; ++k) {
      bytes[2 * k] = static_cast<std::uint8_t>(c.groups[k] >> 8);
      bytes[2 * k + 1] = static_cast<std::uint8_t>(c.groups[k]);
    }
    EXPECT_EQ(FormatIPv6Address(bytes), c.expected);
  }
}

TEST(ConversionsTest, ZeroTerminatedStringsFromTheOpenLogfile) {
  gLCID = 1033;
  const std::vector<std::uint8_t> bytes = {'a', 'b', 0, 0, 0x80, 'x', 0, 'e', 'n', 'd'};
  OpenLogfile file(bytes);
  // This is the table entry behind the open logfile, kept so each case can check where the read
  // left the file's position.
  core::DataFile& open = core::GetDataFile(gLogFileNumber);

  // Positions are one-based: position 1 is 'a'. Reading "ab" consumes the zero at position 3 as
  // well, leaving the position at 4. A read that runs into the end stops there without a
  // terminator.
  struct Case {
    std::int64_t position;
    const char* text;
    std::int64_t after;  // the file's position afterwards
  } const cases[] = {
      {1, "ab", 4},
      {2, "b", 4},
      {4, "", 5},            // first byte zero
      {5, "\u20ACx", 8},     // code page 1252: 0x80 is the euro sign
      {8, "end", 11},        // reaches the end of the file without a zero byte
      {11, "", 11},          // past the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadZeroTerminatedString(c.position), QString::fromUtf8(c.text)) << c.position;
    EXPECT_EQ(open.position(), c.after) << c.position;
  }
  // Position 0 lies before the first byte, so the read throws rather than returning text.
  EXPECT_THROW(ReadZeroTerminatedString(0), core::FileError);
}

TEST(ConversionsTest, ZeroTerminatedTextStaysInsideItsWindow) {
  const std::vector<std::uint8_t> bytes = {'n', 'a', 'm', 'e', 'X', 0};
  platform::ByteCursor whole(bytes);
  // The window holds only the first four bytes, so reading stops at its end without a zero byte
  // and never reaches the 'X' or the zero after it.
  platform::ByteCursor window = whole.Window(0, 4);
  EXPECT_EQ(core::ReadZeroTerminatedText(window), "name");
  EXPECT_TRUE(window.AtEnd());
}

TEST(DataFilesTest, NumbersModesAndFailures) {
  TempDir dir;
  testing_support::WriteFile(dir / "a.dat", "abc");
  testing_support::WriteFile(dir / "b.dat", "defg");
  auto q = [&](const char* name) { return QString::fromStdString((dir / name).string()); };

  // File numbers are handed out from 1 upwards. The text-input file starts at position 1, the
  // one-based first byte.
  const std::int16_t a = OpenDataFile(q("a.dat"), core::kOpenBinaryRead);
  const std::int16_t b = OpenDataFile(q("b.dat"), core::kOpenTextInput);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(core::GetDataFile(b).size(), 4u);
  EXPECT_EQ(core::GetDataFile(b).position(), 1);
  core::CloseDataFile(a);
  EXPECT_FALSE(core::IsDataFileOpen(a));
  // The next free number is taken again.
  EXPECT_EQ(OpenDataFile(q("a.dat"), core::kOpenBinaryRead), 1);

  // Mode 1 creates a missing file; the read modes refuse one.
  EXPECT_THROW(OpenDataFile(q("missing.dat"), core::kOpenBinaryRead), core::FileError);
  // Both read modes throw for a missing file, while the read-write mode below creates it on disk.
  EXPECT_THROW(OpenDataFile(q("missing.txt"), core::kOpenTextInput), core::FileError);
  EXPECT_NO_THROW(OpenDataFile(q("created.lvf"), core::kOpenBinaryReadWrite));
  EXPECT_TRUE(std::filesystem::exists(dir / "created.lvf"));
  // Other modes open nothing; neither do folders or pipes (which would block).
  EXPECT_THROW(OpenDataFile(q("a.dat"), 3), core::FileError);
  EXPECT_THROW(OpenDataFile(QString::fromStdString(dir.path().string()), core::kOpenBinaryRead), core::FileError);
  // A named pipe would block a plain open, so the open must refuse it instead of waiting for a
  // writer.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_THROW(OpenDataFile(q("pipe"), core::kOpenBinaryRead), core::FileError);
  // An unused number throws instead of handing back an empty entry.
  EXPECT_THROW(core::GetDataFile(99), core::FileError);

  // This closes every number still open, including the one taken by the created file, so both
  // table entries read as closed.
  core::CloseAllDataFiles();
  EXPECT_FALSE(core::IsDataFileOpen(1));
  EXPECT_FALSE(core::IsDataFileOpen(2));
}

}  // namespace
