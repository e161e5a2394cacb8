/*
 * Builds and drives the AutoReport dialog in one of two modes, fixed at construction from
 * gAReportEditMode. Edit mode works on the live gProfiles.AReports and saves it on OK; run mode
 * works on a freshly loaded copy in runList_ and hands the chosen definition to gRunAReport.
 * Choosing a tree node fills the tab control with a settings tab (tab 1) and one tab per chapter
 * (tabs 2 on), and choosing a tab shows either the settings panel or the charts frame for that
 * chapter. The globals gAReportIndex and gAReportChapter hold the definition and chapter shown,
 * for ShownChapter and the sub-dialogs opened from here, while mbRefreshing and fillingTree_ keep
 * handlers from writing back while controls are being filled.
 */
#include "autoreport/window/frm_areport.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "autoreport/areport_definitions.h"
#include "autoreport/areport_main.h"
#include "autoreport/areport_state.h"
#include "autoreport/window/frm_areport_chapter_add.h"
#include "autoreport/window/frm_areport_chart_add.h"
#include "charting/areport_state.h"
#include "core/report_road.h"
#include "core/text_lookup.h"
#include "ireport/window/frm_ireport.h"
#include "platform/ui_seam.h"
#include "settings/locale_fonts.h"
#include "settings/profiles.h"
#include "settings/registry_calls.h"
#include "settings/settings_globals.h"
#include "settings/stored_text.h"

namespace autoreport {
namespace {

using platform::controls::CheckBox;
using platform::controls::ListBox;
using platform::controls::OptionButton;
using platform::controls::PushButton;
using platform::controls::Tab;
using platform::controls::TabControl;
using settings::AReportChapter;
using settings::AReportChart;
using settings::AReportDefinition;

// Positions below are kept in twips and divided by this: 7560 twips give 504 pixels, 120 twips
// give 8 pixels.
constexpr int kTwipsPerPixel = 15;
// Where the chapters' frame stands: hidden on the settings tab, shown on a chapter tab.
constexpr int kFrameLeftHidden = 7560 / kTwipsPerPixel;
constexpr int kFrameLeftShown = 120 / kTwipsPerPixel;
// The marked definition's colour (red 2, green 98, blue 158).
const QColor kMarkColour(2, 98, 158);

// Plain text format keeps a definition or chapter name that looks like markup from being rendered
// as rich text.
QLabel* Text(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  return label;
}

PushButton* Button(const char* name) {
  auto* button = new PushButton;
  button->setObjectName(name);
  return button;
}

// True only for a Yes answer; any other result counts as No.
bool Ask(const char* question, QWidget* parent) {
  return platform::ui::MsgBox(QString::fromLatin1(question), platform::ui::kYesNo | platform::ui::kQuestion, {},
                              parent) == platform::ui::kYes;
}

// A marked node is bold at 12 points in the mark colour; an unmarked node is 10 points in the
// palette's button text colour.
void SetNodeLook(QTreeWidgetItem& item, bool marked, const QPalette& palette) {
  QFont font = item.font(0);
  font.setBold(marked);
  font.setPointSize(marked ? 12 : 10);
  item.setFont(0, font);
  item.setForeground(0, marked ? kMarkColour : palette.color(QPalette::ButtonText));
}

}  // namespace

FrmAReport::FrmAReport(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("frmAReport");
  // Read once here; everything built and loaded after this depends on editMode_, so the mode
  // cannot change while the dialog lives.
  editMode_ = gAReportEditMode == -1;
  BuildWindow();
  Load();
}

// ---- The window ----

void FrmAReport::BuildWindow() {
  resize(11385 / kTwipsPerPixel, 8070 / kTwipsPerPixel);

  auto* topPanel = new QFrame;
  topPanel->setObjectName("SSPanelTop");
  topPanel->setFrameShape(QFrame::StyledPanel);
  lblTitle_ = Text({});
  lblTitle_->setObjectName("lblTitle");
  QFont titleFont = lblTitle_->font();
  titleFont.setBold(true);
  titleFont.setPointSize(14);
  lblTitle_->setFont(titleFont);
  auto* top = new QHBoxLayout(topPanel);
  top->addWidget(lblTitle_);

  // Left: the definitions.
  lblAReportList_ = Text({});
  lblAReportList_->setObjectName("lblAReportList");
  SSTreeAReport_ = new QTreeWidget;
  SSTreeAReport_->setObjectName("SSTreeAReport");
  SSTreeAReport_->setHeaderHidden(true);
  SSTreeAReport_->setRootIsDecorated(false);
  SSTreeAReport_->setColumnCount(1);
  // Both signals lead to NodeChosen, which ignores a node that is already shown, so one click that
  // fires both signals shows the definition only once.
  connect(SSTreeAReport_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { NodeChosen(current); });
  connect(SSTreeAReport_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { NodeChosen(item); });
  cmdAReportAdd_ = Button("cmdAReportAdd");
  cmdAReportCopy_ = Button("cmdAReportCopy");
  cmdAReportDelete_ = Button("cmdAReportDelete");
  auto* left = new QVBoxLayout;
  left->addWidget(lblAReportList_);
  left->addWidget(SSTreeAReport_, 1);
  for (PushButton* button : {cmdAReportAdd_, cmdAReportCopy_, cmdAReportDelete_}) left->addWidget(button);

  // Right: the tabs of the shown definition and the chapter buttons.
  SSActiveTabPanelChapters_ = new QFrame;
  SSActiveTabPanelChapters_->setObjectName("SSActiveTabPanelChapters");
  SSActiveTabsAReport_ = new TabControl;
  SSActiveTabsAReport_->setObjectName("SSActiveTabsAReport");
  Tab* settingsTab = SSActiveTabsAReport_->addTab({});
  settingsTab->setPanel(BuildSettingsPanel());
  SSFrameCharts_ = BuildChartsFrame();
  // The charts frame is a child of the tab control but is in no layout; PlaceChartsFrame sets its
  // geometry whenever the client area changes and whenever a tab is shown.
  SSFrameCharts_->setParent(SSActiveTabsAReport_);
  SSActiveTabsAReport_->setClientAreaHandler([this] { PlaceChartsFrame(); });
  SSActiveTabsAReport_->setTabClickHandler([this](Tab& tab) { ShowAReportTab(tab.index()); });
  cmdAReportChapterAdd_ = Button("cmdAReportChapterAdd");
  cmdAReportChapterDelete_ = Button("cmdAReportChapterDelete");
  cmdDefaults_ = Button("cmdDefaults");
  auto* chapterButtons = new QHBoxLayout;
  chapterButtons->addWidget(cmdAReportChapterAdd_);
  chapterButtons->addWidget(cmdAReportChapterDelete_);
  chapterButtons->addStretch();
  chapterButtons->addWidget(cmdDefaults_);
  auto* right = new QVBoxLayout(SSActiveTabPanelChapters_);
  right->setContentsMargins(0, 0, 0, 0);
  right->addWidget(SSActiveTabsAReport_, 1);
  right->addLayout(chapterButtons);

  auto* middle = new QHBoxLayout;
  middle->addLayout(left, 1);
  middle->addWidget(SSActiveTabPanelChapters_, 3);

  auto* bottomPanel = new QFrame;
  bottomPanel->setObjectName("SSPanelBottom");
  bottomPanel->setFrameShape(QFrame::StyledPanel);
  cmdOK_ = Button("cmdOK");
  cmdCancel_ = Button("cmdCancel");
  auto* bottom = new QHBoxLayout(bottomPanel);
  bottom->addStretch();
  bottom->addWidget(cmdOK_);
  bottom->addWidget(cmdCancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(topPanel);
  layout->addLayout(middle, 1);
  layout->addWidget(bottomPanel);
  setTabOrder(cmdCancel_, cmdDefaults_);

  cmdOK_->setClickHandler([this] { cmdOK_Click(); });
  cmdCancel_->setClickHandler([this] { cmdCancel_Click(); });
  cmdAReportAdd_->setClickHandler([this] { cmdAReportAdd_Click(); });
  cmdAReportCopy_->setClickHandler([this] { cmdAReportCopy_Click(); });
  cmdAReportDelete_->setClickHandler([this] { cmdAReportDelete_Click(); });
  cmdAReportChapterAdd_->setClickHandler([this] { cmdAReportChapterAdd_Click(); });
  cmdAReportChapterDelete_->setClickHandler([this] { cmdAReportChapterDelete_Click(); });
  cmdDefaults_->setClickHandler([this] { cmdDefaults_Click(); });
}

QWidget* FrmAReport::BuildSettingsPanel() {
  auto* panel = new QWidget;
  panel->setObjectName("SettingsPanel");
  lblAReportName_ = Text({});
  txtAReportName_ = settings::NewStoredTextBox();
  txtAReportName_->setObjectName("txtAReportName");
  lblAReportDescription_ = Text({});
  txtAReportDescription_ = settings::NewStoredMultiLineBox();
  txtAReportDescription_->setObjectName("txtAReportDescription");
  lblLayoutProfile_ = Text({});
  comboLayoutProfile_ = new ListBox;
  comboLayoutProfile_->setObjectName("comboLayoutProfile");
  lblChartStyle_ = Text({});
  comboChartStyle_ = new ListBox;
  comboChartStyle_->setObjectName("comboChartStyle");
  lblStreamsToInclude_ = Text({});
  lblStreamsToInclude_->setObjectName("lblStreamsToInclude");

  auto* grid = new QGridLayout(panel);
  grid->addWidget(lblAReportName_, 0, 0);
  grid->addWidget(txtAReportName_, 0, 1);
  grid->addWidget(lblAReportDescription_, 1, 0, Qt::AlignTop);
  grid->addWidget(txtAReportDescription_, 1, 1);
  grid->addWidget(lblLayoutProfile_, 2, 0);
  grid->addWidget(comboLayoutProfile_, 2, 1);
  grid->addWidget(lblChartStyle_, 3, 0);
  grid->addWidget(comboChartStyle_, 3, 1);
  grid->addWidget(lblStreamsToInclude_, 4, 0, 1, 2);
  // One option button per element, in rows from 5; its index in optStreams_ is the value
  // optStreams_Click stores as StreamsOption.
  for (std::size_t i = 0; i < optStreamsButtons_.size(); ++i) {
    auto* option = new OptionButton;
    option->setObjectName(QStringLiteral("optStreams%1").arg(i));
    optStreams_.add(*option, static_cast<int>(i));
    grid->addWidget(option, 5 + static_cast<int>(i), 0, 1, 2);
    optStreamsButtons_[i] = option;
  }
  grid->setRowStretch(7, 1);

  connect(txtAReportName_, &QLineEdit::textChanged, this, [this] { txtAReportName_Change(); });
  connect(txtAReportDescription_, &QPlainTextEdit::textChanged, this, [this] { txtAReportDescription_Change(); });
  comboLayoutProfile_->setClickHandler([this] { comboLayoutProfile_Click(); });
  comboChartStyle_->setClickHandler([this] { comboChartStyle_Click(); });
  optStreams_.setClickHandler([this](int index) { optStreams_Click(index); });
  return panel;
}

QFrame* FrmAReport::BuildChartsFrame() {
  auto* frame = new QFrame;
  frame->setObjectName("SSFrameCharts");
  lblChapterMeas_ = Text({});
  lblChapterMeas_->setObjectName("lblChapterMeas");
  QFont measFont = lblChapterMeas_->font();
  measFont.setBold(true);
  measFont.setPointSize(10);
  lblChapterMeas_->setFont(measFont);
  QPalette measPalette = lblChapterMeas_->palette();
  measPalette.setColor(QPalette::WindowText, kMarkColour);
  lblChapterMeas_->setPalette(measPalette);
  chkIncludeChapter_ = new CheckBox;
  chkIncludeChapter_->setObjectName("chkIncludeChapter");
  lblChapterName_ = Text({});
  txtChapterName_ = settings::NewStoredTextBox();
  txtChapterName_->setObjectName("txtChapterName");
  lblCharts_ = Text({});
  lblCharts_->setObjectName("lblCharts");
  lblInfo_ = Text({});
  lblInfo_->setObjectName("lblInfo");
  lblInfo_->setWordWrap(true);

  auto* measRow = new QHBoxLayout;
  measRow->addWidget(lblChapterMeas_);
  measRow->addStretch();
  measRow->addWidget(chkIncludeChapter_);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(lblChapterName_);
  nameRow->addWidget(txtChapterName_, 1);
  auto* rows = new QGridLayout;
  // Slots are split into two columns of kPerColumn rows: slot i sits in row i % kPerColumn, and
  // slot kPerColumn starts the second column at row 0, grid columns 3 to 5.
  constexpr std::size_t kPerColumn = kSlots / 2;
  for (std::size_t i = 0; i < kSlots; ++i) {
    SlotRow& row = slots_[i];
    row.remove = new PushButton(QStringLiteral("x"));
    row.remove->setObjectName(QStringLiteral("cmdChartDelete%1").arg(i));
    row.info = new PushButton(QStringLiteral("i"));
    row.info->setObjectName(QStringLiteral("cmdInfo%1").arg(i));
    row.include = new CheckBox;
    row.include->setObjectName(QStringLiteral("chkChart%1").arg(i));
    for (PushButton* button : {row.remove, row.info}) button->setFixedWidth(24);
    const int r = static_cast<int>(i % kPerColumn);
    const int c = static_cast<int>(i / kPerColumn) * 3;
    rows->addWidget(row.remove, r, c);
    rows->addWidget(row.info, r, c + 1);
    rows->addWidget(row.include, r, c + 2);
    // i is captured by value, so each row's handlers act on their own slot.
    row.remove->setClickHandler([this, i] { cmdChartDelete_Click(i); });
    row.info->setClickHandler([this, i] { cmdInfo_Click(i); });
    row.include->setClickHandler([this, i] { chkChart_Click(i); });
  }
  rows->setColumnStretch(2, 1);
  rows->setColumnStretch(5, 1);

  auto* layout = new QVBoxLayout(frame);
  layout->addLayout(measRow);
  layout->addLayout(nameRow);
  layout->addWidget(lblCharts_);
  layout->addWidget(lblInfo_);
  layout->addLayout(rows);
  layout->addStretch();

  chkIncludeChapter_->setClickHandler([this] { chkIncludeChapter_Click(); });
  connect(txtChapterName_, &QLineEdit::textChanged, this, [this] { txtChapterName_Change(); });
  // Starts hidden because the settings tab is the one shown first.
  frame->hide();
  return frame;
}

void FrmAReport::PlaceChartsFrame() {
  const QRect area = SSActiveTabsAReport_->clientArea();
  // The offset depends on visibility, so callers must change visibility before calling this; the
  // width is clamped at 0 for a client area narrower than the offset.
  const int left = SSFrameCharts_->isHidden() ? kFrameLeftHidden : kFrameLeftShown;
  SSFrameCharts_->setGeometry(area.x() + left, area.y(), std::max(0, area.width() - left), area.height());
}

// ---- Loading ----

void FrmAReport::Load() {
  ApplyLocaleFonts(*this);
  setWindowTitle(GetUIString(101));
  lblTitle_->setText(QStringLiteral("AutoReports"));
  lblAReportList_->setText(QStringLiteral("AutoReports"));
  cmdAReportAdd_->setCaption(GetUIString(313));
  cmdAReportCopy_->setCaption(QStringLiteral("Create a Copy"));
  cmdAReportDelete_->setCaption(GetUIString(315));
  cmdAReportChapterAdd_->setCaption(QStringLiteral("Add Chapter"));
  cmdAReportChapterDelete_->setCaption(QStringLiteral("Delete Chapter"));
  cmdOK_->setCaption(editMode_ ? GetUIString(300) : QStringLiteral("Run AutoReport"));
  cmdCancel_->setCaption(GetUIString(301));
  lblAReportName_->setText(QStringLiteral("Report Name"));
  lblAReportDescription_->setText(QStringLiteral("Description"));
  lblLayoutProfile_->setText(QStringLiteral("Layout Profile"));
  lblChartStyle_->setText(QStringLiteral("Chart Style"));
  lblStreamsToInclude_->setText(QStringLiteral("Streams to Include"));
  optStreamsButtons_[0]->setCaption(QStringLiteral("Top N as Defined in Each Chapter of AutoReport"));
  optStreamsButtons_[1]->setCaption(QStringLiteral("Current User Selections in Each Measurement of Interactive Report"));
  chkIncludeChapter_->setCaption(QStringLiteral("Include Chapter"));
  lblChapterName_->setText(QStringLiteral("Chapter Name"));
  // Names are edited in edit mode only.
  txtAReportName_->setReadOnly(!editMode_);
  txtAReportDescription_->setReadOnly(!editMode_);
  txtChapterName_->setReadOnly(!editMode_);

  // Earlier unsaved edits are gone.
  if (editMode_) {
    // Reloading in edit mode drops any changes left in gProfiles.AReports by an earlier dialog
    // that was not saved.
    settings::ReportCutShort(ReloadAReports());
  } else {
    // Run mode reloads the stored definitions and works on its own copy, so nothing chosen or
    // toggled here touches the list later saved by edit mode.
    gProfiles.AReports.clear();
    for (const auto& loaded : LoadAllProfiles()) settings::ReportCutShort(loaded);
    runList_ = gProfiles.AReports;
  }

  for (PushButton* button : {cmdAReportAdd_, cmdAReportDelete_, cmdAReportCopy_, cmdAReportChapterAdd_,
                             cmdAReportChapterDelete_, cmdDefaults_}) {
    button->setVisible(editMode_);
  }

  mnDefaultLayout = FindProfileByID(settings::kLayouts, gDefaultLayoutID);
  mnDefaultChartStyle = FindProfileByID(settings::kChartStyles, gDefaultChartStyleID);
  FillProfileLists();

  // Resetting both to -1 means the first UnmarkAReportNode has no previous node to restyle.
  gAReportIndex = -1;
  gAReportChapter = -1;
  // Guards NodeChosen while nodes are added and the current item is cleared, so filling the tree
  // does not show definitions one by one.
  fillingTree_ = true;
  SSTreeAReport_->clear();
  for (const AReportDefinition& definition : List()) AppendNode(definition);
  SSTreeAReport_->setCurrentItem(nullptr);
  fillingTree_ = false;
  if (List().empty()) {
    ShowNoDefinition();
  } else {
    SSActiveTabPanelChapters_->show();
    SelectNode(1);
  }

  if (!editMode_) {
    // Stream options matter only when the run comes from the interactive report; otherwise
    // cmdOK_Click forces StreamsOption to 0, so the choice is hidden.
    const bool offered = gAReportFromIReport == -1;
    lblStreamsToInclude_->setVisible(offered);
    for (OptionButton* option : optStreamsButtons_) option->setVisible(offered);
  }
}

void FrmAReport::FillProfileLists() {
  comboLayoutProfile_->clear();
  // Position 0 is the default entry; list position p stands for profile p - 1, the mapping
  // comboLayoutProfile_Click and comboChartStyle_Click rely on.
  comboLayoutProfile_->addItem(GetUIString(1411));
  for (const auto& layout : gProfiles.LayoutProfiles) comboLayoutProfile_->addItem(layout.Name);
  const bool layouts = !gProfiles.LayoutProfiles.empty();
  lblLayoutProfile_->setVisible(layouts);
  comboLayoutProfile_->setVisible(layouts);

  comboChartStyle_->clear();
  comboChartStyle_->addItem(QStringLiteral("Default"));
  for (const auto& style : gProfiles.ChartStyles) comboChartStyle_->addItem(style.Name);
  const bool styles = !gProfiles.ChartStyles.empty();
  lblChartStyle_->setVisible(styles);
  comboChartStyle_->setVisible(styles);
}

// Reset on every show and activation, so gAutoReportMode is -1 only after a run-mode OK that has
// just closed the dialog.
void FrmAReport::Form_Activate() { gAutoReportMode = 0; }

void FrmAReport::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Form_Activate();
}

void FrmAReport::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

// ---- The list shown ----

std::vector<AReportDefinition>& FrmAReport::List() { return editMode_ ? gProfiles.AReports : runList_; }

const std::vector<AReportDefinition>& FrmAReport::definitions() const {
  return editMode_ ? gProfiles.AReports : runList_;
}

// Null whenever gAReportIndex is -1 or past the end of the list shown, as after a deletion.
AReportDefinition* FrmAReport::Shown() {
  auto& list = List();
  if (gAReportIndex < 0 || static_cast<std::size_t>(gAReportIndex) >= list.size()) return nullptr;
  return &list[static_cast<std::size_t>(gAReportIndex)];
}

AReportChapter* FrmAReport::ShownChapter() {
  AReportDefinition* definition = Shown();
  if (!definition || gAReportChapter < 0) return nullptr;
  const auto c = static_cast<std::size_t>(gAReportChapter);
  // Bounded by ValidChapterCount rather than by the size of Chapters, so a chapter beyond the
  // valid count is never shown or edited.
  if (c >= ValidChapterCount(*definition)) return nullptr;
  return &definition->Chapters[c];
}

bool FrmAReport::DeleteOffered(const AReportChart& chart) const { return editMode_ && SlotDefined(chart); }

// Chapters count from 0 internally and from 1 on the tabs: chapter 0 named "Lines" is captioned
// "(1) Lines".
QString FrmAReport::ChapterCaption(std::size_t chapter, const QString& name) {
  return QStringLiteral("(%1) ").arg(chapter + 1) + name;
}

// ---- The tree ----

QTreeWidgetItem* FrmAReport::Node(int node) const {
  // Node numbers count from 1, so node n is top-level item n - 1 and gAReportIndex + 1 is the node
  // of the definition shown.
  if (node < 1 || node > SSTreeAReport_->topLevelItemCount()) return nullptr;
  return SSTreeAReport_->topLevelItem(node - 1);
}

QTreeWidgetItem* FrmAReport::AppendNode(const AReportDefinition& definition) {
  auto* item = new QTreeWidgetItem(SSTreeAReport_);
  item->setText(0, definition.Name);
  item->setData(0, Qt::UserRole, QString::fromStdString(settings::FormatIDText(definition.ID)));
  SetNodeLook(*item, false, palette());
  return item;
}

void FrmAReport::NodeChosen(QTreeWidgetItem* item) {
  if (fillingTree_ || !item) return;
  // indexOfTopLevelItem gives -1 for an item that is not top-level, making node 0, which is
  // ignored.
  const int node = SSTreeAReport_->indexOfTopLevelItem(item) + 1;
  if (node < 1 || node - 1 == gAReportIndex) return;
  UnmarkAReportNode();
  ShowAReportNode(node);
}

// Makes `node` the selected node and shows its definition.
void FrmAReport::SelectNode(int node) {
  fillingTree_ = true;
  // Setting the current item fires currentItemChanged, so fillingTree_ is set around it; the
  // definition is then shown explicitly, even if it was already shown.
  SSTreeAReport_->setCurrentItem(Node(node));
  fillingTree_ = false;
  UnmarkAReportNode();
  ShowAReportNode(node);
}

void FrmAReport::UnmarkAReportNode() {
  // Must run before ShowAReportNode changes gAReportIndex, since it restyles the node of the
  // definition shown so far.
  if (gAReportIndex == -1) return;
  if (QTreeWidgetItem* item = Node(gAReportIndex + 1)) SetNodeLook(*item, false, palette());
}

void FrmAReport::ShowAReportNode(int node) {
  // The index is set before the check below, so an out-of-range node leaves gAReportIndex pointing
  // at nothing and Shown() null.
  gAReportIndex = static_cast<std::int16_t>(node - 1);
  AReportDefinition* definition = Shown();
  if (!definition) return;
  if (QTreeWidgetItem* item = Node(node)) SetNodeLook(*item, true, palette());

  TabControl& tabs = *SSActiveTabsAReport_;
  while (tabs.count() > 1) tabs.removeTab(tabs.count());
  const std::size_t chapters = ValidChapterCount(*definition);
  for (std::size_t c = 0; c < chapters; ++c) {
    const AReportChapter& chapter = definition->Chapters[c];
    Tab* tab = tabs.addTab(ChapterCaption(c, chapter.Name));
    ireport::ToggleControlColor(*tab, 6, chapter.Include == -1 ? 1 : 0);
  }
  tabs.tab(1)->setCaption(definition->Name + QStringLiteral(" Config"));
  // Always lands on the settings tab of the newly shown definition, also when tab 1 was already
  // selected.
  SelectTab(1);

  SSActiveTabPanelChapters_->show();
  if (editMode_) {
    cmdAReportDelete_->show();
    cmdAReportCopy_->show();
  }
}

void FrmAReport::ShowNoDefinition() {
  gAReportIndex = -1;
  gAReportChapter = -1;
  SSActiveTabPanelChapters_->hide();
  if (editMode_) {
    cmdAReportDelete_->hide();
    cmdAReportCopy_->hide();
  }
}

// ---- The tabs ----

// Selects `tab` and shows it, also when it was selected already.
void FrmAReport::SelectTab(int tab) {
  TabControl& tabs = *SSActiveTabsAReport_;
  Tab* chosen = tabs.tab(tab);
  if (!chosen) return;
  if (tabs.selectedTab() == chosen) {
    ShowAReportTab(tab);
  } else {
    tabs.setSelectedTab(chosen);
  }
}

void FrmAReport::ShowAReportTab(int tab) {
  // Set while controls are filled so their change and click handlers return early instead of
  // writing the shown values back into the definition.
  mbRefreshing = true;
  const bool settingsTab = tab <= 1;
  SSFrameCharts_->setVisible(!settingsTab);
  PlaceChartsFrame();
  // Tab 1 gives -1 (settings, no chapter) and tab 2 gives chapter 0; ShownChapter and the slot
  // handlers read this value.
  gAReportChapter = tab - 2;
  if (const AReportDefinition* definition = Shown(); definition && settingsTab) {
    txtAReportName_->setText(definition->Name);
    settings::ShowStoredText(*txtAReportDescription_, definition->Description);
    // Profile positions are shifted by one because list position 0 is the default entry.
    comboLayoutProfile_->setSelectedIndex(FindProfileByID(settings::kLayouts, definition->Layout.ID) + 1);
    comboChartStyle_->setSelectedIndex(FindProfileByID(settings::kChartStyles, definition->ChartStyleID) + 1);
    // Any StreamsOption other than 1 shows as the first option.
    optStreams_.setSelectedIndex(definition->StreamsOption == 1 ? 1 : 0);
    cmdDefaults_->setCaption(GetUIString(305));
  } else if (const AReportChapter* chapter = ShownChapter()) {
    lblInfo_->setText(editMode_
                          ? QStringLiteral("Click (i) to configure a chart, (x) to delete, checkboxes to set default state.")
                          : QStringLiteral("Click (i) for chart information, checkboxes to include Chapters and individual Charts."));
    txtChapterName_->setText(chapter->Name);
    lblChapterMeas_->setText(QStringLiteral("Measurement Type: ") + GetUIString(5200 + chapter->MeasType));
    chkIncludeChapter_->setValue(chapter->Include == -1);
    for (std::size_t i = 0; i < kSlots; ++i) {
      const AReportChart& chart = chapter->Charts[i];
      const bool defined = SlotDefined(chart);
      SlotRow& row = slots_[i];
      // In run mode the rows of undefined slots are hidden entirely; in edit mode they stay
      // visible so (i) can configure them.
      row.include->setVisible(editMode_ || defined);
      row.info->setVisible(editMode_ || defined);
      row.remove->setVisible(DeleteOffered(chart));
      row.include->setCaption(defined ? chart.Name : QStringLiteral("Click (i) to configure chart"));
      row.include->setEnabled(defined);
      row.include->setValue(defined && chart.Include == -1);
    }
    cmdDefaults_->setCaption(GetUIString(302));
  }
  mbRefreshing = false;
}

// ---- Definitions ----

void FrmAReport::SetAReportDefaults(int index) {
  auto& list = List();
  // An index outside the list shown is ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return;
  ApplyAReportDefaults(list[static_cast<std::size_t>(index)], static_cast<std::size_t>(index), mnDefaultLayout,
                       mnDefaultChartStyle);
}

// A new definition (added or copied) is selected and shown, so that what
// the person types next (its name first) goes to it.
void FrmAReport::cmdAReportAdd_Click() {
  if (!editMode_) return;
  const int added = AddAReport(mnDefaultLayout, mnDefaultChartStyle);
  if (added < 0) return;
  // The new node is appended with the tree guard set, and SelectNode then shows it, marking and
  // unmarking the right nodes.
  fillingTree_ = true;
  AppendNode(gProfiles.AReports[static_cast<std::size_t>(added)]);
  fillingTree_ = false;
  SelectNode(added + 1);
}

void FrmAReport::cmdAReportCopy_Click() {
  if (!editMode_ || !Shown()) return;
  const int added = CopyAReport(static_cast<std::size_t>(gAReportIndex), mnDefaultLayout, mnDefaultChartStyle);
  if (added < 0) return;
  fillingTree_ = true;
  AppendNode(gProfiles.AReports[static_cast<std::size_t>(added)]);
  fillingTree_ = false;
  SelectNode(added + 1);
}

void FrmAReport::cmdAReportDelete_Click() {
  if (!editMode_ || !Shown()) return;
  if (!Ask("Do you really want to delete this report?", this)) return;
  // Taken before gAReportIndex is reset, since the same value names the tree node to remove.
  const int node = gAReportIndex + 1;
  DeleteProfile(settings::kAutoReports, gAReportIndex);
  fillingTree_ = true;
  delete SSTreeAReport_->takeTopLevelItem(node - 1);
  fillingTree_ = false;
  // Cleared before SelectNode so UnmarkAReportNode does not restyle a node whose index has shifted
  // after the removal.
  gAReportIndex = -1;
  const int remaining = SSTreeAReport_->topLevelItemCount();
  if (remaining > 0) {
    // Shows the last remaining definition, whichever one was deleted.
    SelectNode(remaining);
  } else {
    ShowNoDefinition();
  }
}

// ---- Chapters ----

void FrmAReport::cmdAReportChapterAdd_Click() {
  AReportDefinition* definition = Shown();
  if (!editMode_ || !definition) return;
  const int added = AppendAReportChapter(*definition);
  if (added < 0) return;
  // The chooser opens with the new chapter as the chapter shown.
  gAReportChapter = added;
  {
    FrmAReportChapterAdd chooser(this);
    platform::ui::Current().RunModal(chooser);
  }
  // The chooser set the type; the chapter is looked up again after it.
  AReportChapter* chapter = ShownChapter();
  if (!chapter) return;
  ApplyAReportChapterDefaults(*chapter);
  // Tab numbers follow chapter numbers, so the new chapter's tab goes last and is drawn as
  // included.
  Tab* tab = SSActiveTabsAReport_->addTab(ChapterCaption(static_cast<std::size_t>(added), chapter->Name));
  ireport::ToggleControlColor(*tab, 6, 1);
  SelectTab(tab->index());
}

void FrmAReport::cmdAReportChapterDelete_Click() {
  if (!editMode_ || !Ask("Do you really want to delete this chapter?", this)) return;
  TabControl& tabs = *SSActiveTabsAReport_;
  const Tab* selected = tabs.selectedTab();
  AReportDefinition* definition = Shown();
  if (!selected || selected->index() <= 1 || !definition) return;
  const int chapter = selected->index() - 2;
  // The tab goes before the chapter is removed from the definition; the later tabs then move down
  // by one and are captioned again below.
  tabs.removeTab(selected->index());
  DeleteProfileDetail(settings::kAutoReports, gAReportIndex, static_cast<std::int16_t>(chapter));
  const std::size_t chapters = ValidChapterCount(*definition);
  for (std::size_t c = 0; c < chapters; ++c) {
    // Deleting chapter 2 of 4 makes the old chapter 3 become chapter 2, captioned "(2) ...".
    if (Tab* tab = tabs.tab(static_cast<int>(c) + 2)) tab->setCaption(ChapterCaption(c, definition->Chapters[c].Name));
  }
  SelectTab(1);
}

void FrmAReport::chkIncludeChapter_Click() {
  if (mbRefreshing) return;
  AReportChapter* chapter = ShownChapter();
  if (!chapter) return;
  // Include uses -1 for yes and 0 for no, and the tab colour follows it as in ShowAReportNode.
  chapter->Include = chkIncludeChapter_->value() ? -1 : 0;
  if (Tab* tab = SSActiveTabsAReport_->selectedTab()) ireport::ToggleControlColor(*tab, 6, chapter->Include == -1 ? 1 : 0);
}

void FrmAReport::txtChapterName_Change() {
  if (mbRefreshing || !editMode_) return;
  AReportChapter* chapter = ShownChapter();
  if (!chapter) return;
  chapter->Name = txtChapterName_->text();
  // Chapter c has tab c + 2, so the tab caption follows the name as it is typed.
  if (Tab* tab = SSActiveTabsAReport_->tab(gAReportChapter + 2)) {
    tab->setCaption(ChapterCaption(static_cast<std::size_t>(gAReportChapter), chapter->Name));
  }
}

// ---- Chart slots ----

void FrmAReport::chkChart_Click(std::size_t index) {
  if (mbRefreshing) return;
  AReportChapter* chapter = ShownChapter();
  if (!chapter || index >= kSlots) return;
  AReportChart& chart = chapter->Charts[index];
  if (!SetAReportChartInclude(chart, chkChart(index).value())) {
    // Only a defined slot can be included; the box goes back to what the slot says.
    mbRefreshing = true;
    chkChart(index).setValue(false);
    mbRefreshing = false;
  }
}

void FrmAReport::cmdInfo_Click(std::size_t index) {
  if (!ShownChapter() || index >= kSlots) return;
  // The slot editor opens with the shown chapter and this slot index as its target.
  gAReportChart = static_cast<std::int32_t>(index);
  {
    FrmAReportChartAdd editor(this);
    // Cleared before the editor runs so that a non-zero value afterwards can only come from this
    // editing session.
    gCancelled = 0;
    platform::ui::Current().RunModal(editor);
  }
  if (gCancelled != 0) {
    gCancelled = 0;
    return;
  }
  // Shows the chapter tab again so the row reflects what the editor stored in the slot.
  ShowAReportTab(gAReportChapter + 2);
}

void FrmAReport::cmdChartDelete_Click(std::size_t index) {
  AReportChapter* chapter = ShownChapter();
  // DeleteOffered makes this a no-op in run mode and for an undefined slot.
  if (!chapter || index >= kSlots || !DeleteOffered(chapter->Charts[index])) return;
  if (!Ask("Do you really want to delete this chart?", this)) return;
  gAReportChart = static_cast<std::int32_t>(index);
  DeleteAReportChart(chapter->Charts[index]);
  ShowAReportTab(gAReportChapter + 2);
}

void FrmAReport::cmdDefaults_Click() {
  if (!editMode_ || !Shown()) return;
  // On the settings tab the definition itself is reset; on a chapter tab every defined slot is
  // deleted instead, each after its own question.
  if (gAReportChapter == -1) {
    SetAReportDefaults(gAReportIndex);
    ShowAReportNode(gAReportIndex + 1);
    // The defaults may change the definition's name, so the tree node is renamed too.
    if (QTreeWidgetItem* item = Node(gAReportIndex + 1)) item->setText(0, Shown()->Name);
    return;
  }
  for (std::size_t i = 0; i < kSlots; ++i) {
    // Fetched again on each pass because each deletion runs its own handler and redraws the tab.
    const AReportChapter* chapter = ShownChapter();
    if (chapter && DeleteOffered(chapter->Charts[i])) cmdChartDelete_Click(i);
  }
}

// ---- Settings ----

void FrmAReport::txtAReportName_Change() {
  if (mbRefreshing || !editMode_) return;
  AReportDefinition* definition = Shown();
  if (!definition) return;
  definition->Name = txtAReportName_->text();
  // The tree node and the settings tab caption follow the name as it is typed.
  if (QTreeWidgetItem* item = Node(gAReportIndex + 1)) item->setText(0, definition->Name);
  SSActiveTabsAReport_->tab(1)->setCaption(definition->Name + QStringLiteral(" Config"));
}

void FrmAReport::txtAReportDescription_Change() {
  if (mbRefreshing || !editMode_) return;
  if (AReportDefinition* definition = Shown()) definition->Description = txtAReportDescription_->toPlainText();
}

void FrmAReport::comboLayoutProfile_Click() {
  if (mbRefreshing) return;
  AReportDefinition* definition = Shown();
  const int position = comboLayoutProfile_->selectedIndex();
  if (!definition || position < 0) return;
  const auto& layouts = gProfiles.LayoutProfiles;
  const auto p = static_cast<std::size_t>(position);
  // The chosen layout is copied into the definition; position 0, or a position past the list,
  // gives a fresh default layout. Position 2, for example, copies LayoutProfiles[1].
  definition->Layout = p >= 1 && p <= layouts.size() ? layouts[p - 1] : settings::MakeDefaultLayout(-1);
}

void FrmAReport::comboChartStyle_Click() {
  if (mbRefreshing) return;
  AReportDefinition* definition = Shown();
  const int position = comboChartStyle_->selectedIndex();
  if (!definition || position < 0) return;
  const auto& styles = gProfiles.ChartStyles;
  const auto p = static_cast<std::size_t>(position);
  // Only the style's ID is kept; 0 stands for the default entry at position 0.
  definition->ChartStyleID = p >= 1 && p <= styles.size() ? styles[p - 1].ID : 0;
}

void FrmAReport::optStreams_Click(int index) {
  if (mbRefreshing) return;
  if (AReportDefinition* definition = Shown()) definition->StreamsOption = static_cast<std::int16_t>(index);
}

// ---- Closing ----

bool FrmAReport::DefinitionTextsStorable() {
  const auto& list = List();
  for (std::size_t d = 0; d < list.size(); ++d) {
    const AReportDefinition& definition = list[d];
    // The texts of a tab, the field and the box each is typed in.
    const auto check = [&](int tab, std::initializer_list<settings::TypedText> texts) {
      for (const settings::TypedText& text : texts) {
        if (settings::UnstorableTextMessage(text.field, text.text).isEmpty()) continue;
        SelectNode(static_cast<int>(d) + 1);
        SelectTab(tab);
        return settings::TextStorable(text, this);
      }
      return true;
    };
    if (!check(1, {{lblAReportName_->text(), definition.Name, txtAReportName_},
                   {lblAReportDescription_->text(), definition.Description, txtAReportDescription_}})) {
      return false;
    }
    const std::size_t chapters = ValidChapterCount(definition);
    for (std::size_t c = 0; c < chapters; ++c) {
      const settings::AReportChapter& chapter = definition.Chapters[c];
      const int tab = static_cast<int>(c) + 2;
      if (!check(tab, {{lblChapterName_->text(), chapter.Name, txtChapterName_}})) return false;
      for (std::size_t i = 0; i < chapter.Charts.size(); ++i) {
        const AReportChart& chart = chapter.Charts[i];
        // Only defined slots are checked; texts of slots never defined are not looked at.
        if (chart.Defined == 0) continue;
        // The slot editor refuses these as they are typed; here they are named by their slot.
        const QString slot = QStringLiteral("(%1) %2 - ").arg(i + 1).arg(chart.Name);
        if (!check(tab, {{slot + QStringLiteral("Chart Name"), chart.Name, nullptr},
                         {slot + QStringLiteral("Description"), chart.Description, nullptr},
                         {slot + QStringLiteral("Main Title"), chart.MainTitle, nullptr},
                         {slot + QStringLiteral("Sub Title"), chart.SubTitle, nullptr}})) {
          return false;
        }
      }
    }
  }
  return true;
}

void FrmAReport::cmdOK_Click() {
  if (editMode_) {
    if (!DefinitionTextsStorable()) return;
    // Definitions left as a load that could not read the whole file left
    // them are not saved over it.
    if (settings::OwnProfilesLeftAsLoaded(settings::kAutoReports)) {
      QDialog::done(Accepted);
      return;
    }
    // Collected before saving, so the saved definitions carry the chart styles their slots use.
    CollectAReportChartStyles(gProfiles.AReports, gProfiles.ChartStyles);
    // The store has said why a save failed; the edits stay open for another try or Cancel.
    if (!SaveProfiles(settings::kAutoReports, false)) return;
    QDialog::done(Accepted);
    return;
  }
  const AReportDefinition* definition = Shown();
  if (!definition) {
    platform::ui::MsgBox(QStringLiteral("Please select an AutoReport from the list."),
                         platform::ui::kOkOnly | platform::ui::kInformation, {}, this);
    return;
  }
  // A definition that would make no report is said so here, before the
  // report collected is asked about or changed; the dialog stays open for
  // another choice. Opened for a new report, the logfiles are not read yet.
  const NoReport why = gAReportFromIReport == -1 ? WhyNoReport(*definition, gMeasPages) : WhyNoReport(*definition);
  if (why != NoReport::None) {
    platform::ui::MsgBox(NoReportText(definition->Name, why), platform::ui::kOkOnly | platform::ui::kInformation, {},
                         this);
    return;
  }
  // Only this path leaves gAutoReportMode at -1; Form_Activate, reject and a fresh show set it
  // back to 0.
  gAutoReportMode = -1;
  gRunAReport = *definition;
  // Outside the interactive report the stream options are hidden, so the run always uses each
  // chapter's Top N.
  if (gAReportFromIReport != -1) gRunAReport.StreamsOption = 0;
  QDialog::done(Accepted);
}

void FrmAReport::cmdCancel_Click() {
  // Marks the dialog as cancelled for whoever opened it; ReloadAReports then drops the changes
  // made in gProfiles.AReports.
  gCancelled = -1;
  QDialog::done(Rejected);
  ReloadAReports();
}

void FrmAReport::reject() {
  gAutoReportMode = 0;
  // Closing the window without Cancel leaves gCancelled untouched and reloads only in edit mode,
  // where the live list was changed.
  QDialog::done(Rejected);
  if (editMode_) ReloadAReports();
}

}  // namespace autoreport
