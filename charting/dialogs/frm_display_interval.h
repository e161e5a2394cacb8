// frmDisplayInterval: shows the display interval and lets the person pick an
// option; closing it never changes the setting.
#pragma once

#include <QDialog>

#include <array>

#include "charting/display_interval.h"
#include "platform/controls_buttons.h"

class QTimeEdit;

namespace charting {

class FrmDisplayInterval final : public QDialog {
 public:
  explicit FrmDisplayInterval(QWidget* parent = nullptr);

  platform::controls::OptionGroup& optInterval() { return options_; }
  QTimeEdit* timeCustom() const { return timeCustom_; }
  platform::controls::PushButton* cmdOK() const { return cmdOK_; }
  platform::controls::PushButton* cmdCancel() const { return cmdCancel_; }
  const DisplayIntervalChoice& choice() const { return choice_; }

  void reject() override;  // Cancel and the close box: gCancelled = -1

 private:
  DisplayIntervalChoice choice_;
  platform::controls::OptionGroup options_;
  QTimeEdit* timeCustom_ = nullptr;
  platform::controls::PushButton* cmdOK_ = nullptr;
  platform::controls::PushButton* cmdCancel_ = nullptr;
};

}  // namespace charting
