// The file side of the LAN vitals decoder (section type 35): the records of
// a vitals section, the configuration object "LanVitalsConfig" that names
// the line type, the first-record scan that tells which sub-records the
// section carries, the reading of one record into the stores that keep the
// latest and the previous data, and the two getters that turn the stored
// counters into per-interval values.
//
// A record is a RecordHeader, the lead SubRecordHeader, a 16-bit record
// format, and then by format:
//   3: a 130-byte block (seconds at record offset 28, nanoseconds at 32) and
//      the 3360-byte interface block at offset 152;
//   4: a 162-byte block (the same two times) and the 5184-byte interface
//      block at offset 184;
//   8 and above: a 94-byte block, then sub-records from offset 116 to the
//      record's end. Sub-record 0 carries the sample time (sub-record offsets
//      16 and 20) and a 5184-byte interface block at offset 172; the others
//      (line, convergence sub-layer, IMA, ATM and WAN bodies of ports 1 to 8,
//      and sub-record 33) their body at offset 32.
// Interface blocks store their 64-bit counters high word first, the port
// bodies low word first.
//
// Everything here is read through cursors over the section's own bytes. The
// stores hold windows into the file, checked to be whole when taken, so a
// getter never reads past what was checked.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoders/data_block.h"
#include "platform/byte_cursor.h"
#include "core/logfile_container.h"
#include "core/measurement_store.h"

namespace decoders::lan {

inline constexpr std::int16_t kPortCount = 8;
// Sub-records with ids above this are skipped.
inline constexpr std::uint16_t kLastSubRecordId = 41;

// The first id of each family of port sub-records (ids base .. base + 7 are
// ports 1 .. 8), and the one sub-record 33.
enum PortBase : std::int16_t {
  kLineBase = 1,
  kConvergenceBase = 9,
  kImaBase = 17,
  kAtmBase = 25,
  kSubRecord33 = 33,
  kWanBase = 34,
};

// Line types the decoder treats specially.
inline constexpr std::int16_t kLineType8PortT1 = 24;
inline constexpr std::int16_t kLineType8PortE1 = 25;
inline constexpr std::int16_t kLineType4PortOC3 = 26;
inline constexpr std::int16_t kInterfaceTypeOC12 = 19;
inline constexpr std::int16_t kLinkProtocolAtm = 200;

// The smallest record of a vitals section: header, lead sub-record header,
// format and the 94-byte block of a format-8 record (formats 3 and 4 are far
// larger). A record count the section cannot hold at this size is refused
// before anything is sized from it.
inline constexpr std::uint64_t kMinimumRecordSize = 116;

// The port of a port sub-record: 1 to 8 for ids 1-32 and 34-41, 0 for 0, 33
// and any other id.
std::int16_t PortOfSubRecord(std::uint32_t id);

// What "LanVitalsConfig" says, for the first record's format.
struct VitalsConfig {
  std::int16_t LineType = 0;
  // 200 = ATM; a logged 0 (and the format-3 object, which has none) takes the
  // logfile's link protocol.
  std::int16_t LinkProtocol = 0;
};

// Reads the object in the configuration section (type 47) of the data
// section's instance, in the layout of the first record's format (3, or 4
// and 8). nullopt when there is no such section or object or the format is
// another; DecodeError when the object cannot be read (a list count of 0 or
// less, bytes missing). Sets gSectionOffset and gReadPosition like every
// configuration reader.
std::optional<VitalsConfig> ReadVitalsConfig(const core::LogfileConfig& config, std::span<const std::uint8_t> file,
                                             std::uint16_t instance, std::int16_t recordFormat);

// How a getter reads a field: its per-interval difference, its current
// count (no difference), a gauge reading (stored tenths / 10) or an
// absolute value (a 32-bit value such as a peak, never a difference).
enum class CounterRead : std::uint8_t { Delta, Current, Gauge, Absolute };

// The body layouts of port sub-records and of sub-record 33. The line and
// ATM bodies come in the layout of the line type (or, during the first-record
// scan, of the logfile's interface type); a body taken in one layout reads as
// zero when asked for in another.
enum class BodyKind : std::uint8_t { None, Line24, Line25, Line26, Convergence, Ima, Atm2425, Atm26, Wan, SubRecord33 };

// A body as stored: its layout and its bytes (None: all zero, nothing taken).
struct Body {
  BodyKind kind = BodyKind::None;
  platform::ByteCursor bytes;
};

// An interface block as stored: 3360 bytes from a format-3 record, 5184
// from any other, or nothing taken yet (all zero).
enum class InterfaceLayout : std::uint8_t { None, Short3360, Long5184 };
struct InterfaceBlock {
  InterfaceLayout layout = InterfaceLayout::None;
  platform::ByteCursor bytes;
};

// The latest and the previous copy of one store.
template <typename T>
struct StoreCopies {
  T latest;
  T previous;
  void Renew(const T& fresh) {
    previous = latest;
    latest = fresh;
  }
};

// One vitals section being decoded: the flags of its first record and the
// stores. Lives for one DecodeVitals call.
class VitalsSection {
 public:
  // The first-record scan: reads the first record's format, marks the
  // sub-records it holds, loads the bodies of a format-8 first record into
  // the latest stores (previous copies stay zero), and sets the port-data
  // flag. In an OC12 logfile (interface type 19) a port sub-record makes the
  // logfile a 4-Port OC3 one: config.InterfaceType and entry.InterfaceType
  // become 26, for the rest of this logfile's import. DecodeError when the
  // first record cannot be read.
  static VitalsSection Scan(const DataBlock& block, core::LogfileConfig& config, core::LogFileEntry& entry);

  std::int16_t FirstRecordFormat() const { return firstFormat_; }
  bool HasPortData() const { return portData_; }
  bool SubRecordSeen(std::int32_t id) const;
  // SubRecordSeen(base + k) for some k from 0 to 7.
  bool AnyPortPresent(std::int32_t base) const;

  // The line type the record reads and the getters size the line and ATM
  // bodies by. Set once the configuration object has been read.
  void SetLineType(std::int16_t lineType) { lineType_ = lineType; }
  std::int16_t LineType() const { return lineType_; }

  // The record read: every store the record renews moves its latest copy to
  // previous and takes the new data; returns the sample's time (0 when the
  // record carries none). DecodeError when the record's bytes are not there.
  core::SampleTime ReadRecord(const Record& record);

  // One value of the latest interface block: field of table (tables 0-7,
  // fields 0-26; anything else is a DecodeError). A table or field that the
  // block's layout does not hold (table 0 and fields 20-26 of a 3360-byte
  // block) is not available: 0. A 64-bit counter that fell was reset: its
  // difference is the new count.
  double GetVitalsCounter(std::int32_t field, std::int32_t table, CounterRead read) const;

  // One value of the port bodies or of sub-record 33. baseId picks the body
  // family (1-8 line, 9-16 convergence sub-layer, 17-24 IMA, 25-32 ATM, 33
  // sub-record 33, 34-41 WAN); port 1 to 8 picks one port, 0 (or below) adds
  // ports 1 to 8 up. Differences are taken on the sum (a sum that fell was a
  // reset). Gauges (line bodies only) give the mean of the readings that are
  // not 0; absolute values come from the convergence sub-layer, ATM and
  // sub-record 33 bodies. A field beyond its list is a DecodeError.
  double GetMultiportCounter(std::int32_t field, std::int32_t baseId, std::int32_t port, CounterRead read) const;

 private:
  // Line, convergence sub-layer, IMA, ATM and WAN bodies of each port.
  static constexpr std::size_t kPortFamilies = 5;

  VitalsSection() = default;
  // What the first-record scan may change: the logfile's interface type.
  struct FirstRecordScan {
    core::LogfileConfig& config;
    core::LogFileEntry& entry;
  };
  // Takes the sub-records of a format-8 record: with scan, the first-record
  // scan (bodies sized by the logfile's interface type, latest copies only,
  // flags set); without, the record read (bodies sized by the line type).
  // Returns the sample time of sub-record 0, when there is one.
  std::optional<core::SampleTime> TakeSubRecords(const Record& record, FirstRecordScan* scan);

  std::int16_t firstFormat_ = 0;
  bool portData_ = false;
  std::array<bool, kLastSubRecordId + 1> seen_{};
  std::int16_t lineType_ = 0;
  // The logfile's interface type once the scan is done (26 after the OC12 rule).
  std::int16_t interfaceType_ = 0;

  StoreCopies<InterfaceBlock> interface_;
  std::array<std::array<StoreCopies<Body>, kPortFamilies>, kPortCount> ports_{};
  StoreCopies<Body> subRecord33_;
};

}  // namespace decoders::lan
