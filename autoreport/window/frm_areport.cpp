#include "autoreport/window/frm_areport.h"

namespace autoreport {

FrmAReport::FrmAReport(QWidget* parent) : QDialog(parent) { setObjectName("frmAReport"); }

}  // namespace autoreport
