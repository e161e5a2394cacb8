// frmAReportChartAdd: the chart slot editor. It edits a working copy of slot
// gAReportChart of chapter gAReportChapter of definition gAReportIndex:
// titles, include flag, chart and plot style, how statistics are grouped,
// which chart kinds are added, how streams are chosen (for measurement
// types with streams), and the statistics, picked with buttons on one tab
// per catalogue tab of the chapter's measurement type.
//
// In edit mode (gAReportEditMode -1) OK stores the working copy into the
// slot as defined (Defined -1), its statistics in catalogue order. In run
// mode (0) the text boxes, check box and lists are disabled and OK stores
// nothing. Cancel sets gCancelled to -1 and stores nothing. A slot that is
// not SlotDefined opens with the defaults of a new slot.
//
// Each statistics tab keeps its picks while other tabs are viewed: a slot
// may chart statistics of several tabs.
#pragma once

#include <QDialog>

#include <array>
#include <cstddef>
#include <cstdint>

#include "autoreport/chart_slot.h"
#include "autoreport/stat_catalogue.h"
#include "platform/controls_buttons.h"
#include "platform/controls_list.h"
#include "platform/controls_tabs.h"
#include "settings/areport_records.h"

class QLabel;
class QLineEdit;

namespace autoreport {

class FrmAReportChartAdd final : public QDialog {
 public:
  explicit FrmAReportChartAdd(QWidget* parent = nullptr);

  QLineEdit* txtChartName() const { return txtChartName_; }
  QLineEdit* txtChartDescription() const { return txtChartDescription_; }
  QLineEdit* txtMainTitle() const { return txtMainTitle_; }
  QLineEdit* txtSubTitle() const { return txtSubTitle_; }
  platform::controls::CheckBox& chkChartInclude() { return *chkChartInclude_; }
  platform::controls::ListBox& comboChartStyle() { return *comboChartStyle_; }
  platform::controls::ListBox& comboPlotStyle() { return *comboPlotStyle_; }
  platform::controls::ListBox& ComboChartSort() { return *ComboChartSort_; }
  platform::controls::ListBox& ComboAddWhatCharts() { return *ComboAddWhatCharts_; }
  platform::controls::ListBox& ComboStreamSelectMode() { return *ComboStreamSelectMode_; }
  platform::controls::ListBox& ComboTopNPrimaryStat() { return *ComboTopNPrimaryStat_; }
  platform::controls::ListBox& comboTopNCount() { return *comboTopNCount_; }
  platform::controls::ListBox& comboTopNSignificance() { return *comboTopNSignificance_; }
  platform::controls::TabControl& SSActiveTabsStats() { return *SSActiveTabsStats_; }
  // Position p, 1 to 20, of the shown tab.
  platform::controls::RibbonButton& BtnStat(std::size_t p) { return *BtnStat_.at(p - 1); }
  platform::controls::PushButton& cmdOK() { return *cmdOK_; }
  platform::controls::PushButton& cmdCancel() { return *cmdCancel_; }
  platform::controls::PushButton& cmdDefaults() { return *cmdDefaults_; }

  const settings::AReportChart& workingCopy() const { return working_; }
  const StatSelection& statistics() const { return statistics_; }

  // OK (and Enter): in edit mode the working copy becomes the slot.
  void accept() override;
  // Cancel (and Escape): gCancelled := -1; the slot stays as it was.
  void reject() override;

 private:
  // A list that writes its position, plus an offset, into a field of the
  // working copy.
  struct FieldList {
    platform::controls::ListBox* list;
    std::int16_t settings::AReportChart::*field;
    int offset;
  };

  void BuildControls();
  void FillLists();
  void ShowSlot();
  void Defaults();
  void BuildStatTabs(std::int16_t measType);
  void ShowStatTab(std::size_t tab);
  void StatClicked(std::size_t position);
  void ChartStyleClicked();
  void ShowStreamSelection(std::int16_t measType);
  void ShowTopNCount();
  void DisableSlotEditing();

  settings::AReportChart working_;
  StatSelection statistics_;
  bool loading_ = false;    // controls are being set: nothing is written
  bool refilling_ = false;  // the buttons are being set for a shown tab
  std::size_t currentTab_ = 0;  // 0 until a tab is shown
  bool streamsShown_ = false;

  QLineEdit* txtChartName_ = nullptr;
  QLineEdit* txtChartDescription_ = nullptr;
  QLineEdit* txtMainTitle_ = nullptr;
  QLineEdit* txtSubTitle_ = nullptr;
  platform::controls::CheckBox* chkChartInclude_ = nullptr;
  platform::controls::ListBox* comboChartStyle_ = nullptr;
  platform::controls::ListBox* comboPlotStyle_ = nullptr;
  platform::controls::ListBox* ComboChartSort_ = nullptr;
  platform::controls::ListBox* ComboAddWhatCharts_ = nullptr;
  platform::controls::ListBox* ComboStreamSelectMode_ = nullptr;
  platform::controls::ListBox* ComboTopNPrimaryStat_ = nullptr;
  platform::controls::ListBox* comboTopNCount_ = nullptr;
  platform::controls::ListBox* comboTopNSignificance_ = nullptr;
  QLabel* lblStreamSelectMode_ = nullptr;
  QLabel* lblTopNPrimaryStat_ = nullptr;
  platform::controls::TabControl* SSActiveTabsStats_ = nullptr;
  std::array<platform::controls::RibbonButton*, kStatButtons> BtnStat_{};
  platform::controls::PushButton* cmdOK_ = nullptr;
  platform::controls::PushButton* cmdCancel_ = nullptr;
  platform::controls::PushButton* cmdDefaults_ = nullptr;
  std::array<FieldList, 7> fieldLists_{};
};

}  // namespace autoreport
