// Profile files, their nine backups and the settings on a bad disk: files
// that cannot be read, and a fault or a crash at every file call of a save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <QRegularExpression>

#include "platform/file_calls.h"
#include "platform/registry.h"
#include "platform/ui_seam_scripted.h"
#include "settings/profiles.h"
#include "settings/registry_calls.h"
#include "settings/settings_globals.h"
#include "support/fault_injection.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace files = platform::files;
namespace reg = platform::registry;
using namespace settings;
using testing_support::FailWhere;
using testing_support::FaultInjector;
using testing_support::FifoGuard;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::SweepFigures;
using testing_support::TempDir;
using testing_support::Trial;
using testing_support::WriteFile;

// A process id no system gives out: its temporary files are stale.
const std::string kGonePid = "4194305";

mode_t ModeOf(const fs::path& path) {
  struct stat st{};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

bool IsTemporary(const fs::path& file) { return file.filename().string().find(".tmp.") != std::string::npos; }

std::set<std::string> Temporaries(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (IsTemporary(entry.path())) out.insert(entry.path().filename().string());
  }
  return out;
}

void ExpectNothingLost(const SweepFigures& figures) {
  EXPECT_GT(figures.trials, 10u);
  EXPECT_EQ(figures.faults, figures.trials);
  for (const auto& line : figures.lost) ADD_FAILURE() << line;
}

// A fresh scripted seam for each trial: a failure may show one message.
class MessageSeam {
 public:
  void Reset() {
    installed_.reset();
    seam_ = std::make_unique<platform::ui::ScriptedSeam>();
    seam_->AnswerMessage(platform::ui::kOk);
    installed_ = std::make_unique<platform::ui::ScopedSeam>(*seam_);
  }
  QStringList texts() const { return seam_->messageTexts(); }

 private:
  std::unique_ptr<platform::ui::ScriptedSeam> seam_;
  std::unique_ptr<platform::ui::ScopedSeam> installed_;
};

class SaveFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLCID = 1033;
    BindStringLibraries();
    gProgramDir = program_.path().string();
    gProfiles = {};
    messages_.Reset();
  }
  void TearDown() override {
    gProfiles = {};
    gProgramDir.clear();
  }

  // The layouts file of save number k: 50 layouts that name it.
  static ProfileSet Layouts(int k) {
    ProfileSet set;
    for (int i = 0; i < 50; ++i) {
      LayoutProfile layout;
      layout.ID = 40000 + k + i / 100.0;
      layout.Name = QString("save %1, layout %2").arg(k).arg(i);
      set.LayoutProfiles.push_back(layout);
    }
    return set;
  }
  static std::string LayoutsFile(int k) {
    InitProfileFileHeader();
    return WriteProfileFile(gProfileFileHeader, kLayouts, Layouts(k));
  }

  TempDir data_;
  TempDir program_;
  ScopedEnv dataEnv_{"LUMIVAR_DATA_DIR", data_.path().string()};
  MessageSeam messages_;
};

// ---- Files that cannot be read ----

// A file of 200 profiles, larger than one read.
std::string LineSpeedsFile(int profiles) {
  ProfileSet set;
  for (int i = 0; i < profiles; ++i) {
    LineSpeedProfile p;
    p.ID = 40000 + i;
    p.Name = QString("site %1").arg(i);
    set.LineSpeedProfiles.push_back(p);
  }
  InitProfileFileHeader();
  return WriteProfileFile(gProfileFileHeader, kLineSpeeds, set);
}

// Fails opening `path`, or every second read of an open file.
std::function<int(files::Call, std::string_view)> NoPermission(const fs::path& path) {
  return [path = path.string()](files::Call call, std::string_view p) {
    return call == files::Call::Open && p == path ? EACCES : 0;
  };
}
std::function<int(files::Call, std::string_view)> IoErrorPartWay() {
  return [reads = 0](files::Call call, std::string_view) mutable {
    if (call == files::Call::Open) reads = 0;
    return call == files::Call::Read && ++reads == 2 ? EIO : 0;
  };
}

TEST_F(SaveFaultsTest, AnOwnFileThatCannotBeReadIsNeverSavedOver) {
  const fs::path own = OwnProfileFile(kLineSpeeds);
  const std::string file = LineSpeedsFile(200);
  ASSERT_GT(file.size(), 64u * 1024);
  struct Case {
    const char* title;
    std::function<int(files::Call, std::string_view)> fault;
    const char* reason;
  } const cases[] = {
      {"no permission to read it", NoPermission(own), "Permission denied"},
      {"an I/O error part-way", IoErrorPartWay(), "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    gProfiles = {};
    WriteFile(own, file);
    messages_.Reset();
    {
      FailWhere fault(c.fault);
      files::ScopedHook hook(fault);
      std::int16_t kind = kLineSpeeds;
      LoadProfiles(kind, false);
    }
    EXPECT_TRUE(gProfiles.LineSpeedProfiles.empty());
    const QString path = QString::fromStdString(own.string());
    EXPECT_EQ(messages_.texts(), QStringList{path + " could not be read (" + c.reason +
                                             "). The LineSpeeds profiles are not loaded, and are not saved until "
                                             "the file can be read. There is no backup of it in " +
                                             QString::fromStdString(data_.path().string()) + "."});

    // The one profile the person adds is not saved over the 200 unseen ones,
    // even once the file could be read again.
    gProfiles.LineSpeedProfiles.resize(1);
    messages_.Reset();
    EXPECT_FALSE(SaveProfiles(kLineSpeeds, false));
    EXPECT_EQ(messages_.texts(),
              QStringList{path + " was not saved: the LineSpeeds profiles could not be read when they were loaded, "
                                 "and saving now would replace them."});
    EXPECT_TRUE(ReadFile(own) == file) << "the file was saved over";
    EXPECT_FALSE(fs::exists(ProfileBackupFile(kLineSpeeds, 1)));

    // A load that reads the file lifts the hold.
    std::int16_t kind = kLineSpeeds;
    LoadProfiles(kind, false);
    ASSERT_EQ(gProfiles.LineSpeedProfiles.size(), 200u);
    gProfiles.LineSpeedProfiles.resize(201);
    EXPECT_TRUE(SaveProfiles(kLineSpeeds, false));
    LoadProfiles(kind, false);
    EXPECT_EQ(gProfiles.LineSpeedProfiles.size(), 201u);
    for (const auto& entry : fs::directory_iterator(data_.path())) fs::remove_all(entry.path());
  }
}

TEST_F(SaveFaultsTest, UnreadableDefaultAndImportFilesAreNamed) {
  // A default file that cannot be read holds back the own file, which would
  // otherwise hide the defaults for good.
  const fs::path defaults = DefaultProfileFile(kChartStyles);
  InitProfileFileHeader();
  WriteFile(defaults, WriteProfileFile(gProfileFileHeader, kChartStyles, ProfileSet{}));
  {
    FailWhere fault(NoPermission(defaults));
    files::ScopedHook hook(fault);
    std::int16_t kind = kChartStyles;
    LoadProfiles(kind, false);
  }
  ASSERT_EQ(messages_.texts().size(), 1);
  EXPECT_TRUE(messages_.texts()[0].startsWith(QString::fromStdString(defaults.string()) + " could not be read"));
  messages_.Reset();
  EXPECT_FALSE(SaveProfiles(kChartStyles, false));
  EXPECT_FALSE(fs::exists(OwnProfileFile(kChartStyles)));

  // An import file: named, nothing imported, nothing held back.
  const fs::path import = data_ / "Exported Layouts.lvf";
  WriteFile(import, LayoutsFile(1));
  messages_.Reset();
  std::int16_t kind = 0;
  {
    FailWhere fault(NoPermission(import));
    files::ScopedHook hook(fault);
    LoadProfiles(kind, true, import);
  }
  EXPECT_EQ(kind, 0);
  EXPECT_TRUE(gImportProfiles.LayoutProfiles.empty());
  EXPECT_EQ(messages_.texts(),
            QStringList{QString::fromStdString(import.string()) + " could not be read (Permission denied)."});
  gProfiles = Layouts(2);
  EXPECT_TRUE(SaveProfiles(kLayouts, false));
}

TEST_F(SaveFaultsTest, AFileThatCannotBeReadAtSaveTimeIsKept) {
  gProfiles = Layouts(1);
  ASSERT_TRUE(SaveProfiles(kLayouts, false));
  gProfiles = Layouts(2);
  {
    FailWhere fault(NoPermission(OwnProfileFile(kLayouts)));
    files::ScopedHook hook(fault);
    EXPECT_FALSE(SaveProfiles(kLayouts, false));
  }
  EXPECT_EQ(messages_.texts(), QStringList{QString::fromStdString(OwnProfileFile(kLayouts).string()) +
                                           " could not be read (Permission denied), so it was not saved over."});
  EXPECT_EQ(ReadFile(OwnProfileFile(kLayouts)), LayoutsFile(1));
  EXPECT_EQ(ReadFile(ProfileBackupFile(kLayouts, 1)), LayoutsFile(1));
}

TEST_F(SaveFaultsTest, PermissionsAreKept) {
  gProfiles = Layouts(1);
  ASSERT_TRUE(SaveProfiles(kLayouts, false));
  EXPECT_EQ(ModeOf(OwnProfileFile(kLayouts)), 0600u);  // per-user data
  EXPECT_EQ(ModeOf(ProfileBackupFile(kLayouts, 1)), 0600u);

  ::chmod(OwnProfileFile(kLayouts).c_str(), 0640);
  ::chmod(ProfileBackupFile(kLayouts, 1).c_str(), 0604);
  gProfiles = Layouts(2);
  ASSERT_TRUE(SaveProfiles(kLayouts, false));
  EXPECT_EQ(ModeOf(OwnProfileFile(kLayouts)), 0640u);
  // The backup moved up with its mode, and the new first backup kept it.
  EXPECT_EQ(ModeOf(ProfileBackupFile(kLayouts, 2)), 0604u);
  EXPECT_EQ(ModeOf(ProfileBackupFile(kLayouts, 1)), 0604u);

  // Export files are for others to read; one that exists keeps its mode.
  const fs::path exported = data_ / "out" / "Exported.lvf";
  gExportProfiles = Layouts(3);
  ASSERT_TRUE(SaveProfiles(kLayouts, true, exported));
  EXPECT_EQ(ModeOf(exported), 0644u);
  ::chmod(exported.c_str(), 0600);
  gExportProfiles = Layouts(4);
  ASSERT_TRUE(SaveProfiles(kLayouts, true, exported));
  EXPECT_EQ(ModeOf(exported), 0600u);
}

// ---- A fault or a crash at every call of a profile save ----

// Which save each of the file and its nine backups holds (0: missing, -1: a
// file that does not load as any save).
using Chain = std::array<int, 10>;

class ProfileSweepTest : public SaveFaultsTest {
 protected:
  void SetUp() override {
    SaveFaultsTest::SetUp();
    for (int k = 1; k <= 10; ++k) saves_[LayoutsFile(k)] = k;
  }

  fs::path Slot(std::size_t i) const { return i == 0 ? OwnProfileFile(kLayouts) : ProfileBackupFile(kLayouts, static_cast<int>(i)); }

  Chain Read() const {
    Chain chain{};
    for (std::size_t i = 0; i < chain.size(); ++i) {
      if (!fs::exists(Slot(i))) continue;
      const auto it = saves_.find(ReadFile(Slot(i)));
      chain[i] = it == saves_.end() ? -1 : it->second;
    }
    return chain;
  }

  // The file and its backups as `before`, with the modes of a person who
  // chmodded them and what crashed saves of gone processes left.
  void Lay(const Chain& before) {
    fs::remove_all(data_.path());
    fs::create_directories(data_.path());
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (before[i] > 0) WriteFile(Slot(i), LayoutsFile(before[i]));
    }
    if (before[0] > 0) ::chmod(Slot(0).c_str(), 0640);
    if (before[5] > 0) ::chmod(Slot(5).c_str(), 0604);
    WriteFile(data_ / ("Layouts.lvf.tmp." + kGonePid + ".Ab3xYz"), "left by a crash");
    WriteFile(data_ / ("Layouts.lvf.001.tmp." + kGonePid + ".Ab3xYz"), "left by a crash");
    gProfiles = Layouts(saveNumber_);
    messages_.Reset();
  }

  testing_support::Sweep MakeSweep(std::string name, Chain before, Chain after) {
    before_ = before;
    after_ = after;
    saveNumber_ = after[0];
    return {std::move(name), [this] { Lay(before_); }, [] { return SaveProfiles(kLayouts, false); },
            [this](const Trial& trial) { return Check(trial); }};
  }

  // No save that was on disk before may be gone, but the oldest backup's,
  // which every save drops.
  std::string Lost(const Chain& now) const {
    std::set<int> present(now.begin(), now.end());
    for (std::size_t i = 0; i + 1 < before_.size(); ++i) {
      if (before_[i] > 0 && !present.contains(before_[i])) return "save " + std::to_string(before_[i]) + " is gone";
    }
    return {};
  }

  bool ModesKept() const {
    return ModeOf(Slot(0)) == (before_[0] > 0 ? 0640u : 0600u) && (before_[5] <= 0 || ModeOf(Slot(6)) == 0604u);
  }

  // Every file of the folder that holds one of the saves, by save.
  std::map<int, std::vector<std::string>> Holders() const {
    std::map<int, std::vector<std::string>> out;
    for (const auto& entry : fs::directory_iterator(data_.path())) {
      if (!entry.is_regular_file()) continue;
      const auto it = saves_.find(ReadFile(entry.path()));
      if (it != saves_.end()) out[it->second].push_back(entry.path().filename().string());
    }
    return out;
  }

  // A failed save that could not put everything back: nothing may be gone,
  // and the message must say where each save it moved now is.
  std::string CheckLeftWhere(const Chain& now, const QString& text) const {
    if (text.contains("left as they were")) return "a changed chain reported as left as it was";
    const auto holders = Holders();
    for (std::size_t i = 0; i < before_.size(); ++i) {
      const int save = before_[i];
      if (save <= 0 || now[i] == save) continue;
      const auto it = holders.find(save);
      if (it == holders.end()) return "save " + std::to_string(save) + " is gone";
      bool named = false;
      for (const auto& name : it->second) named |= text.contains(QString::fromStdString(name));
      if (!named) return "the message does not say where save " + std::to_string(save) + " is";
    }
    if (now[1] == after_[0] && before_[1] != after_[0] &&
        !text.contains(QString::fromStdString(Slot(1).filename().string()))) {
      return "the message does not say that the first backup holds the new save";
    }
    return {};
  }

  std::string Check(const Trial& trial) {
    const Chain now = Read();
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (now[i] < 0) return Slot(i).filename().string() + " does not load";
    }
    if (now[0] != before_[0] && now[0] != after_[0]) return "the file holds neither the old nor the new save";
    const bool temporariesLeft = !Temporaries(data_.path()).empty();
    const bool removalMayFail = trial.call.call == files::Call::Unlink || trial.action == FaultInjector::Action::FailFromThen ||
                                trial.secondAt != 0;

    if (trial.crashed) {
      if (auto lost = Lost(now); !lost.empty()) return lost;
      // The next save finishes the job and clears what the crash left; the
      // chain is the one the save would have made, with nine backups.
      messages_.Reset();
      if (!SaveProfiles(kLayouts, false)) return "the save after the crash failed";
      const Chain next = Read();
      if (next[0] != after_[0] || next[1] != after_[0]) return "the save after the crash did not take";
      if (next != after_) return "the save after the crash did not keep every backup";
      if (!Temporaries(data_.path()).empty()) return "temporary files outlived the next save";
      if (ModeOf(Slot(0)) != (before_[0] > 0 ? 0640u : 0600u)) return "permissions changed";
      return {};
    }
    const QStringList texts = messages_.texts();
    if (trial.reportedSuccess) {
      if (!texts.isEmpty()) return "success reported with a message";
      if (now != after_) return "success reported, but the file and its nine backups are not the new chain";
      if (!ModesKept()) return "permissions changed";
      if (temporariesLeft && !removalMayFail) return "temporary files left";
      return {};
    }
    if (texts.size() != 1) return "a failure without exactly one message";
    const QString path = QString::fromStdString(Slot(0).string());
    if (now == before_) {
      // The file could not be written, or not even read to compare.
      if (!texts[0].startsWith(path + " could not be saved (") && !texts[0].startsWith(path + " could not be read (")) {
        return "a failure with the wrong message";
      }
      if (temporariesLeft && !removalMayFail) return "temporary files left";
      return {};
    }
    if (now == after_) {
      // Only the flush of the folder comes after the file's rename.
      if (!trial.After(files::Call::Rename, Slot(0).string())) return "failure reported, new chain in place";
      if (!texts[0].startsWith(path + " was saved, but the disk reported an error")) return "the wrong message";
      return {};
    }
    // Only a second fault (or a disk that fails for good) can stop the
    // backups from being put back.
    if (trial.action == FaultInjector::Action::FailOnce) return "a failure that left a mixed chain";
    if (!texts[0].startsWith(path + " could not be saved (")) return "a failure with the wrong message";
    return CheckLeftWhere(now, texts[0]);
  }

  std::map<std::string, int> saves_;
  Chain before_{}, after_{};
  int saveNumber_ = 0;
};

const Chain kFullChain = {9, 9, 8, 7, 6, 5, 4, 3, 2, 1};
const Chain kNextChain = {10, 10, 9, 8, 7, 6, 5, 4, 3, 2};
const Chain kNothing = {};
const Chain kFirstSave = {1, 1};

TEST_F(ProfileSweepTest, AnErrorAtAnyCall) {
  ExpectNothingLost(SweepFailures(MakeSweep("profile save, nine backups, one I/O error", kFullChain, kNextChain),
                                  FaultInjector::Action::FailOnce, EIO));
  ExpectNothingLost(SweepFailures(MakeSweep("profile save, first save, one I/O error", kNothing, kFirstSave),
                                  FaultInjector::Action::FailOnce, EIO));
}

TEST_F(ProfileSweepTest, ADiskThatFillsUpOrTurnsReadOnlyAtAnyCall) {
  ExpectNothingLost(SweepFailures(MakeSweep("profile save, nine backups, disk full from then on", kFullChain, kNextChain),
                                  FaultInjector::Action::FailFromThen, ENOSPC));
  ExpectNothingLost(SweepFailures(MakeSweep("profile save, nine backups, read-only from then on", kFullChain, kNextChain),
                                  FaultInjector::Action::FailFromThen, EROFS));
}

// A rename of the rotation or of a commit fails, and then so does a later
// call: one of those that put the backups back, among others.
TEST_F(ProfileSweepTest, ASecondErrorWhilePuttingBackupsBack) {
  const auto renames = [](const testing_support::FileCallRecord& call) { return call.call == files::Call::Rename; };
  for (const auto& [title, before, after] : {std::tuple{"nine backups", kFullChain, kNextChain},
                                             std::tuple{"four backups", Chain{5, 5, 4, 3, 2}, Chain{6, 6, 5, 4, 3, 2}}}) {
    ExpectNothingLost(SweepDoubleFailures(MakeSweep(std::string("profile save, ") + title + ", two I/O errors", before, after),
                                          renames, EIO));
  }
}

// The disk turns read-only in the middle of the rotation: the message says
// where the backups it moved are, and the next save on a mended disk closes
// the gap without dropping another backup.
TEST_F(ProfileSweepTest, ADiskThatTurnsReadOnlyMidRotationSaysWhereTheBackupsAre) {
  MakeSweep("", kFullChain, kNextChain);
  Lay(kFullChain);
  int renames = 0;
  FailWhere readOnly([&](files::Call call, std::string_view) {
    renames += call == files::Call::Rename;
    return renames >= 4 ? EROFS : 0;
  });
  {
    files::ScopedHook hook(readOnly);
    EXPECT_FALSE(SaveProfiles(kLayouts, false));
  }
  EXPECT_EQ(Read(), (Chain{9, 9, 8, 7, 6, 5, 4, 0, 3, 2}));
  ASSERT_EQ(messages_.texts().size(), 1);
  const QString text = messages_.texts()[0];
  const QString expected = QString::fromStdString(Slot(0).string() + " could not be saved (" + Slot(6).string() +
                                                   " could not be moved to " + Slot(7).string()) +
                           ": Read-only file system). The file is left as it was, but its backups could not all be "
                           "moved back: Layouts.lvf.007 is now Layouts.lvf.008; Layouts.lvf.008 is now "
                           "Layouts.lvf.009; Layouts.lvf.009 is now Layouts.lvf.009.tmp.";
  EXPECT_TRUE(text.startsWith(expected)) << text.toStdString();
  const auto aside = Holders()[1];
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(text.endsWith(QString::fromStdString(aside[0]) + ".")) << text.toStdString();

  messages_.Reset();
  ASSERT_TRUE(SaveProfiles(kLayouts, false));
  EXPECT_EQ(Read(), kNextChain);
  EXPECT_TRUE(messages_.texts().isEmpty());
}

// A step of the rotation fails: the message names the file that could not be
// moved and where it was going (a temporary name stands for the new first
// backup and the new file until their renames), or the backup that could
// not be looked at; the file and its nine backups are left as they were.
TEST_F(ProfileSweepTest, AFailedStepNamesTheFileAtFault) {
  MakeSweep("", kFullChain, kNextChain);
  const auto name = [](const fs::path& file) { return QRegularExpression::escape(QString::fromStdString(file.string())); };
  const QString temporary = QStringLiteral(R"(\.tmp\.[0-9]+\.[A-Za-z0-9]{6})");
  const QString own = name(Slot(0));
  const QString movedTo = QStringLiteral(" could not be moved to ");
  const QString ioError = QStringLiteral(": Input/output error");
  struct Step {
    const char* title;
    files::Call call;
    std::string path;  // the faulted call's path (a rename names its destination)
    bool prefix;       // the path is only the start of the name
    QString says;      // a pattern of what the parentheses of the message hold
  } const steps[] = {
      {"the oldest backup moved aside", files::Call::Rename, Slot(9).string() + ".tmp.", true,
       name(Slot(9)) + movedTo + name(Slot(9)) + temporary + ioError},
      {"a backup moved up", files::Call::Rename, Slot(5).string(), false, name(Slot(4)) + movedTo + name(Slot(5)) + ioError},
      {"the first backup moved up", files::Call::Rename, Slot(2).string(), false,
       name(Slot(1)) + movedTo + name(Slot(2)) + ioError},
      {"the new first backup put in place", files::Call::Rename, Slot(1).string(), false,
       name(Slot(1)) + temporary + movedTo + name(Slot(1)) + ioError},
      {"the new file put in place", files::Call::Rename, Slot(0).string(), false, own + temporary + movedTo + own + ioError},
      {"a backup that cannot be looked at", files::Call::Stat, Slot(4).string(), false, name(Slot(4)) + ioError},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.title);
    Lay(kFullChain);
    // Only the step's own call fails: the moves back run.
    bool failed = false;
    FailWhere fault([&](files::Call call, std::string_view path) {
      const bool named = step.prefix ? path.starts_with(step.path) : path == step.path;
      if (failed || call != step.call || !named) return 0;
      failed = true;
      return EIO;
    });
    {
      files::ScopedHook hook(fault);
      EXPECT_FALSE(SaveProfiles(kLayouts, false));
    }
    EXPECT_EQ(Read(), kFullChain);
    ASSERT_EQ(messages_.texts().size(), 1);
    const QRegularExpression expected(QRegularExpression::anchoredPattern(
        own + QStringLiteral(" could not be saved \\(") + step.says +
        QRegularExpression::escape(QStringLiteral("). The file and its backups are left as they were."))));
    EXPECT_TRUE(expected.match(messages_.texts()[0]).hasMatch()) << messages_.texts()[0].toStdString();
  }
}

// A kill in the middle of the rotation leaves a gap in the backups; the next
// save closes it instead of dropping the oldest backup as well.
TEST_F(ProfileSweepTest, ACrashInTheRotationThenASaveKeepsNineBackups) {
  ExpectNothingLost(SweepCrashes(MakeSweep("profile save, nine backups, crash", kFullChain, kNextChain)));
  // A gap left by a crash some saves ago is closed by the next save alone.
  for (const std::size_t gap : {1u, 4u, 9u}) {
    SCOPED_TRACE(gap);
    Chain before = kFullChain;
    before[gap] = 0;
    MakeSweep("", before, kNextChain);
    Lay(before);
    ASSERT_TRUE(SaveProfiles(kLayouts, false));
    Chain expected = kFullChain;
    expected[0] = 10;
    for (std::size_t i = gap; i > 1; --i) expected[i] = expected[i - 1];
    expected[1] = 10;
    EXPECT_EQ(Read(), expected);
  }
}

TEST_F(ProfileSweepTest, ACrashAtAnyCall) {
  ExpectNothingLost(SweepCrashes(MakeSweep("profile save, first save, crash", kNothing, kFirstSave)));
}

// Stops this process at one file call of a save until another process,
// told to start its own save of the same file, either finished it or is
// about to wait for the file's lock.
class PauseAt final : public files::Hook {
 public:
  PauseAt(std::size_t at, int go, int wait) : at_(at), go_(go), wait_(wait) {}
  int Before(files::Call, std::string_view) override {
    if (++calls_ == at_) Pause();
    return 0;
  }
  void Pause() {
    if (paused_) return;
    paused_ = true;
    char c = 'g';
    if (::write(go_, &c, 1) != 1 || ::read(wait_, &c, 1) != 1) ADD_FAILURE() << "the other saver is gone";
  }

 private:
  std::size_t at_;
  std::size_t calls_ = 0;
  int go_, wait_;
  bool paused_ = false;
};

// Two copies of the program save the same kind at the same moment: one
// stops at each call of its save in turn while the other saves. Both saves
// succeed, both are kept, and so is every backup but the two oldest.
TEST_F(ProfileSweepTest, TwoProgramsSavingAtOnceLoseNothing) {
  saves_[LayoutsFile(11)] = 11;
  MakeSweep("two savers", kFullChain, kNextChain);
  Lay(kFullChain);
  FaultInjector counter;
  {
    files::ScopedHook hook(counter);
    ASSERT_TRUE(SaveProfiles(kLayouts, false));
  }
  std::vector<std::string> lost;
  for (std::size_t at = 1; at <= counter.calls(); ++at) {
    Lay(kFullChain);
    int go[2], wait[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(wait), 0);
    std::fflush(nullptr);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
      // The other program saves save 11 once told to; it says when it is
      // about to wait for the lock, and when it is done.
      gProfiles = Layouts(11);
      char c = 0;
      if (::read(go[0], &c, 1) != 1) ::_exit(2);
      FailWhere tell([&](files::Call call, std::string_view) {
        if (call == files::Call::Lock) {
          c = 'l';
          if (::write(wait[1], &c, 1) != 1) ::_exit(2);
        }
        return 0;
      });
      files::ScopedHook hook(tell);
      const bool saved = SaveProfiles(kLayouts, false);
      c = 'd';
      if (::write(wait[1], &c, 1) != 1) ::_exit(2);
      ::_exit(saved ? 0 : 1);
    }
    PauseAt pause(at, go[1], wait[0]);
    bool saved = false;
    {
      files::ScopedHook hook(pause);
      saved = SaveProfiles(kLayouts, false);
    }
    pause.Pause();  // a save that ended before the pause lets the other one run now
    int status = 0;
    ::waitpid(other, &status, 0);
    for (int fd : {go[0], go[1], wait[0], wait[1]}) ::close(fd);

    const Chain now = Read();
    const std::string trial = "paused at call " + std::to_string(at) + " (" +
                              std::string(files::CallName(counter.log()[at - 1].call)) + " " + counter.log()[at - 1].path + "): ";
    const Chain kept = {now[0], now[1], now[2], 9, 8, 7, 6, 5, 4, 3};
    const bool bothKept = std::set<int>{now[1], now[2]} == std::set<int>{10, 11};
    if (!saved || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      lost.push_back(trial + "a save failed");
    } else if (!bothKept || now[0] != now[1] || now != kept) {
      std::string chain;
      for (const int save : now) chain += " " + std::to_string(save);
      lost.push_back(trial + "the file and its backups hold" + chain);
    }
  }
  std::printf("two savers: %zu overlaps, %zu lost\n", counter.calls(), lost.size());
  for (const auto& line : lost) ADD_FAILURE() << line;
}

// ---- A fault or a crash at every call of SaveSettings ----

struct Preferences {
  std::int32_t plotBy, channels, nodes, protocols, prompt, voice, connections;
  double layout, style;
  bool operator==(const Preferences&) const = default;
};

Preferences Loaded() {
  LoadSettings();
  return {gPlotBy, gMaxChannels, gMaxNodes, gMaxProtocols, gMaxPrompt, gMaxVoiceStreams, gMaxConnections,
          gDefaultLayoutID, gDefaultChartStyleID};
}

void Adopt(const Preferences& p) {
  gPlotBy = p.plotBy;
  gMaxChannels = p.channels;
  gMaxNodes = p.nodes;
  gMaxProtocols = p.protocols;
  gMaxPrompt = p.prompt;
  gMaxVoiceStreams = p.voice;
  gMaxConnections = p.connections;
  gDefaultLayoutID = p.layout;
  gDefaultChartStyleID = p.style;
}

class SettingsSweepTest : public SaveFaultsTest {
 protected:
  // A user hive of 200 other values, with or without stored settings.
  void SetUp() override {
    SaveFaultsTest::SetUp();
    std::vector<reg::NamedValue> bulk;
    for (int i = 0; i < 200; ++i) bulk.push_back({"Value" + std::to_string(i), reg::DwordValue(static_cast<std::uint32_t>(i))});
    ASSERT_EQ(reg::SetValues(Hive::CurrentUser, "Software\\Velmora\\Other", bulk), reg::kSuccess);
    firstRunHive_ = ReadFile(reg::HiveFile(Hive::CurrentUser));
    Adopt(kStored);
    ASSERT_TRUE(SaveSettings());
    storedHive_ = ReadFile(reg::HiveFile(Hive::CurrentUser));
  }
  void TearDown() override {
    Adopt({});
    SaveFaultsTest::TearDown();
  }

  testing_support::Sweep MakeSweep(std::string name, const std::string& hive, Preferences before) {
    hive_ = hive;
    before_ = before;
    return {std::move(name),
            [this] {
              for (const auto& entry : fs::directory_iterator(hives_.path())) fs::remove_all(entry.path());
              WriteFile(reg::HiveFile(Hive::CurrentUser), hive_);
              Adopt(kSaved);
              messages_.Reset();
            },
            [] { return SaveSettings(); }, [this](const Trial& trial) { return Check(trial); }};
  }

  std::string Check(const Trial& trial) {
    const QStringList texts = messages_.texts();
    const Preferences now = Loaded();
    for (const std::int32_t limit : {now.channels, now.nodes, now.protocols, now.voice, now.connections}) {
      if (limit == 0) return "an entity limit reads back as 0";
    }
    if (now != before_ && now != kSaved) return "a mix of old and new settings";
    if (reg::QueryValue(Hive::CurrentUser, "Software\\Velmora\\Other", "Value199") != reg::DwordValue(199)) {
      return "other values of the hive are gone";
    }
    if (trial.crashed) {
      messages_.Reset();
      Adopt(kSaved);
      if (!SaveSettings() || Loaded() != kSaved) return "the save after the crash did not take";
      return {};
    }
    if (trial.reportedSuccess) {
      if (now != kSaved) return "success reported, old settings on disk";
      return texts.isEmpty() ? std::string() : "success reported with a message";
    }
    if (texts.size() != 1) return "a failure without its message";
    if (now == kSaved) {
      // Only the flush of the folder comes after the hive's rename; the
      // settings are saved, and the message says so.
      if (!trial.After(files::Call::Rename, reg::HiveFile(Hive::CurrentUser).string())) {
        return "failure reported, new settings on disk";
      }
      return texts[0].startsWith("The settings were saved to ") ? std::string() : "saved settings reported as not saved";
    }
    return texts[0].startsWith("The settings could not be saved to ") ? std::string() : "a failure without its message";
  }

  static constexpr Preferences kFirstRun{0, 1024, 1024, 1024, 1, 1024, 1024, 0, 0};
  static constexpr Preferences kStored{1, 100, 200, 300, 0, 400, 500, 38447.5, 38448.25};
  static constexpr Preferences kSaved{0, 7, 8, 9, 1, 10, 11, 45000.5, 45001};

  TempDir hives_;
  ScopedEnv hivesEnv_{"LUMIVAR_REGISTRY_DIR", hives_.path().string()};
  std::string firstRunHive_, storedHive_, hive_;
  Preferences before_{};
};

TEST_F(SettingsSweepTest, AnErrorAtAnyCall) {
  ExpectNothingLost(SweepFailures(MakeSweep("SaveSettings, first save, one I/O error", firstRunHive_, kFirstRun),
                                  FaultInjector::Action::FailOnce, EIO));
  ExpectNothingLost(SweepFailures(MakeSweep("SaveSettings, later save, one I/O error", storedHive_, kStored),
                                  FaultInjector::Action::FailOnce, EIO));
}

TEST_F(SettingsSweepTest, ADiskThatFillsUpOrIsReadOnlyAtAnyCall) {
  ExpectNothingLost(SweepFailures(MakeSweep("SaveSettings, later save, disk full", storedHive_, kStored),
                                  FaultInjector::Action::FailFromThen, ENOSPC));
  ExpectNothingLost(SweepFailures(MakeSweep("SaveSettings, later save, read-only disk", storedHive_, kStored),
                                  FaultInjector::Action::FailFromThen, EROFS));
}

TEST_F(SettingsSweepTest, ACrashAtAnyCall) {
  ExpectNothingLost(SweepCrashes(MakeSweep("SaveSettings, first save, crash", firstRunHive_, kFirstRun)));
  ExpectNothingLost(SweepCrashes(MakeSweep("SaveSettings, later save, crash", storedHive_, kStored)));
}

TEST_F(SettingsSweepTest, AFailureNamesTheHiveAndTheReason) {
  Adopt(kSaved);
  const std::string hive = reg::HiveFile(Hive::CurrentUser).string();
  FailWhere readOnly([&](files::Call call, std::string_view path) {
    return call == files::Call::Open && path.starts_with(hive + ".tmp.") ? EROFS : 0;
  });
  {
    files::ScopedHook hook(readOnly);
    EXPECT_FALSE(SaveSettings());
  }
  EXPECT_EQ(messages_.texts(), QStringList{QString::fromStdString("The settings could not be saved to " + hive +
                                                                  " (Read-only file system).")});
  EXPECT_EQ(Loaded(), kStored);
}

// A folder where the hive's lock file belongs: the message says that the
// lock file is at fault, names it, and that nothing was saved.
TEST_F(SettingsSweepTest, ALockFileThatIsAFolderIsNamedAsTheLockFile) {
  Adopt(kSaved);
  const std::string hive = reg::HiveFile(Hive::CurrentUser).string();
  fs::remove(hive + ".lock");
  fs::create_directory(hive + ".lock");
  EXPECT_FALSE(SaveSettings());
  EXPECT_EQ(messages_.texts(), QStringList{QString::fromStdString("The settings could not be saved to " + hive +
                                                                  " (its lock file " + hive +
                                                                  ".lock could not be used: Is a directory).")});
  EXPECT_EQ(Loaded(), kStored);
}

// The hive is in place but its folder could not be flushed: the settings
// are saved, and the message says that the disk reported an error.
TEST_F(SettingsSweepTest, AFlushFailureAfterTheRenameIsReportedAsSaved) {
  Adopt(kSaved);
  const std::string hive = reg::HiveFile(Hive::CurrentUser).string();
  FailWhere flush([&](files::Call call, std::string_view path) {
    return call == files::Call::Open && path == hives_.path().string() ? EIO : 0;
  });
  {
    files::ScopedHook hook(flush);
    EXPECT_FALSE(SaveSettings());
  }
  EXPECT_EQ(messages_.texts(),
            QStringList{QString::fromStdString("The settings were saved to " + hive +
                                               ", but the disk reported an error while confirming it "
                                               "(Input/output error); the save may not survive a power failure.")});
  EXPECT_EQ(Loaded(), kSaved);
}

// ---- Named pipes and symbolic links where the files are ----

TEST_F(SaveFaultsTest, APipeInPlaceOfAProfileFileOrItsLockIsNamedAndNeverWaitedOn) {
  const fs::path own = OwnProfileFile(kLayouts);
  const fs::path lock = own.string() + ".lock";
  const QString path = QString::fromStdString(own.string());
  {
    FifoGuard pipes({own});
    std::int16_t kind = kLayouts;
    LoadProfiles(kind, false);
    EXPECT_EQ(messages_.texts(), QStringList{path + " could not be read (not a regular file). The Layouts profiles are "
                                                    "not loaded, and are not saved until the file can be read. There "
                                                    "is no backup of it in " +
                                             QString::fromStdString(data_.path().string()) + "."});
    messages_.Reset();
    gProfiles = Layouts(1);
    EXPECT_FALSE(SaveProfiles(kLayouts, false));
    EXPECT_EQ(messages_.texts().size(), 1);
    EXPECT_TRUE(pipes.blocked().empty()) << "waited on " << pipes.blocked().front();
    EXPECT_EQ(fs::status(own).type(), fs::file_type::fifo);
  }

  // The pipe is gone, and a load lifts the hold; now the lock file is a pipe.
  std::int16_t kind = kLayouts;
  LoadProfiles(kind, false);
  {
    FifoGuard pipes({lock});
    messages_.Reset();
    EXPECT_FALSE(SaveProfiles(kLayouts, false));
    EXPECT_EQ(messages_.texts(), QStringList{path + " could not be saved (" + path +
                                             ".lock: not a regular file). The file and its backups are left as they "
                                             "were."});
    EXPECT_TRUE(pipes.blocked().empty()) << "waited on " << pipes.blocked().front();
  }
  EXPECT_FALSE(fs::exists(own));
  EXPECT_FALSE(fs::exists(ProfileBackupFile(kLayouts, 1)));
}

TEST_F(SaveFaultsTest, APipeInPlaceOfTheHiveOrItsLockIsNamedAndNeverWaitedOn) {
  TempDir hives;
  ScopedEnv env("LUMIVAR_REGISTRY_DIR", hives.path().string());
  const fs::path hive = reg::HiveFile(Hive::CurrentUser);
  const QString saveFailed = QString::fromStdString("The settings could not be saved to " + hive.string());
  for (const auto& [pipe, reason] :
       {std::pair{hive, std::string(" (not a regular file).")},
        std::pair{fs::path(hive.string() + ".lock"), " (its lock file " + hive.string() + ".lock is not a regular file)."}}) {
    SCOPED_TRACE(pipe.string());
    messages_.Reset();
    FifoGuard pipes({pipe});
    LoadSettings();
    EXPECT_EQ(gMaxChannels, 1024);  // a first run's defaults
    EXPECT_FALSE(SaveSettings());
    EXPECT_EQ(messages_.texts(), QStringList{saveFailed + QString::fromStdString(reason)});
    EXPECT_TRUE(pipes.blocked().empty()) << "waited on " << pipes.blocked().front();
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
  }
}

// A FIFO where the first backup belongs, and a socket where the lock file
// belongs: the save is refused, and the message names the file at fault.
TEST_F(SaveFaultsTest, AFailureNamesTheBackupOrLockFileAtFault) {
  const fs::path own = OwnProfileFile(kLayouts);
  const QString path = QString::fromStdString(own.string());
  gProfiles = Layouts(1);
  ASSERT_TRUE(SaveProfiles(kLayouts, false));
  fs::remove(ProfileBackupFile(kLayouts, 1));
  gProfiles = Layouts(2);
  {
    FifoGuard pipes({ProfileBackupFile(kLayouts, 1)});
    EXPECT_FALSE(SaveProfiles(kLayouts, false));
    EXPECT_TRUE(pipes.blocked().empty()) << "waited on " << pipes.blocked().front();
  }
  EXPECT_EQ(messages_.texts(), QStringList{path + " could not be saved (" + path +
                                           ".001: not a regular file). The file and its backups are left as they "
                                           "were."});
  EXPECT_EQ(ReadFile(own), LayoutsFile(1));

  // A socket as the lock file.
  messages_.Reset();
  const fs::path lock = own.string() + ".lock";
  fs::remove(lock);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(lock.string().size(), sizeof(address.sun_path));
  std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", lock.c_str());
  ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  EXPECT_FALSE(SaveProfiles(kLayouts, false));
  ::close(socket);
  EXPECT_EQ(messages_.texts(), QStringList{path + " could not be saved (" + path +
                                           ".lock: not a regular file). The file and its backups are left as they "
                                           "were."});
  EXPECT_EQ(ReadFile(own), LayoutsFile(1));
  EXPECT_EQ(fs::status(lock).type(), fs::file_type::socket);
}

// While a save's message is on screen, the save holds no lock: another copy
// of the program saving the same kind goes on at once instead of waiting
// for the person to close the message box.
class LockProbeSeam final : public platform::ui::Seam {
 public:
  explicit LockProbeSeam(fs::path lock) : lock_(std::move(lock)) {}
  int Message(QWidget*, const platform::ui::MessageRequest& request) override {
    texts << request.text;
    const int fd = ::open(lock_.c_str(), O_RDONLY | O_CLOEXEC);
    lockFree.push_back(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);
    if (fd >= 0) ::close(fd);
    return platform::ui::kOk;
  }
  std::optional<QStringList> ChooseFiles(QWidget*, const platform::ui::FileRequest&) override { return std::nullopt; }
  int RunModal(QDialog&) override { return 0; }

  QStringList texts;
  std::vector<bool> lockFree;

 private:
  fs::path lock_;
};

TEST_F(SaveFaultsTest, NoMessageIsShownWhileTheLockIsHeld) {
  const fs::path own = OwnProfileFile(kLayouts);
  const std::string folder = data_.path().string();
  const std::string first = ProfileBackupFile(kLayouts, 1).string();
  struct Case {
    const char* title;
    std::function<int(files::Call, std::string_view)> fault;
    const char* says;  // after the path
  } const cases[] = {
      {"the new first backup cannot be written",
       [first](files::Call call, std::string_view p) {
         return call == files::Call::Open && p.starts_with(first + ".tmp.") ? ENOSPC : 0;
       },
       " could not be saved ("},
      {"the folder cannot be flushed",
       [folder](files::Call call, std::string_view p) { return call == files::Call::Open && p == folder ? EIO : 0; },
       " was saved, but the disk reported an error"},
      {"the file cannot be read to compare", NoPermission(own), " could not be read (Permission denied)"},
  };
  int save = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    gProfiles = Layouts(save++);
    ASSERT_TRUE(SaveProfiles(kLayouts, false));
    gProfiles = Layouts(save++);
    LockProbeSeam seam(own.string() + ".lock");
    platform::ui::ScopedSeam installed(seam);
    {
      FailWhere fault(c.fault);
      files::ScopedHook hook(fault);
      EXPECT_FALSE(SaveProfiles(kLayouts, false));
    }
    ASSERT_EQ(seam.texts.size(), 1);
    EXPECT_TRUE(seam.texts[0].startsWith(QString::fromStdString(own.string()) + c.says)) << seam.texts[0].toStdString();
    EXPECT_EQ(seam.lockFree, std::vector<bool>{true});
  }
}

// "Saved, but the disk reported an error", then the same profiles saved
// again: that save writes and flushes them again, and says the same while
// the disk still fails; only a flush that succeeds confirms them. After
// that, saving the same bytes once more writes nothing.
TEST_F(SaveFaultsTest, AnUnconfirmedSaveIsConfirmedOnlyByASaveThatFlushes) {
  const std::string folder = data_.path().string();
  auto flushFails = [folder](files::Call call, std::string_view p) {
    return call == files::Call::Open && p == folder ? EIO : 0;
  };
  auto renames = [](const FaultInjector& calls) {
    return std::count_if(calls.log().begin(), calls.log().end(),
                         [](const auto& call) { return call.call == files::Call::Rename; });
  };
  for (const bool exported : {false, true}) {
    SCOPED_TRACE(exported ? "export file" : "own file");
    const fs::path file = exported ? data_ / "Exported Layouts.lvf" : OwnProfileFile(kLayouts);
    auto save = [&] { return exported ? SaveProfiles(kLayouts, true, file) : SaveProfiles(kLayouts, false); };
    const QString unconfirmed = QString::fromStdString(file.string()) + " was saved, but the disk reported an error";
    gProfiles = gExportProfiles = Layouts(1);
    for (int attempt = 0; attempt < 2; ++attempt) {
      SCOPED_TRACE(attempt);
      messages_.Reset();
      {
        FailWhere fault(flushFails);
        files::ScopedHook hook(fault);
        EXPECT_FALSE(save());
      }
      ASSERT_EQ(messages_.texts().size(), 1);
      EXPECT_TRUE(messages_.texts()[0].startsWith(unconfirmed)) << messages_.texts()[0].toStdString();
    }
    EXPECT_EQ(ReadFile(file), LayoutsFile(1));

    // The disk mended: the same bytes are written and flushed once more.
    messages_.Reset();
    FaultInjector confirming;
    {
      files::ScopedHook hook(confirming);
      EXPECT_TRUE(save());
    }
    EXPECT_GE(renames(confirming), 1);
    FaultInjector unchanged;
    {
      files::ScopedHook hook(unchanged);
      EXPECT_TRUE(save());
    }
    EXPECT_EQ(renames(unchanged), 0);
    EXPECT_TRUE(messages_.texts().isEmpty());
    EXPECT_EQ(ReadFile(file), LayoutsFile(1));
    if (!exported) {
      EXPECT_EQ(ReadFile(ProfileBackupFile(kLayouts, 1)), LayoutsFile(1));
      EXPECT_FALSE(fs::exists(ProfileBackupFile(kLayouts, 2))) << "the same save rotated the backups";
    }
  }
}

// Runs `program` in a child process, as another copy of the program; its
// exit status.
int RunAsAnotherProgram(const std::function<int()>& program) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) ::_exit(program());
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The files a save flushed, in order (the last file opened before each flush).
std::vector<std::string> Flushed(const FaultInjector& calls) {
  std::vector<std::string> flushed;
  std::string opened;
  for (const auto& call : calls.log()) {
    if (call.call == files::Call::Open) opened = call.path;
    if (call.call == files::Call::Fsync) flushed.push_back(opened);
  }
  return flushed;
}

// One program's save is in place, but the disk did not confirm it, and the
// program ends. Another program saving the same profiles finds the bytes on
// disk and writes nothing, but says they are saved only once the file and
// its folder are flushed; a flush that fails gets the message of a save
// whose flush failed, and only a later flush that works confirms them.
TEST_F(SaveFaultsTest, AnotherProgramSavingTheSameBytesSaysSavedOnlyAfterAFlush) {
  struct Case {
    const char* title;
    bool exported;
    bool folderFails;  // else the file's own flush fails
  } const cases[] = {
      {"own file, the file cannot be flushed", false, false},
      {"own file, the folder cannot be flushed", false, true},
      {"export file, the file cannot be flushed", true, false},
      {"export file, the folder cannot be flushed", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // A folder of its own: this process has never saved there.
    TempDir data;
    ScopedEnv dataEnv("LUMIVAR_DATA_DIR", data.path().string());
    const std::string folder = data.path().string();
    const fs::path file = c.exported ? data / "Exported Layouts.lvf" : OwnProfileFile(kLayouts);
    auto save = [&] { return c.exported ? SaveProfiles(kLayouts, true, file) : SaveProfiles(kLayouts, false); };
    gProfiles = gExportProfiles = Layouts(1);
    const std::function<int(files::Call, std::string_view)> folderFlushFails = [folder](files::Call call,
                                                                                         std::string_view p) {
      return call == files::Call::Open && p == folder ? EIO : 0;
    };
    const std::function<int(files::Call, std::string_view)> fileFlushFails = [](files::Call call, std::string_view) {
      return call == files::Call::Fsync ? EIO : 0;
    };

    // The first program: in place, unconfirmed.
    ASSERT_EQ(RunAsAnotherProgram([&] {
                FailWhere fault(folderFlushFails);
                files::ScopedHook hook(fault);
                return save() ? 1 : 0;
              }),
              0);
    ASSERT_EQ(ReadFile(file), LayoutsFile(1));

    // A program on a mended disk: the file, then its folder, flushed; nothing written.
    EXPECT_EQ(RunAsAnotherProgram([&] {
                FaultInjector calls;
                bool saved = false;
                {
                  files::ScopedHook hook(calls);
                  saved = save();
                }
                const auto renames = std::count_if(calls.log().begin(), calls.log().end(),
                                                   [](const auto& call) { return call.call == files::Call::Rename; });
                const auto flushed = Flushed(calls);
                if (!saved) return 1;
                if (renames != 0) return 2;
                if (flushed != std::vector<std::string>{file.string(), folder}) return 3;
                return 0;
              }),
              0);

    // This program, while the disk still fails.
    messages_.Reset();
    {
      FailWhere fault(c.folderFails ? folderFlushFails : fileFlushFails);
      files::ScopedHook hook(fault);
      EXPECT_FALSE(save());
    }
    EXPECT_EQ(messages_.texts(), QStringList{QString::fromStdString(file.string()) +
                                             " was saved, but the disk reported an error while confirming it "
                                             "(Input/output error); the save may not survive a power failure."});

    // Mended: saved, confirmed by a flush of its folder.
    messages_.Reset();
    FaultInjector calls;
    {
      files::ScopedHook hook(calls);
      EXPECT_TRUE(save());
    }
    EXPECT_TRUE(messages_.texts().isEmpty());
    ASSERT_FALSE(Flushed(calls).empty());
    EXPECT_EQ(Flushed(calls).back(), folder);
    EXPECT_EQ(ReadFile(file), LayoutsFile(1));
  }
}

// A profile file or hive that is a symbolic link stays one; the file it
// points to gets the new contents.
TEST_F(SaveFaultsTest, ALinkedProfileFileOrHiveIsSavedWhereTheLinkPoints) {
  TempDir elsewhere;
  const fs::path own = OwnProfileFile(kLayouts);
  const fs::path real = elsewhere / "Layouts on the share.lvf";
  WriteFile(real, LayoutsFile(1));
  fs::create_symlink(real, own);
  gProfiles = Layouts(2);
  ASSERT_TRUE(SaveProfiles(kLayouts, false));
  EXPECT_TRUE(fs::is_symlink(own));
  EXPECT_EQ(ReadFile(real), LayoutsFile(2));
  EXPECT_EQ(ReadFile(ProfileBackupFile(kLayouts, 1)), LayoutsFile(2));
  EXPECT_TRUE(messages_.texts().isEmpty());
  gProfiles = {};
  std::int16_t kind = kLayouts;
  LoadProfiles(kind, false);
  EXPECT_EQ(gProfiles, Layouts(2));

  // The same for an export file chosen through a link, and for the hive.
  const fs::path exportLink = data_ / "export.lvf";
  fs::create_symlink("Layouts on the share.lvf", elsewhere / "relative link");
  fs::create_symlink(elsewhere / "relative link", exportLink);
  gExportProfiles = Layouts(3);
  ASSERT_TRUE(SaveProfiles(kLayouts, true, exportLink));
  EXPECT_TRUE(fs::is_symlink(exportLink));
  EXPECT_EQ(ReadFile(real), LayoutsFile(3));

  TempDir hives;
  ScopedEnv env("LUMIVAR_REGISTRY_DIR", hives.path().string());
  const fs::path realHive = elsewhere / "user.reg";
  fs::create_symlink(realHive, reg::HiveFile(Hive::CurrentUser));
  gMaxChannels = 77;
  ASSERT_TRUE(SaveSettings());
  EXPECT_TRUE(fs::is_symlink(reg::HiveFile(Hive::CurrentUser)));
  EXPECT_NE(ReadFile(realHive).find("\"MaxChannels\"=dword:0000004d"), std::string::npos) << ReadFile(realHive);
  gMaxChannels = 0;
  LoadSettings();
  EXPECT_EQ(gMaxChannels, 77);
}

}  // namespace
