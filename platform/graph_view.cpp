/*
 * Shows a graph's current snapshot on screen and turns mouse and key input into calls and signals
 * on the graph. Each paint keeps the layout PaintGraph returned and hands the graph the plot's X
 * mapping; the mouse handlers hit-test against that kept layout, so they answer for what was last
 * painted. Each handler first checks the guarded pointer, as the graph may already be gone.
 */
#include "platform/graph_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace platform::graph {

GraphView::GraphView(Graph& graph, QWidget* parent) : QWidget(parent), graph_(&graph) {
  // Qt does not erase the background first, so every paint has to cover the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves without a pressed button still arrive, so the cursor can change over vertical lines.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setMinimumSize(120, 80);
  connect(&graph, &Graph::published, this, [this](bool immediate) {
    // An immediate publication paints synchronously; otherwise Qt schedules the paint and may
    // merge several into one.
    if (immediate) {
      repaint();
    } else {
      update();
    }
  });
  connect(&graph, &Graph::controlChanged, this, [this] { FollowControl(); });
  FollowControl();
}

void GraphView::FollowControl() {
  Graph* const g = graph_.data();
  if (g == nullptr) return;
  // An invalid geometry leaves the widget where it is.
  if (g->Geometry().isValid()) setGeometry(g->Geometry());
  setVisible(g->Visible());
}

void GraphView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Graph* const g = graph_.data();
  if (g == nullptr) {
    painter.fillRect(rect(), Qt::white);
    return;
  }
  PaintOptions options;
  options.interactive = true;
  const GraphSnapshot shown = g->Snapshot();
  layout_ = PaintGraph(painter, QRectF(rect()), *shown, options);
  // Lets the graph convert pixels to X units using the mapping from this paint.
  g->NoteXMapping(layout_.plotRect.left(), layout_.plotRect.right(), layout_.xMin, layout_.xMax);
}

void GraphView::mousePressEvent(QMouseEvent* event) {
  Graph* const g = graph_.data();
  if (g == nullptr) return;
  const QPointF at = event->position();
  g->NoteMousePosition(at.toPoint());
  if (event->button() != Qt::LeftButton) return;
  const GraphSnapshot shown = g->Snapshot();
  // On a pie graph a click only steps between pies through the arrows; lines and subsets are not
  // hit-tested.
  if (shown->kind == GraphKind::Pepco) {
    if (layout_.piePrevious.contains(at)) StepPie(-1);
    if (layout_.pieNext.contains(at)) StepPie(1);
    return;
  }
  // A vertical line wins over a subset lying under it.
  const int line = HitVerticalLine(*shown, layout_, at, kHitTolerance);
  if (line >= 0) {
    emit g->lineGrabbed(line);
    return;
  }
  const int subset = HitSubset(*shown, layout_, at, kHitTolerance);
  if (subset >= 0) emit g->subsetClicked(subset);
}

void GraphView::mouseMoveEvent(QMouseEvent* event) {
  Graph* const g = graph_.data();
  if (g == nullptr) return;
  const QPointF at = event->position();
  g->NoteMousePosition(at.toPoint());
  const GraphSnapshot shown = g->Snapshot();
  const bool overLine = HitVerticalLine(*shown, layout_, at, kHitTolerance) >= 0;
  if (overLine) {
    setCursor(Qt::SizeHorCursor);
  } else {
    unsetCursor();
  }
  emit g->mouseMoved();
}

void GraphView::mouseReleaseEvent(QMouseEvent* event) {
  Graph* const g = graph_.data();
  if (g == nullptr) return;
  g->NoteMousePosition(event->position().toPoint());
  emit g->mouseReleased();
}

void GraphView::keyPressEvent(QKeyEvent* event) {
  Graph* const g = graph_.data();
  if (g != nullptr && g->Snapshot()->kind == GraphKind::Pepco) {
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_PageUp) return StepPie(-1);
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_PageDown) return StepPie(1);
  }
  QWidget::keyPressEvent(event);
}

void GraphView::StepPie(int delta) {
  Graph* const g = graph_.data();
  if (g == nullptr) return;
  const GraphSnapshot shown = g->Snapshot();
  if (shown->subsets <= 1) return;
  // Pies count from 1. For example, with 3 subsets and pieShown 5, current is 3, and a +1 step
  // clamps back to 3, so nothing changes.
  const int current = std::clamp(shown->pieShown, 1, shown->subsets);
  const int next = std::clamp(current + delta, 1, shown->subsets);
  if (next != current) g->UserShowsPie(next);
}

}  // namespace platform::graph
