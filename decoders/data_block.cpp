/*
 * Cuts a decoder's data block out of the logfile and walks it. Open validates the section index
 * and the first-record offset, then keeps two cursors: the whole section, and the part from the
 * first record on. The walks each keep a byte offset and advance it only through TakeFramed, which
 * checks a declared length first. FindDecoderConfig sets gSectionOffset before calling
 * FindConfigObject, and that call's gReadPosition places the returned cursor.
 */
#include "data_block.h"

#include <string>

namespace decoders {

using platform::ByteCursor;

DataBlock DataBlock::Open(std::int32_t h) { return Open(gLogConfig, core::LogfileBytes(), h); }

DataBlock DataBlock::Open(const core::LogfileConfig& config, std::span<const std::uint8_t> file, std::int32_t h) {
  // Each of the four tables is indexed by h - 1 below, so h must lie within all of them, not just
  // within Sections.
  if (h < 1 || static_cast<std::size_t>(h) > config.Sections.size() ||
      static_cast<std::size_t>(h) > config.BlockHeaders.size() ||
      static_cast<std::size_t>(h) > config.FirstRecordOffsets.size() ||
      static_cast<std::size_t>(h) > config.SectionNames.size()) {
    throw DecodeError("no section " + std::to_string(h));
  }
  const auto i = static_cast<std::size_t>(h - 1);
  const std::int64_t first = config.FirstRecordOffsets[i];
  if (first < 1) throw DecodeError("section " + std::to_string(h) + " is not a usable data block");
  DataBlock block;
  block.index_ = h;
  block.sectionId_ = config.SectionNames[i].Id;
  block.header_ = config.BlockHeaders[i];
  block.section_ = core::SectionBytes(config, file, h);
  // FirstRecordOffsets are 1-based, so one is taken off. A start equal to the section's end is
  // allowed and gives an empty records cursor. Example: with base 100 and size 50, first 151 gives
  // start 150 and no records; first 152 is refused.
  const auto start = static_cast<std::uint64_t>(first - 1);
  if (start < block.section_.base() || start - block.section_.base() > block.section_.size()) {
    throw DecodeError("first record of section " + std::to_string(h) + " outside the section");
  }
  block.records_ = block.section_.Window(start - block.section_.base(),
                                         block.section_.size() - (start - block.section_.base()));
  return block;
}

std::uint16_t DataBlock::Instance() const { return GetSectionInstance(sectionId_); }

void DataBlock::CheckRecordCount(std::uint64_t minimumRecordSize) const {
  if (header_.RecordCount < 0) throw DecodeError("negative record count");
  std::uint64_t needed = 0;
  // CheckedMul keeps a huge RecordCount from wrapping into a small product. Example: 1000 records
  // of at least 16 bytes need 16000 bytes after the first record.
  if (!platform::CheckedMul(static_cast<std::uint64_t>(header_.RecordCount), minimumRecordSize, needed) ||
      needed > records_.size()) {
    throw DecodeError(std::to_string(header_.RecordCount) + " records do not fit in section " +
                      std::to_string(index_));
  }
}

namespace {

// The length bytes at offset next of area, positioned just after their
// header; next moves past them. A length shorter than the header or past the
// area's end is a DecodeError (a zero length would otherwise walk in place).
ByteCursor TakeFramed(const ByteCursor& area, std::uint64_t& next, std::int64_t length, std::uint64_t headerSize,
                      const char* what, std::int64_t position) {
  // Callers keep next within the area, since each move adds at most what remains, so this
  // subtraction cannot wrap.
  if (length < static_cast<std::int64_t>(headerSize) || static_cast<std::uint64_t>(length) > area.size() - next) {
    throw DecodeError(std::string(what) + " length " + std::to_string(length) + " at position " +
                      std::to_string(position));
  }
  ByteCursor bytes = area.Window(next, static_cast<std::uint64_t>(length));
  bytes.Seek(headerSize);
  next += static_cast<std::uint64_t>(length);
  return bytes;
}

}  // namespace

Record RecordWalk::Next() {
  // The header is read through a throwaway cursor; next_ itself moves only in TakeFramed, once
  // Length has been checked.
  ByteCursor at = records_.Window(next_, records_.size() - next_);
  Record record;
  // base() is the 0-based file offset, so one is added, as FirstRecordPosition does.
  record.position = static_cast<std::int64_t>(at.base()) + 1;
  record.header = ReadRecordHeader(at);
  record.bytes = TakeFramed(records_, next_, record.header.Length, kRecordHeaderSize, "record", record.position);
  return record;
}

SubRecordWalk::SubRecordWalk(const Record& record, std::uint64_t firstOffset)
    : record_(record.bytes.Window(0, record.bytes.size())), next_(firstOffset) {}

SubRecord SubRecordWalk::Next() {
  // Only a firstOffset past the record can trip this, because each Next leaves next_ at the
  // record's end at most.
  if (next_ > record_.size()) throw DecodeError("sub-record past its record");
  ByteCursor at = record_.Window(next_, record_.size() - next_);
  SubRecord sub;
  sub.position = static_cast<std::int64_t>(at.base()) + 1;
  sub.header = ReadSubRecordHeader(at);
  // The length counts 32-bit words.
  sub.bytes = TakeFramed(record_, next_, std::int64_t{sub.header.Length} * 4, kSubRecordHeaderSize, "sub-record",
                         sub.position);
  return sub;
}

std::optional<SubRecord> SubRecordWalk::NextUnlessStalled() {
  if (AtEnd()) return std::nullopt;
  ByteCursor at = record_.Window(next_, record_.size() - next_);
  // This peeks at the header without moving. Next would throw for these lengths, so the walk is
  // ended quietly instead.
  if (ReadSubRecordHeader(at).Length <= 0) {
    next_ = record_.size();
    return std::nullopt;
  }
  return Next();
}

FixedSampleWalk::FixedSampleWalk(const DataBlock& block, std::uint64_t sampleSize)
    : records_(block.records()), sampleSize_(sampleSize) {
  // A zero size would never advance the cursor.
  if (sampleSize_ == 0) throw DecodeError("fixed samples of size 0");
}

ByteCursor FixedSampleWalk::Next() { return records_.Take(sampleSize_); }

HeadedSample SampleHeaderWalk::Next() {
  ByteCursor at = records_.Window(next_, records_.size() - next_);
  HeadedSample sample;
  sample.position = static_cast<std::int64_t>(at.base()) + 1;
  sample.header = ReadSampleHeader(at);
  sample.bytes = TakeFramed(records_, next_, sample.header.SampleLength, kSampleHeaderSize, "sample", sample.position);
  return sample;
}

std::optional<ByteCursor> FindDecoderConfig(std::int32_t type, std::int32_t instance, std::string_view className) {
  const std::int32_t k = FindLogSection(1, type, instance);
  if (k == 0) {
    throw DecodeError("no configuration section of type " + std::to_string(type) + ", instance " +
                      std::to_string(instance));
  }
  const auto file = core::LogfileBytes();
  gSectionOffset = gLogConfig.Sections[static_cast<std::size_t>(k - 1)].Offset;
  if (FindConfigObject(k, className) == 0) return std::nullopt;
  ByteCursor section = core::SectionBytes(gLogConfig, file, k);
  // gReadPosition is a 1-based file position, and Seek counts from the section's base. Example:
  // base 1000 and gReadPosition 1021 give Seek(20).
  section.Seek(static_cast<std::uint64_t>(gReadPosition - 1) - section.base());
  return section;
}

}  // namespace decoders
