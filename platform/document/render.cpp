/*
 * Draws a Document's pages with QPainter. RenderDocument scales the painter from twips to device
 * dots once, then has RenderPage draw each page's items in order through ItemPainter, a visitor
 * over text, box and picture items. PrintDocument gives the printer the document's own page size
 * with no margins before rendering, so twip coordinates start at the paper's corner.
 */
#include "render.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace platform::doc {
namespace {

constexpr qreal kLineWidth = 15;  // 0.75 point

// Stretch, or a size with no area, fills the whole box. Otherwise the size is scaled with its
// aspect ratio kept and centred: a 200x100 picture in a 1000x1000 box becomes 1000x500 with its
// top at 250.
QRectF Fitted(const QRect& box, QSizeF size, PictureFit fit) {
  if (fit == PictureFit::Stretch || size.width() <= 0 || size.height() <= 0) return box;
  size.scale(box.size(), Qt::KeepAspectRatio);
  return QRectF(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
                size.width(), size.height());
}

// A picture that could not be loaded: an empty frame with the file's name.
void DrawMissing(QPainter& painter, const QRect& box, const QString& label) {
  painter.save();
  painter.setPen(QPen(QColor(128, 128, 128), kLineWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(box);
  CharFormat format;
  format.pointSize = 9;
  format.color = QColor(96, 96, 96);
  painter.setFont(TwipFont(format));
  painter.setPen(format.color);
  // The label is inset 120 twips, a twelfth of an inch, from each side of the frame.
  painter.drawText(box.adjusted(120, 120, -120, -120), Qt::AlignCenter | Qt::TextWordWrap, label);
  painter.restore();
}

struct ItemPainter {
  QPainter& painter;

  // A large font is drawn smaller through a painter scaled up (its metrics
  // hold only there), a line shrunk to a page's text area smaller still.
  // The text is drawn from its box's left, the way it runs.
  void operator()(const TextItem& t) const {
    const int fontScale = TwipFontScale(t.format);
    painter.setFont(TwipFont(t.format, fontScale));
    painter.setPen(t.format.color);
    // The direction is saved and put back afterwards, so a right-to-left item does not change the
    // items drawn after it.
    const Qt::LayoutDirection direction = painter.layoutDirection();
    painter.setLayoutDirection(t.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    const qreal scale = fontScale * t.scale;
    if (scale == 1) {
      painter.drawText(QPointF(t.box.left(), t.baseline), t.text);
    } else {
      painter.save();
      // The origin is moved to the baseline before scaling, so the text grows from its box's left
      // at the baseline rather than away from it.
      painter.translate(t.box.left(), t.baseline);
      painter.scale(scale, scale);
      painter.drawText(QPointF(0, 0), t.text);
      painter.restore();
    }
    painter.setLayoutDirection(direction);
  }
  void operator()(const BoxItem& b) const {
    // The fill comes before the frame, so the frame line stays on top.
    if (b.fill) painter.fillRect(b.rect, *b.fill);
    if (b.frame) {
      painter.setPen(QPen(QColor(0, 0, 0), kLineWidth));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(b.rect);
    }
  }
  void operator()(const PictureItem& p) const {
    if (!p.picture->ok()) {
      DrawMissing(painter, p.rect, p.picture->label());
      return;
    }
    // save and restore keep any pen, brush or transform the picture sets from reaching later
    // items.
    painter.save();
    p.picture->Draw(painter, Fitted(p.rect, p.picture->sizeTwips(), p.fit));
    painter.restore();
  }
};

}  // namespace

void RenderPage(const Document& document, int number, QPainter& painter) {
  // A page number outside 1..pageCount draws nothing.
  if (number < 1 || number > document.pageCount()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const ItemPainter draw{painter};
  for (const Item& item : document.page(number).items) std::visit(draw, item);
  painter.restore();
}

bool RenderDocument(const Document& document, QPagedPaintDevice& device) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  // Dots per twip: at 300 dpi this is 300/1440 ≈ 0.208, so 1440 twips cover 300 dots. X and Y are
  // scaled separately for devices with unequal resolutions.
  const qreal scale = device.logicalDpiX() / static_cast<qreal>(kTwipsPerInch);
  const qreal scaleY = device.logicalDpiY() / static_cast<qreal>(kTwipsPerInch);
  painter.scale(scale, scaleY);
  for (int n = 1; n <= document.pageCount(); ++n) {
    // The device starts on page 1, so newPage is called only between pages. A failed newPage
    // returns false.
    if (n > 1 && !device.newPage()) return false;
    RenderPage(document, n, painter);
  }
  return painter.end();
}

QPageLayout DocumentPageLayout(const Document& document) {
  // At 20 twips to the point, a page 12240 twips wide is 612 points. FuzzyMatch lets a size close
  // to a standard paper take that paper's identity.
  const QSizeF points(document.pageWidth() / static_cast<qreal>(kTwipsPerPoint),
                      document.pageHeight() / static_cast<qreal>(kTwipsPerPoint));
  return QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::FuzzyMatch), QPageLayout::Portrait,
                     QMarginsF());
}

bool PrintDocument(const Document& document, QPrinter& printer) {
  // Full-page mode puts the origin at the paper's edge instead of the printable area, so the
  // document's own positions hold.
  printer.setFullPage(true);
  printer.setDocName(document.name());
  printer.setPageLayout(DocumentPageLayout(document));
  return RenderDocument(document, printer);
}

}  // namespace platform::doc
