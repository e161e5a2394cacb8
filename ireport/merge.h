// Merging the measurements of every logfile into the pages of the
// interactive report: statistic groups by group id, stream groups by
// measurement sub-kind (pages shared by all interfaces) or one per
// measurement (pages of one interface each), then each stream group's
// throughput order and the numbering of equal stream names.
//
// The look-ups are hash maps that give the same answers as a search from the
// first element upward (first match, first-appearance order).
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/measurement_store.h"
#include "core/report_model.h"

namespace ireport {

// The tree mode of a measurement category (None outside 0-12).
core::TreeMode TreeModeOf(std::int16_t category);

// Merges measurements into one page during one model build. Holds the
// page's look-up tables, so one PageMerger serves one page (always the same,
// changed by nothing else meanwhile) for the whole build.
class PageMerger {
 public:
  // interfaceCount sizes every Present array.
  explicit PageMerger(std::int32_t interfaceCount) : interfaceCount_(interfaceCount) {}

  // The statistic groups of measurement m of interface `interfaceIndex`
  // (1-based) named `interfaceName`.
  void MergeGroups(core::MeasPage& page, std::int32_t interfaceIndex, const QString& interfaceName,
                   const core::Measurement& m);
  // The streams of measurement m, by the page's tree mode.
  void MergeEntities(core::MeasPage& page, std::int32_t interfaceIndex, const QString& interfaceName,
                     const core::Measurement& m);

 private:
  struct StreamKey {
    std::array<std::int32_t, core::kStreamKeyCount> Keys{};
    QString Label;
    bool operator==(const StreamKey&) const = default;
  };
  struct StreamKeyHash {
    std::size_t operator()(const StreamKey& key) const noexcept;
  };
  using StreamIndex = std::unordered_map<StreamKey, std::size_t, StreamKeyHash>;

  void MergeShared(core::MeasPage& page, std::int32_t interfaceIndex, const core::Measurement& m);
  void AppendPerInterface(core::MeasPage& page, std::int32_t interfaceIndex, const QString& interfaceName,
                          const core::Measurement& m) const;

  std::int32_t interfaceCount_;
  std::unordered_map<std::int16_t, std::size_t> statGroupById_;
  std::unordered_map<std::int16_t, std::size_t> streamGroupBySubKind_;
  std::vector<StreamIndex> streamsOfGroup_;  // per shared stream group
};

// Orders the group's throughput entries by descending Value; of equal
// values the later stream ranks first.
void SortEntities(core::StreamGroup& group);

// Tells equal display names apart: "DLCI 16" three times among twelve
// streams becomes "DLCI 16 (01)", "(02)", "(03)". A numbered name that some
// other stream of the group already bears is skipped for the next number,
// so the group's names end up unique.
void NumberDuplicateNames(core::StreamGroup& group);

// The alphabetical order of the streams tree: letters without regard to
// case, and a run of digits by its value, so "2" goes before "17" and
// "DLCI 9" before "DLCI 10". Negative, 0 or positive as a goes before, with
// or after b; 0 only for the same text.
int CompareStreamNames(const QString& a, const QString& b);

}  // namespace ireport
