// frmAReportChartAdd: the chart slot editor.
#pragma once

#include <QDialog>

namespace autoreport {

class FrmAReportChartAdd final : public QDialog {
 public:
  explicit FrmAReportChartAdd(QWidget* parent = nullptr);
};

}  // namespace autoreport
