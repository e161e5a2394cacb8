// What the two ATM vitals decoders share: the groups of the Vitals
// measurement (Throughput, Counts, ATM and the logical filters) and the
// rule that turns one direction's per-interval cell counts into the stored
// counts, bytes (busy cells x 53), bit rate and line utilisation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "decoders/decoder_frame.h"

namespace decoders::atm {

// Group positions of the Vitals measurement.
enum VitalsGroup : std::int32_t { kThroughputGroup = 1, kCountsGroup = 2, kAtmGroup = 3, kFilterGroup = 4 };
// Statistics of the ATM group (id 26).
enum AtmStat : std::int16_t {
  kTotalCells = 1,
  kBusyCells = 2,
  kIdleCells = 3,
  kSingleBitHec = 6,
  kMultiBitHec = 7,
};
inline constexpr std::size_t kMaxFilters = 16;

// One direction's per-interval values of a sample.
struct DirectionCells {
  double total = 0;
  double idle = 0;
  double singleBitHec = 0;
  double multiBitHec = 0;
  std::array<double, kMaxFilters> filters{};
};

// Sets the Vitals groups of m (the ATM group from atmStats) and sizes it.
// The filter group holds the logfile's logical filters, as many of them as
// the sample carries (carriedFilters); filters past those are dropped.
void BeginVitals(core::Measurement& m, std::span<const StatDef> atmStats, std::size_t carriedFilters);

// Stores sample n of direction d: the cell counts, busy cells, bytes, the
// filter counts and, when the interval is above 0, the bit rate and the
// utilisation of a line of lineRate cells per second (0 below 1 cell/s).
void StoreVitals(core::Measurement& m, std::int32_t n, std::int32_t d, const DirectionCells& cells,
                 double interval, std::int64_t lineRate);

}  // namespace decoders::atm
