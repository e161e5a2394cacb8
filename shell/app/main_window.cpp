/*
 * Sets the main window's object name, a looked-up title and a 1024 by 720 starting size.
 */
#include "main_window.h"

#include <QLabel>

#include "core/text_lookup.h"

namespace shell {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("frmMain");
  setWindowTitle(GetUIString(101));
  resize(1024, 720);
}

}  // namespace shell
