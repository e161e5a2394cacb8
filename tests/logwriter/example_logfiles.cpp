/*
 * Builds the sample logfiles that tests and fuzzing start from. WanExample assembles a Frame Relay
 * file from configuration, filters, a fixed-sample block and a record-list block, and
 * ExampleLogfiles adds one small file per other family. BrokenLogfiles takes the WAN file's bytes
 * and the Layout that Build fills, then cuts them short or patches directory entries and block
 * headers in place. WithSection and WithBlock wrap a single extra section or type-75 block in a
 * file with only a configuration.
 */
#include "logwriter/example_logfiles.h"

#include <algorithm>

namespace logwriter {
namespace {

constexpr std::int32_t kStart = 1'100'000'000;

// Writes count fixed samples numbered from 1, so each counter is a multiple of the sample number
// (sample 3 carries 300, 192000 and 3). With 8-byte counters a direction takes 40+24+64 = 128
// bytes and the sample 2*128+8 = 264.
ByteWriter WanSamples(std::int32_t count) {
  ByteWriter out;
  for (std::int32_t n = 1; n <= count; ++n) {
    for (int direction = 0; direction < 2; ++direction) {
      const auto k = static_cast<std::uint64_t>(n);
      out.Counter64(k * 100).Counter64(k * 64000).Counter64(k).Counter64(0).Counter64(0);
      out.U32(0).U32(2048).U32(0).U32(0).U32(2048).U32(0);
      for (int f = 0; f < 16; ++f) out.U32(static_cast<std::uint32_t>(n * f));
    }
    out.U32(static_cast<std::uint32_t>(n * 1000)).U32(0);
  }
  return out;
}

// A size past the end leaves the bytes whole rather than padding them.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(std::min(size, bytes.size()));
  return bytes;
}

// Writes v little-endian over two existing bytes; at() throws std::out_of_range rather than
// growing the vector when the position lies past the end.
void Patch16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t v) {
  bytes.at(at) = static_cast<std::uint8_t>(v);
  bytes.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

void Patch32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

// The directory opens with the 16-bit section count that section-count-huge patches, followed by
// 8-byte entries with their offset field at +4; entry 3 starts at kDirectoryAt+26.
std::size_t DirectoryEntry(std::size_t i) { return kDirectoryAt + 2 + 8 * i; }

// A minimal usable file around one extra section.
std::vector<std::uint8_t> WithSection(std::uint32_t id, ByteWriter bytes, Configuration config = {}) {
  LogfileBuilder b(kFrameRelay);
  b.AddConfiguration(config);
  b.AddSection(id, std::move(bytes));
  return b.Build();
}

// No names section is added, and the block is type 75, instance 0, unnamed.
std::vector<std::uint8_t> WithBlock(const BlockFields& fields, const ByteWriter& records, Configuration config = {}) {
  LogfileBuilder b(kFrameRelay);
  b.AddConfiguration(config);
  b.AddDataBlock(75, 0, fields, records);
  return b.Build();
}

}  // namespace

// Record n is timed startSeconds+n with 250,000,000 nanoseconds and holds sub-record (100,1) with
// n and 7 and sub-record (101,2) with the characters abc.
ByteWriter ExampleRecords(std::int32_t count, std::int32_t startSeconds) {
  ByteWriter out;
  for (std::int32_t n = 0; n < count; ++n) {
    ByteWriter body;
    ByteWriter first;
    first.U32(static_cast<std::uint32_t>(n)).U32(7);
    ByteWriter second;
    second.Chars("abc");
    body.Append(SubRecord(100, 1, first)).Append(SubRecord(101, 2, second));
    out.Append(Record(startSeconds + n, 250'000'000, body));
  }
  return out;
}

LogfileBuilder WanExample() {
  LogfileBuilder b(kFrameRelay);
  Configuration config;
  config.Basic->StartTime = kStart;
  config.Basic->TimeOffset = 3600;
  config.IntervalCounters = 0;
  b.AddConfiguration(config);
  b.AddFilters({"Filter One", "IP traffic", "LMI"});
  BlockFields vitals;
  vitals.Subtype = 31;
  // At four records per page the five samples of WanSamples(5) span two pages.
  vitals.RecordCount = 5;
  vitals.RecordsPerPage = 4;
  vitals.PageEntrySize = 8;
  vitals.FirstTime = 1500;
  vitals.LastTime = 4500;
  b.AddDataBlock(6, 0, vitals, WanSamples(5), "Line Vitals");
  BlockFields cir;
  // The count must equal the three records ExampleRecords(3, ...) writes; the times run from 0 to
  // 2000.
  cir.RecordCount = 3;
  cir.RecordsPerPage = 16;
  cir.PageEntrySize = 0;
  cir.FirstTime = 0;
  cir.LastTime = 2000;
  b.AddDataBlock(75, 0, cir, ExampleRecords(3, kStart), "CIR Stats");
  b.AddNamesSection();
  return b;
}

std::vector<NamedLogfile> ExampleLogfiles() {
  std::vector<NamedLogfile> out;
  out.push_back({"wan", WanExample().Build()});
  {
    LogfileBuilder b(kAtm);
    Configuration config;
    config.Basic->InterfaceType = 3;
    config.Basic->LinkProtocol = 200;
    config.UniNni = 1;
    config.CellMapping = 1;
    b.AddConfiguration(config);
    b.AddFilters({"VC 0.32", "VC 0.33"});
    BlockFields fields;
    fields.RecordCount = 2;
    b.AddDataBlock(88, 0, fields, ExampleRecords(2, kStart));
    out.push_back({"atm", b.Build()});
  }
  {
    LogfileBuilder b(kLan);
    Configuration config;
    config.Basic->InterfaceType = 11;
    config.Basic->LineRateLN = 100'000'000;
    config.LanMode = 2;
    b.AddConfiguration(config);
    BlockFields fields;
    fields.RecordCount = 3;
    b.AddDataBlock(35, 1, fields, ExampleRecords(3, kStart), "LAN Vitals");
    b.AddNamesSection();
    out.push_back({"lan", b.Build()});
  }
  {
    LogfileBuilder b(kGigabit);
    Configuration config;
    config.Basic->InterfaceType = 12;
    b.AddConfiguration(config);
    BlockFields fields;
    fields.Subtype = 13;
    fields.RecordCount = 2;
    b.AddDataBlock(6, 0, fields, WanSamples(2));
    out.push_back({"gigabit", b.Build()});
  }
  {
    // Only a configuration is written for technology 17, with no data block and no names section.
    LogfileBuilder b(kTechnology17);
    Configuration config;
    config.Basic->InterfaceType = 10;
    b.AddConfiguration(config);
    out.push_back({"quorbit", b.Build()});
  }
  return out;
}

std::vector<NamedLogfile> BrokenLogfiles() {
  std::vector<NamedLogfile> out;
  Layout layout;
  // Build also fills layout.offsets with each section's file offset in directory order, so the
  // patches below follow any change in WanExample.
  const std::vector<std::uint8_t> good = WanExample().Build(&layout);
  // Sections of WanExample in directory order.
  constexpr std::size_t kVersion = 0, kVitals = 4, kCir = 5, kNames = 6;

  out.push_back({"empty", {}});
  out.push_back({"signature-cut", Cut(good, 3)});
  out.push_back({"header-cut", Cut(good, 60)});
  out.push_back({"no-directory", Cut(good, kHeaderSize)});
  // Five bytes into entry 3, so its offset field at +4 is split.
  out.push_back({"directory-cut", Cut(good, DirectoryEntry(3) + 5)});
  {
    auto bytes = good;
    Patch16(bytes, kDirectoryAt, 0xFFFF);
    out.push_back({"section-count-huge", bytes});
  }
  {
    auto bytes = good;
    // 0xFFFFFF00 is 2^32-256, far past any file of this size.
    Patch32(bytes, DirectoryEntry(kVitals) + 4, 0xFFFFFF00u);
    out.push_back({"offset-past-end", bytes});
  }
  {
    auto bytes = good;
    // Swaps the vitals and CIR offsets, so the entries point at the sections in the wrong order.
    Patch32(bytes, DirectoryEntry(kVitals) + 4, layout.offsets[kCir]);
    Patch32(bytes, DirectoryEntry(kCir) + 4, layout.offsets[kVitals]);
    out.push_back({"offsets-out-of-order", bytes});
  }
  {
    auto bytes = good;
    for (std::size_t i = 0; i < layout.offsets.size(); ++i) Patch32(bytes, DirectoryEntry(i) + 4, 0);
    out.push_back({"offsets-all-zero", bytes});
  }
  {
    auto bytes = good;
    // Only the top bit, 2^31, which is negative when read as a signed 32-bit value.
    Patch32(bytes, DirectoryEntry(kVersion) + 4, 0x80000000u);
    out.push_back({"offset-beyond-2gb", bytes});
  }
  // Each cut is measured from a section's start in layout, here 40 bytes into the CIR block.
  out.push_back({"cut-in-data", Cut(good, layout.offsets[kCir] + 40)});
  out.push_back({"cut-in-names", Cut(good, layout.offsets[kNames] + 10)});
  out.push_back({"cut-in-version-section", Cut(good, layout.offsets[kVersion] + 3)});
  {
    auto bytes = good;
    // At section +4 lies the record count and at +8 the records per page; one record per page
    // makes the page count as large as the record count.
    Patch32(bytes, layout.offsets[kVitals] + 4, 0x7FFFFFFF);
    Patch16(bytes, layout.offsets[kVitals] + 8, 1);
    out.push_back({"record-count-huge", bytes});
  }
  {
    auto bytes = good;
    Patch16(bytes, layout.offsets[kVitals] + 8, 0);
    out.push_back({"records-per-page-zero", bytes});
  }
  {
    auto bytes = good;
    Patch16(bytes, layout.offsets[kVitals] + 8, 0xFFFF);
    // 0xFFFF is -1 as a signed 16-bit value, as 0xFFFFFFF6 below is -10 as a signed 32-bit one.
    out.push_back({"records-per-page-negative", bytes});
  }
  {
    auto bytes = good;
    Patch32(bytes, layout.offsets[kVitals] + 4, 0xFFFFFFF6u);
    out.push_back({"record-count-negative", bytes});
  }
  {
    auto bytes = good;
    // At +10 lies the page entry size; 0x7FFF is the largest positive 16-bit value.
    Patch16(bytes, layout.offsets[kVitals] + 10, 0x7FFF);
    out.push_back({"page-entry-size-huge", bytes});
  }
  {
    // Millisecond block times that leave 32 bits once added to StartTime.
    Configuration config;
    // 2,147,483,647 less this StartTime leaves only 3,647 seconds below the signed 32-bit maximum.
    config.Basic->StartTime = 2'147'480'000;
    BlockFields fields;
    fields.RecordCount = 3;
    fields.FirstTime = -1;
    fields.LastTime = -1;
    out.push_back({"block-times-overflow", WithBlock(fields, ExampleRecords(3, kStart), config)});
  }
  {
    ByteWriter tiny;
    // Ten bytes: a subtype of 31 and eight more, shorter than the 12 bytes needed to reach the
    // page entry size at +10.
    tiny.U16(31).Fill(8);
    out.push_back({"block-header-cut", WithSection(DataId(6), tiny)});
  }
  {
    BlockFields fields;
    fields.RecordCount = 4;
    ByteWriter records;
    // One 52-byte record whose leading length field is 0, under a count of four.
    records.I32(0).I32(kStart).I32(0).Fill(40);
    out.push_back({"record-length-zero", WithBlock(fields, records)});
  }
  {
    BlockFields fields;
    fields.RecordCount = 2;
    ByteWriter records;
    // The largest positive 32-bit length, against the 52 bytes actually written.
    records.I32(0x7FFFFFFF).I32(kStart).I32(0).Fill(40);
    out.push_back({"record-length-huge", WithBlock(fields, records)});
  }
  {
    BlockFields fields;
    fields.RecordCount = 2;
    ByteWriter records;
    records.I32(-12).I32(kStart).I32(0).Fill(40);
    out.push_back({"record-length-negative", WithBlock(fields, records)});
  }
  {
    BlockFields fields;
    fields.RecordCount = 1;
    ByteWriter body;
    // A sub-record header with length 0, tag 100 and subtype 1, followed by 16 bytes.
    body.I32(0).I16(100).I16(1).Fill(16);
    out.push_back({"sub-record-length-zero", WithBlock(fields, Record(kStart, 0, body))});
  }
  {
    BlockFields fields;
    fields.RecordCount = 3;
    ByteWriter samples;
    samples.U8(1).Padded("SAMPLE", 13).I32(0).I32(0).Fill(30);
    out.push_back({"sample-length-zero", WithBlock(fields, samples)});
  }
  {
    Configuration config;
    config.SoftwareVersion = 0;
    LogfileBuilder b(kFrameRelay);
    b.AddConfiguration(config);
    out.push_back({"version-zero", b.Build()});
  }
  {
    // "CBasicConfig" as the last bytes of its section: the object is cut off.
    ByteWriter version;
    // After the 0 and version 20, the 12 is the name's length, matching its 12 characters; five
    // bytes then end the section.
    version.U16(0).I16(20).U16(12).Chars("CBasicConfig").Fill(5);
    Configuration config;
    config.WithVersionSection = false;
    out.push_back({"basic-config-cut", WithSection(ConfigId(24), version, config)});
  }
  {
    // The class name at the very start of its section: its length lies in the
    // section before, so the object is not found.
    ByteWriter version;
    version.Chars("CBasicConfig").Fill(40);
    Configuration config;
    config.WithVersionSection = false;
    LogfileBuilder b(kFrameRelay);
    ByteWriter before;
    before.U32(0).U16(12);  // ends with what would be the name's length
    b.AddSection(ConfigId(99), before);
    b.AddSection(ConfigId(24), version);
    b.AddConfiguration(config);
    out.push_back({"class-name-at-section-start", b.Build()});
  }
  {
    // Thousands of occurrences of a class name without its length in front.
    ByteWriter version;
    version.U16(0).I16(20);
    // Each of the 500 copies is preceded by 11, one less than the name's 12 characters, so none
    // has a matching length; only the Object appended after them does.
    for (int i = 0; i < 500; ++i) version.U16(11).Chars("CBasicConfig");
    Object(version, "CBasicConfig", BasicConfigData(BasicConfig{}));
    Configuration config;
    config.WithVersionSection = false;
    out.push_back({"false-occurrences", WithSection(ConfigId(24), version, config)});
  }
  {
    // An interface object whose skip length runs past its section.
    ByteWriter interface;
    // The 6 is the length of CWANE1, and the skip length 255 exceeds the 10 bytes left in the
    // section.
    interface.U16(6).Chars("CWANE1").U8(255).Fill(10);
    Configuration config;
    config.WithInterfaceSection = false;
    out.push_back({"interface-skip-past-end", WithSection(ConfigId(1), interface, config)});
  }
  {
    ByteWriter log;
    // The section holds only the name and 100 bytes after it.
    log.U16(10).Chars("CLogConfig").Fill(100);
    Configuration config;
    config.WithLogSection = false;
    out.push_back({"log-config-cut", WithSection(ConfigId(21), log, config)});
  }
  {
    // Objects shorter than their kind, ended by their section: the fields
    // that lie inside still count.
    ByteWriter lan;  // 14 of 20 bytes: LanMode at 12
    lan.U32(1);
    // The I16 at payload offset 12 gives LanMode the value 5.
    FramedObject(lan, "LanFastEthernetInterface", ByteWriter().Fill(12, 0x11).I16(5));
    Configuration config = FastEthernetConfiguration();
    config.WithInterfaceSection = false;
    LogfileBuilder b(kLan);
    b.AddConfiguration(config);
    b.AddSection(ConfigId(1), lan);
    out.push_back({"lan-object-short", b.Build()});
  }
  {
    ByteWriter wan;  // 20 of 144 bytes: TestMode at 2 and Framing at 14, not CellMapping at 32
    wan.U32(1);
    // TestMode reads 10 and Framing 3; the remaining bytes are 0x22.
    FramedObject(wan, "CWANE1", ByteWriter().Fill(2, 0x22).I16(10).Fill(10, 0x22).I16(3).Fill(4, 0x22));
    Configuration config;
    config.WithInterfaceSection = false;
    out.push_back({"wan-object-short", WithSection(ConfigId(1), wan, config)});
  }
  {
    ByteWriter log;  // 759 of 858 bytes: IntervalCounters at 758
    log.U32(2);
    Object(log, "CLogConfig", ByteWriter().Fill(758, 0x33).U8(1));
    Configuration config;
    config.WithLogSection = false;
    out.push_back({"log-config-short", WithSection(ConfigId(21), log, config)});
  }
  {
    // Names section with fewer entries than the directory.
    ByteWriter names;
    // The leading count says 9, yet only one entry, for data section 6, follows.
    names.U32(9).U32(DataId(6)).CString("Line Vitals");
    out.push_back({"names-short", WithSection(ConfigId(45), names)});
  }
  {
    // The last name runs to the section's end without a terminator.
    LogfileBuilder b(kFrameRelay);
    b.AddConfiguration({});
    ByteWriter names;
    names.U32(4);
    // Four entries are counted, and the first three names end with a terminator.
    for (std::uint32_t id : {ConfigId(24), ConfigId(1), ConfigId(21)}) names.U32(id).CString("config");
    names.U32(ConfigId(45)).Chars("unterminated name");
    b.AddSection(ConfigId(45), names);
    out.push_back({"names-unterminated", b.Build()});
  }
  {
    // A filter marker whose name length runs past the section's end.
    ByteWriter filters;
    Object(filters, "CWANLogicalFilter", ByteWriter().U32(1));
    // The length 200 precedes the name short, and only 35 bytes follow it.
    filters.Chars("CWANLogicalFilter<<Data Follows>>").Fill(16).U8(200).Chars("short").Fill(30);
    out.push_back({"filter-name-past-end", WithSection(ConfigId(40), filters)});
  }
  {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("Filter " + std::to_string(i));
    LogfileBuilder b(kFrameRelay);
    b.AddConfiguration({});
    b.AddFilters(names);
    out.push_back({"filters-forty", b.Build()});
  }
  {
    // Every prefix of a good file is read without a crash; a few of them.
    for (std::size_t size : {std::size_t{200}, std::size_t{400}, good.size() / 2, good.size() - 1}) {
      out.push_back({"prefix-" + std::to_string(size), Cut(good, size)});
    }
  }
  return out;
}

}  // namespace logwriter
