// What the WAN and the ATM line status decoders share: one Vitals
// measurement with one statistic group picked by the line's interface type
// (and, for the SONET/SDH family, its framing), filled from fixed samples
// that hold one block of 32-bit counters per direction, the first block of a
// sample belonging to direction 2 and the second to direction 1.
//
// The two decoders differ only in data: their statistic tables (which
// counter feeds which statistic, and when a statistic is offered), their
// sample layouts and tick, and whether the logfile's IntervalCounters
// switch is honoured.
//
// Both keep their sample buffers per call and zeroed at its start: a counter
// that a sample layout does not carry reads 0 in every sample, never a value
// left by an earlier section or file.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/logfile_container.h"
#include "core/measurement_store.h"
#include "decoders/data_block.h"
#include "decoders/sample_times.h"

namespace decoders::line_status {

// When a statistic is offered for charting: unit 4 ("Counts per Interval"),
// else unit 0 (it stays in the cube without a button).
enum class Offered : std::uint8_t { kAlways, kNever, kWithFraming, kWithCellMapping };

struct UnitRule {
  Offered offered = Offered::kNever;
  std::array<std::int16_t, 4> codes{};  // the Framing or CellMapping codes that offer it
  std::size_t codeCount = 0;

  std::int16_t UnitFor(const core::LogfileConfig& config) const;
};

inline constexpr std::int16_t kCountUnit = 4;
inline constexpr UnitRule kCount{Offered::kAlways};
inline constexpr UnitRule kNoButton{Offered::kNever};

template <typename... Codes>
constexpr UnitRule WithFraming(Codes... codes) {
  return {Offered::kWithFraming, {static_cast<std::int16_t>(codes)...}, sizeof...(Codes)};
}
template <typename... Codes>
constexpr UnitRule WithCellMapping(Codes... codes) {
  return {Offered::kWithCellMapping, {static_cast<std::int16_t>(codes)...}, sizeof...(Codes)};
}

inline constexpr std::int16_t kNoCounter = -1;

// How a counter becomes a cell.
enum class Reading : std::uint8_t {
  kInterval,          // the per-interval increase (the counter as logged where no difference is taken)
  kLoggedHundredths,  // the counter as logged, divided by 100 (optical power)
};

// Statistic k of a group is element k - 1 of its table.
struct LineStat {
  UnitRule unit;
  std::int16_t counter = kNoCounter;  // kNoCounter: the statistic's cells stay 0
  Reading reading = Reading::kInterval;
};

struct LineGroup {
  std::int16_t groupId;
  std::span<const LineStat> stats;
};

// The largest number of counters a direction block can carry.
inline constexpr std::size_t kMaxCounters = 90;

// Where the parts of one fixed sample lie (offsets from the sample's start).
struct SampleLayout {
  std::uint64_t size;
  std::uint64_t direction2Block;  // the first counter block of the sample
  std::uint64_t direction1Block;  // the second
  std::size_t counters;           // counters 0..counters-1 of each block are read
  std::uint64_t time;             // signed 32-bit tick count since StartTime
};

// How a decoder turns counters into per-interval values.
enum class DifferenceRule : std::uint8_t {
  kCommon,        // from sample 2 on, unless the logger stores interval counts (IntervalCounters)
  kAfterSample1,  // from sample 2 on, whatever IntervalCounters says
};

// The group id that a line's interface type (and framing) selects, 0 for a
// line without a statistic set: T1 40, E1 41, DS3 42, E3 43, OC3, UTP and
// STM-1e 44 with framing 7 (SONET) or 45 with framing 16 (SDH), DDS 47.
std::int16_t SelectGroupId(std::int16_t interfaceType, std::int16_t framing);

// The group of a decoder's table with that id; nullptr when it has none.
const LineGroup* FindLineGroup(std::span<const LineGroup> groups, std::int16_t groupId);

// Whether every counter of the groups lies inside a block of capacity counters.
constexpr bool CountersFit(std::span<const LineGroup> groups, std::size_t capacity) {
  for (const LineGroup& g : groups) {
    for (const LineStat& s : g.stats) {
      if (s.counter != kNoCounter && (s.counter < 0 || static_cast<std::size_t>(s.counter) >= capacity)) return false;
    }
  }
  return true;
}

// Appends and fills the measurement of block with group, reading its
// samples in layout; returns true. Throws on any failure after the
// measurement was appended (RunDecoder turns that into False).
bool FillLineStatus(const DataBlock& block, const LineGroup& group, const SampleLayout& layout, Tick tick,
                    DifferenceRule rule);

}  // namespace decoders::line_status
