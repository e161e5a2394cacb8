// A widget that shows a graph's published snapshot and reports the mouse to
// the graph: a press near a vertical line sends lineGrabbed, a press on a
// subset subsetClicked, every move mouseMoved and the release mouseReleased
// (the position is read back through Graph::LastMousePosition and turned
// into X units by Graph::PixelToX). On a pie graph with several pies the
// arrows under the pie (and the Left/Right keys) move to another pie and
// send pieChanged. The view follows the graph's visibility and geometry.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/graph.h"
#include "platform/graph_painter.h"

namespace platform::graph {

class GraphView : public QWidget {
 public:
  // The graph must outlive the view or be deleted with it (a view whose
  // graph is gone paints nothing).
  explicit GraphView(Graph& graph, QWidget* parent = nullptr);

  Graph* graph() const { return graph_; }
  const GraphLayout& LastLayout() const { return layout_; }

  // Pixels around a line or subset that still count as a hit.
  static constexpr double kHitTolerance = 5;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FollowControl();
  void StepPie(int delta);

  QPointer<Graph> graph_;
  GraphLayout layout_;
};

}  // namespace platform::graph
