// The report layout dialog offscreen: Defaults and Clear Configuration
// committed by OK, edits dropped by Cancel and the close box (with the
// shared logo put back), the logo preview's size and place for logos of
// several shapes and for none, Edit Logo with a picture, a cancelled choice
// and a file that is not a picture, and the closing rule. The title and
// header boxes: their look on the sketch, and a huge paste into each, which
// the box bounds and OK refuses, while any text a layout holds, Japanese on a
// Western machine among them, is taken exactly.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/report_road.h"
#include "core/text_lookup.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preport_state.h"
#include "preport/window/frm_preport_layout.h"
#include "settings/profile_records.h"
#include "settings/report_logo.h"
#include "support/pasted_text.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace {

using preport::FrmPReportLayout;
using settings::LayoutProfile;
using testing_support::TempDir;

constexpr int kTwips = FrmPReportLayout::kTwipsPerPixel;

class LayoutDialogTest : public ::testing::Test {
 protected:
  LayoutDialogTest() {
    testing_support::App();
    gLCID = 1033;
    BindStringLibraries();
    inForce = settings::MakeDefaultLayout(-1);
    inForce.ID = 4711;
    inForce.Name = "Site survey";
    inForce.Description = "Layout of the site surveys";
    inForce.ChartsPerPage = 1;
    inForce.Title = "Survey of\nsite B";
    inForce.Headers = {"Left", "Centre", "Right"};
    inForce.ShowFilename = -1;
    inForce.ShowDate = 0;
    inForce.ShowPageNumbers = -1;
    inForce.IncludeGlossary = 0;
    inForce.IncludeContents = -1;
    inForce.Logo = Picture("wide.png", 200, 100, Qt::red);
    gPReportLayout = inForce;
    gPReportLayoutSet = 0;
    gCancelled = 0;
    settings::SetBackgroundLogo(inForce.Logo);
  }
  ~LayoutDialogTest() override {
    gPReportLayout = settings::MakeDefaultLayout(-1);
    gPReportLayoutSet = 0;
    gCancelled = 0;
    settings::SetBackgroundLogo(QStringLiteral("0"));
    QDir::setCurrent(startDir);
  }

  // A picture file of one colour.
  QString Picture(const char* name, int width, int height, Qt::GlobalColor colour) const {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = File(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }
  QString File(const char* name) const { return QString::fromStdString((dir / name).string()); }

  static void ExpectSameImage(const QImage& actual, const QImage& expected) {
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(actual.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
  }

  // The preview's rectangle in twips, relative to the page panel.
  static QRect PreviewTwips(const FrmPReportLayout& dialog) {
    const QRect r = dialog.imageLogoScaled()->geometry();
    return {r.x() * kTwips, r.y() * kTwips, r.width() * kTwips, r.height() * kTwips};
  }

  TempDir dir;
  LayoutProfile inForce;
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam scoped{seam};
  QString startDir = QDir::currentPath();
};

TEST_F(LayoutDialogTest, LoadShowsTheLayoutInForceOnThePageSketch) {
  FrmPReportLayout dialog;
  EXPECT_EQ(dialog.windowTitle(), "Configure Report");
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(dialog.editLayout(), inForce);
  EXPECT_EQ(dialog.txtReportTitle()->toPlainText(), "Survey of\nsite B");
  EXPECT_EQ(dialog.txtReportHeader(0)->toPlainText(), "Left");
  EXPECT_EQ(dialog.txtReportHeader(2)->toPlainText(), "Right");
  EXPECT_EQ(dialog.txtReportHeader(2)->document()->defaultTextOption().alignment(), Qt::AlignRight);
  EXPECT_FALSE(dialog.chkTimestamp().value());
  EXPECT_TRUE(dialog.chkPageNumbers().value());
  EXPECT_FALSE(dialog.chkGlossary().value());
  EXPECT_TRUE(dialog.chkTOC().value());
  EXPECT_EQ(dialog.chkGlossary().text(), "Include Glossary");
  EXPECT_EQ(dialog.cmdClearConfig().text(), "Clear Configuration");
  EXPECT_EQ(dialog.cmdEditLogo().text(), "Edit Logo");
}

// Defaults and Clear Configuration, committed by OK through the seam as the
// report manager opens the dialog.
TEST_F(LayoutDialogTest, ResetButtonsThenOkCommitTheWholeCopy) {
  struct Case {
    const char* button;
    QString title;
    std::int16_t flag;
    QString logo;
  };
  const Case cases[] = {
      {"cmdDefaults", "Network Analysis Report", -1, "0"},
      {"cmdClearConfig", "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    gPReportLayout = inForce;
    gPReportLayoutSet = 0;
    settings::SetBackgroundLogo(inForce.Logo);
    FrmPReportLayout dialog;
    seam.HandleModal([&c](QDialog& d) {
      auto& layoutDialog = static_cast<FrmPReportLayout&>(d);
      d.findChild<QPushButton*>(c.button)->click();
      EXPECT_EQ(layoutDialog.chkTOC().value(), c.flag != 0);
      EXPECT_EQ(layoutDialog.txtReportTitle()->toPlainText(), c.title);
      layoutDialog.cmdOK().click();
      return d.result();
    });
    EXPECT_EQ(platform::ui::Current().RunModal(dialog), QDialog::Accepted);

    LayoutProfile expected = inForce;  // ID, name, description and ShowFilename carried over
    expected.ChartsPerPage = 2;
    expected.Title = c.title;
    expected.Headers = {};
    expected.ShowDate = expected.ShowPageNumbers = expected.IncludeGlossary = expected.IncludeContents = c.flag;
    expected.Logo = c.logo;
    EXPECT_EQ(gPReportLayout, expected);
    EXPECT_EQ(gPReportLayoutSet, -1);
    EXPECT_EQ(gCancelled, 0);
    EXPECT_EQ(settings::ReportLogo().isNull(), c.logo.isEmpty());
    if (!c.logo.isEmpty()) ExpectSameImage(settings::ReportLogo(), settings::BuiltInLogo());
  }
}

// Every edit goes to the working copy at once; Cancel, Escape and the close
// box drop them all and show the logo in force again.
TEST_F(LayoutDialogTest, EditsAreDroppedByCancelEscapeAndTheCloseBox) {
  const std::pair<const char*, void (*)(FrmPReportLayout&)> closings[] = {
      {"Cancel", [](FrmPReportLayout& d) { d.cmdCancel().click(); }},
      {"Escape", [](FrmPReportLayout& d) { d.reject(); }},
      {"close box", [](FrmPReportLayout& d) { d.close(); }},
  };
  for (const auto& [name, closeDialog] : closings) {
    SCOPED_TRACE(name);
    gCancelled = 0;
    FrmPReportLayout dialog;
    dialog.show();
    dialog.txtReportHeader(1)->insertPlainText("Typed ");
    EXPECT_EQ(dialog.editLayout().Headers[1], "Typed Centre");
    dialog.txtReportTitle()->clear();
    EXPECT_EQ(dialog.editLayout().Title, "");
    dialog.chkGlossary().click();
    EXPECT_EQ(dialog.editLayout().IncludeGlossary, -1);
    dialog.chkTOC().click();
    EXPECT_EQ(dialog.editLayout().IncludeContents, 0);
    dialog.cmdClearLogo().click();
    EXPECT_EQ(dialog.editLayout().Logo, "");
    EXPECT_TRUE(settings::ReportLogo().isNull());  // the shared logo follows the copy while open
    EXPECT_FALSE(dialog.imageLogoScaled()->isVisibleTo(&dialog));

    closeDialog(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(gCancelled, -1);
    EXPECT_EQ(gPReportLayout, inForce);
    EXPECT_EQ(gPReportLayoutSet, 0);
    ExpectSameImage(settings::ReportLogo(), QImage(inForce.Logo));
  }
}

// The preview is 660 twips high, as wide as the logo's proportions give
// (never wider than the page panel), centred in the page panel under the
// title; no logo hides it.
TEST_F(LayoutDialogTest, LogoPreviewKeepsItsHeightAndTheLogosProportions) {
  QFile notPicture(File("broken.gif"));
  ASSERT_TRUE(notPicture.open(QIODevice::WriteOnly));
  notPicture.write("GIF89a\x10\x00 not really");
  notPicture.close();
  struct Case {
    const char* name;
    QString logo;
    int width;  // pixels of 15 twips; 0 hidden
  };
  const Case cases[] = {
      {"wide 2:1", inForce.Logo, 88},  // 1320 x 660 twips
      {"tall 1:2", Picture("tall.png", 60, 120, Qt::blue), 22},
      {"built-in 550 x 132", "0", 183},
      {"wider than the page panel", Picture("banner.png", 400, 10, Qt::gray), 440},  // narrowed to the panel
      {"none", "", 0},
      {"missing file", File("gone.gif"), 0},
      {"not a picture", File("broken.gif"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPReportLayout.Logo = c.logo;
    FrmPReportLayout dialog;  // a logo that cannot be read is no failure: no logo shows
    const QRect preview = PreviewTwips(dialog);
    EXPECT_EQ(preview.size(), QSize(c.width * kTwips, 660));
    EXPECT_EQ(dialog.imageLogoScaled()->isVisibleTo(&dialog), c.width > 0);
    EXPECT_EQ(dialog.imageLogoScaled()->parentWidget(), dialog.pagePanel());
    if (c.width > 0) {
      EXPECT_EQ(dialog.imageLogoScaled()->x(), (dialog.pagePanel()->width() - c.width) / 2);
      EXPECT_EQ(dialog.imageLogoScaled()->pixmap().size(), settings::ReportLogo().size());
    }
    EXPECT_GT(preview.top(), dialog.txtReportTitle()->geometry().bottom() * kTwips);
    dialog.cmdCancel().click();
  }
}

TEST_F(LayoutDialogTest, EditLogoThenOkKeepsThePathAndTheSharedPicture) {
  const QString chosen = Picture("square.png", 80, 80, Qt::green);
  seam.ChooseFilesAnswer(QStringList{chosen});
  FrmPReportLayout dialog;
  dialog.cmdEditLogo().click();
  ASSERT_EQ(seam.calls().size(), 1u);
  const platform::ui::FileRequest& request = seam.calls()[0].file;
  EXPECT_EQ(request.mode, platform::ui::FileRequest::Mode::Open);
  EXPECT_EQ(request.caption, "Edit Logo");
  EXPECT_TRUE(request.filter.startsWith("All GIF Files(*.gif)")) << request.filter.toStdString();
  EXPECT_EQ(dialog.editLayout().Logo, chosen);
  EXPECT_EQ(PreviewTwips(dialog).size(), QSize(660, 660));
  ExpectSameImage(settings::ReportLogo(), QImage(chosen));

  dialog.cmdOK().click();
  EXPECT_EQ(gPReportLayout.Logo, chosen);
  EXPECT_EQ(gPReportLayout.Title, inForce.Title);
  EXPECT_EQ(gPReportLayoutSet, -1);
  ExpectSameImage(settings::ReportLogo(), QImage(chosen));
}

// A cancelled choice and a file that is not a picture change nothing and
// say nothing (the scripted seam fails on any message).
TEST_F(LayoutDialogTest, EditLogoWithoutAPictureChangesNothing) {
  QFile notPicture(File("notes.gif"));
  ASSERT_TRUE(notPicture.open(QIODevice::WriteOnly));
  notPicture.write("plain text, no picture");
  notPicture.close();
  const std::pair<const char*, std::optional<QStringList>> answers[] = {
      {"cancelled", std::nullopt},
      {"not a picture", QStringList{File("notes.gif")}},
      {"missing", QStringList{File("gone.gif")}},
  };
  for (const auto& [name, answer] : answers) {
    SCOPED_TRACE(name);
    FrmPReportLayout dialog;
    const QRect before = PreviewTwips(dialog);
    seam.ChooseFilesAnswer(answer);
    dialog.cmdEditLogo().click();
    EXPECT_EQ(seam.pendingSteps(), 0u);
    EXPECT_EQ(dialog.editLayout(), inForce);
    EXPECT_EQ(PreviewTwips(dialog), before);
    ExpectSameImage(settings::ReportLogo(), QImage(inForce.Logo));
    dialog.cmdCancel().click();
  }
  EXPECT_TRUE(seam.messageTexts().isEmpty());
}

// Closed by the program (neither OK nor Cancel): the edits are committed
// when gCancelled is 0 and dropped when it is set; the folder that was
// current at load is current again either way.
TEST_F(LayoutDialogTest, ClosingCommitsUnlessCancelledAndPutsTheFolderBack) {
  for (const std::int16_t cancelled : {std::int16_t{0}, std::int16_t{-1}}) {
    SCOPED_TRACE(cancelled);
    gPReportLayout = inForce;
    gPReportLayoutSet = 0;
    gCancelled = cancelled;
    FrmPReportLayout dialog;
    dialog.txtReportTitle()->setPlainText("Closed by the program");
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path().string())));
    dialog.done(QDialog::Rejected);
    EXPECT_EQ(QDir::currentPath(), startDir);
    EXPECT_EQ(gPReportLayout.Title, cancelled == 0 ? QString("Closed by the program") : inForce.Title);
    EXPECT_EQ(gPReportLayoutSet, cancelled == 0 ? -1 : 0);
  }
}

// The four text boxes of the sketch, as a person finds them and as the
// layout keeps their texts.
struct SketchBox {
  const char* field;
  QPlainTextEdit* (*box)(const FrmPReportLayout&);
  QString LayoutProfile::*text;
  std::size_t header;  // the index into Headers when `text` is null
  QString Of(const LayoutProfile& layout) const { return text != nullptr ? layout.*text : layout.Headers[header]; }
};
const SketchBox kSketchBoxes[] = {
    {"Report Title", [](const FrmPReportLayout& d) { return d.txtReportTitle(); }, &LayoutProfile::Title, 0},
    {"Left Header", [](const FrmPReportLayout& d) { return d.txtReportHeader(0); }, nullptr, 0},
    {"Center Header", [](const FrmPReportLayout& d) { return d.txtReportHeader(1); }, nullptr, 1},
    {"Right Header", [](const FrmPReportLayout& d) { return d.txtReportHeader(2); }, nullptr, 2},
};

// The boxes keep their places, tooltip colours and alignments, and the
// title its font.
TEST_F(LayoutDialogTest, TextBoxesKeepTheirLookOnThePageSketch) {
  FrmPReportLayout dialog;
  const struct {
    QRect twips;
    Qt::Alignment alignment;
  } looks[] = {{{900, 2700, 4800, 1080}, Qt::AlignHCenter},
               {{450, 450, 1800, 720}, Qt::AlignLeft},
               {{2400, 450, 1800, 720}, Qt::AlignHCenter},
               {{4350, 450, 1800, 720}, Qt::AlignRight}};
  for (std::size_t i = 0; i < std::size(kSketchBoxes); ++i) {
    SCOPED_TRACE(kSketchBoxes[i].field);
    QPlainTextEdit* box = kSketchBoxes[i].box(dialog);
    EXPECT_EQ(box->parentWidget(), dialog.pagePanel());
    const QRect r = box->geometry();
    EXPECT_EQ(QRect(r.x() * kTwips, r.y() * kTwips, r.width() * kTwips, r.height() * kTwips), looks[i].twips);
    EXPECT_EQ(box->document()->defaultTextOption().alignment(), looks[i].alignment);
    EXPECT_EQ(box->palette().color(QPalette::Base), box->palette().color(QPalette::ToolTipBase));
    EXPECT_EQ(box->palette().color(QPalette::Text), box->palette().color(QPalette::ToolTipText));
  }
  EXPECT_EQ(dialog.txtReportTitle()->font().family(), "MS Sans Serif");
  EXPECT_EQ(dialog.txtReportTitle()->font().pointSizeF(), 13.5);
}

// A paste of a million characters into any of the four boxes, in lines or
// as one word, is refused whole at once, naming its length and the limit.
// Typed one past what a layout holds, OK names the field and the limit,
// puts the focus back into the box and keeps the dialog open, the layout in
// force untouched. The text pasted over it, Japanese at the limit or a
// short one (the code page of this Western machine has no kanji, but the
// report prints them), is taken exactly.
TEST_F(LayoutDialogTest, TextsLongerThanALayoutHoldsAreRefusedOnOk) {
  const QString kanjiLine = QString::fromUtf8("東京大阪名古屋の測定報告").repeated(6) + u'\n';
  const QString japaneseAtLimit = kanjiLine.repeated(65535 / kanjiLine.size() + 1).left(65535);
  const struct {
    const char* shape;
    QString pasted;
    QString then;
  } pastes[] = {
      {"lines", testing_support::PastedLines(u'x'), japaneseAtLimit},
      {"one word", QString(1'000'000, u'w'), QString::fromUtf8("測定報告 B\n第二版")},
  };
  for (const SketchBox& b : kSketchBoxes) {
    for (const auto& p : pastes) {
      SCOPED_TRACE(std::string(b.field) + ", " + p.shape);
      gPReportLayout = inForce;
      gPReportLayoutSet = 0;
      FrmPReportLayout dialog;
      dialog.show();
      QPlainTextEdit* box = b.box(dialog);
      const QString kept = box->toPlainText();
      const qsizetype said = seam.messageTexts().size();
      seam.AnswerMessage(platform::ui::kOk);
      testing_support::PasteOver(*box, p.pasted);
      QCoreApplication::processEvents();
      EXPECT_EQ(seam.messageTexts().mid(said), QStringList{testing_support::PasteRefusal(p.pasted.size())});
      EXPECT_TRUE(box->toPlainText() == kept) << "the box took part of the paste";

      // Typed (an input method's commit) one past what a layout holds.
      QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
      QInputMethodEvent typed;
      typed.setCommitString(p.pasted.left(65536));
      QCoreApplication::sendEvent(box, &typed);
      ASSERT_EQ(box->toPlainText().size(), 65536);
      QPlainTextEdit* elsewhere = b.box == kSketchBoxes[0].box ? dialog.txtReportHeader(1) : dialog.txtReportTitle();
      elsewhere->setFocus();  // the person looks elsewhere before OK
      seam.AnswerMessage(platform::ui::kOk);
      dialog.cmdOK().click();
      EXPECT_EQ(seam.messageTexts().mid(said + 1),
                QStringList{QStringLiteral("The text of \"%1\" is too long: it has 65,536 characters, and a text can "
                                           "have at most 65,535.")
                                .arg(QLatin1String(b.field))});
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(dialog.focusWidget(), box);
      EXPECT_EQ(gPReportLayout, inForce);
      EXPECT_EQ(gPReportLayoutSet, 0);

      testing_support::PasteOver(*box, p.then);
      dialog.cmdOK().click();
      EXPECT_FALSE(dialog.isVisible());
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(seam.messageTexts().size(), said + 2);
      EXPECT_TRUE(b.Of(gPReportLayout) == p.then) << "not taken exactly";
      LayoutProfile expected = inForce;
      if (b.text != nullptr) {
        expected.*b.text = p.then;
      } else {
        expected.Headers[b.header] = p.then;
      }
      EXPECT_EQ(gPReportLayout, expected);
      EXPECT_EQ(gPReportLayoutSet, -1);
    }
  }
}

}  // namespace
