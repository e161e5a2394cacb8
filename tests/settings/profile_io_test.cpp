// The import and export dialog's working state: export chosen records,
// read them back on another store, merge or replace, and bad import files.
#include "settings/profile_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui_seam_scripted.h"
#include "settings/profiles.h"
#include "settings/settings_globals.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace settings;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

// Appends a record of `kind` with the given ID and name to `set`.
void Add(ProfileSet& set, std::int16_t kind, double id, const char* name) {
  auto fill = [&](auto record) {
    record.ID = id;
    record.Name = name;
    return record;
  };
  switch (kind) {
    case kAutoReports: {
      AReportDefinition def = fill(AReportDefinition{});
      def.Layout = MakeDefaultLayout(-1);
      def.Layout.ID = id + 0.5;
      def.Layout.Name = QStringLiteral("layout of ") + name;
      set.AReports.push_back(def);
      break;
    }
    case kLineSpeeds: set.LineSpeedProfiles.push_back(fill(LineSpeedProfile{})); break;
    case kChannels: set.ChannelProfiles.push_back(fill(ChannelProfile{})); break;
    case kLayouts: set.LayoutProfiles.push_back(fill(MakeDefaultLayout(-1))); break;
    case kChartStyles: set.ChartStyles.push_back(fill(MakeDefaultChartStyle(-1))); break;
    default: break;
  }
}

QStringList LiveNames(std::int16_t kind) {
  ProfileIOModel view;
  view.Restore();
  for (int i = 0; i < static_cast<int>(kProfileIOTypes.size()); ++i)
    if (kProfileIOTypes[static_cast<std::size_t>(i)].kind == kind) view.SetType(i);
  return view.Names();
}

class ProfileIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLCID = 1033;
    BindStringLibraries();
    gProgramDir = program_.path().string();
    Clear();
  }
  void TearDown() override {
    Clear();
    gProgramDir.clear();
  }
  static void Clear() { gProfiles = gImportProfiles = gExportProfiles = {}; }
  fs::path Exported() const { return data_.path() / "Exported.lvf"; }

  TempDir data_;
  TempDir program_;
  ScopedEnv dataEnv_{"LUMIVAR_DATA_DIR", data_.path().string()};
  platform::ui::ScriptedSeam seam_;
  platform::ui::ScopedSeam installed_{seam_};
};

// Every kind: export two of three records, then import the file on a store
// that already holds a record with one of their IDs.
TEST_F(ProfileIOTest, ExportedRecordsMergeOrReplaceOnAnotherStore) {
  for (std::size_t item = 0; item < kProfileIOTypes.size(); ++item) {
    const std::int16_t kind = kProfileIOTypes[item].kind;
    for (bool merge : {true, false}) {
      SCOPED_TRACE(::testing::Message() << kProfileIOTypes[item].text << (merge ? " merge" : " replace"));
      Clear();
      Add(gProfiles, kind, 40001, "one");
      Add(gProfiles, kind, 40002, "two");
      Add(gProfiles, kind, 40003, "three");
      ProfileIOModel model;
      model.Restore();
      EXPECT_EQ(model.type(), static_cast<int>(item));
      EXPECT_FALSE(model.importShown());
      // Rows come unordered and twice; the file holds them once, ascending.
      ASSERT_EQ(model.Export({2, 0, 2}, Exported()), ProfileIOModel::Outcome::Done);

      Clear();  // another installation
      Add(gProfiles, kind, 40003, "three here");
      Add(gProfiles, kind, 50000, "own");
      model.ImportFile(Exported());
      EXPECT_TRUE(model.importShown());
      EXPECT_EQ(model.type(), static_cast<int>(item));
      ASSERT_EQ(model.Names(), QStringList({"one", "three"}));

      if (merge) {
        ASSERT_EQ(model.Merge({0, 1}), ProfileIOModel::Outcome::Done);
        EXPECT_EQ(LiveNames(kind), QStringList({"three here", "own", "one"}));
      } else {
        ASSERT_EQ(model.Replace({1}), ProfileIOModel::Outcome::Done);
        EXPECT_EQ(LiveNames(kind), QStringList({"three"}));
      }
      // Back to showing the live profiles.
      EXPECT_FALSE(model.importShown());
      EXPECT_EQ(model.Names(), LiveNames(kind));
    }
  }
}

// While an import file is shown, export writes the rows as shown (the
// file's records), not the live records at those positions.
TEST_F(ProfileIOTest, ExportWhileAnImportFileIsShownWritesTheRowsShown) {
  Add(gProfiles, kLineSpeeds, 40001, "from file");
  ProfileIOModel model;
  model.Restore();
  ASSERT_EQ(model.Export({0}, Exported()), ProfileIOModel::Outcome::Done);
  gProfiles = {};
  Add(gProfiles, kLineSpeeds, 50000, "live");
  model.ImportFile(Exported());
  const fs::path again = data_.path() / "again.lvf";
  ASSERT_EQ(model.Export({0}, again), ProfileIOModel::Outcome::Done);
  model.ImportFile(again);
  EXPECT_EQ(model.Names(), QStringList({"from file"}));
}

TEST_F(ProfileIOTest, MergeAddsARecordHeldTwiceOnce) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double id : {40010.0, nan}) {
    SCOPED_TRACE(id);
    Clear();
    gImportProfiles = {};
    Add(gImportProfiles, kChartStyles, id, "twice");
    Add(gImportProfiles, kChartStyles, id, "twice again");
    ProfileIOModel model;
    model.SelectFirstProfileType();
    ASSERT_EQ(model.Merge({0, 1}), ProfileIOModel::Outcome::Done);
    EXPECT_EQ(LiveNames(kChartStyles), QStringList({"twice"}));
  }
}

TEST_F(ProfileIOTest, NothingChosenIsRefusedAndChangesNothing) {
  Add(gProfiles, kChannels, 40001, "live");
  const ProfileSet live = gProfiles;
  ProfileIOModel model;
  model.Restore();
  EXPECT_EQ(model.type(), 4);  // the first type with records: Channels
  // Rows that are not there count as none chosen.
  for (const std::vector<int>& rows : {std::vector<int>{}, std::vector<int>{-1, 1, 32767}}) {
    EXPECT_EQ(model.Export(rows, Exported()), ProfileIOModel::Outcome::NothingSelected);
    EXPECT_EQ(model.Merge(rows), ProfileIOModel::Outcome::NothingSelected);
    EXPECT_EQ(model.Replace(rows), ProfileIOModel::Outcome::NothingSelected);
  }
  EXPECT_FALSE(fs::exists(Exported()));
  EXPECT_EQ(gProfiles, live);
}

// Files that are not profile files, cut short, missing or empty: the working
// lists end empty, the live lists are untouched, and merge refuses.
TEST_F(ProfileIOTest, BadImportFilesLeaveTheLiveProfilesAlone) {
  Add(gImportProfiles, kLayouts, 40001, "a");
  Add(gImportProfiles, kLayouts, 40002, "b");
  gExportProfiles = gImportProfiles;
  SaveProfiles(kLayouts, true, Exported());
  const std::string good = ReadFile(Exported());
  const std::string notProfile = " is not a valid Lumivar Config file.";
  struct Case {
    const char* what;
    std::string bytes;  // empty with missing: no file
    bool missing;
    QString message;    // the message's ending; empty: no message
  };
  const Case cases[] = {
      {"garbage", "this is no profile file at all", false, QString::fromStdString(notProfile)},
      {"cut in the header", good.substr(0, 100), false, QString::fromStdString(notProfile)},
      {"empty", "", false, {}},
      {"missing", "", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    Add(gProfiles, kLayouts, 50000, "live");
    const ProfileSet live = gProfiles;
    const fs::path file = data_.path() / "import.lvf";
    fs::remove(file);
    if (!c.missing) WriteFile(file, c.bytes);
    seam_ = platform::ui::ScriptedSeam();
    if (!c.message.isEmpty()) seam_.AnswerMessage(platform::ui::kOk);
    ProfileIOModel model;
    model.Restore();
    model.ImportFile(file);
    if (c.message.isEmpty()) {
      EXPECT_TRUE(seam_.messageTexts().isEmpty());
    } else {
      ASSERT_EQ(seam_.messageTexts().size(), 1);
      EXPECT_EQ(seam_.messageTexts().front(), QString::fromStdString(file.string()) + c.message);
    }
    EXPECT_EQ(gImportProfiles, ProfileSet{});
    EXPECT_TRUE(model.importShown());
    EXPECT_EQ(model.type(), 0);
    EXPECT_EQ(model.Merge({0}), ProfileIOModel::Outcome::NothingSelected);
    EXPECT_EQ(gProfiles, live);
  }
}

// An import file cut inside its second record shows the first, and merging
// it adds that one; the live list keeps everything else.
TEST_F(ProfileIOTest, AnImportFileCutShortShowsTheRecordsBeforeTheCut) {
  Add(gImportProfiles, kLayouts, 40001, "a");
  Add(gImportProfiles, kLayouts, 40002, "b");
  gExportProfiles = gImportProfiles;
  SaveProfiles(kLayouts, true, Exported());
  const std::string good = ReadFile(Exported());
  Clear();
  Add(gProfiles, kLayouts, 50000, "live");
  const fs::path file = data_.path() / "import.lvf";
  WriteFile(file, good.substr(0, good.size() - 40));
  ProfileIOModel model;
  model.Restore();
  seam_.AnswerMessage(platform::ui::kOk);
  model.ImportFile(file);
  // Said once, naming the file and the records announced and read.
  EXPECT_EQ(seam_.messageTexts(), QStringList{QString::fromStdString(file.string()) +
                                              " ends before the records it announces: 2 Layouts profiles announced, "
                                              "1 read. Only the profiles read are loaded."});
  EXPECT_TRUE(model.importShown());
  ASSERT_EQ(model.Names(), QStringList({"a"}));
  ASSERT_EQ(model.Merge({0}), ProfileIOModel::Outcome::Done);
  EXPECT_EQ(LiveNames(kLayouts), QStringList({"live", "a"}));
}

TEST_F(ProfileIOTest, ReplacingAutoReportsWritesTheirFileAtOnce) {
  Add(gProfiles, kAutoReports, 40001, "first");
  Add(gProfiles, kAutoReports, 40002, "second");
  ProfileIOModel model;
  model.Restore();
  ASSERT_EQ(model.type(), 0);
  ASSERT_EQ(model.Replace({1}), ProfileIOModel::Outcome::Done);
  // The embedded layout became a profile.
  ASSERT_EQ(gProfiles.LayoutProfiles.size(), 1u);
  EXPECT_EQ(gProfiles.LayoutProfiles[0].ID, 40002.5);
  // The file on disk holds exactly the one definition.
  const ProfileSet live = gProfiles;
  gProfiles = {};
  std::int16_t kind = kAutoReports;
  LoadProfiles(kind, false);
  ASSERT_EQ(gProfiles.AReports.size(), 1u);
  EXPECT_EQ(gProfiles.AReports[0], live.AReports[0]);
}

}  // namespace
