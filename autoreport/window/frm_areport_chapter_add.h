// frmAReportChapterAdd: asks the measurement type of a new chapter.
#pragma once

#include <QDialog>

namespace autoreport {

class FrmAReportChapterAdd final : public QDialog {
 public:
  explicit FrmAReportChapterAdd(QWidget* parent = nullptr);
};

}  // namespace autoreport
