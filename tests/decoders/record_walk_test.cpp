/*
 * Tests the readers that take a decoder through a logfile's data sections. DataBlock opens a
 * section by index and checks record sizes against it; RecordWalk steps through its
 * length-prefixed records, and SubRecordWalk through the word-counted sub-records of one record;
 * FixedSampleWalk and SampleHeaderWalk read fixed-size and self-described samples. Each test first
 * opens a logfile and reads its configuration through Open, and the blocks and FindDecoderConfig
 * then read that file. Broken example files check that a bad length raises an error that
 * RunDecoder reports, rather than a walk that never advances.
 */
#include <gtest/gtest.h>

#include "decoders/data_block.h"
#include "decoders/decoder_frame.h"
#include "logwriter/example_logfiles.h"
#include "support/open_logfile.h"

namespace {

namespace lw = logwriter;
using namespace decoders;
using testing_support::OpenLogfile;

// Record n of the WAN example is timed kStart + n.
constexpr std::int32_t kStart = 1'100'000'000;

// An unknown name fails the test and returns no bytes.
std::vector<std::uint8_t> Broken(const std::string& name) {
  for (auto& file : lw::BrokenLogfiles()) {
    if (file.name == name) return file.bytes;
  }
  ADD_FAILURE() << "no broken file " << name;
  return {};
}

class RecordWalkTest : public ::testing::Test {
 protected:
  // An ASSERT in a void helper leaves only the helper, so the test goes on after a failed
  // configuration read.
  void Open(const std::vector<std::uint8_t>& bytes) {
    file_ = std::make_unique<OpenLogfile>(bytes);
    ASSERT_TRUE(ReadLogfileConfig());
  }
  std::unique_ptr<OpenLogfile> file_;
  lw::Layout layout_;
};

TEST_F(RecordWalkTest, RecordsAndSteppedSubRecords) {
  Open(lw::WanExample().Build(&layout_));
  const DataBlock block = DataBlock::Open(6);  // the CIR block
  EXPECT_EQ(block.RecordCount(), 3);
  EXPECT_EQ(static_cast<std::uint32_t>(block.SectionId()), lw::DataId(75));
  // Block 6 starts from layout offset 5, so block indexes run one above the layout's.
  EXPECT_EQ(block.FirstRecordPosition(), layout_.offsets[5] + 28 + 24 + 1);
  // Every record here is 40 bytes long: sizes up to 40 pass, and 41 throws.
  block.CheckRecordCount(kRecordHeaderSize);
  block.CheckRecordCount(40);
  EXPECT_THROW(block.CheckRecordCount(41), DecodeError);

  RecordWalk walk(block);
  for (std::int32_t n = 0; n < 3; ++n) {
    const std::int64_t position = walk.position();
    const Record record = walk.Next();
    EXPECT_EQ(record.position, position);
    EXPECT_EQ(record.position, block.FirstRecordPosition() + 40 * n);
    EXPECT_EQ(record.header.Length, 40);
    EXPECT_EQ(record.header.Seconds, kStart + n);
    EXPECT_EQ(record.header.Nanoseconds, 250'000'000);

    SubRecordWalk subs(record, kRecordHeaderSize);
    SubRecord first = subs.Next();
    EXPECT_EQ(first.header.Length, 4);  // 16 bytes in words
    EXPECT_EQ(first.header.Tag, 100);
    EXPECT_EQ(first.header.Subtype, 1);
    // U32 advances the cursor: the record number first, then 7.
    EXPECT_EQ(first.bytes.U32(), static_cast<std::uint32_t>(n));
    EXPECT_EQ(first.bytes.U32(), 7u);
    EXPECT_THROW(first.bytes.U8(), platform::ReadPastEnd) << "a sub-record's bytes end with it";
    SubRecord second = subs.Next();
    EXPECT_EQ(second.header.Tag, 101);
    EXPECT_EQ(second.bytes.Chars(3), "abc");
    EXPECT_TRUE(subs.AtEnd());
  }
  // The section ends after its records: a fourth is a read past the end.
  EXPECT_THROW(walk.Next(), platform::ReadPastEnd);
  // Rewind returns to the first record, timed kStart.
  walk.Rewind();
  EXPECT_EQ(walk.Next().header.Seconds, kStart);
}

TEST_F(RecordWalkTest, FixedSamples) {
  Open(lw::WanExample().Build(&layout_));
  const DataBlock block = DataBlock::Open(5);  // the vitals block
  EXPECT_EQ(block.Subtype(), 31);
  EXPECT_EQ(block.Instance(), 0);
  // Samples are 264 bytes long, so the same 264 versus 265 boundary holds.
  block.CheckRecordCount(264);
  EXPECT_THROW(block.CheckRecordCount(265), DecodeError);
  FixedSampleWalk samples(block, 264);
  for (std::int32_t n = 1; n <= 5; ++n) {
    platform::ByteCursor sample = samples.Next();
    EXPECT_EQ(sample.size(), 264u);
    // The value at offset 256 of sample n is 1000 * n.
    sample.Seek(256);
    EXPECT_EQ(sample.U32(), static_cast<std::uint32_t>(1000 * n));
  }
  EXPECT_THROW(samples.Next(), platform::ReadPastEnd) << "the next section is not this block's";
}

TEST_F(RecordWalkTest, SamplesWithHeaders) {
  lw::ByteWriter samples;
  for (std::uint32_t n = 1; n <= 3; ++n) {
    lw::ByteWriter body;
    // Each body is its number as a U32 followed by 4 * n fill bytes, so the lengths differ by
    // four.
    body.U32(n).Fill(n * 4);  // samples of different lengths
    samples.Append(lw::HeadedSample(body));
  }
  lw::BlockFields fields;
  fields.RecordCount = 3;
  Open(lw::LogfileBuilder(lw::kAtm)
           .AddConfiguration({})
           .AddDataBlock(50, 0, fields, samples)
           .Build());
  // Block 4 is the data block added after the configuration.
  SampleHeaderWalk walk(DataBlock::Open(4));
  for (std::uint32_t n = 1; n <= 3; ++n) {
    HeadedSample sample = walk.Next();
    // The header length counts 22 bytes beyond the body of 4 + 4 * n.
    EXPECT_EQ(sample.header.SampleLength, static_cast<std::int32_t>(22 + 4 + n * 4));
    EXPECT_EQ(std::string(sample.header.Text.data(), 6), "SAMPLE");
    EXPECT_EQ(sample.bytes.U32(), n);
  }
}

TEST_F(RecordWalkTest, BadLengthsFailTheDecoderInsteadOfLooping) {
  struct Case {
    const char* file;
    std::function<void(const DataBlock&)> walk;
  } const cases[] = {
      {"record-length-zero", [](const DataBlock& b) { RecordWalk(b).Next(); }},
      {"record-length-negative", [](const DataBlock& b) { RecordWalk(b).Next(); }},
      {"record-length-huge", [](const DataBlock& b) { RecordWalk(b).Next(); }},
      {"sub-record-length-zero",
       [](const DataBlock& b) {
         RecordWalk records(b);
         SubRecordWalk subs(records.Next(), kRecordHeaderSize);
         while (!subs.AtEnd()) subs.Next();
       }},
      {"sample-length-zero", [](const DataBlock& b) { SampleHeaderWalk(b).Next(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Open(Broken(c.file));
    std::string why;
    // RunDecoder catches the walk's error, returns false and puts the message in why, which must
    // mention the length.
    EXPECT_FALSE(RunDecoder(
        [&] {
          c.walk(DataBlock::Open(4));
          return true;
        },
        &why));
    EXPECT_NE(why.find("length"), std::string::npos) << why;
    // The open file is dropped before the next case opens another.
    file_.reset();
  }
}

TEST_F(RecordWalkTest, AStalledSubRecordCanEndItsRecordInstead) {
  Open(Broken("sub-record-length-zero"));
  RecordWalk records(DataBlock::Open(4));
  SubRecordWalk subs(records.Next(), kRecordHeaderSize);
  while (!subs.AtEnd()) {
    // NextUnlessStalled returns nothing on a sub-record that would not advance, and the walk then
    // reports AtEnd.
    if (!subs.NextUnlessStalled()) break;
  }
  EXPECT_TRUE(subs.AtEnd());
  EXPECT_FALSE(subs.NextUnlessStalled().has_value()) << "and stays ended";
}

TEST_F(RecordWalkTest, OnlyUsableDataBlocksOpen) {
  Open(Broken("records-per-page-zero"));
  // A zero RecordsPerPage refuses that block, while block 6 of the same file still opens.
  EXPECT_THROW(DataBlock::Open(5), DecodeError) << "RecordsPerPage 0";
  EXPECT_NO_THROW(DataBlock::Open(6));
  EXPECT_THROW(DataBlock::Open(1), DecodeError) << "a configuration section";
  EXPECT_THROW(DataBlock::Open(0), DecodeError);
  EXPECT_THROW(DataBlock::Open(8), DecodeError);
}

TEST_F(RecordWalkTest, ConfigurationObjectsOfADecoder) {
  Open(lw::WanExample().Build(&layout_));
  // A found object sets gSectionOffset to its section and gReadPosition one past the object's
  // start; a miss sets gReadPosition to 0, and an unknown section or instance throws.
  auto basic = FindDecoderConfig(24, 0, "CBasicConfig");
  ASSERT_TRUE(basic.has_value());
  EXPECT_EQ(gSectionOffset, layout_.offsets[0]);
  EXPECT_EQ(gReadPosition, static_cast<std::int64_t>(basic->absolute()) + 1);
  EXPECT_EQ(basic->I16(), 4);        // InterfaceType
  EXPECT_EQ(basic->I32(), kStart);   // StartTime
  EXPECT_FALSE(FindDecoderConfig(24, 0, "LanVitalsConfig").has_value());
  EXPECT_EQ(gReadPosition, 0);
  EXPECT_THROW(FindDecoderConfig(47, 0, "LanVitalsConfig"), DecodeError) << "no such section";
  EXPECT_THROW(FindDecoderConfig(24, 1, "CBasicConfig"), DecodeError) << "another instance";
}

}  // namespace
