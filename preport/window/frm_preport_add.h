// frmPReportAdd: the "Add to Report" dialog. It asks what to add to the
// printed report (the visible chart, charts of chosen types from every chart
// tab, or an image from a file) and whether from every measurement page.
// Results: gPReportAddWhat, gPReportAddAllMeas and gCancelled.
#pragma once

#include <QDialog>

namespace preport {

class FrmPReportAdd final : public QDialog {
 public:
  explicit FrmPReportAdd(QWidget* parent = nullptr);
};

}  // namespace preport
