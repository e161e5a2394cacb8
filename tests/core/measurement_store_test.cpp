/*
 * Drives the measurement store through its globals. AddMeasurement and RemoveMeasurement grow and
 * shrink the measurement list of the logfile that the 1-based gCurrentLogFile names. The max
 * helpers scan the current measurement's groups, and ClearMeasurementValues writes -9999 into each
 * group's own cells of the double cube. The status helpers paint through a recording sink. Each
 * fixture test starts from two empty logfiles with logfile 1 current. The free tests pin
 * ValueCube's layout, zeroed allocation, copying and bounds errors, and the record-progress step
 * table both as a predicate and through RecordProgress.
 */
#include "core/measurement_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/status_bar.h"
#include "support/open_logfile.h"

namespace {

using core::LogFileEntry;
using core::Measurement;
using core::MeasurementGroup;

// Resets the globals the store reads before each test, so no test sees measurements or cursors
// left by another.
class MeasurementStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two empty logfiles: gCurrentLogFile 1 selects gLogFiles[0], and gLogFiles[1] is there to
    // show that it stays untouched.
    gLogFiles.assign(2, LogFileEntry{});
    gCurrentLogFile = 1;
    gCurrentMeasurement = 0;
    // AddMeasurement sets gMeasurementAdded to -1 and RemoveMeasurement sets it back to 0, so the
    // flag must start at 0 for those checks to mean anything.
    gMeasurementAdded = 0;
  }
  void TearDown() override { gLogFiles.clear(); }

  // Sets only the stat and direction counts of the group, which are all the max helpers and
  // ClearMeasurementValues read to bound a group's own cells.
  static MeasurementGroup Group(std::int16_t stats, std::int16_t directions) {
    MeasurementGroup g;
    g.SetStatCount(stats);
    g.DirectionCount = directions;
    return g;
  }
};

TEST_F(MeasurementStoreTest, AddAndRemoveKeepEarlierMeasurements) {
  // Returns the new count of measurements in the current logfile, which is also the 1-based index
  // of the one just added.
  EXPECT_EQ(AddMeasurement(), 1);
  EXPECT_EQ(gMeasurementAdded, -1);
  gLogFiles[0].Measurements[0].Category = core::kCategoryBERT;
  gLogFiles[0].Measurements[0].SampleCount = 7;
  // Growing the list must keep the first measurement's fields, and the new entry starts at
  // category 0.
  EXPECT_EQ(AddMeasurement(), 2);
  EXPECT_EQ(gLogFiles[0].Measurements[0].Category, core::kCategoryBERT);
  EXPECT_EQ(gLogFiles[0].Measurements[0].SampleCount, 7);
  EXPECT_EQ(gLogFiles[0].Measurements[1].Category, 0);
  EXPECT_TRUE(gLogFiles[1].Measurements.empty());

  // Removing drops the last measurement and returns the count left, so the first one's sample
  // count of 7 survives.
  EXPECT_EQ(RemoveMeasurement(), 1);
  EXPECT_EQ(gMeasurementAdded, 0);
  EXPECT_EQ(gLogFiles[0].Measurements[0].SampleCount, 7);
  EXPECT_EQ(RemoveMeasurement(), 0);
  EXPECT_EQ(gLogFiles[0].MeasurementCount(), 0);
  EXPECT_EQ(RemoveMeasurement(), 0);  // nothing left to drop

  gCurrentLogFile = 3;  // no such logfile
  // With two logfiles, logfile 3 would be index 2, so the checked access throws out_of_range.
  EXPECT_THROW(AddMeasurement(), std::out_of_range);
}

TEST_F(MeasurementStoreTest, MaximaOverTheGroups) {
  // The returned count becomes the current measurement, which CurrentMeasurement then resolves.
  gCurrentMeasurement = AddMeasurement();
  EXPECT_EQ(GetMaxStatCount(), 0);
  EXPECT_EQ(GetMaxDirectionCount(), 0);
  core::CurrentMeasurement().Groups = {Group(4, 1), Group(11, 2), Group(6, 1)};
  // Each maximum is taken on its own: 11 stats and 2 directions, both from the second group here.
  EXPECT_EQ(GetMaxStatCount(), 11);
  EXPECT_EQ(GetMaxDirectionCount(), 2);
}

TEST_F(MeasurementStoreTest, ClearMarksOnlyEachGroupsOwnCells) {
  gCurrentMeasurement = AddMeasurement();
  Measurement& m = core::CurrentMeasurement();
  m.SampleCount = 3;
  m.StreamCount = 2;
  m.GroupCount = 2;
  m.Groups = {Group(4, 1), Group(11, 2)};
  // The maxima set the cube's extents to 11 stats by 2 directions, so group 1, with 4 stats and 1
  // direction, has cells outside its own range.
  m.MaxStatCount = GetMaxStatCount();
  m.MaxDirectionCount = GetMaxDirectionCount();
  // A value size of 8 allocates the double cube, Values; the next test uses 4 for the float cube.
  m.ValueSize = 8;
  core::AllocateCube(m);
  ClearMeasurementValues();

  for (std::int32_t d = 1; d <= 2; ++d) {
    for (std::int32_t s = 1; s <= 11; ++s) {
      for (std::int32_t r = 1; r <= 2; ++r) {
        for (std::int32_t g = 1; g <= 2; ++g) {
          // Group 1 owns stats 1 to 4 of direction 1 only, and group 2 owns every cell. For
          // example, d=1, s=3, g=1 gets -9999, while d=2, s=3, g=1 stays 0.
          const bool own = g == 1 ? (s <= 4 && d == 1) : true;
          EXPECT_EQ(m.Values(d, s, r, g, 0), 0) << "sample 0 is not touched";
          for (std::int32_t n = 1; n <= 3; ++n) {
            EXPECT_EQ(m.Values(d, s, r, g, n), own ? -9999.0 : 0.0) << d << s << r << g << n;
          }
        }
      }
    }
  }
  // The cube cursors served as loop variables and are left past their ends.
  EXPECT_EQ(gCurrentGroup, 3);
  EXPECT_EQ(gCurrentStream, 3);
  // The stat and direction cursors end one past group 2, the last one cleared (12 and 3), and the
  // sample cursor ends at SampleCount + 1.
  EXPECT_EQ(gCurrentStat, 12);
  EXPECT_EQ(gCurrentDirection, 3);
  EXPECT_EQ(gCurrentSample, 4);
}

TEST_F(MeasurementStoreTest, SingleCubesAreNotClearedAndDoublesMustExist) {
  gCurrentMeasurement = AddMeasurement();
  Measurement& m = core::CurrentMeasurement();
  m.SampleCount = 2;
  m.StreamCount = 1;
  m.GroupCount = 1;
  m.Groups = {Group(2, 1)};
  m.MaxStatCount = 2;
  m.MaxDirectionCount = 1;
  // A value size of 4 allocates only the float cube, SingleValues.
  m.ValueSize = 4;
  core::AllocateCube(m);
  EXPECT_FALSE(m.Values.allocated());
  ASSERT_TRUE(m.SingleValues.allocated());
  // SampleTimes holds SampleCount + 1 entries, matching the sample range 0 to SampleCount of the
  // cubes.
  EXPECT_EQ(m.SampleTimes.size(), 3u);
  // No double cube: clearing it is an error, not a write elsewhere.
  EXPECT_THROW(ClearMeasurementValues(), core::CubeError);
  // The failed clear leaves the float cube at zero.
  EXPECT_EQ(m.SingleValues(1, 2, 1, 1, 2), 0.0f);
}

TEST_F(MeasurementStoreTest, StatusTextsOfTheMeasurementAndItsRecords) {
  testing_support::BindEnglishTexts();
  core::RecordingStatusSink sink;
  core::ScopedStatusSink attached(sink);
  gCurrentMeasurement = AddMeasurement();
  // Name id 5200 is resolved through the English texts bound above, and the test expects it to
  // read "Vitals".
  core::CurrentMeasurement().NameId = 5200;
  ShowMeasurementStatus();
  ASSERT_EQ(sink.painted().size(), 1u);
  EXPECT_EQ(sink.painted()[0].text(core::StatusPanel::Text2), "Measurement: Vitals");

  // Record 20 of 80 is painted because 20 lies on the step of 10 that a total of 80 uses.
  ShowRecordProgress(20, 80);
  EXPECT_EQ(sink.painted().back().text(core::StatusPanel::Text3), "Record 20 of 80");
}

// Record 1 is always shown. After that, the step is 10 up to a total of 100, 25 up to 500, 50 up
// to 1000 and 100 beyond. For example, a total of 101 shows 1, 25, 50, 75 and 100, which is 5
// records.
TEST(RecordProgressTest, StepsByBlockSize) {
  struct Case {
    std::int32_t total;
    std::vector<std::int32_t> firstShown;  // the first records shown
    std::int32_t shownCount;
  } const cases[] = {
      {80, {1, 10, 20, 30}, 9},       // 1, 10 ... 80
      {100, {1, 10, 20}, 11},
      {101, {1, 25, 50}, 5},
      {300, {1, 25, 50, 75}, 13},     // 1, 25 ... 300
      {500, {1, 25}, 21},
      {501, {1, 50, 100}, 11},
      {1000, {1, 50}, 21},
      {1001, {1, 100, 200}, 11},      // 1, 100 ... 1000
      {5, {1}, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::int32_t> shown;
    for (std::int32_t record = 1; record <= c.total; ++record) {
      if (core::IsRecordProgressShown(record, c.total)) shown.push_back(record);
    }
    // Asserting first keeps the prefix slice below from reading past the end of shown.
    ASSERT_GE(shown.size(), c.firstShown.size()) << c.total;
    EXPECT_EQ(std::vector<std::int32_t>(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(c.firstShown.size())),
              c.firstShown)
        << c.total;
    EXPECT_EQ(static_cast<std::int32_t>(shown.size()), c.shownCount) << c.total;
  }
  // A negative total shows every record.
  for (std::int32_t record : {1, 2, 3, 17}) EXPECT_TRUE(core::IsRecordProgressShown(record, -1));
}

// RecordProgress must paint exactly the records the predicate picks, in order, each with the total
// as given; a total of 0 paints nothing.
TEST(RecordProgressTest, ALoopShowsTheRecordsTheStepTableShows) {
  // Totals on both sides of every step, one record, none, and a negative
  // total (every record, the loop runs to 30).
  for (const std::int32_t total : {-1, 0, 1, 5, 80, 100, 101, 500, 501, 1000, 1001, 2550}) {
    SCOPED_TRACE(total);
    core::RecordingStatusSink sink;
    const core::ScopedStatusSink attached(sink);
    // A negative total has no last record, so the loop is cut at 30.
    const std::int32_t last = total < 0 ? 30 : total;
    std::vector<QString> expected;
    for (std::int32_t record = 1; record <= last; ++record) {
      if (core::IsRecordProgressShown(record, total)) {
        expected.push_back(QStringLiteral("Record %1 of %2").arg(record).arg(total));
      }
    }
    core::RecordProgress progress(total);
    for (std::int32_t record = 1; record <= last; ++record) progress.Show(record);
    std::vector<QString> shown;
    for (const auto& state : sink.painted()) shown.push_back(state.text(core::StatusPanel::Text3));
    EXPECT_EQ(shown, expected);
  }
}

// Strides derived from the writes below, for shape (2, 3, 2, 2, 4): sample 1, group 5, stream 10,
// stat 20, direction 60. For example, (1,2,1,1,0) lands at offset 20.
TEST(ValueCubeTest, SampleIndexRunsFastest) {
  core::ValueCube<double> cube;
  cube.Allocate(2, 3, 2, 2, 4);  // samples 0..4
  cube(1, 1, 1, 1, 1) = 1;
  cube(1, 1, 1, 2, 0) = 2;
  cube(1, 1, 2, 1, 0) = 3;
  cube(1, 2, 1, 1, 0) = 4;
  cube(2, 1, 1, 1, 0) = 5;
  const auto data = cube.data();
  // 2 x 3 x 2 x 2 x 5 = 120 cells, because samples run from 0 to 4.
  ASSERT_EQ(data.size(), 2u * 3 * 2 * 2 * 5);
  EXPECT_EQ(data[1], 1);
  EXPECT_EQ(data[5], 2);
  EXPECT_EQ(data[10], 3);
  EXPECT_EQ(data[20], 4);
  EXPECT_EQ(data[60], 5);
  // Series returns the sample run of one cell, starting at sample 0.
  EXPECT_EQ(cube.Series(1, 1, 1, 2)[0], 2);
}

// Small cubes come from the heap, cubes of 2 MB and more from a 2 MB-aligned
// map; either way every cell starts at 0, a reallocation starts afresh and a
// copy holds the same cells in its own memory.
TEST(ValueCubeTest, SmallAndLargeCubesStartZeroedAndCopyWhole) {
  // 400,000 samples of 4 cells at 8 bytes come to about 12.8 MB, which takes the large path, while
  // 9 samples stay on the small one.
  for (const std::int32_t samples : {9, 400'000}) {
    core::ValueCube<double> cube;
    cube.Allocate(2, 2, 1, 1, samples);
    const auto bytes = cube.data().size_bytes();
    // Alignment is only required of the large path.
    if (bytes >= core::kHugePageBytes) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cube.data().data()) % core::kHugePageBytes, 0u) << samples;
    }
    for (double v : cube.data()) ASSERT_EQ(v, 0) << samples;
    // Writing the highest and the lowest cells makes the copy check below cover both ends of the
    // buffer.
    cube(2, 2, 1, 1, samples) = 7;
    cube(1, 1, 1, 1, 0) = 3;

    const core::ValueCube<double> copy = cube;
    // The copy must own separate memory, not share the source's buffer.
    EXPECT_NE(copy.data().data(), cube.data().data());
    EXPECT_TRUE(std::equal(copy.data().begin(), copy.data().end(), cube.data().begin())) << samples;
    EXPECT_EQ(copy(2, 2, 1, 1, samples), 7);

    // Reallocating with the same shape zeroes the cube again, and the copy keeps its own 3.
    cube.Allocate(2, 2, 1, 1, samples);
    EXPECT_EQ(cube(2, 2, 1, 1, samples), 0) << samples;
    EXPECT_EQ(copy(1, 1, 1, 1, 0), 3);
  }
}

TEST(ValueCubeTest, OutsideCellsAndImpossibleSizesAreErrors) {
  core::ValueCube<float> cube;
  cube.Allocate(1, 2, 1, 1, 3);
  // Every index is 1-based except the sample, so direction 0 is out of range.
  EXPECT_THROW(cube(0, 1, 1, 1, 1), core::CubeError);
  // Only 2 stats were allocated.
  EXPECT_THROW(cube(1, 3, 1, 1, 1), core::CubeError);
  // Samples run from 0 to 3, so 4 and -1 fall outside.
  EXPECT_THROW(cube(1, 1, 1, 1, 4), core::CubeError);
  EXPECT_THROW(cube(1, 1, 1, 1, -1), core::CubeError);

  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  core::ValueCube<double> huge;
  EXPECT_THROW(huge.Allocate(big, big, big, big, big), core::CubeError);   // overflows 64 bits
  // About 6.6e13 cells fit in 64 bits but exceed the cube's size cap.
  EXPECT_THROW(huge.Allocate(2, 100, 32767, 100, 100000), core::CubeError);  // beyond the cap
  EXPECT_THROW(huge.Allocate(-1, 1, 1, 1, 1), core::CubeError);
  // A failed allocation leaves the cube unallocated.
  EXPECT_FALSE(huge.allocated());
}

}  // namespace
