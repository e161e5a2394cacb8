#include "frm_ireport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "charting/apply_selection.h"
#include "charting/areport_state.h"
#include "charting/chart_builders.h"
#include "charting/dialogs/frm_display_interval.h"
#include "charting/dialogs/frm_time_align.h"
#include "charting/series_cache.h"
#include "charting/page_charts.h"
#include "core/glossary_explanation.h"
#include "core/measurement_store.h"
#include "core/report_model.h"
#include "core/report_road.h"
#include "core/status_bar.h"
#include "core/text_lookup.h"
#include "ireport/merge.h"
#include "ireport/panel_heights.h"
#include "platform/graph_painter.h"
#include "platform/graph_view.h"
#include "platform/ui_seam.h"
#include "preport/preport_state.h"
#include "preport/window/frm_preport_add.h"
#include "preport/window/frm_preport_manager.h"
#include "settings/locale_fonts.h"
#include "settings/profiles.h"
#include "settings/profiles_cs.h"
#include "settings/report_logo.h"
#include "settings/settings_globals.h"

namespace ireport {

using platform::controls::ListBox;
using platform::controls::RibbonButton;
using platform::controls::Tab;
using platform::controls::TabControl;
using platform::controls::TreeNode;
using platform::controls::TreeView;

namespace {

constexpr int kStreamKeyBase = 10000;
// The pie graph leaves this much of its chart tab's height free.
constexpr int kPieHeightCut = 500 / 15;  // 500 twips in pixels

// The hourglass for as long as the object lives.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Says in the status bar what the printed report just gained and which
// charts were left out (nothing during an AutoReport run, whose closing text
// counts them); the text said, empty when nothing was.
QString SayAddedToReport(std::int32_t before, const std::vector<preport::LeftOutChart>& leftOut) {
  const std::int32_t added = gPReportElementCount - before;
  const auto tile = static_cast<std::size_t>(gPReportElementCount);
  if (gAutoReportMode != 0) return {};
  QString said;
  if (added > 0 && tile <= gPReportTileSection.size() && tile <= gPReportTileElement.size()) {
    const auto section = static_cast<std::size_t>(gPReportTileSection[tile - 1]);
    const auto element = static_cast<std::size_t>(gPReportTileElement[tile - 1]);
    QString what = QStringLiteral("%1 charts").arg(added);
    if (added == 1 && section >= 1 && section <= gPReportSections.size() && element >= 1 &&
        element <= gPReportSections[section - 1].Elements.size()) {
      what = gPReportSections[section - 1].Elements[element - 1].Caption.simplified();
    }
    said = QStringLiteral("Added to the printed report: %1 (%2 in the report)")
               .arg(what, QString::number(gPReportElementCount));
    if (!leftOut.empty()) {
      said += QStringLiteral("; left out: %1 (%2)").arg(preport::LeftOutCount(leftOut), preport::LeftOutReasons(leftOut));
    }
  } else if (!leftOut.empty()) {
    said = QStringLiteral("Nothing added to the printed report; left out: %1 (%2)")
               .arg(preport::LeftOutCount(leftOut), preport::LeftOutReasons(leftOut));
  } else {
    return {};
  }
  SayInStatusBar1(said);
  return said;
}

// Whether the chart shown on a page has something for the printed report:
// its graph is shown and holds a value (a pie chart: in any of its pies).
bool ShownChartHoldsValue(int page) {
  const platform::graph::Graph* graph = charting::ShownGraph(page);
  const platform::graph::GraphSnapshot shown = graph ? graph->Snapshot() : nullptr;
  if (!shown) return false;
  if (graph->Kind() != platform::graph::GraphKind::Pepco) return shown->HoldsValue();
  platform::graph::GraphState pies = *shown;
  for (int pie = 1; pie <= pies.subsets; ++pie) {
    pies.pieShown = pie;
    if (pies.HoldsValue()) return true;
  }
  return false;
}

// Says in the status bar why "Add this Chart to Report" added nothing; the
// text said, empty when nothing was.
QString SayNothingToAdd(int page) {
  if (gAutoReportMode != 0) return {};
  const QString said = charting::ShownGraph(page) ? QStringLiteral("Nothing to add to the printed report: the chart shown has no data")
                                        : QStringLiteral("Nothing to add to the printed report: no chart is shown");
  SayInStatusBar1(said);
  return said;
}

// The add dialog's choices 1-7: the chart types (0 trend, 1 summary, 2 pie)
// added for each chart tab of an ordinary page, in order; whether the one
// type is pressed once before the tabs; whether a benchmark page adds its
// charts (each as it is).
struct AddChoice {
  std::vector<int> types;
  bool typeFirst;
  bool benchmark;
};
const AddChoice kAddChoices[] = {
    {{0}, true, false},        // 1 Trends
    {{1}, true, true},         // 2 Summaries
    {{2}, true, false},        // 3 Pies
    {{1, 0}, false, true},     // 4 Summaries and Trends
    {{2, 0}, false, false},    // 5 Pies and Trends
    {{1, 2}, false, true},     // 6 Summaries and Pies
    {{1, 2, 0}, false, true},  // 7 Summaries, Pies and Trends
};
constexpr int kAddVisibleChart = 0;
constexpr int kAddImage = 8;
constexpr int kMaxTopN = 20;
constexpr int kMinStatButtons = 20;
constexpr int kStatColumns = 5;
// The least chart the panels above it leave room for before they scroll.
constexpr int kSmallChart = 200;
constexpr std::int16_t kLayoutKind = 6;
constexpr std::int16_t kChartStyleKind = 7;
constexpr std::int16_t kAReportKind = 2;
const char* const kChecked = "CHECKED";
const char* const kUnchecked = "UNCHECKED";

const QColor kPressedBlue(2, 98, 158);
const QColor kPressedDark(35, 83, 119);
const QColor kTabBack(204, 220, 236);
const QColor kTopNText(26, 65, 94);

core::MeasPage& ShownPage() { return gMeasPages.at(static_cast<std::size_t>(gSelPage - 1)); }

template <typename T>
T& Item(std::vector<T>& items, int index) {
  return items.at(static_cast<std::size_t>(index - 1));
}

// A button of the window is never narrower than its caption nor lower than
// its text: a panel too small for its buttons scrolls instead.
RibbonButton* NewButton(const QString& caption, QWidget* parent = nullptr) {
  auto* button = new RibbonButton(parent);
  button->setCaption(caption);
  button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  return button;
}

// A panel that scrolls when the window gives it less room than it needs.
QScrollArea* Scrolling(QWidget* panel) {
  auto* scroll = new QScrollArea;
  scroll->setWidget(panel);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  return scroll;
}

// Whether what `scroll` holds is wider than its view, with a vertical
// scroll bar taking its width when `scrollsDown`.
bool ScrollsAcross(const QScrollArea& scroll, bool scrollsDown) {
  int view = scroll.width() - 2 * scroll.frameWidth();
  if (scrollsDown) view -= scroll.verticalScrollBar()->sizeHint().width();
  return scroll.widget()->minimumSizeHint().width() > view;
}

// The heights of the rows whose ends inside a panel are `ends` (the last
// where all it holds ends): each row from the end of the one above it.
std::vector<int> RowHeights(const std::vector<int>& ends) {
  std::vector<int> rows;
  int above = 0;
  for (const int end : ends) {
    rows.push_back(end - above);
    above = end;
  }
  return rows;
}

// What the scroll area `scroll` adds below its rows: a horizontal scroll bar
// while what it holds is wider than its view, with and without a vertical
// scroll bar; and the least height Qt gives it.
void AddScrollBars(const QScrollArea& scroll, ireport::PanelRows& rows) {
  const int bar = scroll.horizontalScrollBar()->sizeHint().height();
  const int frame = 2 * scroll.frameWidth();
  rows.acrossWhole = frame + (ScrollsAcross(scroll, false) ? bar : 0);
  rows.acrossScrolling = frame + (ScrollsAcross(scroll, true) ? bar : 0);
  rows.least = std::max(rows.least, scroll.minimumSizeHint().height());
}

// Brings the size hints of all `panel` holds up to date. A control shown,
// hidden or renamed deep inside tells the layouts above it only when its own
// layout is next activated, which Qt leaves to the event loop.
void SettleLayouts(QWidget& panel) {
  const QList<QWidget*> inside = panel.findChildren<QWidget*>();
  // Innermost first: each activation tells the layout above it.
  for (auto it = inside.crbegin(); it != inside.crend(); ++it) {
    if (QLayout* layout = (*it)->layout()) layout->activate();
  }
  if (QLayout* layout = panel.layout()) layout->activate();
}

// Where each row of `grid` ends (spacing included) when its items have the
// heights they ask for; rows with nothing shown take no room.
std::vector<int> RowEnds(const QGridLayout& grid) {
  std::vector<int> heights(static_cast<std::size_t>(grid.rowCount()), -1);
  for (int i = 0; i < grid.count(); ++i) {
    QLayoutItem* item = grid.itemAt(i);
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid.getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
    if (!item || item->isEmpty() || rowSpan != 1 || row < 0 || row >= grid.rowCount()) continue;
    int& h = heights[static_cast<std::size_t>(row)];
    h = std::max(h, item->sizeHint().height());
  }
  std::vector<int> ends;
  int end = grid.contentsMargins().top();
  for (const int h : heights) {
    if (h < 0) continue;
    if (!ends.empty()) end += std::max(0, grid.verticalSpacing());
    end += h;
    ends.push_back(end);
  }
  return ends;
}

QLabel* PanelLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

void ToggleControlColor(RibbonButton& button, int type) {
  if (!button.isPressed()) {
    button.setBackColor({});
    button.setTextColor({});
    return;
  }
  const bool blue = type == 0 || type == 2;
  button.setBackColor(blue ? kPressedBlue : kPressedDark);
  button.setTextColor(Qt::white);
}

void ToggleControlColor(Tab& tab, int, int selectedCount) {
  tab.setBackColor(kTabBack);
  tab.setTextColor(Qt::black);
  tab.setUseOwnBackColor(selectedCount != 0);
  tab.setUseOwnTextColor(selectedCount != 0);
}

// A page's chart tab control as the chart lists operate it.
class ChartTabsAdapter final : public charting::ChartTabs {
 public:
  explicit ChartTabsAdapter(TabControl& tabs) : tabs_(tabs) {}
  void SetVisible(bool visible) override { tabs_.setVisible(visible); }
  void SetFirstTab(const QString& caption, const QString& key) override {
    if (tabs_.count() == 0) {
      tabs_.addTab(caption, key);
      return;
    }
    Tab* first = tabs_.tab(1);
    first->setKey({});
    first->setCaption(caption);
    first->setKey(key);
  }
  void AddTab(const QString& caption, const QString& key) override { tabs_.addTab(caption, key); }
  void RemoveTab(const QString& key) override { tabs_.removeTab(key); }
  std::int32_t TabCount() const override { return tabs_.count(); }
  std::int32_t SelectedTab() const override { return tabs_.selectedTab() ? tabs_.selectedTab()->index() : 0; }
  void SelectTab(std::int32_t index) override { tabs_.setSelectedTab(tabs_.tab(index)); }
  std::int32_t TabIndexOfKey(const QString& key) const override {
    Tab* tab = tabs_.tab(key);
    return tab ? tab->index() : 0;
  }
  QString KeyOfTab(std::int32_t index) const override {
    Tab* tab = tabs_.tab(index);
    return tab ? tab->key() : QString();
  }
  QRect ClientArea() const override { return tabs_.clientArea(); }

 private:
  TabControl& tabs_;
};

struct FrmIReport::PageWidgets {
  QWidget* panel = nullptr;
  TabControl* charts = nullptr;
  std::unique_ptr<ChartTabsAdapter> adapter;
  std::array<platform::graph::GraphView*, 3> views{};
  QLabel* noData = nullptr;  // over the chart area while a picked chart has nothing to draw
};

FrmIReport::FrmIReport(QWidget* parent) : QWidget(parent) {
  setObjectName("frmIReport");
  setWindowTitle(GetUIString(1500));
  autoReportTimer_ = new QTimer(this);
  autoReportTimer_->setSingleShot(true);
  connect(autoReportTimer_, &QTimer::timeout, this, [this] {
    // The runner ends with gAutoReportMode 0, so it never starts twice.
    if (gAutoReportMode == -1 && autoReport_) {
      autoReport_();
    } else {
      ClearStatusBar1(0);
    }
  });
  BuildLayout();
  Load();
  // The printed report starts empty with the window.
  manager_ = std::make_unique<preport::FrmPReportManager>(this);
}

FrmIReport::~FrmIReport() {
  // What the window said of its charts and its printed report goes with them.
  if (autoReportTimer_->isActive() || (said_ && StatusBar1().Text(core::StatusPanel::Text1) == said_->text)) {
    ClearStatusBar1(0);
  }
  collected_.reset();
  manager_.reset();
  charting::ClearChartTabs();
  charting::CreatePageGraphs(0);
}

void FrmIReport::BuildLayout() {
  // Top panel: measurement buttons, interface rows, display options, report buttons.
  auto* top = new QWidget;
  top->setObjectName("TopRows");
  auto* topGrid = new QGridLayout(top);
  topGrid->setContentsMargins(8, 4, 8, 2);
  topGrid->setSpacing(5);
  topGrid->addWidget(PanelLabel(GetUIString(1501)), 0, 0);
  measGroup_ = std::make_unique<platform::controls::RibbonGroup>();
  const auto pageCount = static_cast<int>(gMeasPages.size());
  auto* measRow = new QHBoxLayout;
  for (int p = 1; p <= std::max(pageCount, 1); ++p) {
    RibbonButton* b = NewButton({});
    b->setObjectName(QStringLiteral("BtnMeas%1").arg(p));
    measGroup_->add(*b);
    b->setClickHandler([this, p] { BtnMeas_Click(p); });
    btnMeas_.push_back(b);
    measRow->addWidget(b);
  }
  measRow->addStretch();
  topGrid->addLayout(measRow, 0, 1, 1, 8);
  topGrid->addWidget(PanelLabel(GetUIString(1502)), 1, 0);
  for (int i = 1; i <= 8; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    barIf_[k] = new QLabel;
    barIf_[k]->setFixedHeight(6);
    barIf_[k]->setAutoFillBackground(true);
    QPalette palette = barIf_[k]->palette();
    palette.setColor(QPalette::Window, settings::SeriesColor(i - 1, 0));
    barIf_[k]->setPalette(palette);
    btnIf_[k] = NewButton({});
    btnIf_[k]->setObjectName(QStringLiteral("BtnIf%1").arg(i));
    btnIf_[k]->setClickHandler([this, i] { BtnIf_Click(i); });
    auto* directions = new QHBoxLayout;
    btnIfEq_[k] = NewButton({});
    btnIfEq_[k]->setClickHandler([this, i] { BtnDirection_Click(i, 1); });
    btnIfLn_[k] = NewButton({});
    btnIfLn_[k]->setClickHandler([this, i] { BtnDirection_Click(i, 2); });
    directions->addWidget(btnIfEq_[k]);
    directions->addWidget(btnIfLn_[k]);
    column->addWidget(barIf_[k]);
    column->addWidget(btnIf_[k]);
    column->addLayout(directions);
    topGrid->addLayout(column, 1, i);
  }
  // Dragged taller, the panel keeps its rows together at the top.
  topGrid->setRowStretch(2, 1);
  // Display options and report buttons: the command row, under the rows
  // above and never scrolled away with them.
  auto* commands = new QWidget;
  commands->setObjectName("DisplayOptions");
  auto* options = new QHBoxLayout(commands);
  options->setContentsMargins(8, 2, 8, 4);
  options->setSpacing(5);
  options->addWidget(PanelLabel(GetUIString(1528)));
  btnTimeAlign_ = NewButton(GetUIString(1504));
  btnTimeAlign_->setObjectName("BtnTimeAlign");
  btnTimeAlign_->setClickHandler([this] { BtnTimeAlign_Click(); });
  btnDisplayInterval_ = NewButton(GetUIString(1503));
  btnDisplayInterval_->setObjectName("BtnDisplayInterval");
  btnDisplayInterval_->setClickHandler([this] { BtnDisplayInterval_Click(); });
  comboChartStyles_ = new ListBox;
  comboChartStyles_->setObjectName("comboChartStyles");
  comboChartStyles_->setClickHandler([this] { comboChartStyles_Click(); });
  comboChartSort_ = new ListBox;
  comboChartSort_->setObjectName("ComboChartSort");
  comboChartSort_->addItem(GetUIString(1519));
  comboChartSort_->addItem(GetUIString(1518));
  comboChartSort_->setClickHandler([this] { ComboChartSort_Click(); });
  for (QWidget* w : std::initializer_list<QWidget*>{btnTimeAlign_, btnDisplayInterval_, comboChartStyles_,
                                                     comboChartSort_}) {
    options->addWidget(w);
  }
  options->addSpacing(24);
  const QString reportCaptions[] = {GetUIString(1514), QStringLiteral("AutoReports"), GetUIString(1526),
                                    GetUIString(1516)};
  const char* const reportNames[] = {"btnPReportManager", "btnAReport", "btnPReportAdd", "btnPReportClear"};
  for (std::size_t r = 0; r < 4; ++r) {
    reportButtons_[r] = NewButton(reportCaptions[r]);
    reportButtons_[r]->setObjectName(QString::fromLatin1(reportNames[r]));
    options->addWidget(reportButtons_[r]);
  }
  reportButtons_[0]->setClickHandler([this] { btnPReportManager_Click(); });
  reportButtons_[1]->setClickHandler([this] { btnAReport_Click(); });
  reportButtons_[2]->setClickHandler([this] { btnPReportAdd_Click(); });
  reportButtons_[3]->setClickHandler([this] { btnPReportClear_Click(); });
  options->addStretch();

  // Left: Top-N and streams.
  topNPanel_ = new QWidget;
  topNPanel_->setObjectName("TopNPanel");
  auto* topN = new QGridLayout(topNPanel_);
  topN->addWidget(PanelLabel(GetUIString(1520)), 0, 0, 1, 4);
  comboTreeSort_ = new ListBox;
  comboTreeSort_->setObjectName("ComboTreeSort");
  comboTreeSort_->addItem(GetUIString(1521));
  comboTreeSort_->addItem(GetUIString(1522));
  comboTreeSort_->setClickHandler([this] { ComboTreeSort_Click(); });
  btnTreeClear_ = NewButton(GetUIString(302));
  btnTreeClear_->setClickHandler([this] { BtnTreeClear_Click(); });
  combo1_ = new ListBox;
  combo1_->setObjectName("Combo1");
  for (int n = 1; n <= kMaxTopN; ++n) combo1_->addItem(QStringLiteral("N = %1").arg(n));
  topN->addWidget(comboTreeSort_, 1, 0, 1, 2);
  topN->addWidget(btnTreeClear_, 1, 2, 1, 2);
  const char* topNCaptions[] = {"|<<", "<", ">", ">>|"};
  for (int t = 0; t < 4; ++t) {
    btnTopN_[static_cast<std::size_t>(t)] = NewButton(QString::fromLatin1(topNCaptions[t]));
    RibbonButton* b = btnTopN_[static_cast<std::size_t>(t)];
    b->setToolTipText(GetUIString(309 + t));
    b->setTextColor(kTopNText);
    QFont font = b->font();
    font.setBold(true);
    b->setFont(font);
    b->setClickHandler([this, t] { BtnTopN_Click(t); });
    topN->addWidget(b, 2, t);
  }
  topN->addWidget(combo1_, 3, 0, 1, 4);
  streamsPanel_ = new QWidget;
  auto* streams = new QVBoxLayout(streamsPanel_);
  tabsStreams_ = new TabControl;
  tabsStreams_->setObjectName("SSActiveTabsStreams");
  tabsStreams_->setTabClickHandler([this](Tab& tab) {
    if (filling_) return;
    ShowStreamGroup(tab);
  });
  tree_ = new TreeView;
  tree_->setObjectName("SSTree1");
  tree_->setNodeClickHandler([this](TreeNode& node) { ToggleStreamNode(node); });
  tree_->setAfterLabelEditHandler([this](const QString& text) { RenameStreamNode(text); });
  // A stream is renamed from a right-button press or a click; leaving the tree ends it.
  tree_->setMouseDownHandler([this](Qt::MouseButton button) {
    if (button == Qt::RightButton) StartStreamLabelEdit();
  });
  tree_->setClickHandler([this] { StartStreamLabelEdit(); });
  tree_->setLostFocusHandler([this] { tree_->endLabelEdit(); });
  tree_->installEventFilter(this);
  auto* treeHost = new QVBoxLayout(tabsStreams_);
  treeHost->setContentsMargins(8, 8, 8, 8);
  treeHost->addWidget(tree_);
  streams->addWidget(tabsStreams_);
  auto* left = new QSplitter(Qt::Vertical);
  left->addWidget(topNPanel_);
  left->addWidget(streamsPanel_);
  left->setStretchFactor(1, 1);

  // Right: statistics, chart bar, measurement tabs.
  auto* statsPanel = new QWidget;
  statsPanel->setObjectName("StatisticsPanel");
  auto* statsLayout = new QVBoxLayout(statsPanel);
  statsLayout->setContentsMargins(8, 2, 8, 2);
  statsLayout->setSpacing(2);
  statsLayout->addWidget(PanelLabel(GetUIString(1507)));
  tabsStats_ = new TabControl;
  tabsStats_->setObjectName("SSActiveTabsStats");
  // Looking at another statistics or streams tab releases nothing: the picks
  // of every group stay until they are released themselves (an AutoReport
  // run clears its own).
  tabsStats_->setTabClickHandler([this](Tab& tab) {
    if (filling_) return;
    ShowStatGroup(tab);
  });
  statGrid_ = new QWidget;
  auto* grid = new QGridLayout(statGrid_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(6);
  std::int32_t statButtons = kMinStatButtons;
  for (const core::MeasPage& page : gMeasPages) {
    for (const core::StatGroup& g : page.StatGroups) statButtons = std::max(statButtons, g.StatisticCount());
  }
  for (int s = 1; s <= statButtons; ++s) {
    RibbonButton* b = NewButton({});
    b->setObjectName(QStringLiteral("BtnStat%1").arg(s));
    b->setClickHandler([this, s] { BtnStat_Click(s); });
    b->setMouseDownHandler([this, s](Qt::MouseButton button) { ShowStatGlossary(s, button); });
    btnStat_.push_back(b);
    grid->addWidget(b, (s - 1) / kStatColumns, (s - 1) % kStatColumns);
  }
  auto* statsHost = new QVBoxLayout(tabsStats_);
  statsHost->setContentsMargins(6, 6, 6, 6);
  statsHost->addWidget(statGrid_);
  statsHost->addStretch();
  statsLayout->addWidget(tabsStats_);

  auto* chartBar = new QWidget;
  auto* bar = new QHBoxLayout(chartBar);
  bar->setContentsMargins(8, 2, 8, 2);
  chartTypeGroup_ = std::make_unique<platform::controls::RibbonGroup>();
  for (int t = 0; t < 3; ++t) {
    btnChartType_[static_cast<std::size_t>(t)] = NewButton(GetUIString(1523 + t));
    RibbonButton* b = btnChartType_[static_cast<std::size_t>(t)];
    b->setObjectName(QStringLiteral("btnChartType%1").arg(t));
    chartTypeGroup_->add(*b);
    b->setClickHandler([this, t] { btnChartType_Click(t); });
    bar->addWidget(b);
  }
  bar->addStretch();
  reportButtons_[4] = NewButton(GetUIString(1527));
  reportButtons_[4]->setObjectName("btnPReportAddChart");
  reportButtons_[4]->setClickHandler([this] { btnPReportAddChart_Click(); });
  bar->addWidget(reportButtons_[4]);

  tabsMeas_ = new TabControl;
  tabsMeas_->setObjectName("SSActiveTabsMeas");
  // A page's tab shows that page as its measurement button does, so that the
  // controls and the commands always serve the chart shown.
  tabsMeas_->setTabClickHandler([this](Tab& tab) {
    if (tab.index() != gSelPage) ShowPage(tab.index());
  });
  for (int p = 1; p <= pageCount; ++p) {
    const core::MeasPage& page = gMeasPages[static_cast<std::size_t>(p - 1)];
    Tab* tab = tabsMeas_->addTab(page.Name, QString::number(p) + page.Name);
    auto widgets = std::make_unique<PageWidgets>();
    widgets->panel = new QWidget;
    auto* panelLayout = new QVBoxLayout(widgets->panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    widgets->charts = new TabControl;
    widgets->charts->setObjectName(QStringLiteral("SSActiveTabsChart%1").arg(p));
    widgets->charts->setTabClickHandler([this](Tab& t) { ShowSelectedChart(t); });
    widgets->charts->setClientAreaHandler([this, p] {
      FitChartToTab();
      ShowNoData(p);
    });
    // Over the page, not in the chart tabs: it is also said while the tabs
    // are hidden (the picked statistics have no chart without a direction).
    widgets->noData = new QLabel(charting::NoDataText(), widgets->panel);
    widgets->noData->setObjectName(QStringLiteral("lblNoData%1").arg(p));
    widgets->noData->setAlignment(Qt::AlignCenter);
    widgets->noData->setTextFormat(Qt::PlainText);
    QFont noDataFont = widgets->noData->font();
    noDataFont.setPointSizeF(noDataFont.pointSizeF() * 1.5);
    widgets->noData->setFont(noDataFont);
    QPalette noDataPalette = widgets->noData->palette();
    noDataPalette.setColor(QPalette::WindowText, QColor(110, 110, 110));
    widgets->noData->setPalette(noDataPalette);
    widgets->noData->setVisible(false);
    widgets->panel->installEventFilter(this);
    panelLayout->addWidget(widgets->charts);
    widgets->adapter = std::make_unique<ChartTabsAdapter>(*widgets->charts);
    tab->setPanel(widgets->panel);
    pages_.push_back(std::move(widgets));
  }
  auto* right = splitRight_ = new QSplitter(Qt::Vertical);
  statsScroll_ = Scrolling(statsPanel);
  right->addWidget(statsScroll_);
  right->addWidget(chartBar);
  right->addWidget(tabsMeas_);
  right->setStretchFactor(2, 1);

  auto* bottom = new QSplitter(Qt::Horizontal);
  bottom->addWidget(left);
  bottom->addWidget(right);
  bottom->setStretchFactor(1, 1);
  bottom->setSizes({280, 1000});
  auto* whole = splitWhole_ = new QSplitter(Qt::Vertical);
  topPanel_ = new QWidget;
  topPanel_->setObjectName("TopPanel");
  auto* topStack = new QVBoxLayout(topPanel_);
  topStack->setContentsMargins(0, 0, 0, 0);
  topStack->setSpacing(0);
  topScroll_ = Scrolling(top);
  topStack->addWidget(topScroll_, 1);
  commandScroll_ = Scrolling(commands);
  commandScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  topStack->addWidget(commandScroll_);
  whole->addWidget(topPanel_);
  whole->addWidget(bottom);
  whole->setStretchFactor(1, 1);
  // A dragged splitter stops at what a panel needs least; the panels scroll.
  for (QSplitter* splitter : {left, right, bottom, whole}) splitter->setChildrenCollapsible(false);
  // Where the person drags the panels' borders they stay until the window
  // is resized (setSizes moves no handle by this signal).
  for (QSplitter* splitter : {right, whole}) {
    connect(splitter, &QSplitter::splitterMoved, this, [this] {
      dragged_ = true;
      draggedIn_ = window()->size();
    });
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(whole);
}

void FrmIReport::Load() {
  ApplyLocaleFonts(*this);
  gIReportLoading = true;

  // The chart style is chosen before the graphs are set up.
  for (std::int16_t kind : {kLayoutKind, kChartStyleKind, kAReportKind}) LoadProfiles(kind, false);
  MergeEmbeddedProfiles();
  const std::int16_t style = FindProfileByID(kChartStyleKind, gDefaultChartStyleID);
  gCurrentChartStyle = style >= 0 ? gProfiles.ChartStyles.at(static_cast<std::size_t>(style))
                                  : settings::MakeDefaultChartStyle(-1);
  FillChartStyles();

  // The pages' graphs, set up.
  const auto pageCount = static_cast<std::int32_t>(gMeasPages.size());
  charting::CreatePageGraphs(pageCount);
  for (std::int32_t p = 1; p <= pageCount; ++p) {
    PageWidgets& w = *pages_[static_cast<std::size_t>(p - 1)];
    charting::InstallChartTabs(p, w.adapter.get());
    charting::PageGraphs& graphs = *charting::GraphsOf(p);
    platform::graph::Graph* kinds[] = {&graphs.Trend, &graphs.Summary, &graphs.Pie};
    for (std::size_t k = 0; k < 3; ++k) {
      w.views[k] = new platform::graph::GraphView(*kinds[k], w.charts);
      kinds[k]->SetVisible(false);
      connect(kinds[k], &platform::graph::Graph::controlChanged, this, [this, p] {
        ShowNoData(p);
        ForgetStaleStatus();
      });
      connect(kinds[k], &platform::graph::Graph::published, this, [this] { ForgetStaleStatus(); });
    }
    connect(&graphs.Pie, &platform::graph::Graph::pieChanged, this, [](int pie) { charting::ColorPieSlices(pie); });
    w.charts->setVisible(false);
    gSelPage = p;
    charting::InitTrendGraph();
    charting::InitSummaryGraph();
    charting::InitPieGraph();
  }
  gSelPage = 1;

  comboTreeSort_->setSelectedIndex(0);
  combo1_->setSelectedIndex(9);

  // Interface rows; pressing each interface picks all its directions.
  for (std::size_t k = 0; k < 8; ++k) {
    barIf_[k]->setVisible(false);
    btnIf_[k]->setVisible(false);
    btnIfEq_[k]->setVisible(false);
    btnIfLn_[k]->setVisible(false);
    btnIfEq_[k]->setEnabled(false);
    btnIfLn_[k]->setEnabled(false);
  }
  for (std::size_t k = 0; k < gReportInterfaces.size() && k < 8; ++k) {
    const core::ReportInterface& iface = gReportInterfaces[k];
    btnIf_[k]->setCaption(iface.DisplayName);
    btnIf_[k]->setToolTipText(iface.FileName);
    btnIf_[k]->setVisible(true);
    btnIfEq_[k]->setCaption(iface.DirectionLabel1);
    btnIfEq_[k]->setToolTipText(iface.DirectionLabel1);
    btnIfEq_[k]->setVisible(true);
    btnIfEq_[k]->setEnabled(true);
    if (iface.DirectionCount == 2) {
      btnIfLn_[k]->setCaption(iface.DirectionLabel2);
      btnIfLn_[k]->setToolTipText(iface.DirectionLabel2);
      btnIfLn_[k]->setVisible(true);
      btnIfLn_[k]->setEnabled(true);
    }
    btnIf_[k]->setValue(RibbonButton::kPressed);
  }

  for (std::size_t p = 0; p < btnMeas_.size(); ++p) {
    const bool shown = p < gMeasPages.size();
    btnMeas_[p]->setVisible(shown);
    if (shown) {
      btnMeas_[p]->setCaption(gMeasPages[p].Name);
      btnMeas_[p]->setToolTipText(gMeasPages[p].Name);
    }
  }
  if (!btnMeas_.empty() && !gMeasPages.empty()) btnMeas_[0]->setValue(RibbonButton::kPressed);
  comboChartSort_->setSelectedIndex(gChartSortMode);
  for (RibbonButton* b : btnChartType_) b->setValue(RibbonButton::kReleased);
  if (!gChartPages.empty()) PressChartType(gChartPages.front().ChartType);

  gIReportLoading = false;
  btnDisplayInterval_->setVisible(false);
  comboChartStyles_->setSelectedIndex(style + 1);
}

// --- Pages, interfaces and directions -----------------------------------------

void FrmIReport::LeavePage() {
  tree_->endLabelEdit();
  filling_ = true;
  while (tabsStats_->count() > 0) tabsStats_->removeTab(tabsStats_->count());
  while (tabsStreams_->count() > 0) tabsStreams_->removeTab(tabsStreams_->count());
  tree_->clear();
  filling_ = false;
}

void FrmIReport::BtnMeas_Click(int index) {
  RibbonButton& button = BtnMeas(index);
  ToggleControlColor(button, 1);
  if (!button.isPressed()) {
    LeavePage();
    return;
  }
  gSelPage = index;
  const core::MeasPage& page = ShownPage();
  for (std::size_t i = 0; i < barIf_.size(); ++i) {
    barIf_[i]->setVisible(i < page.Present.size() && page.Present[i]);
  }
  LeavePage();
  filling_ = true;
  for (std::size_t g = 0; g < page.StatGroups.size(); ++g) {
    const core::StatGroup& group = page.StatGroups[g];
    Tab* tab = tabsStats_->addTab(group.Name, QString::number(g + 1) + group.Name);
    ToggleControlColor(*tab, 6, group.SelectedCount);
  }
  if (tabsStats_->count() > 0) tabsStats_->setSelectedTab(tabsStats_->tab(1));
  filling_ = false;
  if (tabsStats_->count() > 0) ShowStatGroup(*tabsStats_->tab(1));

  tabsStreams_->setVisible(false);
  topNPanel_->setVisible(false);
  Tab* first = nullptr;
  filling_ = true;
  for (std::size_t k = 0; k < page.StreamGroups.size(); ++k) {
    const core::StreamGroup& group = page.StreamGroups[k];
    Tab* tab = tabsStreams_->addTab(group.Name, QString::number(k + 1) + group.Name);
    ToggleControlColor(*tab, 7, group.SelectedCount);
    if (group.FixedStreamFlag) {
      if (page.Category == core::kCategoryVoice && group.GroupId == 1) tab->setEnabled(false);
    } else if (!first) {
      first = tab;
    }
  }
  if (first) {
    tabsStreams_->setSelectedTab(first);
    tabsStreams_->setVisible(true);
    topNPanel_->setVisible(true);
  }
  filling_ = false;
  if (first) ShowStreamGroup(*first);

  tabsMeas_->setSelectedTab(tabsMeas_->tab(gSelPage));
  const core::ChartPage& chart = gChartPages.at(static_cast<std::size_t>(gSelPage - 1));
  const bool ordinary = page.ChartKind == 0;
  for (RibbonButton* b : btnChartType_) b->setVisible(ordinary);
  if (page.ChartKind == 0) PressChartType(chart.ChartType);
  if (page.ChartKind == 1) PressChartType(0);
  CommitSelection();
  charting::SyncPageCharts();
  // Another page holds other rows of buttons.
  FitPanelsToWindow();
  FitChartToTab();
  ForgetStaleStatus();
}

void FrmIReport::BtnIf_Click(int index) {
  interfaceClick_ = true;
  RibbonButton& button = BtnIf(index);
  ToggleControlColor(button, 0);
  gSelInterface = index;
  if (!directionClick_) {
    const int v = button.value();
    if (BtnIfEq(index).isEnabled()) BtnIfEq(index).setValue(v);
    if (BtnIfLn(index).isEnabled()) BtnIfLn(index).setValue(v);
  }
  interfaceClick_ = false;
}

void FrmIReport::BtnDirection_Click(int index, int direction) {
  directionClick_ = true;
  RibbonButton& button = direction == 1 ? BtnIfEq(index) : BtnIfLn(index);
  RibbonButton& other = direction == 1 ? BtnIfLn(index) : BtnIfEq(index);
  ToggleControlColor(button, 0);
  gSelInterface = index;
  gSelDirection = direction;
  core::ReportInterface& iface = Item(gReportInterfaces, index);
  bool& picked = direction == 1 ? iface.Direction1Selected : iface.Direction2Selected;
  if (button.isPressed()) {
    iface.Selected = true;
    picked = true;
  } else {
    if (!other.isPressed()) iface.Selected = false;
    picked = false;
  }
  if (!interfaceClick_) BtnIf(index).setValue(iface.Selected ? RibbonButton::kPressed : RibbonButton::kReleased);
  CommitSelection();
  charting::ApplyInterfaceSelection();
  directionClick_ = false;
}

// --- Statistics ---------------------------------------------------------------

void FrmIReport::ShowStatGroup(Tab& tab) {
  filling_ = true;
  gSelStatGroup = tab.index();
  const core::StatGroup& group = Item(ShownPage().StatGroups, gSelStatGroup);
  for (int s = 1; s <= StatButtonCount(); ++s) {
    RibbonButton& b = BtnStat(s);
    if (s > group.StatisticCount() || group.Statistics[static_cast<std::size_t>(s - 1)].UnitCode <= 0) {
      b.setVisible(false);
      continue;
    }
    const core::StatItem& stat = group.Statistics[static_cast<std::size_t>(s - 1)];
    b.setCaption(stat.Name);
    b.setToolTipText(stat.Name);
    b.setVisible(true);
    b.setValue(stat.Selected ? RibbonButton::kPressed : RibbonButton::kReleased);
    ToggleControlColor(b, 2);
  }
  ToggleControlColor(tab, 6, group.SelectedCount);
  filling_ = false;
  // Another group may hold more rows of buttons.
  FitPanelsToWindow(FitKeep::TopPanel);
}

void FrmIReport::BtnStat_Click(int index) {
  RibbonButton& button = BtnStat(index);
  ToggleControlColor(button, 2);
  if (filling_) return;
  gSelStat = index;
  QString key = SelectedChartKey();
  core::MeasPage& page = ShownPage();
  core::StatGroup& group = Item(page.StatGroups, gSelStatGroup);
  const int d = button.isPressed() ? 1 : -1;
  group.SelectedCount += d;
  Item(group.Statistics, index).Selected = button.isPressed();
  if (Tab* tab = tabsStats_->selectedTab()) ToggleControlColor(*tab, 6, group.SelectedCount);
  page.SelectedStatCount += d;
  CommitSelection();
  charting::ApplyStatSelection();
  const core::ChartPage& chart = gChartPages.at(static_cast<std::size_t>(gSelPage - 1));
  if (chart.SortMode == core::kChartStatsSeparately && button.isPressed()) {
    key = pages_[static_cast<std::size_t>(gSelPage - 1)]->adapter->KeyOfTab(
        pages_[static_cast<std::size_t>(gSelPage - 1)]->charts->count());
  }
  SelectChartAndDraw(key);
}

QString GlossaryPopupText(std::int32_t glossaryId) {
  // The explanation, following a reference to another statistic's.
  if (const std::optional<QString> explanation = core::GlossaryExplanation(glossaryId)) return *explanation;
  // An unused entry explains nothing; a name-only entry gives the name; an
  // id no glossary knows comes back as its number.
  const QString entry = GetGlossaryString(glossaryId);
  if (entry.startsWith(QStringLiteral("---"))) return {};
  if (entry.startsWith(QLatin1Char('*'))) return entry.mid(1);
  return entry;
}

QRect GlossaryPopupPlace(const QRect& button, const QSize& size, const QRect& screen) {
  const QSize shown = size.boundedTo(screen.size());
  // Across: from the button's left edge, else back from its right edge.
  int x = button.left();
  if (x + shown.width() > screen.left() + screen.width()) x = button.left() + button.width() - shown.width();
  x = std::clamp(x, screen.left(), screen.left() + screen.width() - shown.width());
  // Down: under the button, else over it; where neither has room, on the
  // side with more, as far as the screen goes.
  const int below = screen.top() + screen.height() - (button.top() + button.height());
  const int above = button.top() - screen.top();
  int y = button.top() + button.height();
  if (shown.height() > below && (shown.height() <= above || above > below)) y = button.top() - shown.height();
  y = std::clamp(y, screen.top(), screen.top() + screen.height() - shown.height());
  return {QPoint(x, y), shown};
}

QRect GlossaryPopupGeometry(const QRect& button, const QSize& size, const QMargins& frame, const QRect& screen) {
  return GlossaryPopupPlace(button, size.grownBy(frame), screen).marginsRemoved(frame);
}

void FrmIReport::ShowStatGlossary(int index, Qt::MouseButton button) {
  if (button != Qt::RightButton || gSelStatGroup < 1) return;
  const core::StatGroup& group = Item(ShownPage().StatGroups, gSelStatGroup);
  if (index > group.StatisticCount()) return;
  const core::StatItem& stat = group.Statistics[static_cast<std::size_t>(index - 1)];
  QWidget* popup = glossary_.data();
  auto* text = popup ? popup->findChild<QPlainTextEdit*>("txtGlossary") : nullptr;
  if (!popup || !text) {
    popup = new QWidget(this, Qt::Tool);
    popup->setObjectName("frmGlossary");
    popup->setAttribute(Qt::WA_DeleteOnClose);
    text = new QPlainTextEdit(popup);
    text->setObjectName("txtGlossary");
    text->setReadOnly(true);
    QPalette palette = text->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    text->setPalette(palette);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text);
    popup->resize(420, 220);
    ApplyLocaleFonts(*popup);
    // Escape closes it, wherever the focus is in it.
    popup->installEventFilter(this);
    text->installEventFilter(this);
    glossary_ = popup;
  }
  popup->setWindowTitle(stat.Name);
  text->setPlainText(GlossaryPopupText(stat.GlossaryId));
  // Next to the statistic it explains, on that button's screen, with the
  // keyboard: Escape closes it at once.
  const QWidget& statButton = BtnStat(index);
  const QRect at(statButton.mapToGlobal(QPoint(0, 0)), statButton.size());
  const QScreen* screen = QGuiApplication::screenAt(at.center());
  if (!screen) screen = statButton.screen();
  // The frame around a window: its title bar above all.
  const auto frameOf = [](const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
  };
  QMargins frame;
  const auto place = [&] {
    if (!screen) return;
    frame = frameOf(*popup);
    // A window not yet shown has no frame: this window's stands in for the
    // one the window manager will give it.
    if (frame.isNull()) frame = frameOf(*window());
    popup->setGeometry(GlossaryPopupGeometry(at, popup->size(), frame, screen->availableGeometry()));
  };
  place();
  popup->show();
  // A new window's frame is known once it shows.
  if (!frameOf(*popup).isNull() && frameOf(*popup) != frame) place();
  popup->raise();
  popup->activateWindow();
  text->setFocus(Qt::PopupFocusReason);
}

// --- Streams ------------------------------------------------------------------

TreeNode* FrmIReport::NodeOfStream(int stream) const {
  return tree_->node(QString::number(kStreamKeyBase + stream));
}

std::vector<int> FrmIReport::ShownStreams() const {
  std::vector<int> out;
  for (const TreeNode* node : tree_->shownOrder()) out.push_back(node->key().toInt() - kStreamKeyBase);
  return out;
}

void FrmIReport::ShowStreamGroup(Tab& tab) {
  filling_ = true;
  gSelStreamGroup = tab.index();
  tabsStreams_->setCaption(Item(ShownPage().StreamGroups, gSelStreamGroup).Name);
  ComboTreeSort_Click();
  ToggleControlColor(tab, 7, Item(ShownPage().StreamGroups, gSelStreamGroup).SelectedCount);
  filling_ = false;
}

void FrmIReport::ComboTreeSort_Click() {
  if (gSelPage < 1 || gSelStreamGroup < 1 || gSelStreamGroup > static_cast<int>(ShownPage().StreamGroups.size())) {
    return;
  }
  const core::StreamGroup& group = Item(ShownPage().StreamGroups, gSelStreamGroup);
  // The nodes go in in the order shown: by throughput position, or by name.
  std::vector<int> order;
  for (const core::StreamRank& r : group.ThroughputOrder) order.push_back(r.Stream);
  if (comboTreeSort_->selectedIndex() == 1) {
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return CompareStreamNames(group.Streams[static_cast<std::size_t>(a - 1)].DisplayName,
                                group.Streams[static_cast<std::size_t>(b - 1)].DisplayName) < 0;
    });
  }
  const bool wasFilling = filling_;
  filling_ = true;
  tree_->clear();
  tree_->setSorted(false);
  for (std::size_t position = 0; position < order.size(); ++position) {
    const int s = order[position];
    const core::StreamItem& item = group.Streams[static_cast<std::size_t>(s - 1)];
    TreeNode* node = tree_->addNode(QString::number(kStreamKeyBase + s), item.DisplayName);
    node->setSecondText(item.DisplayName);
    node->setImage(QString::fromLatin1(item.Selected ? kChecked : kUnchecked));
  }
  for (std::size_t r = 0; r < group.ThroughputOrder.size(); ++r) {
    if (TreeNode* node = NodeOfStream(group.ThroughputOrder[r].Stream)) node->setValue(static_cast<int>(r + 1));
  }
  filling_ = wasFilling;
}

void FrmIReport::ToggleStreamNode(TreeNode& node) {
  if (filling_) return;
  gSelStream = node.key().toInt() - kStreamKeyBase;
  if (Tab* tab = tabsStreams_->selectedTab()) gSelStreamGroup = tab->index();
  const bool checked = node.image() != QString::fromLatin1(kChecked);
  node.setImage(QString::fromLatin1(checked ? kChecked : kUnchecked));
  QString key = SelectedChartKey();
  core::MeasPage& page = ShownPage();
  core::StreamGroup& group = Item(page.StreamGroups, gSelStreamGroup);
  const int d = checked ? 1 : -1;
  group.SelectedCount += d;
  Item(group.Streams, gSelStream).Selected = checked;
  if (Tab* tab = tabsStreams_->selectedTab()) ToggleControlColor(*tab, 7, group.SelectedCount);
  page.SelectedStreamCount += d;
  CommitSelection();
  charting::ApplyStreamSelection();
  const core::ChartPage& chart = gChartPages.at(static_cast<std::size_t>(gSelPage - 1));
  if (chart.SortMode == core::kChartStatsTogether && checked) {
    key = pages_[static_cast<std::size_t>(gSelPage - 1)]->adapter->KeyOfTab(
        pages_[static_cast<std::size_t>(gSelPage - 1)]->charts->count());
  }
  SelectChartAndDraw(key);
}

void FrmIReport::BtnTreeClear_Click() {
  if (!btnTreeClear_->isPressed()) return;
  btnTreeClear_->setValue(RibbonButton::kReleased);
  charting::ScopedRedrawBatch batch;
  for (TreeNode* node : tree_->shownOrder()) {
    if (node->image() == QString::fromLatin1(kChecked)) ToggleStreamNode(*node);
  }
}

void FrmIReport::BtnTopN_Click(int index) {
  RibbonButton& button = *btnTopN_.at(static_cast<std::size_t>(index));
  if (!button.isPressed()) return;
  button.setValue(RibbonButton::kReleased);
  charting::ScopedRedrawBatch batch;
  if (gAutoReportMode == -1) gClearingSelection = true;
  int low = 0;
  int high = 0;
  for (TreeNode* node : tree_->shownOrder()) {
    if (node->image() != QString::fromLatin1(kChecked)) continue;
    const int p = node->value();
    if (low == 0) low = p;
    ToggleStreamNode(*node);
    low = std::min(low, p);
    high = std::max(high, p);
  }
  if (gAutoReportMode == -1) gClearingSelection = false;
  const int n = combo1_->selectedIndex() + 1;
  const int count = tree_->count();
  int start = 1;
  switch (index) {
    case 1: start = low >= 2 ? low - n : 1; break;
    case 2: start = high > 0 && high < count ? high + 1 : 1; break;
    case 3: start = count - n + 1; break;
    default: start = 1; break;
  }
  const int end = start + n - 1;
  std::vector<TreeNode*> byPosition(static_cast<std::size_t>(count) + 1, nullptr);
  for (TreeNode* node : tree_->shownOrder()) {
    if (node->value() >= 1 && node->value() <= count) byPosition[static_cast<std::size_t>(node->value())] = node;
  }
  for (int i = std::max(start, 1); i <= end && i <= count; ++i) {
    if (TreeNode* node = byPosition[static_cast<std::size_t>(i)]) ToggleStreamNode(*node);
  }
}

void FrmIReport::RenameStreamNode(const QString& name) {
  TreeNode* node = tree_->selectedNode();
  if (!node || gSelStreamGroup < 1) return;
  const int s = node->key().toInt() - kStreamKeyBase;
  core::StreamGroup& group = Item(ShownPage().StreamGroups, gSelStreamGroup);
  const QString trimmed = name.trimmed();
  const bool used = std::any_of(group.Streams.begin(), group.Streams.end(), [&](const core::StreamItem& item) {
    return &item != &group.Streams[static_cast<std::size_t>(s - 1)] && item.DisplayName == trimmed;
  });
  if (trimmed.isEmpty() || used) {
    // Names key the charts' series: they stay unique and never empty.
    node->setText(node->secondText());
    platform::ui::MsgBox(trimmed.isEmpty() ? QStringLiteral("A stream needs a name.")
                                           : QStringLiteral("\"%1\" is already the name of another stream.").arg(trimmed),
                         platform::ui::kOkOnly | platform::ui::kExclamation, {}, this);
    return;
  }
  Item(group.Streams, s).DisplayName = trimmed;
  node->setText(trimmed);
  node->setSecondText(trimmed);
  // In alphabetical order the renamed stream moves to its new place.
  if (comboTreeSort_->selectedIndex() == 1) {
    ComboTreeSort_Click();
    tree_->setSelectedNode(NodeOfStream(s));
  }
}

void FrmIReport::StartStreamLabelEdit() {
  TreeNode* node = tree_->selectedNode();
  if (node && node->image() == QString::fromLatin1(kUnchecked)) tree_->startLabelEdit();
}

// --- Charts -------------------------------------------------------------------

QString FrmIReport::SelectedChartKey() const {
  if (gSelPage < 1 || static_cast<std::size_t>(gSelPage) > pages_.size()) return {};
  const TabControl& charts = *pages_[static_cast<std::size_t>(gSelPage - 1)]->charts;
  return charts.selectedTab() ? charts.selectedTab()->key() : QString();
}

void FrmIReport::SelectChartAndDraw(QString key) {
  TabControl& charts = *pages_[static_cast<std::size_t>(gSelPage - 1)]->charts;
  Tab* tab = charts.tab(key);
  if (!tab && charts.count() > 0) tab = charts.tab(charts.count());
  if (tab) {
    charts.setSelectedTab(tab);
    key = tab->key();
  }
  gCurChart = charting::FindChart(key);
  CommitSelection();
  charting::DrawCurrentChart(false, false);
}

void FrmIReport::ShowSelectedChart(Tab& tab) {
  if (gRebuildingCharts) return;
  charting::PageGraphs* graphs = charting::GraphsOf(gSelPage);
  const int pie = graphs ? graphs->Pie.PieShown() : 1;
  gCurChart = charting::FindChart(tab.key());
  CommitSelection();
  charting::DrawCurrentChart(false, false);
  // The pie shown stays, unless the new chart has fewer pies.
  const int shown = graphs ? std::clamp(pie, 1, std::max(1, graphs->Pie.Subsets())) : pie;
  if (graphs) graphs->Pie.SetPieShown(shown);
  charting::ColorPieSlices(shown);
}

void FrmIReport::btnChartType_Click(int index) {
  RibbonButton& button = btnChartType(index);
  ToggleControlColor(button, 5);
  if (!button.isPressed() || gSelPage < 1) return;
  charting::PageGraphs* graphs = charting::GraphsOf(gSelPage);
  if (!graphs) return;
  platform::graph::Graph* all[] = {&graphs->Trend, &graphs->Summary, &graphs->Pie};
  const bool anyVisible = std::any_of(std::begin(all), std::end(all), [](auto* g) { return g->Visible(); });
  for (auto* g : all) g->SetVisible(false);
  gChartPages.at(static_cast<std::size_t>(gSelPage - 1)).ChartType = static_cast<std::int16_t>(index);
  if (anyVisible) {
    all[index]->SetVisible(true);
    FitChartToTab();
  }
}

void FrmIReport::FitChartToTab() {
  if (gSelPage < 1 || static_cast<std::size_t>(gSelPage) > pages_.size()) return;
  charting::PageGraphs* graphs = charting::GraphsOf(gSelPage);
  if (!graphs) return;
  const QRect area = pages_[static_cast<std::size_t>(gSelPage - 1)]->charts->clientArea();
  for (platform::graph::Graph* g :
       std::initializer_list<platform::graph::Graph*>{&graphs->Trend, &graphs->Summary, &graphs->Pie}) {
    if (!g->Visible()) continue;
    g->SetGeometry(g == &graphs->Pie ? area.adjusted(0, 0, 0, -kPieHeightCut) : area);
  }
}

void FrmIReport::ShowNoData(int page) {
  if (page < 1 || static_cast<std::size_t>(page) > pages_.size()) return;
  PageWidgets& w = *pages_[static_cast<std::size_t>(page - 1)];
  const charting::PageGraphs* graphs = charting::GraphsOf(page);
  const bool drawn = !graphs || graphs->Trend.Visible() || graphs->Summary.Visible() || graphs->Pie.Visible();
  // Said only of a chart something was picked for: a page whose charts are
  // there from the start (one per interface) is empty, not without data,
  // until a statistic is picked. With the chart tabs hidden (no direction
  // picked) it stands in the page's whole chart area.
  const bool picked = gMeasPages[static_cast<std::size_t>(page - 1)].SelectedStatCount > 0;
  const bool tabs = w.charts->isVisibleTo(w.panel) && w.charts->count() > 0;
  const QRect client = w.charts->clientArea();
  w.noData->setGeometry(tabs ? QRect(w.charts->mapTo(w.panel, client.topLeft()), client.size()) : w.panel->rect());
  w.noData->setVisible(!drawn && picked);
  if (w.noData->isVisibleTo(w.panel)) w.noData->raise();
}

void FrmIReport::BtnTimeAlign_Click() {
  if (!btnTimeAlign_->isPressed()) return;
  charting::FrmTimeAlign dialog(this);
  const bool committed = platform::ui::Current().RunModal(dialog) == QDialog::Accepted;
  btnTimeAlign_->setValue(RibbonButton::kReleased);
  if (!committed) return;
  // Every chart takes the new alignment at once, not only those looked up later.
  charting::RefreshAllSeries();
  charting::DrawCurrentChart(false, false);
}

void FrmIReport::BtnDisplayInterval_Click() {
  if (!btnDisplayInterval_->isPressed()) return;
  charting::FrmDisplayInterval dialog(this);
  platform::ui::Current().RunModal(dialog);
  btnDisplayInterval_->setValue(RibbonButton::kReleased);
}

// --- The printed report -------------------------------------------------------

void FrmIReport::ShowChartTab(int index) {
  TabControl& charts = SSActiveTabsChart(gSelPage);
  Tab* tab = charts.tab(index);
  if (!tab) return;
  // Selecting the tab already selected still makes its chart current.
  if (charts.selectedTab() == tab) {
    ShowSelectedChart(*tab);
  } else {
    charts.setSelectedTab(tab);
  }
}

void FrmIReport::AddShownChart() {
  if (gSelPage < 1 || static_cast<std::size_t>(gSelPage) > gChartPages.size()) return;
  const core::ChartPage& page = gChartPages[static_cast<std::size_t>(gSelPage - 1)];
  if (page.ChartCount() == 0) return;
  WaitCursor wait;
  gCurChart = charting::FindChart(SelectedChartKey());
  const auto add = [this] {
    preport::LeftOutChart leftOut;
    if (adder_) {
      adder_(preport::AddKind::Chart);
    } else if (!preport::AddToPReport(preport::AddKind::Chart, &leftOut)) {
      leftOut_.push_back(std::move(leftOut));
    }
  };
  charting::PageGraphs* graphs = charting::GraphsOf(gSelPage);
  if (page.ChartType == 2 && graphs) {
    for (int d = 1; d <= graphs->Pie.Subsets(); ++d) {
      graphs->Pie.SetPieShown(d);
      charting::ColorPieSlices(d);
      add();
    }
  } else {
    add();
  }
}

void FrmIReport::btnPReportAddChart_Click() {
  RibbonButton& button = *reportButtons_[4];
  if (!button.isPressed()) return;
  button.setValue(RibbonButton::kReleased);
  leftOut_.clear();
  UnsayStatusBar1();  // the last command's word goes before this one's, or its failure
  if (!ShownChartHoldsValue(gSelPage)) {
    RememberStatus(SayNothingToAdd(gSelPage), true);
    return;
  }
  const std::int32_t before = gPReportElementCount;
  AddShownChart();
  RememberStatus(SayAddedToReport(before, leftOut_), false);
}

void FrmIReport::AddFromPage(int what) {
  const core::MeasPage& page = ShownPage();
  if (what == kAddVisibleChart) {
    AddShownChart();
    return;
  }
  if (what == kAddImage) {
    if (adder_) {
      adder_(preport::AddKind::Image);
    } else {
      preport::AddToPReport(preport::AddKind::Image);
    }
    return;
  }
  if (what < 1 || what > 7 || (page.ChartKind != 0 && page.ChartKind != 1)) return;
  const AddChoice& choice = kAddChoices[what - 1];
  const int tabs = SSActiveTabsChart(gSelPage).count();
  if (page.ChartKind == 1) {
    if (!choice.benchmark) return;
    for (int t = 1; t <= tabs; ++t) {
      ShowChartTab(t);
      AddShownChart();
    }
    return;
  }
  if (choice.typeFirst) PressChartType(choice.types.front());
  for (int t = 1; t <= tabs; ++t) {
    ShowChartTab(t);
    for (const int type : choice.types) {
      if (!choice.typeFirst) PressChartType(type);
      AddShownChart();
    }
  }
}

void FrmIReport::btnPReportAdd_Click() {
  RibbonButton& button = *reportButtons_[2];
  if (!button.isPressed()) return;
  button.setValue(RibbonButton::kReleased);
  leftOut_.clear();
  UnsayStatusBar1();  // the last command's word goes before this one's, or its failure
  const int p0 = gSelPage;
  if (gAutoReportMode == 0) {
    preport::FrmPReportAdd dialog(this);
    platform::ui::Current().RunModal(dialog);
  }
  if (gCancelled != 0) return;
  const bool all = gPReportAddAllMeas != 0;
  const std::int32_t before = gPReportElementCount;
  // The image dialog shows the normal pointer.
  std::optional<WaitCursor> wait;
  if (gPReportAddWhat != kAddImage) wait.emplace();
  const auto pages = static_cast<int>(gMeasPages.size());
  for (int p = 1; p <= pages; ++p) {
    if (all) {
      ShowPage(p);
    } else {
      gSelPage = p0;
    }
    AddFromPage(gPReportAddWhat);
    if (!all) break;
  }
  // Back on the first page, through its button, so that its own tabs show.
  if (all && p0 >= 1 && p0 <= pages) ShowPage(p0);
  RememberStatus(SayAddedToReport(before, leftOut_), false);
}

void FrmIReport::btnPReportClear_Click() {
  RibbonButton& button = *reportButtons_[3];
  if (!button.isPressed()) return;
  button.setValue(RibbonButton::kReleased);
  if (gAutoReportMode == 0 && manager_->HasContent() &&
      platform::ui::MsgBox(QStringLiteral("Clear the printed report? Its charts, images, notes, preface and summary "
                                          "are removed."),
                           platform::ui::kYesNo | platform::ui::kQuestion | platform::ui::kDefaultButton2, {},
                           this) != platform::ui::kYes) {
    return;
  }
  if (gAutoReportMode == -1 && !collected_) {
    // A run builds its report beside the one collected here, which comes
    // back whole should the run make none.
    const bool shown = manager_->isVisible();
    manager_->hide();
    collected_ = CollectedReport{std::move(manager_), preport::TakePReport(), shown};
  }
  manager_.reset();
  manager_ = std::make_unique<preport::FrmPReportManager>(this);
  ForgetStaleStatus();
}

bool FrmIReport::SettleCollectedReport(bool made) {
  std::optional<CollectedReport> collected = std::exchange(collected_, std::nullopt);
  if (made) return false;
  gRunAReport.Name = collectedType_;
  if (collected) {
    manager_.reset();
    preport::PutPReportBack(std::move(collected->contents));
    manager_ = std::move(collected->manager);
    preport::InstallReportManager(manager_.get());
    settings::SetBackgroundLogo(gPReportLayout.Logo);
    if (collected->shown) manager_->show();
    ForgetStaleStatus();
  }
  return manager_->HasContent();
}

void FrmIReport::btnPReportManager_Click() {
  RibbonButton& button = *reportButtons_[0];
  if (!button.isPressed()) return;
  button.setValue(RibbonButton::kReleased);
  manager_->show();
  manager_->raise();
  manager_->activateWindow();
}

void FrmIReport::btnAReport_Click() {
  RibbonButton& button = *reportButtons_[1];
  if (!button.isPressed()) return;
  button.setValue(RibbonButton::kReleased);
  gAReportFromIReport = -1;
  // The run chosen is not yet the report's: a run that does not go ahead, or
  // makes no report, leaves the cover of the one collected here as it is.
  const settings::AReportDefinition before = gRunAReport;
  collectedType_ = before.Name;
  if (areportDialog_) {
    areportDialog_(this);
    RefreshChartStyles();
  } else {
    platform::ui::MsgBox(QStringLiteral("There are no AutoReport definitions to run."),
                         platform::ui::kOkOnly | platform::ui::kInformation, {}, this);
  }
  // A run starts with Clear Report, which asks nothing during a run: the
  // person who collected a printed report here is asked before it goes.
  if (gAutoReportMode == -1 && manager_->HasContent() &&
      platform::ui::MsgBox(QStringLiteral("Run the AutoReport? The printed report collected here is removed: its "
                                          "charts, images, notes, preface and summary."),
                           platform::ui::kYesNo | platform::ui::kQuestion | platform::ui::kDefaultButton2, {},
                           this) != platform::ui::kYes) {
    gAutoReportMode = 0;
    gRunAReport = before;
    return;
  }
  // Run chosen: the window's own start of an AutoReport, as on activation.
  if (gAutoReportMode == -1 && autoReport_ && !autoReportTimer_->isActive()) StartAutoReportSoon();
}

void FrmIReport::StartAutoReportSoon() {
  // The run waits a moment for the window; the status bar says what comes.
  ClearStatusBar1(-1);
  StatusBar1().SetText(core::StatusPanel::Text1, QStringLiteral("Starting the AutoReport ..."));
  RefreshStatusBar1();
  autoReportTimer_->start(autoReportDelayMs_);
}

void FrmIReport::ComboChartSort_Click() {
  gChartSortMode = static_cast<std::int16_t>(comboChartSort_->selectedIndex());
  CommitSelection();
  charting::RebuildPageCharts();
}

void FrmIReport::FillChartStyles() {
  comboChartStyles_->clear();
  comboChartStyles_->addItem(QStringLiteral("Default"));
  listedStyles_.clear();
  for (const settings::ChartStyle& style : gProfiles.ChartStyles) {
    comboChartStyles_->addItem(style.Name);
    listedStyles_.push_back(style.ID);
  }
}

void FrmIReport::RefreshChartStyles() {
  // An AutoReport run picks its own styles.
  if (gAutoReportMode != 0) return;
  const auto& styles = gProfiles.ChartStyles;
  bool listed = listedStyles_.size() == styles.size();
  for (std::size_t i = 0; listed && i < styles.size(); ++i) {
    listed = listedStyles_[i] == styles[i].ID && comboChartStyles_->itemText(static_cast<int>(i) + 1) == styles[i].Name;
  }
  // The style in force stays picked; one that is no profile (the built-in
  // style) leaves the pick by its name, as a new window's list keeps it.
  int k = -1;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    if (gCurrentChartStyle.ID != 0 && styles[i].ID == gCurrentChartStyle.ID) k = static_cast<int>(i);
  }
  if (k < 0 && comboChartStyles_->selectedIndex() > 0) {
    for (std::size_t i = 0; i < styles.size(); ++i) {
      if (styles[i].Name == comboChartStyles_->text()) k = static_cast<int>(i);
    }
  }
  if (listed && comboChartStyles_->selectedIndex() == k + 1) return;
  if (!listed) FillChartStyles();
  comboChartStyles_->setSelectedIndex(k + 1);
}

void FrmIReport::comboChartStyles_Click() {
  const int k = comboChartStyles_->selectedIndex();
  if (k <= 0 || static_cast<std::size_t>(k) > gProfiles.ChartStyles.size()) {
    gCurrentChartStyle = settings::MakeDefaultChartStyle(-1);
  } else {
    gCurrentChartStyle = gProfiles.ChartStyles[static_cast<std::size_t>(k - 1)];
  }
}

// --- What the status bar says ------------------------------------------------

FrmIReport::ChartShown FrmIReport::ShownNow() const {
  const platform::graph::Graph* graph = charting::ShownGraph(gSelPage);
  return {gSelPage, graph, graph ? graph->Snapshot() : nullptr};
}

void FrmIReport::RememberStatus(const QString& text, bool aboutChart) {
  if (text.isEmpty()) return;
  said_ = StatusSaid{text, aboutChart, ShownNow(), gPReportElementCount};
}

void FrmIReport::ForgetStaleStatus() {
  if (!said_) return;
  // Something else has been said since: that stands.
  if (StatusBar1().Text(core::StatusPanel::Text1) != said_->text) {
    said_.reset();
    return;
  }
  const bool holds = said_->aboutChart ? said_->chart == ShownNow() : said_->reportSize == gPReportElementCount;
  if (holds) return;
  said_.reset();
  ClearStatusBar1(0);
}

// --- The driver ---------------------------------------------------------------

void FrmIReport::ShowPage(int page) { BtnMeas(page).setValue(RibbonButton::kPressed); }
void FrmIReport::ShowFirstPage() {
  if (btnMeas_.empty() || gMeasPages.empty()) return;
  if (BtnMeas(1).isPressed()) {
    BtnMeas_Click(1);
  } else {
    ShowPage(1);
  }
}
void FrmIReport::PressInterface(int i, bool pressed) { BtnIf(i).setValue(pressed ? -1 : 0); }
void FrmIReport::PressDirection(int i, int d, bool pressed) {
  (d == 1 ? BtnIfEq(i) : BtnIfLn(i)).setValue(pressed ? -1 : 0);
}
void FrmIReport::ShowStatTab(int group) { tabsStats_->setSelectedTab(tabsStats_->tab(group)); }
void FrmIReport::PressStat(int s, bool pressed) { BtnStat(s).setValue(pressed ? -1 : 0); }
void FrmIReport::ShowStreamTab(int group) { tabsStreams_->setSelectedTab(tabsStreams_->tab(group)); }
void FrmIReport::ClickStream(int stream) {
  if (TreeNode* node = NodeOfStream(stream)) ToggleStreamNode(*node);
}
void FrmIReport::RenameStream(int stream, const QString& name) {
  TreeNode* node = NodeOfStream(stream);
  if (!node || node->image() == QString::fromLatin1(kChecked)) return;
  tree_->setSelectedNode(node);
  RenameStreamNode(name);
}
void FrmIReport::SetTreeSort(int item) { comboTreeSort_->setSelectedIndex(item); }
void FrmIReport::ClearTree() { btnTreeClear_->setValue(RibbonButton::kPressed); }
void FrmIReport::SetTopN(int n) { combo1_->setSelectedIndex(n - 1); }
int FrmIReport::TopN() const { return combo1_->selectedIndex() + 1; }
int FrmIReport::SortMode() const { return comboChartSort_->selectedIndex(); }
void FrmIReport::StepTopN(int index) { btnTopN_.at(static_cast<std::size_t>(index))->setValue(RibbonButton::kPressed); }
void FrmIReport::SetSortMode(int mode) { comboChartSort_->setSelectedIndex(mode); }
void FrmIReport::SetChartStyle(int item) { comboChartStyles_->setSelectedIndex(item); }
void FrmIReport::PressChartType(int type) { btnChartType(type).setValue(RibbonButton::kPressed); }
void FrmIReport::PressTimeAlign() { btnTimeAlign_->setValue(RibbonButton::kPressed); }
void FrmIReport::PressDisplayInterval() { btnDisplayInterval_->setValue(RibbonButton::kPressed); }
void FrmIReport::PressReportManager() { reportButtons_[0]->setValue(RibbonButton::kPressed); }
void FrmIReport::PressAReport() { reportButtons_[1]->setValue(RibbonButton::kPressed); }
void FrmIReport::PressAddToReport() { reportButtons_[2]->setValue(RibbonButton::kPressed); }
void FrmIReport::PressClearReport() { reportButtons_[3]->setValue(RibbonButton::kPressed); }
void FrmIReport::PressAddChart() { reportButtons_[4]->setValue(RibbonButton::kPressed); }
void FrmIReport::RightClickStat(int s) { ShowStatGlossary(s, Qt::RightButton); }
void FrmIReport::SelectChartTab(const QString& key) {
  TabControl& charts = SSActiveTabsChart(gSelPage);
  charts.setSelectedTab(charts.tab(key));
}

TabControl& FrmIReport::SSActiveTabsChart(int p) { return *pages_.at(static_cast<std::size_t>(p - 1))->charts; }

void FrmIReport::SetAutoReportRunner(std::function<void()> run, int delayMs) {
  autoReport_ = std::move(run);
  autoReportDelayMs_ = delayMs;
  if (isVisible() && !autoReportStarted_ && gAutoReportMode == -1 && autoReport_) {
    autoReportStarted_ = true;
    StartAutoReportSoon();
  }
}

void FrmIReport::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new size of the window shares it anew, whatever was dragged before;
  // the status bar coming or going leaves a dragged border where it is.
  if (window()->size() != draggedIn_) dragged_ = false;
  FitPanelsToWindow();
}

void FrmIReport::FitPanelsToWindow(FitKeep keep) {
  // The chart bar is one row of buttons, as high as they are: a border
  // dragged next to it gives the room to the chart or to the statistics,
  // and moves the bar whole.
  QWidget* chartBar = splitRight_->widget(1);
  const int barHeight = chartBar->sizeHint().height();
  chartBar->setFixedHeight(barHeight);
  if (dragged_) return;
  for (QScrollArea* scroll : {topScroll_, commandScroll_, statsScroll_}) SettleLayouts(*scroll->widget());
  // The command row: its height, and a scroll bar across where it is wider
  // than the window.
  const int commands = commandScroll_->widget()->sizeHint().height() + 2 * commandScroll_->frameWidth() +
                       (ScrollsAcross(*commandScroll_, false)
                            ? commandScroll_->horizontalScrollBar()->sizeHint().height()
                            : 0);
  commandScroll_->setFixedHeight(commands);
  // The chart's area lies below the tab rows of the pages and of the charts.
  int tabRows = tabsMeas_->contentsMargins().top() + tabsMeas_->contentsMargins().bottom();
  if (!pages_.empty()) {
    const QMargins margins = pages_.front()->charts->contentsMargins();
    tabRows += margins.top() + margins.bottom();
  }
  const int room = splitWhole_->height() - splitWhole_->handleWidth() - barHeight - 2 * splitRight_->handleWidth() -
                   tabRows;
  // Both panels whole and the chart with what is left; only short of a
  // small chart do they give way and scroll (SharePanelHeights). No button
  // ever gets lower or narrower than its caption.
  ireport::PanelRows top;
  if (keep == FitKeep::TopPanel) {
    // Looking at another statistics tab keeps the top panel as it is, so
    // that the row of tabs stays under the pointer.
    top.fixed = splitWhole_->sizes().value(0);
  } else {
    top.fixed = commands;
    QWidget* inside = topScroll_->widget();
    std::vector<int> ends;
    if (const auto* rows = qobject_cast<const QGridLayout*>(inside->layout())) ends = RowEnds(*rows);
    if (!ends.empty()) ends.back() = inside->sizeHint().height();
    top.rows = RowHeights(ends);
    AddScrollBars(*topScroll_, top);
    top.least = topPanel_->minimumSizeHint().height();
  }
  ireport::PanelRows stats = StatsPanelRows();
  AddScrollBars(*statsScroll_, stats);
  const ireport::PanelHeights heights = ireport::SharePanelHeights(top, stats, room, kSmallChart);
  const int below = std::max(0, splitWhole_->height() - heights.top - splitWhole_->handleWidth());
  splitWhole_->setSizes({heights.top, below});
  splitRight_->setSizes(
      {heights.stats, barHeight, std::max(0, below - heights.stats - barHeight - 2 * splitRight_->handleWidth())});
}

ireport::PanelRows FrmIReport::StatsPanelRows() const {
  QWidget* stats = statsScroll_->widget();
  ireport::PanelRows panel;
  const auto* grid = qobject_cast<const QGridLayout*>(statGrid_->layout());
  std::vector<int> ends = grid ? RowEnds(*grid) : std::vector<int>{};
  if (ends.empty()) {
    panel.fixed = stats->sizeHint().height();
    return panel;
  }
  // Above the buttons: the caption and the tab row; below the last row, the
  // bottom margins, which show with it.
  const int bottom = grid->contentsMargins().bottom() + tabsStats_->layout()->contentsMargins().bottom() +
                     tabsStats_->contentsMargins().bottom() + stats->layout()->contentsMargins().bottom();
  panel.fixed = stats->sizeHint().height() - bottom - ends.back();
  ends.back() += bottom;
  panel.rows = RowHeights(ends);
  return panel;
}

void FrmIReport::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FitPanelsToWindow();
  // An AutoReport pending when the window first appears starts a moment later.
  if (!autoReportStarted_ && gAutoReportMode == -1 && autoReport_ && !autoReportTimer_->isActive()) {
    autoReportStarted_ = true;
    StartAutoReportSoon();
  }
}

bool FrmIReport::eventFilter(QObject* watched, QEvent* event) {
  if (glossary_ && (watched == glossary_ || watched->parent() == glossary_) && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    glossary_->close();
    return true;
  }
  // F2 renames the selected stream, unless it is checked.
  if (watched == tree_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
    StartStreamLabelEdit();
    return true;
  }
  if (event->type() == QEvent::Resize) {
    for (std::size_t p = 0; p < pages_.size(); ++p) {
      if (watched == pages_[p]->panel) ShowNoData(static_cast<int>(p + 1));
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool FrmIReport::event(QEvent* event) {
  // Back from a dialog that may have made, changed or removed chart styles.
  if (event->type() == QEvent::WindowActivate) RefreshChartStyles();
  return QWidget::event(event);
}

void FrmIReport::closeEvent(QCloseEvent* event) {
  // A run still waiting does not start, and the status bar stops announcing it.
  if (autoReportTimer_->isActive()) ClearStatusBar1(0);
  autoReportTimer_->stop();
  autoReport_ = nullptr;
  QWidget::closeEvent(event);
}

}  // namespace ireport
