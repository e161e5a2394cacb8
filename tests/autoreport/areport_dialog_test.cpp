// The AutoReport dialog offscreen over a scripted seam, with the profile
// files in a private folder: definitions added, copied and deleted;
// chapters added (the chapter type dialog scripted), deleted and re-tabbed;
// slots shown, included, emptied and handed to the slot editor (scripted);
// the settings tab; run mode, whose choices reach only gRunAReport; OK,
// Cancel and the close box in both modes; and a slot out of range, which
// stays exactly as stored through edits and a save.
#include "autoreport/window/frm_areport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "areport_print.h"
#include "autoreport/areport_definitions.h"
#include "autoreport/areport_state.h"
#include "autoreport/window/frm_areport_chart_add.h"
#include "charting/areport_state.h"
#include "core/report_model.h"
#include "core/report_road.h"
#include "core/text_lookup.h"
#include "platform/registry.h"
#include "platform/ui_seam_scripted.h"
#include "settings/profiles.h"
#include "settings/registry_calls.h"
#include "settings/settings_globals.h"
#include "support/pasted_text.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace {

using autoreport::FrmAReport;
using platform::ui::ScriptedSeam;
using settings::AReportChapter;
using settings::AReportChart;
using settings::AReportDefinition;
using settings::ChartStyle;
using settings::LayoutProfile;
using testing_support::ReadFile;

constexpr const char* kUndefinedCaption = "Click (i) to configure chart";

AReportChart Slot(const char* name, std::int16_t include, double styleID = 0) {
  AReportChart chart;
  chart.Name = name;
  chart.Defined = -1;
  chart.Include = include;
  chart.ChartsToAdd = 3;
  chart.ChartStyleID = styleID;
  chart.PlotStyle = -1;
  chart.StatCount = 1;
  chart.StatIds = {{24100, 0}};
  chart.TopNCount = 10;
  chart.TopNSignificance = 90;
  return chart;
}

// A vitals page (type 0) as the interactive report loads it, offering the
// statistic the slots above chart.
core::MeasPage VitalsPage() {
  core::MeasPage page;
  page.Category = 0;
  page.Name = "Vitals";
  core::StatGroup group;
  group.Statistics.push_back({"Jitter", false, 1, 24100, 24100});
  page.StatGroups.push_back(group);
  return page;
}

AReportChapter Chapter(const char* name, std::int16_t measType, std::int16_t include) {
  AReportChapter chapter;
  chapter.Name = name;
  chapter.MeasType = measType;
  chapter.Include = include;
  return chapter;
}

class AReportDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::App();
    settings::ApplyFreshSettings();
    gProgramDir = folders_.program.path().string();
    gProfiles = {};
    ResetRunState();

    for (double id : {41000.0, 41001.0}) {
      LayoutProfile layout = settings::MakeDefaultLayout(-1);
      layout.ID = id;
      layout.Name = id == 41000 ? "Monthly layout" : "Weekly layout";
      gProfiles.LayoutProfiles.push_back(layout);
    }
    for (double id : {42000.0, 42001.0, 42002.0}) {
      ChartStyle style = settings::MakeDefaultChartStyle(-1);
      style.ID = id;
      style.Name = QStringLiteral("style %1").arg(id);
      gProfiles.ChartStyles.push_back(style);
    }

    // Weekly WAN: two chapters; in the first, slot 0 defined and included,
    // slot 1 defined and left out, slot 2 stored with a Top N out of range
    // (and included, as an older editor could leave it).
    AReportDefinition weekly;
    weekly.ID = 43000;
    weekly.Name = "Weekly WAN";
    weekly.Layout = gProfiles.LayoutProfiles[0];
    weekly.ChartStyleID = 42001;
    weekly.StreamsOption = 1;
    weekly.Chapters = {Chapter("Vitals", 0, -1), Chapter("Protocols", 1, 0)};
    weekly.ChapterCount = 2;
    weekly.Chapters[0].Charts[0] = Slot("Utilisation", -1, 42000);
    weekly.Chapters[0].Charts[1] = Slot("Errors", 0);
    AReportChart outOfRange = Slot("Top talkers", -1, 42002);
    outOfRange.TopNCount = 0;
    outOfRange.Reserved.fill(0x5A);
    weekly.Chapters[0].Charts[2] = outOfRange;

    AReportDefinition daily;
    daily.ID = 43001;
    daily.Name = "Daily LAN";
    daily.Layout = gProfiles.LayoutProfiles[1];

    AReportDefinition monthly = daily;
    monthly.ID = 43002;
    monthly.Name = "Monthly";
    monthly.Chapters = {Chapter("Nodes", 2, -1)};
    monthly.ChapterCount = 1;

    gProfiles.AReports = {weekly, daily, monthly};
    for (std::int16_t kind : {settings::kAutoReports, settings::kLayouts, settings::kChartStyles}) {
      ASSERT_TRUE(::SaveProfiles(kind, false));
    }
    onDisk_ = gProfiles.AReports;
    fileBytes_ = ReadFile(settings::OwnProfileFile(settings::kAutoReports));
    // Edits of an earlier opening that were never saved: every opening reads the file again.
    gProfiles.AReports[0].Name = "never saved";
    gProfiles.AReports.pop_back();
  }
  void TearDown() override {
    gMeasPages.clear();
    gProfiles = {};
    gProgramDir.clear();
    ResetRunState();
  }
  static void ResetRunState() {
    gCancelled = 0;
    gAutoReportMode = 0;
    gAReportEditMode = 0;
    gAReportFromIReport = 0;
    gRunAReport = {};
    gAReportIndex = 0;
    gAReportChapter = gAReportChart = 0;
  }

  static std::string OwnFile() { return ReadFile(settings::OwnProfileFile(settings::kAutoReports)); }
  static std::vector<AReportDefinition> FileDefinitions() {
    settings::ProfileFileContents contents;
    EXPECT_EQ(settings::ReadProfileFile(OwnFile(), contents), settings::ProfileReadResult::Ok);
    return contents.Records.AReports;
  }

  // What a person does with the mouse.
  static void ClickNode(FrmAReport& dialog, int node) {
    dialog.SSTreeAReport()->setCurrentItem(dialog.SSTreeAReport()->topLevelItem(node - 1));
  }
  static void ClickTab(FrmAReport& dialog, int tab) {
    dialog.SSActiveTabsAReport().setSelectedTab(dialog.SSActiveTabsAReport().tab(tab));
  }
  static QStringList NodeTexts(const FrmAReport& dialog) {
    QStringList texts;
    for (int i = 0; i < dialog.SSTreeAReport()->topLevelItemCount(); ++i) {
      texts << dialog.SSTreeAReport()->topLevelItem(i)->text(0);
    }
    return texts;
  }
  static QStringList TabCaptions(FrmAReport& dialog) {
    QStringList captions;
    for (int t = 1; t <= dialog.SSActiveTabsAReport().count(); ++t) {
      captions << dialog.SSActiveTabsAReport().tab(t)->caption();
    }
    return captions;
  }
  static int SelectedTab(FrmAReport& dialog) { return dialog.SSActiveTabsAReport().selectedTab()->index(); }

  // The chapter type dialog as the AutoReport dialog opens it: the new
  // chapter is already in place; the chooser sets its type.
  void ChooseChapterType(std::int16_t measType, std::int16_t expectedChapter) {
    seam_.HandleModal([measType, expectedChapter](QDialog& dialog) {
      EXPECT_EQ(dialog.objectName(), "frmAReportChapterAdd");
      EXPECT_EQ(gAReportChapter, expectedChapter);
      AReportDefinition& definition = gProfiles.AReports.at(static_cast<std::size_t>(gAReportIndex));
      EXPECT_EQ(definition.ChapterCount, expectedChapter + 1);
      definition.Chapters.at(static_cast<std::size_t>(gAReportChapter)).MeasType = measType;
      return static_cast<int>(QDialog::Accepted);
    });
  }

  // The locale the installer wrote for this machine; the texts stay English.
  static void SetMachineLocale(std::uint32_t lcid) {
    namespace reg = platform::registry;
    ASSERT_EQ(reg::SetValue(reg::Hive::LocalMachine, "Software\\Velmora\\Lumivar", "LCID", reg::DwordValue(lcid)),
              reg::kSuccess);
  }
  // The slot editor, as the AutoReport dialog opens it, shown and handed to
  // `edit`, which returns its result.
  void EditSlot(std::function<int(autoreport::FrmAReportChartAdd&)> edit) {
    seam_.HandleModal([edit = std::move(edit)](QDialog& d) {
      auto& editor = dynamic_cast<autoreport::FrmAReportChartAdd&>(d);
      editor.show();
      return edit(editor);
    });
  }
  // The slot editor, as the AutoReport dialog opens it: a title typed, then OK.
  void TypeMainTitle(const QString& title) {
    seam_.HandleModal([title](QDialog& d) {
      auto& editor = dynamic_cast<autoreport::FrmAReportChartAdd&>(d);
      editor.txtMainTitle()->setText(title);
      editor.cmdOK().click();
      return editor.result();
    });
  }

  // The person looks at another definition, then presses OK: refused with
  // `message`, the first definition and its `tab` shown again, the focus in
  // `box`, the dialog open and nothing saved; `said` counts the messages.
  void LookElsewhereThenOkIsRefused(FrmAReport& dialog, const QString& message, int tab, QWidget* box,
                                    qsizetype& said) {
    ClickNode(dialog, 2);
    seam_.AnswerMessage(platform::ui::kOk);
    dialog.cmdOK().click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(seam_.messageTexts().size(), ++said);
    EXPECT_EQ(seam_.messageTexts().back(), message);
    EXPECT_EQ(gAReportIndex, 0);
    EXPECT_EQ(SelectedTab(dialog), tab);
    EXPECT_EQ(dialog.focusWidget(), box);
    EXPECT_TRUE(OwnFile() == fileBytes_) << "saved";
  }

  testing_support::ProfileFolders folders_;
  ScriptedSeam seam_;
  platform::ui::ScopedSeam installed_{seam_};
  std::vector<AReportDefinition> onDisk_;
  std::string fileBytes_;
};

// Both modes read the file again and show the first definition with its
// settings and chapter tabs; the editing buttons are there in edit mode only.
TEST_F(AReportDialogTest, OpeningShowsTheFirstDefinitionFromTheFile) {
  for (const std::int16_t editMode : {std::int16_t{-1}, std::int16_t{0}}) {
    SCOPED_TRACE(editMode);
    gAReportEditMode = editMode;
    FrmAReport dialog;
    EXPECT_EQ(dialog.windowTitle(), "Lumivar");
    EXPECT_EQ(dialog.definitions(), onDisk_);
    EXPECT_EQ(NodeTexts(dialog), (QStringList{"Weekly WAN", "Daily LAN", "Monthly"}));
    EXPECT_EQ(dialog.SSTreeAReport()->topLevelItem(0)->data(0, Qt::UserRole).toString(), "43000");
    EXPECT_TRUE(dialog.SSTreeAReport()->topLevelItem(0)->font(0).bold());
    EXPECT_EQ(gAReportIndex, 0);
    EXPECT_EQ(gAReportChapter, -1);
    EXPECT_EQ(TabCaptions(dialog), (QStringList{"Weekly WAN Config", "(1) Vitals", "(2) Protocols"}));
    EXPECT_EQ(SelectedTab(dialog), 1);
    EXPECT_EQ(dialog.txtAReportName()->text(), "Weekly WAN");
    EXPECT_EQ(dialog.comboLayoutProfile().selectedIndex(), 1);
    EXPECT_EQ(dialog.comboLayoutProfile().itemText(0), "<< No Profile >>");
    EXPECT_EQ(dialog.comboChartStyle().selectedIndex(), 2);
    EXPECT_EQ(dialog.comboChartStyle().itemText(0), "Default");
    EXPECT_EQ(dialog.optStreams().selectedIndex(), 1);
    EXPECT_FALSE(dialog.SSFrameCharts()->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.SSActiveTabPanelChapters()->isVisibleTo(&dialog));
    const bool edit = editMode == -1;
    EXPECT_EQ(dialog.cmdOK().text(), edit ? "OK" : "Run AutoReport");
    for (auto* button : {&dialog.cmdAReportAdd(), &dialog.cmdAReportCopy(), &dialog.cmdAReportDelete(),
                         &dialog.cmdAReportChapterAdd(), &dialog.cmdAReportChapterDelete(), &dialog.cmdDefaults()}) {
      EXPECT_EQ(button->isVisibleTo(&dialog), edit) << button->objectName().toStdString();
    }
    EXPECT_TRUE(dialog.txtAReportName()->isReadOnly() != edit);
  }
}

// The streams choice is offered in run mode only when the dialog comes
// from the interactive report; edit mode always offers it.
TEST_F(AReportDialogTest, StreamsChoiceIsOfferedWhereItCanApply) {
  struct Case {
    std::int16_t editMode, fromIReport;
    bool offered;
  };
  for (const Case& c : {Case{-1, 0, true}, Case{0, 0, false}, Case{0, -1, true}}) {
    SCOPED_TRACE(testing::Message() << c.editMode << " " << c.fromIReport);
    gAReportEditMode = c.editMode;
    gAReportFromIReport = c.fromIReport;
    FrmAReport dialog;
    EXPECT_EQ(dialog.lblStreamsToInclude()->isVisibleTo(&dialog), c.offered);
    EXPECT_EQ(dialog.optStreams().button(1)->isVisibleTo(&dialog), c.offered);
  }
}

// Add appends a definition and shows it, so that the name typed next is
// its own; Copy copies the shown one under an ID of its own and shows the
// copy; Delete asks, removes the shown one and shows the last. With the last
// one gone the chapter panel goes; the next one added brings it back.
TEST_F(AReportDialogTest, DefinitionsAreAddedCopiedAndDeleted) {
  gAReportEditMode = -1;
  FrmAReport dialog;
  dialog.show();
  QTreeWidget& tree = *dialog.SSTreeAReport();
  dialog.cmdAReportAdd().click();
  ASSERT_EQ(gProfiles.AReports.size(), 4u);
  EXPECT_EQ(gProfiles.AReports[3].Name, "New AutoReport 4");
  EXPECT_EQ(gAReportIndex, 3);
  EXPECT_EQ(tree.currentItem(), tree.topLevelItem(3));
  EXPECT_TRUE(tree.topLevelItem(3)->font(0).bold());
  EXPECT_FALSE(tree.topLevelItem(0)->font(0).bold());
  EXPECT_EQ(dialog.txtAReportName()->text(), "New AutoReport 4");
  EXPECT_EQ(TabCaptions(dialog), QStringList{"New AutoReport 4 Config"});
  // The name the person types is the new definition's.
  dialog.txtAReportName()->setFocus();
  dialog.txtAReportName()->selectAll();
  dialog.txtAReportName()->insert("Nightly");  // as typed over the selection
  EXPECT_EQ(gProfiles.AReports[3].Name, "Nightly");
  EXPECT_EQ(gProfiles.AReports[0].Name, "Weekly WAN");
  EXPECT_EQ(tree.topLevelItem(3)->text(0), "Nightly");

  ClickNode(dialog, 1);
  dialog.cmdAReportCopy().click();
  ASSERT_EQ(gProfiles.AReports.size(), 5u);
  AReportDefinition expectedCopy = onDisk_[0];
  expectedCopy.ID = gProfiles.AReports[4].ID;
  expectedCopy.Name = "Copy of Weekly WAN";
  EXPECT_EQ(gProfiles.AReports[4], expectedCopy);
  EXPECT_EQ(NodeTexts(dialog), (QStringList{"Weekly WAN", "Daily LAN", "Monthly", "Nightly", "Copy of Weekly WAN"}));
  EXPECT_EQ(gAReportIndex, 4);
  EXPECT_EQ(tree.currentItem(), tree.topLevelItem(4));
  EXPECT_EQ(dialog.txtAReportName()->text(), "Copy of Weekly WAN");
  EXPECT_EQ(TabCaptions(dialog), (QStringList{"Copy of Weekly WAN Config", "(1) Vitals", "(2) Protocols"}));
  std::set<double> ids;
  for (const AReportDefinition& d : gProfiles.AReports) EXPECT_TRUE(ids.insert(d.ID).second) << d.ID;

  ClickNode(dialog, 2);
  EXPECT_EQ(gAReportIndex, 1);
  EXPECT_FALSE(tree.topLevelItem(4)->font(0).bold());
  seam_.AnswerMessage(platform::ui::kNo);
  dialog.cmdAReportDelete().click();
  EXPECT_EQ(gProfiles.AReports.size(), 5u);
  seam_.AnswerMessage(platform::ui::kYes);
  dialog.cmdAReportDelete().click();
  EXPECT_EQ(seam_.messageTexts().last(), "Do you really want to delete this report?");
  EXPECT_EQ(NodeTexts(dialog), (QStringList{"Weekly WAN", "Monthly", "Nightly", "Copy of Weekly WAN"}));
  EXPECT_EQ(gAReportIndex, 3);
  EXPECT_EQ(dialog.txtAReportName()->text(), "Copy of Weekly WAN");
  EXPECT_EQ(tree.currentItem(), tree.topLevelItem(3));

  for (int left = 4; left > 0; --left) {
    seam_.AnswerMessage(platform::ui::kYes);
    dialog.cmdAReportDelete().click();
  }
  EXPECT_TRUE(gProfiles.AReports.empty());
  EXPECT_EQ(gAReportIndex, -1);
  EXPECT_FALSE(dialog.SSActiveTabPanelChapters()->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.cmdAReportDelete().isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.cmdAReportCopy().isVisibleTo(&dialog));
  dialog.cmdAReportCopy().click();  // nothing shown: nothing to copy
  EXPECT_TRUE(gProfiles.AReports.empty());

  dialog.cmdAReportAdd().click();
  EXPECT_EQ(gProfiles.AReports.at(0).Name, "New AutoReport 1");
  EXPECT_EQ(gAReportIndex, 0);
  EXPECT_TRUE(dialog.SSActiveTabPanelChapters()->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.cmdAReportDelete().isVisibleTo(&dialog));
  EXPECT_EQ(TabCaptions(dialog), QStringList{"New AutoReport 1 Config"});
}

// A chapter is appended, typed by the chapter type dialog, named after its
// type and shown; deleting asks, moves the later chapters down and shows
// the settings tab. After the last chapter is gone a new one starts empty.
TEST_F(AReportDialogTest, ChaptersAreAddedTypedAndDeleted) {
  gAReportEditMode = -1;
  FrmAReport dialog;
  ChooseChapterType(12, 2);
  dialog.cmdAReportChapterAdd().click();
  const AReportDefinition& weekly = gProfiles.AReports[0];
  ASSERT_EQ(weekly.ChapterCount, 3);
  EXPECT_EQ(weekly.Chapters[2].Name, "Multiport Vitals");
  EXPECT_EQ(weekly.Chapters[2].Include, -1);
  EXPECT_EQ(TabCaptions(dialog).last(), "(3) Multiport Vitals");
  EXPECT_EQ(SelectedTab(dialog), 4);
  EXPECT_EQ(gAReportChapter, 2);
  EXPECT_TRUE(dialog.SSFrameCharts()->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.lblChapterMeas()->text(), "Measurement Type: Multiport Vitals");
  EXPECT_TRUE(dialog.chkIncludeChapter().value());

  // No, and Yes on the settings tab, delete nothing.
  ClickTab(dialog, 2);
  seam_.AnswerMessage(platform::ui::kNo);
  dialog.cmdAReportChapterDelete().click();
  ClickTab(dialog, 1);
  seam_.AnswerMessage(platform::ui::kYes);
  dialog.cmdAReportChapterDelete().click();
  EXPECT_EQ(weekly.ChapterCount, 3);

  ClickTab(dialog, 2);
  seam_.AnswerMessage(platform::ui::kYes);
  dialog.cmdAReportChapterDelete().click();
  EXPECT_EQ(seam_.messageTexts().last(), "Do you really want to delete this chapter?");
  ASSERT_EQ(weekly.ChapterCount, 2);
  EXPECT_EQ(weekly.Chapters[0], onDisk_[0].Chapters[1]);
  EXPECT_EQ(TabCaptions(dialog), (QStringList{"Weekly WAN Config", "(1) Protocols", "(2) Multiport Vitals"}));
  EXPECT_EQ(SelectedTab(dialog), 1);
  EXPECT_EQ(gAReportChapter, -1);

  for (int left = 2; left > 0; --left) {
    ClickTab(dialog, 2);
    seam_.AnswerMessage(platform::ui::kYes);
    dialog.cmdAReportChapterDelete().click();
  }
  EXPECT_EQ(weekly.ChapterCount, 0);
  EXPECT_EQ(weekly.Chapters.size(), 1u);  // the last one stays behind the count
  EXPECT_EQ(TabCaptions(dialog), QStringList{"Weekly WAN Config"});

  ChooseChapterType(0, 0);
  dialog.cmdAReportChapterAdd().click();
  ASSERT_EQ(weekly.Chapters.size(), 1u);
  EXPECT_EQ(weekly.Chapters[0].Name, "Vitals");
  for (const AReportChart& chart : weekly.Chapters[0].Charts) EXPECT_EQ(chart, AReportChart{});
  for (std::size_t i = 0; i < FrmAReport::kSlots; ++i) {
    EXPECT_EQ(dialog.chkChart(i).text(), kUndefinedCaption);
    EXPECT_FALSE(dialog.chkChart(i).isEnabled());
  }
}

// A slot shows as defined only when it is stored and in range; only such a
// slot can be included, emptied or offered for deletion.
TEST_F(AReportDialogTest, SlotRowsShowAndIncludeOnlyDefinedSlots) {
  for (const std::int16_t editMode : {std::int16_t{-1}, std::int16_t{0}}) {
    SCOPED_TRACE(editMode);
    gAReportEditMode = editMode;
    const bool edit = editMode == -1;
    FrmAReport dialog;
    ClickTab(dialog, 2);
    EXPECT_EQ(gAReportChapter, 0);
    EXPECT_EQ(dialog.lblInfo()->text(),
              edit ? "Click (i) to configure a chart, (x) to delete, checkboxes to set default state."
                   : "Click (i) for chart information, checkboxes to include Chapters and individual Charts.");
    struct Row {
      std::size_t slot;
      const char* caption;
      bool defined, checked;
    };
    for (const Row& r : {Row{0, "Utilisation", true, true}, Row{1, "Errors", true, false},
                         Row{2, kUndefinedCaption, false, false}, Row{3, kUndefinedCaption, false, false}}) {
      SCOPED_TRACE(r.slot);
      EXPECT_EQ(dialog.chkChart(r.slot).text(), r.caption);
      EXPECT_EQ(dialog.chkChart(r.slot).isEnabled(), r.defined);
      EXPECT_EQ(dialog.chkChart(r.slot).value(), r.checked);
      EXPECT_EQ(dialog.chkChart(r.slot).isVisibleTo(&dialog), edit || r.defined);
      EXPECT_EQ(dialog.cmdInfo(r.slot).isVisibleTo(&dialog), edit || r.defined);
      EXPECT_EQ(dialog.cmdChartDelete(r.slot).isVisibleTo(&dialog), edit && r.defined);
    }

    dialog.chkChart(1).setValue(true);
    dialog.chkChart(0).setValue(false);
    dialog.chkChart(2).setValue(true);  // out of range: refused
    dialog.chkChart(3).setValue(true);  // never stored: refused
    const AReportChapter& chapter = dialog.definitions()[0].Chapters[0];
    EXPECT_EQ(chapter.Charts[1].Include, -1);
    EXPECT_EQ(chapter.Charts[0].Include, 0);
    EXPECT_EQ(chapter.Charts[2], onDisk_[0].Chapters[0].Charts[2]);
    EXPECT_EQ(chapter.Charts[3], AReportChart{});
    EXPECT_FALSE(dialog.chkChart(2).value());
    EXPECT_FALSE(dialog.chkChart(3).value());
  }
}

// Deleting a slot asks; Yes empties it (no longer defined nor included,
// everything else kept). Defaults on a chapter tab asks once per defined slot.
TEST_F(AReportDialogTest, SlotsAreEmptiedOneByOneOrAllAtOnce) {
  gAReportEditMode = -1;
  FrmAReport dialog;
  ClickTab(dialog, 2);
  EXPECT_EQ(dialog.cmdDefaults().text(), "Clear");
  const AReportChapter& chapter = gProfiles.AReports[0].Chapters[0];

  seam_.AnswerMessage(platform::ui::kNo);
  dialog.cmdChartDelete(0).click();
  EXPECT_EQ(chapter.Charts[0], onDisk_[0].Chapters[0].Charts[0]);

  seam_.AnswerMessage(platform::ui::kYes);
  dialog.cmdChartDelete(0).click();
  EXPECT_EQ(seam_.messageTexts().last(), "Do you really want to delete this chart?");
  AReportChart emptied = onDisk_[0].Chapters[0].Charts[0];
  emptied.Defined = emptied.Include = 0;
  EXPECT_EQ(chapter.Charts[0], emptied);
  EXPECT_EQ(gAReportChart, 0);
  EXPECT_EQ(dialog.chkChart(0).text(), kUndefinedCaption);
  EXPECT_FALSE(dialog.cmdChartDelete(0).isVisibleTo(&dialog));

  seam_.AnswerMessage(platform::ui::kYes);  // slot 1: the only defined one left
  const qsizetype asked = seam_.messageTexts().size();
  dialog.cmdDefaults().click();
  EXPECT_EQ(seam_.messageTexts().size(), asked + 1);
  EXPECT_EQ(chapter.Charts[1].Defined, 0);
  EXPECT_EQ(chapter.Charts[2], onDisk_[0].Chapters[0].Charts[2]);
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

// (i) hands the slot to the slot editor; when the editor was not cancelled
// the row shows what it stored, and a cancelled editor leaves gCancelled 0.
TEST_F(AReportDialogTest, TheSlotEditorOpensOnTheSlot) {
  gAReportEditMode = -1;
  FrmAReport dialog;
  ClickTab(dialog, 3);
  gCancelled = -1;
  seam_.HandleModal([](QDialog& editor) {
    EXPECT_EQ(editor.objectName(), "frmAReportChartAdd");
    EXPECT_EQ(gAReportIndex, 0);
    EXPECT_EQ(gAReportChapter, 1);
    EXPECT_EQ(gAReportChart, 7);
    EXPECT_EQ(gCancelled, 0);
    gProfiles.AReports[0].Chapters[1].Charts[7] = Slot("Frames", -1);
    return static_cast<int>(QDialog::Accepted);
  });
  dialog.cmdInfo(7).click();
  EXPECT_EQ(dialog.chkChart(7).text(), "Frames");
  EXPECT_TRUE(dialog.chkChart(7).value());
  EXPECT_TRUE(dialog.chkChart(7).isEnabled());
  EXPECT_TRUE(dialog.cmdChartDelete(7).isVisibleTo(&dialog));

  seam_.HandleModal([](QDialog&) {
    gCancelled = -1;
    return static_cast<int>(QDialog::Rejected);
  });
  dialog.cmdInfo(8).click();
  EXPECT_EQ(gCancelled, 0);
  EXPECT_EQ(gAReportChart, 8);
}

// The settings tab edits the shown definition; Defaults puts back the
// preferred layout and chart style and the name of a new definition.
TEST_F(AReportDialogTest, SettingsTabEditsTheShownDefinition) {
  gDefaultLayoutID = 41001;
  gDefaultChartStyleID = 42000;
  gAReportEditMode = -1;
  FrmAReport dialog;
  ClickNode(dialog, 3);
  const AReportDefinition& monthly = gProfiles.AReports[2];
  dialog.txtAReportName()->setText("Quarterly");
  dialog.txtAReportDescription()->setPlainText("for the board");
  dialog.comboLayoutProfile().setSelectedIndex(1);
  dialog.comboChartStyle().setSelectedIndex(3);
  dialog.optStreams().setSelectedIndex(1);
  EXPECT_EQ(monthly.Name, "Quarterly");
  EXPECT_EQ(dialog.SSTreeAReport()->topLevelItem(2)->text(0), "Quarterly");
  EXPECT_EQ(TabCaptions(dialog).first(), "Quarterly Config");
  EXPECT_EQ(monthly.Description, "for the board");
  EXPECT_EQ(monthly.Layout, gProfiles.LayoutProfiles[0]);
  EXPECT_EQ(monthly.ChartStyleID, 42002);
  EXPECT_EQ(monthly.StreamsOption, 1);

  dialog.comboLayoutProfile().setSelectedIndex(0);
  dialog.comboChartStyle().setSelectedIndex(0);
  EXPECT_EQ(monthly.Layout, settings::MakeDefaultLayout(-1));
  EXPECT_EQ(monthly.ChartStyleID, 0);

  dialog.cmdDefaults().click();
  AReportDefinition expected = onDisk_[2];
  expected.Name = "New AutoReport 3";
  expected.Layout = gProfiles.LayoutProfiles[1];
  expected.ChartStyleID = 42000;
  EXPECT_EQ(monthly, expected);
  EXPECT_EQ(dialog.SSTreeAReport()->topLevelItem(2)->text(0), "New AutoReport 3");
  EXPECT_EQ(dialog.txtAReportName()->text(), "New AutoReport 3");
  EXPECT_EQ(dialog.comboChartStyle().selectedIndex(), 1);
}

// In run mode every choice goes into the run's copy: the live list and the
// file keep the definition as stored. The streams option survives only a
// run started from the interactive report.
TEST_F(AReportDialogTest, RunModeChoicesReachOnlyTheRunCopy) {
  // The logfiles loaded on the interactive report offer the chapters' statistic.
  gMeasPages = {VitalsPage()};
  for (const std::int16_t fromIReport : {std::int16_t{0}, std::int16_t{-1}}) {
    SCOPED_TRACE(fromIReport);
    gAReportEditMode = 0;
    gAReportFromIReport = fromIReport;
    gAutoReportMode = 0;
    FrmAReport dialog;
    dialog.show();
    dialog.comboLayoutProfile().setSelectedIndex(2);
    dialog.comboChartStyle().setSelectedIndex(3);
    if (fromIReport == -1) {  // offered only then; the stored 1 is chosen again
      dialog.optStreams().setSelectedIndex(0);
      dialog.optStreams().setSelectedIndex(1);
    }
    ClickTab(dialog, 2);
    dialog.chkIncludeChapter().setValue(false);
    dialog.chkIncludeChapter().setValue(true);
    dialog.chkChart(0).setValue(false);
    dialog.chkChart(1).setValue(true);
    ClickTab(dialog, 3);
    dialog.chkIncludeChapter().setValue(true);
    dialog.cmdOK().click();

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(gAutoReportMode, -1);
    AReportDefinition expected = onDisk_[0];
    expected.Layout = gProfiles.LayoutProfiles[1];
    expected.ChartStyleID = 42002;
    expected.StreamsOption = fromIReport == -1 ? 1 : 0;
    expected.Chapters[0].Charts[0].Include = 0;
    expected.Chapters[0].Charts[1].Include = -1;
    expected.Chapters[1].Include = -1;
    EXPECT_EQ(gRunAReport, expected);
    EXPECT_EQ(gProfiles.AReports, onDisk_);
    EXPECT_EQ(OwnFile(), fileBytes_);
  }
}

// A definition that would make no report is said so at "Run AutoReport",
// before the collected report is asked about or anything changes: the
// dialog stays open for another choice, the run is not chosen and
// gRunAReport (whose name the collected report's cover shows) stays as it
// was. Opened for a new report, only the definition is judged: the logfiles
// are not read yet.
TEST_F(AReportDialogTest, ADefinitionThatWouldMakeNoReportIsSaidSoAndNotRun) {
  gLCID = 1033;
  BindStringLibraries();
  const auto untickChapter = [](FrmAReport& dialog) {
    ClickTab(dialog, 2);
    dialog.chkIncludeChapter().setValue(false);
  };
  const auto untickChart = [](FrmAReport& dialog) {
    ClickTab(dialog, 2);
    dialog.chkChart(0).setValue(false);
  };
  const auto nothing = [](FrmAReport&) {};
  const struct {
    const char* name;
    std::function<void(FrmAReport&)> choose;
    std::vector<core::MeasPage> pages;
    std::int16_t fromIReport;
    QString said;  // empty: the run is chosen
  } cases[] = {
      {"every chapter unticked", untickChapter, {VitalsPage()}, -1,
       "The AutoReport \"Weekly WAN\" makes no report: every chapter is left out (\"Include Chapter\" is ticked on "
       "none)."},
      {"every chart unticked", untickChart, {VitalsPage()}, -1,
       "The AutoReport \"Weekly WAN\" makes no report: every chart of its chapters is left out (no chart is ticked "
       "on its chapter's tab)."},
      {"for a new report, every chart unticked", untickChart, {}, 0,
       "The AutoReport \"Weekly WAN\" makes no report: every chart of its chapters is left out (no chart is ticked "
       "on its chapter's tab)."},
      {"no page of the chapter's type loaded", nothing, {}, -1,
       "The AutoReport \"Weekly WAN\" makes no report: none of its charts apply to these logfiles."},
      {"for a new report, whatever is loaded from before", nothing, {}, 0, ""},
      {"its page loaded", nothing, {VitalsPage()}, -1, ""},
  };
  AReportDefinition collected;
  collected.Name = "Line Vitals";  // the run that made the report collected now
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gMeasPages = c.pages;
    gAReportEditMode = 0;
    gAReportFromIReport = c.fromIReport;
    gRunAReport = collected;
    FrmAReport dialog;
    dialog.show();
    c.choose(dialog);
    if (!c.said.isEmpty()) seam_.AnswerMessage(platform::ui::kOk);
    const qsizetype before = seam_.messageTexts().size();
    dialog.cmdOK().click();
    if (c.said.isEmpty()) {
      EXPECT_FALSE(dialog.isVisible());
      EXPECT_EQ(gAutoReportMode, -1);
      EXPECT_EQ(gRunAReport.Name, "Weekly WAN");
      continue;
    }
    ASSERT_EQ(seam_.messageTexts().size(), before + 1);
    EXPECT_EQ(seam_.messageTexts().back(), c.said);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(gAutoReportMode, 0);
    EXPECT_EQ(gRunAReport, collected);
    dialog.cmdCancel().click();
  }
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

// Run mode without a definition: the message, and the dialog stays open
// with gAutoReportMode still 0. Showing the dialog clears the mode.
TEST_F(AReportDialogTest, RunWithoutAChoiceAsksForOneAndStaysOpen) {
  std::filesystem::remove(settings::OwnProfileFile(settings::kAutoReports));
  gAReportEditMode = 0;
  gAutoReportMode = -1;
  FrmAReport dialog;
  dialog.show();
  EXPECT_EQ(gAutoReportMode, 0);
  EXPECT_TRUE(dialog.definitions().empty());
  EXPECT_FALSE(dialog.SSActiveTabPanelChapters()->isVisibleTo(&dialog));

  seam_.AnswerMessage(platform::ui::kOk);
  dialog.cmdOK().click();
  ASSERT_EQ(seam_.calls().size(), 1u);
  EXPECT_EQ(seam_.calls()[0].message.text, "Please select an AutoReport from the list.");
  EXPECT_EQ(seam_.calls()[0].message.style, platform::ui::kOkOnly | platform::ui::kInformation);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(gAutoReportMode, 0);
  EXPECT_EQ(gRunAReport, AReportDefinition{});
  dialog.cmdCancel().click();
}

// Cancel reads the file again (gCancelled -1); the close box leaves
// gCancelled alone and gAutoReportMode 0, and in edit mode drops the edits
// too. Nothing is saved either way.
TEST_F(AReportDialogTest, CancelAndTheCloseBoxDropTheEdits) {
  struct Case {
    const char* name;
    std::int16_t editMode;
    bool cancelButton;
    std::int16_t cancelled;
  };
  const Case cases[] = {
      {"edit mode, Cancel", -1, true, -1},
      {"edit mode, close box", -1, false, 0},
      {"run mode, Cancel", 0, true, -1},
      {"run mode, close box", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gAReportEditMode = c.editMode;
    gCancelled = 0;
    FrmAReport dialog;
    dialog.show();
    if (c.editMode == -1) {
      dialog.cmdAReportAdd().click();
      dialog.txtAReportName()->setText("renamed");
    }
    ClickTab(dialog, 2);
    dialog.chkIncludeChapter().setValue(false);
    gAutoReportMode = -1;  // as a run left it
    if (c.cancelButton) {
      dialog.cmdCancel().click();
    } else {
      dialog.close();
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(gCancelled, c.cancelled);
    if (!c.cancelButton) {
      EXPECT_EQ(gAutoReportMode, 0);
    }
    EXPECT_EQ(gProfiles.AReports, onDisk_);
    EXPECT_EQ(OwnFile(), fileBytes_);
    EXPECT_EQ(gRunAReport, AReportDefinition{});
  }
}

// Without any AutoReports file (a fresh install) the file says "no
// definitions": Cancel leaves none of the unsaved ones behind.
TEST_F(AReportDialogTest, CancelWithoutAFileLeavesNoDefinition) {
  std::filesystem::remove(settings::OwnProfileFile(settings::kAutoReports));
  gAReportEditMode = -1;
  {
    FrmAReport dialog;
    EXPECT_TRUE(dialog.definitions().empty());
    dialog.cmdAReportAdd().click();
    dialog.cmdAReportAdd().click();
    dialog.cmdCancel().click();
  }
  EXPECT_TRUE(gProfiles.AReports.empty());
  FrmAReport again;
  EXPECT_EQ(again.SSTreeAReport()->topLevelItemCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(settings::OwnProfileFile(settings::kAutoReports)));
}

// The AutoReports file cut one byte short: the last definition is lost.
// Opening the dialog, in either mode, says so once and lists the two read;
// OK in edit mode leaves the file as it is until the definitions change,
// and the whole file stays the first backup.
TEST_F(AReportDialogTest, AFileCutShortIsSaidOnceAndKeptUntilTheDefinitionsChange) {
  const std::filesystem::path own = settings::OwnProfileFile(settings::kAutoReports);
  const std::string cut = fileBytes_.substr(0, fileBytes_.size() - 1);
  testing_support::WriteFile(own, cut);
  const QString said = QString::fromStdString(own.string()) +
                       " ends before the records it announces: 3 AutoReports profiles announced, 2 read. The profiles "
                       "read are loaded, and the file is not saved over unless the AutoReports profiles are changed. "
                       "Its backups, the newest first, are in " +
                       QString::fromStdString(folders_.data.path().string()) + ": AutoReports.lvf.001.";
  for (const std::int16_t editMode : {std::int16_t{0}, std::int16_t{-1}}) {
    SCOPED_TRACE(editMode);
    seam_ = ScriptedSeam();
    seam_.AnswerMessage(platform::ui::kOk);
    gAReportEditMode = editMode;
    FrmAReport dialog;
    EXPECT_EQ(seam_.messageTexts(), QStringList{said});
    EXPECT_EQ(NodeTexts(dialog), (QStringList{"Weekly WAN", "Daily LAN"}));
    if (editMode == -1) {
      dialog.show();
      dialog.cmdOK().click();
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(seam_.messageTexts(), QStringList{said});
    }
  }
  EXPECT_EQ(OwnFile(), cut);
  EXPECT_EQ(ReadFile(settings::ProfileBackupFile(settings::kAutoReports, 1)), fileBytes_);

  // A definition added: OK saves the list, and the whole file moves up.
  seam_ = ScriptedSeam();
  seam_.AnswerMessage(platform::ui::kOk);
  gAReportEditMode = -1;
  FrmAReport dialog;
  dialog.show();
  dialog.cmdAReportAdd().click();
  dialog.cmdOK().click();
  EXPECT_EQ(FileDefinitions().size(), 3u);
  EXPECT_EQ(ReadFile(settings::ProfileBackupFile(settings::kAutoReports, 2)), fileBytes_);
}

// OK in edit mode embeds the chart styles each definition uses (one blank
// style when it uses only the default) and saves at once; the file reads
// back as the list.
TEST_F(AReportDialogTest, EditOkSavesTheDefinitionsWithTheirStyles) {
  gAReportEditMode = -1;
  FrmAReport dialog;
  dialog.show();
  dialog.cmdAReportAdd().click();
  dialog.cmdOK().click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  const auto& list = gProfiles.AReports;
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].ChartStyleCount, 2);  // its own style and slot 0's; not the out-of-range slot's
  EXPECT_EQ(list[0].EmbeddedChartStyles, (std::vector<ChartStyle>{gProfiles.ChartStyles[0], gProfiles.ChartStyles[1]}));
  for (std::size_t d : {1u, 2u, 3u}) {
    EXPECT_EQ(list[d].ChartStyleCount, 0) << d;
    EXPECT_EQ(list[d].EmbeddedChartStyles, std::vector<ChartStyle>{ChartStyle{}}) << d;
  }
  EXPECT_EQ(FileDefinitions(), list);
  EXPECT_EQ(gCancelled, 0);
}

// A slot stored out of range is shown empty, cannot be included or emptied,
// and goes back into the file exactly as it came, whatever else is edited
// and saved around it.
TEST_F(AReportDialogTest, ASlotOutOfRangeSurvivesEditsAndASave) {
  gAReportEditMode = -1;
  FrmAReport dialog;
  dialog.txtAReportName()->setText("Weekly WAN, edited");
  ClickTab(dialog, 2);
  dialog.chkIncludeChapter().setValue(false);
  dialog.chkIncludeChapter().setValue(true);
  dialog.chkChart(2).setValue(true);
  seam_.AnswerMessage(platform::ui::kYes);  // slot 0
  seam_.AnswerMessage(platform::ui::kYes);  // slot 1; slot 2 is not offered
  dialog.cmdDefaults().click();
  EXPECT_EQ(seam_.pendingSteps(), 0u);
  dialog.cmdOK().click();

  const std::vector<AReportDefinition> saved = FileDefinitions();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].Name, "Weekly WAN, edited");
  EXPECT_EQ(saved[0].Chapters[0].Charts[1].Defined, 0);
  EXPECT_EQ(saved[0].Chapters[0].Charts[2], onDisk_[0].Chapters[0].Charts[2]);
  EXPECT_FALSE(autoreport::SlotDefined(saved[0].Chapters[0].Charts[2]));
  // The file is exactly the list as written, so the slot's bytes are the ones it was read from.
  EXPECT_EQ(OwnFile(), settings::WriteProfileFile(gProfileFileHeader, settings::kAutoReports, gProfiles));
}

// Under the Japanese locale an AutoReport's name, description, chapter name
// and a chart's title typed in Japanese reach the file in code page 932 byte
// for byte, and the next opening shows them as typed.
TEST_F(AReportDialogTest, JapaneseTitlesOnAJapaneseMachineAreStoredAsTyped) {
  SetMachineLocale(1041);
  gAReportEditMode = -1;
  const QString name = QString::fromUtf8("東京-大阪 月報");
  const QString description = QString::fromUtf8("本社と支社");
  const QString chapter = QString::fromUtf8("週報");
  const QString title = QString::fromUtf8("回線の概要");
  {
    FrmAReport dialog;
    dialog.show();
    dialog.txtAReportName()->setText(name);
    dialog.txtAReportDescription()->setPlainText(description);
    ClickTab(dialog, 2);
    dialog.txtChapterName()->setText(chapter);
    TypeMainTitle(title);
    dialog.cmdInfo(5).click();
    dialog.cmdOK().click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(seam_.messageTexts(), QStringList());
  const std::string file = OwnFile();
  for (const std::string& stored :
       {std::string("\x0E\x00\x93\x8C\x8B\x9E-\x91\xE5\x8D\xE3 \x8C\x8E\x95\xF1", 16),
        std::string("\x0A\x00\x96\x7B\x8E\xD0\x82\xC6\x8E\x78\x8E\xD0", 12),
        std::string("\x04\x00\x8F\x54\x95\xF1", 6),
        std::string("\x0A\x00\x89\xF1\x90\xFC\x82\xCC\x8A\x54\x97\x76", 12)}) {
    EXPECT_NE(file.find(stored), std::string::npos) << stored.substr(2);
  }

  FrmAReport again;
  EXPECT_EQ(NodeTexts(again).first(), name);
  EXPECT_EQ(again.txtAReportName()->text(), name);
  EXPECT_EQ(again.txtAReportDescription()->toPlainText(), description);
  EXPECT_EQ(TabCaptions(again)[1], "(1) " + chapter);
  EXPECT_EQ(gProfiles.AReports[0].Chapters[0].Charts[5].MainTitle, title);
  again.reject();
}

// Japanese typed on a Western machine: the slot editor and the AutoReport
// dialog name the field that cannot be stored and stay open, the dialog
// showing the definition and tab that hold it; nothing is saved until the
// text is mended.
TEST_F(AReportDialogTest, TitlesTheCodePageCannotHoldAreRefusedNamingTheField) {
  SetMachineLocale(1033);
  gAReportEditMode = -1;
  const QString japanese = QString::fromUtf8("週報");
  FrmAReport dialog;
  dialog.show();
  ClickTab(dialog, 2);
  EditSlot([&](autoreport::FrmAReportChartAdd& editor) {
    editor.txtMainTitle()->setText(japanese);
    editor.cmdOK().click();
    EXPECT_NE(editor.result(), QDialog::Accepted);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.focusWidget(), editor.txtMainTitle());
    editor.txtMainTitle()->setText("Weekly lines");
    editor.cmdOK().click();
    return editor.result();
  });
  seam_.AnswerMessage(platform::ui::kOk);
  dialog.cmdInfo(5).click();
  ASSERT_EQ(seam_.messageTexts().size(), 1);
  EXPECT_EQ(seam_.messageTexts()[0],
            QString::fromUtf8("The text of \"Main Title\" cannot be stored as typed: the code page of this "
                              "computer's locale (1252) has no 週, 報."));
  EXPECT_EQ(gProfiles.AReports[0].Chapters[0].Charts[5].MainTitle, "Weekly lines");

  // A chapter name typed in Japanese; the person looks at another definition and presses OK.
  dialog.txtChapterName()->setText(japanese);
  ClickNode(dialog, 2);
  seam_.AnswerMessage(platform::ui::kOk);
  dialog.cmdOK().click();
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(seam_.messageTexts().size(), 2);
  EXPECT_TRUE(seam_.messageTexts()[1].startsWith("The text of \"Chapter Name\" cannot be stored as typed"))
      << seam_.messageTexts()[1].toStdString();
  EXPECT_EQ(gAReportIndex, 0);
  EXPECT_EQ(SelectedTab(dialog), 2);
  EXPECT_EQ(dialog.focusWidget(), dialog.txtChapterName());
  EXPECT_EQ(OwnFile(), fileBytes_);

  dialog.txtChapterName()->setText("Weekly");
  dialog.cmdOK().click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(seam_.messageTexts().size(), 2);
  EXPECT_EQ(FileDefinitions()[0].Chapters[0].Name, "Weekly");
  EXPECT_EQ(FileDefinitions()[0].Chapters[0].Charts[5].MainTitle, "Weekly lines");
}

// Texts just at and just past what a profile file holds (65535 bytes in
// the machine's code page; a kanji takes two under 1041). And far more,
// pasted in lines of the letter given.
struct LengthCase {
  std::uint32_t lcid;
  QString atLimit, pastLimit;
  const char* codePage;
  QChar pastedLetter;
};
std::vector<LengthCase> LengthCases() {
  const QString kanji = QString::fromUtf8("表");
  return {{1033, QString(65535, u'x'), QString(65536, u'x'), "1252", u'x'},
          {1041, kanji.repeated(32767) + u'x', kanji.repeated(32768), "932", kanji.front()}};
}

QString TooLongText(const char* field, const char* bytes, const char* codePage) {
  return QStringLiteral("The text of \"%1\" is too long to be stored: it takes %2 bytes in the code page of this "
                        "computer's locale (%3), and a text can take at most 65,535.")
      .arg(QLatin1String(field), QLatin1String(bytes), QLatin1String(codePage));
}
QString TooLongText(const char* field, const LengthCase& c) { return TooLongText(field, "65,536", c.codePage); }

// Replaces a box's text as a person does: everything selected and deleted,
// then the new text typed.
void Retype(QWidget& box, const QString& text) {
  box.setFocus();
  QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&box, Qt::Key_Delete);
  QInputMethodEvent event;
  event.setCommitString(text);
  QCoreApplication::sendEvent(&box, &event);
}

// A text longer than a profile file holds, typed in the AutoReport dialog or
// its slot editor, is refused naming the field: the dialog shows the
// definition and tab that hold it, focuses its box and stays open, and
// nothing is saved. A paste of far more the boxes refuse at once, naming
// its length. Shortened to the limit, the text is saved whole.
TEST_F(AReportDialogTest, TextsLongerThanAFileHoldsAreRefusedNamingTheField) {
  gAReportEditMode = -1;
  struct DialogField {
    const char* field;
    int tab;
    QWidget* (*box)(FrmAReport&);
    QString (*stored)(const AReportDefinition&);
  } const dialogFields[] = {
      {"Report Name", 1, [](FrmAReport& d) -> QWidget* { return d.txtAReportName(); },
       [](const AReportDefinition& d) { return d.Name; }},
      {"Description", 1, [](FrmAReport& d) -> QWidget* { return d.txtAReportDescription(); },
       [](const AReportDefinition& d) { return d.Description; }},
      {"Chapter Name", 2, [](FrmAReport& d) -> QWidget* { return d.txtChapterName(); },
       [](const AReportDefinition& d) { return d.Chapters[0].Name; }},
  };
  struct SlotField {
    const char* field;
    QLineEdit* (autoreport::FrmAReportChartAdd::*box)() const;
    QString AReportChart::*stored;
  } const slotFields[] = {
      {"Chart Name", &autoreport::FrmAReportChartAdd::txtChartName, &AReportChart::Name},
      {"Description", &autoreport::FrmAReportChartAdd::txtChartDescription, &AReportChart::Description},
      {"Main Title", &autoreport::FrmAReportChartAdd::txtMainTitle, &AReportChart::MainTitle},
      {"Sub Title", &autoreport::FrmAReportChartAdd::txtSubTitle, &AReportChart::SubTitle},
  };
  const auto own = settings::OwnProfileFile(settings::kAutoReports);
  qsizetype said = 0;
  for (const LengthCase& c : LengthCases()) {
    SetMachineLocale(c.lcid);
    for (const DialogField& f : dialogFields) {
      SCOPED_TRACE(std::to_string(c.lcid) + ", " + f.field);
      testing_support::WriteFile(own, fileBytes_);
      FrmAReport dialog;
      dialog.show();
      ClickTab(dialog, f.tab);
      QWidget* box = f.box(dialog);
      // A paste of far more is refused whole at once, naming its length.
      const QString kept = testing_support::BoxText(*box);
      const QString pasted = testing_support::PastedLines(c.pastedLetter);
      seam_.AnswerMessage(platform::ui::kOk);
      testing_support::PasteOver(*box, pasted);
      QCoreApplication::processEvents();
      ASSERT_EQ(seam_.messageTexts().size(), ++said);
      EXPECT_EQ(seam_.messageTexts().back(), testing_support::PasteRefusal(pasted.size()));
      EXPECT_TRUE(testing_support::BoxText(*box) == kept) << "the box took part of the paste";

      Retype(*box, c.pastLimit);
      LookElsewhereThenOkIsRefused(dialog, TooLongText(f.field, c), f.tab, box, said);

      Retype(*box, c.atLimit);
      dialog.cmdOK().click();
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(seam_.messageTexts().size(), said);
      EXPECT_TRUE(f.stored(FileDefinitions()[0]) == c.atLimit) << "the text at the limit was not saved whole";
    }
    for (const SlotField& f : slotFields) {
      SCOPED_TRACE(std::to_string(c.lcid) + ", slot editor, " + f.field);
      testing_support::WriteFile(own, fileBytes_);
      FrmAReport dialog;
      dialog.show();
      ClickTab(dialog, 2);
      EditSlot([&](autoreport::FrmAReportChartAdd& editor) {
        QLineEdit* box = (editor.*f.box)();
        Retype(*box, c.pastLimit);
        editor.cmdOK().setFocus();
        editor.cmdOK().click();
        EXPECT_NE(editor.result(), QDialog::Accepted);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.focusWidget(), box);
        EXPECT_TRUE(box->text() == c.pastLimit) << "the box cut the text";
        Retype(*box, c.atLimit);
        editor.cmdOK().click();
        return editor.result();
      });
      seam_.AnswerMessage(platform::ui::kOk);
      dialog.cmdInfo(5).click();
      ASSERT_EQ(seam_.messageTexts().size(), ++said);
      EXPECT_EQ(seam_.messageTexts().back(), TooLongText(f.field, c));
      dialog.cmdOK().click();
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_TRUE(FileDefinitions()[0].Chapters[0].Charts[5].*f.stored == c.atLimit)
          << "the text at the limit was not saved whole";
      EXPECT_EQ(seam_.messageTexts().size(), said);
    }
  }
}

}  // namespace
