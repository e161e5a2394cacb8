// frmPReportAdd: the "Add to Report" dialog. It asks what to add to the
// printed report (the visible chart, charts of chosen types from every chart
// tab, or an image from a file) and whether from every measurement page.
// Results: gPReportAddWhat, gPReportAddAllMeas and gCancelled.
//
// On a benchmark page (chart kind 1) only the visible chart, the summaries
// and an image are offered, and never all pages.
#pragma once

#include <QDialog>

#include <array>

#include "platform/controls_buttons.h"

class QFrame;
class QLabel;

namespace preport {

class FrmPReportAdd final : public QDialog {
 public:
  explicit FrmPReportAdd(QWidget* parent = nullptr);

  // Option i is the value gPReportAddWhat takes when it is chosen.
  platform::controls::OptionButton& SSOption1(std::size_t i) { return *SSOption1_.at(i); }
  platform::controls::CheckBox& SSCheck1() { return *SSCheck1_; }
  platform::controls::PushButton& cmdOK() { return *cmdOK_; }
  platform::controls::PushButton& cmdCancel() { return *cmdCancel_; }
  QLabel* lblInfo() const { return lblInfo_; }

  // OK: the chosen option and the all-measurements box; gCancelled = 0.
  void accept() override;
  // Cancel (and Escape): gCancelled = -1; both results stay 0.
  void reject() override;

 private:
  std::array<platform::controls::OptionButton*, 9> SSOption1_{};
  platform::controls::OptionGroup options_;
  platform::controls::CheckBox* SSCheck1_ = nullptr;
  platform::controls::PushButton* cmdOK_ = nullptr;
  platform::controls::PushButton* cmdCancel_ = nullptr;
  QLabel* lblTitle_ = nullptr;
  QFrame* lblAddCharts_ = nullptr;  // the frame around the options
  QLabel* lblInfo_ = nullptr;
};

}  // namespace preport
