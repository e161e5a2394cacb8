// A paste and a drop of prepared data into a text box, as a person makes
// them: through the clipboard and Ctrl+V's paste(), and a drag entering the
// (shown) box's top left corner, then dropped there. Header-only.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextEdit>

#include <memory>

namespace testing_support {

inline void Paste(QTextEdit& box, std::unique_ptr<QMimeData> data) {
  QGuiApplication::clipboard()->setMimeData(data.release());
  box.paste();
}

inline void Drop(QTextEdit& box, std::unique_ptr<QMimeData> data) {
  QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box.viewport(), &enter);
  QDropEvent drop(QPointF(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box.viewport(), &drop);
}

}  // namespace testing_support
