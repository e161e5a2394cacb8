// The road of one report with scripted windows over logfiles the writer
// makes: which windows it opens and closes in which order, a failing file in
// the middle, every file failing, a cancelled selection or AutoReport, and
// what each ending leaves of the previous report.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "charting/time_align.h"
#include "core/report_model.h"
#include "core/report_road.h"
#include "core/status_bar.h"
#include "ireport/window/frm_ireport.h"
#include "logwriter/wan_vitals.h"
#include "platform/controls_list.h"
#include "platform/file_names.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preport_state.h"
#include "preport/window/frm_preport_manager.h"
#include "settings/global_config.h"
#include "settings/profiles_cs.h"
#include "shell/forms/main_window.h"
#include "shell/forms/report_windows.h"
#include "shell/road/chart_commands.h"
#include "shell/road/report_driver.h"
#include "support/qt_app.h"
#include "support/import_fixture.h"

namespace {

namespace lw = logwriter;

lw::LogfileBuilder WanLink(std::int16_t interfaceType) {
  lw::WanLogfile file;
  file.config.Basic->InterfaceType = interfaceType;
  file.samples.resize(4);
  for (std::uint32_t n = 0; n < 4; ++n) file.samples[n].ticks = n * 60000;
  return lw::BuildWanLogfile(file);
}

// Windows that answer from the test and record what the road asked.
class ScriptedWindows final : public shell::ReportWindows {
 public:
  bool MayReplaceReport() override {
    ++asked;
    return !keepReport;
  }
  void ChooseLogfiles() override {
    calls.push_back("ChooseLogfiles");
    saidWhileChoosing.push_back(StatusBar1().Text(core::StatusPanel::Text1));
    if (chosen) {
      gLogFiles = *chosen;
    } else {
      gCancelled = -1;
    }
  }
  void ChooseAutoReport() override {
    calls.push_back("ChooseAutoReport");
    saidWhileChoosing.push_back(StatusBar1().Text(core::StatusPanel::Text1));
    if (!runAutoReport) gAutoReportMode = 0;
  }
  void SetBusy(bool busy) override { calls.push_back(busy ? "Busy" : "NotBusy"); }
  void UnloadReport() override { calls.push_back("UnloadReport"); }
  void LoadReport() override {
    calls.push_back("LoadReport");
    if (loadFails) throw std::runtime_error("cannot load");
  }
  void ShowChartMenu() override { calls.push_back("ShowChartMenu"); }

  std::optional<std::vector<core::LogFileEntry>> chosen;
  bool runAutoReport = true;
  bool loadFails = false;
  bool keepReport = false;  // the answer to "may the open report go?"
  int asked = 0;
  std::vector<std::string> calls;
  // The status bar's text while the logfiles and the AutoReport are chosen.
  std::vector<QString> saidWhileChoosing;
};

class ReportDriverTest : public testing_support::ImportFixture {
 protected:
  ReportDriverTest() {
    gReport = {};
    gAutoReportMode = 0;
  }
  ~ReportDriverTest() override { gReport = {}; }

 public:
  // The entries of these files, as the selection makes them.
  std::vector<core::LogFileEntry> Choose(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files) {
    const std::vector<core::LogFileEntry> current = gLogFiles;
    std::vector<core::LogFileEntry> entries;
    for (const auto& [name, bytes] : files) {
      AddLogfile(bytes, name);
      entries.push_back(gLogFiles.back());
    }
    gLogFiles = current;
    return entries;
  }

 protected:
  // A first report of one T1 link, installed as the road leaves it.
  void PreviousReport() {
    ScriptedWindows w;
    w.chosen = Choose({{"first.dat", WanLink(3).Build()}});
    shell::MainReport(w);
    ASSERT_EQ(gCancelled, 0);
    ASSERT_EQ(gReportInterfaces.size(), 1u);
  }
  static void ExpectPreviousReport() {
    ASSERT_EQ(gLogFiles.size(), 1u);
    EXPECT_EQ(gLogFiles[0].FileName, "first.dat");
    ASSERT_EQ(gReportInterfaces.size(), 1u);
    EXPECT_EQ(gReportInterfaces[0].FileName, "first.dat");
    EXPECT_FALSE(gLogFiles[0].Measurements.empty());
  }
};

TEST_F(ReportDriverTest, ThreeFilesTheSecondFailing) {
  ScriptedWindows w;
  w.chosen = Choose({{"a.dat", WanLink(3).Build()}, {"b.dat", {1, 2, 3}}, {"c.dat", WanLink(4).Build()}});
  w.chosen->at(2).LineSpeedProfile = 5;  // the third keeps its own fields when it moves up
  shell::MainReport(w);
  EXPECT_EQ(gCancelled, 0);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"ChooseLogfiles", "Busy", "UnloadReport", "NotBusy", "LoadReport",
                                               "ShowChartMenu"}));
  ASSERT_EQ(gLogFiles.size(), 2u);
  EXPECT_EQ(gLogFiles[1].FileName, "c.dat");
  EXPECT_EQ(gLogFiles[1].LineSpeedProfile, 5);
  ASSERT_EQ(gReportInterfaces.size(), 2u);
  EXPECT_EQ(Messages().size(), 1);
  // The time alignment was committed for the new report.
  EXPECT_EQ(gTimeAlign.TrimStart, gReportInterfaces[0].StartDate);
  EXPECT_FALSE(StatusBar1().Visible());
}

TEST_F(ReportDriverTest, EndingsLeaveThePreviousReport) {
  struct Case {
    const char* name;
    std::function<void(ScriptedWindows&, ReportDriverTest&)> setup;
    std::vector<std::string> calls;
  } const cases[] = {
      {"selection cancelled", [](ScriptedWindows&, ReportDriverTest&) {}, {"ChooseLogfiles", "NotBusy"}},
      {"every file fails",
       [](ScriptedWindows& w, ReportDriverTest& t) {
         w.chosen = t.Choose({{"x.dat", {1, 2, 3}}, {"y.dat", {4, 5}}});
       },
       {"ChooseLogfiles", "Busy", "NotBusy"}},
      {"AutoReport not chosen",
       [](ScriptedWindows& w, ReportDriverTest& t) {
         w.chosen = t.Choose({{"z.dat", WanLink(4).Build()}});
         w.runAutoReport = false;
         gAutoReportMode = -1;
       },
       {"ChooseLogfiles", "ChooseAutoReport", "NotBusy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PreviousReport();
    ScriptedWindows w;
    c.setup(w, *this);
    shell::MainReport(w);
    EXPECT_EQ(gCancelled, -1);
    EXPECT_EQ(gAutoReportMode, 0);
    EXPECT_EQ(w.calls, c.calls);
    ExpectPreviousReport();
    EXPECT_FALSE(StatusBar1().Visible());
    seam.clear();
  }
}

TEST_F(ReportDriverTest, KeepingTheOpenReportEndsTheRoadBeforeAnythingIsChosen) {
  PreviousReport();
  ScriptedWindows w;
  w.chosen = Choose({{"z.dat", WanLink(4).Build()}});
  w.keepReport = true;
  gAutoReportMode = -1;  // New AutoReport
  shell::MainReport(w);
  EXPECT_EQ(w.asked, 1);
  EXPECT_TRUE(w.calls.empty());
  EXPECT_EQ(gCancelled, -1);
  EXPECT_EQ(gAutoReportMode, 0);  // no run starts on the open report
  ExpectPreviousReport();
}

// What the bar says of the open report (an AutoReport's closing word, a PDF
// written) is gone while a new report's logfiles and AutoReport are chosen;
// it stays when the person keeps the open report.
TEST_F(ReportDriverTest, TheOpenReportsWordGoesWithANewReport) {
  const QString closing = "The AutoReport \"Daily\" left 6 charts out of the printed report (no data)";
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "the open report kept" : "a new AutoReport");
    SayInStatusBar1(closing);
    ScriptedWindows w;
    w.chosen = Choose({{"a.dat", WanLink(3).Build()}});
    w.keepReport = keep;
    gAutoReportMode = -1;
    shell::MainReport(w);
    if (keep) {
      EXPECT_TRUE(w.saidWhileChoosing.empty());
      EXPECT_EQ(StatusBar1().Text(core::StatusPanel::Text1), closing);
    } else {
      EXPECT_EQ(w.saidWhileChoosing, (std::vector<QString>{"", ""}));
    }
  }
  ClearStatusBar1(0);
}

TEST_F(ReportDriverTest, AnAutoReportRoadKeepsItsMode) {
  ScriptedWindows w;
  w.chosen = Choose({{"a.dat", WanLink(3).Build()}});
  gAutoReportMode = -1;
  shell::MainReport(w);
  EXPECT_EQ(gCancelled, 0);
  EXPECT_EQ(gAutoReportMode, -1);
  EXPECT_EQ(w.calls[1], "ChooseAutoReport");
}

TEST_F(ReportDriverTest, AWindowThatCannotLoadEndsTheRoad) {
  ScriptedWindows w;
  w.chosen = Choose({{"a.dat", WanLink(3).Build()}});
  w.loadFails = true;
  shell::MainReport(w);
  EXPECT_EQ(gCancelled, -1);
  EXPECT_EQ(w.calls.back(), "NotBusy");
}

}  // namespace

namespace {

TEST_F(ReportDriverTest, LogfilesNamedOnTheCommandLineOpenTheFirstEight) {
  testing_support::App();
  QStringList paths;
  for (int i = 1; i <= 9; ++i) paths << AddLogfile(WanLink(3).Build(), "link" + std::to_string(i) + ".dat");
  gLogFiles.clear();
  shell::MainWindow main;
  shell::ProgramReportWindows windows(main);
  windows.ChooseNext(paths);
  shell::MainReport(windows);
  EXPECT_EQ(gCancelled, 0);
  ASSERT_EQ(gLogFiles.size(), 8u);
  EXPECT_EQ(gLogFiles[7].FileName, "link8.dat");
  EXPECT_NE(main.ReportWindow(), nullptr);
  EXPECT_TRUE(main.MnuChart()->menuAction()->isVisible());
}

TEST_F(ReportDriverTest, ANewReportAsksFirstWhenThePrintedReportHoldsSomething) {
  testing_support::App();
  const QString first = AddLogfile(WanLink(3).Build(), "first.dat");
  const QString second = AddLogfile(WanLink(4).Build(), "second.dat");
  gLogFiles.clear();
  shell::MainWindow main;
  shell::ProgramReportWindows windows(main);
  main.SetReportStarter([&] { shell::MainReport(windows); });
  QAction& newInteractive = *main.Item("MnuRunFileIReport");
  platform::ui::ScriptedSeam script;
  platform::ui::ScopedSeam installed(script);

  // A report whose printed report is empty goes without a question.
  for (int road = 0; road < 2; ++road) {
    windows.ChooseNext({first});
    newInteractive.trigger();
    ASSERT_EQ(gCancelled, 0);
  }
  EXPECT_TRUE(script.calls().empty());

  // A chart with a note, and a preface.
  QPointer<QWidget> open = main.ReportWindow();
  auto* report = dynamic_cast<ireport::FrmIReport*>(open.data());
  ASSERT_NE(report, nullptr);
  report->PressStat(1, true);
  report->PressAddChart();
  ASSERT_EQ(gPReportElementCount, 1);
  preport::FrmPReportManager& manager = report->ReportManager();
  manager.cmdTile_Click(1);
  manager.txtTile(1)->setPlainText("Busy hour.");
  manager.cmdPreSum_Click(1);
  manager.txtRTF(1)->setPlainText("Preface.");
  manager.cmdEditComplete_Click();

  // No: nothing is chosen or read, and the report stays whole.
  script.AnswerMessage(platform::ui::kNo);
  windows.ChooseNext({second});
  newInteractive.trigger();
  ASSERT_EQ(script.calls().size(), 1u);
  EXPECT_EQ(script.calls()[0].message.style & 7, platform::ui::kYesNo);
  EXPECT_EQ(script.calls()[0].message.style & platform::ui::kDefaultButton2, platform::ui::kDefaultButton2);
  EXPECT_EQ(gCancelled, -1);
  EXPECT_EQ(main.ReportWindow(), open.data());
  ASSERT_EQ(gLogFiles.size(), 1u);
  EXPECT_EQ(gLogFiles[0].FileName, "first.dat");
  EXPECT_EQ(gPReportElementCount, 1);
  EXPECT_EQ(gPReportSections.at(0).Elements.at(0).HasNote, -1);
  EXPECT_EQ(manager.txtTile(1)->toPlainText(), "Busy hour.");
  EXPECT_EQ(manager.txtRTF(1)->toPlainText(), "Preface.");
  EXPECT_EQ(preport::CurrentReportManager(), &manager);

  // A New AutoReport asks too; No leaves no run pending.
  script.AnswerMessage(platform::ui::kNo);
  main.Item("MnuRunFileAReport")->trigger();
  EXPECT_EQ(gAutoReportMode, 0);
  EXPECT_EQ(gPReportElementCount, 1);

  // Yes: the new report, with an empty printed report.
  script.AnswerMessage(platform::ui::kYes);
  newInteractive.trigger();
  EXPECT_EQ(gCancelled, 0);
  EXPECT_TRUE(open.isNull());
  ASSERT_EQ(gLogFiles.size(), 1u);
  EXPECT_EQ(gLogFiles[0].FileName, "second.dat");
  EXPECT_EQ(gPReportElementCount, 0);
  auto* next = dynamic_cast<ireport::FrmIReport*>(main.ReportWindow());
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->ReportManager().HasContent());
  EXPECT_EQ(script.pendingSteps(), 0u);
}

// File > Exit and the close box ask first while the printed report holds
// something, as a new report does; No keeps the program and the report.
// Yes ends the program, a chart shown full screen or not.
TEST_F(ReportDriverTest, ExitAsksFirstWhenThePrintedReportHoldsSomething) {
  testing_support::App();
  const QString first = AddLogfile(WanLink(3).Build(), "first.dat");
  gLogFiles.clear();
  shell::MainWindow main;
  shell::ProgramReportWindows windows(main);
  platform::ui::ScriptedSeam script;
  platform::ui::ScopedSeam installed(script);
  QAction& exit = *main.Item("MnuExit");

  // Nothing collected: Exit goes without a question.
  main.show();
  windows.ChooseNext({first});
  shell::MainReport(windows);
  ASSERT_EQ(gCancelled, 0);
  exit.trigger();
  EXPECT_FALSE(main.isVisible());
  EXPECT_TRUE(script.calls().empty());

  main.show();
  auto* report = dynamic_cast<ireport::FrmIReport*>(main.ReportWindow());
  ASSERT_NE(report, nullptr);
  report->PressStat(1, true);
  report->PressAddChart();
  ASSERT_EQ(gPReportElementCount, 1);
  for (const char* how : {"File > Exit", "the close box"}) {
    SCOPED_TRACE(how);
    script.AnswerMessage(platform::ui::kNo);
    if (how[0] == 'F') {
      exit.trigger();
    } else {
      main.close();
    }
    ASSERT_FALSE(script.calls().empty());
    const platform::ui::MessageRequest& asked = script.calls().back().message;
    EXPECT_TRUE(asked.text.startsWith("Exit Lumivar? The printed report collected here is removed"))
        << asked.text.toStdString();
    EXPECT_EQ(asked.style & 7, platform::ui::kYesNo);
    EXPECT_EQ(asked.style & platform::ui::kDefaultButton2, platform::ui::kDefaultButton2);
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.ReportWindow(), report);
    EXPECT_EQ(gPReportElementCount, 1);
  }

  // Yes, with the chart shown full screen: the program ends.
  ASSERT_NE(shell::ChartFullScreen(&main), nullptr);
  script.AnswerMessage(platform::ui::kYes);
  QTimer::singleShot(0, &main, [&exit] { exit.trigger(); });
  QTimer stillRunning;
  stillRunning.setSingleShot(true);
  QObject::connect(&stillRunning, &QTimer::timeout, [] { QApplication::exit(1); });
  stillRunning.start(5000);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(main.isVisible());
  EXPECT_EQ(script.pendingSteps(), 0u);
}

// File > Configuration while a report is open: the chart style made there is
// listed in the report's chart-style list and picked, as it is in force.
TEST_F(ReportDriverTest, AChartStyleMadeInTheConfigurationReachesTheOpenReport) {
  testing_support::App();
  testing_support::ProfileFolders folders;
  const QString file = AddLogfile(WanLink(3).Build(), "first.dat");
  gLogFiles.clear();
  shell::MainWindow main;
  shell::ProgramReportWindows windows(main);
  windows.ChooseNext({file});
  shell::MainReport(windows);
  auto* report = dynamic_cast<ireport::FrmIReport*>(main.ReportWindow());
  ASSERT_NE(report, nullptr);
  const auto* list = report->findChild<const platform::controls::ListBox*>("comboChartStyles");
  ASSERT_NE(list, nullptr);
  const int before = list->count();

  class Named final : public settings::ProfileInputRunner {
   public:
    bool EditNames(int, QString& name, QString&, std::int16_t*) override {
      name = "Line, Large";
      return true;
    }
    bool EditLineSpeedEntry(settings::LineSpeedEntry&) override { return false; }
    bool EditChannelEntry(settings::ChannelEntry&, const std::vector<settings::ChannelEntry>&) override {
      return false;
    }
  };
  main.SetConfigOpener([] {
    settings::GlobalConfigModel config;
    Named typed;
    config.Add(settings::kChartStyles, typed);
    config.Ok({});
  });
  main.Item("MnuGlobalConfig")->trigger();
  ASSERT_EQ(list->count(), before + 1);
  EXPECT_EQ(list->itemText(before), "Line, Large");
  EXPECT_EQ(list->text(), "Line, Large");
  EXPECT_EQ(gCurrentChartStyle.Name, "Line, Large");
  gProfiles = {};
  gCurrentChartStyle = settings::MakeDefaultChartStyle(-1);
}

// A logfile whose name is not UTF-8 (Latin-1 "café", the "é" one byte
// 0xE9) named on the command line: its bytes reach the file, and it opens.
TEST_F(ReportDriverTest, ALogfileNamedInLatin1OnTheCommandLineOpens) {
  testing_support::App();
  const std::string name = "caf\xe9.dat";
  const std::filesystem::path path = dir / name;
  WanLink(3).Write(path);
  const std::string bytes = path.native();
  const char* const argv[] = {"lumivar", bytes.c_str(), nullptr};
  const QStringList files = platform::ArgumentsFromBytes(2, argv).mid(1);
  gLogFiles.clear();
  shell::MainWindow main;
  shell::ProgramReportWindows windows(main);
  windows.ChooseNext(files);
  shell::MainReport(windows);
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("\n").toStdString();
  ASSERT_EQ(gLogFiles.size(), 1u);
  EXPECT_EQ(gLogFiles[0].FileName, platform::FileNameFromBytes(name));
  EXPECT_FALSE(gLogFiles[0].Measurements.empty());
  EXPECT_NE(main.ReportWindow(), nullptr);
}

}  // namespace
