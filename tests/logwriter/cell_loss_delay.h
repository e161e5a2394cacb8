// ATM cell loss / cell delay test blocks (section type 50) and whole ATM
// logfiles around them: fixed 1296-byte samples of signed 32-bit results
// since the test's start and a tick count in units of 1.024 ms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "logwriter/atm_vitals.h"

namespace logwriter {

struct RatioPair {
  std::int32_t numerator = 0;
  std::int32_t denominator = 0;
};

struct CellLossDelaySample {
  std::int32_t ticks = 0;  // 1.024 ms since StartTime
  std::int32_t totalCells = 0;
  std::int32_t erroredCells = 0;
  std::int32_t lostCells = 0;
  std::int32_t misinsertRate = 0;  // cells per second
  std::int32_t taggedCells = 0;
  std::int32_t severelyErroredSeconds = 0;
  // 1 cell error, 2 cell loss, 5 severely errored cell block, 6 misinsertion,
  // 7 availability (element p - 1 for pair p); 3 and 4 unused.
  std::array<RatioPair, 7> pairs{};
  std::int32_t meanSecondsBetweenOutages = 0;
  std::int32_t meanDelay = 0;  // units of 40 ns
  std::int32_t minimumDelay = 0;
  std::int32_t maximumDelay = 0;
};
inline constexpr std::size_t kCellLossDelaySampleSize = 1296;
ByteWriter CellLossDelaySamples(std::span<const CellLossDelaySample> samples);

struct CellLossDelayLogfile {
  Configuration config = AtmConfiguration();
  std::vector<CellLossDelaySample> samples;
  std::optional<std::int32_t> recordCount;  // RecordCount written; by default the samples' count
  std::string blockName = "Cell Loss/Delay";
};
LogfileBuilder BuildCellLossDelayLogfile(const CellLossDelayLogfile& file);

std::vector<NamedLogfile> CellLossDelayExamples();

}  // namespace logwriter
