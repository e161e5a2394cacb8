/*
 * Draws a graph snapshot onto any QPainter and reports where its parts landed. PaintGraph clears
 * the target and either paints a pie or an axes graph, which is X-Y series or bars in one stacked
 * panel per axis. The axes path first plans the layout at shrinking font sizes until titles,
 * panels and the tables or legend all fit. It then draws the titles, the panels with their grid,
 * the series or bars, the tick labels, the axis titles, the vertical lines and the bottom tables
 * or legend. Dense series are mapped to device pixels and reduced per pixel column by ReduceRuns
 * before stroking. The returned GraphLayout serves XToPixel, PixelToX, PanelAt, HitVerticalLine
 * and HitSubset.
 */
#include "platform/graph_painter.h"

#include <QDateTime>
#include <QTimeZone>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QLineF>
#include <QPolygonF>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace platform::graph {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Narrowing cast for the int counts Qt's drawing calls take.
int Index(std::size_t value) { return static_cast<int>(value); }
// A negative count from the state becomes 0, so loops bounded by it run zero times instead of
// wrapping to a huge unsigned bound.
std::size_t Size(int value) { return static_cast<std::size_t>(std::max(value, 0)); }

// ---------------------------------------------------------------- fonts

struct Fonts {
  double base = 10;  // label font size, logical units
  // Set by MakeFonts from base: title is bold at 1.35 times base, subTitle is 1.1 times, label is
  // base and small is 0.9 times; small shares the label family.
  QFont title;
  QFont subTitle;
  QFont label;
  QFont small;
};

// An empty family falls back to Arial. The size is rounded to whole pixels and kept at least 1, so
// a heavily shrunk base of 0.4 still gives a 1-pixel font. Pixel sizes make text follow the
// painter's logical units rather than the device's resolution.
QFont MakeFont(const QString& family, double size, bool bold = false) {
  QFont font(family.isEmpty() ? QStringLiteral("Arial") : family);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

Fonts MakeFonts(const GraphState& state, const QRectF& target, double shrink = 1.0) {
  // Small, medium and large in proportion, also where the graph is too small
  // or too large for its size to set the font: the bounds scale too. A
  // graph too crowded for its fonts has them shrunk.
  double scale = 1.0;
  if (state.fontSize == kFontMedium) scale = 7.0 / 6.0;
  if (state.fontSize == kFontLarge) scale = 4.0 / 3.0;
  Fonts fonts;
  // Example: a 800x600 target gives sqrt(480000) ≈ 692.8, and 692.8 * 0.015 ≈ 10.39. With small
  // fonts (scale 1) this lies inside 9..40 and stays 10.39; a shrink of 0.8 makes it about 8.31.
  // With medium fonts both the value and the bounds are multiplied by 7/6, so 12.12 lies inside
  // 10.5..46.7.
  fonts.base = std::clamp(std::sqrt(std::max(0.0, target.width() * target.height())) * 0.015 * scale, 9.0 * scale,
                          40.0 * scale) *
               shrink;
  fonts.title = MakeFont(state.mainTitleFont, fonts.base * 1.35, true);
  fonts.subTitle = MakeFont(state.subTitleFont, fonts.base * 1.1);
  fonts.label = MakeFont(state.labelFont, fonts.base);
  fonts.small = MakeFont(state.labelFont, fonts.base * 0.9);
  return fonts;
}

// Layout and drawing both measure through these two helpers with the same QFont, so planned
// heights and widths match what is drawn.
double LineHeight(const QFont& font) { return QFontMetricsF(font).height(); }
double TextWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

// ---------------------------------------------------------------- scales

bool IsNull(double value, double nullValue) { return value == nullValue || !std::isfinite(value); }

// Rounds span/ticks up to 1, 2, 2.5, 5 or 10 times a power of ten. Example: span 37 and 5 ticks
// give raw 7.4, power 1, fraction 7.4, so the step is 10. Span 0.3 and 4 ticks give raw 0.075,
// power 0.01, fraction 7.5, so the step is 0.1.
double NiceStep(double span, int ticks) {
  // The negated comparison also catches a NaN span; such spans and tick counts below 1 give a step
  // of 1.
  if (!(span > 0) || ticks < 1) return 1;
  const double raw = span / ticks;
  // The decade of the raw step, e.g. 0.01 for 0.075; fraction then lies in (1, 10].
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double fraction = raw / power;
  double nice = 10;
  if (fraction <= 1) nice = 1;
  else if (fraction <= 2) nice = 2;
  else if (fraction <= 2.5) nice = 2.5;
  else if (fraction <= 5) nice = 5;
  return nice * power;
}

struct Range {
  // Default 0..1, which is also what a panel without data keeps in PaintAxesGraph.
  double min = 0;
  double max = 1;
};

// A range around lo..hi with ends on the step, except for fixed ends.
Range NiceRange(double lo, double hi, int ticks, std::optional<double> fixedMin, std::optional<double> fixedMax) {
  // Fixed ends replace the data's ends before any padding, so a fixed end is never moved by
  // rounding.
  if (fixedMin) lo = *fixedMin;
  if (fixedMax) hi = *fixedMax;
  // A single value, or fixed ends that leave nothing between them. Example: data 50..50 with no
  // fixed end is padded by max(5, 1) to 45..55; 0..0 is padded by 1 to -1..1. A fixed minimum of
  // 100 above data reaching 80 gives hi = 100 + 10 = 110.
  if (!(lo < hi)) {
    if (fixedMin && !fixedMax) hi = lo + std::max(std::abs(lo) * 0.1, 1.0);
    else if (fixedMax && !fixedMin) lo = hi - std::max(std::abs(hi) * 0.1, 1.0);
    else {
      const double pad = std::max(std::abs(lo) * 0.1, 1.0);
      lo -= pad;
      hi += pad;
    }
  }
  // Example: lo 3, hi 97 and 5 ticks give a step of 20. The floor and ceiling below then widen the
  // range to 0..100.
  const double step = NiceStep(hi - lo, ticks);
  Range range{lo, hi};
  if (!fixedMin) range.min = std::floor(lo / step) * step;
  if (!fixedMax) range.max = std::ceil(hi / step) * step;
  // Keeps the range non-empty: where rounding or fixed ends leave min not below max, max becomes
  // one step above min.
  if (!(range.min < range.max)) range.max = range.min + step;
  return range;
}

// Uses the same step NiceStep gives for the range, so ticks fall on NiceRange's rounded ends.
// Example: 0..100 with 5 ticks gives 0, 20, 40, 60, 80, 100.
std::vector<double> Ticks(const Range& range, int ticks) {
  const double step = NiceStep(range.max - range.min, ticks);
  std::vector<double> out;
  // The first multiple of the step at or above min. The 1e-9 slack keeps a min such as
  // 0.30000000000000004 with step 0.1 from skipping its own tick. The loop stops after 200 ticks.
  const double first = std::ceil(range.min / step - 1e-9) * step;
  for (double v = first; v <= range.max + step * 1e-9 && out.size() < 200; v += step) {
    // Values within a billionth of a step of zero, left by repeated addition, become exactly 0 so
    // they print as 0.
    out.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
  }
  return out;
}

// The decimals are counted by multiplying the step by ten until it is whole within a relative
// 1e-6, at most 12 times. Step 2.5 gives one decimal (25 is whole), step 0.05 gives two and step
// 20 gives none.
QString NumberLabel(double value, double step) {
  // As many decimals as the step needs (2.5 needs one).
  int decimals = 0;
  if (step > 0 && std::isfinite(step)) {
    for (double scaled = step; decimals < 12 && std::abs(scaled - std::round(scaled)) > 1e-6 * scaled; scaled *= 10) {
      ++decimals;
    }
  }
  // Magnitudes of 1e15 and up, or nonzero ones below 1e-12, use 4 significant digits in 'g' form,
  // where fixed notation would run long or show only zeros.
  if (std::abs(value) >= 1e15 || (value != 0 && std::abs(value) < 1e-12)) return QString::number(value, 'g', 4);
  // The English locale gives the same decimal point on every system, whatever the user's locale.
  return QLocale(QLocale::English).toString(value, 'f', decimals);
}

// OLE dates: days since 1899-12-30 00:00.
QDateTime FromOleDate(double days) {
  // The whole days are counted from 1899-12-30 and the fraction becomes whole seconds. Example:
  // 1.75 is 1899-12-31 18:00 UTC. A fraction that rounds to 86400 seconds rolls into the next day
  // through addSecs. For -0.25 the floor is -1 and the fraction 0.75, giving 1899-12-29 18:00.
  const double whole = std::floor(days);
  const auto seconds = static_cast<qint64>(std::llround((days - whole) * 86400.0));
  const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
  return QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(seconds);
}

struct DateTick {
  // In days, on the same scale as the axis's data.
  double x;
  QString time;
  QString date;  // shown at the first tick and where the date changes
};

// Picks from kSteps (in seconds) the smallest step that gives at most maxTicks ticks over the
// span. Example: a span of 2 days is 172800 s. A width of 600 and labels of 60 allow 10 ticks.
// 10800 s would give 16 ticks, so the step is 21600 s, which gives 8.
std::vector<DateTick> DateTicks(const Range& range, double width, double labelWidth, const QString& dateForm) {
  static constexpr std::array<double, 27> kSteps = {
      1,     2,     5,     10,     15,     30,     60,     120,     300,     600,      900,      1800,    3600, 7200,
      10800, 21600, 43200, 86400, 172800, 432000, 604800, 1209600, 2592000, 7776000, 15552000, 31536000, 315360000};
  const double spanSeconds = (range.max - range.min) * 86400.0;
  // At least two ticks are allowed, however wide the labels.
  const int maxTicks = std::max(2, static_cast<int>(width / std::max(labelWidth, 1.0)));
  // If no step is coarse enough, the coarsest one is used.
  double step = kSteps.back();
  for (double candidate : kSteps) {
    if (spanSeconds / candidate <= maxTicks) {
      step = candidate;
      break;
    }
  }
  std::vector<DateTick> ticks;
  // Ticks fall on multiples of the step counted from the epoch's midnight, so a 21600 s step lands
  // on whole multiples of six hours in UTC.
  const double startSeconds = std::ceil(range.min * 86400.0 / step - 1e-9) * step;
  QString lastDate;
  // Allows a microsecond of rounding at the end; at most 400 ticks are made.
  for (double t = startSeconds; t <= range.max * 86400.0 + 1e-6 && ticks.size() < 400; t += step) {
    const QDateTime when = FromOleDate(t / 86400.0);
    DateTick tick{t / 86400.0, {}, {}};
    const QString date = when.date().toString(dateForm);
    // Steps of a day or more show only the date, on the time line. Finer steps show the time, with
    // seconds below a one-minute step, and a date line only where the date changes. lastDate
    // starts empty, so the first tick gets its date.
    if (step >= 86400) {
      tick.time = date;
    } else {
      tick.time = when.time().toString(step < 60 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
      if (date != lastDate) tick.date = date;
    }
    lastDate = date;
    ticks.push_back(tick);
  }
  return ticks;
}

// ---------------------------------------------------------------- data mapping

// Data to the painter's device coordinates through the logical panel rect.
struct Mapper {
  // Data to logical: x' = ax*x + bx and y' = ay*y + by, as MakeMapper sets them.
  double ax = 1, bx = 0, ay = 1, by = 0;  // data -> logical
  QTransform device;                      // logical -> device
  // True when the device transform only scales and translates. Device then uses the diagonal and
  // offsets directly instead of a full QTransform::map for every point.
  bool affine = true;

  QPointF Logical(double x, double y) const { return {ax * x + bx, ay * y + by}; }
  QPointF Device(double x, double y) const {
    const QPointF p = Logical(x, y);
    if (affine) return {device.m11() * p.x() + device.dx(), device.m22() * p.y() + device.dy()};
    return device.map(p);
  }
};

// Example: a panel with left 100 and width 400 over x 0..10 gives ax = 40 and bx = 100, so x = 5
// lands at 300. Y is flipped: bottom 300 and height 200 over y 0..100 give ay = -2 and by = 300,
// so y = 25 lands at 250. The ranges must be non-empty; PaintAxesGraph skips panels where they are
// not.
Mapper MakeMapper(const QRectF& panel, double xMin, double xMax, double yMin, double yMax, const QTransform& device) {
  Mapper m;
  m.ax = panel.width() / (xMax - xMin);
  m.bx = panel.left() - xMin * m.ax;
  m.ay = -panel.height() / (yMax - yMin);
  m.by = panel.bottom() - yMin * m.ay;
  m.device = device;
  // No shear or rotation terms and a type of at most scaling, so the diagonal shortcut in Device
  // gives the same result as map.
  m.affine = device.m12() == 0 && device.m21() == 0 && device.type() <= QTransform::TxScale;
  return m;
}

}  // namespace

// ---------------------------------------------------------------- reduction

namespace {

// Gathers device points into unbroken runs, keeping per column (of width
// device pixels) the first, lowest, highest and last point in the order met
// (or every point when not reducing); X goes to the column's centre, Y to
// the pixel row's. point(j, px, py) gives point j in device pixels, or false
// for a gap. The loop keeps its column in locals: it runs once per point of
// every series.
template <typename PointAt>
std::vector<std::vector<QPointF>> ReduceRuns(std::size_t count, bool reduce, double width, PointAt&& point) {
  std::vector<std::vector<QPointF>> runs;
  std::vector<QPointF> run;
  // Multiplying by the reciprocal turns a device x into a column index without a division per
  // point.
  const double perPixel = 1 / width;
  auto push = [&run, width](double x, double y) {
    // Snaps x to the column's centre and y to its pixel row's centre. Example: width 1, column 7
    // and y 12.3 give (7.5, 12.5). A point equal to the last one pushed is dropped, so flat
    // stretches do not repeat points.
    const QPointF p((x + 0.5) * width, std::floor(y) + 0.5);
    if (run.empty() || run.back() != p) run.push_back(p);
  };
  auto endRun = [&] {
    if (!run.empty()) runs.push_back(std::move(run));
    run = {};
  };
  // Capped at 4096 so a huge series does not reserve its full size up front.
  run.reserve(std::min<std::size_t>(count, 4096));
  bool open = false;
  double column = 0, first = 0, low = 0, high = 0, last = 0;
  std::size_t lowAt = 0, highAt = 0;
  // Emits first, then whichever extreme was met first, then the other, then last, so the polyline
  // visits a column's extremes in data order. Example: values 5, 9, 1, 4 in one column push 5, 9,
  // 1, 4; values 5, 1, 9, 4 push 5, 1, 9, 4. Duplicates are dropped by push.
  auto flush = [&] {
    if (!open) return;
    push(column, first);
    push(column, lowAt <= highAt ? low : high);
    push(column, lowAt <= highAt ? high : low);
    push(column, last);
    open = false;
  };
  for (std::size_t j = 0; j < count; ++j) {
    double px = 0, py = 0;
    // A gap closes the open column and the run, so no line is ever drawn across a null.
    if (!point(j, px, py)) {
      flush();
      endRun();
      continue;
    }
    const double at = px * perPixel;
    // Floor by truncating and stepping back for negatives. Example: -2.3 truncates to -2, which is
    // above -2.3, so the column is -3.
    double col = static_cast<double>(static_cast<std::int64_t>(at));
    if (col > at) col -= 1;
    // Without reduction every point is kept, only snapped to its column centre and row.
    if (!reduce) {
      push(col, py);
      continue;
    }
    // The same column: only the extremes, their indexes and the last value change; first stays the
    // column's first point.
    if (open && col == column) {
      // Without branches: the data decide them at random.
      const bool lower = py < low;
      const bool higher = py > high;
      low = lower ? py : low;
      lowAt = lower ? j : lowAt;
      high = higher ? py : high;
      highAt = higher ? j : highAt;
      last = py;
      continue;
    }
    // A new column: the previous one is emitted, and the new one starts with all four values at
    // this point.
    flush();
    open = true;
    column = col;
    first = low = high = last = py;
    lowAt = highAt = j;
  }
  flush();
  endRun();
  return runs;
}

}  // namespace

// NaN in either coordinate is a gap. Column widths below 1 are raised to 1.
std::vector<std::vector<QPointF>> ReduceToColumns(const std::vector<QPointF>& points, bool reduce,
                                                  double columnWidth) {
  return ReduceRuns(points.size(), reduce, std::max(columnWidth, 1.0), [&points](std::size_t j, double& px, double& py) {
    px = points[j].x();
    py = points[j].y();
    return !std::isnan(px) && !std::isnan(py);
  });
}

namespace {

// ---------------------------------------------------------------- series drawing

struct SeriesContext {
  const GraphState& state;
  QPainter& painter;
  const Fonts& fonts;
  const PaintOptions& options;
  // The stroke width for series, at least 1, derived from the font base and deviceScale in
  // PaintAxesGraph.
  double lineWidth = 1;  // device pixels
  // The magnitude of the device transform's horizontal scale, at least 1e-6, used to size markers,
  // ribbons and the least ribbon length in device pixels.
  double deviceScale = 1;
  // One device pixel on screen; options.columnUnits scaled to the device when printing or writing
  // SVG.
  double columnWidth = 1;  // device pixels per reduction column
};

// Filled squares of side `size` centred on each point, without an outline; the painter's pen and
// brush are left changed.
void DrawMarkers(QPainter& painter, const std::vector<QPointF>& points, const QColor& color, double size) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  for (const QPointF& p : points) painter.drawRect(QRectF(p.x() - size / 2, p.y() - size / 2, size, size));
}

// A cubic through every point with control points from the neighbours, one sixth of the chord
// between them. At the ends the missing neighbour is the end point itself. pts must not be empty;
// callers pass only runs of more than two points.
QPainterPath SplinePath(const std::vector<QPointF>& pts) {
  QPainterPath path(pts.front());
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const QPointF p0 = i > 0 ? pts[i - 1] : pts[i];
    const QPointF p1 = pts[i];
    const QPointF p2 = pts[i + 1];
    const QPointF p3 = i + 2 < pts.size() ? pts[i + 2] : pts[i + 1];
    path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
  }
  return path;
}

// Holds each value until the next x. Example: (0,0), (1,5) becomes (0,0), (1,0), (1,5).
std::vector<QPointF> StepPoints(const std::vector<QPointF>& pts) {
  std::vector<QPointF> out;
  out.reserve(pts.size() * 2);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i > 0) out.emplace_back(pts[i].x(), pts[i - 1].y());
    out.push_back(pts[i]);
  }
  return out;
}

// Least-squares polynomial of the given degree through the full data.
std::optional<std::array<double, 4>> FitPolynomial(const std::vector<std::pair<double, double>>& data, int degree) {
  const int n = degree + 1;
  if (static_cast<int>(data.size()) < n) return std::nullopt;
  // Centre X for conditioning.
  double meanX = 0;
  // X is centred on its mean so the powers stay small. Example: x of 1000, 1001, 1002 become -1,
  // 0, 1.
  for (const auto& d : data) meanX += d.first;
  meanX /= static_cast<double>(data.size());
  // An augmented matrix: m[r][c] is the sum of x^(r+c), and the last used column holds the sum of
  // x^r * y.
  std::array<std::array<double, 4>, 3> m{};
  for (const auto& [x0, y] : data) {
    const double x = x0 - meanX;
    const std::array<double, 5> powers = {1, x, x * x, x * x * x, x * x * x * x};
    for (std::size_t r = 0; r < Size(n); ++r) {
      for (std::size_t c = 0; c < Size(n); ++c) m[r][c] += powers[r + c];
      m[r][Size(n)] += powers[r] * y;
    }
  }
  // Gaussian elimination.
  for (std::size_t col = 0; col < Size(n); ++col) {
    // Partial pivoting: the row with the largest entry in this column is swapped up.
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < Size(n); ++r) {
      if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
    }
    // A singular system, e.g. a line fit where every x is the same, gives no fit.
    if (std::abs(m[pivot][col]) < 1e-300) return std::nullopt;
    std::swap(m[col], m[pivot]);
    // Eliminates above and below the pivot, so the matrix ends diagonal and each coefficient is
    // its row's right side divided by its diagonal.
    for (std::size_t r = 0; r < Size(n); ++r) {
      if (r == col) continue;
      const double f = m[r][col] / m[col][col];
      for (std::size_t c = col; c <= Size(n); ++c) m[r][c] -= f * m[col][c];
    }
  }
  // Coefficients of (x - meanX), then meanX.
  std::array<double, 4> coef{};
  for (std::size_t r = 0; r < Size(n); ++r) coef[r] = m[r][Size(n)] / m[r][r];
  // The mean is carried in the last slot; callers evaluate the polynomial in u = x - coef[3].
  coef[3] = meanX;
  return coef;
}

// A series in device pixels: its unbroken runs (reduced per pixel column
// when it is dense) and, for the best-fit methods, its full data.
struct TracedSeries {
  std::vector<std::vector<QPointF>> runs;
  // Every non-null point in data units, collected only for the best-fit methods, so the fit does
  // not depend on how the runs were reduced.
  std::vector<std::pair<double, double>> fitData;
  // More than two points per reduction column; it selects reduction here and pixel-exact drawing
  // in DrawSeries.
  bool dense = false;
};

TracedSeries TraceSeries(const SeriesContext& ctx, int subset, const AxisPanel& panel, const Mapper& map) {
  const GraphState& state = ctx.state;
  const int method = state.axes[Size(panel.axis)].plottingMethod;
  const bool wantsFit = method == method::kPointsBestFitLine || method == method::kPointsBestFitCurve;
  // A subset's points are stored together, state.points per subset. Example: subset 2 with 500
  // points per subset starts at index 1000.
  const std::size_t offset = static_cast<std::size_t>(subset) * Size(state.points);
  const double* xs = state.x.data() + offset;
  const double* ys = state.y.data() + offset;
  const auto isNull = [&](std::size_t j) {
    return IsNull(xs[j], state.nullDataValueX) || IsNull(ys[j], state.nullDataValue);
  };
  // Example: a panel 800 device pixels wide with columnWidth 1 has 800 columns, so a series of
  // 2000 points is dense and one of 1500 is not.
  const QRectF deviceRect = map.device.mapRect(panel.rect);
  const double columns = std::max(1.0, deviceRect.width() / ctx.columnWidth);
  TracedSeries traced;
  traced.dense = static_cast<double>(state.points) > 2 * columns;
  auto& runs = traced.runs;

  // Unbroken runs in device pixels: reduced per column when dense.
  if (wantsFit) {
    for (std::size_t j = 0; j < Size(state.points); ++j) {
      if (!isNull(j)) traced.fitData.emplace_back(xs[j], ys[j]);
    }
  }
  // Folds the data-to-logical and logical-to-device maps into one scale and offset per axis and
  // inlines the null test, since this lambda runs once per point.
  if (traced.dense && map.affine) {
    const double sx = map.ax * map.device.m11(), tx = map.bx * map.device.m11() + map.device.dx();
    const double sy = map.ay * map.device.m22(), ty = map.by * map.device.m22() + map.device.dy();
    const double nullX = state.nullDataValueX, nullY = state.nullDataValue;
    runs = ReduceRuns(Size(state.points), ctx.options.decimate, ctx.columnWidth, [&](std::size_t j, double& px, double& py) {
      const double x = xs[j], y = ys[j];
      if (x == nullX || y == nullY || !std::isfinite(x) || !std::isfinite(y)) return false;
      px = sx * x + tx;
      py = sy * y + ty;
      return true;
    });
  } else if (traced.dense) {
    runs = ReduceRuns(Size(state.points), ctx.options.decimate, ctx.columnWidth, [&](std::size_t j, double& px, double& py) {
      if (isNull(j)) return false;
      const QPointF p = map.Device(xs[j], ys[j]);
      px = p.x();
      py = p.y();
      return true;
    });
  } else {
    std::vector<QPointF> run;
    for (std::size_t j = 0; j < Size(state.points); ++j) {
      if (isNull(j)) {
        if (!run.empty()) runs.push_back(std::move(run));
        run.clear();
        continue;
      }
      run.push_back(map.Device(xs[j], ys[j]));
    }
    if (!run.empty()) runs.push_back(std::move(run));
  }
  return traced;
}

// Which part of an area series to draw: the graph draws every fill of a
// panel first and every outline over them.
enum class AreaPart { Both, Fill, Outline };

// Draws in device coordinates; the caller has reset the painter's transform and clipped to the
// panel. `part` splits area series into fills and outlines, and fillAlpha sets the fill's opacity.
void DrawSeries(SeriesContext& ctx, int subset, const AxisPanel& panel, const Mapper& map, double xMin, double xMax,
                const TracedSeries& traced, AreaPart part = AreaPart::Both, int fillAlpha = 90) {
  const GraphState& state = ctx.state;
  QPainter& painter = ctx.painter;
  const int method = state.axes[Size(panel.axis)].plottingMethod;
  const QColor color = state.ColorOfSubset(subset);
  const auto& runs = traced.runs;
  const auto& fitData = traced.fitData;
  const bool dense = traced.dense;
  // The panel's device width, the starting value for the bar spacing search below.
  const double columns = std::max(1.0, map.device.mapRect(panel.rect).width());
  const double columnWidth = ctx.columnWidth;
  const double lw = ctx.lineWidth;
  if (runs.empty()) return;

  // Dense runs lie on pixel centres, so they are drawn without antialiasing to stay crisp.
  painter.setRenderHint(QPainter::Antialiasing, !dense);
  QPen pen(color, lw, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  // Square caps reach half a width past each end, so short segments of reduced columns cover their
  // end pixels.
  if (dense) pen.setCapStyle(Qt::SquareCap);
  // The baseline is y = 0 clamped into the panel's range. Example: a panel spanning 20..80 has its
  // baseline at 20, the bottom edge.
  const double y0 = std::clamp(0.0, panel.yMin, panel.yMax);
  const double baseline = map.Device(xMin, y0).y();
  // At least 3 device pixels, else 0.4 of the font base scaled to the device.
  const double markerSize = std::max(3.0, ctx.fonts.base * 0.4 * ctx.deviceScale);

  auto strokeRuns = [&](bool spline, bool step) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    for (const auto& run : runs) {
      // A lone point between two gaps is drawn as a dot so it does not vanish.
      if (run.size() == 1) {
        painter.drawPoint(run.front());
      } else if (spline && !dense && run.size() > 2) {
        painter.drawPath(SplinePath(run));
      } else if (step && !dense) {
        const auto steps = StepPoints(run);
        painter.drawPolyline(steps.data(), Index(steps.size()));
      } else if (dense && ctx.options.columnUnits > 0) {
        painter.drawPolyline(run.data(), Index(run.size()));
      } else if (dense) {
        // Separate segments, each with both end pixels: the pixels of a
        // column are then exactly its span from lowest to highest point,
        // however many points reach it.
        std::vector<QLineF> lines;
        lines.reserve(run.size());
        // Reduced runs hold up to four points per column at the same x; they are grouped here by
        // x.
        if (ctx.options.decimate) {
          // Per column its span as one line, and the step to the next column.
          for (std::size_t i = 0; i < run.size();) {
            const std::size_t from = i;
            double top = run[i].y(), bottom = run[i].y();
            for (; i < run.size() && run[i].x() == run[from].x(); ++i) {
              top = std::min(top, run[i].y());
              bottom = std::max(bottom, run[i].y());
            }
            if (top != bottom) lines.emplace_back(run[from].x(), top, run[from].x(), bottom);
            // The step from the column's last point to the next column's first.
            if (i < run.size()) lines.emplace_back(run[i - 1], run[i]);
          }
        } else {
          // Without reduction, each consecutive pair of points becomes its own segment.
          for (std::size_t i = 0; i + 1 < run.size(); ++i) lines.emplace_back(run[i], run[i + 1]);
        }
        painter.drawLines(lines.data(), Index(lines.size()));
      } else {
        painter.drawPolyline(run.data(), Index(run.size()));
      }
    }
  };
  // Dense runs draw a line between points that share a column plus every point; sparse runs draw
  // squares.
  auto markers = [&]() {
    if (dense) {
      // Every column's span of points.
      painter.setPen(pen);
      for (const auto& run : runs) {
        for (std::size_t i = 0; i + 1 < run.size(); ++i) {
          if (run[i].x() == run[i + 1].x()) painter.drawLine(run[i], run[i + 1]);
        }
        painter.drawPoints(run.data(), Index(run.size()));
      }
      return;
    }
    for (const auto& run : runs) DrawMarkers(painter, run, color, markerSize);
  };
  // Lines from the baseline when the width is no more than the pen or the series is dense, else
  // filled rectangles `width` wide, centred on each point, without an outline.
  auto sticks = [&](double width) {
    painter.setBrush(color);
    if (width <= lw || dense) {
      painter.setPen(pen);
      for (const auto& run : runs) {
        for (const QPointF& p : run) painter.drawLine(QPointF(p.x(), baseline), p);
      }
      return;
    }
    painter.setPen(Qt::NoPen);
    for (const auto& run : runs) {
      for (const QPointF& p : run) {
        painter.drawRect(QRectF(p.x() - width / 2, std::min(p.y(), baseline), width, std::abs(baseline - p.y())));
      }
    }
  };

  switch (method) {
    case method::kPoint: markers(); break;
    case method::kStick: sticks(0); break;
    // Bars take 70% of the smallest device x spacing between neighbours, and at least the pen
    // width. Example: points 20 px apart give 14 px bars. A run of one point keeps the panel's
    // width as the spacing.
    case method::kBar: {
      double spacing = columns;
      for (const auto& run : runs) {
        for (std::size_t i = 0; i + 1 < run.size(); ++i) spacing = std::min(spacing, run[i + 1].x() - run[i].x());
      }
      sticks(std::max(lw, spacing * 0.7));
      break;
    }
    case method::kArea: {
      // The outline pass strokes only the line; the fill pass came first for every series.
      if (part == AreaPart::Outline) {
        strokeRuns(false, false);
        break;
      }
      QColor fill = color;
      fill.setAlpha(fillAlpha);
      // Every reduced point of a column shares its x, so a column is a run of equal x. Its band
      // reaches from the nearer to the farther of baseline and points. Example: baseline 300 and
      // points 120 and 140 give the band 120..300. The upper edge runs left to right and the lower
      // edge returns, closing one polygon.
      if (dense) {
        // Per pixel column the band from the baseline to the column's
        // farthest point, as one polygon per run: what the polygon through
        // every point covers, at a fraction of the cost.
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        for (const auto& run : runs) {
          std::vector<QPointF> upper, lower;
          for (std::size_t i = 0; i < run.size();) {
            double top = baseline, bottom = baseline;
            const double x = run[i].x();
            for (; i < run.size() && run[i].x() == x; ++i) {
              top = std::min(top, run[i].y());
              bottom = std::max(bottom, run[i].y());
            }
            const double half = columnWidth / 2;
            upper.emplace_back(x - half, top);
            upper.emplace_back(x + half, top);
            lower.emplace_back(x - half, bottom);
            lower.emplace_back(x + half, bottom);
          }
          upper.insert(upper.end(), lower.rbegin(), lower.rend());
          painter.drawPolygon(upper.data(), Index(upper.size()), Qt::OddEvenFill);
        }
        if (part == AreaPart::Both) strokeRuns(false, false);
        break;
      }
      painter.setPen(Qt::NoPen);
      painter.setBrush(fill);
      // The polygon starts on the baseline under the first point, follows the points and returns
      // to the baseline under the last.
      for (const auto& run : runs) {
        QPolygonF polygon;
        polygon.reserve(Index(run.size() + 2));
        polygon << QPointF(run.front().x(), baseline);
        for (const QPointF& p : run) polygon << p;
        polygon << QPointF(run.back().x(), baseline);
        painter.drawPolygon(polygon, Qt::WindingFill);
      }
      if (part == AreaPart::Both) strokeRuns(false, false);
      break;
    }
    case method::kStep: strokeRuns(false, true); break;
    case method::kSpline: strokeRuns(true, false); break;
    case method::kPointsSpline:
      strokeRuns(true, false);
      markers();
      break;
    case method::kPointsLine:
      strokeRuns(false, false);
      markers();
      break;
    case method::kRibbon: {
      // A thick pen, at least 4 device pixels, with flat caps, so a bar ends where its data ends.
      pen.setWidthF(std::max(4.0, ctx.fonts.base * 0.7 * ctx.deviceScale));
      pen.setCapStyle(Qt::FlatCap);
      painter.setBrush(Qt::NoBrush);
      painter.setPen(pen);
      // A recording of hours on an axis of years would be drawn thinner than
      // a pixel and vanish: each bar keeps a few pixels, centred where it
      // lies, and whole inside the plot when it lies at the axis's end.
      const double least = 6.0 * ctx.deviceScale;
      const QRectF plot = map.device.mapRect(panel.rect);
      for (const auto& run : runs) {
        const auto [left, right] = std::minmax_element(run.begin(), run.end(),
                                                       [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        // Example: with deviceScale 1 the least length is 6. A run 2 pixels wide centred at 500 is
        // drawn from 497 to 503. One at plot.left() + 1 is moved to plot.left() + 3, so it still
        // starts at the plot's edge.
        if (right->x() - left->x() >= least) {
          painter.drawPolyline(run.data(), Index(run.size()));
        } else {
          const double lo = plot.left() + least / 2;
          // The upper bound is kept at or above lo, so the clamp stays valid when the plot is
          // narrower than the least length.
          const double mid = std::clamp((left->x() + right->x()) / 2, lo, std::max(lo, plot.right() - least / 2));
          painter.drawLine(QLineF(mid - least / 2, run.front().y(), mid + least / 2, run.front().y()));
        }
      }
      break;
    }
    case method::kPointsBestFitLine:
    case method::kPointsBestFitCurve: {
      markers();
      // A line for the best-fit-line method and a quadratic for the curve method.
      const auto coef = FitPolynomial(fitData, method == method::kPointsBestFitLine ? 1 : 2);
      if (!coef) break;
      // The curve spans the data's x range cut to the axis range, in 101 samples.
      double lo = fitData.front().first, hi = lo;
      for (const auto& d : fitData) {
        lo = std::min(lo, d.first);
        hi = std::max(hi, d.first);
      }
      lo = std::max(lo, xMin);
      hi = std::min(hi, xMax);
      std::vector<QPointF> curve;
      for (int i = 0; i <= 100; ++i) {
        const double x = lo + (hi - lo) * i / 100.0;
        const double u = x - (*coef)[3];
        // Evaluated in the centred variable the fit was solved in.
        curve.push_back(map.Device(x, (*coef)[0] + (*coef)[1] * u + (*coef)[2] * u * u));
      }
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(QPen(color.darker(130), lw, Qt::SolidLine));
      painter.drawPolyline(curve.data(), Index(curve.size()));
      break;
    }
    case method::kLine:
    default: strokeRuns(false, false); break;
  }
}

// ---------------------------------------------------------------- tables

struct TableBlock {
  const TableAnnotation* table = nullptr;
  const TableAnnotation* caption = nullptr;
  // Multiplies the font base; LayoutTables lowers it to make the tables fit.
  double scale = 1;  // font scale
  // Measured.
  std::vector<double> widths;
  double rowHeight = 0;
  double captionHeight = 0;
  double width = 0;
  double height = 0;
};

// The cell's own font family, else the label font. textSize is a percent clamped to 20..400.
// Example: base 10 and textSize 150 give a 15-pixel font.
QFont CellFont(const GraphState& state, const TableAnnotation& table, const TableCell* c, double base, bool bold) {
  const QString family = c && !c->font.isEmpty() ? c->font : state.labelFont;
  return MakeFont(family, base * std::clamp(table.textSize, 20, 400) / 100.0, bold);
}

// Tables are drawn up to this many rows and columns.
constexpr int kMaxTableCells = 4096;

// Row and column counts from the state are clamped to 0..4096, so vectors sized by them stay
// bounded.
int Rows(const TableAnnotation& t) { return std::clamp(t.rows, 0, kMaxTableCells); }
int Columns(const TableAnnotation& t) { return std::clamp(t.columns, 0, kMaxTableCells); }

// Rows are 1.2 lines tall. A column is as wide as its widest text plus 0.4 of an average
// character, or 0.9 of a line for symbol cells. columnWidth entries raise a column to that many
// average characters: 12 characters of 6 units give 72.
void MeasureBlock(const GraphState& state, TableBlock& block, double base) {
  const TableAnnotation& t = *block.table;
  const double size = base * block.scale;
  const QFont font = CellFont(state, t, nullptr, size, false);
  const QFontMetricsF metrics(font);
  const double charWidth = metrics.averageCharWidth();
  block.rowHeight = metrics.height() * 1.2;
  block.widths.assign(Size(Columns(t)), 0.0);
  for (const auto& [key, c] : t.cells) {
    const auto [row, column] = key;
    // Cells outside the clamped rows and columns are neither measured nor drawn.
    if (row >= Rows(t) || column >= Columns(t) || row < 0 || column < 0) continue;
    double w = 0;
    if (c.type != cell::kText) {
      w = metrics.height() * 0.9;
    } else if (!c.text.isEmpty()) {
      // Header rows are measured bold, as DrawBlock draws them.
      const bool bold = row < t.headerRows;
      w = QFontMetricsF(CellFont(state, t, &c, size, bold)).horizontalAdvance(c.text) + charWidth * 0.4;
    }
    block.widths[Size(column)] = std::max(block.widths[Size(column)], w);
  }
  for (const auto& [column, chars] : t.columnWidth) {
    if (column < 0 || column >= Columns(t)) continue;
    block.widths[Size(column)] = std::max(block.widths[Size(column)], chars * charWidth);
  }
  block.width = 0;
  for (double w : block.widths) block.width += w;
  block.captionHeight = 0;
  // A caption adds one row above the table and may widen the block to its text.
  if (block.caption) {
    block.captionHeight = block.rowHeight;
    const TableCell* c = block.caption->Cell(0, 0);
    if (c) block.width = std::max(block.width, TextWidth(CellFont(state, *block.caption, c, size, true), c->text));
  }
  block.height = block.captionHeight + block.rowHeight * Rows(t);
}

// Tables in drawing order: the axis tables with their caption lines, then the rest.
std::vector<TableBlock> CollectTables(const GraphState& state) {
  std::vector<TableBlock> blocks;
  std::vector<const TableAnnotation*> used;
  for (int axis = 0; axis < 100; ++axis) {
    const TableAnnotation* table = nullptr;
    const TableAnnotation* caption = nullptr;
    for (const auto& [index, t] : state.tables) {
      if (!t.show) continue;
      if (t.location == 100 + axis) table = &t;
      if (t.location == 200 + axis || t.location == 400 + axis) caption = &t;
    }
    if (!table) continue;
    used.push_back(table);
    if (caption) used.push_back(caption);
    TableBlock block;
    block.table = table;
    block.caption = caption;
    blocks.push_back(block);
  }
  for (const auto& [index, t] : state.tables) {
    // Tables not yet placed are drawn as blocks without a caption.
    if (!t.show || std::find(used.begin(), used.end(), &t) != used.end()) continue;
    // A caption whose axis has no table is drawn as a one-cell table.
    TableBlock block;
    block.table = &t;
    blocks.push_back(block);
  }
  return blocks;
}

struct TableArea {
  std::vector<TableBlock> blocks;
  std::vector<QPointF> origins;  // relative to the area's top left
  double height = 0;
};

// The tables side by side while they fit the width, in rows below each
// other, shrunk (down to minScale) to fit the width and height given.
TableArea LayoutTables(const GraphState& state, double width, double maxHeight, double base, double minScale) {
  TableArea area;
  area.blocks = CollectTables(state);
  if (area.blocks.empty()) return area;
  double scale = 1;
  for (int attempt = 0; attempt < 6; ++attempt) {
    const double gap = base * scale;
    double x = 0, y = 0, rowHeight = 0;
    area.origins.clear();
    for (auto& block : area.blocks) {
      block.scale = scale;
      MeasureBlock(state, block, base);
      // Only a block that is not first in its row wraps, so a block wider than the area still gets
      // a row of its own.
      if (x > 0 && x + block.width > width) {
        x = 0;
        y += rowHeight + gap * 0.5;
        rowHeight = 0;
      }
      area.origins.emplace_back(x, y);
      // Blocks are spaced by 1.5 gaps across and half a gap down, the gap being the scaled font
      // base.
      x += block.width + gap * 1.5;
      rowHeight = std::max(rowHeight, block.height);
    }
    area.height = y + rowHeight;
    double widest = 0;
    for (const auto& block : area.blocks) widest = std::max(widest, block.width);
    // The share of the needed size that the room allows, in height or width, whichever is tighter.
    const double fit = std::min(maxHeight / std::max(area.height, 1.0), width / std::max(widest, 1.0));
    if (fit >= 1 || scale <= minScale) break;
    // Each shrink is between 3% and half. Example: a fit of 0.8 gives a scale of 0.8, and a fit of
    // 0.3 halves it. It never goes below minScale. Rounded font sizes and fixed gaps make the
    // result uneven, hence the re-measuring.
    scale = std::max(minScale, scale * std::clamp(fit, 0.5, 0.97));
  }
  return area;
}

// A square of 0.7 of the cell's smaller side. The no-data symbol is an outline, the zero symbol a
// bar a quarter as tall, and every other type is filled. An invalid colour draws black.
void DrawSymbol(QPainter& painter, const QRectF& box, int type, const QColor& color) {
  const double s = std::min(box.width(), box.height()) * 0.7;
  const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
  const QColor c = color.isValid() ? color : QColor(Qt::black);
  painter.setRenderHint(QPainter::Antialiasing, true);
  switch (type) {
    case cell::kNoDataSymbol:
      painter.setPen(QPen(c, std::max(1.0, s / 8)));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(r);
      break;
    case cell::kZeroSymbol:
      painter.setPen(Qt::NoPen);
      painter.setBrush(c);
      painter.drawRect(QRectF(r.left(), r.center().y() - s / 8, s, s / 4));
      break;
    default:
      painter.setPen(Qt::NoPen);
      painter.setBrush(c);
      painter.drawRect(r);
      break;
  }
}

void DrawBlock(QPainter& painter, const GraphState& state, const TableBlock& block, QPointF origin, double base) {
  const TableAnnotation& t = *block.table;
  const double size = base * block.scale;
  double y = origin.y();
  if (block.caption) {
    if (const TableCell* c = block.caption->Cell(0, 0)) {
      painter.setFont(CellFont(state, *block.caption, c, size, true));
      painter.setPen(Qt::black);
      painter.drawText(QRectF(origin.x(), y, std::max(block.width, 1.0), block.rowHeight),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, c->text);
    }
    y += block.captionHeight;
  }
  // The frame starts below the caption row and covers the clamped rows.
  const QRectF frame(origin.x(), y, block.width, block.rowHeight * Rows(t));
  if (t.headerRows > 0) {
    // The header fill covers at most the table's rows.
    painter.fillRect(QRectF(frame.left(), y, frame.width(), block.rowHeight * std::min(t.headerRows, Rows(t))),
                     QColor(236, 240, 245));
  }
  for (const auto& [key, c] : t.cells) {
    const auto [row, column] = key;
    if (row < 0 || column < 0 || row >= Rows(t) || column >= Columns(t)) continue;
    double x = origin.x();
    // A cell's left edge is the sum of the widths of the columns before it.
    for (int k = 0; k < column; ++k) x += block.widths[Size(k)];
    const QRectF box(x, y + row * block.rowHeight, block.widths[Size(column)], block.rowHeight);
    if (c.type != cell::kText) {
      DrawSymbol(painter, box, c.type, c.color);
      continue;
    }
    if (c.text.isEmpty()) continue;
    painter.setFont(CellFont(state, t, &c, size, row < t.headerRows));
    painter.setPen(c.color.isValid() ? c.color : QColor(Qt::black));
    Qt::Alignment align = Qt::AlignLeft;
    if (c.justification == 1) align = Qt::AlignHCenter;
    if (c.justification == 2) align = Qt::AlignRight;
    // Padding of a fifth of an average character, but no more than a tenth of the cell.
    const double pad = std::min(box.width() * 0.1, QFontMetricsF(painter.font()).averageCharWidth() * 0.2);
    const QRectF inner = box.adjusted(pad, 0, -pad, 0);
    // One unit of slack keeps text that measures exactly the inner width from losing its last
    // characters.
    const QString text = QFontMetricsF(painter.font()).elidedText(c.text, Qt::ElideRight, inner.width() + 1);
    painter.drawText(inner, static_cast<int>((align | Qt::AlignVCenter).toInt()) | Qt::TextSingleLine, text);
  }
  if (t.border > 0 && Rows(t) > 0) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 is a cosmetic pen: one device pixel whatever the scale.
    painter.setPen(QPen(QColor(150, 150, 150), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    // The header line is drawn only when there are rows below the header.
    if (t.headerRows > 0 && t.headerRows < Rows(t)) {
      const double hy = y + block.rowHeight * t.headerRows;
      painter.drawLine(QPointF(frame.left(), hy), QPointF(frame.right(), hy));
    }
  }
}

// ---------------------------------------------------------------- legend

struct LegendItem {
  QColor color;
  QString text;
};

// Uses the same item width and wrapping as DrawLegend: a swatch column of 1.3 lines, the text and
// a line's gap. Example: line height 10 and text 30 give an item 53 wide.
double LegendHeight(const std::vector<LegendItem>& items, const QFont& font, double width) {
  if (items.empty()) return 0;
  const QFontMetricsF m(font);
  double x = 0;
  int lines = 1;
  for (const auto& item : items) {
    const double w = m.height() * 1.3 + m.horizontalAdvance(item.text) + m.height();
    if (x > 0 && x + w > width) {
      ++lines;
      x = 0;
    }
    x += w;
  }
  return lines * m.height() * 1.3;
}

void DrawLegend(QPainter& painter, const std::vector<LegendItem>& items, const QFont& font, const QRectF& area) {
  const QFontMetricsF m(font);
  painter.setFont(font);
  double x = area.left(), y = area.top();
  for (const auto& item : items) {
    const double w = m.height() * 1.3 + m.horizontalAdvance(item.text) + m.height();
    if (x > area.left() && x + w > area.right()) {
      x = area.left();
      y += m.height() * 1.3;
    }
    // The lines that do not fit the area are left out.
    if (y + m.height() > area.bottom() + 0.5) break;
    const double s = m.height() * 0.7;
    painter.setPen(Qt::NoPen);
    painter.setBrush(item.color);
    painter.drawRect(QRectF(x, y + (m.height() - s) / 2, s, s));
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x + m.height() * 1.1, y + m.ascent()), item.text);
    x += w;
  }
}

// Each subset's label, else its annotation text. If every text is empty the legend is dropped.
// Otherwise items without text stay, so swatches keep their subset order.
std::vector<LegendItem> SubsetLegend(const GraphState& state) {
  std::vector<LegendItem> items;
  bool any = false;
  for (int s = 0; s < state.subsets; ++s) {
    QString text = state.Text(state.subsetLabels, s);
    if (text.isEmpty()) text = state.Text(state.graphAnnotationText, s);
    any = any || !text.isEmpty();
    items.push_back({state.ColorOfSubset(s), text});
  }
  if (!any) items.clear();
  return items;
}

bool AnyTableShown(const GraphState& state) {
  return std::any_of(state.tables.begin(), state.tables.end(), [](const auto& t) { return t.second.show; });
}

// ---------------------------------------------------------------- titles

// The height of a line of `text` as it is drawn in `font`: the font's own,
// or more where letters fall back to a font that reaches higher or lower
// (a Tibetan stack, marks above Devanagari), which the line then takes.
double ShownLineHeight(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  // The layout has no width, so the whole text forms this one line.
  const QTextLine line = layout.createLine();
  layout.endLayout();
  return std::max(LineHeight(font), line.isValid() ? line.height() : 0.0);
}

// Draws the titles from the top of the area and returns the height used.
double DrawTitles(QPainter& painter, const GraphState& state, const Fonts& fonts, const QRectF& area, bool draw) {
  double y = area.top();
  auto line = [&](const QString& text, const QFont& font) {
    if (text.isEmpty()) return;
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, area.width());
    const double h = ShownLineHeight(font, shown);
    if (draw) {
      painter.setFont(font);
      painter.setPen(Qt::black);
      painter.drawText(QRectF(area.left(), y, area.width(), h), Qt::AlignHCenter | Qt::AlignVCenter, shown);
    }
    // Lines are spaced at 1.1 of their shown height.
    y += h * 1.1;
  };
  line(state.mainTitle, fonts.title);
  line(state.subTitle, fonts.subTitle);
  for (const QString& text : state.multiSubTitles) line(text, fonts.label);
  return y - area.top();
}

// ---------------------------------------------------------------- X-Y and bar graphs

QString AxisTitle(const AxisSettings& axis) {
  // Example: label "Volts" with scaleForYData 3 gives "Volts (x10^3)"; an empty label gives
  // "(x10^3)" alone.
  if (axis.scaleForYData == 0) return axis.label;
  const QString scale = QStringLiteral("(x10^%1)").arg(axis.scaleForYData);
  return axis.label.isEmpty() ? scale : axis.label + QLatin1Char(' ') + scale;
}

// Where a bar stands: each panel spreads its own bars over every point
// group, each bar in the middle of an equal share of the group, no wider
// than a fifth of the group; its name has that share.
struct BarSlot {
  int axis = 0;
  int index = 0;          // of the bar among its panel's bars
  double offset = 0;      // of the bar from its group's left edge
  double width = 0;       // of the bar
  double nameWidth = 0;   // room for the bar's name, centred on the bar
  double groupWidth = 0;
  // The bar's left edge in a point group, counted from the plot's left.
  double Left(const GraphLayout& layout, int group) const { return layout.plotRect.left() + group * groupWidth + offset; }
};

// Example: a plot 600 wide with 3 points has groups 200 wide. Two subsets on this axis share 200 *
// 0.96 / 2 = 96 each. A bar is min(76.8, 40) = 40 wide. The second bar's offset is 4 + 96 + 28 =
// 128, and its name gets 90.24.
BarSlot BarSlotOf(const GraphState& state, const GraphLayout& layout, int subset) {
  const int axisCount = std::max(1, Index(layout.panels.size()));
  BarSlot slot;
  // Subsets whose axis lies beyond the panels go to the nearest existing panel, as everywhere else
  // in this file.
  slot.axis = std::clamp(state.AxisOfSubset(subset), 0, axisCount - 1);
  int count = 0;
  for (int s = 0; s < state.subsets; ++s) {
    if (std::clamp(state.AxisOfSubset(s), 0, axisCount - 1) != slot.axis) continue;
    if (s < subset) ++slot.index;
    ++count;
  }
  count = std::max(count, 1);
  slot.groupWidth = layout.plotRect.width() / std::max(state.points, 1);
  const double share = slot.groupWidth * 0.96 / count;
  slot.width = std::min(share * 0.8, slot.groupWidth * 0.2);
  slot.nameWidth = share * 0.94;
  slot.offset = slot.groupWidth * 0.02 + slot.index * share + (share - slot.width) / 2;
  return slot;
}

QString BarName(const GraphState& state, int subset) {
  const QString label = state.Text(state.subsetLabels, subset);
  return label.isEmpty() ? state.Text(state.graphAnnotationText, subset) : label;
}

// A text in at most `lines` lines of a width: broken after the last blank
// or colon that lets the first line fit, the rest shortened with an
// ellipsis. Lines that cannot show a character besides the ellipsis are
// left out, so nothing drawn is wider than the width.
QStringList FitLines(const QFont& font, const QString& text, double width, int lines = 2) {
  const QFontMetricsF metrics(font);
  // Elides to the width. The result is empty when it is only an ellipsis or still wider than the
  // width.
  auto shortened = [&](const QString& s) {
    const QString e = metrics.elidedText(s, Qt::ElideRight, width);
    const bool fits = !e.isEmpty() && metrics.horizontalAdvance(e) <= width + 0.01;
    return fits && (e == s || e.size() > 1) ? e : QString();
  };
  if (metrics.horizontalAdvance(text) <= width) return {text};
  if (lines >= 2) {
    // Scanning from the end finds the last blank or colon whose first line fits.
    for (qsizetype at = text.size() - 1; at > 0; --at) {
      const QChar c = text.at(at);
      if (c != QLatin1Char(' ') && c != QLatin1Char(':')) continue;
      // A colon stays at the end of the first line; a blank is dropped. Example: "Total sales:
      // north" breaks into "Total sales:" and "north" when the first part fits.
      const QString first = c == QLatin1Char(' ') ? text.left(at) : text.left(at + 1);
      if (first.trimmed().isEmpty() || metrics.horizontalAdvance(first) > width) continue;
      const QString rest = shortened(text.mid(at + 1).trimmed());
      return rest.isEmpty() ? QStringList{first} : QStringList{first, rest};
    }
    // No break fits: the first line takes what fits of the word.
    qsizetype fit = 0;
    while (fit < text.size() && metrics.horizontalAdvance(text.left(fit + 1)) <= width) ++fit;
    if (fit > 0) {
      const QString rest = shortened(text.mid(fit).trimmed());
      return rest.isEmpty() ? QStringList{text.left(fit)} : QStringList{text.left(fit), rest};
    }
  }
  // A single line, or no break and no character fits: the whole text elided, or nothing.
  const QString one = shortened(text);
  return one.isEmpty() ? QStringList{} : QStringList{one};
}

struct AxisData {
  // Starts empty (lo above hi), so any() stays false until a value is added.
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  bool any() const { return lo <= hi; }
  void add(double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

// The least height of a panel, in tick-label lines: room for its lowest,
// a middle and its highest tick label, apart.
constexpr double kMinPanelLines = 3.5;
// When the panels would get less, the chart's fonts shrink in these steps
// (down to half the chart style's size), the tables first to this share of
// theirs, until the titles, axes, tables and panels all fit.
constexpr std::array<double, 6> kFontSteps = {1.0, 0.9, 0.8, 0.7, 0.6, 0.5};
constexpr double kTableMinScale = 0.7;
constexpr double kTableLastScale = 0.35;
// The most of the height the tables or legend take.
constexpr double kBottomShare = 0.45;

// The lines the bar names need: one when every name fits its share of a
// plot of about the given width, else two.
int BarNameLines(const GraphState& state, const QFont& font, double plotWidth, int axisCount) {
  // Subsets per panel, clamped as BarSlotOf does.
  std::array<int, kMaxAxes> counts{};
  for (int s = 0; s < state.subsets; ++s) ++counts[Size(std::clamp(state.AxisOfSubset(s), 0, axisCount - 1))];
  const QFontMetricsF metrics(font);
  for (int s = 0; s < state.subsets; ++s) {
    const int count = std::max(1, counts[Size(std::clamp(state.AxisOfSubset(s), 0, axisCount - 1))]);
    // The same share as BarSlotOf gives a name when the group spans the whole plot, as it does
    // with at most one point.
    if (metrics.horizontalAdvance(BarName(state, s)) > plotWidth * 0.96 / count * 0.94) return 2;
  }
  return 1;
}

// One way of laying out an X-Y or bar graph at one font size.
struct AxesPlan {
  Fonts fonts;
  double m = 0;        // margin
  QRectF area;         // below the titles: panels, axes, and the tables or legend
  TableArea tables;
  std::vector<LegendItem> legend;
  double bottomHeight = 0;  // of the tables or legend
  double labelLine = 0;     // tick labels and bar names
  double titleLine = 0;     // an axis title above its panel
  int nameLines = 0;        // of the names under the bars; 0 without names
  double barNameHeight = 0;
  double xAxisHeight = 0;
  bool titlesAbove = false;
  double plotTop = 0;
  double panelGap = 0;
  double panelHeight = 0;
  // Set by PlanAxes; PaintAxesGraph tries smaller fonts while it is false.
  bool fits = false;  // every panel gets its least height and the tables their room
};

// Plans the graph with fonts shrunk by `shrink` and tables shrinking down
// to `tableMinScale`; `panels` is the number of panels (1 for a graph
// without data, whose plot area only says so).
AxesPlan PlanAxes(QPainter& painter, const QRectF& target, const GraphState& state, double shrink,
                  double tableMinScale, bool withTables, int panels, bool anyData) {
  AxesPlan p;
  p.fonts = MakeFonts(state, target, shrink);
  const Fonts& fonts = p.fonts;
  const bool bars = state.kind == GraphKind::Pego;
  p.m = fonts.base * 0.8;
  const double m = p.m;
  // The margin inset, with less above and below than at the sides.
  p.area = target.adjusted(m, m * 0.6, -m, -m * 0.6);
  // Titles are measured here, not drawn, with the same elision they are drawn with.
  p.area.setTop(p.area.top() + DrawTitles(painter, state, fonts, p.area, false) + m * 0.3);
  p.labelLine = LineHeight(fonts.small);
  p.titleLine = LineHeight(fonts.label) * 1.15;
  const double labelLine = p.labelLine;

  // X axis labels below the plot; bars of one value each are named under
  // the bars of every panel instead, in one or two lines.
  if (anyData) {
    // The width is taken as 85% of the area, since the Y label column is not known yet.
    if (bars && state.points <= 1) p.nameLines = BarNameLines(state, fonts.small, p.area.width() * 0.85, panels);
    // Example: labelLine 12, two name lines and m 8 give 12 * 2.1 + 2.4 = 27.6.
    p.barNameHeight = p.nameLines > 0 ? labelLine * (p.nameLines + 0.1) + m * 0.3 : 0;
    // Date-time X axes reserve two label lines, for times and dates.
    p.xAxisHeight = p.nameLines > 0 ? p.barNameHeight : labelLine * (state.dateTimeMode && !bars ? 2.1 : 1.2) + m * 0.3;
    if (!state.xAxisLabel.isEmpty()) p.xAxisHeight += LineHeight(fonts.label) * 1.1;
  }

  // Stacked panels keep their tick labels apart: the lowest label of one
  // and the highest of the next each reach half a line past the panel.
  // Axis titles run up the side of their panels when each fits there;
  // otherwise every panel's title stands in a line above the panel.
  const double minPanel = labelLine * kMinPanelLines;
  // First every axis title runs up its panel's side. If any title is longer than its panel is
  // tall, the plan is redone with a title line above each panel.
  for (const bool above : {false, true}) {
    const double top = above && anyData ? p.titleLine : 0;
    // Example: labelLine 12 with titles above (titleLine 14) and no bar names gives max(15.6, 0 +
    // 14 + 3.6) = 17.6 between panels.
    const double gap = panels > 1 ? std::max(labelLine * 1.3, p.barNameHeight + top + labelLine * 0.3) : 0;
    const double room = p.area.height() - p.xAxisHeight - top - gap * (panels - 1);
    // The tables or legend get at most 45% of the target's height, and no more than what remains
    // after every panel's least height.
    const double budget = std::min(target.height() * kBottomShare, room - panels * minPanel - m * 0.6);
    p.tables = withTables ? LayoutTables(state, p.area.width(), budget, fonts.base, tableMinScale) : TableArea{};
    p.legend.clear();
    p.bottomHeight = p.tables.height;
    bool bottomFits = p.tables.blocks.empty() || p.tables.height <= budget + 0.5;
    // The legend is shown only when no table is shown and tables are allowed at all.
    if (withTables && p.tables.blocks.empty() && state.showLegend && !AnyTableShown(state)) {
      // A legend that does not fit shows the lines that do.
      p.legend = SubsetLegend(state);
      const double line = LineHeight(fonts.small) * 1.3;
      const double full = LegendHeight(p.legend, fonts.small, p.area.width());
      // Whole lines only. Example: a budget of 50 and lines of 13 give floor(3.8) = 3 lines, or
      // 39, but at least one line and no more than the full legend.
      p.bottomHeight = p.legend.empty() ? 0 : std::min(full, std::max(line, std::floor(budget / line) * line));
      bottomFits = p.legend.empty() || budget >= line;
    }
    const double bottom = p.bottomHeight > 0 ? p.bottomHeight + m * 0.6 : 0;
    p.titlesAbove = above && anyData;
    p.plotTop = p.area.top() + top;
    p.panelGap = gap;
    // Panels get at least 4 units, even when nothing fits.
    p.panelHeight = std::max(4.0, (room - bottom) / panels);
    p.fits = bottomFits && p.panelHeight >= minPanel - 0.5;
    // With titles above, or without data, there is nothing further to try.
    if (above || !anyData) break;
    bool sideways = true;
    for (int a = 0; a < panels; ++a) {
      sideways = sideways && TextWidth(fonts.label, AxisTitle(state.axes[Size(a)])) <= p.panelHeight;
    }
    if (sideways) break;
  }
  return p;
}

// What the graph says where it has nothing to draw ("No data"), in a box,
// in grey, as large as the box allows up to one and a half label lines.
void DrawNoData(QPainter& painter, const QRectF& box, const Fonts& fonts, const QString& said) {
  if (said.isEmpty()) return;
  QFont font = fonts.label;
  // Example: base 10 and a box 20 tall give min(15, 12) = 12; a box under 5 tall draws nothing.
  const double size = std::min(fonts.base * 1.5, box.height() * 0.6);
  if (size < 3) return;
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  painter.setFont(font);
  painter.setPen(QColor(110, 110, 110));
  const QString text = QFontMetricsF(font).elidedText(said, Qt::ElideRight, box.width());
  painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

GraphLayout PaintAxesGraph(QPainter& painter, const QRectF& target, const GraphState& state,
                           const PaintOptions& options) {
  GraphLayout layout;
  const bool bars = state.kind == GraphKind::Pego;

  // Data ranges per axis.
  const int axisCount = std::clamp(state.AxisCount(), 1, kMaxAxes);
  std::array<AxisData, kMaxAxes> data{};
  AxisData xData;
  // Precomputed extents are used only when there is one per subset. An extent with yMin above yMax
  // marks a subset without data. Bars ignore X.
  const bool haveExtents = state.extents.size() == Size(state.subsets);
  for (int s = 0; s < state.subsets; ++s) {
    const int axis = std::clamp(state.AxisOfSubset(s), 0, axisCount - 1);
    if (haveExtents) {
      const GraphState::Extent& e = state.extents[Size(s)];
      if (e.yMin <= e.yMax) {
        data[Size(axis)].add(e.yMin);
        data[Size(axis)].add(e.yMax);
        if (!bars) {
          xData.add(e.xMin);
          xData.add(e.xMax);
        }
      }
      continue;
    }
    // Without extents every point is scanned; a null Y skips the point, and for X-Y so does a null
    // X.
    for (int j = 0; j < state.points; ++j) {
      const double y = state.Y(s, j);
      if (IsNull(y, state.nullDataValue)) continue;
      if (!bars) {
        const double x = state.X(s, j);
        if (IsNull(x, state.nullDataValueX)) continue;
        xData.add(x);
      }
      data[Size(axis)].add(y);
    }
  }
  bool anyData = false;
  for (int a = 0; a < axisCount; ++a) anyData = anyData || data[Size(a)].any();
  // Without any data a single panel says so instead of one per axis.
  const int panelCount = anyData ? axisCount : 1;

  // The layout at the chart style's font size, or at the largest smaller
  // one that gives every panel its least height; at the smallest, tables
  // smaller still, and none when the panels need their room.
  AxesPlan plan;
  // Fonts shrink in steps until the plan fits.
  for (const double shrink : kFontSteps) {
    plan = PlanAxes(painter, target, state, shrink, kTableMinScale, true, panelCount, anyData);
    if (plan.fits) break;
  }
  // At the smallest fonts tables may shrink further. If even that fails, a plan without tables or
  // legend is taken when it gives the panels more height.
  if (!plan.fits) {
    plan = PlanAxes(painter, target, state, kFontSteps.back(), kTableLastScale, true, panelCount, anyData);
    if (!plan.fits) {
      AxesPlan bare = PlanAxes(painter, target, state, kFontSteps.back(), kTableLastScale, false, panelCount, anyData);
      if (bare.panelHeight > plan.panelHeight) plan = std::move(bare);
    }
  }
  const Fonts& fonts = plan.fonts;
  const double m = plan.m;
  const QRectF area = plan.area;
  const QRectF bottomArea(area.left(), area.bottom() - plan.bottomHeight, area.width(), plan.bottomHeight);
  const double labelLine = plan.labelLine;
  const double titleLine = plan.titleLine;
  const bool titlesAbove = plan.titlesAbove;
  const double plotTop = plan.plotTop;
  const double panelGap = plan.panelGap;
  const double panelHeight = plan.panelHeight;
  const bool barNames = plan.nameLines > 0;
  layout.labelLine = labelLine;

  // The same inset PlanAxes measured the titles in.
  DrawTitles(painter, state, fonts, target.adjusted(m, m * 0.6, -m, -m * 0.6), true);
  auto drawBottom = [&] {
    if (!plan.tables.blocks.empty()) {
      for (std::size_t i = 0; i < plan.tables.blocks.size(); ++i) {
        DrawBlock(painter, state, plan.tables.blocks[i], bottomArea.topLeft() + plan.tables.origins[i], fonts.base);
      }
    } else if (!plan.legend.empty()) {
      DrawLegend(painter, plan.legend, fonts.small, bottomArea);
    }
  };

  // Nothing to draw: no axes are made up for it; the plot area says so.
  if (!anyData) {
    layout.noData = true;
    layout.plotRect = QRectF(area.left(), plotTop, area.width(), panelHeight);
    DrawNoData(painter, layout.plotRect, fonts, state.noDataText);
    drawBottom();
    return layout;
  }

  // Example: a panel 200 tall with label lines of 12 gives 200 / 38.4, so 5 Y ticks are sought,
  // and never fewer than 2.
  const int yTickTarget = std::max(2, static_cast<int>(panelHeight / (labelLine * 3.2)));

  // Y ranges and tick labels; a panel without data has neither.
  std::array<Range, kMaxAxes> ranges{};
  std::array<std::vector<double>, kMaxAxes> yTicks{};
  double tickLabelWidth = 0;
  bool anyAxisTitle = false;
  for (int a = 0; a < axisCount; ++a) {
    const AxisSettings& axis = state.axes[Size(a)];
    anyAxisTitle = anyAxisTitle || !AxisTitle(axis).isEmpty();
    AxisData d = data[Size(a)];
    if (!d.any()) continue;
    // Bar panels always include 0, so bars rise from a zero baseline.
    if (bars) d.add(0);
    std::optional<double> fixedMin, fixedMax;
    if (axis.manualScaleControl == kScaleMinFixed || axis.manualScaleControl == kScaleBothFixed) {
      fixedMin = axis.manualMin;
    }
    if (axis.manualScaleControl == kScaleMaxFixed || axis.manualScaleControl == kScaleBothFixed) {
      fixedMax = axis.manualMax;
    }
    ranges[Size(a)] = NiceRange(d.lo, d.hi, yTickTarget, fixedMin, fixedMax);
    yTicks[Size(a)] = Ticks(ranges[Size(a)], yTickTarget);
    // Labels show values divided by 10^scaleForYData, and the step too. Example: scale 3, tick
    // 2000 and step 500 give step 0.5, so one decimal and the label "2.0".
    const double scale = std::pow(10.0, axis.scaleForYData);
    const double step = NiceStep(ranges[Size(a)].max - ranges[Size(a)].min, yTickTarget) / scale;
    for (double v : yTicks[Size(a)]) tickLabelWidth = std::max(tickLabelWidth, TextWidth(fonts.small, NumberLabel(v / scale, step)));
  }

  // The Y label column, plus a line for sideways axis titles when any axis has a title.
  const double left =
      area.left() + tickLabelWidth + m * 0.5 + (anyAxisTitle && !titlesAbove ? LineHeight(fonts.label) * 1.2 : 0);
  // X-Y graphs leave half a time label's width on the right, so the last X label centred on the
  // edge has room.
  const double right = area.right() - (bars ? 0 : TextWidth(fonts.small, QStringLiteral("00:00:00")) * 0.5);
  const double plotWidth = std::max(4.0, right - left);
  // One rectangle over every panel and the gaps between them.
  layout.plotRect = QRectF(left, plotTop, plotWidth, panelHeight * axisCount + panelGap * (axisCount - 1));

  // X range: the data's, or the range the program fixed.
  if (bars) {
    // Bars: each point is a group one unit wide, so X runs 0..points.
    layout.xMin = 0;
    layout.xMax = std::max(1, state.points);
    layout.barSlots = state.subsets * std::max(state.points, 1);
  } else {
    std::optional<double> fixedMin, fixedMax;
    if (state.manualScaleControlX == kScaleMinFixed || state.manualScaleControlX == kScaleBothFixed) {
      fixedMin = state.manualMinX;
    }
    if (state.manualScaleControlX == kScaleMaxFixed || state.manualScaleControlX == kScaleBothFixed) {
      fixedMax = state.manualMaxX;
    }
    const AxisData xd = xData.any() ? xData : AxisData{0, 1};
    if (state.dateTimeMode) {
      // Date axes keep the data's exact range. A single instant is widened by an hour (1/24 day)
      // each side.
      Range r{fixedMin.value_or(xd.lo), fixedMax.value_or(xd.hi)};
      if (!(r.min < r.max)) {
        r.min -= 1.0 / 24;
        r.max += 1.0 / 24;
      }
      layout.xMin = r.min;
      layout.xMax = r.max;
    } else {
      // About one tick per width of seven digits.
      const int xTickTarget = std::max(2, static_cast<int>(plotWidth / (TextWidth(fonts.small, QStringLiteral("0000000")))));
      const Range r = NiceRange(xd.lo, xd.hi, xTickTarget, fixedMin, fixedMax);
      layout.xMin = r.min;
      layout.xMax = r.max;
    }
  }

  // Panels.
  for (int a = 0; a < axisCount; ++a) {
    AxisPanel panel;
    panel.axis = a;
    // Example: panels 100 tall with a gap of 18 start at plotTop, plotTop + 118 and plotTop + 236.
    panel.rect = QRectF(left, plotTop + a * (panelHeight + panelGap), plotWidth, panelHeight);
    panel.yMin = ranges[Size(a)].min;
    panel.yMax = ranges[Size(a)].max;
    panel.hasData = data[Size(a)].any();
    layout.panels.push_back(panel);
  }

  // X ticks.
  std::vector<std::pair<double, std::pair<QString, QString>>> xTicks;
  if (!bars) {
    if (state.dateTimeMode) {
      // The widest date of the form: two-digit months and days.
      const double labelWidth = TextWidth(fonts.small, QDate(2000, 12, 28).toString(state.dateForm)) * 1.4;
      for (const auto& t : DateTicks({layout.xMin, layout.xMax}, plotWidth, labelWidth, state.dateForm)) {
        xTicks.push_back({t.x, {t.time, t.date}});
      }
    } else {
      const int xTickTarget = std::max(2, static_cast<int>(plotWidth / (TextWidth(fonts.small, QStringLiteral("0000000")))));
      const Range r{layout.xMin, layout.xMax};
      const double step = NiceStep(r.max - r.min, xTickTarget);
      for (double v : Ticks(r, xTickTarget)) xTicks.push_back({v, {NumberLabel(v, step), QString()}});
    }
  } else if (state.points > 1) {
    // With several points, ticks at the group centres are numbered from 1; one point has its bars
    // named instead.
    for (int j = 0; j < state.points; ++j) xTicks.push_back({j + 0.5, {QString::number(j + 1), QString()}});
  }

  // Panels: background, grid, frame; a panel without data says so.
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QPen gridPen(QColor(222, 222, 222), 0);
  for (const AxisPanel& panel : layout.panels) {
    painter.fillRect(panel.rect, QColor(252, 252, 252));
    painter.setPen(gridPen);
    for (double v : yTicks[Size(panel.axis)]) {
      // The same linear map as MakeMapper, in logical units.
      const double py = panel.rect.bottom() - (v - panel.yMin) / (panel.yMax - panel.yMin) * panel.rect.height();
      painter.drawLine(QPointF(panel.rect.left(), py), QPointF(panel.rect.right(), py));
    }
    for (const auto& tick : xTicks) {
      const double px = layout.XToPixel(tick.first);
      painter.drawLine(QPointF(px, panel.rect.top()), QPointF(px, panel.rect.bottom()));
    }
    if (!panel.hasData) DrawNoData(painter, panel.rect, fonts, state.noDataText);
  }

  // Series (X-Y) or bars.
  // Series are drawn in device pixels (one reduced column per pixel): the
  // painter's own transform, without the offset of a child widget inside
  // its window, which stays in force after resetTransform().
  const QTransform device = painter.combinedTransform();
  const double deviceScale = std::max(1e-6, std::abs(device.m11()));
  SeriesContext ctx{state, painter, fonts, options};
  ctx.deviceScale = deviceScale;
  // Example: base 11 at deviceScale 2 gives floor(2) = 2 pixels; base 10 at scale 1 gives
  // floor(0.91) = 0, raised to 1.
  ctx.lineWidth = std::max(1.0, std::floor(fonts.base * deviceScale / 11.0));
  // Column units from the options are scaled to device pixels; without them a column is one pixel.
  ctx.columnWidth = options.columnUnits > 0 ? std::max(1.0, options.columnUnits * deviceScale) : 1.0;
  if (!bars) {
    for (const AxisPanel& panel : layout.panels) {
      // Panels without data or with an empty range are skipped, since MakeMapper divides by the
      // range.
      if (!panel.hasData || !(layout.xMax > layout.xMin) || !(panel.yMax > panel.yMin)) continue;
      const Mapper map = MakeMapper(panel.rect, layout.xMin, layout.xMax, panel.yMin, panel.yMax, device);
      painter.save();
      // Series are drawn in device pixels, clipped one pixel beyond the panel's device rectangle;
      // restore brings back the transform and clip.
      painter.resetTransform();
      painter.setClipRect(device.mapRect(panel.rect).adjusted(-1, -1, 1, 1));
      if (state.axes[Size(panel.axis)].plottingMethod == method::kArea) {
        // Every fill first, then every outline, opaque, over all the fills:
        // where many fills overlap, each series still shows its line. The
        // more series share the panel, the lighter each fill.
        std::vector<std::pair<int, TracedSeries>> traced;
        for (int s = 0; s < state.subsets; ++s) {
          if (std::clamp(state.AxisOfSubset(s), 0, axisCount - 1) != panel.axis) continue;
          traced.emplace_back(s, TraceSeries(ctx, s, panel, map));
        }
        const double shared = static_cast<double>(std::max<std::size_t>(traced.size(), 1));
        // Example: 2 series keep alpha 90, 8 get 90 * 0.5 = 45, and 50 would get about 18, raised
        // to 28.
        const int alpha = std::clamp(static_cast<int>(std::lround(90 * std::sqrt(2.0 / shared))), 28, 90);
        for (const AreaPart part : {AreaPart::Fill, AreaPart::Outline}) {
          for (const auto& [s, series] : traced) DrawSeries(ctx, s, panel, map, layout.xMin, layout.xMax, series, part, alpha);
        }
      } else {
        for (int s = 0; s < state.subsets; ++s) {
          if (std::clamp(state.AxisOfSubset(s), 0, axisCount - 1) != panel.axis) continue;
          DrawSeries(ctx, s, panel, map, layout.xMin, layout.xMax, TraceSeries(ctx, s, panel, map));
        }
      }
      painter.restore();
    }
  } else if (state.subsets > 0) {
    // Each panel spreads its own bars across its width, each named under
    // it; where the shares are too narrow for a name, every k-th bar is
    // named in the room of k.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A name needs at least the width of three digits.
    const double leastName = TextWidth(fonts.small, QStringLiteral("000"));
    for (int s = 0; s < state.subsets; ++s) {
      const BarSlot slot = BarSlotOf(state, layout, s);
      const AxisPanel& panel = layout.panels[Size(slot.axis)];
      // Bars rise from 0, or from the panel's nearer end when 0 lies outside it.
      const double base = std::clamp(0.0, panel.yMin, panel.yMax);
      auto toY = [&](double v) {
        // Values beyond a fixed range are clamped, so a bar ends at the panel's edge.
        return panel.rect.bottom() - (std::clamp(v, panel.yMin, panel.yMax) - panel.yMin) / (panel.yMax - panel.yMin) *
                                         panel.rect.height();
      };
      const QColor color = state.ColorOfSubset(s);
      // Example: names needing 18 with shares of 7 give a stride of ceil(2.57) = 3. Bars at index
      // 0, 3, 6 are named, with 7 + 2 * 7 / 0.94 ≈ 21.9 of width.
      const int stride = std::max(1, static_cast<int>(std::ceil(leastName / std::max(slot.nameWidth, 1e-6) - 1e-9)));
      for (int j = 0; j < std::max(state.points, 1); ++j) {
        const double x = slot.Left(layout, j);
        if (barNames && slot.index % stride == 0) {
          const double width = slot.nameWidth + (stride - 1) * slot.nameWidth / 0.94;
          const QStringList lines = FitLines(fonts.small, BarName(state, s), width, plan.nameLines);
          painter.setFont(fonts.small);
          painter.setPen(Qt::black);
          const double centre = x + slot.width / 2;
          for (int k = 0; k < lines.size(); ++k) {
            const double w = TextWidth(fonts.small, lines[k]);
            const QRectF box(centre - w / 2, panel.rect.bottom() + m * 0.3 + k * labelLine, w, labelLine);
            painter.drawText(box.adjusted(-1, 0, 1, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, lines[k]);
            // The name boxes go to the layout with the tick labels.
            layout.barNames.push_back(box);
          }
        }
        const double v = state.Y(s, j);
        // A null value still gets its name, but no bar; a panel without data gets no bars.
        if (IsNull(v, state.nullDataValue) || !panel.hasData) continue;
        const QRectF bar(QPointF(x, std::min(toY(v), toY(base))), QPointF(x + slot.width, std::max(toY(v), toY(base))));
        painter.fillRect(bar, color);
        painter.setPen(QPen(color.darker(140), 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(bar);
      }
    }
  }

  // Frames, Y ticks, axis titles. Tick labels too close to the one below
  // are left out.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  for (const AxisPanel& panel : layout.panels) {
    painter.setPen(QPen(QColor(90, 90, 90), 0));
    painter.drawRect(panel.rect);
    const AxisSettings& axis = state.axes[Size(panel.axis)];
    const double scale = std::pow(10.0, axis.scaleForYData);
    const double step = NiceStep(panel.yMax - panel.yMin, yTickTarget) / scale;
    painter.setFont(fonts.small);
    painter.setPen(Qt::black);
    // Ticks run upward, so each label is checked against the last drawn below it; a label within
    // 1.05 lines of it is left out.
    std::optional<double> lastLabel;
    for (double v : yTicks[Size(panel.axis)]) {
      const double py = panel.rect.bottom() - (v - panel.yMin) / (panel.yMax - panel.yMin) * panel.rect.height();
      painter.drawLine(QPointF(panel.rect.left() - m * 0.25, py), QPointF(panel.rect.left(), py));
      if (lastLabel && std::abs(*lastLabel - py) < labelLine * 1.05) continue;
      const QString text = NumberLabel(v / scale, step);
      const double w = TextWidth(fonts.small, text);
      const QRectF box(panel.rect.left() - m * 0.35 - w, py - labelLine / 2, w, labelLine);
      painter.drawText(box.adjusted(-1, 0, 0, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
      layout.tickLabels.push_back(box);
      lastLabel = py;
    }
    const QString title = AxisTitle(axis);
    if (!title.isEmpty() && titlesAbove) {
      painter.setFont(fonts.label);
      // Clear of the highest tick label, which ends at the panel's left edge.
      const QRectF line(panel.rect.left() + m * 0.5, panel.rect.top() - titleLine, panel.rect.width() - m * 0.5, titleLine);
      const QString shown = QFontMetricsF(fonts.label).elidedText(title, Qt::ElideRight, line.width());
      painter.drawText(line,
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    } else if (!title.isEmpty()) {
      painter.save();
      painter.setFont(fonts.label);
      // The origin moves to the area's left edge at the panel's middle, and the rotation makes the
      // text run upward, centred on the panel.
      painter.translate(area.left(), panel.rect.center().y());
      painter.rotate(-90);
      const QString shown = QFontMetricsF(fonts.label).elidedText(title, Qt::ElideRight, panel.rect.height() + panelGap);
      painter.drawText(QRectF(-panel.rect.height(), 0, panel.rect.height() * 2, LineHeight(fonts.label)),
                       Qt::AlignHCenter | Qt::AlignTop, shown);
      painter.restore();
    }
  }

  // X tick labels under the last panel; one that would run into the one
  // before is left out.
  const double xLabelTop = layout.plotRect.bottom() + m * 0.3;
  painter.setFont(fonts.small);
  painter.setPen(Qt::black);
  // One last box per label row, times and dates, so each row is thinned on its own.
  std::array<std::optional<QRectF>, 2> lastX;
  for (const auto& tick : xTicks) {
    const double px = layout.XToPixel(tick.first);
    painter.drawLine(QPointF(px, layout.plotRect.bottom()), QPointF(px, layout.plotRect.bottom() + m * 0.25));
    const QString* texts[] = {&tick.second.first, &tick.second.second};
    for (std::size_t k = 0; k < 2; ++k) {
      const QString& text = *texts[k];
      if (text.isEmpty()) continue;
      const double w = TextWidth(fonts.small, text);
      // Right of the Y tick labels, which end a little left of the plot.
      const double from = std::max(px - w / 2, layout.plotRect.left() - m * 0.3);
      const QRectF box(from, xLabelTop + static_cast<double>(k) * labelLine, w, labelLine);
      // A label is left out when it starts less than 0.3 of a line after the last one drawn in its
      // row.
      if (lastX[k] && box.left() < lastX[k]->right() + labelLine * 0.3) continue;
      painter.drawText(box.adjusted(-1, 0, 1, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
      layout.tickLabels.push_back(box);
      lastX[k] = box;
    }
  }
  if (!state.xAxisLabel.isEmpty()) {
    painter.setFont(fonts.label);
    const double h = LineHeight(fonts.label);
    // The X axis title sits just above the tables or legend, else at the area's bottom.
    const double bottom = plan.bottomHeight > 0 ? bottomArea.top() - m * 0.6 : area.bottom();
    painter.drawText(QRectF(layout.plotRect.left(), bottom - h, layout.plotRect.width(), h),
                     Qt::AlignHCenter | Qt::AlignVCenter, state.xAxisLabel);
  }

  // Vertical lines across every panel.
  if (!bars) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    // At least 2 units thick; lines outside the X range are skipped.
    painter.setPen(QPen(QColor(170, 0, 0), std::max(2.0, fonts.base / 6.0)));
    for (double x : state.verticalLines) {
      if (x < layout.xMin || x > layout.xMax) continue;
      const double px = layout.XToPixel(x);
      painter.drawLine(QPointF(px, layout.plotRect.top()), QPointF(px, layout.plotRect.bottom()));
    }
  }

  drawBottom();
  return layout;
}

// ---------------------------------------------------------------- pies

GraphLayout PaintPie(QPainter& painter, const QRectF& target, const GraphState& state, const PaintOptions& options,
                     const Fonts& fonts) {
  GraphLayout layout;
  const double m = fonts.base * 0.8;
  QRectF area = target.adjusted(m, m * 0.6, -m, -m * 0.6);
  area.setTop(area.top() + DrawTitles(painter, state, fonts, area, true) + m * 0.3);
  if (state.subsets <= 0) return layout;
  // pieShown counts from 1 and is clamped to the subsets, so out-of-range values show the first or
  // last pie.
  const int pie = std::clamp(state.pieShown, 1, state.subsets) - 1;

  const QString pieLabel = state.Text(state.subsetLabels, pie);
  // A caption row is kept when there is a label, or on screen when there are pies to step through.
  const double navHeight = (options.interactive && state.subsets > 1) || !pieLabel.isEmpty() ? LineHeight(fonts.label) * 1.4 : 0;
  // The pie takes 58% of the width; the slice legend takes the rest beyond a margin.
  const QRectF pieArea(area.left(), area.top(), area.width() * 0.58, area.height() - navHeight);
  const QRectF legendArea(pieArea.right() + m, area.top(), area.right() - pieArea.right() - m, area.height());

  double total = 0;
  for (int j = 0; j < state.points; ++j) {
    const double v = state.Y(pie, j);
    // Only positive, finite, non-null values count toward the total and get slices.
    if (v > 0 && std::isfinite(v) && v != state.nullDataValue) total += v;
  }
  // Slivers alone (slices kept only for their labels) are no pie.
  const bool anySlice = state.HoldsValue();
  auto colorOf = [&](int j) {
    // A valid point colour overrides the subset palette for that slice.
    const QColor c = state.pointColors.size() > Size(j) ? state.pointColors[Size(j)] : QColor();
    return c.isValid() ? c : state.ColorOfSubset(j);
  };

  const double d = std::max(4.0, std::min(pieArea.width(), pieArea.height()) * 0.92);
  const QRectF circle(pieArea.center().x() - d / 2, pieArea.center().y() - d / 2, d, d);
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (anySlice) {
    // Qt pie angles are sixteenths of a degree. Drawing starts at 90 degrees, straight up, and
    // negative spans run clockwise. Example: values 1 and 3 give spans of -1440 and -4320.
    double angle = 90 * 16;
    for (int j = 0; j < state.points; ++j) {
      const double v = state.Y(pie, j);
      if (!(v > 0) || !std::isfinite(v) || v == state.nullDataValue) continue;
      const double span = -v / total * 360 * 16;
      painter.setPen(QPen(Qt::white, std::max(1.0, fonts.base / 10)));
      painter.setBrush(colorOf(j));
      painter.drawPie(circle, static_cast<int>(std::lround(angle)), static_cast<int>(std::lround(span)));
      // The angle sums unrounded spans, so rounding each slice does not drift around the circle.
      angle += span;
    }
  } else {
    layout.noData = true;
    DrawNoData(painter, pieArea, fonts, state.noDataText);
  }

  // Legend of the slices.
  const QFontMetricsF metrics(fonts.label);
  // The legend is centred vertically when all its rows fit; rows past the bottom are not drawn.
  double y = legendArea.top() + std::max(0.0, (legendArea.height() - state.points * metrics.height() * 1.3) / 2);
  painter.setFont(fonts.label);
  for (int j = 0; j < state.points && y + metrics.height() <= legendArea.bottom() + 1; ++j) {
    const double v = state.Y(pie, j);
    // Example: 1 of a total of 4 shows as 25.0%; nulls and non-positive values show 0.0%.
    const double share = total > 0 && v > 0 && v != state.nullDataValue ? v / total * 100 : 0;
    const double s = metrics.height() * 0.7;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorOf(j));
    painter.drawRect(QRectF(legendArea.left(), y + (metrics.height() - s) / 2, s, s));
    painter.setPen(Qt::black);
    QString text = state.Text(state.pointLabels, j);
    if (anySlice) text += QStringLiteral("  ") + QLocale(QLocale::English).toString(share, 'f', 1) + QLatin1Char('%');
    painter.drawText(QRectF(legendArea.left() + metrics.height(), y, legendArea.width() - metrics.height(), metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text, Qt::ElideMiddle, legendArea.width() - metrics.height()));
    y += metrics.height() * 1.3;
  }

  // The pie's label and, on screen, the navigation between pies.
  const QRectF nav(pieArea.left(), pieArea.bottom(), pieArea.width(), navHeight);
  painter.setFont(fonts.label);
  painter.setPen(Qt::black);
  QString caption = pieLabel;
  if (options.interactive && state.subsets > 1) {
    // Example: the second of five pies reads "2 / 5".
    const QString count = QStringLiteral("%1 / %2").arg(pie + 1).arg(state.subsets);
    caption = caption.isEmpty() ? count : caption + QStringLiteral("  ") + count;
    const double w = nav.height() * 1.4;
    // The buttons' rectangles go to the layout so clicks can step between pies.
    layout.piePrevious = QRectF(nav.left(), nav.top(), w, nav.height());
    layout.pieNext = QRectF(nav.right() - w, nav.top(), w, nav.height());
    painter.setBrush(QColor(230, 234, 240));
    painter.setPen(QPen(QColor(120, 120, 120), 0));
    painter.drawRect(layout.piePrevious.adjusted(1, 1, -1, -1));
    painter.drawRect(layout.pieNext.adjusted(1, 1, -1, -1));
    painter.setPen(Qt::black);
    painter.drawText(layout.piePrevious, Qt::AlignCenter, QStringLiteral("<"));
    painter.drawText(layout.pieNext, Qt::AlignCenter, QStringLiteral(">"));
  }
  if (!caption.isEmpty()) painter.drawText(nav, Qt::AlignCenter, caption);
  return layout;
}

// Projects p onto the segment, clamped to its ends. A zero-length segment gives the distance to a.
double DistanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF ab = b - a;
  const double len2 = QPointF::dotProduct(ab, ab);
  double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const QPointF q = a + ab * t;
  return std::hypot(p.x() - q.x(), p.y() - q.y());
}

}  // namespace

double GraphLayout::XToPixel(double x) const {
  // An empty X range maps everything to the plot's left edge.
  if (!(xMax > xMin)) return plotRect.left();
  return plotRect.left() + (x - xMin) / (xMax - xMin) * plotRect.width();
}

double GraphLayout::PixelToX(double pixel) const {
  // The inverse of XToPixel; a plot without width gives xMin.
  if (plotRect.width() <= 0) return xMin;
  return xMin + (pixel - plotRect.left()) / plotRect.width() * (xMax - xMin);
}

const AxisPanel* GraphLayout::PanelAt(QPointF point) const {
  // The first panel whose rectangle, edges included, holds the point.
  for (const AxisPanel& panel : panels) {
    if (panel.rect.contains(point)) return &panel;
  }
  return nullptr;
}

GraphLayout PaintGraph(QPainter& painter, const QRectF& target, const GraphState& state, const PaintOptions& options) {
  // Save, clip and restore around the drawing leave the caller's painter state and clip as they
  // were, whatever the graph draws.
  painter.save();
  painter.setClipRect(target, Qt::IntersectClip);
  painter.fillRect(target, Qt::white);
  // Pepco draws a pie with fonts for this target; every other kind draws the axes graph.
  GraphLayout layout = state.kind == GraphKind::Pepco ? PaintPie(painter, target, state, options, MakeFonts(state, target))
                                                       : PaintAxesGraph(painter, target, state, options);
  painter.restore();
  return layout;
}

int HitVerticalLine(const GraphState& state, const GraphLayout& layout, QPointF point, double tolerance) {
  // Only Pesgo graphs have vertical lines to hit.
  if (!layout.HasXAxis() || state.kind != GraphKind::Pesgo) return -1;
  if (point.y() < layout.plotRect.top() - tolerance || point.y() > layout.plotRect.bottom() + tolerance) return -1;
  int best = -1;
  double bestDistance = tolerance;
  for (std::size_t i = 0; i < state.verticalLines.size(); ++i) {
    const double x = state.verticalLines[i];
    if (x < layout.xMin || x > layout.xMax) continue;
    const double distance = std::abs(layout.XToPixel(x) - point.x());
    // The nearest line within tolerance; on a tie the later index wins, since the comparison
    // allows equality.
    if (distance <= bestDistance) {
      best = Index(i);
      bestDistance = distance;
    }
  }
  return best;
}

int HitSubset(const GraphState& state, const GraphLayout& layout, QPointF point, double tolerance) {
  const AxisPanel* panel = layout.PanelAt(point);
  if (!panel) return -1;
  const int axisCount = static_cast<int>(layout.panels.size());
  // Bars are hit by X alone: the first subset of this panel whose bar spans the point's x in any
  // group.
  if (state.kind == GraphKind::Pego) {
    for (int s = 0; s < state.subsets; ++s) {
      const BarSlot slot = BarSlotOf(state, layout, s);
      if (slot.axis != panel->axis) continue;
      for (int j = 0; j < std::max(state.points, 1); ++j) {
        const double x = slot.Left(layout, j);
        if (point.x() >= x && point.x() <= x + slot.width) return s;
      }
    }
    return -1;
  }
  int best = -1;
  double bestDistance = tolerance;
  // The same mapping the panels are drawn with, in logical units and without reduction.
  auto toPixel = [&](double x, double y) {
    return QPointF(layout.XToPixel(x),
                   panel->rect.bottom() - (y - panel->yMin) / (panel->yMax - panel->yMin) * panel->rect.height());
  };
  for (int s = 0; s < state.subsets; ++s) {
    if (std::clamp(state.AxisOfSubset(s), 0, axisCount - 1) != panel->axis) continue;
    std::optional<QPointF> previous;
    for (int j = 0; j < state.points; ++j) {
      const double x = state.X(s, j);
      const double y = state.Y(s, j);
      if (IsNull(x, state.nullDataValueX) || IsNull(y, state.nullDataValue)) {
        previous.reset();
        continue;
      }
      const QPointF p = toPixel(x, y);
      // A point is measured against the segment from the previous non-null point; the first point
      // of a run counts as a point.
      const double distance = previous ? DistanceToSegment(point, *previous, p) : std::hypot(point.x() - p.x(), point.y() - p.y());
      // Equal distances go to the later subset.
      if (distance <= bestDistance) {
        best = s;
        bestDistance = distance;
      }
      previous = p;
    }
  }
  return best;
}

}  // namespace platform::graph
