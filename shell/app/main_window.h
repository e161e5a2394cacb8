// The main window of Lumivar.
#pragma once

#include <QMainWindow>

namespace shell {

class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace shell
