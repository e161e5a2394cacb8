// A data block of fixed samples that carry tick counts, as the WAN and ATM
// instruments write it (TimeMode 1: the block header's times are
// milliseconds after the log's start, the last one after the first sample).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logwriter/logfile_writer.h"

namespace logwriter {

struct SampleBlock {
  std::uint16_t type = 0;
  std::int16_t subtype = 0;
  ByteWriter samples;
  std::int32_t count = 0;            // samples written
  std::optional<std::int32_t> recordCount;  // RecordCount written; by default count
  std::int64_t firstMs = 0;          // time of the first and the last sample
  std::int64_t lastMs = 0;
  std::string name;
};

inline LogfileBuilder& AddSampleBlock(LogfileBuilder& b, const SampleBlock& block) {
  BlockFields fields;
  fields.Subtype = block.subtype;
  fields.RecordCount = block.recordCount.value_or(block.count);
  fields.RecordsPerPage = 64;
  fields.PageEntrySize = 8;
  if (block.count > 0) {
    fields.FirstTime = static_cast<std::int32_t>(block.firstMs);
    fields.LastTime = static_cast<std::int32_t>(block.lastMs - block.firstMs);
  }
  return b.AddDataBlock(block.type, 0, fields, block.samples, block.name);
}

// Milliseconds of a tick count in milliseconds, or in units of 1.024 ms.
constexpr std::int64_t Milliseconds(std::int64_t ticks) { return ticks; }
constexpr std::int64_t AtmTicksToMs(std::int64_t ticks) { return ticks * 1024 / 1000; }

// The block of samples written as bytes, its times from the first and the
// last sample's tick count (toMs turns one into milliseconds).
template <typename Sample>
SampleBlock SamplesBlock(std::uint16_t type, std::int16_t subtype, const std::vector<Sample>& samples, ByteWriter bytes,
                         std::int64_t (*toMs)(std::int64_t), std::optional<std::int32_t> recordCount,
                         std::string name) {
  SampleBlock block;
  block.type = type;
  block.subtype = subtype;
  block.samples = std::move(bytes);
  block.count = static_cast<std::int32_t>(samples.size());
  block.recordCount = recordCount;
  if (!samples.empty()) {
    block.firstMs = toMs(samples.front().ticks);
    block.lastMs = toMs(samples.back().ticks);
  }
  block.name = std::move(name);
  return block;
}

// The bytes a writer puts where the instruments log something the program
// does not read: a pattern, so that a read at a wrong offset shows.
inline constexpr std::uint8_t kUnreadByte = 0x5C;

}  // namespace logwriter
