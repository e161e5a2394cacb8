// The RTP statistics measurement, imported as the report imports it: rows,
// labels and statistics of the streams, the "Total Interface" row, the
// voice-stream limit with the pre-filter, and sections that lie.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "decoders/traffic/prefilter.h"
#include "logwriter/rtp_stats.h"
#include "settings/settings_globals.h"
#include "core/conversions.h"
#include "support/import_fixture.h"
#include "support/scripted_chooser.h"

namespace {

namespace lw = logwriter;
using decoders::PrefilterState;
using core::Measurement;

// Tests how the RTP statistics section is imported. Each test fills an RtpLogfile with snapshot
// records, lets BuildRtpLogfile turn it into a logfile, and runs the fixture's Import. It then
// checks the resulting Measurement: its rows, keys, labels, group metadata, per-sample values,
// totals and sample times. Values are read as Values(group 1, stat, row, direction 1, sample),
// with rows and samples counted from 1 and kNo marking a missing value. Later tests drive the
// voice-stream limit and the start-record dialog through a ScriptedChooser, and feed byte-patched
// sections that must fail quickly.
constexpr std::int32_t kStart = 1'700'000'000;
// The value the measurement reports wherever a statistic, row or sample has nothing; every "no
// value" expectation below compares against it.
constexpr double kNo = -9999;

// Starts at 1 because Values takes the stat number directly; the order matches the group's eleven
// stats, whose name ids are 24099 plus this number.
enum Stat { kMos = 1, kRFactor, kJitter, kLoss, kPackets, kOctets, kDelay, kErrors, kDuration, kPayload, kQoS };

lw::RtpStream Stream(std::int32_t id, std::uint32_t received = 500, std::uint32_t lost = 0,
                     std::uint32_t jitterNs = 4'000'000) {
  lw::RtpStream s;
  s.id = id;
  s.address = {192, 0, 2, static_cast<std::uint8_t>(id)};
  s.port = static_cast<std::uint16_t>(5000 + id);
  s.payloadType = 8;
  s.received = received;
  s.lost = lost;
  s.jitterNs = jitterNs;
  return s;
}

// Snapshot n is stamped kStart + 10·n seconds, so sample n + 1 lies 10·n seconds after the first;
// in the checked SampleTimes the third field fits the gap from the previous sample, e.g. 30 − 20 =
// 10.
lw::RtpRecord Snapshot(std::int32_t n, std::vector<lw::RtpStream> streams, std::vector<lw::RtpCall> calls = {}) {
  lw::RtpRecord r;
  r.seconds = kStart + 10 * n;
  r.nanoseconds = 0;
  r.streams = std::move(streams);
  r.calls = std::move(calls);
  return r;
}

using testing_support::ScriptedChooser;

// The constructor puts the globals at a known state: a limit of 1024 and gMaxPrompt 1, under which
// the start-record chooser is never asked. The destructor restores the saved values and clears the
// pre-filter again, so no test leaks state into the next one.
class RtpStatsTest : public testing_support::ImportFixture {
 protected:
  RtpStatsTest() {
    gMaxVoiceStreams = 1024;
    gMaxPrompt = 1;
    gPrefilter = PrefilterState{};
  }
  ~RtpStatsTest() override {
    gMaxVoiceStreams = savedLimit_;
    gMaxPrompt = savedPrompt_;
    gPrefilter = PrefilterState{};
  }

  // Tests edit this before each ImportRtp; every import serializes it again, so changes between
  // imports take effect.
  lw::RtpLogfile file;

  // Imports the file; the RTP measurement, or nullptr when none was added.
  const Measurement* ImportRtp(const std::string& name = "voice.dat") {
    // The global list is cleared first so that at(0) is the logfile added just now; the
    // measurement looked at is the last one appended to it.
    gLogFiles.clear();
    AddLogfile(lw::BuildRtpLogfile(file), name);
    Import(1);
    const auto& measurements = gLogFiles.at(0).Measurements;
    return measurements.empty() ? nullptr : &measurements.back();
  }
  // On failure this records a non-fatal error carrying the import messages, then returns a static
  // empty Measurement so that the test can go on to its other checks.
  const Measurement& ImportOne() {
    const Measurement* m = ImportRtp();
    if (!m) {
      ADD_FAILURE() << "no measurement: " << Messages().join("\n").toStdString();
      static const Measurement none;
      return none;
    }
    return *m;
  }
  static std::vector<std::int32_t> Ids(const Measurement& m) {
    std::vector<std::int32_t> ids;
    // Stops one row short because the last row is always "Total Interface"; Keys[0] holds the
    // stream id.
    for (std::size_t r = 0; r + 1 < m.Streams.size(); ++r) ids.push_back(m.Streams[r].Keys[0]);
    return ids;
  }

 private:
  // Member initializers run before the constructor body, so these capture the globals as they were
  // before the constructor overwrites them.
  std::int32_t savedLimit_ = gMaxVoiceStreams;
  std::int32_t savedPrompt_ = gMaxPrompt;
};

TEST_F(RtpStatsTest, MeasurementRowsAndGroup) {
  lw::RtpStream noPort = Stream(2);
  noPort.port = 0;
  noPort.address = {10, 1, 2, 3};
  lw::RtpStream seven = Stream(7);
  seven.address = {192, 0, 2, 7};
  seven.port = 5004;
  // Rows follow the order in which streams are first met, not id order: stream 7 comes first in
  // snapshot 0, so it becomes row 0 ahead of stream 2.
  file.records = {Snapshot(0, {seven, noPort}), Snapshot(1, {noPort})};
  const Measurement& m = ImportOne();

  EXPECT_EQ(m.Category, 7);
  EXPECT_EQ(m.NameId, 5207);
  EXPECT_EQ(m.SubKind, 0);
  EXPECT_EQ(m.SampleCount, 2);
  EXPECT_EQ(m.ValueSize, 8);
  ASSERT_EQ(m.StreamCount, 3);
  // A label is address "::" port; the port-0 stream shows "n/a" instead of a port.
  EXPECT_EQ(m.Streams[0].Label, "192.0.2.7::5004");
  EXPECT_EQ(m.Streams[1].Label, "10.1.2.3::n/a");
  EXPECT_EQ(m.Streams[2].Label, "Total Interface");
  // Only Keys[0] carries the stream id; the interface row's keys are all zero.
  EXPECT_EQ(m.Streams[0].Keys, (std::array<std::int32_t, 8>{7, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(m.Streams[2].Keys, (std::array<std::int32_t, 8>{}));
  EXPECT_EQ(m.StreamTotals.size(), 3u);

  ASSERT_EQ(m.GroupCount, 1);
  const auto& g = m.Groups[0];
  EXPECT_EQ(g.GroupId, 1);
  EXPECT_EQ(g.NameId, 9133);
  EXPECT_EQ(g.DirectionCount, 1);
  ASSERT_EQ(g.StatCount, 11);
  EXPECT_EQ(g.Units, (std::vector<std::int16_t>{0, 0, 12, 8, 2, 0, 0, 0, 11, -1, 0}));
  for (std::int32_t k = 1; k <= 11; ++k) {
    EXPECT_EQ(g.StatNameIds[static_cast<std::size_t>(k - 1)], 24099 + k);
    EXPECT_EQ(g.GlossaryIds[static_cast<std::size_t>(k - 1)], 24099 + k);
  }
  EXPECT_EQ(m.MaxStatCount, 11);
  EXPECT_EQ(m.MaxDirectionCount, 1);
}

TEST_F(RtpStatsTest, StreamValuesPerSnapshot) {
  lw::RtpStream closing = Stream(2, 400, 8, 9'000'000);
  closing.status = -1;
  closing.payloadType = 18;
  lw::RtpStream silent = Stream(1, 0, 3);  // nothing received: no loss ratio
  lw::RtpStream first = Stream(1, 300, 5, 7'000'000);
  lw::RtpStream later = Stream(1, 200, 10, 2'500'000);
  later.payloadType = 0;
  const std::vector<lw::RtpCall> call = {{1000, 1090, 0}};
  file.records = {
      Snapshot(0, {Stream(1, 500, 10, 4'000'000), Stream(2, 250, 0, 1'500'000)}, call),
      Snapshot(1, {silent, closing}, call),
      Snapshot(2, {first, later}, call),  // stream 1 twice: the later entry wins
      Snapshot(3, {Stream(2, 100)}, call),  // stream 1 missing
  };
  const Measurement& m = ImportOne();
  // Reads group 1, direction 1 for one stream row and sample number.
  auto v = [&](std::int32_t stream, Stat k, std::int32_t n) { return m.Values(1, k, stream, 1, n); };

  // Sample 1: both streams fully.
  EXPECT_EQ(v(1, kJitter, 1), 4000);
  // Loss is lost / received × 100, here 10 / 500 × 100 = 2 percent.
  EXPECT_EQ(v(1, kLoss, 1), 10.0 / 500 * 100);
  EXPECT_EQ(v(1, kPackets, 1), 500);
  // Duration comes from the snapshot's call, 1090 − 1000 = 90 seconds.
  EXPECT_EQ(v(1, kDuration, 1), 90);
  EXPECT_EQ(v(1, kPayload, 1), 8);
  EXPECT_EQ(v(2, kJitter, 1), 1500);
  EXPECT_EQ(v(2, kLoss, 1), 0);
  // Statistics the section does not carry stay without a value.
  for (Stat k : {kMos, kRFactor, kOctets, kDelay, kErrors, kQoS}) EXPECT_EQ(v(1, k, 1), kNo) << k;

  // Sample 2: nothing received gives no loss; a negative status keeps only the payload type.
  EXPECT_EQ(v(1, kPackets, 2), 0);
  EXPECT_EQ(v(1, kLoss, 2), kNo);
  // Jitter is still reported with zero packets received, from the stream's default 4'000'000 ns.
  EXPECT_EQ(v(1, kJitter, 2), 4000);
  for (Stat k : {kJitter, kLoss, kPackets, kDuration}) EXPECT_EQ(v(2, k, 2), kNo) << k;
  EXPECT_EQ(v(2, kPayload, 2), 18);

  // Sample 3: the later entry of the same id wins.
  EXPECT_EQ(v(1, kPackets, 3), 200);
  // The values come from "later" alone: 2'500'000 ns gives 2500, and 10 / 200 × 100 gives the loss
  // of 5.
  EXPECT_EQ(v(1, kJitter, 3), 2500);
  EXPECT_EQ(v(1, kLoss, 3), 5);
  EXPECT_EQ(v(1, kPayload, 3), 0);

  // Sample 4: a stream missing from the snapshot has no value at all.
  for (std::int32_t k = 1; k <= 11; ++k) EXPECT_EQ(v(1, static_cast<Stat>(k), 4), kNo) << k;

  // Totals: every packet count read, both entries of sample 3 included; not
  // the stream whose status was negative.
  EXPECT_EQ(m.StreamTotals, (std::vector<double>{500 + 0 + 300 + 200, 250 + 100, 0}));

  // Times come from the snapshot header.
  EXPECT_EQ(m.SampleTimes[1], (core::SampleTime{kStart, 0, 0}));
  EXPECT_EQ(m.SampleTimes[4], (core::SampleTime{kStart + 30, 0, 10}));
}

TEST_F(RtpStatsTest, EachStreamFindsItsCall) {
  // Calls whose first streams are 0, 3 and 5 (counted from 0): streams 1-3,
  // 4-5, and 6 on. Each call lasts a different number of seconds.
  const std::vector<lw::RtpCall> calls = {{100, 110, 0}, {100, 130, 3}, {100, 150, 5}};
  struct Case {
    std::int32_t id;
    double duration;
  } const cases[] = {{1, 10}, {3, 10}, {4, 30}, {5, 30}, {6, 50}, {40, 50}};
  std::vector<lw::RtpStream> streams;
  for (const auto& c : cases) streams.push_back(Stream(c.id));
  file.records = {Snapshot(0, streams, calls), Snapshot(1, streams)};
  const Measurement& m = ImportOne();
  ASSERT_EQ(Ids(m), (std::vector<std::int32_t>{1, 3, 4, 5, 6, 40}));
  for (std::size_t r = 0; r < std::size(cases); ++r) {
    const auto row = static_cast<std::int32_t>(r + 1);
    EXPECT_EQ(m.Values(1, kDuration, row, 1, 1), cases[r].duration) << "stream " << cases[r].id;
    // The second snapshot carries no calls, so no stream there has a duration.
    EXPECT_EQ(m.Values(1, kDuration, row, 1, 2), kNo) << "no calls in the second snapshot";
  }

  // A stream before the first call's first stream has no call.
  file.records = {Snapshot(0, {Stream(1)}, {{100, 110, 2}}), Snapshot(1, {})};
  EXPECT_EQ(ImportOne().Values(1, kDuration, 1, 1, 1), kNo);
}

TEST_F(RtpStatsTest, TotalInterfaceRow) {
  lw::RtpStream closing = Stream(3, 999, 0, 1'000'000);
  closing.status = -1;
  lw::RtpRecord disabled = Snapshot(1, {Stream(1, 100)});
  disabled.interfaceCount = 0;
  file.records = {
      Snapshot(0, {Stream(1, 500, 5, 3'000'000), Stream(2, 100, 1, 6'000'000), closing}, {{0, 60, 0}}),
      disabled,
  };
  const Measurement& m = ImportOne();
  ASSERT_EQ(m.StreamCount, 4);
  auto total = [&](Stat k, std::int32_t n) { return m.Values(1, k, 4, 1, n); };
  // The closing stream is left out, so the mean is (3000 + 6000) / 2 = 4500; the loss is 5/500 and
  // 1/100, each 1 percent.
  EXPECT_EQ(total(kJitter, 1), (3000.0 + 6000.0) / 2) << "mean of the streams with a value";
  EXPECT_EQ(total(kLoss, 1), (1.0 + 1.0) / 2);
  EXPECT_EQ(total(kDuration, 1), 60);
  // Packets are summed, 500 + 100 = 600, again without the negative-status stream's 999.
  EXPECT_EQ(total(kPackets, 1), 600) << "the sum";
  EXPECT_EQ(total(kPayload, 1), kNo) << "not aggregated";
  for (Stat k : {kMos, kRFactor, kOctets, kDelay, kErrors, kQoS}) EXPECT_EQ(total(k, 1), kNo) << k;
  // The second snapshot has interfaceCount 0, and then even the interface row is empty for that
  // sample.
  for (std::int32_t k = 1; k <= 11; ++k) EXPECT_EQ(total(static_cast<Stat>(k), 2), kNo) << "count 0 at offset 20";
  // The interface row's total stays 0 even though its packet values are sums.
  EXPECT_EQ(m.StreamTotals[3], 0);
}

TEST_F(RtpStatsTest, AStreamWithIdZeroIsAStreamOfItsOwn) {
  file.records = {Snapshot(0, {Stream(0, 70, 7, 2'000'000), Stream(1, 30)}), Snapshot(1, {Stream(0, 80)})};
  const Measurement& m = ImportOne();
  ASSERT_EQ(m.StreamCount, 3);
  EXPECT_EQ(m.Streams[0].Keys[0], 0);
  EXPECT_EQ(m.Streams[0].Label, "192.0.2.0::5000");
  EXPECT_EQ(m.Values(1, kPackets, 1, 1, 1), 70);
  // Row 3 is 70 + 30 = 100, showing that id 0 is not taken as the interface row.
  EXPECT_EQ(m.Values(1, kPackets, 3, 1, 1), 100) << "the interface row sums, it is never written as a stream";
  EXPECT_EQ(m.Values(1, kPayload, 3, 1, 1), kNo);
  EXPECT_EQ(m.Values(1, kPackets, 3, 1, 2), 80);
  EXPECT_EQ(m.StreamTotals, (std::vector<double>{150, 30, 0}));
}

TEST_F(RtpStatsTest, ARecordWithoutRtpStatisticsIsASampleWithoutValues) {
  lw::RtpRecord other = Snapshot(1, {});
  // A record that is not RTP still counts as a sample, so SampleCount is 3, but none of its rows
  // get a value.
  other.rtp = false;
  other.nanoseconds = 500'000'000;
  lw::RtpRecord third = Snapshot(2, {Stream(1, 42)});
  // The snapshot header time, not the record time, dates this sample: (kStart + 21) − (kStart +
  // 10.5) gives the gap of 10.5.
  third.snapshotSeconds = kStart + 21;
  file.records = {Snapshot(0, {Stream(1, 10), Stream(2, 20)}), other, third};
  const Measurement& m = ImportOne();
  ASSERT_EQ(m.SampleCount, 3);
  ASSERT_EQ(m.StreamCount, 3);
  for (std::int32_t row = 1; row <= 3; ++row) {
    for (std::int32_t k = 1; k <= 11; ++k) EXPECT_EQ(m.Values(1, k, row, 1, 2), kNo) << row << " " << k;
  }
  EXPECT_EQ(m.SampleTimes[2], (core::SampleTime{kStart + 10, 500'000'000, 10.5})) << "the record's own time";
  EXPECT_EQ(m.SampleTimes[3], (core::SampleTime{kStart + 21, 0, 10.5}));
  EXPECT_EQ(m.Values(1, kPackets, 1, 1, 3), 42);
}

TEST_F(RtpStatsTest, ASectionWithoutStreamsHasOnlyTheInterfaceRow) {
  file.records = {Snapshot(0, {}), Snapshot(1, {})};
  const Measurement& m = ImportOne();
  ASSERT_EQ(m.StreamCount, 1);
  EXPECT_EQ(m.Streams[0].Label, "Total Interface");
  // The series is indexed by sample from 1, so subspan(1) skips slot 0.
  for (double v : m.Values.Series(1, kPackets, 1, 1).subspan(1)) EXPECT_EQ(v, kNo);
}

TEST_F(RtpStatsTest, NothingIsAppendedWithoutConfigurationOrWithLimitZero) {
  file.records = {Snapshot(0, {Stream(1)}), Snapshot(1, {Stream(1)})};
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
  // Each case must leave the logfile without a measurement and leave gMeasurementAdded at 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    file.withConfigSection = c.section;
    file.withConfigObject = c.object;
    gMaxVoiceStreams = c.limit;
    EXPECT_EQ(ImportRtp(), nullptr);
    EXPECT_EQ(gMeasurementAdded, 0);
  }
}

TEST_F(RtpStatsTest, PromptOffKeepsTheFirstStreamsOfTheWholeSection) {
  // 1025 streams met over three snapshots, with the limit at its default.
  std::vector<lw::RtpStream> a, b;
  // Ids run downward from 1999. Snapshot a holds 1999..1400 and b holds 1400..975, so 1400 repeats
  // and 1025 distinct streams are met, one over the limit of 1024.
  for (std::int32_t id = 1; id <= 600; ++id) a.push_back(Stream(2000 - id, 1));
  for (std::int32_t id = 600; id <= 1025; ++id) b.push_back(Stream(2000 - id, 1));
  file.records = {Snapshot(0, a), Snapshot(1, b), Snapshot(2, {Stream(2000 - 1025, 5), Stream(2000 - 1, 7)})};
  ScriptedChooser chooser;
  decoders::ScopedStartRecordChooser installed(chooser);
  const Measurement& m = ImportOne();
  // With gMaxPrompt at 1 the chooser is never consulted; the limit is enforced silently.
  EXPECT_TRUE(chooser.seen.empty());
  ASSERT_EQ(m.StreamCount, 1025);
  EXPECT_EQ(m.Streams[0].Keys[0], 1999);
  EXPECT_EQ(m.Streams[1023].Keys[0], 2000 - 1024);
  // The 1025th stream is dropped in every sample, also in the totals.
  EXPECT_EQ(m.Values(1, kPackets, 1025, 1, 3), 7) << "the interface row holds only the kept stream";
  EXPECT_EQ(m.StreamTotals[0], 1 + 7);
}

TEST_F(RtpStatsTest, PromptOnAsksOnlyAboveTheLimitAndCollectsFromTheChosenRecord) {
  // gMaxPrompt 0 turns the dialog on, and a limit of 3 makes it easy to exceed.
  gMaxPrompt = 0;
  gMaxVoiceStreams = 3;
  lw::RtpRecord r1 = Snapshot(0, {Stream(1, 11), Stream(2, 12)});
  r1.snapshotSeconds = kStart - 5;  // the dialog shows the record times, not the snapshots'
  const std::vector<lw::RtpRecord> records = {
      r1, Snapshot(1, {Stream(3, 13)}), Snapshot(2, {Stream(4, 14), Stream(5, 15), Stream(1, 16)}),
      Snapshot(3, {Stream(6, 17), Stream(2, 18)})};

  // Exactly the limit: no dialog.
  file.records = {records[0], records[1]};
  ScriptedChooser chooser;
  decoders::ScopedStartRecordChooser installed(chooser);
  EXPECT_EQ(Ids(ImportOne()), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_TRUE(chooser.seen.empty());

  // One more: the dialog, once; record 3 is chosen.
  file.records = records;
  chooser.choice = 3;
  const Measurement& m = ImportOne();
  ASSERT_EQ(chooser.seen.size(), 1u);
  const PrefilterState& shown = chooser.seen[0];
  EXPECT_EQ(shown.Text1, "voice.dat");
  EXPECT_EQ(shown.Text2, "Voice");
  EXPECT_EQ(shown.Text3, "Voice");
  ASSERT_EQ(shown.TimeCount, 4);
  ASSERT_EQ(shown.Times.size(), 4u);
  EXPECT_EQ(shown.Times[0].Seconds, kStart);
  EXPECT_EQ(shown.Times[3].Seconds, kStart + 30);
  EXPECT_EQ(shown.Times[3].Date, ConvertLogTimeToDate(kStart + 30, 0, 0, 0, 0));

  // Streams from record 3 on, capped at the limit; samples from record 1.
  EXPECT_EQ(Ids(m), (std::vector<std::int32_t>{4, 5, 1}));
  EXPECT_EQ(m.SampleCount, 4);
  EXPECT_EQ(m.Values(1, kPackets, 3, 1, 1), 11) << "stream 1 has values before the chosen record";
  // Stream 1's total counts both sample 1 (11) and sample 3 (16); stream 2's 12 and 18 appear
  // nowhere.
  EXPECT_EQ(m.StreamTotals, (std::vector<double>{14, 15, 11 + 16, 0}));
  EXPECT_EQ(gPrefilter.Applied, 0);
  EXPECT_EQ(gPrefilter.StartRecord, 1);
}

TEST_F(RtpStatsTest, AKeptTimeIsProposedAgainInTheNextLogfile) {
  gMaxPrompt = 0;
  gMaxVoiceStreams = 1;
  ScriptedChooser chooser;
  decoders::ScopedStartRecordChooser installed(chooser);
  file.records = {Snapshot(0, {Stream(1)}), Snapshot(1, {Stream(2)}), Snapshot(2, {Stream(3)})};
  chooser.choice = 2;
  chooser.keep = true;
  ImportRtp("first.dat");
  // The first dialog of all proposes record 1; keeping choice 2 stores record 2's date in KeptTime
  // and sets KeepTime to −1.
  ASSERT_EQ(chooser.proposals, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(gPrefilter.KeepTime, -1);
  const double kept = gPrefilter.KeptTime;
  EXPECT_EQ(kept, ConvertLogTimeToDate(kStart + 10, 0, 0, 0, 0));

  // The next logfiles' records lie `shift` seconds after the first's.
  struct Case {
    const char* title;
    std::int32_t shift;
    std::int32_t proposed;
  } const cases[] = {
      {"the same times: the kept one", 0, 2},
      {"five seconds later: the first at or after it", 5, 2},
      {"nine seconds earlier: the next one", -9, 3},
      {"all earlier: the last", -100, 3},
      {"all later: the first", 1000, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    for (std::size_t r = 0; r < file.records.size(); ++r) {
      file.records[r].seconds = kStart + 10 * static_cast<std::int32_t>(r) + c.shift;
    }
    // Reset before every case because the chooser keeps choosing 2, and each import would
    // otherwise overwrite KeptTime with the shifted time.
    gPrefilter.KeepTime = -1;
    gPrefilter.KeptTime = kept;
    chooser.proposals.clear();
    ImportRtp("next.dat");
    // With a shift of −9 the records fall at −9, +1 and +11 seconds; kept is +10, so the first at
    // or after it is record 3.
    EXPECT_EQ(chooser.proposals, (std::vector<std::int32_t>{c.proposed}));
  }

  // Without the box, the next dialog proposes the first record again.
  chooser.keep = false;
  // Unticking the box resets KeepTime to 0, and the dialog after that proposes record 1 again.
  ImportRtp("third.dat");
  EXPECT_EQ(gPrefilter.KeepTime, 0);
  chooser.proposals.clear();
  ImportRtp("fourth.dat");
  EXPECT_EQ(chooser.proposals, (std::vector<std::int32_t>{1}));
}

TEST_F(RtpStatsTest, HostileSectionsFailWithoutHangingOrOverAllocating) {
  const std::vector<lw::RtpRecord> good = {Snapshot(0, {Stream(1), Stream(2)}, {{0, 9, 0}}),
                                           Snapshot(1, {Stream(1)})};
  const std::size_t firstLength = lw::RtpStatsRecord(good[0]).size();
  // Serializes both good records and overwrites one 32-bit field at a byte offset; at firstLength
  // sits the second record's length.
  auto patched = [&](std::size_t at, std::uint32_t value) {
    lw::ByteWriter bytes = lw::RtpStatsRecords(good);
    bytes.PatchU32(at, value);
    return bytes;
  };
  // Offsets of the first record's snapshot header fields.
  constexpr std::size_t kSnapshot = 12 + 8;
  constexpr std::uint32_t kHuge = 0x7FFFFFFF;
  struct Case {
    const char* title;
    std::optional<lw::ByteWriter> bytes;
    std::optional<std::int32_t> recordCount;
    bool decoded;
  } const cases[] = {
      {"record length 0", patched(0, 0), std::nullopt, false},
      {"record length negative", patched(0, static_cast<std::uint32_t>(-12)), std::nullopt, false},
      {"record length below its header", patched(0, 11), std::nullopt, false},
      {"record length past the section", patched(firstLength, kHuge), std::nullopt, false},
      {"a record too short for its sub-record header", patched(0, 16), std::nullopt, false},
      {"a record count the section cannot hold", std::nullopt, kHuge, false},
      {"one record more than there are", std::nullopt, 3, false},
      {"a call count past the record", patched(kSnapshot + 12, kHuge), std::nullopt, false},
      {"a stream count past the record", patched(kSnapshot + 16, 0x10000000), std::nullopt, false},
      {"a third table past the record", patched(kSnapshot + 24, 3), std::nullopt, false},
      {"a negative stream count: no streams", patched(kSnapshot + 16, static_cast<std::uint32_t>(-5)),
       std::nullopt, true},
  };
  // Every case must finish within five seconds. Only the negative stream count still decodes, and
  // it is read as no streams.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    file.records = good;
    file.recordBytes = c.bytes;
    file.recordCount = c.recordCount;
    // A page index for a huge count stays small with big pages.
    file.recordsPerPage = c.recordCount ? std::numeric_limits<std::int16_t>::max() : 32;
    const auto started = std::chrono::steady_clock::now();
    const Measurement* m = ImportRtp();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(m != nullptr, c.decoded);
  }
}

}  // namespace
