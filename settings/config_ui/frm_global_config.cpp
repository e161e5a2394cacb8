/*
 * A Qt dialog for the program's global settings, built as a stack of pages that the cmdProfile
 * buttons switch between: a home page, an empty page for AutoReports, the prefilter limits, and
 * one page for each of the four profile kinds (line speeds, channels, layouts, chart styles). The
 * widgets show the state held by model_ and write edits back through their signal handlers. After
 * each change to the model, RefreshProfileLists rebuilds the lists and editors. The flags filling_
 * and loadingEditor_ stop the signals that this rebuilding fires from being written back as user
 * edits. Three fixed sample charts preview gCurrentChartStyle. OK checks the layout texts and the
 * limit boxes before calling model_.Ok, Cancel calls model_.Cancel, and closed_ lets only the
 * first of the two run.
 */
#include "frm_global_config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "core/text_lookup.h"
#include "frm_profile_input.h"
#include "frm_profile_io.h"
#include "platform/graph.h"
#include "platform/graph_view.h"
#include "platform/controls_buttons.h"
#include "platform/ui_seam.h"
#include "settings/locale_fonts.h"
#include "settings/report_logo.h"
#include "settings/stored_text.h"

namespace settings {
namespace {

constexpr int kLogoHeight = 44;  // pixels of the logo preview
constexpr int kLogoMargin = 14;  // the frame's width less this is the widest preview

// The chart styles page shows this text; the other profile pages show UI texts.
const char* const kStyleInfo =
    "Chart Styles allow you to quickly change the appearance of charts in Interactive Reports. "
    "They are also used by AutoReports to define chart appearances. If you accidently delete a "
    "Chart Style in use by an AutoReport, it will be automatically replaced as needed.";

// Column headers of a kind's profile list; the list's column count comes from this list, and the
// channels kind has the most, four.
QStringList Headers(std::int16_t kind) {
  switch (kind) {
    case kLineSpeeds: return {"Profile Name", "Description"};
    case kChannels: return {"Profile Name", "Channels", "Undefined Channels", "Description"};
    case kLayouts: return {"Layout Name", "Default", "Description"};
    default: return {"Style Name", "Default", "Description"};
  }
}

// Line speeds details have four columns and channel details three.
QStringList DetailHeaders(std::int16_t kind) {
  if (kind == kLineSpeeds) return {GetUIString(2307), GetUIString(2308), GetUIString(2309), GetUIString(2310)};
  return {GetUIString(2313), GetUIString(2309), GetUIString(2312)};
}

// A flat, single-selection list whose last column stretches to the width of the list.
QTreeWidget* NewList(const QStringList& headers, const QString& name) {
  auto* list = new QTreeWidget;
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  list->setColumnCount(static_cast<int>(headers.size()));
  list->setHeaderLabels(headers);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->header()->setStretchLastSection(true);
  return list;
}

// Replaces every item with one per row, taking at most the first four texts of each row. Refilling
// emits itemSelectionChanged, so callers set filling_ around it.
void Fill(QTreeWidget& list, const std::vector<ListRow>& rows) {
  list.clear();
  for (const auto& row : rows) {
    auto* item = new QTreeWidgetItem(&list);
    for (int c = 0; c < list.columnCount() && c < 4; ++c) item->setText(c, row[static_cast<std::size_t>(c)]);
  }
  // The last column is left out because it stretches.
  for (int c = 0; c + 1 < list.columnCount(); ++c) list.resizeColumnToContents(c);
}

// -1 when nothing is selected; with single selection there is at most one item.
int SelectedRow(const QTreeWidget& list) {
  const auto items = list.selectedItems();
  return items.isEmpty() ? -1 : list.indexOfTopLevelItem(items.back());
}

// A row outside the list, including the model's -1 for "none", shows as no selection, so the list
// never shows a row the model does not hold.
void SelectRow(QTreeWidget& list, int row) {
  if (row < 0 || row >= list.topLevelItemCount()) {
    list.clearSelection();
    return;
  }
  // In single-selection mode this also selects the row, which fires itemSelectionChanged.
  list.setCurrentItem(list.topLevelItem(row));
}

// Items follow the order of the text ids, so an item's index is the value the model stores
// (plotBy, maxPrompt, chart style indices).
QComboBox* NewCombo(const char* name, std::initializer_list<std::int32_t> texts) {
  auto* combo = new QComboBox;
  combo->setObjectName(name);
  for (std::int32_t id : texts) combo->addItem(GetUIString(id));
  return combo;
}

QPushButton* NewButton(const QString& text, const QString& name) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  return button;
}

}  // namespace

// runner_ is given input_'s pointer, so input_ must be declared before runner_ in the class:
// members are initialised in declaration order.
FrmGlobalConfig::FrmGlobalConfig(std::function<void(int)> applyPalette, std::function<void(QWidget*)> openAReports,
                                 QWidget* parent)
    : QDialog(parent),
      input_(std::make_unique<DialogProfileInput>(this)),
      runner_(input_.get()),
      applyPalette_(std::move(applyPalette)),
      openAReports_(std::move(openAReports)),
      trend_(std::make_unique<platform::graph::Pesgo>()),
      summary_(std::make_unique<platform::graph::Pego>()),
      pie_(std::make_unique<platform::graph::Pepco>()) {
  setObjectName("frmGlobalConfig");
  setWindowTitle(GetUIString(101));
  lblTitle_ = new QLabel(GetUIString(2100));
  lblTitle_->setObjectName("lblTitle");
  QFont titleFont = lblTitle_->font();
  titleFont.setBold(true);
  titleFont.setPointSize(18);
  lblTitle_->setFont(titleFont);

  // Slots 0 and 1 are empty: slot 0 is never used, and button 1 is the back arrow, which has only
  // an icon.
  const std::array<QString, 8> captions{QString(), QString(), "AutoReports", GetUIString(2139), GetUIString(2140),
                                        GetUIString(2141), GetUIString(2142), "Chart Styles"};
  for (int i = 1; i <= 7; ++i) {
    const auto at = static_cast<std::size_t>(i);
    // Buttons 2 to 7 get four leading blanks and a larger, left-aligned font, so they read as menu
    // entries.
    cmdProfile[at] = NewButton(i == 1 ? QString() : QStringLiteral("    ") + captions[at],
                               QStringLiteral("cmdProfile%1").arg(i));
    if (i > 1) {
      QFont font = cmdProfile[at]->font();
      font.setPointSize(12);
      cmdProfile[at]->setFont(font);
      cmdProfile[at]->setStyleSheet("text-align: left; padding: 6px 12px;");
    }
    // Each button passes its own index; cmdProfile_Click turns index i into page i - 1.
    connect(cmdProfile[at], &QPushButton::clicked, this, [this, i] { cmdProfile_Click(i); });
    if (i > 1) platform::controls::BoldWhileHovered(*cmdProfile[at]);
  }
  cmdProfile[1]->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
  cmdProfile[1]->setToolTip(GetUIString(2137));

  // The order of the pages is fixed: cmdProfile_Click shows page index - 1, and PageShown is
  // compared with the kind codes. The four profile pages must therefore sit where each kind's
  // number minus one places them, after home, AutoReports and prefilter.
  pages_ = new QStackedWidget;
  pages_->setObjectName("SSActiveTabsConfig");
  pages_->addWidget(BuildHomePage());
  pages_->addWidget(new QWidget);  // AutoReports: the button opens their editor instead
  pages_->addWidget(BuildPrefilterPage());
  for (std::int16_t kind : {kLineSpeeds, kChannels, kLayouts, kChartStyles}) pages_->addWidget(BuildProfilePage(kind));

  // The bottom bar holds the back arrow, Defaults, OK and Cancel.
  cmdDefaults = NewButton(GetUIString(305), "cmdDefaults");
  auto* ok = NewButton(GetUIString(300), "cmdOK");
  auto* cancel = NewButton(GetUIString(301), "cmdCancel");
  ok->setDefault(true);
  connect(cmdDefaults, &QPushButton::clicked, this, [this] { Defaults(); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(cmdProfile[1]);
  bottom->addStretch();
  bottom->addWidget(cmdDefaults);
  bottom->addWidget(ok);
  bottom->addWidget(cancel);

  auto* main = new QVBoxLayout(this);
  main->addWidget(lblTitle_);
  main->addWidget(pages_, 1);
  main->addLayout(bottom);
  setTabOrder(ok, cancel);
  setTabOrder(cancel, cmdDefaults);

  // This comes after every page is built: RefreshProfileLists dereferences the lists and editors
  // of all four kinds, and showing page 1 hides the back arrow.
  ApplyLocaleFonts(*this);
  cmdProfile_Click(1);
  RefreshProfileLists();
  resize(900, 640);
}

// Defined here, where the graph and input types are complete, as unique_ptr's deleter needs them
// to be.
FrmGlobalConfig::~FrmGlobalConfig() = default;

QWidget* FrmGlobalConfig::BuildHomePage() {
  auto* page = new QWidget;
  auto* processing = new QGroupBox("Processing");
  auto* p = new QVBoxLayout(processing);
  // The buttons created in the constructor are moved into the home page's groups here, so the
  // constructor must create them first.
  for (int i : {3, 4, 5}) p->addWidget(cmdProfile[static_cast<std::size_t>(i)]);
  auto* reporting = new QGroupBox("Reporting");
  auto* r = new QVBoxLayout(reporting);
  for (int i : {6, 7, 2}) r->addWidget(cmdProfile[static_cast<std::size_t>(i)]);
  ComboPlotBy = NewCombo("ComboPlotBy", {2127, 2128});
  ComboPlotBy->setCurrentIndex(model_.plotBy);
  // The plot-by choice goes straight into the model, without validation.
  connect(ComboPlotBy, &QComboBox::currentIndexChanged, this, [this](int i) { model_.plotBy = i; });
  auto* plotBy = new QHBoxLayout;
  plotBy->addWidget(new QLabel(GetUIString(2109)));
  plotBy->addWidget(ComboPlotBy, 1);
  r->addLayout(plotBy);
  auto* io = NewButton("Import/Export Profiles", "cmdProfileIO");
  cmdProfileIO = io;
  platform::controls::BoldWhileHovered(*io);
  connect(io, &QPushButton::clicked, this, [this] { cmdProfileIO_Click(); });
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(processing);
  layout->addWidget(reporting);
  layout->addWidget(io);
  layout->addStretch();
  return page;
}

QWidget* FrmGlobalConfig::BuildPrefilterPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout;
  const std::int32_t labels[] = {2102, 2103, 2104, 2129, 2133};
  // labels has five ids, one for each limit box, in row order.
  for (std::size_t i = 0; i < txtMax.size(); ++i) {
    txtMax[i] = new QLineEdit(model_.maxTexts[i]);
    txtMax[i]->setObjectName(QStringLiteral("txtMax%1").arg(i));
    txtMax[i]->setMaximumWidth(120);
    // Validation when the box loses the focus (and again at OK).
    connect(txtMax[i], &QLineEdit::editingFinished, this, [this, i] {
      txtMax[i]->setText(ValidateMaxText(txtMax[i]->text()));
      model_.maxTexts[i] = txtMax[i]->text();
    });
    // Each keystroke copies the raw text into the model. The validated form replaces it only when
    // editing finishes, and accept validates every box again.
    connect(txtMax[i], &QLineEdit::textEdited, this, [this, i](const QString& t) { model_.maxTexts[i] = t; });
    grid->addWidget(new QLabel(GetUIString(labels[i])), static_cast<int>(i), 0);
    grid->addWidget(txtMax[i], static_cast<int>(i), 1);
  }
  ComboMaxPrompt = NewCombo("ComboMaxPrompt", {307, 308});
  ComboMaxPrompt->setCurrentIndex(model_.maxPrompt);
  connect(ComboMaxPrompt, &QComboBox::currentIndexChanged, this, [this](int i) { model_.maxPrompt = i; });
  // The prompt combo sits in row 5, below the five limit boxes.
  grid->addWidget(new QLabel(GetUIString(2105)), 5, 0);
  grid->addWidget(ComboMaxPrompt, 5, 1);
  grid->setColumnStretch(2, 1);
  auto* info = new QLabel(GetUIString(2101));
  info->setObjectName("lblInfoProfiles3");
  info->setWordWrap(true);
  auto* layout = new QVBoxLayout(page);
  layout->addLayout(grid);
  layout->addWidget(info);
  layout->addStretch();
  return page;
}

// Each button that changes the model is followed by RefreshProfileLists, so the lists, the
// selections and the enabled buttons follow the model's new state. Double-clicking a profile edits
// it, just as Edit does.
QWidget* FrmGlobalConfig::BuildProfilePage(std::int16_t kind) {
  const auto k = static_cast<std::size_t>(kind);
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* info = new QLabel(kind == kChartStyles ? QString(kStyleInfo)
                                               : GetUIString(kind == kLineSpeeds ? 2135 : kind == kChannels ? 2136 : 2143));
  info->setWordWrap(true);
  layout->addWidget(info);
  PVListBoxProfiles[k] = NewList(Headers(kind), QStringLiteral("PVListBoxProfiles%1").arg(kind));
  layout->addWidget(PVListBoxProfiles[k], 1);
  cmdProfilesAdd[k] = NewButton(GetUIString(313), QStringLiteral("cmdProfilesAdd%1").arg(kind));
  cmdProfilesEdit[k] = NewButton(GetUIString(314), QStringLiteral("cmdProfilesEdit%1").arg(kind));
  cmdProfilesDelete[k] = NewButton(GetUIString(315), QStringLiteral("cmdProfilesDelete%1").arg(kind));
  auto* buttons = new QHBoxLayout;
  for (auto* b : {cmdProfilesAdd[k], cmdProfilesEdit[k], cmdProfilesDelete[k]}) buttons->addWidget(b);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(PVListBoxProfiles[k], &QTreeWidget::itemSelectionChanged, this, [this, kind] { ProfileRowSelected(kind); });
  connect(PVListBoxProfiles[k], &QTreeWidget::itemDoubleClicked, this, [this, kind] {
    model_.Edit(kind, *runner_);
    RefreshProfileLists();
  });
  connect(cmdProfilesAdd[k], &QPushButton::clicked, this, [this, kind] {
    model_.Add(kind, *runner_);
    RefreshProfileLists();
  });
  connect(cmdProfilesEdit[k], &QPushButton::clicked, this, [this, kind] {
    model_.Edit(kind, *runner_);
    RefreshProfileLists();
  });
  connect(cmdProfilesDelete[k], &QPushButton::clicked, this, [this, kind] {
    model_.Delete(kind);
    RefreshProfileLists();
  });

  // Line speeds and channels get a second list, of the selected profile's details, and no
  // Set-as-Default button or editor. For these kinds cmdSetAsDefault stays unset, and for the
  // other kinds the detail widgets stay unset; EnableButtons tells the two cases apart by this.
  if (kind == kLineSpeeds || kind == kChannels) {
    PVListBoxProfileDetail[k] = NewList(DetailHeaders(kind), QStringLiteral("PVListBoxProfileDetail%1").arg(kind));
    layout->addWidget(PVListBoxProfileDetail[k], 2);
    cmdProfileDetailAdd[k] = NewButton(GetUIString(313), QStringLiteral("cmdProfileDetailAdd%1").arg(kind));
    cmdProfileDetailEdit[k] = NewButton(GetUIString(314), QStringLiteral("cmdProfileDetailEdit%1").arg(kind));
    cmdProfileDetailDelete[k] = NewButton(GetUIString(315), QStringLiteral("cmdProfileDetailDelete%1").arg(kind));
    auto* detailButtons = new QHBoxLayout;
    for (auto* b : {cmdProfileDetailAdd[k], cmdProfileDetailEdit[k], cmdProfileDetailDelete[k]})
      detailButtons->addWidget(b);
    detailButtons->addStretch();
    layout->addLayout(detailButtons);
    auto refill = [this, kind] {
      FillDetails(kind);
      EnableButtons(kind);
    };
    connect(PVListBoxProfileDetail[k], &QTreeWidget::itemSelectionChanged, this, [this, kind] {
      // Selections made while FillDetails refills the list are not user choices and must not reach
      // the model.
      if (filling_) return;
      model_.SelectDetail(kind, SelectedRow(*PVListBoxProfileDetail[static_cast<std::size_t>(kind)]));
      EnableButtons(kind);
    });
    // Editing a detail only refills the details. Adding or deleting one refreshes the profile
    // lists too, since a profile row can show its details, as the channel count columns do.
    auto edit = [this, kind, refill] {
      model_.EditDetail(kind, *runner_);
      refill();
    };
    connect(PVListBoxProfileDetail[k], &QTreeWidget::itemDoubleClicked, this, edit);
    connect(cmdProfileDetailEdit[k], &QPushButton::clicked, this, edit);
    connect(cmdProfileDetailAdd[k], &QPushButton::clicked, this, [this, kind, refill] {
      model_.AddDetail(kind, *runner_);
      RefreshProfileLists();
      refill();
    });
    connect(cmdProfileDetailDelete[k], &QPushButton::clicked, this, [this, kind, refill] {
      model_.DeleteDetail(kind);
      RefreshProfileLists();
      refill();
    });
    return page;
  }

  cmdSetAsDefault[k] = NewButton(kind == kLayouts ? GetUIString(2158) : QStringLiteral("Set as Default"),
                                 QStringLiteral("cmdSetAsDefault%1").arg(kind));
  // Index 3 places Set-as-Default after Add, Edit and Delete and before the stretch.
  buttons->insertWidget(3, cmdSetAsDefault[k]);
  connect(cmdSetAsDefault[k], &QPushButton::clicked, this, [this, kind] {
    model_.SetAsDefault(kind);
    RefreshProfileLists();
  });
  layout->addWidget(kind == kLayouts ? BuildLayoutEditor() : BuildChartStyleEditor(), 2);
  return page;
}

// Every control calls StoreLayoutEditor, which writes the whole editor into the selected layout.
// The headers listen to textEdited, which fires only on user edits. The title and the check boxes
// also fire when LoadLayoutEditor sets them, which loadingEditor_ guards against.
QWidget* FrmGlobalConfig::BuildLayoutEditor() {
  layoutEditor_ = new QWidget;
  auto* grid = new QGridLayout(layoutEditor_);
  txtLayoutTitle = NewStoredMultiLineBox();
  txtLayoutTitle->setObjectName("txtLayoutTitle");
  txtLayoutTitle->setMaximumHeight(60);
  grid->addWidget(new QLabel(GetUIString(2144)), 0, 0);
  grid->addWidget(txtLayoutTitle, 0, 1, 1, 3);
  for (std::size_t i = 0; i < 3; ++i) {
    txtLayoutHeader[i] = NewStoredTextBox();
    txtLayoutHeader[i]->setObjectName(QStringLiteral("txtLayoutHeader%1").arg(i));
    // The three headers are aligned left, centre and right, matching their labels 2145 to 2147.
    txtLayoutHeader[i]->setAlignment(i == 0 ? Qt::AlignLeft : i == 1 ? Qt::AlignHCenter : Qt::AlignRight);
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel(GetUIString(2145 + static_cast<int>(i))));
    box->addWidget(txtLayoutHeader[i]);
    grid->addLayout(box, 1, static_cast<int>(i) + 1);
    connect(txtLayoutHeader[i], &QLineEdit::textEdited, this, [this] { StoreLayoutEditor(); });
  }
  connect(txtLayoutTitle, &QPlainTextEdit::textChanged, this, [this] { StoreLayoutEditor(); });
  chkLayoutPageNumbers = new QCheckBox(GetUIString(2151));
  chkLayoutTimestamp = new QCheckBox(GetUIString(2152));
  chkLayoutTOC = new QCheckBox(GetUIString(2154));
  chkLayoutGlossary = new QCheckBox(GetUIString(2155));
  auto* checks = new QVBoxLayout;
  for (auto* c : {chkLayoutPageNumbers, chkLayoutTimestamp, chkLayoutTOC, chkLayoutGlossary}) {
    checks->addWidget(c);
    connect(c, &QCheckBox::toggled, this, [this] { StoreLayoutEditor(); });
  }
  grid->addLayout(checks, 2, 3);
  auto* logo = new QGroupBox(GetUIString(2148));
  // FitLogoPreview takes its widest preview from this frame's width.
  logoFrame_ = logo;
  auto* logoLayout = new QVBoxLayout(logo);
  imageLogoScaled = new QLabel;
  imageLogoScaled->setObjectName("imageLogoScaled");
  imageLogoScaled->setAlignment(Qt::AlignCenter);
  imageLogoScaled->setMinimumHeight(kLogoHeight);
  logoLayout->addWidget(imageLogoScaled);
  auto* edit = NewButton(GetUIString(2149), "cmdLayoutLogoEdit");
  auto* clear = NewButton(GetUIString(2150), "cmdLayoutLogoClear");
  auto* logoButtons = new QHBoxLayout;
  logoButtons->addWidget(edit);
  logoButtons->addWidget(clear);
  logoLayout->addLayout(logoButtons);
  connect(edit, &QPushButton::clicked, this, [this] { EditLogo(); });
  connect(clear, &QPushButton::clicked, this, [this] { ClearLogo(); });
  grid->addWidget(logo, 2, 0, 1, 3);
  return layoutEditor_;
}

QWidget* FrmGlobalConfig::BuildChartStyleEditor() {
  auto* box = new QWidget;
  auto* outer = new QVBoxLayout(box);
  styleEditor_ = new QWidget;
  auto* grid = new QGridLayout(styleEditor_);
  // Each combo's item index is the value stored in the matching field of gCurrentChartStyle.
  comboPlotStyle = NewCombo("comboPlotStyle", {2110, 2111, 2112, 2113, 2114, 2115, 2116, 2117, 2118, 2119, 2120, 2121});
  ComboFontSize = NewCombo("ComboFontSize", {2124, 2125, 2126});
  ComboLegendType = NewCombo("ComboLegendType", {2131, 2132});
  ComboPalette = NewCombo("ComboPalette", {2122, 2123});
  const std::pair<std::int32_t, QComboBox*> rows[] = {
      {2106, comboPlotStyle}, {2108, ComboFontSize}, {2130, ComboLegendType}, {2107, ComboPalette}};
  int column = 0;
  // Labels go in row 0 and combos in row 1, one column per setting.
  for (const auto& [label, combo] : rows) {
    grid->addWidget(new QLabel(GetUIString(label)), 0, column);
    grid->addWidget(combo, 1, column++);
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { StoreChartStyleEditor(); });
  }
  outer->addWidget(styleEditor_);

  // Fixed sample charts of each kind; the style sets their plotting method and fonts.
  trend_->SetMainTitle("Utilization");
  // Two trend subsets of 24 points: subset 0 at j = 0 is 40 + 25·sin(0) = 40, and subset 1 at j =
  // 0 is 40 + 25·sin(6/3.5) + 5 ≈ 69.7. The phase shift keeps the two curves apart.
  trend_->SetSubsets(2);
  trend_->SetPoints(24);
  for (int s = 0; s < 2; ++s) {
    for (int j = 0; j < 24; ++j) {
      trend_->SetXData(s, j, j);
      trend_->SetYData(s, j, 40 + 25 * std::sin((j + 6 * s) / 3.5) + 5 * s);
    }
    trend_->SetSubsetLabel(s, s == 0 ? "In" : "Out");
  }
  summary_->SetMainTitle("Errors");
  summary_->SetSubsets(1);
  summary_->SetPoints(4);
  pie_->SetMainTitle("Protocols");
  pie_->SetSubsets(1);
  pie_->SetPoints(4);
  const char* const names[] = {"IP", "IPX", "ARP", "Other"};
  const double values[] = {55, 20, 15, 10};
  // The summary bars are values/2 + 3j: IP 27.5, IPX 13, ARP 13.5, Other 18. The pie takes the
  // values as they are, which add up to 100.
  for (int j = 0; j < 4; ++j) {
    summary_->SetYData(0, j, values[j] / 2 + 3 * j);
    summary_->SetPointLabel(j, names[j]);
    pie_->SetYData(0, j, values[j]);
    pie_->SetPointLabel(j, names[j]);
  }
  summary_->SetSubsetLabel(0, "Errors");
  for (platform::graph::Graph* g : std::initializer_list<platform::graph::Graph*>{trend_.get(), summary_.get(), pie_.get()})
    ApplyLocaleGraphFonts(*g);
  auto* previews = new QHBoxLayout;
  for (platform::graph::Graph* g : std::initializer_list<platform::graph::Graph*>{trend_.get(), summary_.get(), pie_.get()}) {
    auto* view = new platform::graph::GraphView(*g);
    view->setMinimumSize(200, 160);
    previews->addWidget(view);
  }
  outer->addLayout(previews, 1);
  // The previews start out in the current style before any edit.
  ApplyPreviewChartStyle();
  return box;
}

// Button 2 shows no page. It calls MergeEmbeddedProfiles and hands over to the AutoReports
// callback, or shows a message when no callback was given.
void FrmGlobalConfig::cmdProfile_Click(int index) {
  if (index == 2) {
    MergeEmbeddedProfiles();
    if (openAReports_) {
      openAReports_(this);
    } else {
      platform::ui::MsgBox(GetUIString(2332), platform::ui::kOkOnly | platform::ui::kInformation, {}, this);
    }
    return;
  }
  if (index < 1 || index > 7) return;
  // The caption keeps its four leading blanks, so the title reads "<text 2100>:    <caption>".
  lblTitle_->setText(index == 1 ? GetUIString(2100)
                                : GetUIString(2100) + ":" + cmdProfile[static_cast<std::size_t>(index)]->text());
  cmdProfile[1]->setVisible(index != 1);
  // Defaults is hidden on the line speeds and channels pages. On the layouts page it shows only
  // while a layout is selected, which RefreshProfileLists and ProfileRowSelected keep up to date.
  cmdDefaults->setVisible(index != kLineSpeeds && index != kChannels);
  if (index == kLayouts) cmdDefaults->setVisible(model_.selectedProfile(kLayouts) >= 0);
  pages_->setCurrentIndex(index - 1);
}

// The reverse of cmdProfile_Click's mapping: the button index, 1 to 7.
int FrmGlobalConfig::PageShown() const { return pages_->currentIndex() + 1; }
QString FrmGlobalConfig::Title() const { return lblTitle_->text(); }

void FrmGlobalConfig::RefreshProfileLists() {
  // Refilling and reselecting fire itemSelectionChanged; the flag keeps ProfileRowSelected from
  // writing those transient selections into the model.
  filling_ = true;
  for (std::int16_t kind : {kLineSpeeds, kChannels, kLayouts, kChartStyles}) {
    auto& list = *PVListBoxProfiles[static_cast<std::size_t>(kind)];
    Fill(list, model_.ProfileRows(kind));
    SelectRow(list, model_.selectedProfile(kind));
  }
  filling_ = false;
  // FillDetails sets its own flag, so it runs after the one above is cleared.
  for (std::int16_t kind : {kLineSpeeds, kChannels}) FillDetails(kind);
  layoutEditor_->setVisible(model_.selectedProfile(kLayouts) >= 0);
  cmdSetAsDefault[kLayouts]->setVisible(model_.selectedProfile(kLayouts) >= 0);
  if (PageShown() == kLayouts) cmdDefaults->setVisible(model_.selectedProfile(kLayouts) >= 0);
  styleEditor_->setVisible(model_.selectedProfile(kChartStyles) >= 0);
  // The editors are reloaded from the model's selection, and their own flag stops them from
  // storing back.
  LoadLayoutEditor();
  LoadChartStyleEditor();
  for (std::int16_t kind : {kLineSpeeds, kChannels, kLayouts, kChartStyles}) EnableButtons(kind);
}

void FrmGlobalConfig::FillDetails(std::int16_t kind) {
  auto& list = *PVListBoxProfileDetail[static_cast<std::size_t>(kind)];
  // The model's detail is read before Fill, and SelectRow shows it again afterwards.
  const int detail = model_.selectedDetail(kind);
  filling_ = true;
  Fill(list, model_.DetailRows(kind));
  SelectRow(list, detail);
  filling_ = false;
}

// A user's choice of profile goes to the model, and then only the parts of the same kind that
// depend on it are updated: the details, the layout editor, or the style editor.
void FrmGlobalConfig::ProfileRowSelected(std::int16_t kind) {
  if (filling_) return;
  model_.SelectProfile(kind, SelectedRow(*PVListBoxProfiles[static_cast<std::size_t>(kind)]));
  const bool shown = model_.selectedProfile(kind) >= 0;
  if (kind == kLineSpeeds || kind == kChannels) {
    FillDetails(kind);
  } else if (kind == kLayouts) {
    layoutEditor_->setVisible(shown);
    cmdSetAsDefault[kLayouts]->setVisible(shown);
    if (PageShown() == kLayouts) cmdDefaults->setVisible(shown);
    LoadLayoutEditor();
  } else {
    styleEditor_->setVisible(shown);
    LoadChartStyleEditor();
  }
  EnableButtons(kind);
}

// Edit, Delete and Set-as-Default follow CanEdit. The detail buttons exist only for line speeds
// and channels, and the null checks rely on the unset slots of the other kinds being null.
void FrmGlobalConfig::EnableButtons(std::int16_t kind) {
  const auto k = static_cast<std::size_t>(kind);
  const bool selected = model_.CanEdit(kind);
  cmdProfilesEdit[k]->setEnabled(selected);
  cmdProfilesDelete[k]->setEnabled(selected);
  if (cmdSetAsDefault[k] != nullptr) cmdSetAsDefault[k]->setEnabled(selected);
  if (cmdProfileDetailAdd[k] != nullptr) {
    cmdProfileDetailAdd[k]->setEnabled(model_.CanAddDetail(kind));
    cmdProfileDetailEdit[k]->setEnabled(model_.CanEditDetail(kind));
    cmdProfileDetailDelete[k]->setEnabled(model_.CanDeleteDetail(kind));
  }
}

void FrmGlobalConfig::LoadLayoutEditor() {
  const LayoutProfile* layout = model_.selectedLayout();
  loadingEditor_ = true;
  // With no layout selected, an empty LayoutProfile is shown, so the boxes never keep the texts of
  // a previously selected layout.
  const LayoutProfile shown = layout != nullptr ? *layout : LayoutProfile();
  for (std::size_t i = 0; i < 3; ++i) txtLayoutHeader[i]->setText(shown.Headers[i]);
  ShowStoredText(*txtLayoutTitle, shown.Title);
  chkLayoutPageNumbers->setChecked(shown.ShowPageNumbers != 0);
  chkLayoutTimestamp->setChecked(shown.ShowDate != 0);
  chkLayoutTOC->setChecked(shown.IncludeContents != 0);
  chkLayoutGlossary->setChecked(shown.IncludeGlossary != 0);
  logoRaw_ = LogoPicture(shown.Logo);  // a missing file shows no logo
  FitLogoPreview();
  loadingEditor_ = false;
}

void FrmGlobalConfig::StoreLayoutEditor() {
  LayoutProfile* layout = model_.selectedLayout();
  if (loadingEditor_ || layout == nullptr) return;
  for (std::size_t i = 0; i < 3; ++i) layout->Headers[i] = txtLayoutHeader[i]->text();
  layout->Title = txtLayoutTitle->toPlainText();
  // A checked box is stored as -1 and an unchecked one as 0; loading treats any nonzero value as
  // checked.
  auto flag = [](const QCheckBox* box) -> std::int16_t { return box->isChecked() ? -1 : 0; };
  layout->ShowPageNumbers = flag(chkLayoutPageNumbers);
  layout->ShowDate = flag(chkLayoutTimestamp);
  layout->IncludeContents = flag(chkLayoutTOC);
  layout->IncludeGlossary = flag(chkLayoutGlossary);
}

// Checks the title, the three headers and the logo path of every layout, in list order. At the
// first text that cannot be stored, it shows the layouts page with that layout selected, so the
// text is in view. It then returns TextStorable's answer for that text alone. When every text
// passes, the result is true.
bool FrmGlobalConfig::LayoutTextsStorable() {
  const auto& layouts = gProfiles.LayoutProfiles;
  for (std::size_t row = 0; row < layouts.size(); ++row) {
    const LayoutProfile& layout = layouts[row];
    const TypedText texts[] = {{GetUIString(2144), layout.Title, txtLayoutTitle},
                               {GetUIString(2145), layout.Headers[0], txtLayoutHeader[0]},
                               {GetUIString(2146), layout.Headers[1], txtLayoutHeader[1]},
                               {GetUIString(2147), layout.Headers[2], txtLayoutHeader[2]},
                               {GetUIString(2148), layout.Logo, nullptr}};
    for (const TypedText& text : texts) {
      if (UnstorableTextMessage(text.field, text.text).isEmpty()) continue;
      cmdProfile_Click(kLayouts);
      model_.SelectProfile(kLayouts, static_cast<int>(row));
      RefreshProfileLists();
      return TextStorable(text, this);
    }
  }
  return true;
}

void FrmGlobalConfig::FitLogoPreview() {
  // A frame 100 pixels wide or less, for example one that is not yet laid out, is taken as 400
  // wide.
  const int frameWidth = logoFrame_->width() > 100 ? logoFrame_->width() : 400;
  const auto place = settings::FitLogoPreview(logoRaw_.size(), frameWidth, kLogoHeight, kLogoMargin);
  // When no placement is given, for example for an empty picture, the preview is cleared.
  if (!place) {
    imageLogoScaled->clear();
    return;
  }
  imageLogoScaled->setPixmap(QPixmap::fromImage(
      logoRaw_.scaled(place->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

// Only the file's path is stored in the layout; LoadLayoutEditor loads the picture from it again.
void FrmGlobalConfig::EditLogo() {
  LayoutProfile* layout = model_.selectedLayout();
  if (layout == nullptr) return;
  platform::ui::FileRequest request;
  request.caption = GetUIString(2149);
  request.filter = GetUIString(2157) + " (*.gif);;All (*)";
  const auto chosen = platform::ui::Current().ChooseFiles(this, request);
  if (!chosen || chosen->isEmpty()) return;
  QImage picture = LogoPicture(chosen->front());
  if (picture.isNull()) return;  // not a picture: nothing changes, no message
  logoRaw_ = std::move(picture);
  layout->Logo = chosen->front();
  FitLogoPreview();
}

void FrmGlobalConfig::ClearLogo() {
  LayoutProfile* layout = model_.selectedLayout();
  if (layout == nullptr) return;
  layout->Logo.clear();
  // Reloading the whole editor brings the preview in line with the cleared path.
  LoadLayoutEditor();
}

void FrmGlobalConfig::LoadChartStyleEditor() {
  // Setting each combo fires StoreChartStyleEditor. Without the flag, the first combo would store
  // its new index together with the old values of the other three.
  loadingEditor_ = true;
  comboPlotStyle->setCurrentIndex(gCurrentChartStyle.PlotStyleIndex);
  ComboFontSize->setCurrentIndex(gCurrentChartStyle.FontSizeIndex);
  ComboLegendType->setCurrentIndex(gCurrentChartStyle.LegendIndex);
  ComboPalette->setCurrentIndex(gCurrentChartStyle.PaletteIndex);
  loadingEditor_ = false;
  ApplyPreviewChartStyle();
}

void FrmGlobalConfig::StoreChartStyleEditor() {
  // Edits made while no style is selected are not stored.
  if (loadingEditor_ || model_.selectedProfile(kChartStyles) < 0) return;
  gCurrentChartStyle.PlotStyleIndex = static_cast<std::int16_t>(comboPlotStyle->currentIndex());
  gCurrentChartStyle.FontSizeIndex = static_cast<std::int16_t>(ComboFontSize->currentIndex());
  gCurrentChartStyle.LegendIndex = static_cast<std::int16_t>(ComboLegendType->currentIndex());
  gCurrentChartStyle.PaletteIndex = static_cast<std::int16_t>(ComboPalette->currentIndex());
  model_.StoreChartStyle();
  ApplyPreviewChartStyle();
}

void FrmGlobalConfig::ApplyPreviewChartStyle() {
  // Only the trend chart takes the plotting method; all three take the font size, and kActionApply
  // redraws them.
  trend_->SetPlottingMethod(gCurrentChartStyle.PlotConstant);
  for (platform::graph::Graph* g : std::initializer_list<platform::graph::Graph*>{trend_.get(), summary_.get(), pie_.get()}) {
    g->SetFontSize(gCurrentChartStyle.FontConstant);
    g->Action(platform::graph::kActionApply);
  }
}

void FrmGlobalConfig::Defaults() {
  switch (PageShown()) {
    // Prefilter defaults: setText does not fire textEdited, and setCurrentIndex writes the same
    // value back to the model.
    case 3:
      model_.PrefilterDefaults();
      for (std::size_t i = 0; i < txtMax.size(); ++i) txtMax[i]->setText(model_.maxTexts[i]);
      ComboMaxPrompt->setCurrentIndex(model_.maxPrompt);
      break;
    case kLayouts:
    case kChartStyles:
      // The page number is passed as the kind, which works because each profile page's number
      // equals its kind.
      model_.ProfileDefaults(static_cast<std::int16_t>(PageShown()));
      RefreshProfileLists();
      break;
    default: break;
  }
}

void FrmGlobalConfig::cmdProfileIO_Click() {
  ShowProfileIO(this);
  // The dialog may have replaced the chart styles: the style being edited is
  // taken again from the live list, so that no stale copy is stored back.
  model_.SelectProfile(kChartStyles, model_.selectedProfile(kChartStyles));
  RefreshProfileLists();
}

void FrmGlobalConfig::accept() {
  // When a layout text cannot be stored, the dialog stays open, and OK or Cancel can still be
  // pressed. closed_ stops a second accept or reject from applying the model again.
  if (closed_ || !LayoutTextsStorable()) return;
  closed_ = true;
  // Every box is validated again: a text typed without leaving the box counts too.
  for (std::size_t i = 0; i < txtMax.size(); ++i) model_.maxTexts[i] = ValidateMaxText(txtMax[i]->text());
  // The model applies the settings and is given the palette callback.
  model_.Ok(applyPalette_);
  QDialog::accept();
}

void FrmGlobalConfig::reject() {
  if (closed_) return;
  closed_ = true;
  // The model undoes the edits made in the dialog.
  model_.Cancel();
  QDialog::reject();
}

void ShowGlobalConfig(QWidget* parent, std::function<void(int)> applyPalette,
                      std::function<void(QWidget*)> openAReports) {
  // The dialog lives on the stack for the length of the modal run, which the platform UI seam
  // performs; the function returns once the dialog closes.
  FrmGlobalConfig dialog(std::move(applyPalette), std::move(openAReports), parent);
  platform::ui::Current().RunModal(dialog);
}

}  // namespace settings
