/*
 * Tests the profile store: how it reads and writes the program's .lvf profile files, falls back to
 * default files, keeps nine rotating backups, and refuses files and lists it cannot handle. Byte
 * builders (the Bytes chains) assemble records field by field, so each test can state the exact
 * file it expects. ProfileStoreTest points the store's globals at two temporary folders: one for
 * own files and backups, one for default files. It also installs a scripted UI seam, so each
 * message box the store raises is recorded and answered in script. Most tests write a file, call
 * LoadProfiles or SaveProfiles, and compare the global lists or the bytes on disk.
 */
#include "settings/profiles.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDate>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>

#include "core/machine_locale.h"
#include "platform/registry.h"
#include "platform/ui_seam_scripted.h"
#include "profile_bytes.h"
#include "settings/registry_calls.h"
#include "settings/settings_globals.h"
#include "support/fault_injection.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace settings;
using profile_bytes::Bytes;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

// ---- Records as a file holds them ----

Bytes LineSpeedRecord(double id, std::string_view name) {
  Bytes b;
  b.F64(id).Text(name).Text("per site");
  // Each of the 24 entries gets five values that differ by k. Only entry 5 carries a nonzero last
  // field (2048), so a reader that mixed up entries or fields would change the bytes written back.
  for (int k = 0; k < 24; ++k) b.I16(1 + k % 3).I16(k).I16(k % 3).I32(1000 * k).I32(k == 5 ? 2048 : 0);
  return b;
}

// The trailing I32(0) is a sixth field after the rate, matching the six values each entry in
// DeletingProfilesAndDetails is built from.
Bytes ChannelEntry(std::int32_t type, std::int32_t id, std::int32_t vci, std::string_view name, std::int32_t rate) {
  return Bytes().I16(type).I32(id).I32(vci).Text(name).I32(rate).I32(0);
}

Bytes LayoutRecord(double id, std::string_view name) {
  return Bytes()
      .F64(id).Text(name).Text("monthly").I16(2).Text("Network Analysis Report")
      .Text("left").Text("").Text("right").I16(-1).I16(-1).I16(0).Text("0").I16(-1).I16(0);
}

// A style whose reserved blocks and texts hold bytes that nothing sets.
Bytes ChartStyleRecord(double id, std::string_view name) {
  // The I16(10) before the last fill is what the load reads as PlotConstant
  // (RecordsReadIntoTheirFields expects 10). The odd bytes in the first reserved text must come
  // back unchanged as ReservedText1.
  return Bytes()
      .F64(id).Text(name).Text("")
      .I16(5).I16(1).I16(1).I16(0).Fill(260, 0xA5).I16(1).Fill(4, 0x01)
      .Text("res\x81one").Fill(6, 0x02).Text("").Fill(6, 0x03).Text("three").Fill(21, 0x04)
      .Fill(14, 0x05).I16(10).Fill(262, 0x06);
}

Bytes EmptySlot() {
  // A slot with no statistics: NoArray stands where SlotWithStatistics has its array. Fill(256)
  // supplies the reserved block that every slot ends with.
  return Bytes().Text("").Text("").I16(0).I16(0).I16(0).Text("").Text("").Text("").F64(0).I16(0).I16(0)
      .NoArray().I16(0).I16(0).I16(0).I16(0).I16(0).I16(0).Fill(256);
}

Bytes SlotWithStatistics() {
  // The array holds two statistic IDs, 24100 and 24101. The I16(10) is read as TopNCount.
  // Fill(250) and Fill(6, 0x7E) together make the 256 reserved bytes, so the last one,
  // Reserved[255], is 0x7E.
  return Bytes().Text("Chart 0").Text("utilisation").I16(-1).I16(-1).I16(3)
      .Text("Utilisation").Text("by link").Text("").F64(38447.25).I16(-1).I16(2)
      .ArrayOf(2).I32(24100).I32(0).I32(24101).I32(0)
      .I16(1).I16(0).I16(0).I16(10).I16(90).I16(0).Fill(250).Fill(6, 0x7E);
}

Bytes Chapter(std::string_view name) {
  Bytes b;
  // Slot 0 carries statistics and slots 1 to 19 are empty, giving the 20 slots a chapter holds;
  // the read test checks that Charts[19] has no statistic IDs.
  b.Text(name).Text("").I16(0).I16(-1).Append(SlotWithStatistics());
  for (int k = 1; k < 20; ++k) b.Append(EmptySlot());
  return b;
}

Bytes AReportRecord(double id, std::string_view name, double layoutID, double styleID) {
  // The embedded layout comes first. It is followed by the style ID, a ChartStyleCount of 1 and an
  // array of one embedded style, then an I16(0), a ChapterCount of 1 and an array of one chapter.
  return Bytes()
      .F64(id).Text(name).Text("")
      .Append(LayoutRecord(layoutID, "embedded layout"))
      .F64(styleID).I16(1).ArrayOf(1).Append(ChartStyleRecord(styleID, "embedded style"))
      .I16(0).I16(1).ArrayOf(1).Append(Chapter("Vitals"));
}

// ---- The store around a test ----

class ProfileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts under locale 1033, with default files looked up in program_. The three
    // lists are emptied because they are process-wide globals that would otherwise carry over from
    // the previous test.
    gLCID = 1033;
    BindStringLibraries();
    gProgramDir = program_.path().string();
    ClearLists();
  }
  void TearDown() override {
    ClearLists();
    gProgramDir.clear();
    gLCID = 1033;
  }
  // Resets the loaded, import and export sets together, since tests fill all three.
  static void ClearLists() { gProfiles = gImportProfiles = gExportProfiles = {}; }

  static std::string Banner() {
    // The header text is built from the same UI strings the store uses. That is why a file made
    // with File() can match what SaveProfiles writes byte for byte.
    return (GetUIString(1000) + "\n" + GetUIString(1005) + "\n" + GetUIString(1006)).toStdString();
  }
  static Bytes File(std::int16_t kind, std::int16_t count, const Bytes& records = {}) {
    // A whole profile file: header, kind, record count, then the records. The count is not checked
    // against the records, so tests can make it claim more or fewer than follow.
    return profile_bytes::Header(Banner()).I16(kind).I16(count).Append(records);
  }
  fs::path Own(std::int16_t kind) const { return OwnProfileFile(kind); }
  // What a message about an own file whose profiles were not loaded ends
  // with, when it has no backups.
  QString NotLoaded(const QString& stem) const {
    // The stem is the kind's name as the message spells it, for example "Layouts". The sentence
    // names data_ because backups of own files live there.
    return " Nothing was loaded from it, and it is not saved over unless the " + stem +
           " profiles are changed. There is no backup of it in " + QString::fromStdString(data_.path().string()) + ".";
  }
  // The false argument loads the own file into gProfiles, not an import file into gImportProfiles.
  static void Load(std::int16_t kind) { LoadProfiles(kind, false); }

  // Loads a file as the program's own file and saves the list into a fresh
  // own file; the bytes that save wrote.
  std::string RoundTrip(std::int16_t kind, const Bytes& file) {
    // The own file is removed after loading so that whatever ReadFile returns can only be what
    // this save wrote.
    WriteFile(Own(kind), file.str());
    Load(kind);
    fs::remove(Own(kind));
    SaveProfiles(kind, false);
    return ReadFile(Own(kind));
  }

  TempDir data_;
  TempDir program_;
  // Declared after data_ because members are built in declaration order and this one reads
  // data_.path(). With LUMIVAR_DATA_DIR set, own files and backups land in the temporary folder.
  ScopedEnv dataEnv_{"LUMIVAR_DATA_DIR", data_.path().string()};
  platform::ui::ScriptedSeam seam_;
  // Holds the fixture's seam in place for the whole test. Tests that need a seam of their own nest
  // another ScopedSeam inside it.
  platform::ui::ScopedSeam installed_{seam_};
};

TEST_F(ProfileStoreTest, FilesLiveInTheDataFolderAndDefaultsInTheProgramFolder) {
  // Backups add a three-digit suffix to the own file's name: backup 9 of AutoReports ends in .009.
  // Layouts have no default file, so their default path is empty.
  EXPECT_EQ(Own(kChannels), data_ / "Channels.lvf");
  EXPECT_EQ(ProfileBackupFile(kAutoReports, 9), data_ / "AutoReports.lvf.009");
  EXPECT_EQ(DefaultProfileFile(kChartStyles), program_ / "ChartStylesDefault.lvf");
  EXPECT_EQ(DefaultProfileFile(kAutoReports), program_ / "AutoReportsDefault.lvf");
  EXPECT_EQ(DefaultProfileFile(kLayouts), fs::path());
}

TEST_F(ProfileStoreTest, EveryKindRoundTripsByteForByte) {
  const Bytes twoChannels = Bytes()
      .F64(38447.5).Text("Frame relay").Text("HQ").I16(2).I16(2).ArrayOf(2)
      .Append(ChannelEntry(0, 16, 0, "Boston", 512)).Append(ChannelEntry(1, 1, 32, "ATM 1.32", 0));
  struct Case {
    const char* title;
    std::int16_t kind;
    Bytes file;
  } const cases[] = {
      {"line speeds", kLineSpeeds, File(kLineSpeeds, 2, LineSpeedRecord(38447.5, "Site A").Append(LineSpeedRecord(38448, "B")))},
      {"channels with entries", kChannels, File(kChannels, 1, twoChannels)},
      {"channel profile without entries", kChannels,
       File(kChannels, 1, Bytes().F64(1).Text("none").Text("").I16(1).I16(0).NoArray())},
      {"channel profile with a stale entry", kChannels,
       File(kChannels, 1, Bytes().F64(2).Text("emptied").Text("").I16(2).I16(0).ArrayOf(1)
                              .Append(ChannelEntry(2, 100, 7, "VLAN 100", 0)))},
      {"layouts", kLayouts, File(kLayouts, 1, LayoutRecord(38447.75, "Board"))},
      {"chart style with reserved bytes", kChartStyles, File(kChartStyles, 1, ChartStyleRecord(38447.1, "Bars"))},
      {"AutoReport with a chapter, 20 slots and statistics", kAutoReports,
       File(kAutoReports, 1, AReportRecord(38449, "Weekly", 38447.75, 38447.1))},
      {"empty list", kLayouts, File(kLayouts, 0)},
  };
  // Each case must come back byte for byte. Backup 1 must equal the file too, so a save leaves its
  // newest copy beside the own file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(RoundTrip(c.kind, c.file), c.file.str());
    EXPECT_EQ(ReadFile(ProfileBackupFile(c.kind, 1)), c.file.str());
  }
}

TEST_F(ProfileStoreTest, RecordsReadIntoTheirFields) {
  WriteFile(Own(kChannels), File(kChannels, 1, Bytes()
      .F64(38447.5).Text("FR").Text("").I16(2).I16(2).ArrayOf(2)
      .Append(ChannelEntry(0, 16, 0, "Boston", 512)).Append(ChannelEntry(1, 1, 32, "ATM", 0))).str());
  WriteFile(Own(kAutoReports), File(kAutoReports, 1, AReportRecord(38449, "Weekly", 38447.75, 38447.1)).str());
  Load(kChannels);
  Load(kAutoReports);

  ASSERT_EQ(gProfiles.ChannelProfiles.size(), 1u);
  const ChannelProfile& channels = gProfiles.ChannelProfiles[0];
  // UndefinedAction is the first I16 after the two texts, and EntryCount the second.
  EXPECT_EQ(channels.UndefinedAction, 2);
  ASSERT_EQ(channels.EntryCount, 2);
  EXPECT_EQ(channels.Entries[0].DisplayName, "Boston");
  EXPECT_EQ(channels.Entries[0].Rate, 512);
  // Entry 1 is the ATM entry with ID 1 and VCI 32, so changing 32 to 33 finds nothing. Profile
  // index 3 does not exist and also gives -1 rather than a fault.
  EXPECT_EQ(FindProfileEntry(kChannels, 0, 1, 0, 1, 32), 1);
  EXPECT_EQ(FindProfileEntry(kChannels, 0, 1, 0, 1, 33), -1);
  EXPECT_EQ(FindProfileEntry(kChannels, 3, 1, 0, 1, 32), -1);

  ASSERT_EQ(gProfiles.AReports.size(), 1u);
  const AReportDefinition& report = gProfiles.AReports[0];
  EXPECT_EQ(report.Name, "Weekly");
  EXPECT_EQ(report.Layout.Name, "embedded layout");
  EXPECT_EQ(report.ChartStyleCount, 1);
  EXPECT_EQ(report.EmbeddedChartStyles[0].PlotConstant, 10);
  EXPECT_EQ(report.EmbeddedChartStyles[0].ReservedText1, "res\x81one");
  ASSERT_EQ(report.ChapterCount, 1);
  const AReportChart& slot = report.Chapters[0].Charts[0];
  EXPECT_EQ(slot.StatCount, 2);
  ASSERT_EQ(slot.StatIds.size(), 2u);
  EXPECT_EQ(slot.StatIds[1].StatId, 24101);
  EXPECT_EQ(slot.TopNCount, 10);
  EXPECT_EQ(slot.Reserved[255], 0x7E);
  EXPECT_TRUE(report.Chapters[0].Charts[19].StatIds.empty());
}

// The code page is the machine's (the registry value LCID), whatever
// language the texts fell back to: gLCID stays 1033 here, as it does under
// 1041 without a Japanese user-interface library.
TEST_F(ProfileStoreTest, TextsFollowTheCodePageOfTheLocale) {
  namespace reg = platform::registry;
  TempDir hives;
  ScopedEnv hivesEnv("LUMIVAR_REGISTRY_DIR", hives.path().string());
  const auto setLocale = [](std::uint32_t lcid) {
    ASSERT_EQ(reg::SetValue(reg::Hive::LocalMachine, "Software\\Velmora\\Lumivar", "LCID", reg::DwordValue(lcid)),
              reg::kSuccess);
  };
  // Under 1033 the bytes above 0x7F in the layout name decode with that code page, giving the
  // accented text in the expectation.
  setLocale(1033);
  WriteFile(Own(kLayouts), File(kLayouts, 1, LayoutRecord(1, "D\xE9" "bit \x80")).str());
  Load(kLayouts);
  ASSERT_EQ(gProfiles.LayoutProfiles.size(), 1u);
  EXPECT_EQ(gProfiles.LayoutProfiles[0].Name, QString::fromUtf8("Débit €"));

  setLocale(1041);
  // Writing 1041 to the registry does not change gLCID; only the code page used for profile texts
  // follows the registry value.
  ASSERT_EQ(gLCID, 1033);
  const Bytes japanese = File(kLayouts, 1, LayoutRecord(2, "\x89\xF1\x90\xFC"));
  WriteFile(Own(kLayouts), japanese.str());
  Load(kLayouts);
  EXPECT_EQ(gProfiles.LayoutProfiles[0].Name, QString::fromUtf8("回線"));
  // The name is reassigned as a person's edit would set it. The save below must then encode it
  // back into exactly the bytes it was loaded from.
  gProfiles.LayoutProfiles[0].Name = QString::fromUtf8("回線");  // as typed by the user
  fs::remove(Own(kLayouts));
  SaveProfiles(kLayouts, false);
  EXPECT_EQ(ReadFile(Own(kLayouts)), japanese.str());
}

TEST_F(ProfileStoreTest, HeaderRefusals) {
  struct Case {
    const char* title;
    std::string file;
    const char* message;  // after the path; empty: the file loads
  } const cases[] = {
      {"wrong signature", profile_bytes::Header(Banner(), 4.0f, "KTX").I16(kLayouts).I16(0).str(),
       " is not a valid Lumivar Config file."},
      {"version 2.9", profile_bytes::Header(Banner(), 2.9f).I16(kLayouts).I16(0).str(),
       " was created by an earlier release of Lumivar software that cannot be imported."},
      {"version 4.1", profile_bytes::Header(Banner(), 4.1f).I16(kLayouts).I16(0).str(),
       " was created by an earlier release of Lumivar software that cannot be imported."},
      {"another kind", File(kChannels, 0).str(), " does not contain any Layouts configurations."},
      // The kind is compared before any record is read.
      {"another kind whose records do not read", File(kChannels, 2, Bytes().F64(1).I16(-3)).str(),
       " does not contain any Layouts configurations."},
      {"another kind with a negative count", File(kChannels, -1).str(),
       " does not contain any Layouts configurations."},
      {"a kind nobody knows", File(9, 1, LayoutRecord(1, "x")).str(), " does not contain any Layouts configurations."},
      {"not a profile file at all", "%PDF-1.4", " is not a valid Lumivar Config file."},
      {"only part of the header", File(kLayouts, 0).str().substr(0, 100), " is not a valid Lumivar Config file."},
      {"version 3.5", profile_bytes::Header(Banner(), 3.5f).I16(kLayouts).I16(0).str(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    LayoutProfile kept;
    kept.Name = "kept";
    gProfiles.LayoutProfiles = {kept};
    WriteFile(Own(kLayouts), c.file);
    // An empty expected message marks the one case that must load.
    const bool refused = *c.message != '\0';
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    // The answer is queued before the load, because the refusal raises its message box during the
    // call.
    if (refused) seam.AnswerMessage(platform::ui::kOk);
    Load(kLayouts);
    if (refused) {
      ASSERT_EQ(seam.calls().size(), 1u);
      EXPECT_EQ(seam.calls()[0].message.text,
                QString::fromStdString(Own(kLayouts).string()) + c.message + NotLoaded("Layouts"));
      EXPECT_EQ(seam.calls()[0].message.style, platform::ui::kExclamation);
      // A refused file leaves the list as it was. The 3.5 file with count 0 instead replaces it
      // with an empty list, as the else branch checks.
      EXPECT_EQ(gProfiles.LayoutProfiles, std::vector<LayoutProfile>{kept});
    } else {
      EXPECT_TRUE(seam.calls().empty());
      EXPECT_TRUE(gProfiles.LayoutProfiles.empty());
    }
  }
}

TEST_F(ProfileStoreTest, HostileFilesAreRefusedAndKeepTheList) {
  struct Case {
    const char* title;
    std::int16_t kind;
    std::string file;
  } const cases[] = {
      {"no count after the kind", kChartStyles, File(kChartStyles, 0).str().substr(0, 210)},
      {"array of two dimensions", kChannels,
       File(kChannels, 1, Bytes().F64(1).Text("").Text("").I16(0).I16(1).I16(2).I32(1).I32(0)
                              .Append(ChannelEntry(0, 1, 0, "", 0))).str()},
      {"array from lower bound 5", kChannels,
       File(kChannels, 1, Bytes().F64(1).Text("").Text("").I16(0).I16(1).ArrayOf(1, 5)
                              .Append(ChannelEntry(0, 1, 0, "", 0))).str()},
      {"negative element count", kChannels,
       File(kChannels, 1, Bytes().F64(1).Text("").Text("").I16(0).I16(1).ArrayOf(-1)).str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Every list is filled before each case, so the comparison with before shows that a refused
    // file changes no list, not only the list of its own kind.
    ClearLists();
    ChartStyle keptStyle;
    keptStyle.Name = "kept";
    gProfiles.ChartStyles = {keptStyle};
    ChannelProfile keptChannels;
    keptChannels.Name = "kept";
    gProfiles.ChannelProfiles = {keptChannels};
    gProfiles.LayoutProfiles = {LayoutProfile{}};
    gProfiles.AReports = {AReportDefinition{}};
    const ProfileSet before = gProfiles;
    WriteFile(Own(c.kind), c.file);
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    seam.AnswerMessage(platform::ui::kOk);
    // LoadProfiles takes the kind by reference and may write to it (the import test reads it
    // back), so a copy is passed rather than the constant case field.
    std::int16_t kind = c.kind;
    LoadProfiles(kind, false);
    EXPECT_EQ(seam.messageTexts(), QStringList{QString::fromStdString(Own(c.kind).string()) +
                                               " is not a valid Lumivar Config file." +
                                               NotLoaded(QString::fromLatin1(ProfileStem(c.kind)))});
    EXPECT_EQ(gProfiles, before);
  }
}

// The record count is authoritative up to the end of the file: a count of 0
// or below reads no record, and the file may end before the count is
// reached, in which case the records read whole before its end are kept and
// the one it cuts is dropped. The load tells how many records the file
// announces and how many were read; the store shows no message itself (the
// dialogs that load for a person say it).
TEST_F(ProfileStoreTest, ARecordCountBeyondTheFileKeepsTheRecordsRead) {
  // Drops the last `bytes` bytes of a built file, to cut a record short at a chosen depth.
  auto cut = [](const Bytes& b, std::size_t bytes) { return b.str().substr(0, b.size() - bytes); };
  const Bytes two = ChartStyleRecord(1, "one").Append(ChartStyleRecord(2, "two"));
  // An AutoReport definition whose one chapter array claims more chapters
  // than the file holds.
  const std::string hugeChapters = [&] {
    std::string file = File(kAutoReports, 2, AReportRecord(1, "r", 2, 3).Append(AReportRecord(4, "s", 5, 6))).str();
    // Stepping back over the last chapter and the eight bytes just before it reaches the element
    // count of that record's chapter array. Four bytes there are overwritten with a count far
    // larger than the file can hold.
    const std::size_t header = file.size() - Chapter("Vitals").size() - 8;
    file.replace(header, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    return file;
  }();
  struct Case {
    const char* title;
    std::int16_t kind;
    std::string file;
    std::vector<QString> names;  // of the list after the load
    int announced;
  } const cases[] = {
      {"a count of three over two records", kChartStyles, File(kChartStyles, 3, two).str(), {"one", "two"}, 3},
      {"the largest count over two records", kChartStyles, File(kChartStyles, 32767, two).str(), {"one", "two"}, 32767},
      {"the second record cut by one byte", kChartStyles, cut(File(kChartStyles, 2, two), 1), {"one"}, 2},
      {"the second record cut inside", kChartStyles, cut(File(kChartStyles, 2, two), 300), {"one"}, 2},
      {"the only record cut", kChartStyles, cut(File(kChartStyles, 1, ChartStyleRecord(1, "one")), 100), {}, 1},
      {"a text longer than the file", kLayouts,
       File(kLayouts, 2, LayoutRecord(1, "one").F64(2).I16(60000).Raw("short")).str(), {"one"}, 2},
      {"an array longer than the file", kAutoReports, hugeChapters, {"r"}, 2},
      {"two whole records", kChartStyles, File(kChartStyles, 2, two).str(), {"one", "two"}, 2},
      {"a negative count", kChartStyles, File(kChartStyles, -1, two).str(), {}, 0},
      {"the smallest count", kChartStyles, File(kChartStyles, -32768, two).str(), {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ChartStyle keptStyle;
    keptStyle.Name = "replaced";
    gProfiles.ChartStyles = {keptStyle};
    LayoutProfile keptLayout;
    keptLayout.Name = "replaced";
    gProfiles.LayoutProfiles = {keptLayout};
    gProfiles.AReports = {AReportDefinition{}};
    WriteFile(Own(c.kind), c.file);
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    std::int16_t kind = c.kind;
    // The loads here raise no message; the result carries the path, whether it was the own file,
    // the announced count and the number read, and tests check it instead.
    const ProfileLoadResult loaded = LoadProfiles(kind, false);
    EXPECT_TRUE(seam.calls().empty());
    std::vector<QString> names;
    if (c.kind == kChartStyles) for (const auto& p : gProfiles.ChartStyles) names.push_back(p.Name);
    if (c.kind == kLayouts) for (const auto& p : gProfiles.LayoutProfiles) names.push_back(p.Name);
    if (c.kind == kAutoReports) for (const auto& p : gProfiles.AReports) names.push_back(p.Name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(loaded.File, Own(c.kind));
    EXPECT_TRUE(loaded.Own);
    EXPECT_EQ(loaded.Announced, c.announced);
    EXPECT_EQ(loaded.Read, static_cast<int>(c.names.size()));
    // For example, "the second record cut by one byte" announces 2 and reads 1, so CutShort is
    // true. "a negative count" announces 0 and reads 0, so it is false.
    EXPECT_EQ(loaded.CutShort(), c.announced > static_cast<int>(c.names.size()));
  }

  // What was kept is not saved over the file while the list is as the load
  // left it; changed, it saves as a whole file again.
  const std::string cutFile = cut(File(kChartStyles, 2, two), 1);
  WriteFile(Own(kChartStyles), cutFile);
  Load(kChartStyles);
  // A cut file loaded and not yet changed counts as left as loaded. The save then reports success
  // but writes nothing and makes no backup, so the records the cut file could not give are not
  // lost.
  EXPECT_TRUE(OwnProfilesLeftAsLoaded(kChartStyles));
  EXPECT_TRUE(SaveProfiles(kChartStyles, false));
  EXPECT_EQ(ReadFile(Own(kChartStyles)), cutFile);
  EXPECT_FALSE(fs::exists(ProfileBackupFile(kChartStyles, 1)));
  gProfiles.ChartStyles[0].Description = "looked at";
  // Any edit ends that state. The next save writes a whole file of one record, which the reload
  // below reads without cutting short.
  EXPECT_FALSE(OwnProfilesLeftAsLoaded(kChartStyles));
  EXPECT_TRUE(SaveProfiles(kChartStyles, false));
  gProfiles.ChartStyles.clear();
  std::int16_t kind = kChartStyles;
  const ProfileLoadResult again = LoadProfiles(kind, false);
  EXPECT_FALSE(again.CutShort());
  ASSERT_EQ(gProfiles.ChartStyles.size(), 1u);
  EXPECT_EQ(gProfiles.ChartStyles[0].Name, "one");
  EXPECT_EQ(gProfiles.ChartStyles[0].Description, "looked at");
  // The change undone: the file now holds what was saved, so it is saved.
  gProfiles.ChartStyles[0].Description.clear();
  // The list now differs from the file that was just saved, so this save writes again and rotates
  // the saved file into backup 1.
  EXPECT_TRUE(SaveProfiles(kChartStyles, false));
  EXPECT_EQ(ReadFile(ProfileBackupFile(kChartStyles, 1)), ReadFile(Own(kChartStyles)));
  EXPECT_NE(ReadFile(Own(kChartStyles)), cutFile);
}

// The shipped AutoReportsDefault.lvf as an own file cut at several places:
// the definitions read whole before the cut are kept. Its first definition
// is some 13 kB long, so a file cut within it (at 3000 bytes, say) keeps
// none, and says so.
TEST_F(ProfileStoreTest, TheShippedAutoReportsCutAnywhereKeepTheDefinitionsBeforeTheCut) {
  const std::string shipped = ReadFile(fs::path(LUMIVAR_LIB_DIR).parent_path() / "AutoReportsDefault.lvf");
  ProfileFileContents contents;
  ASSERT_EQ(ReadProfileFile(shipped, contents), ProfileReadResult::Ok);
  const auto& all = contents.Records.AReports;
  ASSERT_EQ(all.size(), 3u);
  // Where each definition ends: the file written again is byte for byte the same.
  std::array<std::size_t, 3> ends{};
  for (std::size_t n = 1; n <= ends.size(); ++n) {
    ProfileSet first;
    first.AReports.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    ends[n - 1] = WriteProfileFile(contents.Header, kAutoReports, first).size();
  }
  ASSERT_EQ(ends[2], shipped.size());
  ASSERT_GT(ends[0], 3000u);
  struct Case {
    std::size_t size;
    std::vector<QString> names;
  } const cases[] = {
      {3000, {}},
      {ends[0] - 1, {}},
      {ends[0], {all[0].Name}},
      {ends[1] + 1, {all[0].Name, all[1].Name}},
      {shipped.size() - 1, {all[0].Name, all[1].Name}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    gProfiles.AReports.clear();
    WriteFile(Own(kAutoReports), shipped.substr(0, c.size));
    std::int16_t kind = kAutoReports;
    const ProfileLoadResult loaded = LoadProfiles(kind, false);
    std::vector<QString> names;
    for (const auto& d : gProfiles.AReports) names.push_back(d.Name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(loaded.Announced, 3);
    EXPECT_EQ(loaded.Read, static_cast<int>(c.names.size()));
    // The text changes with the count read: with none read it says none could be loaded, otherwise
    // that the profiles read are loaded.
    EXPECT_EQ(CutShortText(loaded), QString::fromStdString(Own(kAutoReports).string()) +
                                         " ends before the records it announces: 3 AutoReports profiles announced, " +
                                         QString::number(c.names.size()) +
                                         (c.names.empty() ? " read. None could be loaded"
                                                          : " read. The profiles read are loaded") +
                                         ", and the file is not saved over unless the AutoReports profiles are "
                                         "changed. There is no backup of it in " +
                                         QString::fromStdString(data_.path().string()) + ".");
  }
  EXPECT_EQ(all[2].Name, "Network Overview");
}

TEST_F(ProfileStoreTest, CountsNeverClaimMoreThanTheirArrays) {
  // EntryCount 5 over one entry, ChartStyleCount 3 over one style, StatCount 9
  // over no statistics.
  WriteFile(Own(kChannels), File(kChannels, 1, Bytes().F64(1).Text("c").Text("").I16(0).I16(5).ArrayOf(1)
                                                    .Append(ChannelEntry(0, 16, 0, "x", 0))).str());
  Load(kChannels);
  ASSERT_EQ(gProfiles.ChannelProfiles.size(), 1u);
  EXPECT_EQ(gProfiles.ChannelProfiles[0].EntryCount, 1);
  EXPECT_EQ(FindProfileEntry(kChannels, 0, 1, 0, 99, 0), -1);

  std::string file = File(kAutoReports, 1, AReportRecord(1, "r", 2, 3)).str();
  // The offset adds up what precedes ChartStyleCount: the 212 bytes before the first record, the
  // ID, the name "r" as a two-byte length plus one byte, the empty description's length, the
  // embedded layout and the style ID.
  const std::size_t styleCount = 212 + 8 + 2 + 1 + 2 + LayoutRecord(2, "embedded layout").size() + 8;
  // A count of 3 over an array of one style must be clamped to 1, so MergeEmbeddedProfiles adds
  // one style and never reads past the array.
  file.replace(styleCount, 2, std::string("\x03\x00", 2));
  WriteFile(Own(kAutoReports), file);
  Load(kAutoReports);
  ASSERT_EQ(gProfiles.AReports.size(), 1u);
  EXPECT_EQ(gProfiles.AReports[0].ChartStyleCount, 1);
  MergeEmbeddedProfiles();
  EXPECT_EQ(gProfiles.ChartStyles.size(), 1u);
}

TEST_F(ProfileStoreTest, BytesAfterTheLastRecordAreIgnored) {
  // The count says 1, so the appended second layout is never read.
  WriteFile(Own(kLayouts), File(kLayouts, 1, LayoutRecord(1, "new")).Append(LayoutRecord(2, "old tail")).str());
  Load(kLayouts);
  ASSERT_EQ(gProfiles.LayoutProfiles.size(), 1u);
  EXPECT_EQ(gProfiles.LayoutProfiles[0].Name, "new");
}

// A file far larger than any profile file is refused as no profile file,
// own file and import file alike, without being read whole; a file of the
// largest size allowed is still read.
TEST_F(ProfileStoreTest, AFileFarLargerThanAnyProfileFileIsRefusedWithoutBeingReadWhole) {
  // A layout file with its record, grown to `size` by bytes that are never
  // written to disk.
  auto makeFile = [](const fs::path& path, std::uintmax_t size) {
    WriteFile(path, File(kLayouts, 1, LayoutRecord(1, "large")).str());
    // resize_file grows the file without writing the extra bytes, so the test can build very large
    // files cheaply.
    fs::resize_file(path, size);
  };
  // Counts the read calls the file hook saw, to compare how much of each file was read.
  auto reads = [](const testing_support::FaultInjector& calls) {
    return std::count_if(calls.log().begin(), calls.log().end(),
                         [](const auto& call) { return call.call == platform::files::Call::Read; });
  };

  makeFile(Own(kLayouts), kMaxProfileFileSize);
  testing_support::FaultInjector atLimit;
  {
    platform::files::ScopedHook counting(atLimit);
    Load(kLayouts);
  }
  EXPECT_TRUE(seam_.calls().empty());
  ASSERT_EQ(gProfiles.LayoutProfiles.size(), 1u);
  EXPECT_EQ(gProfiles.LayoutProfiles[0].Name, "large");

  LayoutProfile kept;
  kept.Name = "kept";
  for (const std::uintmax_t size : {kMaxProfileFileSize + 1, 4 * kMaxProfileFileSize}) {
    SCOPED_TRACE(size);
    gProfiles.LayoutProfiles = {kept};
    makeFile(Own(kLayouts), size);
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    seam.AnswerMessage(platform::ui::kOk);
    testing_support::FaultInjector calls;
    {
      platform::files::ScopedHook counting(calls);
      Load(kLayouts);
    }
    EXPECT_EQ(seam.messageTexts(), QStringList{QString::fromStdString(Own(kLayouts).string()) +
                                               " is not a valid Lumivar Config file." + NotLoaded("Layouts")});
    EXPECT_EQ(gProfiles.LayoutProfiles, std::vector<LayoutProfile>{kept});
    // A refused oversized file may take at most one more read call than reading a file of the
    // largest allowed size, so its size is checked before its contents are read.
    EXPECT_LE(reads(calls), reads(atLimit) + 1);
  }

  const fs::path import = data_ / "import.lvf";
  makeFile(import, 4 * kMaxProfileFileSize);
  seam_.AnswerMessage(platform::ui::kOk);
  std::int16_t kind = 0;
  // An import file is refused the same way, but its message lacks the not-loaded sentence, which
  // only speaks of own files and their backups.
  LoadProfiles(kind, true, import);
  EXPECT_EQ(seam_.messageTexts(),
            QStringList{QString::fromStdString(import.string()) + " is not a valid Lumivar Config file."});
  EXPECT_TRUE(gImportProfiles.LayoutProfiles.empty());
}

// Profiles that would make a file larger than can be read back are not
// saved: the file on disk keeps the profiles it had.
TEST_F(ProfileStoreTest, ProfilesTooLargeToBeReadBackAreNotSaved) {
  LayoutProfile layout;
  layout.Name = "saved";
  gProfiles.LayoutProfiles = {layout};
  ASSERT_TRUE(SaveProfiles(kLayouts, false));
  const std::string saved = ReadFile(Own(kLayouts));

  // Each title takes 60 000 bytes of the file.
  layout.Title = QString(60000, QLatin1Char('t'));
  // One record more than kMaxProfileFileSize / 60000 makes the titles alone exceed the largest
  // readable size, so the save must refuse.
  gProfiles.LayoutProfiles.assign(kMaxProfileFileSize / 60000 + 1, layout);
  seam_.AnswerMessage(platform::ui::kOk);
  EXPECT_FALSE(SaveProfiles(kLayouts, false));
  EXPECT_EQ(seam_.messageTexts(),
            QStringList{QString::fromStdString(Own(kLayouts).string()) +
                        " was not saved: the Layouts profiles would make a file larger than can be read back."});
  EXPECT_EQ(ReadFile(Own(kLayouts)), saved);
  EXPECT_EQ(ReadFile(ProfileBackupFile(kLayouts, 1)), saved);
}

TEST_F(ProfileStoreTest, EmptyOrMissingOwnFilesFallBackToTheDefaultFiles) {
  WriteFile(program_ / "AutoReportsDefault.lvf", File(kAutoReports, 1, AReportRecord(5, "Default report", 6, 7)).str());
  WriteFile(program_ / "ChartStylesDefault.lvf", File(kChartStyles, 1, ChartStyleRecord(8, "Default style")).str());
  // An empty own file falls back to the default file just as a missing one does. Layouts have no
  // default, so their list gets only the layout merged from the default AutoReport.
  WriteFile(Own(kAutoReports), "");
  WriteFile(Own(kLayouts), "");
  // Loads every kind and then merges the embedded layouts and styles. That is why the style from
  // the AutoReport follows the default style.
  LoadAllProfiles();
  ASSERT_EQ(gProfiles.AReports.size(), 1u);
  EXPECT_EQ(gProfiles.AReports[0].Name, "Default report");
  // The missing own chart-style file counts as empty.
  ASSERT_EQ(gProfiles.ChartStyles.size(), 2u);
  EXPECT_EQ(gProfiles.ChartStyles[0].Name, "Default style");
  EXPECT_EQ(gProfiles.ChartStyles[1].Name, "embedded style");  // merged from the AutoReport
  EXPECT_EQ(gProfiles.LayoutProfiles.size(), 1u);             // only the embedded one
  EXPECT_TRUE(gProfiles.LineSpeedProfiles.empty());
  EXPECT_TRUE(seam_.calls().empty());
  // The default files are never written.
  SaveProfiles(kChartStyles, false);
  EXPECT_EQ(ReadFile(program_ / "ChartStylesDefault.lvf"), File(kChartStyles, 1, ChartStyleRecord(8, "Default style")).str());
}

TEST_F(ProfileStoreTest, TheShippedChartStylesLoad) {
  // Points default lookups at the folder that holds the shipped files; there is no own chart-style
  // file in data_, so the default is what loads.
  gProgramDir = fs::path(LUMIVAR_LIB_DIR).parent_path().string();
  Load(kChartStyles);
  ASSERT_GE(gProfiles.ChartStyles.size(), 3u);
  for (std::size_t i = 0; i < gProfiles.ChartStyles.size(); ++i) {
    const ChartStyle& style = gProfiles.ChartStyles[i];
    SCOPED_TRACE(style.Name.toStdString());
    EXPECT_FALSE(style.Name.isEmpty());
    EXPECT_EQ(style.PlotConstant, MapChartStyleConstant(kMapPlotStyle, style.PlotStyleIndex, -1));
    EXPECT_EQ(style.FontConstant, MapChartStyleConstant(kMapFontSize, style.FontSizeIndex, -1));
    // Each lookup must return the style's own index. Since the lookup returns the first match, no
    // two shipped styles may share an ID text.
    EXPECT_EQ(FindProfileByID(kChartStyles, style.ID), static_cast<std::int16_t>(i));
  }
}

TEST_F(ProfileStoreTest, ImportFilesFillTheImportListsOfTheirKind) {
  const fs::path file = data_ / "Exported Channels.lvf";
  WriteFile(file, File(kChannels, 1, Bytes().F64(3).Text("imported").Text("").I16(0).I16(0).NoArray()).str());
  std::int16_t kind = 0;
  // Kind 0 goes in and the file's kind comes out. The records go to gImportProfiles and leave
  // gProfiles alone.
  LoadProfiles(kind, true, file);
  EXPECT_EQ(kind, kChannels);
  ASSERT_EQ(gImportProfiles.ChannelProfiles.size(), 1u);
  EXPECT_EQ(gImportProfiles.ChannelProfiles[0].Name, "imported");
  EXPECT_TRUE(gProfiles.ChannelProfiles.empty());

  // A kind nobody knows is returned and reads nothing.
  WriteFile(file, File(3, 1, LayoutRecord(1, "x")).str());
  // A kind the store has no list for is still written back into the argument, with no records
  // read.
  LoadProfiles(kind, true, file);
  EXPECT_EQ(kind, 3);

  // A missing file reads nothing and says nothing.
  kind = 0;
  // A missing import file leaves the kind at 0 and raises no message.
  LoadProfiles(kind, true, data_ / "nowhere.lvf");
  EXPECT_EQ(kind, 0);
  EXPECT_TRUE(seam_.calls().empty());
}

TEST_F(ProfileStoreTest, ExportWritesTheChosenRecordsWithoutBackups) {
  const fs::path file = data_ / "out" / "Exported ChartStyles.lvf";
  ChartStyle style = MakeDefaultChartStyle(-1);
  style.ID = 4;
  style.Name = "chosen";
  gExportProfiles.ChartStyles = {style};
  // An export writes gExportProfiles to the given path. Reading it back through the import path
  // must give the same style, with no own file or backup made.
  SaveProfiles(kChartStyles, true, file);
  std::int16_t kind = 0;
  LoadProfiles(kind, true, file);
  EXPECT_EQ(gImportProfiles.ChartStyles, std::vector<ChartStyle>{style});
  EXPECT_FALSE(fs::exists(Own(kChartStyles)));
  EXPECT_FALSE(fs::exists(fs::path(file.string() + ".001")));
}

TEST_F(ProfileStoreTest, NineBackupsRotate) {
  auto saveNamed = [&](int n) {
    LayoutProfile layout;
    layout.Name = QString("save %1").arg(n);
    gProfiles.LayoutProfiles = {layout};
    SaveProfiles(kLayouts, false);
    return ReadFile(Own(kLayouts));
  };
  // The first save already leaves a backup 1 equal to the file it wrote.
  const std::string first = saveNamed(1);
  EXPECT_EQ(ReadFile(ProfileBackupFile(kLayouts, 1)), first);
  EXPECT_FALSE(fs::exists(ProfileBackupFile(kLayouts, 2)));

  // A save that changes nothing writes nothing and rotates nothing.
  SaveProfiles(kLayouts, false);
  EXPECT_FALSE(fs::exists(ProfileBackupFile(kLayouts, 2)));

  std::vector<std::string> saves = {first};
  for (int n = 2; n <= 10; ++n) saves.push_back(saveNamed(n));
  // After ten saves, backup b holds save 11 - b: backup 1 is save 10, the current file, and backup
  // 9 is save 2. Save 1 has rotated out, and there is no backup 10.
  for (int b = 1; b <= 9; ++b) {
    EXPECT_EQ(ReadFile(ProfileBackupFile(kLayouts, b)), saves[static_cast<std::size_t>(10 - b)]) << b;
  }
  EXPECT_FALSE(fs::exists(ProfileBackupFile(kLayouts, 10)));
  EXPECT_EQ(ReadFile(Own(kLayouts)), saves.back());
}

// Makes every write of more than a few bytes fail, even for root.
class FileSizeLimit {
 public:
  FileSizeLimit() {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit tiny = previous_;
    // A 16-byte soft file size limit makes any real profile write fail. The hard limit is kept, so
    // the destructor can restore the previous values.
    tiny.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &tiny);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST_F(ProfileStoreTest, AFailedSaveIsReportedAndLeavesFileAndBackupsAlone) {
  LayoutProfile layout;
  layout.Name = "saved";
  gProfiles.LayoutProfiles = {layout};
  SaveProfiles(kLayouts, false);
  const std::string saved = ReadFile(Own(kLayouts));

  gProfiles.LayoutProfiles[0].Name = "never saved";
  seam_.AnswerMessage(platform::ui::kOk);
  {
    // The limit lasts only for this save. The reads that check the result run after the destructor
    // has restored it.
    FileSizeLimit limit;
    SaveProfiles(kLayouts, false);
  }
  ASSERT_EQ(seam_.calls().size(), 1u);
  EXPECT_TRUE(seam_.calls()[0].message.text.startsWith(QString::fromStdString(Own(kLayouts).string()) + " could not be saved"));
  EXPECT_EQ(ReadFile(Own(kLayouts)), saved);
  EXPECT_EQ(ReadFile(ProfileBackupFile(kLayouts, 1)), saved);
  EXPECT_FALSE(fs::exists(ProfileBackupFile(kLayouts, 2)));
  // Nothing was left behind beside the file but the lock file every save takes.
  std::size_t files = 0;
  // Only the own file and backup 1 may remain besides lock files, so a failed save leaves no
  // partial or temporary file behind.
  for (const auto& entry : fs::directory_iterator(data_.path())) files += entry.path().extension() != ".lock";
  EXPECT_EQ(files, 2u);
  EXPECT_TRUE(fs::exists(Own(kLayouts).string() + ".lock"));
}

AReportDefinition Weekly() {
  AReportDefinition definition;
  definition.Name = "Weekly";
  return definition;
}

// A text that reaches the store longer than a profile file holds (65535
// bytes in the locale's code page; a kanji takes two under 1041) is never
// cut to fit: the save fails naming the field and where it lies, and the
// file keeps what it held. A text just at the limit is saved whole.
TEST_F(ProfileStoreTest, ATextLongerThanAFileHoldsIsRefusedNotCut) {
  struct Field {
    const char* title;
    std::int16_t kind;
    std::function<void(ProfileSet&, const QString&)> put;
    const char* where;  // in the message
  } const fields[] = {
      {"an AutoReport's description", kAutoReports,
       [](ProfileSet& set, const QString& text) {
         AReportDefinition definition = Weekly();
         definition.Description = text;
         set.AReports = {definition};
       },
       "the Description of AutoReports profile 1 (\"Weekly\")"},
      {"a chart's main title", kAutoReports,
       [](ProfileSet& set, const QString& text) {
         AReportDefinition definition = Weekly();
         definition.ChapterCount = 2;
         definition.Chapters.resize(2);
         definition.Chapters[1].Charts[5].MainTitle = text;
         set.AReports = {definition};
       },
       "the Main Title of chart 6 of chapter 2 of AutoReports profile 1 (\"Weekly\")"},
      {"the header of an AutoReport's layout", kAutoReports,
       [](ProfileSet& set, const QString& text) {
         AReportDefinition definition = Weekly();
         definition.Layout.Headers[2] = text;
         set.AReports = {definition};
       },
       "the Right Header of its layout of AutoReports profile 1 (\"Weekly\")"},
      {"a layout's title", kLayouts,
       [](ProfileSet& set, const QString& text) {
         set.LayoutProfiles.resize(2);
         set.LayoutProfiles[1].Name = "Monthly";
         set.LayoutProfiles[1].Title = text;
       },
       "the Report Title of Layouts profile 2 (\"Monthly\")"},
      {"a channel's display name", kChannels,
       [](ProfileSet& set, const QString& text) {
         ChannelProfile profile;
         profile.Name = "Sites";
         profile.EntryCount = 2;
         profile.Entries.resize(2);
         profile.Entries[1].DisplayName = text;
         set.ChannelProfiles = {profile};
       },
       "the Display Name of channel entry 2 of Channels profile 1 (\"Sites\")"},
      // The name shown is cut: it may be the text that does not fit.
      {"a chart style's name", kChartStyles,
       [](ProfileSet& set, const QString& text) {
         set.ChartStyles.resize(1);
         set.ChartStyles[0].Name = text;
       },
       nullptr},
  };
  const QString kanji = QString::fromUtf8("表");
  struct Locale {
    std::int32_t lcid;
    QString atLimit, pastLimit;
  } const locales[] = {
      {1033, QString(65535, u'x'), QString(65536, u'x')},
      {1041, kanji.repeated(32767) + u'x', kanji.repeated(32768)},
  };
  // ScopedMachineLocale sets the machine locale for one pass. Under 1041 a kanji takes two bytes,
  // so 32767 kanji plus an x come to exactly 65535 bytes, and 32768 kanji to 65536.
  for (const Locale& locale : locales) {
    core::ScopedMachineLocale machine(locale.lcid);
    for (const Field& field : fields) {
      SCOPED_TRACE(std::to_string(locale.lcid) + ", " + field.title);
      // Each field starts from an empty data folder, so the backup-2 check below sees only what
      // this pass did.
      for (const auto& entry : fs::directory_iterator(data_.path())) fs::remove_all(entry.path());
      ClearLists();
      field.put(gProfiles, locale.atLimit);
      ASSERT_TRUE(SaveProfiles(field.kind, false));
      const std::string saved = ReadFile(Own(field.kind));
      const ProfileSet whole = gProfiles;
      Load(field.kind);
      // The text at the limit must survive the save and reload unchanged.
      EXPECT_TRUE(gProfiles == whole) << "the text at the limit did not come back whole";

      field.put(gProfiles, locale.pastLimit);
      platform::ui::ScriptedSeam seam;
      platform::ui::ScopedSeam installed(seam);
      seam.AnswerMessage(platform::ui::kOk);
      EXPECT_FALSE(SaveProfiles(field.kind, false));
      const QString where = field.where != nullptr
                                ? QString::fromUtf8(field.where)
                                : "the Name of ChartStyles profile 1 (\"" + locale.pastLimit.left(40) + "...\")";
      // The code page named follows the locale: 932 for 1041 and 1252 for 1033.
      const QString says = " was not saved: " + where + " takes 65,536 bytes in code page " +
                           (locale.lcid == 1041 ? "932" : "1252") +
                           ", more than the 65,535 a text of a profile file holds.";
      EXPECT_EQ(seam.messageTexts(), QStringList{QString::fromStdString(Own(field.kind).string()) + says});
      EXPECT_TRUE(ReadFile(Own(field.kind)) == saved) << "the file was written";
      EXPECT_FALSE(fs::exists(ProfileBackupFile(field.kind, 2)));

      // Nor is an export file written with the text cut.
      const fs::path exported = data_ / "Exported.lvf";
      gExportProfiles = gProfiles;
      seam.AnswerMessage(platform::ui::kOk);
      EXPECT_FALSE(SaveProfiles(field.kind, true, exported));
      ASSERT_EQ(seam.messageTexts().size(), 2);
      EXPECT_EQ(seam.messageTexts().back(), QString::fromStdString(exported.string()) + says);
      EXPECT_FALSE(fs::exists(exported));
    }
  }
}

// A list is never cut to the 32767 records a file's count can say either.
TEST_F(ProfileStoreTest, AListLongerThanAFileHoldsIsRefusedNotCut) {
  // kMaxProfileRecords records still save; one more is refused with a message, and the file on
  // disk stays unchanged.
  gProfiles.LayoutProfiles.resize(kMaxProfileRecords);
  ASSERT_TRUE(SaveProfiles(kLayouts, false));
  const std::string saved = ReadFile(Own(kLayouts));
  gProfiles.LayoutProfiles.resize(kMaxProfileRecords + 1);
  seam_.AnswerMessage(platform::ui::kOk);
  EXPECT_FALSE(SaveProfiles(kLayouts, false));
  EXPECT_EQ(seam_.messageTexts(),
            QStringList{QString::fromStdString(Own(kLayouts).string()) +
                        " was not saved: the Layouts profiles number 32,768, more than the 32,767 a profile file holds."});
  EXPECT_TRUE(ReadFile(Own(kLayouts)) == saved) << "the file was written";
}

TEST_F(ProfileStoreTest, NewIDsAreNeverInUse) {
  const double day = 45000;
  const double noon = day + 0.5;
  const double second = 1.0 / 86400;
  ProfileSet set;
  // With nothing in use, the proposed ID is returned as it is.
  EXPECT_EQ(UnusedProfileID(noon, set), noon);

  LayoutProfile layout;
  layout.ID = noon;
  set.LayoutProfiles = {layout};
  AReportDefinition report;
  report.ID = 1;
  report.Layout.ID = day + (43200 + 1) * second;  // an embedded layout counts too
  ChartStyle style;
  style.ID = day + (43200 + 2) * second;
  report.EmbeddedChartStyles = {style};
  set.AReports = {report};
  // Noon is 43200 seconds into the day. The layout holds noon, the embedded layout holds +1 s and
  // the embedded style +2 s, so the first free ID is +3 s.
  const double id = UnusedProfileID(noon, set);
  EXPECT_EQ(FormatIDText(id), FormatIDText(day + (43200 + 3) * second));

  // The ID text is what lookups compare, so a text match is in use too.
  ChannelProfile channels;
  // An ID stored through its text may differ from the double it was formatted from. It still
  // counts as in use, because lookups compare the texts.
  channels.ID = ParseIDText(FormatIDText(id));
  set.ChannelProfiles = {channels};
  EXPECT_NE(FormatIDText(UnusedProfileID(id, set)), FormatIDText(id));

  // DateValueNow counts days from 1899-12-30, with the fraction as time of day. A new ID may step
  // up to two seconds past it to avoid an ID in use.
  const double now = DateValueNow();
  const double fresh = NewProfileID();
  EXPECT_GE(fresh, now);
  EXPECT_LT(fresh, now + 2 * second + 1e-9);
  EXPECT_EQ(std::floor(now), static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate())));
  gProfiles.ChartStyles.push_back(ChartStyle{});
  gProfiles.ChartStyles.back().ID = NewProfileID();
  // A new ID differs from one just stored in a loaded list, even within the same second.
  EXPECT_NE(NewProfileID(), gProfiles.ChartStyles.back().ID);
}

TEST_F(ProfileStoreTest, DeletingProfilesAndDetails) {
  gProfiles.LayoutProfiles.resize(3);
  for (int i = 0; i < 3; ++i) gProfiles.LayoutProfiles[static_cast<std::size_t>(i)].ID = i;
  // Deleting index 1 moves the last layout down, so index 1 now holds ID 2.
  DeleteProfile(kLayouts, 1);
  ASSERT_EQ(gProfiles.LayoutProfiles.size(), 2u);
  EXPECT_EQ(gProfiles.LayoutProfiles[1].ID, 2);
  // An index past the list and a kind with no list (3) are ignored.
  DeleteProfile(kLayouts, 5);
  DeleteProfile(3, 0);
  EXPECT_EQ(gProfiles.LayoutProfiles.size(), 2u);

  // The only profile deleted: the file holds count 0 and no record.
  gProfiles.ChartStyles.resize(1);
  DeleteProfile(kChartStyles, 0);
  SaveProfiles(kChartStyles, false);
  EXPECT_EQ(ReadFile(Own(kChartStyles)), File(kChartStyles, 0).str());

  ChannelProfile profile;
  for (int k = 0; k < 3; ++k) profile.Entries.push_back({0, k, 0, QString::number(k), 0, 0});
  profile.EntryCount = 3;
  gProfiles.ChannelProfiles = {profile};
  // Entries 0, 1 and 2 become 0 and 2, so the second entry now holds ChannelId 2.
  DeleteProfileDetail(kChannels, 0, 1);
  ChannelProfile& p = gProfiles.ChannelProfiles[0];
  EXPECT_EQ(p.EntryCount, 2);
  ASSERT_EQ(p.Entries.size(), 2u);
  EXPECT_EQ(p.Entries[1].ChannelId, 2);
  // Index 2 is past the two valid entries, so nothing changes.
  DeleteProfileDetail(kChannels, 0, 2);  // past the valid entries
  EXPECT_EQ(p.EntryCount, 2);
  // The first call leaves the single entry with ChannelId 2. The second lowers the count to 0 but
  // keeps that entry in the vector, and the save writes it after a count of 0.
  DeleteProfileDetail(kChannels, 0, 0);
  DeleteProfileDetail(kChannels, 0, 0);
  // Emptied by deletion: count 0 over one stale entry, which the file keeps.
  EXPECT_EQ(p.EntryCount, 0);
  EXPECT_EQ(p.Entries.size(), 1u);
  p.ID = 9;
  p.Name = "c";
  SaveProfiles(kChannels, false);
  EXPECT_EQ(ReadFile(Own(kChannels)),
            File(kChannels, 1, Bytes().F64(9).Text("c").Text("").I16(0).I16(0).ArrayOf(1)
                                   .Append(ChannelEntry(0, 2, 0, "2", 0))).str());

  AReportDefinition report;
  report.Chapters.resize(2);
  report.Chapters[1].Name = "second";
  report.ChapterCount = 2;
  gProfiles.AReports = {report};
  DeleteProfileDetail(kAutoReports, 0, 0);
  EXPECT_EQ(gProfiles.AReports[0].ChapterCount, 1);
  ASSERT_EQ(gProfiles.AReports[0].Chapters.size(), 1u);
  EXPECT_EQ(gProfiles.AReports[0].Chapters[0].Name, "second");
}

TEST_F(ProfileStoreTest, EmbeddedLayoutsAndStylesAreMergedOnce) {
  AReportDefinition first;
  first.Layout.ID = 0;  // whatever the ID, a missing one is added
  first.Layout.Name = "embedded";
  ChartStyle style;
  style.ID = 38447.5;
  first.EmbeddedChartStyles = {style, style};
  first.ChartStyleCount = 2;
  AReportDefinition second = first;
  second.EmbeddedChartStyles[1].ID = 38447.75;
  second.ChartStyleCount = 1;  // the second style is not one of the valid ones
  gProfiles.AReports = {first, second};
  ChartStyle existing;
  existing.ID = 1;
  gProfiles.ChartStyles = {existing};

  // Both reports embed a layout with ID 0, and it is added once. Style 38447.5 is added once,
  // though it appears three times among the valid styles. Style 38447.75 lies past the second
  // report's ChartStyleCount of 1 and is not added.
  MergeEmbeddedProfiles();
  ASSERT_EQ(gProfiles.LayoutProfiles.size(), 1u);
  EXPECT_EQ(gProfiles.LayoutProfiles[0].Name, "embedded");
  ASSERT_EQ(gProfiles.ChartStyles.size(), 2u);
  EXPECT_EQ(gProfiles.ChartStyles[1].ID, 38447.5);
}

TEST_F(ProfileStoreTest, LookupByIDComparesTheRegistryText) {
  LayoutProfile a, b;
  a.ID = 38447.1;
  b.ID = 38447.51236111111;  // 16 significant digits
  gProfiles.LayoutProfiles = {a, b};
  // Formatting and parsing changes this 16-digit ID, as the next line checks. The lookup still
  // finds it, because it compares the ID texts and not the doubles.
  const double throughRegistry = ParseIDText(FormatIDText(b.ID));
  EXPECT_NE(throughRegistry, b.ID);
  EXPECT_EQ(FindProfileByID(kLayouts, throughRegistry), 1);
  EXPECT_EQ(FindProfileByID(kChartStyles, throughRegistry), -1);
  EXPECT_EQ(FindProfileByID(kLineSpeeds, a.ID), -1);

  LineSpeedProfile speeds;
  speeds.Entries[4] = {2, 3, 1, 1544, 1536};
  speeds.Entries[9] = {2, 3, 0, 0, 0};
  gProfiles.LineSpeedProfiles = {speeds};
  // Entries 4 and 9 both start with 2 and 3. The search returns 4, the first match, even though
  // entry 9 also has zeros in its last fields.
  EXPECT_EQ(FindProfileEntry(kLineSpeeds, 0, 2, 3, 0, 0), 4);
  EXPECT_EQ(FindProfileEntry(kLineSpeeds, 0, 3, 3, 0, 0), -1);
  EXPECT_EQ(FindProfileEntry(kLayouts, 0, 2, 3, 0, 0), -1);
}

}  // namespace

namespace {

// The seeds of the profile reader's fuzz target are written by a script of
// their own; each must be a valid file that writes back byte for byte.
TEST(ProfileFuzzSeedsTest, EachSeedReadsAndWritesBackUnchanged) {
  // The seeds come from the source tree, not a temporary folder, so this test reads the files as
  // they are kept with the sources.
  const fs::path folder = fs::path(LUMIVAR_SOURCE_DIR) / "tests" / "fuzz" / "corpus" / "profile_fuzz";
  std::size_t seeds = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = ReadFile(entry.path());
    settings::ProfileFileContents contents;
    ASSERT_EQ(settings::ReadProfileFile(bytes, contents), settings::ProfileReadResult::Ok);
    // Each seed holds one record, or two if it is a channel file, as 1 + (Kind == kChannels)
    // gives.
    EXPECT_EQ(settings::ProfileCount(contents.Records, contents.Kind), 1 + (contents.Kind == settings::kChannels));
    EXPECT_EQ(settings::WriteProfileFile(contents.Header, contents.Kind, contents.Records), bytes);
    ++seeds;
  }
  // Exactly five seeds are expected, so adding or removing one without updating this count fails
  // the test.
  EXPECT_EQ(seeds, 5u);
}

}  // namespace
