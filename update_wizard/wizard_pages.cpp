/*
 * Builds the five pages that have no background worker and fills them from the shared wizard state
 * each time they are shown. ExteriorPage supplies the welcome, end and no-updates pages; its last_
 * flag chooses between Next and Finish. The update-selection page lists every updatable product
 * that has an update, keeps a count of checked rows to enable Next, and writes the checked
 * products into state.selected only when the user presses Next. The no-connection page lists the
 * installed versions of three fixed components and offers Back or Finish.
 */
#include "wizard_pages.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "components.h"
#include "page_controls.h"

namespace skylatch {
namespace {

// Each row stores its index into state.updatable, which is not its row number, and the last check
// state that was counted.
constexpr int kComponentRole = Qt::UserRole;
constexpr int kWasCheckedRole = Qt::UserRole + 1;

// Both report lists share this setup: flat rows, two columns and single-row selection; the last
// column does not stretch because each page sizes the columns itself.
QTreeWidget* ReportList(QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QStringLiteral("1010"));
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setColumnCount(2);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->header()->setStretchLastSection(false);
  return list;
}

}  // namespace

ExteriorPage::ExteriorPage(CWizard& wizard, QString caption, bool last, const QString& title,
                           const QStringList& texts, const QString& bottomText)
    : WizPage(wizard, std::move(caption)), last_(last), titleFont_(QStringLiteral("MS Shell Dlg")) {
  titleFont_.setPixelSize(14);
  titleFont_.setBold(true);
  setPixmap(QWizard::WatermarkPixmap, wizard.watermark());
  auto* layout = new QVBoxLayout(this);
  title_ = Text(title, this, 1021);
  layout->addWidget(title_);
  layout->addSpacing(12);
  // Each text becomes its own label; the stretch then pushes the bottom text to the foot of the
  // page.
  for (const QString& text : texts) layout->addWidget(Text(text, this));
  layout->addStretch(1);
  layout->addWidget(Text(bottomText, this));
}

void ExteriorPage::OnSetActive() {
  // The first page offers only Next; a last page offers only Finish, with Cancel disabled, so the
  // wizard can only be left through Finish.
  wizard_.SetWizardButtons(last_ ? kButtonFinish : kButtonNext);
  if (last_) wizard_.EnableCancel(false);
  title_->setFont(titleFont_);
  title_->update();
}

// Not a last page, so Next follows the normal order to the system check.
CWizPageWelcome::CWizPageWelcome(CWizard& wizard)
    : ExteriorPage(wizard, QStringLiteral("Velmora Skylatch - Page 1"), false,
                   QStringLiteral("Welcome to the Skylatch"),
                   {QStringLiteral("This Wizard enables you to update your Zelvane, Network Quorbit and/or "
                                   "Lumivar software. You can stop at any time by using the Cancel button."),
                    QStringLiteral("This Wizard will connect to an Velmora Web site. Make sure this computer has "
                                   "access to the Internet before proceeding.")},
                   QStringLiteral("Click Next when you are ready to continue.")) {}

// A last page: nextId returns -1, so the wizard ends here.
CWizPageEnd::CWizPageEnd(CWizard& wizard)
    : ExteriorPage(wizard, QStringLiteral("Velmora Skylatch - Page 5"), true, QStringLiteral("Update done."),
                   {QStringLiteral("Please check back now and then for new updates.")},
                   QStringLiteral("Click Finish to exit this wizard.")) {}

CWizPageNoUpdates::CWizPageNoUpdates(CWizard& wizard)
    : ExteriorPage(wizard, QStringLiteral("Velmora Skylatch - Page 3"), true,
                   QStringLiteral("Your system is current."),
                   {QStringLiteral("There are no updates for your system at this time.")},
                   QStringLiteral("Click Finish to exit this wizard.")) {}

CWizPageCheckUpdates::CWizPageCheckUpdates(CWizard& wizard)
    : WizPage(wizard, QStringLiteral("Velmora Skylatch - Page 3")) {
  setTitle(QStringLiteral("Update selection"));
  setSubTitle(QStringLiteral("Displaying available updates for your system"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Text(QStringLiteral("Please deselect any updates you don't want to install."), this, 1016));
  list_ = ReportList(this);
  list_->setHeaderLabels({QStringLiteral("Component"), QStringLiteral("Version")});
  layout->addWidget(list_, 2);
  auto* group = new QGroupBox(QStringLiteral("Update description:"), this);
  auto* groupLayout = new QVBoxLayout(group);
  description_ = new QPlainTextEdit(group);
  description_->setObjectName(QStringLiteral("1030"));
  description_->setReadOnly(true);
  description_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  groupLayout->addWidget(description_);
  layout->addWidget(group, 1);

  connect(list_, &QTreeWidget::itemChanged, this, &CWizPageCheckUpdates::OnItemChanged);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CWizPageCheckUpdates::OnSelectionChanged);
}

// The list is rebuilt on every showing, and filling_ blocks OnItemChanged, because setCheckState
// and setData both emit itemChanged during the fill.
void CWizPageCheckUpdates::OnSetActive() {
  filling_ = true;
  list_->clear();
  description_->clear();
  checkedCount_ = 0;
  constexpr int kVersionWidth = 100;
  list_->setColumnWidth(1, kVersionWidth);
  // Example: a viewport 400 wide gives column 0 a width of 300 and the version column 100; a
  // narrower viewport clamps column 0 at 0.
  list_->setColumnWidth(0, std::max(0, list_->viewport()->width() - kVersionWidth));

  const auto& updatable = wizard_.state().updatable;
  for (std::size_t i = 0; i < updatable.size(); ++i) {
    const UpdatableComponent& component = *updatable[i];
    // Products without an update get no row; for example, if only updatable[1] has one, row 0
    // stores index 1.
    if (!component.HasUpdate()) continue;
    auto* row = new QTreeWidgetItem(list_, {Local(component.GetName()), Local(component.update()->version)});
    row->setData(0, kComponentRole, qulonglong(i));
    row->setCheckState(0, Qt::Checked);
    row->setData(0, kWasCheckedRole, true);
    ++checkedCount_;
  }
  filling_ = false;
  // Making the first row current selects it, which shows its description through
  // OnSelectionChanged.
  if (QTreeWidgetItem* first = list_->topLevelItem(0)) list_->setCurrentItem(first);
  // With no rows, no button is enabled and only Cancel remains.
  wizard_.SetWizardButtons(checkedCount_ > 0 ? kButtonNext : 0);
}

void CWizPageCheckUpdates::OnItemChanged(QTreeWidgetItem* item, int column) {
  // Only check changes in column 0 matter; itemChanged also fires for data and text edits.
  if (filling_ || column != 0) return;
  const bool checked = item->checkState(0) == Qt::Checked;
  const bool wasChecked = item->data(0, kWasCheckedRole).toBool();
  // Comparing with the stored state counts only real toggles; the setData below emits itemChanged
  // again, and that second call stops here.
  if (checked == wasChecked) return;
  item->setData(0, kWasCheckedRole, checked);
  // Example: with three rows checked, unchecking one leaves 2; unchecking the last two reaches 0
  // and disables Next; checking one again enables Next and counts 1.
  if (!checked) {
    if (--checkedCount_ == 0) wizard_.SetWizardButtons(0);
  } else {
    if (checkedCount_ == 0) wizard_.SetWizardButtons(kButtonNext);
    ++checkedCount_;
  }
}

void CWizPageCheckUpdates::OnSelectionChanged() {
  const auto items = list_->selectedItems();
  // Only the first selected row is used; an empty selection leaves the previous description in
  // place.
  if (items.isEmpty()) return;
  const auto index = items.front()->data(0, kComponentRole).toULongLong();
  const auto& updatable = wizard_.state().updatable;
  // The stored index is checked against the list and the update is checked for presence before the
  // description is read.
  if (index < updatable.size() && updatable[index]->update()) {
    description_->setPlainText(Local(updatable[index]->update()->description));
  }
}

// Runs only on the user's Next; the selection is rebuilt from scratch in row order, so a later
// visit replaces it.
void CWizPageCheckUpdates::OnWizardNext() {
  auto& state = wizard_.state();
  state.selected.clear();
  for (int row = 0; row < list_->topLevelItemCount(); ++row) {
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    const auto index = item->data(0, kComponentRole).toULongLong();
    if (item->checkState(0) == Qt::Checked && index < state.updatable.size()) {
      state.selected.push_back(state.updatable[index]);
    }
  }
}

CWizPageNoNet::CWizPageNoNet(CWizard& wizard) : WizPage(wizard, QStringLiteral("Velmora Skylatch - Page 3")) {
  setTitle(QStringLiteral("System components"));
  setSubTitle(QStringLiteral("Displaying information"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Text(QStringLiteral("The Wizard was unable to connect to the Web update site.  This may be due "
                                        "to network or server malfunction.  It could also be due to incorrect "
                                        "configuration of Internet Explorer.  Make sure you can use Internet "
                                        "Explorer to reach the internet and try again."),
                         this, 1018));
  auto* group = new QGroupBox(QStringLiteral("Your System Information:"), this);
  auto* groupLayout = new QVBoxLayout(group);
  list_ = ReportList(this);
  list_->setHeaderLabels({QStringLiteral("Component"), QStringLiteral("Information")});
  groupLayout->addWidget(list_);
  layout->addWidget(group, 1);
}

// Back returns to the system check, which runs again; Finish ends the wizard.
void CWizPageNoNet::OnSetActive() {
  wizard_.SetWizardButtons(kButtonBack | kButtonFinish);
  wizard_.EnableCancel(false);
  list_->clear();
  auto& state = wizard_.state();
  // The same three components in a fixed order, whether installed or not.
  for (const Component* component : {static_cast<const Component*>(&state.installer),
                                     static_cast<const Component*>(&state.quorbit),
                                     static_cast<const Component*>(&state.lumivar)}) {
    const auto& version = component->version();
    // An absent version is shown as "Not installed".
    new QTreeWidgetItem(list_, {Local(component->GetName()),
                                version ? Local(*version) : QStringLiteral("Not installed")});
  }
  list_->resizeColumnToContents(0);
  list_->resizeColumnToContents(1);
  // Example: viewport 400, column 0 fitted to 120, column 1 fitted to 80: rest is 280, so column 1
  // widens to 280; wider contents keep their fitted width.
  const int rest = list_->viewport()->width() - list_->columnWidth(0);
  if (rest > list_->columnWidth(1)) list_->setColumnWidth(1, rest);
}

}  // namespace skylatch
