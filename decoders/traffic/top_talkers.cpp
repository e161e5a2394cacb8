// Top talkers (section type 17): the busiest stations a WAN analyser listed
// in each sample, as one Nodes measurement with one row per IPv4 address,
// collected in order of first appearance from the start sample on under
// gMaxNodes; one sample per logged sample, two directions.
//
// The block is fixed samples of a 22-byte SampleHeader (not used; its
// SampleLength neither) and 9260 bytes: ticks since the log's StartTime in
// milliseconds at 8, the line rates of the LN and EQ directions at 32 and
// 36, the entry count (0-256) at 40 and 256 slots of 36 bytes at 44
// (address at 0, MAC words at 4 and 8, direction flag at 12: 16 EQ, 0 LN;
// entry type at 16: 1 IPv4, 2 MAC; four 32-bit counters at 20: bytes and
// frames sent and received). Unless the logger stored interval counts,
// counters become differences to the same address in the previous sample;
// a counter that fell is kept as logged.
#include "decoders/traffic/top_talkers.h"

#include <array>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "decoders/decoder_frame.h"
#include "decoders/sample_times.h"
#include "decoders/traffic/stream_frame.h"
#include "settings/settings_globals.h"
#include "core/conversions.h"

namespace decoders {
namespace {

constexpr std::int32_t kNodesTextId = 5202;
constexpr std::uint64_t kBodySize = 9260;
constexpr std::uint64_t kSampleSize = kSampleHeaderSize + kBodySize;
constexpr std::int32_t kSlots = 256;
constexpr std::uint64_t kSlotSize = 36;
constexpr std::uint64_t kSlotsAt = 44;
constexpr std::int32_t kAddressEntry = 1;
constexpr std::int32_t kEqFlag = 16;
constexpr std::int32_t kLnFlag = 0;

struct Talker {
  std::int32_t address = 0;
  std::int32_t direction = 0;  // 1 EQ, 2 LN, 0 none
  std::int32_t type = 0;
  std::array<double, 4> counters{};  // bytes sent, bytes received, frames sent, frames received
};

struct TalkerSample {
  core::SampleTime time;
  std::array<double, 2> lineRates{};  // EQ (direction 1), LN (direction 2)
  std::vector<Talker> entries;        // the valid entries, in slot order
};

class TalkerSamples {
 public:
  explicit TalkerSamples(const DataBlock& block) : walk_(block, kSampleSize) {}
  void Rewind() { walk_.Rewind(); }

  void Next(TalkerSample& s) {
    platform::ByteCursor sample = walk_.Next();
    ReadSampleHeader(sample);
    platform::ByteCursor body = sample.Take(kBodySize);
    body.Seek(8);
    s.time = FixedSampleTime(gLogConfig.StartTime, body.I32(), Tick::Millisecond);
    body.Seek(32);
    const std::int32_t rateLN = body.I32();
    const std::int32_t rateEQ = body.I32();
    s.lineRates = {static_cast<double>(rateEQ), static_cast<double>(rateLN)};
    const std::int32_t count = body.I32();
    if (count < 0 || count > kSlots) throw DecodeError("a top talkers sample of " + std::to_string(count) + " entries");
    s.entries.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
      platform::ByteCursor slot = body.Window(kSlotsAt + i * kSlotSize, kSlotSize);
      Talker& t = s.entries[i];
      t.address = slot.I32();
      slot.Skip(8);  // MAC words
      const std::int32_t flag = slot.I32();
      t.direction = flag == kEqFlag ? 1 : flag == kLnFlag ? 2 : 0;
      t.type = slot.I32();
      for (double& c : t.counters) c = ReadCounter32(slot);
    }
  }

 private:
  FixedSampleWalk walk_;
};

// An entry the measurement takes: an IPv4 address with a direction.
bool Counted(const Talker& t) { return t.type == kAddressEntry && t.direction != 0; }

enum Stat : std::int16_t {
  kUtilisation = 1, kBitRate, kFrameRate, kFrameLength,
  kSourceBytes = 1, kDestBytes, kSourceFrames, kDestFrames,
};
constexpr StatDef kThroughputStats[] = {
    {kUtilisation, 5, 9200}, {kBitRate, 6, 9203}, {kFrameRate, 7, 9208}, {kFrameLength, 10, 9212}};
constexpr StatDef kCountStats[] = {
    {kSourceBytes, 1, 9205}, {kDestBytes, 1, 9206, 9205}, {kSourceFrames, 2, 9210}, {kDestFrames, 2, 9211, 9210}};
constexpr GroupDef kThroughput = {1, 9101, 4, 2, kThroughputStats};
constexpr GroupDef kCounts = {2, 9102, 4, 2, kCountStats};

}  // namespace

bool DecodeTopTalkers(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    const std::int32_t limit = gMaxNodes;
    if (!LimitAllowsEntities(limit)) return false;
    const std::int32_t sampleCount = SampleCountOf(block, kSampleSize);
    TalkerSamples samples(block);
    TalkerSample sample;

    // The addresses, collected from the start sample on.
    EntityList<std::int32_t, bool> talkers;
    const EntityScan scan = [&](const EntityScanRule& rule) -> std::size_t {
      talkers.clear();
      samples.Rewind();
      for (std::int32_t r = 1; r <= sampleCount; ++r) {
        samples.Next(sample);
        if (r < rule.StartRecord()) continue;
        for (const Talker& t : sample.entries) {
          if (!Counted(t) || talkers.IndexOf(t.address)) continue;
          talkers.Add(t.address, true);
          if (rule.StopsAt(talkers.size())) return talkers.size();
        }
      }
      return talkers.size();
    };
    const CandidateTimes candidates = [&] {
      std::vector<PrefilterTime> times;
      samples.Rewind();
      for (std::int32_t r = 1; r <= sampleCount; ++r) {
        samples.Next(sample);
        times.push_back(LogfileCandidate(sample.time.Seconds, sample.time.Nanoseconds));
      }
      return times;
    };
    SelectEntities({limit, kNodesTextId}, scan, candidates);
    if (talkers.empty()) return false;

    core::Measurement& m = BeginMeasurement(core::kCategoryNodes);
    m.SampleCount = sampleCount;
    std::vector<core::StreamEntry> rows;
    rows.reserve(talkers.size());
    for (const auto& talker : talkers) {
      core::StreamEntry row;
      row.Keys[0] = talker.key;
      row.Label = FormatIPv4Address(talker.key, 0);
      rows.push_back(std::move(row));
    }
    SetStreams(m, std::move(rows));
    SetGroups(m, {MakeGroup(kThroughput), MakeGroup(kCounts)});
    SizeMeasurement(m, 4);

    constexpr std::int32_t kThroughputGroup = 1, kCountsGroup = 2;
    const bool differences = gLogConfig.IntervalCounters == 0;
    const bool userRates = core::CurrentLogFile().UserRateApplied == -1;
    // The previous sample's entries, by address (the first entry of an address).
    TalkerSample previous;
    std::unordered_map<std::int32_t, std::size_t> previousAt;
    samples.Rewind();
    for (std::int32_t n = 1; n <= m.SampleCount; ++n) {
      ShowRecordProgress(n, m.SampleCount);
      samples.Next(sample);
      if (userRates) {
        sample.lineRates = {static_cast<double>(gLogConfig.LineRateEQ), static_cast<double>(gLogConfig.LineRateLN)};
      }
      m.SampleTimes[static_cast<std::size_t>(n)] = sample.time;
      SetInterval(m.SampleTimes, n);
      const double interval = m.SampleTimes[static_cast<std::size_t>(n)].Interval;

      for (const Talker& t : sample.entries) {
        if (!Counted(t)) continue;
        const auto found = talkers.IndexOf(t.address);
        if (!found) continue;
        const auto r = static_cast<std::int32_t>(*found + 1);
        const Talker* before = nullptr;
        if (differences && n >= 2) {
          const auto at = previousAt.find(t.address);
          if (at != previousAt.end()) before = &previous.entries[at->second];
        }
        auto counter = [&](std::size_t c) {
          return static_cast<float>(before ? CounterDelta64(before->counters[c], t.counters[c]) : t.counters[c]);
        };
        auto cell = [&](std::int32_t d, std::int32_t s, std::int32_t g) -> float& {
          return m.SingleValues(d, s, r, g, n);
        };
        for (std::int32_t d = 1; d <= 2; ++d) {
          if (d == t.direction) {
            cell(d, kSourceBytes, kCountsGroup) = counter(0);
            cell(d, kSourceFrames, kCountsGroup) = counter(2);
          } else {
            cell(d, kDestBytes, kCountsGroup) = counter(1);
            cell(d, kDestFrames, kCountsGroup) = counter(3);
          }
        }
        for (std::int32_t d = 1; d <= 2; ++d) {
          const double sourceBytes = cell(d, kSourceBytes, kCountsGroup);
          const double sourceFrames = cell(d, kSourceFrames, kCountsGroup);
          m.StreamTotals[*found] += sourceBytes + cell(d, kDestBytes, kCountsGroup);
          const double bitRate = BitRate(sourceBytes, interval);
          cell(d, kBitRate, kThroughputGroup) = static_cast<float>(bitRate);
          cell(d, kFrameRate, kThroughputGroup) = static_cast<float>(PerSecond(sourceFrames, interval));
          cell(d, kUtilisation, kThroughputGroup) =
              static_cast<float>(Utilisation(bitRate, sample.lineRates[static_cast<std::size_t>(d - 1)]));
          cell(d, kFrameLength, kThroughputGroup) = static_cast<float>(sourceFrames > 0 ? sourceBytes / sourceFrames : 0);
        }
      }
      if (differences) {
        std::swap(previous, sample);
        previousAt.clear();
        for (std::size_t i = 0; i < previous.entries.size(); ++i) {
          if (previous.entries[i].type == kAddressEntry) previousAt.emplace(previous.entries[i].address, i);
        }
      }
    }
    return true;
  });
}

}  // namespace decoders
