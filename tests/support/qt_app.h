// The one QApplication of a test program that shows widgets (offscreen
// under ctest), made on first use.
#pragma once

#include <QApplication>

namespace testing_support {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "lumivar_test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

}  // namespace testing_support
