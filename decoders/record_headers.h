// The three headers inside measurement data blocks, shared by every decoder:
// RecordHeader at the start of each record of a record-list block,
// SubRecordHeader at the start of each sub-record inside a record, and
// SampleHeader at the start of each sample of the fixed-sample blocks that
// carry one. All little-endian, read field by field through a cursor.
#pragma once

#include <array>
#include <cstdint>

#include "platform/byte_cursor.h"

namespace decoders {

inline constexpr std::uint64_t kRecordHeaderSize = 12;
inline constexpr std::uint64_t kSubRecordHeaderSize = 8;
inline constexpr std::uint64_t kSampleHeaderSize = 22;

struct RecordHeader {
  std::int32_t Length = 0;       // bytes from this record's start to the next record's start
  std::int32_t Seconds = 0;      // record time, seconds since 1970-01-01
  std::int32_t Nanoseconds = 0;  // sub-second part of the time
};

struct SubRecordHeader {
  std::int32_t Length = 0;   // size of the whole sub-record, header included, in 32-bit words
  std::int16_t Tag = 0;      // kind of sub-record (-2039 RTP statistics, -2038 RTCP, ...)
  std::int16_t Subtype = 0;  // variant of the sub-record
};

struct SampleHeader {
  std::uint8_t Unused1 = 0;
  std::array<char, 13> Text{};  // not used
  std::int32_t Unused2 = 0;
  std::int32_t SampleLength = 0;  // bytes from this sample's start to the next sample's start
};

// Each reads its header at the cursor and moves past it; platform::ReadPastEnd
// when the bytes are not there.
RecordHeader ReadRecordHeader(platform::ByteCursor& cursor);
SubRecordHeader ReadSubRecordHeader(platform::ByteCursor& cursor);
SampleHeader ReadSampleHeader(platform::ByteCursor& cursor);

}  // namespace decoders
