// Protocol statistics (section type 29, with the configuration object
// "LanProtStatsConfig" in configuration section 43 of the same instance): the
// table of protocols or channels a LAN analyser keeps, written whole into
// every record, as one measurement. The object's mode chooses the entities:
// protocols of one family (modes 0-7 and 9: category 1 "Protocols", the mode
// as sub-kind) or channels (category 3 "Channels": mode 8 VLANs, 10 Frame
// Relay DLCIs, 11 ATM VPI.VCIs, 12 MPLS label stacks). The rows are the
// table of one record (the last, or the one chosen in the pre-filter) under
// gMaxProtocols or gMaxChannels; every record is a sample.
//
// A record is a RecordHeader and back-to-back sub-records, told apart by
// subtype alone: 100 the table header (40 bytes: entry kind at 0, seconds at
// 12, nanoseconds at 16, entry count at 32; 8 more bytes for kinds 4-6), 110
// the totals (one entry, not used), 120 one entry each. Any other subtype, or
// the last entry, ends the record. Entries of kinds 1-6 differ in size and
// in their direction blocks of 64-bit counters (high word first); modes 10
// and 11 add a block of channel counters, mode 12 a 32-byte label stack.
// Counters become differences to the same entry of the previous record; a
// counter that falls was reset.
#include "decoders/traffic/protocol_stats.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QHash>

#include "decoders/decoder_frame.h"
#include "decoders/traffic/stream_frame.h"
#include "protocol_names/protocol_stack_names.h"
#include "settings/settings_globals.h"

namespace decoders {
namespace {

using protocol_names::LabelStack;

constexpr std::int32_t kConfigType = 43;
constexpr std::string_view kConfigClass = "LanProtStatsConfig";
constexpr std::int32_t kProtocolsTextId = 5201;

constexpr std::int16_t kTableHeader = 100;
constexpr std::int16_t kTotals = 110;
constexpr std::int16_t kTableEntry = 120;
constexpr std::uint64_t kTableHeaderSize = 40;
constexpr std::uint64_t kHeaderExtensionSize = 8;
constexpr std::uint64_t kLabelStackSize = 32;

// What the configuration object's mode chooses.
enum ChannelKind : std::int16_t { kVlans = 0, kDlcis = 1, kVpiVcis = 3, kLabelStacks = 4 };
struct ModeDef {
  std::int32_t mode;
  std::int16_t category;
  std::int16_t subKind;
};
constexpr ModeDef kModes[] = {
    {0, core::kCategoryProtocols, 0}, {1, core::kCategoryProtocols, 1}, {2, core::kCategoryProtocols, 2},
    {3, core::kCategoryProtocols, 3}, {4, core::kCategoryProtocols, 4}, {5, core::kCategoryProtocols, 5},
    {6, core::kCategoryProtocols, 6}, {7, core::kCategoryProtocols, 7}, {9, core::kCategoryProtocols, 9},
    {8, core::kCategoryChannels, kVlans},    {10, core::kCategoryChannels, kDlcis},
    {11, core::kCategoryChannels, kVpiVcis}, {12, core::kCategoryChannels, kLabelStacks},
};
constexpr std::int32_t kFrameRelayMode = 10;
constexpr std::int32_t kAtmMode = 11;
constexpr std::int32_t kLabelStackMode = 12;

const ModeDef* FindMode(std::int32_t mode) {
  const auto it = std::find_if(std::begin(kModes), std::end(kModes), [&](const ModeDef& d) { return d.mode == mode; });
  return it == std::end(kModes) ? nullptr : &*it;
}

// Entry layouts by kind.
constexpr std::size_t kCounters = 17;
constexpr std::size_t kChannelCounters = 10;
struct KindLayout {
  std::uint64_t size;
  std::array<std::uint64_t, 2> blockAt;  // direction blocks
  std::int16_t directions;
  std::size_t counters;         // counters read of each block: 0-5, or all 17
  std::size_t channelCounters;  // per direction of the channel block of modes 10 and 11
  bool labelStack;              // carried in mode 12
  bool headerExtension;         // the table header is 8 bytes longer
};
constexpr KindLayout kKinds[] = {
    {132, {4, 0}, 1, 6, 0, false, false},   {260, {4, 132}, 2, 6, 0, false, false},
    {136, {8, 0}, 1, 6, 0, false, false},   {264, {8, 136}, 2, 6, 3, false, true},
    {264, {8, 136}, 2, 6, 6, true, true},   {280, {8, 144}, 2, kCounters, kChannelCounters, true, true},
};
constexpr std::uint8_t kFullKind = 6;
constexpr std::uint64_t kAtmErrorKindAt = 5;

const KindLayout& LayoutOf(std::uint8_t kind) {
  if (kind < 1 || kind > std::size(kKinds)) throw DecodeError("table entry kind " + std::to_string(kind));
  return kKinds[kind - 1];
}

// Counters of a direction block.
enum Counter : std::size_t { kBytes = 0, kFrames = 2, kErrors = 3, kFirstLength = 7 };
constexpr std::int16_t kLengthClasses = 10;

// One entry brought into the kind-6 layout; what its kind does not carry is 0.
struct Entry {
  std::int16_t type = 0;
  std::int16_t key = 0;
  std::uint8_t atmErrorKind = 0;
  std::array<std::array<double, kCounters>, 2> counters{};
  std::array<std::array<double, kChannelCounters>, 2> channel{};
  QString label;  // mode 12: the name of the label stack, part of the entry's identity
};

// One record's table.
struct Table {
  bool present = false;  // the record holds a table header
  std::uint8_t kind = 0;
  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
  std::vector<Entry> entries;
};

class TableReader {
 public:
  explicit TableReader(std::int32_t mode) : mode_(mode) {}

  // Reads the table of a record into table (its storage is reused).
  void Read(const Record& record, Table& table) const {
    table.present = false;
    table.kind = 0;
    table.entries.clear();
    BackToBackSubRecords subs(record);
    platform::ByteCursor& in = subs.body();
    const KindLayout* layout = nullptr;
    std::uint64_t entryBytes = 0;
    std::uint64_t count = 0;
    for (;;) {
      if (in.AtEnd()) {
        if (table.present && table.entries.size() < count) throw DecodeError("the record ends inside its table");
        break;
      }
      const SubRecordHeader sub = subs.Next();
      if (sub.Subtype == kTableHeader) {
        platform::ByteCursor header = in.Take(kTableHeaderSize);
        table.kind = header.U8();
        layout = &LayoutOf(table.kind);
        header.Seek(12);
        table.seconds = header.I32();
        table.nanoseconds = header.I32();
        header.Seek(32);
        const std::int32_t entries = header.I32();
        if (layout->headerExtension) in.Skip(kHeaderExtensionSize);
        entryBytes = EntryBytes(*layout);
        // Each entry takes a sub-record header and its bytes: the count must
        // fit in what is left of the record before anything is sized from it.
        if (entries < 0 || static_cast<std::uint64_t>(entries) > in.remaining() / (kSubRecordHeaderSize + entryBytes)) {
          throw DecodeError("a table of " + std::to_string(entries) + " entries in a record of " +
                            std::to_string(record.bytes.size()) + " bytes");
        }
        count = static_cast<std::uint64_t>(entries);
        table.present = true;
        table.entries.clear();
        table.entries.reserve(count);
      } else if (sub.Subtype == kTotals || sub.Subtype == kTableEntry) {
        if (!layout) throw DecodeError("a table entry before its table header");
        platform::ByteCursor bytes = in.Take(entryBytes);
        if (sub.Subtype == kTableEntry) table.entries.push_back(ReadEntry(bytes, table.kind, *layout));
      } else {
        break;
      }
      if (table.present && table.entries.size() == count) break;
    }
  }

 private:
  bool ChannelBlock(const KindLayout& layout) const {
    return (mode_ == kFrameRelayMode || mode_ == kAtmMode) && layout.channelCounters > 0;
  }
  bool LabelStackBlock(const KindLayout& layout) const { return mode_ == kLabelStackMode && layout.labelStack; }
  std::uint64_t EntryBytes(const KindLayout& layout) const {
    return layout.size + (ChannelBlock(layout) ? 2 * 8 * layout.channelCounters : 0) +
           (LabelStackBlock(layout) ? kLabelStackSize : 0);
  }

  Entry ReadEntry(platform::ByteCursor& in, std::uint8_t kind, const KindLayout& layout) const {
    Entry e;
    platform::ByteCursor fixed = in.Take(layout.size);
    e.type = fixed.I16();
    e.key = fixed.I16();
    if (kind == kFullKind) {
      fixed.Seek(kAtmErrorKindAt);
      e.atmErrorKind = fixed.U8();
    }
    for (std::int16_t d = 0; d < layout.directions; ++d) {
      fixed.Seek(layout.blockAt[static_cast<std::size_t>(d)]);
      auto& block = e.counters[static_cast<std::size_t>(d)];
      for (std::size_t c = 0; c < layout.counters; ++c) block[c] = ReadCounter64HighFirst(fixed);
    }
    if (ChannelBlock(layout)) {
      for (auto& block : e.channel) {
        for (std::size_t c = 0; c < layout.channelCounters; ++c) block[c] = ReadCounter64HighFirst(in);
      }
    }
    if (mode_ == kLabelStackMode) {
      LabelStack stack{};
      if (LabelStackBlock(layout)) {
        for (std::int32_t& word : stack) word = in.I32();
      }
      e.label = protocol_names::LookupProtocolName(e.type, e.key, stack);
    }
    return e;
  }

  std::int32_t mode_;
};

// An entry's identity: type code and key, and in mode 12 its label.
struct EntryKey {
  std::int16_t type = 0;
  std::int16_t key = 0;
  QString label;
  bool operator==(const EntryKey&) const = default;
};
struct EntryKeyHash {
  std::size_t operator()(const EntryKey& k) const noexcept {
    const auto codes = static_cast<std::uint32_t>(static_cast<std::uint16_t>(k.type)) << 16 |
                       static_cast<std::uint16_t>(k.key);
    return std::hash<std::uint32_t>{}(codes) ^ (static_cast<std::size_t>(qHash(k.label)) * 31);
  }
};
EntryKey KeyOf(const Entry& e) { return {e.type, e.key, e.label}; }
struct NoInfo {};
using Rows = EntityList<EntryKey, NoInfo, EntryKeyHash>;

// The configuration object: the mode, then fields that are read past.
std::int32_t ReadMode(platform::ByteCursor config) {
  const std::int32_t mode = config.I32();
  config.Skip(4 + 4 + 12 + 4 + 4 + 2 + 4);
  const std::int32_t listCount = config.I32();
  std::uint64_t listBytes = 0;
  if (listCount < 0 || !platform::CheckedMul(static_cast<std::uint64_t>(listCount), 4, listBytes)) {
    throw DecodeError("a configuration list of " + std::to_string(listCount) + " values");
  }
  config.Skip(listBytes);
  config.Skip(2);
  return mode;
}

// Statistic numbers, which differ between the Protocols and Channels groups.
struct StatNumbers {
  std::int16_t bytes, frames, errors;                                       // counts group
  std::int16_t utilisation, bitRate, frameRate, frameLength, errorRatio;  // throughput group
};
constexpr StatNumbers kProtocolStats = {1, 2, 3, 1, 2, 3, 4, 5};
constexpr StatNumbers kChannelStats = {1, 2, 4, 1, 3, 8, 10, 5};
constexpr std::int16_t kChannelUtilisation = 6;

constexpr StatDef kProtocolThroughputStats[] = {
    {1, 5, 9200}, {2, 6, 9203}, {3, 7, 9208}, {4, 10, 9212}, {5, 8, 9224}};
constexpr StatDef kProtocolCountStats[] = {{1, 1, 9202}, {2, 2, 9207}, {3, 2, 9216}};
constexpr auto kLengthStats = [] {
  std::array<StatDef, kLengthClasses> defs{};
  for (std::int16_t k = 1; k <= kLengthClasses; ++k) defs[static_cast<std::size_t>(k - 1)] = {k, 2, 16300 + k - 1, 16300};
  return defs;
}();
constexpr StatDef kChannelThroughputStats[] = {
    {1, 5, 9200}, {3, 6, 9203}, {5, 8, 9224}, {8, 7, 9208}, {10, 10, 9212}};
constexpr StatDef kChannelCountStats[] = {{1, 1, 9202}, {2, 2, 9207}, {4, 2, 9216}};
constexpr StatDef kFrameRelayStats[] = {{1, 0, 18300}, {2, 8, 18301}, {3, 2, 18302}, {4, 8, 18303},
                                        {5, 2, 18304}, {6, 8, 18305}, {7, 2, 18306}};

constexpr GroupDef kProtocolThroughput = {1, 9101, 5, 1, kProtocolThroughputStats};
constexpr GroupDef kProtocolCounts = {2, 9102, 3, 1, kProtocolCountStats};
constexpr GroupDef kFrameLengths = {3, 9103, kLengthClasses, 1, kLengthStats};
constexpr GroupDef kChannelThroughput = {1, 9101, 10, 1, kChannelThroughputStats};
constexpr GroupDef kChannelCounts = {2, 9102, 4, 1, kChannelCountStats};
constexpr GroupDef kFrameRelay = {3, 9104, 7, 2, kFrameRelayStats};

// Frame Relay group: each counter with the ratio computed from it.
struct FrameRelayStat {
  std::int16_t frames;
  std::int16_t ratio;
  std::size_t counter;
};
constexpr FrameRelayStat kFrameRelayCounters[] = {{3, 2, 0}, {5, 4, 1}, {7, 6, 2}};

// ATM group: which channel counter each statistic holds.
struct AtmStat {
  StatDef def;
  std::size_t counter;
};
constexpr std::int16_t kHecStat = 1;
constexpr std::int16_t kCrcStat = 3;
constexpr AtmStat kAtmFullStats[] = {{{kHecStat, 2, 18400}, 4}, {{2, 2, 18401}, 1}, {{kCrcStat, 2, 18402}, 4},
                                     {{4, 2, 18403}, 0},        {{5, 2, 18404}, 2}, {{6, 2, 18405}, 3}};
constexpr AtmStat kAtmShortStats[] = {{{kHecStat, 2, 18400}, 1}, {{2, 2, 18401}, 0}};

// The ATM statistics a table of kind `kind` offers; for kind 6 byte 5 of
// its first entry tells HEC (0, 1) from CRC errors (2).
std::vector<AtmStat> AtmStats(std::uint8_t kind, std::uint8_t errorKind) {
  if (kind == kFullKind) {
    std::vector<AtmStat> stats;
    for (AtmStat s : kAtmFullStats) {
      if (s.def.stat == kHecStat && errorKind > 1) s.def.unit = 0;
      if (s.def.stat == kCrcStat && errorKind != 2) s.def.unit = 0;
      stats.push_back(s);
    }
    return stats;
  }
  if (kind == 4 || kind == 5) return {std::begin(kAtmShortStats), std::end(kAtmShortStats)};
  return {};
}

core::MeasurementGroup GroupWith(GroupDef def, std::int16_t directions) {
  def.directionCount = directions;
  return MakeGroup(def);
}

ChannelRateRule ChannelRuleOf(std::int16_t subKind, std::int16_t profile, const EntryKey& k) {
  switch (subKind) {
    case kDlcis: return ChannelRateRule::Find(profile, ChannelType::Dlci, k.key, 0);
    // The VCI is an unsigned 16-bit number, as the profile stores it.
    case kVpiVcis:
      return ChannelRateRule::Find(profile, ChannelType::VpiVci, k.type & 4095, static_cast<std::uint16_t>(k.key));
    case kVlans:
      if (k.type == 5) return ChannelRateRule::Find(profile, ChannelType::Vlan, k.key, 0);
      return ChannelRateRule::Undefined(profile);
    default: return ChannelRateRule::Undefined(profile);
  }
}

// A running 64-bit counter's value for the interval.
double Delta(double now, const double* before) {
  return RunningDelta64(before ? std::optional<double>(*before) : std::nullopt, now);
}

}  // namespace

bool DecodeProtocolStats(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    const auto config = FindDecoderConfig(kConfigType, block.Instance(), kConfigClass);
    if (!config) return false;
    const ModeDef* mode = FindMode(ReadMode(*config));
    if (!mode) return false;
    const bool channels = mode->category == core::kCategoryChannels;
    const std::int32_t limit = channels ? gMaxChannels : gMaxProtocols;
    if (!LimitAllowsEntities(limit)) return false;
    const std::int32_t recordCount = SampleCountOf(block, kRecordHeaderSize);
    if (recordCount < 1) return false;
    const TableReader reader(mode->mode);

    // The rows: the entries of one record's table.
    Rows rows;
    Table table;
    std::uint8_t kind = 0;
    std::uint8_t atmErrorKind = 0;
    const EntityScan scan = [&](const EntityScanRule& rule) -> std::size_t {
      rows.clear();
      RecordWalk walk(block);
      Record record;
      for (std::int32_t r = 1; r <= rule.TableRecord(recordCount); ++r) record = walk.Next();
      reader.Read(record, table);
      kind = table.kind;
      atmErrorKind = table.entries.empty() ? 0 : table.entries.front().atmErrorKind;
      const std::size_t kept = rule.KeptTableEntries(table.entries.size());
      for (std::size_t i = 0; i < kept; ++i) rows.Add(KeyOf(table.entries[i]), {});
      return rows.size();
    };
    SelectEntities({limit, kProtocolsTextId}, scan, [&] { return RecordCandidateTimes(block); });
    if (rows.empty()) return false;

    core::Measurement& m = BeginMeasurement(mode->category, mode->subKind);
    m.SampleCount = recordCount;
    const core::LogFileEntry& logfile = core::CurrentLogFile();
    const bool hasProfile = channels && ChannelRateRule::Undefined(logfile.ChannelProfile).hasProfile();
    std::vector<core::StreamEntry> streams;
    std::vector<ChannelRateRule> channelRules;
    streams.reserve(rows.size());
    channelRules.reserve(rows.size());
    for (const auto& row : rows) {
      core::StreamEntry s;
      s.Keys[0] = row.key.type;
      s.Keys[1] = row.key.key;
      s.Label = mode->mode == kLabelStackMode ? row.key.label
                                              : protocol_names::LookupProtocolName(row.key.type, row.key.key, {});
      channelRules.push_back(channels ? ChannelRuleOf(mode->subKind, logfile.ChannelProfile, row.key)
                                      : ChannelRateRule{});
      s.Label = channelRules.back().Label(s.Label);
      streams.push_back(std::move(s));
    }
    SetStreams(m, std::move(streams));

    const KindLayout& layout = LayoutOf(kind);
    const std::int16_t directions = layout.directions == 1 || logfile.DirectionCount == 1 ? 1 : 2;
    std::vector<core::MeasurementGroup> groups;
    std::vector<AtmStat> atmStats;
    if (!channels) {
      groups = {GroupWith(kProtocolThroughput, directions), GroupWith(kProtocolCounts, directions),
                GroupWith(kFrameLengths, directions)};
    } else {
      groups = {GroupWith(kChannelThroughput, directions), GroupWith(kChannelCounts, directions)};
      if (hasProfile) groups[0].Define(kChannelUtilisation, 5, 9226);
      if (mode->subKind == kDlcis) groups.push_back(MakeGroup(kFrameRelay));
      if (mode->subKind == kVpiVcis) {
        atmStats = AtmStats(kind, atmErrorKind);
        std::vector<StatDef> defs;
        for (const AtmStat& s : atmStats) defs.push_back(s.def);
        groups.push_back(MakeGroup({4, 9106, static_cast<std::int16_t>(defs.size()), 2, defs}));
      }
    }
    SetGroups(m, std::move(groups));
    SizeMeasurement(m, 4);

    const StatNumbers& stat = channels ? kChannelStats : kProtocolStats;
    const bool swapped = logfile.InterfaceType != 10 && logfile.InterfaceType != 11;
    // The cube direction of file direction d in a group of `count` directions.
    auto cubeDirection = [&](std::int32_t d, std::int16_t count) { return count == 2 && swapped ? 3 - d : d; };
    const std::array<double, 2> lineRates = {static_cast<double>(logfile.LineRate1),
                                             static_cast<double>(logfile.LineRate2)};
    constexpr std::int32_t kThroughput = 1, kCounts = 2, kThird = 3;

    // Per row, the position of its entry in the previous and the current
    // record's table (the first entry of its key), -1 when it had none.
    std::vector<std::ptrdiff_t> previousAt(rows.size(), -1);
    std::vector<std::ptrdiff_t> currentAt(rows.size(), -1);
    Table previous;
    RecordWalk walk(block);
    for (std::int32_t n = 1; n <= m.SampleCount; ++n) {
      ShowRecordProgress(n, m.SampleCount);
      const Record record = walk.Next();
      reader.Read(record, table);
      if (table.present) {
        SetLoggedTime(m.SampleTimes, n, table.seconds, table.nanoseconds);
      } else {
        SetLoggedTime(m.SampleTimes, n, record.header.Seconds, record.header.Nanoseconds);
      }
      const double interval = m.SampleTimes[static_cast<std::size_t>(n)].Interval;
      std::fill(currentAt.begin(), currentAt.end(), -1);

      for (std::size_t k = 0; k < table.entries.size(); ++k) {
        const Entry& entry = table.entries[k];
        const auto found = rows.IndexOf(KeyOf(entry));
        if (!found) continue;
        const std::size_t row = *found;
        if (currentAt[row] < 0) currentAt[row] = static_cast<std::ptrdiff_t>(k);
        const Entry* before = previousAt[row] < 0 ? nullptr : &previous.entries[static_cast<std::size_t>(previousAt[row])];
        const auto r = static_cast<std::int32_t>(row + 1);
        auto cell = [&](std::int32_t d, std::int32_t s, std::int32_t g) -> float& {
          return m.SingleValues(d, s, r, g, n);
        };
        auto counter = [&](std::int32_t d, std::size_t c) {
          const auto i = static_cast<std::size_t>(d - 1);
          return Delta(entry.counters[i][c], before ? &before->counters[i][c] : nullptr);
        };
        auto channelCounter = [&](std::int32_t d, std::size_t c) {
          const auto i = static_cast<std::size_t>(d - 1);
          return Delta(entry.channel[i][c], before ? &before->channel[i][c] : nullptr);
        };

        for (std::int32_t d = 1; d <= directions; ++d) {
          const std::int32_t cd = cubeDirection(d, directions);
          cell(cd, stat.bytes, kCounts) = static_cast<float>(counter(d, kBytes));
          cell(cd, stat.frames, kCounts) = static_cast<float>(counter(d, kFrames));
          cell(cd, stat.errors, kCounts) = static_cast<float>(counter(d, kErrors));
          // Frame lengths are carried by kind 6 only; other kinds leave them 0.
          if (!channels && table.kind == kFullKind) {
            for (std::int16_t c = 1; c <= kLengthClasses; ++c) {
              cell(cd, c, kThird) = static_cast<float>(counter(d, kFirstLength + static_cast<std::size_t>(c - 1)));
            }
          }
        }
        for (std::int32_t d = 1; d <= 2 && channels && m.GroupCount >= kThird; ++d) {
          const std::int32_t cd = cubeDirection(d, 2);
          if (mode->subKind == kDlcis) {
            for (const FrameRelayStat& s : kFrameRelayCounters) {
              cell(cd, s.frames, kThird) = static_cast<float>(channelCounter(d, s.counter));
            }
          }
          for (const AtmStat& s : atmStats) {
            if (s.def.unit != 0) cell(cd, s.def.stat, kThird) = static_cast<float>(channelCounter(d, s.counter));
          }
        }

        for (std::int32_t d = 1; d <= directions; ++d) {
          const double bytes = cell(d, stat.bytes, kCounts);
          const double frames = cell(d, stat.frames, kCounts);
          const double errors = cell(d, stat.errors, kCounts);
          const double lineRate = lineRates[static_cast<std::size_t>(d - 1)];
          m.StreamTotals[row] += bytes;
          const double bitRate = BitRate(bytes, interval);
          cell(d, stat.bitRate, kThroughput) = static_cast<float>(bitRate);
          cell(d, stat.frameRate, kThroughput) = static_cast<float>(PerSecond(frames, interval));
          cell(d, stat.utilisation, kThroughput) = static_cast<float>(interval > 0 ? Utilisation(bitRate, lineRate) : 0);
          cell(d, stat.frameLength, kThroughput) = static_cast<float>(frames > 0 ? bytes / frames : 0);
          cell(d, stat.errorRatio, kThroughput) = static_cast<float>(frames > 0 ? errors / frames : 0);
          if (!channels) continue;
          const double channelRate = channelRules[row].Rate(lineRate);
          cell(d, kChannelUtilisation, kThroughput) = static_cast<float>(ChannelUtilisation(bitRate, channelRate));
          if (mode->subKind != kDlcis) continue;
          for (const FrameRelayStat& s : kFrameRelayCounters) {
            cell(d, s.ratio, kThird) = static_cast<float>(frames > 0 ? cell(d, s.frames, kThird) / frames : 0);
          }
        }
      }
      std::swap(previous, table);
      std::swap(previousAt, currentAt);
    }
    return true;
  });
}

}  // namespace decoders
