// frmIReport: the interactive report window. Buttons for the measurement
// pages and the interfaces with their directions, the statistics of the
// shown group as buttons, the streams of the shown group as a tree with
// Top-N stepping, and per page a tab control of charts over the page's
// trend, summary and pie graphs.
//
// Everything the person can do is also a call of the window's driver
// methods (ShowPage, PressStat, ClickStream, StepTopN, ...), which operate
// the same controls: the AutoReport runner and the tests use them.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/controls_buttons.h"
#include "platform/controls_list.h"
#include "platform/controls_tabs.h"
#include "platform/controls_tree.h"
#include "ireport/panel_heights.h"
#include "platform/graph.h"
#include "preport/preport_main.h"
#include "preport/preport_state.h"

class QLabel;
class QScrollArea;
class QSplitter;
class QTimer;

namespace platform::graph {
class GraphView;
}

namespace preport {
class FrmPReportManager;
}

namespace ireport {

class ChartTabsAdapter;

// Colours of buttons and tabs by their state (types 0-7).
void ToggleControlColor(platform::controls::RibbonButton& button, int type);
void ToggleControlColor(platform::controls::Tab& tab, int type, int selectedCount);

// What the glossary pop-up shows for a statistic's glossary id.
QString GlossaryPopupText(std::int32_t glossaryId);

// Where the glossary pop-up of `size` (its frame) goes for the statistic
// button at `button`, both in screen coordinates on a screen whose free
// area is `screen`: under the button with their left edges in line; above
// it where there is no room below, right edges in line where there is no
// room to the right; always whole on the screen (made smaller when the
// screen is smaller than it).
QRect GlossaryPopupPlace(const QRect& button, const QSize& size, const QRect& screen);
// The same place for a pop-up of `size` inside a window frame of `frame`
// (its title bar above all): the geometry to give the pop-up, so that its
// frame, not only its inside, stands whole beside the button.
QRect GlossaryPopupGeometry(const QRect& button, const QSize& size, const QMargins& frame, const QRect& screen);

class FrmIReport final : public QWidget {
 public:
  // Loads the window from the installed model (gMeasPages, ...).
  explicit FrmIReport(QWidget* parent = nullptr);
  ~FrmIReport() override;

  // --- The driver: each operates the control a person would use.
  void ShowPage(int page);                       // BtnMeas(page)
  void ShowFirstPage();                          // BtnMeas(1), its handler run even when it is down
  void PressInterface(int i, bool pressed);      // BtnIf(i)
  void PressDirection(int i, int d, bool pressed);  // BtnIfEq(i), BtnIfLn(i)
  void ShowStatTab(int group);                   // tab of SSActiveTabsStats
  void PressStat(int s, bool pressed);           // BtnStat(s) of the shown group
  void ShowStreamTab(int group);                 // tab of SSActiveTabsStreams
  void ClickStream(int stream);                  // the node of stream s in SSTree1
  void RenameStream(int stream, const QString& name);
  void SetTreeSort(int item);                    // ComboTreeSort
  void ClearTree();                              // BtnTreeClear
  void SetTopN(int n);                           // Combo1: N = n
  void StepTopN(int index);                      // BtnTopN(index)
  void SetSortMode(int mode);                    // ComboChartSort
  void SetChartStyle(int item);                  // comboChartStyles
  void PressChartType(int type);                 // btnChartType(type)
  void SelectChartTab(const QString& key);       // a tab of SSActiveTabsChart(gSelPage)
  void RightClickStat(int s);                    // BtnStat(s), right mouse button
  void PressTimeAlign();                         // BtnTimeAlign
  void PressDisplayInterval();                   // BtnDisplayInterval
  void PressAddChart();                          // "Add this Chart to Report"
  void PressAddToReport();                       // "Add to Report"
  void PressClearReport();                       // "Clear Report"
  void PressReportManager();                     // "Report Manager"
  void PressAReport();                           // "AutoReports"
  QWidget* GlossaryPopup() const { return glossary_; }

  // How a chart or an image is added to the printed report (AddToPReport
  // unless set; tests record the calls).
  void SetReportAdder(std::function<void(preport::AddKind)> add) { adder_ = std::move(add); }
  // The charts that the last Add to Report left out of the printed report,
  // and why (an AutoReport run counts them).
  const std::vector<preport::LeftOutChart>& LeftOutCharts() const { return leftOut_; }
  // Shows the AutoReport dialog for the AutoReports button (the program
  // installs it; without one the button says that none can be run).
  void SetAutoReportDialog(std::function<void(QWidget*)> show) { areportDialog_ = std::move(show); }
  // The chart-style list follows the chart-style profiles: listed anew when
  // they changed (the configuration and profile dialogs make, change and
  // remove them), the style in force picked. The window does this itself
  // when it becomes active again and after its AutoReport dialog.
  void RefreshChartStyles();
  // The report manager, loaded hidden with the window; a new one after Clear Report.
  preport::FrmPReportManager& ReportManager() const { return *manager_; }
  // The end of an AutoReport run for the report collected here before it,
  // which the run's Clear Report set aside. A run that made no report
  // (`made` false) leaves it as it was: back whole, its manager, charts,
  // notes, preface, summary and layout, and the report type its cover names
  // as before the run was chosen; true when it holds anything. A run that
  // made a report lets it go, its chart pictures with it.
  bool SettleCollectedReport(bool made);

  // Runs `run` a while after the window first shows when an AutoReport is
  // pending (gAutoReportMode -1), and after the AutoReports button chose
  // one; closing the window cancels it.
  void SetAutoReportRunner(std::function<void()> run, int delayMs = 3000);

  // --- What tests and the runner read.
  platform::controls::RibbonButton& BtnMeas(int p) { return *btnMeas_.at(static_cast<std::size_t>(p - 1)); }
  platform::controls::RibbonButton& BtnIf(int i) { return *btnIf_.at(static_cast<std::size_t>(i - 1)); }
  platform::controls::RibbonButton& BtnIfEq(int i) { return *btnIfEq_.at(static_cast<std::size_t>(i - 1)); }
  platform::controls::RibbonButton& BtnIfLn(int i) { return *btnIfLn_.at(static_cast<std::size_t>(i - 1)); }
  platform::controls::RibbonButton& BtnStat(int s) { return *btnStat_.at(static_cast<std::size_t>(s - 1)); }
  platform::controls::RibbonButton& btnChartType(int t) { return *btnChartType_.at(static_cast<std::size_t>(t)); }
  platform::controls::TabControl& SSActiveTabsStats() { return *tabsStats_; }
  platform::controls::TabControl& SSActiveTabsStreams() { return *tabsStreams_; }
  platform::controls::TabControl& SSActiveTabsChart(int p);
  platform::controls::TreeView& SSTree1() { return *tree_; }
  QLabel* BarIF(int i) const { return barIf_.at(static_cast<std::size_t>(i - 1)); }
  QWidget* TopNPanel() const { return topNPanel_; }
  int TopN() const;      // the N of Combo1
  int SortMode() const;  // ComboChartSort's position
  // The streams shown, top to bottom, as stream indexes of the group.
  std::vector<int> ShownStreams() const;
  int StatButtonCount() const { return static_cast<int>(btnStat_.size()); }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct PageWidgets;

  void BuildLayout();
  void Load();
  void BtnMeas_Click(int index);
  void BtnIf_Click(int index);
  void BtnDirection_Click(int index, int direction);
  void BtnStat_Click(int index);
  // A right-click on a statistic button: its explanation in the glossary pop-up.
  void ShowStatGlossary(int index, Qt::MouseButton button);
  void ShowStatGroup(platform::controls::Tab& tab);
  void ShowStreamGroup(platform::controls::Tab& tab);
  void ToggleStreamNode(platform::controls::TreeNode& node);
  void ComboTreeSort_Click();
  void BtnTreeClear_Click();
  void BtnTopN_Click(int index);
  void RenameStreamNode(const QString& name);
  // Opens the label editor over the selected stream, unless it is checked.
  void StartStreamLabelEdit();
  void btnChartType_Click(int index);
  void ShowSelectedChart(platform::controls::Tab& tab);
  void ComboChartSort_Click();
  void BtnTimeAlign_Click();
  void BtnDisplayInterval_Click();
  void btnPReportAddChart_Click();
  void btnPReportAdd_Click();
  void btnPReportClear_Click();
  void btnPReportManager_Click();
  void btnAReport_Click();
  // Arms the AutoReport's start a moment later and says so in the status bar.
  void StartAutoReportSoon();
  // Adds the chart the page shows (every pie of a pie chart).
  void AddShownChart();
  // Adds what choice `what` of the add dialog takes from page gSelPage.
  void AddFromPage(int what);
  // Makes chart tab `index` of the page current and draws it.
  void ShowChartTab(int index);
  void comboChartStyles_Click();
  // "Default" and the chart-style profiles, none picked.
  void FillChartStyles();
  void FitChartToTab();
  // Shares the window's height: the top panel and the statistics panel
  // whole, the chart what is left; short of a small chart the panels give
  // way and scroll (SharePanelHeights). With FitKeep::TopPanel only the
  // statistics panel and the chart move. Nothing moves while a splitter
  // the person dragged stays (until the window is resized).
  enum class FitKeep { Nothing, TopPanel };
  void FitPanelsToWindow(FitKeep keep = FitKeep::Nothing);
  // The statistics panel as rows: its caption and tabs, and the rows of
  // statistic buttons shown.
  ireport::PanelRows StatsPanelRows() const;
  // "No data" in page p's chart area while it has a chart tab but no graph to show.
  void ShowNoData(int page);
  void LeavePage();
  // After a pick: the chart tab with `key`, else the last; it becomes current and is drawn.
  void SelectChartAndDraw(QString key);
  QString SelectedChartKey() const;
  platform::controls::TreeNode* NodeOfStream(int stream) const;

  // The chart shown: the page, its graph shown and what that graph shows.
  struct ChartShown {
    int page = 0;
    const platform::graph::Graph* graph = nullptr;
    platform::graph::GraphSnapshot snapshot;
    bool operator==(const ChartShown& other) const {
      return page == other.page && graph == other.graph && snapshot == other.snapshot;
    }
  };
  ChartShown ShownNow() const;
  // What the window said in the status bar about the chart shown (why it
  // added nothing) or about the printed report (what it gained). The text
  // stands while that holds: the same chart shown; a printed report of the
  // same size.
  struct StatusSaid {
    QString text;
    bool aboutChart = false;
    ChartShown chart;
    std::int32_t reportSize = 0;
  };
  void RememberStatus(const QString& text, bool aboutChart);
  // Empties the status bar when what the window said there no longer holds
  // (and nothing else has been said since).
  void ForgetStaleStatus();

  std::vector<platform::controls::RibbonButton*> btnMeas_;
  std::unique_ptr<platform::controls::RibbonGroup> measGroup_;
  std::array<QLabel*, 8> barIf_{};
  std::array<platform::controls::RibbonButton*, 8> btnIf_{};
  std::array<platform::controls::RibbonButton*, 8> btnIfEq_{};
  std::array<platform::controls::RibbonButton*, 8> btnIfLn_{};
  std::vector<platform::controls::RibbonButton*> btnStat_;
  std::array<platform::controls::RibbonButton*, 3> btnChartType_{};
  std::unique_ptr<platform::controls::RibbonGroup> chartTypeGroup_;
  std::array<platform::controls::RibbonButton*, 4> btnTopN_{};
  platform::controls::RibbonButton* btnTreeClear_ = nullptr;
  platform::controls::RibbonButton* btnTimeAlign_ = nullptr;
  platform::controls::RibbonButton* btnDisplayInterval_ = nullptr;
  // Report Manager, AutoReports, Add to Report, Clear Report, Add this Chart to Report.
  std::array<platform::controls::RibbonButton*, 5> reportButtons_{};
  std::unique_ptr<preport::FrmPReportManager> manager_;
  // The report collected here, set aside while an AutoReport builds its own.
  struct CollectedReport {
    std::unique_ptr<preport::FrmPReportManager> manager;
    preport::PReportContents contents;
    bool shown = false;  // its manager was open
  };
  std::optional<CollectedReport> collected_;
  // The report type the cover of the report collected here names (empty:
  // "Custom"), as it was before an AutoReport was chosen.
  QString collectedType_;
  std::function<void(preport::AddKind)> adder_;
  std::vector<preport::LeftOutChart> leftOut_;  // by the last add command
  std::function<void(QWidget*)> areportDialog_;
  platform::controls::ListBox* comboChartStyles_ = nullptr;
  std::vector<double> listedStyles_;  // the IDs of the chart styles listed after "Default"
  platform::controls::ListBox* comboChartSort_ = nullptr;
  platform::controls::ListBox* comboTreeSort_ = nullptr;
  platform::controls::ListBox* combo1_ = nullptr;
  platform::controls::TabControl* tabsStats_ = nullptr;
  platform::controls::TabControl* tabsStreams_ = nullptr;
  platform::controls::TabControl* tabsMeas_ = nullptr;
  platform::controls::TreeView* tree_ = nullptr;
  QWidget* statGrid_ = nullptr;
  QWidget* topNPanel_ = nullptr;
  QWidget* streamsPanel_ = nullptr;
  std::vector<std::unique_ptr<PageWidgets>> pages_;
  QSplitter* splitWhole_ = nullptr;  // the top panel over everything else
  QSplitter* splitRight_ = nullptr;  // statistics, chart bar, measurement tabs
  QWidget* topPanel_ = nullptr;         // the top panel: the two below
  QScrollArea* topScroll_ = nullptr;    // the measurement and interface rows
  QScrollArea* commandScroll_ = nullptr;  // the command row (display options, report buttons)
  bool dragged_ = false;                // the person moved a border between the panels
  QSize draggedIn_;                     // the size of the window then
  QScrollArea* statsScroll_ = nullptr;  // the statistics panel

  bool filling_ = false;
  bool interfaceClick_ = false;
  bool directionClick_ = false;
  QPointer<QWidget> glossary_;
  std::optional<StatusSaid> said_;
  std::function<void()> autoReport_;
  int autoReportDelayMs_ = 3000;
  QTimer* autoReportTimer_ = nullptr;
  bool autoReportStarted_ = false;  // the one start on showing has been made
};

}  // namespace ireport
