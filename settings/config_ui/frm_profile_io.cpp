/*
 * Builds the Import/Export Profiles window over a ProfileIOModel and turns each button into one
 * model call followed by a redraw. The constructor lays out the widgets, wires the buttons, and
 * ends by running Restore, so the window is filled from the model before it first appears.
 * ShowModel is the single redraw path. It sets the type combo with filling_ raised, so the combo's
 * change handler does not feed that index back into the model. It then refills the list and shows
 * Merge and Replace as the model's importShown says. Export, merge and replace results go to
 * status bar 1, and refusals go to a message box.
 */
#include "frm_profile_io.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/status_bar.h"
#include "core/text_lookup.h"
#include "platform/ui_seam.h"
#include "settings/locale_fonts.h"
#include "settings/profiles.h"

namespace settings {
namespace {

// Auto-default is turned off so that Enter does not press a button merely because it has the
// focus.
QPushButton* NewButton(const QString& text, const char* name) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

// Both file pickers share this request: profile files (*.lvf) first, then an all-files entry
// captioned by UI text 1405. `fileName` goes into the directory field, and lvf is the default
// extension.
platform::ui::FileRequest ProfileFileRequest(platform::ui::FileRequest::Mode mode, const char* caption,
                                             const QString& fileName) {
  platform::ui::FileRequest request;
  request.mode = mode;
  request.caption = caption;
  request.directory = fileName;
  request.filter = QStringLiteral("All Profiles (*.lvf);;") + GetUIString(1405) + QStringLiteral(" (*.*)");
  request.defaultExtension = QStringLiteral("lvf");
  return request;
}

// Picks the noun by count: 1 gives "1 profile", while 0 or 3 give "0 profiles" or "3 profiles".
QString Profiles(std::size_t count) {
  return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("profile") : QStringLiteral("profiles"));
}

}  // namespace

FrmProfileIO::FrmProfileIO(QWidget* parent) : QDialog(parent) {
  setObjectName("frmProfileIO");
  // No close box, no minimise or maximise: Exit is the only way out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(GetUIString(101));

  lblTitle = new QLabel("Import/Export Profiles");
  lblTitle->setObjectName("lblTitle");
  comboProfileType = new QComboBox;
  comboProfileType->setObjectName("comboProfileType");
  // Combo rows follow kProfileIOTypes in order, so a combo index is also an index into that table;
  // cmdImport_Click relies on this when it indexes the table by model_.type().
  for (const ProfileIOType& type : kProfileIOTypes) comboProfileType->addItem(QString::fromLatin1(type.text));
  listProfiles = new QListWidget;
  listProfiles->setObjectName("listProfiles");
  // Extended selection lets several profiles be exported or imported at once; SelectedRows reads
  // them back.
  listProfiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  cmdImportFile = NewButton("Import from File", "cmdImportFile");
  cmdExportFile = NewButton("Export to File", "cmdExportFile");
  cmdImport[0] = NewButton("Merge Profiles", "cmdImport0");
  cmdImport[1] = NewButton("Replace Profiles", "cmdImport1");
  cmdRestore = NewButton("Restore Original Profiles", "cmdRestore");
  cmdCancel = NewButton(GetUIString(306), "cmdCancel");

  // The three panels carry no captions.
  auto* listPanel = new QGroupBox;
  auto* listLayout = new QVBoxLayout(listPanel);
  listLayout->addWidget(comboProfileType);
  listLayout->addWidget(listProfiles, 1);
  auto* filePanel = new QGroupBox;
  auto* fileLayout = new QVBoxLayout(filePanel);
  fileLayout->addWidget(cmdImportFile);
  fileLayout->addWidget(cmdExportFile);
  auto* importPanel = new QGroupBox;
  auto* importLayout = new QVBoxLayout(importPanel);
  for (QPushButton* b : cmdImport) importLayout->addWidget(b);
  importLayout->addWidget(cmdRestore);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(filePanel);
  buttons->addWidget(importPanel);
  buttons->addStretch();
  buttons->addWidget(cmdCancel);
  auto* body = new QHBoxLayout;
  body->addWidget(listPanel, 1);
  body->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTitle);
  layout->addLayout(body);

  connect(comboProfileType, &QComboBox::currentIndexChanged, this, [this](int item) {
    // ShowModel raises filling_ while it sets the index itself, so that change is not sent back as
    // a new type.
    if (filling_) return;
    model_.SetType(item);
    FillList();
  });
  connect(cmdImportFile, &QPushButton::clicked, this, [this] { cmdImportFile_Click(); });
  connect(cmdExportFile, &QPushButton::clicked, this, [this] { cmdExportFile_Click(); });
  connect(cmdImport[0], &QPushButton::clicked, this, [this] { cmdImport_Click(0); });
  connect(cmdImport[1], &QPushButton::clicked, this, [this] { cmdImport_Click(1); });
  connect(cmdRestore, &QPushButton::clicked, this, [this] { cmdRestore_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    // The overridden reject closes only when exiting_ is set, so Exit must raise it first.
    exiting_ = true;
    QDialog::reject();
  });

  ApplyLocaleFonts(*this);
  // Restore runs once here, so the model starts in its restored state and ShowModel fills the
  // controls.
  cmdRestore_Click();
}

void FrmProfileIO::ShowModel() {
  filling_ = true;
  comboProfileType->setCurrentIndex(model_.type());
  filling_ = false;
  FillList();
  // Merge and Replace appear only while the model reports an import as shown.
  for (QPushButton* b : cmdImport) b->setVisible(model_.importShown());
}

void FrmProfileIO::FillList() {
  listProfiles->clear();
  listProfiles->addItems(model_.Names());
}

std::vector<int> FrmProfileIO::SelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : listProfiles->selectionModel()->selectedRows()) rows.push_back(index.row());
  // Sorted so the model always receives ascending row indices, whatever order the selection was
  // made in.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void FrmProfileIO::Refuse(const char* text) {
  platform::ui::MsgBox(QString::fromLatin1(text), platform::ui::kOkOnly | platform::ui::kExclamation, {}, this);
}

void FrmProfileIO::cmdRestore_Click() {
  model_.Restore();
  ShowModel();
}

void FrmProfileIO::cmdImportFile_Click() {
  const auto chosen = platform::ui::Current().ChooseFiles(
      this, ProfileFileRequest(platform::ui::FileRequest::Mode::Open, "Select Import File", "Exported "));
  // A cancelled picker or an empty result leaves the model untouched; only the first chosen file
  // is imported.
  if (!chosen || chosen->isEmpty()) return;
  model_.ImportFile(chosen->front().toStdString());
  ShowModel();
}

void FrmProfileIO::cmdExportFile_Click() {
  // The selection is checked before any picker opens, so an empty selection never asks for a file
  // name.
  if (SelectedRows().empty()) {
    Refuse("Please select at least 1 profile to export");
    return;
  }
  const auto chosen = platform::ui::Current().ChooseFiles(
      this, ProfileFileRequest(platform::ui::FileRequest::Mode::Save, "Select Export Filename",
                               model_.ExportFileName()));
  if (!chosen || chosen->isEmpty()) return;
  UnsayStatusBar1();  // an earlier word goes: this export may fail
  const QString path = chosen->front();
  // The status bar gets text only for Done; any other outcome leaves it empty after the Unsay
  // above.
  if (model_.Export(SelectedRows(), path.toStdString()) == ProfileIOModel::Outcome::Done) {
    SayInStatusBar1(QStringLiteral("Exported %1 to %2").arg(Profiles(model_.taken()), path));
  }
}

void FrmProfileIO::cmdImport_Click(int index) {
  const std::vector<int> rows = SelectedRows();
  // The type changes as the live lists are shown again.
  const ProfileIOType type = kProfileIOTypes[static_cast<std::size_t>(model_.type())];
  // Index 0 merges and 1 replaces; both take the sorted selected rows.
  const auto outcome = index == 0 ? model_.Merge(rows) : model_.Replace(rows);
  if (outcome == ProfileIOModel::Outcome::NothingSelected) {
    Refuse("Please select at least 1 profile to import");
    return;
  }
  // The list is redrawn for every outcome but NothingSelected, yet the status text is written only
  // for Done.
  ShowModel();
  if (outcome != ProfileIOModel::Outcome::Done) return;
  const QString kind = QString::fromLatin1(type.text);
  // A merge reads like "Merged 2 of 3 profiles into " plus the kind's text; a replace reads
  // "Replaced the " plus the kind's text and " by 2 profiles".
  QString said = index == 0 ? QStringLiteral("Merged %1 of %2 into %3")
                                  .arg(model_.taken())
                                  .arg(Profiles(model_.chosen()), kind)
                            : QStringLiteral("Replaced the %1 by %2").arg(kind, Profiles(model_.taken()));
  // AutoReports are saved at once; the other kinds with the configuration's OK.
  said += type.kind == kAutoReports
              ? QStringLiteral(", saved to %1")
                    .arg(QString::fromStdString(OwnProfileFile(kAutoReports).string()))
              : QStringLiteral("; OK in the configuration saves them");
  SayInStatusBar1(said);
}

void FrmProfileIO::reject() {
  // Only Exit closes the dialog.
  if (exiting_) QDialog::reject();
}

void ShowProfileIO(QWidget* parent) {
  // The dialog lives on the stack only for the modal run through the platform seam.
  FrmProfileIO dialog(parent);
  platform::ui::Current().RunModal(dialog);
}

}  // namespace settings
