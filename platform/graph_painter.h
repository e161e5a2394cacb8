// One painter for every graph snapshot and every device: a widget, a
// printer or PDF page, an SVG generator, an image. X-Y graphs get up to five
// Y axes stacked over one shared X axis (numbers or OLE dates), the plotting
// methods, gaps at null values, vertical lines and the table annotations
// below the plot; bar graphs one bar per subset on the same stacked axes;
// pie graphs the pie shown with a legend of its slices.
//
// Long series are reduced inside the painter only: per device pixel column
// the first, lowest, highest and last point of each unbroken run, so a
// million points draw as a few thousand without changing a pixel of a line.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

#include "platform/graph.h"

class QPainter;

namespace platform::graph {

struct PaintOptions {
  // Reduce dense series per device pixel column (off only to compare).
  bool decimate = true;
  // Width of a reduction column in logical units; 0: one device pixel (a
  // screen, an image). On paper a device pixel is far finer than the eye
  // can tell, so printed charts are reduced per column of one unit (a
  // point at the chart's printed size), as a screen at that size would be.
  // A reduced run is then stroked as one line through its kept points: on
  // paper and in vector files that is the shape the pixel spans stand for.
  double columnUnits = 0;
  // On screen: draw the pie navigation arrows.
  bool interactive = false;
};

// Where things landed, in the painter's logical coordinates.
struct AxisPanel {
  int axis = 0;
  QRectF rect;
  double yMin = 0;
  double yMax = 1;
  bool hasData = true;  // false: none of its subsets holds a value; it says so
};

struct GraphLayout {
  QRectF plotRect;  // the union of the axis panels
  std::vector<AxisPanel> panels;
  double xMin = 0;  // X range shown (X-Y graphs)
  double xMax = 1;
  int barSlots = 0;  // bar graphs: bar positions across the X axis
  QRectF piePrevious;  // pie graphs, interactive only: the navigation arrows
  QRectF pieNext;
  // Nothing to draw: no axes at all (plotRect is where the graph says so),
  // or a pie of no slice.
  bool noData = false;
  // The tick labels (Y, then X) and the names under bars, as drawn: no two
  // of them overlap.
  std::vector<QRectF> tickLabels;
  std::vector<QRectF> barNames;
  double labelLine = 0;  // the line height of tick labels and bar names

  bool HasXAxis() const { return !panels.empty(); }
  double XToPixel(double x) const;
  double PixelToX(double pixel) const;
  // The panel holding a point, or nullptr.
  const AxisPanel* PanelAt(QPointF point) const;
};

// Draws the snapshot into target and returns the layout it used. The
// graph's fonts shrink (down to half their size) where the panels would
// otherwise get less than a few lines of height; tick labels and bar names
// that do not fit are left out or shortened, never drawn over each other.
GraphLayout PaintGraph(QPainter& painter, const QRectF& target, const GraphState& state,
                       const PaintOptions& options = {});

// The vertical line within tolerance pixels of a point, or -1.
int HitVerticalLine(const GraphState& state, const GraphLayout& layout, QPointF point, double tolerance);
// The subset drawn at a point (a line or point within tolerance pixels, or
// a bar), or -1.
int HitSubset(const GraphState& state, const GraphLayout& layout, QPointF point, double tolerance);

// One unbroken run of a series reduced to at most four points per column
// of columnWidth device pixels (first, lowest, highest and last, in the
// order met), with X moved to the column's centre and Y to the pixel row's
// centre. Input points are in device pixels; a NaN point breaks the run.
// Exposed for tests; with reduce off every point is kept (same snapping).
std::vector<std::vector<QPointF>> ReduceToColumns(const std::vector<QPointF>& points, bool reduce,
                                                  double columnWidth = 1);

}  // namespace platform::graph
