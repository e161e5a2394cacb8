/*
 * Tests how the wizard reads its command line, how it copies itself into a fresh private temp
 * folder and starts that copy, and what it decides and shows at startup. The self-copy tests work
 * in a temporary directory with an executable copied under a folder whose name holds a space, so
 * quoting is exercised. A scripted UI seam records each message box and answers it, so the
 * messages and exit codes can be checked.
 */
#include "update_wizard/wizard_app.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/class_object.h"
#include "platform/ui_seam_scripted.h"
#include "update_wizard/components.h"
#include "wizard_test_support.h"

namespace {

using skylatch::SelfCopy;
using skylatch::StartFromTempCopy;
using testing_support::TempDir;

// CommandLineOf quotes the program path and appends each argument after a space. SourcePathOf
// strips the surrounding quotes and trailing blanks, and doubled quotes reduce to one pair.
TEST(StartupTest, CommandLineReading) {
  using skylatch::HasNoBootstrapSwitch;
  using skylatch::SourcePathOf;
  EXPECT_EQ(skylatch::CommandLineOf("/opt/v/skylatch", {}), "\"/opt/v/skylatch\"");
  EXPECT_EQ(skylatch::CommandLineOf("/opt/v/skylatch", {"-nobootstrap"}), "\"/opt/v/skylatch\" -nobootstrap");
  EXPECT_EQ(SourcePathOf("\"/opt/my apps/skylatch\" \t"), "/opt/my apps/skylatch");
  EXPECT_EQ(SourcePathOf("\"\"/x\"\""), "/x");
  // With an argument the line names no file.
  EXPECT_EQ(SourcePathOf("\"/opt/v/skylatch\" /silent"), "/opt/v/skylatch\" /silent");
  EXPECT_TRUE(HasNoBootstrapSwitch("\"/x\" -nobootstrap"));
  // The switch is found as a substring, so a longer option that contains it also counts.
  EXPECT_TRUE(HasNoBootstrapSwitch("\"/x\" --run-nobootstrapped"));
  // The match is case-sensitive.
  EXPECT_FALSE(HasNoBootstrapSwitch("\"/x\" -NoBootstrap"));
}

class SelfCopyTest : public ::testing::Test {
 protected:
  // /bin/true exits at once, so starting the copy does nothing else.
  void SetUp() override {
    wizard_test::App();
    std::filesystem::create_directories(dir.path() / "my programs");
    std::filesystem::create_directories(temp());
    std::filesystem::copy_file("/bin/true", program());
  }
  std::filesystem::path program() const { return dir.path() / "my programs" / "updater.bin"; }
  std::filesystem::path temp() const { return dir.path() / "temp"; }
  std::filesystem::path libraries() const { return dir.path() / "my programs" / "lib"; }

  TempDir dir;
};

TEST_F(SelfCopyTest, CopiesIntoANewPrivateFolderAndStartsTheCopy) {
  const auto first = StartFromTempCopy("\"" + program().string() + "\" ", "skylatch", temp(), libraries());
  ASSERT_EQ(first.outcome, SelfCopy::Started);
  EXPECT_EQ(first.folder.parent_path(), temp());
  // Each copy gets a new folder under the temp folder, named with the SKL prefix and open only to
  // its owner.
  EXPECT_EQ(first.folder.filename().string().substr(0, 3), "SKL");
  EXPECT_EQ((std::filesystem::status(first.folder).permissions() & std::filesystem::perms::all),
            std::filesystem::perms::owner_all);
  // Named after the title with ".exe", whatever the started file was called.
  const auto copy = first.folder / "skylatch.exe";
  ASSERT_TRUE(std::filesystem::exists(copy));
  EXPECT_EQ(std::filesystem::file_size(copy), std::filesystem::file_size(program()));
  EXPECT_EQ(::access(copy.c_str(), X_OK), 0);

  // This line has no trailing blank, and a second start must not reuse the first folder.
  const auto second = StartFromTempCopy("\"" + program().string() + "\"", "skylatch", temp(), libraries());
  ASSERT_EQ(second.outcome, SelfCopy::Started);
  EXPECT_NE(second.folder, first.folder);
}

TEST_F(SelfCopyTest, TheCopyLooksForTheInstallerWhereTheProgramIsInstalled) {
  // The started copy writes down the library folder it was told.
  std::filesystem::remove(program());
  // The script writes to a temporary name and then renames it, so the wait below never reads a
  // half-written file. Because the path is relative, told.txt appearing in the copy's folder shows
  // that the copy runs there.
  testing_support::WriteFile(program(), "#!/bin/sh\nprintf '%s' \"$" + std::string(skylatch::kInstalledLibrariesVariable) +
                                            "\" > told.tmp && mv told.tmp told.txt\n");
  std::filesystem::permissions(program(), std::filesystem::perms::owner_all);
  const auto copy = StartFromTempCopy("\"" + program().string() + "\"", "skylatch", temp(), libraries());
  ASSERT_EQ(copy.outcome, SelfCopy::Started);
  ASSERT_TRUE(wizard_test::WaitUntil([&] { return std::filesystem::exists(copy.folder / "told.txt"); }));
  EXPECT_EQ(testing_support::ReadFile(copy.folder / "told.txt"), libraries().string());

  // The copy reads the Installer's version from there, not from beside itself.
  {
    // ScopedEnv restores the variable at the end of this block; the fake library answers version
    // 1.20.
    testing_support::ScopedEnv told(skylatch::kInstalledLibrariesVariable, SKYLATCH_FAKE_MSI_DIR);
    EXPECT_EQ(skylatch::InstalledLibraryFolder(), SKYLATCH_FAKE_MSI_DIR);
    wizard_test::WizardEnvironment env;
    env.InstallWizardKey();
    skylatch::WizardState state(skylatch::InstalledLibraryFolder());
    ASSERT_TRUE(state.installer.GetVersion());
    EXPECT_EQ(*state.installer.version(), "1.20");
  }
  // Started in place (or told nothing usable), it looks beside itself.
  EXPECT_EQ(skylatch::InstalledLibraryFolder(), platform::ProgramLibraryFolder());
  // A relative folder is not usable and falls back to the program's own library folder.
  testing_support::ScopedEnv relative(skylatch::kInstalledLibrariesVariable, "lib");
  EXPECT_EQ(skylatch::InstalledLibraryFolder(), platform::ProgramLibraryFolder());
}

TEST_F(SelfCopyTest, ArgumentsOrMissingProgramFailTheCopy) {
  // An argument, a missing file and an empty line each fail the copy, yet the new folder is left
  // behind.
  for (const std::string& line : {skylatch::CommandLineOf(program(), {"/silent"}),
                                  "\"" + (dir.path() / "gone.bin").string() + "\"", std::string()}) {
    const auto result = StartFromTempCopy(line, "skylatch", temp(), libraries());
    EXPECT_EQ(result.outcome, SelfCopy::CopyFailed) << line;
    EXPECT_TRUE(std::filesystem::is_directory(result.folder)) << "the folder stays";
  }
  // A temp folder that does not exist fails before any copy is made.
  EXPECT_EQ(StartFromTempCopy("\"" + program().string() + "\"", "skylatch", dir.path() / "no such folder", libraries())
                .outcome,
            SelfCopy::NoTempFolder);
}

TEST_F(SelfCopyTest, StartUpDecisionsAndMessages) {
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  // TMPDIR points the self-copy at the test's temp folder.
  testing_support::ScopedEnv tmp("TMPDIR", temp().string());
  int exitCode = 0;

  skylatch::WizardApp inPlace("\"" + program().string() + "\" -nobootstrap", "skylatch");
  // -nobootstrap runs in place, so initialization goes on.
  EXPECT_TRUE(inPlace.InitApplication(exitCode));

  skylatch::WizardApp copied("\"" + program().string() + "\"", "skylatch");
  // Without the switch the copy is started and this instance stops with -1, showing nothing.
  EXPECT_FALSE(copied.InitApplication(exitCode));
  EXPECT_EQ(exitCode, -1);
  EXPECT_TRUE(seam.calls().empty()) << "the copy starts silently";

  seam.AnswerMessage(platform::ui::kOk);
  skylatch::WizardApp withArgument(skylatch::CommandLineOf(program(), {"/silent"}), "skylatch");
  // An argument makes the copy fail: Message30 is shown once, titled with the program name, and
  // the exit code -2 reaches the system as 254.
  EXPECT_FALSE(withArgument.InitApplication(exitCode));
  EXPECT_EQ(exitCode, -2);
  ASSERT_EQ(seam.calls().size(), 1u);
  EXPECT_EQ(seam.calls()[0].message.text, skylatch::Message30());
  EXPECT_EQ(seam.calls()[0].message.title, "skylatch");
  EXPECT_EQ(static_cast<unsigned char>(exitCode), 254);
}

// With empty hives the wizard key is missing, so Run shows only Message29 and returns -1, which is
// 255 as a process exit status.
TEST(StartupMessageTest, MissingWizardKeyEndsBeforeAnyWindow) {
  wizard_test::App();
  wizard_test::WizardEnvironment env;  // empty hives
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  seam.AnswerMessage(platform::ui::kOk);
  skylatch::WizardApp app("\"/x/skylatch\" -nobootstrap", "skylatch");
  const int exitCode = app.Run();
  EXPECT_EQ(exitCode, -1);
  EXPECT_EQ(static_cast<unsigned char>(exitCode), 255);
  ASSERT_EQ(seam.calls().size(), 1u);
  EXPECT_EQ(seam.calls()[0].kind, platform::ui::ScriptedSeam::CallKind::Message);
  EXPECT_EQ(seam.messageTexts(), QStringList{skylatch::Message29()});
}

}  // namespace
