// A top-level window maximised and then restored comes back inside its
// screen's free area: its normal geometry is first put partly off the
// screen and larger than it (as a window of 1280x860 is on a laptop once
// the window manager adds its title bar), so that only the window's own
// fit can bring it back. Offscreen a window has no frame; under a window
// manager the frame comes a moment after the geometry, and the check waits
// for it (it holds at once offscreen). A window whose least size is larger
// than the free area (the offscreen screen is 800 pixels wide) lies at the
// area's top left, no larger than that least size.
#pragma once

#include <QApplication>
#include <QRect>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

inline std::string Describe(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

inline void ExpectRestoredInsideScreen(QWidget& window) {
  ASSERT_NE(window.screen(), nullptr);
  const QRect free = window.screen()->availableGeometry();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    window.setGeometry(free.left() - 40, free.top() + free.height() / 2, free.width() + 200, free.height() + 100);
    QApplication::processEvents();
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }));
    window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isMaximized(); }));
    const auto inside = [&] {
      const QRect frame = window.frameGeometry();
      const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize()) + frame.size() -
                          window.geometry().size();
      return frame.left() >= free.left() && frame.top() >= free.top() &&
             (frame.right() <= free.right() || frame.width() <= least.width()) &&
             (frame.bottom() <= free.bottom() || frame.height() <= least.height());
    };
    EXPECT_TRUE(QTest::qWaitFor(inside)) << "frame " << Describe(window.frameGeometry()) << " on " << Describe(free)
                                         << ", least " << window.minimumSizeHint().width() << "x"
                                         << window.minimumSizeHint().height();
    // As large as the free area lets it be: fitted, not shrunk to nothing.
    EXPECT_GT(window.frameGeometry().height(), free.height() * 9 / 10);
  }
}

}  // namespace testing_support
