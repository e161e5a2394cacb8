#include "update_wizard/wizard_app.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/ui_seam_scripted.h"
#include "wizard_test_support.h"

namespace {

using skylatch::SelfCopy;
using skylatch::StartFromTempCopy;
using testing_support::TempDir;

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
  EXPECT_TRUE(HasNoBootstrapSwitch("\"/x\" --run-nobootstrapped"));
  EXPECT_FALSE(HasNoBootstrapSwitch("\"/x\" -NoBootstrap"));
}

class SelfCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wizard_test::App();
    std::filesystem::create_directories(dir.path() / "my programs");
    std::filesystem::create_directories(temp());
    std::filesystem::copy_file("/bin/true", program());
  }
  std::filesystem::path program() const { return dir.path() / "my programs" / "updater.bin"; }
  std::filesystem::path temp() const { return dir.path() / "temp"; }

  TempDir dir;
};

TEST_F(SelfCopyTest, CopiesIntoANewPrivateFolderAndStartsTheCopy) {
  const auto first = StartFromTempCopy("\"" + program().string() + "\" ", "skylatch", temp());
  ASSERT_EQ(first.outcome, SelfCopy::Started);
  EXPECT_EQ(first.folder.parent_path(), temp());
  EXPECT_EQ(first.folder.filename().string().substr(0, 3), "SKL");
  EXPECT_EQ((std::filesystem::status(first.folder).permissions() & std::filesystem::perms::all),
            std::filesystem::perms::owner_all);
  // Named after the title with ".exe", whatever the started file was called.
  const auto copy = first.folder / "skylatch.exe";
  ASSERT_TRUE(std::filesystem::exists(copy));
  EXPECT_EQ(std::filesystem::file_size(copy), std::filesystem::file_size(program()));
  EXPECT_EQ(::access(copy.c_str(), X_OK), 0);

  const auto second = StartFromTempCopy("\"" + program().string() + "\"", "skylatch", temp());
  ASSERT_EQ(second.outcome, SelfCopy::Started);
  EXPECT_NE(second.folder, first.folder);
}

TEST_F(SelfCopyTest, ArgumentsOrMissingProgramFailTheCopy) {
  for (const std::string& line : {skylatch::CommandLineOf(program(), {"/silent"}),
                                  "\"" + (dir.path() / "gone.bin").string() + "\"", std::string()}) {
    const auto result = StartFromTempCopy(line, "skylatch", temp());
    EXPECT_EQ(result.outcome, SelfCopy::CopyFailed) << line;
    EXPECT_TRUE(std::filesystem::is_directory(result.folder)) << "the folder stays";
  }
  EXPECT_EQ(StartFromTempCopy("\"" + program().string() + "\"", "skylatch", dir.path() / "no such folder").outcome,
            SelfCopy::NoTempFolder);
}

TEST_F(SelfCopyTest, StartUpDecisionsAndMessages) {
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  testing_support::ScopedEnv tmp("TMPDIR", temp().string());
  int exitCode = 0;

  skylatch::WizardApp inPlace("\"" + program().string() + "\" -nobootstrap", "skylatch");
  EXPECT_TRUE(inPlace.InitApplication(exitCode));

  skylatch::WizardApp copied("\"" + program().string() + "\"", "skylatch");
  EXPECT_FALSE(copied.InitApplication(exitCode));
  EXPECT_EQ(exitCode, -1);
  EXPECT_TRUE(seam.calls().empty()) << "the copy starts silently";

  seam.AnswerMessage(platform::ui::kOk);
  skylatch::WizardApp withArgument(skylatch::CommandLineOf(program(), {"/silent"}), "skylatch");
  EXPECT_FALSE(withArgument.InitApplication(exitCode));
  EXPECT_EQ(exitCode, -2);
  ASSERT_EQ(seam.calls().size(), 1u);
  EXPECT_EQ(seam.calls()[0].message.text, skylatch::Message30());
  EXPECT_EQ(seam.calls()[0].message.title, "skylatch");
  EXPECT_EQ(static_cast<unsigned char>(exitCode), 254);
}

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
