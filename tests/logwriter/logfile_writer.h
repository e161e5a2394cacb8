// Writes binary logfiles as the test instruments do: the 104-byte header, the
// section directory, configuration sections holding length-framed objects,
// the section-names and logical-filter sections, and measurement data blocks
// with their block header, page index and records or fixed samples.
//
// Used by the tests, the fuzz seeds and the sample logfiles. It knows the
// layouts on its own (it never asks the reader), so that a test of the
// reader compares two independent descriptions of the same format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logwriter/byte_writer.h"

namespace logwriter {

// Technology codes: the nn of the signature 0x2100nn21.
inline constexpr std::uint8_t kLan = 0x07;
inline constexpr std::uint8_t kGigabit = 0x08;
inline constexpr std::uint8_t kAtm = 0x0A;
inline constexpr std::uint8_t kFrameRelay = 0x0D;
inline constexpr std::uint8_t kHdlc = 0x0E;
inline constexpr std::uint8_t kX25 = 0x0F;
inline constexpr std::uint8_t kIsdn = 0x10;
inline constexpr std::uint8_t kPpp = 0x11;
inline constexpr std::uint8_t kBert = 0x14;
inline constexpr std::uint8_t kTechnology17 = 0x17;

constexpr std::uint32_t Signature(std::uint8_t technology) {
  return 0x21000021u | static_cast<std::uint32_t>(technology) << 8;
}

// A section id: bit 31 configuration, bits 16-30 instance, bits 0-15 type.
constexpr std::uint32_t SectionId(bool config, std::uint16_t type, std::uint16_t instance = 0) {
  return (config ? 0x80000000u : 0u) | static_cast<std::uint32_t>(instance & 0x7FFF) << 16 | type;
}
constexpr std::uint32_t ConfigId(std::uint16_t type, std::uint16_t instance = 0) { return SectionId(true, type, instance); }
constexpr std::uint32_t DataId(std::uint16_t type, std::uint16_t instance = 0) { return SectionId(false, type, instance); }

inline constexpr std::size_t kHeaderSize = 104;
inline constexpr std::size_t kDirectoryAt = 104;  // the 16-bit section count, then 8 bytes per entry

// Configuration objects. An object is its class name preceded by the name's
// 16-bit length, then its data.
ByteWriter& Object(ByteWriter& out, std::string_view className, const ByteWriter& data);
// Interface objects: the name, a length byte n, n + 6 further bytes, then the data.
ByteWriter& FramedObject(ByteWriter& out, std::string_view className, const ByteWriter& data, std::uint8_t n = 4);

// A decoder's configuration section: its header word and one object, or no
// object when data is nullopt.
ByteWriter ConfigObjectSection(std::string_view className, const std::optional<ByteWriter>& data);

// "CBasicConfig": 20 bytes.
struct BasicConfig {
  std::int16_t InterfaceType = 4;  // E1
  std::int32_t StartTime = 1'100'000'000;
  std::uint32_t LineRateLN = 2'048'000;
  std::uint32_t LineRateEQ = 2'048'000;
  std::int16_t LinkProtocol = 0;
  std::int32_t TimeOffset = 0;
};
ByteWriter BasicConfigData(const BasicConfig& basic);
// The LAN interface object (20 bytes, LanMode at 12).
ByteWriter LanInterfaceData(std::int16_t lanMode);
// The WAN interface object (144 bytes: TestMode at 2, Framing at 14, CellMapping at 32).
ByteWriter WanInterfaceData(std::int16_t testMode, std::int16_t framing, std::int16_t cellMapping);
// "CLogConfig": 858 bytes, IntervalCounters at 758.
ByteWriter LogConfigData(std::uint8_t intervalCounters);

// The interface class an instrument of a technology writes for an interface
// type; empty when it writes none.
std::string_view InterfaceClass(std::uint8_t technology, std::int16_t interfaceType);

// The fields of a block header.
struct BlockFields {
  std::int16_t Subtype = 0;
  std::int32_t RecordCount = 0;
  std::int16_t RecordsPerPage = 16;
  std::int16_t PageEntrySize = 8;
  std::int32_t FirstTime = 0;
  std::int32_t LastTime = 0;
  std::int32_t LastNanoseconds = 0;
};
// The block header (28 bytes), the page index (RecordCount / RecordsPerPage
// rounded up pages of PageEntrySize + 24 bytes; none when RecordsPerPage is
// 0 or below) and the records.
ByteWriter DataBlock(const BlockFields& fields, const ByteWriter& records);
// The block header of a record-list block: RecordCount (by default the
// number of records), the first record's time and the last record's.
// Records have seconds and nanoseconds.
template <typename Records>
BlockFields RecordListFields(const Records& records, std::optional<std::int32_t> recordCount,
                             std::int16_t recordsPerPage = 32) {
  BlockFields fields;
  fields.RecordCount = recordCount.value_or(static_cast<std::int32_t>(records.size()));
  fields.RecordsPerPage = recordsPerPage;
  if (!records.empty()) {
    fields.FirstTime = records.front().seconds;
    fields.LastTime = records.back().seconds;
    fields.LastNanoseconds = records.back().nanoseconds;
  }
  return fields;
}
// A record: RecordHeader (Length = 12 + body size), then the body.
ByteWriter Record(std::int32_t seconds, std::int32_t nanoseconds, const ByteWriter& body);
// A sub-record: SubRecordHeader (Length in 32-bit words), then the body
// padded with zeros to whole words.
ByteWriter SubRecord(std::int16_t tag, std::int16_t subtype, const ByteWriter& body);
// A sub-record read back to back: the header, then the body as it is, with
// no padding (Length still counts the words the body starts).
ByteWriter PackedSubRecord(std::int16_t tag, std::int16_t subtype, const ByteWriter& body);
// A list of 32-bit values as configuration objects store it (a dynamic
// array): a 16-bit dimension count (1), a 32-bit element count, a 32-bit
// lower bound, then the elements.
// The dimension count and element count written can be given other values
// (broken lists); by default 1 and the values' count.
ByteWriter& ListForm(ByteWriter& out, std::span<const std::int32_t> values, std::int32_t lowerBound = 1,
                     std::int16_t dimensions = 1, std::optional<std::int32_t> elements = std::nullopt);
// A sample that starts with a SampleHeader (SampleLength = 22 + body size).
ByteWriter HeadedSample(const ByteWriter& body);

// What the three configuration sections every usable logfile needs hold:
// (1, 24, 0) with the software version and "CBasicConfig", (1, 1, 0) with
// the interface object and, for LinkProtocol 200, "CATM", and (1, 21, 0)
// with "CLogConfig".
struct Configuration {
  std::int16_t SoftwareVersion = 20;
  std::optional<BasicConfig> Basic = BasicConfig{};
  // The interface object's class; by default the one for the technology and type.
  std::optional<std::string> InterfaceClassName;
  std::int16_t LanMode = 0;
  std::int16_t TestMode = 0;
  std::int16_t Framing = 0;
  std::int16_t CellMapping = 0;
  std::uint8_t UniNni = 0;                         // written in "CATM" when LinkProtocol is 200
  std::optional<std::uint8_t> IntervalCounters = 0;  // nullopt: no "CLogConfig"
  bool WithVersionSection = true;
  bool WithInterfaceSection = true;
  bool WithLogSection = true;
};

// A LAN analyser on Fast Ethernet at 100 Mbit/s.
inline Configuration FastEthernetConfiguration() {
  Configuration c;
  c.Basic->InterfaceType = 11;
  c.Basic->LineRateLN = 100'000'000;
  c.Basic->LineRateEQ = 100'000'000;
  return c;
}

// The layout of a built file.
struct Layout {
  std::vector<std::uint32_t> offsets;  // file offset of each section, in directory order
  std::vector<std::uint32_t> lengths;
};

class LogfileBuilder {
 public:
  explicit LogfileBuilder(std::uint8_t technology);

  std::uint8_t technology() const { return technology_; }
  // Another signature word (for the refusal table).
  LogfileBuilder& SetSignature(std::uint32_t signature);

  // Sections in directory order. name is what the names section says of the
  // section, when the file has one; nameId what it gives as the section's id
  // (by default the directory id).
  LogfileBuilder& AddSection(std::uint32_t id, ByteWriter bytes, std::string name = {},
                             std::optional<std::uint32_t> nameId = std::nullopt);
  LogfileBuilder& AddConfiguration(const Configuration& config);
  // Section (1, 40, 0): the logical filter object of the technology (ATM or
  // WAN form) and one entry per name.
  LogfileBuilder& AddFilters(const std::vector<std::string>& names);
  LogfileBuilder& AddDataBlock(std::uint16_t type, std::uint16_t instance, const BlockFields& fields,
                               const ByteWriter& records, std::string name = {});
  // Section (1, 45, 0), whose entries (one per section, this one included)
  // are written when the file is built.
  LogfileBuilder& AddNamesSection();

  std::size_t SectionCount() const { return sections_.size(); }

  std::vector<std::uint8_t> Build(Layout* layout = nullptr) const;
  void Write(const std::filesystem::path& path) const;

 private:
  struct Section {
    std::uint32_t id;
    ByteWriter bytes;
    std::string name;
    std::optional<std::uint32_t> nameId;
    bool isNames = false;
  };
  ByteWriter NamesSectionBytes() const;

  std::uint8_t technology_;
  std::uint32_t signature_;
  std::vector<Section> sections_;
};

// A LAN logfile around one record-list data block of a decoder (its
// configuration object in a configuration section of the block's instance):
// what the tests vary about it.
struct LanBlockLogfile {
  Configuration config = [] {
    Configuration c;
    c.Basic->InterfaceType = 11;  // Fast Ethernet
    c.Basic->LineRateLN = 100'000'000;
    c.Basic->LineRateEQ = 100'000'000;
    return c;
  }();
  std::uint16_t instance = 1;
  bool withConfigSection = true;  // the decoder's configuration section
  bool withConfigObject = true;   // its configuration object inside it
  // RecordCount written in the block header; by default the records' count.
  std::optional<std::int32_t> recordCount;
  std::int16_t recordsPerPage = 32;
  std::string blockName;
};

// What kind of block it is: the configuration section's type, the object's
// class and data, and the block's section type.
struct LanBlockKind {
  std::uint16_t configType;
  std::string_view configClass;
  ByteWriter configData;
  std::uint16_t blockType;
};

// The configuration sections, the decoder's configuration section, the data
// block and the names section.
LogfileBuilder BuildLanBlockLogfile(const LanBlockLogfile& file, const LanBlockKind& kind, const BlockFields& fields,
                                    const ByteWriter& records);

// Writes bytes to a file, replacing it.
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace logwriter
