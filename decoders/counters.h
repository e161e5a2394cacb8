// Turning logged counters into per-interval values, and the value rules that
// recur in the decoders.
//
// Logged counters are cumulative. The common rule: for sample n > 1, when
// the logger did not already store per-interval counts (IntervalCounters 0),
// the value is the difference to the previous sample of the same block; for
// sample 1, or with IntervalCounters set, the logged counter itself. Each
// decoder that departs from it builds its own rule from the pieces below.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/byte_cursor.h"
#include "core/conversions.h"
#include "core/measurement_store.h"

namespace decoders {

// Whether sample n takes a difference under the common rule.
inline bool TakesDifference(std::int32_t sample, std::uint8_t intervalCounters) {
  return sample > 1 && intervalCounters == 0;
}

// A 32-bit counter's difference: one wrap at 2^32 allowed.
inline double CounterDelta32(double previous, double current) { return ComputeCounterDelta(previous, current); }

// A 64-bit counter's difference: a counter that fell was reset, and the
// interval's value is the new count.
inline double CounterDelta64(double previous, double current) {
  return current >= previous ? current - previous : current;
}

// The per-interval value of a 32-bit / 64-bit counter: its difference when
// takeDifference, else the counter as logged.
inline double IntervalValue32(double previous, double current, bool takeDifference) {
  return takeDifference ? CounterDelta32(previous, current) : current;
}
inline double IntervalValue64(double previous, double current, bool takeDifference) {
  return takeDifference ? CounterDelta64(previous, current) : current;
}

// Logged counters: 32-bit read unsigned; 64-bit stored low word first (the
// usual order) or high word first (the LAN interface blocks). The values are
// those of ConvertToUnsigned32 and CombineUnsigned64, read without a call.
inline double ReadCounter32(platform::ByteCursor& cursor) { return static_cast<double>(cursor.U32()); }
inline double ReadCounter64(platform::ByteCursor& cursor) { return static_cast<double>(cursor.U64()); }
inline double ReadCounter64HighFirst(platform::ByteCursor& cursor) {
  const std::uint64_t high = cursor.U32();
  const std::uint64_t low = cursor.U32();
  return static_cast<double>(high << 32 | low);
}

// count / interval when the interval is above 0, else otherwise.
inline double PerSecond(double count, double interval, double otherwise = 0) {
  return interval > 0 ? count / interval : otherwise;
}

// bitRate / lineRate x 100 when the line rate is 1 or more, else otherwise.
inline double Utilisation(double bitRate, double lineRate, double otherwise = 0) {
  return lineRate >= 1 ? bitRate / lineRate * 100 : otherwise;
}

// A double read from a file as stored in a cube: -9999 when not finite.
inline double StoredValue(double value) { return std::isfinite(value) ? value : core::kNoValue; }

}  // namespace decoders
