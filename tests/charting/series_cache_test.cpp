// The series cache: which measurement a selection's data come from, the
// points inside the trim window, the statistics of the valid values, slot
// reuse, and the times of voice-quality samples.
#include "charting/series_cache.h"

#include "chart_fixture.h"

namespace {

using namespace testing_support;
using charting::GetSeriesSlot;

class SeriesCacheTest : public ChartFixture {
 protected:
  const core::ChartSeries& Slot(std::int32_t s) const { return gChartPages[0].Series.at(static_cast<std::size_t>(s - 1)); }
};

TEST_F(SeriesCacheTest, PointsInsideTheWindowWithoutTheFirstSample) {
  Report({MakeLogFile(3, {MakeMeasurement(0, 10, {{1, 2, 2}})}, kT0, kT0 + 9 * 60)});
  Commit({.direction = 2, .stat = 2});
  const std::int32_t s = GetSeriesSlot();
  ASSERT_EQ(s, 1);
  const core::ChartSeries& slot = Slot(s);
  // Samples 2..10; sample 1 is never charted.
  ASSERT_EQ(slot.PointCount(), 9);
  EXPECT_EQ(slot.Points[0].Value, 20000 + 2000 + 100 + 10 + 2);
  EXPECT_EQ(slot.Points[0].Time, DateOf(kT0 + 60));
  EXPECT_EQ(slot.LogInterval, 60);
  EXPECT_TRUE(slot.DirectionFlag);
  EXPECT_EQ(slot.StatNameId, 9202);
  EXPECT_EQ(slot.GlossaryId, 20002);
  EXPECT_EQ(slot.Minimum, 22112);
  EXPECT_EQ(slot.Maximum, 22120);
  EXPECT_EQ(slot.Sum, 22112.0 * 9 + 36);
  EXPECT_EQ(slot.Mean, 22116);

  // A window from sample 3 to sample 5 exactly: both ends are points.
  gTimeAlign.TrimStart = DateOf(kT0 + 120);
  gTimeAlign.TrimEnd = DateOf(kT0 + 240);
  ASSERT_EQ(GetSeriesSlot(), s);  // the stale slot is refilled in place
  ASSERT_EQ(Slot(s).PointCount(), 3);
  EXPECT_EQ(Slot(s).Points[0].Value, 22113);
  EXPECT_EQ(Slot(s).Points[2].Value, 22115);
  // A window that ends before the first sample: no points, no statistics.
  gTimeAlign.TrimEnd = DateOf(kT0) - 1;
  ASSERT_EQ(GetSeriesSlot(), s);
  EXPECT_EQ(Slot(s).PointCount(), 0);
  EXPECT_EQ(Slot(s).Mean, -9999);
  EXPECT_EQ(Slot(s).Sum, -9999);
}

TEST_F(SeriesCacheTest, MissingValuesStayPointsButNotStatistics) {
  auto value = [](int, int, int, int, int n) { return n % 2 == 0 ? -9999.0 : double(n); };
  auto allMissing = [](int, int, int, int, int) { return -9999.0; };
  Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 1, 1}}, {}, 0, 60, value),
                          MakeMeasurement(4, 6, {{1, 1, 1}}, {}, 0, 60, allMissing)})});
  Commit({});
  const std::int32_t s = GetSeriesSlot();
  // Samples 2..6: -9999, 3, -9999, 5, -9999.
  ASSERT_EQ(Slot(s).PointCount(), 5);
  EXPECT_EQ(Slot(s).Points[0].Value, -9999);
  EXPECT_EQ(Slot(s).Minimum, 3);
  EXPECT_EQ(Slot(s).Maximum, 5);
  EXPECT_EQ(Slot(s).Mean, 4);
  EXPECT_EQ(Slot(s).Sum, 8);

  Commit({.page = 2});
  ASSERT_EQ(GetSeriesSlot(), 1);
  const core::ChartSeries& empty = gChartPages[1].Series[0];
  EXPECT_EQ(empty.PointCount(), 5);
  EXPECT_EQ(empty.Minimum, -9999);
  EXPECT_EQ(empty.Mean, -9999);
  EXPECT_EQ(empty.Maximum, -9999);
  EXPECT_EQ(empty.Sum, -9999);
}

TEST_F(SeriesCacheTest, WhereTheDataComeFrom) {
  // Direction 2 of a one-direction group, a statistic whose unit is 0 in the
  // first measurement but not in the second, and a stream found in the
  // measurement whose sub-kind matches the stream group.
  Report({MakeLogFile(3, {MakeMeasurement(0, 4, {{1, 2, 1, {1, 0}}}), MakeMeasurement(0, 4, {{1, 2, 1, {1, 7}}}),
                          MakeMeasurement(core::kCategoryProtocols, 4, {{1, 1, 2}}, {"IP", "ARP"}, 1),
                          MakeMeasurement(core::kCategoryProtocols, 4, {{1, 1, 2}}, {"TCP", "UDP"}, 2)})});
  Commit({.direction = 2});
  EXPECT_EQ(GetSeriesSlot(), 0);
  EXPECT_TRUE(gChartPages[0].Series.empty());

  Commit({.stat = 2});
  const std::int32_t s = GetSeriesSlot();
  ASSERT_EQ(s, 1);
  EXPECT_EQ(Slot(s).Measurement, 2);
  EXPECT_FALSE(Slot(s).DirectionFlag);

  // Stream group 2 is sub-kind 2: "UDP" is stream 2 of measurement 4.
  Commit({.page = 2, .streamGroup = 2, .stream = 2});
  const std::int32_t p = GetSeriesSlot();
  ASSERT_EQ(p, 1);
  const core::ChartSeries& slot = gChartPages[1].Series[0];
  EXPECT_EQ(slot.Measurement, 4);
  EXPECT_EQ(slot.Entity, 2);
  EXPECT_EQ(slot.Points[0].Value, 10000 + 1000 + 200 + 10 + 2);
}

TEST_F(SeriesCacheTest, SlotsAreReusedAndRefilled) {
  Report({MakeLogFile(3, {MakeMeasurement(0, 5, {{1, 3, 2}})})});
  Commit({.stat = 1});
  EXPECT_EQ(GetSeriesSlot(), 1);
  Commit({.stat = 2});
  EXPECT_EQ(GetSeriesSlot(), 2);
  // The same selection again: the same slot, not copied again.
  gChartPages[0].Series[1].Points[0].Value = 42;
  EXPECT_EQ(GetSeriesSlot(), 2);
  EXPECT_EQ(gChartPages[0].Series[1].Points[0].Value, 42);
  // Freed: charted again, it is copied again.
  gChartPages[0].Series[1].InUse = false;
  EXPECT_EQ(GetSeriesSlot(), 2);
  EXPECT_NE(gChartPages[0].Series[1].Points[0].Value, 42);
  // A new selection takes the first free slot before the cache grows.
  gChartPages[0].Series[0].InUse = false;
  Commit({.stat = 3});
  EXPECT_EQ(GetSeriesSlot(), 1);
  EXPECT_EQ(gChartPages[0].Series[0].Stat, 3);
  EXPECT_EQ(gChartPages[0].Series.size(), 2u);
  // A changed time shift refills in place.
  gReportInterfaces[0].TimeShift = 3600;
  EXPECT_EQ(GetSeriesSlot(), 1);
  EXPECT_EQ(gChartPages[0].Series[0].TimeShift, 3600);
}

TEST_F(SeriesCacheTest, AReusedSlotMeasuresItsLogIntervalAgain) {
  Report({MakeLogFile(3, {MakeMeasurement(0, 5, {{1, 1, 2}}, {}, 0, 60)})});
  Commit({});
  ASSERT_EQ(GetSeriesSlot(), 1);
  EXPECT_EQ(gChartPages[0].Series[0].LogInterval, 60);
  gChartPages[0].Series[0].InUse = false;
  // Charted again after the samples changed: the interval is measured again.
  core::Measurement& m = gLogFiles[0].Measurements[0];
  for (std::int32_t n = 2; n <= 5; ++n) m.SampleTimes[static_cast<std::size_t>(n)].Interval = 30;
  ASSERT_EQ(GetSeriesSlot(), 1);
  EXPECT_EQ(gChartPages[0].Series[0].LogInterval, 30);
}

TEST_F(SeriesCacheTest, VoiceSamplesTakeTheirTimesFromTheirDates) {
  core::Measurement m = MakeMeasurement(core::kCategoryVoice, 4, {{1, 1, 1}}, {""}, 1);
  const double dates[] = {0, 38063.5, 38063.5 + 90 / 86400.0, 38063.5 + 180 / 86400.0, 38063.5 + 300 / 86400.0};
  for (std::size_t n = 1; n <= 4; ++n) m.SampleTimes[n] = {0, 0, dates[n]};
  core::LogFileEntry voice = MakeLogFile(41, {m});
  voice.TimeMode = 2;
  voice.StartDate = dates[1];
  voice.EndDate = dates[4];
  Report({voice});
  Commit({.streamGroup = 1, .stream = 1});
  const std::int32_t s = GetSeriesSlot();
  ASSERT_EQ(s, 1);
  ASSERT_EQ(Slot(s).PointCount(), 3);
  EXPECT_EQ(Slot(s).Points[0].Time, dates[2]);
  EXPECT_EQ(Slot(s).Points[2].Time, dates[4]);
  // Seconds between the first two charted samples, not a date.
  EXPECT_NEAR(Slot(s).LogInterval, 90, 1e-6);
}

}  // namespace
