// The three Protocols measurements of a protocol distribution block,
// imported as the report imports them: rows and labels per layer, counters
// and rates, the limit that a list reaches with the pre-filter of each
// layer, and blocks that lie.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "channel_import.h"
#include "logwriter/protocol_distribution.h"
#include "settings/profiles.h"
#include "support/scripted_chooser.h"

namespace {

namespace lw = logwriter;
using core::Measurement;
using testing_support::Cell;

// Statistic numbers within the throughput group and within the counts group.
enum { kUtil = 1, kBitRate = 2, kFrameRate = 3, kFrameLength = 4 };
enum { kBytes = 1, kFrames = 2 };
constexpr int kThroughput = 1;
constexpr int kCounts = 2;
// The layer indexes a sample's lists and counts; its measurement has the sub-kind 13 + layer.
enum Layer { kNetwork = 0, kTransport = 1, kApplication = 2 };

// An entry whose direction 1 logged bytes and frames, direction 2 bytes2.
lw::ProtocolEntry Entry(std::int32_t kind, std::int32_t id, double bytes = 0, std::uint32_t frames = 0,
                        double bytes2 = 0) {
  lw::ProtocolEntry e;
  e.kind = kind;
  e.id = id;
  // The first direction logs frames and bytes; the second direction only bytes, with 0 frames.
  e.directions[0] = {frames, bytes};
  e.directions[1] = {0, bytes2};
  return e;
}
lw::ProtocolEntry Tcp(std::int32_t port, double bytes = 0, std::uint32_t frames = 0) {
  return Entry(lw::kTcpPortKind, port, bytes, frames);
}

lw::ProtocolSample Sample(std::int32_t seconds, std::vector<lw::ProtocolEntry> application,
                          std::vector<lw::ProtocolEntry> network = {}, std::vector<lw::ProtocolEntry> transport = {}) {
  lw::ProtocolSample s;
  s.ticks = seconds * 1000;
  // The lists are stored network, transport, application, although the application list is the
  // first parameter.
  s.lists = {std::move(network), std::move(transport), std::move(application)};
  return s;
}

class ProtocolDistributionTest : public testing_support::ChannelImportTest {
 protected:
  // Restored in the destructor because the limit is a global shared by all tests.
  ProtocolDistributionTest() { gMaxProtocols = 1024; }
  ~ProtocolDistributionTest() override { gMaxProtocols = savedLimit_; }

  // Every measurement the block gave, in the order of the three calls.
  std::vector<Measurement> ImportAll(std::int16_t lineSpeedProfile = -1) {
    // Passes the line-speed profile index through; −1 is what every other call uses when it wants
    // no profile.
    ImportFile(lw::BuildProtocolDistributionLogfile(file), -1, lineSpeedProfile);
    return gLogFiles.at(0).Measurements;
  }
  // The measurement of one layer (mode 13 + layer).
  const Measurement* LayerOf(Layer layer) {
    // Imports again on each call, so a pointer from an earlier call is invalid after this one.
    ImportFile(lw::BuildProtocolDistributionLogfile(file));
    for (const Measurement& m : gLogFiles.at(0).Measurements) {
      if (m.SubKind == 13 + layer) return &m;
    }
    return nullptr;
  }
  const Measurement& Application() {
    const Measurement* m = LayerOf(kApplication);
    if (!m) {
      ADD_FAILURE() << "no application measurement";
      static const Measurement none;
      // A static empty measurement lets the caller's checks fail without dereferencing null.
      return none;
    }
    return *m;
  }
  static std::vector<std::pair<std::int32_t, std::int32_t>> KindsAndIds(const Measurement& m) {
    std::vector<std::pair<std::int32_t, std::int32_t>> keys;
    // The first key is the logged kind and the second the logged id.
    for (const auto& row : m.Streams) keys.emplace_back(row.Keys[0], row.Keys[1]);
    return keys;
  }

  lw::ProtocolDistributionLogfile file;

 private:
  std::int32_t savedLimit_ = gMaxProtocols;
};

TEST_F(ProtocolDistributionTest, OneMeasurementPerLayer) {
  file.samples = {Sample(0, {Tcp(23)}, {Entry(lw::kEthertypeKind, 0x86DD)}),
                  Sample(10, {Tcp(80), Entry(lw::kUdpPortKind, 514), Entry(0x106, 514), Tcp(6001), Tcp(6002),
                              Tcp(70000), Entry(lw::kUdpPortKind, 6001)},
                         {Entry(lw::kEthertypeKind, 0x0800), Entry(lw::kNlpidKind, 0xCC)},
                         {Entry(lw::kIpProtocolKind, 6), Entry(lw::kIpProtocolKind, 17), Entry(lw::kSnapKind, 99)})};
  const std::vector<Measurement> all = ImportAll();
  ASSERT_EQ(all.size(), 3u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Measurement& m = all[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(m.Category, 1);
    EXPECT_EQ(m.NameId, 5201);
    EXPECT_EQ(m.SubKind, static_cast<std::int16_t>(13 + i));
    EXPECT_EQ(m.ValueSize, 4);
    EXPECT_EQ(m.SampleCount, 2);
    EXPECT_EQ(m.SampleTimes[2].Seconds, 1'100'000'010);
    ASSERT_EQ(m.GroupCount, 2);
    EXPECT_EQ(m.Groups[0].NameId, 9101);
    EXPECT_EQ(m.Groups[0].Units, (std::vector<std::int16_t>{5, 6, 7, 10}));
    EXPECT_EQ(m.Groups[0].StatNameIds, (std::vector<std::int32_t>{9200, 9203, 9208, 9212}));
    EXPECT_EQ(m.Groups[0].GlossaryIds, m.Groups[0].StatNameIds);
    EXPECT_EQ(m.Groups[1].GroupId, 2);
    EXPECT_EQ(m.Groups[1].Units, (std::vector<std::int16_t>{1, 2}));
    EXPECT_EQ(m.Groups[1].StatNameIds, (std::vector<std::int32_t>{9202, 9207}));
    EXPECT_EQ(m.Groups[1].DirectionCount, 2);
    EXPECT_EQ(m.MaxStatCount, 4);
    EXPECT_EQ(m.MaxDirectionCount, 2);
  }
  // The rows come from the last sample's list, so the IPv6 entry of the first sample has no row.
  EXPECT_EQ(Labels(all[kNetwork]), (QStringList{"Ethertype IP4 : 800", "2427/1490 IPv4 : CC "}))
      << "the last sample's list: IPv6 of the first sample is no row";
  EXPECT_EQ(Labels(all[kTransport]), (QStringList{"TCP : 6 ", "UDP : 17 ", "SNAP OUI"}));
  EXPECT_EQ(Labels(all[kApplication]), (QStringList{"http : 80 ", "syslog : 514 ", "shell : 514 ", "x11 : 6000 ",
                                                    "x11 : 6000 ", " : 70000 ", "x11 : 6000 "}))
      << "kind 0x106 is not UDP; 6001 and 6002 fold onto 6000; a port past 65535 has no name";
  EXPECT_EQ(KindsAndIds(all[kApplication]),
            (std::vector<std::pair<std::int32_t, std::int32_t>>{
                {5, 80}, {6, 514}, {0x106, 514}, {5, 6001}, {5, 6002}, {5, 70000}, {6, 6001}}))
      << "the rows keep the logged kinds and ids";
}

TEST_F(ProtocolDistributionTest, CountersAndRates) {
  file.samples = {
      Sample(0, {Tcp(80, 1000, 10), Tcp(443, 500, 5)}),
      Sample(2, {Tcp(443, 2500, 4'294'967'290u), Tcp(80, 9000, 30), Tcp(22, 100, 1)}),
      Sample(4, {Tcp(80, 4000, 40), Tcp(443, 2500, 6)}),
  };
  // Gives port 80 a second-direction counter of 3 frames and 300 bytes in sample 1, and 7 frames
  // and 1100 bytes in sample 2.
  file.samples[0].lists[kApplication][0].directions[1] = {3, 300};  // direction 2 is the entry's first block
  file.samples[1].lists[kApplication][1].directions[1] = {7, 1100};
  // A line rate of 0 in sample 3 makes its utilisation 0.
  file.samples[2].lineRate = 0;
  const Measurement& m = Application();
  ASSERT_EQ(KindsAndIds(m), (std::vector<std::pair<std::int32_t, std::int32_t>>{{5, 80}, {5, 443}}));
  auto v = [&](int d, int stat, int row, int group, int n) { return Cell(m, d, stat, row, group, n); };

  // Sample 1: the counters as logged, no rates, the frame length from the counts.
  EXPECT_EQ(v(1, kBytes, 1, kCounts, 1), 1000);
  EXPECT_EQ(v(1, kFrames, 1, kCounts, 1), 10);
  EXPECT_EQ(v(2, kBytes, 1, kCounts, 1), 300);
  EXPECT_EQ(v(1, kBitRate, 1, kThroughput, 1), 0);
  EXPECT_EQ(v(1, kFrameRate, 1, kThroughput, 1), 0);
  EXPECT_EQ(v(1, kUtil, 1, kThroughput, 1), 0);
  // Sample 1 has no rates, but its frame length comes from the counters: 1000 bytes / 10 frames =
  // 100.
  EXPECT_EQ(v(1, kFrameLength, 1, kThroughput, 1), 100);

  // Sample 2, two seconds later: differences, rates and the line utilisation.
  EXPECT_EQ(v(1, kBytes, 1, kCounts, 2), 8000);
  EXPECT_EQ(v(1, kFrames, 1, kCounts, 2), 20);
  // Port 80 over 2 s: 9000 − 1000 = 8000 bytes give 64000 bits / 2 s = 32000 bit/s, and 30 − 10 =
  // 20 frames give 10 frames/s; the frame length is 8000 / 20 = 400.
  EXPECT_EQ(v(1, kBitRate, 1, kThroughput, 2), 32'000);
  EXPECT_EQ(v(1, kFrameRate, 1, kThroughput, 2), 10);
  EXPECT_EQ(v(1, kUtil, 1, kThroughput, 2), 32'000.0f / 2'048'000 * 100);
  EXPECT_EQ(v(1, kFrameLength, 1, kThroughput, 2), 400);
  // Direction 2: 1100 − 300 = 800 bytes and 7 − 3 = 4 frames.
  EXPECT_EQ(v(2, kBytes, 1, kCounts, 2), 800);
  EXPECT_EQ(v(2, kFrames, 1, kCounts, 2), 4);

  // Sample 3: a frame counter that wrapped once, a byte total that fell
  // (a reset: the new total), and a line rate of 0.
  EXPECT_EQ(v(1, kFrames, 2, kCounts, 3), 12) << "4294967290 to 6 across 2^32";
  EXPECT_EQ(v(1, kBytes, 2, kCounts, 3), 0);
  EXPECT_EQ(v(1, kBytes, 1, kCounts, 3), 4000) << "a byte total that fell was reset";
  // 4000 bytes over 2 s give 16000 bit/s, while the utilisation is 0 because the line rate is 0.
  EXPECT_EQ(v(1, kBitRate, 1, kThroughput, 3), 16'000);
  EXPECT_EQ(v(1, kUtil, 1, kThroughput, 3), 0) << "line rate 0";
  EXPECT_EQ(v(2, kBytes, 1, kCounts, 3), 0) << "direction 2's total fell to 0";

  // An entity without an entry in a sample keeps 0; an entry of no row is dropped.
  EXPECT_EQ(m.StreamTotals[0], 1000 + 300 + 8000 + 800 + 4000);
  EXPECT_EQ(m.StreamTotals[1], 500 + 2000 + 0);

  // Counters logged per interval are taken as they are.
  file.config.IntervalCounters = 1;
  const Measurement& logged = Application();
  EXPECT_EQ(Cell(logged, 1, kBytes, 1, kCounts, 2), 9000);
  EXPECT_EQ(Cell(logged, 1, kFrames, 2, kCounts, 3), 6);
}

TEST_F(ProtocolDistributionTest, AUserLineRateServesEverySample) {
  file.samples = {Sample(0, {Tcp(80)}), Sample(1, {Tcp(80, 12'800)}), Sample(2, {Tcp(80, 25'600)})};
  file.samples[1].lineRate = 0;
  settings::LineSpeedProfile speeds;
  // The user rate of 1024 kbit/s is used for every sample, including sample 2, whose logged line
  // rate is 0.
  speeds.Entries[0] = {2, 4, 1, 2048, 1024};  // WAN, E1, user rate 1024 kbit/s
  gProfiles.LineSpeedProfiles = {speeds};
  const std::vector<Measurement> all = ImportAll(0);
  ASSERT_EQ(gLogFiles[0].UserRateApplied, -1);
  ASSERT_EQ(all.size(), 1u) << "the empty network and transport lists give no measurement";
  // 12800 bytes per second is 102400 bit/s, which is 102400 / 1024000 × 100 = 10 % of the user
  // rate; sample 3 adds the same 12800 bytes.
  for (int n : {2, 3}) EXPECT_FLOAT_EQ(Cell(all[0], 1, kUtil, 1, kThroughput, n), 10) << n;
}

TEST_F(ProtocolDistributionTest, TheSampleThatReachesTheLimitSuppliesTheProtocols) {
  file.samples = {Sample(0, {Tcp(1), Tcp(2), Tcp(3)}), Sample(1, {Tcp(4), Tcp(5)}),
                  Sample(2, {Tcp(6), Tcp(7), Tcp(8), Tcp(9)})};
  struct Case {
    const char* title;
    std::int32_t prompt;
    std::int32_t limit;
    std::int32_t choice;
    bool asked;
    std::vector<std::int32_t> ports;
  } const cases[] = {
      {"prompt off: a count equal to the limit reaches it", 1, 3, 0, false, {1, 2, 3}},
      {"prompt off: cut to the limit", 1, 2, 0, false, {1, 2}},
      {"prompt off, nothing reaches the limit: the last sample", 1, 5, 0, false, {6, 7, 8, 9}},
      {"prompt on: a count equal to the limit asks", 0, 4, 2, true, {6, 7, 8, 9}},
      {"prompt on: the chosen sample below the limit, the next that reaches it", 0, 3, 2, true, {6, 7, 8}},
      {"prompt on: the chosen sample", 0, 2, 2, true, {4, 5}},
      {"prompt on, nothing reaches the limit", 0, 5, 0, false, {6, 7, 8, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    gMaxPrompt = c.prompt;
    gMaxProtocols = c.limit;
    testing_support::ScriptedChooser chooser;
    chooser.choice = c.choice;
    decoders::ScopedStartRecordChooser installed(chooser);
    const Measurement& m = Application();
    std::vector<std::int32_t> ports;
    for (const auto& row : m.Streams) ports.push_back(row.Keys[1]);
    EXPECT_EQ(ports, c.ports);
    EXPECT_EQ(m.SampleCount, 3) << "every sample is decoded";
    ASSERT_EQ(chooser.seen.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      const decoders::PrefilterState& shown = chooser.seen[0];
      EXPECT_EQ(shown.Text1, "channels.dat");
      EXPECT_EQ(shown.Text2, "Protocols");
      EXPECT_EQ(shown.Text3, "Application");
      ASSERT_EQ(shown.TimeCount, 3);
      EXPECT_EQ(shown.Times[2].Seconds, 1'100'000'002);
    }
    // The global pre-filter is back at Applied 0 and StartRecord 1 after each import, so no choice
    // carries over to the next case.
    EXPECT_EQ(gPrefilter.Applied, 0);
    EXPECT_EQ(gPrefilter.StartRecord, 1);
  }

  // A limit of 0: none of the three measurements.
  gMaxProtocols = 0;
  // With a limit of 0, none of the three layers gives a measurement.
  EXPECT_TRUE(ImportAll().empty());
  EXPECT_EQ(gMeasurementAdded, 0);
}

TEST_F(ProtocolDistributionTest, EachLayerAsksOnItsOwn) {
  const std::vector<lw::ProtocolEntry> two = {Entry(lw::kIpProtocolKind, 6), Entry(lw::kIpProtocolKind, 17)};
  file.samples = {Sample(0, two, two, two), Sample(1, two, two, two)};
  gMaxPrompt = 0;
  gMaxProtocols = 2;
  // The chooser answers 2 to each question, and every layer reaches the limit of 2, so it is asked
  // three times.
  testing_support::ScriptedChooser chooser(testing_support::Choose(2));
  decoders::ScopedStartRecordChooser installed(chooser);
  const std::vector<Measurement> all = ImportAll();
  ASSERT_EQ(chooser.seen.size(), 3u) << "one dialog per layer";
  const char* const layers[] = {"Network", "Transport", "Application"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(chooser.seen[i].Text2, "Protocols");
    EXPECT_EQ(chooser.seen[i].Text3, layers[i]);
    EXPECT_EQ(chooser.seen[i].Applied, 0) << "the choice for one layer does not carry over";
    // Each layer's dialog proposes record 1.
    EXPECT_EQ(chooser.proposals[i], 1);
  }
  EXPECT_EQ(all.size(), 3u);
}

TEST_F(ProtocolDistributionTest, EmptyListsAndBlocksThatLie) {
  // A list count of 0 (or less) in the last sample: that layer's list is
  // empty, never the one of the sample before.
  file.samples = {Sample(0, {Tcp(80, 10)}, {Entry(lw::kEthertypeKind, 0x0800)}),
                  Sample(1, {Tcp(80, 20)}, {Entry(lw::kEthertypeKind, 0x0800)})};
  file.samples[1].lists[kNetwork].clear();
  // The last sample's network count of −3 gives an empty list, even though the sample before had
  // an Ethertype entry.
  file.samples[1].counts[kNetwork] = -3;
  ASSERT_NE(LayerOf(kApplication), nullptr);
  EXPECT_EQ(LayerOf(kNetwork), nullptr);

  // Samples with no entry at all store nothing.
  file.samples = {Sample(0, {Tcp(80, 10)}), Sample(1, {}), Sample(2, {Tcp(80, 30)})};
  const Measurement& m = Application();
  EXPECT_EQ(Cell(m, 1, kBytes, 1, kCounts, 2), 0);
  // Sample 2 has no entry, so it stores 0, and sample 3 has no previous entry to subtract, so 30
  // is stored as logged.
  EXPECT_EQ(Cell(m, 1, kBytes, 1, kCounts, 3), 30) << "no previous entry: the counter as logged";

  // Counts the section cannot hold fail the call: nothing is left appended.
  file.samples = {Sample(0, {Tcp(80, 10)}), Sample(1, {Tcp(80, 20)})};
  for (const auto& [layer, count] : {std::pair{kNetwork, 0x7FFFFFFF}, std::pair{kTransport, 0x00FFFFFF},
                                     std::pair{kApplication, 2}}) {
    SCOPED_TRACE(count);
    // Clears all counts each time so only one layer's count is wrong; even an application count of
    // 2 with one entry present fails the whole import.
    file.samples[0].counts = {};
    file.samples[0].counts[static_cast<std::size_t>(layer)] = count;
    EXPECT_TRUE(ImportAll().empty());
  }
}

}  // namespace
