// The report manager offscreen: tiles placed by section and element, notes
// opened and closed, the preface, include and exclude, the layout list with
// and without layout profiles, texts to and from files, the image dialog,
// and the report emptied by Clear and by unloading.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/machine_locale.h"
#include "core/measurement_store.h"
#include "core/report_model.h"
#include "core/report_road.h"
#include "core/status_bar.h"
#include "core/text_lookup.h"
#include "document/rich_text_box.h"
#include "document/rtf.h"
#include "document/text_extent.h"
#include "platform/registry.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preport_main.h"
#include "preport/preview.h"
#include "preport/printer_dialog.h"
#include "preport/window/frm_preport_layout.h"
#include "preport/window/frm_preport_manager.h"
#include "settings/locale_fonts.h"
#include "settings/profiles.h"
#include "settings/report_logo.h"
#include "settings/settings_globals.h"
#include "support/fault_injection.h"
#include "support/output_targets.h"
#include "support/qt_app.h"
#include "support/tab_columns.h"
#include "support/table_cells.h"
#include "support/temp_dir.h"
#include "support/unheld_script.h"
#include "support/needed_fonts.h"

namespace {

using preport::FrmPReportManager;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr std::int16_t kLayouts = 6;

class ManagerTest : public ::testing::Test {
 protected:
  ManagerTest() {
    testing_support::App();
    // As the program does at its start, before any text is measured: the
    // tests measure texts (RichTextBox::CheckText) with the fonts the
    // window will lay them out in, whatever the machine prefers for Arial.
    settings::InstallFontSubstitutions();
    gLCID = 1033;
    BindStringLibraries();
    gProfiles = {};
    gDefaultLayoutID = 0;
    gAutoReportMode = 0;
    gPReportLayoutSet = 0;
    gMeasPages.resize(2);
    gMeasPages[0].Name = "Vitals";
    gMeasPages[1].Name = "Channels";
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save(File("picture.bmp"), "BMP");
  }
  ~ManagerTest() override {
    gProfiles = {};
    gMeasPages.clear();
    gSelPage = 1;
  }

  QString File(const char* name) const { return QString::fromStdString((dir_ / name).string()); }

  // Adds an image to the section of page `page`, as "Insert Image from File" does.
  void AddImage(std::int32_t page) {
    gSelPage = page;
    seam_.ChooseFilesAnswer(QStringList{File("picture.bmp")});
    ASSERT_TRUE(preport::AddToPReport(preport::AddKind::Image));
  }

  // Layout profiles saved in the program's own file.
  void SaveLayouts(std::vector<std::pair<double, QString>> profiles) {
    gProfiles.LayoutProfiles.clear();
    for (const auto& [id, name] : profiles) {
      settings::LayoutProfile p = settings::MakeDefaultLayout(-1);
      p.ID = id;
      p.Name = name;
      p.Title = "Title of " + name;
      gProfiles.LayoutProfiles.push_back(p);
    }
    ASSERT_TRUE(SaveProfiles(kLayouts, false));
  }

  TempDir dir_;
  TempDir data_;
  TempDir hives_;
  ScopedEnv dataEnv_{"LUMIVAR_DATA_DIR", data_.path().string()};
  ScopedEnv hivesEnv_{"LUMIVAR_REGISTRY_DIR", hives_.path().string()};
  platform::ui::ScriptedSeam seam_;
  platform::ui::ScopedSeam installed_{seam_};
};

TEST_F(ManagerTest, TilesStandInRowsBySectionAndColumnsByElement) {
  FrmPReportManager manager;
  EXPECT_EQ(preport::CurrentReportManager(), &manager);
  EXPECT_FALSE(manager.PVPicture1(1)->isVisibleTo(&manager));
  for (int i = 0; i < 3; ++i) AddImage(1);
  for (int i = 0; i < 2; ++i) AddImage(2);
  ASSERT_EQ(manager.TileCount(), 5);
  const struct {
    int tile, left, top;
  } expected[] = {{1, 10, 610}, {2, 2110, 610}, {3, 4210, 610}, {4, 10, 2810}, {5, 2110, 2810}};
  for (const auto& e : expected) {
    const preport::TilePlacement& t = manager.TileTwips(e.tile);
    EXPECT_EQ(t.thumbnail, QRect(e.left, e.top, 2000, 1200)) << e.tile;
    EXPECT_EQ(t.caption, QRect(e.left, e.top - 600, 2000, 1800)) << e.tile;
    EXPECT_EQ(t.button, QRect(e.left, e.top + 1200, 2000, 300)) << e.tile;
    EXPECT_TRUE(manager.PVPicture1(e.tile)->isVisibleTo(&manager));
    EXPECT_EQ(manager.PVPicture1(e.tile)->geometry().topLeft(), QPoint((e.left + 7) / 15, (e.top + 7) / 15));
    EXPECT_EQ(manager.cmdTile(e.tile)->text(), "Add Text");
    EXPECT_EQ(manager.PVPicture1(e.tile)->Mark(), QColor(0, 255, 0));
  }
  EXPECT_EQ(manager.lblTile(4)->text(), gPReportSections[1].Elements[0].Caption);
  // Every element widens and deepens the scrollable area, whatever its row.
  EXPECT_EQ(manager.ScrollExtent(), QSize(10500, 11000));

  // Two clicks on a thumbnail: excluded in red, then included in green again.
  manager.PVPicture1_Click(2);
  EXPECT_EQ(gPReportSections[0].Elements[1].Excluded, 1);
  EXPECT_EQ(manager.PVPicture1(2)->Mark(), QColor(255, 0, 0));
  manager.PVPicture1_Click(2);
  EXPECT_EQ(gPReportSections[0].Elements[1].Excluded, 0);
  EXPECT_EQ(manager.PVPicture1(2)->Mark(), QColor(0, 255, 0));

  // Clear: tile 1 stays, hidden; the report is empty.
  manager.ClearPReport();
  EXPECT_EQ(manager.TileCount(), 1);
  EXPECT_FALSE(manager.PVPicture1(1)->isVisibleTo(&manager));
  EXPECT_EQ(gPReportElementCount, 0);
  EXPECT_TRUE(gPReportSections.empty());
}

TEST_F(ManagerTest, NotesChangeStateOnlyWhenClosed) {
  FrmPReportManager manager;
  AddImage(1);
  AddImage(1);
  const auto& elements = gPReportSections[0].Elements;

  // Opened and closed without typing: no note.
  manager.cmdTile_Click(1);
  EXPECT_EQ(manager.TextPaneHeight(), 1000);
  EXPECT_TRUE(manager.txtTile(1)->isVisibleTo(&manager));
  manager.cmdEditComplete_Click();
  EXPECT_EQ(manager.TextPaneHeight(), 0);
  EXPECT_EQ(elements[0].HasNote, 0);
  EXPECT_EQ(manager.cmdTile(1)->text(), "Add Text");

  // Typed, then closed by opening another tile's note.
  manager.cmdTile_Click(1);
  manager.txtTile(1)->setPlainText("Busy hour.");
  EXPECT_EQ(elements[0].HasNote, 0);  // not yet closed
  manager.cmdTile_Click(2);
  EXPECT_EQ(elements[0].HasNote, -1);
  EXPECT_EQ(manager.cmdTile(1)->text(), "Edit Text");
  EXPECT_FALSE(manager.txtTile(1)->isVisibleTo(&manager));
  EXPECT_EQ(manager.EditTile(), 2);

  // Clear Text and Save Changes turn it back.
  manager.cmdTile_Click(1);
  manager.cmdClearRTF_Click();
  manager.cmdEditComplete_Click();
  EXPECT_EQ(elements[0].HasNote, 0);
  EXPECT_EQ(manager.cmdTile(1)->text(), "Add Text");
  EXPECT_EQ(manager.EditTile(), 1);  // kept after closing

  // A note still open when the report is built counts as typed.
  manager.cmdTile_Click(2);
  manager.txtTile(2)->setPlainText("Still being written.");
  bool previewed = false;
  seam_.HandleModal([&](QDialog&) {
    previewed = true;
    EXPECT_EQ(gPReportSections[0].Elements[1].HasNote, -1);
    return 0;
  });
  manager.cmdPrintPreview_Click();
  EXPECT_TRUE(previewed);
  EXPECT_EQ(manager.Note(2).PlainText(), "Still being written.");
  EXPECT_EQ(manager.TextPaneHeight(), 1000);  // still open for editing

  // The preface lives in its own box.
  manager.cmdPreSum_Click(1);
  EXPECT_FALSE(manager.txtTile(2)->isVisibleTo(&manager));
  EXPECT_EQ(manager.cmdTile(2)->text(), "Edit Text");
  manager.txtRTF(1)->setPlainText("Preface.");
  manager.cmdEditComplete_Click();
  EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "Preface.");
  EXPECT_TRUE(manager.PrefaceSummary(2).IsBlank());
  EXPECT_TRUE(manager.HasContent());
}

TEST_F(ManagerTest, TheTextPaneNamesTheTextItEdits) {
  FrmPReportManager manager;
  AddImage(1);
  AddImage(2);
  manager.show();
  const QLabel& editing = *manager.lblEditing();
  const QString second = gPReportSections[1].Elements[0].Caption;
  ASSERT_FALSE(second.isEmpty());
  // Opened one after the other, as a person goes from text to text.
  const struct {
    std::function<void()> open;
    QString shown;
  } steps[] = {
      {[&] { manager.cmdTile_Click(2); }, "Note on: " + second},
      {[&] { manager.cmdPreSum_Click(1); }, "Preface"},
      {[&] { manager.cmdPreSum_Click(2); }, "Summary"},
      {[&] { manager.cmdTile_Click(1); }, "Note on: " + gPReportSections[0].Elements[0].Caption},
  };
  for (const auto& step : steps) {
    step.open();
    EXPECT_EQ(editing.text(), step.shown);
    EXPECT_TRUE(editing.isVisible());
  }
  manager.cmdEditComplete_Click();
  EXPECT_FALSE(editing.isVisible());
  manager.hide();
}

// The preface opened in the text pane shows six lines of its text at
// once, in the box's own font, under the label that names it; so does a
// note, under the English and the Japanese locale.
TEST_F(ManagerTest, TheTextPaneShowsSeveralLines) {
  for (const std::int32_t lcid : {1033, 1041}) {
    SCOPED_TRACE(lcid);
    const core::ScopedMachineLocale locale(lcid);
    FrmPReportManager manager;
    AddImage(1);
    manager.show();
    for (const std::function<void()>& open : std::initializer_list<std::function<void()>>{
             [&] { manager.cmdPreSum_Click(1); }, [&] { manager.cmdTile_Click(1); }}) {
      open();
      QApplication::processEvents();
      const doc::RichTextBox* box =
          manager.txtRTF(1)->isVisible() ? manager.txtRTF(1) : manager.txtTile(1);
      const doc::CharFormat format = box->DefaultFormat();
      QFont font(format.fontName);
      font.setPointSizeF(format.pointSize);
      EXPECT_GE(box->viewport()->height(), 6 * QFontMetrics(font).lineSpacing()) << box->objectName().toStdString();
    }
    manager.cmdEditComplete_Click();
    manager.hide();
  }
}

// The text pane opens at the height it was left at, as the window keeps
// its other sizes: made taller or shorter by its handle and closed, it
// opens so again for the preface, the summary and a note. The first time,
// and after it was folded away by its handle, it opens at a third of what
// the tiles and the text share, six lines at least.
TEST_F(ManagerTest, TheTextPaneOpensAtTheHeightItWasLeftAt) {
  FrmPReportManager manager;
  AddImage(1);
  manager.show();
  QSplitter& splitter = *manager.SSSplitter1();
  const auto pane = [&splitter] {
    QApplication::processEvents();
    return splitter.sizes().at(2);
  };
  const auto leave = [&](int height) {
    QList<int> sizes = splitter.sizes();
    sizes[1] += sizes[2] - height;
    sizes[2] = height;
    splitter.setSizes(sizes);
    EXPECT_EQ(pane(), height);
    manager.cmdEditComplete_Click();
    EXPECT_FALSE(manager.txtRTF(1)->isVisible());
  };
  const std::function<void()> opens[] = {[&] { manager.cmdPreSum_Click(1); }, [&] { manager.cmdPreSum_Click(2); },
                                         [&] { manager.cmdTile_Click(1); }};
  manager.cmdPreSum_Click(1);
  const int first = pane();
  EXPECT_GE(3 * first + 2, splitter.sizes().at(1) + first);
  for (const int height : {first + 120, first - 30}) {
    SCOPED_TRACE(height);
    leave(height);
    for (const std::function<void()>& open : opens) {
      open();
      EXPECT_EQ(pane(), height);
    }
  }
  leave(0);
  manager.cmdPreSum_Click(1);
  EXPECT_NEAR(pane(), first, splitter.handleWidth());  // a third of the room, handle or not
  manager.cmdEditComplete_Click();
  manager.hide();
}

// The height the text pane is left at holds in the next run too: kept in
// the user's hive when the pane closes, and when the window closes with a
// text open, a new window opens its texts at it. A height in the hive that
// no screen could show (or no number) is none: the pane opens at its first
// height, a third of the room.
TEST_F(ManagerTest, TheTextPaneKeepsItsHeightForTheNextRun) {
  const auto pane = [](FrmPReportManager& manager) {
    QApplication::processEvents();
    return manager.SSSplitter1()->sizes().at(2);
  };
  const auto leave = [&](FrmPReportManager& manager, int height) {
    QList<int> sizes = manager.SSSplitter1()->sizes();
    sizes[1] += sizes[2] - height;
    sizes[2] = height;
    manager.SSSplitter1()->setSizes(sizes);
    EXPECT_EQ(pane(manager), height);
  };
  int first = 0;
  {
    FrmPReportManager manager;
    AddImage(1);
    manager.show();
    manager.cmdPreSum_Click(1);
    first = pane(manager);
    leave(manager, first + 90);
    manager.cmdEditComplete_Click();
  }
  {
    FrmPReportManager manager;
    AddImage(1);
    manager.show();
    manager.cmdTile_Click(1);
    EXPECT_EQ(pane(manager), first + 90);
    leave(manager, first - 20);
    manager.close();  // with the note open
  }
  {
    FrmPReportManager manager;
    manager.show();
    manager.cmdPreSum_Click(2);
    EXPECT_EQ(pane(manager), first - 20);
    manager.cmdEditComplete_Click();
  }
  namespace reg = platform::registry;
  for (const reg::Value& stored : {reg::DwordValue(0), reg::DwordValue(0xFFFFFFF6u), reg::DwordValue(1u << 30),
                                   reg::StringValue("tall")}) {
    ASSERT_EQ(reg::SetValue(reg::Hive::CurrentUser, "Software\\Velmora\\Lumivar\\Config", "PReportTextPane", stored),
              reg::kSuccess);
    FrmPReportManager manager;
    manager.show();
    manager.cmdPreSum_Click(1);
    EXPECT_NEAR(pane(manager), first, manager.SSSplitter1()->handleWidth());
    manager.cmdEditComplete_Click();
  }
  // A height kept from a larger window leaves the tiles a third of the room.
  ASSERT_EQ(reg::SetValue(reg::Hive::CurrentUser, "Software\\Velmora\\Lumivar\\Config", "PReportTextPane",
                          reg::DwordValue(5000)),
            reg::kSuccess);
  FrmPReportManager manager;
  manager.show();
  manager.cmdPreSum_Click(1);
  const QList<int> sizes = manager.SSSplitter1()->sizes();
  EXPECT_GE(sizes.at(1), (sizes.at(1) + sizes.at(2)) / 3 - 1);
}

TEST_F(ManagerTest, CaptionsShowWholeAboveTheirThumbnails) {
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  FrmPReportManager manager;
  const QString captions[] = {
      "Line Utilization",
      "Channel Utilization : Line Utilization (Top 1 - 4 E1 Channels) Summary",
      "Use of CIR : Utilization of CIR (Top 1 - 3 E1 CIR) Fast Ethernet Summary of the busy hour",
  };
  for (const QString& caption : captions) {
    // What AddToPReport does for a chart of that caption.
    preport::PReportElement element;
    element.Caption = caption;
    element.Tile = ++gPReportElementCount;
    element.Index = 1;
    preport::PReportSection section;
    section.Title = caption;
    section.Number = static_cast<std::int32_t>(gPReportSections.size() + 1);
    section.Elements.push_back(element);
    gPReportSections.push_back(section);
    gPReportTileSection.push_back(section.Number);
    gPReportTileElement.push_back(1);
    manager.AddPRElement(section.Number, 1);
  }
  const int strip = (600 + 7) / 15;  // the caption's part above the thumbnail, in pixels
  for (std::int32_t tile = 1; tile <= 3; ++tile) {
    SCOPED_TRACE(tile);
    const QLabel& caption = *manager.lblTile(tile);
    EXPECT_EQ(caption.text(), captions[tile - 1]);
    EXPECT_EQ(caption.toolTip(), captions[tile - 1]);
    EXPECT_LE(caption.heightForWidth(caption.width()), strip);
    EXPECT_GE(caption.font().pointSizeF(), 6.0);
  }
  // A short caption keeps the designed size; a long one is set smaller.
  EXPECT_EQ(manager.lblTile(1)->font().pointSizeF(), 9.75);
  EXPECT_LT(manager.lblTile(2)->font().pointSizeF(), 9.75);
}

TEST_F(ManagerTest, TheMarksSayWhatTheyMean) {
  FrmPReportManager manager;
  AddImage(1);
  const preport::PVPicture& thumbnail = *manager.PVPicture1(1);
  EXPECT_TRUE(thumbnail.toolTip().startsWith("Printed in the report (green mark)")) << thumbnail.toolTip().toStdString();
  manager.PVPicture1_Click(1);
  EXPECT_TRUE(thumbnail.toolTip().startsWith("Left out of the report (red mark)")) << thumbnail.toolTip().toStdString();
  manager.PVPicture1_Click(1);
  EXPECT_TRUE(thumbnail.toolTip().startsWith("Printed in the report (green mark)"));
}

TEST_F(ManagerTest, BuildingShowsTheHourglassAndGivesThePointerBack) {
  FrmPReportManager manager;
  AddImage(1);
  const auto pointer = [] {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? static_cast<int>(cursor->shape()) : -1;
  };
  // Print: built under the hourglass up to the printer dialog (the real
  // seam shows the dialog itself with the normal pointer).
  int whileBuilt = 0;
  seam_.HandleModal([&](QDialog& dialog) {
    EXPECT_STREQ(dialog.metaObject()->className(), "preport::PrinterDialog");
    whileBuilt = pointer();
    return 0;
  });
  manager.cmdPrint_Click();
  EXPECT_EQ(whileBuilt, Qt::WaitCursor);
  EXPECT_EQ(pointer(), -1);

  // Create PDF: written, and the pointer is back.
  seam_.ChooseFilesAnswer(QStringList{File("report.pdf")});
  manager.cmdPDF_Click();
  EXPECT_TRUE(QFileInfo::exists(File("report.pdf")));
  EXPECT_EQ(pointer(), -1);
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

// Create PDF and Print say in the status bar what was written where; a
// file that could not be written has its message, and the bar says nothing
// of an earlier file beside it.
TEST_F(ManagerTest, CreatePdfAndPrintSayInTheStatusBarWhatWasWrittenWhere) {
  const auto said = [] { return StatusBar1().Text(core::StatusPanel::Text1); };
  ClearStatusBar1(0);
  FrmPReportManager manager;
  AddImage(1);
  seam_.ChooseFilesAnswer(QStringList{File("report.pdf")});
  manager.cmdPDF_Click();
  ASSERT_TRUE(QFileInfo::exists(File("report.pdf")));
  EXPECT_EQ(said(), "PDF written: " + File("report.pdf"));
  EXPECT_TRUE(StatusBar1().Visible());

  // A name that is a folder: the message, and no earlier PDF's word beside
  // it or after it.
  QDir(QString::fromStdString(dir_.path().string())).mkdir("taken.pdf");
  seam_.ChooseFilesAnswer(QStringList{File("taken.pdf")});
  seam_.AnswerMessage(platform::ui::kOk, [&](const platform::ui::MessageRequest&) {
    EXPECT_EQ(said(), "");
    EXPECT_FALSE(StatusBar1().Visible());
  });
  manager.cmdPDF_Click();
  ASSERT_FALSE(seam_.messageTexts().isEmpty());
  EXPECT_TRUE(seam_.messageTexts().last().contains("could not be written"));
  EXPECT_EQ(said(), "");

  // Print, into a file chosen in the printer dialog.
  seam_.HandleModal([&](QDialog& dialog) {
    dynamic_cast<preport::PrinterDialog&>(dialog).printer()->setOutputFileName(File("printed.pdf"));
    return static_cast<int>(QDialog::Accepted);
  });
  manager.cmdPrint_Click();
  ASSERT_TRUE(QFileInfo::exists(File("printed.pdf")));
  EXPECT_EQ(said(), "Report printed to " + File("printed.pdf"));
  // Cancelled: nothing printed, and the earlier print's word goes, as soon
  // as the dialog is up.
  seam_.HandleModal([&](QDialog&) {
    EXPECT_EQ(said(), "");
    return static_cast<int>(QDialog::Rejected);
  });
  manager.cmdPrint_Click();
  EXPECT_EQ(said(), "");
  // Failed (the file named is a folder): the message, and no earlier print's word.
  for (const char* name : {"printed.pdf", "taken.pdf"}) {
    seam_.HandleModal([&, name](QDialog& dialog) {
      dynamic_cast<preport::PrinterDialog&>(dialog).printer()->setOutputFileName(File(name));
      return static_cast<int>(QDialog::Accepted);
    });
  }
  seam_.AnswerMessage(platform::ui::kOk);
  manager.cmdPrint_Click();
  ASSERT_EQ(said(), "Report printed to " + File("printed.pdf"));
  manager.cmdPrint_Click();
  ASSERT_FALSE(seam_.messageTexts().isEmpty());
  EXPECT_TRUE(seam_.messageTexts().last().startsWith("The report could not be printed to " + File("taken.pdf")))
      << seam_.messageTexts().last().toStdString();
  EXPECT_EQ(said(), "");
  EXPECT_EQ(seam_.pendingSteps(), 0u);
  ClearStatusBar1(0);
}

// What an output said stands until the person's next command, and never
// beside a failure, as a person works the manager with real clicks (the
// main window watches for them): a print into a file, then a print that
// fails; a print, then another command; a PDF, then a typed letter; a PDF,
// then one that cannot be written.
TEST_F(ManagerTest, AnOutputsWordGoesAtTheNextCommandAndNeverStandsBesideAFailure) {
  const auto said = [] { return StatusBar1().Text(core::StatusPanel::Text1); };
  const auto silent = [&] {
    EXPECT_EQ(said(), "");
    EXPECT_FALSE(StatusBar1().Visible());
  };
  ClearStatusBar1(0);
  const core::UnsayAtNextInput watch;
  FrmPReportManager manager;
  AddImage(1);
  manager.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager));
  const auto click = [&](const char* button) {
    auto* b = manager.findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  };
  const auto printInto = [&](const char* name) {
    seam_.HandleModal([this, name](QDialog& dialog) {
      dynamic_cast<preport::PrinterDialog&>(dialog).printer()->setOutputFileName(File(name));
      return static_cast<int>(QDialog::Accepted);
    });
  };
  QDir(QString::fromStdString(dir_.path().string())).mkdir("taken.pdf");

  // A print into a file, then a print into a folder: its message stands alone.
  printInto("printed.pdf");
  click("cmdPrint");
  ASSERT_EQ(said(), "Report printed to " + File("printed.pdf"));
  EXPECT_TRUE(StatusBar1().Visible());
  printInto("taken.pdf");
  seam_.AnswerMessage(platform::ui::kOk, [&](const platform::ui::MessageRequest& message) {
    EXPECT_TRUE(message.text.startsWith("The report could not be printed to " + File("taken.pdf")));
    silent();
  });
  click("cmdPrint");
  silent();

  // A print, then another command (Edit Preface): the word goes.
  printInto("printed.pdf");
  click("cmdPrint");
  ASSERT_EQ(said(), "Report printed to " + File("printed.pdf"));
  click("cmdPreSum1");
  silent();

  // A PDF, then a letter typed into the preface: the word goes.
  seam_.ChooseFilesAnswer(QStringList{File("report.pdf")});
  click("cmdPDF");
  ASSERT_EQ(said(), "PDF written: " + File("report.pdf"));
  QTest::keyClick(manager.txtRTF(1), Qt::Key_A);
  silent();
  EXPECT_EQ(manager.txtRTF(1)->toPlainText(), "a");

  // A PDF, then one that cannot be written: its message stands alone.
  seam_.ChooseFilesAnswer(QStringList{File("report.pdf")});
  click("cmdPDF");
  ASSERT_EQ(said(), "PDF written: " + File("report.pdf"));
  seam_.ChooseFilesAnswer(QStringList{File("taken.pdf")});
  seam_.AnswerMessage(platform::ui::kOk, [&](const platform::ui::MessageRequest&) { silent(); });
  click("cmdPDF");
  ASSERT_FALSE(seam_.messageTexts().isEmpty());
  EXPECT_TRUE(seam_.messageTexts().last().contains("could not be written"));
  silent();
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

// What the report's output said in the status bar ("PDF written: ...",
// "Report printed to ...") goes when the report is emptied (Clear Report
// unloads the manager); a word said since by something else stays.
TEST_F(ManagerTest, WhatItsOutputSaidGoesWithTheReport) {
  const auto said = [] { return StatusBar1().Text(core::StatusPanel::Text1); };
  const struct {
    const char* what;
    QString saidAfter;  // said by something else after the PDF; empty: nothing
    QString left;
  } cases[] = {
      {"the PDF's word", {}, ""},
      {"another command's word", "Chart exported: chart.png", "Chart exported: chart.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearStatusBar1(0);
    {
      FrmPReportManager manager;
      AddImage(1);
      seam_.ChooseFilesAnswer(QStringList{File("report.pdf")});
      manager.cmdPDF_Click();
      ASSERT_EQ(said(), "PDF written: " + File("report.pdf"));
      if (!c.saidAfter.isEmpty()) SayInStatusBar1(c.saidAfter);
    }
    EXPECT_EQ(said(), c.left);
  }
  ClearStatusBar1(0);
}

TEST_F(ManagerTest, AnEmptyReportStillPreviews) {
  FrmPReportManager manager;
  seam_.HandleModal([](QDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), "frmPReportPreview");
    return 0;
  });
  manager.cmdPrintPreview_Click();
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

TEST_F(ManagerTest, TextsGoToAndComeFromFiles) {
  FrmPReportManager manager;
  manager.cmdPreSum_Click(2);
  manager.txtRTF(2)->setPlainText("Line one\nLine two");

  // ".rtf" gets RTF, ".txt" plain text; both read back.
  seam_.ChooseFilesAnswer(QStringList{File("summary.rtf")});
  manager.cmdSaveRTF_Click();
  ASSERT_FALSE(seam_.calls().empty());
  EXPECT_EQ(seam_.calls().back().file.caption, "Save Text to File");
  // Each kind of file on its own, the plain text's saying what it loses.
  EXPECT_EQ(seam_.calls().back().file.filter,
            "Rich Text Files(*.rtf) (*.rtf);;Plain Text Files, Formatting Not Kept(*.txt) (*.txt)");
  EXPECT_TRUE(doc::LooksLikeRtf(ReadFile(dir_ / "summary.rtf")));
  seam_.ChooseFilesAnswer(QStringList{File("summary.txt")});
  manager.cmdSaveRTF_Click();
  EXPECT_EQ(ReadFile(dir_ / "summary.txt"), "\xEF\xBB\xBFLine one\r\nLine two");

  for (const char* name : {"summary.rtf", "summary.txt"}) {
    manager.cmdClearRTF_Click();
    EXPECT_TRUE(manager.txtRTF(2)->IsBlank());
    seam_.ChooseFilesAnswer(QStringList{File(name)});
    manager.cmdOpenRTF_Click();
    EXPECT_EQ(seam_.calls().back().file.filter, "All Text Files(*.txt;*.rtf) (*.txt *.rtf)");
    EXPECT_EQ(manager.PrefaceSummary(2).PlainText(), "Line one\nLine two") << name;
  }

  // A table in ".txt": a row a line, its cells apart by tabs (an empty one
  // too), as a copy gives it; read back as those lines.
  manager.txtRTF(2)->SetRich(doc::ReadRtf(
      "{\\rtf1\\ansi Before\\par \\trowd\\trgaph108\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl Link\\cell Loss %\\cell"
      " Delay\\cell\\row \\trowd\\trgaph108\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl Boston\\cell\\cell 12.5\\cell"
      "\\row \\pard After\\par}"));
  seam_.ChooseFilesAnswer(QStringList{File("table.txt")});
  manager.cmdSaveRTF_Click();
  EXPECT_EQ(ReadFile(dir_ / "table.txt"), "\xEF\xBB\xBF" "Before\r\nLink\tLoss %\tDelay\r\nBoston\t\t12.5\r\nAfter");
  seam_.ChooseFilesAnswer(QStringList{File("table.txt")});
  manager.cmdOpenRTF_Click();
  EXPECT_EQ(manager.PrefaceSummary(2).PlainText(), "Before\nLink\tLoss %\tDelay\nBoston\t\t12.5\nAfter");
  manager.txtRTF(2)->setPlainText("Line one\nLine two");

  // A file that cannot be written is reported; a cancelled dialog does nothing.
  WriteFile(dir_ / "plain", "not a folder");
  seam_.ChooseFilesAnswer(QStringList{File("plain") + "/summary.rtf"});
  seam_.AnswerMessage(platform::ui::kOk);
  manager.cmdSaveRTF_Click();
  ASSERT_EQ(seam_.messageTexts().size(), 1);
  EXPECT_TRUE(seam_.messageTexts().front().startsWith("The text could not be saved to")) << seam_.messageTexts().front().toStdString();
  seam_.ChooseFilesAnswer(std::nullopt);
  manager.cmdOpenRTF_Click();
  EXPECT_EQ(manager.PrefaceSummary(2).PlainText(), "Line one\nLine two");
}

// A text file that cannot be read is named with the reason, and the open
// text stays; a save whose folder could not be flushed says that the file
// was saved all the same.
TEST_F(ManagerTest, TextFilesThatCannotBeReadOrConfirmedAreNamedWithTheReason) {
  FrmPReportManager manager;
  manager.cmdPreSum_Click(1);
  manager.txtRTF(1)->setPlainText("Kept.");
  std::filesystem::create_directory(dir_ / "folder.rtf");
  testing_support::FifoGuard pipes({dir_ / "pipe.rtf"});
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"gone.rtf", "No such file or directory"},
      {"folder.rtf", "Is a directory"},
      {"pipe.rtf", "not a regular file"},
  };
  QStringList expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seam_.ChooseFilesAnswer(QStringList{File(c.name)});
    seam_.AnswerMessage(platform::ui::kOk);
    manager.cmdOpenRTF_Click();
    expected << QString("The text could not be read from %1 (%2).").arg(File(c.name), c.reason);
    EXPECT_EQ(seam_.messageTexts(), expected);
    EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "Kept.");
  }
  EXPECT_TRUE(pipes.blocked().empty()) << "waited on " << pipes.blocked().front();

  testing_support::FailWhere flush([&](platform::files::Call call, std::string_view path) {
    return call == platform::files::Call::Open && path == dir_.path().string() ? EIO : 0;
  });
  seam_.ChooseFilesAnswer(QStringList{File("preface.rtf")});
  seam_.AnswerMessage(platform::ui::kOk);
  {
    platform::files::ScopedHook hook(flush);
    manager.cmdSaveRTF_Click();
  }
  expected << File("preface.rtf") + " was saved, but the disk reported an error while confirming it "
                                    "(Input/output error); the save may not survive a power failure.";
  EXPECT_EQ(seam_.messageTexts(), expected);
  EXPECT_TRUE(doc::LooksLikeRtf(ReadFile(dir_ / "preface.rtf")));
}

// A text file that holds no text (zero bytes alone, U+FFFC alone in any
// encoding, control characters, or nothing) is named with that reason, and
// the open text stays.
TEST_F(ManagerTest, ATextFileThatHoldsNoTextIsSaidSo) {
  FrmPReportManager manager;
  manager.cmdPreSum_Click(1);
  manager.txtRTF(1)->setPlainText("Kept.");
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"zeros.txt", std::string(64, '\0')},
      {"object.txt", "\xEF\xBB\xBF\xEF\xBF\xBC"},
      {"objects.txt", "\xFC\xFF\xFC\xFF\xFC\xFF\xFC\xFF"},
      {"controls.txt", "\x01\x02\x03\x04\x05\x06\x07\x08"},
      {"empty.txt", ""},
  };
  QStringList expected;
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    WriteFile(dir_ / f.name, f.bytes);
    seam_.ChooseFilesAnswer(QStringList{File(f.name)});
    seam_.AnswerMessage(platform::ui::kOk);
    manager.cmdOpenRTF_Click();
    expected << QString("The text could not be read from %1 (it holds no text).").arg(File(f.name));
    EXPECT_EQ(seam_.messageTexts(), expected);
    EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "Kept.");
  }
}

// A text file without a byte-order mark that is not of one encoding
// throughout (lines of code page 1252, then a line of Japanese in UTF-16)
// is named with that reason, and the open text stays.
TEST_F(ManagerTest, ATextFileNotOfOneEncodingIsSaidSo) {
  FrmPReportManager manager;
  manager.cmdPreSum_Click(1);
  manager.txtRTF(1)->setPlainText("Kept.");
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += "Caf\xE9 line utilization stayed below 40 %.\r\n";
  for (const QChar c : QString::fromUtf8("回線品質測定の結果です。\r\n")) {
    bytes += static_cast<char>(c.unicode() & 0xFF);
    bytes += static_cast<char>(c.unicode() >> 8);
  }
  WriteFile(dir_ / "mixed.txt", bytes);
  seam_.ChooseFilesAnswer(QStringList{File("mixed.txt")});
  seam_.AnswerMessage(platform::ui::kOk);
  manager.cmdOpenRTF_Click();
  EXPECT_EQ(seam_.messageTexts(),
            QStringList{QString("The text could not be read from %1 (it is not written in one encoding throughout).")
                            .arg(File("mixed.txt"))});
  EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "Kept.");
}

// A text past what a note may cost (more paragraphs than a note may have
// from a file of nothing but line breaks, format switches, a word of too
// many characters, words in too many sizes, ideographs in several sizes
// beyond the glyphs a text may draw, too many tabs in all or in one
// paragraph, a file over the size limit) is refused with a message naming
// the file and the limit, and the text stays as it was; a text at every
// limit at once is read whole.
TEST_F(ManagerTest, ATextPastALimitIsRefusedWithAMessage) {
  using doc::kMaxFileCharacters;
  using doc::kMaxFileFonts;
  using doc::kMaxFileParagraphs;
  using doc::kMaxFileRuns;
  using doc::kMaxParagraphTabs;
  using doc::kMaxTabs;
  // `switches` runs alternately bold and plain, in one paragraph.
  const auto switches = [](std::size_t runs) {
    std::string rtf = "{\\rtf1 ";
    for (std::size_t i = 0; i < runs / 2; ++i) rtf += "\\b a\\b0 b";
    return rtf + "}";
  };
  std::string sizes = "{\\rtf1 ";
  for (std::size_t i = 0; i <= kMaxFileFonts; ++i) sizes += "\\fs" + std::to_string(2 + i) + " a ";
  // 20 000 ideographs in each of three sizes.
  std::string ideographs = "{\\rtf1 ";
  for (int size = 20; size <= 24; size += 2) {
    ideographs += "\\fs" + std::to_string(size) + " ";
    for (int i = 0; i < 20'000; ++i) ideographs += "\\u" + std::to_string(0x4E00 + i) + "?";
  }
  // Lines of a word and four tabs, one tab more than a text may hold in all;
  // one line more of as many tabs as a paragraph may hold than their
  // squares allow together.
  std::string tabs;
  for (std::size_t i = 0; i <= kMaxTabs; ++i) tabs += i % 4 == 0 ? "\nw\t" : "w\t";
  std::string pars = "{\\rtf1 ";
  for (std::size_t i = 0; i <= kMaxFileParagraphs; ++i) pars += "a\\par ";
  // Tables in rows of ten cells, each cell `cell`.
  const auto table = [](std::size_t cells, const std::string& cell) {
    std::string rtf = "{\\rtf1 ";
    for (std::size_t i = 0; i < cells; i += 10) {
      rtf += "\\trowd";
      for (int c = 1; c <= 10; ++c) rtf += "\\cellx" + std::to_string(c * 800);
      for (int c = 0; c < 10; ++c) rtf += "\\pard\\intbl " + cell + "\\cell ";
      rtf += "\\row ";
    }
    return rtf + "}";
  };
  // Said in cells, as a person counts them; a cell of two paragraphs counts twice.
  const char* const tooManyCells =
      "its tables have more than 10,000 cells (a cell of several paragraphs counts as several): shorten it, or split "
      "it between the preface and the summary";
  pars += "}";
  std::string rows;
  for (std::size_t i = 0; i <= doc::kMaxTabSquares / (kMaxParagraphTabs * kMaxParagraphTabs); ++i) {
    rows += std::string(kMaxParagraphTabs, '\t') + "\n";
  }
  const struct {
    const char* file;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"breaks.txt", std::string(kMaxFileParagraphs, '\n'),
       "it has more than 32,000 lines: shorten it, or split it between the preface and the summary"},
      {"breaks.rtf", pars,
       "it has more than 32,000 paragraphs: shorten it, or split it between the preface and the summary"},
      {"switches.rtf", switches(doc::kMaxParagraphRuns + 2),
       "a paragraph of it changes format more than 10,000 times: split it into paragraphs"},
      {"switches over paragraphs.rtf", [&switches] {
         std::string rtf = switches(kMaxFileRuns + 2);
         for (std::size_t at = rtf.find("\\b a", 4000); at != std::string::npos; at = rtf.find("\\b a", at + 4000)) {
           rtf.insert(at, "\\par ");
         }
         return rtf;
       }(),
       "it changes format more than 32,000 times: shorten it, or split it between the preface and the summary"},
      {"word.rtf", "{\\rtf1 " + std::string(kMaxFileCharacters + 1, 'w') + "}",
       "it has more than 300,000 characters: shorten it, or split it between the preface and the summary"},
      {"tabs.txt", tabs, "it has more than 12,000 tabs: shorten it, or split it between the preface and the summary"},
      {"cells.rtf", table(doc::kMaxTableParagraphs + 10, "a"), tooManyCells},
      {"cells of two paragraphs.rtf", table(doc::kMaxTableParagraphs / 2 + 10, "a\\par b"), tooManyCells},
      {"row.txt", std::string(kMaxParagraphTabs + 1, '\t'), "a line of it holds more than 256 tabs"},
      {"rows.txt", rows,
       "it has too many lines of many tabs to be laid out in time: shorten it, or split it between the preface and "
       "the summary"},
      {"sizes.rtf", sizes + "}", "it uses more than 200 fonts and sizes"},
      {"ideographs.rtf", ideographs + "}", "it has more than 8,000 different characters in its fonts and sizes"},
      {"large.rtf", "{\\rtf1 {\\*\\blob " + std::string(32 << 20, 'x') + "}}", "it is larger than 32 MB"},
  };
  FrmPReportManager manager;
  manager.cmdPreSum_Click(1);
  manager.txtRTF(1)->setPlainText("Preface.");
  for (const auto& c : cases) {
    WriteFile(dir_ / c.file, c.bytes);
    seam_.ChooseFilesAnswer(QStringList{File(c.file)});
    seam_.AnswerMessage(platform::ui::kOk);
    manager.cmdOpenRTF_Click();
    ASSERT_FALSE(seam_.messageTexts().isEmpty()) << c.file;
    EXPECT_EQ(seam_.messageTexts().back(),
              "The text could not be read from " + File(c.file) + " (" + c.reason + ").");
    EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "Preface.") << c.file;
  }
  EXPECT_EQ(seam_.messageTexts().size(), std::size(cases));

  // At the limits: as many paragraphs, runs and characters as a text may
  // have, one run to a paragraph, bold and plain by turns.
  std::string full = "{\\rtf1 ";
  // (The first line takes what is left over of the characters.)
  const std::size_t each = kMaxFileCharacters / kMaxFileParagraphs;
  for (std::size_t i = 0; i < kMaxFileParagraphs; ++i) {
    const std::string line(each + (i == 0 ? kMaxFileCharacters % kMaxFileParagraphs : 0), 'a');
    full += (i % 2 ? "\\b0 " : "\\b ") + line + "\\par ";
  }
  WriteFile(dir_ / "full.rtf", full + "}");
  seam_.ChooseFilesAnswer(QStringList{File("full.rtf")});
  manager.cmdOpenRTF_Click();
  EXPECT_EQ(seam_.messageTexts().size(), std::size(cases));
  const doc::RichText read = manager.PrefaceSummary(1);
  ASSERT_EQ(read.paragraphs.size(), kMaxFileParagraphs);
  static_assert(kMaxFileRuns >= kMaxFileParagraphs);
  EXPECT_TRUE(read.paragraphs.back().runs.size() == 1 && !read.paragraphs.back().runs.front().format.bold);
  EXPECT_EQ(read.PlainText().size(), qsizetype(kMaxFileCharacters + kMaxFileParagraphs - 1));
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

// A key refused at a limit says which, in a tip by the caret of the text
// it was typed into, once: a zero-width non-joiner typed and held at the
// end of a preface of the most characters a text may have (read by Get Text
// from File), in a note too; no message to dismiss, the text as it was.
TEST_F(ManagerTest, AKeyRefusedAtALimitSaysWhichInATip) {
  std::string lines;
  for (std::size_t i = 0; i < doc::kMaxFileCharacters / 100; ++i) lines += (i ? "\r\n" : "") + std::string(100, 'w');
  WriteFile(dir_ / "full.txt", lines);
  FrmPReportManager manager;
  AddImage(1);
  manager.show();
  QApplication::processEvents();
  const QString said =
      "The text was not changed (it has more than 300,000 characters: shorten it, or split it between the preface and "
      "the summary).";
  for (const bool note : {false, true}) {
    SCOPED_TRACE(note ? "a note" : "the preface");
    note ? manager.cmdTile_Click(1) : manager.cmdPreSum_Click(1);
    doc::RichTextBox* box = note ? manager.txtTile(1) : manager.txtRTF(1);
    seam_.ChooseFilesAnswer(QStringList{File("full.txt")});
    manager.cmdOpenRTF_Click();
    const doc::RichText read = box->Rich();
    ASSERT_EQ(read.PlainText().size(), qsizetype(doc::kMaxFileCharacters + doc::kMaxFileCharacters / 100 - 1));
    box->moveCursor(QTextCursor::End);
    for (int i = 0; i < 5; ++i) {
      QKeyEvent key(QEvent::KeyPress, 0x200C, Qt::NoModifier, QString(QChar(0x200C)), i > 0);
      QApplication::sendEvent(box, &key);
    }
    ASSERT_TRUE(box->Tip());
    EXPECT_EQ(box->Tip()->text(), said);
    EXPECT_EQ(box->Rich(), read);
    EXPECT_TRUE(seam_.messageTexts().isEmpty());
    manager.cmdEditComplete_Click();  // the text closed, its tip goes
    EXPECT_FALSE(box->Tip());
  }
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

// The texts that froze the report manager or printed without end: lines at
// 1638 points and paragraphs 22 inches apart, each just within and just past
// the length a text may have, and as they were found. Through Get Text from
// File, those past it are refused with the limit and the preface stays;
// those within load, and print (preview and PDF) one page to a line or
// paragraph, never more than the pages a text may be long.
TEST_F(ManagerTest, HostileTextsAreRefusedOrLoadAndPrintBoundedPages) {
  // The lines a thousand pages hold are counted in Arial's heights.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  using doc::kMaxTextPages;
  const auto repeated = [](const std::string& head, const std::string& piece, std::size_t n, const char* tail) {
    std::string rtf = head;
    for (std::size_t i = 0; i < n; ++i) rtf += piece;
    return rtf + tail;
  };
  const std::string tallHead = "{\\rtf1\\fs3276 ";
  const std::string tall = "a ";
  const std::string spacedHead = "{\\rtf1 ";
  const std::string spaced = "\\pard\\sb31680\\sa31680 a\\par ";
  // The most pieces a text may hold.
  const auto most = [&](const std::string& head, const std::string& piece) {
    const auto fits = [&](std::size_t n) {
      return !doc::RichTextBox::CheckText(doc::ReadRtf(repeated(head, piece, n, "}")));
    };
    std::size_t within = 1;
    std::size_t past = 2;
    while (past < 1'000'000 && fits(past)) past *= 2;
    EXPECT_LT(past, 1'000'000u);
    while (past - within > 1) (fits((within + past) / 2) ? within : past) = (within + past) / 2;
    return within;
  };
  // A line at 1638 points is 2.6 pages long, a paragraph 22 inches apart 5.
  const std::size_t tallLines = most(tallHead, tall);
  const std::size_t spacedParagraphs = most(spacedHead, spaced);
  EXPECT_TRUE(tallLines >= 300 && tallLines <= 340) << tallLines;
  EXPECT_TRUE(spacedParagraphs >= 190 && spacedParagraphs <= 200) << spacedParagraphs;
  const std::string tooLong = "it would be more than 1,000 pages long";
  const struct {
    const char* file;
    std::string bytes;
    std::string refused;  // empty: loaded
    std::size_t pages;    // printed, when loaded
  } cases[] = {
      {"tall-within.rtf", repeated(tallHead, tall, tallLines, "}"), "", tallLines},
      {"tall-past.rtf", repeated(tallHead, tall, tallLines + 1, "}"), tooLong, 0},
      {"tall-6.7kB.rtf", repeated(tallHead, tall, 3340, "}"), tooLong, 0},
      {"tall-1MB.rtf", repeated(tallHead, tall, 500'000, "}"), "it has more than 300,000 characters: shorten it, or split it between the preface and the summary", 0},
      {"spaced-within.rtf", repeated(spacedHead, spaced, spacedParagraphs, "}"), "", spacedParagraphs},
      {"spaced-past.rtf", repeated(spacedHead, spaced, spacedParagraphs + 1, "}"), tooLong, 0},
      {"spaced-168kB.rtf", repeated(spacedHead, spaced, 5999, "a}"), tooLong, 0},
      {"spaced-2.8MB.rtf", repeated(spacedHead, spaced, 99'999, "a}"), tooLong, 0},
  };
  FrmPReportManager manager;
  const auto previewPages = [&] {
    int pages = 0;
    seam_.HandleModal([&pages](QDialog& dialog) {
      pages = dynamic_cast<preport::FrmPReportPreview&>(dialog).document().pageCount();
      return 0;
    });
    manager.cmdPrintPreview_Click();
    return pages;
  };
  manager.cmdPreSum_Click(1);
  manager.txtRTF(1)->setPlainText("Preface.");
  const int otherPages = previewPages() - 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    manager.txtRTF(1)->setPlainText("Preface.");
    WriteFile(dir_ / c.file, c.bytes);
    seam_.ChooseFilesAnswer(QStringList{File(c.file)});
    if (!c.refused.empty()) seam_.AnswerMessage(platform::ui::kOk);
    const qsizetype said = seam_.messageTexts().size();
    manager.cmdOpenRTF_Click();
    if (!c.refused.empty()) {
      ASSERT_EQ(seam_.messageTexts().size(), said + 1);
      EXPECT_EQ(seam_.messageTexts().back(),
                "The text could not be read from " + File(c.file) + " (" + QString::fromStdString(c.refused) + ").");
      EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "Preface.");
      continue;
    }
    EXPECT_EQ(seam_.messageTexts().size(), said);
    EXPECT_EQ(manager.PrefaceSummary(1).PlainText().count('a'), static_cast<qsizetype>(c.pages));
    // The heading's page may hold only the heading.
    const int printed = previewPages() - otherPages;
    EXPECT_TRUE(printed >= static_cast<int>(c.pages) && printed <= static_cast<int>(c.pages) + 1) << printed;
    EXPECT_LE(printed, kMaxTextPages);
    const QString pdf = File(c.file) + ".pdf";
    seam_.ChooseFilesAnswer(QStringList{pdf});
    manager.cmdPDF_Click();
    EXPECT_TRUE(QFileInfo::exists(pdf));
  }
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

// The shapes whose cost the length of a text missed, or that add no length
// at all: no-break spaces, tabs and a table's rows at 1638 points, a font name
// of 100 000 characters used by 15 000 runs, a script without a font in 199
// sizes, and 70 000 pairs of embeddings. Through Get Text from File and
// through a paste, each is refused with its limit and the preface stays.
// Pasted HTML nested 20 000 tables deep, or with a 15 MB attribute, is
// refused unread.
TEST_F(ManagerTest, ShapesThatCostWithoutLengthAreRefusedOnEveryRoad) {
  const auto repeated = [](const std::string& piece, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += piece;
    return s;
  };
  ASSERT_EQ(testing_support::FamiliesHoldingUnheldScript(), QStringList());
  std::string unheld;  // a script no installed font holds
  for (int size = 2; size <= 200; ++size) unheld += "\\fs" + std::to_string(size) + " " + testing_support::UnheldRtf(3) + " ";
  const std::string name(100'000, 'n');
  const std::string tooLong = "it would be more than 1,000 pages long";
  const struct {
    const char* file;
    std::string rtf;
    std::string reason;
  } cases[] = {
      {"nbsp.rtf", "{\\rtf1\\fs3276 " + repeated("\\~", 3400) + "}", tooLong},
      {"tabs.rtf", "{\\rtf1\\fs3276 " + repeated("\\tab ", 40'100) + "}", "a paragraph of it holds more than 256 tabs"},
      {"cells.rtf", "{\\rtf1\\fs3276 " + repeated("\\trowd\\cellx9000\\pard\\intbl a\\cell\\row ", 400) + "}", tooLong},
      {"font-name.rtf", "{\\rtf1{\\fonttbl{\\f1 " + name + ";}}" + repeated("\\f1 a\\f0 b", 7500) + "}",
       "it names a font longer than 128 characters"},
      // How many such fonts a text may have follows from the font families
      // installed; the message says so.
      {"unheld-script.rtf", "{\\rtf1 " + unheld + "}",
       make_error_code(doc::RichTextError::TooManyFallbackFonts).message()},
      {"embeddings.rtf", "{\\rtf1 " + repeated("\\u8235?\\u8236?", 70'000) + "}",
       "it has more than 1,000 marks of writing direction"},
  };
  FrmPReportManager manager;
  manager.cmdPreSum_Click(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    manager.txtRTF(1)->setPlainText("Preface.");
    WriteFile(dir_ / c.file, c.rtf);
    seam_.ChooseFilesAnswer(QStringList{File(c.file)});
    seam_.AnswerMessage(platform::ui::kOk);
    manager.cmdOpenRTF_Click();
    ASSERT_FALSE(seam_.messageTexts().isEmpty());
    EXPECT_EQ(seam_.messageTexts().back(),
              "The text could not be read from " + File(c.file) + " (" + QString::fromStdString(c.reason) + ").");
    EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "Preface.");
    // The same text, copied from a word processor as RTF turned to HTML.
    auto data = std::make_unique<QMimeData>();
    QTextDocument html;
    doc::RichTextBox reader;
    reader.SetRich(doc::ReadRtf(c.rtf));
    data->setHtml(reader.document()->toHtml());
    QGuiApplication::clipboard()->setMimeData(data.release());
    seam_.AnswerMessage(platform::ui::kOk);
    manager.txtRTF(1)->paste();
    ASSERT_FALSE(seam_.messageTexts().isEmpty());
    EXPECT_EQ(seam_.messageTexts().back(),
              "The pasted text could not be inserted (" + QString::fromStdString(c.reason) + ").");
    EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "Preface.");
  }
  const struct {
    const char* name;
    std::string html;
    const char* reason;
  } pastes[] = {
      {"nested tables", repeated("<table><tr><td>", 20'000) + "x" + repeated("</td></tr></table>", 20'000),
       "its HTML nests more than 64 elements deep"},
      {"a large attribute", "<p style=\"" + std::string(15 << 20, ' ') + "\">x</p>", "its HTML is larger than 4 MB"},
  };
  for (const auto& c : pastes) {
    SCOPED_TRACE(c.name);
    auto data = std::make_unique<QMimeData>();
    data->setHtml(QString::fromStdString(c.html));
    QGuiApplication::clipboard()->setMimeData(data.release());
    seam_.AnswerMessage(platform::ui::kOk);
    manager.txtRTF(1)->paste();
    ASSERT_FALSE(seam_.messageTexts().isEmpty());
    EXPECT_EQ(seam_.messageTexts().back(), QStringLiteral("The pasted text could not be inserted (%1).").arg(c.reason));
    EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "Preface.");
  }
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

// No-break spaces at 1638 points, each a line of its own, just within the
// length a text may have and just past it: within, the text loads and
// prints no more pages than a text may be long; past, it is refused.
TEST_F(ManagerTest, NoBreakSpacesLoadAndPrintWithinTheLengthOrAreRefused) {
  const auto spaces = [](std::size_t n) {
    std::string rtf = "{\\rtf1\\fs3276 x";  // a preface of spaces alone is blank
    for (std::size_t i = 0; i < n; ++i) rtf += "\\~";
    return rtf + "}";
  };
  const auto fits = [&](std::size_t n) { return !doc::RichTextBox::CheckText(doc::ReadRtf(spaces(n))); };
  // Each space is a line 2.6 pages long: the search ends far below its cap.
  std::size_t within = 1;
  std::size_t past = 4000;
  ASSERT_FALSE(fits(past));
  while (past - within > 1) (fits((within + past) / 2) ? within : past) = (within + past) / 2;
  EXPECT_TRUE(within >= 250 && within <= 340) << within;
  FrmPReportManager manager;
  manager.cmdPreSum_Click(1);
  for (const std::size_t n : {within, past}) {
    SCOPED_TRACE(n);
    manager.txtRTF(1)->setPlainText("Preface.");
    const QString file = File("spaces.rtf");
    WriteFile(dir_ / "spaces.rtf", spaces(n));
    seam_.ChooseFilesAnswer(QStringList{file});
    if (n == past) seam_.AnswerMessage(platform::ui::kOk);
    manager.cmdOpenRTF_Click();
    if (n == past) {
      ASSERT_FALSE(seam_.messageTexts().isEmpty());
      EXPECT_EQ(seam_.messageTexts().back(),
                "The text could not be read from " + file + " (it would be more than 1,000 pages long).");
      EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "Preface.");
      continue;
    }
    EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "x" + QString(QChar(0x00A0)).repeated(static_cast<qsizetype>(n)));
    int pages = 0;
    seam_.HandleModal([&pages](QDialog& dialog) {
      pages = dynamic_cast<preport::FrmPReportPreview&>(dialog).document().pageCount();
      return 0;
    });
    manager.cmdPrintPreview_Click();
    EXPECT_GE(pages, static_cast<int>(n));
    EXPECT_LE(pages, doc::kMaxTextPages + 2);
  }
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

// A preface of a few pages, in English with a large title or in Japanese,
// loads and prints as it always did; pasted into the open text, the
// 1638-point words are refused with the limit, and the text stays.
TEST_F(ManagerTest, OrdinaryPrefacesLoadAndATooLongPasteIsRefused) {
  std::string english = "{\\rtf1\\qc\\fs72 Network test of the week\\par\\pard\\fs22 ";
  for (int i = 0; i < 120; ++i) english += "The links were measured every minute and every statistic is charted. ";
  english += "\\par}";
  WriteFile(dir_ / "english.rtf", english);
  WriteFile(dir_ / "japanese.txt",
            "\xEF\xBB\xBF" + QString::fromUtf8("回線の平均使用率と遅延を毎分測定しました。").repeated(150).toStdString());
  FrmPReportManager manager;
  manager.cmdPreSum_Click(1);
  int pages = 0;
  for (const char* file : {"english.rtf", "japanese.txt"}) {
    SCOPED_TRACE(file);
    seam_.ChooseFilesAnswer(QStringList{File(file)});
    manager.cmdOpenRTF_Click();
    EXPECT_TRUE(seam_.messageTexts().isEmpty());
    EXPECT_FALSE(manager.PrefaceSummary(1).IsBlank());
    seam_.HandleModal([&pages](QDialog& dialog) {
      pages = dynamic_cast<preport::FrmPReportPreview&>(dialog).document().pageCount();
      return 0;
    });
    manager.cmdPrintPreview_Click();
    EXPECT_TRUE(pages >= 2 && pages <= 5) << pages;
  }

  auto data = std::make_unique<QMimeData>();
  QString html = "<p style=\"font-size:1638pt\">";
  html += QString("a ").repeated(3340) + "</p>";
  data->setHtml(html);
  QGuiApplication::clipboard()->setMimeData(data.release());
  const QString before = manager.PrefaceSummary(1).PlainText();
  seam_.AnswerMessage(platform::ui::kOk);
  manager.txtRTF(1)->paste();
  EXPECT_EQ(seam_.messageTexts(), QStringList{"The pasted text could not be inserted (it would be more than 1,000 pages long)."});
  EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), before);
  // Dropped, it is named as dropped.
  QMimeData dropped;
  dropped.setHtml(html);
  manager.show();
  QApplication::processEvents();
  QWidget* target = manager.txtRTF(1)->viewport();
  QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  seam_.AnswerMessage(platform::ui::kOk);
  QApplication::sendEvent(target, &drop);
  ASSERT_FALSE(seam_.messageTexts().isEmpty());
  EXPECT_EQ(seam_.messageTexts().last(), "The dropped text could not be inserted (it would be more than 1,000 pages long).");
  EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), before);
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

// A preface with tab columns and a table, read by Get Text from File,
// prints in the PDF of Create PDF with each column where the preface's box
// shows it (within a point, from the text's left edge), the tabbed lines
// aligned, and each of the table's cells beginning where the box shows it,
// its words inside its column.
TEST_F(ManagerTest, APrefacesColumnsPrintWhereItsBoxShowsThem) {
  // Laid out in Arial's metrics: where its words and columns fall is set out for them.
  ASSERT_TRUE(testing_support::HasFonts({testing_support::NeededFont::Liberation}));
  std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\fs22 Links measured this week:\\par "
      "\\pard\\tx2880\\tx5040 Interface\\tab Utilisation\\tab Errors\\par WAN 1 (primary)\\tab 35 %\\tab 0\\par "
      "LAN 2\\tab 7.25 %\\tab 12\\par\\pard\\par ";
  for (const char* row : {"Row 0\\cell Link 0\\cell 0 %", "Row 1\\cell Link 12 (backup)\\cell 100 %"}) {
    rtf += std::string("\\trowd\\trgaph108\\trleft-108\\cellx2000\\cellx5200\\cellx7000\\pard\\intbl ") + row +
           "\\cell\\row ";
  }
  WriteFile(dir_ / "preface.rtf", rtf + "\\pard End.\\par}");
  FrmPReportManager manager;
  AddImage(1);
  manager.resize(1280, 800);
  manager.cmdPreSum_Click(1);
  seam_.ChooseFilesAnswer(QStringList{File("preface.rtf")});
  manager.cmdOpenRTF_Click();
  ASSERT_TRUE(seam_.messageTexts().isEmpty());
  // The lines before the table (its cells are lines of their own in the box).
  std::vector<testing_support::ColumnLine> shown = testing_support::BoxColumns(*manager.txtRTF(1));
  ASSERT_GE(shown.size(), 4u);
  shown.resize(4);
  EXPECT_TRUE(testing_support::Aligned({shown.begin() + 1, shown.begin() + 4}));
  const auto cellsShown = testing_support::BoxCellWords(*manager.txtRTF(1));
  const std::vector<testing_support::ExpectedCell> cells = testing_support::ExpectedCells(manager.PrefaceSummary(1));
  ASSERT_EQ(cells.size(), 6u);

  seam_.ChooseFilesAnswer(QStringList{File("report.pdf")});
  manager.cmdPDF_Click();
  ASSERT_TRUE(QFileInfo::exists(File("report.pdf")));
  // The preface's page: the first with its first line.
  int page = 1;
  while (page < 10 && !testing_support::PdfPageText(File("report.pdf"), page).contains("Links measured")) ++page;
  EXPECT_TRUE(testing_support::SameColumns(shown, testing_support::PdfColumns(File("report.pdf"), page, shown)));
  // The text's left edge, where its first line begins.
  double textLeft = -1;
  for (const auto& [rect, word] : testing_support::PdfPageWords(File("report.pdf"), page).words) {
    if (word == "Links" && textLeft < 0) textLeft = rect.left() / 72;
  }
  const auto printed = testing_support::GivenToCells(
      testing_support::PdfWordsPlaced(File("report.pdf"), page, textLeft), cells, "End.");
  EXPECT_TRUE(testing_support::CellsInTheirColumns(printed, cells, {}));
  EXPECT_TRUE(testing_support::CellsBeginAsInTheBox(cellsShown, printed));
}

// Save Text to File onto a name that is no regular file (a symbolic link,
// named pipe, device, folder or missing folder): refused with the reason and
// left as it was; the text stays open and is then saved under a new name.
TEST_F(ManagerTest, SaveTextToFileRefusesANameThatIsNoRegularFile) {
  FrmPReportManager manager;
  manager.cmdPreSum_Click(1);
  manager.txtRTF(1)->setPlainText("Preface.");
  TempDir targets;
  for (const auto& target : testing_support::MakeRefusedOutputTargets(targets.path())) {
    const std::string before = testing_support::DescribeOutputTarget(target);
    const QString name = QString::fromStdString(target.path.string());
    seam_.ChooseFilesAnswer(QStringList{name});
    seam_.AnswerMessage(platform::ui::kOk);
    manager.cmdSaveRTF_Click();
    ASSERT_FALSE(seam_.calls().empty());
    ASSERT_EQ(seam_.calls().back().kind, platform::ui::ScriptedSeam::CallKind::Message) << target.path;
    const QString message = seam_.calls().back().message.text;
    EXPECT_TRUE(message.startsWith("The text could not be saved to " + name + " (")) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromStdString(target.reason)))
        << target.kind << ": " << message.toStdString();
    EXPECT_EQ(testing_support::DescribeOutputTarget(target), before);
  }
  EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "Preface.");
  seam_.ChooseFilesAnswer(QStringList{File("preface.rtf")});
  manager.cmdSaveRTF_Click();
  EXPECT_TRUE(doc::LooksLikeRtf(ReadFile(dir_ / "preface.rtf")));
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

TEST_F(ManagerTest, ImageDialogGivesOnlyPictures) {
  FrmPReportManager manager;
  WriteFile(dir_ / "fake.bmp", "BM but not a picture");
  seam_.ChooseFilesAnswer(std::nullopt);
  EXPECT_EQ(manager.GetUserImageFromFile(), "");
  seam_.ChooseFilesAnswer(QStringList{File("fake.bmp")});
  EXPECT_EQ(manager.GetUserImageFromFile(), "");
  seam_.ChooseFilesAnswer(QStringList{File("picture.bmp")});
  EXPECT_EQ(manager.GetUserImageFromFile(), File("picture.bmp"));
  ASSERT_FALSE(seam_.calls().empty());
  EXPECT_EQ(seam_.calls().back().file.caption, "Add Image to Report");
  EXPECT_EQ(seam_.calls().back().file.filter, "All Bitmap Files(*.bmp)");
}

TEST_F(ManagerTest, WithoutLayoutProfilesAnExplicitLayoutIsKept) {
  FrmPReportManager manager;
  EXPECT_FALSE(manager.comboLayoutProfile()->isVisibleTo(&manager));
  EXPECT_EQ(gPReportLayout, settings::MakeDefaultLayout(-1));
  // The layout dialog's OK (or an AutoReport run) sets the layout explicitly.
  gPReportLayout.Title = "Set by hand";
  gPReportLayoutSet = -1;
  manager.Form_Activate();
  EXPECT_EQ(gPReportLayout.Title, "Set by hand");
  // Clearing the report starts over with the built-in layout.
  manager.ClearPReport();
  manager.Form_Activate();
  EXPECT_EQ(gPReportLayoutSet, 0);
  EXPECT_EQ(gPReportLayout, settings::MakeDefaultLayout(-1));
}

TEST_F(ManagerTest, LayoutListAppliesTheDefaultAndKeepsTheChoiceById) {
  SaveLayouts({{40000, "Weekly"}, {40001, "Same"}, {40002, "Same"}});
  gDefaultLayoutID = 40001;
  FrmPReportManager manager;
  QComboBox& list = *manager.comboLayoutProfile();
  EXPECT_TRUE(list.isVisibleTo(&manager));
  ASSERT_EQ(list.count(), 4);
  EXPECT_EQ(list.itemText(0), "<< No Profile >>");
  EXPECT_EQ(list.currentIndex(), 2);
  EXPECT_EQ(gPReportLayout.ID, 40001);

  // The first of two equal names stays chosen at the next activation.
  manager.SelectPReportLayout(2);
  list.setCurrentIndex(2);
  manager.Form_Activate();
  EXPECT_EQ(list.currentIndex(), 2);
  EXPECT_EQ(gPReportLayout.ID, 40001);
  EXPECT_EQ(gPReportLayout.Title, "Title of Same");

  // Entry 0 is the built-in layout.
  list.setCurrentIndex(0);
  manager.SelectPReportLayout(0);
  EXPECT_EQ(gPReportLayout, settings::MakeDefaultLayout(-1));

  // Explicitly set: the list shows no entry and the layout stays.
  gPReportLayout.Title = "Committed";
  gPReportLayoutSet = -1;
  manager.Form_Activate();
  EXPECT_EQ(list.currentIndex(), -1);
  EXPECT_EQ(gPReportLayout.Title, "Committed");
  EXPECT_EQ(gPReportLayoutSet, -1);
  // A pick in the list ends it.
  manager.SelectPReportLayout(1);
  EXPECT_EQ(gPReportLayoutSet, 0);
  EXPECT_EQ(gPReportLayout.ID, 40000);
}

TEST_F(ManagerTest, ConfigCommitsTheDialogsLayoutAndTheListStaysPut) {
  SaveLayouts({{40000, "Weekly"}});
  FrmPReportManager manager;
  manager.comboLayoutProfile()->setCurrentIndex(1);
  manager.SelectPReportLayout(1);
  seam_.HandleModal([](QDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), "frmPReportLayout");
    gPReportLayout.Title = "From the dialog";
    gPReportLayoutSet = -1;
    return 1;
  });
  manager.cmdConfig_Click();
  EXPECT_EQ(manager.comboLayoutProfile()->currentIndex(), 1);
  EXPECT_EQ(gPReportLayout.Title, "From the dialog");
  EXPECT_EQ(gPReportLayoutSet, -1);
}

// The dialogs the manager opens (Get Text from File, loaded, refused or
// cancelled; the layout dialog's OK) leave the keys with the manager and the
// text it edits, wherever the window system put the focus when they closed:
// here the interactive report window behind it.
TEST_F(ManagerTest, AfterItsDialogsTheKeysComeBackToTheManagerAndItsText) {
  QWidget behind;
  behind.setObjectName("frmIReport");
  behind.show();
  FrmPReportManager manager;
  manager.show();
  manager.cmdPreSum_Click(1);
  WriteFile(dir_ / "preface.txt", "A preface");
  const struct {
    const char* what;
    std::function<void()> act;
    QWidget* focus;
  } steps[] = {
      {"Get Text from File, loaded",
       [&] {
         seam_.ChooseFilesAnswer(QStringList{File("preface.txt")});
         manager.cmdOpenRTF_Click();
       },
       manager.txtRTF(1)},
      {"Get Text from File, refused",
       [&] {
         seam_.ChooseFilesAnswer(QStringList{File("missing.txt")});
         seam_.AnswerMessage(platform::ui::kOk);
         manager.cmdOpenRTF_Click();
       },
       manager.txtRTF(1)},
      {"Get Text from File, cancelled",
       [&] {
         seam_.ChooseFilesAnswer(std::nullopt);
         manager.cmdOpenRTF_Click();
       },
       manager.txtRTF(1)},
      {"Save Text to File",
       [&] {
         seam_.ChooseFilesAnswer(QStringList{File("preface.rtf")});
         manager.cmdSaveRTF_Click();
       },
       manager.txtRTF(1)},
      {"the layout dialog's OK",
       [&] {
         // Pressed with the mouse, Config took the focus.
         manager.findChild<QPushButton*>("cmdConfig")->setFocus();
         seam_.HandleModal([](QDialog&) { return 1; });
         manager.cmdConfig_Click();
       },
       manager.txtRTF(1)},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // The dialog's close gave the keys to the window behind.
    behind.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&behind));
    step.act();
    // The window system answers the request for the keys in its own time.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&manager, 1000));
    EXPECT_EQ(QApplication::focusWidget(), step.focus);
  }
  EXPECT_EQ(manager.PrefaceSummary(1).PlainText(), "A preface");
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

// Print Preview, Print and Create PDF, each clicked with the mouse: once
// the output is done the keys are in the open text, so a letter typed next
// lands there and a typed blank runs nothing again; with no text open they
// are in the tiles' view, away from the command.
TEST_F(ManagerTest, AfterItsOutputTheKeysGoToTheOpenTextNotToTheCommand) {
  FrmPReportManager manager;
  AddImage(1);
  manager.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&manager));
  // An output run again by a typed blank asks what the script does not
  // answer: a failure of the test, not an exception through Qt's events.
  seam_.setFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
  const struct {
    const char* command;
    std::function<void()> answer;  // what the output asks
  } outputs[] = {
      {"cmdPrintPreview", [&] { seam_.HandleModal([](QDialog&) { return 0; }); }},
      {"cmdPrint", [&] { seam_.HandleModal([](QDialog&) { return static_cast<int>(QDialog::Rejected); }); }},
      {"cmdPDF", [&] { seam_.ChooseFilesAnswer(QStringList{File("report.pdf")}); }},
  };
  for (const bool textOpen : {true, false}) {
    if (textOpen) {
      manager.cmdPreSum_Click(1);
    } else {
      manager.cmdEditComplete_Click();
    }
    for (const auto& output : outputs) {
      SCOPED_TRACE(std::string(output.command) + (textOpen ? ", the preface open" : ", no text open"));
      auto* command = manager.findChild<QPushButton*>(output.command);
      ASSERT_NE(command, nullptr);
      output.answer();
      QTest::mouseClick(command, Qt::LeftButton);
      ASSERT_EQ(seam_.pendingSteps(), 0u);
      EXPECT_TRUE(QTest::qWaitForWindowActive(&manager, 1000));
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      EXPECT_NE(focus, command);
      if (textOpen) {
        EXPECT_EQ(focus, manager.txtRTF(1));
      } else {
        EXPECT_EQ(focus->objectName(), "VSViewPort1");
      }
      // Typed on: with the command still holding the keys, the blank would
      // run the output again and ask what the script does not answer.
      const QString before = manager.txtRTF(1)->toPlainText();
      const std::size_t asked = seam_.calls().size();
      QTest::keyClicks(focus, "a ");
      EXPECT_EQ(manager.txtRTF(1)->toPlainText(), textOpen ? before + "a " : before);
      EXPECT_EQ(seam_.calls().size(), asked);
    }
  }
  EXPECT_EQ(seam_.pendingSteps(), 0u);
}

TEST_F(ManagerTest, UnloadingEmptiesTheReport) {
  {
    FrmPReportManager manager;
    AddImage(1);
    ASSERT_EQ(gPReportElementCount, 1);
    gPReportLayoutSet = -1;
  }
  EXPECT_EQ(preport::CurrentReportManager(), nullptr);
  EXPECT_EQ(gPReportElementCount, 0);
  EXPECT_TRUE(gPReportSections.empty());
  EXPECT_EQ(gPReportLayoutSet, 0);
}

}  // namespace
