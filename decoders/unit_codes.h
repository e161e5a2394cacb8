// Unit codes: the per-statistic code a decoder stores in its
// MeasurementGroup. It labels the Y axis (UI texts 600-627), puts statistics
// of equal code on one axis, and tells summaries whether to add values up
// (counts) or average them (rates, ratios, levels). A code n x 100 + 1 has the
// label and class of n but an axis of its own; 601, which only the Bit Error
// Rate carries (bit errors over bits, a pure ratio), is the one exception
// and is labelled as a ratio (UI text 2620). A code of 0 or below marks a
// statistic that stays in the cube but is not offered for charting; any
// other code not in the table has no label and counts as a count.
#pragma once

#include <QString>

#include <cstdint>

namespace decoders {

enum class UnitClass { Count, Rate };

struct UnitCode {
  std::int16_t code;
  UnitClass unitClass;
  std::int32_t intervalLabelId;  // axis label of per-interval values
  std::int32_t totalLabelId;     // axis label of totals
};

inline constexpr UnitCode kUnitCodes[] = {
    {1, UnitClass::Count, 600, 620},    {2, UnitClass::Count, 601, 621},    {201, UnitClass::Count, 601, 621},
    {3, UnitClass::Count, 602, 622},    {4, UnitClass::Count, 603, 623},    {5, UnitClass::Rate, 604, 604},
    {6, UnitClass::Rate, 605, 605},     {601, UnitClass::Rate, 2620, 2620},   {7, UnitClass::Rate, 606, 606},
    {701, UnitClass::Rate, 606, 606},   {8, UnitClass::Rate, 607, 607},     {801, UnitClass::Rate, 607, 607},
    {9, UnitClass::Rate, 608, 608},     {10, UnitClass::Rate, 609, 609},    {11, UnitClass::Rate, 610, 610},
    {1101, UnitClass::Rate, 610, 610},  {12, UnitClass::Rate, 611, 611},    {13, UnitClass::Rate, 612, 612},
    {14, UnitClass::Rate, 613, 613},    {15, UnitClass::Rate, 614, 614},    {16, UnitClass::Count, 615, 624},
    {1601, UnitClass::Count, 615, 624}, {17, UnitClass::Count, 616, 625},   {1701, UnitClass::Count, 616, 625},
    {18, UnitClass::Rate, 617, 617},    {1801, UnitClass::Rate, 617, 617},  {19, UnitClass::Count, 618, 626},
    {20, UnitClass::Count, 619, 627},
};

// The table's row of a code; nullptr for a code without one.
const UnitCode* FindUnitCode(std::int16_t code);

// -1 for rate codes, 0 for every other code.
std::int16_t IsRateUnit(std::int16_t code);

// The label's UI text id for mode 0 (per interval) or 1 and 2 (totals): a
// rate's label whatever the mode; 0 (no label) for a code not in the table
// and for a count with another mode.
std::int32_t UnitAxisLabelId(std::int16_t mode, std::int16_t code);
// The label's text; empty when there is none.
QString UnitAxisLabel(std::int16_t mode, std::int16_t code);

// Whether a statistic of this code gets a button (codes above 0).
inline bool IsChartedUnit(std::int16_t code) { return code > 0; }

}  // namespace decoders
