// Channel statistics blocks and whole logfiles around them: ATM VPI.VCI
// channels (section types 88 and 89), Frame Relay DLCIs (type 77, subtype
// 41) and X.25 LCNs (type 77, subtype 34). Every record is one sample that
// carries a table of channels. Directions are given in the measurement's
// order; the Frame Relay and X.25 entries hold direction 2's block first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "logwriter/logfile_writer.h"

namespace logwriter {

// The block header of a block whose records carry tick counts: the first
// record's milliseconds since the log's start, the last one's since the first.
BlockFields MillisecondBlockFields(std::int16_t subtype, std::int32_t recordCount, std::uint32_t firstMs,
                                   std::uint32_t lastMs);

// ---------------------------------------------------------------------------
// ATM channels.

inline constexpr std::size_t kAtmChannelHeaderSize = 16;
inline constexpr std::size_t kAtmFixedTableArea = 94208;  // up to software version 20
inline constexpr std::int32_t kAtmWideTable = 0;
inline constexpr std::int32_t kAtmNarrowTable = 1;

struct AtmChannelDirection {
  std::uint32_t bytes = 0;  // running counters
  std::uint32_t hecErrors = 0;
  std::uint32_t clpCells = 0;
  std::uint32_t peakKbps = 0;  // the interval's peak rate
};

struct AtmChannel {
  std::array<std::uint8_t, 4> header{};  // the cell header as logged
  std::array<AtmChannelDirection, 2> directions{};
};

struct AtmChannelRecord {
  std::int32_t ticks = 0;  // units of 1.024 ms since the log's start
  std::int32_t tableKind = kAtmNarrowTable;
  std::vector<AtmChannel> channels;
  std::optional<std::int32_t> channelCount;  // written instead of the table's size
};

// The entry size of a table kind under a software version: 60 bytes for
// kind 1; wide entries of 92 bytes up to version 21, 100 bytes from 22.
std::size_t AtmEntrySize(std::int32_t tableKind, std::int16_t softwareVersion);
// One record as the logging software of softwareVersion writes it (up to
// version 20 a record with channels fills the fixed table area).
ByteWriter AtmChannelRecordBytes(const AtmChannelRecord& record, std::int16_t softwareVersion);

struct AtmChannelLogfile {
  Configuration config = [] {
    Configuration c;
    c.SoftwareVersion = 22;
    c.Basic->InterfaceType = 4;  // E1: 4528 cells per second
    c.Basic->LinkProtocol = 200;
    return c;
  }();
  std::uint16_t type = 88;
  std::vector<AtmChannelRecord> records;
  std::optional<std::int32_t> recordCount;
};
LogfileBuilder BuildAtmChannelLogfile(const AtmChannelLogfile& file);

// ---------------------------------------------------------------------------
// Frame Relay DLCIs.

inline constexpr std::size_t kDlciRecordHeaderSize = 98;
inline constexpr std::size_t kDlciEntrySize = 164;

struct DlciDirection {
  double bytes = 0;  // a running total
  std::uint32_t frames = 0;
  std::uint32_t shortFrames = 0;
  std::uint32_t de = 0;
  std::uint32_t fecn = 0;
  std::uint32_t becn = 0;
  std::uint32_t peakKbps = 0;
};

struct DlciChannel {
  std::int32_t dlci = 16;
  std::array<DlciDirection, 2> directions{};
};

struct DlciRecord {
  std::uint32_t ticks = 0;  // milliseconds since the log's start
  std::int32_t lineRateKbps = 2048;
  std::vector<DlciChannel> channels;
  std::optional<std::int32_t> channelCount;
};

// The record: a SampleHeader, the record header and the entries.
ByteWriter DlciRecordBytes(const DlciRecord& record);

struct DlciLogfile {
  Configuration config;
  std::vector<DlciRecord> records;
  std::optional<std::int32_t> recordCount;
};
LogfileBuilder BuildDlciLogfile(const DlciLogfile& file);

// ---------------------------------------------------------------------------
// X.25 LCNs.

inline constexpr std::size_t kLcnRecordSize = 2270;
inline constexpr std::size_t kLcnSlots = 30;

struct LcnDirection {
  double bytes = 0;  // running totals
  double frames = 0;
  std::uint16_t peakKbps = 0;
};

struct LcnSlot {
  std::int32_t lcn = 1;
  std::array<LcnDirection, 2> directions{};
};

struct LcnRecord {
  std::uint32_t ticks = 0;  // milliseconds since the log's start
  std::int32_t lineRateKbps = 64;
  std::vector<LcnSlot> lcns;                 // at most 30; the rest are written empty
  std::optional<std::int16_t> channelCount;  // slots in use; by default all given
};

// The fixed 2270-byte record: SampleHeader, header, 30 slots, trailer.
ByteWriter LcnRecordBytes(const LcnRecord& record);

struct LcnLogfile {
  Configuration config;
  std::vector<LcnRecord> records;
};
LogfileBuilder BuildLcnLogfile(const LcnLogfile& file);

}  // namespace logwriter
