// The RTCP monitor measurement, imported as the report imports it: rows and
// labels of the streams, the call-quality statistics with their counter
// differences, the "Total Interface" row, the voice-stream limit with the
// pre-filter, reports that lie, and MOS.INI.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "decoders/traffic/mos_ini.h"
#include "decoders/traffic/prefilter.h"
#include "logwriter/rtcp_stats.h"
#include "settings/settings_globals.h"
#include "support/import_fixture.h"
#include "support/scripted_chooser.h"
#include "support/temp_dir.h"

namespace {

namespace lw = logwriter;
using core::Measurement;
using decoders::PrefilterState;
using testing_support::ScriptedChooser;

constexpr std::int32_t kStart = 1'700'000'000;
// The value of a cell that has nothing.
constexpr double kNo = -9999;

// The statistics in the group's column order, passed as the stat argument from 1.
enum Stat { kMos = 1, kRFactor, kJitter, kLoss, kPackets, kOctets, kDelay, kErrors, kDuration, kPayload, kQoS };

lw::RtcpStream Stream(std::int32_t id, std::int32_t statsIndex) {
  lw::RtcpStream s;
  s.id = id;
  s.statsIndex = statsIndex;
  s.addressA = {10, 1, 1, static_cast<std::uint8_t>(id)};
  s.portA = static_cast<std::uint16_t>(5000 + id);
  return s;
}

lw::RtcpCallStats Call(std::uint32_t packets, std::uint32_t octets = 0) {
  lw::RtcpCallStats c;
  c.packets = packets;
  c.octets = octets;
  // Starting before and ending after every report, so no report begins a call and the duration is
  // fixed.
  c.startSeconds = kStart - 100;  // began before every report
  c.endSeconds = kStart + 1000;
  return c;
}

// Report n, ten seconds apart; one statistics record per stream, in order.
lw::RtcpRecord Report(std::int32_t n, std::vector<lw::RtcpStream> streams, std::vector<lw::RtcpCallStats> stats = {}) {
  lw::RtcpRecord r;
  r.seconds = kStart + 10 * n;
  r.streams = std::move(streams);
  r.stats = std::move(stats);
  // With no statistics given, each stream gets its own Call(100).
  if (r.stats.empty()) r.stats.assign(r.streams.size(), Call(100));
  return r;
}

// Report n with one statistics record per stream id, each stream pointing to its own.
lw::RtcpRecord Streams(std::int32_t n, std::initializer_list<std::int32_t> ids) {
  std::vector<lw::RtcpStream> streams;
  // The statistics index equals the stream's position, so each stream points to its own record.
  for (const std::int32_t id : ids) streams.push_back(Stream(id, static_cast<std::int32_t>(streams.size())));
  return Report(n, std::move(streams));
}

// The record and the same again ten seconds later (a block needs two records).
std::vector<lw::RtcpRecord> Twice(const lw::RtcpRecord& r) {
  lw::RtcpRecord again = r;
  again.seconds += 10;
  return {r, again};
}

class RtcpStatsTest : public testing_support::ImportFixture {
 protected:
  // savedLimit_ and savedPrompt_ take their values in member initialisers, which run before this
  // body changes the globals, and the destructor restores them.
  RtcpStatsTest() {
    gMaxVoiceStreams = 1024;
    gMaxPrompt = 1;
    gPrefilter = PrefilterState{};
    gProgramDir = program.path().string();
  }
  ~RtcpStatsTest() override {
    gMaxVoiceStreams = savedLimit_;
    gMaxPrompt = savedPrompt_;
    gPrefilter = PrefilterState{};
    gProgramDir.clear();
  }

  lw::RtcpLogfile file;
  testing_support::TempDir user;
  testing_support::TempDir program;
  testing_support::ScopedEnv dataDir{"LUMIVAR_DATA_DIR", user.path().string()};

  // Imports the file; the RTCP measurement, or nullptr when none was added.
  const Measurement* ImportRtcp(const std::string& name = "rtcp.dat") {
    // The list is cleared so that at(0) is this import; the last measurement of the entry is
    // returned.
    gLogFiles.clear();
    AddLogfile(lw::BuildRtcpLogfile(file), name);
    Import(1);
    const auto& measurements = gLogFiles.at(0).Measurements;
    return measurements.empty() ? nullptr : &measurements.back();
  }
  const Measurement& ImportOne() {
    const Measurement* m = ImportRtcp();
    // A failure is reported with the import's messages, and a static empty measurement lets the
    // test go on.
    if (!m) {
      ADD_FAILURE() << "no measurement: " << Messages().join("\n").toStdString();
      static const Measurement none;
      return none;
    }
    return *m;
  }
  static std::vector<std::int32_t> Ids(const Measurement& m) {
    std::vector<std::int32_t> ids;
    // The last row is Total Interface, so it is left out.
    for (std::size_t r = 0; r + 1 < m.Streams.size(); ++r) ids.push_back(m.Streams[r].Keys[0]);
    return ids;
  }

 private:
  std::int32_t savedLimit_ = gMaxVoiceStreams;
  std::int32_t savedPrompt_ = gMaxPrompt;
};

TEST_F(RtcpStatsTest, RowsLabelsAndGroupByExtensionVersion) {
  lw::RtcpStream first = Stream(7, 0);
  first.addressA = {10, 1, 1, 5};
  first.addressB = {10, 1, 2, 9};
  first.portA = 5004;
  first.portB = 5006;
  lw::RtcpStream unsent = Stream(8, -1);  // no statistics: not a row
  lw::RtcpStream odd = Stream(9, 1);
  odd.portA = 0;
  // Port 0 is shown as n/a and 0xFFFF as 65535.
  odd.portB = 0xFFFF;
  lw::RtcpRecord r = Report(0, {first, unsent, odd});

  struct Case {
    std::int32_t version;
    std::vector<std::int16_t> units;
  } const cases[] = {
      {0, {9, 0, 12, 8, 2, 1, 13, 4, 11, -1, 0}},
      {1, {9, 9, 12, 8, 2, 1, 13, 4, 11, -1, 9}},
      {2, {9, 0, 12, 8, 2, 1, 13, 4, 11, -1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    r.extensionVersion = c.version;
    file.records = Twice(r);
    const Measurement& m = ImportOne();
    EXPECT_EQ(m.Category, 7);
    EXPECT_EQ(m.NameId, 5207);
    ASSERT_EQ(m.StreamCount, 3);
    EXPECT_EQ(m.Streams[0].Label, "10.1.1.5::5004 <> 10.1.2.9::5006");
    EXPECT_EQ(m.Streams[1].Label, "10.1.1.9::n/a <> 10.1.2.9::65535");
    EXPECT_EQ(m.Streams[2].Label, "Total Interface");
    EXPECT_EQ(m.Streams[1].Keys, (std::array<std::int32_t, 8>{9, 0, 0, 0, 0, 0, 0, 0}));
    // The total row keys are all zero.
    EXPECT_EQ(m.Streams[2].Keys, (std::array<std::int32_t, 8>{}));
    ASSERT_EQ(m.GroupCount, 1);
    EXPECT_EQ(m.Groups[0].GroupId, 1);
    EXPECT_EQ(m.Groups[0].NameId, 9133);
    EXPECT_EQ(m.Groups[0].DirectionCount, 1);
    EXPECT_EQ(m.Groups[0].Units, c.units);
    // Statistic k has name id 24099 + k, from 24100 to 24110.
    for (std::int32_t k = 1; k <= 11; ++k) EXPECT_EQ(m.Groups[0].StatNameIds[static_cast<std::size_t>(k - 1)], 24099 + k);
  }

  // IPv6 ends come from the stream extension.
  lw::RtcpStream v6 = Stream(3, 0);
  v6.family = 2;
  v6.ipv6A = {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  v6.ipv6B = {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  lw::RtcpRecord six = Report(0, {v6});
  six.extensionVersion = 1;
  file.records = Twice(six);
  // IPv6 ends are printed in compressed upper-case hex; port 5003 comes from id 3.
  EXPECT_EQ(ImportOne().Streams[0].Label, "2001:DB8::1::5003 <> FE80::2::5006");
}

TEST_F(RtcpStatsTest, StatisticsOfAStream) {
  struct Case {
    const char* title;
    std::uint32_t mos;
    double want;
  } const mosCases[] = {
      {"exactly 1", 65536, 1.0},       {"exactly 5", 5 * 65536, 5.0},   {"just below 1", 65535, kNo},
      {"just above 5", 5 * 65536 + 1, kNo}, {"3.5", 7 * 32768, 3.5},
  };
  for (const auto& c : mosCases) {
    SCOPED_TRACE(c.title);
    lw::RtcpStream s = Stream(1, 0);
    s.mos = c.mos;
    file.records = Twice(Report(0, {s}));
    EXPECT_EQ(ImportOne().Values(1, kMos, 1, 1, 1), c.want);
  }

  lw::RtcpStream s = Stream(1, 0);
  s.delayValid = 1;
  // 12500 microseconds is shown as 12.5.
  s.delayUs = 12'500;
  s.errors = -3;
  s.payloadType = 8;
  s.rFactor = 80 * 65536 + 32768;
  s.qos = 2 * 65536;
  lw::RtcpStream noDelay = Stream(2, 1);
  // delayValid is not set here, so this delay is ignored.
  noDelay.delayUs = 999;
  lw::RtcpCallStats stats = Call(400, 64'000);
  stats.lost = 10;
  stats.jitterUs = 2'750;
  stats.startSeconds = kStart - 30;
  stats.endSeconds = kStart + 15;
  stats.qos = 3 * 65536;
  // 0x80000000 reads as a negative signed count, so there is no ratio.
  lw::RtcpCallStats silent = Call(0x80000000u);  // negative as a signed count: no loss ratio
  silent.lost = 5;

  for (const std::int32_t version : {0, 1}) {
    SCOPED_TRACE(version);
    lw::RtcpRecord r = Report(0, {s, noDelay}, {stats, silent});
    r.extensionVersion = version;
    file.records = Twice(r);
    const Measurement& m = ImportOne();
    auto v = [&](std::int32_t row, Stat k) { return m.Values(1, k, row, 1, 1); };
    EXPECT_EQ(v(1, kDelay), 12.5);
    EXPECT_EQ(v(2, kDelay), kNo);
    EXPECT_EQ(v(1, kErrors), -3);
    EXPECT_EQ(v(1, kPayload), 8);
    EXPECT_EQ(v(1, kJitter), 2750);
    // 10 lost over 400 packets is 2.5 percent.
    EXPECT_EQ(v(1, kLoss), 2.5);
    EXPECT_EQ(v(2, kLoss), kNo);
    EXPECT_EQ(v(1, kPackets), 400);
    EXPECT_EQ(v(1, kOctets), 64'000);
    // (kStart + 15) - (kStart - 30) = 45 seconds.
    EXPECT_EQ(v(1, kDuration), 45);
    // 80 * 65536 + 32768 is 80.5, shown only with extension version 1.
    EXPECT_EQ(v(1, kRFactor), version == 1 ? 80.5 : kNo);
    EXPECT_EQ(v(1, kQoS), version == 1 ? 3.0 : kNo) << "the statistics extension's QoS wins";
    // The second report repeats the first, so its difference is 0 and the total stays 64000.
    EXPECT_EQ(m.StreamTotals[0], 64'000);
    // The first sample has the first report's time, zero nanoseconds and no elapsed time.
    EXPECT_EQ(m.SampleTimes[1], (core::SampleTime{kStart, 0, 0}));
  }
}

TEST_F(RtcpStatsTest, CountersAreDifferencesWithinACall) {
  lw::RtcpCallStats fresh = Call(300, 3000);
  fresh.startSeconds = kStart + 20;  // the call began with this report
  const std::vector<lw::RtcpCallStats> a = {Call(1000, 10'000), Call(50, 500)};
  const std::vector<lw::RtcpCallStats> b = {Call(1500, 16'000), Call(60, 600)};
  const std::vector<lw::RtcpCallStats> c = {Call(200, 2'000), fresh};
  // Stream 2 points at a statistics record only from the second report on.
  file.records = {Report(0, {Stream(1, 0), Stream(2, -1), Stream(3, 1)}, a),
                  Report(1, {Stream(1, 0), Stream(2, 1)}, b), Report(2, {Stream(1, 0), Stream(2, 1)}, c)};
  const Measurement& m = ImportOne();
  // Rows follow the order in which streams first have statistics: 1 and 3 in the first report, 2
  // in the second.
  ASSERT_EQ(Ids(m), (std::vector<std::int32_t>{1, 3, 2}));
  auto packets = [&](std::int32_t row, std::int32_t n) { return m.Values(1, kPackets, row, 1, n); };
  EXPECT_EQ(packets(1, 1), 1000);
  // 1500 - 1000.
  EXPECT_EQ(packets(1, 2), 500);
  EXPECT_EQ(packets(1, 3), 200) << "a counter that falls stands as read";
  EXPECT_EQ(packets(3, 2), 60) << "no statistics for it in the report before";
  // fresh starts at kStart + 20, the third report's time, so 300 is kept rather than 300 - 60.
  EXPECT_EQ(packets(3, 3), 300) << "a call that began with this report";
  // 16000 - 10000.
  EXPECT_EQ(m.Values(1, kOctets, 1, 1, 2), 6'000);
  // Row 1 sums 10000, 6000 and 2000; stream 3 appears only in the first report; stream 2 has 600 +
  // 3000; the total row counts no octets.
  EXPECT_EQ(m.StreamTotals, (std::vector<double>{10'000 + 6'000 + 2'000, 500, 600 + 3000, 0}));
}

TEST_F(RtcpStatsTest, PayloadTypeNineteenRepeatsTheOneBefore) {
  auto withPayload = [](std::int32_t n, std::uint16_t type) {
    lw::RtcpStream s = Stream(1, 0);
    s.payloadType = type;
    return Report(n, {s, Stream(2, 1)});
  };
  // Without stream 1, sample 4 has no payload value, which is what sample 5 then follows.
  lw::RtcpRecord gap = Streams(2, {2});  // stream 1 missing: no value in sample 3
  file.records = {withPayload(0, 19), withPayload(1, 0), withPayload(2, 19), gap, withPayload(4, 19)};
  const Measurement& m = ImportOne();
  auto payload = [&](std::int32_t n) { return m.Values(1, kPayload, 1, 1, n); };
  // Sample 1 has nothing before it, so 19 stays.
  EXPECT_EQ(payload(1), 19) << "nothing before the first sample";
  // Sample 3 has 19, so it repeats sample 2's 0.
  EXPECT_EQ(payload(3), 0);
  EXPECT_EQ(payload(4), kNo);
  EXPECT_EQ(payload(5), 19) << "after a missing value";
}

TEST_F(RtcpStatsTest, TotalInterfaceRow) {
  std::vector<lw::RtcpStream> streams = {Stream(1, 0), Stream(2, 1), Stream(3, 2)};
  // Row 3's MOS of 0 is no value, so the total's mean is (4 + 3) / 2 = 3.5.
  streams[0].mos = 4 * 65536;
  streams[1].mos = 3 * 65536;
  streams[2].mos = 0;  // no value
  streams[0].errors = 2;
  streams[2].errors = 5;
  lw::RtcpRecord r = Report(0, streams, {Call(10), Call(20), Call(30)});
  r.stats[0].jitterUs = 1000;
  r.stats[1].jitterUs = 4000;
  r.stats[2].jitterUs = 7000;
  lw::RtcpRecord lying = Streams(1, {1});
  lying.streamCount = 0;  // the header announces no stream records
  file.records = {r, lying};
  const Measurement& m = ImportOne();
  ASSERT_EQ(m.StreamCount, 4);
  auto total = [&](Stat k, std::int32_t n) { return m.Values(1, k, 4, 1, n); };
  EXPECT_EQ(total(kMos, 1), 3.5);
  // Packets sum 10 + 20 + 30; errors sum 2 + 5.
  EXPECT_EQ(total(kPackets, 1), 60);
  EXPECT_EQ(total(kErrors, 1), 7);
  // Jitter is averaged: (1000 + 4000 + 7000) / 3 = 4000.
  EXPECT_EQ(total(kJitter, 1), 4000);
  EXPECT_EQ(total(kPayload, 1), kNo);
  EXPECT_EQ(total(kRFactor, 1), kNo);
  // No stream records were read for sample 2, so every statistic of the total row is empty.
  for (std::int32_t k = 1; k <= 11; ++k) EXPECT_EQ(total(static_cast<Stat>(k), 2), kNo) << k;
  EXPECT_EQ(m.StreamTotals[3], 0);
}

TEST_F(RtcpStatsTest, ARecordWithoutAReportIsASampleWithoutValues) {
  lw::RtcpRecord other = Streams(1, {1});
  // A record with no RTCP report, carrying its own time with 250 ms.
  other.rtcp = false;
  other.nanoseconds = 250'000'000;
  file.records = {Report(0, {Stream(1, 0)}, {Call(100)}), other, Report(2, {Stream(1, 0)}, {Call(180)})};
  const Measurement& m = ImportOne();
  ASSERT_EQ(m.SampleCount, 3);
  for (std::int32_t row = 1; row <= 2; ++row) {
    // Row 2 is the total row, which is empty too.
    for (std::int32_t k = 1; k <= 11; ++k) EXPECT_EQ(m.Values(1, k, row, 1, 2), kNo) << row << " " << k;
  }
  // 10 seconds plus 0.25 since the first sample.
  EXPECT_EQ(m.SampleTimes[2], (core::SampleTime{kStart + 10, 250'000'000, 10.25})) << "the record's own time";
  // 180 - 100: the record without a report is skipped when differencing.
  EXPECT_EQ(m.Values(1, kPackets, 1, 1, 3), 80) << "against the last report read";
}

TEST_F(RtcpStatsTest, ASectionWithoutCollectedStreamsHasOnlyTheInterfaceRow) {
  // The only stream has index -1 and the second report has none, so no stream gets a row.
  file.records = {Report(0, {Stream(1, -1)}), Report(1, {})};
  const Measurement& m = ImportOne();
  ASSERT_EQ(m.StreamCount, 1);
  EXPECT_EQ(m.Streams[0].Label, "Total Interface");
  for (std::int32_t k = 1; k <= 11; ++k) {
    for (std::int32_t n = 1; n <= 2; ++n) EXPECT_EQ(m.Values(1, k, 1, 1, n), kNo);
  }
}

TEST_F(RtcpStatsTest, NothingIsAppendedWithoutConfigurationOrWithLimitZero) {
  file.records = {Streams(0, {1}), Streams(1, {1})};
  struct Case {
    const char* title;
    bool section;
    bool object;
    std::int32_t limit;
  } const cases[] = {
      {"no configuration section", false, false, 1024},
      {"no configuration object", true, false, 1024},
      {"a limit of 0", true, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    file.withConfigSection = c.section;
    file.withConfigObject = c.object;
    gMaxVoiceStreams = c.limit;
    EXPECT_EQ(ImportRtcp(), nullptr);
    // No measurement is counted as added in any case.
    EXPECT_EQ(gMeasurementAdded, 0);
  }
}

TEST_F(RtcpStatsTest, TheLimitWithAndWithoutThePrefilter) {
  // Records 1-39 report streams 1-5, records 40-45 streams 9, 8, 7 and 6.
  std::vector<lw::RtcpRecord> records;
  for (std::int32_t n = 0; n < 39; ++n) records.push_back(Streams(n, {1, 2, 3, 4, 5}));
  for (std::int32_t n = 39; n < 45; ++n) records.push_back(Streams(n, {9, 8, 7, 6}));
  file.records = records;
  // Three is below the five streams of the first records, so the limit applies.
  gMaxVoiceStreams = 3;
  ScriptedChooser chooser;
  decoders::ScopedStartRecordChooser installed(chooser);

  // Prompt off: the first three of the section, no dialog.
  EXPECT_EQ(Ids(ImportOne()), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_TRUE(chooser.seen.empty());

  // Prompt on: the dialog once; record 40 chosen.
  gMaxPrompt = 0;
  // Record 40 is the first to report 9, 8, 7 and 6, and its first three fill the limit in that
  // order.
  chooser.choice = 40;
  const Measurement& m = ImportOne();
  ASSERT_EQ(chooser.seen.size(), 1u);
  EXPECT_EQ(chooser.seen[0].Text1, "rtcp.dat");
  EXPECT_EQ(chooser.seen[0].Text2, "Voice");
  EXPECT_EQ(chooser.seen[0].Text3, "Voice");
  // The dialog offers all 45 records.
  EXPECT_EQ(chooser.seen[0].TimeCount, 45);
  EXPECT_EQ(Ids(m), (std::vector<std::int32_t>{9, 8, 7}));
  EXPECT_EQ(m.SampleCount, 45);
  EXPECT_EQ(m.Values(1, kPackets, 1, 1, 1), kNo) << "stream 9 is not in record 1";
  EXPECT_EQ(m.Values(1, kPackets, 1, 1, 40), 100);
  // 100 - 100: the same count as in record 40.
  EXPECT_EQ(m.Values(1, kPackets, 1, 1, 41), 0) << "the same count as in record 40";
  EXPECT_EQ(m.Values(1, kPackets, 4, 1, 1), kNo) << "the total row of record 1 holds none of streams 1-5";
  // Only the three kept rows are summed: 3 * 100, not the 400 of all four streams.
  EXPECT_EQ(m.Values(1, kPackets, 4, 1, 40), 300);
  EXPECT_EQ(gPrefilter.Applied, 0);
  EXPECT_EQ(gPrefilter.StartRecord, 1);

  // Exactly the limit with the prompt on: no dialog.
  file.records = {Streams(0, {1, 2}), Streams(1, {3})};
  chooser.seen.clear();
  EXPECT_EQ(Ids(ImportOne()), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_TRUE(chooser.seen.empty());
}

// Only a statistics index of -1 passes a stream record over. Any other index
// gives the stream its row with what the stream record itself carries; where
// it names no statistics record of the report, the statistics cells have no
// value.
TEST_F(RtcpStatsTest, AStreamWhoseStatisticsIndexNamesNoRecordKeepsItsRow) {
  struct Case {
    const char* title;
    std::int32_t statsIndex;
  } const cases[] = {
      {"index -2", -2},
      {"index -3", -3},
      {"the smallest index", std::numeric_limits<std::int32_t>::min()},
      {"one past the statistics records", 1},
      {"far past them", 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    lw::RtcpStream counted = Stream(1, 0);
    lw::RtcpStream odd = Stream(2, c.statsIndex);
    odd.mos = 3 * 65536;
    odd.payloadType = 8;
    odd.delayValid = 1;
    odd.delayUs = 40'000;
    odd.errors = 7;
    odd.rFactor = 80 * 65536;
    odd.qos = 2 * 65536;
    // Only counted has a statistics record, and stream 3 with index -1 is skipped.
    lw::RtcpRecord r = Report(0, {counted, odd, Stream(3, -1)}, {Call(10, 1000)});
    r.extensionVersion = 1;
    file.records = Twice(r);
    const Measurement& m = ImportOne();
    ASSERT_EQ(Ids(m), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(m.Streams[1].Label, "10.1.1.2::5002 <> 10.1.2.9::5006");
    for (std::int32_t n = 1; n <= 2; ++n) {
      // MOS, payload, delay, R-factor and QoS come from the stream record, in both samples.
      EXPECT_EQ(m.Values(1, kMos, 2, 1, n), 3);
      EXPECT_EQ(m.Values(1, kPayload, 2, 1, n), 8);
      EXPECT_EQ(m.Values(1, kDelay, 2, 1, n), 40);
      EXPECT_EQ(m.Values(1, kRFactor, 2, 1, n), 80);
      EXPECT_EQ(m.Values(1, kQoS, 2, 1, n), 2);
      for (const Stat k : {kJitter, kLoss, kPackets, kOctets, kErrors, kDuration}) {
        EXPECT_EQ(m.Values(1, k, 2, 1, n), kNo) << "statistic " << k << ", sample " << n;
      }
    }
    EXPECT_EQ(m.StreamTotals[1], 0) << "no octets counted";
    // Only counted's 10 packets reach the total row.
    EXPECT_EQ(m.Values(1, kPackets, 3, 1, 1), 10) << "the total row holds only what has a value";
    // odd's MOS of 3 enters the total row's mean.
    EXPECT_EQ(m.Values(1, kMos, 3, 1, 1), 3.5);
  }
}

TEST_F(RtcpStatsTest, HostileIndexesAndCounts) {
  // A statistics index past the report's statistics records names none; a
  // stream id 0 is a row of its own, never the total row.
  lw::RtcpRecord r = Report(0, {Stream(0, 0), Stream(5, 1), Stream(6, 0x7FFFFFFF), Stream(7, -5)}, {Call(10), Call(20)});
  // A negative auxiliary count reads as no auxiliary records.
  r.auxCount = -4;  // none
  file.records = Twice(r);
  const Measurement* m = ImportRtcp();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Ids(*m), (std::vector<std::int32_t>{0, 5, 6, 7}));
  // Stream id 0 is row 1 with its own packets, although the total row's keys are also all zero.
  EXPECT_EQ(m->Values(1, kPackets, 1, 1, 1), 10);
  EXPECT_EQ(m->Values(1, kPackets, 3, 1, 1), kNo);
  // 10 + 20: the two streams with statistics.
  EXPECT_EQ(m->Values(1, kPackets, 5, 1, 1), 30) << "the total row sums; it is never written as a stream";

  // Counts whose tables run past the record fail the decoder without
  // leaving a measurement.
  struct Case {
    const char* title;
    std::optional<std::int32_t> streams;
    std::optional<std::int32_t> stats;
    std::optional<std::int32_t> aux;
  } const cases[] = {
      {"stream records past the record", 3, std::nullopt, std::nullopt},
      {"a huge stream count", 0x7FFFFFFF, std::nullopt, std::nullopt},
      {"statistics records past the record", std::nullopt, 9, std::nullopt},
      {"auxiliary records past the record", std::nullopt, std::nullopt, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    lw::RtcpRecord bad = Streams(0, {1, 2});
    bad.streamCount = c.streams;
    bad.statsCount = c.stats;
    bad.auxCount = c.aux;
    // Each case spoils only the second record, so the failure comes from its counts and not from
    // the first record.
    file.records = {Streams(0, {1}), bad};
    EXPECT_EQ(ImportRtcp(), nullptr);
  }
  // A record count the section cannot hold.
  file.records = {Streams(0, {1})};
  // A record count that the section's bytes cannot hold.
  file.recordCount = 1'000'000;
  EXPECT_EQ(ImportRtcp(), nullptr);
}

// MOS.INI: what it holds never changes the measurement; a malformed file
// reads as no parameters.
TEST_F(RtcpStatsTest, MosIniIsReadButNeverCreatedAndNeverFailsTheSection) {
  file.records = {Streams(0, {1}), Streams(1, {1})};
  ASSERT_NE(ImportRtcp(), nullptr);
  // Importing reads MOS.INI but creates it in neither folder.
  EXPECT_FALSE(std::filesystem::exists(user / "MOS.INI"));
  EXPECT_FALSE(std::filesystem::exists(program / "MOS.INI"));

  testing_support::WriteFile(program / "MOS.INI", "g711u.ecf g711u2.ecf 4.1 93.2 G.711 PCMU\n");
  EXPECT_EQ(decoders::MosIniPath(), program / "MOS.INI");
  ASSERT_EQ(decoders::ReadMosIni().entries().size(), 1u);
  testing_support::WriteFile(user / "MOS.INI", "not an entry\n");
  // The user folder is searched first, even for a file that yields no entries.
  EXPECT_EQ(decoders::MosIniPath(), user / "MOS.INI") << "the per-user file first";
  EXPECT_TRUE(decoders::ReadMosIni().entries().empty());
  const Measurement* m = ImportRtcp();
  ASSERT_NE(m, nullptr);
  // The import still gives its values with a malformed MOS.INI.
  EXPECT_EQ(m->Values(1, kPackets, 1, 1, 1), 100);
}

TEST(MosIniTest, ParsesEntriesAndRefusesMalformedFiles) {
  // Lines starting with ';' and blank or whitespace-only lines are skipped, tabs and repeated
  // spaces separate tokens, and a last line without a newline still counts; the sixth token is
  // converted from code page 1252.
  const decoders::MosIni good = decoders::MosIni::Parse(
      "; scoring parameters\r\n\r\n  \t\ng711u.ecf g711u-lab.ECF 4.1 93.2 G.711 \xB5-law\n"
      "\tg729.ecf  g729b.ecf\t3.9 -1e1 G.729 annexB",
      1252);
  ASSERT_EQ(good.entries().size(), 2u);
  const auto& first = good.entries()[0];
  EXPECT_EQ(first.parameterFile, "g711u-lab.ECF");
  EXPECT_EQ(first.first, 4.1);
  EXPECT_EQ(first.second, 93.2);
  EXPECT_EQ(first.text1, "G.711");
  EXPECT_EQ(first.text2, QString::fromUtf8("\xC2\xB5-law"));
  // "-1e1" is read as a C-locale number, -10.
  EXPECT_EQ(good.entries()[1].second, -10);
  // Lookup is by the second name, and it matches regardless of case.
  EXPECT_NE(good.Find("G729B.ecf"), nullptr);
  EXPECT_EQ(good.Find("g729.ecf"), nullptr) << "the second name replaces the first";

  const char* const malformed[] = {
      "g711u.ecf g711u.ecf 4.1 93.2 G.711\n",             // five tokens
      "g711u.ecf g711u.ecf 4.1 93.2 G.711 a b\n",         // seven
      "g711u.txt g711u.ecf 4.1 93.2 G.711 PCMU\n",        // not a parameter file
      "g711u.ecf g711u.ecf 4,1 93.2 G.711 PCMU\n",        // not a C-locale number
      "g711u.ecf g711u.ecf 4.1 x G.711 PCMU\n",
      " ; g711u.ecf g711u.ecf 4.1 93.2 G.711 PCMU\n",     // a comment only at the line's start
  };
  // One bad line empties the whole result rather than being skipped.
  for (const char* text : malformed) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(decoders::MosIni::Parse(text, 1252).entries().empty());
  }

  std::string many;
  for (int i = 0; i < 255; ++i) many += "a.ecf b" + std::to_string(i) + ".ecf 1 2 x y\n";
  // 255 entries are accepted.
  EXPECT_EQ(decoders::MosIni::Parse(many, 1252).entries().size(), 255u);
  many += "a.ecf c.ecf 1 2 x y\n";
  EXPECT_TRUE(decoders::MosIni::Parse(many, 1252).entries().empty()) << "a 256th entry";
}

}  // namespace
