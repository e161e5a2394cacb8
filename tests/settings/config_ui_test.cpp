// The configuration and profile input dialogs offscreen: the parts that live
// in the windows (navigation texts, focus-loss validation, the close box,
// the editors' store-back and previews) over a scripted seam.
#include "settings/config_ui/frm_global_config.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/machine_locale.h"
#include "core/report_road.h"
#include "platform/registry.h"
#include "platform/graph.h"
#include "platform/graph_view.h"
#include "platform/ui_seam_scripted.h"
#include "settings/config_ui/frm_profile_input.h"
#include "settings/settings_globals.h"
#include "support/needed_fonts.h"
#include "support/pasted_text.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace settings;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;

class ConfigDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::App();
    gLCID = 1033;
    BindStringLibraries();
    ApplyFreshSettings();
    gProgramDir = program_.path().string();
    gProfiles = {};
    gCurrentChartStyle = {};
    gCancelled = 0;
  }
  void TearDown() override {
    gProfiles = {};
    gProgramDir.clear();
  }

  // Two layouts (the second with a logo file that is gone) and two styles on disk.
  void SaveLayoutsAndStyles() {
    LayoutProfile layout = MakeDefaultLayout(-1);
    layout.ID = 40000;
    layout.Name = "with logo";
    gProfiles.LayoutProfiles.push_back(layout);
    layout.ID = 40001;
    layout.Name = "logo gone";
    layout.Logo = QString::fromStdString((data_ / "gone.gif").string());
    gProfiles.LayoutProfiles.push_back(layout);
    for (double id : {40002.0, 40003.0}) {
      ChartStyle style = MakeDefaultChartStyle(-1);
      style.ID = id;
      style.Name = id == 40002 ? "first" : "second";
      gProfiles.ChartStyles.push_back(style);
    }
    for (std::int16_t kind : {kLayouts, kChartStyles}) ASSERT_TRUE(::SaveProfiles(kind, false));
  }

  // The locale the installer wrote for this machine; the texts stay English
  // (gLCID 1033), as without a Japanese user-interface library.
  static void SetMachineLocale(std::uint32_t lcid) {
    namespace reg = platform::registry;
    ASSERT_EQ(reg::SetValue(reg::Hive::LocalMachine, "Software\\Velmora\\Lumivar", "LCID", reg::DwordValue(lcid)),
              reg::kSuccess);
  }

  TempDir data_;
  TempDir program_;
  TempDir hives_;
  ScopedEnv dataEnv_{"LUMIVAR_DATA_DIR", data_.path().string()};
  ScopedEnv hivesEnv_{"LUMIVAR_REGISTRY_DIR", hives_.path().string()};
  platform::ui::ScriptedSeam seam_;
  platform::ui::ScopedSeam installed_{seam_};
};

TEST_F(ConfigDialogTest, NavigationTitlesAndTheAutoReportButton) {
  FrmGlobalConfig dialog({}, {});
  EXPECT_EQ(dialog.Title(), "Config / Profile Management");
  EXPECT_FALSE(dialog.cmdProfile[1]->isVisibleTo(&dialog));
  dialog.cmdProfile_Click(4);
  EXPECT_EQ(dialog.Title(), "Config / Profile Management:    Line Speed Profiles");
  EXPECT_EQ(dialog.PageShown(), 4);
  EXPECT_FALSE(dialog.cmdDefaults->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.cmdProfile[1]->isVisibleTo(&dialog));
  // No AutoReport editor installed: a message, and the page stays.
  seam_.AnswerMessage(platform::ui::kOk);
  dialog.cmdProfile_Click(2);
  EXPECT_EQ(seam_.messageTexts(), QStringList{"No AutoReport editor is available in this build."});
  EXPECT_EQ(dialog.PageShown(), 4);
  // An installed editor is opened instead.
  int opened = 0;
  FrmGlobalConfig withEditor({}, [&](QWidget*) { ++opened; });
  withEditor.cmdProfile_Click(2);
  EXPECT_EQ(opened, 1);
}

TEST_F(ConfigDialogTest, ProfileButtonsTurnBoldUnderThePointer) {
  FrmGlobalConfig dialog({}, {});
  for (QPushButton* button : {dialog.cmdProfile[4], dialog.cmdProfileIO}) {
    EXPECT_FALSE(button->font().bold());
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->font().bold());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->font().bold());
  }
}

TEST_F(ConfigDialogTest, MaximaAreValidatedOnFocusLossAndAgainAtOk) {
  FrmGlobalConfig dialog({}, {});
  dialog.cmdProfile_Click(3);
  dialog.txtMax[0]->setText("5000");
  emit dialog.txtMax[0]->editingFinished();
  EXPECT_EQ(dialog.txtMax[0]->text(), "1024");
  dialog.txtMax[1]->setText("007");
  emit dialog.txtMax[1]->editingFinished();
  EXPECT_EQ(dialog.txtMax[1]->text(), "7");
  dialog.txtMax[2]->setText("abc");  // typed, never left
  dialog.txtMax[3]->setText("12.5");
  dialog.accept();
  EXPECT_EQ(gMaxChannels, 1024);
  EXPECT_EQ(gMaxNodes, 7);
  EXPECT_EQ(gMaxProtocols, 1024);
  EXPECT_EQ(gMaxVoiceStreams, 12);
}

TEST_F(ConfigDialogTest, TheCloseBoxIsCancel) {
  SaveLayoutsAndStyles();
  const std::string styles = ReadFile(OwnProfileFile(kChartStyles));
  {
    FrmGlobalConfig dialog({}, {});
    dialog.PVListBoxProfiles[kChartStyles]->setCurrentItem(dialog.PVListBoxProfiles[kChartStyles]->topLevelItem(0));
    dialog.ComboPalette->setCurrentIndex(1);
    EXPECT_EQ(gProfiles.ChartStyles[0].PaletteIndex, 1);
    dialog.show();
    dialog.close();
  }
  EXPECT_EQ(gCancelled, -1);
  EXPECT_EQ(gProfiles.ChartStyles[0].PaletteIndex, 0);
  EXPECT_EQ(gCurrentChartStyle, ChartStyle());
  EXPECT_EQ(ReadFile(OwnProfileFile(kChartStyles)), styles);
}

TEST_F(ConfigDialogTest, LargeFontReachesAllThreePreviewsAndOkAppliesThePalette) {
  SaveLayoutsAndStyles();
  std::vector<int> palettes;
  FrmGlobalConfig dialog([&](int p) { palettes.push_back(p); }, {});
  dialog.cmdProfile_Click(7);
  auto* list = dialog.PVListBoxProfiles[kChartStyles];
  list->setCurrentItem(list->topLevelItem(1));
  dialog.ComboFontSize->setCurrentIndex(2);  // "Large"
  const int large = MapChartStyleConstant(kMapFontSize, 2, kIndexToConstant);
  EXPECT_EQ(dialog.Pesgo1().FontSize(), large);
  EXPECT_EQ(dialog.Pego1().FontSize(), large);
  EXPECT_EQ(dialog.Pepco1().FontSize(), large);
  EXPECT_EQ(gProfiles.ChartStyles[1].FontConstant, large);
  dialog.comboPlotStyle->setCurrentIndex(5);
  EXPECT_EQ(dialog.Pesgo1().PlottingMethod(), MapChartStyleConstant(kMapPlotStyle, 5, kIndexToConstant));
  dialog.ComboPalette->setCurrentIndex(1);
  dialog.accept();
  EXPECT_EQ(palettes, std::vector<int>{1});
  gProfiles = {};
  LoadAllProfiles();
  EXPECT_EQ(gProfiles.ChartStyles[1].FontSizeIndex, 2);
}

TEST_F(ConfigDialogTest, ThePreviewsShowEachFontSizeAtTheirSmallSize) {
  SaveLayoutsAndStyles();
  FrmGlobalConfig dialog({}, {});
  dialog.cmdProfile_Click(7);
  auto* list = dialog.PVListBoxProfiles[kChartStyles];
  list->setCurrentItem(list->topLevelItem(0));
  std::vector<platform::graph::GraphView*> views;
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    if (auto* view = dynamic_cast<platform::graph::GraphView*>(w)) views.push_back(view);
  }
  ASSERT_EQ(views.size(), 3u);
  // What each preview shows at the size it has in the dialog, for each choice of Font Size.
  std::vector<std::vector<QImage>> shown;
  for (int size = 0; size < 3; ++size) {
    dialog.ComboFontSize->setCurrentIndex(size);
    std::vector<QImage> pictures;
    for (platform::graph::GraphView* view : views) {
      view->resize(view->minimumSize());
      pictures.push_back(view->grab().toImage());
    }
    shown.push_back(std::move(pictures));
  }
  for (std::size_t v = 0; v < views.size(); ++v) {
    EXPECT_NE(shown[0][v], shown[1][v]) << "preview " << v << ": Small and Medium look the same";
    EXPECT_NE(shown[1][v], shown[2][v]) << "preview " << v << ": Medium and Large look the same";
  }
}

TEST_F(ConfigDialogTest, ALayoutWhoseLogoIsGoneShowsNoLogo) {
  SaveLayoutsAndStyles();
  FrmGlobalConfig dialog({}, {});
  dialog.cmdProfile_Click(6);
  auto* list = dialog.PVListBoxProfiles[kLayouts];
  list->setCurrentItem(list->topLevelItem(0));
  EXPECT_FALSE(dialog.imageLogoScaled->pixmap().isNull());
  list->setCurrentItem(list->topLevelItem(1));
  EXPECT_TRUE(dialog.imageLogoScaled->pixmap().isNull());
  EXPECT_TRUE(seam_.calls().empty());
  // Typing into the title stores it at once.
  dialog.txtLayoutTitle->setPlainText("Quarterly");
  EXPECT_EQ(gProfiles.LayoutProfiles[1].Title, "Quarterly");
}

// ---- Own files found damaged or cut short when the dialog opens ----

// The line-speed file after `names.size()` saves of one more profile each:
// the file and as many backups.
std::string SaveLineSpeedsOneByOne(const QStringList& names) {
  gProfiles = {};
  for (const QString& name : names) {
    LineSpeedProfile profile;
    profile.ID = 40000 + static_cast<double>(gProfiles.LineSpeedProfiles.size());
    profile.Name = name;
    gProfiles.LineSpeedProfiles.push_back(profile);
    EXPECT_TRUE(::SaveProfiles(kLineSpeeds, false));
  }
  gProfiles = {};
  return ReadFile(OwnProfileFile(kLineSpeeds));
}

QStringList RowNames(const QTreeWidget& list) {
  QStringList names;
  for (int i = 0; i < list.topLevelItemCount(); ++i) names << list.topLevelItem(i)->text(0);
  return names;
}

// The profile input dialog as a person fills it in: a name, then OK.
void TypeProfileName(platform::ui::ScriptedSeam& seam, const QString& name) {
  seam.HandleModal([name](QDialog& dialog) {
    auto& input = dynamic_cast<FrmProfileInput&>(dialog);
    input.txtProfileName->setText(name);
    input.accept();
    return input.result();
  });
}

// LineSpeeds.lvf with its first bytes overwritten: opening the dialog names
// it and where its backups are; the list is empty, and OK leaves the file
// as it is. Once the person adds a profile, OK saves, and the good copy is
// still among the backups.
TEST_F(ConfigDialogTest, ADamagedFileIsNamedWithItsBackupsAndOkLeavesItUntilTheListChanges) {
  SaveLineSpeedsOneByOne({"Head office", "Branch"});
  const fs::path own = OwnProfileFile(kLineSpeeds);
  std::string damaged = ReadFile(own);
  damaged.replace(0, 8, "\x00\x00garbage");
  testing_support::WriteFile(own, damaged);
  const std::string good = ReadFile(ProfileBackupFile(kLineSpeeds, 1));
  const QString folder = QString::fromStdString(data_.path().string());
  const QString said = QString::fromStdString(own.string()) +
                       " is not a valid Lumivar Config file. Nothing was loaded from it, and it is not saved over "
                       "unless the LineSpeeds profiles are changed. Its backups, the newest first, are in " +
                       folder + ": LineSpeeds.lvf.001, LineSpeeds.lvf.002.";

  seam_.AnswerMessage(platform::ui::kOk);
  {
    FrmGlobalConfig dialog({}, {});
    EXPECT_EQ(seam_.messageTexts(), QStringList{said});
    dialog.cmdProfile_Click(4);
    EXPECT_TRUE(RowNames(*dialog.PVListBoxProfiles[kLineSpeeds]).isEmpty());
    dialog.accept();
  }
  EXPECT_EQ(seam_.messageTexts(), QStringList{said}) << "OK said something more";
  EXPECT_EQ(ReadFile(own), damaged);
  EXPECT_EQ(ReadFile(ProfileBackupFile(kLineSpeeds, 1)), good);
  EXPECT_FALSE(fs::exists(ProfileBackupFile(kLineSpeeds, 3)));
  EXPECT_TRUE(fs::exists(OwnProfileFile(kLayouts))) << "the other kinds are saved as ever";

  // Opened again: the same word, and this time a profile is added.
  seam_.AnswerMessage(platform::ui::kOk);
  TypeProfileName(seam_, "Warehouse");
  {
    FrmGlobalConfig dialog({}, {});
    EXPECT_EQ(seam_.messageTexts(), (QStringList{said, said}));
    dialog.cmdProfile_Click(4);
    dialog.cmdProfilesAdd[kLineSpeeds]->click();
    EXPECT_EQ(RowNames(*dialog.PVListBoxProfiles[kLineSpeeds]), QStringList{"Warehouse"});
    dialog.accept();
  }
  EXPECT_EQ(seam_.messageTexts().size(), 2);
  EXPECT_EQ(ReadFile(ProfileBackupFile(kLineSpeeds, 2)), good);
  gProfiles = {};
  std::int16_t kind = kLineSpeeds;
  LoadProfiles(kind, false);
  ASSERT_EQ(gProfiles.LineSpeedProfiles.size(), 1u);
  EXPECT_EQ(gProfiles.LineSpeedProfiles[0].Name, "Warehouse");
}

// A file that ends before its last profile: the dialog says so once, naming
// the file, the profiles announced and read, and the backups; it lists the
// profiles read, and OK leaves the file as it is.
TEST_F(ConfigDialogTest, AFileCutShortIsSaidOnceAndKeptAsItIs) {
  const std::string whole = SaveLineSpeedsOneByOne({"Head office", "Branch", "Warehouse"});
  const fs::path own = OwnProfileFile(kLineSpeeds);
  const std::string cut = whole.substr(0, whole.size() - 1);
  testing_support::WriteFile(own, cut);
  seam_.AnswerMessage(platform::ui::kOk);
  {
    FrmGlobalConfig dialog({}, {});
    EXPECT_EQ(seam_.messageTexts(),
              QStringList{QString::fromStdString(own.string()) +
                          " ends before the records it announces: 3 LineSpeeds profiles announced, 2 read. The "
                          "profiles read are loaded, and the file is not saved over unless the LineSpeeds profiles "
                          "are changed. Its backups, the newest first, are in " +
                          QString::fromStdString(data_.path().string()) +
                          ": LineSpeeds.lvf.001, LineSpeeds.lvf.002, LineSpeeds.lvf.003."});
    dialog.cmdProfile_Click(4);
    EXPECT_EQ(RowNames(*dialog.PVListBoxProfiles[kLineSpeeds]), (QStringList{"Head office", "Branch"}));
    dialog.accept();
  }
  EXPECT_EQ(seam_.messageTexts().size(), 1);
  EXPECT_EQ(ReadFile(own), cut);
  EXPECT_EQ(ReadFile(ProfileBackupFile(kLineSpeeds, 1)), whole);
}

// True when the box shows its whole text, the cursor after it: the text
// stands where it stands in a box of the same font, frame and margins wide
// enough for anything (a line edit too narrow scrolls it).
::testing::AssertionResult ShowsWhole(QLineEdit& box) {
  box.end(false);
  box.grab();  // a line edit scrolls its text as it paints
  QLineEdit wide(box.text());
  wide.setFont(box.font());
  wide.setFrame(box.hasFrame());
  wide.setTextMargins(box.textMargins());
  wide.resize(box.fontMetrics().horizontalAdvance(box.text()) * 2 + 100, box.height());
  wide.end(false);
  wide.grab();
  const int at = box.inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
  const int whole = wide.inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
  if (at == whole) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << box.objectName().toStdString() << " (" << box.width()
                                       << " px) scrolls its text by " << whole - at << " px";
}

// "Tokyo head office, line 1, backup for the Osaka branch" and the like:
// twenty kanji and kana.
QString TwentyKanji() {
  return QString::fromUtf8(
      "\xe6\x9d\xb1\xe4\xba\xac\xe6\x9c\xac\xe7\xa4\xbe\xe5\xb0\x82\xe7\x94\xa8\xe5\x9b\x9e"
      "\xe7\xb7\x9a\xe7\xac\xac\xe4\xb8\x80\xe5\xa4\xa7\xe9\x98\xaa\xe6\x94\xaf\xe7\xa4\xbe"
      "\xe5\x90\x91\xe3\x81\x91\xe4\xba\x88\xe5\x82\x99\xe5\x9b\x9e\xe7\xb7\x9a");
}

// The editor of a profile's names opens wide enough for its whole title in
// the title bar and for a name and description of twenty kanji, under the
// English and the Japanese locale; so does the channel entry's label.
TEST_F(ConfigDialogTest, ProfileInputShowsItsTitleAndLongNamesWhole) {
  // Kanji as wide as each other, in a font that holds them.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::NotoCjk}));
  const QString name = TwentyKanji();
  ASSERT_EQ(name.size(), 20);
  for (const std::int32_t lcid : {1033, 1041}) {
    SCOPED_TRACE(lcid);
    const core::ScopedMachineLocale locale(lcid);
    FrmProfileInput names(1, name, name, 0);
    ChannelEntry entry;
    entry.DisplayName = name;
    FrmProfileInput channel(entry, {});
    for (FrmProfileInput* dialog : {&names, &channel}) {
      dialog->show();
      QFont bold = dialog->font();
      bold.setBold(true);
      EXPECT_GT(dialog->width(), QFontMetrics(bold).horizontalAdvance(dialog->windowTitle()))
          << dialog->windowTitle().toStdString();
    }
    for (QLineEdit* box : {names.txtProfileName, names.txtProfileDescription, channel.txtCDLabel}) {
      EXPECT_EQ(box->text(), name);
      EXPECT_TRUE(ShowsWhole(*box));
    }
  }
}

// ... whatever the font: in one whose kanji are narrower than a line edit's
// frame, margins and cursor (here ten pixels high and stretched to half
// its width, as narrow as the box a font draws for a letter no installed
// font holds), the names still show whole.
TEST_F(ConfigDialogTest, ProfileInputShowsLongNamesWholeInANarrowFont) {
  struct NarrowFont {
    NarrowFont() {
      QFont narrow = normal;
      narrow.setPixelSize(10);
      narrow.setStretch(50);
      QApplication::setFont(narrow);
    }
    ~NarrowFont() { QApplication::setFont(normal); }
    const QFont normal = QApplication::font();
  } narrow;
  const QString name = TwentyKanji();
  FrmProfileInput names(1, name, name, 0);
  ChannelEntry entry;
  entry.DisplayName = name;
  FrmProfileInput channel(entry, {});
  names.show();
  channel.show();
  for (QLineEdit* box : {names.txtProfileName, names.txtProfileDescription, channel.txtCDLabel}) {
    // Narrower than the 7 pixels the tests' style adds to a line edit's text.
    ASSERT_LT(box->fontMetrics().horizontalAdvance(QChar(0x6F22)), 7);
    EXPECT_TRUE(ShowsWhole(*box));
  }
}

TEST_F(ConfigDialogTest, ProfileInputRefusesEmptyNamesAndDuplicateChannels) {
  FrmProfileInput names(1, "", "", 0);
  seam_.AnswerMessage(platform::ui::kOk);
  names.accept();
  EXPECT_EQ(names.result(), QDialog::Rejected);  // still open
  names.txtProfileName->setText("site");
  names.accept();
  EXPECT_EQ(names.result(), QDialog::Accepted);

  ChannelEntry existing;
  existing.ChannelId = 100;
  FrmProfileInput channel(ChannelEntry(), {existing});
  channel.txtCDChannelID1->setText("100");
  channel.txtCDRate->setText("64");
  seam_.AnswerMessage(platform::ui::kOk);
  channel.accept();
  EXPECT_EQ(channel.result(), QDialog::Rejected);
  channel.txtCDChannelID1->setText("101");
  channel.accept();
  EXPECT_EQ(channel.result(), QDialog::Accepted);
  EXPECT_EQ(channel.channelEntry().ChannelId, 101);
  EXPECT_EQ(channel.channelEntry().Rate, 64);
  EXPECT_EQ(seam_.messageTexts(),
            (QStringList{"Please enter a valid Profile Name", "This channel is already in the profile."}));
}

// Japanese is typed through an input method, which hands the box the text
// it composed.
void TypeThroughInputMethod(QWidget& box, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QCoreApplication::sendEvent(&box, &event);
}

// Under the Japanese locale a channel profile, its description and a
// channel's display name typed in Japanese are stored in code page 932 byte
// for byte, and read back as typed after a restart, although the texts of
// the windows fell back to English.
TEST_F(ConfigDialogTest, JapaneseTypedOnAJapaneseMachineIsStoredAsTyped) {
  SetMachineLocale(1041);
  const QString name = QString::fromUtf8("東京-大阪 回線");
  const QString description = QString::fromUtf8("本社と支社");
  const QString displayName = QString::fromUtf8("東京-大阪");
  {
    FrmGlobalConfig dialog({}, {});
    dialog.cmdProfile_Click(kChannels);
    seam_.HandleModal([&](QDialog& d) {
      auto& input = dynamic_cast<FrmProfileInput&>(d);
      input.txtProfileName->setText(name);
      input.txtProfileDescription->setText(description);
      input.accept();
      return input.result();
    });
    dialog.cmdProfilesAdd[kChannels]->click();
    seam_.HandleModal([&](QDialog& d) {
      auto& input = dynamic_cast<FrmProfileInput&>(d);
      input.txtCDChannelID1->setText("100");
      input.txtCDRate->setText("64");
      input.txtCDLabel->setText(displayName);
      input.accept();
      return input.result();
    });
    dialog.cmdProfileDetailAdd[kChannels]->click();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(seam_.messageTexts(), QStringList());
  const std::string file = ReadFile(OwnProfileFile(kChannels));
  // Each text: its 16-bit length, then its bytes in code page 932.
  for (const std::string& stored :
       {std::string("\x0E\x00\x93\x8C\x8B\x9E-\x91\xE5\x8D\xE3 \x89\xF1\x90\xFC", 16),
        std::string("\x0A\x00\x96\x7B\x8E\xD0\x82\xC6\x8E\x78\x8E\xD0", 12),
        std::string("\x09\x00\x93\x8C\x8B\x9E-\x91\xE5\x8D\xE3", 11)}) {
    EXPECT_NE(file.find(stored), std::string::npos) << stored.substr(2);
  }

  // A restart: the lists are read from the file again, and shown as typed.
  gProfiles = {};
  FrmGlobalConfig again({}, {});
  again.cmdProfile_Click(kChannels);
  ASSERT_EQ(gProfiles.ChannelProfiles.size(), 1u);
  // No character fell back to "?". The profile's ID is the date value of
  // its making, whose eight bytes may hold any value: they are left out.
  std::string withoutId = file;
  const double id = gProfiles.ChannelProfiles[0].ID;
  const std::string idBytes(reinterpret_cast<const char*>(&id), sizeof id);
  const std::size_t at = withoutId.find(idBytes);
  ASSERT_NE(at, std::string::npos);
  withoutId.erase(at, idBytes.size());
  EXPECT_EQ(withoutId.find('?'), std::string::npos);
  EXPECT_EQ(gProfiles.ChannelProfiles[0].Name, name);
  EXPECT_EQ(gProfiles.ChannelProfiles[0].Description, description);
  ASSERT_EQ(gProfiles.ChannelProfiles[0].Entries.size(), 1u);
  EXPECT_EQ(gProfiles.ChannelProfiles[0].Entries[0].DisplayName, displayName);
  auto* list = again.PVListBoxProfiles[kChannels];
  list->setCurrentItem(list->topLevelItem(0));
  EXPECT_TRUE(list->topLevelItem(0)->text(0).contains(name));
  const QTreeWidgetItem* entry = again.PVListBoxProfileDetail[kChannels]->topLevelItem(0);
  ASSERT_NE(entry, nullptr);
  QStringList columns;
  for (int c = 0; c < entry->columnCount(); ++c) columns << entry->text(c);
  EXPECT_TRUE(columns.contains(displayName)) << columns.join('|').toStdString();
  again.reject();
}

// The profile editor in `mode`, shown: a profile's name "site", or (mode 0)
// a new channel entry with a valid number and rate.
std::unique_ptr<FrmProfileInput> ShowProfileInput(int mode) {
  std::unique_ptr<FrmProfileInput> input;
  if (mode == 0) {
    input = std::make_unique<FrmProfileInput>(ChannelEntry(), std::vector<ChannelEntry>{});
    input->txtCDChannelID1->setText("100");
    input->txtCDRate->setText("64");
  } else {
    input = std::make_unique<FrmProfileInput>(mode, "site", "", 0);
  }
  input->show();
  return input;
}

// Japanese typed on a Western machine cannot be stored: the profile editor
// says which field, keeps the focus there and stays open; with a text the
// code page holds, OK goes through.
TEST_F(ConfigDialogTest, TextsTheCodePageCannotHoldAreRefusedNamingTheField) {
  SetMachineLocale(1033);
  const QString japanese = QString::fromUtf8("東京-大阪");
  struct Case {
    const char* title;
    int mode;                                           // 0: a channel entry
    QLineEdit* FrmProfileInput::*box;
    const char* field;
  } const cases[] = {
      {"channel profile name", 3, &FrmProfileInput::txtProfileName, "Config Name"},
      {"channel profile description", 3, &FrmProfileInput::txtProfileDescription, "Description"},
      {"line speed profile description", 1, &FrmProfileInput::txtProfileDescription, "Description"},
      {"layout name", 5, &FrmProfileInput::txtProfileName, "Config Name"},
      {"chart style name", 6, &FrmProfileInput::txtProfileName, "Config Name"},
      {"channel display name", 0, &FrmProfileInput::txtCDLabel, "Display Name"},
  };
  qsizetype said = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::unique_ptr<FrmProfileInput> input = ShowProfileInput(c.mode);
    QLineEdit* box = (*input).*c.box;
    box->setText(japanese);
    seam_.AnswerMessage(platform::ui::kOk);
    input->accept();
    EXPECT_NE(input->result(), QDialog::Accepted);
    EXPECT_TRUE(input->isVisible());
    ASSERT_EQ(seam_.messageTexts().size(), ++said);
    EXPECT_EQ(seam_.messageTexts().back(),
              QString::fromUtf8("The text of \"%1\" cannot be stored as typed: the code page of this computer's "
                                "locale (1252) has no 東, 京, 大, 阪.")
                  .arg(c.field));
    EXPECT_EQ(input->focusWidget(), box);
    EXPECT_EQ(box->text(), japanese);  // kept, to be mended

    box->setText(QString::fromUtf8("Tókio-Ósaka"));  // accents the code page holds
    input->accept();
    EXPECT_EQ(input->result(), QDialog::Accepted);
    EXPECT_EQ(seam_.messageTexts().size(), said);
  }
}

// Shows the dialog on its layouts page with the second layout chosen; the list.
QTreeWidget* ShowSecondLayout(FrmGlobalConfig& dialog) {
  dialog.show();
  dialog.cmdProfile_Click(kLayouts);
  QTreeWidget* list = dialog.PVListBoxProfiles[kLayouts];
  list->setCurrentItem(list->topLevelItem(1));
  return list;
}

// With the second layout shown by ShowSecondLayout, the person looks
// elsewhere (the first layout, the home page), then presses OK: refused with
// one more message, `message`, the second layout's page shown again with the
// focus in `box`, the dialog open.
void LookElsewhereThenOkIsRefused(FrmGlobalConfig& dialog, QTreeWidget& list, QWidget* box,
                                  platform::ui::ScriptedSeam& seam, const QString& message) {
  list.setCurrentItem(list.topLevelItem(0));
  dialog.cmdProfile_Click(1);
  const qsizetype said = seam.messageTexts().size();
  seam.AnswerMessage(platform::ui::kOk);
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(seam.messageTexts().size(), said + 1);
  EXPECT_EQ(seam.messageTexts().back(), message);
  EXPECT_EQ(dialog.PageShown(), kLayouts);
  EXPECT_EQ(list.indexOfTopLevelItem(list.currentItem()), 1);
  EXPECT_EQ(dialog.focusWidget(), box);
}

// The layout page's texts are typed in the configuration dialog itself: OK
// shows the layout whose header cannot be stored, names the field and stays
// open; mended, OK saves.
TEST_F(ConfigDialogTest, ALayoutHeaderTheCodePageCannotHoldKeepsTheDialogOpen) {
  SetMachineLocale(1033);
  SaveLayoutsAndStyles();
  FrmGlobalConfig dialog({}, {});
  QTreeWidget* list = ShowSecondLayout(dialog);
  TypeThroughInputMethod(*dialog.txtLayoutHeader[2], QString::fromUtf8("東京"));
  list->setCurrentItem(list->topLevelItem(0));  // looks elsewhere
  dialog.cmdProfile_Click(1);

  seam_.AnswerMessage(platform::ui::kOk);
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(seam_.messageTexts().size(), 1);
  EXPECT_TRUE(seam_.messageTexts()[0].startsWith("The text of \"Right Header\" cannot be stored as typed"))
      << seam_.messageTexts()[0].toStdString();
  EXPECT_EQ(dialog.PageShown(), kLayouts);
  EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 1);
  EXPECT_EQ(dialog.focusWidget(), dialog.txtLayoutHeader[2]);

  QTest::keyClick(dialog.txtLayoutHeader[2], Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(dialog.txtLayoutHeader[2], "Tokyo");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  gProfiles = {};
  std::int16_t kind = kLayouts;
  ::LoadProfiles(kind, false);
  ASSERT_EQ(gProfiles.LayoutProfiles.size(), 2u);
  EXPECT_EQ(gProfiles.LayoutProfiles[1].Headers[2], "Tokyo");
}

// Texts just at and just past what a profile file holds (65535 bytes in
// the machine's code page; a kanji takes two under 1041).
// And far more, pasted in lines: what of it the box keeps, 65536
// characters, takes the bytes given (under 932 a kanji takes two and a line
// feed one: 819 lines of 79 kanji and a line feed, and 16 kanji).
struct LengthCase {
  std::uint32_t lcid;
  QString atLimit, pastLimit;
  const char* bytesPast;  // the message's figures
  QChar pastedLetter;
};
std::vector<LengthCase> LengthCases() {
  const QString kanji = QString::fromUtf8("表");
  return {{1033, QString(65535, u'x'), QString(65536, u'x'), "65,536 bytes in the code page of this computer's locale (1252)",
           u'x'},
          {1041, kanji.repeated(32767) + u'x', kanji.repeated(32768),
           "65,536 bytes in the code page of this computer's locale (932)", kanji.front()}};
}

QString TooLongText(const char* field, const char* figures) {
  return QStringLiteral("The text of \"%1\" is too long to be stored: it takes %2, and a text can take at most 65,535.")
      .arg(QLatin1String(field), QLatin1String(figures));
}
QString TooLongText(const char* field, const LengthCase& c) { return TooLongText(field, c.bytesPast); }

// A text longer than a profile file holds is refused in the profile editor,
// naming the field, with the focus in its box and the text kept to be
// shortened (the box itself cuts nothing); one just at the limit passes whole.
TEST_F(ConfigDialogTest, ProfileEditorTextsLongerThanAFileHoldsAreRefusedNamingTheField) {
  struct Field {
    const char* title;
    int mode;  // 0: a channel entry
    QLineEdit* FrmProfileInput::*box;
    const char* field;
    QString (*edited)(const FrmProfileInput&);
  } const fields[] = {
      {"channel profile name", 3, &FrmProfileInput::txtProfileName, "Config Name",
       [](const FrmProfileInput& d) { return d.name(); }},
      {"line speed profile description", 1, &FrmProfileInput::txtProfileDescription, "Description",
       [](const FrmProfileInput& d) { return d.description(); }},
      {"layout name", 5, &FrmProfileInput::txtProfileName, "Config Name", [](const FrmProfileInput& d) { return d.name(); }},
      {"chart style description", 6, &FrmProfileInput::txtProfileDescription, "Description",
       [](const FrmProfileInput& d) { return d.description(); }},
      {"channel display name", 0, &FrmProfileInput::txtCDLabel, "Display Name",
       [](const FrmProfileInput& d) { return d.channelEntry().DisplayName; }},
  };
  for (const LengthCase& c : LengthCases()) {
    SetMachineLocale(c.lcid);
    for (const Field& f : fields) {
      SCOPED_TRACE(std::to_string(c.lcid) + ", " + f.title);
      const std::unique_ptr<FrmProfileInput> input = ShowProfileInput(f.mode);
      QLineEdit* box = (*input).*f.box;
      box->clear();
      TypeThroughInputMethod(*box, c.pastLimit);
      // The person moves on to another box before pressing OK.
      (box == input->txtCDLabel ? input->txtCDRate
       : box == input->txtProfileName ? input->txtProfileDescription
                                       : input->txtProfileName)
          ->setFocus();
      platform::ui::ScriptedSeam seam;
      platform::ui::ScopedSeam installed(seam);
      seam.AnswerMessage(platform::ui::kOk);
      input->accept();
      EXPECT_NE(input->result(), QDialog::Accepted);
      EXPECT_TRUE(input->isVisible());
      EXPECT_EQ(seam.messageTexts(), QStringList{TooLongText(f.field, c)});
      EXPECT_EQ(input->focusWidget(), box);
      EXPECT_TRUE(box->text() == c.pastLimit) << "the box cut the text";

      box->clear();
      TypeThroughInputMethod(*box, c.atLimit);
      input->accept();
      EXPECT_EQ(input->result(), QDialog::Accepted);
      EXPECT_EQ(seam.messageTexts().size(), 1);
      EXPECT_TRUE(f.edited(*input) == c.atLimit) << "the text at the limit did not pass whole";
    }
  }
}

// The layout page's title and headers: OK shows the layout whose text is
// too long, names the field and stays open, with nothing saved. A paste of
// far more the boxes refuse at once, naming its length. Shortened to the
// limit, the layout is saved with the text whole.
TEST_F(ConfigDialogTest, LayoutTextsLongerThanAFileHoldsKeepTheDialogOpen) {
  struct Field {
    const char* field;
    QWidget* (*box)(FrmGlobalConfig&);
    QString (*stored)(const LayoutProfile&);
  } const fields[] = {
      {"Report Title", [](FrmGlobalConfig& d) -> QWidget* { return d.txtLayoutTitle; },
       [](const LayoutProfile& l) { return l.Title; }},
      {"Right Header", [](FrmGlobalConfig& d) -> QWidget* { return d.txtLayoutHeader[2]; },
       [](const LayoutProfile& l) { return l.Headers[2]; }},
  };
  for (const LengthCase& c : LengthCases()) {
    SetMachineLocale(c.lcid);
    for (const Field& f : fields) {
      SCOPED_TRACE(std::to_string(c.lcid) + ", " + f.field);
      gProfiles = {};
      SaveLayoutsAndStyles();
      FrmGlobalConfig dialog({}, {});
      QTreeWidget* list = ShowSecondLayout(dialog);
      QWidget* box = f.box(dialog);
      auto replaceText = [&](const QString& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        TypeThroughInputMethod(*box, text);
      };
      const std::string fileBytes = ReadFile(OwnProfileFile(kLayouts));
      platform::ui::ScriptedSeam seam;
      platform::ui::ScopedSeam installed(seam);
      // A paste of far more is refused whole at once, naming its length.
      const QString kept = testing_support::BoxText(*box);
      const QString pasted = testing_support::PastedLines(c.pastedLetter);
      seam.AnswerMessage(platform::ui::kOk);
      testing_support::PasteOver(*box, pasted);
      QCoreApplication::processEvents();
      EXPECT_EQ(seam.messageTexts(), QStringList{testing_support::PasteRefusal(pasted.size())});
      EXPECT_TRUE(testing_support::BoxText(*box) == kept) << "the box took part of the paste";

      replaceText(c.pastLimit);
      LookElsewhereThenOkIsRefused(dialog, *list, box, seam, TooLongText(f.field, c));
      EXPECT_TRUE(ReadFile(OwnProfileFile(kLayouts)) == fileBytes) << "saved";

      replaceText(c.atLimit);
      dialog.accept();
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(seam.messageTexts().size(), 2);
      gProfiles = {};
      std::int16_t kind = kLayouts;
      ::LoadProfiles(kind, false);
      ASSERT_EQ(gProfiles.LayoutProfiles.size(), 2u);
      EXPECT_TRUE(f.stored(gProfiles.LayoutProfiles[1]) == c.atLimit) << "the text at the limit was not saved whole";
    }
  }
}

}  // namespace
