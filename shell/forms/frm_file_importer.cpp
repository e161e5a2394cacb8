/*
 * Builds the logfile selection dialog as a view over a FileImporter model. Each file slot gets a
 * row with a file button and two profile combos; below them sit two option checkboxes and the OK,
 * Cancel and Clear buttons. Every user action is forwarded to the model, and ShowSlots then
 * redraws the slot buttons and the combos' visibility from the model's state. The checkboxes write
 * gFileOverlay and gIfUserLabels directly as -1 or 0, and any rejection sets gCancelled.
 */
#include "frm_file_importer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/report_road.h"
#include "core/text_lookup.h"
#include "settings/locale_fonts.h"

namespace shell {
namespace {

QLabel* ColumnHead(const QString& text) {
  // No parent is given here; the grid's frame takes ownership once addWidget places the label.
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSize(12);
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

FrmFileImporter::FrmFileImporter(QWidget* parent) : QDialog(parent) {
  setObjectName("frmFileImporter");
  setWindowTitle(GetUIString(101));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);

  auto* title = new QLabel(GetUIString(1400));
  title->setObjectName("lblTitle");
  title->setTextFormat(Qt::PlainText);
  QFont titleFont = title->font();
  titleFont.setPointSize(18);
  titleFont.setBold(true);
  title->setFont(titleFont);

  auto* main = new QFrame;
  main->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(main);
  grid->addWidget(ColumnHead(GetUIString(1401)), 0, 0);
  grid->addWidget(ColumnHead(GetUIString(1409)), 0, 1);
  grid->addWidget(ColumnHead(GetUIString(1410)), 0, 2);
  for (std::size_t i = 0; i < kFileSlotCount; ++i) {
    const int row = static_cast<int>(i) + 1;
    auto* button = new QPushButton(GetUIString(1402));
    button->setObjectName(QStringLiteral("cmdFile%1").arg(i));
    button->setMinimumWidth(220);
    // ShowSlots runs both through the callback handed to ChooseFiles and again once it returns, so
    // the row is redrawn whichever way the choice lands.
    connect(button, &QPushButton::clicked, this, [this, i] {
      model_.ChooseFiles(i, [this] { ShowSlots(); });
      ShowSlots();
    });
    cmdFile_[i] = button;
    grid->addWidget(button, row, 0);
    comboLS_[i] = new QComboBox;
    comboLS_[i]->setObjectName(QStringLiteral("comboLSProfile%1").arg(i));
    // Items are added before the signal is connected, so filling the combo selects item 0 without
    // reaching the model.
    comboLS_[i]->addItems(model_.LineSpeedItems());
    connect(comboLS_[i], &QComboBox::currentIndexChanged, this, [this, i](int item) { model_.SelectLineSpeed(i, item); });
    grid->addWidget(comboLS_[i], row, 1);
    comboC_[i] = new QComboBox;
    comboC_[i]->setObjectName(QStringLiteral("comboCProfile%1").arg(i));
    comboC_[i]->addItems(model_.ChannelItems());
    connect(comboC_[i], &QComboBox::currentIndexChanged, this, [this, i](int item) { model_.SelectChannel(i, item); });
    grid->addWidget(comboC_[i], row, 2);
    // A hidden combo keeps its cell.
    for (QWidget* combo : {static_cast<QWidget*>(comboLS_[i]), static_cast<QWidget*>(comboC_[i])}) {
      QSizePolicy policy = combo->sizePolicy();
      policy.setRetainSizeWhenHidden(true);
      combo->setSizePolicy(policy);
    }
  }
  chkFileOverlay_ = new QCheckBox(GetUIString(1406));
  chkFileOverlay_->setObjectName("chkFileOverlay");
  connect(chkFileOverlay_, &QCheckBox::toggled, this, [](bool on) { gFileOverlay = on ? -1 : 0; });
  chkIfUserLabels_ = new QCheckBox(QStringLiteral("Let me edit interface names during processing"));
  chkIfUserLabels_->setObjectName("chkIfUserLabels");
  connect(chkIfUserLabels_, &QCheckBox::toggled, this, [](bool on) { gIfUserLabels = on ? -1 : 0; });
  // The two checkboxes span all three columns, in the two rows below the last slot.
  grid->addWidget(chkFileOverlay_, static_cast<int>(kFileSlotCount) + 1, 0, 1, 3);
  grid->addWidget(chkIfUserLabels_, static_cast<int>(kFileSlotCount) + 2, 0, 1, 3);

  cmdOK_ = new QPushButton(GetUIString(300));
  cmdOK_->setObjectName("cmdOK");
  cmdCancel_ = new QPushButton(GetUIString(301));
  cmdCancel_->setObjectName("cmdCancel");
  cmdClear_ = new QPushButton(GetUIString(302));
  cmdClear_->setObjectName("cmdClear");
  connect(cmdOK_, &QPushButton::clicked, this, [this] {
    // The model commits before accept(), so its result is in place when the dialog returns
    // Accepted.
    model_.Accept();
    accept();
  });
  // This connects to the virtual reject, so Cancel goes through the override and sets gCancelled.
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdClear_, &QPushButton::clicked, this, [this] {
    model_.Clear();
    ShowSlots();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdClear_);
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCancel_);
  buttons->addStretch();
  // As the default button, OK is the one Enter presses.
  cmdOK_->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(main);
  layout->addLayout(buttons);
  // Once the buttons are in the dialog: OK, Cancel and Clear first in the
  // tab order, and OK has the focus when the dialog opens.
  setTabOrder(cmdOK_, cmdCancel_);
  setTabOrder(cmdCancel_, cmdClear_);
  cmdOK_->setFocus();
  // Runs before the dialog is shown, so the combos' visibility already follows the model.
  ShowSlots();
  ApplyLocaleFonts(*this);
}

void FrmFileImporter::ShowSlots() {
  for (std::size_t i = 0; i < kFileSlotCount; ++i) {
    const FileSlot& slot = model_.Slots()[i];
    // A used slot shows its file name in white on blue; an unused slot gets the placeholder
    // caption, and its style sheet is cleared back to the default.
    cmdFile_[i]->setText(slot.Used ? slot.FileName : GetUIString(1402));
    cmdFile_[i]->setStyleSheet(slot.Used ? QStringLiteral("background-color: rgb(2, 98, 158); color: white;")
                                         : QString());
    comboLS_[i]->setVisible(model_.LineSpeedComboShown(i));
    comboC_[i]->setVisible(model_.ChannelComboShown(i));
  }
}

void FrmFileImporter::reject() {
  // The flag is set before the base reject, so it is already -1 when the modal run returns.
  gCancelled = -1;
  QDialog::reject();
}

}  // namespace shell
