// The import and export dialog offscreen over a scripted seam: what lives in
// the window (the file dialogs' requests, the refusals, which buttons show,
// the rows chosen) and its button in the configuration dialog.
#include "settings/config_ui/frm_profile_io.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

#include "core/status_bar.h"
#include "platform/ui_seam_scripted.h"
#include "settings/config_ui/frm_global_config.h"
#include "settings/profiles.h"
#include "settings/settings_globals.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace settings;
using platform::ui::FileRequest;
using platform::ui::ScriptedSeam;
using testing_support::ScopedEnv;
using testing_support::TempDir;

void AddStyle(double id, const char* name) {
  ChartStyle style = MakeDefaultChartStyle(-1);
  style.ID = id;
  style.Name = name;
  gProfiles.ChartStyles.push_back(style);
}

QStringList Rows(const QListWidget& list) {
  QStringList rows;
  for (int i = 0; i < list.count(); ++i) rows << list.item(i)->text();
  return rows;
}

void Choose(QListWidget& list, std::initializer_list<int> rows) {
  list.clearSelection();
  for (int r : rows) list.item(r)->setSelected(true);
}

class ProfileIODialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::App();
    gLCID = 1033;
    BindStringLibraries();
    ApplyFreshSettings();
    gProgramDir = program_.path().string();
    gProfiles = gImportProfiles = gExportProfiles = {};
    gCurrentChartStyle = {};
  }
  void TearDown() override {
    gProfiles = gImportProfiles = gExportProfiles = {};
    gProgramDir.clear();
  }

  TempDir data_;
  TempDir program_;
  TempDir hives_;
  ScopedEnv dataEnv_{"LUMIVAR_DATA_DIR", data_.path().string()};
  ScopedEnv hivesEnv_{"LUMIVAR_REGISTRY_DIR", hives_.path().string()};
  ScriptedSeam seam_;
  platform::ui::ScopedSeam installed_{seam_};
};

TEST_F(ProfileIODialogTest, ExportThenImportAndMergeThroughTheWindow) {
  AddStyle(40001, "one");
  AddStyle(40002, "two");
  AddStyle(40003, "three");
  FrmProfileIO dialog;
  EXPECT_EQ(dialog.lblTitle->text(), "Import/Export Profiles");
  EXPECT_EQ(dialog.comboProfileType->currentText(), "Chart Styles");
  EXPECT_EQ(Rows(*dialog.listProfiles), QStringList({"one", "two", "three"}));
  for (QPushButton* b : dialog.cmdImport) EXPECT_TRUE(b->isHidden());

  // Nothing chosen: a refusal, no file dialog.
  seam_.AnswerMessage(platform::ui::kOk);
  dialog.cmdExportFile_Click();
  ASSERT_EQ(seam_.calls().size(), 1u);
  EXPECT_EQ(seam_.calls()[0].message.text, "Please select at least 1 profile to export");
  EXPECT_EQ(seam_.calls()[0].message.style, platform::ui::kOkOnly | platform::ui::kExclamation);

  const fs::path file = data_.path() / "styles.lvf";
  Choose(*dialog.listProfiles, {2, 0});
  seam_.ChooseFilesAnswer(QStringList{QString::fromStdString(file.string())});
  dialog.cmdExportFile_Click();
  ASSERT_EQ(seam_.calls().size(), 2u);
  const FileRequest& save = seam_.calls()[1].file;
  EXPECT_EQ(save.mode, FileRequest::Mode::Save);
  EXPECT_EQ(save.caption, "Select Export Filename");
  EXPECT_EQ(save.directory, "Exported ChartStyles");
  EXPECT_EQ(save.filter, "All Profiles (*.lvf);;All Files (*.*)");
  EXPECT_EQ(save.defaultExtension, "lvf");
  ASSERT_TRUE(fs::exists(file));

  // Another store: a cancelled open dialog changes nothing; then the file.
  gProfiles = {};
  AddStyle(40003, "three here");
  dialog.cmdRestore_Click();
  seam_.ChooseFilesAnswer(std::nullopt);
  dialog.cmdImportFile_Click();
  EXPECT_EQ(Rows(*dialog.listProfiles), QStringList({"three here"}));
  seam_.ChooseFilesAnswer(QStringList{QString::fromStdString(file.string())});
  dialog.cmdImportFile_Click();
  EXPECT_EQ(seam_.calls().back().file.caption, "Select Import File");
  EXPECT_EQ(seam_.calls().back().file.mode, FileRequest::Mode::Open);
  EXPECT_EQ(Rows(*dialog.listProfiles), QStringList({"one", "three"}));
  for (QPushButton* b : dialog.cmdImport) EXPECT_FALSE(b->isHidden());

  Choose(*dialog.listProfiles, {0, 1});
  dialog.cmdImport[0]->click();
  EXPECT_EQ(Rows(*dialog.listProfiles), QStringList({"three here", "one"}));
  for (QPushButton* b : dialog.cmdImport) EXPECT_TRUE(b->isHidden());
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

TEST_F(ProfileIODialogTest, OnlyExitCloses) {
  FrmProfileIO dialog;
  dialog.show();
  dialog.reject();  // Escape
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  dialog.cmdCancel->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(ProfileIODialogTest, AnEmptyImportRefusesMergeAndReplace) {
  AddStyle(40001, "live");
  FrmProfileIO dialog;
  const fs::path file = data_.path() / "empty.lvf";
  testing_support::WriteFile(file, "");
  seam_.ChooseFilesAnswer(QStringList{QString::fromStdString(file.string())});
  dialog.cmdImportFile_Click();
  EXPECT_EQ(dialog.comboProfileType->currentIndex(), 0);
  EXPECT_EQ(dialog.listProfiles->count(), 0);
  for (int i : {0, 1}) {
    seam_.AnswerMessage(platform::ui::kOk);
    dialog.cmdImport[static_cast<std::size_t>(i)]->click();
    EXPECT_EQ(seam_.messageTexts().back(), "Please select at least 1 profile to import");
  }
  ASSERT_EQ(gProfiles.ChartStyles.size(), 1u);
}

// The configuration dialog's button opens the dialog and then shows what it
// changed, the chart style being edited included.
TEST_F(ProfileIODialogTest, TheConfigurationDialogRefillsItsListsAfterwards) {
  AddStyle(40001, "first");
  AddStyle(40002, "second");
  FrmGlobalConfig config({}, {});
  EXPECT_FALSE(config.cmdProfileIO->isHidden());
  config.model().SelectProfile(kChartStyles, 0);
  ASSERT_EQ(gCurrentChartStyle.Name, "first");
  seam_.HandleModal([](QDialog& d) {
    auto& io = dynamic_cast<FrmProfileIO&>(d);
    // Replace the styles with the second one only.
    Choose(*io.listProfiles, {1});
    io.cmdImport[1]->click();
    io.cmdCancel->click();
    return static_cast<int>(QDialog::Rejected);
  });
  config.cmdProfileIO->click();
  EXPECT_EQ(seam_.pendingSteps(), 0u);
  ASSERT_EQ(gProfiles.ChartStyles.size(), 1u);
  EXPECT_EQ(config.PVListBoxProfiles[kChartStyles]->topLevelItemCount(), 1);
  // The style being edited is the one now in the selected row, so editing it
  // cannot store the dropped style back.
  ASSERT_EQ(config.model().selectedProfile(kChartStyles), 0);
  EXPECT_EQ(gCurrentChartStyle.Name, "second");
  EXPECT_EQ(config.PVListBoxProfiles[kChartStyles]->topLevelItem(0)->text(0), "second");
}

// Export, Merge and Replace say in the status bar what was written where;
// a file that could not be written has its message, and no earlier
// export's word stands beside it.
TEST_F(ProfileIODialogTest, WhatWasWrittenWhereIsSaidInTheStatusBar) {
  const auto said = [] { return StatusBar1().Text(core::StatusPanel::Text1); };
  ClearStatusBar1(0);
  AddStyle(40001, "one");
  AddStyle(40002, "two");
  AddStyle(40003, "three");
  AReportDefinition weekly;
  weekly.ID = 41000;
  weekly.Name = "Weekly";
  gProfiles.AReports.push_back(weekly);
  FrmProfileIO dialog;
  ASSERT_EQ(dialog.comboProfileType->currentText(), "AutoReports");
  const QString reports = QString::fromStdString((data_.path() / "reports.lvf").string());
  Choose(*dialog.listProfiles, {0});
  seam_.ChooseFilesAnswer(QStringList{reports});
  dialog.cmdExportFile_Click();
  EXPECT_EQ(said(), "Exported 1 profile to " + reports);
  EXPECT_TRUE(StatusBar1().Visible());

  dialog.comboProfileType->setCurrentIndex(1);
  const QString styles = QString::fromStdString((data_.path() / "styles.lvf").string());
  Choose(*dialog.listProfiles, {0, 2});
  seam_.ChooseFilesAnswer(QStringList{styles});
  dialog.cmdExportFile_Click();
  EXPECT_EQ(said(), "Exported 2 profiles to " + styles);

  // A name under a file, which no folder holds: the store says so, and the
  // bar says nothing beside it or after it.
  testing_support::WriteFile(data_.path() / "plain", "");
  const QString nowhere = QString::fromStdString((data_.path() / "plain" / "x.lvf").string());
  seam_.ChooseFilesAnswer(QStringList{nowhere});
  seam_.AnswerMessage(platform::ui::kOk, [&](const platform::ui::MessageRequest&) {
    EXPECT_EQ(said(), "");
    EXPECT_FALSE(StatusBar1().Visible());
  });
  dialog.cmdExportFile_Click();
  ASSERT_FALSE(seam_.messageTexts().isEmpty()) << said().toStdString();
  EXPECT_TRUE(seam_.messageTexts().last().contains(nowhere)) << seam_.messageTexts().last().toStdString();
  EXPECT_EQ(said(), "");

  // Another store, which has "three" already: Merge takes "one" only, for
  // the configuration's OK to save.
  gProfiles.ChartStyles.clear();
  AddStyle(40003, "three here");
  dialog.cmdRestore_Click();
  seam_.ChooseFilesAnswer(QStringList{styles});
  dialog.cmdImportFile_Click();
  Choose(*dialog.listProfiles, {0, 1});
  dialog.cmdImport[0]->click();
  EXPECT_EQ(said(), "Merged 1 of 2 profiles into Chart Styles; OK in the configuration saves them");

  // AutoReports are written at once: Replace says where.
  gProfiles.AReports.clear();
  seam_.ChooseFilesAnswer(QStringList{reports});
  dialog.cmdImportFile_Click();
  ASSERT_EQ(dialog.comboProfileType->currentText(), "AutoReports");
  Choose(*dialog.listProfiles, {0});
  dialog.cmdImport[1]->click();
  const fs::path own = OwnProfileFile(kAutoReports);
  EXPECT_EQ(said(), "Replaced the AutoReports by 1 profile, saved to " + QString::fromStdString(own.string()));
  EXPECT_TRUE(fs::exists(own));
  EXPECT_EQ(seam_.pendingSteps(), 0u);
  ClearStatusBar1(0);
}

}  // namespace
