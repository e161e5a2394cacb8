#include "decoders/unit_codes.h"

#include <gtest/gtest.h>

#include <set>

#include "support/open_logfile.h"

namespace {

using namespace decoders;

TEST(UnitCodesTest, ClassOfEveryCode) {
  const std::set<int> rates = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 601, 701, 801, 1101, 1801};
  for (int code = -2; code <= 2000; ++code) {
    EXPECT_EQ(IsRateUnit(static_cast<std::int16_t>(code)), rates.contains(code) ? -1 : 0) << code;
  }
}

TEST(UnitCodesTest, AxisLabels) {
  testing_support::BindEnglishTexts();
  struct Case {
    std::int16_t code;
    const char* interval;
    const char* totals;
  } const cases[] = {
      {1, "Bytes per Interval", "Total Bytes"},
      {2, "Frames per Interval", "Total Frames"},
      {201, "Frames per Interval", "Total Frames"},
      {3, "Value", "Total Weighted Count"},
      {4, "Counts per Interval", "Total Count"},
      {5, "Utilization %", "Utilization %"},
      {6, "Bits per second", "Bits per second"},
      // The Bit Error Rate's code: a ratio of bit errors to bits, not a speed.
      {601, "Bit Error Ratio", "Bit Error Ratio"},
      {9, "Value", "Value"},
      {10, "Bytes per Frame", "Bytes per Frame"},
      {1101, "Seconds", "Seconds"},
      {15, "Decibels (dB)", "Decibels (dB)"},
      {16, "Bits per Interval", "Total Bits"},
      {1601, "Bits per Interval", "Total Bits"},
      {1701, "Blocks per Interval", "Total Blocks"},
      {1801, "Blocks per Second", "Blocks per Second"},
      {19, "Minutes per Interval", "Total Minutes"},
      {20, "Seconds per Interval", "Total Seconds"},
      {0, "", ""},
      {21, "", ""},
      {602, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnitAxisLabel(0, c.code), c.interval) << c.code;
    EXPECT_EQ(UnitAxisLabel(1, c.code), c.totals) << c.code;
    EXPECT_EQ(UnitAxisLabel(2, c.code), c.totals) << c.code;
  }
  // A count has no label in another mode; a rate keeps its own.
  EXPECT_EQ(UnitAxisLabelId(3, 1), 0);
  EXPECT_EQ(UnitAxisLabelId(3, 6), 605);
}

TEST(UnitCodesTest, SecondFamiliesShareLabelsButNotCodes) {
  // n x 100 + 1 has the label and class of n; charts put it on an axis of its
  // own because the code itself differs. 601 keeps the class of 6 but is
  // labelled as the ratio it is.
  for (const std::int16_t base : std::initializer_list<std::int16_t>{2, 6, 7, 8, 11, 16, 17, 18}) {
    const auto second = static_cast<std::int16_t>(base * 100 + 1);
    ASSERT_NE(FindUnitCode(second), nullptr) << second;
    EXPECT_EQ(IsRateUnit(second), IsRateUnit(base));
    if (base == 6) {
      EXPECT_EQ(FindUnitCode(second)->intervalLabelId, 2620);
      EXPECT_EQ(FindUnitCode(second)->totalLabelId, 2620);
      continue;
    }
    EXPECT_EQ(FindUnitCode(second)->intervalLabelId, FindUnitCode(base)->intervalLabelId);
    EXPECT_EQ(FindUnitCode(second)->totalLabelId, FindUnitCode(base)->totalLabelId);
  }
  EXPECT_FALSE(IsChartedUnit(0));
  EXPECT_FALSE(IsChartedUnit(-1));
  EXPECT_TRUE(IsChartedUnit(601));
}

}  // namespace
