// The preview window as a person pages through it: the page buttons and
// "Page n of N" from the first page to the last and back, buttons that
// cannot act at either end, the wheel past a page's end and top, and the
// contents jump keeping the page number right; the whole page, the page's
// width and the zoom by buttons, keys and Ctrl with the wheel, and a
// contents line clicked on a zoomed page behind a long cover; Create PDF
// saying where it wrote in the preview itself.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/status_bar.h"
#include "document/document_view.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preport_main.h"
#include "preport/preview.h"
#include "preport_fixture.h"
#include "support/qt_printers.h"
#include "support/restore_inside.h"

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
  static void Wheel(preport::FrmPReportPreview& preview, int delta,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier, std::optional<QPointF> where = std::nullopt) {
    QWidget* viewport = preview.view().viewport();
    const QPointF at = where.value_or(QPointF(viewport->width() / 2.0, viewport->height() / 2.0));
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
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

// The preview opens maximised; un-maximised, it comes back inside the
// screen's free area, frame and all, its buttons in reach.
TEST_F(PreviewTest, UnMaximisedThePreviewComesBackInsideTheScreen) {
  Preview([](preport::FrmPReportPreview& preview) {
    testing_support::ExpectRestoredInsideScreen(preview);
  });
}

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
    QTest::mouseClick(preview.cmdZoom(preport::FrmPReportPreview::kPageWidth), Qt::LeftButton);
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

// The zoom as a person sees it: the percentage shown, which fit is pressed,
// and which zoom buttons can act, in one line.
std::string ZoomState(preport::FrmPReportPreview& preview) {
  using Z = preport::FrmPReportPreview;
  std::string state = preview.lblZoom()->text().toStdString() + " ";
  state += preview.cmdZoom(Z::kWholePage)->isChecked() ? "W" : "-";
  state += preview.cmdZoom(Z::kPageWidth)->isChecked() ? "P" : "-";
  state += preview.cmdZoom(Z::kZoomOut)->isEnabled() ? "<" : "-";
  state += preview.cmdZoom(Z::kZoomIn)->isEnabled() ? ">" : "-";
  return state;
}

std::string Percent(double factor) { return std::to_string(std::lround(factor * 100)) + "%"; }

// The page's size on the screen, in pixels.
QSizeF ShownPage(preport::FrmPReportPreview& preview) {
  const double s = preview.view().Scale();
  return QSizeF(preview.document().pageWidth() * s, preview.document().pageHeight() * s);
}

// The preview opens on the whole page; Page Width fills the view's width
// with it; Whole Page shows all of it again, so the wheel turns a page each
// notch; the zoom steps on from the whole page's size by buttons and keys,
// up to the last step; Page Width fits again.
TEST_F(PreviewTest, WholePagePageWidthAndZoomStepsByButtonsAndKeys) {
  Preview([](preport::FrmPReportPreview& preview) {
    using Z = preport::FrmPReportPreview;
    doc::DocumentView& view = preview.view();
    QWidget& viewport = *view.viewport();
    const auto click = [&](Z::ZoomCommand command) { QTest::mouseClick(preview.cmdZoom(command), Qt::LeftButton); };
    const int gap = doc::kPreviewGap;

    EXPECT_EQ(ZoomState(preview), Percent(view.ZoomFactor()) + " W-<>");
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    click(Z::kPageWidth);
    EXPECT_EQ(ZoomState(preview), Percent(view.ZoomFactor()) + " -P<>");
    EXPECT_NEAR(ShownPage(preview).width(), viewport.width() - 2 * gap, 1);
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);

    click(Z::kWholePage);
    const double whole = view.ZoomFactor();
    EXPECT_EQ(ZoomState(preview), Percent(whole) + " W-<>");
    EXPECT_LT(whole, 0.75);
    const QSizeF shown = ShownPage(preview);
    EXPECT_LE(shown.height(), viewport.height() - 2 * gap + 1e-6);
    EXPECT_LE(shown.width(), viewport.width() - 2 * gap + 1e-6);
    EXPECT_NEAR(shown.height(), viewport.height() - 2 * gap, 1);  // the 800 x 600 window is wider than a page
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    // The page lies in the middle of the view, and a click finds its corner there.
    const QPoint origin = view.PageOrigin();
    EXPECT_NEAR(origin.x(), (viewport.width() - shown.width()) / 2, 2);
    EXPECT_EQ(view.ToTwips(origin + QPoint(1, 1)).x() >= 0, true);
    EXPECT_LT(view.ToTwips(origin - QPoint(1, 1)).x(), 0);

    // All of the page is in view: every notch of the wheel turns a page.
    Wheel(preview, -120);
    EXPECT_EQ(State(preview).substr(0, 2), "2 ");
    Wheel(preview, 120);
    EXPECT_EQ(view.shownPage(), 1);

    // Zoom in: the next steps above the whole page's size, and back.
    const auto& steps = doc::PreviewZoom::kSteps;
    const auto above = std::find_if(steps.begin(), steps.end(), [&](int step) { return step > whole * 100 + 0.5; });
    ASSERT_LT(above + 2, steps.end());
    const auto step = [](int percent) { return std::to_string(percent) + "% --<>"; };
    click(Z::kZoomIn);
    EXPECT_EQ(ZoomState(preview), step(above[0]));
    QTest::keyClick(&view, Qt::Key_Plus);
    EXPECT_EQ(ZoomState(preview), step(above[1]));
    QTest::keyClick(&view, Qt::Key_Equal);  // + without Shift
    EXPECT_EQ(ZoomState(preview), step(above[2]));
    QTest::keyClick(&view, Qt::Key_Minus);
    EXPECT_EQ(ZoomState(preview), step(above[1]));
    // A factor is the page at its printed size on this screen, times the factor.
    EXPECT_NEAR(ShownPage(preview).width(), 8.5 * view.logicalDpiY() * above[1] / 100.0, 1);
    // Wider than the view (however wide the preview's buttons make it): it scrolls across.
    for (int k = 0; k < 20 && ShownPage(preview).width() <= viewport.width(); ++k) click(Z::kZoomIn);
    ASSERT_GT(ShownPage(preview).width(), viewport.width());
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);

    // On to the last step, where Zoom In stops.
    for (int k = 0; k < 20 && preview.cmdZoom(Z::kZoomIn)->isEnabled(); ++k) click(Z::kZoomIn);
    EXPECT_EQ(ZoomState(preview), "400% --<-");
    QTest::keyClick(&view, Qt::Key_Plus);
    EXPECT_EQ(ZoomState(preview), "400% --<-");
    click(Z::kZoomOut);
    EXPECT_EQ(ZoomState(preview), "300% --<>");
    // Paging keeps the zoom.
    Click(preview, kNext);
    EXPECT_EQ(ZoomState(preview), "300% --<>");

    click(Z::kPageWidth);
    EXPECT_EQ(ZoomState(preview), Percent(view.ZoomFactor()) + " -P<>");
    EXPECT_NEAR(ShownPage(preview).width(), viewport.width() - 2 * gap, 1);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);

    // Down to the first step, where Zoom Out stops.
    for (int k = 0; k < 20 && preview.cmdZoom(Z::kZoomOut)->isEnabled(); ++k) QTest::keyClick(&view, Qt::Key_Minus);
    EXPECT_EQ(ZoomState(preview), "10% --->");
  });
}

// Ctrl with the wheel zooms a step a notch, keeping the point of the page
// under the pointer where it is; a touchpad's small steps gather to a
// notch; the wheel alone still scrolls.
TEST_F(PreviewTest, CtrlAndTheWheelZoomAboutThePointer) {
  Preview([](preport::FrmPReportPreview& preview) {
    doc::DocumentView& view = preview.view();
    QWidget& viewport = *view.viewport();
    // A step at which the page is taller and wider than the view.
    for (int k = 0; k < 10 && view.horizontalScrollBar()->maximum() == 0; ++k) QTest::keyClick(&view, Qt::Key_Plus);
    ASSERT_GT(view.horizontalScrollBar()->maximum(), 0);
    const auto& steps = doc::PreviewZoom::kSteps;
    const auto first = std::find_if(steps.begin(), steps.end(), [&](int step) {
      return preview.lblZoom()->text() == QString("%1%").arg(step);
    });
    ASSERT_LT(first + 3, steps.end());
    const QPointF pointer(viewport.width() * 0.3, viewport.height() * 0.6);
    const QPoint under = view.ToTwips(pointer.toPoint());

    struct Turn {
      int delta;
      int times;
      int steps;  // above the first
    };
    // Up a notch, another, four small steps, down two notches, two small steps down.
    const Turn turns[] = {{120, 1, 1}, {120, 1, 2}, {30, 4, 3}, {-120, 2, 1}, {-40, 2, 1}};
    for (const Turn& turn : turns) {
      const QString zoom = QString("%1%").arg(first[turn.steps]);
      SCOPED_TRACE(zoom.toStdString());
      for (int k = 0; k < turn.times; ++k) Wheel(preview, turn.delta, Qt::ControlModifier, pointer);
      EXPECT_EQ(preview.lblZoom()->text(), zoom);
      // Within a pixel of where it was.
      const QPoint now = view.ToTwips(pointer.toPoint());
      const double pixel = 1 / view.Scale();
      EXPECT_LE(std::abs(now.x() - under.x()), 2 * pixel + 1);
      EXPECT_LE(std::abs(now.y() - under.y()), 2 * pixel + 1);
    }
    EXPECT_EQ(view.shownPage(), 1);

    // The wheel alone scrolls the page and leaves the zoom.
    const int scrolled = view.verticalScrollBar()->value();
    Wheel(preview, -120);
    EXPECT_GT(view.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(preview.lblZoom()->text(), QString("%1%").arg(first[1]));
  });
}

// A cover of several pages (a long title) before the contents: a contents
// line right-clicked on the zoomed, scrolled contents page shows the page
// its heading is on.
TEST_F(PreviewTest, AContentsLineClickedOnAZoomedPageBehindALongCoverShowsItsHeading) {
  QStringList lines;
  for (int i = 1; i <= 60; ++i) lines << QString("Title line %1").arg(i);
  gPReportLayout.Title = lines.join(u'\n');
  Preview([](preport::FrmPReportPreview& preview) {
    const doc::Document& doc = preview.document();
    doc::DocumentView& view = preview.view();
    const auto contents = doc.FindTag("%PDF_HEADER|1|Table of Contents");
    ASSERT_TRUE(contents);
    const int cover = contents->page - 1;
    ASSERT_GE(cover, 2);
    std::vector<doc::TagHit> toc = doc.TagsWithPrefix("TOC|");
    ASSERT_GE(toc.size(), 3u);
    const doc::TagHit line = toc.back();  // the last heading, far down the document
    const int contentPage = line.name.split(u'|')[1].toInt();
    const int expected = cover + gPReportFrontPages + contentPage;
    ASSERT_LE(expected, doc.pageCount());
    // The heading's own tag is on that page.
    EXPECT_EQ(doc.TagsWithPrefix("%TAG_HEADER|").back().page, expected);

    for (int k = 0; k < 10 && preview.lblZoom()->text() != "200%"; ++k) QTest::keyClick(&view, Qt::Key_Plus);
    ASSERT_EQ(preview.lblZoom()->text(), "200%");
    view.ShowPage(line.page);
    view.ScrollIntoView(line.rect);
    const QPointF at = QPointF(view.PageOrigin()) + QPointF(line.rect.center()) * view.Scale();
    ASSERT_TRUE(view.viewport()->rect().contains(at.toPoint()));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
    EXPECT_EQ(view.shownPage(), line.page);  // a left click does nothing
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, at.toPoint());
    EXPECT_EQ(view.shownPage(), expected);
    EXPECT_EQ(preview.lblPage()->text(), QStringLiteral("Page %1 of %2").arg(expected).arg(doc.pageCount()));
  });
}

// The page of a content page: counted from the first level-1 heading's
// page, else from the page after the front pages, a cover of three pages
// and two of contents here.
TEST(PreviewPagesTest, ContentPagesCountFromTheFirstHeadingElseAfterTheFrontPages) {
  struct Case {
    const char* firstTag;  // on content page 1 (document page 6)
    int frontPages;
    int contentPage;
    int page;
  };
  const Case cases[] = {
      {"%TAG_HEADER|1|1|Preface", 5, 3, 8},
      {"%TAG_HEADER|1|1|Preface", 2, 3, 8},  // the heading's page wins
      {"%TAG_HEADER|2|1|Chart", 5, 3, 8},    // no level-1 heading: after the front pages
      {"%TAG_HEADER|2|1|Chart", 5, 1, 6},
      {"", 5, 4, 9},
  };
  doc::Document doc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstTag + std::string(" ") + std::to_string(c.frontPages));
    doc.StartDoc();
    for (int page = 2; page <= 10; ++page) {
      doc.NewPage();
      if (page == 6 && *c.firstTag) doc.AddTag(c.firstTag);
    }
    doc.EndDoc();
    ASSERT_EQ(doc.pageCount(), 10);
    EXPECT_EQ(preport::DocumentPageOf(doc, c.contentPage, c.frontPages), c.page);
  }
}

// The preview covers the main window, so Create PDF says where it wrote in
// the preview's own status bar (and in the main window's, as before); a
// name that cannot be written has its message, and neither bar names the
// earlier file beside it.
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
      if (fails) {
        seam.AnswerMessage(platform::ui::kOk, [&](const platform::ui::MessageRequest&) {
          EXPECT_EQ(bar->currentMessage(), "");
          EXPECT_EQ(StatusBar1().Text(core::StatusPanel::Text1), "");
        });
      }
      QTest::mouseClick(pdf, Qt::LeftButton);
    };
    create(File("first.pdf"));
    EXPECT_EQ(bar->currentMessage(), "PDF written: " + File("first.pdf"));
    EXPECT_EQ(StatusBar1().Text(core::StatusPanel::Text1), "PDF written: " + File("first.pdf"));

    // Another page, then a name that is a folder: the message, and no
    // earlier file's word in either bar.
    Click(preview, kNext);
    ASSERT_TRUE(QDir(QString::fromStdString(dir.path().string())).mkdir("taken.pdf"));
    create(File("taken.pdf"), true);
    EXPECT_TRUE(seam.messageTexts().last().contains("could not be written"));
    EXPECT_EQ(bar->currentMessage(), "");
    EXPECT_EQ(StatusBar1().Text(core::StatusPanel::Text1), "");

    // Saved again under another name: the bar names that one.
    create(File("second.pdf"));
    EXPECT_EQ(bar->currentMessage(), "PDF written: " + File("second.pdf"));
    EXPECT_TRUE(bar->isVisible());
  });
  ClearStatusBar1(0);
}

}  // namespace
