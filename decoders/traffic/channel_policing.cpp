// Channel policing (section type 49, subtype 16, with the configuration
// object "ATMPolicingConfig" in configuration section (56, 32)): one
// Policing measurement with a row per policed ATM channel (VPI.VCI), one
// group "Policing" of nine statistics, two directions, one sample per
// record. Rows are limited by gMaxChannels: the channels are those of one
// record's table (the last record's, or the one chosen in the pre-filter).
//
// Each record is a RecordHeader and back-to-back sub-records, of which only
// the subtype is read: 100 is the record's header (40 bytes: seconds (12),
// nanoseconds (16), number of channel records that follow (32)), 110 a
// channel record (64 bytes: VPI (0), VCI (2), direction 1 or 2 (18), a flag
// (21) whose value 1 means a 4096-byte block follows and is skipped, then
// five 64-bit counters high word first: PCR non-conforming (24), SCR
// non-conforming plus virtually tagged (32), total cells (40), PCR maximum
// (48) and SCR maximum (56)). Any other subtype, the end of the record, or
// as many channel records as the header announced end the record. A channel
// record that the record cuts short, or whose direction is neither 1 nor 2,
// is passed over. Direction 1 fills the measurement's direction 2 and the
// other way round.
//
// The first three counters are differences to the same channel and
// direction of the record before (a counter that falls was reset: the
// interval's value is the new count); the maxima stand as read. Cells that
// no record fills keep 0.
#include "decoders/traffic/channel_policing.h"

#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decoders/counters.h"
#include "decoders/decoder_frame.h"
#include "decoders/traffic/stream_frame.h"
#include "settings/settings_globals.h"

namespace decoders {
namespace {

constexpr std::int32_t kConfigType = 56;
constexpr std::int32_t kConfigInstance = 32;
constexpr std::string_view kConfigClass = "ATMPolicingConfig";
constexpr std::int32_t kPolicingTextId = 5209;

constexpr std::int16_t kHeaderSubtype = 100;
constexpr std::int16_t kChannelSubtype = 110;
constexpr std::uint64_t kHeaderSize = 40;
constexpr std::uint64_t kChannelSize = 64;
constexpr std::uint64_t kFollowingBlockSize = 4096;

enum Stat : std::int16_t {
  kPcrConforming = 1, kPcrNonConforming, kPcrRatio, kPcrMax, kTotal, kScrConforming, kScrNonConforming, kScrRatio,
  kScrMax
};
constexpr StatDef kStats[] = {
    {kPcrConforming, 2, 23200},    {kPcrNonConforming, 2, 23201}, {kPcrRatio, 8, 23202},
    {kPcrMax, 7, 23203},           {kTotal, 2, 23204},            {kScrConforming, 2, 23205},
    {kScrNonConforming, 2, 23206}, {kScrRatio, 8, 23207},         {kScrMax, 7, 23208},
};
constexpr GroupDef kPolicing = {2, 9126, 9, 2, kStats};

// The counters of a channel record, in file order; the first three are
// running counts, the maxima are not.
enum Counter { kPcrNonConformingCells, kScrNonConformingCells, kTotalCells, kPcrMaxCells, kScrMaxCells, kCounterCount };
constexpr std::size_t kRunningCounters = 3;
using Counters = std::array<double, kCounterCount>;

struct ChannelRecord {
  std::uint16_t vpi = 0;
  std::uint16_t vci = 0;
  std::uint8_t direction = 0;
  Counters counters{};
};

struct PolicingRecord {
  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
  std::vector<ChannelRecord> channels;
};

// A channel's key: VPI and VCI; with the direction, a channel record's key.
std::uint32_t ChannelKey(std::uint16_t vpi, std::uint16_t vci) { return std::uint32_t{vpi} << 16 | vci; }
std::uint64_t DirectionKey(const ChannelRecord& c) { return std::uint64_t{ChannelKey(c.vpi, c.vci)} << 8 | c.direction; }

// The record's header and channel records. Reads stay inside the record;
// its time is the record header's until a policing header gives one.
PolicingRecord ReadPolicingRecord(const Record& record) {
  PolicingRecord out;
  out.seconds = record.header.Seconds;
  out.nanoseconds = record.header.Nanoseconds;
  BackToBackSubRecords subs(record);
  platform::ByteCursor& in = subs.body();
  std::optional<std::int64_t> announced;
  std::int64_t read = 0;
  while (!(announced && read >= *announced) && in.Has(kSubRecordHeaderSize)) {
    const SubRecordHeader sub = subs.Next();
    if (sub.Subtype == kHeaderSubtype) {
      if (!in.Has(kHeaderSize)) break;
      platform::ByteCursor header = in.Take(kHeaderSize);
      header.Seek(12);
      out.seconds = header.I32();
      out.nanoseconds = header.I32();
      header.Seek(32);
      announced = header.I32();
      continue;
    }
    if (sub.Subtype != kChannelSubtype || !in.Has(kChannelSize)) break;
    platform::ByteCursor fields = in.Take(kChannelSize);
    ++read;
    ChannelRecord c;
    c.vpi = fields.U16();
    c.vci = fields.U16();
    fields.Seek(18);
    c.direction = fields.U8();
    fields.Seek(21);
    const bool blockFollows = fields.I16() == 1;
    fields.Seek(24);
    for (double& counter : c.counters) counter = ReadCounter64HighFirst(fields);
    if (c.direction == 1 || c.direction == 2) out.channels.push_back(c);
    if (blockFollows) {
      if (!in.Has(kFollowingBlockSize)) break;
      in.Skip(kFollowingBlockSize);
    }
  }
  return out;
}

// The record with 1-based number r of the block.
Record RecordNumber(const DataBlock& block, std::int32_t r) {
  RecordWalk walk(block);
  Record record = walk.Next();
  for (std::int32_t i = 2; i <= r; ++i) record = walk.Next();
  return record;
}

}  // namespace

bool DecodeChannelPolicing(std::int16_t h) {
  return RunDecoder([&] {
    const DataBlock block = DataBlock::Open(h);
    if (!FindDecoderConfig(kConfigType, kConfigInstance, kConfigClass)) return false;
    const std::int32_t limit = gMaxChannels;
    if (!LimitAllowsEntities(limit)) return false;
    const std::int32_t recordCount = SampleCountOf(block, kRecordHeaderSize);

    // The channels of one record's table, in their order there.
    EntityList<std::uint32_t, ChannelRecord> channels;
    std::size_t kept = 0;
    const EntityScan scan = [&](const EntityScanRule& rule) -> std::size_t {
      channels.clear();
      const std::int32_t table = rule.TableRecord(recordCount);
      if (table >= 1 && table <= recordCount) {
        for (const ChannelRecord& c : ReadPolicingRecord(RecordNumber(block, table)).channels) {
          channels.Add(ChannelKey(c.vpi, c.vci), c);
        }
      }
      kept = rule.KeptTableEntries(channels.size());
      return kept;
    };
    SelectEntities({limit, kPolicingTextId}, scan, [&] { return RecordCandidateTimes(block); });

    core::Measurement& m = BeginMeasurement(core::kCategoryPolicing);
    m.SampleCount = recordCount;
    if (kept == 0) return false;
    const std::int16_t profile = core::CurrentLogFile().ChannelProfile;
    std::vector<core::StreamEntry> rows;
    rows.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
      const ChannelRecord& c = channels[i].info;
      core::StreamEntry row;
      row.Keys[0] = c.vpi;
      row.Keys[1] = c.vci;
      const QString own = QString::number(c.vpi) + QLatin1Char('.') + QString::number(c.vci);
      row.Label = ChannelRateRule::Find(profile, ChannelType::VpiVci, c.vpi & 4095, c.vci).Label(own);
      rows.push_back(std::move(row));
    }
    SetStreams(m, std::move(rows));
    SetGroups(m, {MakeGroup(kPolicing)});
    SizeMeasurement(m, 8);

    std::unordered_map<std::uint64_t, Counters> previous;  // of the record before, by channel and direction
    RecordWalk records(block);
    for (std::int32_t n = 1; n <= m.SampleCount; ++n) {
      ShowRecordProgress(n, m.SampleCount);
      const PolicingRecord record = ReadPolicingRecord(records.Next());
      SetLoggedTime(m.SampleTimes, n, record.seconds, record.nanoseconds);
      std::unordered_map<std::uint64_t, Counters> current;
      for (const ChannelRecord& c : record.channels) {
        current.try_emplace(DirectionKey(c), c.counters);
        const auto at = channels.IndexOf(ChannelKey(c.vpi, c.vci));
        if (!at || *at >= kept) continue;  // not selected
        const auto row = static_cast<std::int32_t>(*at + 1);
        const std::int32_t d = c.direction == 1 ? 2 : 1;
        const auto before = previous.find(DirectionKey(c));
        Counters value = c.counters;
        for (std::size_t k = 0; k < kRunningCounters; ++k) {
          value[k] = RunningDelta64(before == previous.end() ? std::nullopt : std::optional(before->second[k]),
                                    c.counters[k]);
        }
        const double total = value[kTotalCells];
        auto cell = [&](Stat k) -> double& { return m.Values(d, k, row, 1, n); };
        cell(kPcrNonConforming) = value[kPcrNonConformingCells];
        cell(kScrNonConforming) = value[kScrNonConformingCells];
        cell(kTotal) = total;
        cell(kPcrMax) = value[kPcrMaxCells];
        cell(kScrMax) = value[kScrMaxCells];
        cell(kPcrConforming) = total - value[kPcrNonConformingCells];
        cell(kScrConforming) = total - value[kScrNonConformingCells];
        cell(kPcrRatio) = total > 0 ? value[kPcrNonConformingCells] / total : 0;
        cell(kScrRatio) = total > 0 ? value[kScrNonConformingCells] / total : 0;
        m.StreamTotals[*at] += total;
      }
      previous = std::move(current);
    }
    return true;
  });
}

}  // namespace decoders
