/*
 * Helpers that the channel decoders build on. A record reader supplies one channel table per
 * record. The table scans turn those tables into the rows' key list, either the last record's
 * table or one chosen through SelectEntities from a scan callback and one candidate time per
 * record. ChannelIndex maps each key back to its row. The remaining helpers size tables from
 * counts, derive throughput and write values into single-precision cells.
 */
#include "decoders/traffic/channel_table.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "core/text_lookup.h"
#include "decoders/counters.h"

namespace decoders {
namespace {

constexpr std::int32_t kChannelsTextId = 5203;
constexpr std::int32_t kBlankTextId = 201;

constexpr std::int16_t kPercentUnit = 5;

}  // namespace

// Every record is read, not only the last, because the reader must be called with 1, 2, ... in
// order. A count below 1 gives an empty list.
std::vector<std::int64_t> LastRecordTable(std::int32_t recordCount, const ChannelTableReader& read) {
  std::vector<std::int64_t> keys;
  for (std::int32_t r = 1; r <= recordCount; ++r) {
    ChannelTable table = read(r);
    if (r == recordCount) keys = std::move(table.keys);
  }
  return keys;
}

std::vector<std::int64_t> SelectChannelTable(std::int32_t limit, std::int32_t recordCount,
                                             const ChannelTableReader& read) {
  return SelectRecordTable({limit, kChannelsTextId, true}, recordCount, read);
}

std::vector<std::int64_t> SelectRecordTable(const EntityLimit& limit, std::int32_t recordCount,
                                            const ChannelTableReader& read) {
  std::vector<std::int64_t> chosen;
  const EntityScan scan = [&](const EntityScanRule& rule) -> std::size_t {
    chosen.clear();
    for (std::int32_t r = 1; r <= recordCount; ++r) {
      ChannelTable table = read(r);
      // The first record at or after the start record whose table has at least Limit() entries
      // wins; the last record is taken when none does. With no records the list stays empty.
      if (r == recordCount || (r >= rule.StartRecord() && table.keys.size() >= rule.Limit())) {
        chosen = std::move(table.keys);
        break;
      }
    }
    // The kept table is cut to the number the rule allows.
    chosen.resize(rule.KeptTableEntries(chosen.size()));
    return chosen.size();
  };
  const CandidateTimes candidates = [&] {
    std::vector<PrefilterTime> times;
    // The records were counted against the section's bytes before.
    times.reserve(static_cast<std::size_t>(std::max(recordCount, 0)));
    // This is a separate pass from record 1, since each candidate needs one record's time.
    for (std::int32_t r = 1; r <= recordCount; ++r) {
      const core::SampleTime time = read(r).time;
      times.push_back(LogfileCandidate(time.Seconds, time.Nanoseconds));
    }
    return times;
  };
  EntityLimit atLimit = limit;
  // The prompt at the limit is switched on whatever the caller's limit says.
  atLimit.asksAtLimit = true;
  SelectEntities(atLimit, scan, candidates);
  return chosen;
}

ChannelIndex::ChannelIndex(std::span<const std::int64_t> keys) {
  at_.reserve(keys.size());
  // emplace leaves an existing key alone, so for keys {7, 9, 7} Find(7) gives 0.
  for (std::size_t i = 0; i < keys.size(); ++i) at_.emplace(keys[i], i);
}

std::optional<std::size_t> ChannelIndex::Find(std::int64_t key) const {
  const auto it = at_.find(key);
  if (it == at_.end()) return std::nullopt;
  return it->second;
}

QString ChannelLabel(std::int32_t typeTextId, const QString& number) {
  return GetUIString(typeTextId) + GetUIString(kBlankTextId) + number;
}

void DefineChannelUtilisation(core::MeasurementGroup& throughput, bool hasChannelProfile) {
  if (!hasChannelProfile) return;
  throughput.Define(6, kPercentUnit, 9226);
  throughput.Define(7, kPercentUnit, 9227);
}

ChannelRates ChannelThroughput(double bytes, double peakBitRate, double interval, double lineRate,
                               const ChannelRateRule* rule) {
  ChannelRates rates;
  // The negated test also turns away a NaN interval. The rates then keep their defaults: 0, and
  // kNoValue for the channel utilisations.
  if (!(interval > 0)) return rates;
  rates.bitRate = BitRate(bytes, interval);
  rates.lineUtilisation = Utilisation(rates.bitRate, lineRate);
  rates.peakLineUtilisation = Utilisation(peakBitRate, lineRate);
  const double channelRate = rule ? rule->Rate(lineRate) : 0;
  rates.channelUtilisation = ChannelUtilisation(rates.bitRate, channelRate);
  rates.peakChannelUtilisation = ChannelUtilisation(peakBitRate, channelRate);
  return rates;
}

platform::ByteCursor TakeTable(platform::ByteCursor& records, std::int32_t count, std::uint64_t entrySize) {
  std::uint64_t bytes = 0;
  // A count of 3 with 184-byte entries takes 552 bytes. A negative count, or a product past 64
  // bits, throws before anything is read.
  if (count < 0 || !platform::CheckedMul(static_cast<std::uint64_t>(count), entrySize, bytes)) {
    throw DecodeError("a channel table of " + std::to_string(count) + " entries");
  }
  return records.Take(bytes);
}

double StoreSingle(float& cell, double value) {
  // NaN, infinities and magnitudes beyond the float range store kNoValue.
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
    cell = static_cast<float>(core::kNoValue);
    return std::numeric_limits<double>::quiet_NaN();
  }
  cell = static_cast<float>(value);
  // The float-rounded value is returned, so derived values use what was actually stored.
  return cell;
}

}  // namespace decoders
