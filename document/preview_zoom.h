// How large the preview shows a page: the whole page in the view, the page's
// width across the view, or a zoom factor (1 shows the page at its printed
// size on the screen). Zooming in or out steps from the factor shown, so a
// fitted page zooms on from where it is. Kept apart from the widget, so the
// scale for any view and page can be worked out without a window.
#pragma once

#include <QSize>

#include <array>

#include "document/rich_text.h"

namespace doc {

// The grey border round the page in the preview, in pixels.
inline constexpr int kPreviewGap = 12;

class PreviewZoom {
 public:
  enum class Mode { WholePage, PageWidth, Factor };

  // The zoom factors, in percent, that zooming in and out steps through.
  static constexpr std::array<int, 12> kSteps = {10, 25, 33, 50, 67, 75, 100, 125, 150, 200, 300, 400};

  Mode mode() const { return mode_; }
  void SetMode(Mode mode) { mode_ = mode; }
  // A zoom factor, kept within the first and last steps.
  void SetFactor(double factor);

  // Widget pixels per twip for a view (pixels, the border included), a page
  // (twips) and the screen's dots per inch.
  double Scale(QSize view, QSize page, double dpi) const;
  // The factor that scale shows (1 = 100 %).
  static double FactorOf(double scale, double dpi);

  // One step up (or down) from the factor shown now: the next step above it
  // (below it). False, and nothing changes, past the last (first) step.
  bool ZoomIn(double shown);
  bool ZoomOut(double shown);

 private:
  Mode mode_ = Mode::PageWidth;
  double factor_ = 1;
};

}  // namespace doc
