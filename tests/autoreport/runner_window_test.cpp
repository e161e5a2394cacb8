// An AutoReport played for real on the interactive report window offscreen:
// the charts land in one section per chapter, the report manager shows and
// the preview opens; the window ends on its first page with the run over. A
// chart without any value is left out, named and counted. The report
// collected on the window before a run comes back whole, pictures and all,
// when the run makes none, and goes with its pictures when the run makes one.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QStatusBar>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "autoreport/window/areport_openers.h"
#include "autoreport/window/frm_areport.h"
#include "autoreport/window/window_driver.h"
#include "charting/areport_state.h"
#include "core/status_bar.h"
#include "core/text_lookup.h"
#include "ireport/window/frm_ireport.h"
#include "platform/file_calls.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preport_state.h"
#include "preport/preview.h"
#include "document/rich_text_box.h"
#include "preport/window/frm_preport_manager.h"
#include "settings/settings_globals.h"
#include "settings/profiles.h"
#include "slot_fixture.h"
#include "support/fault_injection.h"
#include "support/left_out_printer.h"
#include "support/pdf_info.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "../charting/chart_fixture.h"

namespace {

using namespace testing_support;

using autoreport_fixture::Slot;

class RunnerWindowTest : public ChartFixture {
 protected:
  RunnerWindowTest() {
    App();
    gPlotBy = 1;
  }
  ~RunnerWindowTest() override {
    gPlotBy = 0;
    gRunAReport = {};
    gAutoReportMode = 0;
  }
  // The AutoReport `name` of one vitals chapter "Line" whose first slot is `slot`.
  static settings::AReportDefinition LineChapter(const QString& name, const settings::AReportChart& slot) {
    settings::AReportDefinition definition;
    definition.Name = name;
    definition.Layout = settings::MakeDefaultLayout(-1);
    settings::AReportChapter chapter;
    chapter.Name = "Line";
    chapter.MeasType = 0;
    chapter.Include = -1;
    chapter.Charts[0] = slot;
    definition.Chapters.push_back(chapter);
    definition.ChapterCount = 1;
    return definition;
  }
  // The AutoReport "Daily" of that chapter, to be run.
  static void RunDailyLineChapter(const settings::AReportChart& slot) {
    gRunAReport = LineChapter("Daily", slot);
    gAutoReportMode = -1;
  }
};

TEST_F(RunnerWindowTest, ChaptersBecomeSectionsAndThePreviewOpens) {
  Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 3, 2}}),
                          MakeMeasurement(core::kCategoryChannels, 6, {{1, 2, 2}}, {"DLCI 16", "DLCI 17"})})});
  ireport::FrmIReport window;
  gRunAReport = {};
  gRunAReport.Name = "Daily";
  gRunAReport.Layout = settings::MakeDefaultLayout(-1);
  gRunAReport.Layout.Title = "Daily Title";
  for (const auto& [type, name, slot] :
       {std::tuple{std::int16_t{0}, "Line", Slot({9201, 9202}, 0, 0, 10, 1)},
        std::tuple{std::int16_t{core::kCategoryChannels}, "Channels", Slot({9201}, 1, 0, 10, 0)}}) {
    settings::AReportChapter chapter;
    chapter.Name = name;
    chapter.MeasType = type;
    chapter.Include = -1;
    chapter.Charts[0] = slot;
    gRunAReport.Chapters.push_back(chapter);
  }
  gRunAReport.ChapterCount = 2;
  gAutoReportMode = -1;
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  int previews = 0;
  seam.HandleModal([&](QDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), "frmPReportPreview");
    ++previews;
    return 0;
  });
  // Nothing left out: nothing said, the status bar closes empty.
  EXPECT_TRUE(autoreport::RunAReportOn(window).empty());
  EXPECT_FALSE(StatusBar1().Visible());
  EXPECT_EQ(StatusBar1().Text(core::StatusPanel::Text1), "");
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(gAutoReportMode, 0);
  // Both statistics in one summary; one trend of the channel statistic over both streams.
  ASSERT_EQ(gPReportSections.size(), 2u);
  EXPECT_EQ(gPReportSections[0].Title, "Line");
  EXPECT_EQ(gPReportSections[0].KeyKind, preport::SectionKeyKind::Chapter);
  EXPECT_EQ(gPReportSections[0].ElementCount(), 1);
  EXPECT_EQ(gPReportSections[1].Title, "Channels");
  EXPECT_EQ(gPReportSections[1].ElementCount(), 1);
  EXPECT_EQ(gPReportLayout.Title, "Daily Title");
  EXPECT_EQ(gPReportLayoutSet, -1);
  EXPECT_TRUE(window.ReportManager().isVisible());
  EXPECT_EQ(window.ReportManager().TileCount(), 2);
  EXPECT_EQ(gSelPage, 1);
  EXPECT_TRUE(window.BtnMeas(1).isPressed());
  for (const core::MeasPage& page : gMeasPages) {
    EXPECT_EQ(page.SelectedStatCount, 0) << page.Name.toStdString();
  }
  window.ReportManager().hide();
}

// A statistic the logfile never gave a value (every cell -9999) charts as
// "No data": the run leaves its chart out, names it to its caller and
// counts it in the status bar as it closes; the others are added.
TEST_F(RunnerWindowTest, AChartWithoutAnyValueIsLeftOutAndCounted) {
  const auto value = [](int, int s, int, int, int n) { return s == 2 ? -9999.0 : 10.0 * n; };
  Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 3, 2}}, {}, 0, 60, value)})});
  ireport::FrmIReport window;
  RunDailyLineChapter(Slot({9201, 9202, 9203}, 1, 0, 10, 0));  // separately, trends
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  core::StatusBarState atPreview;
  QString inPreview;
  seam.HandleModal([&](QDialog& dialog) {
    atPreview = StatusBar1().state();
    // The preview covers the main window: its own bar says it.
    inPreview = dynamic_cast<preport::FrmPReportPreview&>(dialog).statusBar()->currentMessage();
    return 0;
  });
  const std::vector<preport::LeftOutChart> leftOut = autoreport::RunAReportOn(window);
  // Named by its chapter and the caption it would have had: during a run, the slot's name and the statistic.
  const QString caption = "Slot : " + gMeasPages[0].StatGroups[0].Statistics[1].Name;
  EXPECT_EQ(leftOut, (std::vector<preport::LeftOutChart>{{"Line", caption, preport::LeftOutReason::NoData}}));
  ASSERT_EQ(gPReportSections.size(), 1u);
  EXPECT_EQ(gPReportSections[0].ElementCount(), 2);
  for (const preport::PReportElement& e : gPReportSections[0].Elements) EXPECT_NE(e.Caption, caption);
  const QString said = "The AutoReport \"Daily\" left 1 chart out of the printed report (no data)";
  EXPECT_TRUE(atPreview.visible);
  EXPECT_EQ(atPreview.text(core::StatusPanel::Text1), said);
  EXPECT_EQ(inPreview, said);
  // The window back on its first page, the person's sort and N put back: still said.
  EXPECT_TRUE(StatusBar1().Visible());
  EXPECT_EQ(StatusBar1().Text(core::StatusPanel::Text1), said);
  // Clear Report: the report it spoke of goes, and the word with it.
  gAutoReportMode = 0;
  seam.AnswerMessage(platform::ui::kYes);
  window.PressClearReport();
  EXPECT_EQ(StatusBar1().Text(core::StatusPanel::Text1), "");
  EXPECT_EQ(seam.pendingSteps(), 0u);
  window.ReportManager().hide();
}

// A run whose every chart is left out (the logfile never gave a value)
// makes no report: it says so, opens neither the manager nor the preview
// (whose contents page and blank page would print or save as a report),
// and ends on the window's first page with the status bar empty.
TEST_F(RunnerWindowTest, ARunWhoseChartsAreAllLeftOutMakesNoReport) {
  gLCID = 1033;
  BindStringLibraries();
  const auto none = [](int, int, int, int, int) { return -9999.0; };
  Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 3, 2}}, {}, 0, 60, none)})});
  ireport::FrmIReport window;
  RunDailyLineChapter(Slot({9201, 9202}, 1, 0, 10, 0));  // separately, trends
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  // Only the message is answered: a preview would be an unscripted call.
  seam.AnswerMessage(platform::ui::kOk);
  const std::vector<preport::LeftOutChart> leftOut = autoreport::RunAReportOn(window);
  ASSERT_FALSE(leftOut.empty());
  EXPECT_EQ(gPReportElementCount, 0);
  ASSERT_EQ(seam.messageTexts().size(), 1);
  EXPECT_TRUE(seam.messageTexts().front().startsWith(
      "The AutoReport \"Daily\" made no report: none of its charts could be drawn from these logfiles ("))
      << seam.messageTexts().front().toStdString();
  EXPECT_EQ(seam.pendingSteps(), 0u);
  for (const auto& call : seam.calls()) EXPECT_NE(call.kind, platform::ui::ScriptedSeam::CallKind::Modal);
  EXPECT_FALSE(window.ReportManager().isVisible());
  EXPECT_FALSE(StatusBar1().Visible());
  EXPECT_EQ(StatusBar1().Text(core::StatusPanel::Text1), "");
  EXPECT_EQ(gAutoReportMode, 0);
  EXPECT_EQ(gSelPage, 1);
  EXPECT_TRUE(window.BtnMeas(1).isPressed());
}

// The printed report a person collected on the window before choosing an
// AutoReport, and its text as the report road writes it to a PDF.
class CollectedReportTest : public RunnerWindowTest {
 protected:
  CollectedReportTest() {
    gLCID = 1033;
    BindStringLibraries();
    LoadLogfiles();
  }
  // A line's vitals, whose statistic 2 never gave a value; nothing picked.
  void LoadLogfiles() {
    const auto value = [](int, int s, int, int, int n) { return s == 2 ? -9999.0 : 10.0 * n; };
    Report({MakeLogFile(3, {MakeMeasurement(0, 6, {{1, 3, 2}}, {}, 0, 60, value)})});
  }
  ~CollectedReportTest() override {
    gAReportFromIReport = 0;
    gPReportLayoutSet = 0;
  }

  // Two charts, a note on the first, a preface, and a layout of its own
  // whose footer shows no date (so that two builds of it read alike); the
  // manager left open.
  static void CollectByHand(ireport::FrmIReport& window) {
    window.PressStat(1, true);
    window.PressAddChart();
    window.PressStat(3, true);
    window.PressAddChart();
    ASSERT_EQ(gPReportElementCount, 2);
    preport::FrmPReportManager& manager = window.ReportManager();
    manager.show();
    manager.cmdTile_Click(1);
    manager.txtTile(1)->setPlainText("Checked on site after the outage.");
    manager.cmdPreSum_Click(1);
    manager.txtRTF(1)->setPlainText("Why this line was measured.");
    manager.cmdEditComplete_Click();
    // As the layout dialog commits a layout.
    settings::LayoutProfile layout = settings::MakeDefaultLayout(-1);
    layout.Title = "The line as collected";
    layout.Headers = {"Site 4", "", "Line 2"};
    layout.ShowDate = 0;
    layout.ChartsPerPage = 1;
    gPReportLayout = layout;
    gPReportLayoutSet = -1;
  }
  // The report's text as the road to a PDF writes it.
  QString ReportText() {
    const QString path = QString::fromStdString((dir_ / ("report" + std::to_string(++built_) + ".pdf")).string());
    EXPECT_TRUE(preport::BuildPReport(preport::Output::Pdf, path));
    return testing_support::ToolOutput("pdftotext", {"-layout", path, "-"});
  }
  // "Line Vitals": one chapter of vitals whose one chart is `slot`.
  static settings::AReportDefinition LineVitals(const settings::AReportChart& slot) {
    settings::AReportDefinition definition = LineChapter("Line Vitals", slot);
    definition.Layout.Title = "Line Vitals";
    return definition;
  }
  // The AutoReports button runs `definition`, as its dialog would choose it.
  static void ChooseOnPress(ireport::FrmIReport& window, const settings::AReportDefinition& definition) {
    window.SetAutoReportRunner([&window] { autoreport::RunAReportOn(window); }, 0);
    window.SetAutoReportDialog([definition](QWidget*) {
      gRunAReport = definition;
      gAutoReportMode = -1;
    });
  }
  // The AutoReports button pressed, the question whether the collected
  // report may go answered Yes, and the preview of the report made closed.
  void PressAReportToItsPreview(ireport::FrmIReport& window) {
    seam_.AnswerMessage(platform::ui::kYes);
    seam_.HandleModal([](QDialog& dialog) {
      EXPECT_EQ(dialog.objectName(), "frmPReportPreview");
      return 0;
    });
    window.PressAReport();
    QCoreApplication::processEvents();
    EXPECT_EQ(seam_.pendingSteps(), 0u);
  }
  // The chart pictures of the report in force: each file's name, and its
  // size and a digest of its bytes.
  static std::map<std::string, std::string> ChartPictures() {
    std::map<std::string, std::string> pictures;
    for (const preport::PReportSection& section : gPReportSections) {
      for (const preport::PReportElement& element : section.Elements) {
        const std::filesystem::path file = element.PictureFile.toStdString();
        std::string& seen = pictures[file.filename().string()];
        if (!std::filesystem::exists(file)) {
          seen = "missing";
          continue;
        }
        const std::string bytes = ReadFile(file);
        seen = std::to_string(bytes.size()) + " bytes, sha256 " +
               QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
      }
    }
    return pictures;
  }
  // The names of the files in the process's picture folder.
  static std::set<std::string> PictureFolderFiles() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(preport::ChartPictureFolder().path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  static std::set<std::string> Names(const std::map<std::string, std::string>& pictures) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : pictures) names.insert(name);
    return names;
  }
  // The folder as a new process has it: earlier tests leave their reports' pictures.
  static void EmptyPictureFolder() {
    for (const auto& entry : std::filesystem::directory_iterator(preport::ChartPictureFolder().path())) {
      std::filesystem::remove_all(entry.path());
    }
  }

  platform::ui::ScriptedSeam seam_;
  platform::ui::ScopedSeam installed_{seam_};

 private:
  TempDir dir_;
  int built_ = 0;
};

// A definition that makes no report changes nothing of the report collected
// on the window: its cover (still "Custom"), title, layout, charts, note and
// preface read the same after as before, from the same manager, open as it
// was. Whether that is told before the run (no chapter or chart left in, no
// page for its chapter) or only once its charts are drawn (none holds a
// value, after the person agreed to give the collected report up), and
// however the definition was chosen: here past a dialog that judges nothing.
TEST_F(CollectedReportTest, ARunThatMakesNoReportLeavesTheCollectedReportAsItWas) {
  settings::AReportChart unticked = Slot({9201}, 0, 0, 10, 0);
  unticked.Include = 0;
  const struct {
    const char* name;
    settings::AReportDefinition definition;
    const char* why;
  } cases[] = {
      {"every chapter unticked",
       [] {
         settings::AReportDefinition d = LineVitals(Slot({9201}, 0, 0, 10, 0));
         d.Chapters[0].Include = 0;
         return d;
       }(),
       "makes no report: every chapter is left out"},
      {"every chart unticked", LineVitals(unticked), "makes no report: every chart of its chapters is left out"},
      {"no chapter applies to these logfiles",
       [] {
         settings::AReportDefinition d = LineVitals(Slot({9201}, 0, 0, 10, 0));
         d.Chapters[0].MeasType = core::kCategoryChannels;
         return d;
       }(),
       "makes no report: none of its charts apply to these logfiles"},
      {"every chart drawn without a value", LineVitals(Slot({9202}, 1, 0, 10, 0)),
       "made no report: none of its charts could be drawn from these logfiles"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gRunAReport = {};
    LoadLogfiles();
    ireport::FrmIReport window;
    CollectByHand(window);
    const QString before = ReportText();
    ASSERT_TRUE(before.contains("Report Type: Custom")) << before.toStdString();
    ASSERT_TRUE(before.contains("The line as collected"));
    ASSERT_TRUE(before.contains("Checked on site after the outage."));
    ASSERT_TRUE(before.contains("Why this line was measured."));
    const preport::FrmPReportManager* collected = &window.ReportManager();

    window.SetAutoReportRunner([&window] { autoreport::RunAReportOn(window); }, 0);
    window.SetAutoReportDialog([&c](QWidget*) {
      gRunAReport = c.definition;
      gAutoReportMode = -1;
    });
    QString said;
    seam_.AnswerMessage(platform::ui::kYes);  // Run the AutoReport? The report collected here is removed ...
    seam_.AnswerMessage(platform::ui::kOk, [&said](const platform::ui::MessageRequest& m) { said = m.text; });
    window.PressAReport();
    QCoreApplication::processEvents();
    EXPECT_EQ(seam_.pendingSteps(), 0u);
    EXPECT_TRUE(said.startsWith(QString("The AutoReport \"Line Vitals\" ") + c.why)) << said.toStdString();
    // Told once its charts were drawn, after the question: the collected report is said to be kept.
    EXPECT_EQ(said.endsWith("The printed report collected before the run is kept as it was."),
              QString(c.why).startsWith("made")) << said.toStdString();

    EXPECT_EQ(gAutoReportMode, 0);
    EXPECT_EQ(gRunAReport.Name, "");
    EXPECT_EQ(&window.ReportManager(), collected);
    EXPECT_EQ(preport::CurrentReportManager(), collected);
    EXPECT_TRUE(window.ReportManager().isVisible());
    EXPECT_EQ(window.ReportManager().TileCount(), 2);
    EXPECT_EQ(gPReportLayoutSet, -1);
    EXPECT_EQ(ReportText(), before);
    window.ReportManager().hide();
  }
}

// Through the AutoReports button and the AutoReport dialog itself, as a
// person does it: a definition left with no chapter is refused in the
// dialog, before the question, and the collected report reads the same;
// one that would make a report still asks first, and No leaves the
// collected report as it was, its cover's report type too. Yes lets the run
// replace it.
TEST_F(CollectedReportTest, TheDialogRefusesADefinitionThatMakesNothingBeforeAnythingIsAsked) {
  testing_support::ProfileFolders folders;
  gProfiles = {};
  gProfiles.AReports = {LineVitals(Slot({9201}, 0, 0, 10, 0))};
  ASSERT_TRUE(::SaveProfiles(settings::kAutoReports, false));
  ireport::FrmIReport window;
  autoreport::InstallAReports(window);
  window.SetAutoReportRunner([&window] { autoreport::RunAReportOn(window); }, 0);
  CollectByHand(window);
  const QString before = ReportText();
  const auto run = [&](bool chapterTicked) {
    seam_.HandleModal([this, chapterTicked](QDialog& d) {
      auto& dialog = dynamic_cast<autoreport::FrmAReport&>(d);
      dialog.show();
      dialog.SSActiveTabsAReport().setSelectedTab(dialog.SSActiveTabsAReport().tab(2));
      dialog.chkIncludeChapter().setValue(chapterTicked);
      dialog.cmdOK().click();
      if (dialog.isVisible()) dialog.cmdCancel().click();  // refused: the person gives up
      return dialog.result();
    });
  };

  // Every chapter unticked: said in the dialog, which stays open; no question.
  run(false);
  seam_.AnswerMessage(platform::ui::kOk);
  window.PressAReport();
  QCoreApplication::processEvents();
  EXPECT_EQ(seam_.pendingSteps(), 0u);
  ASSERT_EQ(seam_.messageTexts().size(), 1);
  EXPECT_EQ(seam_.messageTexts().back(),
            "The AutoReport \"Line Vitals\" makes no report: every chapter is left out (\"Include Chapter\" is "
            "ticked on none).");
  EXPECT_EQ(gAutoReportMode, 0);
  EXPECT_EQ(gRunAReport.Name, "");
  EXPECT_EQ(ReportText(), before);

  // Ticked: the question comes first; No keeps everything.
  run(true);
  seam_.AnswerMessage(platform::ui::kNo);
  window.PressAReport();
  QCoreApplication::processEvents();
  EXPECT_EQ(seam_.pendingSteps(), 0u);
  ASSERT_EQ(seam_.messageTexts().size(), 2);
  EXPECT_TRUE(seam_.messageTexts().back().startsWith("Run the AutoReport? The printed report collected here is removed"));
  EXPECT_EQ(gAutoReportMode, 0);
  EXPECT_EQ(gRunAReport.Name, "");
  EXPECT_EQ(ReportText(), before);

  // Yes: the run's report replaces the collected one, and its cover names it.
  run(true);
  PressAReportToItsPreview(window);
  EXPECT_EQ(gRunAReport.Name, "Line Vitals");
  const QString made = ReportText();
  EXPECT_TRUE(made.contains("Report Type: Line Vitals")) << made.toStdString();
  EXPECT_FALSE(made.contains("Why this line was measured."));
  window.ReportManager().hide();
  gProfiles = {};
}

// A run whose one chart's picture could not be written makes no report, and
// the collected report comes back with its pictures as they were, though
// the run numbers its pictures from 1 as the collected report did: its
// picture 1 was opened over any file of that name and removed when the
// write failed part-way (the disk full while it was written, or its close
// failing once every byte was in). Its thumbnails draw those files.
TEST_F(CollectedReportTest, ARunWhosePictureFailsLeavesTheCollectedPicturesAsTheyWere) {
  using platform::files::Call;
  const struct {
    const char* name;
    Call failing;
    int error;
  } cases[] = {
      {"the disk full while the picture is written", Call::Write, ENOSPC},
      {"the picture's close failing after its last byte", Call::Close, EIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyPictureFolder();
    gRunAReport = {};
    LoadLogfiles();
    ireport::FrmIReport window;
    CollectByHand(window);
    const QString before = ReportText();
    const std::map<std::string, std::string> pictures = ChartPictures();
    ASSERT_EQ(Names(pictures), (std::set<std::string>{"1wmf.tmp", "2wmf.tmp"}));
    ASSERT_EQ(PictureFolderFiles(), Names(pictures));
    const preport::FrmPReportManager* collected = &window.ReportManager();

    // The call of the picture's write that fails: the first of its kind
    // after the picture's file was opened.
    bool writingPicture = false;
    bool failed = false;
    testing_support::FailWhere fault([&](Call call, std::string_view path) {
      if (call == Call::Open) writingPicture = path.ends_with("wmf.tmp");
      if (!writingPicture || call != c.failing) return 0;
      writingPicture = false;
      failed = true;
      return c.error;
    });
    ChooseOnPress(window, LineVitals(Slot({9201}, 0, 0, 10, 0)));
    QString said;
    seam_.AnswerMessage(platform::ui::kYes);  // Run the AutoReport? The report collected here is removed ...
    seam_.AnswerMessage(platform::ui::kOk, [](const platform::ui::MessageRequest& m) {
      EXPECT_TRUE(m.text.startsWith("The chart could not be saved")) << m.text.toStdString();
    });
    seam_.AnswerMessage(platform::ui::kOk, [&said](const platform::ui::MessageRequest& m) { said = m.text; });
    {
      platform::files::ScopedHook hook(fault);
      window.PressAReport();
      QCoreApplication::processEvents();
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(seam_.pendingSteps(), 0u);
    EXPECT_TRUE(said.endsWith("The printed report collected before the run is kept as it was.")) << said.toStdString();
    EXPECT_EQ(&window.ReportManager(), collected);
    EXPECT_EQ(ChartPictures(), pictures);
    EXPECT_EQ(PictureFolderFiles(), Names(pictures));
    EXPECT_EQ(ReportText(), before);
    window.ReportManager().hide();
  }
}

// A run that makes a report lets the collected report go, its pictures
// too: the picture folder then holds the pictures of the run's report and
// nothing else, although the collected report had more charts.
TEST_F(CollectedReportTest, ARunThatMakesAReportLeavesNoPictureOfTheCollectedOneBehind) {
  EmptyPictureFolder();
  ireport::FrmIReport window;
  CollectByHand(window);
  ASSERT_EQ(PictureFolderFiles(), (std::set<std::string>{"1wmf.tmp", "2wmf.tmp"}));
  ChooseOnPress(window, LineVitals(Slot({9201}, 0, 0, 10, 0)));
  PressAReportToItsPreview(window);
  ASSERT_EQ(gRunAReport.Name, "Line Vitals");
  const std::map<std::string, std::string> made = ChartPictures();
  EXPECT_EQ(Names(made), std::set<std::string>{"1wmf.tmp"});
  EXPECT_EQ(PictureFolderFiles(), Names(made));
  EXPECT_EQ(window.ReportManager().TileCount(), 1);
  window.ReportManager().hide();
}

TEST_F(RunnerWindowTest, TheWindowKeepsThePersonsSortAndN) {
  Report({MakeLogFile(3, {MakeMeasurement(core::kCategoryChannels, 6, {{1, 2, 2}}, {"DLCI 16", "DLCI 17"})})});
  ireport::FrmIReport window;
  // The person charts together, five streams at a time.
  window.SetSortMode(0);
  window.SetTopN(5);
  gRunAReport = {};
  gRunAReport.Name = "Streams";
  gRunAReport.Layout = settings::MakeDefaultLayout(-1);
  settings::AReportChapter chapter;
  chapter.Name = "Channels";
  chapter.MeasType = core::kCategoryChannels;
  chapter.Include = -1;
  chapter.Charts[0] = Slot({9201}, 1, 0, 10, 0);  // separately: twenty streams a window
  gRunAReport.Chapters.push_back(chapter);
  gRunAReport.ChapterCount = 1;
  gAutoReportMode = -1;
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  seam.HandleModal([](QDialog&) { return 0; });
  autoreport::RunAReportOn(window);
  ASSERT_EQ(gPReportSections.size(), 1u);
  EXPECT_EQ(window.SortMode(), 0);
  EXPECT_EQ(gChartSortMode, 0);
  EXPECT_EQ(window.TopN(), 5);
  window.ReportManager().hide();
}

}  // namespace
