// The main window at start-up (caption, status bar, menus and their texts,
// palette check) and the commands of its Help menu: which guide opens and
// what a failed open says, the web links' failure text, the About text.
#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "core/report_road.h"
#include "core/text_lookup.h"
#include "document/program_printer.h"
#include "platform/class_object.h"
#include "platform/ui_seam_scripted.h"
#include "platform/window_screen.h"
#include "preport/printer_dialog.h"
#include "settings/registry_calls.h"
#include "settings/settings_globals.h"
#include "shell/forms/main_window.h"
#include "shell/road/main_commands.h"
#include "support/open_logfile.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/restore_inside.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    testing_support::App();
    testing_support::BindEnglishTexts();
  }
  ~MainWindowTest() override { gProgramDir.clear(); }
  TempDir registry_;
  ScopedEnv registryEnv_{"LUMIVAR_REGISTRY_DIR", registry_.path().string()};
};

TEST_F(MainWindowTest, StartUpState) {
  shell::MainWindow w;
  EXPECT_EQ(w.windowTitle(), "Lumivar");
  EXPECT_FALSE(w.statusBar()->isVisibleTo(&w));
  // Before anything maximises it, the window lies inside the screen's free
  // area (the offscreen screen is smaller than the window's own size).
  ASSERT_NE(w.screen(), nullptr);
  EXPECT_TRUE(w.screen()->availableGeometry().size().expandedTo(w.size()) == w.screen()->availableGeometry().size())
      << w.width() << "x" << w.height();
  EXPECT_FALSE(w.MnuChart()->menuAction()->isVisible());
  EXPECT_TRUE(w.Item("MnuColorPaletteSelection0")->isChecked());
  EXPECT_FALSE(w.Item("MnuColorPaletteSelection1")->isChecked());
  EXPECT_EQ(w.Item("MnuRunFileAReport")->text(), "New AutoReport");
  EXPECT_EQ(w.Item("MnuChartCopy")->text(), "Copy to Clipboard");
  EXPECT_EQ(w.Item("MnuAbout")->text(), "About Lumivar");
  // File > configuration shows once the program installs the dialog.
  EXPECT_FALSE(w.Item("MnuGlobalConfig")->isVisible());
  int configOpened = 0;
  w.SetConfigOpener([&] { ++configOpened; });
  EXPECT_TRUE(w.Item("MnuGlobalConfig")->isVisible());
  w.Item("MnuGlobalConfig")->trigger();
  EXPECT_EQ(configOpened, 1);
  // The window paints StatusBar1.
  StatusBar1().SetText(core::StatusPanel::Text1, "Processing Log File - a.dat");
  ClearStatusBar1(-1);
  EXPECT_TRUE(w.statusBar()->isVisibleTo(&w));
  StatusBar1().SetText(core::StatusPanel::Text2, "Measurement: Vitals");
  RefreshStatusBar1();
  EXPECT_EQ(w.findChild<QLabel*>("Text2")->text(), "Measurement: Vitals");
  ClearStatusBar1(0);
  // The palette items follow the last choice.
  w.Item("MnuColorPaletteSelection1")->trigger();
  EXPECT_FALSE(w.Item("MnuColorPaletteSelection0")->isChecked());
  EXPECT_TRUE(w.Item("MnuColorPaletteSelection1")->isChecked());
  w.MnuColorPaletteSelection_Click(0);
}

// Maximised, then restored: the window comes back inside the screen's free
// area with its frame, so that the status bar at its bottom stays in sight.
TEST_F(MainWindowTest, UnMaximisedTheWindowComesBackInsideTheScreen) {
  shell::MainWindow w;
  testing_support::ExpectRestoredInsideScreen(w);
  // A status text shows the bar, inside the screen.
  const QRect free = w.screen()->availableGeometry();
  SayInStatusBar1(QStringLiteral("Chart added to the report"));
  ASSERT_TRUE(w.statusBar()->isVisible());
  // Laid out once the window system has placed the window (at once offscreen).
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return free.contains(QRect(w.statusBar()->mapToGlobal(QPoint(0, 0)), w.statusBar()->size())); }));
  ClearStatusBar1(0);
}

// Where the window is fitted: moved inside the area, and no larger than it.
TEST(FitInsideTest, FramesComeInsideTheArea) {
  const QRect area(0, 24, 1280, 696);
  const struct {
    QRect frame;
    QRect fitted;
  } cases[] = {
      {{100, 100, 800, 600}, {100, 100, 800, 600}},     // inside already
      {{0, 0, 1280, 736}, {0, 24, 1280, 696}},          // as large as the screen with a title bar
      {{-20, 600, 400, 300}, {0, 420, 400, 300}},       // past the left and the bottom edge
      {{1000, 30, 2000, 2000}, {0, 24, 1280, 696}},     // larger every way
      {{0, 0, 0, 0}, {0, 24, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FitInside(c.frame, area), c.fitted);
  EXPECT_EQ(platform::FitInside({5, 5, 10, 10}, QRect()), QRect(5, 5, 10, 10));
}

// What the window is given so that its frame comes inside the area, where
// the window manager draws frames: the client keeps the frame's margins (a
// title bar of 24 and borders of 1 here), so the frame, not the client,
// lies inside.
TEST(FitInsideTest, AFramedWindowIsGivenTheClientThatPutsItsFrameInside) {
  const QRect area(0, 24, 1280, 696);
  const QMargins frame(1, 24, 1, 1);
  const struct {
    const char* what;
    QRect client;
    QRect given;
  } cases[] = {
      {"inside already", {101, 124, 798, 575}, {101, 124, 798, 575}},
      {"as large as the screen, its title bar above the free area", {1, 24, 1278, 720}, {1, 48, 1278, 671}},
      {"as large as the screen, its title bar inside", {1, 48, 1278, 695}, {1, 48, 1278, 671}},
      {"past the left and the bottom edge", {-19, 624, 398, 275}, {1, 444, 398, 275}},
      {"larger every way", {1001, 54, 1998, 1975}, {1, 48, 1278, 671}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QRect given = platform::FitClientInside(c.client.marginsAdded(frame), c.client, area);
    EXPECT_EQ(given, c.given);
    EXPECT_TRUE(area.contains(given.marginsAdded(frame)));
  }
}

TEST_F(MainWindowTest, PrinterSetupChoosesThePrinterEveryPrintStartsFrom) {
  doc::ScopedNoSystemPrinter noPrinter;
  TempDir registry;
  ScopedEnv registryEnv("LUMIVAR_REGISTRY_DIR", registry.path().string());
  shell::MainWindow w;
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  const auto setup = [&](std::function<int(preport::PrinterDialog&)> person) {
    seam.HandleModal([person](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "Printer Setup");
      auto& printerSetup = dynamic_cast<preport::PrinterDialog&>(dialog);
      EXPECT_EQ(printerSetup.cmdOK()->text(), "OK");
      return person(printerSetup);
    });
    w.Item("MnuPrintSetup")->trigger();
  };
  // Before any choice: the report's page, upright; a chart prints across.
  // A choice cancelled is no error and chooses nothing.
  gCancelled = -1;
  setup([&](preport::PrinterDialog& dialog) {
    EXPECT_EQ(dialog.chosenPage().orientation(), QPageLayout::Portrait);
    EXPECT_TRUE(dialog.Choose(QString(), "A5", QPageLayout::Landscape));
    return 0;
  });
  EXPECT_EQ(gCancelled, 0);
  EXPECT_FALSE(doc::ProgramPrinterName().has_value());
  QPrinter chart;
  doc::StartFromProgramPrinter(chart, QPageSize(QPageSize::Letter));
  EXPECT_EQ(chart.pageLayout().orientation(), QPageLayout::Landscape);
  // OK: every print, and the next setup, starts from the choice; a print
  // into a PDF file asks for its file.
  setup([&](preport::PrinterDialog& dialog) {
    EXPECT_TRUE(dialog.Choose(QString(), "A5", QPageLayout::Landscape));
    dialog.cmdOK()->click();
    return dialog.result();
  });
  EXPECT_EQ(gCancelled, 0);
  QPrinter print;
  doc::StartFromProgramPrinter(print, QPageSize(QPageSize::Letter));
  EXPECT_EQ(print.outputFormat(), QPrinter::PdfFormat);
  EXPECT_EQ(print.outputFileName(), "");
  EXPECT_EQ(print.pageLayout().pageSize().id(), QPageSize::A5);
  EXPECT_EQ(print.pageLayout().orientation(), QPageLayout::Landscape);
  setup([&](preport::PrinterDialog& dialog) {
    EXPECT_EQ(dialog.chosenPage().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(dialog.chosenPage().orientation(), QPageLayout::Landscape);
    return 0;
  });
  EXPECT_EQ(seam.pendingSteps(), 0u);
  doc::ResetProgramPrinter();
}

TEST_F(MainWindowTest, WithoutStringLibrariesTheNumbersShow) {
  TempDir empty;
  ProgramTextLookup() = core::TextLookup(empty.path());
  gLCID = 1033;
  BindStringLibraries();
  {
    shell::MainWindow w;
    EXPECT_EQ(w.Item("MnuPrintSetup")->text(), "1902");
    EXPECT_EQ(w.windowTitle(), "101");
  }
  ProgramTextLookup() = core::TextLookup(platform::ProgramLibraryFolder());
  testing_support::BindEnglishTexts();
}

TEST_F(MainWindowTest, GuideFilesAndFailedOpens) {
  TempDir program;
  std::filesystem::create_directories(program / "Literature");
  const QString folder = QString::fromStdString(program.path().string());
  const QString english = folder + "/Literature/Lumivar Getting Started Guide.pdf";
  const QString japanese = folder + "/Literature/Lumivar Getting Started Guide JP.pdf";
  std::ofstream(english.toStdString()) << "%PDF";
  EXPECT_EQ(shell::GuideFile(1033, folder), english);
  EXPECT_EQ(shell::GuideFile(1036, folder), english);  // no guide of its own
  EXPECT_EQ(shell::GuideFile(1041, folder), english);  // the Japanese guide is missing
  std::ofstream(japanese.toStdString()) << "%PDF";
  EXPECT_EQ(shell::GuideFile(1041, folder), japanese);

  struct Case {
    int result;
    const char* message;
  } const cases[] = {{2, "File not found"}, {5, "Access denied"}, {31, "No association for file extension"},
                     {32, "DLL not found"}, {0, "Unknown error"}, {33, nullptr}};
  gProgramDir = program.path().string();
  gLCID = 1033;
  for (const Case& c : cases) {
    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    if (c.message) seam.AnswerMessage(platform::ui::kOk);
    QString opened;
    shell::OpenGettingStartedGuide([&](const QString& file) {
      opened = file;
      return c.result;
    });
    EXPECT_EQ(opened, english);
    // The shell's reason, after the guide it could not open.
    EXPECT_EQ(seam.messageTexts(), c.message ? QStringList{english + "\n\n" + c.message} : QStringList{});
  }
  // A missing guide says so without asking the desktop.
  std::filesystem::remove(english.toStdString());
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  seam.AnswerMessage(platform::ui::kOk);
  bool asked = false;
  shell::OpenGettingStartedGuide([&](const QString&) {
    asked = true;
    return 33;
  });
  EXPECT_FALSE(asked);
  EXPECT_EQ(seam.messageTexts(), QStringList{english + "\n\nFile not found"});
}

TEST_F(MainWindowTest, WebLinksOpenUnderTheSiteOrSayWhereToBrowse) {
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  // No site set: the failure message, no opener call.
  seam.AnswerMessage(platform::ui::kOk);
  int calls = 0;
  shell::OpenWebLink(shell::WebLink::Update, [&](const QString&) { return ++calls, 33; });
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(seam.calls().size(), 1u);
  EXPECT_EQ(seam.calls()[0].message.style, platform::ui::kOkOnly | platform::ui::kExclamation);
  EXPECT_EQ(seam.calls()[0].message.title, "Lumivar");

  settings::CreateRegistryKey(settings::kProductKey, settings::Hive::LocalMachine);
  settings::SetRegistryValue(settings::kProductKey, settings::Hive::LocalMachine, "WebSite",
                             std::string("https://www.velmora.example/"), settings::kRegSz);
  QString opened;
  shell::OpenWebLink(shell::WebLink::Contact, [&](const QString& url) { return opened = url, 33; });
  EXPECT_EQ(opened, "https://www.velmora.example/comms/contactus");
  seam.AnswerMessage(platform::ui::kOk);
  shell::OpenWebLink(shell::WebLink::Update, [](const QString&) { return 0; });
  EXPECT_EQ(seam.messageTexts().last(),
            "Unable to locate the Lumivar Software Updates website. This feature requires Internet Explorer and an "
            "active internet connection to function.\n\nYou can try manually browsing to "
            "https://www.velmora.example/comms/networkquorbit to look at all Lumivar related information.");
}

TEST_F(MainWindowTest, AboutText) {
  gRevision = "4.6.4";
  gExeRevision = "4.6.4.1";
  gDateCode = "20261214";
  const QStringList lines = shell::AboutText().split('\n');
  ASSERT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[0], "Velmora Lumivar");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Product Revision: 4.6.4");
  EXPECT_EQ(lines[3], "Executable Revision: 4.6.4.1");
  EXPECT_EQ(lines[4], "Date Code: 20261214");
  EXPECT_FALSE(lines[6].isEmpty());
  EXPECT_NE(lines[6], "1005");
  EXPECT_NE(lines[7], "1006");
}

}  // namespace
