#include "autoreport/window/frm_areport_chart_add.h"

namespace autoreport {

FrmAReportChartAdd::FrmAReportChartAdd(QWidget* parent) : QDialog(parent) { setObjectName("frmAReportChartAdd"); }

}  // namespace autoreport
