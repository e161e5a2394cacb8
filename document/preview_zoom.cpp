/*
 * Turns a zoom mode and factor into widget pixels per twip, and steps the factor through kSteps
 * starting from whatever factor is currently shown.
 */
#include "document/preview_zoom.h"

#include <algorithm>

namespace doc {
namespace {
// Steps closer than this (in percent) to the factor shown are no step.
constexpr double kSameStep = 0.5;
constexpr double kUsualDpi = 96;
}  // namespace

void PreviewZoom::SetFactor(double factor) {
  // Any explicit factor, including one reached by a step, leaves the fitting modes.
  factor_ = std::clamp(factor, kSteps.front() / 100.0, kSteps.back() / 100.0);
  mode_ = Mode::Factor;
}

double PreviewZoom::Scale(QSize view, QSize page, double dpi) const {
  if (dpi <= 0) dpi = kUsualDpi;
  // At factor 1 on a 96-dpi screen, one inch of page (kTwipsPerInch twips) spans 96 pixels.
  const double factorScale = factor_ * dpi / kTwipsPerInch;
  if (mode_ == Mode::Factor || page.width() <= 0 || page.height() <= 0) return factorScale;
  // A view too small for any page still shows one, a pixel wide.
  const double across = std::max(1, view.width() - 2 * kPreviewGap) / static_cast<double>(page.width());
  if (mode_ == Mode::PageWidth) return across;
  const double down = std::max(1, view.height() - 2 * kPreviewGap) / static_cast<double>(page.height());
  return std::min(across, down);
}

double PreviewZoom::FactorOf(double scale, double dpi) {
  if (dpi <= 0) dpi = kUsualDpi;
  return scale * kTwipsPerInch / dpi;
}

bool PreviewZoom::ZoomIn(double shown) {
  const double percent = shown * 100;
  // The half-percent margin treats a shown 99.7 % as 100 %, so zooming in goes to 125 rather than
  // back to 100.
  const auto next = std::find_if(kSteps.begin(), kSteps.end(), [&](int s) { return s > percent + kSameStep; });
  if (next == kSteps.end()) return false;
  SetFactor(*next / 100.0);
  return true;
}

bool PreviewZoom::ZoomOut(double shown) {
  const double percent = shown * 100;
  const auto next = std::find_if(kSteps.rbegin(), kSteps.rend(), [&](int s) { return s < percent - kSameStep; });
  if (next == kSteps.rend()) return false;
  SetFactor(*next / 100.0);
  return true;
}

}  // namespace doc
