// The logfile selection: where chosen files land among the eight slots,
// the entries OK makes (kind, profiles, slot order), the combos shown only
// when profiles exist, and the dialog driven offscreen through the UI seam.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "core/report_road.h"
#include "platform/ui_seam_scripted.h"
#include "settings/profiles.h"
#include "shell/forms/frm_file_importer.h"
#include "support/open_logfile.h"
#include "support/qt_app.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

namespace {

using shell::FileImporter;
using testing_support::ScopedEnv;
using testing_support::TempDir;

QStringList Paths(int n, const QString& ext = ".dat") {
  QStringList out;
  for (int i = 1; i <= n; ++i) out << QStringLiteral("/logs/f%1%2").arg(i).arg(ext);
  return out;
}

std::vector<QString> SlotNames(const FileImporter& f) {
  std::vector<QString> out;
  for (const auto& s : f.Slots()) out.push_back(s.Used ? s.FileName : QString("-"));
  return out;
}

class FileImporterTest : public ::testing::Test {
 protected:
  FileImporterTest() {
    testing_support::BindEnglishTexts();
    gLogFiles.clear();
    gProfiles = {};
  }
  ~FileImporterTest() override {
    gLogFiles.clear();
    gProfiles = {};
  }
  // Stores `count` line-speed profiles (and no channel profiles) as the own file.
  void StoreLineSpeedProfiles(int count) {
    gProfiles = {};
    for (int i = 0; i < count; ++i) {
      settings::LineSpeedProfile p;
      p.ID = 40000 + i;
      p.Name = QStringLiteral("Speed %1").arg(i + 1);
      gProfiles.LineSpeedProfiles.push_back(p);
    }
    SaveProfiles(4, false);
    gProfiles = {};
  }
  TempDir data_;
  ScopedEnv dataEnv_{"LUMIVAR_DATA_DIR", data_.path().string()};
};

TEST_F(FileImporterTest, ChosenFilesFillFromTheSlotSkippingUsedOnes) {
  FileImporter f;
  f.PlaceFiles(1, {"/logs/a.dat"});
  f.PlaceFiles(2, {"/logs/b.dat"});
  EXPECT_EQ(f.PlaceFiles(0, Paths(5)), (std::vector<std::size_t>{0, 3, 4, 5, 6}));
  EXPECT_EQ(SlotNames(f), (std::vector<QString>{"f1.dat", "a.dat", "b.dat", "f2.dat", "f3.dat", "f4.dat", "f5.dat", "-"}));

  FileImporter ten;
  EXPECT_EQ(ten.PlaceFiles(0, Paths(10)).size(), 8u);
  EXPECT_EQ(ten.Slots()[7].FileName, "f8.dat");
  // One file replaces the slot's file.
  ten.PlaceFiles(3, {"/logs/new.log"});
  EXPECT_EQ(ten.Slots()[3].Path, "/logs/new.log");
  EXPECT_EQ(ten.Slots()[4].FileName, "f5.dat");
}

TEST_F(FileImporterTest, EntriesInSlotOrderWithKindAndProfiles) {
  StoreLineSpeedProfiles(2);
  FileImporter f;
  f.PlaceFiles(2, {"/logs/calls.log"});
  f.PlaceFiles(0, {"/logs/LINK.Dat"});
  f.PlaceFiles(5, {"/logs/my.data.csv"});
  f.SelectLineSpeed(2, 2);
  f.SelectLineSpeed(4, 1);  // a slot without a file: no entry
  const auto entries = f.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].FileName, "LINK.Dat");
  EXPECT_EQ(entries[0].Kind, 0);
  EXPECT_EQ(entries[0].LineSpeedProfile, -1);
  EXPECT_EQ(entries[1].Kind, 1);
  EXPECT_EQ(entries[1].LineSpeedProfile, 1);
  EXPECT_EQ(entries[1].ChannelProfile, -1);
  EXPECT_EQ(entries[2].Kind, 0);
  // Combos appear only for filled slots and only when profiles exist.
  EXPECT_TRUE(f.LineSpeedComboShown(2));
  EXPECT_FALSE(f.LineSpeedComboShown(1));
  EXPECT_FALSE(f.ChannelComboShown(2));
  EXPECT_EQ(f.LineSpeedItems(), (QStringList{"<< No Profile >>", "Speed 1", "Speed 2"}));
}

TEST_F(FileImporterTest, ClearEmptiesTheSlotsButKeepsTheProfileChoices) {
  StoreLineSpeedProfiles(1);
  FileImporter f;
  f.PlaceFiles(0, {"/logs/a.dat"});
  f.SelectLineSpeed(0, 1);
  f.Clear();
  EXPECT_TRUE(f.Entries().empty());
  EXPECT_TRUE(f.LineSpeedComboShown(0));
  f.PlaceFiles(0, {"/logs/b.dat"});
  ASSERT_EQ(f.Entries().size(), 1u);
  EXPECT_EQ(f.Entries()[0].LineSpeedProfile, 0);
}

TEST_F(FileImporterTest, TheDialogThroughTheSeam) {
  testing_support::App();
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  gCancelled = 0;
  {
    shell::FrmFileImporter dialog;
    seam.ChooseFilesAnswer(QStringList{"/logs/a.dat", "/logs/b.log"});
    dialog.cmdFile(0)->click();
    seam.ChooseFilesAnswer(std::nullopt);  // a cancelled file dialog changes nothing
    dialog.cmdFile(4)->click();
    EXPECT_EQ(dialog.cmdFile(0)->text(), "a.dat");
    EXPECT_EQ(dialog.cmdFile(1)->text(), "b.log");
    EXPECT_EQ(dialog.cmdFile(4)->text(), "--- Add Logfile ---");
    ASSERT_EQ(seam.calls().size(), 2u);
    EXPECT_EQ(seam.calls()[0].file.mode, platform::ui::FileRequest::Mode::OpenMany);
    EXPECT_EQ(seam.calls()[0].file.caption, "Select Log File to Process");
    EXPECT_TRUE(seam.calls()[0].file.filter.startsWith("All Log Files(*.dat;*.log;*.csv)"));
    dialog.chkFileOverlay()->setChecked(true);
    EXPECT_EQ(gFileOverlay, -1);
    dialog.cmdOK()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  ASSERT_EQ(gLogFiles.size(), 2u);
  EXPECT_EQ(gLogFiles[1].Kind, 1);
  EXPECT_EQ(gCancelled, 0);
  {
    // A new dialog starts empty with the options off; Cancel says so.
    shell::FrmFileImporter dialog;
    EXPECT_EQ(gFileOverlay, 0);
    EXPECT_FALSE(dialog.chkFileOverlay()->isChecked());
    dialog.cmdCancel()->click();
  }
  EXPECT_EQ(gCancelled, -1);
  EXPECT_EQ(gLogFiles.size(), 2u);
}

// Qt's warnings while a block runs.
class CapturedWarnings {
 public:
  CapturedWarnings() { previous_ = qInstallMessageHandler(&Capture); Texts().clear(); }
  ~CapturedWarnings() { qInstallMessageHandler(previous_); }
  CapturedWarnings(const CapturedWarnings&) = delete;
  CapturedWarnings& operator=(const CapturedWarnings&) = delete;
  static QStringList& Texts() {
    static QStringList texts;
    return texts;
  }

 private:
  static void Capture(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // The offscreen platform's own notes on what it cannot do are no fault.
    if (type != QtDebugMsg && type != QtInfoMsg && !text.startsWith("This plugin does not support")) Texts() << text;
  }
  QtMessageHandler previous_ = nullptr;
};

// The dialog opens without a word from Qt, with the focus on OK, and Tab
// goes from OK to Cancel to Clear.
TEST_F(FileImporterTest, OpensOnOkWithOkCancelClearInTabOrder) {
  testing_support::App();
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  CapturedWarnings warnings;
  shell::FrmFileImporter dialog;
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  EXPECT_TRUE(CapturedWarnings::Texts().isEmpty()) << CapturedWarnings::Texts().join('\n').toStdString();
  ASSERT_EQ(QApplication::focusWidget(), dialog.cmdOK());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog.cmdCancel());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), dialog.cmdClear());
  dialog.cmdCancel()->click();
}

TEST_F(FileImporterTest, FilesWithoutASlotAreNamedInAMessage) {
  testing_support::App();
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  shell::FrmFileImporter dialog;
  // Ten at once on an empty dialog: eight slots, and the last two are named.
  seam.ChooseFilesAnswer(Paths(10));
  seam.AnswerMessage(platform::ui::kOk);
  dialog.cmdFile(0)->click();
  EXPECT_EQ(dialog.cmdFile(7)->text(), "f8.dat");
  ASSERT_EQ(seam.messageTexts().size(), 1);
  EXPECT_EQ(seam.messageTexts()[0], "A report takes at most eight logfiles. These were not added:\n\nf9.dat\nf10.dat");
  EXPECT_EQ(seam.calls().back().message.title, GetUIString(101));
  // Three more from slot 6 of a full dialog: the first replaces its file, the others find no slot.
  seam.ChooseFilesAnswer(QStringList{"/logs/x.dat", "/logs/y.log", "/logs/z.csv"});
  seam.AnswerMessage(platform::ui::kOk);
  dialog.cmdFile(6)->click();
  EXPECT_EQ(dialog.cmdFile(6)->text(), "x.dat");
  EXPECT_EQ(dialog.cmdFile(7)->text(), "f8.dat") << "a used slot is skipped, never overwritten";
  ASSERT_EQ(seam.messageTexts().size(), 2);
  EXPECT_TRUE(seam.messageTexts()[1].endsWith("\n\ny.log\nz.csv"));
  // Files that all find a slot: no message.
  dialog.cmdClear()->click();
  seam.ChooseFilesAnswer(Paths(8));
  dialog.cmdFile(0)->click();
  EXPECT_EQ(seam.messageTexts().size(), 2);
  EXPECT_EQ(seam.pendingSteps(), 0u);
}

// Answers the file dialog with its files and notes what the person sees
// when the message comes.
class SeenAtMessage final : public platform::ui::Seam {
 public:
  SeenAtMessage(QStringList files, std::function<QString()> look) : files_(std::move(files)), look_(std::move(look)) {}
  int Message(QWidget*, const platform::ui::MessageRequest&) override {
    seen.push_back(look_());
    return platform::ui::kOk;
  }
  std::optional<QStringList> ChooseFiles(QWidget*, const platform::ui::FileRequest&) override { return files_; }
  int RunModal(QDialog&) override { return 0; }
  QStringList seen;

 private:
  QStringList files_;
  std::function<QString()> look_;
};

TEST_F(FileImporterTest, TheFilledSlotsShowBeforeTheMessageAboutTheRest) {
  testing_support::App();
  shell::FrmFileImporter* shown = nullptr;
  SeenAtMessage seam(Paths(9), [&] { return shown->cmdFile(7)->text(); });
  platform::ui::ScopedSeam installed(seam);
  shell::FrmFileImporter dialog;
  shown = &dialog;
  dialog.cmdFile(0)->click();
  EXPECT_EQ(seam.seen, QStringList{"f8.dat"});
}

}  // namespace
