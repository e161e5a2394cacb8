/*
 * Builds the modal pre-filter dialog over a PrefilterState and turns its OK into
 * CommitPrefilterChoice. The constructor lays out three fixed splitter panels (title, body,
 * buttons), loads the UI texts, and sets the slider and box from ProposedCandidate and
 * ProposesKeptTime. Moving the slider only updates the selected date through ShowSelected; the
 * state changes only in accept(). reject() does nothing and closeEvent ignores every close, so
 * accept() is the only way the dialog ends. PrefilterDialogChooser runs the dialog on the stack
 * through the UI seam, so the state is written before ChooseStartRecord returns.
 */
#include "decoders/traffic/prefilter_ui/frm_prefilter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui_seam.h"
#include "settings/locale_fonts.h"
#include "core/text_lookup.h"

namespace decoders {
namespace {

// Plain text, so file names and measurement names in the info box are shown as written and never
// read as rich text.
QLabel* MakeLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  return label;
}

// One of the three panels of the splitter: 0 the title band, 1 the body, 2
// the button band.
QFrame* MakePanel(QSplitter* splitter, int index) {
  auto* panel = new QFrame(splitter);
  panel->setObjectName(QStringLiteral("SSPanel1"));
  // Every panel shares one object name, so the "index" property is what tells the three apart.
  panel->setProperty("index", index);
  panel->setFrameShape(QFrame::StyledPanel);
  splitter->addWidget(panel);
  return panel;
}

}  // namespace

FrmPreFilter::FrmPreFilter(PrefilterState& state, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state) {
  setObjectName(QStringLiteral("frmPreFilter"));
  setModal(true);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName(QStringLiteral("SSSplitter1"));
  splitter->setChildrenCollapsible(false);
  splitter->setHandleWidth(1);
  QFrame* titleBand = MakePanel(splitter, 0);
  QFrame* body = MakePanel(splitter, 1);
  QFrame* buttonBand = MakePanel(splitter, 2);
  // Every visible handle is disabled, so the user cannot resize the panels.
  for (int i = 1; i < splitter->count(); ++i) splitter->handle(i)->setEnabled(false);

  QLabel* title = MakeLabel(titleBand, "lblTitle");
  QFont titleFont = title->font();
  titleFont.setPointSize(18);
  titleFont.setBold(true);
  title->setFont(titleFont);
  auto* titleLayout = new QHBoxLayout(titleBand);
  titleLayout->addWidget(title);

  QLabel* firstCaption = MakeLabel(body, "lblTimestampFirst");
  QLabel* firstValue = MakeLabel(body, "lblTimestampFirstValue");
  QLabel* lastCaption = MakeLabel(body, "lblTimestampLast");
  QLabel* lastValue = MakeLabel(body, "lblTimestampLastValue");
  QLabel* selectedCaption = MakeLabel(body, "lblTimestampSel");
  selectedValue_ = MakeLabel(body, "lblTimestampSelValue");
  slider_ = new QScrollBar(Qt::Horizontal, body);
  slider_->setObjectName(QStringLiteral("HScroll1"));
  slider_->setMinimumWidth(360);
  keepTime_ = new QCheckBox(body);
  keepTime_->setObjectName(QStringLiteral("chkSaveTime"));
  QLabel* info = MakeLabel(body, "lblInfo");
  info->setWordWrap(true);
  info->setFrameShape(QFrame::Box);
  info->setMargin(6);
  info->setAutoFillBackground(true);
  QPalette tip = info->palette();
  tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
  tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
  info->setPalette(tip);
  auto* bodyLayout = new QGridLayout(body);
  bodyLayout->addWidget(firstCaption, 0, 0);
  bodyLayout->addWidget(firstValue, 0, 1);
  bodyLayout->addWidget(lastCaption, 1, 0);
  bodyLayout->addWidget(lastValue, 1, 1);
  bodyLayout->addWidget(selectedCaption, 2, 0);
  bodyLayout->addWidget(selectedValue_, 2, 1);
  bodyLayout->addWidget(slider_, 3, 0, 1, 2);
  bodyLayout->addWidget(keepTime_, 4, 0, 1, 2);
  bodyLayout->addWidget(info, 5, 0, 1, 2);

  auto* ok = new QPushButton(buttonBand);
  ok->setObjectName(QStringLiteral("cmdOK"));
  ok->setDefault(true);
  auto* buttonLayout = new QHBoxLayout(buttonBand);
  buttonLayout->addStretch();
  buttonLayout->addWidget(ok);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);
  // With SetFixedSize the dialog takes its layout's size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Load: the locale's fonts first, then the texts.
  ApplyLocaleFonts(*this);
  setWindowTitle(GetUIString(101));
  title->setText(GetUIString(2200));
  info->setText(PrefilterInfoText(state_));
  ok->setText(GetUIString(300));
  keepTime_->setText(GetUIString(2202));
  firstCaption->setText(GetUIString(2203));
  lastCaption->setText(GetUIString(2204));
  selectedCaption->setText(GetUIString(2205));
  // The tab chain starts at OK, which also takes the focus below.
  setTabOrder(ok, slider_);
  setTabOrder(slider_, keepTime_);

  const std::int32_t candidates = CandidateCount(state_);
  // With no candidates the first and last dates stay empty and the slider's range is 1..1.
  if (candidates >= 1) {
    firstValue->setText(PrefilterDateText(state_.Time(1).Date));
    lastValue->setText(PrefilterDateText(state_.Time(candidates).Date));
  }
  slider_->setRange(1, std::max(candidates, 1));
  slider_->setSingleStep(1);
  // A page step of a tenth of the candidates: 25 candidates step by 2, and fewer than 20 step by
  // 1.
  slider_->setPageStep(std::max(candidates / 10, 1));
  keepTime_->setChecked(ProposesKeptTime(state_));
  const int proposed = ProposedCandidate(state_);
  // The value is set before the connection below exists, so the proposed date is shown by calling
  // ShowSelected directly.
  slider_->setValue(proposed);
  ShowSelected(proposed);
  connect(slider_, &QScrollBar::valueChanged, this, [this](int candidate) { ShowSelected(candidate); });
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  ok->setFocus();

  // The default pointer while the dialog is open, whatever the import showed.
  QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
}

// Balances the arrow cursor pushed at the end of the constructor, whichever way the dialog ends.
FrmPreFilter::~FrmPreFilter() { QGuiApplication::restoreOverrideCursor(); }

void FrmPreFilter::ShowSelected(int candidate) {
  // Outside 1..CandidateCount, for example the slider's only value 1 when there are no candidates,
  // the label is cleared rather than calling Time(), which would throw.
  const bool known = candidate >= 1 && candidate <= CandidateCount(state_);
  selectedValue_->setText(known ? PrefilterDateText(state_.Time(candidate).Date) : QString());
}

void FrmPreFilter::accept() {
  // The state is written before QDialog::accept hides the dialog, so the chooser's caller finds
  // StartRecord and Applied set once the modal run returns.
  CommitPrefilterChoice(state_, slider_->value(), keepTime_->isChecked());
  QDialog::accept();
}

void FrmPreFilter::closeEvent(QCloseEvent* event) {
  // Closing by accept() hides the dialog without a close event; any other
  // close (the window system's) is refused.
  event->ignore();
}

void PrefilterDialogChooser::ChooseStartRecord(PrefilterState& state) {
  // The dialog lives only for this call and writes into the same state it was given.
  FrmPreFilter dialog(state, owner_);
  platform::ui::Current().RunModal(dialog);
}

}  // namespace decoders
