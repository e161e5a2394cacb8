// RTP statistics (section type 83, with the configuration object
// "LanRTPStatsConfig" in configuration section 84 of the same instance): one
// Voice measurement per section. Its rows are the RTP streams, keyed by
// stream id and labelled with their IPv4 address and port, in order of
// first appearance, then the aggregate row "Total Interface"; one group
// "RTP/RTCP"; one sample per record. Rows are limited by gMaxVoiceStreams
// (collected from the chosen start record on, with the pre-filter).
//
// Each record is a RecordHeader and back-to-back sub-records, of which only
// the first is examined: with tag -2039 and subtype 100 it is a snapshot of
// the monitored calls and streams:
//   header, 92 bytes: snapshot seconds (4), nanoseconds (8), call count C
//     (12), stream count S (16), the count that enables the interface row
//     (20), count T of a third table (24);
//   C calls of 40 bytes: start seconds (8), end seconds (16), number of the
//     call's first stream counted from 0 (36);
//   S streams of 372 bytes: stream id (0), IPv4 address (4), port (8),
//     payload type (270), packets received (292), packets lost (296),
//     jitter in nanoseconds (312), status (364; statistics only when >= 0);
//   T entries of 80 bytes, not used.
// A record whose first sub-record is another one holds no snapshot: its
// sample keeps -9999 in every cell, at the record's own time.
#include "decoders/traffic/rtp_stats.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoders/decoder_frame.h"
#include "decoders/traffic/stream_frame.h"
#include "settings/settings_globals.h"
#include "core/conversions.h"
#include "core/text_lookup.h"

namespace decoders {
namespace {

constexpr std::int32_t kConfigType = 84;
constexpr std::string_view kConfigClass = "LanRTPStatsConfig";
constexpr std::int16_t kRtpTag = -2039;
constexpr std::int16_t kRtpSubtype = 100;

constexpr std::uint64_t kSnapshotHeaderSize = 92;
constexpr std::uint64_t kCallSize = 40;
constexpr std::uint64_t kStreamSize = 372;
constexpr std::uint64_t kThirdEntrySize = 80;
// A record holds at least its header and the header of its first sub-record.
constexpr std::uint64_t kMinRecordSize = kRecordHeaderSize + kSubRecordHeaderSize;

constexpr std::int32_t kVoiceTextId = 5207;

enum Stat : std::int16_t {
  kMos = 1, kRFactor, kJitter, kPacketLoss, kPackets, kOctets, kDelay, kErrors, kCallDuration, kPayloadType, kQoS
};

constexpr TotalledStat kStats[] = {
    {{kMos, 0, 24100}, RowTotal::Mean},          {{kRFactor, 0, 24101}, RowTotal::Mean},
    {{kJitter, 12, 24102}, RowTotal::Mean},      {{kPacketLoss, 8, 24103}, RowTotal::Mean},
    {{kPackets, 2, 24104}, RowTotal::Sum},       {{kOctets, 0, 24105}, RowTotal::Sum},
    {{kDelay, 0, 24106}, RowTotal::Mean},        {{kErrors, 0, 24107}, RowTotal::Sum},
    {{kCallDuration, 11, 24108}, RowTotal::Mean}, {{kPayloadType, -1, 24109}, RowTotal::None},
    {{kQoS, 0, 24110}, RowTotal::None},
};
constexpr auto kStatDefs = StatDefsOf(kStats);
constexpr GroupDef kRtpGroup = {1, 9133, 11, 1, kStatDefs};

// The fields of one stream entry that the measurement uses.
struct StreamFields {
  std::int32_t id = 0;
  std::int32_t address = 0;
  std::uint16_t port = 0;
  std::uint16_t payloadType = 0;
  std::uint32_t received = 0;
  std::uint32_t lost = 0;
  std::uint32_t jitterNs = 0;
  std::int32_t status = 0;
};

struct Call {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// One record's snapshot of calls and streams.
class Snapshot {
 public:
  // nullopt when the record's first sub-record is not the RTP statistics
  // one. Every table must lie inside the record.
  static std::optional<Snapshot> Read(const Record& record) {
    BackToBackSubRecords subs(record);
    const SubRecordHeader first = subs.Next();
    if (first.Tag != kRtpTag || first.Subtype != kRtpSubtype) return std::nullopt;
    platform::ByteCursor& in = subs.body();
    Snapshot s;
    platform::ByteCursor header = in.Take(kSnapshotHeaderSize);
    header.Skip(4);
    s.seconds = header.I32();
    s.nanoseconds = header.I32();
    const std::int32_t calls = header.I32();
    const std::int32_t streams = header.I32();
    s.interfaceCount = header.I32();
    const std::int32_t third = header.I32();

    platform::ByteCursor callTable = in.Take(TableBytes(calls, kCallSize));
    s.calls_.reserve(static_cast<std::size_t>(callTable.size() / kCallSize));
    std::int32_t highest = std::numeric_limits<std::int32_t>::min();
    while (!callTable.AtEnd()) {
      platform::ByteCursor call = callTable.Take(kCallSize);
      call.Skip(8);
      Call c;
      c.start = call.U32();
      call.Skip(4);
      c.end = call.U32();
      call.Skip(16);
      highest = std::max(highest, call.I32());
      s.calls_.push_back(c);
      s.firstStreamMax_.push_back(highest);
    }
    s.streams_ = in.Take(TableBytes(streams, kStreamSize));
    in.Skip(TableBytes(third, kThirdEntrySize));
    return s;
  }

  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
  std::int32_t interfaceCount = 0;

  std::size_t StreamCount() const { return static_cast<std::size_t>(streams_.size() / kStreamSize); }

  StreamFields Stream(std::size_t i) const {
    platform::ByteCursor e = streams_.Window(i * kStreamSize, kStreamSize);
    StreamFields s;
    s.id = e.I32();
    s.address = e.I32();
    s.port = e.U16();
    e.Seek(270);
    s.payloadType = e.U16();
    e.Seek(292);
    s.received = e.U32();
    s.lost = e.U32();
    e.Seek(312);
    s.jitterNs = e.U32();
    e.Seek(364);
    s.status = e.I32();
    return s;
  }

  // The call of stream id: going through the calls in order, the search
  // stops at the first call whose first stream number is above id - 1; the
  // call before it is the stream's (the last call when none stops it).
  // nullptr when there is none.
  const Call* CallOf(std::int32_t id) const {
    const std::int64_t before = std::int64_t{id} - 1;
    const auto stop = std::upper_bound(firstStreamMax_.begin(), firstStreamMax_.end(), before,
                                       [](std::int64_t value, std::int32_t max) { return value < max; });
    const auto at = static_cast<std::size_t>(stop - firstStreamMax_.begin());
    return at == 0 ? nullptr : &calls_[at - 1];
  }

 private:
  std::vector<Call> calls_;
  // Running maximum of the calls' first stream numbers, so that the first
  // call above a number is found by bisection.
  std::vector<std::int32_t> firstStreamMax_;
  platform::ByteCursor streams_;
};

// Where a stream was seen last.
struct Endpoint {
  std::int32_t address = 0;
  std::uint16_t port = 0;
};

QString StreamLabel(const Endpoint& at) { return AddressAndPort(FormatIPv4Address(at.address, -1), at.port); }

}  // namespace

bool DecodeRTPStats(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    if (!FindDecoderConfig(kConfigType, block.Instance(), kConfigClass)) return false;
    const std::int32_t limit = gMaxVoiceStreams;
    if (!LimitAllowsEntities(limit)) return false;
    const std::int32_t recordCount = SampleCountOf(block, kMinRecordSize);

    // The streams, collected from the start record on.
    EntityList<std::int32_t, Endpoint> streams;
    const EntityScan scan = [&](const EntityScanRule& rule) -> std::size_t {
      streams.clear();
      RecordWalk records(block);
      for (std::int32_t r = 1; r <= recordCount; ++r) {
        const Record record = records.Next();
        if (r < rule.StartRecord()) continue;
        const std::optional<Snapshot> snapshot = Snapshot::Read(record);
        if (!snapshot) continue;
        for (std::size_t i = 0; i < snapshot->StreamCount(); ++i) {
          const StreamFields s = snapshot->Stream(i);
          const Endpoint at{s.address, s.port};
          if (const auto known = streams.IndexOf(s.id)) {
            streams[*known].info = at;  // labelled by the last entry the scan reads
            continue;
          }
          streams.Add(s.id, at);
          if (rule.StopsAt(streams.size())) return streams.size();
        }
      }
      return streams.size();
    };
    SelectEntities({limit, kVoiceTextId}, scan, [&] { return RecordCandidateTimes(block); });

    core::Measurement& m = BeginMeasurement(core::kCategoryVoice);
    m.SampleCount = recordCount;
    std::vector<core::StreamEntry> rows;
    rows.reserve(streams.size() + 1);
    for (const auto& stream : streams) {
      core::StreamEntry row;
      row.Keys[0] = stream.key;
      row.Label = StreamLabel(stream.info);
      rows.push_back(std::move(row));
    }
    SetStreams(m, WithTotalRow(std::move(rows)));
    SetGroups(m, {MakeGroup(kRtpGroup)});
    SizeMeasurement(m, 8);
    ClearMeasurementValues();

    const auto streamRows = static_cast<std::int32_t>(streams.size());
    RecordWalk records(block);
    for (std::int32_t n = 1; n <= m.SampleCount; ++n) {
      ShowRecordProgress(n, m.SampleCount);
      const Record record = records.Next();
      const std::optional<Snapshot> snapshot = Snapshot::Read(record);
      if (!snapshot) {
        SetLoggedTime(m.SampleTimes, n, record.header.Seconds, record.header.Nanoseconds);
        continue;
      }
      SetLoggedTime(m.SampleTimes, n, snapshot->seconds, snapshot->nanoseconds);
      for (std::size_t i = 0; i < snapshot->StreamCount(); ++i) {
        const StreamFields s = snapshot->Stream(i);
        const auto known = streams.IndexOf(s.id);
        if (!known) continue;  // not selected
        const auto row = static_cast<std::int32_t>(*known + 1);
        auto cell = [&](Stat stat) -> double& { return m.Values(1, stat, row, 1, n); };
        cell(kPayloadType) = s.payloadType;
        if (s.status < 0) continue;
        cell(kJitter) = s.jitterNs / 1000.0;
        if (static_cast<std::int32_t>(s.received) > 0) {
          cell(kPacketLoss) = static_cast<double>(s.lost) / static_cast<double>(s.received) * 100;
        }
        cell(kPackets) = s.received;
        if (const Call* call = snapshot->CallOf(s.id)) {
          cell(kCallDuration) = static_cast<double>(call->end) - static_cast<double>(call->start);
        }
        m.StreamTotals[*known] += s.received;
      }
      if (snapshot->interfaceCount > 0) FillTotalRow(m, streamRows, n, kStats);
    }
    return true;
  });
}

}  // namespace decoders
