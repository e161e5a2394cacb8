// frmPReportLayout: "Configure Report", the layout of the report being
// prepared, edited on a copy of the layout in force. OK makes the copy the
// layout in force and marks it as set explicitly; the profile store is never
// written.
#pragma once

#include <QDialog>

namespace preport {

class FrmPReportLayout final : public QDialog {
 public:
  explicit FrmPReportLayout(QWidget* parent = nullptr);
};

}  // namespace preport
