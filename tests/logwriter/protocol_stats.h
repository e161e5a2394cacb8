// Protocol statistics blocks (section type 29) and whole LAN logfiles around
// them: every record carries the analyser's whole protocol (or channel)
// table as back-to-back sub-records, read by the protocol statistics decoder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "logwriter/logfile_writer.h"

namespace logwriter {

inline constexpr std::int16_t kProtStatsTag = 29;  // not read
inline constexpr std::int16_t kProtTableHeader = 100;
inline constexpr std::int16_t kProtTotals = 110;
inline constexpr std::int16_t kProtEntry = 120;

// Entry sizes by kind 1-6, without channel block or label stack.
inline constexpr std::array<std::size_t, 6> kProtEntrySizes = {132, 260, 136, 264, 264, 280};

// One table entry. Each kind writes what it carries: kinds 1 and 3 one
// direction block, the others two; counters 0-5 of each block (all 17 for
// kind 6); channel counters 0-2 (kind 4), 0-5 (kind 5) or 0-9 (kind 6) in
// modes 10 and 11; the label stack in mode 12 (kinds 5 and 6).
struct ProtEntry {
  std::int16_t type = 16;
  std::int16_t key = 6;
  std::uint8_t atmErrorKind = 0;  // kind 6: byte 5
  std::array<std::array<std::uint64_t, 17>, 2> counters{};
  std::array<std::array<std::uint64_t, 10>, 2> channel{};
  std::array<std::int32_t, 8> labelStack{};
};

struct ProtStatsRecord {
  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
  // The table's own time; by default the record's.
  std::optional<std::int32_t> tableSeconds;
  std::optional<std::int32_t> tableNanoseconds;
  std::uint8_t kind = 1;
  std::vector<ProtEntry> entries;
  std::optional<std::int32_t> entryCount;  // written instead of the entries' count
  bool withTable = true;   // false: a record holding one sub-record of another subtype
  bool withTotals = true;  // the subtype-110 totals between header and entries
  bool withTrailer = false;  // a sub-record of another subtype after the entries
};

// One entry's bytes in a mode.
ByteWriter ProtEntryBytes(const ProtEntry& entry, std::uint8_t kind, std::int32_t mode);
ByteWriter ProtStatsRecordBytes(const ProtStatsRecord& record, std::int32_t mode);
ByteWriter ProtStatsRecords(std::span<const ProtStatsRecord> records, std::int32_t mode);

struct ProtStatsLogfile {
  Configuration config = FastEthernetConfiguration();
  std::uint16_t instance = 1;
  std::int32_t mode = 0;
  bool withConfigObject = true;  // "LanProtStatsConfig" in section (1, 43, instance)
  std::vector<std::int32_t> configList = {1, 2};
  std::optional<std::int32_t> configListCount;  // written instead of the list's size
  std::vector<ProtStatsRecord> records;
  std::optional<ByteWriter> recordBytes;     // written instead of the records
  std::optional<std::int32_t> recordCount;  // RecordCount; by default the records'
  std::string blockName = "Protocol Statistics";
};

// A LAN logfile: configuration sections, the protocol statistics
// configuration section, the block and the names section.
LogfileBuilder BuildProtStatsLogfile(const ProtStatsLogfile& file);

}  // namespace logwriter
