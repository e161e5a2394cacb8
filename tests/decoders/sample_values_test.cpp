/*
 * Tests the decoders' time and counter helpers. FixedSampleTime turns a tick count after a base
 * second into seconds and nanoseconds with no interval. SetInterval and IntervalBetween derive the
 * gap between neighbouring sample times. The counter helpers read logged 32- and 64-bit words,
 * take differences across a 32-bit wrap or a 64-bit fall, and turn values into rates, utilisation
 * and stored values, replacing unusable results with -9999.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "decoders/counters.h"
#include "decoders/data_block.h"
#include "decoders/sample_times.h"
#include "logwriter/byte_writer.h"

namespace {

using namespace decoders;
// Base seconds value that every expected time is offset from.
constexpr std::int32_t S = 1'100'000'000;

// From the expected values, a millisecond tick is 1 ms and an Atm tick is 1.024 ms, so 1000 Atm
// ticks give S+1 s and 24,000,000 ns. 4294967295 Atm ticks are 4,398,046,510.08 ms, which is
// 4398046 s and 510,080,000 ns. A tick of -1 borrows a second, so nanoseconds stay non-negative.
TEST(SampleTimesTest, FixedSampleTimesFromTickCounts) {
  struct Case {
    std::int64_t ticks;
    Tick tick;
    std::int32_t seconds, nanoseconds;
  } const cases[] = {
      {1500, Tick::Millisecond, S + 1, 500'000'000},
      {2500, Tick::Millisecond, S + 2, 500'000'000},
      {0, Tick::Millisecond, S, 0},
      {999, Tick::Millisecond, S, 999'000'000},
      {1000, Tick::Atm, S + 1, 24'000'000},
      {976, Tick::Atm, S, 999'424'000},
      {4294967295, Tick::Atm, S + 4398046, 510'080'000},  // exact in integers
      {-1, Tick::Millisecond, S - 1, 999'000'000},
  };
  for (const auto& c : cases) {
    const core::SampleTime t = FixedSampleTime(S, c.ticks, c.tick);
    EXPECT_EQ(t.Seconds, c.seconds) << c.ticks;
    EXPECT_EQ(t.Nanoseconds, c.nanoseconds) << c.ticks;
    EXPECT_EQ(t.Interval, 0.0);
  }
  // Adding 100 s to a seconds value 10 below the int32 maximum would overflow, so the decoder
  // throws instead of wrapping.
  EXPECT_THROW(FixedSampleTime(std::numeric_limits<std::int32_t>::max() - 10, 100'000, Tick::Millisecond), DecodeError);
  EXPECT_THROW(FixedSampleTime(S, std::numeric_limits<std::int64_t>::max(), Tick::Atm), DecodeError);
}

// Slot 0 is never given an interval; SetInterval accepts n from 1 to size()-1. Sample 1 gets 0,
// and each later sample gets its gap from n-1: 2.5-1.5 = 1.0 s, then 3.0-2.5 = 0.5 s.
TEST(SampleTimesTest, IntervalsBetweenSamples) {
  std::vector<core::SampleTime> times(4);
  times[1] = FixedSampleTime(S, 1500, Tick::Millisecond);
  times[2] = FixedSampleTime(S, 2500, Tick::Millisecond);
  times[3] = {S + 3, 0, 0};
  for (std::int32_t n = 1; n <= 3; ++n) SetInterval(times, n);
  EXPECT_EQ(times[1].Interval, 0.0);
  EXPECT_EQ(times[2].Interval, 1.0);
  EXPECT_DOUBLE_EQ(times[3].Interval, 0.5);
  EXPECT_NEAR(IntervalBetween({S, 999'999'999, 0}, {S + 1, 0, 0}), 1e-9, 1e-15);
  // The result is the second time minus the first, and it is not clamped, so a later first
  // argument gives a negative interval.
  EXPECT_DOUBLE_EQ(IntervalBetween({S + 5, 0, 0}, {S, 0, 0}), -5.0);
  EXPECT_THROW(SetInterval(times, 0), DecodeError);
  EXPECT_THROW(SetInterval(times, 4), DecodeError);
}

TEST(CountersTest, TheCommonRuleAndItsPieces) {
  EXPECT_FALSE(TakesDifference(1, 0));
  EXPECT_TRUE(TakesDifference(2, 0));
  EXPECT_FALSE(TakesDifference(2, 1));  // the logger already stores per-interval counts
  // A fall from 4294967000 to 200 counts as one 32-bit wrap: 4294967296 - 4294967000 + 200 = 496.
  EXPECT_EQ(IntervalValue32(4294967000.0, 200, TakesDifference(2, 0)), 496.0);
  EXPECT_EQ(IntervalValue32(100, 250, TakesDifference(2, 5)), 250.0);
  EXPECT_EQ(IntervalValue32(100, 250, TakesDifference(1, 0)), 250.0);
  // A 64-bit counter that falls was reset: the interval's value is the new count.
  EXPECT_EQ(CounterDelta64(10, 1000), 990.0);
  EXPECT_EQ(CounterDelta64(1'000'000'000'000.0, 10), 10.0);
  // A 64-bit difference is plain subtraction when the counter grows, with no 32-bit wrap involved.
  EXPECT_EQ(IntervalValue64(5e12, 6e12, true), 1e12);
}

TEST(CountersTest, LoggedCounterWords) {
  logwriter::ByteWriter w;
  // The words are written in the order the reads below consume them; the fourth read finds no
  // bytes left.
  w.U32(0xFFFFFFFFu).Counter64(0x0000000200000001ull).Counter64HighFirst(0x0000000300000004ull);
  const auto bytes = w.Take();
  platform::ByteCursor c(bytes);
  EXPECT_EQ(ReadCounter32(c), 4294967295.0);
  EXPECT_EQ(ReadCounter64(c), 2.0 * 4294967296.0 + 1);
  EXPECT_EQ(ReadCounter64HighFirst(c), 3.0 * 4294967296.0 + 4);
  EXPECT_THROW(ReadCounter32(c), platform::ReadPastEnd);
}

// Each pair is laid out little-endian, low word first. The readers must match the conversion
// helpers that take the same words as signed int32.
TEST(CountersTest, WordsReadAsTheConversionHelpersCombineThem) {
  const std::uint32_t words[][2] = {{0, 0}, {1, 0}, {0xFFFFFFFFu, 0xFFFFFFFFu}, {0x9ABCDEF1u, 0x12345678u},
                                    {0xFFFFFFFFu, 0x001FFFFFu}, {0x00000001u, 0x00200000u}};
  for (const auto& [low, high] : words) {
    std::uint8_t bytes[8];
    for (int i = 0; i < 4; ++i) {
      bytes[i] = static_cast<std::uint8_t>(low >> (8 * i));
      bytes[4 + i] = static_cast<std::uint8_t>(high >> (8 * i));
    }
    platform::ByteCursor c(bytes);
    EXPECT_EQ(ReadCounter64(c), CombineUnsigned64(static_cast<std::int32_t>(high), static_cast<std::int32_t>(low)))
        << low << " " << high;
    platform::ByteCursor c32(std::span<const std::uint8_t>(bytes, 4));
    EXPECT_EQ(ReadCounter32(c32), ConvertToUnsigned32(static_cast<std::int32_t>(low))) << low;
  }
}

TEST(CountersTest, RatesUtilisationAndStoredValues) {
  // Rates divide by seconds. A zero duration gives 0 by default, and a negative one gives the
  // fallback passed as the third argument.
  EXPECT_EQ(PerSecond(1000, 2), 500.0);
  EXPECT_EQ(PerSecond(1000, 0), 0.0);
  EXPECT_EQ(PerSecond(1000, -1, -9999), -9999.0);
  EXPECT_EQ(Utilisation(1'024'000, 2'048'000), 50.0);
  // Utilisation is a plain percentage with no cap at 100. A line rate below 1 gives the fallback
  // instead: 0 by default, or -9999 when passed.
  EXPECT_EQ(Utilisation(5, 1), 500.0);
  EXPECT_EQ(Utilisation(5, 0.5), 0.0);
  EXPECT_EQ(Utilisation(5, 0, -9999), -9999.0);
  EXPECT_EQ(StoredValue(1.5), 1.5);
  // NaN and both infinities are stored as -9999, and finite values are stored unchanged.
  EXPECT_EQ(StoredValue(std::nan("")), -9999.0);
  EXPECT_EQ(StoredValue(std::numeric_limits<double>::infinity()), -9999.0);
  EXPECT_EQ(StoredValue(-std::numeric_limits<double>::infinity()), -9999.0);
}

}  // namespace
