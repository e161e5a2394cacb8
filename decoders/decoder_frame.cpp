/*
 * Builds the parts every measurement decoder puts together: a new measurement in the current
 * logfile, its sample count, its groups (from statistic tables or from labels in the logfile) and
 * its sized cube. The calls run in the order BeginMeasurement, SetGroups, SizeMeasurement.
 * SizeMeasurement takes its largest statistic and direction counts from the groups already in the
 * measurement, so the groups must be set before it. Filter groups take their id from
 * gCurrentLogFile, and RenumberFilterGroups later moves them to another logfile's id.
 */
#include "decoder_frame.h"

#include <algorithm>
#include <limits>

namespace decoders {

// Each thread has its own flag, so decoders running on different threads never see each other's
// memory failures.
thread_local bool gDecoderOutOfMemory = false;

core::Measurement& BeginMeasurement(std::int16_t category, std::int16_t subKind) {
  // The new index is stored first, because the reference returned below is taken through
  // core::CurrentMeasurement().
  gCurrentMeasurement = AddMeasurement();
  core::Measurement& m = core::CurrentMeasurement();
  m.Category = category;
  m.SubKind = subKind;
  m.NameId = CategoryNameId(category);
  ShowMeasurementStatus();
  return m;
}

std::int32_t SampleCountOf(const DataBlock& block, std::uint64_t minimumRecordSize) {
  block.CheckRecordCount(minimumRecordSize);
  return block.RecordCount();
}

core::MeasurementGroup MakeGroup(const GroupDef& def) {
  core::MeasurementGroup group;
  group.GroupId = def.groupId;
  group.NameId = def.nameId;
  group.DirectionCount = def.directionCount;
  group.SetStatCount(def.statCount);
  for (const StatDef& stat : def.stats) {
    // Statistic numbers are 1-based. With statCount 9, numbers 1 to 9 pass, while 0 or 10 throw
    // with the group's id in the message.
    if (stat.stat < 1 || stat.stat > def.statCount) {
      throw DecodeError("statistic " + std::to_string(stat.stat) + " outside group " + std::to_string(def.groupId));
    }
    group.Define(stat.stat, stat.unit, stat.nameId, stat.glossaryId);
  }
  return group;
}

core::MeasurementGroup MakeLabelledGroup(std::int16_t groupId, std::int32_t nameId, std::int16_t directionCount,
                                          std::int16_t unit, std::int32_t glossaryId,
                                          std::span<const QString> labels) {
  // The statistic count is stored as int16, so at most 32767 labels fit.
  if (labels.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
    throw DecodeError("too many labelled statistics");
  }
  core::MeasurementGroup group;
  group.GroupId = groupId;
  group.NameId = nameId;
  group.DirectionCount = directionCount;
  group.SetStatCount(static_cast<std::int16_t>(labels.size()));
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Label i names statistic i + 1, so labels[0] names statistic 1. The name id is kNoValue, and
    // the user label carries the name instead.
    group.Define(static_cast<std::int32_t>(i + 1), unit, static_cast<std::int32_t>(core::kNoValue), glossaryId);
    group.UserLabels[i] = labels[i];
  }
  return group;
}

core::MeasurementGroup MakeFilterGroup(std::span<const QString> filterNames) {
  constexpr std::int32_t kFilterGlossary = 9225;
  constexpr std::int16_t kFilterUnit = 2;
  // For logfile 3 the id is 60 + 3 = 63, so each logfile's filters stay in a group of their own.
  const auto id = static_cast<std::int16_t>(kFilterGroupBase + gCurrentLogFile);
  return MakeLabelledGroup(id, kFilterGroupName, 2, kFilterUnit, kFilterGlossary, filterNames);
}

void RenumberFilterGroups(core::LogFileEntry& entry, std::int16_t from, std::int16_t to) {
  const auto fromId = static_cast<std::int16_t>(kFilterGroupBase + from);
  const auto toId = static_cast<std::int16_t>(kFilterGroupBase + to);
  for (core::Measurement& m : entry.Measurements) {
    for (core::MeasurementGroup& group : m.Groups) {
      // Both the name id and the group id must match, so a group of another kind that shares the
      // id is left unchanged.
      if (group.NameId == kFilterGroupName && group.GroupId == fromId) group.GroupId = toId;
    }
  }
}

void SetGroups(core::Measurement& m, std::vector<core::MeasurementGroup> groups) {
  if (groups.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
    throw DecodeError("too many groups");
  }
  // The count is taken before the move, because the move leaves groups empty.
  m.GroupCount = static_cast<std::int16_t>(groups.size());
  m.Groups = std::move(groups);
}

void SizeMeasurement(core::Measurement& m, std::int16_t valueSize) {
  // The maxima restart at 0 on each call, so a measurement without groups gets 0 for both.
  m.MaxStatCount = 0;
  m.MaxDirectionCount = 0;
  for (const auto& group : m.Groups) {
    m.MaxStatCount = std::max(m.MaxStatCount, group.StatCount);
    m.MaxDirectionCount = std::max(m.MaxDirectionCount, group.DirectionCount);
  }
  m.ValueSize = valueSize;
  core::AllocateCube(m);
}

}  // namespace decoders
