// CIR statistics (section type 75): one CIR measurement per block with one
// row per Frame Relay DLCI ("DLCI 16"): per logging interval the committed
// and excess information rates (CIR, EIR), the traffic within CIR, above CIR
// within EIR and above CIR+EIR as bytes, frames, bit and frame rates, and
// the utilisation of CIR and of CIR+EIR. The rows are the DLCIs of the
// block's last sample; there is no entity limit and no channel profile.
//
// Each sample is a SampleHeader, a 24-byte header (DLCI count at 4, tick
// count in milliseconds since the log's start at 16), then 184-byte
// entries: the DLCI, the committed and excess values and the factor that
// scales both (bit/s x 1000 after scaling), then an 84-byte block for
// direction 2 and one for direction 1. A direction block holds three
// 28-byte counter blocks (total traffic, within CIR, above CIR within EIR),
// each a frame count and a byte count as doubles. The next sample follows
// the entries directly.
#include "decoders/traffic/cir_stats.h"

#include <array>
#include <string>
#include <vector>

#include "core/logfile_container.h"
#include "decoders/decoder_frame.h"
#include "decoders/record_headers.h"
#include "decoders/sample_times.h"
#include "decoders/traffic/channel_table.h"

namespace decoders {
namespace {

constexpr std::uint64_t kHeaderSize = 24;
constexpr std::uint64_t kEntrySize = 184;
constexpr std::uint64_t kDirectionSize = 84;
constexpr std::uint64_t kCounterBlockSize = 28;

constexpr std::int32_t kDlciTextId = 9108;

enum ThroughputStat : std::int16_t {
  kCirUtilisation = 1, kCirEirUtilisation = 2, kCir = 4, kEir = 5, kTotalBitRate = 6, kTotalFrameRate = 11
};
enum CountStat : std::int16_t { kTotalBytes = 1, kTotalFrames = 6 };
enum Group : std::int32_t { kThroughputGroup = 1, kCountsGroup = 2 };
constexpr std::int32_t kCirGlossary = 20105;

constexpr StatDef kThroughputStats[] = {
    {1, 5, 20100, 20100},         {2, 5, 20101, 20101},         {3, 0, 20102, kCirGlossary},
    {4, -1, 20103, kCirGlossary}, {5, -1, 20104, kCirGlossary}, {6, 6, 20105, kCirGlossary},
    {7, 6, 20106, kCirGlossary},  {8, 6, 20107, kCirGlossary},  {9, 6, 20108, kCirGlossary},
    {10, 0, 20109, kCirGlossary}, {11, 7, 20110, kCirGlossary}, {12, 7, 20111, kCirGlossary},
    {13, 7, 20112, kCirGlossary}, {14, 7, 20113, kCirGlossary},
};
constexpr StatDef kCountStats[] = {
    {1, 1, 20200, kCirGlossary}, {2, 1, 20201, kCirGlossary}, {3, 1, 20202, kCirGlossary},
    {4, 1, 20203, kCirGlossary}, {5, 0, 20204, kCirGlossary}, {6, 2, 20205, kCirGlossary},
    {7, 2, 20206, kCirGlossary}, {8, 2, 20207, kCirGlossary}, {9, 2, 20208, kCirGlossary},
};
constexpr GroupDef kThroughput = {1, 9101, 14, 2, kThroughputStats};
constexpr GroupDef kCounts = {2, 9102, 9, 2, kCountStats};

// The traffic classes in the order of their statistics: total, within CIR,
// above CIR within EIR, above CIR+EIR. The first three are logged (their
// counter blocks lie in this order in a direction block); the last is the
// total less the other two. Statistic k of a class's bytes is 1 + k, of its
// frames 6 + k; its bit rate is throughput statistic 6 + k, its frame rate 11 + k.
constexpr std::size_t kLoggedClasses = 3;
constexpr std::size_t kClasses = 4;

struct Counts {
  double frames = 0;
  double bytes = 0;
};

struct Entry {
  std::int32_t dlci = 0;
  std::int32_t committed = 0;
  std::int32_t excess = 0;
  std::int32_t factor = 0;
  std::array<std::array<Counts, kLoggedClasses>, 2> directions{};  // direction 1 first
  std::int64_t Key() const { return dlci; }
};

struct CirSample {
  std::int32_t ticks = 0;
  bool hasEntries = false;  // a count of 0 or less logs none
  std::vector<Entry> entries;
};

std::array<Counts, kLoggedClasses> ReadDirection(platform::ByteCursor block) {
  std::array<Counts, kLoggedClasses> classes{};
  for (Counts& c : classes) {
    platform::ByteCursor counters = block.Take(kCounterBlockSize);
    c.frames = counters.F64();
    c.bytes = counters.F64();
  }
  return classes;
}

// The samples one after the other, each read from where the previous ended.
class CirSamples {
 public:
  explicit CirSamples(const DataBlock& block) : records_(block.records()) {}

  void Rewind() { records_.Seek(0); }

  CirSample Next() {
    ReadSampleHeader(records_);
    platform::ByteCursor header = records_.Take(kHeaderSize);
    CirSample sample;
    header.Skip(4);
    const std::int32_t count = header.I32();
    header.Skip(8);
    sample.ticks = header.I32();
    if (count <= 0) return sample;
    sample.hasEntries = true;
    platform::ByteCursor table = TakeTable(records_, count, kEntrySize);
    sample.entries.reserve(static_cast<std::size_t>(count));
    while (!table.AtEnd()) {
      platform::ByteCursor entry = table.Take(kEntrySize);
      Entry e;
      e.dlci = entry.I32();
      e.committed = entry.I32();
      e.excess = entry.I32();
      e.factor = entry.I32();
      e.directions[1] = ReadDirection(entry.Take(kDirectionSize));
      e.directions[0] = ReadDirection(entry.Take(kDirectionSize));
      sample.entries.push_back(e);
    }
    return sample;
  }

 private:
  platform::ByteCursor records_;
};

// A scaled rate in kbit/s: value x factor (in 64 bits) / 1000.
double ScaledRate(std::int32_t value, std::int32_t factor) {
  return static_cast<double>(std::int64_t{value} * factor) / 1000.0;
}

}  // namespace

bool DecodeCIRStats(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    const core::LogfileConfig& config = gLogConfig;
    const std::int32_t recordCount = SampleCountOf(block, kSampleHeaderSize + kHeaderSize);

    CirSamples samples(block);
    const std::vector<std::int64_t> dlcis =
        LastRecordTable(recordCount, TablesOf(samples, config.StartTime, Tick::Millisecond));

    core::Measurement& m = BeginMeasurement(core::kCategoryCIR);
    m.SampleCount = recordCount;
    if (dlcis.empty()) return false;

    std::vector<core::StreamEntry> rows;
    rows.reserve(dlcis.size());
    for (const std::int64_t key : dlcis) {
      core::StreamEntry row;
      row.Keys[0] = static_cast<std::int32_t>(key);
      row.Label = ChannelLabel(kDlciTextId, QString::number(row.Keys[0]));
      rows.push_back(std::move(row));
    }
    SetStreams(m, std::move(rows));
    SetGroups(m, {MakeGroup(kThroughput), MakeGroup(kCounts)});
    SizeMeasurement(m, 4);

    auto visit = [&](const auto& v) {
      const double cir = v.Store(kCir, kThroughputGroup, ScaledRate(v.entry.committed, v.entry.factor));
      const double eir = v.Store(kEir, kThroughputGroup, ScaledRate(v.entry.excess, v.entry.factor));

      std::array<Counts, kClasses> counts{};
      for (std::size_t c = 0; c < kLoggedClasses; ++c) {
        const auto stat = static_cast<std::int32_t>(c);
        const Counts* before = v.last ? &(*v.last)[c] : nullptr;
        counts[c].bytes = v.Store(kTotalBytes + stat, kCountsGroup, Total64(v.now[c], before, &Counts::bytes));
        counts[c].frames = v.Store(kTotalFrames + stat, kCountsGroup, Total64(v.now[c], before, &Counts::frames));
      }
      // Above CIR+EIR: the total less the traffic within CIR and within EIR.
      counts[3].bytes = v.Store(kTotalBytes + 3, kCountsGroup, counts[0].bytes - counts[2].bytes - counts[1].bytes);
      counts[3].frames =
          v.Store(kTotalFrames + 3, kCountsGroup, counts[0].frames - counts[2].frames - counts[1].frames);

      AddToTotal(m.StreamTotals[v.row], counts[0].bytes);
      std::array<double, kClasses> bitRates{};
      for (std::size_t c = 0; c < kClasses; ++c) {
        const auto stat = static_cast<std::int32_t>(c);
        bitRates[c] = v.Store(kTotalBitRate + stat, kThroughputGroup, BitRate(counts[c].bytes, v.interval));
        v.Store(kTotalFrameRate + stat, kThroughputGroup, PerSecond(counts[c].frames, v.interval));
      }
      // CIR and EIR are in kbit/s.
      const double cirEir = cir + eir;
      v.Store(kCirUtilisation, kThroughputGroup, cir > 0 ? bitRates[0] / (cir * 1000) * 100 : 0);
      v.Store(kCirEirUtilisation, kThroughputGroup, cirEir > 0 ? bitRates[0] / (cirEir * 1000) * 100 : 0);
    };
    // Counts are running totals unless the logger stored them per interval;
    // the previous list is that of the last sample that logged entries.
    const bool differences = config.IntervalCounters == 0;
    ChannelSamplePass(m, samples, ChannelIndex(dlcis), config.StartTime, Tick::Millisecond, visit,
                      [&](const CirSample& sample) { return differences && sample.hasEntries; });
    return true;
  });
}

}  // namespace decoders
