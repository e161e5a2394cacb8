/*
 * Turns tick counts into sample times using exact integer arithmetic, and sets each sample's
 * Interval from the time of the sample before it.
 */
#include "sample_times.h"

#include <limits>
#include <string>

#include "decoders/data_block.h"

namespace decoders {

core::SampleTime FixedSampleTime(std::int32_t startTime, std::int64_t ticks, Tick tick) {
  constexpr std::int64_t kBillion = 1'000'000'000;
  std::int64_t total = 0;
  // The product of ticks and nanoseconds per tick is checked for overflow, so it throws instead of
  // wrapping around.
  if (__builtin_mul_overflow(ticks, static_cast<std::int64_t>(tick), &total)) {
    throw DecodeError("tick count out of range");
  }
  // Floor division, so that a negative tick count keeps a positive sub-second part.
  std::int64_t seconds = total / kBillion;
  std::int64_t nanoseconds = total % kBillion;
  // Example with millisecond ticks and ticks = -1: total is -1000000, so division gives 0 with
  // remainder -1000000. This is corrected to seconds -1 and nanoseconds 999000000.
  if (nanoseconds < 0) {
    nanoseconds += kBillion;
    --seconds;
  }
  // The sum is formed in 64 bits, so the range check sees the true value even where startTime +
  // seconds would overflow int32.
  const std::int64_t at = seconds + startTime;
  if (at < std::numeric_limits<std::int32_t>::min() || at > std::numeric_limits<std::int32_t>::max()) {
    throw DecodeError("sample time out of range: tick count " + std::to_string(ticks));
  }
  core::SampleTime time;
  time.Seconds = static_cast<std::int32_t>(at);
  time.Nanoseconds = static_cast<std::int32_t>(nanoseconds);
  return time;
}

void SetInterval(std::span<core::SampleTime> times, std::int32_t n) {
  // Sample 0 never gets an interval. Requiring n below times.size() guarantees that both times[n -
  // 1] and times[n] exist.
  if (n < 1 || static_cast<std::size_t>(n) >= times.size()) throw DecodeError("sample " + std::to_string(n));
  const auto i = static_cast<std::size_t>(n);
  times[i].Interval = n == 1 ? 0.0 : IntervalBetween(times[i - 1], times[i]);
}

}  // namespace decoders
