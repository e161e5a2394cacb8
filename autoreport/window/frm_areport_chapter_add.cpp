#include "autoreport/window/frm_areport_chapter_add.h"

namespace autoreport {

FrmAReportChapterAdd::FrmAReportChapterAdd(QWidget* parent) : QDialog(parent) { setObjectName("frmAReportChapterAdd"); }

}  // namespace autoreport
