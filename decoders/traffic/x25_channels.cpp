// X.25 channel statistics (section type 77, subtype 34): one Channels
// measurement per block with one row per logical channel, labelled "LCN
// 12"; groups "Throughput" and "Counts". The rows are the slots in use in
// the block's last record; there is no channel limit and no channel profile.
//
// Each record is one fixed 2270-byte sample: a SampleHeader, a 16-byte
// header (tick count in milliseconds since the log's start at 4, the
// 16-bit number of slots in use at 10, line rate in kbit/s at 12), 30 slots
// of 68 bytes, then a 192-byte trailer. A slot holds the LCN, then a
// 32-byte block for direction 2 and one for direction 1: byte and frame
// counts as doubles, two unused 32-bit counters, the interval's peak rate
// in kbit/s (16-bit) and three unused 16-bit values.
#include "decoders/traffic/x25_channels.h"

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

using namespace frame_channel;

constexpr std::int16_t kSubKind = 2;
constexpr std::uint64_t kRecordSize = 2270;
constexpr std::uint64_t kHeaderSize = 16;
constexpr std::uint64_t kSlotSize = 68;
constexpr std::uint64_t kSlots = 30;
constexpr std::uint64_t kDirectionSize = 32;
constexpr std::uint64_t kPeakOffset = 24;

constexpr std::int32_t kLcnTextId = 9109;

enum Group : std::int32_t { kThroughputGroup = 1, kCountsGroup = 2 };

constexpr GroupDef kThroughput = {1, 9101, 10, 2, kThroughputStats};
constexpr GroupDef kCounts = {2, 9102, 2, 2, kCountStats};

struct Direction {
  double bytes = 0;  // double totals
  double frames = 0;
  double peakKbps = 0;
};

struct Slot {
  std::int32_t lcn = 0;
  std::array<Direction, 2> directions{};  // direction 1 first
  std::int64_t Key() const { return lcn; }
};

struct LcnRecord {
  std::int32_t ticks = 0;
  std::int32_t lineRateKbps = 0;
  std::vector<Slot> entries;  // the slots in use
};

Direction ReadDirection(const platform::ByteCursor& slot, std::uint64_t offset) {
  platform::ByteCursor block = slot.Window(offset, kDirectionSize);
  Direction d;
  d.bytes = block.F64();
  d.frames = block.F64();
  block.Seek(kPeakOffset);
  d.peakKbps = block.U16();
  return d;
}

// The fixed-size records one after the other.
class LcnRecords {
 public:
  explicit LcnRecords(const DataBlock& block) : walk_(block, kRecordSize) {}

  void Rewind() { walk_.Rewind(); }

  LcnRecord Next() {
    platform::ByteCursor sample = walk_.Next();
    ReadSampleHeader(sample);
    platform::ByteCursor header = sample.Take(kHeaderSize);
    LcnRecord record;
    header.Skip(4);
    record.ticks = header.I32();
    header.Skip(2);
    const std::int16_t inUse = header.I16();
    record.lineRateKbps = header.I32();
    if (inUse > static_cast<std::int16_t>(kSlots)) {
      throw DecodeError(std::to_string(inUse) + " LCN slots in use of " + std::to_string(kSlots));
    }
    const platform::ByteCursor slotArea = sample.Take(kSlots * kSlotSize);
    for (std::int16_t i = 0; i < inUse; ++i) {
      const platform::ByteCursor slot = slotArea.Window(static_cast<std::uint64_t>(i) * kSlotSize, kSlotSize);
      Slot s;
      s.lcn = static_cast<std::int32_t>(slot.U32At(0));
      s.directions[1] = ReadDirection(slot, 4);
      s.directions[0] = ReadDirection(slot, 4 + kDirectionSize);
      record.entries.push_back(s);
    }
    return record;
  }

 private:
  FixedSampleWalk walk_;
};

}  // namespace

bool DecodeX25Channels(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    const core::LogfileConfig& config = gLogConfig;
    const core::LogFileEntry& logfile = core::CurrentLogFile();
    const std::int32_t recordCount = SampleCountOf(block, kRecordSize);

    LcnRecords records(block);
    const std::vector<std::int64_t> channels =
        LastRecordTable(recordCount, TablesOf(records, config.StartTime, Tick::Millisecond));

    core::Measurement& m = BeginMeasurement(core::kCategoryChannels, kSubKind);
    m.SampleCount = recordCount;
    if (channels.empty()) return false;

    std::vector<core::StreamEntry> rows;
    rows.reserve(channels.size());
    for (const std::int64_t key : channels) {
      core::StreamEntry row;
      row.Keys[0] = static_cast<std::int32_t>(key);
      row.Label = ChannelLabel(kLcnTextId, QString::number(row.Keys[0]));
      rows.push_back(std::move(row));
    }
    SetStreams(m, std::move(rows));
    SetGroups(m, {MakeGroup(kThroughput), MakeGroup(kCounts)});
    SizeMeasurement(m, 4);

    // With a user line rate the logfile's rate (bit/s) replaces the one each
    // record logs (kbit/s).
    const bool userRate = logfile.UserRateApplied == -1;
    auto visit = [&](const auto& v) {
      const double lineRate =
          userRate ? static_cast<double>(config.LineRateLN) : static_cast<double>(v.record.lineRateKbps) * 1000.0;
      const double peak = v.Store(kPeakBitRate, kThroughputGroup, v.now.peakKbps * 1000.0);
      const double bytes = v.Store(kBytes, kCountsGroup, Total64(v.now, v.last, &Direction::bytes));
      const double frames = v.Store(kFrames, kCountsGroup, Total64(v.now, v.last, &Direction::frames));

      AddToTotal(m.StreamTotals[v.row], bytes);
      v.Store(kFrameRate, kThroughputGroup, PerSecond(frames, v.interval));
      v.Store(kFrameLength, kThroughputGroup, frames > 0 ? bytes / frames : 0);
      StoreChannelThroughput(v, ChannelThroughput(bytes, peak, v.interval, lineRate, nullptr), false);
    };
    // Only the slots in use of the previous record are looked up.
    ChannelSamplePass(m, records, ChannelIndex(channels), config.StartTime, Tick::Millisecond, visit,
                      [](const LcnRecord&) { return true; });
    return true;
  });
}

}  // namespace decoders
