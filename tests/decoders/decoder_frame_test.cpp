// The common decoder shape, exercised by a small decoder written the way the
// real ones are: it turns the writer's WAN vitals block (264-byte samples:
// two direction blocks of 64-bit frame and byte counters, then a tick count)
// into a measurement with a counts group and the logical filter group.
#include <gtest/gtest.h>

#include "decoders/counters.h"
#include "decoders/decoder_frame.h"
#include "decoders/sample_times.h"
#include "logwriter/example_logfiles.h"
#include "core/status_bar.h"
#include "support/open_logfile.h"

namespace {

namespace lw = logwriter;
using namespace decoders;
using core::Measurement;

constexpr std::int32_t kStart = 1'100'000'000;
// 264 bytes per sample: two 128-byte direction blocks, the 32-bit tick count at offset 256, and
// four more bytes (the builder below writes a U32 0).
constexpr std::uint64_t kSampleSize = 264;

// Each entry is {stat number, unit, name id}; the name id is also the glossary id unless a fourth
// field gives one (see GroupsFromTables).
constexpr StatDef kCountStats[] = {
    {1, 1, 9202},  // Bytes
    {2, 2, 9207},  // Frames
};
// Group id 2, name id 9102, four stats and two directions; stats 3 and 4 are left as zeros.
constexpr GroupDef kCounts = {2, 9102, 4, 2, kCountStats};

// What a decoder of this shape does, with an optional sabotage.
bool DecodeExample(std::int16_t h, std::uint64_t sampleSize = kSampleSize, std::int16_t streams = 1) {
  // RunDecoder turns a thrown error, bad_alloc included, into false and fills a reason.
  return RunDecoder([&] {
    // Opening a handle that is not a data block throws before BeginMeasurement, so nothing is
    // appended (see the handle-1 case).
    const DataBlock block = DataBlock::Open(h);
    // BeginMeasurement appends the measurement and sets gMeasurementAdded to -1. A later failure
    // leaves both the measurement and the mark, and the import removes them.
    Measurement& m = BeginMeasurement(core::kCategoryVitals);
    // The record-count test shows a count the block cannot hold is refused here, before
    // SizeMeasurement allocates Values or SampleTimes.
    m.SampleCount = SampleCountOf(block, sampleSize);
    m.StreamCount = streams;
    std::vector<core::MeasurementGroup> groups = {MakeGroup(kCounts)};
    // The filter group appears only with configured filters. Its id is 60 plus the current log
    // file number, so 61 for file 1, and its stats are labelled with the filter names.
    if (gLogConfig.FilterCount > 0) {
      groups.push_back(
          MakeLabelledGroup(static_cast<std::int16_t>(60 + gCurrentLogFile), 9134, 2, 2, 9225, gLogConfig.FilterNames));
    }
    SetGroups(m, std::move(groups));
    // Sets ValueSize to 8; the assertions show Values sized to five samples and SampleTimes
    // indexed from 1.
    SizeMeasurement(m, 8);
    FixedSampleWalk samples(block, sampleSize);
    // Last counters per direction: index (d-1)*2 holds frames, and the next index holds bytes.
    std::array<double, 4> previous{};
    for (gCurrentSample = 1; gCurrentSample <= m.SampleCount; ++gCurrentSample) {
      ShowRecordProgress(gCurrentSample, m.SampleCount);
      platform::ByteCursor sample = samples.Next();
      sample.Seek(256);
      m.SampleTimes[static_cast<std::size_t>(gCurrentSample)] =
          FixedSampleTime(gLogConfig.StartTime, sample.U32(), Tick::Millisecond);
      // The first sample gets interval 0; each later one gets its distance from the previous
      // sample, 1.0 in the WAN example.
      SetInterval(m.SampleTimes, gCurrentSample);
      // False for sample 1 and for every sample when IntervalCounters is set; the values are then
      // stored as logged.
      const bool difference = TakesDifference(gCurrentSample, gLogConfig.IntervalCounters);
      for (gCurrentDirection = 1; gCurrentDirection <= 2; ++gCurrentDirection) {
        // Each direction block starts with its frame counter, then its byte counter.
        sample.Seek(static_cast<std::uint64_t>(gCurrentDirection - 1) * 128);
        const double frames = ReadCounter64(sample);
        const double bytes = ReadCounter64(sample);
        auto& prevFrames = previous[static_cast<std::size_t>(gCurrentDirection - 1) * 2];
        auto& prevBytes = previous[static_cast<std::size_t>(gCurrentDirection - 1) * 2 + 1];
        // Stat 1 is bytes and stat 2 is frames. Sample n of the WAN example has n*64000 bytes, so
        // each difference is 64000.
        m.Values(gCurrentDirection, 1, 1, 1, gCurrentSample) = IntervalValue64(prevBytes, bytes, difference);
        m.Values(gCurrentDirection, 2, 1, 1, gCurrentSample) = IntervalValue64(prevFrames, frames, difference);
        // The previous values are updated after every sample, including those stored as logged.
        prevFrames = frames;
        prevBytes = bytes;
      }
    }
    return true;
  });
}

class DecoderFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::BindEnglishTexts();
    gLogFiles.assign(1, core::LogFileEntry{});
    gCurrentLogFile = 1;
    gMeasurementAdded = 0;
  }
  void TearDown() override {
    file_.reset();
    gLogFiles.clear();
  }
  void Open(const std::vector<std::uint8_t>& bytes) {
    file_ = std::make_unique<testing_support::OpenLogfile>(bytes);
    // Fills gLogConfig, whose start time, filters, interval-counter flag and block headers the
    // decoder reads.
    ASSERT_TRUE(ReadLogfileConfig());
  }
  std::unique_ptr<testing_support::OpenLogfile> file_;
};

TEST_F(DecoderFrameTest, BuildsTheMeasurementStepByStep) {
  Open(lw::WanExample().Build());
  core::RecordingStatusSink sink;
  core::ScopedStatusSink attached(sink);
  ASSERT_TRUE(DecodeExample(5));

  ASSERT_EQ(gLogFiles[0].MeasurementCount(), 1);
  EXPECT_EQ(gCurrentMeasurement, 1);
  // The -1 mark is left after a successful append as well.
  EXPECT_EQ(gMeasurementAdded, -1);
  const Measurement& m = gLogFiles[0].Measurements[0];
  EXPECT_EQ(m.Category, core::kCategoryVitals);
  EXPECT_EQ(m.NameId, 5200);
  EXPECT_EQ(m.SubKind, 0);
  EXPECT_EQ(m.SampleCount, 5);
  EXPECT_EQ(m.GroupCount, 2);
  EXPECT_EQ(m.MaxStatCount, 4);
  EXPECT_EQ(m.MaxDirectionCount, 2);
  EXPECT_EQ(m.ValueSize, 8);
  EXPECT_EQ(m.Values.samples(), 5);

  const core::MeasurementGroup& counts = m.Groups[0];
  EXPECT_EQ(counts.GroupId, 2);
  EXPECT_EQ(counts.Units, (std::vector<std::int16_t>{1, 2, 0, 0}));
  EXPECT_EQ(counts.StatNameIds, (std::vector<std::int32_t>{9202, 9207, 0, 0}));
  EXPECT_EQ(counts.GlossaryIds, (std::vector<std::int32_t>{9202, 9207, 0, 0}));
  const core::MeasurementGroup& filters = m.Groups[1];
  EXPECT_EQ(filters.GroupId, 61);
  EXPECT_EQ(filters.StatCount, 3);
  EXPECT_EQ(filters.StatNameIds, (std::vector<std::int32_t>{-9999, -9999, -9999}));
  EXPECT_EQ(filters.GlossaryIds, (std::vector<std::int32_t>{9225, 9225, 9225}));
  EXPECT_EQ(filters.UserLabels, (std::vector<QString>{"Filter One", "IP traffic", "LMI"}));

  // Sample n carries n x 64000 bytes and n x 100 frames, logged every second.
  for (std::int32_t n = 1; n <= 5; ++n) {
    EXPECT_EQ(m.SampleTimes[static_cast<std::size_t>(n)].Seconds, kStart + n);
    EXPECT_EQ(m.SampleTimes[static_cast<std::size_t>(n)].Interval, n == 1 ? 0.0 : 1.0);
    for (std::int32_t d = 1; d <= 2; ++d) {
      EXPECT_EQ(m.Values(d, 1, 1, 1, n), 64000.0) << n;  // sample 1 as logged, then differences
      EXPECT_EQ(m.Values(d, 2, 1, 1, n), 100.0) << n;
    }
  }
  EXPECT_EQ(sink.Shown(core::StatusPanel::Text2), (std::vector<QString>{"Measurement: Vitals"}));
  // Text3 is cleared first; of the records, only "Record 1 of 5" is shown.
  EXPECT_EQ(sink.Shown(core::StatusPanel::Text3), (std::vector<QString>{"", "Record 1 of 5"}));
}

TEST_F(DecoderFrameTest, WithIntervalCountersEverySampleIsAsLogged) {
  // A file, but its logger stored per-interval counts.
  lw::LogfileBuilder counting(lw::kFrameRelay);
  lw::Configuration config;
  config.Basic->StartTime = kStart;
  config.IntervalCounters = 1;
  counting.AddConfiguration(config);
  lw::BlockFields fields;
  fields.Subtype = 31;
  fields.RecordCount = 2;
  lw::ByteWriter samples;
  for (std::uint64_t n = 1; n <= 2; ++n) {
    // Per direction: frames n, bytes n*10, then 112 filler bytes, making the 128-byte block; the
    // tick count and a zero word follow.
    for (int d = 0; d < 2; ++d) samples.Counter64(n).Counter64(n * 10).Fill(112);
    samples.U32(static_cast<std::uint32_t>(n * 1000)).U32(0);
  }
  counting.AddDataBlock(6, 0, fields, samples);
  Open(counting.Build());
  ASSERT_TRUE(DecodeExample(4));
  const Measurement& m = gLogFiles[0].Measurements[0];
  EXPECT_EQ(m.GroupCount, 1) << "no filters, no filter group";
  // Sample 2 holds 2*10 = 20 bytes and 2 frames as logged, not the differences of 10 and 1.
  EXPECT_EQ(m.Values(1, 1, 1, 1, 2), 20.0);
  EXPECT_EQ(m.Values(2, 2, 1, 1, 2), 2.0);
}

TEST_F(DecoderFrameTest, AFailureAfterAppendingLeavesTheMarkForTheImport) {
  Open(lw::WanExample().Build());
  // Samples declared larger than they are: the block cannot hold them.
  EXPECT_FALSE(DecodeExample(5, 400));
  EXPECT_EQ(gMeasurementAdded, -1);
  EXPECT_EQ(gLogFiles[0].MeasurementCount(), 1);
  RemoveMeasurement();  // what the import does
  EXPECT_EQ(gLogFiles[0].MeasurementCount(), 0);

  // Not a data block at all: nothing is appended.
  gMeasurementAdded = 0;
  EXPECT_FALSE(DecodeExample(1));
  EXPECT_EQ(gMeasurementAdded, 0);
  EXPECT_EQ(gLogFiles[0].MeasurementCount(), 0);
}

TEST_F(DecoderFrameTest, ARecordCountTheBlockCannotHoldIsRefusedBeforeSizing) {
  lw::Layout layout;
  std::vector<std::uint8_t> bytes = lw::WanExample().Build(&layout);
  // 100000 records at 32767 a page: a small index that fits, samples that do not.
  const std::size_t block = layout.offsets[4];
  const std::uint32_t count = 100000;
  // Writes the record count 100000 as little-endian bytes 4 to 7 of the data block's header; bytes
  // 8 and 9 hold 0x7FFF, 32767 records a page.
  for (std::size_t i = 0; i < 4; ++i) bytes[block + 4 + i] = static_cast<std::uint8_t>(count >> (8 * i));
  bytes[block + 8] = 0xFF;
  bytes[block + 9] = 0x7F;
  Open(bytes);
  ASSERT_EQ(gLogConfig.BlockHeaders[4].RecordCount, 100000);
  std::string why;
  // DecodeExample runs its own RunDecoder inside this one and returns false without throwing.
  EXPECT_FALSE(RunDecoder([] { return DecodeExample(5); }, &why));
  EXPECT_FALSE(gLogFiles[0].Measurements.at(0).Values.allocated());
  EXPECT_TRUE(gLogFiles[0].Measurements.at(0).SampleTimes.empty());
}

TEST(DecoderTablesTest, GroupsFromTables) {
  constexpr StatDef bad[] = {{5, 1, 100}};
  // Stat number 5 does not fit a group of four stats.
  EXPECT_THROW(MakeGroup(GroupDef{1, 9101, 4, 1, bad}), DecodeError);
  constexpr StatDef glossary[] = {{1, 6, 9203, 9999}};
  // Eleven stats with only stat 1 defined: every per-stat vector still has 11 entries, and stat 1
  // takes the glossary id 9999 from its fourth field.
  const core::MeasurementGroup g = MakeGroup(GroupDef{1, 9101, 11, 2, glossary});
  EXPECT_EQ(g.StatCount, 11);
  EXPECT_EQ(g.Units.size(), 11u);
  EXPECT_EQ(g.UserLabels.size(), 11u);
  EXPECT_EQ(g.GlossaryIds[0], 9999);
  EXPECT_EQ(g.DirectionCount, 2);
  std::string why;
  EXPECT_FALSE(RunDecoder([]() -> bool { throw std::bad_alloc(); }, &why));
  EXPECT_FALSE(why.empty());
}

}  // namespace
