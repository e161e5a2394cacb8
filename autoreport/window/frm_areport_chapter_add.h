// frmAReportChapterAdd: asks the measurement type of a new chapter. The
// AutoReport dialog has appended the chapter and named it in gAReportIndex
// and gAReportChapter; OK, the only way out, writes the chosen type into
// that chapter's MeasType. It does not touch gCancelled.
#pragma once

#include <QDialog>

#include "platform/controls_buttons.h"
#include "platform/controls_list.h"

class QLabel;

namespace autoreport {

class FrmAReportChapterAdd final : public QDialog {
 public:
  explicit FrmAReportChapterAdd(QWidget* parent = nullptr);

  platform::controls::ListBox& comboMeasType() { return *comboMeasType_; }
  platform::controls::PushButton& cmdOK() { return *cmdOK_; }
  QLabel* lblTitle() const { return lblTitle_; }
  QLabel* lblChapterAdd() const { return lblChapterAdd_; }

  // OK: the chapter's MeasType := the list position.
  void accept() override;
  // There is no Cancel: Escape leaves the dialog open.
  void reject() override {}

 private:
  QLabel* lblTitle_ = nullptr;
  QLabel* lblChapterAdd_ = nullptr;
  platform::controls::ListBox* comboMeasType_ = nullptr;
  platform::controls::PushButton* cmdOK_ = nullptr;
};

}  // namespace autoreport
