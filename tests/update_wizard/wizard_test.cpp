/*
 * Drives the update wizard end to end under a scripted UI seam. Each test serves an update site,
 * update lists and packages from a local HTTPS server and writes product versions into a test
 * registry. It then runs the wizard modally while a drive function presses buttons and waits for
 * pages. Run shows the dialog through the seam's modal hook and queues message-box answers in
 * order. Afterwards it copies the chosen component names and checks that every script step was
 * used. Parameterised suites replay misbehaving list and package servers, and the last test runs a
 * page worker on its own.
 */
#include "update_wizard/wizard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "https_server.h"
#include "platform/named_object.h"
#include "platform/ui_seam_scripted.h"
#include "support/qt_printers.h"
#include "update_wizard/components.h"
#include "update_wizard/system_support.h"
#include "update_wizard/worker_pages.h"
#include "wizard_test_support.h"

namespace {

using namespace std::chrono_literals;
using platform::ui::ScriptedSeam;
using skylatch::CWizard;
using testing_support::HttpReply;
using testing_support::HttpsServer;
using testing_support::ReadFile;
using wizard_test::SetMachineText;
using wizard_test::WaitUntil;

// The wizard's own registry key: tests write the update site and each product's list address under
// it.
constexpr const char* kWizardKey = "SOFTWARE\\Velmora\\Skylatch";

// Looks a control up by object name among the children of the given page; Qt's findChild gives
// null when no child has that name.
template <typename T>
T* Control(CWizard& wizard, int page, const char* id) {
  return wizard.page(page)->findChild<T*>(QString::fromLatin1(id));
}

// A button counts as pressable only when it is both shown and enabled, since the wizard may hide a
// button or only grey it out.
bool Usable(QAbstractButton* button) { return button->isVisible() && button->isEnabled(); }

class WizardFlowTest : public ::testing::Test {
 protected:
  // The site root answers 200 and the wizard key points at it, so by default the check reaches the
  // site. Any seam step the script did not expect becomes a test failure rather than a hang or a
  // silent default.
  void SetUp() override {
    wizard_test::App();
    std::filesystem::create_directories(packages());
    server.Set("/", {200, "Velmora update site", {}, true});
    env.InstallWizardKey(server.Url("/"));
    seam.setFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
  }

  std::filesystem::path packages() const { return env.dir.path() / "packages"; }

  // The product's version goes under its own key, and the list's address under the wizard key; the
  // server then serves the given list text there with a length.
  void InstallLumivar(const std::string& version, const std::string& list) {
    SetMachineText("SOFTWARE\\Velmora\\Lumivar", "Revision", version);
    SetMachineText(kWizardKey, "LVUpdatesFile", server.Url("/lv.txt"));
    server.Set("/lv.txt", {200, QByteArray::fromStdString(list), {}, true});
  }
  void InstallQuorbit(const std::string& version, const std::string& list) {
    SetMachineText("SOFTWARE\\Velmora\\Quorbit", "Version", version);
    SetMachineText(kWizardKey, "QBUpdatesFile", server.Url("/qb.txt"));
    server.Set("/qb.txt", {200, QByteArray::fromStdString(list), {}, true});
  }

  // Runs the wizard modally, as the program does; drive() plays the user
  // while it is shown. Message boxes are answered in order by answers.
  int Run(const std::function<void(CWizard&)>& drive, std::initializer_list<int> answers = {},
          const skylatch::DownloadLimits& limits = {}) {
    // A fresh state per run, with its library folder in the test directory and packages written to
    // the folder made in SetUp.
    skylatch::WizardState state(env.dir.path() / "lib");
    state.SetPackageFolder(packages());
    CWizard wizard(state, QPixmap(16, 16), QPixmap(16, 16), skylatch::WizardTiming{0ms, limits});
    // The seam calls this in place of the real modal loop. The dialog is shown, the drive function
    // plays the user, and the wizard's result is returned once the dialog has closed.
    seam.HandleModal([&](QDialog& dialog) {
      dialog.show();
      drive(wizard);
      EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); })) << "the wizard is still open";
      return dialog.result();
    });
    // Answers are queued after the modal step and are used in this order by the message boxes the
    // wizard raises.
    for (int answer : answers) seam.AnswerMessage(answer);
    const int result = platform::ui::Current().RunModal(wizard);
    // The names are copied before state leaves scope, so tests can still check the selection after
    // Run returns.
    lastSelected.clear();
    for (const auto* component : state.selected) lastSelected.push_back(component->GetName());
    // A queued answer that no message box took means the wizard asked fewer questions than the
    // test expected.
    EXPECT_EQ(seam.pendingSteps(), 0u) << "unused script steps";
    return result;
  }

  // Next through the check and the choice of the update offered.
  static void StartInstalling(CWizard& wizard) {
    Press(wizard, QWizard::NextButton);
    ReachPage(wizard, skylatch::kPageCheckUpdates);
    Press(wizard, QWizard::NextButton);
  }
  // The same; true when the end page follows within the wait.
  static bool InstallTheOfferedUpdate(CWizard& wizard) {
    StartInstalling(wizard);
    return WaitUntil([&] { return wizard.currentId() == skylatch::kPageEnd; });
  }

  static void Press(CWizard& wizard, QWizard::WizardButton which) {
    QAbstractButton* button = wizard.button(which);
    // ASSERT in a void helper returns only from this helper, so the drive function goes on and
    // fails later at its next wait.
    ASSERT_TRUE(WaitUntil([&] { return Usable(button); })) << "button " << int(which) << " never usable";
    button->click();
  }
  static void ReachPage(CWizard& wizard, int page) {
    ASSERT_TRUE(WaitUntil([&] { return wizard.currentId() == page; }))
        << "stuck on page " << wizard.currentId() << ", expected " << page;
  }

  wizard_test::WizardEnvironment env;
  HttpsServer server{SKYLATCH_TEST_CA_DIR};
  ScriptedSeam seam;
  // Declared after seam, so it is destroyed first and the seam is never left installed once it is
  // gone.
  platform::ui::ScopedSeam installed{seam};
  std::vector<std::string> lastSelected;  // names of the components chosen
};

TEST_F(WizardFlowTest, UnreachableSiteListsVersionsAndBackChecksAgain) {
  // A port that nothing listens on makes the site check fail, which sends the wizard to the
  // no-network page.
  SetMachineText(kWizardKey, "WebUpdateSite",
                 "https://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) + "/");
  InstallLumivar("4.6.4", "");
  const int result = Run([&](CWizard& wizard) {
    ReachPage(wizard, skylatch::kPageWelcome);
    EXPECT_EQ(wizard.windowTitle(), "Velmora Skylatch - Page 1");
    Press(wizard, QWizard::NextButton);
    ReachPage(wizard, skylatch::kPageNoNet);
    EXPECT_EQ(wizard.windowTitle(), "Velmora Skylatch - Page 3");
    // Page 1's status boxes as the failed check leaves them: two ticked and the third not.
    EXPECT_TRUE(Control<QCheckBox>(wizard, 1, "1004")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(wizard, 1, "1006")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(wizard, 1, "1005")->isChecked());
    // Only the worker changes a status box.
    Control<QCheckBox>(wizard, 1, "1005")->click();
    EXPECT_FALSE(Control<QCheckBox>(wizard, 1, "1005")->isChecked());

    auto* list = Control<QTreeWidget>(wizard, skylatch::kPageNoNet, "1010");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->headerItem()->text(1), "Information");
    // Every known product gets a row, in this order, with "Not installed" where the registry holds
    // no version.
    const char* rows[][2] = {{"Microsoft Windows Installer", "Not installed"},
                             {"Velmora Network Quorbit", "Not installed"},
                             {"Velmora Lumivar", "4.6.4"}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(list->topLevelItem(i)->text(0), rows[i][0]);
      EXPECT_EQ(list->topLevelItem(i)->text(1), rows[i][1]);
    }
    ASSERT_TRUE(WaitUntil([&] { return Usable(wizard.button(QWizard::BackButton)); }));
    // On the no-network page Back is offered but Cancel stays disabled.
    EXPECT_FALSE(wizard.button(QWizard::CancelButton)->isEnabled());

    // The site is mended meanwhile: Back runs the whole check again.
    SetMachineText(kWizardKey, "WebUpdateSite", server.Url("/"));
    Press(wizard, QWizard::BackButton);
    ReachPage(wizard, skylatch::kPageNoUpdates);  // Lumivar's list value names a list without its version
    EXPECT_FALSE(wizard.button(QWizard::CancelButton)->isEnabled());
    Press(wizard, QWizard::FinishButton);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(seam.messageTexts().isEmpty());
}

TEST_F(WizardFlowTest, NothingInstalledFetchesNoList) {
  const int result = Run([&](CWizard& wizard) {
    Press(wizard, QWizard::NextButton);
    ReachPage(wizard, skylatch::kPageNoUpdates);
    // With no product installed the check still completes, so all three status boxes end ticked;
    // the request log below shows only the site root was fetched.
    for (const char* id : {"1004", "1006", "1005"}) EXPECT_TRUE(Control<QCheckBox>(wizard, 1, id)->isChecked()) << id;
    Press(wizard, QWizard::FinishButton);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(server.requests(), QStringList{"/"});
}

TEST_F(WizardFlowTest, OneUpdateIsChosenInstalledAndCleanedUp) {
  // The script writes its first argument into installed.txt in the current folder. The file is
  // later read from the package folder, which shows that the command runs there with 4.6.5 as its
  // argument.
  server.Set("/pkg/lv465.sh", {200, "echo \"$1\" > installed.txt\n", {}, true});
  // A list line holds the from-version, to-version, notes, package address and install command,
  // separated by semicolons; the line starting with # is skipped.
  InstallLumivar("4.6.4", "# Lumivar\n4.6.4;4.6.5;Faster charts.;" + server.Url("/pkg/lv465.sh") +
                              ";sh lv465.sh 4.6.5\n");
  // This list's only row starts from 1.0, and the installed version is 2.0, so no row matches and
  // nothing is offered for this product although its list is fetched.
  InstallQuorbit("2.0", "1.0;2.0;old;https://x/q.exe;q.exe\n");
  const int result = Run([&](CWizard& wizard) {
    Press(wizard, QWizard::NextButton);
    ReachPage(wizard, skylatch::kPageCheckUpdates);
    auto* list = Control<QTreeWidget>(wizard, skylatch::kPageCheckUpdates, "1010");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Velmora Lumivar");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "4.6.5");
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_EQ(Control<QPlainTextEdit>(wizard, skylatch::kPageCheckUpdates, "1030")->toPlainText(), "Faster charts.");
    Press(wizard, QWizard::NextButton);
    ReachPage(wizard, skylatch::kPageEnd);
    // After the install the progress bar reads 100 and the last status names the deletion of the
    // downloaded package.
    EXPECT_EQ(Control<QProgressBar>(wizard, skylatch::kPageInstall, "1024")->value(), 100);
    EXPECT_EQ(Control<QLabel>(wizard, skylatch::kPageInstall, "1016")->text(),
              "Deleting locally stored update lv465.sh.");
    EXPECT_FALSE(wizard.button(QWizard::CancelButton)->isEnabled());
    Press(wizard, QWizard::FinishButton);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  // Both installed products' lists, in their order, then the package.
  EXPECT_EQ(server.requests(), (QStringList{"/", "/qb.txt", "/lv.txt", "/pkg/lv465.sh"}));
  EXPECT_EQ(ReadFile(packages() / "installed.txt"), "4.6.5\n");
  EXPECT_FALSE(std::filesystem::exists(packages() / "lv465.sh"));
  EXPECT_TRUE(seam.messageTexts().isEmpty());
}

TEST_F(WizardFlowTest, NextFollowsTheCheckedRows) {
  server.Set("/pkg/lv.sh", {200, "true\n", {}, true});
  InstallLumivar("4.6.4", "4.6.4;4.6.5;LV;" + server.Url("/pkg/lv.sh") + ";sh lv.sh\n");
  InstallQuorbit("2.0", "2.0;2.1;QB;https://127.0.0.1:1/qb.exe;qb.exe\n");
  Run([&](CWizard& wizard) {
    Press(wizard, QWizard::NextButton);
    ReachPage(wizard, skylatch::kPageCheckUpdates);
    auto* list = Control<QTreeWidget>(wizard, skylatch::kPageCheckUpdates, "1010");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Row 0 comes from the second product's list and row 1 from the first, in the order the lists
    // are fetched.
    QAbstractButton* next = wizard.button(QWizard::NextButton);
    ASSERT_TRUE(WaitUntil([&] { return Usable(next); }));
    // Unticking one row leaves the other ticked, so Next stays enabled; unticking both disables
    // it, and ticking row 1 again lets the install go on with that row alone.
    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    QCoreApplication::processEvents();
    EXPECT_TRUE(next->isEnabled());
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(WaitUntil([&] { return !next->isEnabled(); }));
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    Press(wizard, QWizard::NextButton);
    ReachPage(wizard, skylatch::kPageEnd);
    Press(wizard, QWizard::FinishButton);
  });
  ASSERT_EQ(lastSelected.size(), 1u);
  EXPECT_EQ(lastSelected[0], "Velmora Lumivar");
  EXPECT_FALSE(server.requests().contains("/qb.exe"));
}

TEST_F(WizardFlowTest, RunningProductIsWarnedTwiceAndFailedDownloadReported) {
  // While this named event exists the product counts as running, which produces both running
  // warnings.
  auto event = platform::NamedObject::Create(platform::NamedObjectKind::Event, "LumivarShutdownEvent");
  ASSERT_TRUE(event);
  // No reply is set for this package path on the server, so its download fails.
  InstallLumivar("4.6.4", "4.6.4;4.6.5;LV;" + server.Url("/pkg/missing.sh") + ";sh missing.sh\n");
  const int result = Run(
      [&](CWizard& wizard) {
        Press(wizard, QWizard::NextButton);
        ReachPage(wizard, skylatch::kPageCheckUpdates);
        Press(wizard, QWizard::NextButton);
        ReachPage(wizard, skylatch::kPageEnd);
        EXPECT_EQ(Control<QProgressBar>(wizard, skylatch::kPageInstall, "1024")->value(), 100);
        Press(wizard, QWizard::FinishButton);
      },
      {platform::ui::kOk, platform::ui::kOk, platform::ui::kOk});
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(seam.messageTexts(),
            (QStringList{"Your Velmora Lumivar application is running. Please shut it down before clicking Ok.",
                         "Your Velmora Lumivar application is still running. Make sure you don't have any instances "
                         "of it running before clicking Ok.",
                         "There was a download error.\nThis update will not be installed."}));
  // Entry 0 of calls() is the wizard's own modal run, so the three messages sit at entries 1 to 3.
  EXPECT_EQ(seam.calls()[1].message.title, "Application running");
  EXPECT_EQ(seam.calls()[3].message.title, "Download error");
  EXPECT_EQ(seam.calls()[3].message.style, platform::ui::kOkOnly | platform::ui::kExclamation);
}

TEST_F(WizardFlowTest, CancelWhileInstallingStopsTheWorker) {
  // The install command waits on a pipe until the test opens it.
  const auto gate = packages() / "gate";
  // The script's cat blocks on this FIFO until a writer opens it, which keeps the install step
  // running for as long as the test needs.
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
  server.Set("/pkg/wait.sh", {200, "cat gate > /dev/null\n", {}, true});
  InstallLumivar("4.6.4", "4.6.4;4.6.5;LV;" + server.Url("/pkg/wait.sh") + ";sh wait.sh\n");
  const int result = Run(
      [&](CWizard& wizard) {
        Press(wizard, QWizard::NextButton);
        ReachPage(wizard, skylatch::kPageCheckUpdates);
        Press(wizard, QWizard::NextButton);
        ReachPage(wizard, skylatch::kPageInstall);
        auto* status = Control<QLabel>(wizard, skylatch::kPageInstall, "1016");
        // Waiting for this status makes sure the cancel falls while the install command runs, not
        // during the download.
        ASSERT_TRUE(WaitUntil([&] { return status->text() == "Installing wait.sh update."; }));
        wizard.reject();  // No: the installation goes on
        EXPECT_TRUE(wizard.isVisible());
        EXPECT_EQ(wizard.currentId(), skylatch::kPageInstall);
        wizard.reject();  // Yes: the worker stops and the wizard closes
        EXPECT_FALSE(wizard.isVisible());
      },
      {platform::ui::kNo, platform::ui::kYes});
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(seam.messageTexts(), (QStringList{"Are you sure you want to exit?", "Are you sure you want to exit?"}));
  EXPECT_EQ(seam.calls()[1].message.title, "Exit confirmation");
  // The install command runs on by itself; let it end.
  const int fd = ::open(gate.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // The worker was stopped before the cleanup that deletes the package, so the downloaded script
  // is still there.
  EXPECT_TRUE(std::filesystem::exists(packages() / "wait.sh"));
}

TEST_F(WizardFlowTest, CancelOnTheWelcomePageClosesAtOnce) {
  const int result = Run([&](CWizard& wizard) {
    ReachPage(wizard, skylatch::kPageWelcome);
    // No message was queued, so the seam's failure handler would flag any confirmation asked on
    // the first page.
    wizard.button(QWizard::CancelButton)->click();
  });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_TRUE(seam.messageTexts().isEmpty());
  EXPECT_TRUE(server.requests().isEmpty());
}

// A server that sends what a good one would (start), then misbehaves.
struct Misbehaviour {
  const char* name;
  // Builds the whole reply from the bytes a good server would send first.
  HttpReply (*reply)(const QByteArray& start);
};

HttpReply CutWithoutClosingTls(const QByteArray& start) {
  // The reply sends the start plus one comment line with no length, then ends the connection
  // without closing TLS. The same list closed cleanly is accepted, as
  // ListClosedCleanlyWithoutALengthIsUsed shows.
  return {200, start + "# the rest never arrives\n", {}, false, {}, 0, {}, true};
}

// Lets gtest print a parameter by its name.
void PrintTo(const Misbehaviour& m, std::ostream* os) { *os << m.name; }

class MisbehavingListTest : public WizardFlowTest, public ::testing::WithParamInterface<Misbehaviour> {};

TEST_P(MisbehavingListTest, OffersNoUpdate) {
  // The empty list is only a placeholder; the next line replaces it with the misbehaving reply.
  InstallLumivar("4.6.4", "");
  server.Set("/lv.txt", GetParam().reply(QByteArray::fromStdString("4.6.4;4.6.5;LV;" + server.Url("/pkg/lv.sh") +
                                                                      ";sh lv.sh\n")));
  const int result = Run([&](CWizard& wizard) {
    Press(wizard, QWizard::NextButton);
    ReachPage(wizard, skylatch::kPageNoUpdates);
    Press(wizard, QWizard::FinishButton);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(seam.messageTexts().isEmpty());
}

// Comment lines after the update's line, far beyond any real list.
const QByteArray kListFiller = "#" + QByteArray(65535, 'x') + "\n";

INSTANTIATE_TEST_SUITE_P(
    Servers, MisbehavingListTest,
    ::testing::Values(Misbehaviour{"CutWithoutClosingTls", &CutWithoutClosingTls},
                      Misbehaviour{"Endless",
                                   [](const QByteArray& start) {
                                     // Without a length, the filler follows every millisecond, a
                                     // hundred times.
                                     return HttpReply{200, start, {}, false, kListFiller, 100, 1ms};
                                   }},
                      Misbehaviour{"AnnouncedTooLarge",
                                   [](const QByteArray& start) {
                                     // The same body, but announced with a length, so the size is
                                     // known from the start.
                                     return HttpReply{200, start, {}, true, kListFiller, 100, 1ms};
                                   }}),
    [](const ::testing::TestParamInfo<Misbehaviour>& p) { return std::string(p.param.name); });

// With no answers queued, rejecting on the choice page must close without a confirmation, or the
// failure handler fires.
TEST_F(WizardFlowTest, ListClosedCleanlyWithoutALengthIsUsed) {
  InstallLumivar("4.6.4", "");
  server.Set("/lv.txt", {200, "4.6.4;4.6.5;LV;https://u/lv.sh;sh lv.sh\n", {}, false});
  Run([&](CWizard& wizard) {
    Press(wizard, QWizard::NextButton);
    ReachPage(wizard, skylatch::kPageCheckUpdates);
    wizard.reject();
  });
}

class MisbehavingPackageTest : public WizardFlowTest, public ::testing::WithParamInterface<Misbehaviour> {};

TEST_P(MisbehavingPackageTest, IsReportedAndLeavesNothing) {
  // Short bounds: four seconds for a package, 1 KiB a second over every two
  // seconds, a megabyte at most; the misbehaving servers go on for 10 s or
  // send far more.
  skylatch::DownloadLimits limits;
  // Over the whole download at most 4 seconds.
  limits.packageTime = 4s;
  // Checked over two-second windows: under 2048 bytes in a window is too slow.
  limits.leastBytesPerSecond = 1024;
  limits.rateWindow = 2s;
  // 1 << 20 is 1,048,576 bytes.
  limits.maxPackageBytes = 1 << 20;
  server.Set("/pkg/lv465.sh", GetParam().reply("echo installed > installed.txt\n"));
  InstallLumivar("4.6.4", "4.6.4;4.6.5;LV;" + server.Url("/pkg/lv465.sh") + ";sh lv465.sh\n");
  const int result = Run(
      [&](CWizard& wizard) {
        // The download must end by the wizard's own limits; otherwise the wait inside times out
        // after ten seconds.
        EXPECT_TRUE(InstallTheOfferedUpdate(wizard)) << "the download never ended";
        Press(wizard, QWizard::FinishButton);
      },
      {platform::ui::kOk}, limits);
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(seam.messageTexts(), QStringList{"There was a download error.\nThis update will not be installed."});
  EXPECT_FALSE(std::filesystem::exists(packages() / "lv465.sh")) << "the partial package stays";
  EXPECT_FALSE(std::filesystem::exists(packages() / "installed.txt")) << "the partial package was run";
}

INSTANTIATE_TEST_SUITE_P(
    Servers, MisbehavingPackageTest,
    ::testing::Values(Misbehaviour{"CutWithoutClosingTls", &CutWithoutClosingTls},
                      Misbehaviour{"Dripping",  // a byte every 100 ms for 10 s: below the least rate
                                   [](const QByteArray& start) {
                                     // One byte every 100 ms is 10 bytes a second, far below 1024,
                                     // so the rate check stops it within its first windows.
                                     return HttpReply{200, start, {}, true, "#", 100, 100ms};
                                   }},
                      Misbehaviour{"DrippingATerabyte",  // as much, announcing a terabyte: over the limit
                                   [](const QByteArray& start) {
                                     // The announced length of 10^12 bytes exceeds the 1 MiB limit
                                     // before the body matters.
                                     return HttpReply{200, start, {}, true, "#", 100, 100ms, false, 1'000'000'000'000};
                                   }},
                      Misbehaviour{"SteadyPastTheDeadline",  // 40 KiB a second for 10 s, 400 KiB in all
                                   [](const QByteArray& start) {
                                     // 4096 bytes ten times a second passes the rate check, but
                                     // the 10 seconds run past the four-second package time.
                                     return HttpReply{200, start, {}, true, QByteArray(4096, '#'), 100, 100ms};
                                   }},
                      Misbehaviour{"Endless",  // without a length, 4 KiB every 5 ms: 8 MB, past the limit
                                   [](const QByteArray& start) {
                                     // 2000 chunks of 4096 bytes come to 8,192,000 bytes, about
                                     // 7.8 times the 1,048,576-byte limit, reached after roughly
                                     // 1.3 seconds.
                                     return HttpReply{200, start, {}, false, QByteArray(4096, '#'), 2000, 5ms};
                                   }}),
    [](const ::testing::TestParamInfo<Misbehaviour>& p) { return std::string(p.param.name); });

TEST_F(WizardFlowTest, PipeAtThePackagePathIsReplaced) {
  // Something else at the package's path (here a pipe nobody reads) is
  // removed and the package written afresh.
  const auto path = packages() / "lv465.sh";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  server.Set("/pkg/lv465.sh", {200, "the package\n", {}, true});
  InstallLumivar("4.6.4", "4.6.4;4.6.5;LV;" + server.Url("/pkg/lv465.sh") +
                              ";sh -c \"test -f lv465.sh && cp lv465.sh installed.txt\"\n");
  // Declared outside the run so that the reader, if started, outlives the drive function; jthread
  // joins it when the test body ends.
  std::jthread reader;
  const int result = Run([&](CWizard& wizard) {
    const bool ended = InstallTheOfferedUpdate(wizard);
    // A download that waits for a reader of the pipe would hang the wizard
    // for ever: read it here so that the test ends.
    if (!ended) reader = std::jthread([&] { (void)ReadFile(path); });
    EXPECT_TRUE(ended) << "the download waits on the pipe";
    ReachPage(wizard, skylatch::kPageEnd);
    Press(wizard, QWizard::FinishButton);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(seam.messageTexts().isEmpty());
  EXPECT_EQ(ReadFile(packages() / "installed.txt"), "the package\n");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WizardFlowTest, CancelWhileDownloadingRemovesThePartialPackage) {
  // The start is 20000 bytes, then one byte every 100 ms for 600 rounds, about a minute, so the
  // download is still running when the test cancels.
  server.Set("/pkg/lv465.sh", {200, QByteArray(20000, '#'), {}, true, "#", 600, 100ms});
  InstallLumivar("4.6.4", "4.6.4;4.6.5;LV;" + server.Url("/pkg/lv465.sh") + ";sh lv465.sh\n");
  const int result = Run(
      [&](CWizard& wizard) {
        StartInstalling(wizard);
        ReachPage(wizard, skylatch::kPageInstall);
        // Waiting for the partial file makes the cancel land mid-download.
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(packages() / "lv465.sh"); }));
        wizard.reject();  // Yes: the download stops and the wizard closes
        EXPECT_FALSE(wizard.isVisible());
      },
      {platform::ui::kYes});
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_FALSE(std::filesystem::exists(packages() / "lv465.sh"));
}

TEST(PageWorkerTest, AFailureIsToldAndDoesNotEndTheProgram) {
  wizard_test::App();
  std::atomic<int> told = 0;
  {
    // The first callable fails with bad_alloc. By the end of the block the second callable has
    // been called exactly once for it, and the exception has not escaped.
    skylatch::PageWorker worker([](skylatch::PageWorker&, std::stop_token) { throw std::bad_alloc(); },
                                [&](skylatch::PageWorker&, std::stop_token) { ++told; });
  }
  EXPECT_EQ(told, 1);
  {
    // A stop is no failure.
    skylatch::PageWorker worker([](skylatch::PageWorker&, std::stop_token) { throw skylatch::StopRequested(); },
                                [&](skylatch::PageWorker&, std::stop_token) { ++told; });
  }
  // StopRequested did not call the second callable, so the count is still one.
  EXPECT_EQ(told, 1);
}

}  // namespace
