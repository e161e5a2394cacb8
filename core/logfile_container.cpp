/*
 * Reads a logfile's container into the thread's LogfileConfig: the signature and header, the
 * section directory, and the configuration objects the decoders need, deciding whether the file is
 * accepted. ReadContainer runs Reader's steps in a fixed order, each filling fields that later
 * steps use. It turns Refused, ReadPastEnd and allocation failures into a ContainerVerdict.
 * ReadLogfileConfig applies this to the file at gLogFileNumber and, on refusal, shows a message
 * and closes the file. The remaining free functions find sections by id and objects by their
 * length-prefixed class name, and decode block headers and first-record offsets.
 */
#include "logfile_container.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>

#include "platform/file_names.h"
#include "platform/ui_seam.h"
#include "core/code_page.h"
#include "core/conversions.h"
#include "core/data_files.h"
#include "core/text_lookup.h"

// Per-thread, like the file numbers, so imports on different threads keep separate configurations.
thread_local core::LogfileConfig gLogConfig;
thread_local std::int16_t gLogErrorCode = 0;
thread_local std::int64_t gSectionOffset = 0;
thread_local std::int64_t gReadPosition = 0;

namespace core {
namespace {

using platform::ByteCursor;
using platform::ReadPastEnd;

// refusal is the reason code for refusing files of this code. timeMode is copied into the config
// and selects how ReadBlockHeader converts block times.
struct Technology {
  std::uint8_t code;
  const char* name;
  std::int16_t refusal;  // 0: accepted
  std::int16_t timeMode;
};

// Codes given as literal numbers are refused with a reason. Codes named by kTechnology constants
// are accepted, with time mode 1 for ATM and the WAN-style technologies. FindTechnology takes the
// first matching code.
constexpr Technology kTechnologies[] = {
    {0x00, "Frame Relay", kReasonOldSoftware, 0},
    {0x01, "HDLC", kReasonOldSoftware, 0},
    {0x02, "X25", kReasonOldSoftware, 0},
    {0x03, "ISDN", kReasonOldSoftware, 0},
    {0x04, "PPP", kReasonOldSoftware, 0},
    {0x06, "ATM", kReasonOldSoftware, 0},
    {0x09, "BERT", kReasonOldSoftware, 0},
    {0x12, "ATM-DXI", kReasonUnsupportedSoftware, 0},
    {0x13, "LAPV", kReasonUnsupportedSoftware, 0},
    {0x15, "COP", kReasonUnsupportedSoftware, 0},
    {kTechnologyLAN, "LAN", 0, 0},
    {kTechnologyGigabit, "Gigabit", 0, 0},
    {kTechnologyATM, "ATM", 0, 1},
    {kTechnologyFrameRelay, "Frame Relay", 0, 1},
    {kTechnologyHDLC, "HDLC", 0, 1},
    {kTechnologyX25, "X25", 0, 1},
    {kTechnologyISDN, "ISDN", 0, 1},
    {kTechnologyPPP, "PPP", 0, 1},
    {kTechnologyBERT, "BERT", 0, 1},
    {kTechnology17, "", 0, 0},
};

const Technology* FindTechnology(std::uint32_t signature) {
  // Only the second-lowest byte may vary: the other three bytes must match the fixed pattern, and
  // that byte is the technology code.
  if ((signature & 0xFFFF00FFu) != 0x21000021u) return nullptr;
  const auto code = static_cast<std::uint8_t>(signature >> 8 & 0xFF);
  for (const auto& t : kTechnologies) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

struct InterfaceClass {
  std::int16_t type;
  std::string_view name;
};

// Class names by interface type, one table per technology family. InterfaceClassName picks the
// table from the signature, then the entry by type.
constexpr InterfaceClass kLanRowClasses[] = {
    {1, "CWanT3Interface"},         {2, "CWanE3Interface"},          {3, "CWanT1Interface"},
    {4, "CWanE1Interface"},         {5, "CWanVSeriesInterface"},     {7, "CWanOC3Interface"},
    {9, "CWanUTPInterface"},        {10, "LanEthernetInterface"},    {11, "LanFastEthernetInterface"},
    {12, "LanGigaEthernetInterface"}, {13, "LanTokenRingInterface"}, {15, "LanFDDIInterface"},
    {16, "CWanHSSIInterface"},      {18, "CWanUTP25Interface"},      {19, "CWanOC12Interface"},
    {21, "CWanSTM1eInterface"},     {24, "CWan8PortT1Interface"},    {25, "CWan8PortE1Interface"},
};
constexpr InterfaceClass kGigabitRowClasses[] = {{12, "CGigaEthernet"}};
constexpr InterfaceClass kAtmRowClasses[] = {
    {1, "CDS3"}, {2, "ES3"}, {3, "CATMT1"}, {4, "CATME1"}, {7, "COC3"}, {21, "CSTM1E"},
};
constexpr InterfaceClass kWanRowClasses[] = {
    {1, "CWANT3"}, {2, "CWANE3"},  {3, "CWANT1"},   {4, "CWANE1"}, {5, "CWANVSeries"},   {6, "CBRI"},
    {7, "CWANOC3"}, {14, "CWANDDS"}, {16, "CWANHSSI"}, {17, "CU"},   {22, "CWANVSeries10"},
};

// ATM line rates (cells per second) fixed by interface type.
struct AtmRate {
  std::int16_t type;
  std::int64_t rate;
};
// For ATM files of these types, these fixed rates replace both line rates read from the basic
// object.
constexpr AtmRate kAtmLineRates[] = {{1, 104268}, {2, 86890}, {3, 3623}, {4, 4528}, {7, 353211}};

// Types 8, 20 and 23, and any type below 1 or above 25, are refused by ReadBasicConfig.
bool IsAcceptedInterfaceType(std::int16_t type) {
  return (type >= 1 && type <= 7) || (type >= 9 && type <= 19) || type == 21 || type == 22 || type == 24 ||
         type == 25;
}

bool IsLanInterfaceType(std::int16_t type) { return (type >= 10 && type <= 13) || type == 15; }

// Section names when the file has no names section.
QString NameByType(const LogfileConfig& c, std::int32_t id) {
  // Used only when the file has no names section. For some types the name depends on the signature
  // or the test mode, so this must run after ReadInterfaceObjects has set TestMode.
  switch (GetSectionType(id)) {
    case 6:
      if (c.Signature == MakeSignature(kTechnologyGigabit)) return QStringLiteral("Gigabit Vitals");
      if (c.TestMode == 9 || c.TestMode == 10) return QStringLiteral("BERT Results");
      return QStringLiteral("Line Vitals");
    case 7: return QStringLiteral("Line Status");
    case 27: return QStringLiteral("BERT Results");
    case 73: return QStringLiteral("LMI Expert Stats");
    case 75: return QStringLiteral("CIR Stats");
    case 77:
      if (c.Signature == MakeSignature(kTechnologyFrameRelay)) return QStringLiteral("Enhanced DLCI Stats");
      if (c.Signature == MakeSignature(kTechnologyX25)) return QStringLiteral("Enhanced LCN Stats");
      return {};
    case 88:
    case 89: return QStringLiteral("Enhanced VPVC Stats");
    default: return {};
  }
}

// A refusal with the reason in force.
struct Refused {
  // Thrown inside Reader and caught in ReadContainer; it carries only the reason code, with no
  // detail text.
  std::int16_t reason;
};

// The cursor over section index from 1-based position p (within the section).
ByteCursor CursorAtPosition(const LogfileConfig& c, std::span<const std::uint8_t> file, std::int32_t index,
                            std::int64_t position) {
  // position is a 1-based file position and must fall inside the section's window. Seek makes it
  // window-relative: position 1001 in a section based at 900 seeks to 100.
  ByteCursor section = SectionBytes(c, file, index);
  const auto offset = static_cast<std::uint64_t>(position - 1);
  if (position < 1 || offset < section.base()) throw ReadPastEnd("position before its section");
  section.Seek(offset - section.base());
  return section;
}

// A configuration object that the end of its section may cut short: a field
// that lies wholly inside the section reads as stored, one that does not
// reads 0. An object of a kind or size not seen before so costs the file
// only the fields it lacks, never the whole logfile.
class ObjectFields {
 public:
  ObjectFields() = default;
  explicit ObjectFields(ByteCursor data) : data_(data) {}

  std::uint8_t U8(std::uint64_t offset) const { return Has(offset, 1) ? Field(offset, 1).U8() : 0; }
  std::int16_t I16(std::uint64_t offset) const { return Has(offset, 2) ? Field(offset, 2).I16() : 0; }
  std::int32_t I32(std::uint64_t offset) const { return Has(offset, 4) ? Field(offset, 4).I32() : 0; }
  std::uint32_t U32(std::uint64_t offset) const { return Has(offset, 4) ? Field(offset, 4).U32() : 0; }

 private:
  bool Has(std::uint64_t offset, std::uint64_t size) const {
    // Ordered so that offset + size is never computed and cannot overflow: offset is checked
    // against the size first, then size against what is left.
    return offset <= data_.size() && size <= data_.size() - offset;
  }
  ByteCursor Field(std::uint64_t offset, std::uint64_t size) const { return data_.Window(offset, size); }

  ByteCursor data_;
};

// Right-trims blanks, as the filter names are stored padded.
std::string_view RightTrimmed(std::string_view text) {
  // An all-blank text gives npos and so an empty view; "AB  " gives "AB".
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// Fills the LogfileConfig in place. reason_ is the code that refusals and read errors report, and
// basicSection_ and skipped_ carry results from earlier steps to later ones.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> file, LogfileConfig& config) : file_(file), c_(config) {}

  // The order matters: ReadBasicConfig needs basicSection_ from ReadSoftwareVersion,
  // ReadInterfaceObjects needs the interface type, and the name and block steps use the test mode
  // and the directory.
  void Read() {
    ReadHeaderAndDirectory();
    // From here on every refusal and every read error is "missing
    // configuration", unless a step names its own reason.
    reason_ = kReasonMissingConfiguration;
    ReadSoftwareVersion();
    ReadBasicConfig();
    ReadInterfaceObjects();
    ReadLogConfig();
    ReadSectionNames();
    ReadFilterNames();
    ReadBlockHeaders();
  }

  std::int16_t reason() const { return reason_; }

 private:
  void ReadHeaderAndDirectory() {
    ByteCursor f(file_);
    // The signature decides first, so that a file of another kind gets the
    // signature's reason even when it is shorter than a header.
    c_.Signature = f.U32();
    const Technology* tech = FindTechnology(c_.Signature);
    if (!tech) throw Refused{kReasonUnrecognizedSoftware};
    if (tech->refusal != 0) throw Refused{tech->refusal};
    // The rest of the header is copied unchanged; its length is HeaderRest's fixed size.
    const auto rest = f.Bytes(c_.HeaderRest.size());
    std::copy(rest.begin(), rest.end(), c_.HeaderRest.begin());
    c_.TimeMode = tech->timeMode;
    c_.ZoneHours = 0;

    // Each directory entry after the count is 8 bytes: a 32-bit id, then a 32-bit offset.
    c_.SectionCount = f.U16();
    const auto count = static_cast<std::size_t>(c_.SectionCount);
    // The whole directory must be there before anything is sized from it.
    ByteCursor directory = f.Take(static_cast<std::uint64_t>(count) * 8);
    c_.Sections.resize(count);
    skipped_.assign(count, false);
    for (auto& entry : c_.Sections) {
      entry.Id = directory.I32();
      entry.RawOffset = directory.I32();
      // The offset is read as unsigned, so a stored negative value becomes a large offset that the
      // file-size checks below catch.
      entry.Offset = static_cast<std::int64_t>(static_cast<std::uint32_t>(entry.RawOffset));
    }
    const auto fileSize = static_cast<std::int64_t>(file_.size());
    for (std::size_t i = 0; i < count; ++i) {
      auto& entry = c_.Sections[i];
      // Each section runs to the next entry's offset, and the last one to the end of the file.
      // Offsets 100 and 300 in a 1000-byte file give lengths 200 and 700.
      const std::int64_t next = i + 1 < count ? c_.Sections[i + 1].Offset : fileSize;
      entry.Length = next - entry.Offset;
      // A section ending past 2^31 - 1 loses its id, so no search by id finds it, but its bounds
      // are kept.
      if (entry.Offset + entry.Length > 2147483647) entry.Id = 0;
      // An entry outside the file (or before its predecessor's end) is skipped.
      if (entry.Offset > fileSize || entry.Length < 0 || entry.Offset + entry.Length > fileSize) {
        entry.Id = 0;
        entry.Length = 0;
        skipped_[i] = true;
      }
    }
  }

  void ReadSoftwareVersion() {
    // The basic section is configuration type 24, instance 0; its 16-bit version is at byte 2.
    const std::int32_t k = FindLogSection(c_, 1, 24, 0);
    if (k == 0) throw Refused{reason_};
    ByteCursor section = SectionBytes(c_, file_, k);
    section.Seek(2);
    c_.SoftwareVersion = section.I16();
    // Versions below 1 are refused with a reason of their own rather than reason_.
    if (c_.SoftwareVersion < 1) throw Refused{kReasonUnsupportedSoftware};
    basicSection_ = k;
  }

  // The data of an object stored directly after its name, to its section's end.
  std::optional<ObjectFields> PlainObject(std::int32_t section, std::string_view className) {
    // p is the 1-based file position just past the class name, or 0 when the name is absent.
    const std::int64_t p = FindConfigObject(c_, file_, section, className);
    if (p == 0) return std::nullopt;
    // The object's fields run from there to the section's end, and ObjectFields reads any field
    // beyond that as 0.
    return ObjectFields(CursorAtPosition(c_, file_, section, p).Rest());
  }

  void ReadBasicConfig() {
    const auto object = PlainObject(basicSection_, "CBasicConfig");
    // A missing basic object is not refused: the step returns before the type check, and the
    // fields stay 0.
    if (!object) return;
    c_.InterfaceType = object->I16(0);
    c_.StartTime = object->I32(2);
    c_.LineRateLN = object->U32(6);
    c_.LineRateEQ = object->U32(10);
    c_.LinkProtocol = object->I16(14);
    c_.TimeOffset = object->I32(16);
    // A refused interface type reports reason_, the missing-configuration code, not a reason of
    // its own.
    if (!IsAcceptedInterfaceType(c_.InterfaceType)) throw Refused{reason_};
    if (c_.IsAtmSignature()) {
      for (const auto& r : kAtmLineRates) {
        // For ATM, a listed type replaces the equipment rate and the line rate copies it; type 7
        // gives 353211 for both.
        if (r.type == c_.InterfaceType) c_.LineRateEQ = r.rate;
      }
      c_.LineRateLN = c_.LineRateEQ;
    }
  }

  // The data of an object framed as: name, a length byte n, n + 6 bytes to
  // skip. A frame that runs past the section's end leaves no data.
  std::optional<ObjectFields> FramedObject(std::int32_t section, std::string_view className) {
    const std::int64_t p = FindConfigObject(c_, file_, section, className);
    if (p == 0) return std::nullopt;
    ByteCursor cursor = CursorAtPosition(c_, file_, section, p);
    // A length byte missing at the section's end counts as 0.
    const std::uint64_t n = cursor.Has(1) ? cursor.U8() : 0;
    // Skips n + 6 bytes, clamped to the section's end. With n = 10 the fields start 17 bytes after
    // the class name; an overrun leaves an empty object whose fields all read 0.
    cursor.Seek(std::min(cursor.offset() + n + 6, cursor.size()));
    return ObjectFields(cursor.Rest());
  }

  void ReadInterfaceObjects() {
    const std::int32_t k = FindLogSection(c_, 1, 1, 0);
    if (k == 0) throw Refused{reason_};
    // Empty when the signature's table has no class for this interface type; then no interface
    // object is read.
    const std::string_view className = InterfaceClassName(c_.Signature, c_.InterfaceType);
    if (!className.empty()) {
      // The LAN object (20 bytes) or the WAN one (144 bytes): only the
      // fields read here count.
      if (const auto object = FramedObject(k, className)) {
        // The layout follows the interface type, so under the LAN signature a WAN type such as 1
        // is read with the WAN offsets.
        if (IsLanInterfaceType(c_.InterfaceType)) {
          c_.LanMode = object->I16(12);
        } else {
          c_.TestMode = object->I16(2);
          c_.Framing = object->I16(14);
          c_.CellMapping = object->I16(32);
        }
      }
    }
    if (c_.LinkProtocol == 200) {
      // When no CATM object is found, UniNni keeps its default.
      if (const auto object = FramedObject(k, "CATM")) c_.UniNni = object->U8(0);
    }
  }

  void ReadLogConfig() {
    const std::int32_t k = FindLogSection(c_, 1, 21, 0);
    // A missing log section refuses the file. A missing CLogConfig object inside it does not, and
    // IntervalCounters keeps its default.
    if (k == 0) throw Refused{reason_};
    // An object of 858 bytes, of which one is read.
    if (const auto object = PlainObject(k, "CLogConfig")) c_.IntervalCounters = object->U8(758);
  }

  void ReadSectionNames() {
    const auto count = c_.Sections.size();
    // One name entry per directory entry, in directory order, whether read from the names section
    // or derived by NameByType.
    c_.SectionNames.resize(count);
    const std::int32_t k = FindLogSection(c_, 1, 45, 0);
    if (k == 0) {
      for (std::size_t i = 0; i < count; ++i) {
        c_.SectionNames[i].Id = c_.Sections[i].Id;
        c_.SectionNames[i].Name = NameByType(c_, c_.Sections[i].Id);
      }
      return;
    }
    // Entries past the section's end have Id 0 and no name (nothing is
    // dispatched for them); a name cut short keeps what the section holds.
    ByteCursor names = SectionBytes(c_, file_, k);
    // The names start after a 4-byte field that is skipped; a section shorter than that yields no
    // names.
    names.Seek(std::min<std::uint64_t>(4, names.size()));
    for (auto& entry : c_.SectionNames) {
      if (!names.Has(4)) {
        entry = SectionName{};
        // Seeking to the end sends every later entry down this branch too, even when 1 to 3 bytes
        // were left.
        names.Seek(names.size());
        continue;
      }
      entry.Id = names.I32();
      // Reads up to a zero byte within the section's window, so the next id follows the
      // terminator.
      entry.Name = ReadZeroTerminatedText(names);
    }
  }

  void ReadFilterNames() {
    c_.FilterCount = 0;
    c_.FilterNames.clear();
    const std::int32_t k = FindLogSection(c_, 1, 40, 0);
    if (k == 0) return;
    const bool atm = c_.IsAtmSignature();
    // Only ATM and WAN signatures have logical filters; other files keep a filter count of 0.
    if (!atm && !c_.IsWanSignature()) return;
    const std::string_view className = atm ? "CATMLogicalFilter" : "CWANLogicalFilter";
    const std::string_view marker =
        atm ? "CATMLogicalFilter<<Data Follows>>" : "CWANLogicalFilter<<Data Follows>>";
    const std::int64_t p = FindConfigObject(c_, file_, k, className);
    if (p == 0) return;
    const ByteCursor section = SectionBytes(c_, file_, k);
    const std::string_view text = section.chars();
    // At most 12 ATM or 16 WAN filters are kept; later markers are ignored.
    const std::size_t limit = atm ? 12 : 16;
    // Offsets within the section. The scan starts one byte after the byte
    // that follows the class name; a marker counts only when it starts more
    // than 34 bytes before the section's end.
    std::size_t start = static_cast<std::size_t>(p - 1 - static_cast<std::int64_t>(section.base())) + 1;
    const std::size_t scanEnd = text.size() >= 2 ? text.size() - 2 : 0;
    while (c_.FilterNames.size() < limit && start < scanEnd) {
      // Both markers are 33 characters long. Searching only up to scanEnd keeps a whole marker at
      // least 2 bytes clear of the end.
      const std::size_t m = text.substr(0, scanEnd).find(marker, start);
      if (m == std::string_view::npos) break;
      // A name that the section's end cuts short keeps the characters inside
      // it; a length byte past the end reads 0.
      ByteCursor name = section.Window(0, section.size());
      // The length byte is 49 bytes after the marker's start, with the name right after it. A
      // marker at 200 reads its length at 249 and its name from 250.
      name.Seek(std::min<std::uint64_t>(m + 49, name.size()));
      const std::uint64_t length = name.Has(1) ? name.U8() : 0;
      const std::string chars = name.Chars(std::min(length, name.remaining()));
      c_.FilterNames.push_back(FromAnsi(RightTrimmed(chars)));
      // The next search starts at the length byte, past the current marker.
      start = m + 49;
    }
    // The count is the number of names actually found, not a stored value.
    c_.FilterCount = static_cast<std::int16_t>(c_.FilterNames.size());
  }

  void ReadBlockHeaders() {
    const auto count = c_.Sections.size();
    // Every entry gets a slot. Configuration sections, skipped entries, sections too short for a
    // header, and blocks whose times overflow keep an empty header and offset 0.
    c_.BlockHeaders.assign(count, BlockHeader{});
    c_.FirstRecordOffsets.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
      const SectionEntry& entry = c_.Sections[i];
      // IsConfigSection returns the id's top bit, so 1 marks a configuration section.
      if (IsConfigSection(entry.Id) == 1 || skipped_[i]) continue;
      ByteCursor block = SectionBytes(c_, file_, static_cast<std::int32_t>(i + 1));
      if (!block.Has(kBlockHeaderSize)) continue;
      BlockHeader header;
      try {
        header = ReadBlockHeader(block, c_.TimeMode, c_.StartTime);
      } catch (const std::overflow_error&) {
        continue;  // times that cannot be represented: the block stays unusable
      }
      // The first record follows the header and the page index. The offset is 1-based, since
      // GetFirstRecordOffset adds 1.
      const std::int64_t first = GetFirstRecordOffset(header, entry.Offset);
      // The page index must fit inside the section (the first record may
      // start exactly at its end only when there are no records).
      const bool usable = first > 0 && first - 1 <= entry.Offset + entry.Length;
      // An unusable block keeps its other header fields but a record count of 0.
      if (!usable) header.RecordCount = 0;
      c_.BlockHeaders[i] = header;
      c_.FirstRecordOffsets[i] = usable ? first : 0;
    }
  }

  std::span<const std::uint8_t> file_;
  LogfileConfig& c_;
  std::int16_t reason_ = 0;
  std::int32_t basicSection_ = 0;
  std::vector<bool> skipped_;  // entries outside the file
};

}  // namespace

bool LogfileConfig::IsWanSignature() const {
  // BERT and ATM are not in this list, so BERT files get no filter names.
  for (std::uint8_t code : {kTechnologyFrameRelay, kTechnologyHDLC, kTechnologyX25, kTechnologyISDN, kTechnologyPPP}) {
    if (Signature == MakeSignature(code)) return true;
  }
  return false;
}

ContainerVerdict ReadContainer(std::span<const std::uint8_t> file, LogfileConfig& config) {
  // The config is reset first so that nothing of an earlier file remains. A refused file may still
  // keep fields read before the refusal.
  config = LogfileConfig{};
  // Checked before any byte is read.
  if (file.size() > kMaxLogfileSize) return {false, kReasonTooLarge, "larger than 2 GB"};
  Reader reader(file, config);
  try {
    reader.Read();
    return {true, 0, {}};
  } catch (const Refused& refused) {
    return {false, refused.reason, {}};
  } catch (const ReadPastEnd& e) {
    // A truncated read reports the reason in force when it happened. Header and directory errors
    // come before reason_ is set, so they carry 0.
    return {false, reader.reason(), e.what()};
  } catch (const std::bad_alloc&) {
    // bad_alloc is caught before std::exception so that it gets its own detail text.
    return {false, reader.reason(), "out of memory"};
  } catch (const std::exception& e) {
    return {false, reader.reason(), e.what()};
  }
}

QString TechnologyName(std::uint32_t signature) {
  const Technology* t = FindTechnology(signature);
  return t ? QString::fromLatin1(t->name) : QString();
}

std::string_view InterfaceClassName(std::uint32_t signature, std::int16_t interfaceType) {
  std::span<const InterfaceClass> row;
  // The case labels need MakeSignature to be usable in constant expressions. kTechnology17 shares
  // the LAN table.
  switch (signature) {
    case MakeSignature(kTechnologyLAN):
    case MakeSignature(kTechnology17): row = kLanRowClasses; break;
    case MakeSignature(kTechnologyGigabit): row = kGigabitRowClasses; break;
    case MakeSignature(kTechnologyATM): row = kAtmRowClasses; break;
    case MakeSignature(kTechnologyFrameRelay):
    case MakeSignature(kTechnologyHDLC):
    case MakeSignature(kTechnologyX25):
    case MakeSignature(kTechnologyISDN):
    case MakeSignature(kTechnologyPPP):
    case MakeSignature(kTechnologyBERT): row = kWanRowClasses; break;
    default: return {};
  }
  for (const auto& entry : row) {
    if (entry.type == interfaceType) return entry.name;
  }
  return {};
}

platform::ByteCursor SectionBytes(const LogfileConfig& config, std::span<const std::uint8_t> file,
                                  std::int32_t index) {
  // Indexes are 1-based, as FindLogSection returns them. 0, or a number past the directory, throws
  // std::out_of_range, which ReadContainer reports through its std::exception handler.
  if (index < 1 || static_cast<std::size_t>(index) > config.Sections.size()) {
    throw std::out_of_range("no section " + std::to_string(index));
  }
  const SectionEntry& entry = config.Sections[static_cast<std::size_t>(index - 1)];
  if (entry.Offset < 0 || entry.Length < 0) throw ReadPastEnd("section outside the file");
  // The window's offsets start at 0, while base() holds the section's file offset;
  // CursorAtPosition and FindConfigObject convert between the two.
  return ByteCursor(file).Window(static_cast<std::uint64_t>(entry.Offset), static_cast<std::uint64_t>(entry.Length));
}

std::int32_t FindLogSection(const LogfileConfig& config, std::int16_t configFlag, std::int32_t type,
                            std::int32_t instance) {
  // Returns the 1-based index of the first match in directory order, or 0. Ids cleared to 0 match
  // only a search for flag 0, type 0, instance 0.
  for (std::size_t i = 0; i < config.Sections.size(); ++i) {
    const std::int32_t id = config.Sections[i].Id;
    if (IsConfigSection(id) == configFlag && GetSectionType(id) == type && GetSectionInstance(id) == instance) {
      return static_cast<std::int32_t>(i + 1);
    }
  }
  return 0;
}

std::int64_t FindConfigObject(const LogfileConfig& config, std::span<const std::uint8_t> file, std::int32_t index,
                              std::string_view className) {
  if (className.empty()) return 0;
  const ByteCursor section = SectionBytes(config, file, index);
  const std::string_view text = section.chars();
  std::size_t from = 0;
  // A class name counts only when the two bytes before it, low byte first, hold its length. Other
  // occurrences are passed over, and the search resumes one byte later.
  while (from < text.size()) {
    const std::size_t x = text.find(className, from);
    if (x == std::string_view::npos) return 0;
    // The 16-bit length in front of the name, read only inside the section.
    if (x >= 2) {
      const auto length = static_cast<std::uint16_t>(static_cast<std::uint8_t>(text[x - 2]) |
                                                      static_cast<std::uint8_t>(text[x - 1]) << 8);
      if (length == className.size()) {
        // The result is the 1-based file position just past the name. A 10-character name at
        // section byte 50, in a section based at 1000, gives 1000 + 50 + 10 + 1 = 1061.
        return static_cast<std::int64_t>(section.base() + x + className.size()) + 1;
      }
    }
    from = x + 1;
  }
  return 0;
}

BlockHeader ReadBlockHeader(platform::ByteCursor& cursor, std::int16_t timeMode, std::int32_t startTime) {
  // Take consumes the whole header from the caller's cursor, so the caller moves past it even when
  // some fields go unused.
  ByteCursor bytes = cursor.Take(kBlockHeaderSize);
  BlockHeader h;
  h.Subtype = bytes.I16();
  h.Unused1 = bytes.I16();
  h.RecordCount = bytes.I32();
  h.RecordsPerPage = bytes.I16();
  h.PageEntrySize = bytes.I16();
  h.FirstTime = bytes.I32();
  h.Unused2 = bytes.I32();
  h.LastTime = bytes.I32();
  h.LastNanoseconds = bytes.I32();
  // Time mode 1 stores unsigned millisecond counts. FirstTime becomes seconds added to the start
  // time, and LastTime becomes seconds after that plus 1.
  if (timeMode == 1) {
    auto fit = [](std::int64_t v) {
      if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        throw std::overflow_error("block time out of range");
      }
      return static_cast<std::int32_t>(v);
    };
    const std::int64_t firstMs = static_cast<std::uint32_t>(h.FirstTime);
    const std::int32_t first = fit(firstMs / 1000 + startTime);
    // Milliseconds to seconds, rounded to the nearest second, halves to even.
    const std::int64_t lastMs = static_cast<std::uint32_t>(h.LastTime);
    std::int64_t lastSeconds = lastMs / 1000;
    const std::int64_t rest = lastMs % 1000;
    // 2500 ms gives 2 s (even), 3500 ms gives 4 s, and 2501 ms gives 3 s.
    if (rest > 500 || (rest == 500 && lastSeconds % 2 == 1)) ++lastSeconds;
    // With first = 100 and lastMs = 2500, LastTime is 2 + 100 + 1 = 103.
    h.LastTime = fit(lastSeconds + first + 1);
    h.FirstTime = first;
  }
  return h;
}

// Throws FileError when no logfile is open on this thread.
std::span<const std::uint8_t> LogfileBytes() { return GetDataFile(gLogFileNumber).bytes(); }

QString DamagedLogfileMessage(const QString& name) {
  return name + QStringLiteral(" is damaged or incomplete and can't be included in this report.");
}

QString TooLargeForMemoryMessage(const QString& name) {
  return name + QStringLiteral(" is too large for the memory available and can't be included in this report.");
}

}  // namespace core

bool ReadLogfileConfig() {
  using namespace core;
  // Both are reset so that a failed earlier file leaves nothing behind.
  gLogErrorCode = 0;
  gLogConfig = LogfileConfig{};
  QString path;
  ContainerVerdict verdict;
  bool unreadable = false;
  try {
    DataFile& file = GetDataFile(gLogFileNumber);
    // The path is taken first so that every message below can name the file.
    path = platform::FileNameFromBytes(file.path().native());
    // The size is checked before a byte is read.
    if (file.size() > kMaxLogfileSize) {
      verdict = {false, kReasonTooLarge, {}};
    } else {
      verdict = ReadContainer(file.bytes(), gLogConfig);
      // Changed by another program while it was read: what was read is not the file.
      if (file.damaged()) verdict = {false, 0, "changed while it was read"};
    }
  } catch (const FileError& e) {
    verdict = {false, 0, e.what()};
    // Only FileError marks the file unreadable; ReadContainer has already turned other failures
    // into a verdict.
    unreadable = true;
  }
  if (verdict.accepted) return true;

  gLogErrorCode = verdict.reason;
  const int style = platform::ui::kOkOnly | platform::ui::kExclamation;
  // Reasons 400 to 450 have UI texts of their own. Other codes, including 0, get the unreadable or
  // damaged-file message.
  if (gLogErrorCode >= 400 && gLogErrorCode <= 450) {
    // The reason's own text, after the file it is about.
    platform::ui::MsgBox(path + QStringLiteral("\n\n") + GetUIString(gLogErrorCode), style);
  } else if (unreadable) {
    // No reason code applies: a message of our own that names the file.
    platform::ui::MsgBox((path.isEmpty() ? QString::fromStdString(verdict.detail) : path) +
                             QStringLiteral(" can't be read and can't be included in this report."),
                         style);
  } else {
    platform::ui::MsgBox(DamagedLogfileMessage(path), style);
  }
  // Closing the number and clearing the config leaves decoders no partly read configuration.
  CloseDataFile(gLogFileNumber);
  gLogConfig = LogfileConfig{};
  return false;
}

QString GetTechnologyName(const core::LogfileConfig& config) { return core::TechnologyName(config.Signature); }

// Takes a 0-based file offset, unlike the 1-based positions used elsewhere.
core::BlockHeader ReadBlockHeader(std::int64_t offset) {
  if (offset < 0) throw platform::ReadPastEnd("negative offset");
  platform::ByteCursor file(core::LogfileBytes());
  file.Seek(static_cast<std::uint64_t>(offset));
  return core::ReadBlockHeader(file, gLogConfig.TimeMode, gLogConfig.StartTime);
}

std::int64_t GetFirstRecordOffset(const core::BlockHeader& header, std::int64_t offset) {
  // Records per page of 0 or less, or negative counts, give 0, which ReadBlockHeaders treats as
  // unusable.
  if (header.RecordsPerPage <= 0 || header.RecordCount < 0 || header.PageEntrySize < 0) return 0;
  // Pages round up, and each page-index entry takes PageEntrySize + 24 bytes. 250 records at 100
  // per page with entry size 8, at offset 1000, give 3 pages and 1000 + kBlockHeaderSize + 96 + 1.
  std::int64_t pages = header.RecordCount / header.RecordsPerPage;
  if (header.RecordCount % header.RecordsPerPage > 0) ++pages;
  return offset + static_cast<std::int64_t>(core::kBlockHeaderSize) + pages * (header.PageEntrySize + 24) + 1;
}

std::int32_t FindLogSection(std::int16_t configFlag, std::int32_t type, std::int32_t instance) {
  return core::FindLogSection(gLogConfig, configFlag, type, instance);
}

// The low 16 bits of an id are the type, bits 16 to 30 the instance, and bit 31 the configuration
// flag.
std::uint16_t GetSectionType(std::int32_t id) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(id) & 0xFFFFu); }

std::uint16_t GetSectionInstance(std::int32_t id) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(id) >> 16 & 0x7FFFu);
}

std::int16_t IsConfigSection(std::int32_t id) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(id) >> 31);
}

std::int64_t FindConfigObject(std::int32_t sectionIndex, std::string_view className) {
  // The position is also kept in gReadPosition.
  gReadPosition = core::FindConfigObject(gLogConfig, core::LogfileBytes(), sectionIndex, className);
  return gReadPosition;
}
