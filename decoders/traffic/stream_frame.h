// The frame of the traffic decoders: decoders that turn one record-list (or
// fixed-sample) data section into one measurement whose rows are entities:
// protocols, channels, nodes, connections, voice streams.
//
// What they share, on top of the common decoder steps (decoder_frame.h) and
// the block walks (data_block.h):
//
// - Sub-records. Stepped ones (each header's Length, in 32-bit words, leads
//   to the next) are walked with SubRecordWalk; back-to-back ones (a header,
//   then exactly the body fields the decoder knows, then the next header at
//   the position reached) with BackToBackSubRecords. Both stay inside their
//   record; the next record is always found by the record's Length
//   (RecordWalk), never from where reading stopped.
// - The entity limit and the pre-filter. A decoder reads its limit (gMax*)
//   first and produces nothing when it is 0. SelectEntities then runs its
//   scan in one of two styles:
//     collected: every record from the rule's StartRecord on adds each key
//       not yet known, in order of first appearance, and the scan stops as
//       soon as rule.StopsAt(count);
//     table of one record: the entities are the entries of the table of
//       record rule.TableRecord(RecordCount), of which rule.KeptTableEntries
//       are kept.
//   With the prompt on (gMaxPrompt 0), a scan that finds more than the limit
//   (or, with EntityLimit::asksAtLimit, the limit itself) fills gPrefilter
//   with the candidate times and asks the installed StartRecordChooser (the
//   dialog), then scans once more from the chosen record with the list
//   capped at the limit: the user is asked at most once per measurement.
// - The build order of the measurement: BeginMeasurement, SampleCountOf,
//   SetStreams (rows, then the decoder's aggregate row), SetGroups,
//   SizeMeasurement, ClearMeasurementValues for a cube of doubles, then one
//   sample per record (every record is a sample, also those before the
//   chosen start record; rows that were not selected are dropped).
// - Value rules: sample times from logged times (SetLoggedTime), running
//   counters (RunningDelta32 / RunningDelta64: a 32-bit counter wraps once,
//   a 64-bit counter that falls was reset, an entity without a previous
//   value keeps the counter as read), rates and bit rates over the
//   interval, line utilisation (Utilisation, counters.h) and the channel
//   rate from the logfile's channel profile (ChannelRateRule).
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "decoders/counters.h"
#include "decoders/data_block.h"
#include "decoders/decoder_frame.h"
#include "decoders/traffic/prefilter.h"
#include "settings/profile_records.h"
#include "core/measurement_store.h"

namespace decoders {

// ---------------------------------------------------------------------------
// Entity limit and selection.

// Whether a limit lets the decoder produce anything (0 leaves its
// measurement out).
inline bool LimitAllowsEntities(std::int32_t limit) { return limit > 0; }

// The rule one scan pass follows.
class EntityScanRule {
 public:
  EntityScanRule(std::int32_t limit, std::int32_t startRecord, bool applied, bool promptOff);

  std::size_t Limit() const { return limit_; }
  // 1-based record (or sample) from which the collected style takes entities.
  std::int32_t StartRecord() const { return startRecord_; }
  // -1 in gPrefilter: the user chose StartRecord.
  bool Applied() const { return applied_; }
  // The list may not grow past the limit: the user chose already, or the
  // prompt is off.
  bool Capped() const { return capped_; }

  // Collected style: whether the scan stops once it holds `count` entities
  // (checked after each addition).
  bool StopsAt(std::size_t count) const { return count > limit_ || (count == limit_ && capped_); }
  // Table style: the record whose table gives the entities (the last one
  // until the user chose, then the chosen one), and how many of a table of
  // `size` entries are kept (more than Limit() asks the user).
  std::int32_t TableRecord(std::int32_t recordCount) const { return applied_ ? startRecord_ : recordCount; }
  std::size_t KeptTableEntries(std::size_t size) const { return capped_ && size > limit_ ? limit_ : size; }

 private:
  std::size_t limit_;
  std::int32_t startRecord_;
  bool applied_;
  bool capped_;
};

struct EntityLimit {
  std::int32_t limit;           // the gMax* setting the decoder obeys
  std::int32_t categoryTextId;  // UI text of the pre-filter's Text2 (and Text3 by default)
  // The user is asked as soon as a scan finds the limit itself, not only
  // when it finds more (the channel decoders, whose table "reaches" the
  // limit). A capped scan may still return exactly the limit.
  bool asksAtLimit = false;
  // UI text of the pre-filter's Text3 when it names more than the category
  // (the protocol layer of a protocol distribution); 0: categoryTextId.
  std::int32_t detailTextId = 0;
};

// A scan pass: collects the entities under the rule and returns how many it
// found (more than the limit only when the rule is not capped).
using EntityScan = std::function<std::size_t(const EntityScanRule&)>;
// The candidate start times, one per record (or sample) in file order; read
// only when the user is to be asked.
using CandidateTimes = std::function<std::vector<PrefilterTime>()>;

// Runs the scan with the pre-filter exchange. Sets gPrefilter.Applied = 0
// and StartRecord = 1 at the start and again when it returns or fails;
// never touches KeepTime or KeptTime. DecodeError for a limit below 1 and
// for a capped scan that still exceeds the limit.
void SelectEntities(const EntityLimit& limit, const EntityScan& scan, const CandidateTimes& candidates);

// A candidate from a logged time, dated in the current logfile's zone and
// time shift (fixed-sample decoders give their samples' times).
PrefilterTime LogfileCandidate(std::int32_t seconds, std::int32_t nanoseconds);
// The candidates of a record-list section: each record's header time.
std::vector<PrefilterTime> RecordCandidateTimes(const DataBlock& block);

// Entities in order of first appearance, found by key in constant time; the
// first entity of a key is the one found.
template <typename Key, typename Info, typename Hash = std::hash<Key>>
class EntityList {
 public:
  struct Entity {
    Key key;
    Info info;
  };

  std::optional<std::size_t> IndexOf(const Key& key) const {
    const auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    return it->second;
  }
  // Appends a new key and returns its 0-based index; a known key keeps its
  // entity and index.
  std::size_t Add(const Key& key, Info info) {
    const auto [it, added] = index_.emplace(key, entities_.size());
    if (added) entities_.push_back(Entity{key, std::move(info)});
    return it->second;
  }

  Entity& operator[](std::size_t i) { return entities_.at(i); }
  const Entity& operator[](std::size_t i) const { return entities_.at(i); }
  std::size_t size() const { return entities_.size(); }
  bool empty() const { return entities_.empty(); }
  void clear() {
    entities_.clear();
    index_.clear();
  }
  auto begin() const { return entities_.begin(); }
  auto end() const { return entities_.end(); }

 private:
  std::vector<Entity> entities_;
  std::unordered_map<Key, std::size_t, Hash> index_;
};

// ---------------------------------------------------------------------------
// Building the measurement.

// Step 4: the rows, StreamCount and StreamTotals (all 0). DecodeError for
// more rows than a measurement can hold.
void SetStreams(core::Measurement& m, std::vector<core::StreamEntry> streams);

// How the aggregate row ("Total Interface") of a voice measurement combines
// the stream rows of a sample, per statistic.
enum class RowTotal { None, Mean, Sum };
struct TotalledStat {
  StatDef def;
  RowTotal total;
};
// The statistic definitions of a table of totalled statistics, for its GroupDef.
template <std::size_t N>
constexpr std::array<StatDef, N> StatDefsOf(const TotalledStat (&stats)[N]) {
  std::array<StatDef, N> defs{};
  for (std::size_t i = 0; i < N; ++i) defs[i] = stats[i].def;
  return defs;
}
// Fills row streamRows + 1 of sample n (direction 1, group 1): per
// statistic, the mean or the sum of the stream rows 1..streamRows that hold
// a value; a statistic without such a row keeps its cell.
void FillTotalRow(core::Measurement& m, std::int32_t streamRows, std::int32_t n, std::span<const TotalledStat> stats);
// The stream rows and, after them, the aggregate row "Total Interface" (keys 0).
std::vector<core::StreamEntry> WithTotalRow(std::vector<core::StreamEntry> rows);

// One end of a voice stream as its label shows it: the address, UI text 200
// (":") twice, and the port in decimal, or UI text 204 ("n/a") for port 0.
QString AddressAndPort(const QString& address, std::uint16_t port);

// The bytes of a table of count entries of entrySize bytes (none for a
// count of 0 or less); DecodeError when that leaves 64 bits.
std::uint64_t TableBytes(std::int32_t count, std::uint64_t entrySize);

// ---------------------------------------------------------------------------
// Value rules.

// Sample n's time from a logged time (seconds since 1970, nanoseconds), and
// its Interval since sample n - 1 (0 for sample 1).
void SetLoggedTime(std::span<core::SampleTime> times, std::int32_t n, std::int32_t seconds,
                   std::int32_t nanoseconds);

// A running counter's value for the interval: its difference to the same
// counter of the previous record, or the counter as read when there is no
// previous value (the first sample, an entity new in this record).
inline double RunningDelta32(std::optional<double> previous, double current) {
  return previous ? CounterDelta32(*previous, current) : current;
}
inline double RunningDelta64(std::optional<double> previous, double current) {
  return previous ? CounterDelta64(*previous, current) : current;
}

// Bytes of an interval as bits per second; 0 when the interval is not above 0.
inline double BitRate(double bytes, double interval) { return PerSecond(bytes * 8.0, interval); }

enum class ChannelType : std::int16_t { Dlci = 0, VpiVci = 1, Vlan = 2 };

// A profile entry's Rate in bit/s: kbit/s x 1000 for a DLCI, cells per
// second x 424 (53-byte cells) for a VPI.VCI, Mbit/s x 1 000 000 for a VLAN
// id; computed in 64 bits. 0 for a rate below 1 or another channel type.
double ScaledChannelRate(std::int16_t channelType, std::int32_t rate);

// Channel utilisation in percent: bitRate / channelRate x 100; -9999 (no
// value) when the channel rate is below 1.
inline double ChannelUtilisation(double bitRate, double channelRate) {
  return Utilisation(bitRate, channelRate, core::kNoValue);
}

// A channel's entry in the logfile's channel profile and the rate that
// follows from it.
class ChannelRateRule {
 public:
  // The rule for channel (type, id, vci) under channel profile `profile`
  // (the logfile's ChannelProfile; -1 or an index without a profile: none).
  static ChannelRateRule Find(std::int16_t profile, ChannelType type, std::int32_t id, std::int32_t vci);
  // The rule of a channel the profile holds no entries for (a frame class
  // that is no channel): the profile's undefined-channel action alone.
  static ChannelRateRule Undefined(std::int16_t profile);

  bool hasProfile() const { return hasProfile_; }
  // The profile's entry for the channel, when there is one.
  const std::optional<settings::ChannelEntry>& entry() const { return entry_; }

  // The channel's rate in bit/s for a direction whose line rate is
  // lineRate: an entry with a Rate of 1 or more gives its scaled rate;
  // otherwise the profile's action for undefined channels decides: 1 ("Use
  // Line Rate") the line rate, 0 ("Disable"), 2 ("Prompt for Rate", never
  // asked while decoding) and any other action 0. 0 without a profile.
  double Rate(double lineRate) const;
  // The entry's display name when it is not empty, else own.
  QString Label(const QString& own) const;

 private:
  bool hasProfile_ = false;
  std::int16_t undefinedAction_ = 0;
  std::optional<settings::ChannelEntry> entry_;
};

}  // namespace decoders
