// The registry hives on a bad disk: hives that cannot be read, locks that
// cannot be taken, a fault or a crash at every file call of a write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_calls.h"
#include "platform/registry.h"
#include "support/fault_injection.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace files = platform::files;
using namespace platform::registry;
using testing_support::FailWhere;
using testing_support::FaultInjector;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::SweepFigures;
using testing_support::TempDir;
using testing_support::Trial;
using testing_support::WriteFile;

constexpr const char* kKey = "Software\\Velmora\\Lumivar\\Config";
constexpr const char* kOther = "Software\\Velmora\\Lumivar\\Bulk";
// A process id no system gives out: its temporary files are stale.
constexpr pid_t kGonePid = 4194305;

mode_t ModeOf(const fs::path& path) {
  struct stat st{};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// Everything in the folder that is neither a hive nor its lock file.
std::set<std::string> Leftovers(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".reg") && !name.ends_with(".reg.lock")) out.insert(name);
  }
  return out;
}

class RegistryFaultsTest : public ::testing::Test {
 protected:
  // A user hive of `values` numbers in one key, plus the Config key.
  std::string FillHive(int values) {
    std::vector<NamedValue> bulk;
    for (int i = 0; i < values; ++i) {
      bulk.push_back({"Value" + std::to_string(i), DwordValue(static_cast<std::uint32_t>(i))});
    }
    EXPECT_EQ(SetValues(Hive::CurrentUser, kOther, bulk), kSuccess);
    EXPECT_EQ(SetValue(Hive::CurrentUser, kKey, "MaxNodes", DwordValue(7)), kSuccess);
    return ReadFile(HiveFile(Hive::CurrentUser));
  }

  TempDir dir_;
  ScopedEnv env_{"LUMIVAR_REGISTRY_DIR", dir_.path().string()};
};

TEST_F(RegistryFaultsTest, AHiveThatCannotBeReadIsNeverWritten) {
  struct Case {
    const char* title;
    std::function<int(files::Call, std::string_view)> fault;
    int error;
  } const cases[] = {
      {"no permission to read it",
       [](files::Call call, std::string_view path) {
         return call == files::Call::Open && path == HiveFile(Hive::CurrentUser).string() ? EACCES : 0;
       },
       EACCES},
      // The hive is larger than one read: every second read of an open file
      // fails, after 64 KiB.
      {"an I/O error part-way",
       [reads = 0](files::Call call, std::string_view) mutable {
         if (call == files::Call::Open) reads = 0;
         return call == files::Call::Read && ++reads == 2 ? EIO : 0;
       },
       EIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir hives;
    ScopedEnv env("LUMIVAR_REGISTRY_DIR", hives.path().string());
    const std::string before = FillHive(3000);
    ASSERT_GT(before.size(), 64u * 1024);

    auto expectRefused = [&](const char* what, auto write) {
      SCOPED_TRACE(what);
      FailWhere fault(c.fault);
      files::ScopedHook hook(fault);
      std::error_code error;
      EXPECT_EQ(write(&error), kWriteFailed);
      EXPECT_EQ(error, std::error_code(c.error, std::generic_category()));
    };
    expectRefused("one value", [](std::error_code* e) { return SetValue(Hive::CurrentUser, kKey, "PlotBy", DwordValue(1), e); });
    expectRefused("a value if missing", [](std::error_code* e) {
      return SetValueIfMissing(Hive::CurrentUser, kKey, "PlotBy", DwordValue(1), nullptr, e);
    });
    expectRefused("several values", [](std::error_code* e) {
      return SetValues(Hive::CurrentUser, kKey, {{"PlotBy", DwordValue(1)}, {"MaxNodes", DwordValue(2)}}, e);
    });
    expectRefused("a new key", [](std::error_code* e) { return CreateKey(Hive::CurrentUser, "Software\\New", e); });
    EXPECT_TRUE(ReadFile(HiveFile(Hive::CurrentUser)) == before) << "the hive was written";

    // Reading says why, and reads as missing.
    FailWhere fault(c.fault);
    files::ScopedHook hook(fault);
    std::error_code error;
    EXPECT_FALSE(QueryValue(Hive::CurrentUser, kKey, "MaxNodes", &error));
    EXPECT_EQ(error, std::error_code(c.error, std::generic_category()));
  }
}

TEST_F(RegistryFaultsTest, ALockThatCannotBeTakenFailsTheWrite) {
  const std::string before = FillHive(10);
  fs::path lock = HiveFile(Hive::CurrentUser);
  lock += ".lock";
  struct Case {
    const char* title;
    std::function<int(files::Call, std::string_view)> fault;
  } const cases[] = {
      {"lock file cannot be opened",
       [&](files::Call call, std::string_view path) { return call == files::Call::Open && path == lock.string() ? EACCES : 0; }},
      {"lock cannot be taken", [](files::Call call, std::string_view) { return call == files::Call::Lock ? ENOLCK : 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    FailWhere fault(c.fault);
    files::ScopedHook hook(fault);
    std::error_code error;
    EXPECT_EQ(SetValue(Hive::CurrentUser, kKey, "PlotBy", DwordValue(1), &error), kWriteFailed);
    EXPECT_TRUE(error);
    EXPECT_EQ(SetValueIfMissing(Hive::CurrentUser, kKey, "PlotBy", DwordValue(1)), kWriteFailed);
  }
  EXPECT_TRUE(ReadFile(HiveFile(Hive::CurrentUser)) == before) << "the hive was written";

  // A lock file that is a folder cannot be opened by anyone, root included.
  // The reason names the lock file, not the hive, as the file at fault.
  fs::remove(lock);
  fs::create_directory(lock);
  std::error_code error;
  EXPECT_EQ(SetValue(Hive::CurrentUser, kKey, "PlotBy", DwordValue(1), &error), kWriteFailed);
  EXPECT_TRUE(files::IsLockFileError(error));
  EXPECT_EQ(files::LockFileCause(error), std::make_error_code(std::errc::is_a_directory));
  EXPECT_EQ(platform::SaveFailureReason(HiveFile(Hive::CurrentUser), error),
            "its lock file " + lock.string() + " could not be used: Is a directory");
  EXPECT_TRUE(ReadFile(HiveFile(Hive::CurrentUser)) == before) << "the hive was written";
}

// A key path or value name with a line break would write lines of its own
// into the hive, and with them any value of any key.
TEST_F(RegistryFaultsTest, ControlCharactersInKeyPathsAndNamesAreRefused) {
  const std::string before = FillHive(3);
  const std::string forged = std::string("Software\\Zz]\n[") + kKey + "]\n\"MaxNodes\"=dword:00000000\n[Software\\Zz";
  struct Case {
    std::string key, name;
  } const cases[] = {
      {forged, "Name"},
      {std::string(kKey) + "\r", "Name"},
      {"Software\\Tab\there", "Name"},
      {kKey, "Two\nLines"},
      {kKey, std::string("Nul\0", 4)},
      {kKey, "Delete\x7f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " / " + c.name);
    std::error_code error;
    EXPECT_EQ(SetValue(Hive::CurrentUser, c.key, c.name, StringValue("x"), &error), kWriteFailed);
    EXPECT_EQ(error, std::make_error_code(std::errc::invalid_argument));
    EXPECT_EQ(SetValueIfMissing(Hive::CurrentUser, c.key, c.name, StringValue("x")), kWriteFailed);
    EXPECT_EQ(SetValues(Hive::CurrentUser, c.key, {{"Fine", DwordValue(1)}, {c.name, DwordValue(2)}}), kWriteFailed);
    if (c.name == "Name") {
      EXPECT_EQ(CreateKey(Hive::CurrentUser, c.key), kWriteFailed);
    }
    EXPECT_EQ(QueryValue(Hive::CurrentUser, kKey, "MaxNodes"), DwordValue(7));
    EXPECT_TRUE(ReadFile(HiveFile(Hive::CurrentUser)) == before) << "the hive was written";
  }
  // Text in values is data, whatever it holds.
  ASSERT_EQ(SetValue(Hive::CurrentUser, kKey, "Note", StringValue("two\nlines]\n[x")), kSuccess);
  EXPECT_EQ(QueryValue(Hive::CurrentUser, kKey, "Note"), StringValue("two\nlines]\n[x"));
  EXPECT_EQ(QueryValue(Hive::CurrentUser, kKey, "MaxNodes"), DwordValue(7));
}

TEST_F(RegistryFaultsTest, PermissionsAreKeptAndNewHivesGetTheirOwn) {
  ASSERT_EQ(SetValue(Hive::CurrentUser, kKey, "PlotBy", DwordValue(1)), kSuccess);
  ASSERT_EQ(SetValue(Hive::LocalMachine, kKey, "LCID", DwordValue(1033)), kSuccess);
  EXPECT_EQ(ModeOf(HiveFile(Hive::CurrentUser)), 0600u);   // the user's own
  EXPECT_EQ(ModeOf(HiveFile(Hive::LocalMachine)), 0644u);  // read by every user's programs
  fs::path lock = HiveFile(Hive::CurrentUser);
  lock += ".lock";
  EXPECT_EQ(ModeOf(lock) & 0644u, 0644u);

  // Modes set by hand survive every write, and so does a lock made private.
  ::chmod(HiveFile(Hive::CurrentUser).c_str(), 0640);
  ::chmod(HiveFile(Hive::LocalMachine).c_str(), 0664);
  ::chmod(lock.c_str(), 0600);
  ASSERT_EQ(SetValue(Hive::CurrentUser, kKey, "PlotBy", DwordValue(0)), kSuccess);
  ASSERT_EQ(SetValue(Hive::LocalMachine, kKey, "LCID", DwordValue(1041)), kSuccess);
  EXPECT_EQ(ModeOf(HiveFile(Hive::CurrentUser)), 0640u);
  EXPECT_EQ(ModeOf(HiveFile(Hive::LocalMachine)), 0664u);
  EXPECT_EQ(ModeOf(lock) & 0644u, 0644u);  // every writer can lock it again
}

TEST_F(RegistryFaultsTest, StaleTemporaryFilesGoAtTheNextWrite) {
  ASSERT_EQ(SetValue(Hive::CurrentUser, kKey, "PlotBy", DwordValue(1)), kSuccess);
  const std::string ours = "HKEY_CURRENT_USER.reg.tmp." + std::to_string(::getpid());
  struct Case {
    std::string name;
    bool stale;
  } const cases[] = {
      {"HKEY_CURRENT_USER.reg.tmp." + std::to_string(kGonePid) + ".Ab3xYz", true},
      {ours + ".oldOne", true},    // this process's id, from before it started
      {ours + ".newOne", false},   // this process's own
      {"HKEY_CURRENT_USER.reg.tmp." + std::to_string(::getppid()) + ".Ab3xYz", false},  // a running writer
      {"HKEY_CURRENT_USER.reg.tmp." + std::to_string(kGonePid) + ".short", false},     // not our pattern
      {"HKEY_CURRENT_USER.reg.tmp.x" + std::to_string(kGonePid) + ".Ab3xYz", false},
      {"HKEY_LOCAL_MACHINE.reg.tmp." + std::to_string(kGonePid) + ".Ab3xYz", false},  // another file's
  };
  for (const auto& c : cases) {
    WriteFile(dir_ / c.name, "left by a save");
    if (c.name.ends_with("oldOne")) {
      const timespec times[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
      ::utimensat(AT_FDCWD, (dir_ / c.name).c_str(), times, 0);
    }
  }
  ASSERT_EQ(SetValue(Hive::CurrentUser, kKey, "PlotBy", DwordValue(0)), kSuccess);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir_ / c.name), !c.stale) << c.name;
}

TEST_F(RegistryFaultsTest, AWriteIsOnDiskBeforeItIsReported) {
  FillHive(5);
  FaultInjector counter;
  {
    files::ScopedHook hook(counter);
    ASSERT_EQ(SetValue(Hive::CurrentUser, kKey, "PlotBy", DwordValue(1)), kSuccess);
  }
  const auto& log = counter.log();
  const std::string hive = HiveFile(Hive::CurrentUser).string();
  std::size_t rename = log.size();
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].call == files::Call::Rename && log[i].path == hive) rename = i;
  }
  ASSERT_LT(rename, log.size());
  // The new hive was flushed before the rename, and its folder after it.
  bool fileFlushed = false;
  for (std::size_t i = 0; i < rename; ++i) fileFlushed |= log[i].call == files::Call::Fsync;
  EXPECT_TRUE(fileFlushed);
  bool folderFlushed = false;
  for (std::size_t i = rename + 1; i + 1 < log.size(); ++i) {
    folderFlushed |= log[i].call == files::Call::Open && log[i].path == dir_.path().string() &&
                     log[i + 1].call == files::Call::Fsync;
  }
  EXPECT_TRUE(folderFlushed);
}

// A write that finds the hive already holding what it asks for writes
// nothing; an earlier write (of another program, say) may have put it there
// without the disk's word. It reports success only once the hive and its
// folder are flushed, and a flush that fails as a write whose flush failed.
TEST_F(RegistryFaultsTest, AWriteThatFindsItsValueThereReportsSuccessOnlyAfterAFlush) {
  FillHive(5);
  const std::string hive = HiveFile(Hive::CurrentUser).string();
  const std::string folder = dir_.path().string();
  const std::string before = ReadFile(hive);
  struct Write {
    const char* title;
    std::function<std::int32_t(std::error_code*)> run;
  } const writes[] = {
      {"a value if missing",
       [](std::error_code* e) { return SetValueIfMissing(Hive::CurrentUser, kKey, "MaxNodes", DwordValue(1), nullptr, e); }},
      {"a key that exists", [](std::error_code* e) { return CreateKey(Hive::CurrentUser, kKey, e); }},
  };
  struct Fault {
    const char* title;
    std::function<int(files::Call, std::string_view)> fail;
  } const faults[] = {
      {"the hive's flush", [](files::Call call, std::string_view) { return call == files::Call::Fsync ? EIO : 0; }},
      {"the folder's flush",
       [folder](files::Call call, std::string_view path) { return call == files::Call::Open && path == folder ? EIO : 0; }},
  };
  for (const Write& write : writes) {
    SCOPED_TRACE(write.title);
    for (const Fault& fault : faults) {
      SCOPED_TRACE(fault.title);
      FailWhere failing(fault.fail);
      files::ScopedHook hook(failing);
      std::error_code error;
      EXPECT_EQ(write.run(&error), kWrittenUnconfirmed);
      EXPECT_EQ(error, std::error_code(EIO, std::generic_category()));
    }
    FaultInjector counter;
    {
      files::ScopedHook hook(counter);
      EXPECT_EQ(write.run(nullptr), kSuccess);
    }
    // Flushed, hive then folder, and nothing written.
    std::vector<std::string> flushed;
    std::string opened;
    for (const auto& call : counter.log()) {
      if (call.call == files::Call::Open) opened = call.path;
      if (call.call == files::Call::Fsync) flushed.push_back(opened);
      EXPECT_NE(call.call, files::Call::Rename);
    }
    EXPECT_EQ(flushed, (std::vector<std::string>{hive, folder}));
    EXPECT_TRUE(ReadFile(hive) == before) << "the hive was written";
  }
}

// ---- Every call of one write, faulted ----

class RegistrySweepTest : public RegistryFaultsTest {
 protected:
  void SetUp() override {
    before_ = FillHive(300);
    ASSERT_EQ(SetValues(Hive::CurrentUser, kKey, Change()), kSuccess);
    after_ = ReadFile(HiveFile(Hive::CurrentUser));
  }

  static std::vector<NamedValue> Change() {
    return {{"PlotBy", DwordValue(1)}, {"MaxNodes", DwordValue(0)}, {"MaxChannels", DwordValue(512)},
            {"DefaultLayout", StringValue("38447.5")}};
  }

  testing_support::Sweep MakeSweep(const char* name) {
    return {name,
            [this] {
              for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove_all(entry.path());
              WriteFile(HiveFile(Hive::CurrentUser), before_);
            },
            [] { return SetValues(Hive::CurrentUser, kKey, Change()) == kSuccess; },
            [this](const Trial& trial) { return Check(trial); }};
  }

  std::string Check(const Trial& trial) const {
    const std::string now = ReadFile(HiveFile(Hive::CurrentUser));
    if (now != before_ && now != after_) return "the hive holds neither the old nor the new values";
    if (trial.reportedSuccess && now != after_) return "success reported, old values on disk";
    // Only a fault after the rename (flushing the folder) may leave the new
    // values behind a reported failure.
    if (!trial.crashed && !trial.reportedSuccess && now == after_ &&
        !trial.After(files::Call::Rename, HiveFile(Hive::CurrentUser).string())) {
      return "failure reported, new values on disk";
    }
    if (!trial.crashed) {
      const auto left = Leftovers(dir_.path());
      // A temporary file may stay only when removing it failed.
      const bool removalFailed =
          trial.call.call == files::Call::Unlink || trial.action == FaultInjector::Action::FailFromThen;
      if (!left.empty() && !removalFailed) return "left " + *left.begin();
    } else {
      // The next write after a crash clears what the crashed one left.
      if (SetValue(Hive::CurrentUser, kOther, "Next", DwordValue(1)) != kSuccess) return "the next write failed";
      if (!Leftovers(dir_.path()).empty()) return "the next write left " + *Leftovers(dir_.path()).begin();
      if (QueryValue(Hive::CurrentUser, kOther, "Value299") != DwordValue(299)) return "the next write lost values";
    }
    return {};
  }

  std::string before_, after_;
};

void ExpectNothingLost(const SweepFigures& figures) {
  EXPECT_GT(figures.trials, 10u);
  EXPECT_EQ(figures.faults, figures.trials);
  for (const auto& line : figures.lost) ADD_FAILURE() << line;
}

TEST_F(RegistrySweepTest, AnErrorAtAnyCall) {
  const auto figures = SweepFailures(MakeSweep("registry write, one I/O error"), FaultInjector::Action::FailOnce, EIO);
  ExpectNothingLost(figures);
  EXPECT_GT(figures.reportedFailures, 0u);
}

TEST_F(RegistrySweepTest, ADiskThatFillsUpAtAnyCall) {
  ExpectNothingLost(
      SweepFailures(MakeSweep("registry write, disk full from then on"), FaultInjector::Action::FailFromThen, ENOSPC));
}

TEST_F(RegistrySweepTest, ACrashAtAnyCall) { ExpectNothingLost(SweepCrashes(MakeSweep("registry write, crash"))); }

}  // namespace
