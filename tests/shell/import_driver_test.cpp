// The import driver over a table of recording decoders: which blocks reach
// which decoder in which passes, what a failing decoder leaves, the entry's
// header, directions, line rates and time span.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <string>

#include "decoders/decoder_frame.h"
#include "decoders/dispatch.h"
#include "logwriter/example_logfiles.h"
#include "logwriter/wan_vitals.h"
#include "core/status_bar.h"
#include "support/import_fixture.h"

namespace {

namespace lw = logwriter;
using decoders::DispatchRow;
using decoders::kAnySubtype;

// One record per decoder call: h holds the decoder's first argument and mode its second. In the
// first test, h matches the section numbers noted beside each block. The defaulted operator== lets
// a whole trace be compared with one EXPECT_EQ.
struct Call {
  std::int16_t h;
  std::int16_t mode;
  bool operator==(const Call&) const = default;
};
// Every recording decoder appends here in call order. The fixture constructor clears it, so each
// test sees only its own import's calls.
std::vector<Call> gCalls;

// Appends a measurement whose last sample lies at second gLastSample.
std::int32_t gLastSample = 0;
// Each call adds exactly one vitals measurement and reports success, so a test's measurement count
// equals the number of Succeed calls.
bool Succeed(std::int16_t h, std::int16_t mode) {
  gCalls.push_back({h, mode});
  core::Measurement& m = decoders::BeginMeasurement(core::kCategoryVitals);
  m.SampleTimes = {core::SampleTime{}, core::SampleTime{gLastSample, 0, 0}};
  return true;
}
// Begins a measurement and then reports failure. The driver must drop what it appended, which the
// second test checks through MeasurementCount.
bool AppendThenFail(std::int16_t h, std::int16_t mode) {
  gCalls.push_back({h, mode});
  decoders::BeginMeasurement(core::kCategoryVitals);
  return false;
}
// Fails before touching any measurement, the plain failure case.
bool FailQuietly(std::int16_t h, std::int16_t mode) {
  gCalls.push_back({h, mode});
  return false;
}

// Each row's list gives the modes its decoder is called with, one call per entry and in the listed
// order. Section 12 (type 34) is called with 2 and then 10.
constexpr std::int16_t kOnce[] = {0};
constexpr std::int16_t kTwoPasses[] = {2, 10};
constexpr std::int16_t kVitalsPasses[] = {0, 12};
constexpr std::int16_t kThreePasses[] = {13, 14, 15};

// Rows are found by block type and subtype, where kAnySubtype matches every subtype. Type 6 has
// separate rows for subtypes 31 and 13. Type 40 has no row, so its block is skipped.
constexpr DispatchRow kTable[] = {
    {6, 31, false, &Succeed, kOnce},
    {6, 13, false, &FailQuietly, kOnce},
    {29, kAnySubtype, true, &Succeed, kOnce},
    {34, kAnySubtype, false, &Succeed, kTwoPasses},
    {35, kAnySubtype, true, &Succeed, kVitalsPasses},
    {50, kAnySubtype, false, &AppendThenFail, kOnce},
    {71, kAnySubtype, false, &Succeed, kThreePasses},
};

// Two records is the default, and that reaches a decoder. A block of one record does not, as
// section 10 and the one-record cases show.
lw::BlockFields Block(std::int16_t subtype, std::int32_t records = 2) {
  lw::BlockFields f;
  f.Subtype = subtype;
  f.RecordCount = records;
  f.RecordsPerPage = 16;
  f.PageEntrySize = 0;
  return f;
}

// 64 filler bytes serve as every block's records; none of the recording decoders reads them.
const lw::ByteWriter kRecords = lw::ByteWriter().Fill(64);

class ImportDriverTest : public testing_support::ImportFixture {
 protected:
  // The recording globals outlive each test, so they are reset before every one.
  ImportDriverTest() {
    gCalls.clear();
    gLastSample = 0;
  }
  lw::Configuration config;
};

// The expected trace is ordered by section, with all of a block's passes together. Section 8 gets
// 0 then 12, section 12 gets 2 then 10, and section 14 gets 13, 14, 15. That makes nine calls.
TEST_F(ImportDriverTest, EveryBlockReachesItsDecoderInItsPasses) {
  lw::LogfileBuilder b(lw::kFrameRelay);
  b.AddConfiguration(config);                                   // sections 1-3
  b.AddDataBlock(6, 0, Block(31), kRecords, "vitals");          // 4
  b.AddDataBlock(6, 0, Block(99), kRecords, "other subtype");   // 5: skipped
  b.AddDataBlock(29, 0, Block(0), kRecords);                    // 6: no name, skipped
  b.AddDataBlock(29, 1, Block(0), kRecords, "protocols");       // 7
  b.AddDataBlock(35, 0, Block(0), kRecords, "lan vitals");      // 8: two passes
  b.AddDataBlock(35, 1, Block(0), kRecords);                    // 9: no name, no call
  b.AddDataBlock(6, 0, Block(31, 1), kRecords, "one record");   // 10: skipped
  b.AddDataBlock(40, 0, Block(0), kRecords, "unknown type");    // 11: skipped
  b.AddDataBlock(34, 0, Block(0), kRecords, "nodes");           // 12: two passes
  b.AddNamesSection();                                          // 13
  b.AddDataBlock(71, 0, Block(0), kRecords, "distribution");    // 14: three passes, last section
  AddLogfile(b);
  ASSERT_TRUE(Import(1, kTable));
  const std::vector<Call> expected = {{4, 0}, {7, 0}, {8, 0}, {8, 12}, {12, 2}, {12, 10}, {14, 13}, {14, 14}, {14, 15}};
  EXPECT_EQ(gCalls, expected);
  // All nine calls went to Succeed, and each left one measurement.
  EXPECT_EQ(gLogFiles[0].MeasurementCount(), 9);
  EXPECT_TRUE(Messages().isEmpty());
}

// Only the subtype-31 block leaves a measurement. The one AppendThenFail began is removed, and
// FailQuietly adds none, so three calls leave a count of 1.
TEST_F(ImportDriverTest, AFailingDecoderLeavesNoMeasurement) {
  lw::LogfileBuilder b(lw::kFrameRelay);
  b.AddConfiguration(config);
  b.AddDataBlock(6, 0, Block(31), kRecords);
  b.AddDataBlock(50, 0, Block(0), kRecords);  // appends, then fails
  b.AddDataBlock(6, 0, Block(13), kRecords);  // fails without appending
  AddLogfile(b);
  ASSERT_TRUE(Import(1, kTable));
  EXPECT_EQ(gCalls.size(), 3u);
  EXPECT_EQ(gLogFiles[0].MeasurementCount(), 1);
}

// Neither block yields a measurement: one holds a single record, the other's decoder fails. Import
// returns false with one message naming the path.
TEST_F(ImportDriverTest, WithoutUsableBlocksTheFileSaysSo) {
  lw::LogfileBuilder b(lw::kFrameRelay);
  b.AddConfiguration(config);
  b.AddDataBlock(6, 0, Block(31, 1), kRecords);
  b.AddDataBlock(6, 0, Block(13), kRecords);
  const QString path = AddLogfile(b);
  EXPECT_FALSE(Import(1, kTable));
  EXPECT_EQ(Messages(), QStringList{path + " does not contain any logged statistics that can be used with Lumivar. "
                                           "Please make sure you save statistics measurements with at least 3 "
                                           "samples and not just decode data when creating a log file."});
  // The same text is also shown once as an informational box under the program's title.
  ASSERT_EQ(seam.messages().size(), 1);
  EXPECT_EQ(seam.messages()[0].title, "Lumivar");
  EXPECT_EQ(seam.messages()[0].style, platform::ui::kInformation);
}

// The entry points at a file never written, so the read fails and the message begins with its
// path.
TEST_F(ImportDriverTest, FilesThatCannotBeReadAreNamed) {
  gLogFiles.push_back(shell::MakeLogFileEntry(QString::fromStdString((dir / "missing.dat").string())));
  EXPECT_FALSE(Import(1, kTable));
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages()[0].startsWith(QString::fromStdString((dir / "missing.dat").string())));
}

// A logfile whose measurements need more memory than there is says so,
// naming the file, instead of saying it holds no statistics.
TEST_F(ImportDriverTest, ALogfileTooLargeForTheMemoryAvailableSaysSo) {
  // The shared suffix that follows the path whenever memory runs out.
  const QString message = " is too large for the memory available and can't be included in this report.";
  // A decoder that cannot have its memory.
  constexpr DispatchRow kNoMemory[] = {
      {6, 31, false, [](std::int16_t, std::int16_t) {
         // The bad_alloc thrown inside RunDecoder must surface as the too-large message, not the
         // no-statistics one, and in the exclamation style checked below.
         return decoders::RunDecoder([]() -> bool { throw std::bad_alloc(); });
       }, kOnce}};
  lw::LogfileBuilder b(lw::kFrameRelay);
  b.AddConfiguration(config);
  b.AddDataBlock(6, 0, Block(31), kRecords);
  const QString path = AddLogfile(b);
  EXPECT_FALSE(Import(1, kNoMemory));
  EXPECT_EQ(Messages(), QStringList{path + message});
  ASSERT_EQ(seam.messages().size(), 1);
  EXPECT_EQ(seam.messages()[0].style, platform::ui::kOkOnly | platform::ui::kExclamation);
  // A decoder that fails for another reason is told apart again.
  constexpr DispatchRow kFailing[] = {{6, 31, false, &FailQuietly, kOnce}};
  // The seam is cleared so that the count sees only the second import's message. The same logfile
  // entry is imported again.
  seam.clear();
  EXPECT_FALSE(Import(1, kFailing));
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages()[0].contains("does not contain any logged statistics")) << Messages()[0].toStdString();

  // The real decoder in a process whose address space holds the logfile but
  // not its measurement's cube.
  gLogFiles.clear();
  seam.clear();
  // 40 000 samples go through the real decoders, which is why Import is called without a table.
  const QString big = AddLogfile(lw::BuildWanLogfile(lw::SteadyWanLogfile(40'000)), "big.dat");
  const auto fileBytes = static_cast<rlim_t>(std::filesystem::file_size(dir / "big.dat"));
  // This runs inside EXPECT_EXIT, in a child process, so the address-space limit set here never
  // reaches the test process.
  const auto importWithLittleMemory = [&] {
    const std::string status = testing_support::ReadFile("/proc/self/status");
    // VmSize is reported in kB. stoll skips the spaces after the 7-character label and stops at "
    // kB", and the product with 1024 gives bytes.
    const rlim_t used = static_cast<rlim_t>(std::stoll(status.substr(status.find("VmSize:") + 7))) * 1024;
    // The cube of 40 000 samples takes about 28 MB.
    rlimit limit{};
    // The limit is the current size plus the file plus 12 << 20 = 12 582 912 bytes. That leaves
    // room to read the file but not for the cube of roughly 28 MB. Soft and hard limits are equal,
    // so the limit cannot be raised.
    limit.rlim_cur = limit.rlim_max = used + fileBytes + (12 << 20);
    ::setrlimit(RLIMIT_AS, &limit);
    const bool imported = Import(1);
    // _Exit ends the child at once, skipping destructors and atexit handlers. Code 0 means the
    // import failed and produced exactly the too-large message.
    std::_Exit(!imported && Messages() == QStringList{big + message} ? 0 : 1);
  };
  // The empty pattern accepts any stderr output; only the exit code decides.
  EXPECT_EXIT(importWithLittleMemory(), testing::ExitedWithCode(0), "");
}

// The configuration logs LN = 100 000 000 and EQ = 3 000 000 000. LAN rows expect either twice LN
// (200 000 000) or LN on both directions, depending on type and LanMode. The frame-relay row
// expects EQ as rate1 and LN as rate2. Type 13 keeps one direction and a rate2 of 0.
TEST_F(ImportDriverTest, DirectionsAndLineRatesByInterface) {
  struct Case {
    std::uint8_t technology;
    std::int16_t type;
    std::int16_t lanMode;
    std::int16_t directions;
    std::int32_t label1, label2;
    std::int64_t rate1, rate2;
  } const cases[] = {
      {lw::kLan, 11, 0, 2, 5004, 5003, 200'000'000, 200'000'000},
      {lw::kLan, 11, 1, 2, 5004, 5003, 100'000'000, 100'000'000},
      {lw::kLan, 11, 2, 2, 5004, 5003, 200'000'000, 200'000'000},
      {lw::kLan, 11, 3, 2, 5004, 5003, 100'000'000, 100'000'000},
      {lw::kLan, 11, 4, 1, 5004, 0, 200'000'000, 200'000'000},
      {lw::kLan, 10, 5, 1, 5003, 0, 200'000'000, 200'000'000},
      {lw::kLan, 12, 6, 0, 0, 0, 100'000'000, 100'000'000},
      {lw::kLan, 13, 0, 1, 5000, 0, 100'000'000, 0},
      {lw::kFrameRelay, 4, 0, 2, 5001, 5002, 3'000'000'000, 100'000'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " LanMode " << c.lanMode);
    gLogFiles.clear();
    lw::Configuration cfg;
    cfg.Basic->InterfaceType = c.type;
    cfg.Basic->LineRateLN = 100'000'000;
    cfg.Basic->LineRateEQ = 3'000'000'000u;  // above 2^31: kept unsigned
    cfg.LanMode = c.lanMode;
    lw::LogfileBuilder b(c.technology);
    b.AddConfiguration(cfg);
    b.AddDataBlock(6, 0, Block(31), kRecords);
    AddLogfile(b);
    // Each case imports a one-block file through the recording table; only the header fields are
    // compared.
    ASSERT_TRUE(Import(1, kTable));
    const core::LogFileEntry& e = gLogFiles[0];
    EXPECT_EQ(e.DirectionCount, c.directions);
    EXPECT_EQ(e.DirectionLabel1, c.label1);
    EXPECT_EQ(e.DirectionLabel2, c.label2);
    EXPECT_EQ(e.LineRate1, c.rate1);
    EXPECT_EQ(e.LineRate2, c.rate2);
    EXPECT_EQ(e.InterfaceType, c.type);
  }
}

// The row's third field picks user rate (1) or observed rate (0), and its second field must equal
// the interface type. An applied row sets UserRateApplied to -1; otherwise it stays 0. Worked
// examples: a WAN value of 2048 gives 2 048 000, LAN 4 Mbit/s gives 4 000 000, and on technology
// 17 1000 cells per second times 424 bits gives 424 000.
TEST_F(ImportDriverTest, LineSpeedProfileOverride) {
  struct Case {
    const char* title;
    std::uint8_t technology;
    std::int16_t type;
    std::int16_t linkProtocol;
    settings::LineSpeedEntry row;
    std::int64_t rate;  // both line rates afterwards
    std::int16_t applied;
  } const cases[] = {
      {"WAN user rate", lw::kFrameRelay, 4, 0, {2, 4, 1, 2048, 2048}, 2'048'000, -1},
      {"WAN observed rate", lw::kFrameRelay, 4, 0, {2, 4, 0, 2048, 2048}, 1'544'000, 0},
      {"WAN user rate 0", lw::kFrameRelay, 4, 0, {2, 4, 1, 2048, 0}, 1'544'000, 0},
      {"row of another type", lw::kFrameRelay, 4, 0, {2, 3, 1, 1544, 64}, 1'544'000, 0},
      {"LAN in Mbit/s", lw::kLan, 13, 0, {1, 13, 1, 16, 4}, 4'000'000, -1},
      {"ATM in cells per second", lw::kAtm, 7, 200, {3, 7, 1, 353207, 100000}, 100'000, -1},
      // Other signatures have no ATM rate form: the logged rates stay, yet the
      // row counts as applied.
      {"ATM rows on a WAN signature", lw::kFrameRelay, 7, 200, {3, 7, 1, 353207, 100000}, 1'544'000, -1},
      {"ATM rows on the LAN signature", lw::kLan, 7, 200, {3, 7, 1, 353207, 100000}, 1'544'000, -1},
      {"ATM rows in observed mode on a WAN signature", lw::kFrameRelay, 7, 200, {3, 7, 0, 353207, 100000},
       1'544'000, 0},
      {"ATM rows on technology 17: cells to bits", lw::kTechnology17, 7, 200, {3, 7, 1, 1, 1000}, 424'000, -1},
      {"large user rate", lw::kLan, 13, 0, {1, 13, 1, 10000, 10000}, 10'000'000'000, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    gLogFiles.clear();
    gProfiles = settings::ProfileSet{};
    settings::LineSpeedProfile profile;
    profile.Entries[5] = c.row;
    gProfiles.LineSpeedProfiles = {settings::LineSpeedProfile{}, profile};
    lw::Configuration cfg;
    cfg.Basic->InterfaceType = c.type;
    cfg.Basic->LinkProtocol = c.linkProtocol;
    // 1 544 000 is the logged rate, expected whenever the row is not used.
    cfg.Basic->LineRateLN = 1'544'000;
    cfg.Basic->LineRateEQ = 1'544'000;
    lw::LogfileBuilder b(c.technology);
    b.AddConfiguration(cfg);
    b.AddDataBlock(6, 0, Block(31), kRecords);
    AddLogfile(b);
    gLogFiles[0].LineSpeedProfile = 1;
    // On failure, the import's messages are printed to show why.
    ASSERT_TRUE(Import(1, kTable)) << Messages().join(";").toStdString();
    EXPECT_EQ(gLogConfig.LineRateEQ, c.rate);
    EXPECT_EQ(gLogConfig.LineRateLN, c.rate);
    EXPECT_EQ(gLogFiles[0].UserRateApplied, c.applied);
  }
}

// TimeShift is StartTime minus TimeOffset: 1 000 000 − 3600 = 996 400. FirstSecond is the earlier
// block FirstTime, 999 000.
TEST_F(ImportDriverTest, HeaderAndTimeSpan) {
  config.Basic->StartTime = 1'000'000;
  config.Basic->TimeOffset = 3600;
  lw::LogfileBuilder b(lw::kLan);  // block times in seconds
  b.AddConfiguration(config);
  lw::BlockFields early = Block(31);
  early.FirstTime = 999'000;
  early.LastTime = 1'000'500;
  b.AddDataBlock(6, 0, early, kRecords);
  lw::BlockFields late = Block(31);
  late.FirstTime = 1'000'100;
  late.LastTime = 1'000'200;  // its last sample lies later than the header says
  b.AddDataBlock(6, 0, late, kRecords);
  AddLogfile(b);
  // The decoders' last sample, 1 000 900, lies beyond both blocks' LastTime (1 000 500 and 1 000
  // 200). LastSecond follows it as 1 000 901.
  gLastSample = 1'000'900;
  ASSERT_TRUE(Import(1, kTable));
  const core::LogFileEntry& e = gLogFiles[0];
  EXPECT_EQ(e.StartTime, 1'000'000);
  EXPECT_EQ(e.TimeShift, 996'400);
  EXPECT_EQ(e.FirstSecond, 999'000);
  EXPECT_EQ(e.LastSecond, 1'000'901);
  EXPECT_EQ(e.TimeMode, 0);
}

// a.dat and c.dat are valid three-sample WAN files, b.dat is three stray bytes, and voice.log is
// only an entry. The callback sees every entry in list order with its outcome. The import still
// returns true because some file succeeded. Failed entries are removed, the survivors keep their
// order, and the status bar is left naming the last file processed.
TEST_F(ImportDriverTest, FailedFilesLeaveTheListAndTheRestMoveUp) {
  // The report's import uses the real decoders.
  lw::WanLogfile wan;
  wan.samples.resize(3);
  const lw::LogfileBuilder good = lw::BuildWanLogfile(wan);
  AddLogfile(good, "a.dat");
  AddLogfile(std::vector<std::uint8_t>{1, 2, 3}, "b.dat");
  AddLogfile(good, "c.dat");
  gLogFiles.push_back(shell::MakeLogFileEntry("voice.log"));
  std::vector<std::pair<QString, bool>> seen;
  const bool any = shell::ImportChosenLogfiles([&](const core::LogFileEntry& e, bool ok) {
    seen.emplace_back(e.FileName, ok);
  });
  EXPECT_TRUE(any);
  const std::vector<std::pair<QString, bool>> expected = {
      {"a.dat", true}, {"b.dat", false}, {"c.dat", true}, {"voice.log", false}};
  EXPECT_EQ(seen, expected);
  ASSERT_EQ(gLogFiles.size(), 2u);
  EXPECT_EQ(gLogFiles[0].FileName, "a.dat");
  EXPECT_EQ(gLogFiles[1].FileName, "c.dat");
  EXPECT_EQ(StatusBar1().Text(core::StatusPanel::Text1), "Processing Log File - voice.log");
}

// Every message the import shows for a file names it: the container's
// refusals (their texts as they stand, after the path), the driver's own,
// and the voice-quality importer's.
TEST_F(ImportDriverTest, EveryImportMessageNamesTheFile) {
  // Builds a file whose single block holds one record, so its message comes from the version
  // checks or, failing none, the no-statistics text.
  const auto file = [](std::uint8_t technology, auto change) {
    lw::Configuration c;
    change(c);
    lw::LogfileBuilder b(technology);
    b.AddConfiguration(c);
    b.AddDataBlock(6, 0, Block(31, 1), kRecords);  // one record: no decoder is asked
    return b.Build();
  };
  const auto keep = [](lw::Configuration&) {};
  const auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  // A header and a start-of-data marker with no rows. Under a .dat name it gets UI string 402; as
  // a .log file it gets the two-sample no-statistics text.
  const std::string voiceLog = "Velmora Analog Sonex Log File (Version 4.4)\r\n*** Start of CSV Data ***\r\n";
  // The first 60 bytes of a valid example, kept as a damaged logfile.
  std::vector<std::uint8_t> cut = lw::WanExample().Build();
  cut.resize(60);
  struct Case {
    const char* name;
    std::optional<std::vector<std::uint8_t>> content;  // nullopt: no such file
    QString says;                                        // the rest of the message
  } const cases[] = {
      {"text renamed.dat", bytes(voiceLog), "\n\n" + GetUIString(402)},
      {"old atm.dat", lw::LogfileBuilder(lw::kAtm).SetSignature(0x21000621).Build(), "\n\n" + GetUIString(400)},
      {"atm dxi.dat", lw::LogfileBuilder(lw::kAtm).SetSignature(0x21001221).Build(), "\n\n" + GetUIString(401)},
      {"version zero.dat", file(lw::kFrameRelay, [](auto& c) { c.SoftwareVersion = 0; }), "\n\n" + GetUIString(401)},
      {"no version.dat", file(lw::kFrameRelay, [](auto& c) { c.WithVersionSection = false; }),
       "\n\n" + GetUIString(403)},
      {"cut short.dat", cut, " is damaged or incomplete and can't be included in this report."},
      {"empty.dat", std::vector<std::uint8_t>{}, " is damaged or incomplete and can't be included in this report."},
      {"missing.dat", std::nullopt, " can't be read and can't be included in this report."},
      {"one record.dat", file(lw::kFrameRelay, keep),
       " does not contain any logged statistics that can be used with Lumivar. Please make sure you save statistics "
       "measurements with at least 3 samples and not just decode data when creating a log file."},
      {"empty.log", std::vector<std::uint8_t>{}, " does not contain any data."},
      {"line breaks.log", bytes("\r\n\r\n"), " does not contain valid Sonex log data."},
      {"no marker.csv", bytes("Velmora T1 Sonex Log File (Version 4.3)\r\nUnit,1\r\n"),
       " does not contain Sonex log data in .csv format."},
      {"no tests.log", bytes(voiceLog),
       " does not contain any logged statistics that can be used with Lumivar. Please make sure you save statistics "
       "measurements with at least 2 samples when creating a log file."},
      {"missing.log", std::nullopt, " can't be read and can't be included in this report."},
  };
  // Each case runs alone: the seam and the entry list are cleared, and a missing file becomes a
  // bare entry for its path.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seam.clear();
    gLogFiles.clear();
    const std::filesystem::path path = dir / c.name;
    if (c.content) {
      AddLogfile(*c.content, c.name);
    } else {
      gLogFiles.push_back(shell::MakeLogFileEntry(QString::fromStdString(path.string())));
    }
    // Copied before the import, because failed entries leave gLogFiles.
    const core::LogFileEntry entry = gLogFiles.front();
    // With its only file failing, ImportChosenLogfiles returns false, and exactly one message is
    // expected.
    EXPECT_FALSE(shell::ImportChosenLogfiles());
    ASSERT_EQ(Messages().size(), 1);
    // Binary logfiles are named by their path, voice-quality logs by their file name.
    const QString name = entry.Kind == 0 ? entry.Path : entry.FileName;
    EXPECT_EQ(Messages()[0], name + c.says);
    core::CloseAllDataFiles();
  }
}

// Kind 0 follows .dat in the file name, in any letter case and even with a suffix after it, while
// a .dat folder does not count. FileName is the last path component. The real table has rows for
// (6,31) and (6,13), none for (6,32) or type 999, and every row lists at least one mode.
TEST(ImportTableTest, KindsAndDispatch) {
  EXPECT_EQ(shell::MakeLogFileEntry("/x/LINK.DAT").Kind, 0);
  EXPECT_EQ(shell::MakeLogFileEntry("/x/link.dat.bak").Kind, 0);
  EXPECT_EQ(shell::MakeLogFileEntry("/x/voice.csv").Kind, 1);
  EXPECT_EQ(shell::MakeLogFileEntry("/x/voice.csv").FileName, "voice.csv");
  // A folder named like a binary logfile does not make its files binary logfiles.
  EXPECT_EQ(shell::MakeLogFileEntry("/data/site.dat/calls.log").Kind, 1);
  EXPECT_EQ(shell::MakeLogFileEntry("/data/my.data.csv").Kind, 0);
  const auto table = decoders::DispatchTable();
  EXPECT_NE(decoders::FindDispatchRow(table, 6, 31), nullptr);
  EXPECT_NE(decoders::FindDispatchRow(table, 6, 13), nullptr);
  EXPECT_EQ(decoders::FindDispatchRow(table, 6, 32), nullptr);
  EXPECT_EQ(decoders::FindDispatchRow(table, 999, 0), nullptr);
  for (const DispatchRow& row : table) EXPECT_FALSE(row.modes.empty()) << row.type;
}

}  // namespace
