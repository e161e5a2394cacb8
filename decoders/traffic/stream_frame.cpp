/*
 * Shared helpers of the traffic decoders: choosing entities with at most one pre-filter exchange,
 * candidate times, row setup and the "Total Interface" row, table sizes, sample times and channel
 * rates. SelectEntities runs a decoder's scan under the rule that gPrefilter currently gives. When
 * the count passes the limit and the rule is not capped, it fills gPrefilter, calls the installed
 * chooser and scans again from the chosen record. PrefilterCall ties Applied and StartRecord to
 * that one call. ChannelRateRule::Find starts from Undefined, and Rate weighs the profile entry
 * against the profile's action for undefined channels.
 */
#include "decoders/traffic/stream_frame.h"

#include <algorithm>
#include <limits>
#include <string>

#include "decoders/sample_times.h"
#include "settings/profiles.h"
#include "settings/settings_globals.h"
#include "core/text_lookup.h"

namespace decoders {
namespace {

constexpr std::int16_t kUseLineRate = 1;

// Applied and StartRecord belong to one decoder call: cleared when it starts
// and again when it ends, whichever way it ends.
class PrefilterCall {
 public:
  PrefilterCall() { Clear(); }
  ~PrefilterCall() { Clear(); }
  PrefilterCall(const PrefilterCall&) = delete;
  PrefilterCall& operator=(const PrefilterCall&) = delete;

 private:
  static void Clear() {
    gPrefilter.Applied = 0;
    gPrefilter.StartRecord = 1;
  }
};

// Reads gPrefilter as it stands: before the exchange, PrefilterCall has set Applied to 0 and
// StartRecord to 1, so the first rule is capped only when gMaxPrompt is non-zero.
EntityScanRule RuleInForce(std::int32_t limit) {
  return EntityScanRule(limit, gPrefilter.StartRecord, gPrefilter.Applied == -1, gMaxPrompt != 0);
}

}  // namespace

// Negative limits become 0 and start records below 1 become 1.
EntityScanRule::EntityScanRule(std::int32_t limit, std::int32_t startRecord, bool applied, bool promptOff)
    : limit_(static_cast<std::size_t>(std::max(limit, 0))),
      startRecord_(std::max(startRecord, 1)),
      applied_(applied),
      capped_(applied || promptOff) {}

void SelectEntities(const EntityLimit& limit, const EntityScan& scan, const CandidateTimes& candidates) {
  // Decoders test the limit themselves first, so reaching this point with a limit below 1 is
  // treated as an error, not as an empty measurement.
  if (!LimitAllowsEntities(limit.limit)) throw DecodeError("an entity limit of " + std::to_string(limit.limit));
  // From here on, a return or an exception resets Applied and StartRecord through the destructor.
  const PrefilterCall call;
  const auto most = static_cast<std::size_t>(limit.limit);
  const EntityScanRule first = RuleInForce(limit.limit);
  const std::size_t found = scan(first);
  // A capped rule stops the scan at the limit, so a larger count cannot be settled by asking.
  if (found > most && first.Capped()) throw DecodeError("the entity list outgrew its limit");
  // Example with a limit of 10: finding 11 asks; finding 10 asks only with asksAtLimit.
  const bool ask = found > most || (limit.asksAtLimit && found == most);
  if (first.Capped() || !ask) return;

  // More entities than the user allows, and the prompt is on: ask once.
  std::vector<PrefilterTime> times = candidates();
  if (times.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw DecodeError("too many pre-filter candidates");
  }
  // TimeCount is 32-bit, hence the size check above.
  gPrefilter.TimeCount = static_cast<std::int32_t>(times.size());
  gPrefilter.Times = std::move(times);
  gPrefilter.Text1 = core::CurrentLogFile().FileName;
  gPrefilter.Text2 = GetUIString(limit.categoryTextId);
  gPrefilter.Text3 = limit.detailTextId != 0 ? GetUIString(limit.detailTextId) : gPrefilter.Text2;
  CurrentStartRecordChooser().ChooseStartRecord(gPrefilter);
  // Whatever the chooser did, the choice is made and names a candidate.
  gPrefilter.Applied = -1;
  // Applied -1 makes the second rule both applied and capped. StartRecord is clamped to a
  // candidate: with 5 candidates, 0 becomes 1 and 9 becomes 5, and with none it is 1.
  gPrefilter.StartRecord = std::clamp(gPrefilter.StartRecord, 1, std::max(gPrefilter.TimeCount, 1));

  // This pass is capped, so it collects from the chosen record and stops at the limit.
  if (scan(RuleInForce(limit.limit)) > most) throw DecodeError("the entity list outgrew its limit");
}

PrefilterTime LogfileCandidate(std::int32_t seconds, std::int32_t nanoseconds) {
  const core::LogFileEntry& entry = core::CurrentLogFile();
  return MakePrefilterTime(seconds, nanoseconds, entry.ZoneHours, entry.TimeShift);
}

std::vector<PrefilterTime> RecordCandidateTimes(const DataBlock& block) {
  block.CheckRecordCount(kRecordHeaderSize);
  std::vector<PrefilterTime> times;
  // Grown as records are really read, so that a false count costs nothing.
  times.reserve(std::min<std::size_t>(static_cast<std::size_t>(block.RecordCount()), 4096));
  RecordWalk walk(block);
  // One candidate per record, including records the scans later skip.
  for (std::int32_t r = 1; r <= block.RecordCount(); ++r) {
    const Record record = walk.Next();
    times.push_back(LogfileCandidate(record.header.Seconds, record.header.Nanoseconds));
  }
  return times;
}

void SetStreams(core::Measurement& m, std::vector<core::StreamEntry> streams) {
  // StreamCount is 16-bit, so at most 32767 rows, the aggregate row included.
  if (streams.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
    throw DecodeError(std::to_string(streams.size()) + " rows do not fit in a measurement");
  }
  m.StreamCount = static_cast<std::int16_t>(streams.size());
  m.Streams = std::move(streams);
  // One zero total per row, so decoders can add to StreamTotals[index] without resizing.
  m.StreamTotals.assign(m.Streams.size(), 0.0);
}

void FillTotalRow(core::Measurement& m, std::int32_t streamRows, std::int32_t n, std::span<const TotalledStat> stats) {
  const std::int32_t totalRow = streamRows + 1;
  for (const TotalledStat& stat : stats) {
    if (stat.total == RowTotal::None) continue;
    double sum = 0;
    std::int32_t count = 0;
    for (std::int32_t row = 1; row <= streamRows; ++row) {
      const double value = m.Values(1, stat.def.stat, row, 1, n);
      // Cells still at kNoValue are left out of both sum and count. For example, 10, no value and
      // 20 give a mean of 15 (count 2) or a sum of 30.
      if (value == core::kNoValue) continue;
      sum += value;
      ++count;
    }
    // With no valued row, the aggregate cell keeps whatever it held.
    if (count >= 1) m.Values(1, stat.def.stat, totalRow, 1, n) = stat.total == RowTotal::Mean ? sum / count : sum;
  }
}

std::vector<core::StreamEntry> WithTotalRow(std::vector<core::StreamEntry> rows) {
  core::StreamEntry total;
  total.Label = QStringLiteral("Total Interface");
  rows.push_back(std::move(total));
  return rows;
}

QString AddressAndPort(const QString& address, std::uint16_t port) {
  const QString separator = GetUIString(200);
  return address + separator + separator + (port == 0 ? GetUIString(204) : QString::number(port));
}

std::uint64_t TableBytes(std::int32_t count, std::uint64_t entrySize) {
  std::uint64_t bytes = 0;
  // Counts of 0 or below give 0 bytes without multiplying; for example, 3 streams of 372 bytes
  // give 1116.
  if (count > 0 && !platform::CheckedMul(static_cast<std::uint64_t>(count), entrySize, bytes)) {
    throw DecodeError("table of " + std::to_string(count) + " entries");
  }
  return bytes;
}

void SetLoggedTime(std::span<core::SampleTime> times, std::int32_t n, std::int32_t seconds,
                   std::int32_t nanoseconds) {
  // Index 0 holds no sample, so n must lie in 1..size-1.
  if (n < 1 || static_cast<std::size_t>(n) >= times.size()) throw DecodeError("sample " + std::to_string(n));
  core::SampleTime& time = times[static_cast<std::size_t>(n)];
  time.Seconds = seconds;
  time.Nanoseconds = nanoseconds;
  // Runs after the new time is stored, so the interval is measured to it.
  SetInterval(times, n);
}

double ScaledChannelRate(std::int16_t channelType, std::int32_t rate) {
  if (rate < 1) return 0;
  // Widened first: for example, a VLAN rate of 5000 Mbit/s times 1 000 000 exceeds 32 bits, while
  // a rate of 100 gives 100 000 000 bit/s.
  const std::int64_t r = rate;
  switch (static_cast<ChannelType>(channelType)) {
    case ChannelType::Dlci: return static_cast<double>(r * 1'000);
    case ChannelType::VpiVci: return static_cast<double>(r * 424);
    case ChannelType::Vlan: return static_cast<double>(r * 1'000'000);
  }
  // A channel type outside the three enumerators falls through to here.
  return 0;
}

ChannelRateRule ChannelRateRule::Find(std::int16_t profile, ChannelType type, std::int32_t id, std::int32_t vci) {
  ChannelRateRule rule = Undefined(profile);
  // Without a valid profile index, the rule keeps neither profile nor entry, so Rate gives 0.
  if (!rule.hasProfile_) return rule;
  const settings::ChannelProfile& p = gProfiles.ChannelProfiles[static_cast<std::size_t>(profile)];
  const std::int16_t at =
      ::FindProfileEntry(settings::kChannels, profile, static_cast<std::int16_t>(type), 0, id, vci);
  // An index outside the profile's entries leaves entry_ empty, so Rate falls back to the
  // undefined-channel action.
  if (at >= 0 && static_cast<std::size_t>(at) < p.Entries.size()) rule.entry_ = p.Entries[static_cast<std::size_t>(at)];
  return rule;
}

ChannelRateRule ChannelRateRule::Undefined(std::int16_t profile) {
  ChannelRateRule rule;
  const auto& profiles = gProfiles.ChannelProfiles;
  if (profile < 0 || static_cast<std::size_t>(profile) >= profiles.size()) return rule;
  rule.hasProfile_ = true;
  rule.undefinedAction_ = profiles[static_cast<std::size_t>(profile)].UndefinedAction;
  return rule;
}

double ChannelRateRule::Rate(double lineRate) const {
  if (!hasProfile_) return 0;
  // An entry whose Rate is below 1 is handled as if there were no entry.
  if (entry_ && entry_->Rate >= 1) return ScaledChannelRate(entry_->ChannelType, entry_->Rate);
  return undefinedAction_ == kUseLineRate ? lineRate : 0;
}

QString ChannelRateRule::Label(const QString& own) const {
  return entry_ && !entry_->DisplayName.isEmpty() ? entry_->DisplayName : own;
}

}  // namespace decoders
