/*
 * Merges measurements into the statistic groups and stream groups of one page, and then orders and
 * names each stream group's streams. A PageMerger keeps look-up maps from a group id and from a
 * sub-kind to an index in the page's vectors, and a stream index for each shared group. These
 * indexes only hold while the page gains groups through this merger alone. MergeEntities sends
 * each measurement by the page's tree mode: None adds no streams, Shared merges into one group per
 * sub-kind, and PerInterface appends a new group per measurement. SortEntities and
 * NumberDuplicateNames run once merging is over.
 */
#include "merge.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/text_lookup.h"

namespace ireport {
namespace {

using core::MeasPage;
using core::Measurement;
using core::MeasurementGroup;
using core::StatGroup;
using core::StatItem;
using core::StreamGroup;
using core::StreamItem;

// A StatNameIds value saying the statistic's name comes from UserLabels rather than from the UI
// strings.
constexpr std::int32_t kUserLabelled = -9999;
// A shared stream group's name is the UI string at this base plus the measurement's sub-kind.
constexpr std::int32_t kStreamGroupNameBase = 9000;
// Group ids 60 to 69, inclusive, get the interface's name appended to the group name.
constexpr std::int16_t kFirstFilterGroup = 60;
constexpr std::int16_t kLastFilterGroup = 69;
// On the voice page, a per-interface group of this sub-kind is a fixed-stream group.
constexpr std::int16_t kFixedStreamSubKind = 1;

// Indexed by category, 0 to 12; TreeModeOf turns any other category into None.
constexpr core::TreeMode kTreeModes[] = {
    core::TreeMode::None,          // 0 Vitals
    core::TreeMode::Shared,        // 1 Protocols
    core::TreeMode::PerInterface,  // 2 Nodes
    core::TreeMode::PerInterface,  // 3 Channels
    core::TreeMode::None,          // 4 BERT
    core::TreeMode::PerInterface,  // 5 CIR
    core::TreeMode::None,          // 6 LMI
    core::TreeMode::PerInterface,  // 7 Voice
    core::TreeMode::None,          // 8 Cell Loss / Delay
    core::TreeMode::PerInterface,  // 9 Policing
    core::TreeMode::PerInterface,  // 10 Connections
    core::TreeMode::None,          // 11 Benchmarking
    core::TreeMode::PerInterface,  // 12 Multiport Vitals
};

// Statistic s (0-based) of group g as the page shows it.
StatItem DescribeStat(const MeasurementGroup& g, std::size_t s) {
  // A statistic past the Units array, or with unit 0, comes back with only UnitCode 0 set;
  // MergeGroups treats it as a hole that a later interface's group may fill.
  StatItem item;
  item.UnitCode = s < g.Units.size() ? g.Units[s] : std::int16_t{0};
  if (item.UnitCode == 0) return item;
  item.StatisticId = s < g.StatNameIds.size() ? g.StatNameIds[s] : 0;
  item.GlossaryId = s < g.GlossaryIds.size() ? g.GlossaryIds[s] : 0;
  if (item.StatisticId == kUserLabelled) {
    item.Name = s < g.UserLabels.size() ? g.UserLabels[s] : QString();
  } else {
    item.Name = GetUIString(item.StatisticId);
  }
  return item;
}

// A negative StatCount counts as 0. A count larger than the arrays gives hole statistics rather
// than reading past them.
std::size_t StatCountOf(const MeasurementGroup& g) {
  return static_cast<std::size_t>(std::max<std::int16_t>(g.StatCount, 0));
}

// DisplayName and Label both start as the entry's label. NumberDuplicateNames may later change
// DisplayName, while Label stays part of the stream's key.
StreamItem ItemOf(const core::StreamEntry& e) {
  StreamItem item;
  item.DisplayName = e.Label;
  std::copy_n(e.Keys.begin(), core::kStreamKeyCount, item.Keys.begin());
  item.Label = e.Label;
  return item;
}

// The measurement's total of stream s (0-based); 0 without totals.
double TotalOf(const Measurement& m, std::size_t s) { return s < m.StreamTotals.size() ? m.StreamTotals[s] : 0.0; }

// The smaller of the declared count and the streams actually present, so Streams[s] stays in
// range: StreamCount 5 with 3 streams gives 3, and a negative count gives 0.
std::size_t StreamCountOf(const Measurement& m) {
  return std::min(m.Streams.size(), static_cast<std::size_t>(std::max<std::int16_t>(m.StreamCount, 0)));
}

}  // namespace

core::TreeMode TreeModeOf(std::int16_t category) {
  if (category < 0 || static_cast<std::size_t>(category) >= std::size(kTreeModes)) return core::TreeMode::None;
  return kTreeModes[static_cast<std::size_t>(category)];
}

// Combines the label's qHash with each key word (multiply by 1000003, then XOR), so keys equal
// under operator== hash alike.
std::size_t PageMerger::StreamKeyHash::operator()(const StreamKey& key) const noexcept {
  std::size_t h = qHash(key.Label);
  for (std::int32_t word : key.Keys) h = h * 1000003u ^ static_cast<std::uint32_t>(word);
  return h;
}

void PageMerger::MergeGroups(MeasPage& page, std::int32_t interfaceIndex, const QString& interfaceName, const Measurement& m) {
  // interfaceIndex is 1-based; the .at calls below throw std::out_of_range when it lies outside 1
  // to interfaceCount_.
  const auto present = static_cast<std::size_t>(interfaceIndex - 1);
  for (const MeasurementGroup& g : m.Groups) {
    const std::size_t count = StatCountOf(g);
    // Records the index the new group will take, page.StatGroups.size(), only when the id is new;
    // this holds only because nothing else appends to this page's StatGroups.
    const auto [it, added] = statGroupById_.try_emplace(g.GroupId, page.StatGroups.size());
    // A group already on the page gains this interface: its holes are filled and any statistics
    // past its end are appended (3 known and 5 here appends statistics 3 and 4). Its name stays
    // the one from the first interface.
    if (!added) {
      StatGroup& k = page.StatGroups[it->second];
      k.Present.at(present) = true;
      // Holes (unit 0) are filled from the first group that has the statistic.
      const std::size_t shared = std::min(k.Statistics.size(), count);
      for (std::size_t s = 0; s < shared; ++s) {
        if (k.Statistics[s].UnitCode == 0) k.Statistics[s] = DescribeStat(g, s);
      }
      for (std::size_t s = k.Statistics.size(); s < count; ++s) k.Statistics.push_back(DescribeStat(g, s));
      continue;
    }
    StatGroup k;
    k.Present.assign(static_cast<std::size_t>(interfaceCount_), false);
    k.Present.at(present) = true;
    k.GroupId = g.GroupId;
    k.Name = GetUIString(g.NameId);
    // The name takes the interface of the first measurement bringing the group; later interfaces
    // change neither the name nor QualifyFlag.
    if (g.GroupId >= kFirstFilterGroup && g.GroupId <= kLastFilterGroup) {
      k.Name += QStringLiteral(" : ") + interfaceName;
    }
    k.QualifyFlag = page.Category == core::kCategoryVoice && g.GroupId > 1;
    k.Statistics.reserve(count);
    for (std::size_t s = 0; s < count; ++s) k.Statistics.push_back(DescribeStat(g, s));
    page.StatGroups.push_back(std::move(k));
  }
}

void PageMerger::MergeEntities(MeasPage& page, std::int32_t interfaceIndex, const QString& interfaceName,
                               const Measurement& m) {
  switch (page.Tree) {
    case core::TreeMode::None: return;
    case core::TreeMode::Shared: MergeShared(page, interfaceIndex, m); return;
    case core::TreeMode::PerInterface: AppendPerInterface(page, interfaceIndex, interfaceName, m); return;
  }
}

// Merges streams of every interface into one group per sub-kind. Streams are matched by keys and
// label, so one stream seen by two interfaces shares one slot.
void PageMerger::MergeShared(MeasPage& page, std::int32_t interfaceIndex, const Measurement& m) {
  const auto [git, added] = streamGroupBySubKind_.try_emplace(m.SubKind, page.StreamGroups.size());
  if (added) {
    StreamGroup fresh;
    fresh.Present.assign(static_cast<std::size_t>(interfaceCount_), false);
    page.StreamGroups.push_back(std::move(fresh));
    // Keeps streamsOfGroup_ parallel to page.StreamGroups, so both take the index stored in
    // streamGroupBySubKind_.
    streamsOfGroup_.resize(page.StreamGroups.size());
  }
  StreamGroup& group = page.StreamGroups[git->second];
  StreamIndex& index = streamsOfGroup_[git->second];
  group.Present.at(static_cast<std::size_t>(interfaceIndex - 1)) = true;
  // Rewritten on each merge with the same values the first one set.
  group.GroupId = m.SubKind;
  group.Name = GetUIString(kStreamGroupNameBase + m.SubKind);

  const std::size_t n = StreamCountOf(m);
  for (std::size_t s = 0; s < n; ++s) {
    StreamItem item = ItemOf(m.Streams[s]);
    // A stream seen before keeps its slot: its item is replaced by this one and its total is added
    // to the earlier ones. A new stream gets a slot in both parallel vectors.
    const auto [sit, isNew] = index.try_emplace(StreamKey{item.Keys, item.Label}, group.Streams.size());
    if (isNew) {
      group.Streams.emplace_back();
      group.ThroughputOrder.emplace_back();
    }
    group.Streams[sit->second] = std::move(item);
    // ThroughputOrder[s] pairs with Streams[s]; its Stream number stays unset until SortEntities.
    group.ThroughputOrder[sit->second].Value += TotalOf(m, s);
  }
}

// Appends a group of its own for this measurement, named after the interface. It leaves the
// look-up maps alone, hence const.
void PageMerger::AppendPerInterface(MeasPage& page, std::int32_t interfaceIndex, const QString& interfaceName,
                                    const Measurement& m) const {
  StreamGroup group;
  group.Present.assign(static_cast<std::size_t>(interfaceCount_), false);
  group.Present.at(static_cast<std::size_t>(interfaceIndex - 1)) = true;
  group.CreatingInterface = static_cast<std::int16_t>(interfaceIndex);
  group.GroupId = m.SubKind;
  group.Name = interfaceName;
  group.FixedStreamFlag = group.GroupId == kFixedStreamSubKind && page.Category == core::kCategoryVoice;

  const std::size_t n = StreamCountOf(m);
  group.Streams.reserve(n);
  group.ThroughputOrder.reserve(n);
  for (std::size_t s = 0; s < n; ++s) {
    group.Streams.push_back(ItemOf(m.Streams[s]));
    // Stream number 0 here; SortEntities numbers the entries by position.
    group.ThroughputOrder.push_back({TotalOf(m, s), 0});
  }
  if (group.FixedStreamFlag && !group.Streams.empty()) {
    group.Streams[0].DisplayName = group.Name;
    // Of consecutive fixed-stream groups of one interface only the first has
    // its stream picked.
    const bool followsOwnFixedGroup = !page.StreamGroups.empty() &&
                                      page.StreamGroups.back().CreatingInterface == group.CreatingInterface &&
                                      page.StreamGroups.back().FixedStreamFlag;
    group.Streams[0].Selected = !followsOwnFixedGroup;
  }
  page.StreamGroups.push_back(std::move(group));
}

// Numbering must come before the sort, while entry s still pairs with Streams[s]; afterwards each
// entry's Stream (1-based) tells which stream it ranks. Values {5, 7, 5} give (7, #2), (5, #3),
// (5, #1).
void SortEntities(StreamGroup& group) {
  auto& order = group.ThroughputOrder;
  for (std::size_t s = 0; s < order.size(); ++s) order[s].Stream = static_cast<std::int32_t>(s + 1);
  // Descending totals, and of equal totals the later stream first: the
  // order an insertion sort that inserts before the first entry not greater
  // gives. A total that is not a number sorts last.
  auto key = [](double v) { return std::isnan(v) ? -std::numeric_limits<double>::infinity() : v; };
  // Stream numbers are unique and NaN is mapped to -infinity, so the comparison is a strict total
  // order.
  std::sort(order.begin(), order.end(), [&](const core::StreamRank& a, const core::StreamRank& b) {
    const double va = key(a.Value);
    const double vb = key(b.Value);
    if (va != vb) return va > vb;
    return a.Stream > b.Stream;
  });
}

void NumberDuplicateNames(StreamGroup& group) {
  auto& streams = group.Streams;
  const std::size_t count = streams.size();
  // Number width from the group's size: 12 streams pad to "(01)".
  const int width = count <= 9 ? 1 : count <= 99 ? 2 : 3;

  // How many streams bear each name right now.
  QHash<QString, std::int32_t> bearers;
  // The streams of each name, in index order, as they were before numbering.
  QHash<QString, std::vector<std::size_t>> byName;
  for (std::size_t i = 0; i < count; ++i) {
    ++bearers[streams[i].DisplayName];
    byName[streams[i].DisplayName].push_back(i);
  }
  // Tries base (n), (n+1)… until no stream bears the name, then moves the count from the old name
  // to the new. n is shared by all streams of one base, so their numbers rise. With A, A, "A (1)":
  // (1) is taken, so the two become "A (2)" and "A (3)".
  auto rename = [&](std::size_t i, const QString& base, std::int32_t& n) {
    QString name;
    do {
      name = base + QStringLiteral(" (") + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')) +
             QStringLiteral(")");
      ++n;
    } while (bearers.value(name) > 0);
    --bearers[streams[i].DisplayName];
    streams[i].DisplayName = name;
    ++bearers[name];
  };

  std::vector<bool> numbered(count, false);
  // The last stream cannot be the first of a repeated name, since a repeat would have to follow
  // it.
  for (std::size_t j = 0; j + 1 < count; ++j) {
    if (numbered[j]) continue;
    const QString base = streams[j].DisplayName;
    const std::vector<std::size_t>& same = byName[base];
    // A name is handled once, at its first stream, using the index lists built before any
    // renaming; a name borne by one stream stays as it is.
    if (same.size() < 2 || same.front() != j) continue;
    std::int32_t n = 1;
    for (std::size_t i : same) {
      rename(i, base, n);
      numbered[i] = true;
    }
  }
}

// Compares letter by letter, case-folded by UTF-16 unit, except where both sides stand at digits.
int CompareStreamNames(const QString& a, const QString& b) {
  const auto digits = [](const QString& text, qsizetype from) {
    qsizetype end = from;
    while (end < text.size() && text[end].isDigit()) ++end;
    return end;
  };
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    // Runs of digits compare by value. Leading zeros are dropped down to one digit, a longer run
    // is larger, and runs of equal length compare digit by digit. "9" against "10" gives -1; "007"
    // against "7" is equal, and the loop goes on.
    if (a[i].isDigit() && b[j].isDigit()) {
      const qsizetype endA = digits(a, i);
      const qsizetype endB = digits(b, j);
      // Leading zeros add nothing to the value.
      while (i + 1 < endA && a[i] == u'0') ++i;
      while (j + 1 < endB && b[j] == u'0') ++j;
      if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
      // The two runs are equally long here, so i and j reach endA and endB together.
      for (; i < endA; ++i, ++j) {
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
      }
      continue;
    }
    const char16_t left = a[i].toCaseFolded().unicode();
    const char16_t right = b[j].toCaseFolded().unicode();
    if (left != right) return left < right ? -1 : 1;
    ++i;
    ++j;
  }
  // One text is the other's prefix under these rules; the longer goes after.
  if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
  // Equal but for case or leading zeros: a fixed order all the same.
  return a.compare(b);
}

}  // namespace ireport
