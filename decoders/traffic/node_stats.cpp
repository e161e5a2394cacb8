// Node statistics (section type 36, with the configuration object
// "LanNodeStatsConfig" in configuration section 44 of the same instance): the
// stations a LAN analyser saw, as one Nodes measurement with one row per
// station address (and, from software version 103 on, per side of the
// line), collected in order of first appearance from the start record on
// under gMaxNodes; one sample per record, in one direction.
//
// A record is a RecordHeader and back-to-back sub-records, told apart by
// subtype: 100 the node table header (40 bytes: format at 0, seconds at 12,
// nanoseconds at 16, entry count at 32; 12 more bytes for format 3), 120 one
// table entry, 110 and 130 an entry outside the table; each entry is a kind
// byte and, for kinds 2 and 3, a 135-byte node entry (media type at 0, six
// 64-bit counters high word first at 7, eighteen 32-bit counters at 55, side
// at 127, the address at 129). Any other subtype, or the last table entry,
// ends the record. Counters become differences to the station's counters of
// the last sample it appeared in; a counter that fell is kept as logged.
#include "decoders/traffic/node_stats.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "decoders/decoder_frame.h"
#include "decoders/traffic/stream_frame.h"
#include "settings/settings_globals.h"
#include "core/text_lookup.h"

namespace decoders {
namespace {

constexpr std::int32_t kConfigType = 44;
constexpr std::string_view kConfigClass = "LanNodeStatsConfig";
constexpr std::int32_t kNodesTextId = 5202;

constexpr std::int16_t kTableHeader = 100;
constexpr std::int16_t kOutsideEntry = 110;
constexpr std::int16_t kTableEntry = 120;
constexpr std::int16_t kOtherOutsideEntry = 130;
constexpr std::uint64_t kTableHeaderSize = 40;
constexpr std::uint64_t kHeaderExtensionSize = 12;
constexpr std::uint8_t kExtendedFormat = 3;
constexpr std::uint64_t kNodeEntrySize = 135;
// The smallest table entry: a sub-record header and a kind byte.
constexpr std::uint64_t kMinTableEntry = kSubRecordHeaderSize + 1;
constexpr std::uint8_t kPartialEntry = 2;
constexpr std::uint8_t kWholeEntry = 3;

constexpr std::int16_t kSideVersion = 103;
constexpr std::uint8_t kTokenRing = 13;
constexpr std::uint8_t kFddi = 15;
constexpr std::int32_t kMediaNameBase = 5099;
constexpr std::uint8_t kBothSides = 3;

constexpr std::int32_t kNodeTextId = 5003;
constexpr std::int32_t kHubTextId = 5004;

struct NodeEntry {
  std::uint8_t media = 0;
  std::array<double, 6> counters64{};
  std::array<double, 18> counters32{};
  std::uint8_t side = 0;
  std::uint16_t addrHigh = 0;
  std::int32_t addrLow = 0;
};

NodeEntry ReadNodeEntry(platform::ByteCursor& in) {
  platform::ByteCursor e = in.Take(kNodeEntrySize);
  NodeEntry n;
  n.media = e.U8();
  e.Seek(7);
  for (double& c : n.counters64) c = ReadCounter64HighFirst(e);
  for (double& c : n.counters32) c = ReadCounter32(e);
  n.side = e.U8();
  e.Skip(1);
  n.addrHigh = e.U16();
  n.addrLow = e.I32();
  return n;
}

// One record's node table.
struct NodeTable {
  bool present = false;  // the record holds a table header
  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
  std::vector<NodeEntry> nodeSlots = std::vector<NodeEntry>(1);
  // The slots that table entries were read into, in table order.
  std::vector<std::size_t> filled;

  void Read(const Record& record) {
    present = false;
    nodeSlots.assign(1, NodeEntry{});
    filled.clear();
    BackToBackSubRecords subs(record);
    platform::ByteCursor& in = subs.body();
    std::uint64_t count = 0;
    std::uint64_t read = 0;
    for (;;) {
      if (in.AtEnd()) {
        if (present && read < count) throw DecodeError("the record ends inside its node table");
        break;
      }
      const SubRecordHeader sub = subs.Next();
      if (sub.Subtype == kTableHeader) {
        platform::ByteCursor header = in.Take(kTableHeaderSize);
        const std::uint8_t format = header.U8();
        header.Seek(12);
        seconds = header.I32();
        nanoseconds = header.I32();
        header.Seek(32);
        const std::int32_t entries = header.I32();
        if (format == kExtendedFormat) in.Skip(kHeaderExtensionSize);
        if (entries < 0 || static_cast<std::uint64_t>(entries) > in.remaining() / kMinTableEntry) {
          throw DecodeError("a node table of " + std::to_string(entries) + " entries in a record of " +
                            std::to_string(record.bytes.size()) + " bytes");
        }
        count = static_cast<std::uint64_t>(entries);
        read = 0;
        present = true;
        nodeSlots.assign(std::max<std::uint64_t>(count, 1), NodeEntry{});
        filled.clear();
      } else if (sub.Subtype == kTableEntry) {
        if (!present) throw DecodeError("a node table entry before its table header");
        const std::uint8_t kind = in.U8();
        ++read;
        if (kind == kPartialEntry || kind == kWholeEntry) {
          if (read > nodeSlots.size()) throw DecodeError("more node table entries than the table holds");
          const NodeEntry entry = ReadNodeEntry(in);
          NodeEntry& slot = nodeSlots[read - 1];
          // A partial entry leaves the slot's media type as it was.
          const std::uint8_t media = slot.media;
          slot = entry;
          if (kind == kPartialEntry) slot.media = media;
          filled.push_back(read - 1);
        }
      } else if (sub.Subtype == kOutsideEntry || sub.Subtype == kOtherOutsideEntry) {
        const std::uint8_t kind = in.U8();
        if (kind == kPartialEntry || kind == kWholeEntry) {
          const NodeEntry entry = ReadNodeEntry(in);
          if (kind == kWholeEntry) nodeSlots.front() = entry;
        }
      } else {
        break;
      }
      if (read == count) break;
    }
  }
};

// The configuration object: only its presence matters, but its list must
// hold at least one value and lie inside the section.
bool ReadNodeStatsConfig(platform::ByteCursor config) {
  config.Skip(5 * 4 + 2 + 4);
  if (config.I32() < 1) return false;
  config.Skip(2);  // dimensions
  const std::int32_t elements = config.I32();
  config.Skip(4);  // lower bound
  std::uint64_t bytes = 0;
  if (elements < 0 || !platform::CheckedMul(static_cast<std::uint64_t>(elements), 4, bytes)) {
    throw DecodeError("a configuration list of " + std::to_string(elements) + " values");
  }
  config.Skip(bytes);
  config.Skip(2);
  return true;
}

// A station: the address, and the side from version 103 on.
std::uint64_t StationKey(const NodeEntry& e, bool bySide) {
  return std::uint64_t{e.addrHigh} << 40 | std::uint64_t{bySide ? e.side : std::uint8_t{0}} << 32 |
         static_cast<std::uint32_t>(e.addrLow);
}
struct Station {
  std::uint8_t side = 0;
  std::uint8_t media = 0;
};

bool BitReversedMedia(std::uint8_t media) { return media == kTokenRing || media == kFddi; }

// Which counter each statistic of the counts and media groups holds.
enum class Width { Bits64, Bits32 };
struct CounterStat {
  std::int16_t stat;
  Width width;
  std::size_t index;
};
constexpr CounterStat kCountCounters[] = {{1, Width::Bits64, 0}, {2, Width::Bits64, 2}, {3, Width::Bits32, 0},
                                          {4, Width::Bits32, 2}, {6, Width::Bits32, 4}, {7, Width::Bits32, 6},
                                          {8, Width::Bits32, 8}};
constexpr CounterStat kMediaCounters[] = {{1, Width::Bits64, 4}, {3, Width::Bits32, 14}, {4, Width::Bits32, 16},
                                          {6, Width::Bits32, 10}, {7, Width::Bits32, 11}, {8, Width::Bits32, 12},
                                          {9, Width::Bits32, 13}};

enum Stat : std::int16_t {
  kUtilisation = 1, kBitRate, kFrameRate, kFrameLength, kErrorRatio, kBroadcastRatio, kMulticastRatio,
  kSourceBytes = 1, kDestBytes = 2, kSourceFrames = 3, kErrors = 6, kBroadcasts = 7, kMulticasts = 8,
};
constexpr StatDef kThroughputStats[] = {{kUtilisation, 5, 9200},   {kBitRate, 6, 9203},        {kFrameRate, 7, 9208},
                                        {kFrameLength, 10, 9212},  {kErrorRatio, 8, 9224},     {kBroadcastRatio, 8, 9222},
                                        {kMulticastRatio, 8, 9223}};
constexpr StatDef kCountStats[] = {{1, 1, 9205}, {2, 1, 9206, 9205}, {3, 2, 9210}, {4, 2, 9211, 9210},
                                   {6, 2, 9216}, {7, 2, 9214},       {8, 2, 9215}};
constexpr StatDef kMediaStats[] = {{1, 1, 17300}, {2, 8, 17301}, {3, 2, 17302}, {4, 2, 17303}, {5, 0, 17304},
                                   {6, 2, 17305}, {7, 2, 17306}, {8, 2, 17307}, {9, 2, 17308}};
constexpr GroupDef kThroughput = {1, 9101, 7, 1, kThroughputStats};
constexpr GroupDef kCounts = {2, 9102, 8, 1, kCountStats};
constexpr GroupDef kMedia = {3, 0, 9, 1, kMediaStats};

struct WellKnownAddress {
  std::string_view address;
  std::string_view name;
};
constexpr WellKnownAddress kWellKnown[] = {
    {"00-00-00-00-00-00", "Short Frames"},          {"FF-FF-FF-FF-FF-FF", "Broadcast"},
    {"FFFFFFFFFFFF", "All Stns Broadcast"},         {"C000FFFFFFFF", "All Stns Broadcast"},
    {"C00000000001", "Active Monitor"},             {"C00000000002", "Ring Parameter Server"},
    {"C00000000008", "Ring Error Monitor"},         {"C00000000010", "Config Report Server"},
    {"C00000000080", "NetBIOS"},                    {"C00000000100", "Bridge"},
    {"C00000002000", "LAN Manager"},
};

std::uint8_t ReverseBits(std::uint8_t b) {
  std::uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<std::uint8_t>(r << 1 | (b >> i & 1));
  return r;
}

}  // namespace

QString FormatNodeLabel(std::int32_t high, std::int32_t low, std::int32_t side, std::int16_t bitReversed) {
  const auto h = static_cast<std::uint32_t>(high);
  const auto l = static_cast<std::uint32_t>(low);
  const std::array<std::uint8_t, 6> bytes = {
      static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8),  static_cast<std::uint8_t>(l),
      static_cast<std::uint8_t>(l >> 8), static_cast<std::uint8_t>(l >> 16), static_cast<std::uint8_t>(l >> 24)};
  QString label;
  if (bitReversed == 0 || bitReversed == -1) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bitReversed == 0 && i > 0) label += '-';
      const std::uint8_t b = bitReversed == -1 ? ReverseBits(bytes[i]) : bytes[i];
      label += QStringLiteral("%1").arg(b, 2, 16, QChar('0')).toUpper();
    }
  }
  for (const WellKnownAddress& w : kWellKnown) {
    if (label == QLatin1StringView(w.address.data(), static_cast<qsizetype>(w.address.size()))) {
      label = QString::fromLatin1(w.name.data(), static_cast<qsizetype>(w.name.size()));
      break;
    }
  }
  switch (side) {
    case 1: return label + " (" + GetUIString(kHubTextId) + ")";
    case 2: return label + " (" + GetUIString(kNodeTextId) + ")";
    case kBothSides: return label + " (" + GetUIString(kNodeTextId) + "-" + GetUIString(kHubTextId) + ")";
    default: return label;
  }
}

bool DecodeNodeStats(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    const auto config = FindDecoderConfig(kConfigType, block.Instance(), kConfigClass);
    if (!config || !ReadNodeStatsConfig(*config)) return false;
    const std::int32_t limit = gMaxNodes;
    if (!LimitAllowsEntities(limit)) return false;
    const std::int32_t recordCount = SampleCountOf(block, kRecordHeaderSize);
    const bool bySide = gLogConfig.SoftwareVersion >= kSideVersion;

    // The stations, collected from the start record on.
    EntityList<std::uint64_t, Station> stations;
    NodeTable table;
    const EntityScan scan = [&](const EntityScanRule& rule) -> std::size_t {
      stations.clear();
      RecordWalk walk(block);
      for (std::int32_t r = 1; r <= recordCount; ++r) {
        const Record record = walk.Next();
        if (r < rule.StartRecord()) continue;
        table.Read(record);
        for (const std::size_t slot : table.filled) {
          const NodeEntry& e = table.nodeSlots[slot];
          const std::uint64_t key = StationKey(e, bySide);
          if (const auto known = stations.IndexOf(key)) {
            // Before version 103 a station seen on both sides is one station of side 3.
            if (!bySide && e.side == kBothSides) stations[*known].info.side = kBothSides;
            continue;
          }
          stations.Add(key, Station{e.side, e.media});
          if (rule.StopsAt(stations.size())) return stations.size();
        }
      }
      return stations.size();
    };
    SelectEntities({limit, kNodesTextId}, scan, [&] { return RecordCandidateTimes(block); });
    if (stations.empty()) return false;
    const std::uint8_t tableMedia = table.nodeSlots.front().media;

    core::Measurement& m = BeginMeasurement(core::kCategoryNodes);
    m.SampleCount = recordCount;
    std::vector<core::StreamEntry> rows;
    rows.reserve(stations.size());
    for (const auto& station : stations) {
      core::StreamEntry row;
      row.Keys[0] = static_cast<std::int32_t>(station.key >> 40 & 0xFFFF);
      row.Keys[1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(station.key));
      row.Keys[2] = station.info.side;
      row.Label = FormatNodeLabel(row.Keys[0], row.Keys[1], row.Keys[2],
                                  BitReversedMedia(station.info.media) ? std::int16_t{-1} : std::int16_t{0});
      rows.push_back(std::move(row));
    }
    SetStreams(m, std::move(rows));
    std::vector<core::MeasurementGroup> groups = {MakeGroup(kThroughput), MakeGroup(kCounts)};
    if (BitReversedMedia(tableMedia)) {
      GroupDef media = kMedia;
      media.nameId = kMediaNameBase + tableMedia;
      groups.push_back(MakeGroup(media));
    }
    SetGroups(m, std::move(groups));
    SizeMeasurement(m, 4);

    constexpr std::int32_t kThroughputGroup = 1, kCountsGroup = 2, kMediaGroup = 3;
    const double lineRate = static_cast<double>(core::CurrentLogFile().LineRate1);
    // Per row, the counters of the last sample in which its station appeared.
    std::vector<NodeEntry> previous(stations.size());
    RecordWalk walk(block);
    for (std::int32_t n = 1; n <= m.SampleCount; ++n) {
      ShowRecordProgress(n, m.SampleCount);
      const Record record = walk.Next();
      table.Read(record);
      if (table.present) {
        SetLoggedTime(m.SampleTimes, n, table.seconds, table.nanoseconds);
      } else {
        SetLoggedTime(m.SampleTimes, n, record.header.Seconds, record.header.Nanoseconds);
      }
      const double interval = m.SampleTimes[static_cast<std::size_t>(n)].Interval;
      for (const std::size_t slot : table.filled) {
        const NodeEntry& e = table.nodeSlots[slot];
        const auto found = stations.IndexOf(StationKey(e, bySide));
        if (!found) continue;
        const std::size_t row = *found;
        const auto r = static_cast<std::int32_t>(row + 1);
        const NodeEntry& before = previous[row];
        auto cell = [&](std::int32_t s, std::int32_t g) -> float& { return m.SingleValues(1, s, r, g, n); };
        // A counter lower than before is kept as logged; sample 1 keeps them all.
        auto store = [&](const CounterStat& c, std::int32_t g) {
          const bool wide = c.width == Width::Bits64;
          const double now = wide ? e.counters64[c.index] : e.counters32[c.index];
          const double last = wide ? before.counters64[c.index] : before.counters32[c.index];
          cell(c.stat, g) = static_cast<float>(n >= 2 ? CounterDelta64(last, now) : now);
        };
        for (const CounterStat& c : kCountCounters) store(c, kCountsGroup);
        if (m.GroupCount >= kMediaGroup) {
          for (const CounterStat& c : kMediaCounters) store(c, kMediaGroup);
        }

        const double sourceBytes = cell(kSourceBytes, kCountsGroup);
        const double sourceFrames = cell(kSourceFrames, kCountsGroup);
        m.StreamTotals[row] += sourceBytes + cell(kDestBytes, kCountsGroup);
        const double bitRate = BitRate(sourceBytes, interval);
        cell(kBitRate, kThroughputGroup) = static_cast<float>(bitRate);
        cell(kFrameRate, kThroughputGroup) = static_cast<float>(PerSecond(sourceFrames, interval));
        cell(kUtilisation, kThroughputGroup) = static_cast<float>(Utilisation(bitRate, lineRate));
        auto ratio = [&](double count) { return static_cast<float>(sourceFrames > 0 ? count / sourceFrames : 0); };
        cell(kFrameLength, kThroughputGroup) = ratio(sourceBytes);
        cell(kErrorRatio, kThroughputGroup) = ratio(cell(kErrors, kCountsGroup));
        cell(kBroadcastRatio, kThroughputGroup) = ratio(cell(kBroadcasts, kCountsGroup));
        cell(kMulticastRatio, kThroughputGroup) = ratio(cell(kMulticasts, kCountsGroup));
        previous[row] = e;
      }
    }
    return true;
  });
}

}  // namespace decoders
