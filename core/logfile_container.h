// The logfile container reader. A binary logfile is a 104-byte header, a
// directory of sections, configuration sections holding serialised
// configuration objects, and measurement data blocks. The reader checks that
// a file can be used (size, signature, software version, interface type),
// reads the directory, the configuration values the import and the decoders
// need, the section names, the logical filter names and the header of every
// data block into gLogConfig, and answers the lookups every decoder uses.
//
// Every byte is read through a bounds-checked cursor inside the section it
// belongs to. A directory entry that points outside the file is skipped; a
// data block whose header or page index does not fit its section is left
// with RecordCount 0, so nothing decodes it; a configuration object cut off
// by its section's end refuses the file like any other read error.
//
// File offsets are 0-based; positions passed to decoders (FindConfigObject's
// result, FirstRecordOffsets) are 1-based: position p is file offset p - 1.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_cursor.h"

namespace core {

inline constexpr std::uint64_t kLogfileHeaderSize = 104;
inline constexpr std::uint64_t kBlockHeaderSize = 28;
// A file longer than this is refused with reason 407.
inline constexpr std::uint64_t kMaxLogfileSize = 2147483647;

// Refusal reasons (UI texts of the same numbers).
inline constexpr std::int16_t kReasonOldSoftware = 400;
inline constexpr std::int16_t kReasonUnsupportedSoftware = 401;
inline constexpr std::int16_t kReasonUnrecognizedSoftware = 402;
inline constexpr std::int16_t kReasonMissingConfiguration = 403;
inline constexpr std::int16_t kReasonTooLarge = 407;

// Technology codes (the nn of signature 0x2100nn21) the reader names.
inline constexpr std::uint8_t kTechnologyLAN = 0x07;
inline constexpr std::uint8_t kTechnologyGigabit = 0x08;
inline constexpr std::uint8_t kTechnologyATM = 0x0A;
inline constexpr std::uint8_t kTechnologyFrameRelay = 0x0D;
inline constexpr std::uint8_t kTechnologyHDLC = 0x0E;
inline constexpr std::uint8_t kTechnologyX25 = 0x0F;
inline constexpr std::uint8_t kTechnologyISDN = 0x10;
inline constexpr std::uint8_t kTechnologyPPP = 0x11;
inline constexpr std::uint8_t kTechnologyBERT = 0x14;
inline constexpr std::uint8_t kTechnology17 = 0x17;

constexpr std::uint32_t MakeSignature(std::uint8_t technology) {
  return 0x21000021u | static_cast<std::uint32_t>(technology) << 8;
}

struct SectionEntry {
  std::int32_t Id = 0;         // 0 for an entry that lies outside the file
  std::int32_t RawOffset = 0;  // the directory word as stored
  std::int64_t Offset = 0;     // RawOffset read as unsigned
  std::int64_t Length = 0;     // implied by the next entry's offset; 0 for a skipped entry
};

struct SectionName {
  std::int32_t Id = 0;  // from the names section, else the directory id
  QString Name;
};

struct BlockHeader {
  std::int16_t Subtype = 0;
  std::int16_t Unused1 = 0;
  std::int32_t RecordCount = 0;  // 0 for a block that cannot be used
  std::int16_t RecordsPerPage = 0;
  std::int16_t PageEntrySize = 0;
  std::int32_t FirstTime = 0;  // seconds since 1970-01-01 (converted when TimeMode is 1)
  std::int32_t Unused2 = 0;
  std::int32_t LastTime = 0;
  std::int32_t LastNanoseconds = 0;
  bool operator==(const BlockHeader&) const = default;
};

struct LogfileConfig {
  std::uint32_t Signature = 0;
  std::array<std::uint8_t, 100> HeaderRest{};  // header bytes 4..103, not interpreted
  std::int32_t SectionCount = 0;               // 0..65535
  std::vector<SectionEntry> Sections;          // element i - 1 for section i
  std::int16_t SoftwareVersion = 0;
  // From "CBasicConfig".
  std::int16_t InterfaceType = 0;
  std::int32_t StartTime = 0;
  std::int64_t LineRateLN = 0;  // logged as unsigned 32-bit
  std::int64_t LineRateEQ = 0;
  std::int16_t LinkProtocol = 0;  // 200 = ATM
  std::int32_t TimeOffset = 0;
  std::int16_t TimeMode = 0;  // 1: block times in milliseconds; 0: seconds
  std::int32_t ZoneHours = 0;
  // From the interface objects.
  std::int16_t LanMode = 0;  // 0-3 hub and node, 4 hub only, 5 node only
  std::int16_t TestMode = 0;  // 9 or 10: the vitals block holds BERT results
  std::int16_t Framing = 0;
  std::int16_t CellMapping = 0;  // ATM DS3/E3: 0 cell delineation, 1 PLCP
  std::uint8_t UniNni = 0;
  std::int16_t FilterCount = 0;  // at most 16, 12 for the ATM signature
  std::vector<QString> FilterNames;
  std::uint8_t IntervalCounters = 0;  // non-zero: logged counters are already per interval
  std::vector<SectionName> SectionNames;
  std::vector<BlockHeader> BlockHeaders;        // filled for data blocks only
  std::vector<std::int64_t> FirstRecordOffsets;  // 1-based position; 0 when the block cannot be used

  std::uint8_t TechnologyCode() const { return static_cast<std::uint8_t>(Signature >> 8 & 0xFF); }
  bool IsAtmSignature() const { return Signature == MakeSignature(kTechnologyATM); }
  bool IsWanSignature() const;
};

// The outcome of reading a container. reason is the code in force when the
// file was refused (0 when it was refused before any code applied, which
// only happens to a file too short for its header and directory).
struct ContainerVerdict {
  bool accepted = false;
  std::int16_t reason = 0;
  std::string detail;  // what went wrong, for a refusal without a reason
};

// Reads a whole container held in memory into config (which starts empty).
// Shows nothing and closes nothing: ReadLogfileConfig does that.
ContainerVerdict ReadContainer(std::span<const std::uint8_t> file, LogfileConfig& config);

// The technology name of a signature ("" for codes without one).
QString TechnologyName(std::uint32_t signature);

// The interface class name searched in section type 1 ("" when none).
std::string_view InterfaceClassName(std::uint32_t signature, std::int16_t interfaceType);

// The bytes of section index (1-based). Throws std::out_of_range for an
// index outside the directory and platform::ReadPastEnd for a section that
// lies outside the file.
platform::ByteCursor SectionBytes(const LogfileConfig& config, std::span<const std::uint8_t> file,
                                  std::int32_t index);

// FindLogSection and FindConfigObject over a given config and file.
std::int32_t FindLogSection(const LogfileConfig& config, std::int16_t configFlag, std::int32_t type,
                            std::int32_t instance);
std::int64_t FindConfigObject(const LogfileConfig& config, std::span<const std::uint8_t> file, std::int32_t index,
                              std::string_view className);

// Reads the 28-byte block header at the cursor and converts its times for
// TimeMode 1. Throws platform::ReadPastEnd when the bytes are missing and
// std::overflow_error when a converted time does not fit in 32 bits.
BlockHeader ReadBlockHeader(platform::ByteCursor& cursor, std::int16_t timeMode, std::int32_t startTime);

// The open logfile's bytes (the file on gLogFileNumber); throws
// core::FileError when none is open or it cannot be read.
std::span<const std::uint8_t> LogfileBytes();

// The messages of a logfile that cannot be imported for a reason of its own
// rather than its contents: "<name> is damaged or incomplete and can't be
// included in this report." (also a file changed by another program while
// it was read), and "<name> is too large for the memory available and can't
// be included in this report."
QString DamagedLogfileMessage(const QString& name);
QString TooLargeForMemoryMessage(const QString& name);

}  // namespace core

// What the container reader knows of the logfile open on this thread (each
// logfile of a report may be imported on a thread of its own).
extern thread_local core::LogfileConfig gLogConfig;
// The reason code (400-407) of this thread's last refusal; 0 when none.
extern thread_local std::int16_t gLogErrorCode;
// Offset of the configuration section being read, and the result of the
// last FindConfigObject, on this thread.
extern thread_local std::int64_t gSectionOffset;
extern thread_local std::int64_t gReadPosition;

// Reads the file open on gLogFileNumber into gLogConfig. True when it can be
// used (the file stays open). False after the refusal message, with the
// file closed: the file's path, then the UI text of the reason, or for a
// damaged or unreadable file a message of our own naming it.
bool ReadLogfileConfig();

QString GetTechnologyName(const core::LogfileConfig& config);
// The 28-byte block header at 0-based file offset of the open logfile,
// times converted by gLogConfig's TimeMode and StartTime.
core::BlockHeader ReadBlockHeader(std::int64_t offset);
// offset + 28 + pages x (PageEntrySize + 24) + 1, pages = RecordCount /
// RecordsPerPage rounded up: the 1-based position of the block's first
// record. 0 when the header cannot give one (RecordsPerPage 0 or below, a
// negative RecordCount or PageEntrySize).
std::int64_t GetFirstRecordOffset(const core::BlockHeader& header, std::int64_t offset);
// The first section index whose directory id has that configuration flag
// (1 or 0), type and instance; 0 when none.
std::int32_t FindLogSection(std::int16_t configFlag, std::int32_t type, std::int32_t instance);
std::uint16_t GetSectionType(std::int32_t id);      // bits 0-15
std::uint16_t GetSectionInstance(std::int32_t id);  // bits 16-30
std::int16_t IsConfigSection(std::int32_t id);      // 1 when bit 31 is set
// The 1-based position of the first byte after the first occurrence of
// className in section index that is preceded by its 16-bit length; 0 when
// there is none. Reads only inside the section. Sets gReadPosition.
std::int64_t FindConfigObject(std::int32_t sectionIndex, std::string_view className);
