/*
 * Tests the update wizard's components: registry-driven version reads, the five-component wizard
 * state, update-list URL choice, the Installer library's version export, running detection through
 * named objects, and command-line splitting. ComponentsTest installs the wizard key before every
 * test. UpdateTest adds a local HTTPS server serving the Lumivar list, an installed revision of
 * 4.6.4 and a package folder. That lets a component go through CheckForUpdate, DownloadPackage and
 * Install in that order.
 */
#include "update_wizard/components.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "https_server.h"
#include "platform/named_object.h"
#include "update_wizard/system_support.h"
#include "wizard_test_support.h"

namespace {

using skylatch::LumivarComponent;
using skylatch::NoUpdateAvailableException;
using skylatch::WizardState;
using testing_support::HttpsServer;
using testing_support::ReadFile;
using testing_support::WriteFile;
using wizard_test::SetMachineText;

constexpr const char* kLumivarKey = "SOFTWARE\\Velmora\\Lumivar";
constexpr const char* kWizardKey = "SOFTWARE\\Velmora\\Skylatch";

class ComponentsTest : public ::testing::Test {
 protected:
  // The wizard key must exist before any component is built; without it the constructors throw
  // InstallationDamaged, as MissingWizardKeyIsADamagedInstallation shows.
  void SetUp() override {
    wizard_test::App();
    env.InstallWizardKey();
  }
  // A folder under the test directory that does not exist until a test creates it, so library
  // lookups there fail.
  std::filesystem::path NoLibraries() const { return env.dir.path() / "lib"; }

  wizard_test::WizardEnvironment env;
};

// The accepted length stops at 19 characters: 19 plus the NUL fits, while 20 characters (21 bytes)
// is refused, and a refused read also clears IsInstalled.
TEST_F(ComponentsTest, VersionsUpToNineteenCharacters) {
  const std::string nineteen(19, '9');
  const std::string twenty(20, '2');
  LumivarComponent lumivar;
  EXPECT_FALSE(lumivar.GetVersion());  // no key
  SetMachineText(kLumivarKey, "Revision", nineteen);
  EXPECT_FALSE(lumivar.IsInstalled()) << "nothing is read before GetVersion";
  ASSERT_TRUE(lumivar.GetVersion());
  EXPECT_EQ(*lumivar.version(), nineteen);
  EXPECT_TRUE(lumivar.IsInstalled());
  SetMachineText(kLumivarKey, "Revision", twenty);  // 21 bytes with its NUL
  EXPECT_FALSE(lumivar.GetVersion());
  EXPECT_FALSE(lumivar.IsInstalled());
}

TEST_F(ComponentsTest, StateHoldsFiveComponentsAndFourUpdatable) {
  SetMachineText(kWizardKey, "WebUpdateSite", "https://updates.example/");
  SetMachineText(kWizardKey, "LVUpdatesFile", "https://updates.example/lv.txt");
  SetMachineText(kWizardKey, "ZLVClientUpdatesFile", std::string(1023, 'x'));  // too long with its NUL
  // Built against the empty library folder, so the Installer component finds no msi.dll.
  WizardState state(NoLibraries());
  EXPECT_EQ(state.siteUrl, "https://updates.example/");
  EXPECT_FALSE(state.connected);
  // The Installer component is listed first but is not updatable, so updatable holds the other
  // four in this order.
  ASSERT_EQ(state.components.size(), 5u);
  EXPECT_EQ(state.components[0]->GetName(), "Microsoft Windows Installer");
  EXPECT_FALSE(state.components[0]->IsUpdatable());
  ASSERT_EQ(state.updatable.size(), 4u);
  const char* names[] = {"Velmora Network Quorbit", "Velmora Lumivar", "Velmora ZLV Server", "Velmora ZLV Client"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(state.updatable[i]->GetName(), names[i]);
  EXPECT_EQ(state.lumivar.updateListUrl(), "https://updates.example/lv.txt");
  // The over-long ZLVClientUpdatesFile value is read as an empty URL rather than making the
  // constructor throw.
  EXPECT_EQ(state.zlvClient.updateListUrl(), "");
  EXPECT_TRUE(state.selected.empty());
  // Without the Installer library it reads as not installed.
  EXPECT_FALSE(state.installer.GetVersion());
}

TEST_F(ComponentsTest, MissingWizardKeyIsADamagedInstallation) {
  wizard_test::WizardEnvironment bare;  // other, empty hives
  // Both the whole state and a single component need the wizard key, so each throws in the bare
  // environment.
  EXPECT_THROW(WizardState state(NoLibraries()), skylatch::InstallationDamaged);
  EXPECT_THROW(LumivarComponent lumivar, skylatch::InstallationDamaged);
}

TEST_F(ComponentsTest, QuorbitListFollowsTheInstallerVersion) {
  using skylatch::QuorbitListValue;
  // "10.0" maps the same way as "1.20" while "2.0" does not, so the choice is not a numeric
  // ordering of versions; no version at all takes the plain value.
  EXPECT_EQ(QuorbitListValue(std::string("1.20")), "QBUpdatesFile_msi1");
  EXPECT_EQ(QuorbitListValue(std::string("10.0")), "QBUpdatesFile_msi1");
  EXPECT_EQ(QuorbitListValue(std::string("2.0")), "QBUpdatesFile");
  EXPECT_EQ(QuorbitListValue(std::nullopt), "QBUpdatesFile");

  SetMachineText(kWizardKey, "QBUpdatesFile_msi1", "https://u/qb-msi1.txt");
  SetMachineText(kWizardKey, "QBUpdatesFile", "https://u/qb.txt");
  // The fake folder reports Installer version 1.20, so Quorbit reads the _msi1 value; the empty
  // folder gives no version and the plain value.
  EXPECT_EQ(skylatch::QuorbitComponent(SKYLATCH_FAKE_MSI_DIR).updateListUrl(), "https://u/qb-msi1.txt");
  EXPECT_EQ(skylatch::QuorbitComponent(NoLibraries()).updateListUrl(), "https://u/qb.txt");
}

TEST_F(ComponentsTest, InstallerVersionFromTheLibraryExport) {
  // The version comes from an export of the library loaded from the given folder, not from
  // registry data.
  EXPECT_EQ(skylatch::GetDllVersionString(SKYLATCH_FAKE_MSI_DIR, "msi.dll"), "1.20");
  skylatch::InstallerComponent installer(SKYLATCH_FAKE_MSI_DIR);
  ASSERT_TRUE(installer.GetVersion());
  EXPECT_EQ(*installer.version(), "1.20");
  // Missing library, a library without the export, a name outside the folder.
  EXPECT_THROW(skylatch::GetDllVersionString(NoLibraries(), "msi.dll"), skylatch::W32Exception);
  std::filesystem::create_directories(NoLibraries());
  // A real library lacking the version export, placed under the expected name, so loading succeeds
  // but the lookup fails.
  std::filesystem::copy_file(std::string(LUMIVAR_LIB_DIR) + "/libLV1033.so", NoLibraries() / "msi.dll");
  EXPECT_THROW(skylatch::GetDllVersionString(NoLibraries(), "msi.dll"), skylatch::W32Exception);
  // A relative name that climbs out of the folder is refused.
  EXPECT_THROW(skylatch::GetDllVersionString(SKYLATCH_FAKE_MSI_DIR, "../installer/msi.dll"), skylatch::W32Exception);
}

TEST_F(ComponentsTest, RunningWhileAnyProcessHoldsTheEvent) {
  LumivarComponent lumivar;
  // Lumivar counts as running only while its named event exists; the ZLV server watches a
  // different object, a named mutex.
  EXPECT_FALSE(lumivar.IsRunning());
  {
    auto event = platform::NamedObject::Create(platform::NamedObjectKind::Event, "LumivarShutdownEvent");
    ASSERT_TRUE(event);
    EXPECT_TRUE(lumivar.IsRunning());
    EXPECT_FALSE(skylatch::ZLVServerComponent().IsRunning());
  }
  // Leaving the scope releases the event, so the component no longer reads as running.
  EXPECT_FALSE(lumivar.IsRunning());
  auto mutex = platform::NamedObject::Create(platform::NamedObjectKind::Mutex, "ZLV_Server_Running");
  EXPECT_TRUE(skylatch::ZLVServerComponent().IsRunning());
}

class UpdateTest : public ComponentsTest {
 protected:
  void SetUp() override {
    ComponentsTest::SetUp();
    // The URL is written before the component is created, matching UnreachableListsHaveNoUpdate,
    // which builds a new component for each URL.
    SetMachineText(kWizardKey, "LVUpdatesFile", server.Url("/lv.txt"));
    SetMachineText(kLumivarKey, "Revision", "4.6.4");
    lumivar = std::make_unique<LumivarComponent>();
    // Reads 4.6.4 as the installed version, which CheckForUpdate matches against the first field
    // of each list line.
    lumivar->GetVersion();
    lumivar->SetPackageFolder(env.dir.path());
  }
  // Serves the given text as the list with status 200.
  void List(const std::string& text) { server.Set("/lv.txt", {200, QByteArray::fromStdString(text), {}, true}); }

  HttpsServer server{SKYLATCH_TEST_CA_DIR};
  std::unique_ptr<LumivarComponent> lumivar;
};

TEST_F(UpdateTest, CheckForUpdateChoosesAndNamesThePackage) {
  // Each line is from;to;description;url;command and the "#" line is not an entry; only the second
  // entry starts at 4.6.4, giving 4.6.5, and the local name is the URL's last segment, lv465.sh.
  List("# Lumivar\n4.6.3;4.6.4;old;https://u/old.sh;sh old.sh\n4.6.4;4.6.5;Fixes;https://u/pkg/lv465.sh;sh lv465.sh\n");
  lumivar->CheckForUpdate();
  ASSERT_TRUE(lumivar->HasUpdate());
  EXPECT_EQ(lumivar->update()->version, "4.6.5");
  EXPECT_EQ(lumivar->localFile(), "lv465.sh");

  // An unreadable list leaves the update as it was; a list without a line for
  // the installed version removes it.
  server.Set("/lv.txt", {404, "no", {}, true});
  EXPECT_THROW(lumivar->CheckForUpdate(), NoUpdateAvailableException);
  EXPECT_TRUE(lumivar->HasUpdate());
  List("4.6.3;4.6.4;old;https://u/old.sh;sh old.sh\n");
  EXPECT_THROW(lumivar->CheckForUpdate(), NoUpdateAvailableException);
  EXPECT_FALSE(lumivar->HasUpdate());
}

TEST_F(UpdateTest, UnreachableListsHaveNoUpdate) {
  // A closed port, plain http to the HTTPS server, and an empty URL each throw and leave no
  // update.
  for (const std::string& url : {"https://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/lv.txt",
                                 std::string("http://127.0.0.1:") + std::to_string(server.port()) + "/lv.txt",
                                 std::string()}) {
    SetMachineText(kWizardKey, "LVUpdatesFile", url);
    LumivarComponent product;
    product.GetVersion();
    EXPECT_THROW(product.CheckForUpdate(), NoUpdateAvailableException) << url;
    EXPECT_FALSE(product.HasUpdate());
  }
}

TEST_F(UpdateTest, DownloadInstallAndExitCode) {
  server.Set("/pkg/install.sh", {200, "echo installed > done.txt\nexit 3\n", {}, true});
  List("4.6.4;4.6.5;Fixes;" + server.Url("/pkg/install.sh") + ";sh install.sh");
  lumivar->CheckForUpdate();
  // Writes the package into the package folder under its local file name.
  lumivar->DownloadPackage(nullptr, 0);
  EXPECT_EQ(ReadFile(env.dir.path() / "install.sh"), "echo installed > done.txt\nexit 3\n");
  // The command runs in the package folder; its exit code is handed back.
  EXPECT_EQ(lumivar->Install(), 3);
  EXPECT_EQ(ReadFile(env.dir.path() / "done.txt"), "installed\n");
  // Deleting an already removed file throws rather than passing silently.
  skylatch::DeleteFileOrThrow(lumivar->PackagePath());
  EXPECT_FALSE(std::filesystem::exists(lumivar->PackagePath()));
  EXPECT_THROW(skylatch::DeleteFileOrThrow(lumivar->PackagePath()), skylatch::W32Exception);
}

TEST_F(UpdateTest, InstallWithoutUpdateOrStartableCommand) {
  // Install needs a chosen update first; with one, a program that cannot be started surfaces as
  // W32Exception.
  EXPECT_THROW(lumivar->Install(), NoUpdateAvailableException);
  List("4.6.4;4.6.5;d;https://u/p.sh;no-such-program-for-skylatch --quiet");
  lumivar->CheckForUpdate();
  EXPECT_THROW(lumivar->Install(), skylatch::W32Exception);
}

TEST_F(UpdateTest, CommandsRunWithoutAShell) {
  // Shell syntax in a command reaches the program as plain arguments.
  server.Set("/args.sh", {200, "printf '%s|%s' \"$1\" \"$2\" > out.txt\n", {}, true});
  // The command splits into sh, args.sh, "a&&touch" and "injected", so the script sees those two
  // words as $1 and $2.
  List("4.6.4;4.6.5;d;" + server.Url("/args.sh") + ";sh args.sh a&&touch injected");
  lumivar->CheckForUpdate();
  lumivar->DownloadPackage(nullptr, 0);
  EXPECT_EQ(lumivar->Install(), 0);
  EXPECT_EQ(ReadFile(env.dir.path() / "out.txt"), "a&&touch|injected");
  EXPECT_FALSE(std::filesystem::exists(env.dir.path() / "injected"));
}

TEST_F(UpdateTest, PackageNamesThatLeaveTheFolderAreRefused) {
  // A URL ending in a slash leaves an empty name and ".." names the parent, so both are refused.
  for (const std::string& address : {std::string("https://u/dir/"), std::string("https://u/..")}) {
    List("4.6.4;4.6.5;d;" + address + ";sh x");
    lumivar->CheckForUpdate();
    EXPECT_THROW(lumivar->DownloadPackage(nullptr, 0), skylatch::FileException) << address;
  }
  // A back-slash is a separator where the lists are written.
  List("4.6.4;4.6.5;d;" + server.Url("/..\\..\\evil.sh") + ";sh x");
  lumivar->CheckForUpdate();
  EXPECT_THROW(lumivar->DownloadPackage(nullptr, 0), skylatch::FileException);
  // The name is refused before any request is sent.
  EXPECT_EQ(server.requests().filter("evil").size(), 0);
}

TEST(CommandLineTest, SplitsOnBlanksOutsideQuotes) {
  using skylatch::SplitCommandLine;
  // Runs of blanks separate words, and a blank-only line yields no words.
  EXPECT_EQ(SplitCommandLine("setup.exe /q  /norestart"), (std::vector<std::string>{"setup.exe", "/q", "/norestart"}));
  // Quotes group blanks and are removed even inside a word, so c"d e"f becomes "cd ef".
  EXPECT_EQ(SplitCommandLine("\"my setup.exe\" \"a b\" c\"d e\"f"),
            (std::vector<std::string>{"my setup.exe", "a b", "cd ef"}));
  // Inside quotes a doubled quote yields one literal quote, so "say ""hi""" becomes say "hi".
  EXPECT_EQ(SplitCommandLine("x \"say \"\"hi\"\"\""), (std::vector<std::string>{"x", "say \"hi\""}));
  EXPECT_TRUE(SplitCommandLine("   ").empty());
}

}  // namespace
