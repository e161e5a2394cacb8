// LAN vitals sections (type 35) and whole logfiles around them: records of
// format 3 (3360-byte interface block), 4 (5184-byte interface block) and 8
// (sub-records: the interface sub-record 0 and the port bodies of line,
// convergence sub-layer, IMA, ATM and WAN sub-records 1-41), and the
// "LanVitalsConfig" object (configuration section 47) that names the line
// type.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logwriter/example_logfiles.h"
#include "logwriter/logfile_writer.h"

namespace logwriter {

// The values of an interface block by table (0-7) and field (0-26). The
// 3360-byte block of format 3 holds tables 1-7, fields 0-19, and no gauges.
struct LanInterfaceValues {
  std::array<std::array<std::uint64_t, 27>, 8> counters{};
  std::array<std::array<std::int32_t, 27>, 8> gauges{};  // tenths
  std::array<std::array<std::uint32_t, 27>, 8> absolute{};
};

// Counters high word first, as the instruments store them in these blocks.
ByteWriter LanInterfaceBlock(const LanInterfaceValues& values);       // 5184 bytes
ByteWriter LanShortInterfaceBlock(const LanInterfaceValues& values);  // 3360 bytes

// The port bodies, each in its own layout.
enum class LanBody { Line8PortT1, Line8PortE1, Line4PortOC3, ConvergenceSublayer, Ima, Atm8Port, Atm4PortOC3, Wan,
                     SubRecord33 };
struct LanBodyValues {
  std::vector<std::uint64_t> counters;  // low word first
  std::vector<std::int32_t> gauges;     // tenths
  std::vector<std::uint32_t> absolute;
};
// The body in its layout; std::invalid_argument for more values than it holds.
ByteWriter LanBodyBytes(LanBody kind, const LanBodyValues& values);
// The body kind of a port sub-record id for a line type (24, 25 or 26 for
// the line and ATM families).
LanBody LanBodyOf(std::uint16_t id, std::int16_t lineType);

// Sub-records of a format-8 record: the header, the 16-bit format field, a
// 22-byte block and the body; or, for id 0, the header, the format field, a
// 162-byte block with the time, and the 5184-byte interface block.
ByteWriter LanPortSubRecord(std::uint16_t id, const ByteWriter& body, std::int16_t format = 8);
ByteWriter LanInterfaceSubRecord(std::int32_t seconds, std::int32_t nanoseconds, const LanInterfaceValues& values);
// A sub-record header with any length (in 32-bit words), then the bytes.
ByteWriter LanRawSubRecord(std::int32_t lengthWords, std::uint16_t id, const ByteWriter& bytes);

struct LanVitalsRecord {
  std::int16_t format = 8;
  std::int32_t seconds = 0;
  std::int32_t nanoseconds = 0;
  // The lead sub-record header's subtype: by default 0 (the interface data is
  // there) for formats 3 and 4 and for format-8 records with an interface.
  std::optional<std::uint16_t> leadSubtype;
  // Formats 3 and 4: the record's interface block; format 8: sub-record 0.
  std::optional<LanInterfaceValues> interface;
  // Format 8: the sub-records after sub-record 0, as written.
  std::vector<ByteWriter> subRecords;
};
ByteWriter LanVitalsRecordBytes(const LanVitalsRecord& record);

// "LanVitalsConfig" in the layout of a first record of format 3, or of 4
// and 8 (with listCount 32-bit entries before the link protocol).
ByteWriter LanVitalsConfigData(std::int16_t recordFormat, std::int16_t lineType, std::int16_t linkProtocol,
                               std::int16_t listCount = 2);

struct LanLogfile {
  std::uint8_t technology = kLan;
  Configuration config;
  std::int16_t lineType = 10;
  std::int16_t linkProtocol = 0;  // of the object; 0 takes the logfile's
  std::uint16_t instance = 1;
  std::optional<std::int16_t> configListCount;  // default 2
  bool withVitalsConfig = true;
  std::vector<LanVitalsRecord> records;
  std::string blockName = "LAN Vitals";
  bool withNames = true;
};

// The configuration sections, the vitals configuration (its layout by the
// first record's format), the vitals block (header times from the first and
// last record) and the names section.
LogfileBuilder BuildLanLogfile(const LanLogfile& file);

// Small vitals logfiles of every record format and line card, some with
// damaged sub-records: the seeds of the vitals decoder's fuzz target.
std::vector<NamedLogfile> LanVitalsExamples();

}  // namespace logwriter
