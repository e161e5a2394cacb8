// The preview's zoom without a window: the scale that fits a page's width or
// the whole page into views of the shapes people use, the factor that scale
// shows, and the steps that zooming in and out takes from a fitted page or a
// factor, stopping at the first and last.
#include <gtest/gtest.h>

#include <optional>

#include "document/document.h"
#include "document/preview_zoom.h"

namespace {

using doc::kPreviewGap;
using doc::PreviewZoom;

const QSize kLetter(doc::kLetterWidth, doc::kLetterHeight);
const QSize kA4(11906, 16838);

struct FitCase {
  QSize view;
  QSize page;
  PreviewZoom::Mode mode;
  // The page's size on the screen, in pixels.
  int width;
  int height;
};

TEST(PreviewZoomTest, FittedPagesTakeTheViewsWidthOrAllOfTheView) {
  using Mode = PreviewZoom::Mode;
  const FitCase cases[] = {
      // A wide view: the width fills it and runs below; the whole page is as tall as the view.
      {{1256, 600}, kLetter, Mode::PageWidth, 1232, 1594},
      {{1256, 600}, kLetter, Mode::WholePage, 446, 576},
      // A tall narrow view: the whole page is as wide as the view.
      {{424, 1000}, kLetter, Mode::WholePage, 400, 517},
      {{424, 1000}, kA4, Mode::WholePage, 400, 565},
      {{1576, 900}, kA4, Mode::WholePage, 619, 876},
      // Too small for any page: a pixel's room still shows one.
      {{10, 10}, kLetter, Mode::WholePage, 1, 1},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(QString("%1x%2 mode %3").arg(c.view.width()).arg(c.view.height()).arg(int(c.mode)).toStdString());
    PreviewZoom zoom;
    zoom.SetMode(c.mode);
    const double scale = zoom.Scale(c.view, c.page, 96);
    EXPECT_NEAR(c.page.width() * scale, c.width, 1);
    EXPECT_NEAR(c.page.height() * scale, c.height, 1);
    EXPECT_LE(c.page.width() * scale, std::max(1, c.view.width() - 2 * kPreviewGap) + 1e-9);
    if (c.mode == Mode::WholePage) {
      EXPECT_LE(c.page.height() * scale, std::max(1, c.view.height() - 2 * kPreviewGap) + 1e-9);
    }
  }
}

// A factor is the page's printed size at the screen's dots per inch, whatever the view.
TEST(PreviewZoomTest, AFactorShowsThePrintedSizeTimesTheFactor) {
  PreviewZoom zoom;
  zoom.SetFactor(1);
  EXPECT_DOUBLE_EQ(zoom.Scale({300, 200}, kLetter, 96) * kLetter.width(), 8.5 * 96);
  EXPECT_DOUBLE_EQ(zoom.Scale({3000, 2000}, kLetter, 144) * kLetter.width(), 8.5 * 144);
  zoom.SetFactor(2);
  EXPECT_DOUBLE_EQ(PreviewZoom::FactorOf(zoom.Scale({300, 200}, kLetter, 120), 120), 2);
  // Outside the steps: kept to the first and last.
  zoom.SetFactor(100);
  EXPECT_DOUBLE_EQ(PreviewZoom::FactorOf(zoom.Scale({300, 200}, kLetter, 96), 96), 4);
  zoom.SetFactor(0);
  EXPECT_DOUBLE_EQ(PreviewZoom::FactorOf(zoom.Scale({300, 200}, kLetter, 96), 96), 0.1);
}

struct StepCase {
  double shown;
  std::optional<double> in;   // none: no step further in
  std::optional<double> out;  // none: no step further out
};

TEST(PreviewZoomTest, ZoomStepsGoOnFromTheFactorShown) {
  const StepCase cases[] = {
      {1.00, 1.25, 0.75},
      {0.997, 1.25, 0.75},  // a fitted page a hair below 100 % shows 100 %: no step to it
      {0.36, 0.50, 0.33},   // between steps
      {0.333, 0.50, 0.25},  // 33 % is the step shown
      {0.10, 0.25, std::nullopt},
      {0.04, 0.10, std::nullopt},  // a whole page in a small view, below the first step
      {3.997, std::nullopt, 3.00},  // shows 400 %
      {3.99, 4.00, 3.00},
      {4.00, std::nullopt, 3.00},
      {9.00, std::nullopt, 4.00},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.shown);
    for (const bool in : {true, false}) {
      PreviewZoom zoom;
      zoom.SetMode(PreviewZoom::Mode::WholePage);
      const bool stepped = in ? zoom.ZoomIn(c.shown) : zoom.ZoomOut(c.shown);
      const std::optional<double> expected = in ? c.in : c.out;
      ASSERT_EQ(stepped, expected.has_value()) << (in ? "in" : "out");
      if (!stepped) {
        EXPECT_EQ(zoom.mode(), PreviewZoom::Mode::WholePage);  // left as it was
        continue;
      }
      EXPECT_EQ(zoom.mode(), PreviewZoom::Mode::Factor);
      EXPECT_DOUBLE_EQ(PreviewZoom::FactorOf(zoom.Scale({800, 600}, kLetter, 96), 96), *expected);
    }
  }
}

}  // namespace
