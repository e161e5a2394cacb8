// The one QApplication of a test program that shows widgets (offscreen
// under ctest), made on first use. It is never destroyed: Qt's own statics
// (the input devices QTest creates) would otherwise be torn down after it,
// in the wrong order, at exit.
#pragma once

#include <QApplication>

namespace testing_support {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "lumivar_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace testing_support
