#include "document_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/render.h"

namespace doc {
namespace {
constexpr int kWheelNotch = 120;  // one notch of a mouse wheel, in eighths of a degree

// Where a page `content` pixels long (its border included) begins in a view
// `view` pixels long, scrolled to `scrolled`: centred when it fits.
int Origin(int content, int view, int scrolled) {
  if (content <= view) return (view - content) / 2 + kPreviewGap;
  return kPreviewGap - scrolled;
}

// Scrolls the bar so that the span [from, to] (pixels of the page's content) is in view.
void BringIntoView(QScrollBar& bar, int from, int to, int view) {
  if (from < bar.value() || to > bar.value() + view) bar.setValue(from - kPreviewGap);
}
}  // namespace

DocumentView::DocumentView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void DocumentView::SetDocument(const Document* document) {
  document_ = document;
  page_ = 1;
  UpdateScrollBars();
  viewport()->update();
}

void DocumentView::ShowPage(int page) { Turn(page, false); }

void DocumentView::Turn(int page, bool fromEnd) {
  if (!document_) return;
  page_ = std::clamp(page, 1, std::max(1, document_->pageCount()));
  wheelPast_ = 0;
  UpdateScrollBars();
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(fromEnd ? bar->maximum() : bar->minimum());
  viewport()->update();
  if (onPageShown) onPageShown(page_);
}

QSize DocumentView::PageSize() const {
  return document_ ? QSize(document_->pageWidth(), document_->pageHeight()) : QSize();
}

double DocumentView::Scale() const { return zoom_.Scale(viewport()->size(), PageSize(), logicalDpiY()); }

double DocumentView::ZoomFactor() const { return PreviewZoom::FactorOf(Scale(), logicalDpiY()); }

QSize DocumentView::ContentSize() const {
  if (!document_) return QSize();
  const double s = Scale();
  // A page fitted to the view is as many pixels as the view has, though the
  // scale times the page may come out a hair above them: no pixel, and no
  // scroll bar, for that hair.
  const auto pixels = [](double extent) { return static_cast<int>(std::ceil(extent - 1e-6)); };
  return QSize(pixels(PageSize().width() * s) + 2 * kPreviewGap, pixels(PageSize().height() * s) + 2 * kPreviewGap);
}

QPoint DocumentView::PageOrigin() const {
  const QSize content = ContentSize();
  return QPoint(Origin(content.width(), viewport()->width(), horizontalScrollBar()->value()),
                Origin(content.height(), viewport()->height(), verticalScrollBar()->value()));
}

void DocumentView::UpdateScrollBars() {
  const QSize content = ContentSize();
  const QSize view = viewport()->size();
  QScrollBar* across = horizontalScrollBar();
  across->setRange(0, std::max(0, content.width() - view.width()));
  across->setPageStep(view.width());
  across->setSingleStep(std::max(1, view.width() / 20));
  QScrollBar* down = verticalScrollBar();
  down->setRange(0, std::max(0, content.height() - view.height()));
  down->setPageStep(view.height());
  down->setSingleStep(std::max(1, view.height() / 20));
}

void DocumentView::ScrollIntoView(const QRect& rect) {
  const double s = Scale();
  const auto at = [s](int twips) { return static_cast<int>(twips * s) + kPreviewGap; };
  BringIntoView(*verticalScrollBar(), at(rect.top()), at(rect.bottom()), viewport()->height());
  BringIntoView(*horizontalScrollBar(), at(rect.left()), at(rect.right()), viewport()->width());
  viewport()->update();
}

QPoint DocumentView::ToTwips(QPoint position) const {
  const double s = Scale();
  const QPoint origin = PageOrigin();
  return QPoint(static_cast<int>(std::floor((position.x() - origin.x()) / s)),
                static_cast<int>(std::floor((position.y() - origin.y()) / s)));
}

// ---- zoom ----

QPointF DocumentView::Centre() const { return QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0); }

void DocumentView::Zoom(const PreviewZoom& next, QPointF anchor) {
  const QPointF origin = PageOrigin();
  const double before = Scale();
  const QPointF twips = (anchor - origin) / before;
  zoom_ = next;
  UpdateScrollBars();
  // The page's point under the anchor stays there where the page can scroll.
  const QPointF scrolled = QPointF(kPreviewGap, kPreviewGap) - anchor + twips * Scale();
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(scrolled.x())));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(scrolled.y())));
  viewport()->update();
  if (onZoomChanged) onZoomChanged();
}

void DocumentView::ShowWholePage() {
  PreviewZoom next = zoom_;
  next.SetMode(PreviewZoom::Mode::WholePage);
  Zoom(next, Centre());
}

void DocumentView::ShowPageWidth() {
  PreviewZoom next = zoom_;
  next.SetMode(PreviewZoom::Mode::PageWidth);
  Zoom(next, Centre());
}

bool DocumentView::ZoomIn() {
  PreviewZoom next = zoom_;
  if (!next.ZoomIn(ZoomFactor())) return false;
  Zoom(next, Centre());
  return true;
}

bool DocumentView::ZoomOut() {
  PreviewZoom next = zoom_;
  if (!next.ZoomOut(ZoomFactor())) return false;
  Zoom(next, Centre());
  return true;
}

// ---- events ----

void DocumentView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), QColor(128, 128, 128));
  if (!document_ || document_->pageCount() == 0) return;
  const double s = Scale();
  painter.translate(PageOrigin());
  painter.scale(s, s);
  painter.fillRect(QRect(QPoint(0, 0), PageSize()), Qt::white);
  RenderPage(*document_, page_, painter);
}

void DocumentView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  if (zoom_.mode() != PreviewZoom::Mode::Factor && onZoomChanged) onZoomChanged();
}

void DocumentView::mousePressEvent(QMouseEvent* event) {
  if (onMousePress) onMousePress(event->button(), event->modifiers(), ToTwips(event->position().toPoint()));
}

void DocumentView::keyPressEvent(QKeyEvent* event) {
  if (!document_) return;
  switch (event->key()) {
    case Qt::Key_PageDown: ShowPage(page_ + 1); break;
    case Qt::Key_PageUp: ShowPage(page_ - 1); break;
    // "=" is "+" without Shift on many keyboards.
    case Qt::Key_Plus:
    case Qt::Key_Equal: ZoomIn(); break;
    case Qt::Key_Minus: ZoomOut(); break;
    default: QAbstractScrollArea::keyPressEvent(event);
  }
}

void DocumentView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (document_ && (event->modifiers() & Qt::ControlModifier)) {
    event->accept();
    // Small steps (a touchpad's) gather to a notch; turning back starts over.
    if (delta == 0) return;
    if ((wheelZoom_ < 0) != (delta < 0)) wheelZoom_ = 0;
    wheelZoom_ += delta;
    while (std::abs(wheelZoom_) >= kWheelNotch) {
      const bool in = wheelZoom_ > 0;
      wheelZoom_ -= in ? kWheelNotch : -kWheelNotch;
      PreviewZoom next = zoom_;
      if (!(in ? next.ZoomIn(ZoomFactor()) : next.ZoomOut(ZoomFactor()))) {
        wheelZoom_ = 0;
        break;
      }
      Zoom(next, event->position());
    }
    return;
  }
  wheelZoom_ = 0;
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
  wheelPast_ += delta;
  if (std::abs(wheelPast_) < kWheelNotch) return;
  wheelPast_ = 0;
  if (down && page_ < document_->pageCount()) {
    Turn(page_ + 1, false);
  } else if (!down && page_ > 1) {
    Turn(page_ - 1, true);
  }
}

}  // namespace doc
