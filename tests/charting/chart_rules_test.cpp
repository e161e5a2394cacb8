// The builders' arithmetic: axes by unit code (five at most), the scale
// exponent, the Y-scale rule, the statistics table's value texts, and pies
// by statistic.
#include <gtest/gtest.h>

#include "charting/chart_rules.h"
#include "support/open_logfile.h"
#include "support/qt_printers.h"

namespace {

using namespace charting;

// Table-driven checks of the charting rule functions, each compared against literal expected
// values; Ref builds a series reference carrying only a unit code and slot, the two fields
// GroupAxes and GroupPies read here.
core::SeriesRef Ref(std::int16_t unit, std::int32_t slot = 1) {
  core::SeriesRef r;
  r.UnitCode = unit;
  r.Slot = slot;
  return r;
}

TEST(ChartRulesTest, AxesByUnitCodeAtMostFive) {
  // Groups follow first appearance and list 1-based positions in the input, not slots, since every
  // slot here is 1: codes 6, 1, 6, 601 give 6 at {1, 3}, 1 at {2}, 601 at {4}.
  EXPECT_EQ(GroupAxes({Ref(6), Ref(1), Ref(6), Ref(601)}),
            (std::vector<AxisGroup>{{6, {1, 3}}, {1, {2}}, {601, {4}}}));
  // A sixth unit code is left out; its series has no axis.
  EXPECT_EQ(GroupAxes({Ref(1), Ref(2), Ref(3), Ref(4), Ref(5), Ref(6), Ref(1)}),
            (std::vector<AxisGroup>{{1, {1, 7}}, {2, {2}}, {3, {3}}, {4, {4}}, {5, {5}}}));
  EXPECT_TRUE(GroupAxes({}).empty());
}

TEST(ChartRulesTest, ScaleExponentAndYScale) {
  const std::pair<double, int> exponents[] = {{2'500'000, 6}, {1000, 3}, {999.9, 0}, {1, 0},  {0.5, -3},
                                              {1e12, 12},     {1e9, 9},  {3e-7, -9}, {1e-13, -12}, {0, 0}};
  // Cases include 999.9 giving 0, 0.5 giving -3 and 1e-13 held at -12.
  for (const auto& [m, e] : exponents) EXPECT_EQ(ScaleExponent(m), e) << m;
  // Values touching zero from one side pin that bound at 0, all zeros give 0 to 1, values on both
  // sides of zero or a -9999 minimum leave the scale free.
  EXPECT_EQ(YScaleFor(0, 0), (YScale{3, 0, 1}));
  EXPECT_EQ(YScaleFor(20, 0), (YScale{1, 0, 0}));
  EXPECT_EQ(YScaleFor(0, -5), (YScale{2, 0, 0}));
  EXPECT_EQ(YScaleFor(5, -5), (YScale{0, 0, 0}));
  EXPECT_EQ(YScaleFor(20, -9999), (YScale{0, 0, 0}));
}

TEST(ChartRulesTest, TableValues) {
  testing_support::BindEnglishTexts();
  const struct {
    double v;
    bool scaled;
    const char* text;
  } cases[] = {
      {1000, false, "1,000"},       {2500, false, "2,500"},        {1234567.5, false, "1,234,568"},
      {-2500, false, "-2,500"},     {999.994, false, "999.99"},    {12, false, "12.00"},
      {0.005, false, "< 0.01"},     {-0.005, false, "> -0.01"},    {0, false, "0"},
      {-9999, false, "n/a"},        {0.005, true, "5.00E-03"},     {2500000, true, "2.50E+06"},
      {-0.5, false, "-0.50"},       {-0.005, true, "> -0.01"},     {0, true, "0"},
  };
  // Unscaled values of 1000 or more round to whole numbers with separators, and smaller ones keep
  // two decimals; -9999 reads "n/a".
  for (const auto& c : cases) EXPECT_EQ(FormatTableValue(c.v, c.scaled), c.text) << c.v << " " << c.scaled;
}

TEST(ChartRulesTest, PiesByStatistic) {
  std::vector<core::ChartSeries> cache(4);
  cache[0].StatGroup = 1, cache[0].Stat = 1;
  cache[1].StatGroup = 1, cache[1].Stat = 2;
  cache[2].StatGroup = 1, cache[2].Stat = 1;
  cache[3].StatGroup = 2, cache[3].Stat = 1;
  core::ChartEntry chart;
  chart.Series = {Ref(1, 1), Ref(1, 2), Ref(1, 3), Ref(1, 4)};
  // Series group by the cache entry at their slot: slots 1 and 3 both hold statistic 1 of group 1.
  EXPECT_EQ(GroupPies(chart, cache), (std::vector<PieSubset>{{1, 1, {1, 3}}, {1, 2, {2}}, {2, 1, {4}}}));
}

}  // namespace
