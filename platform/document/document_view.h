// The preview of a document: one page at a time, as wide as the window,
// scrolled up and down; Page Up and Page Down (and the wheel past a page's
// end) turn pages. Mouse presses are handed on in page twips, so the owner
// can find the tag under the pointer (Document::TagAt).
#pragma once

#include <QAbstractScrollArea>

#include <functional>

#include "platform/document/document.h"

namespace platform::doc {

class DocumentView : public QAbstractScrollArea {
 public:
  explicit DocumentView(QWidget* parent = nullptr);

  // The document shown; not owned, must outlive the view or be unset.
  void SetDocument(const Document* document);
  void ShowPage(int page);
  int shownPage() const { return page_; }
  // Scrolls so that the rectangle (twips of the shown page) is in view.
  void ScrollIntoView(const QRect& rect);
  // Widget position to twips of the shown page.
  QPoint ToTwips(QPoint position) const;

  std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint twips)> onMousePress;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  double Scale() const;  // widget pixels per twip
  void UpdateScrollBar();

  const Document* document_ = nullptr;
  int page_ = 1;
};

}  // namespace platform::doc
