// Sample times. Record-list blocks take a sample's time from the record;
// fixed-sample blocks carry a tick count t since the log's StartTime, in
// milliseconds or, for the ATM blocks, in units of 1.024 ms. Every sample's
// Interval is its time minus the previous sample's (0 for sample 1).
#pragma once

#include <cstdint>
#include <span>

#include "core/measurement_store.h"

namespace decoders {

// Nanoseconds per tick.
enum class Tick : std::int64_t {
  Millisecond = 1'000'000,  // 0.001 s
  Atm = 1'024'000,          // 0.001024 s
};

// Seconds = StartTime + floor(t x tick), Nanoseconds = the rest, computed
// exactly in integers; Interval 0. DecodeError when Seconds leaves 32 bits.
core::SampleTime FixedSampleTime(std::int32_t startTime, std::int64_t ticks, Tick tick);

// (Seconds + Nanoseconds / 1e9) of current minus that of previous.
inline double IntervalBetween(const core::SampleTime& previous, const core::SampleTime& current) {
  const auto seconds = static_cast<double>(std::int64_t{current.Seconds} - previous.Seconds);
  const auto nanoseconds = static_cast<double>(std::int64_t{current.Nanoseconds} - previous.Nanoseconds);
  return seconds + nanoseconds / 1e9;
}

// Sets times[n].Interval: 0 for n = 1, else the time since sample n - 1.
// DecodeError for n outside the times.
void SetInterval(std::span<core::SampleTime> times, std::int32_t n);

}  // namespace decoders
