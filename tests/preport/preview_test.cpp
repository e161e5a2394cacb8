// The preview window as a person pages through it: the page buttons and
// "Page n of N" from the first page to the last and back, buttons that
// cannot act at either end, the wheel past a page's end and top, and the
// contents jump keeping the page number right; Create PDF saying where it
// wrote in the preview itself.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "core/status_bar.h"
#include "platform/document/document_view.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preport_main.h"
#include "preport/preview.h"
#include "preport_fixture.h"
#include "support/qt_printers.h"

namespace {

using namespace preport_fixture;

enum PageButton { kFirst = 0, kPrevious = 1, kNext = 2, kLast = 3 };

class PreviewTest : public ReportFixture {
 protected:
  // Builds the fixture's report for the preview and runs `look` on the open preview.
  void Preview(const std::function<void(preport::FrmPReportPreview&)>& look) {
    FullReport();
    platform::ui::ScopedSeam installed(seam);
    seam.HandleModal([&](QDialog& dialog) {
      auto* preview = dynamic_cast<preport::FrmPReportPreview*>(&dialog);
      EXPECT_NE(preview, nullptr);
      if (!preview) return 0;
      preview->resize(800, 600);
      preview->show();
      look(*preview);
      preview->cmdCancel_Click();
      return preview->result();
    });
    EXPECT_TRUE(preport::BuildPReport(preport::Output::Preview));
    EXPECT_EQ(seam.pendingSteps(), 0u);
  }

  static void Click(preport::FrmPReportPreview& preview, PageButton button) {
    QTest::mouseClick(preview.cmdPage(button), Qt::LeftButton);
  }
  static void Wheel(preport::FrmPReportPreview& preview, int delta) {
    QWidget* viewport = preview.view().viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  }
  // The page shown, the label, and which buttons can act, in one line.
  static std::string State(preport::FrmPReportPreview& preview) {
    std::string state = std::to_string(preview.view().shownPage()) + " \"" + preview.lblPage()->text().toStdString() +
                        "\" ";
    for (int b = kFirst; b <= kLast; ++b) state += preview.cmdPage(b)->isEnabled() ? "+" : "-";
    return state;
  }

  // Answers the questions of the preview's commands too.
  platform::ui::ScriptedSeam seam;
};

TEST_F(PreviewTest, PageButtonsGoThroughTheDocumentAndStopAtItsEnds) {
  Preview([](preport::FrmPReportPreview& preview) {
    const int n = preview.document().pageCount();
    ASSERT_GE(n, 4);
    const auto state = [n](int page, const char* buttons) {
      return std::to_string(page) + " \"Page " + std::to_string(page) + " of " + std::to_string(n) + "\" " + buttons;
    };
    EXPECT_EQ(preview.cmdPage(kFirst)->toolTip(), "First");
    EXPECT_EQ(preview.cmdPage(kLast)->toolTip(), "Last");
    EXPECT_EQ(State(preview), state(1, "--++"));
    Click(preview, kPrevious);  // nothing before the first page
    EXPECT_EQ(State(preview), state(1, "--++"));
    Click(preview, kNext);
    EXPECT_EQ(State(preview), state(2, "++++"));
    Click(preview, kNext);
    EXPECT_EQ(State(preview), state(3, "++++"));
    Click(preview, kLast);
    EXPECT_EQ(State(preview), state(n, "++--"));
    Click(preview, kNext);  // nothing after the last
    EXPECT_EQ(State(preview), state(n, "++--"));
    Click(preview, kPrevious);
    EXPECT_EQ(State(preview), state(n - 1, "++++"));
    Click(preview, kFirst);
    EXPECT_EQ(State(preview), state(1, "--++"));

    // The keys turn pages as before, and the label follows them too.
    QTest::keyClick(&preview.view(), Qt::Key_PageDown);
    EXPECT_EQ(State(preview), state(2, "++++"));
  });
}

TEST_F(PreviewTest, TheWheelTurnsPagesPastTheirEndsAndTheNumberFollows) {
  Preview([](preport::FrmPReportPreview& preview) {
    const int n = preview.document().pageCount();
    QScrollBar& bar = *preview.view().verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0) << "the page must be taller than the view";

    // Up on the first page's top: it stays.
    Wheel(preview, 120);
    EXPECT_EQ(preview.view().shownPage(), 1);

    // Down through the first page, then on to the second.
    int notches = 0;
    while (preview.view().shownPage() == 1 && notches < 200) {
      Wheel(preview, -120);
      ++notches;
    }
    EXPECT_GT(notches, 1);  // the page was scrolled before it was turned
    EXPECT_EQ(preview.view().shownPage(), 2);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(preview.lblPage()->text().toStdString(), "Page 2 of " + std::to_string(n));
    EXPECT_TRUE(preview.cmdPage(kPrevious)->isEnabled());

    // Up from the second page's top: the first page's end.
    Wheel(preview, 120);
    EXPECT_EQ(preview.view().shownPage(), 1);
    EXPECT_EQ(bar.value(), bar.maximum());
    EXPECT_EQ(preview.lblPage()->text().toStdString(), "Page 1 of " + std::to_string(n));
    EXPECT_FALSE(preview.cmdPage(kFirst)->isEnabled());

    // The last page's end: the wheel goes no further.
    Click(preview, kLast);
    for (int k = 0; k < 200 && bar.value() < bar.maximum(); ++k) Wheel(preview, -120);
    for (int k = 0; k < 3; ++k) Wheel(preview, -120);
    EXPECT_EQ(preview.view().shownPage(), n);
    EXPECT_EQ(bar.value(), bar.maximum());
    EXPECT_FALSE(preview.cmdPage(kNext)->isEnabled());
  });
}

TEST_F(PreviewTest, AContentsJumpShowsItsPageNumber) {
  Preview([](preport::FrmPReportPreview& preview) {
    const auto line = preview.document().FindTag("TOC|");
    ASSERT_TRUE(line);
    preview.view().ShowPage(line->page);
    const int page = preview.JumpToTOCEntry(Qt::RightButton, line->rect.center());
    EXPECT_NE(page, line->page);
    EXPECT_EQ(preview.lblPage()->text(),
              QStringLiteral("Page %1 of %2").arg(page).arg(preview.document().pageCount()));
  });
}

// The preview covers the main window, so Create PDF says where it wrote in
// the preview's own status bar (and in the main window's, as before); a
// name that cannot be written keeps the bar's word as it was.
TEST_F(PreviewTest, CreatePdfSaysWhereItWroteInThePreview) {
  ClearStatusBar1(0);
  Preview([&](preport::FrmPReportPreview& preview) {
    auto* pdf = preview.findChild<QPushButton*>("cmdPDF");
    ASSERT_NE(pdf, nullptr);
    const QStatusBar* bar = preview.statusBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->currentMessage(), "");
    const auto create = [&](const QString& name, bool fails = false) {
      seam.ChooseFilesAnswer(QStringList{name});
      if (fails) seam.AnswerMessage(platform::ui::kOk);
      QTest::mouseClick(pdf, Qt::LeftButton);
    };
    create(File("first.pdf"));
    EXPECT_EQ(bar->currentMessage(), "PDF written: " + File("first.pdf"));
    EXPECT_EQ(StatusBar1().Text(core::StatusPanel::Text1), "PDF written: " + File("first.pdf"));

    // Another page, then a name that is a folder: the message, the bar as it was.
    Click(preview, kNext);
    ASSERT_TRUE(QDir(QString::fromStdString(dir.path().string())).mkdir("taken.pdf"));
    create(File("taken.pdf"), true);
    EXPECT_TRUE(seam.messageTexts().last().contains("could not be written"));
    EXPECT_EQ(bar->currentMessage(), "PDF written: " + File("first.pdf"));

    // Saved again under another name: the bar names that one.
    create(File("second.pdf"));
    EXPECT_EQ(bar->currentMessage(), "PDF written: " + File("second.pdf"));
    EXPECT_TRUE(bar->isVisible());
  });
  ClearStatusBar1(0);
}

}  // namespace
