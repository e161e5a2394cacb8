#include "frm_preport_layout.h"

namespace preport {

FrmPReportLayout::FrmPReportLayout(QWidget* parent) : QDialog(parent) { setObjectName("frmPReportLayout"); }

}  // namespace preport
