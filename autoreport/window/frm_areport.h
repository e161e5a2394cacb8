// frmAReport: the AutoReport dialog. In edit mode it edits the live list of
// definitions; in run mode it chooses one to run.
#pragma once

#include <QDialog>

namespace autoreport {

class FrmAReport final : public QDialog {
 public:
  explicit FrmAReport(QWidget* parent = nullptr);
};

}  // namespace autoreport
