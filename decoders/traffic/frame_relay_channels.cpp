// Frame Relay channel statistics (section type 77, subtype 41): one Channels
// measurement per block with one row per DLCI, labelled "DLCI 16" ("LMI 0"
// and "LMI 1023" for the management channels) or by the channel profile;
// groups "Throughput", "Counts" and "Frame Relay". Rows are limited by
// gMaxChannels (the table of one record, with the pre-filter).
//
// Each record is one sample: a SampleHeader, a 98-byte header (channel
// count at 4, tick count in milliseconds since the log's start at 8, line
// rate in kbit/s at 16), then 164-byte entries: the DLCI, then an 80-byte
// block for direction 2 and one for direction 1 (byte count as a double,
// then 32-bit counters of frames, short frames, DE, FECN and BECN frames,
// and the interval's peak rate in kbit/s). The next record follows the
// table directly.
#include "decoders/traffic/frame_relay_channels.h"

#include <array>
#include <string>
#include <vector>

#include "core/logfile_container.h"
#include "decoders/decoder_frame.h"
#include "decoders/record_headers.h"
#include "decoders/sample_times.h"
#include "decoders/traffic/channel_table.h"
#include "settings/settings_globals.h"

namespace decoders {
namespace {

using namespace frame_channel;

constexpr std::int16_t kSubKind = 1;
constexpr std::uint64_t kHeaderSize = 98;
constexpr std::uint64_t kEntrySize = 164;
constexpr std::uint64_t kDirectionSize = 80;

constexpr std::int32_t kDlciTextId = 9108;
constexpr std::int32_t kLmiTextId = 9123;

enum FrameRelayStat : std::int16_t {
  kShortFrames = 1, kDePercent = 2, kDeFrames = 3, kFecnPercent = 4, kFecnFrames = 5, kBecnPercent = 6,
  kBecnFrames = 7
};
enum Group : std::int32_t { kThroughputGroup = 1, kCountsGroup = 2, kFrameRelayGroup = 3 };

constexpr StatDef kFrameRelayStats[] = {
    {kShortFrames, 2, 18300}, {kDePercent, 8, 18301},   {kDeFrames, 2, 18302}, {kFecnPercent, 8, 18303},
    {kFecnFrames, 2, 18304},  {kBecnPercent, 8, 18305}, {kBecnFrames, 2, 18306},
};
constexpr GroupDef kThroughput = {1, 9101, 10, 2, kThroughputStats};
constexpr GroupDef kCounts = {2, 9102, 2, 2, kCountStats};
constexpr GroupDef kFrameRelay = {3, 9104, 7, 2, kFrameRelayStats};

struct Direction {
  double bytes = 0;  // a double total
  double frames = 0;
  double shortFrames = 0;
  double de = 0;
  double fecn = 0;
  double becn = 0;
  double peakKbps = 0;
};

// The marked frames and the statistics they feed: the count and the share.
struct MarkedFrames {
  double Direction::*counter;
  FrameRelayStat frames;
  FrameRelayStat share;
};
constexpr MarkedFrames kMarked[] = {
    {&Direction::de, kDeFrames, kDePercent},
    {&Direction::fecn, kFecnFrames, kFecnPercent},
    {&Direction::becn, kBecnFrames, kBecnPercent},
};

struct Entry {
  std::int32_t dlci = 0;
  std::array<Direction, 2> directions{};  // direction 1 first
  std::int64_t Key() const { return dlci; }
};

struct DlciRecord {
  std::int32_t ticks = 0;
  std::int32_t lineRateKbps = 0;
  std::vector<Entry> entries;
};

Direction ReadDirection(platform::ByteCursor block) {
  Direction d;
  d.bytes = block.F64();
  for (double Direction::*counter : {&Direction::frames, &Direction::shortFrames, &Direction::de, &Direction::fecn,
                                     &Direction::becn, &Direction::peakKbps}) {
    d.*counter = block.U32();
  }
  return d;
}

// The records one after the other, each read from where the previous ended.
class DlciRecords {
 public:
  explicit DlciRecords(const DataBlock& block) : records_(block.records()) {}

  void Rewind() { records_.Seek(0); }

  DlciRecord Next() {
    ReadSampleHeader(records_);
    platform::ByteCursor header = records_.Take(kHeaderSize);
    DlciRecord record;
    header.Skip(4);
    const std::int32_t count = header.I32();
    record.ticks = header.I32();
    header.Skip(4);
    record.lineRateKbps = header.I32();
    if (count <= 0) return record;
    platform::ByteCursor table = TakeTable(records_, count, kEntrySize);
    record.entries.reserve(static_cast<std::size_t>(count));
    while (!table.AtEnd()) {
      platform::ByteCursor entry = table.Take(kEntrySize);
      Entry e;
      e.dlci = entry.I32();
      e.directions[1] = ReadDirection(entry.Take(kDirectionSize));
      e.directions[0] = ReadDirection(entry.Take(kDirectionSize));
      record.entries.push_back(e);
    }
    return record;
  }

 private:
  platform::ByteCursor records_;
};

// "DLCI 16"; the management channels 0 and 1023 read "LMI 0", "LMI 1023".
QString DlciLabel(std::int32_t dlci) {
  const bool lmi = dlci == 0 || dlci == 1023;
  return ChannelLabel(lmi ? kLmiTextId : kDlciTextId, QString::number(dlci));
}

}  // namespace

bool DecodeFrameRelayChannels(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    const std::int32_t limit = gMaxChannels;
    if (!LimitAllowsEntities(limit)) return false;
    const core::LogfileConfig& config = gLogConfig;
    const core::LogFileEntry& logfile = core::CurrentLogFile();
    const std::int32_t recordCount = SampleCountOf(block, kSampleHeaderSize + kHeaderSize);

    DlciRecords records(block);
    const std::vector<std::int64_t> channels =
        SelectChannelTable(limit, recordCount, TablesOf(records, config.StartTime, Tick::Millisecond));

    core::Measurement& m = BeginMeasurement(core::kCategoryChannels, kSubKind);
    m.SampleCount = recordCount;
    if (channels.empty()) return false;

    std::vector<core::StreamEntry> rows;
    std::vector<ChannelRateRule> rules;
    rows.reserve(channels.size());
    rules.reserve(channels.size());
    for (const std::int64_t key : channels) {
      const auto dlci = static_cast<std::int32_t>(key);
      rules.push_back(ChannelRateRule::Find(logfile.ChannelProfile, ChannelType::Dlci, dlci, 0));
      core::StreamEntry row;
      row.Keys[0] = dlci;
      row.Label = rules.back().Label(DlciLabel(dlci));
      rows.push_back(std::move(row));
    }
    SetStreams(m, std::move(rows));
    core::MeasurementGroup throughput = MakeGroup(kThroughput);
    DefineChannelUtilisation(throughput, logfile.ChannelProfile >= 0);
    SetGroups(m, {std::move(throughput), MakeGroup(kCounts), MakeGroup(kFrameRelay)});
    SizeMeasurement(m, 4);

    // With a user line rate the logfile's rate (bit/s) replaces the one each
    // record logs (kbit/s).
    const bool userRate = logfile.UserRateApplied == -1;
    auto visit = [&](const auto& v) {
      const double lineRate =
          userRate ? static_cast<double>(config.LineRateLN) : static_cast<double>(v.record.lineRateKbps) * 1000.0;
      const double peak = v.Store(kPeakBitRate, kThroughputGroup, v.now.peakKbps * 1000.0);
      const double bytes = v.Store(kBytes, kCountsGroup, Total64(v.now, v.last, &Direction::bytes));
      const double frames = v.Store(kFrames, kCountsGroup, Counter32(v.now, v.last, &Direction::frames));
      v.Store(kShortFrames, kFrameRelayGroup, Counter32(v.now, v.last, &Direction::shortFrames));

      AddToTotal(m.StreamTotals[v.row], bytes);
      v.Store(kFrameRate, kThroughputGroup, PerSecond(frames, v.interval));
      v.Store(kFrameLength, kThroughputGroup, frames > 0 ? bytes / frames : 0);
      StoreChannelThroughput(v, ChannelThroughput(bytes, peak, v.interval, lineRate, &rules[v.row]), true);
      // Marked frames, and their share of the interval's frames as a fraction.
      for (const MarkedFrames& marked : kMarked) {
        const double count = v.Store(marked.frames, kFrameRelayGroup, Counter32(v.now, v.last, marked.counter));
        v.Store(marked.share, kFrameRelayGroup, frames > 0 ? count / frames : 0);
      }
    };
    // Counters logged per interval are never differenced.
    const bool differences = config.IntervalCounters == 0;
    ChannelSamplePass(m, records, ChannelIndex(channels), config.StartTime, Tick::Millisecond, visit,
                      [&](const DlciRecord&) { return differences; });
    return true;
  });
}

}  // namespace decoders
