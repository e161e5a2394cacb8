// RTCP monitoring (section type 68, with the configuration object
// "LanRtcpMonConfig" in configuration section 69 of the same instance): one
// Voice measurement per section. Its rows are the monitored streams, keyed
// by stream id and labelled with both ends' addresses and ports, in order of
// first appearance, then the aggregate row "Total Interface"; one group
// "RTP/RTCP" of eleven call-quality statistics; one sample per record. Rows
// are limited by gMaxVoiceStreams (collected from the chosen start record
// on, with the pre-filter).
//
// Each record is a RecordHeader and back-to-back sub-records, of which only
// the first is examined: with tag -2038 and subtype 100 it is one RTCP
// report:
//   header, 104 bytes: seconds (4), nanoseconds (8), stream record count
//     (20), statistics record count (24), auxiliary record count (32),
//     extension version (68; 0 none, else every record is followed by its
//     extension, 1 R-factor and QoS come from the extensions);
//   stream records of 268 bytes (+ 88 of extension): stream id (0), IPv4
//     addresses (4, 8), ports (12, 14), delay valid (16), payload type (26),
//     index of its statistics record (36, -1 none), MOS x 65536 (40), delay
//     in microseconds (92), errors (100), address family (252, 1 IPv4, else
//     the IPv6 addresses at 0 and 16 of the extension); extension QoS (60)
//     and R-factor (72), both x 65536;
//   statistics records of 112 bytes (+ 12): packets (4), packets lost (8),
//     octets (24), jitter in microseconds (28), call start (76) and end (84)
//     seconds; extension QoS (0);
//   auxiliary records of 64 bytes (+ 32), not used.
// Every table must lie inside its record. A stream record whose statistics
// index is -1 reports no stream and is passed over; any other index gives
// the stream its row, and one outside the report's statistics records
// leaves the statistics cells without a value. A record whose first
// sub-record is another one holds no report: its sample keeps -9999 in
// every cell, at the record's own time.
//
// MOS.INI is read for the codec parameters it names; none of its values
// enters the measurement.
#include "decoders/traffic/rtcp_stats.h"

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/conversions.h"
#include "core/text_lookup.h"
#include "decoders/decoder_frame.h"
#include "decoders/traffic/mos_ini.h"
#include "decoders/traffic/stream_frame.h"
#include "settings/settings_globals.h"

namespace decoders {
namespace {

constexpr std::int32_t kConfigType = 69;
constexpr std::string_view kConfigClass = "LanRtcpMonConfig";
constexpr std::int16_t kRtcpTag = -2038;
constexpr std::int16_t kRtcpSubtype = 100;

constexpr std::uint64_t kReportHeaderSize = 104;
constexpr std::uint64_t kStreamSize = 268;
constexpr std::uint64_t kStreamExtensionSize = 88;
constexpr std::uint64_t kStatsSize = 112;
constexpr std::uint64_t kStatsExtensionSize = 12;
constexpr std::uint64_t kAuxSize = 64;
constexpr std::uint64_t kAuxExtensionSize = 32;
// A record holds at least its header and the header of its first sub-record.
constexpr std::uint64_t kMinRecordSize = kRecordHeaderSize + kSubRecordHeaderSize;

constexpr std::int32_t kVoiceTextId = 5207;
constexpr std::int32_t kBetweenTextId = 205;  // " <> "

// The statistics index of a stream record that reports no stream.
constexpr std::int32_t kNoStatsRecord = -1;

// The payload type that stands for "the same as before".
constexpr std::uint16_t kPayloadTypeRepeat = 19;
constexpr double kScale16 = 65536.0;

enum Stat : std::int16_t {
  kMos = 1, kRFactor, kJitter, kPacketLoss, kPackets, kOctets, kDelay, kErrors, kCallDuration, kPayloadType, kQoS
};

// R-factor and QoS are offered only when the reports carry them (extension
// version 1); otherwise their unit is 0.
constexpr TotalledStat kStats[] = {
    {{kMos, 9, 24100}, RowTotal::Mean},           {{kRFactor, 9, 24101}, RowTotal::Mean},
    {{kJitter, 12, 24102}, RowTotal::Mean},       {{kPacketLoss, 8, 24103}, RowTotal::Mean},
    {{kPackets, 2, 24104}, RowTotal::Sum},        {{kOctets, 1, 24105}, RowTotal::Sum},
    {{kDelay, 13, 24106}, RowTotal::Mean},        {{kErrors, 4, 24107}, RowTotal::Sum},
    {{kCallDuration, 11, 24108}, RowTotal::Mean}, {{kPayloadType, -1, 24109}, RowTotal::None},
    {{kQoS, 9, 24110}, RowTotal::Mean},
};
constexpr auto kStatDefs = StatDefsOf(kStats);
constexpr GroupDef kRtcpGroup = {1, 9133, 11, 1, kStatDefs};
constexpr Stat kExtensionStats[] = {kRFactor, kQoS};

using Ipv6 = std::array<std::uint8_t, 16>;

// The fields of one stream record (with its extension) that the measurement uses.
struct StreamFields {
  std::int32_t id = 0;
  std::uint32_t addressA = 0;
  std::uint32_t addressB = 0;
  std::uint16_t portA = 0;
  std::uint16_t portB = 0;
  std::int16_t delayValid = 0;
  std::uint16_t payloadType = 0;
  std::int32_t statsIndex = -1;
  std::uint32_t mos = 0;
  std::uint32_t delay = 0;
  std::int32_t errors = 0;
  std::uint8_t family = 1;
  Ipv6 ipv6A{};
  Ipv6 ipv6B{};
  std::uint32_t qos = 0;
  std::uint32_t rFactor = 0;
};

struct StatsFields {
  std::uint32_t packets = 0;
  std::uint32_t lost = 0;
  std::uint32_t octets = 0;
  std::uint32_t jitter = 0;
  std::int32_t startSeconds = 0;
  std::uint32_t endSeconds = 0;
  std::uint32_t qos = 0;
};

Ipv6 ReadIpv6(platform::ByteCursor& in) {
  Ipv6 address{};
  const auto bytes = in.Bytes(address.size());
  std::copy(bytes.begin(), bytes.end(), address.begin());
  return address;
}

// One record's RTCP report.
class Report {
 public:
  // nullopt when the record's first sub-record is not an RTCP report. Every
  // table must lie inside the record.
  static std::optional<Report> Read(const Record& record) {
    BackToBackSubRecords subs(record);
    const SubRecordHeader first = subs.Next();
    if (first.Tag != kRtcpTag || first.Subtype != kRtcpSubtype) return std::nullopt;
    platform::ByteCursor& in = subs.body();
    Report r;
    platform::ByteCursor header = in.Take(kReportHeaderSize);
    header.Seek(4);
    r.seconds = header.I32();
    r.nanoseconds = header.I32();
    header.Seek(20);
    r.streamRecordCount = header.I32();
    const std::int32_t statsCount = header.I32();
    header.Seek(32);
    const std::int32_t auxCount = header.I32();
    header.Seek(68);
    r.extensionVersion = header.I32();
    const bool extended = r.extensionVersion != 0;
    r.streamSize_ = kStreamSize + (extended ? kStreamExtensionSize : 0);
    r.statsSize_ = kStatsSize + (extended ? kStatsExtensionSize : 0);
    r.streams_ = in.Take(TableBytes(r.streamRecordCount, r.streamSize_));
    r.stats_ = in.Take(TableBytes(statsCount, r.statsSize_));
    in.Skip(TableBytes(auxCount, kAuxSize + (extended ? kAuxExtensionSize : 0)));
    return r;
  }

  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
  std::int32_t streamRecordCount = 0;
  std::int32_t extensionVersion = 0;

  bool Extended() const { return extensionVersion != 0; }
  std::size_t StreamCount() const { return static_cast<std::size_t>(streams_.size() / streamSize_); }

  StreamFields Stream(std::size_t i) const {
    platform::ByteCursor e = streams_.Window(i * streamSize_, streamSize_);
    StreamFields s;
    s.id = e.I32();
    s.addressA = e.U32();
    s.addressB = e.U32();
    s.portA = e.U16();
    s.portB = e.U16();
    s.delayValid = e.I16();
    e.Seek(26);
    s.payloadType = e.U16();
    e.Seek(36);
    s.statsIndex = e.I32();
    s.mos = e.U32();
    e.Seek(92);
    s.delay = e.U32();
    e.Seek(100);
    s.errors = e.I32();
    if (!Extended()) return s;  // IPv4, no extension
    e.Seek(252);
    s.family = e.U8();
    e.Seek(kStreamSize);
    s.ipv6A = ReadIpv6(e);
    s.ipv6B = ReadIpv6(e);
    e.Seek(kStreamSize + 60);
    s.qos = e.U32();
    e.Seek(kStreamSize + 72);
    s.rFactor = e.U32();
    return s;
  }

  // The statistics record a stream record points to; nullopt for -1 and
  // for an index outside this report's statistics records.
  std::optional<StatsFields> StatsOf(const StreamFields& s) const {
    if (s.statsIndex < 0 || static_cast<std::uint64_t>(s.statsIndex) >= stats_.size() / statsSize_) {
      return std::nullopt;
    }
    platform::ByteCursor e = stats_.Window(static_cast<std::uint64_t>(s.statsIndex) * statsSize_, statsSize_);
    StatsFields r;
    e.Seek(4);
    r.packets = e.U32();
    r.lost = e.U32();
    e.Seek(24);
    r.octets = e.U32();
    r.jitter = e.U32();
    e.Seek(76);
    r.startSeconds = e.I32();
    e.Seek(84);
    r.endSeconds = e.U32();
    if (Extended()) {
      e.Seek(kStatsSize);
      r.qos = e.U32();
    }
    return r;
  }

 private:
  std::uint64_t streamSize_ = kStreamSize;
  std::uint64_t statsSize_ = kStatsSize;
  platform::ByteCursor streams_;
  platform::ByteCursor stats_;
};

// The statistics record of each stream id of a report: the first stream
// record of the id that has one.
std::unordered_map<std::int32_t, StatsFields> StatsById(const Report& report) {
  std::unordered_map<std::int32_t, StatsFields> byId;
  for (std::size_t i = 0; i < report.StreamCount(); ++i) {
    const StreamFields s = report.Stream(i);
    if (byId.contains(s.id)) continue;
    if (const auto stats = report.StatsOf(s)) byId.emplace(s.id, *stats);
  }
  return byId;
}

QString EndText(const StreamFields& s, bool first) {
  const QString address = s.family == 1 ? FormatIPv4Address(static_cast<std::int32_t>(first ? s.addressA : s.addressB), 0)
                                        : FormatIPv6Address(std::span<const std::uint8_t, 16>(first ? s.ipv6A : s.ipv6B));
  return AddressAndPort(address, first ? s.portA : s.portB);
}

QString StreamLabel(const StreamFields& s) { return EndText(s, true) + GetUIString(kBetweenTextId) + EndText(s, false); }

// A cumulative counter of this report against the same stream's counter in
// the previous report: the difference when one is due and the counter did
// not fall, else the counter as read.
double CallCounter(std::uint32_t current, std::optional<std::uint32_t> previous) {
  return previous && current >= *previous ? static_cast<double>(current - *previous) : static_cast<double>(current);
}

}  // namespace

bool DecodeRTCPStats(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    if (!FindDecoderConfig(kConfigType, block.Instance(), kConfigClass)) return false;
    // The scoring parameters; a missing or malformed file gives none, and
    // none of them enters the measurement.
    [[maybe_unused]] const MosIni scoring = ReadMosIni();
    const std::int32_t limit = gMaxVoiceStreams;
    if (!LimitAllowsEntities(limit)) return false;
    const std::int32_t recordCount = SampleCountOf(block, kMinRecordSize);

    // The streams, collected from the start record on, each labelled by the
    // last stream record the scan reads for it.
    EntityList<std::int32_t, QString> streams;
    std::int32_t lastExtensionVersion = 0;
    const EntityScan scan = [&](const EntityScanRule& rule) -> std::size_t {
      streams.clear();
      lastExtensionVersion = 0;
      RecordWalk records(block);
      for (std::int32_t r = 1; r <= recordCount; ++r) {
        const Record record = records.Next();
        if (r < rule.StartRecord()) continue;
        const std::optional<Report> report = Report::Read(record);
        if (!report) continue;
        lastExtensionVersion = report->extensionVersion;
        for (std::size_t i = 0; i < report->StreamCount(); ++i) {
          const StreamFields s = report->Stream(i);
          if (s.statsIndex != kNoStatsRecord) {
            if (const auto known = streams.IndexOf(s.id)) {
              streams[*known].info = StreamLabel(s);
            } else {
              streams.Add(s.id, StreamLabel(s));
            }
          }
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
      row.Label = stream.info;
      rows.push_back(std::move(row));
    }
    SetStreams(m, WithTotalRow(std::move(rows)));
    core::MeasurementGroup group = MakeGroup(kRtcpGroup);
    const bool extensionStats = lastExtensionVersion == 1;
    if (!extensionStats) {
      for (const Stat k : kExtensionStats) group.Define(k, 0, kStats[k - 1].def.nameId);
    }
    SetGroups(m, {std::move(group)});
    SizeMeasurement(m, 8);
    ClearMeasurementValues();

    const auto streamRows = static_cast<std::int32_t>(streams.size());
    std::unordered_map<std::int32_t, StatsFields> previousStats;  // of the last report read
    RecordWalk records(block);
    for (std::int32_t n = 1; n <= m.SampleCount; ++n) {
      ShowRecordProgress(n, m.SampleCount);
      const Record record = records.Next();
      const std::optional<Report> report = Report::Read(record);
      if (!report) {
        SetLoggedTime(m.SampleTimes, n, record.header.Seconds, record.header.Nanoseconds);
        continue;
      }
      SetLoggedTime(m.SampleTimes, n, report->seconds, report->nanoseconds);
      const bool withExtension = report->extensionVersion == 1;
      for (std::size_t i = 0; i < report->StreamCount(); ++i) {
        const StreamFields s = report->Stream(i);
        const auto known = streams.IndexOf(s.id);
        if (!known) continue;  // not selected
        const auto row = static_cast<std::int32_t>(*known + 1);
        auto cell = [&](Stat stat) -> double& { return m.Values(1, stat, row, 1, n); };

        const double mos = s.mos / kScale16;
        cell(kMos) = mos >= 1 && mos <= 5 ? mos : core::kNoValue;
        std::uint16_t payloadType = s.payloadType;
        if (payloadType == kPayloadTypeRepeat && n > 1) {
          const double before = m.Values(1, kPayloadType, row, 1, n - 1);
          if (before != core::kNoValue) payloadType = static_cast<std::uint16_t>(std::lround(before));
        }
        cell(kPayloadType) = payloadType;
        cell(kDelay) = s.delayValid != 0 ? s.delay / 1000.0 : core::kNoValue;
        if (withExtension) {
          cell(kRFactor) = s.rFactor / kScale16;
          cell(kQoS) = s.qos / kScale16;
        }

        const std::optional<StatsFields> stats = report->StatsOf(s);
        if (!stats) continue;
        // Differences only for a call that began before this report, against
        // the same stream's statistics in the report before.
        const StatsFields* before = nullptr;
        if (n > 1 && stats->startSeconds < report->seconds) {
          const auto it = previousStats.find(s.id);
          if (it != previousStats.end()) before = &it->second;
        }
        if (withExtension) cell(kQoS) = stats->qos / kScale16;
        cell(kJitter) = stats->jitter;
        if (static_cast<std::int32_t>(stats->packets) > 0) {
          cell(kPacketLoss) = static_cast<double>(stats->lost) / static_cast<double>(stats->packets) * 100;
        }
        cell(kPackets) = CallCounter(stats->packets, before ? std::optional(before->packets) : std::nullopt);
        cell(kOctets) = CallCounter(stats->octets, before ? std::optional(before->octets) : std::nullopt);
        cell(kCallDuration) = static_cast<double>(stats->endSeconds) - static_cast<double>(stats->startSeconds);
        cell(kErrors) = s.errors;
        m.StreamTotals[*known] += cell(kOctets);
      }
      if (report->streamRecordCount > 0) FillTotalRow(m, streamRows, n, kStats);
      previousStats = StatsById(*report);
    }
    return true;
  });
}

}  // namespace decoders
