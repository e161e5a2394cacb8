// The common shape of every measurement decoder, as reusable steps:
//
//   bool DecodeSomething(std::int16_t h) {
//     return RunDecoder([&] {
//       const DataBlock block = DataBlock::Open(h);            // its own section only
//       core::Measurement& m = BeginMeasurement(kCategory);    // step 2
//       m.SampleCount = SampleCountOf(block, kSampleSize);      // step 3
//       m.StreamCount = 1;                                      // step 4
//       SetGroups(m, {MakeGroup(kThroughput), ...});            // step 5, from tables
//       SizeMeasurement(m, 8);                                  // steps 6 and 7
//       FixedSampleWalk samples(block, kSampleSize);            // step 8
//       for (gCurrentSample = 1; gCurrentSample <= m.SampleCount; ++gCurrentSample) {
//         ShowRecordProgress(gCurrentSample, m.SampleCount);
//         ...
//       }
//       return true;                                            // step 9
//     });
//   }
//
// Decoders keep their walk state (headers, previous samples, positions) in
// locals of the call: nothing read from one file can reach another file's
// measurement. Groups and statistics are constexpr tables next to the loop.
#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "decoders/data_block.h"
#include "core/measurement_store.h"

namespace decoders {

// Set on this thread when a decoder failed because memory could not be had
// (RunDecoder). The importers clear it before a logfile and read it after it,
// to tell a logfile too large for the memory available from one without
// usable statistics.
extern thread_local bool gDecoderOutOfMemory;

// Runs a decoder's body and turns every failure inside it (a read past the
// end, a bad length, a cube that cannot be allocated, an index out of range)
// into False, with the reason in *failure when given. A failure for want of
// memory also sets gDecoderOutOfMemory.
template <typename Body>
bool RunDecoder(Body&& body, std::string* failure = nullptr) noexcept {
  try {
    return static_cast<bool>(body());
  } catch (const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const core::CubeMemoryError*>(&e)) {
      gDecoderOutOfMemory = true;
    }
    if (failure) {
      try {
        *failure = e.what();
      } catch (...) {
      }
    }
    return false;
  }
}

// One statistic of a group table (statistics a table leaves out have unit 0
// and name 0: they stay in the cube and are not offered).
struct StatDef {
  std::int16_t stat;  // 1-based
  std::int16_t unit;
  std::int32_t nameId;
  std::int32_t glossaryId = 0;  // 0: the same as nameId
};

struct GroupDef {
  std::int16_t groupId;
  std::int32_t nameId;
  std::int16_t statCount;
  std::int16_t directionCount;
  std::span<const StatDef> stats;
};

// Step 2: appends a measurement to the logfile gCurrentLogFile, stores its
// index in gCurrentMeasurement, sets Category, SubKind and NameId (5200 +
// Category), and shows its name in the status bar.
core::Measurement& BeginMeasurement(std::int16_t category, std::int16_t subKind = 0);

// Step 3: the block's RecordCount as the sample count, after checking that
// the section can hold that many records of at least minimumRecordSize bytes.
std::int32_t SampleCountOf(const DataBlock& block, std::uint64_t minimumRecordSize);

// Step 5: a group from its table; DecodeError for a statistic outside it.
core::MeasurementGroup MakeGroup(const GroupDef& def);
// A group whose statistics are named by labels from the logfile (the
// logical filters): StatNameIds -9999, one statistic per label.
core::MeasurementGroup MakeLabelledGroup(std::int16_t groupId, std::int32_t nameId, std::int16_t directionCount,
                                          std::int16_t unit, std::int32_t glossaryId,
                                          std::span<const QString> labels);
void SetGroups(core::Measurement& m, std::vector<core::MeasurementGroup> groups);

// The logical filters' group of the WAN and ATM vitals: one counter per
// filter name, in both directions. Its id is kFilterGroupBase plus the
// logfile's number in the report (gCurrentLogFile), so that the filters of
// two logfiles are never merged.
inline constexpr std::int16_t kFilterGroupBase = 60;
inline constexpr std::int32_t kFilterGroupName = 9134;
core::MeasurementGroup MakeFilterGroup(std::span<const QString> filterNames);
// An entry imported as logfile number `from` that takes the place of number
// `to` in the report (an earlier logfile failed): its filter groups take the
// id of `to`, as if it had been imported there.
void RenumberFilterGroups(core::LogFileEntry& entry, std::int16_t from, std::int16_t to);

// Steps 6 and 7: SampleTimes 0..SampleCount, MaxStatCount and
// MaxDirectionCount over the groups, ValueSize (8 doubles, 4 singles) and the
// cube, all cells 0. Throws core::CubeError when the cube cannot be had.
void SizeMeasurement(core::Measurement& m, std::int16_t valueSize);

// The name id of a category's measurements.
constexpr std::int32_t CategoryNameId(std::int16_t category) { return core::kCategoryNameBase + category; }

}  // namespace decoders
