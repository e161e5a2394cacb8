// The statistic groups of the LAN vitals measurements beyond Throughput and
// Counts: the physical-line groups 10-17, the LAN groups 20-24, the link
// groups 25 "WAN" and 26 "ATM", the protocol groups 30-35 and the multiport
// link groups 80-83. Each is a table of its statistics (number, unit, and
// where each part of the group's step reads its value) next to a short step
// that says which parts run; one table maps a group id to its step.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "decoders/vitals/lan_vitals_records.h"
#include "core/measurement_store.h"

namespace decoders::lan {

// What the group steps know of the decode besides the stores.
struct VitalsSettings {
  std::int16_t lineType = 0;
  std::int16_t linkProtocol = 0;         // of "LanVitalsConfig" (200 = ATM)
  std::int16_t logfileLinkProtocol = 0;  // the logfile's (400: frame relay, with FECN, BECN and DE)
  std::int16_t softwareVersion = 0;      // of the logging software (the ATM cell totals change after 102)
};

// Group indexes of the two groups every vitals measurement starts with.
inline constexpr std::int32_t kThroughputIndex = 1;
inline constexpr std::int32_t kCountsIndex = 2;

// The value cube of the measurement being filled, one time series per
// (group index, statistic, direction, row), looked up once. A write to a
// direction its group does not have is dropped (a one-direction measurement
// of a line type whose groups write pairs); a statistic, row or sample
// outside the measurement is a DecodeError.
class VitalsCells {
 public:
  explicit VitalsCells(core::Measurement& m);

  std::int16_t Directions(std::int32_t g) const;
  void Set(std::int32_t g, std::int32_t s, std::int32_t d, std::int32_t r, std::int32_t n, double value);
  // 0 for a direction the group does not have.
  double Get(std::int32_t g, std::int32_t s, std::int32_t d, std::int32_t r, std::int32_t n) const;

 private:
  std::span<double> Series(std::int32_t g, std::int32_t s, std::int32_t d, std::int32_t r) const;

  std::int32_t groups_ = 0;
  std::int32_t stats_ = 0;
  std::int32_t directions_ = 0;
  std::int32_t rows_ = 0;
  std::vector<std::int16_t> groupStats_;
  std::vector<std::int16_t> groupDirections_;
  std::vector<std::span<double>> series_;
};

// Whether the catalogue holds the group.
bool IsCatalogueGroup(std::int16_t groupId);

// The group as a measurement carries it: statistic k named first id + k - 1
// (placeholders included), its unit and glossary entry from the catalogue.
// The OC3 units follow the line type (7 or 26), and FECN, BECN and DE of the
// WAN group are shown only for the frame relay link protocol (400).
core::MeasurementGroup MakeVitalsGroup(std::int16_t groupId, std::int32_t nameId, std::int16_t directions,
                                        const VitalsSettings& settings);

// One group step: sample n of group index g for port p, writing row `row`.
// p is 0 in a single-interface measurement (port values are then the sums
// over ports 1 to 8) and 1 to the row count in a multiport one.
struct GroupStep {
  const VitalsSection& section;
  VitalsCells& cells;
  const VitalsSettings& settings;
  std::int32_t n;
  double interval;  // of sample n
  std::int32_t g;
  std::int16_t groupId;
  std::int16_t port;
  std::int32_t row;
};

// Computes group g's values of sample n, and the Throughput and Counts cells
// it supplies. Groups the catalogue does not hold get nothing.
void FillVitalsGroup(const GroupStep& step);

}  // namespace decoders::lan
