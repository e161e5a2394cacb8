/*
 * Builds a fixed-size dialog that asks for the measurement type of the chapter named by
 * gAReportIndex and gAReportChapter. The constructor lays out the title panel, the prompt, the
 * list and the OK button. It then fills the list so that list position n holds the name of type n.
 * accept finds the chapter again and stores the selected position as its type. Because position
 * and type number are the same, the list order must follow the type numbers.
 */
#include "autoreport/window/frm_areport_chapter_add.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "autoreport/areport_state.h"
#include "autoreport/chart_slot.h"
#include "autoreport/stat_catalogue.h"
#include "autoreport/window/title_label.h"
#include "charting/areport_state.h"
#include "core/measurement_store.h"
#include "core/text_lookup.h"
#include "settings/locale_fonts.h"

namespace autoreport {

FrmAReportChapterAdd::FrmAReportChapterAdd(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("frmAReportChapterAdd");

  // The top panel (SSPanel1) with the title; the panel's own caption is empty.
  auto* top = new QFrame;
  top->setObjectName("SSPanel1");
  top->setFrameShape(QFrame::StyledPanel);
  lblTitle_ = MakeTitleLabel();
  auto* topLayout = new QVBoxLayout(top);
  topLayout->addWidget(lblTitle_);

  lblChapterAdd_ = new QLabel;
  lblChapterAdd_->setObjectName("lblChapterAdd");
  lblChapterAdd_->setTextFormat(Qt::PlainText);
  lblChapterAdd_->setFrameShape(QFrame::Box);
  lblChapterAdd_->setAlignment(Qt::AlignCenter);
  lblChapterAdd_->setWordWrap(true);
  lblChapterAdd_->setMargin(4);

  comboMeasType_ = new platform::controls::ListBox;
  comboMeasType_->setObjectName("comboMeasType");
  cmdOK_ = new platform::controls::PushButton;
  cmdOK_->setObjectName("cmdOK");
  cmdOK_->setDefault(true);
  // The button goes through accept, the same path as Enter on the default button, so both store
  // the type the same way.
  cmdOK_->setClickHandler([this] { accept(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(top);
  layout->addWidget(lblChapterAdd_);
  layout->addWidget(comboMeasType_);
  layout->addLayout(buttons);
  // SetFixedSize keeps the dialog at its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setTabOrder(comboMeasType_, cmdOK_);

  // Loading.
  ApplyLocaleFonts(*this);
  setWindowTitle(GetUIString(101));
  lblTitle_->setText(QStringLiteral("Add Chapter"));
  lblChapterAdd_->setText(QStringLiteral("Select Measurement Type"));
  cmdOK_->setCaption(GetUIString(300));
  // Each name is read at kCategoryNameBase plus the type. For example, type 2 reads string
  // kCategoryNameBase + 2 and lands at position 2, which is what lets accept store the index as
  // the type.
  for (std::int16_t type = 0; type < kMeasTypeCount; ++type) comboMeasType_->addItem(GetUIString(core::kCategoryNameBase + type));
  // Preselecting position 0 means that OK with no pick stores type 0.
  comboMeasType_->setSelectedIndex(0);
}

void FrmAReportChapterAdd::accept() {
  settings::AReportChapter* chapter = FindAReportChapter(gAReportIndex, gAReportChapter);
  // max turns a -1 "nothing selected" into type 0. With no matching chapter nothing is written,
  // but the dialog still closes.
  if (chapter) chapter->MeasType = static_cast<std::int16_t>(std::max(comboMeasType_->selectedIndex(), 0));
  QDialog::accept();
}

}  // namespace autoreport
