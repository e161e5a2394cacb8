// What the channel decoders share (ATM VPI.VCI, Frame Relay DLCI and X.25
// LCN channel statistics, CIR statistics; the protocol distribution, whose
// tables are protocol lists, follows the same road): their blocks are fixed
// samples, each carrying a table of channels, and the measurement's rows
// are the table of one record.
//
// - The channel scan reads the records from the first. Without a limit
//   (X.25, CIR) the last record's table is the channel list. Under
//   gMaxChannels (ATM, Frame Relay) it is the table of the first record at
//   or after the start record that reaches the limit (as many channels as
//   the limit or more), else the last record's; with the prompt on, a table
//   that reaches the limit asks the user for the start record (one
//   candidate per record) and the scan runs again from the chosen record.
//   With the prompt off or after the choice the table is cut to the limit.
// - Rows keep the table's order, duplicates included; a logged entry
//   belongs to the first row of its key, and its counters are differenced
//   against the first entry of the same key in the previous record.
// - Throughput per channel and direction: bit rate over the interval, line
//   and peak line utilisation, channel and peak channel utilisation from
//   the channel profile (-9999 without a channel rate).
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <unordered_map>
#include <vector>

#include "core/measurement_store.h"
#include "decoders/decoder_frame.h"
#include "decoders/sample_times.h"
#include "decoders/traffic/stream_frame.h"

namespace decoders {

// The statistics the frame-based channels (Frame Relay DLCIs, X.25 LCNs)
// share: throughput group 1 of 10 statistics (6 and 7 are the channel
// utilisations where a channel profile applies), counts group 2.
namespace frame_channel {
enum Stat : std::int16_t {
  kUtilisation = 1, kPeakUtilisation = 2, kBitRate = 3, kPeakBitRate = 4, kFrameRate = 8, kFrameLength = 10,
  kBytes = 1, kFrames = 2
};
inline constexpr StatDef kThroughputStats[] = {
    {kUtilisation, 5, 9200}, {kPeakUtilisation, 5, 9201}, {kBitRate, 6, 9203},
    {kPeakBitRate, 6, 9204}, {kFrameRate, 7, 9208},       {kFrameLength, 10, 9212},
};
inline constexpr StatDef kCountStats[] = {{kBytes, 1, 9202}, {kFrames, 2, 9207}};
}  // namespace frame_channel

// One record's channel table as the channel scan sees it.
struct ChannelTable {
  core::SampleTime time;           // the record's time (its pre-filter candidate)
  std::vector<std::int64_t> keys;  // the entries' channel identities, in table order
};

// Reads the block's records in file order: called with 1, 2, ... and again
// from 1 for every further pass.
using ChannelTableReader = std::function<ChannelTable(std::int32_t record)>;

// The last record's table (the decoders without a channel limit).
std::vector<std::int64_t> LastRecordTable(std::int32_t recordCount, const ChannelTableReader& read);

// The table chosen under an entity limit that a table reaches (as many
// entries as the limit or more), with the pre-filter and its texts as
// limit names them. DecodeError for a limit below 1.
std::vector<std::int64_t> SelectRecordTable(const EntityLimit& limit, std::int32_t recordCount,
                                            const ChannelTableReader& read);
// The table chosen under the channel limit (Text2 and Text3 "Channels").
std::vector<std::int64_t> SelectChannelTable(std::int32_t limit, std::int32_t recordCount,
                                             const ChannelTableReader& read);

// Positions by key, the first position of a key winning.
class ChannelIndex {
 public:
  ChannelIndex() = default;
  explicit ChannelIndex(std::span<const std::int64_t> keys);
  // Over table entries, each knowing its Key().
  template <typename Entry>
  static ChannelIndex Of(const std::vector<Entry>& entries) {
    ChannelIndex index;
    index.at_.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) index.at_.emplace(entries[i].Key(), i);
    return index;
  }
  std::optional<std::size_t> Find(std::int64_t key) const;

 private:
  std::unordered_map<std::int64_t, std::size_t> at_;
};

// The decoders' own record readers have this shape:
//   struct Entry  { std::int64_t Key() const; ... };
//   struct Record { std::int32_t ticks; std::vector<Entry> entries; };
//   class Records { void Rewind(); Record Next(); };  // in file order

template <typename Entry>
std::vector<std::int64_t> ChannelKeys(const std::vector<Entry>& entries) {
  std::vector<std::int64_t> keys;
  keys.reserve(entries.size());
  for (const Entry& e : entries) keys.push_back(e.Key());
  return keys;
}

// The channel scan's view of a decoder's records; sample times from tick
// counts since startTime.
template <typename Records>
ChannelTableReader TablesOf(Records& records, std::int32_t startTime, Tick tick) {
  return [&records, startTime, tick](std::int32_t r) {
    if (r == 1) records.Rewind();
    const auto record = records.Next();
    return ChannelTable{FixedSampleTime(startTime, record.ticks, tick), ChannelKeys(record.entries)};
  };
}

// Stores a value in a single-precision cell: -9999 when it is not finite
// there. Returns what values derived from it use: the stored value, or NaN
// when there is none (so that they have no value either).
double StoreSingle(float& cell, double value);

// One channel direction of one sample, as the sample pass hands it to a
// decoder: where its values go and the logged blocks they come from.
template <typename RecordT, typename EntryT>
struct ChannelVisit {
  using Direction = std::remove_cvref_t<decltype(std::declval<EntryT>().directions[0])>;

  core::Measurement& m;
  const RecordT& record;
  const EntryT& entry;
  std::size_t row;          // 0-based
  std::int32_t direction;   // 1 or 2
  const Direction& now;     // entry.directions[direction - 1]
  const Direction* last;    // the same block of the previous record's entry; nullptr when none
  std::int32_t sample;
  double interval;

  // The cell of statistic stat in the group at position group (1-based).
  float& Cell(std::int32_t stat, std::int32_t group) const {
    return m.SingleValues(direction, stat, static_cast<std::int32_t>(row + 1), group, sample);
  }
  // Stores a value there (StoreSingle) and returns what derived values use.
  double Store(std::int32_t stat, std::int32_t group, double value) const {
    return StoreSingle(Cell(stat, group), value);
  }
};

// The sample pass: every record from the first is sample n = 1, 2, ... up
// to m.SampleCount, with its time and interval. Each direction of each
// entry that belongs to a row (by rowOf) is visited with the same
// direction of the first entry of the same key in the previous record
// (none on sample 1): visit(const ChannelVisit&). keepsPrevious(record)
// says whether this record becomes the previous one (a decoder that never
// differences, or a record without a table, keeps the last one).
template <typename Records, typename Visit, typename KeepsPrevious>
void ChannelSamplePass(core::Measurement& m, Records& records, const ChannelIndex& rowOf, std::int32_t startTime,
                       Tick tick, Visit visit, KeepsPrevious keepsPrevious) {
  using RecordT = decltype(records.Next());
  using EntryT = typename decltype(RecordT::entries)::value_type;
  RecordT previous;
  ChannelIndex previousAt;
  records.Rewind();
  for (std::int32_t n = 1; n <= m.SampleCount; ++n) {
    ShowRecordProgress(n, m.SampleCount);
    RecordT current = records.Next();
    const auto at = static_cast<std::size_t>(n);
    m.SampleTimes[at] = FixedSampleTime(startTime, current.ticks, tick);
    SetInterval(m.SampleTimes, n);
    const double interval = m.SampleTimes[at].Interval;
    for (const EntryT& entry : current.entries) {
      const auto row = rowOf.Find(entry.Key());
      if (!row) continue;
      const auto before = previousAt.Find(entry.Key());
      for (std::int32_t d = 1; d <= 2; ++d) {
        const auto k = static_cast<std::size_t>(d - 1);
        visit(ChannelVisit<RecordT, EntryT>{m, current, entry, *row, d, entry.directions[k],
                                          before ? &previous.entries[*before].directions[k] : nullptr, n, interval});
      }
    }
    if (keepsPrevious(current)) {
      previous = std::move(current);
      previousAt = ChannelIndex::Of(previous.entries);
    }
  }
}

// A running counter's value for the interval: a 32-bit counter differenced
// with one wrap, a double total with a fall read as a reset (as read when
// there is no previous entry).
template <typename Block>
double Counter32(const Block& now, const Block* last, double Block::*field) {
  return RunningDelta32(last ? std::optional<double>(last->*field) : std::nullopt, now.*field);
}
template <typename Block>
double Total64(const Block& now, const Block* last, double Block::*field) {
  return RunningDelta64(last ? std::optional<double>(last->*field) : std::nullopt, now.*field);
}

// The next count x entrySize bytes of a record (DecodeError when the size
// leaves 64 bits, platform::ReadPastEnd when the bytes are not there), so
// that a count is bounded by the record before anything is sized from it.
platform::ByteCursor TakeTable(platform::ByteCursor& records, std::int32_t count, std::uint64_t entrySize);

// The row label of a channel: the type's UI text, a blank (UI 201), the number.
QString ChannelLabel(std::int32_t typeTextId, const QString& number);

// Statistics 6 and 7 of a throughput group, "Channel Utilization" and "Peak
// Channel Utilization", offered only when the logfile has a channel profile.
void DefineChannelUtilisation(core::MeasurementGroup& throughput, bool hasChannelProfile);

// A channel direction's throughput over one interval.
struct ChannelRates {
  double bitRate = 0;
  double lineUtilisation = 0;
  double peakLineUtilisation = 0;
  double channelUtilisation = core::kNoValue;
  double peakChannelUtilisation = core::kNoValue;
};
// bytes and the peak bit rate of the interval; lineRate in bit/s. With an
// interval of 0 or less every rate is 0 and there is no channel rate. The
// channel rate comes from rule (none: no channel utilisation).
ChannelRates ChannelThroughput(double bytes, double peakBitRate, double interval, double lineRate,
                               const ChannelRateRule* rule);

// Stores the throughput of one channel direction in its cells of the first
// group: statistics 1 line utilisation, 2 peak line utilisation, 3 bit
// rate and, with channelStats, 6 and 7 the channel utilisations.
template <typename Visit>
void StoreChannelThroughput(const Visit& v, const ChannelRates& rates, bool channelStats) {
  v.Store(1, 1, rates.lineUtilisation);
  v.Store(2, 1, rates.peakLineUtilisation);
  v.Store(3, 1, rates.bitRate);
  if (!channelStats) return;
  v.Store(6, 1, rates.channelUtilisation);
  v.Store(7, 1, rates.peakChannelUtilisation);
}


// Adds a count to a row's total when it has a value.
inline void AddToTotal(double& total, double count) {
  if (count == count) total += count;  // NaN: no value
}

}  // namespace decoders
