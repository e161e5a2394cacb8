// frmAReport: the AutoReport dialog. In edit mode (gAReportEditMode -1) it
// edits the live list of definitions and OK saves them; in run mode it
// chooses one to run, and the choices made there (chapters and slots
// switched on or off, layout, chart style, streams option) go only into the
// copy that OK hands to the run in gRunAReport.
//
// Left: the tree of definitions (node i is definition i - 1). Right: a tab
// control whose first tab holds the shown definition's settings and whose
// tab c + 2 shows chapter c with its 20 chart slots. A slot that is not
// defined, or whose stored values are out of range, shows as empty, cannot
// be included and is kept exactly as stored.
//
// Closing: OK (edit mode saves the AutoReports file; run mode sets
// gAutoReportMode -1), Cancel (gCancelled -1, the AutoReports file read
// again), and the close box or Escape (gAutoReportMode 0, gCancelled as it
// was; in edit mode the unsaved edits are dropped by reading the file again,
// so that nothing saves them later).
#pragma once

#include <QDialog>

#include <array>
#include <vector>

#include "platform/controls_buttons.h"
#include "platform/controls_list.h"
#include "platform/controls_tabs.h"
#include "settings/areport_records.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace autoreport {

class FrmAReport final : public QDialog {
 public:
  static constexpr std::size_t kSlots = settings::kChartsPerChapter;

  explicit FrmAReport(QWidget* parent = nullptr);

  // The settings a new definition starts with, on definition `index`
  // (0-based) of the list shown.
  void SetAReportDefaults(int index);

  // The definitions shown: the live list in edit mode, the run's own copy
  // of it in run mode.
  const std::vector<settings::AReportDefinition>& definitions() const;

  // The handlers the controls run; public so that openers and tests can
  // drive the dialog as a person would.
  void Form_Activate();
  void ShowAReportNode(int node);  // 1-based node of the tree
  void ShowAReportTab(int tab);    // 1-based tab

  QTreeWidget* SSTreeAReport() const { return SSTreeAReport_; }
  platform::controls::TabControl& SSActiveTabsAReport() { return *SSActiveTabsAReport_; }
  QFrame* SSActiveTabPanelChapters() const { return SSActiveTabPanelChapters_; }
  QFrame* SSFrameCharts() const { return SSFrameCharts_; }
  platform::controls::PushButton& cmdAReportAdd() { return *cmdAReportAdd_; }
  platform::controls::PushButton& cmdAReportCopy() { return *cmdAReportCopy_; }
  platform::controls::PushButton& cmdAReportDelete() { return *cmdAReportDelete_; }
  platform::controls::PushButton& cmdAReportChapterAdd() { return *cmdAReportChapterAdd_; }
  platform::controls::PushButton& cmdAReportChapterDelete() { return *cmdAReportChapterDelete_; }
  platform::controls::PushButton& cmdDefaults() { return *cmdDefaults_; }
  platform::controls::PushButton& cmdOK() { return *cmdOK_; }
  platform::controls::PushButton& cmdCancel() { return *cmdCancel_; }
  QLineEdit* txtAReportName() const { return txtAReportName_; }
  QPlainTextEdit* txtAReportDescription() const { return txtAReportDescription_; }
  platform::controls::ListBox& comboLayoutProfile() { return *comboLayoutProfile_; }
  platform::controls::ListBox& comboChartStyle() { return *comboChartStyle_; }
  platform::controls::OptionGroup& optStreams() { return optStreams_; }
  QLabel* lblStreamsToInclude() const { return lblStreamsToInclude_; }
  QLabel* lblChapterMeas() const { return lblChapterMeas_; }
  QLabel* lblInfo() const { return lblInfo_; }
  platform::controls::CheckBox& chkIncludeChapter() { return *chkIncludeChapter_; }
  QLineEdit* txtChapterName() const { return txtChapterName_; }
  platform::controls::CheckBox& chkChart(std::size_t i) { return *slots_.at(i).include; }
  platform::controls::PushButton& cmdInfo(std::size_t i) { return *slots_.at(i).info; }
  platform::controls::PushButton& cmdChartDelete(std::size_t i) { return *slots_.at(i).remove; }

  // Escape and the close box.
  void reject() override;

 protected:
  // Showing the dialog and every activation run Form_Activate.
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct SlotRow {
    platform::controls::PushButton* remove = nullptr;
    platform::controls::PushButton* info = nullptr;
    platform::controls::CheckBox* include = nullptr;
  };

  void BuildWindow();
  QWidget* BuildSettingsPanel();
  QFrame* BuildChartsFrame();
  void Load();
  void FillProfileLists();
  std::vector<settings::AReportDefinition>& List();
  settings::AReportDefinition* Shown();
  settings::AReportChapter* ShownChapter();
  QTreeWidgetItem* Node(int node) const;
  QTreeWidgetItem* AppendNode(const settings::AReportDefinition& definition);
  void NodeChosen(QTreeWidgetItem* item);
  void SelectNode(int node);
  void UnmarkAReportNode();
  void SelectTab(int tab);
  void PlaceChartsFrame();
  void ShowNoDefinition();
  static QString ChapterCaption(std::size_t chapter, const QString& name);
  bool DeleteOffered(const settings::AReportChart& chart) const;

  void cmdOK_Click();
  // Every text of every definition can be stored in the machine's code page;
  // else the definition and tab that hold the first that cannot are shown
  // and its field named (false).
  bool DefinitionTextsStorable();
  void cmdCancel_Click();
  void cmdAReportAdd_Click();
  void cmdAReportCopy_Click();
  void cmdAReportDelete_Click();
  void cmdAReportChapterAdd_Click();
  void cmdAReportChapterDelete_Click();
  void cmdDefaults_Click();
  void cmdInfo_Click(std::size_t index);
  void cmdChartDelete_Click(std::size_t index);
  void chkIncludeChapter_Click();
  void chkChart_Click(std::size_t index);
  void comboLayoutProfile_Click();
  void comboChartStyle_Click();
  void optStreams_Click(int index);
  void txtAReportName_Change();
  void txtAReportDescription_Change();
  void txtChapterName_Change();

  bool editMode_ = false;
  std::vector<settings::AReportDefinition> runList_;  // run mode: the copy the run's choices go into
  std::int16_t mnDefaultLayout = -1;
  std::int16_t mnDefaultChartStyle = -1;
  bool mbRefreshing = false;
  bool fillingTree_ = false;

  QLabel* lblTitle_ = nullptr;
  QLabel* lblAReportList_ = nullptr;
  QTreeWidget* SSTreeAReport_ = nullptr;
  platform::controls::PushButton* cmdAReportAdd_ = nullptr;
  platform::controls::PushButton* cmdAReportCopy_ = nullptr;
  platform::controls::PushButton* cmdAReportDelete_ = nullptr;
  QFrame* SSActiveTabPanelChapters_ = nullptr;
  platform::controls::TabControl* SSActiveTabsAReport_ = nullptr;
  platform::controls::PushButton* cmdAReportChapterAdd_ = nullptr;
  platform::controls::PushButton* cmdAReportChapterDelete_ = nullptr;
  platform::controls::PushButton* cmdDefaults_ = nullptr;
  platform::controls::PushButton* cmdOK_ = nullptr;
  platform::controls::PushButton* cmdCancel_ = nullptr;

  QLabel* lblAReportName_ = nullptr;
  QLineEdit* txtAReportName_ = nullptr;
  QLabel* lblAReportDescription_ = nullptr;
  QPlainTextEdit* txtAReportDescription_ = nullptr;
  QLabel* lblLayoutProfile_ = nullptr;
  platform::controls::ListBox* comboLayoutProfile_ = nullptr;
  QLabel* lblChartStyle_ = nullptr;
  platform::controls::ListBox* comboChartStyle_ = nullptr;
  QLabel* lblStreamsToInclude_ = nullptr;
  std::array<platform::controls::OptionButton*, 2> optStreamsButtons_{};
  platform::controls::OptionGroup optStreams_;

  QFrame* SSFrameCharts_ = nullptr;
  QLabel* lblChapterMeas_ = nullptr;
  platform::controls::CheckBox* chkIncludeChapter_ = nullptr;
  QLabel* lblChapterName_ = nullptr;
  QLineEdit* txtChapterName_ = nullptr;
  QLabel* lblCharts_ = nullptr;
  QLabel* lblInfo_ = nullptr;
  std::array<SlotRow, kSlots> slots_{};
};

}  // namespace autoreport
