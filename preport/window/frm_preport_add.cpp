#include "frm_preport_add.h"

namespace preport {

FrmPReportAdd::FrmPReportAdd(QWidget* parent) : QDialog(parent) { setObjectName("frmPReportAdd"); }

}  // namespace preport
