/*
 * Encodes the pieces of a logfile and assembles them. The free helpers write class-named objects,
 * configuration object data, data block headers with their page tables, records, sub-records and
 * sample headers. LogfileBuilder keeps sections in the order they are added and turns them into
 * section bytes at once. The exception is the names section, which stays a placeholder until Build
 * and so also lists sections added after it. Build writes the signature, a 100-byte pattern, the
 * section count and a directory of id and offset pairs, then each section's bytes.
 */
#include "logwriter/logfile_writer.h"

#include <fstream>
#include <stdexcept>

namespace logwriter {
namespace {

struct ClassEntry {
  std::int16_t type;
  std::string_view name;
};

// The interface classes the instruments write, by technology.
constexpr ClassEntry kLanAndQuorbitClasses[] = {
    {1, "CWanT3Interface"},          {2, "CWanE3Interface"},        {3, "CWanT1Interface"},
    {4, "CWanE1Interface"},          {5, "CWanVSeriesInterface"},   {7, "CWanOC3Interface"},
    {9, "CWanUTPInterface"},         {10, "LanEthernetInterface"},  {11, "LanFastEthernetInterface"},
    {12, "LanGigaEthernetInterface"}, {13, "LanTokenRingInterface"}, {15, "LanFDDIInterface"},
    {16, "CWanHSSIInterface"},       {18, "CWanUTP25Interface"},    {19, "CWanOC12Interface"},
    {21, "CWanSTM1eInterface"},      {24, "CWan8PortT1Interface"},  {25, "CWan8PortE1Interface"},
};
constexpr ClassEntry kGigabitClasses[] = {{12, "CGigaEthernet"}};
constexpr ClassEntry kAtmClasses[] = {{1, "CDS3"}, {2, "ES3"}, {3, "CATMT1"}, {4, "CATME1"}, {7, "COC3"}, {21, "CSTM1E"}};
constexpr ClassEntry kWanClasses[] = {
    {1, "CWANT3"},  {2, "CWANE3"},   {3, "CWANT1"},    {4, "CWANE1"}, {5, "CWANVSeries"},   {6, "CBRI"},
    {7, "CWANOC3"}, {14, "CWANDDS"}, {16, "CWANHSSI"}, {17, "CU"},    {22, "CWANVSeries10"},
};

// Searches the table in order; a type that is not listed yields an empty view, and
// AddConfiguration then writes no interface object.
template <std::size_t N>
std::string_view Lookup(const ClassEntry (&table)[N], std::int16_t type) {
  for (const auto& e : table) {
    if (e.type == type) return e.name;
  }
  return {};
}

// Types 10-13 and 15 take the 20-byte LAN interface data; every other type, listed or not, takes
// the WAN data.
bool IsLanType(std::int16_t type) { return (type >= 10 && type <= 13) || type == 15; }

}  // namespace

// A 16-bit name length, then the name's characters with no terminator, then the data unchanged.
ByteWriter& Object(ByteWriter& out, std::string_view className, const ByteWriter& data) {
  out.U16(static_cast<std::uint16_t>(className.size())).Chars(className);
  return out.Append(data);
}

// Like Object, but with byte n and n + 6 filler bytes between the name and the data; CATM uses n =
// 2, so it gets 8 filler bytes.
ByteWriter& FramedObject(ByteWriter& out, std::string_view className, const ByteWriter& data, std::uint8_t n) {
  out.U16(static_cast<std::uint16_t>(className.size())).Chars(className);
  out.U8(n).Fill(std::size_t{n} + 6, 0xEE);
  return out.Append(data);
}

ByteWriter BasicConfigData(const BasicConfig& basic) {
  ByteWriter out;
  out.I16(basic.InterfaceType).I32(basic.StartTime).U32(basic.LineRateLN).U32(basic.LineRateEQ);
  out.I16(basic.LinkProtocol).I32(basic.TimeOffset);
  return out;
}

// lanMode sits at byte 12 of 20.
ByteWriter LanInterfaceData(std::int16_t lanMode) {
  ByteWriter out;
  out.Fill(12, 0x11).I16(lanMode).Fill(6, 0x11);
  return out;
}

// testMode sits at byte 2, framing at 14 and cellMapping at 32, in 144 bytes in all.
ByteWriter WanInterfaceData(std::int16_t testMode, std::int16_t framing, std::int16_t cellMapping) {
  ByteWriter out;
  out.Fill(2, 0x22).I16(testMode).Fill(10, 0x22).I16(framing).Fill(16, 0x22).I16(cellMapping).Fill(110, 0x22);
  return out;
}

// intervalCounters is byte 758 of an 858-byte body.
ByteWriter LogConfigData(std::uint8_t intervalCounters) {
  ByteWriter out;
  out.Fill(758, 0x33).U8(intervalCounters).Fill(99, 0x33);
  return out;
}

std::string_view InterfaceClass(std::uint8_t technology, std::int16_t interfaceType) {
  switch (technology) {
    case kLan:
    case kTechnology17: return Lookup(kLanAndQuorbitClasses, interfaceType);
    case kGigabit: return Lookup(kGigabitClasses, interfaceType);
    case kAtm: return Lookup(kAtmClasses, interfaceType);
    case kFrameRelay:
    case kHdlc:
    case kX25:
    case kIsdn:
    case kPpp:
    case kBert: return Lookup(kWanClasses, interfaceType);
    default: return {};
  }
}

// A 28-byte header, then a page table of ceil(RecordCount / RecordsPerPage) entries of
// PageEntrySize + 24 bytes each. The table is written only when both counts are positive and the
// entry size is not negative, and the page count is computed in 64 bits. For example, 3 records at
// 32 per page with entry size 8 give one 32-byte entry.
ByteWriter DataBlock(const BlockFields& f, const ByteWriter& records) {
  ByteWriter out;
  out.I16(f.Subtype).I16(0).I32(f.RecordCount).I16(f.RecordsPerPage).I16(f.PageEntrySize);
  out.I32(f.FirstTime).I32(0).I32(f.LastTime).I32(f.LastNanoseconds);
  if (f.RecordsPerPage > 0 && f.RecordCount > 0 && f.PageEntrySize >= 0) {
    const std::int64_t pages = (std::int64_t{f.RecordCount} + f.RecordsPerPage - 1) / f.RecordsPerPage;
    out.Fill(static_cast<std::size_t>(pages * (f.PageEntrySize + 24)), 0x44);
  }
  return out.Append(records);
}

// The length field counts the 12 header bytes as well as the body.
ByteWriter Record(std::int32_t seconds, std::int32_t nanoseconds, const ByteWriter& body) {
  ByteWriter out;
  out.I32(static_cast<std::int32_t>(12 + body.size())).I32(seconds).I32(nanoseconds);
  return out.Append(body);
}

// Pads the body to a multiple of 4; the length is in 32-bit words and includes the 8-byte header.
// A 5-byte body is padded to 8 and gives (8 + 8) / 4 = 4 words.
ByteWriter SubRecord(std::int16_t tag, std::int16_t subtype, const ByteWriter& body) {
  const std::size_t padded = (body.size() + 3) / 4 * 4;
  ByteWriter out;
  out.I32(static_cast<std::int32_t>((8 + padded) / 4)).I16(tag).I16(subtype);
  out.Append(body).Fill(padded - body.size());
  return out;
}

// A leading 32-bit 4, then the object only when data is present; without data the section is just
// those 4 bytes.
ByteWriter ConfigObjectSection(std::string_view className, const std::optional<ByteWriter>& data) {
  ByteWriter section;
  section.U32(4);
  if (data) Object(section, className, *data);
  return section;
}

// Rounds the length up to whole words as SubRecord does, but writes no padding: a 5-byte body
// gives 4 words over 13 bytes.
ByteWriter PackedSubRecord(std::int16_t tag, std::int16_t subtype, const ByteWriter& body) {
  ByteWriter out;
  out.I32(static_cast<std::int32_t>((8 + body.size() + 3) / 4)).I16(tag).I16(subtype);
  return out.Append(body);
}

// When elements is given it replaces the count of values, so the count written and the values that
// follow can differ.
ByteWriter& ListForm(ByteWriter& out, std::span<const std::int32_t> values, std::int32_t lowerBound,
                     std::int16_t dimensions, std::optional<std::int32_t> elements) {
  out.I16(dimensions).I32(elements.value_or(static_cast<std::int32_t>(values.size()))).I32(lowerBound);
  for (std::int32_t v : values) out.I32(v);
  return out;
}

// 22 bytes: marker 1, "SAMPLE" padded to 13, a zero word, and at byte 18 the length of the whole
// sample, header included.
ByteWriter HeadedSample(const ByteWriter& body) {
  ByteWriter out;
  out.U8(1).Padded("SAMPLE", 13).I32(0).I32(static_cast<std::int32_t>(22 + body.size()));
  return out.Append(body);
}

LogfileBuilder::LogfileBuilder(std::uint8_t technology) : technology_(technology), signature_(Signature(technology)) {}

LogfileBuilder& LogfileBuilder::SetSignature(std::uint32_t signature) {
  signature_ = signature;
  return *this;
}

LogfileBuilder& LogfileBuilder::AddSection(std::uint32_t id, ByteWriter bytes, std::string name,
                                           std::optional<std::uint32_t> nameId) {
  sections_.push_back(Section{id, std::move(bytes), std::move(name), nameId});
  return *this;
}

LogfileBuilder& LogfileBuilder::AddConfiguration(const Configuration& config) {
  if (config.WithVersionSection) {
    ByteWriter version;
    version.U16(0x5A5A).I16(config.SoftwareVersion).U32(0);
    if (config.Basic) Object(version, "CBasicConfig", BasicConfigData(*config.Basic));
    AddSection(ConfigId(24), std::move(version));
  }
  // Without Basic, the interface section still chooses its class and its CATM object from a
  // default BasicConfig.
  const BasicConfig basic = config.Basic.value_or(BasicConfig{});
  if (config.WithInterfaceSection) {
    ByteWriter interface;
    interface.U32(1);
    const std::string className =
        config.InterfaceClassName.value_or(std::string(InterfaceClass(technology_, basic.InterfaceType)));
    // Writes no object when neither the given name nor the lookup supplies a class, which leaves
    // the section as its 32-bit 1.
    if (!className.empty()) {
      FramedObject(interface, className,
                   IsLanType(basic.InterfaceType) ? LanInterfaceData(config.LanMode)
                                                  : WanInterfaceData(config.TestMode, config.Framing, config.CellMapping));
    }
    if (basic.LinkProtocol == 200) {
      ByteWriter atm;
      atm.U8(config.UniNni).Fill(15, 0x55);
      FramedObject(interface, "CATM", atm, 2);
    }
    AddSection(ConfigId(1), std::move(interface));
  }
  if (config.WithLogSection) {
    ByteWriter log;
    log.U32(2);
    if (config.IntervalCounters) Object(log, "CLogConfig", LogConfigData(*config.IntervalCounters));
    AddSection(ConfigId(21), std::move(log));
  }
  return *this;
}

LogfileBuilder& LogfileBuilder::AddFilters(const std::vector<std::string>& names) {
  const bool atm = technology_ == kAtm;
  const std::string_view className = atm ? "CATMLogicalFilter" : "CWANLogicalFilter";
  ByteWriter filters;
  filters.U32(3);
  ByteWriter count;
  count.U32(static_cast<std::uint32_t>(names.size()));
  Object(filters, className, count);
  for (const auto& name : names) {
    // The marker, 16 bytes, the length byte, the name padded to 32 characters.
    const std::size_t width = name.size() > 32 ? name.size() : 32;
    filters.Chars(className).Chars("<<Data Follows>>").Fill(16, 0x66);
    filters.U8(static_cast<std::uint8_t>(width)).Padded(name, width).Fill(20, 0x66);
  }
  filters.Fill(40);
  return AddSection(ConfigId(40), std::move(filters));
}

LogfileBuilder& LogfileBuilder::AddDataBlock(std::uint16_t type, std::uint16_t instance, const BlockFields& fields,
                                             const ByteWriter& records, std::string name) {
  return AddSection(DataId(type, instance), DataBlock(fields, records), std::move(name));
}

LogfileBuilder& LogfileBuilder::AddNamesSection() {
  // Holds no bytes of its own: Build generates them, so they reflect every section present at that
  // time, this one included.
  sections_.push_back(Section{ConfigId(45), {}, {}, std::nullopt, true});
  return *this;
}

ByteWriter LogfileBuilder::NamesSectionBytes() const {
  ByteWriter out;
  out.U32(static_cast<std::uint32_t>(sections_.size()));
  // Each entry is nameId when it is set, otherwise the section id, followed by the name as a C
  // string.
  for (const auto& s : sections_) out.U32(s.nameId.value_or(s.id)).CString(s.name);
  return out;
}

std::vector<std::uint8_t> LogfileBuilder::Build(Layout* layout) const {
  if (sections_.size() > 0xFFFF) throw std::length_error("too many sections");
  ByteWriter out;
  out.U32(signature_);
  // Header bytes 4..103: not read by the program; a recognisable pattern.
  out.Padded("Lumivar test logfile", 100, '\0');
  out.U16(static_cast<std::uint16_t>(sections_.size()));
  std::vector<ByteWriter> contents;
  contents.reserve(sections_.size());
  for (const auto& s : sections_) contents.push_back(s.isNames ? NamesSectionBytes() : s.bytes);
  // All contents are built first so the names section's size is known. Offsets begin after the
  // header, the 2-byte count and 8 directory bytes per section.
  std::size_t offset = kHeaderSize + 2 + 8 * sections_.size();
  Layout built;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    out.U32(sections_[i].id).U32(static_cast<std::uint32_t>(offset));
    built.offsets.push_back(static_cast<std::uint32_t>(offset));
    built.lengths.push_back(static_cast<std::uint32_t>(contents[i].size()));
    offset += contents[i].size();
  }
  for (const auto& c : contents) out.Append(c);
  if (layout) *layout = std::move(built);
  return out.Take();
}

void LogfileBuilder::Write(const std::filesystem::path& path) const { WriteBytes(path, Build()); }

LogfileBuilder BuildLanBlockLogfile(const LanBlockLogfile& file, const LanBlockKind& kind, const BlockFields& fields,
                                    const ByteWriter& records) {
  LogfileBuilder b(kLan);
  b.AddConfiguration(file.config);
  if (file.withConfigSection) {
    b.AddSection(ConfigId(kind.configType, file.instance),
                 ConfigObjectSection(kind.configClass,
                                     file.withConfigObject ? std::optional(kind.configData) : std::nullopt));
  }
  b.AddDataBlock(kind.blockType, file.instance, fields, records, file.blockName);
  b.AddNamesSection();
  return b;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // Truncates any existing file; a failure to open or to write throws std::runtime_error naming
  // the path.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace logwriter
