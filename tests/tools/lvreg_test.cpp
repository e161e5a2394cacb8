// lvreg as set-up scripts run it: many at once, and on hives it cannot use.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fault_injection.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::FifoGuard;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr const char* kKey = "Software\\Velmora\\Lumivar";

// Starts lvreg; its standard output and error go to files when given.
pid_t Start(std::vector<std::string> args, const fs::path& errors = {}, const fs::path& output = "/dev/null") {
  static std::string program = std::string(LUMIVAR_BIN_DIR) + "/lvreg";
  std::vector<char*> argv = {program.data()};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!errors.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int Wait(pid_t pid) {
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class LvregTest : public ::testing::Test {
 protected:
  fs::path Hive() const { return hives_ / "HKEY_LOCAL_MACHINE.reg"; }
  std::string Get(const std::string& name) {
    const fs::path out = scratch_ / "out";
    if (Wait(Start({"get", "HKLM", kKey, name}, "/dev/null", out)) != 0) return "(missing)";
    std::string text = ReadFile(out);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  TempDir hives_;
  TempDir scratch_;
  ScopedEnv env_{"LUMIVAR_REGISTRY_DIR", hives_.path().string()};
};

// Each value gets a plain set and an --if-missing set at the same moment.
// Whichever runs first, the plain set's value must be the one that stays;
// and no write, of any name, may undo another.
TEST_F(LvregTest, IfMissingNeverOverwritesAPlainSetAndConcurrentWritesLoseNothing) {
  constexpr int kValues = 40;
  std::vector<pid_t> started;
  for (int i = 0; i < kValues; ++i) {
    const std::string name = "V" + std::to_string(i);
    const std::vector<std::string> plain = {"set", "HKLM", kKey, name, "dword", "1"};
    const std::vector<std::string> ifMissing = {"set", "HKLM", kKey, name, "dword", "2", "--if-missing"};
    started.push_back(Start(i % 2 ? plain : ifMissing));
    started.push_back(Start(i % 2 ? ifMissing : plain));
  }
  for (const pid_t pid : started) EXPECT_EQ(Wait(pid), 0);
  int overwritten = 0;
  for (int i = 0; i < kValues; ++i) overwritten += Get("V" + std::to_string(i)) != "1";
  EXPECT_EQ(overwritten, 0);
}

TEST_F(LvregTest, AHiveThatCannotBeUsedIsReportedAndKept) {
  ASSERT_EQ(Wait(Start({"set", "HKLM", kKey, "Revision", "sz", "4.6.4"})), 0);
  const std::string before = ReadFile(Hive());
  const fs::path errors = scratch_ / "errors";
  struct Case {
    const char* title;
    fs::path blocked;  // made a folder, which nobody can read as a file or lock
    std::string says;
  } const cases[] = {
      {"the hive cannot be read", Hive(), ": nothing was written: Is a directory"},
      // The lock file is named as such: the hive itself is fine.
      {"the lock cannot be taken", fs::path(Hive().string() + ".lock"),
       ": nothing was written: its lock file " + Hive().string() + ".lock could not be used: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    fs::remove_all(c.blocked);
    fs::create_directory(c.blocked);
    EXPECT_EQ(Wait(Start({"set", "HKLM", kKey, "LCID", "dword", "1041"}, errors)), 3);
    EXPECT_NE(ReadFile(errors).find(Hive().string() + c.says), std::string::npos) << ReadFile(errors);
    EXPECT_EQ(Wait(Start({"set", "HKLM", kKey, "LCID", "dword", "1041", "--if-missing"}, errors)), 3);
    fs::remove_all(c.blocked);
    if (c.blocked == Hive()) {
      EXPECT_EQ(Wait(Start({"get", "HKLM", kKey, "Revision"}, errors)), 1);  // nothing there now
      fs::create_directory(c.blocked);
      EXPECT_EQ(Wait(Start({"get", "HKLM", kKey, "Revision"}, errors)), 3);
      EXPECT_NE(ReadFile(errors).find(": cannot be read: Is a directory"), std::string::npos) << ReadFile(errors);
      fs::remove_all(c.blocked);
    }
    WriteFile(Hive(), before);
  }
}

TEST_F(LvregTest, APipeInPlaceOfTheHiveOrItsLockIsNamedAndNeverWaitedOn) {
  const fs::path errors = scratch_ / "errors";
  for (const fs::path& pipe : {Hive(), fs::path(Hive().string() + ".lock")}) {
    SCOPED_TRACE(pipe.string());
    FifoGuard pipes({pipe});
    EXPECT_EQ(Wait(Start({"set", "HKLM", kKey, "LCID", "dword", "1041"}, errors)), 3);
    EXPECT_NE(ReadFile(errors).find(Hive().string() + ": nothing was written: "), std::string::npos) << ReadFile(errors);
    EXPECT_NE(ReadFile(errors).find("not a regular file"), std::string::npos) << ReadFile(errors);
    if (pipe == Hive()) {
      EXPECT_EQ(Wait(Start({"get", "HKLM", kKey, "LCID"}, errors)), 3);
      EXPECT_NE(ReadFile(errors).find(": cannot be read: not a regular file"), std::string::npos) << ReadFile(errors);
    }
    EXPECT_TRUE(pipes.blocked().empty()) << "waited on " << pipes.blocked().front();
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
  }
}

// A line break in a key path would write a line of its own into the hive:
// here one that sets another key's value.
TEST_F(LvregTest, ControlCharactersInKeyPathsAndNamesAreRefused) {
  ASSERT_EQ(Wait(Start({"set", "HKLM", kKey, "LCID", "dword", "1041"})), 0);
  const std::string before = ReadFile(Hive());
  const fs::path errors = scratch_ / "errors";
  const std::string forged = std::string("Software\\Zz]\n[") + kKey + "]\n\"LCID\"=dword:00000409\n[Software\\Zz";
  for (const auto& [key, name] : {std::pair<std::string, std::string>{forged, "Name"}, {kKey, "Two\nLines"}}) {
    EXPECT_EQ(Wait(Start({"set", "HKLM", key, name, "sz", "x"}, errors)), 2);
    EXPECT_NE(ReadFile(errors).find("control character"), std::string::npos) << ReadFile(errors);
  }
  EXPECT_EQ(Get("LCID"), "1041");
  EXPECT_TRUE(ReadFile(Hive()) == before) << "the hive was written";
}

// The new hive is in place, but the disk reported an error while its
// folder was flushed: not "nothing was written", and a status of its own.
TEST_F(LvregTest, AFlushFailureAfterTheRenameHasAStatusOfItsOwn) {
  ASSERT_EQ(Wait(Start({"set", "HKLM", kKey, "LCID", "dword", "1041"})), 0);
  const fs::path errors = scratch_ / "errors";
  {
    ScopedEnv preload("LD_PRELOAD", LUMIVAR_FAIL_FOLDER_FLUSH);
    EXPECT_EQ(Wait(Start({"set", "HKLM", kKey, "LCID", "dword", "1033"}, errors)), 4);
  }
  EXPECT_EQ(ReadFile(errors), "lvreg: " + Hive().string() +
                                  ": written, but the disk reported an error while confirming it: Input/output error\n");
  EXPECT_EQ(Get("LCID"), "1033");
}

// One program's write is in place but unconfirmed; a second one finds the
// value there (--if-missing writes nothing). It says the value is set only
// once the hive and its folder are flushed.
TEST_F(LvregTest, AValueFoundThereIsConfirmedOnlyByAFlushThatWorks) {
  const fs::path errors = scratch_ / "errors";
  {
    ScopedEnv preload("LD_PRELOAD", LUMIVAR_FAIL_FOLDER_FLUSH);
    ASSERT_EQ(Wait(Start({"set", "HKLM", kKey, "LCID", "dword", "1041"}, errors)), 4);
    EXPECT_EQ(Wait(Start({"set", "HKLM", kKey, "LCID", "dword", "1033", "--if-missing"}, errors)), 4);
  }
  EXPECT_EQ(ReadFile(errors), "lvreg: " + Hive().string() +
                                  ": already set, but the disk reported an error while confirming it: Input/output "
                                  "error\n");
  EXPECT_EQ(Wait(Start({"set", "HKLM", kKey, "LCID", "dword", "1033", "--if-missing"}, errors)), 0);
  EXPECT_EQ(ReadFile(errors), "");
  EXPECT_EQ(Get("LCID"), "1041");
}

TEST_F(LvregTest, HelpNamesEveryExitStatus) {
  const fs::path out = scratch_ / "help";
  EXPECT_EQ(Wait(Start({"--help"}, "/dev/null", out)), 0);
  const std::string help = ReadFile(out);
  for (const char* status : {"0 ", "1 ", "2 ", "3 ", "4 "}) EXPECT_NE(help.find(std::string("\n  ") + status), std::string::npos) << status;
}

}  // namespace
