/*
 * Implements the graph model. Graph's setters edit a live GraphState (state_). Publish copies it
 * into a shared immutable snapshot with per-subset extents, which Action(kActionApply) and
 * RepaintNow then announce through published; UserShowsPie instead patches a copy of the published
 * snapshot. Data sits in two row-major vectors of subsets × points cells, kept in shape by
 * Reshape, while indexed lists grow through Put and fall back through Get. Axis and table settings
 * go through WorkAxis, WorkTable and WorkCell, so they land on whichever working axis or table was
 * chosen beforehand.
 */
#include "platform/graph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace platform::graph {
namespace {

// Beyond this many data cells (512 MB of each of X and Y) a graph refuses to grow.
constexpr std::int64_t kMaxCells = std::int64_t{1} << 26;
// Per-subset, per-point and per-line lists grow on demand up to this index.
constexpr int kMaxListIndex = 1 << 20;

// Colours of subsets and slices that were given none.
constexpr QRgb kDefaultColors[] = {0x1f4e9e, 0xcc0000, 0x00a000, 0xcc8800, 0x8800cc, 0x008888,
                                   0x666666, 0xcc0088, 0x88aa00, 0x0088cc, 0x884400, 0x000088};

template <typename T>
void Put(std::vector<T>& list, int index, const T& value) {
  // A negative index, or one above kMaxListIndex, throws before anything grows. A write past the
  // end pads the gap with T's default: an empty QString, an invalid QColor or 0.
  if (index < 0 || index > kMaxListIndex) throw std::out_of_range("graph list index out of range");
  const auto at = static_cast<std::size_t>(index);
  if (list.size() <= at) list.resize(at + 1);
  list[at] = value;
}

template <typename T>
T Get(const std::vector<T>& list, int index, const T& fallback) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return fallback;
  return list[static_cast<std::size_t>(index)];
}

}  // namespace

QColor ColorFromRgbValue(std::uint32_t value) {
  return QColor(static_cast<int>(value & 0xff), static_cast<int>((value >> 8) & 0xff),
                static_cast<int>((value >> 16) & 0xff));
}

const TableCell* TableAnnotation::Cell(int row, int column) const {
  const auto it = cells.find({row, column});
  return it == cells.end() ? nullptr : &it->second;
}

double GraphState::Y(int subset, int point) const {
  if (subset < 0 || subset >= subsets || point < 0 || point >= points) return kNullData;
  return y[static_cast<std::size_t>(subset) * static_cast<std::size_t>(points) + static_cast<std::size_t>(point)];
}

double GraphState::X(int subset, int point) const {
  if (subset < 0 || subset >= subsets || point < 0 || point >= points) return kNullData;
  return x[static_cast<std::size_t>(subset) * static_cast<std::size_t>(points) + static_cast<std::size_t>(point)];
}

// Example with multiAxesSubsets {2, 3, 0, …}: subsets 0–1 go to axis 0, subsets 2–4 to axis 1, and
// subset 5 onward also to axis 1, the last axis in use. The scan stops at the first count of zero
// or less, so with no count set every subset is on axis 0.
int GraphState::AxisOfSubset(int subset) const {
  int first = 0;
  int last = 0;
  for (int axis = 0; axis < kMaxAxes; ++axis) {
    const int count = multiAxesSubsets[static_cast<std::size_t>(axis)];
    if (count <= 0) break;
    last = axis;
    if (subset < first + count) return axis;
    first += count;
  }
  return last;
}

// Counting stops once the axes cover every subset: with counts {2, 3, 4} and 4 subsets the result
// is 2. The max keeps one axis when no count is set.
int GraphState::AxisCount() const {
  int count = 0;
  int covered = 0;
  for (int axis = 0; axis < kMaxAxes; ++axis) {
    const int n = multiAxesSubsets[static_cast<std::size_t>(axis)];
    if (n <= 0) break;
    ++count;
    covered += n;
    if (covered >= subsets) break;
  }
  return std::max(count, 1);
}

QColor GraphState::ColorOfSubset(int subset) const {
  const QColor set = Get(subsetColors, subset, QColor());
  if (set.isValid()) return set;
  constexpr auto kCount = static_cast<int>(std::size(kDefaultColors));
  // kDefaultColors are QRgb values (0xRRGGBB) read by fromRgb, not the blue-high order of
  // ColorFromRgbValue. The double modulo wraps any index, negatives too: subset 13 takes colour 1
  // and subset -1 takes colour 11.
  return QColor::fromRgb(kDefaultColors[static_cast<std::size_t>(((subset % kCount) + kCount) % kCount)]);
}

void GraphState::ComputeExtents() {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Each subset starts at +inf/-inf, so a subset with no drawable point keeps yMin > yMax, which
  // HoldsValue tests for. Except for bars, a point counts only when its X is also present and
  // finite.
  extents.assign(static_cast<std::size_t>(subsets), Extent{kInf, -kInf, kInf, -kInf});
  const bool withX = kind != GraphKind::Pego;
  for (int s = 0; s < subsets; ++s) {
    Extent& e = extents[static_cast<std::size_t>(s)];
    const std::size_t row = static_cast<std::size_t>(s) * static_cast<std::size_t>(points);
    for (std::size_t j = row; j < row + static_cast<std::size_t>(points); ++j) {
      const double yv = y[j];
      if (yv == nullDataValue || !std::isfinite(yv)) continue;
      if (withX) {
        const double xv = x[j];
        if (xv == nullDataValueX || !std::isfinite(xv)) continue;
        e.xMin = std::min(e.xMin, xv);
        e.xMax = std::max(e.xMax, xv);
      }
      e.yMin = std::min(e.yMin, yv);
      e.yMax = std::max(e.yMax, yv);
    }
  }
}

bool GraphState::HoldsValue() const {
  if (kind == GraphKind::Pepco) {
    if (subsets <= 0) return false;
    // Only the pie shown is checked, with its 1-based number clamped into 1..subsets. A slice must
    // exceed kPieSliver, so zero and negative slices count as nothing.
    const int pie = std::clamp(pieShown, 1, subsets) - 1;
    for (int j = 0; j < points; ++j) {
      const double v = Y(pie, j);
      if (std::isfinite(v) && v != nullDataValue && v > kPieSliver) return true;
    }
    return false;
  }
  // When the extents match the subset count, as in a published snapshot, they answer. Otherwise
  // the data is walked by the same rule ComputeExtents uses.
  if (extents.size() == static_cast<std::size_t>(subsets)) {
    return std::any_of(extents.begin(), extents.end(), [](const Extent& e) { return e.yMin <= e.yMax; });
  }
  const bool withX = kind != GraphKind::Pego;
  for (int s = 0; s < subsets; ++s) {
    for (int j = 0; j < points; ++j) {
      const double yv = Y(s, j);
      if (yv == nullDataValue || !std::isfinite(yv)) continue;
      if (withX) {
        const double xv = X(s, j);
        if (xv == nullDataValueX || !std::isfinite(xv)) continue;
      }
      return true;
    }
  }
  return false;
}

QString GraphState::Text(const std::vector<QString>& list, int index) const { return Get(list, index, QString()); }

Graph::Graph(GraphKind kind, QObject* parent) : QObject(parent) {
  state_.kind = kind;
  published_ = std::make_shared<const GraphState>(state_);
}

QString Graph::ControlType() const {
  switch (state_.kind) {
    case GraphKind::Pesgo: return QStringLiteral("Pesgo");
    case GraphKind::Pego: return QStringLiteral("Pego");
    case GraphKind::Pepco: return QStringLiteral("Pepco");
  }
  return {};
}

void Graph::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  emit controlChanged();
}

void Graph::SetGeometry(const QRect& rect) {
  geometry_ = rect;
  emit controlChanged();
}

void Graph::Action(int code) {
  if (code == kActionApply) {
    Publish();
    emit published(false);
  } else if (code == kActionReset) {
    // The fresh state keeps only the kind and the no-data text. Nothing is emitted and the
    // published snapshot stays, so the old chart remains until the next apply.
    GraphState reset;
    reset.kind = state_.kind;
    reset.noDataText = std::move(state_.noDataText);
    state_ = std::move(reset);
  }
}

void Graph::Publish() {
  // Extents are computed on the copy only. A painter still holding an older snapshot keeps that
  // one unchanged.
  auto snapshot = std::make_shared<GraphState>(state_);
  snapshot->ComputeExtents();
  published_ = std::move(snapshot);
}

void Graph::RepaintNow() {
  Publish();
  emit published(true);
}

void Graph::SetMultiSubTitles(int index, const QString& text) { Put(state_.multiSubTitles, index, text); }

void Graph::Reshape(int subsets, int points) {
  subsets = std::max(subsets, 0);
  points = std::max(points, 0);
  // The product is checked in 64 bits before any allocation. A shape past 2^26 cells throws
  // length_error and leaves the current shape unchanged; negative counts were already clamped to
  // 0.
  if (static_cast<std::int64_t>(subsets) * points > kMaxCells) throw std::length_error("graph data too large");
  if (subsets == state_.subsets && points == state_.points) return;
  const auto newSize = static_cast<std::size_t>(subsets) * static_cast<std::size_t>(points);
  auto reshape = [&](std::vector<double>& cells) {
    // Each kept row is copied to its new stride in a fresh vector of kNullData. Example: going
    // from 2×3 to 2×2 moves subset 1's cells 3–4 to 2–3 and drops cell 5. The lambda reads the old
    // shape, so state_.subsets and points are updated only after it runs.
    std::vector<double> next(newSize, kNullData);
    const int keepSubsets = std::min(subsets, state_.subsets);
    const int keepPoints = std::min(points, state_.points);
    for (int s = 0; s < keepSubsets; ++s) {
      const auto from = cells.begin() + static_cast<std::ptrdiff_t>(s) * state_.points;
      std::copy(from, from + keepPoints, next.begin() + static_cast<std::ptrdiff_t>(s) * points);
    }
    cells = std::move(next);
  };
  if (points == state_.points) {
    // Same row length: the kept rows stay where they are.
    state_.y.resize(newSize, kNullData);
    state_.x.resize(newSize, kNullData);
  } else {
    reshape(state_.y);
    reshape(state_.x);
  }
  state_.subsets = subsets;
  state_.points = points;
}

void Graph::SetSubsets(int count) { Reshape(count, state_.points); }
void Graph::SetPoints(int count) { Reshape(state_.subsets, count); }

namespace {
void PutCell(std::vector<double>& cells, const GraphState& state, int subset, int point, double value) {
  // Unlike Y and X, which read kNullData out of range, a write outside the current shape throws,
  // so SetSubsets and SetPoints must come first.
  if (subset < 0 || subset >= state.subsets || point < 0 || point >= state.points) {
    throw std::out_of_range("graph data index out of range");
  }
  cells[static_cast<std::size_t>(subset) * static_cast<std::size_t>(state.points) + static_cast<std::size_t>(point)] =
      value;
}
void PutRow(std::vector<double>& cells, const GraphState& state, int subset, std::span<const double> values) {
  if (subset < 0 || subset >= state.subsets) throw std::out_of_range("graph subset out of range");
  const std::size_t count = std::min(values.size(), static_cast<std::size_t>(state.points));
  std::copy_n(values.begin(), count,
              cells.begin() + static_cast<std::ptrdiff_t>(subset) * static_cast<std::ptrdiff_t>(state.points));
}
}  // namespace

void Graph::SetYData(int subset, int point, double value) { PutCell(state_.y, state_, subset, point, value); }
void Graph::SetXData(int subset, int point, double value) { PutCell(state_.x, state_, subset, point, value); }
void Graph::SetYData(int subset, std::span<const double> values) { PutRow(state_.y, state_, subset, values); }
void Graph::SetXData(int subset, std::span<const double> values) { PutRow(state_.x, state_, subset, values); }

void Graph::SetSubsetLabel(int subset, const QString& text) { Put(state_.subsetLabels, subset, text); }
void Graph::SetSubsetColors(int subset, const QColor& color) { Put(state_.subsetColors, subset, color); }
QColor Graph::SubsetColors(int subset) const { return Get(state_.subsetColors, subset, QColor()); }
void Graph::SetSubsetStyleCode(int subset, int code) { Put(state_.subsetStyleCodes, subset, code); }
int Graph::SubsetStyleCode(int subset) const { return Get(state_.subsetStyleCodes, subset, 0); }
void Graph::SetGraphAnnotationText(int subset, const QString& text) { Put(state_.graphAnnotationText, subset, text); }

void Graph::SetPointLabel(int point, const QString& text) { Put(state_.pointLabels, point, text); }
void Graph::SetPointColor(int point, const QColor& color) { Put(state_.pointColors, point, color); }
QColor Graph::PointColor(int point) const { return Get(state_.pointColors, point, QColor()); }

void Graph::SetMultiAxesSubsets(int axis, int count) {
  if (axis < 0 || axis >= kMaxAxes) throw std::out_of_range("axis out of range");
  // Any count is stored, including zero and negative ones; such a count ends the scans in
  // AxisOfSubset and AxisCount at this axis.
  state_.multiAxesSubsets[static_cast<std::size_t>(axis)] = count;
}

int Graph::MultiAxesSubsets(int axis) const {
  if (axis < 0 || axis >= kMaxAxes) return 0;
  return state_.multiAxesSubsets[static_cast<std::size_t>(axis)];
}

void Graph::SetWorkingAxis(int axis) {
  if (axis < 0 || axis >= kMaxAxes) throw std::out_of_range("axis out of range");
  state_.workingAxis = axis;
}

AxisSettings& Graph::WorkAxis() { return state_.axes[static_cast<std::size_t>(state_.workingAxis)]; }
const AxisSettings& Graph::WorkAxis() const { return state_.axes[static_cast<std::size_t>(state_.workingAxis)]; }

const AxisSettings& Graph::Axis(int axis) const {
  if (axis < 0 || axis >= kMaxAxes) throw std::out_of_range("axis out of range");
  return state_.axes[static_cast<std::size_t>(axis)];
}

void Graph::SetWorkingTable(int table) {
  if (table < 0 || table > 1000) throw std::out_of_range("table out of range");
  state_.workingTable = table;
}

// operator[] creates the working table on its first write, which is what makes Table() non-null
// for it. Reads go through ReadTable, which creates nothing and falls back to a shared default.
TableAnnotation& Graph::WorkTable() { return state_.tables[state_.workingTable]; }

const TableAnnotation& Graph::ReadTable() const {
  static const TableAnnotation kEmpty;
  const auto it = state_.tables.find(state_.workingTable);
  return it == state_.tables.end() ? kEmpty : it->second;
}

TableCell& Graph::WorkCell(int row, int column) {
  if (row < 0 || column < 0 || row > kMaxListIndex || column > kMaxListIndex) {
    throw std::out_of_range("table cell out of range");
  }
  return WorkTable().cells[{row, column}];
}

const TableCell& Graph::ReadCell(int row, int column) const {
  static const TableCell kEmpty;
  const TableCell* found = ReadTable().Cell(row, column);
  return found ? *found : kEmpty;
}

int Graph::TAColumnWidth(int column) const {
  const auto& widths = ReadTable().columnWidth;
  const auto it = widths.find(column);
  return it == widths.end() ? 0 : it->second;
}

const TableAnnotation* Graph::Table(int table) const {
  const auto it = state_.tables.find(table);
  return it == state_.tables.end() ? nullptr : &it->second;
}

void Graph::SetXRange(double min, double max) {
  state_.manualScaleControlX = kScaleBothFixed;
  state_.manualMinX = min;
  state_.manualMaxX = max;
}

void Graph::SetVerticalLine(int index, double x) { Put(state_.verticalLines, index, x); }

double Graph::VerticalLine(int index) const { return Get(state_.verticalLines, index, 0.0); }

void Graph::NoteXMapping(double pixelLeft, double pixelRight, double xMin, double xMax) {
  mapLeft_ = pixelLeft;
  mapRight_ = pixelRight;
  mapXMin_ = xMin;
  mapXMax_ = xMax;
}

double Graph::PixelToX(double pixelX) const {
  // A linear map through the last painted frame: with pixels 100..500 and X 0..40, pixel 300 gives
  // 0 + 200 × 40 / 400 = 20. A zero or reversed pixel span returns xMin instead of dividing.
  if (mapRight_ <= mapLeft_) return mapXMin_;
  return mapXMin_ + (pixelX - mapLeft_) * (mapXMax_ - mapXMin_) / (mapRight_ - mapLeft_);
}

double Graph::XToPixel(double x) const {
  // The inverse of PixelToX; an empty or reversed X range returns the left pixel.
  if (mapXMax_ <= mapXMin_) return mapLeft_;
  return mapLeft_ + (x - mapXMin_) * (mapRight_ - mapLeft_) / (mapXMax_ - mapXMin_);
}

void Graph::UserShowsPie(int pie) {
  state_.pieShown = pie;
  // The pie changes in both the live state and a copy of the published snapshot, so the new pie
  // paints at once without publishing other pending settings. published is emitted before
  // pieChanged.
  auto shown = std::make_shared<GraphState>(*published_);
  shown->pieShown = pie;
  published_ = std::move(shown);
  emit published(false);
  emit pieChanged(pie);
}

}  // namespace platform::graph
