// The preview of a document: one page at a time, as wide as the window,
// scrolled up and down; Page Up and Page Down, and the wheel turned a notch
// further at a page's end (or top), turn pages. Mouse presses are handed on
// in page twips, so the owner can find the tag under the pointer
// (Document::TagAt); every page shown is reported, so the owner can show
// where the reader is.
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
  // Shows the page (kept within the document) from its top.
  void ShowPage(int page);
  int shownPage() const { return page_; }
  int pageCount() const { return document_ ? document_->pageCount() : 0; }
  // Scrolls so that the rectangle (twips of the shown page) is in view.
  void ScrollIntoView(const QRect& rect);
  // Widget position to twips of the shown page.
  QPoint ToTwips(QPoint position) const;

  std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint twips)> onMousePress;
  // After every ShowPage and every page the keys or the wheel turned to.
  std::function<void(int page)> onPageShown;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  double Scale() const;  // widget pixels per twip
  void UpdateScrollBar();
  // Shows the page from its top, or from its bottom when `fromEnd`.
  void Turn(int page, bool fromEnd);

  const Document* document_ = nullptr;
  int page_ = 1;
  // How far the wheel has turned past the shown page's end (negative) or top
  // (positive), in eighths of a degree; a notch (120) turns the page.
  int wheelPast_ = 0;
};

}  // namespace platform::doc
