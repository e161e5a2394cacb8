// A panel that holds other controls and reports its own resizing, so that a
// window can place what Qt's layouts do not (the windows put panels into a
// QSplitter to let the user move the borders between them).
#pragma once

#include <QFrame>

#include <functional>

namespace platform::controls {

class Panel final : public QFrame {
 public:
  explicit Panel(QWidget* parent = nullptr);

  // Runs after every change of the panel's size, once it has its new size.
  void setResizeHandler(std::function<void()> handler) { resized_ = std::move(handler); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::function<void()> resized_;
};

}  // namespace platform::controls
