// The channel statistics measurements (ATM VPI.VCI, Frame Relay DLCI and
// X.25 LCN), imported as the report imports them: rows from the table of
// one record, the channel limit with the pre-filter, the table forms of the
// ATM logging software, counters, rates, utilisations and channel
// profiles, and blocks that lie.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "channel_import.h"
#include "decoders/traffic/atm_channels.h"
#include "logwriter/channel_stats.h"
#include "support/scripted_chooser.h"

namespace {

namespace lw = logwriter;
using core::Measurement;
using testing_support::Cell;

// Tests the ATM, Frame Relay and X.25 channel decoders through ChannelImportTest. Each fixture
// fills a logfile description, builds and imports it with optional channel and line-speed
// profiles, and reads cells by direction, statistic, row, group position and sample. One record's
// table decides the rows, every record still becomes a sample, and each channel is looked up by
// key wherever it lies in a record's table. Cumulative counters are differenced between samples,
// with a fall read as a 32-bit wrap or as a reset depending on the field. kNo is the value a cell
// holds when no channel utilisation can be computed.
constexpr double kNo = -9999;
// Added back when a 32-bit counter falls: 4294967000 followed by 200 gives 2^32 - 4294967000 + 200
// = 496.
constexpr double k2To32 = 4294967296.0;

// Throughput statistics of the three measurements (group 1).
enum { kUtil = 1, kPeakUtil = 2, kBitRate = 3, kPeakBitRate = 4, kChanUtil = 6, kPeakChanUtil = 7, kFrameRate = 8,
       kCellRate = 9, kFrameLength = 10 };
// Counts (group 2).
enum { kBytes = 1, kFrames = 2, kCells = 3 };
// ATM (group 3) and Frame Relay (group 3) statistics.
enum { kHec = 1, kClp = 2 };
// Frame Relay's third group: short frames, then for DE, FECN and BECN a share of the frames
// followed by the count.
enum { kShort = 1, kDePct = 2, kDe = 3, kFecnPct = 4, kFecn = 5, kBecnPct = 6, kBecn = 7 };
constexpr int kThroughput = 1;
constexpr int kCounts = 2;
// Group arguments are positions in the cube, counted from 1, not group ids: the ATM third group
// has GroupId 4 but is read at position 3.
constexpr int kThird = 3;

// Keeps EntryCount equal to the number of entries. As the profile tests check, UndefinedAction 1
// falls back to the line utilisation for channels without a rate, and 0 leaves them with kNo.
settings::ChannelProfile Profile(std::int16_t undefinedAction, std::vector<settings::ChannelEntry> entries) {
  settings::ChannelProfile p;
  p.UndefinedAction = undefinedAction;
  p.EntryCount = static_cast<std::int16_t>(entries.size());
  p.Entries = std::move(entries);
  return p;
}

// ---------------------------------------------------------------------------
// ATM

// 15625 ticks of 1.024 ms are 16 seconds.
constexpr std::int32_t kSixteenSeconds = 15625;
// An E1 line: 4528 cells per second.
constexpr double kE1Bits = 4528.0 * 424;

// A channel on interface types 3 and 4 (VCI in bytes 0-1, VPI in byte 2).
lw::AtmChannel Vc(std::uint8_t vpi, std::uint16_t vci, std::uint32_t bytes1 = 0, std::uint32_t bytes2 = 0) {
  lw::AtmChannel c;
  // Bytes 0-1 hold the VCI low byte first and byte 2 the VPI. Byte 3 stays 0, which the NNI
  // reading would otherwise take as the VPI's high byte.
  c.header = {static_cast<std::uint8_t>(vci & 0xFF), static_cast<std::uint8_t>(vci >> 8), vpi, 0};
  c.directions[0].bytes = bytes1;
  c.directions[1].bytes = bytes2;
  return c;
}

// Record n lies n × 16 s after the start, so the sample intervals are 16 s, and the narrow table
// is the default form.
lw::AtmChannelRecord AtmRecord(std::int32_t n, std::vector<lw::AtmChannel> channels,
                               std::int32_t kind = lw::kAtmNarrowTable) {
  lw::AtmChannelRecord r;
  r.ticks = n * kSixteenSeconds;
  r.tableKind = kind;
  r.channels = std::move(channels);
  return r;
}

// Import rebuilds the logfile from `file` each time, so one test can edit `file` and import
// several variants.
class AtmChannelsTest : public testing_support::ChannelImportTest {
 protected:
  lw::AtmChannelLogfile file;
  const Measurement& Import(std::int16_t channelProfile = -1) {
    return ImportOne(lw::BuildAtmChannelLogfile(file), channelProfile);
  }
};

// Types 3 and 4 read bytes 0-1 as the VCI and byte 2 as the VPI, and byte 3 joins the VPI only on
// NNI. Type 7 reads the standard header from byte 0 on, so {0xAB, 0xC1, 0x23, 0x45} on NNI gives
// VPI 0xABC and VCI 0x1234.
TEST(AtmChannelKeys, HeaderBytesGiveVpiAndVci) {
  struct Case {
    const char* title;
    std::array<std::uint8_t, 4> header;
    std::int16_t interfaceType;
    std::uint8_t uniNni;
    std::int64_t vpi;
    std::int64_t vci;
  } const cases[] = {
      {"types 3 and 4, UNI", {0x01, 0x00, 0x05, 0x00}, 4, 0, 5, 1},
      {"types 3 and 4, UNI ignores byte 3", {0x01, 0x02, 0x05, 0x07}, 3, 0, 5, 0x201},
      {"types 3 and 4, NNI: a 16-bit VPI", {0x01, 0x00, 0x05, 0x07}, 3, 1, 0x705, 1},
      {"standard layout, UNI", {0x00, 0x50, 0x02, 0x00}, 7, 0, 5, 32},
      {"standard layout, UNI drops the GFC", {0xF0, 0x50, 0x02, 0x0F}, 1, 0, 5, 32},
      {"standard layout, NNI: a 12-bit VPI", {0xAB, 0xC1, 0x23, 0x45}, 7, 2, 0xABC, 0x1234},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Byte 0 becomes the lowest byte. Byte 3 is widened first, because shifting a promoted int by
    // 24 with its top bit set would overflow.
    const std::uint32_t header = c.header[0] | c.header[1] << 8 | c.header[2] << 16 | std::uint32_t{c.header[3]} << 24;
    const decoders::VpiVci channel = decoders::VpiVciFromHeader(header, c.interfaceType, c.uniNni);
    EXPECT_EQ(channel.vpi, c.vpi);
    EXPECT_EQ(channel.vci, c.vci);
    // The key packs both numbers in decimal as VPI × 100 000 + VCI, so 5.1 becomes 500 001.
    EXPECT_EQ(channel.Key(), c.vpi * 100'000 + c.vci);
  }
}

TEST_F(AtmChannelsTest, RowsLabelsAndGroups) {
  lw::AtmChannel big = Vc(0, 1);
  big.header = {0x01, 0x00, 0xFF, 0xFF};  // NNI: VPI 65535, VCI 1
  // On the default interface type, UniNni makes byte 3 the VPI's high byte.
  file.config.UniNni = 1;
  // No record reaches the default limit of 1024, so the rows come from the last record in its
  // table order.
  file.records = {AtmRecord(0, {Vc(5, 1)}), AtmRecord(1, {Vc(5, 1), Vc(0, 32), big})};
  const Measurement& m = Import();
  EXPECT_EQ(m.Category, 3);
  EXPECT_EQ(m.NameId, 5203);
  EXPECT_EQ(m.SubKind, 3);
  EXPECT_EQ(m.ValueSize, 4);
  EXPECT_EQ(m.SampleCount, 2);
  EXPECT_EQ(Labels(m), (QStringList{"VPi.VCi 5.1", "VPi.VCi 0.32", "VPi.VCi 65535.1"}));
  const std::int64_t bigKey = 65535LL * 100'000 + 1;  // past 32 bits: the key word keeps the low ones
  // 6 553 500 001 keeps its low 32 bits, 2 258 532 705, which read as a signed word is negative.
  EXPECT_EQ(Keys(m), (std::vector<std::int32_t>{500'001, 32, static_cast<std::int32_t>(bigKey & 0xFFFFFFFF)}));

  ASSERT_EQ(m.GroupCount, 3);
  EXPECT_EQ(m.Groups[0].GroupId, 1);
  EXPECT_EQ(m.Groups[0].NameId, 9101);
  // Positions 5 to 8 hold no statistic without a channel profile; a profile fills positions 6 and
  // 7 with the channel utilisations.
  EXPECT_EQ(m.Groups[0].Units, (std::vector<std::int16_t>{5, 5, 6, 6, 0, 0, 0, 0, 7}));
  EXPECT_EQ(m.Groups[0].StatNameIds, (std::vector<std::int32_t>{9200, 9201, 9203, 9204, 0, 0, 0, 0, 9221}));
  EXPECT_EQ(m.Groups[1].GroupId, 2);
  EXPECT_EQ(m.Groups[1].Units, (std::vector<std::int16_t>{1, 0, 2}));
  EXPECT_EQ(m.Groups[1].StatNameIds, (std::vector<std::int32_t>{9202, 0, 9220}));
  EXPECT_EQ(m.Groups[2].GroupId, 4);
  EXPECT_EQ(m.Groups[2].NameId, 9106);
  EXPECT_EQ(m.Groups[2].StatNameIds, (std::vector<std::int32_t>{18400, 18401}));
  EXPECT_EQ(m.Groups[2].GlossaryIds, (std::vector<std::int32_t>{18400, 18401}));
  for (const auto& g : m.Groups) EXPECT_EQ(g.DirectionCount, 2);
  EXPECT_EQ(m.MaxStatCount, 9);
  EXPECT_EQ(m.MaxDirectionCount, 2);

  // The standard cell header layout on other interface types.
  file.config.Basic->InterfaceType = 7;
  file.config.UniNni = 0;
  lw::AtmChannel standard;
  standard.header = {0x00, 0x50, 0x02, 0x00};
  file.records = {AtmRecord(0, {standard}), AtmRecord(1, {standard})};
  // In the standard layout {0x00, 0x50, 0x02, 0x00} gives VPI 5 and VCI 32, where types 3 and 4
  // would read VCI 0x5000 and VPI 2.
  const Measurement& oc3 = Import();
  EXPECT_EQ(Labels(oc3), QStringList{"VPi.VCi 5.32"});
  EXPECT_EQ(Keys(oc3), std::vector<std::int32_t>{500'032});
}

TEST_F(AtmChannelsTest, CountersRatesAndUtilisations) {
  lw::AtmChannel a1 = Vc(1, 32, 5300, 1060);
  a1.directions[0].hecErrors = 4;
  a1.directions[0].clpCells = 10;
  a1.directions[0].peakKbps = 100;
  lw::AtmChannel a2 = Vc(1, 32, 5300 + 8480, 1060 + 530);
  a2.directions[0].hecErrors = 5;
  a2.directions[0].clpCells = 12;
  a2.directions[0].peakKbps = 1000;
  lw::AtmChannel b1 = Vc(1, 33, 4294967000u);
  lw::AtmChannel b2 = Vc(1, 33, 200);  // wrapped once
  lw::AtmChannel c3 = Vc(1, 34, 99);   // not in the channel list
  // Rows come from the last record, {a2, b2}, so the 1.34 in record 2 finds no row.
  file.records = {AtmRecord(0, {a1, b1}), AtmRecord(1, {b2, a2}), AtmRecord(2, {c3, Vc(1, 33, 730), a2}),
                  AtmRecord(3, {a2, b2})};
  const Measurement& m = Import();
  ASSERT_EQ(Labels(m), (QStringList{"VPi.VCi 1.32", "VPi.VCi 1.33"}));
  auto v = [&](int d, int stat, int row, int group, int n) { return Cell(m, d, stat, row, group, n); };

  // Sample 1: the counters as logged, no rates, no channel rate.
  EXPECT_EQ(v(1, kBytes, 1, kCounts, 1), 5300);
  // Cells are bytes divided by 53: 5300 / 53 = 100.
  EXPECT_EQ(v(1, kCells, 1, kCounts, 1), 100);
  EXPECT_EQ(v(2, kBytes, 1, kCounts, 1), 1060);
  EXPECT_EQ(v(1, kHec, 1, kThird, 1), 4);
  EXPECT_EQ(v(1, kClp, 1, kThird, 1), 10);
  // The peak is logged in kbit/s and shown in bit/s even in sample 1, while the rates and
  // utilisations wait for an interval.
  EXPECT_EQ(v(1, kPeakBitRate, 1, kThroughput, 1), 100'000);
  for (int stat : {kUtil, kPeakUtil, kBitRate, kCellRate}) EXPECT_EQ(v(1, stat, 1, kThroughput, 1), 0) << stat;
  // Without a profile rate the channel utilisation holds kNo in every sample.
  EXPECT_EQ(v(1, kChanUtil, 1, kThroughput, 1), kNo);
  EXPECT_EQ(v(1, kPeakChanUtil, 1, kThroughput, 1), kNo);

  // Sample 2: differences over 16 seconds, the channel found wherever it lies.
  EXPECT_EQ(v(1, kBytes, 1, kCounts, 2), 8480);
  EXPECT_EQ(v(1, kCells, 1, kCounts, 2), 160);
  EXPECT_EQ(v(2, kBytes, 1, kCounts, 2), 530);
  EXPECT_EQ(v(1, kHec, 1, kThird, 2), 1);
  EXPECT_EQ(v(1, kClp, 1, kThird, 2), 2);
  // 8480 bytes × 8 / 16 s = 4240 bit/s, and 160 cells / 16 s = 10 cells/s. Utilisation divides by
  // the E1 rate, and the 1000 kbit/s peak does the same.
  EXPECT_EQ(v(1, kBitRate, 1, kThroughput, 2), 4240);
  EXPECT_EQ(v(1, kCellRate, 1, kThroughput, 2), 10);
  EXPECT_FLOAT_EQ(v(1, kUtil, 1, kThroughput, 2), static_cast<float>(4240 / kE1Bits * 100));
  EXPECT_FLOAT_EQ(v(1, kPeakUtil, 1, kThroughput, 2), static_cast<float>(1'000'000 / kE1Bits * 100));
  EXPECT_EQ(v(1, kChanUtil, 1, kThroughput, 2), kNo) << "no channel profile";
  EXPECT_EQ(v(1, kBytes, 2, kCounts, 2), k2To32 - 4294967000.0 + 200) << "one 32-bit wrap";

  // Sample 3: a channel absent from the channel list is dropped.
  EXPECT_EQ(v(1, kBytes, 2, kCounts, 3), 530);
  // Sample 4: channel 1.33 was in sample 3, channel 1.32 too.
  EXPECT_EQ(v(1, kBytes, 1, kCounts, 4), 0);
  // Sample 4 finds 200 after sample 3's 730 and again reads a wrap, while 1.32 repeats a2 and
  // gives 0.
  EXPECT_EQ(v(1, kBytes, 2, kCounts, 4), static_cast<float>(k2To32 - 730 + 200));

  // Record 1 lies 16 s after the start: its seconds, 0 microseconds and an interval of 16.
  EXPECT_EQ(m.SampleTimes[2], (core::SampleTime{1'100'000'016, 0, 16}));
  // A row total sums the byte counts of both directions over all samples: 6360 in sample 1, 9010
  // in sample 2 and 0 after that.
  EXPECT_EQ(m.StreamTotals[0], 5300 + 1060 + 8480 + 530);
}

TEST_F(AtmChannelsTest, EveryTableFormGivesTheSameValues) {
  // 2.40 is in records 0, 1 and 3, and record 2 is empty. 2.41 gets no row because the last record
  // lacks it.
  auto records = [](std::int32_t firstKind, std::int32_t secondKind) {
    lw::AtmChannel a = Vc(2, 40, 1000, 2000);
    a.directions[1].peakKbps = 7;
    a.directions[1].hecErrors = 3;
    lw::AtmChannel later = Vc(2, 40, 1530, 2106);
    later.directions[1].peakKbps = 9;
    later.directions[1].hecErrors = 4;
    return std::vector<lw::AtmChannelRecord>{AtmRecord(0, {a, Vc(2, 41)}, firstKind),
                                             AtmRecord(1, {Vc(2, 41), later}, secondKind), AtmRecord(2, {}, firstKind),
                                             AtmRecord(3, {later}, firstKind)};
  };
  // Versions 20 to 22 and every pairing of table kinds 0 and 1 must decode alike, including a
  // change of kind between the two records being differenced.
  for (const std::int16_t version : {std::int16_t{20}, std::int16_t{21}, std::int16_t{22}}) {
    for (const auto& [first, second] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{0, 1}, std::pair{1, 0}}) {
      SCOPED_TRACE(testing::Message() << "version " << version << ", kinds " << first << " then " << second);
      file.config.SoftwareVersion = version;
      file.records = records(first, second);
      const Measurement& m = Import();
      ASSERT_EQ(Labels(m), QStringList{"VPi.VCi 2.40"});
      EXPECT_EQ(Cell(m, 1, kBytes, 1, kCounts, 1), 1000);
      EXPECT_EQ(Cell(m, 1, kBytes, 1, kCounts, 2), 530) << "matched across the table kinds";
      // In direction 2, 2106 - 2000 = 106 bytes, the HEC count rises from 3 to 4, and the 9 kbit/s
      // peak shows as 9000 bit/s.
      EXPECT_EQ(Cell(m, 2, kBytes, 1, kCounts, 2), 106);
      EXPECT_EQ(Cell(m, 2, kHec, 1, kThird, 2), 1);
      EXPECT_EQ(Cell(m, 2, kPeakBitRate, 1, kThroughput, 2), 9000);
      EXPECT_EQ(Cell(m, 1, kBytes, 1, kCounts, 3), 0) << "the record without channels";
      EXPECT_EQ(Cell(m, 1, kBytes, 1, kCounts, 4), 1530) << "nothing to difference against after it";
      // Record 3 lies 3 × 16 = 48 s after the start.
      EXPECT_EQ(m.SampleTimes[4].Seconds, 1'100'000'048);
    }
  }
}

TEST_F(AtmChannelsTest, TheRecordThatReachesTheLimitSuppliesTheChannels) {
  // The three records hold 3, 2 and 4 channels with keys 1-3, 4-5 and 6-9, so the key list shows
  // which record supplied the rows.
  file.records = {AtmRecord(0, {Vc(0, 1), Vc(0, 2), Vc(0, 3)}), AtmRecord(1, {Vc(0, 4), Vc(0, 5)}),
                  AtmRecord(2, {Vc(0, 6), Vc(0, 7), Vc(0, 8), Vc(0, 9)})};
  // prompt is gMaxPrompt, where 1 is off and 0 is on. choice is the record the chooser returns,
  // counted from 1: choice 2 is the record with keys 4-5. asked says whether the chooser was shown
  // the records.
  struct Case {
    const char* title;
    std::int32_t prompt;
    std::int32_t limit;
    std::int32_t choice;
    bool asked;
    std::vector<std::int32_t> keys;
  } const cases[] = {
      {"prompt off: the first record at the limit", 1, 3, 0, false, {1, 2, 3}},
      {"prompt off: cut to the limit", 1, 2, 0, false, {1, 2}},
      {"prompt off, nothing reaches the limit: the last record", 1, 5, 0, false, {6, 7, 8, 9}},
      {"prompt on, a count equal to the limit asks", 0, 4, 2, true, {6, 7, 8, 9}},
      {"prompt on, the chosen record's table cut", 0, 3, 3, true, {6, 7, 8}},
      {"prompt on, the chosen record below the limit: the next that reaches it", 0, 3, 2, true, {6, 7, 8}},
      {"prompt on, nothing reaches the limit", 0, 5, 0, false, {6, 7, 8, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    gMaxPrompt = c.prompt;
    gMaxChannels = c.limit;
    // In these cases the chooser is consulted only when prompting is on and some record reaches
    // the limit. It keeps what it was shown in seen.
    testing_support::ScriptedChooser chooser;
    chooser.choice = c.choice;
    // Installs the chooser for this pass of the loop only.
    decoders::ScopedStartRecordChooser installed(chooser);
    const Measurement& m = Import();
    EXPECT_EQ(Keys(m), c.keys);
    EXPECT_EQ(m.SampleCount, 3) << "every record is a sample";
    ASSERT_EQ(chooser.seen.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      const decoders::PrefilterState& shown = chooser.seen[0];
      EXPECT_EQ(shown.Text1, "channels.dat");
      EXPECT_EQ(shown.Text2, "Channels");
      EXPECT_EQ(shown.Text3, "Channels");
      ASSERT_EQ(shown.TimeCount, 3);
      // The state shown holds one time per record, and record 2 lies 32 s after the start.
      EXPECT_EQ(shown.Times[2].Seconds, 1'100'000'032);
    }
    // After the import the pre-filter state is back to its fresh values, so the next pass starts
    // clean.
    EXPECT_EQ(gPrefilter.Applied, 0);
    EXPECT_EQ(gPrefilter.StartRecord, 1);
  }

  // A limit of 0 gives no measurement at all.
  gMaxChannels = 0;
  EXPECT_EQ(ImportFile(lw::BuildAtmChannelLogfile(file)), nullptr);
  EXPECT_EQ(gMeasurementAdded, 0);
}

TEST_F(AtmChannelsTest, ChannelProfileRatesAndLabels) {
  // Entry 1 names 1.32 and gives it a rate of 1000. Entry 2 has neither, so its row keeps the
  // default label and counts as a channel without a rate.
  gProfiles.ChannelProfiles = {Profile(1, {{1, 1, 32, "Backbone", 1000, 0}, {1, 1, 33, "", 0, 0}})};
  file.records = {AtmRecord(0, {Vc(1, 32, 0), Vc(1, 33, 0), Vc(1, 34, 0)}),
                  AtmRecord(1, {Vc(1, 32, 5300), Vc(1, 33, 5300), Vc(1, 34, 5300)})};
  // Profile index 0 selects the one profile; the default of -1 imports with none.
  const Measurement& m = Import(0);
  EXPECT_EQ(Labels(m), (QStringList{"Backbone", "VPi.VCi 1.33", "VPi.VCi 1.34"}));
  EXPECT_EQ(m.Groups[0].Units, (std::vector<std::int16_t>{5, 5, 6, 6, 0, 5, 5, 0, 7}));
  EXPECT_EQ(m.Groups[0].StatNameIds[5], 9226);
  EXPECT_EQ(m.Groups[0].StatNameIds[6], 9227);
  // 5300 bytes over 16 s is 2650 bit/s. The entry's rate of 1000 is taken as 1000 × 424 bit/s, so
  // the channel utilisation is 0.625 %.
  const double bitRate = 5300 * 8 / 16.0;
  EXPECT_FLOAT_EQ(Cell(m, 1, kChanUtil, 1, kThroughput, 2), static_cast<float>(bitRate / (1000 * 424.0) * 100));
  // Without a rate, and without an entry, "Use Line Rate": the line utilisation.
  for (int row : {2, 3}) {
    EXPECT_EQ(Cell(m, 1, kChanUtil, row, kThroughput, 2), Cell(m, 1, kUtil, row, kThroughput, 2)) << row;
    EXPECT_EQ(Cell(m, 2, kPeakChanUtil, row, kThroughput, 2), Cell(m, 2, kPeakUtil, row, kThroughput, 2)) << row;
  }
  EXPECT_EQ(Cell(m, 1, kChanUtil, 1, kThroughput, 1), kNo) << "sample 1 has no channel rate";

  // "Disable": no channel utilisation without a profile rate.
  gProfiles.ChannelProfiles[0].UndefinedAction = 0;
  EXPECT_EQ(Cell(Import(0), 1, kChanUtil, 3, kThroughput, 2), kNo);
}

TEST_F(AtmChannelsTest, BlocksThatLieFail) {
  const std::vector<lw::AtmChannelRecord> good = {AtmRecord(0, {Vc(0, 1)}), AtmRecord(1, {Vc(0, 1)})};
  // Each case edits a copy of two good records. The version picks the layout: the version 20 cases
  // test the fixed area and the version 22 cases test the section bounds.
  struct Case {
    const char* title;
    std::int16_t version;
    std::function<void(std::vector<lw::AtmChannelRecord>&)> change;
  } const cases[] = {
      {"more wide entries than the fixed area holds", 20,
       [](auto& r) {
         r[0].tableKind = lw::kAtmWideTable;
         r[0].channels.assign(1025, Vc(0, 1));
       }},
      {"a count past the fixed area", 20, [](auto& r) { r[0].channelCount = 1571; }},
      {"a count past the section", 22, [](auto& r) { r[1].channelCount = 0x7FFFFFFF; }},
      {"a table of an unknown kind", 22, [](auto& r) { r[0].tableKind = 2; }},
      {"a table of an unknown kind in the fixed area", 20, [](auto& r) { r[1].tableKind = -1; }},
      {"the last record holds no channel", 22, [](auto& r) { r[1].channels.clear(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    file.config.SoftwareVersion = c.version;
    file.records = good;
    c.change(file.records);
    // A table that cannot be read fails the whole import, so no measurement is returned.
    EXPECT_EQ(ImportFile(lw::BuildAtmChannelLogfile(file)), nullptr);
  }
  // A record of an unknown kind without channels reads no table.
  file.records = good;
  // Unlike kinds 2 and -1 with channels, kind 7 with no channels is accepted: no table is read,
  // and the rows still come from the last record.
  file.records[0].tableKind = 7;
  file.records[0].channels.clear();
  EXPECT_EQ(Import().StreamCount, 1);
  // Section type 89 is decoded alike.
  file.type = 89;
  EXPECT_EQ(Import().StreamCount, 1);
}

// ---------------------------------------------------------------------------
// Frame Relay

lw::DlciChannel Dlci(std::int32_t dlci, double bytes1 = 0, std::uint32_t frames1 = 0, double bytes2 = 0,
                     std::uint32_t frames2 = 0) {
  lw::DlciChannel c;
  c.dlci = dlci;
  // Bytes are doubles here, unlike the 32-bit ATM counters, while frames stay 32-bit.
  c.directions[0].bytes = bytes1;
  c.directions[0].frames = frames1;
  c.directions[1].bytes = bytes2;
  c.directions[1].frames = frames2;
  return c;
}

// Ticks are milliseconds, so records 10 s apart give 10 s intervals. The line rate is in kbit/s
// and defaults to 2048.
lw::DlciRecord DlciRecord(std::uint32_t seconds, std::vector<lw::DlciChannel> channels, std::int32_t lineKbps = 2048) {
  lw::DlciRecord r;
  r.ticks = seconds * 1000;
  r.lineRateKbps = lineKbps;
  r.channels = std::move(channels);
  return r;
}

class FrameRelayChannelsTest : public testing_support::ChannelImportTest {
 protected:
  lw::DlciLogfile file;
  // Passes both profile indices on; -1 leaves a profile unused.
  const Measurement& Import(std::int16_t channelProfile = -1, std::int16_t lineSpeedProfile = -1) {
    return ImportOne(lw::BuildDlciLogfile(file), channelProfile, lineSpeedProfile);
  }
};

TEST_F(FrameRelayChannelsTest, RowsLabelsAndGroups) {
  // DLCI 99 appears only in the first record and gets no row.
  file.records = {DlciRecord(0, {Dlci(99)}), DlciRecord(10, {Dlci(0), Dlci(16), Dlci(1023)})};
  const Measurement& m = Import();
  EXPECT_EQ(m.Category, 3);
  EXPECT_EQ(m.SubKind, 1);
  EXPECT_EQ(m.ValueSize, 4);
  // DLCIs 0 and 1023 are labelled LMI and the rest DLCI. The keys are the DLCI numbers.
  EXPECT_EQ(Labels(m), (QStringList{"LMI 0", "DLCI 16", "LMI 1023"}));
  EXPECT_EQ(Keys(m), (std::vector<std::int32_t>{0, 16, 1023}));
  ASSERT_EQ(m.GroupCount, 3);
  EXPECT_EQ(m.Groups[0].Units, (std::vector<std::int16_t>{5, 5, 6, 6, 0, 0, 0, 7, 0, 10}));
  EXPECT_EQ(m.Groups[1].StatNameIds, (std::vector<std::int32_t>{9202, 9207}));
  EXPECT_EQ(m.Groups[2].GroupId, 3);
  EXPECT_EQ(m.Groups[2].NameId, 9104);
  EXPECT_EQ(m.Groups[2].Units, (std::vector<std::int16_t>{2, 8, 2, 8, 2, 8, 2}));
  EXPECT_EQ(m.Groups[2].StatNameIds, (std::vector<std::int32_t>{18300, 18301, 18302, 18303, 18304, 18305, 18306}));
}

TEST_F(FrameRelayChannelsTest, CountersRatesAndShares) {
  // Over 10 s, 1200 bytes and 10 frames give 960 bit/s, 1 frame/s and frames of 120 bytes. A DE
  // count of 5 in 10 frames is a share of 0.5, and a FECN count of 1 is 0.1.
  lw::DlciChannel first = Dlci(16, 1000, 10, 5000, 50);
  first.directions[0].de = 2;
  lw::DlciChannel second = Dlci(16, 1000 + 1200, 10 + 10, 5000 + 800, 50 + 4);
  second.directions[0].de = 2 + 5;
  second.directions[0].fecn = 1;
  second.directions[0].becn = 3;
  second.directions[0].shortFrames = 6;
  second.directions[0].peakKbps = 512;
  lw::DlciChannel third = Dlci(16, 300, 5, 5800, 54);  // the byte total was reset; frames wrap
  // Record 1 carries a 64 kbit/s line and record 2 a line of 0, so each utilisation divides by its
  // own record's rate.
  file.records = {DlciRecord(0, {first}), DlciRecord(10, {second}, 64), DlciRecord(20, {third}, 0)};
  const Measurement& m = Import();
  auto v = [&](int d, int stat, int group, int n) { return Cell(m, d, stat, 1, group, n); };

  EXPECT_EQ(v(1, kBytes, kCounts, 1), 1000);
  EXPECT_EQ(v(2, kBytes, kCounts, 1), 5000) << "direction 2 is the entry's first block";
  EXPECT_EQ(v(1, kFrameLength, kThroughput, 1), 100) << "no interval needed";
  EXPECT_EQ(v(1, kBitRate, kThroughput, 1), 0);

  EXPECT_EQ(v(1, kBytes, kCounts, 2), 1200);
  EXPECT_EQ(v(1, kFrames, kCounts, 2), 10);
  EXPECT_EQ(v(2, kBytes, kCounts, 2), 800);
  EXPECT_EQ(v(1, kDe, kThird, 2), 5);
  EXPECT_EQ(v(1, kDePct, kThird, 2), 0.5f) << "a fraction, not a percentage";
  EXPECT_EQ(v(1, kFecnPct, kThird, 2), 0.1f);
  EXPECT_EQ(v(1, kBecn, kThird, 2), 3);
  EXPECT_EQ(v(1, kShort, kThird, 2), 6);
  EXPECT_EQ(v(1, kBitRate, kThroughput, 2), 960);
  EXPECT_EQ(v(1, kFrameRate, kThroughput, 2), 1);
  EXPECT_EQ(v(1, kFrameLength, kThroughput, 2), 120);
  EXPECT_EQ(v(1, kPeakBitRate, kThroughput, 2), 512'000);
  EXPECT_FLOAT_EQ(v(1, kUtil, kThroughput, 2), 960 / 64'000.0f * 100) << "the record's line rate in kbit/s";
  // The 512 kbit/s peak on a 64 kbit/s line is 800 %, with no cap at 100.
  EXPECT_FLOAT_EQ(v(1, kPeakUtil, kThroughput, 2), 800);
  EXPECT_EQ(v(2, kDePct, kThird, 1), 0) << "no frames: no share";

  EXPECT_EQ(v(1, kBytes, kCounts, 3), 300) << "a byte total that fell was reset";
  // Frames fell from 20 to 5 and, unlike bytes, this fall is read as a 32-bit wrap.
  EXPECT_EQ(v(1, kFrames, kCounts, 3), static_cast<float>(k2To32 - 20 + 5));
  EXPECT_EQ(v(1, kUtil, kThroughput, 3), 0) << "line rate 0";
  // Sample 3 adds 300 in direction 1 and 0 in direction 2, where 5800 repeats.
  EXPECT_EQ(m.StreamTotals[0], 1000 + 5000 + 1200 + 800 + 300 + 0);
}

TEST_F(FrameRelayChannelsTest, LineRatesAndChannelProfiles) {
  // Here the entry's rate of 64 is in kbit/s: 8000 bytes over 10 s is 6400 bit/s, which is 10 % of
  // 64 000.
  gProfiles.ChannelProfiles = {Profile(1, {{0, 16, 0, "Head office", 64, 0}})};
  file.records = {DlciRecord(0, {Dlci(16), Dlci(17)}, 0), DlciRecord(10, {Dlci(16, 8000), Dlci(17, 8000)}, 0),
                  DlciRecord(20, {Dlci(16, 16000), Dlci(17, 16000)}, 128)};
  const Measurement& m = Import(0);
  EXPECT_EQ(Labels(m), (QStringList{"Head office", "DLCI 17"}));
  EXPECT_EQ(Cell(m, 1, kChanUtil, 1, kThroughput, 2), 6400.0f / 64'000 * 100);
  EXPECT_EQ(Cell(m, 1, kUtil, 2, kThroughput, 2), 0) << "line rate 0";
  EXPECT_EQ(Cell(m, 1, kChanUtil, 2, kThroughput, 2), kNo) << "Use Line Rate with line rate 0";
  // The record's 128 kbit/s gives 6400 / 128 000 = 5 %.
  EXPECT_EQ(Cell(m, 1, kChanUtil, 2, kThroughput, 3), 5) << "Use Line Rate: the record's line rate";

  // A user line rate of the line-speed profile (bit/s) replaces each record's (kbit/s).
  settings::LineSpeedProfile speeds;
  speeds.Entries[0] = {2, 4, 1, 2048, 1024};  // WAN, E1, user rate 1024 kbit/s
  gProfiles.LineSpeedProfiles = {speeds};
  const Measurement& user = Import(0, 0);
  // With the user rate applied, it replaces each record's rate both for the line utilisation and
  // for Use Line Rate: 6400 / 1 024 000 = 0.625 %.
  ASSERT_EQ(gLogFiles[0].UserRateApplied, -1);
  EXPECT_EQ(Cell(user, 1, kUtil, 2, kThroughput, 2), 6400.0f / 1'024'000 * 100);
  EXPECT_EQ(Cell(user, 1, kChanUtil, 2, kThroughput, 3), 6400.0f / 1'024'000 * 100);
}

TEST_F(FrameRelayChannelsTest, IntervalCountersAreNeverDifferenced) {
  // With IntervalCounters set, each sample shows the counts as logged, even when they fall.
  file.config.IntervalCounters = 1;
  file.records = {DlciRecord(0, {Dlci(16, 100, 1)}), DlciRecord(10, {Dlci(16, 250, 2)}),
                  DlciRecord(20, {Dlci(16, 50, 1)})};
  const Measurement& m = Import();
  for (const auto& [n, bytes] : {std::pair{1, 100}, std::pair{2, 250}, std::pair{3, 50}}) {
    EXPECT_EQ(Cell(m, 1, kBytes, 1, kCounts, n), bytes) << n;
  }
}

TEST_F(FrameRelayChannelsTest, ALimitKeepsTheFirstEntriesAndBadTablesFail) {
  gMaxChannels = 2;
  // Record 1 is the first with at least two entries, and its table is cut to its first two.
  file.records = {DlciRecord(0, {Dlci(5)}), DlciRecord(10, {Dlci(7), Dlci(8), Dlci(9)}), DlciRecord(20, {Dlci(1)})};
  EXPECT_EQ(Keys(Import()), (std::vector<std::int32_t>{7, 8}));

  gMaxChannels = 1024;
  // A count that no table can hold fails the import.
  file.records[1].channelCount = 0x7FFFFFFF;
  EXPECT_EQ(ImportFile(lw::BuildDlciLogfile(file)), nullptr);
  file.records[1].channelCount = 4;  // one entry more than written: the next record is misread
  EXPECT_EQ(ImportFile(lw::BuildDlciLogfile(file)), nullptr);
}

// ---------------------------------------------------------------------------
// X.25

lw::LcnSlot Lcn(std::int32_t lcn, double bytes1 = 0, double frames1 = 0, double bytes2 = 0) {
  lw::LcnSlot s;
  s.lcn = lcn;
  s.directions[0].bytes = bytes1;
  // Frames are doubles here as well as bytes, so a fall in either is read as a reset.
  s.directions[0].frames = frames1;
  s.directions[1].bytes = bytes2;
  return s;
}

// Ticks are milliseconds and the line rate is in kbit/s, 64 by default.
lw::LcnRecord LcnRecord(std::uint32_t seconds, std::vector<lw::LcnSlot> lcns, std::int32_t lineKbps = 64) {
  lw::LcnRecord r;
  r.ticks = seconds * 1000;
  r.lineRateKbps = lineKbps;
  r.lcns = std::move(lcns);
  return r;
}

class X25ChannelsTest : public testing_support::ChannelImportTest {
 protected:
  lw::LcnLogfile file;
  // Decode returns nullptr quietly when nothing is imported, while Import records a test failure
  // in that case.
  const Measurement* Decode() { return ImportFile(lw::BuildLcnLogfile(file)); }
  const Measurement& Import() { return ImportOne(lw::BuildLcnLogfile(file)); }
};

TEST_F(X25ChannelsTest, TheLastRecordDefinesTheChannels) {
  gMaxChannels = 1;  // not consulted
  // The rows follow the last record's table order, 12, 4, 5, whatever the first record held.
  file.records = {LcnRecord(0, {Lcn(1), Lcn(2), Lcn(3), Lcn(4)}), LcnRecord(10, {Lcn(12), Lcn(4), Lcn(5)})};
  const Measurement& m = Import();
  EXPECT_EQ(m.SubKind, 2);
  EXPECT_EQ(Labels(m), (QStringList{"LCN 12", "LCN 4", "LCN 5"}));
  ASSERT_EQ(m.GroupCount, 2);
  EXPECT_EQ(m.Groups[0].Units, (std::vector<std::int16_t>{5, 5, 6, 6, 0, 0, 0, 7, 0, 10}));
  EXPECT_EQ(m.Groups[1].Units, (std::vector<std::int16_t>{1, 2}));
}

TEST_F(X25ChannelsTest, CountersAndRates) {
  lw::LcnSlot first = Lcn(12, 5000, 40, 700);
  lw::LcnSlot second = Lcn(12, 5000 + 1200, 40 + 12, 900);
  second.directions[0].peakKbps = 48;
  lw::LcnRecord r1 = LcnRecord(0, {first, Lcn(7, 50)});
  r1.channelCount = 1;                      // LCN 7 lies in a slot not in use
  lw::LcnRecord r2 = LcnRecord(10, {second, Lcn(7, 80)});
  lw::LcnRecord r3 = LcnRecord(20, {Lcn(12, 100, 2, 900), Lcn(7, 90)});  // both totals fell
  file.records = {r1, r2, r3};
  const Measurement& m = Import();
  ASSERT_EQ(Labels(m), (QStringList{"LCN 12", "LCN 7"}));
  auto v = [&](int d, int stat, int row, int group, int n) { return Cell(m, d, stat, row, group, n); };

  EXPECT_EQ(v(1, kBytes, 1, kCounts, 2), 1200);
  EXPECT_EQ(v(1, kFrames, 1, kCounts, 2), 12);
  // 1200 bytes over 12 frames is 100 bytes a frame; over 10 s that is 960 bit/s and 1.2 frames/s.
  EXPECT_EQ(v(1, kFrameLength, 1, kThroughput, 2), 100);
  EXPECT_EQ(v(2, kBytes, 1, kCounts, 2), 200) << "direction 2 is the slot's first block";
  EXPECT_EQ(v(1, kBitRate, 1, kThroughput, 2), 960);
  EXPECT_EQ(v(1, kFrameRate, 1, kThroughput, 2), 1.2f);
  EXPECT_EQ(v(1, kPeakBitRate, 1, kThroughput, 2), 48'000);
  // 960 bit/s on the 64 kbit/s line is 1.5 %, and the 48 kbit/s peak is 75 %.
  EXPECT_FLOAT_EQ(v(1, kUtil, 1, kThroughput, 2), 1.5f);
  EXPECT_FLOAT_EQ(v(1, kPeakUtil, 1, kThroughput, 2), 75);
  EXPECT_EQ(v(1, kBytes, 2, kCounts, 2), 80) << "a slot not in use is no previous value";

  EXPECT_EQ(v(1, kBytes, 1, kCounts, 3), 100) << "a total that fell was reset";
  EXPECT_EQ(v(1, kFrames, 1, kCounts, 3), 2);
  // Direction 2 stays at 900, so it adds 0.
  EXPECT_EQ(v(2, kBytes, 1, kCounts, 3), 0);
  // LCN 7 rises from 80 to 90.
  EXPECT_EQ(v(1, kBytes, 2, kCounts, 3), 10);
}

TEST_F(X25ChannelsTest, SlotCountsOutsideTheTable) {
  file.records = {LcnRecord(0, {Lcn(1)}), LcnRecord(10, {Lcn(1)})};
  // A count past the table fails the import, while -1 means no slot is in use and the record still
  // adds a sample.
  file.records[0].channelCount = 31;
  EXPECT_EQ(Decode(), nullptr) << "31 slots in use of 30";
  file.records[0].channelCount = -1;
  EXPECT_EQ(Import().SampleCount, 2) << "no slot in use";
  // The last record defines the rows, so with no slot in use there the import yields nothing.
  file.records[1].channelCount = 0;
  EXPECT_EQ(Decode(), nullptr) << "the last record has no slot in use";
}

}  // namespace
