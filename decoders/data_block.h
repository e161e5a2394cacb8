// A decoder's view of the open logfile: its own data block (the section's
// bytes and nothing else), the two block layouts walked record by record or
// sample by sample, and the lookup of its configuration object.
//
// Every length read from the block is checked before it moves a cursor: a
// record or sample whose length is shorter than its header or runs past the
// section ends the decoder with a DecodeError, and a RecordCount that the
// section's bytes cannot hold is refused before anything is sized from it.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "decoders/record_headers.h"
#include "platform/byte_cursor.h"
#include "core/logfile_container.h"

namespace decoders {

// A decoder failure; RunDecoder turns it (like any other exception) into False.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DataBlock {
 public:
  // The data block of section index h of the open logfile (gLogConfig and
  // the file on gLogFileNumber). DecodeError when h is not a data block with
  // a usable header.
  static DataBlock Open(std::int32_t h);
  // The same over a given config and file (tests, tools).
  static DataBlock Open(const core::LogfileConfig& config, std::span<const std::uint8_t> file, std::int32_t h);

  std::int32_t index() const { return index_; }
  const core::BlockHeader& header() const { return header_; }
  std::int32_t RecordCount() const { return header_.RecordCount; }
  std::int16_t Subtype() const { return header_.Subtype; }
  // The id the import dispatches on (SectionNames entry h) and its instance.
  std::int32_t SectionId() const { return sectionId_; }
  std::uint16_t Instance() const;

  // The whole section, and the part from the first record to the section's end.
  const platform::ByteCursor& section() const { return section_; }
  const platform::ByteCursor& records() const { return records_; }
  // 1-based file position of the first record.
  std::int64_t FirstRecordPosition() const { return static_cast<std::int64_t>(records_.base()) + 1; }

  // DecodeError unless RecordCount records of at least minimumRecordSize
  // bytes fit between the first record and the section's end.
  void CheckRecordCount(std::uint64_t minimumRecordSize) const;

 private:
  DataBlock() = default;

  std::int32_t index_ = 0;
  std::int32_t sectionId_ = 0;
  core::BlockHeader header_;
  platform::ByteCursor section_;
  platform::ByteCursor records_;
};

// One record of a record-list block.
struct Record {
  RecordHeader header;
  std::int64_t position = 0;  // 1-based file position of the record's first byte
  // The record's bytes (Length of them), positioned just after the header.
  platform::ByteCursor bytes;
};

// Records back to back: the next record starts Length bytes after the start
// of the current one, whatever was read of it.
class RecordWalk {
 public:
  explicit RecordWalk(const DataBlock& block) : records_(block.records()) {}
  // Reads the record at the current position and moves to the next one.
  // DecodeError for a Length below the header size or past the section.
  Record Next();
  void Rewind() { next_ = 0; }
  // 1-based file position of the record Next reads.
  std::int64_t position() const { return static_cast<std::int64_t>(records_.base() + next_) + 1; }

 private:
  platform::ByteCursor records_;
  std::uint64_t next_ = 0;
};

// One stepped sub-record.
struct SubRecord {
  SubRecordHeader header;
  std::int64_t position = 0;  // 1-based file position of the sub-record's first byte
  // The sub-record's bytes (Length x 4 of them), positioned just after the header.
  platform::ByteCursor bytes;
};

// Sub-records stepped by their Length (in 32-bit words) from a fixed offset
// inside a record to the record's end.
class SubRecordWalk {
 public:
  SubRecordWalk(const Record& record, std::uint64_t firstOffset);
  bool AtEnd() const { return next_ >= record_.size(); }
  // DecodeError for a Length below the header size or past the record.
  SubRecord Next();
  // As Next, except that a sub-record whose Length is 0 or negative (one
  // that would not move the walk on) ends the walk: nullopt, and AtEnd()
  // from then on. nullopt at the end.
  std::optional<SubRecord> NextUnlessStalled();

 private:
  platform::ByteCursor record_;
  std::uint64_t next_;
};

// Consecutive samples of a fixed size, without a header.
class FixedSampleWalk {
 public:
  FixedSampleWalk(const DataBlock& block, std::uint64_t sampleSize);
  // The next sample's bytes.
  platform::ByteCursor Next();
  void Rewind() { records_.Seek(0); }
  std::int64_t position() const { return static_cast<std::int64_t>(records_.absolute()) + 1; }

 private:
  platform::ByteCursor records_;
  std::uint64_t sampleSize_;
};

// Samples that start with a SampleHeader; the next sample starts SampleLength
// bytes after the start of the current one.
struct HeadedSample {
  SampleHeader header;
  std::int64_t position = 0;
  platform::ByteCursor bytes;  // the whole sample, positioned just after the header
};

class SampleHeaderWalk {
 public:
  explicit SampleHeaderWalk(const DataBlock& block) : records_(block.records()) {}
  // DecodeError for a SampleLength below the header size or past the section.
  HeadedSample Next();
  void Rewind() { next_ = 0; }

 private:
  platform::ByteCursor records_;
  std::uint64_t next_ = 0;
};

// Sub-records read back to back: a header, then exactly the body fields the
// decoder knows, then the next header at the position reached. The walk
// stays inside its record.
class BackToBackSubRecords {
 public:
  // Starts just after the record's header.
  explicit BackToBackSubRecords(const Record& record) : cursor_(record.bytes) {}
  // Reads the next sub-record header; its body follows at body().
  // platform::ReadPastEnd when the record ends first.
  SubRecordHeader Next() { return ReadSubRecordHeader(cursor_); }
  // The cursor the decoder reads the body fields from, inside the record.
  platform::ByteCursor& body() { return cursor_; }
  // 1-based file position of the next read.
  std::int64_t position() const { return static_cast<std::int64_t>(cursor_.absolute()) + 1; }

 private:
  platform::ByteCursor cursor_;
};

// A configuration object as decoders look it up: the configuration section
// (type, instance) of the open logfile, gSectionOffset set to its offset,
// gReadPosition to FindConfigObject's result. The cursor runs from the first
// byte after the class name to the section's end; nullopt when the section
// holds no such object; DecodeError when there is no such section.
std::optional<platform::ByteCursor> FindDecoderConfig(std::int32_t type, std::int32_t instance,
                                                      std::string_view className);

}  // namespace decoders
