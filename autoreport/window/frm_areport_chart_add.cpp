/*
 * Edits a working copy of one AutoReport chart slot and writes it back only when OK is pressed in
 * edit mode. The constructor builds the controls and then, with loading_ set, fills the lists. It
 * copies the slot (or a new slot's defaults) into working_, shows it, builds the statistics tabs
 * for the chapter's measurement type, and hides the stream controls where they do not apply. Text
 * boxes write through member pointers, and each FieldList writes its list position plus an offset,
 * but only while loading_ is false. Statistic picks live in statistics_ and reach working_ only in
 * accept. refilling_ keeps a tab's repainting from counting as clicks.
 */
#include "autoreport/window/frm_areport_chart_add.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <initializer_list>

#include "autoreport/areport_definitions.h"
#include "autoreport/areport_state.h"
#include "autoreport/window/title_label.h"
#include "charting/areport_state.h"
#include "core/report_road.h"
#include "core/text_lookup.h"
#include "ireport/merge.h"
#include "ireport/window/frm_ireport.h"
#include "settings/locale_fonts.h"
#include "settings/profiles.h"
#include "settings/stored_text.h"

namespace autoreport {
namespace {

using platform::controls::CheckBox;
using platform::controls::ListBox;
using platform::controls::PushButton;
using platform::controls::RibbonButton;
using platform::controls::TabControl;
using settings::AReportChart;

// This value of gAReportEditMode means edit mode. Any other value disables the slot controls, and
// OK then stores nothing.
constexpr std::int16_t kEditMode = -1;
constexpr int kStatButtonType = 2;  // ToggleControlColor: a statistic button
constexpr int kStatTabType = 6;     // ToggleControlColor: a statistics tab
// The Top-N lists hold counts 1 to 100 and significances 1 to 99, one item each.
constexpr int kTopNCounts = 100;
constexpr int kTopNSignificances = 99;
constexpr int kStatButtonWidth = 150;  // pixels

QLabel* PlainLabel(const char* name) {
  auto* label = new QLabel;
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLineEdit* TextBox(const char* name) {
  auto* text = settings::NewStoredTextBox();
  text->setObjectName(name);
  return text;
}

ListBox* List(const char* name) {
  auto* list = new ListBox;
  list->setObjectName(name);
  return list;
}

// Item i reads "N = i+1", so the stored value is the index plus 1. That is the offset 1 that
// fieldLists_ gives both Top-N lists.
void FillTopN(ListBox& list, int count) {
  for (int n = 1; n <= count; ++n) list.addItem(QStringLiteral("N = %1").arg(n));
}

// The chapter's measurement type; -1 (no catalogue, no streams) without a chapter.
std::int16_t ChapterMeasType() {
  const settings::AReportChapter* chapter = FindAReportChapter(gAReportIndex, gAReportChapter);
  return chapter ? chapter->MeasType : std::int16_t{-1};
}

}  // namespace

FrmAReportChartAdd::FrmAReportChartAdd(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("frmAReportChartAdd");
  BuildControls();

  // Loading: nothing the controls do is written until it ends.
  ApplyLocaleFonts(*this);
  // The rollback sets loading_ for the rest of the constructor and then clears it. Without it, the
  // default selections made in FillLists, such as Top N at index 1, would be written into working_
  // before the slot is copied in.
  const QScopedValueRollback loading(loading_, true);
  FillLists();
  // With no matching slot, working_ keeps its default-constructed values, and the next line treats
  // it as undefined.
  if (const AReportChart* slot = FindAReportChart(gAReportIndex, gAReportChapter, gAReportChart)) working_ = *slot;
  // An undefined slot opens with the defaults for its position gAReportChart.
  if (!SlotDefined(working_)) SetChartSlotDefaults(working_, gAReportChart);
  ShowSlot();
  // This is -1 without a chapter. That gives no statistics tabs and no stream controls.
  const std::int16_t measType = ChapterMeasType();
  BuildStatTabs(measType);
  ShowStreamSelection(measType);
  if (gAReportEditMode != kEditMode) DisableSlotEditing();
}

void FrmAReportChartAdd::BuildControls() {
  QLabel* lblTitle = MakeTitleLabel();
  lblTitle->setText(QStringLiteral("Add Chart to Chapter"));
  setWindowTitle(GetUIString(101));

  txtChartName_ = TextBox("txtChartName");
  txtChartDescription_ = TextBox("txtChartDescription");
  txtMainTitle_ = TextBox("txtMainTitle");
  txtSubTitle_ = TextBox("txtSubTitle");
  // Each box is paired with the field it edits, so a single lambda shape serves all four.
  const std::pair<QLineEdit*, QString AReportChart::*> texts[] = {{txtChartName_, &AReportChart::Name},
                                                                  {txtChartDescription_, &AReportChart::Description},
                                                                  {txtMainTitle_, &AReportChart::MainTitle},
                                                                  {txtSubTitle_, &AReportChart::SubTitle}};
  for (const auto& [box, field] : texts) {
    connect(box, &QLineEdit::textChanged, this, [this, field](const QString& text) {
      if (!loading_) working_.*field = text;
    });
  }
  chkChartInclude_ = new CheckBox(QStringLiteral("Include Chart"));
  chkChartInclude_->setObjectName("chkChartInclude");
  chkChartInclude_->setClickHandler([this] {
    // Checked is stored as -1 and cleared as 0. ShowSlot treats any nonzero value as checked.
    if (!loading_) working_.Include = chkChartInclude_->value() ? std::int16_t{-1} : std::int16_t{0};
  });

  comboChartStyle_ = List("comboChartStyle");
  comboPlotStyle_ = List("comboPlotStyle");
  ComboChartSort_ = List("ComboChartSort");
  ComboAddWhatCharts_ = List("ComboAddWhatCharts");
  ComboStreamSelectMode_ = List("ComboStreamSelectMode");
  ComboTopNPrimaryStat_ = List("ComboTopNPrimaryStat");
  comboTopNCount_ = List("comboTopNCount");
  comboTopNSignificance_ = List("comboTopNSignificance");
  // The offset maps list index to stored value. Plot style index 0 ("Default") stores -1 and index
  // 3 stores 2. Top-N index 9 stores 10. The others store the index itself.
  fieldLists_ = {{{comboPlotStyle_, &AReportChart::PlotStyle, -1},
                  {ComboChartSort_, &AReportChart::Sort, 0},
                  {ComboAddWhatCharts_, &AReportChart::ChartsToAdd, 0},
                  {ComboStreamSelectMode_, &AReportChart::StreamSelect, 0},
                  {ComboTopNPrimaryStat_, &AReportChart::TopNBy, 0},
                  {comboTopNCount_, &AReportChart::TopNCount, 1},
                  {comboTopNSignificance_, &AReportChart::TopNSignificance, 1}}};
  for (const FieldList& f : fieldLists_) {
    // f is captured by value, so each handler keeps its own list, field and offset.
    f.list->setClickHandler([this, f] {
      // This runs even while loading, so the Top-N count's visibility always follows the mode
      // shown.
      if (f.list == ComboStreamSelectMode_) ShowTopNCount();
      const int index = f.list->selectedIndex();
      // An index of -1 (no selection) writes nothing.
      if (!loading_ && index >= 0) working_.*f.field = static_cast<std::int16_t>(index + f.offset);
    });
  }
  comboChartStyle_->setClickHandler([this] { ChartStyleClicked(); });

  // The settings, a label beside each control.
  lblStreamSelectMode_ = PlainLabel("lblStreamSelectMode");
  lblTopNPrimaryStat_ = PlainLabel("lblTopNPrimaryStat");
  struct Row {
    QLabel* label;
    QString caption;
    QWidget* control;
  };
  const Row rows[] = {
      {PlainLabel("lblChartName"), QStringLiteral("Chart Name"), txtChartName_},
      {PlainLabel("lblChartDescription"), QStringLiteral("Description"), txtChartDescription_},
      {PlainLabel("lblMainTitle"), QStringLiteral("Main Title"), txtMainTitle_},
      {PlainLabel("lblSubTitle"), QStringLiteral("Sub Title"), txtSubTitle_},
      {PlainLabel("lblChartStyleProfile"), QStringLiteral("Chart Style"), comboChartStyle_},
      {PlainLabel("lblPlotStyle"), GetUIString(2106), comboPlotStyle_},
      {PlainLabel("lblChartSort"), QStringLiteral("Sort By"), ComboChartSort_},
      {PlainLabel("lblAddWhatCharts"), QStringLiteral("Charts to Add"), ComboAddWhatCharts_},
      {lblStreamSelectMode_, QStringLiteral("Stream Selection"), ComboStreamSelectMode_},
      {lblTopNPrimaryStat_, QStringLiteral("Top N By"), ComboTopNPrimaryStat_},
  };
  auto* settingsGrid = new QGridLayout;
  int r = 0;
  for (const Row& row : rows) {
    row.label->setText(row.caption);
    settingsGrid->addWidget(row.label, r, 0);
    settingsGrid->addWidget(row.control, r, 1);
    ++r;
  }
  // With ten labelled rows, r is 10. The unlabelled count and significance lists sit in rows 10
  // and 11, and the check box in row 12.
  settingsGrid->addWidget(comboTopNCount_, r, 1);
  settingsGrid->addWidget(comboTopNSignificance_, r + 1, 1);
  settingsGrid->addWidget(chkChartInclude_, r + 2, 1);
  // The stretch row below the last control keeps the settings packed at the top.
  settingsGrid->setRowStretch(r + 3, 1);

  // The statistics: 20 buttons in four rows of five over the tabs.
  SSActiveTabsStats_ = new TabControl;
  SSActiveTabsStats_->setObjectName("SSActiveTabsStats");
  // As wide as five buttons; the row of tabs scrolls.
  SSActiveTabsStats_->setFixedWidth(static_cast<int>(kStatButtonsPerRow) * kStatButtonWidth);
  SSActiveTabsStats_->setTabClickHandler([this](platform::controls::Tab& tab) {
    ShowStatTab(static_cast<std::size_t>(tab.index()));
  });
  auto* buttonGrid = new QGridLayout(SSActiveTabsStats_);
  for (std::size_t i = 0; i < BtnStat_.size(); ++i) {
    auto* button = new RibbonButton;
    button->setObjectName(QStringLiteral("BtnStat_%1").arg(i + 1));
    QSizePolicy policy = button->sizePolicy();
    // Hidden buttons keep their grid cell, so a tab with fewer statistics does not shift the
    // remaining buttons.
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    // The handler passes a 1-based position, matching BtnStat(p) and statistics_.Select.
    button->setClickHandler([this, i] { StatClicked(i + 1); });
    // Button i goes to row i / per-row and column i % per-row. With five per row, button 7 sits in
    // row 1, column 2.
    buttonGrid->addWidget(button, static_cast<int>(i / kStatButtonsPerRow), static_cast<int>(i % kStatButtonsPerRow));
    BtnStat_[i] = button;
  }
  buttonGrid->setRowStretch(static_cast<int>(BtnStat_.size() / kStatButtonsPerRow), 1);

  cmdOK_ = new PushButton(GetUIString(300));
  cmdCancel_ = new PushButton(GetUIString(301));
  cmdDefaults_ = new PushButton(GetUIString(305));
  cmdOK_->setObjectName("cmdOK");
  cmdCancel_->setObjectName("cmdCancel");
  cmdDefaults_->setObjectName("cmdDefaults");
  cmdOK_->setDefault(true);
  cmdOK_->setClickHandler([this] { accept(); });
  cmdCancel_->setClickHandler([this] { reject(); });
  cmdDefaults_->setClickHandler([this] { Defaults(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCancel_);
  buttons->addWidget(cmdDefaults_);

  auto* body = new QHBoxLayout;
  body->addLayout(settingsGrid);
  body->addWidget(SSActiveTabsStats_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle);
  layout->addLayout(body);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setTabOrder(cmdOK_, cmdCancel_);
  setTabOrder(cmdCancel_, cmdDefaults_);
  cmdOK_->setFocus();
}

void FrmAReportChartAdd::FillLists() {
  // The list is hidden while it is refilled and shown again only if there are styles. Item 0 is
  // "Default", and item k is ChartStyles[k-1], the mapping ChartStyleClicked reads back.
  comboChartStyle_->hide();
  comboChartStyle_->clear();
  comboChartStyle_->addItem(QStringLiteral("Default"));
  for (const settings::ChartStyle& style : gProfiles.ChartStyles) comboChartStyle_->addItem(style.Name);
  comboChartStyle_->setSelectedIndex(0);
  comboChartStyle_->setVisible(!gProfiles.ChartStyles.empty());

  comboPlotStyle_->addItem(QStringLiteral("Default"));
  // Twelve plot styles follow "Default", so indices 0 to 12 store PlotStyle -1 to 11.
  for (std::int32_t id = 2110; id <= 2121; ++id) comboPlotStyle_->addItem(GetUIString(id));
  ComboChartSort_->addItem(GetUIString(1519));
  ComboChartSort_->addItem(GetUIString(1518));
  for (std::int32_t id = 2403; id <= 2409; ++id) ComboAddWhatCharts_->addItem(GetUIString(id));
  ComboStreamSelectMode_->addItem(QStringLiteral("All"));
  ComboStreamSelectMode_->addItem(QStringLiteral("Top N"));
  ComboTopNPrimaryStat_->addItem(QStringLiteral("Top N by Throughput"));
  FillTopN(*comboTopNCount_, kTopNCounts);
  FillTopN(*comboTopNSignificance_, kTopNSignificances);
  comboPlotStyle_->setSelectedIndex(0);
  ComboChartSort_->setSelectedIndex(0);
  ComboAddWhatCharts_->setSelectedIndex(0);
  // These defaults (Top N, N = 10, significance 90) remain only where ShowSlot finds no matching
  // item for the slot's value.
  ComboStreamSelectMode_->setSelectedIndex(1);
  ComboTopNPrimaryStat_->setSelectedIndex(0);
  comboTopNCount_->setSelectedIndex(9);
  comboTopNSignificance_->setSelectedIndex(89);
}

// The controls from the working copy, writing nothing back. A value no list
// item stands for (a Top-N ranking or significance out of range) takes the
// item the list keeps, so that OK stores what is shown.
void FrmAReportChartAdd::ShowSlot() {
  // ShowSlot sets loading_ itself because Defaults calls it after construction, when loading_ is
  // false.
  const QScopedValueRollback loading(loading_, true);
  txtChartName_->setText(working_.Name);
  txtChartDescription_->setText(working_.Description);
  txtMainTitle_->setText(working_.MainTitle);
  txtSubTitle_->setText(working_.SubTitle);
  chkChartInclude_->setValue(working_.Include != 0);
  // The +1 skips the "Default" item at index 0.
  comboChartStyle_->setSelectedIndex(FindProfileByID(settings::kChartStyles, working_.ChartStyleID) + 1);
  for (const FieldList& f : fieldLists_) {
    // setSelectedIndex reports false for an index the list lacks. Example: TopNCount 150 asks for
    // index 149 of 100 items, so the list stays at index 9 and the field becomes 10.
    if (!f.list->setSelectedIndex(working_.*f.field - f.offset)) {
      working_.*f.field = static_cast<std::int16_t>(f.list->selectedIndex() + f.offset);
    }
  }
}

void FrmAReportChartAdd::Defaults() {
  // statistics_ is left as it is, so the statistic buttons keep their picks, and accept's
  // StoreInto writes those picks over the defaults' statistics.
  SetChartSlotDefaults(working_, gAReportChart);
  ShowSlot();
}

void FrmAReportChartAdd::ChartStyleClicked() {
  // This ignores the selections that FillLists and ShowSlot make during loading.
  if (loading_) return;
  const int item = comboChartStyle_->selectedIndex();
  // "Default" (index 0), no selection, or an index past the profile list all store ID 0.
  if (item <= 0 || static_cast<std::size_t>(item) > gProfiles.ChartStyles.size()) {
    working_.ChartStyleID = 0;
    return;
  }
  working_.ChartStyleID = gProfiles.ChartStyles[static_cast<std::size_t>(item - 1)].ID;
  // Choosing a style puts the plot style back on "Default".
  comboPlotStyle_->setSelectedIndex(0);  // the style's own plot style
}

void FrmAReportChartAdd::BuildStatTabs(std::int16_t measType) {
  // A fresh selection for the type, restored from working_, so an existing slot opens with its
  // statistics pressed.
  statistics_ = StatSelection(measType);
  statistics_.Restore(working_);
  for (const AReportStatTab& tab : statistics_.Tabs()) {
    platform::controls::Tab* shown = SSActiveTabsStats_->addTab(tab.Caption);
    // Each tab's colour reflects how many of its statistics are picked.
    ireport::ToggleControlColor(*shown, kStatTabType, tab.SelectedCount);
  }
  // With no tabs, for example when there is no chapter, every button is hidden. currentTab_ then
  // stays 0, so StatClicked records nothing.
  if (statistics_.Tabs().empty()) {
    for (RibbonButton* button : BtnStat_) button->hide();
    return;
  }
  // Tab numbers here are 1-based, matching statistics_.Tabs()[tab - 1].
  ShowStatTab(1);
}

void FrmAReportChartAdd::ShowStatTab(std::size_t tab) {
  // A tab number outside 1 to the tab count is ignored, and the shown tab and currentTab_ stay as
  // they were.
  if (tab < 1 || tab > statistics_.Tabs().size()) return;
  // refilling_ makes any StatClicked caused by setValue below only recolour the button.
  const QScopedValueRollback refilling(refilling_, true);
  currentTab_ = tab;
  const AReportStatTab& shown = statistics_.Tabs()[tab - 1];
  for (std::size_t p = 1; p <= BtnStat_.size(); ++p) {
    RibbonButton& button = BtnStat(p);
    // Positions past the tab's statistic list count as id 0, so their buttons are hidden.
    const std::int32_t id = p <= shown.StatIds.size() ? shown.StatIds[p - 1] : 0;
    if (id == 0) {
      button.hide();
      continue;
    }
    button.setCaption(GetUIString(id));
    button.setToolTipText(GetUIString(id));
    button.show();
    button.setValue(shown.Selected[p - 1] != 0 ? RibbonButton::kPressed : RibbonButton::kReleased);
  }
  ireport::ToggleControlColor(*SSActiveTabsStats_->tab(static_cast<int>(tab)), kStatTabType, shown.SelectedCount);
}

void FrmAReportChartAdd::StatClicked(std::size_t position) {
  RibbonButton& button = BtnStat(position);
  // The button is recoloured before the early return so that its colour matches its state during
  // refills too.
  ireport::ToggleControlColor(button, kStatButtonType);
  if (refilling_ || currentTab_ == 0) return;
  // The pick is recorded against the tab being shown, and the tab's colour is then updated from
  // its new selected count.
  statistics_.Select(currentTab_, position, button.isPressed());
  ireport::ToggleControlColor(*SSActiveTabsStats_->tab(static_cast<int>(currentTab_)), kStatTabType,
                              statistics_.Tabs()[currentTab_ - 1].SelectedCount);
}

// The stream settings belong to the measurement types with streams; for the
// others they are hidden and keep their values.
void FrmAReportChartAdd::ShowStreamSelection(std::int16_t measType) {
  // Types whose tree mode is None have no streams.
  streamsShown_ = ireport::TreeModeOf(measType) != core::TreeMode::None;
  for (QWidget* control : std::initializer_list<QWidget*>{lblTopNPrimaryStat_, lblStreamSelectMode_,
                                                          ComboTopNPrimaryStat_, ComboStreamSelectMode_}) {
    control->setVisible(streamsShown_);
  }
  ShowTopNCount();
}

// The Top-N count shows with "Top N" on a type with streams; the
// significance is kept but never shown.
void FrmAReportChartAdd::ShowTopNCount() {
  comboTopNSignificance_->hide();
  // Index 1 is "Top N" in FillLists' order.
  comboTopNCount_->setVisible(streamsShown_ && ComboStreamSelectMode_->selectedIndex() == 1);
}

void FrmAReportChartAdd::DisableSlotEditing() {
  // The statistic buttons and the OK, Cancel and Defaults buttons stay enabled. Picks made in run
  // mode are still not stored, because accept skips storing then.
  for (QWidget* control : std::initializer_list<QWidget*>{
           txtChartName_, txtChartDescription_, txtMainTitle_, txtSubTitle_, chkChartInclude_, comboChartStyle_,
           comboPlotStyle_, ComboChartSort_, ComboAddWhatCharts_, ComboStreamSelectMode_, ComboTopNPrimaryStat_,
           comboTopNCount_, comboTopNSignificance_}) {
    control->setEnabled(false);
  }
}

void FrmAReportChartAdd::accept() {
  if (gAReportEditMode == kEditMode) {
    // When TextsStorable returns false, OK does nothing: the dialog stays open and the slot is
    // untouched.
    if (!settings::TextsStorable({{QStringLiteral("Chart Name"), working_.Name, txtChartName_},
                                  {QStringLiteral("Description"), working_.Description, txtChartDescription_},
                                  {QStringLiteral("Main Title"), working_.MainTitle, txtMainTitle_},
                                  {QStringLiteral("Sub Title"), working_.SubTitle, txtSubTitle_}},
                                 this)) {
      return;
    }
    // The picks are written into working_ first, so the copy below carries them.
    statistics_.StoreInto(working_);
    working_.Defined = -1;
    // With no matching slot nothing is stored, but the dialog still closes as accepted.
    if (AReportChart* slot = FindAReportChart(gAReportIndex, gAReportChapter, gAReportChart)) *slot = working_;
  }
  QDialog::accept();
}

void FrmAReportChartAdd::reject() {
  // This runs for Cancel and Escape alike and tells the caller the run was cancelled.
  gCancelled = -1;
  QDialog::reject();
}

}  // namespace autoreport
