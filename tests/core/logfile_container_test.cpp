/*
 * Checks the logfile container reader, which turns a logfile's header, section directory and
 * configuration objects into a LogfileConfig. It is driven two ways: through core functions that
 * take a byte vector, and through global entry points (ReadLogfileConfig, FindConfigObject,
 * ReadBlockHeader) that work on the open logfile and fill gLogConfig, gLogErrorCode and
 * gReadPosition. Files are built in memory with the logwriter builder and opened with OpenLogfile.
 * A ScriptedSeam, installed for one scope, catches message boxes so the tests can check their
 * text, style and count. Fixture tests bind English texts first, so GetUIString gives comparable
 * strings, and close all data files afterwards, so no file number carries over into the next test.
 */
#include "core/logfile_container.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "logwriter/example_logfiles.h"
#include "logwriter/logfile_writer.h"
#include "platform/ui_seam_scripted.h"
#include "core/data_files.h"
#include "support/open_logfile.h"

namespace {

namespace lw = logwriter;
using platform::ui::ScopedSeam;
using platform::ui::ScriptedSeam;
using core::LogfileConfig;
using testing_support::OpenLogfile;

// Start time written into every File's basic section. Times read back are checked against it: for
// example, the vitals block's first time reads as kStart + 1.
constexpr std::int32_t kStart = 1'100'000'000;

// A usable file of a technology: the three configuration sections (edited),
// then whatever more adds.
std::vector<std::uint8_t> File(std::uint8_t technology, const std::function<void(lw::Configuration&)>& edit = {},
                               const std::function<void(lw::LogfileBuilder&)>& more = {}) {
  // Builds the logfile with the chosen technology's signature.
  lw::LogfileBuilder b(technology);
  lw::Configuration config;
  // Set before edit runs, so an edit that resets Basic also drops the start time;
  // OptionalObjectsMayBeMissing relies on this when it expects StartTime 0.
  config.Basic->StartTime = kStart;
  if (edit) edit(config);
  b.AddConfiguration(config);
  // Runs after the configuration sections, so extra sections and blocks always follow the three
  // configuration sections in the directory.
  if (more) more(b);
  return b.Build();
}

// Reads with the pure reader. Without a verdict pointer, a refusal fails the calling test through
// the EXPECT below. With a pointer, the caller gets the verdict and decides what a refusal means.
// The config is returned either way.
LogfileConfig Read(const std::vector<std::uint8_t>& bytes, core::ContainerVerdict* verdict = nullptr) {
  LogfileConfig config;
  const auto v = core::ReadContainer(bytes, config);
  if (verdict) *verdict = v;
  EXPECT_TRUE(v.accepted || verdict) << "refused: " << v.reason << " " << v.detail;
  return config;
}

class ContainerTest : public ::testing::Test {
 protected:
  // GetUIString must return the English texts, because the refusal messages are compared with them
  // word for word.
  void SetUp() override { testing_support::BindEnglishTexts(); }
  // Closes every file that ReadLogfileConfig may have left open, whether the test passed or
  // failed.
  void TearDown() override { core::CloseAllDataFiles(); }
};

TEST_F(ContainerTest, RefusalsShowTheirTextAndCloseTheFile) {
  struct Case {
    const char* title;
    std::vector<std::uint8_t> bytes;
    std::int16_t reason;
  };
  // A Frame Relay file whose only change is the signature word, so each case isolates how the
  // reader treats the signature.
  auto signature = [](std::uint32_t word) {
    lw::LogfileBuilder b(lw::kFrameRelay);
    b.SetSignature(word).AddConfiguration({});
    return b.Build();
  };
  // Like type below, this changes one field of an otherwise valid file, so the case's refusal code
  // can only come from that field.
  auto version = [](std::int16_t v) { return File(lw::kFrameRelay, [v](auto& c) { c.SoftwareVersion = v; }); };
  auto type = [](std::int16_t t) { return File(lw::kFrameRelay, [t](auto& c) { c.Basic->InterfaceType = t; }); };
  const Case cases[] = {
      {"old ATM", signature(0x21000621), 400},
      {"old Frame Relay", signature(0x21000021), 400},
      {"old BERT", signature(0x21000921), 400},
      {"ATM-DXI", signature(0x21001221), 401},
      {"COP", signature(0x21001521), 401},
      {"unknown technology", signature(0x21000521), 402},
      {"foreign word", signature(0x12345678), 402},
      {"near miss", signature(0x21000D22), 402},
      {"version 0", version(0), 401},
      {"negative version", version(-3), 401},
      {"no section 24", File(lw::kFrameRelay, [](auto& c) { c.WithVersionSection = false; }), 403},
      {"no section 1", File(lw::kFrameRelay, [](auto& c) { c.WithInterfaceSection = false; }), 403},
      {"no section 21", File(lw::kFrameRelay, [](auto& c) { c.WithLogSection = false; }), 403},
      {"interface type 8", type(8), 403},
      {"interface type 20", type(20), 403},
      {"interface type 23", type(23), 403},
      {"interface type 26", type(26), 403},
      {"interface type 0", type(0), 403},
  };
  // Each case opens its bytes as the current logfile and scripts exactly one OK answer. A second
  // message, or none, fails the size check below.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    OpenLogfile file(c.bytes);
    ScriptedSeam script;
    ScopedSeam installed(script);
    script.AnswerMessage(platform::ui::kOk);
    EXPECT_FALSE(ReadLogfileConfig());
    // gLogErrorCode must hold the same code whose text is then shown in the message.
    EXPECT_EQ(gLogErrorCode, c.reason);
    ASSERT_EQ(script.calls().size(), 1u);
    const auto& message = script.calls()[0].message;
    // The reason's text as it stands, after the file's path.
    EXPECT_EQ(message.text.toStdString(), (file.qpath() + "\n\n" + GetUIString(c.reason)).toStdString());
    EXPECT_EQ(message.style, platform::ui::kOkOnly | platform::ui::kExclamation);
    EXPECT_TRUE(message.title.isEmpty()) << "the application title";
    // A refusal must release the logfile's file number, so a refused file is never left open.
    EXPECT_FALSE(core::IsDataFileOpen(gLogFileNumber));
  }
}

// Covers the lowest accepted version, 1, and the int16 maximum, 32767. No answer is scripted, so
// an accepted file must raise no message, keep error code 0, copy the version and stay open for
// later reads.
TEST_F(ContainerTest, EveryVersionFromOneOnIsAcceptedSilently) {
  for (const std::int16_t version : std::initializer_list<std::int16_t>{1, 18, 19, 99, 100, 32767}) {
    OpenLogfile file(File(lw::kFrameRelay, [version](auto& c) { c.SoftwareVersion = version; }));
    ScriptedSeam script;  // any message would be an unscripted call
    ScopedSeam installed(script);
    EXPECT_TRUE(ReadLogfileConfig()) << version;
    EXPECT_EQ(gLogErrorCode, 0);
    EXPECT_EQ(gLogConfig.SoftwareVersion, version);
    EXPECT_TRUE(core::IsDataFileOpen(gLogFileNumber));
  }
}

// Every case uses interface type 10. Time mode is 1 for the ATM, WAN-style and BERT technologies
// and 0 for LAN, Gigabit and technology 17. Technology 17 is read although its name is empty.
TEST_F(ContainerTest, TechnologiesAndTimeModes) {
  struct Case {
    std::uint8_t technology;
    const char* name;
    std::int16_t timeMode;
  } const cases[] = {
      {lw::kLan, "LAN", 0},          {lw::kGigabit, "Gigabit", 0}, {lw::kAtm, "ATM", 1},
      {lw::kFrameRelay, "Frame Relay", 1}, {lw::kHdlc, "HDLC", 1}, {lw::kX25, "X25", 1},
      {lw::kIsdn, "ISDN", 1},        {lw::kPpp, "PPP", 1},         {lw::kBert, "BERT", 1},
      {lw::kTechnology17, "", 0},
  };
  for (const auto& c : cases) {
    const LogfileConfig config = Read(File(c.technology, [](auto& conf) { conf.Basic->InterfaceType = 10; }));
    EXPECT_EQ(config.Signature, lw::Signature(c.technology));
    EXPECT_EQ(GetTechnologyName(config), c.name) << int{c.technology};
    EXPECT_EQ(config.TimeMode, c.timeMode) << int{c.technology};
    EXPECT_EQ(config.ZoneHours, 0);
  }
  // Refused codes still have their names.
  EXPECT_EQ(core::TechnologyName(0x21001321), "LAPV");
  EXPECT_EQ(core::TechnologyName(0x21000521), "");
}

TEST_F(ContainerTest, ALogfileOfTwoGigabytesOrMoreIsRefusedBeforeItIsRead) {
  // Exactly 2^31 bytes checks the boundary. 2^32 + 200 also leaves only 200 if the size were cut
  // to 32 bits, so both must be refused with code 407.
  for (std::uint64_t size : {std::uint64_t{1} << 31, (std::uint64_t{1} << 32) + 200}) {
    testing_support::TempDir dir;
    const auto path = dir / "big.dat";
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);  // sparse: no disk space used
    ::close(fd);
    // Makes the sparse file the current logfile, so ReadLogfileConfig checks its size before
    // reading any content.
    gLogFileNumber = OpenDataFile(QString::fromStdString(path.string()), core::kOpenBinaryRead);
    ScriptedSeam script;
    ScopedSeam installed(script);
    script.AnswerMessage(platform::ui::kOk);
    EXPECT_FALSE(ReadLogfileConfig()) << size;
    EXPECT_EQ(gLogErrorCode, 407);
    ASSERT_EQ(script.messageTexts().size(), 1);
    EXPECT_EQ(script.messageTexts()[0], QString::fromStdString(path.string()) + "\n\n" + GetUIString(407));
    EXPECT_FALSE(core::IsDataFileOpen(gLogFileNumber));
  }
}

// A file cut to 60 bytes is reported by a message that starts with its path, but gLogErrorCode
// stays 0. A damaged file thus differs from the coded refusals, and its file is still closed.
TEST_F(ContainerTest, ADamagedFileGetsAMessageNamingIt) {
  std::vector<std::uint8_t> cut = lw::WanExample().Build();
  cut.resize(60);
  OpenLogfile file(cut, "cut short.dat");
  ScriptedSeam script;
  ScopedSeam installed(script);
  script.AnswerMessage(platform::ui::kOk);
  EXPECT_FALSE(ReadLogfileConfig());
  EXPECT_EQ(gLogErrorCode, 0);
  ASSERT_EQ(script.messageTexts().size(), 1);
  EXPECT_TRUE(script.messageTexts()[0].startsWith(file.qpath())) << script.messageTexts()[0].toStdString();
  EXPECT_FALSE(core::IsDataFileOpen(gLogFileNumber));
}

TEST_F(ContainerTest, TheWritersLogfileReadsBackField_ByField) {
  lw::Layout layout;
  // Layout receives the offsets and lengths the writer used, so the directory the reader parses
  // can be checked against them.
  const auto bytes = lw::WanExample().Build(&layout);
  OpenLogfile file(bytes);
  ASSERT_TRUE(ReadLogfileConfig());
  const LogfileConfig& c = gLogConfig;

  EXPECT_EQ(c.Signature, 0x21000D21u);
  EXPECT_EQ(std::string(c.HeaderRest.begin(), c.HeaderRest.begin() + 20), "Lumivar test logfile");
  // Expected directory order: the three configuration sections, section 40, two data blocks, then
  // section 45.
  const std::uint32_t ids[] = {lw::ConfigId(24), lw::ConfigId(1), lw::ConfigId(21), lw::ConfigId(40),
                               lw::DataId(6),    lw::DataId(75),  lw::ConfigId(45)};
  ASSERT_EQ(c.SectionCount, 7);
  ASSERT_EQ(c.Sections.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(static_cast<std::uint32_t>(c.Sections[i].Id), ids[i]) << i;
    // RawOffset is the 32-bit value as stored and Offset its 64-bit form. For a file this small,
    // both equal the writer's offset.
    EXPECT_EQ(c.Sections[i].RawOffset, static_cast<std::int32_t>(layout.offsets[i])) << i;
    EXPECT_EQ(c.Sections[i].Offset, layout.offsets[i]) << i;
    EXPECT_EQ(c.Sections[i].Length, layout.lengths[i]) << i;
  }
  EXPECT_EQ(c.SoftwareVersion, 20);
  EXPECT_EQ(c.InterfaceType, 4);
  EXPECT_EQ(c.StartTime, kStart);
  EXPECT_EQ(c.LineRateLN, 2'048'000);
  EXPECT_EQ(c.LineRateEQ, 2'048'000);
  EXPECT_EQ(c.LinkProtocol, 0);
  EXPECT_EQ(c.TimeOffset, 3600);
  EXPECT_EQ(c.TimeMode, 1);
  EXPECT_EQ(c.IntervalCounters, 0);
  EXPECT_EQ(c.FilterCount, 3);
  EXPECT_EQ(c.FilterNames, (std::vector<QString>{"Filter One", "IP traffic", "LMI"}));

  ASSERT_EQ(c.SectionNames.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(static_cast<std::uint32_t>(c.SectionNames[i].Id), ids[i]);
  // Only the two data blocks carry names here; the configuration section at index 0 has an empty
  // name.
  EXPECT_EQ(c.SectionNames[4].Name, "Line Vitals");
  EXPECT_EQ(c.SectionNames[5].Name, "CIR Stats");
  EXPECT_EQ(c.SectionNames[0].Name, "");

  // Block headers: times in milliseconds converted; 5 records at 4 a page
  // make 2 index pages of 8 + 24 bytes; 3 records at 16 a page one of 24.
  ASSERT_EQ(c.BlockHeaders.size(), 7u);
  // Index 4 is the first data block. Its five records at four per page need two index pages of 8 +
  // 24 = 32 bytes each. The first record therefore sits at offset + 28 (block header) + 64 + 1,
  // the + 1 because positions count from 1.
  const core::BlockHeader& vitals = c.BlockHeaders[4];
  EXPECT_EQ(vitals.Subtype, 31);
  EXPECT_EQ(vitals.RecordCount, 5);
  EXPECT_EQ(vitals.RecordsPerPage, 4);
  EXPECT_EQ(vitals.PageEntrySize, 8);
  EXPECT_EQ(vitals.FirstTime, kStart + 1);
  EXPECT_EQ(vitals.LastTime, kStart + 1 + 4 + 1);  // 4.5 s rounds to 4 (halves to even)
  EXPECT_EQ(c.FirstRecordOffsets[4], layout.offsets[4] + 28 + 2 * 32 + 1);
  EXPECT_EQ(c.BlockHeaders[5].RecordCount, 3);
  EXPECT_EQ(c.BlockHeaders[5].FirstTime, kStart);
  EXPECT_EQ(c.BlockHeaders[5].LastTime, kStart + 2 + 1);
  // Three records fit one page of 24 bytes, giving offset + 28 + 24 + 1.
  EXPECT_EQ(c.FirstRecordOffsets[5], layout.offsets[5] + 28 + 24 + 1);
  // Configuration sections get a default block header and first-record offset 0, so callers can
  // tell them from data blocks.
  for (std::size_t i : {0u, 1u, 2u, 3u, 6u}) {
    EXPECT_EQ(c.BlockHeaders[i], core::BlockHeader{}) << "configuration section " << i;
    EXPECT_EQ(c.FirstRecordOffsets[i], 0) << i;
  }
  // The first record really is there: the first sample's tick count.
  const std::int64_t first = c.FirstRecordOffsets[4];
  // first - 1 turns the 1-based position back into a vector index.
  EXPECT_EQ(bytes[static_cast<std::size_t>(first - 1 + 256)], 1000 & 0xFF);
}

// Each case is read twice: once from the builder's interface section, and once from a hand-framed
// object with skip length n. Both must give the same fields, so the result cannot depend on n.
// Values 5, 10, 3 and 1 are written. LAN types yield only LanMode, WAN types yield test mode,
// framing and cell mapping, and a class name that does not match the type yields all zeros.
TEST_F(ContainerTest, InterfaceObjects) {
  struct Case {
    const char* title;
    std::uint8_t technology;
    std::int16_t type;
    std::optional<std::string> className;  // nullopt: the instrument's own
    std::uint8_t n;
    std::int16_t lanMode, testMode, framing, cellMapping;  // what is read
  } const cases[] = {
      {"WAN E1", lw::kFrameRelay, 4, std::nullopt, 4, 0, 10, 3, 1},
      {"long skip", lw::kFrameRelay, 4, std::nullopt, 200, 0, 10, 3, 1},
      {"no skip", lw::kHdlc, 3, std::nullopt, 0, 0, 10, 3, 1},
      {"BERT T3", lw::kBert, 1, std::nullopt, 4, 0, 10, 3, 1},
      {"LAN Fast Ethernet", lw::kLan, 11, std::nullopt, 4, 5, 0, 0, 0},
      {"Quorbit Ethernet", lw::kTechnology17, 10, std::nullopt, 4, 5, 0, 0, 0},
      {"Gigabit", lw::kGigabit, 12, std::nullopt, 4, 5, 0, 0, 0},
      {"WAN object in a LAN file", lw::kLan, 1, std::nullopt, 4, 0, 10, 3, 1},
      {"ATM T1", lw::kAtm, 3, std::nullopt, 4, 0, 10, 3, 1},
      // No class for type 6 in the LAN row: nothing is read, whatever is there.
      {"type without a class", lw::kLan, 6, "CBRI", 4, 0, 0, 0, 0},
      {"another class than the type's", lw::kLan, 11, "LanEthernetInterface", 4, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const auto bytes = File(c.technology, [&](lw::Configuration& conf) {
      conf.Basic->InterfaceType = c.type;
      conf.InterfaceClassName = c.className;
      conf.LanMode = 5;
      conf.TestMode = 10;
      conf.Framing = 3;
      conf.CellMapping = 1;
    });
    // Rewrite the skip length n of the framed object.
    lw::LogfileBuilder b(c.technology);
    // Same configuration, but without the builder's interface section, so section 1 can be added
    // below with a chosen skip length.
    lw::Configuration conf;
    conf.Basic->InterfaceType = c.type;
    conf.WithInterfaceSection = false;
    b.AddConfiguration(conf);
    lw::ByteWriter interface;
    const std::string className = c.className.value_or(std::string(lw::InterfaceClass(c.technology, c.type)));
    // Chooses the payload layout: types 10 to 13 and 15 get LAN data, all others WAN data. The
    // expectations show the reader splits the same way; for example, type 1 in a LAN file reads
    // test mode 10.
    const bool lan = (c.type >= 10 && c.type <= 13) || c.type == 15;
    lw::FramedObject(interface, className, lan ? lw::LanInterfaceData(5) : lw::WanInterfaceData(10, 3, 1), c.n);
    b.AddSection(lw::ConfigId(1), interface);
    for (const auto& file : {bytes, b.Build()}) {
      const LogfileConfig config = Read(file);
      EXPECT_EQ(config.LanMode, c.lanMode);
      EXPECT_EQ(config.TestMode, c.testMode);
      EXPECT_EQ(config.Framing, c.framing);
      EXPECT_EQ(config.CellMapping, c.cellMapping);
    }
  }
}

// For ATM, the logged line rates 777 and 3,000,000,000 are replaced by a fixed rate per interface
// type, except type 5. Type 5 keeps the logged EQ rate and copies it to LN. UniNni is read only
// with link protocol 200. Frame Relay keeps both logged rates; LN lies above the int32 range and
// is read unsigned into 64 bits.
TEST_F(ContainerTest, AtmUniNniAndFixedLineRates) {
  struct Case {
    std::uint8_t technology;
    std::int16_t type;
    std::int16_t linkProtocol;
    std::int64_t eq, ln;   // as read
    std::uint8_t uniNni;
  } const cases[] = {
      {lw::kAtm, 1, 200, 104268, 104268, 1}, {lw::kAtm, 2, 200, 86890, 86890, 1},
      {lw::kAtm, 3, 200, 3623, 3623, 1},     {lw::kAtm, 4, 200, 4528, 4528, 1},
      {lw::kAtm, 7, 200, 353211, 353211, 1},
      {lw::kAtm, 5, 200, 777, 777, 1},       // logged EQ kept and copied to LN
      {lw::kAtm, 3, 0, 3623, 3623, 0},       // "CATM" only with link protocol 200
      {lw::kFrameRelay, 4, 200, 777, 3'000'000'000, 1},  // logged rates, read unsigned
  };
  for (const auto& c : cases) {
    const LogfileConfig config = Read(File(c.technology, [&](lw::Configuration& conf) {
      conf.Basic->InterfaceType = c.type;
      conf.Basic->LinkProtocol = c.linkProtocol;
      conf.Basic->LineRateEQ = 777;
      conf.Basic->LineRateLN = 3'000'000'000u;
      conf.UniNni = 1;
    }));
    EXPECT_EQ(config.LineRateEQ, c.eq) << c.type;
    EXPECT_EQ(config.LineRateLN, c.ln) << c.type;
    EXPECT_EQ(config.UniNni, c.uniNni) << c.type;
  }
}

// With the basic and interval-counter objects removed, the reader still accepts the file and
// leaves their fields 0. StartTime is 0 as well, because it lived in Basic.
TEST_F(ContainerTest, OptionalObjectsMayBeMissing) {
  const LogfileConfig config = Read(File(lw::kFrameRelay, [](lw::Configuration& conf) {
    conf.Basic.reset();
    conf.IntervalCounters.reset();
  }));
  EXPECT_EQ(config.InterfaceType, 0);
  EXPECT_EQ(config.StartTime, 0);
  EXPECT_EQ(config.IntervalCounters, 0);
  EXPECT_EQ(config.TestMode, 0);
  // The same object, present with 7, is read back as written.
  const LogfileConfig counting = Read(File(lw::kFrameRelay, [](auto& conf) { conf.IntervalCounters = 7; }));
  EXPECT_EQ(counting.IntervalCounters, 7);
}

// A block's name depends on its type, the technology and the test mode. Type 6 is "Gigabit Vitals"
// for Gigabit, "BERT Results" for WAN in test mode 9 or 10, and "Line Vitals" in mode 0. Type 77
// changes with the technology and is empty for HDLC. The LAN types have no names. Without a names
// section, the name given to AddDataBlock is ignored.
TEST_F(ContainerTest, SectionNamesByType) {
  struct Case {
    std::uint8_t technology;
    std::int16_t testMode;
    std::uint16_t type;
    const char* name;
  } const cases[] = {
      {lw::kGigabit, 10, 6, "Gigabit Vitals"},    {lw::kFrameRelay, 10, 6, "BERT Results"},
      {lw::kFrameRelay, 9, 6, "BERT Results"},    {lw::kFrameRelay, 0, 6, "Line Vitals"},
      {lw::kFrameRelay, 0, 7, "Line Status"},     {lw::kFrameRelay, 0, 27, "BERT Results"},
      {lw::kFrameRelay, 0, 73, "LMI Expert Stats"}, {lw::kFrameRelay, 0, 75, "CIR Stats"},
      {lw::kFrameRelay, 0, 77, "Enhanced DLCI Stats"}, {lw::kX25, 0, 77, "Enhanced LCN Stats"},
      {lw::kHdlc, 0, 77, ""},                     {lw::kAtm, 0, 88, "Enhanced VPVC Stats"},
      {lw::kAtm, 0, 89, "Enhanced VPVC Stats"},   {lw::kLan, 0, 29, ""},
      {lw::kLan, 0, 35, ""},                      {lw::kLan, 0, 36, ""},
  };
  for (const auto& c : cases) {
    const LogfileConfig config = Read(File(
        c.technology,
        [&](lw::Configuration& conf) {
          conf.Basic->InterfaceType = c.technology == lw::kGigabit ? 12 : 4;
          conf.TestMode = c.testMode;
        },
        [&](lw::LogfileBuilder& b) { b.AddDataBlock(c.type, 3, lw::BlockFields{}, {}, "ignored without names"); }));
    // Three configuration sections plus the one data block, so the block's name is at index 3.
    ASSERT_EQ(config.SectionNames.size(), 4u);
    EXPECT_EQ(config.SectionNames[3].Name, c.name) << c.type << " " << int{c.technology};
    EXPECT_EQ(static_cast<std::uint32_t>(config.SectionNames[3].Id), lw::DataId(c.type, 3));
  }
}

TEST_F(ContainerTest, TheNamesSectionGivesIdsAndNames) {
  // The data section's directory id is DataId(29, 2), while its entry in the names section carries
  // DataId(35, 2). The two ids disagree on purpose.
  const LogfileConfig config = Read(File(lw::kLan, [](auto& conf) { conf.Basic->InterfaceType = 11; },
                                         [](lw::LogfileBuilder& b) {
                                           b.AddSection(lw::DataId(29, 2), lw::DataBlock({}, {}), "Protocols",
                                                        lw::DataId(35, 2));
                                           b.AddNamesSection();
                                         }));
  // Three configuration sections, the data section and the names section.
  ASSERT_EQ(config.SectionNames.size(), 5u);
  // The import dispatches on the names section's id; lookups use the directory's.
  EXPECT_EQ(static_cast<std::uint32_t>(config.SectionNames[3].Id), lw::DataId(35, 2));
  EXPECT_EQ(config.SectionNames[3].Name, "Protocols");
  EXPECT_EQ(static_cast<std::uint32_t>(config.Sections[3].Id), lw::DataId(29, 2));
  // FindLogSection uses the directory id and returns a 1-based index, so the section at vector
  // index 3 is found as 4.
  EXPECT_EQ(core::FindLogSection(config, 0, 29, 2), 4);
}

// Trailing spaces are trimmed and leading ones kept, so "  two  " becomes "  two". Forty names are
// cut to 16 for PPP and to 12 for ATM. LAN and BERT files read no filters, and FilterCount always
// equals the number kept.
TEST_F(ContainerTest, FilterNamesAreCappedAndTrimmed) {
  std::vector<std::string> forty;
  for (int i = 1; i <= 40; ++i) forty.push_back("F" + std::to_string(i));
  struct Case {
    std::uint8_t technology;
    std::vector<std::string> names;
    std::vector<QString> expected;
  } const cases[] = {
      {lw::kFrameRelay, {"one", "  two  ", "three"}, {"one", "  two", "three"}},
      {lw::kAtm, {"VC 1"}, {"VC 1"}},
      {lw::kPpp, forty, {}},  // 16, checked below
      {lw::kAtm, forty, {}},  // 12
      {lw::kLan, {"one"}, {}},   // neither ATM nor WAN: no filters
      {lw::kBert, {"one"}, {}},
  };
  for (const auto& c : cases) {
    const LogfileConfig config = Read(File(
        c.technology, [&](lw::Configuration& conf) { conf.Basic->InterfaceType = c.technology == lw::kLan ? 11 : 3; },
        [&](lw::LogfileBuilder& b) { b.AddFilters(c.names); }));
    if (c.names.size() == 40) {
      // For example, forty ATM names keep F1 to F12, so the last name is "F12" and the count is
      // 12.
      const std::size_t cap = c.technology == lw::kAtm ? 12 : 16;
      ASSERT_EQ(config.FilterNames.size(), cap);
      EXPECT_EQ(config.FilterCount, static_cast<std::int16_t>(cap));
      EXPECT_EQ(config.FilterNames.back(), QString("F%1").arg(cap));
    } else {
      EXPECT_EQ(config.FilterNames, c.expected) << int{c.technology};
      EXPECT_EQ(config.FilterCount, static_cast<std::int16_t>(c.expected.size()));
    }
  }
}

// FindConfigObject looks in one section, given by its 1-based index, for a name preceded by its
// 16-bit length. It returns the 1-based position just past the name, 0 when the name is not found,
// and throws out_of_range for index 0 or an index past the six sections.
TEST_F(ContainerTest, FindConfigObjectSkipsFalseOccurrences) {
  lw::Layout layout;
  lw::LogfileBuilder b(lw::kAtm);
  lw::Configuration conf;
  conf.Basic->InterfaceType = 3;
  b.AddConfiguration(conf);
  // Section 4 ends with "CATM"'s length, so that the name opening section 5
  // would look framed to a reader that looked outside the section.
  lw::ByteWriter before;
  // Section 4 ends with the value 4, the length of "CATM", right before section 5 begins with
  // "CATM". A search that strayed outside its section would wrongly match there.
  before.U32(9).U16(4);
  b.AddSection(lw::ConfigId(99), before);
  lw::ByteWriter objects;
  // Has no length in front, so it is not a framed object.
  objects.Chars("CATM").U32(0);           // at the section's start
  // The + 2 steps over the 16-bit length, so t1At points at the name itself.
  const std::size_t t1At = objects.size() + 2;
  objects.U16(6).Chars("CATMT1").U32(0);  // "CATM" inside another name
  // This "CATM" is preceded by 3 instead of 4, so it does not count.
  objects.U16(3).Chars("CATM").U32(0);    // the wrong length in front
  const std::size_t catmAt = objects.size() + 2;
  objects.U16(4).Chars("CATM").U8(0xAB);
  b.AddSection(lw::ConfigId(98), objects);
  lw::ByteWriter later;
  later.U16(11).Chars("CLogConfig2");
  b.AddSection(lw::ConfigId(97), later);
  const auto bytes = b.Build(&layout);
  const LogfileConfig config = Read(bytes);

  // Section 5 starts at layout.offsets[4]. The result is that start + catmAt + 4 name bytes + 1
  // for 1-based counting, which lands on the 0xAB byte that follows the name.
  EXPECT_EQ(core::FindConfigObject(config, bytes, 5, "CATM"), layout.offsets[4] + catmAt + 4 + 1);
  EXPECT_EQ(bytes[layout.offsets[4] + catmAt + 4], 0xAB);
  EXPECT_EQ(core::FindConfigObject(config, bytes, 5, "CATMT1"), layout.offsets[4] + t1At + 6 + 1);
  EXPECT_EQ(core::FindConfigObject(config, bytes, 5, "Missing"), 0);
  // An empty name is never found.
  EXPECT_EQ(core::FindConfigObject(config, bytes, 5, ""), 0);
  // A name framed only in the next section is not this section's.
  EXPECT_EQ(core::FindConfigObject(config, bytes, 5, "CLogConfig2"), 0);
  // In section 6 the name is framed at the section's start: 2 length bytes + 11 name bytes + 1.
  EXPECT_EQ(core::FindConfigObject(config, bytes, 6, "CLogConfig2"), layout.offsets[5] + 2 + 11 + 1);
  EXPECT_THROW(core::FindConfigObject(config, bytes, 0, "CATM"), std::out_of_range);
  EXPECT_THROW(core::FindConfigObject(config, bytes, 7, "CATM"), std::out_of_range);
}

TEST_F(ContainerTest, FindConfigObjectOnTheOpenLogfileSetsTheReadPosition) {
  lw::Layout layout;
  lw::LogfileBuilder b(lw::kFrameRelay);
  b.AddConfiguration({});
  const auto bytes = b.Build(&layout);
  OpenLogfile file(bytes);
  ASSERT_TRUE(ReadLogfileConfig());
  // The configuration section of type 24, instance 0, is the first in the directory.
  const std::int32_t k = FindLogSection(1, 24, 0);
  ASSERT_EQ(k, 1);
  // The global form also sets gReadPosition to its result, so the following reads start just past
  // the name.
  const std::int64_t p = FindConfigObject(k, "CBasicConfig");
  // The 2 and the 12 are the length field and "CBasicConfig", which is 12 characters long.
  EXPECT_EQ(p, layout.offsets[0] + 8 + 2 + 12 + 1);
  EXPECT_EQ(gReadPosition, p);
  EXPECT_EQ(bytes[static_cast<std::size_t>(p - 1)], 4);  // InterfaceType's low byte
  EXPECT_EQ(FindConfigObject(k, "Nothing"), 0);
  // When the name is not found, the read position is reset to 0 instead of keeping the last hit.
  EXPECT_EQ(gReadPosition, 0);
}

// The cases show how an id splits into fields: the low 16 bits are the type, bits 16 to 30 the
// instance, and the top bit the configuration flag. For example, 0x00020023 gives type 35 and
// instance 2, and 0xFFFFFFFF gives 65535, 32767 and 1.
TEST(SectionIdTest, FieldsOfAnId) {
  struct Case {
    std::uint32_t id;
    std::uint16_t type, instance;
    std::int16_t config;
  } const cases[] = {
      {0x80000018u, 24, 0, 1}, {0x00000006u, 6, 0, 0}, {0x00020023u, 35, 2, 0},
      {0xFFFFFFFFu, 65535, 32767, 1}, {0x7FFF0001u, 1, 32767, 0}, {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Passed as int32, so ids with the top bit set arrive negative and must still split correctly.
    const auto id = static_cast<std::int32_t>(c.id);
    EXPECT_EQ(GetSectionType(id), c.type) << c.id;
    EXPECT_EQ(GetSectionInstance(id), c.instance) << c.id;
    EXPECT_EQ(IsConfigSection(id), c.config) << c.id;
  }
}

// FindLogSection(config, configFlag, type, instance) returns the 1-based index of the first match,
// or 0. The repeated ConfigId(6) at index 4 is never returned, and DataId(6) matches only flag 0.
TEST(SectionIdTest, FindLogSectionTakesTheFirstMatch) {
  LogfileConfig config;
  for (std::uint32_t id : {lw::DataId(6), lw::ConfigId(6), lw::ConfigId(6, 2), lw::ConfigId(6)}) {
    config.Sections.push_back({static_cast<std::int32_t>(id), 0, 0, 0});
  }
  EXPECT_EQ(core::FindLogSection(config, 0, 6, 0), 1);
  EXPECT_EQ(core::FindLogSection(config, 1, 6, 0), 2);
  EXPECT_EQ(core::FindLogSection(config, 1, 6, 2), 3);
  EXPECT_EQ(core::FindLogSection(config, 1, 6, 1), 0);
  EXPECT_EQ(core::FindLogSection(config, 1, 7, 0), 0);
}

// GetFirstRecordOffset computes offset + 28 + pages × (entry size + 24) + 1, with pages = records
// divided by records-per-page, rounded up. For example, 10 records at 4 per page need 3 pages, 3 ×
// 32 = 96. The maximum case needs 64-bit arithmetic. A non-positive page size, a negative record
// count or a negative entry size gives 0.
TEST(BlockHeaderTest, PageIndexArithmetic) {
  struct Case {
    std::int32_t records;
    std::int16_t perPage, entrySize;
    std::int64_t expected;  // first record for a block at offset 1000
  } const cases[] = {
      {10, 4, 8, 1000 + 28 + 3 * 32 + 1},
      {8, 4, 8, 1000 + 28 + 2 * 32 + 1},
      {0, 4, 8, 1000 + 28 + 1},
      {1, 1, 0, 1000 + 28 + 24 + 1},
      {2147483647, 1, 32767, 1000 + 28 + 2147483647LL * 32791 + 1},  // no 32-bit overflow
      {10, 0, 8, 0},   // RecordsPerPage 0: no first record
      {10, -4, 8, 0},
      {-10, 4, 8, 0},
      {10, 4, -1, 0},
  };
  for (const auto& c : cases) {
    core::BlockHeader h;
    h.RecordCount = c.records;
    h.RecordsPerPage = c.perPage;
    h.PageEntrySize = c.entrySize;
    EXPECT_EQ(GetFirstRecordOffset(h, 1000), c.expected) << c.records << "/" << c.perPage << "/" << c.entrySize;
  }
}

// In time mode 1, both times are unsigned milliseconds. FirstTime = start + the whole seconds of
// firstMs, with the fraction dropped, so 999 gives S. LastTime = FirstTime + lastMs in seconds,
// rounded half to even, + 1. For example, 1500 and 61500 give S + 1 and S + 1 + 62 + 1.
TEST(BlockHeaderTest, MillisecondTimesRoundHalvesToEven) {
  constexpr std::int32_t S = 1'000'000;
  struct Case {
    std::uint32_t firstMs, lastMs;
    std::int32_t first, last;
  } const cases[] = {
      {1500, 60499, S + 1, S + 1 + 60 + 1},
      {1500, 60500, S + 1, S + 1 + 60 + 1},  // 60.5 -> 60
      {1500, 61500, S + 1, S + 1 + 62 + 1},  // 61.5 -> 62
      {0, 500, S, S + 1},
      {0, 1500, S, S + 3},
      {999, 501, S, S + 2},
      {0xFFFFFFFFu, 0, S + 4294967, S + 4294967 + 1},  // read unsigned
  };
  for (const auto& c : cases) {
    lw::BlockFields f;
    f.FirstTime = static_cast<std::int32_t>(c.firstMs);
    f.LastTime = static_cast<std::int32_t>(c.lastMs);
    f.LastNanoseconds = 77;
    const auto bytes = lw::DataBlock(f, {}).Take();
    platform::ByteCursor cursor(bytes);
    const core::BlockHeader h = core::ReadBlockHeader(cursor, 1, S);
    EXPECT_EQ(h.FirstTime, c.first) << c.firstMs << " " << c.lastMs;
    EXPECT_EQ(h.LastTime, c.last) << c.firstMs << " " << c.lastMs;
    EXPECT_EQ(h.LastNanoseconds, 77);
    // The header always takes 28 bytes, whatever the time mode.
    EXPECT_EQ(cursor.offset(), 28u);
    // Seconds (TimeMode 0) are taken as they are.
    platform::ByteCursor again(bytes);
    EXPECT_EQ(core::ReadBlockHeader(again, 0, S).FirstTime, static_cast<std::int32_t>(c.firstMs));
  }
  lw::BlockFields f;
  // Read unsigned, -1 is 4294967 seconds, and adding it to a start near the int32 maximum must
  // throw instead of wrapping around.
  f.FirstTime = -1;
  const auto bytes = lw::DataBlock(f, {}).Take();
  platform::ByteCursor cursor(bytes);
  EXPECT_THROW(core::ReadBlockHeader(cursor, 1, 2'147'480'000), std::overflow_error);
  // One byte short of the 28-byte header.
  platform::ByteCursor shortCursor(std::span<const std::uint8_t>(bytes).first(27));
  EXPECT_THROW(core::ReadBlockHeader(shortCursor, 0, 0), platform::ReadPastEnd);
}

TEST_F(ContainerTest, ReadBlockHeaderOnTheOpenLogfile) {
  lw::Layout layout;
  const auto bytes = lw::WanExample().Build(&layout);
  OpenLogfile file(bytes);
  ASSERT_TRUE(ReadLogfileConfig());
  // The global form reads the header at a file offset of the open logfile and must agree with what
  // ReadLogfileConfig stored.
  EXPECT_EQ(ReadBlockHeader(layout.offsets[4]), gLogConfig.BlockHeaders[4]);
  // Only 10 bytes remain before the end of the file, fewer than a header needs.
  EXPECT_THROW(ReadBlockHeader(static_cast<std::int64_t>(bytes.size()) - 10), platform::ReadPastEnd);
}

}  // namespace
