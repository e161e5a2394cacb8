// The graph controls: `Pesgo` (X-Y graph, X values numbers or OLE dates),
// `Pego` (bars) and `Pepco` (pies). A graph is a model of the settings the
// chart builders write and read back; action 0 publishes an immutable
// snapshot of it, and only snapshots are ever painted (graph_painter.h), so
// a half-built chart never reaches the screen, a printer or a file.
//
// Settings that belong to one Y axis address the axis named by
// WorkingAxis() at the time they are set or read; table-annotation settings
// address the table named by WorkingTable(). Values read back exactly as set.
// A data cell that was never set (padding, or an index out of range) reads
// kNullData.
#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace platform::graph {

enum class GraphKind { Pesgo, Pego, Pepco };

// The null-data value: a point holding it is not drawn.
inline constexpr double kNullData = -9999.0;
// A pie slice this small or smaller is only a sliver kept for its label and
// colour: a pie of such slices alone has nothing to show.
inline constexpr double kPieSliver = 1e-8;
// Stacked Y axes sharing the X axis.
inline constexpr int kMaxAxes = 5;

// Action commands.
inline constexpr int kActionApply = 0;   // publish a snapshot and redraw
inline constexpr int kActionReset = 20;  // every setting back to its default

// Plotting methods (the constants the chart styles store).
namespace method {
inline constexpr int kLine = 0;
inline constexpr int kPoint = 1;
inline constexpr int kStick = 2;
inline constexpr int kPointsBestFitLine = 3;
inline constexpr int kPointsBestFitCurve = 4;
inline constexpr int kPointsSpline = 5;
inline constexpr int kSpline = 6;
inline constexpr int kPointsLine = 8;
inline constexpr int kArea = 9;
inline constexpr int kBar = 10;
inline constexpr int kStep = 12;
inline constexpr int kRibbon = 13;  // a thick band: the time-alignment bars
}  // namespace method

// Manual scale control of an axis.
inline constexpr int kScaleAuto = 0;
inline constexpr int kScaleMinFixed = 1;
inline constexpr int kScaleMaxFixed = 2;
inline constexpr int kScaleBothFixed = 3;

// Font-size constants.
inline constexpr int kFontLarge = 0;
inline constexpr int kFontMedium = 1;
inline constexpr int kFontSmall = 2;

// Table-annotation cell types drawn as a colour symbol (TAColor); type 0 is
// a text cell.
namespace cell {
inline constexpr int kText = 0;
inline constexpr int kNoDataSymbol = 26;  // hollow square
inline constexpr int kZeroSymbol = 27;    // dash
inline constexpr int kSolidSymbol = 37;   // filled square
}  // namespace cell

// A 32-bit RGB value (red + 256 x green + 65536 x blue) as a colour.
QColor ColorFromRgbValue(std::uint32_t value);

// One Y axis.
struct AxisSettings {
  QString label;           // YAxisLabel
  int plottingMethod = method::kLine;
  int scaleForYData = 0;   // values shown divided by 10^scaleForYData
  int manualScaleControl = kScaleAuto;
  double manualMin = 0;
  double manualMax = 0;
};

struct TableCell {
  QString text;          // TAText
  QString font;          // TAFonts: a font name; empty is the label font
  int justification = 0;  // TAJustification: 0 left, 1 centre, 2 right
  QColor color;          // TAColor: the symbol colour, or the text colour of a text cell
  int type = cell::kText;  // TAType
};

// One table annotation. Where it is drawn (by `location`, TALocation):
// 100 + a is the table of axis a, 200 + a and 400 + a a caption line over
// it; any other location is drawn after the axis tables, in table order.
struct TableAnnotation {
  int rows = 0;
  int columns = 0;
  std::map<int, int> columnWidth;  // TAColumnWidth: in characters; unset = fit
  std::map<std::pair<int, int>, TableCell> cells;  // (row, column)
  int textSize = 100;  // TATextSize: percent of the label font
  int axisLocation = 0;
  int border = 0;       // 0 none, else a frame
  int location = 0;
  int headerRows = 0;
  bool headerColumn = false;
  bool show = false;  // ShowTableAnnotation

  const TableCell* Cell(int row, int column) const;
};

// Everything a graph holds. Published snapshots are this record, frozen.
struct GraphState {
  GraphKind kind = GraphKind::Pesgo;

  QString mainTitle;
  QString subTitle;
  std::vector<QString> multiSubTitles;  // extra lines under the title, by index
  QString xAxisLabel;

  QString mainTitleFont = QStringLiteral("Arial");
  QString subTitleFont = QStringLiteral("Arial");
  QString labelFont = QStringLiteral("Arial");
  int fontSize = kFontSmall;
  int characterSet = 1;

  int subsets = 0;
  int points = 0;  // points per subset
  // Row-major by subset: subsets x points cells.
  std::vector<double> y;
  std::vector<double> x;  // Pesgo only
  double nullDataValue = kNullData;
  double nullDataValueX = kNullData;
  bool dateTimeMode = false;  // X values are OLE dates
  // How dates on a date X axis are written (a QDate format): the locale's
  // short date form where the locale code sets one.
  QString dateForm = QStringLiteral("yyyy-MM-dd");

  std::vector<QString> subsetLabels;
  std::vector<QColor> subsetColors;
  std::vector<int> subsetStyleCodes;
  std::vector<QString> graphAnnotationText;

  // Pepco: one set of point labels and colours for every pie.
  std::vector<QString> pointLabels;
  std::vector<QColor> pointColors;
  int pieShown = 1;  // 1-based

  std::array<int, kMaxAxes> multiAxesSubsets{};
  std::array<AxisSettings, kMaxAxes> axes{};
  int workingAxis = 0;

  std::map<int, TableAnnotation> tables;
  int workingTable = 0;

  // X range fixed by the program (Pesgo).
  int manualScaleControlX = kScaleAuto;
  double manualMinX = 0;
  double manualMaxX = 0;
  bool zoomed = false;

  std::vector<double> verticalLines;  // X positions
  bool showLegend = true;  // a legend of subsets when no table annotation is shown
  // What the graph says where it has nothing to draw, in the language of
  // its host; empty, it says nothing. A reset keeps it.
  QString noDataText;

  // Filled in published snapshots only: per subset the lowest and highest
  // drawn Y and X, so that a redraw need not walk the data for its scales.
  struct Extent {
    double yMin, yMax, xMin, xMax;  // +inf/-inf when the subset has no point
  };
  std::vector<Extent> extents;
  void ComputeExtents();

  // Whether the graph has anything to draw: a point with both values (X-Y),
  // a bar, or in the pie shown a slice larger than a sliver.
  bool HoldsValue() const;

  double Y(int subset, int point) const;
  double X(int subset, int point) const;
  // The axis a subset is drawn on (subsets taken in order by MultiAxesSubsets,
  // axis 0 first; subsets beyond them go with the last axis in use).
  int AxisOfSubset(int subset) const;
  // The number of axes in use (1 to 5).
  int AxisCount() const;
  // The colour a subset is drawn in (a default colour when none was set).
  QColor ColorOfSubset(int subset) const;
  QString Text(const std::vector<QString>& list, int index) const;
};

using GraphSnapshot = std::shared_ptr<const GraphState>;

class Graph : public QObject {
  Q_OBJECT
  // The control type name, and the font settings the locale code sets by name.
  Q_PROPERTY(QString controlType READ ControlType CONSTANT)
  Q_PROPERTY(QString MainTitleFont READ MainTitleFont WRITE SetMainTitleFont)
  Q_PROPERTY(QString SubTitleFont READ SubTitleFont WRITE SetSubTitleFont)
  Q_PROPERTY(QString LabelFont READ LabelFont WRITE SetLabelFont)
  Q_PROPERTY(int CharacterSet READ CharacterSet WRITE SetCharacterSet)
  Q_PROPERTY(QString DateForm READ DateForm WRITE SetDateForm)
  Q_PROPERTY(QString NoDataText READ NoDataText WRITE SetNoDataText)

 public:
  explicit Graph(GraphKind kind, QObject* parent = nullptr);

  GraphKind Kind() const { return state_.kind; }
  QString ControlType() const;  // "Pesgo", "Pego" or "Pepco"

  // The control: visibility, position and size (followed by a GraphView).
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  void SetGeometry(const QRect& rect);
  QRect Geometry() const { return geometry_; }

  // Action commands (PEactions): kActionApply publishes a snapshot and
  // redraws; kActionReset restores every setting's default (the control's
  // visibility, geometry, text for no data and the published snapshot stay). Other codes do
  // nothing here: copy, export and printing are graph_export.h.
  void Action(int code);
  // The last published snapshot (an empty graph before the first apply).
  GraphSnapshot Snapshot() const { return published_; }
  // The settings as they stand now, unpublished.
  const GraphState& State() const { return state_; }

  // Titles.
  void SetMainTitle(const QString& text) { state_.mainTitle = text; }
  QString MainTitle() const { return state_.mainTitle; }
  void SetSubTitle(const QString& text) { state_.subTitle = text; }
  QString SubTitle() const { return state_.subTitle; }
  void SetMultiSubTitles(int index, const QString& text);
  QString MultiSubTitles(int index) const { return state_.Text(state_.multiSubTitles, index); }
  void SetXAxisLabel(const QString& text) { state_.xAxisLabel = text; }
  QString XAxisLabel() const { return state_.xAxisLabel; }

  // Fonts: font names, the font-size constant, the character set.
  void SetMainTitleFont(const QString& name) { state_.mainTitleFont = name; }
  QString MainTitleFont() const { return state_.mainTitleFont; }
  void SetSubTitleFont(const QString& name) { state_.subTitleFont = name; }
  QString SubTitleFont() const { return state_.subTitleFont; }
  void SetLabelFont(const QString& name) { state_.labelFont = name; }
  QString LabelFont() const { return state_.labelFont; }
  void SetFontSize(int constant) { state_.fontSize = constant; }
  int FontSize() const { return state_.fontSize; }
  void SetCharacterSet(int charset) { state_.characterSet = charset; }
  int CharacterSet() const { return state_.characterSet; }
  // The date form of a date X axis; an empty form keeps year-month-day.
  void SetDateForm(const QString& form) { state_.dateForm = form.isEmpty() ? QStringLiteral("yyyy-MM-dd") : form; }
  QString DateForm() const { return state_.dateForm; }
  // What the graph says where it has nothing to draw ("No data" in the
  // host's language; empty: nothing).
  void SetNoDataText(const QString& text) { state_.noDataText = text; }
  QString NoDataText() const { return state_.noDataText; }

  // Data. Changing a count keeps the cells that still fit; new cells hold
  // kNullData.
  void SetSubsets(int count);
  int Subsets() const { return state_.subsets; }
  void SetPoints(int count);  // points per subset
  int Points() const { return state_.points; }
  void SetYData(int subset, int point, double value);
  double YData(int subset, int point) const { return state_.Y(subset, point); }
  void SetXData(int subset, int point, double value);
  double XData(int subset, int point) const { return state_.X(subset, point); }
  // A whole subset at once from point 0 (values beyond Points() are dropped).
  void SetYData(int subset, std::span<const double> values);
  void SetXData(int subset, std::span<const double> values);
  void SetNullDataValue(double value) { state_.nullDataValue = value; }
  double NullDataValue() const { return state_.nullDataValue; }
  void SetNullDataValueX(double value) { state_.nullDataValueX = value; }
  double NullDataValueX() const { return state_.nullDataValueX; }
  void SetDateTimeMode(bool dates) { state_.dateTimeMode = dates; }
  bool DateTimeMode() const { return state_.dateTimeMode; }

  // Per subset.
  void SetSubsetLabel(int subset, const QString& text);
  QString SubsetLabel(int subset) const { return state_.Text(state_.subsetLabels, subset); }
  void SetSubsetColors(int subset, const QColor& color);
  QColor SubsetColors(int subset) const;
  void SetSubsetStyleCode(int subset, int code);
  int SubsetStyleCode(int subset) const;
  void SetGraphAnnotationText(int subset, const QString& text);
  QString GraphAnnotationText(int subset) const { return state_.Text(state_.graphAnnotationText, subset); }

  // Pepco: point labels and colours (shared by every pie), the pie shown
  // (1-based). Setting the pie from code sends no pieChanged.
  void SetPointLabel(int point, const QString& text);
  QString PointLabel(int point) const { return state_.Text(state_.pointLabels, point); }
  void SetPointColor(int point, const QColor& color);
  QColor PointColor(int point) const;
  void SetPieShown(int pie) { state_.pieShown = pie; }
  int PieShown() const { return state_.pieShown; }

  // Y axes.
  void SetMultiAxesSubsets(int axis, int count);
  int MultiAxesSubsets(int axis) const;
  void SetWorkingAxis(int axis);
  int WorkingAxis() const { return state_.workingAxis; }
  void SetYAxisLabel(const QString& text) { WorkAxis().label = text; }
  QString YAxisLabel() const { return WorkAxis().label; }
  void SetPlottingMethod(int method) { WorkAxis().plottingMethod = method; }
  int PlottingMethod() const { return WorkAxis().plottingMethod; }
  void SetScaleForYData(int exponent) { WorkAxis().scaleForYData = exponent; }
  int ScaleForYData() const { return WorkAxis().scaleForYData; }
  void SetManualScaleControlY(int control) { WorkAxis().manualScaleControl = control; }
  int ManualScaleControlY() const { return WorkAxis().manualScaleControl; }
  void SetManualMinY(double value) { WorkAxis().manualMin = value; }
  double ManualMinY() const { return WorkAxis().manualMin; }
  void SetManualMaxY(double value) { WorkAxis().manualMax = value; }
  double ManualMaxY() const { return WorkAxis().manualMax; }
  const AxisSettings& Axis(int axis) const;

  // Table annotations.
  void SetWorkingTable(int table);
  int WorkingTable() const { return state_.workingTable; }
  void SetTARows(int rows) { WorkTable().rows = rows; }
  int TARows() const { return ReadTable().rows; }
  void SetTAColumns(int columns) { WorkTable().columns = columns; }
  int TAColumns() const { return ReadTable().columns; }
  void SetTAColumnWidth(int column, int width) { WorkTable().columnWidth[column] = width; }
  int TAColumnWidth(int column) const;
  void SetTAText(int row, int column, const QString& text) { WorkCell(row, column).text = text; }
  QString TAText(int row, int column) const { return ReadCell(row, column).text; }
  void SetTAFonts(int row, int column, const QString& font) { WorkCell(row, column).font = font; }
  QString TAFonts(int row, int column) const { return ReadCell(row, column).font; }
  void SetTAJustification(int row, int column, int value) { WorkCell(row, column).justification = value; }
  int TAJustification(int row, int column) const { return ReadCell(row, column).justification; }
  void SetTAColor(int row, int column, const QColor& color) { WorkCell(row, column).color = color; }
  QColor TAColor(int row, int column) const { return ReadCell(row, column).color; }
  void SetTAType(int row, int column, int type) { WorkCell(row, column).type = type; }
  int TAType(int row, int column) const { return ReadCell(row, column).type; }
  void SetTATextSize(int percent) { WorkTable().textSize = percent; }
  int TATextSize() const { return ReadTable().textSize; }
  void SetTAAxisLocation(int value) { WorkTable().axisLocation = value; }
  int TAAxisLocation() const { return ReadTable().axisLocation; }
  void SetTABorder(int value) { WorkTable().border = value; }
  int TABorder() const { return ReadTable().border; }
  void SetTALocation(int value) { WorkTable().location = value; }
  int TALocation() const { return ReadTable().location; }
  void SetTAHeaderRows(int rows) { WorkTable().headerRows = rows; }
  int TAHeaderRows() const { return ReadTable().headerRows; }
  void SetTAHeaderColumn(bool on) { WorkTable().headerColumn = on; }
  bool TAHeaderColumn() const { return ReadTable().headerColumn; }
  void SetShowTableAnnotation(bool on) { WorkTable().show = on; }
  bool ShowTableAnnotation() const { return ReadTable().show; }
  // Drops the working table: its cells, widths and settings go, and
  // Table() gives nullptr for it until something is set on it again.
  void ClearWorkingTable() { state_.tables.erase(state_.workingTable); }
  // A table by number, or nullptr when nothing was set on it.
  const TableAnnotation* Table(int table) const;

  // X range fixed by the program, and the zoomed flag.
  void SetManualScaleControlX(int control) { state_.manualScaleControlX = control; }
  int ManualScaleControlX() const { return state_.manualScaleControlX; }
  void SetManualMinX(double value) { state_.manualMinX = value; }
  double ManualMinX() const { return state_.manualMinX; }
  void SetManualMaxX(double value) { state_.manualMaxX = value; }
  double ManualMaxX() const { return state_.manualMaxX; }
  // Both ends at once (control kScaleBothFixed).
  void SetXRange(double min, double max);
  void SetZoomed(bool zoomed) { state_.zoomed = zoomed; }
  bool Zoomed() const { return state_.zoomed; }

  // Vertical lines at X positions (index from 0).
  void SetVerticalLine(int index, double x);
  double VerticalLine(int index) const;
  int VerticalLineCount() const { return static_cast<int>(state_.verticalLines.size()); }

  // Cosmetic: the subset legend shown when no table annotation is.
  void SetShowLegend(bool on) { state_.showLegend = on; }
  bool ShowLegend() const { return state_.showLegend; }

  // The mouse, as the view last reported it (widget pixels), and pixel to X
  // conversion through the layout of the last frame the view painted.
  QPoint LastMousePosition() const { return lastMouse_; }
  double PixelToX(double pixelX) const;
  double XToPixel(double x) const;
  // Publishes the settings and has the view paint them before returning.
  void RepaintNow();

  // Called by the view (and tests driving it): the mouse and the frame layout.
  void NoteMousePosition(QPoint position) { lastMouse_ = position; }
  void NoteXMapping(double pixelLeft, double pixelRight, double xMin, double xMax);
  // The user moved to another pie: the pie is shown at once and pieChanged sent.
  void UserShowsPie(int pie);

 signals:
  // A snapshot was published; immediate asks for a synchronous repaint.
  void published(bool immediate);
  // Visibility or geometry changed.
  void controlChanged();
  void subsetClicked(int subset);
  void lineGrabbed(int line);
  void mouseMoved();
  void mouseReleased();
  void pieChanged(int pie);

 private:
  AxisSettings& WorkAxis();
  const AxisSettings& WorkAxis() const;
  TableAnnotation& WorkTable();
  const TableAnnotation& ReadTable() const;
  TableCell& WorkCell(int row, int column);
  const TableCell& ReadCell(int row, int column) const;
  void Reshape(int subsets, int points);
  void Publish();

  GraphState state_;
  GraphSnapshot published_;
  bool visible_ = true;
  QRect geometry_;
  QPoint lastMouse_;
  // Pixel-to-X mapping of the last painted frame.
  double mapLeft_ = 0, mapRight_ = 0, mapXMin_ = 0, mapXMax_ = 0;
};

class Pesgo : public Graph {
 public:
  explicit Pesgo(QObject* parent = nullptr) : Graph(GraphKind::Pesgo, parent) {}
};
class Pego : public Graph {
 public:
  explicit Pego(QObject* parent = nullptr) : Graph(GraphKind::Pego, parent) {}
};
class Pepco : public Graph {
 public:
  explicit Pepco(QObject* parent = nullptr) : Graph(GraphKind::Pepco, parent) {}
};

}  // namespace platform::graph
