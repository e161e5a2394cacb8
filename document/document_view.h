// The preview of a document: one page at a time, on a grey ground. It shows
// the whole page, the page's width across the view (as it opens), or a zoom
// factor (PreviewZoom); the Zoom buttons' calls, Ctrl with the wheel and the
// + and - keys zoom in and out, keeping the point under the pointer (or the
// view's centre) where it is. A page larger than the view scrolls both ways.
// Page Up and Page Down, and the wheel turned a notch further at a page's
// end (or top), turn pages. Mouse presses are handed on in page twips, so
// the owner can find the tag under the pointer (Document::TagAt); every page
// shown and every change of zoom is reported, so the owner can show where
// the reader is.
#pragma once

#include <QAbstractScrollArea>

#include <functional>

#include "document/document.h"
#include "document/preview_zoom.h"

namespace doc {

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
  // Where the shown page's top left corner lies in the viewport, in pixels.
  QPoint PageOrigin() const;

  // ---- zoom ----
  void ShowWholePage();
  void ShowPageWidth();
  // One zoom step in or out, about the view's centre; false at the last step.
  bool ZoomIn();
  bool ZoomOut();
  PreviewZoom::Mode zoomMode() const { return zoom_.mode(); }
  // Viewport pixels per twip.
  double Scale() const;
  // The zoom factor shown (1: the page at its printed size).
  double ZoomFactor() const;

  std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint twips)> onMousePress;
  // After every ShowPage and every page the keys or the wheel turned to.
  std::function<void(int page)> onPageShown;
  // After every change of the zoom, and of the scale a fitted page takes
  // when the view's size changes.
  std::function<void()> onZoomChanged;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QSize PageSize() const;
  // The page's size in pixels, its border included.
  QSize ContentSize() const;
  void UpdateScrollBars();
  // Shows the page from its top, or from its bottom when `fromEnd`.
  void Turn(int page, bool fromEnd);
  // Takes the new zoom, keeping the page's point under `anchor` (viewport
  // pixels) where it is.
  void Zoom(const PreviewZoom& next, QPointF anchor);
  QPointF Centre() const;

  const Document* document_ = nullptr;
  int page_ = 1;
  PreviewZoom zoom_;
  // How far the wheel has turned past the shown page's end (negative) or top
  // (positive), in eighths of a degree; a notch (120) turns the page.
  int wheelPast_ = 0;
  // How far the wheel has turned with Ctrl held; a notch zooms one step.
  int wheelZoom_ = 0;
};

}  // namespace doc
