/*
 * Shows one page of a Document at a time, scaled to the viewport's width less a grey border, with
 * a vertical scroll bar over that page alone. ShowPage, Page Up/Down and the wheel all change
 * pages through Turn, which clamps the page, clears the gathered wheel turn, resets the scroll
 * range, scrolls to the top or bottom and reports through onPageShown. Painting, the scroll range,
 * ScrollIntoView and ToTwips all use Scale, so they agree on pixels per twip.
 */
#include "document_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

#include "platform/document/render.h"

namespace platform::doc {
namespace {
constexpr int kGap = 12;        // grey border round the page, in pixels
constexpr int kWheelNotch = 120;  // one notch of a mouse wheel, in eighths of a degree
}

DocumentView::DocumentView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void DocumentView::SetDocument(const Document* document) {
  document_ = document;
  // The page is reset here without running onPageShown.
  page_ = 1;
  UpdateScrollBar();
  viewport()->update();
}

void DocumentView::ShowPage(int page) { Turn(page, false); }

void DocumentView::Turn(int page, bool fromEnd) {
  if (!document_) return;
  // The upper bound is at least 1, so a document without pages still gives page 1.
  page_ = std::clamp(page, 1, std::max(1, document_->pageCount()));
  wheelPast_ = 0;
  UpdateScrollBar();
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(fromEnd ? bar->maximum() : bar->minimum());
  viewport()->update();
  if (onPageShown) onPageShown(page_);
}

double DocumentView::Scale() const {
  if (!document_) return 1;
  // A viewport 624 pixels wide leaves 600; a page 12240 twips wide gives about 0.049 pixels per
  // twip.
  return std::max(1, viewport()->width() - 2 * kGap) / static_cast<double>(document_->pageWidth());
}

void DocumentView::UpdateScrollBar() {
  // The range is how far the scaled page and its borders overflow the viewport, 0 when it fits.
  const int height = document_ ? static_cast<int>(document_->pageHeight() * Scale()) + 2 * kGap : 0;
  verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(std::max(1, viewport()->height() / 20));
}

void DocumentView::ScrollIntoView(const QRect& rect) {
  const int top = static_cast<int>(rect.top() * Scale()) + kGap;
  const int bottom = static_cast<int>(rect.bottom() * Scale()) + kGap;
  QScrollBar* bar = verticalScrollBar();
  // Scrolls only when part of the rectangle is out of view, then puts its top a border's width
  // below the viewport's top.
  if (top < bar->value() || bottom > bar->value() + viewport()->height()) bar->setValue(top - kGap);
  viewport()->update();
}

// Reverses the paint's translate and scale; positions in the border give negative twips.
QPoint DocumentView::ToTwips(QPoint position) const {
  const double s = Scale();
  return QPoint(static_cast<int>((position.x() - kGap) / s),
                static_cast<int>((position.y() + verticalScrollBar()->value() - kGap) / s));
}

void DocumentView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), QColor(128, 128, 128));
  if (!document_ || document_->pageCount() == 0) return;
  const double s = Scale();
  painter.translate(kGap, kGap - verticalScrollBar()->value());
  painter.scale(s, s);
  painter.fillRect(QRect(0, 0, document_->pageWidth(), document_->pageHeight()), Qt::white);
  RenderPage(*document_, page_, painter);
}

void DocumentView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBar();
}

void DocumentView::mousePressEvent(QMouseEvent* event) {
  if (onMousePress) onMousePress(event->button(), event->modifiers(), ToTwips(event->position().toPoint()));
}

void DocumentView::keyPressEvent(QKeyEvent* event) {
  if (!document_) return;
  if (event->key() == Qt::Key_PageDown) {
    // ShowPage clamps the page, so Page Down on the last page shows it again from its top and
    // reports it.
    ShowPage(page_ + 1);
  } else if (event->key() == Qt::Key_PageUp) {
    ShowPage(page_ - 1);
  } else {
    QAbstractScrollArea::keyPressEvent(event);
  }
}

void DocumentView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  QScrollBar* bar = verticalScrollBar();
  const bool down = delta < 0;
  const bool atEdge = down ? bar->value() >= bar->maximum() : bar->value() <= bar->minimum();
  if (!document_ || delta == 0 || !atEdge) {
    wheelPast_ = 0;
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  event->accept();
  // Past the edge the wheel gathers, so that a touchpad's small steps turn
  // one page a notch, as a wheel does; turning back starts over.
  if ((wheelPast_ < 0) != down) wheelPast_ = 0;
  // Three touchpad steps of -40 at a page's end add up to -120, one notch, and turn to the next
  // page.
  wheelPast_ += delta;
  if (std::abs(wheelPast_) < kWheelNotch) return;
  wheelPast_ = 0;
  // At the first or last page a gathered notch is used up without a turn.
  if (down && page_ < document_->pageCount()) {
    Turn(page_ + 1, false);
  } else if (!down && page_ > 1) {
    Turn(page_ - 1, true);
  }
}

}  // namespace platform::doc
