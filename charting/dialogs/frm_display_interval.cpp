/*
 * Dialog that offers six interval options and a custom time of day, and opens on the current
 * gDisplayInterval setting. Each option click goes into a DisplayIntervalChoice, which also
 * decides whether the time box is enabled; callers read the result through choice(). Cancel and
 * the close box set gCancelled to -1.
 */
#include "frm_display_interval.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

#include "core/report_road.h"
#include "core/text_lookup.h"
#include "settings/locale_fonts.h"

namespace charting {

FrmDisplayInterval::FrmDisplayInterval(QWidget* parent) : QDialog(parent) {
  setObjectName("frmDisplayInterval");
  setWindowTitle(GetUIString(1600));
  auto* title = new QLabel(GetUIString(1600));
  title->setObjectName("lblTitle");
  title->setTextFormat(Qt::PlainText);
  QFont font = title->font();
  font.setBold(true);
  font.setPointSize(14);
  title->setFont(font);

  auto* frame = new QGroupBox;
  frame->setObjectName("lblInterval0");
  auto* grid = new QVBoxLayout(frame);
  // Option i carries index i, the value that Choose receives, and shows UI string 1601 + i.
  for (int i = 0; i < 6; ++i) {
    auto* option = new platform::controls::OptionButton(GetUIString(1601 + i));
    option->setObjectName(QStringLiteral("optInterval%1").arg(i));
    options_.add(*option, i);
    grid->addWidget(option);
  }
  timeCustom_ = new QTimeEdit;
  timeCustom_->setObjectName("timeCustom");
  timeCustom_->setDisplayFormat("HH:mm:ss");
  // CustomTime is a fraction of a day: 0.5 gives 43200 seconds, so 12:00:00. The modulo turns a
  // whole day, 1.0, into 00:00:00.
  const auto seconds = static_cast<int>(std::lround(gDisplayInterval.CustomTime * 86400)) % 86400;
  timeCustom_->setTime(QTime(0, 0).addSecs(seconds));
  grid->addWidget(timeCustom_);
  options_.setClickHandler([this](int index) {
    choice_.Choose(static_cast<std::int16_t>(index));
    timeCustom_->setEnabled(choice_.TimeEnabled());
  });

  cmdOK_ = new platform::controls::PushButton(GetUIString(300));
  cmdOK_->setObjectName("cmdOK");
  cmdOK_->setClickHandler([this] { accept(); });
  cmdCancel_ = new platform::controls::PushButton(GetUIString(301));
  cmdCancel_->setObjectName("cmdCancel");
  cmdCancel_->setClickHandler([this] { reject(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(frame);
  layout->addLayout(buttons);
  ApplyLocaleFonts(*this);
  // Selecting the setting's option runs its handler, which enables the time.
  timeCustom_->setEnabled(false);
  options_.setSelectedIndex(gDisplayInterval.Option);
}

void FrmDisplayInterval::reject() {
  // Callers tell a cancel by gCancelled being -1; choice_ stays as it was last clicked.
  gCancelled = -1;
  QDialog::reject();
}

}  // namespace charting
