#include "platform/window_screen.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace platform {
namespace {

constexpr Qt::WindowStates kLarge = Qt::WindowMaximized | Qt::WindowFullScreen;
constexpr int kFrameSettles = 300;  // ms

// Watches its window's state and size: after the window left the large
// states, its frame is fitted at each resize (the window system may report
// the state before or after the restored geometry).
class RestoreWatch final : public QObject {
 public:
  explicit RestoreWatch(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_) return false;
    if (event->type() == QEvent::WindowStateChange) {
      const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
      pending_ = (before & kLarge) && Normal();
      if (pending_) {
        Fit();
        // The frame of a normal window may come from the window manager a
        // moment after its size, with no event to say so: a look once it has.
        QTimer::singleShot(kFrameSettles, this, [this] {
          if (pending_) Fit();
        });
      }
    } else if (event->type() == QEvent::Resize && pending_) {
      Fit();
    }
    return false;
  }

 private:
  bool Normal() const { return !(window_.windowState() & (kLarge | Qt::WindowMinimized)); }

  void Fit() {
    const QScreen* screen = window_.screen();
    if (!Normal() || screen == nullptr) {
      pending_ = false;
      return;
    }
    const QRect client = window_.geometry();
    const QRect fitted = FitClientInside(window_.frameGeometry(), client, screen->availableGeometry());
    if (fitted != client) window_.setGeometry(fitted);
  }

  QWidget& window_;
  // Restored from a large state, and not maximised since.
  bool pending_ = false;
};

}  // namespace

QRect FitInside(const QRect& frame, const QRect& area) {
  if (!area.isValid()) return frame;
  const QSize size = frame.size().boundedTo(area.size());
  const int left = std::clamp(frame.left(), area.left(), area.left() + area.width() - size.width());
  const int top = std::clamp(frame.top(), area.top(), area.top() + area.height() - size.height());
  return {QPoint(left, top), size};
}

QRect FitClientInside(const QRect& frame, const QRect& client, const QRect& area) {
  const QRect fitted = FitInside(frame, area);
  if (fitted == frame) return client;
  // The frame's own margins stay as the window system drew them.
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
  return fitted.marginsRemoved(margins);
}

void RestoreInsideScreen(QWidget& window) { new RestoreWatch(window); }

}  // namespace platform
