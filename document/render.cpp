#include "render.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace doc {
namespace {

constexpr qreal kLineWidth = 15;  // 0.75 point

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
  painter.drawText(box.adjusted(120, 120, -120, -120), Qt::AlignCenter | Qt::TextWordWrap, label);
  painter.restore();
}

// Scripts whose letters every machine has a font for, and which the font
// engines never draw with their box font: a text of these alone is drawn
// without looking for boxes.
bool AlwaysHeld(QChar::Script script) {
  switch (script) {
    case QChar::Script_Common:
    case QChar::Script_Inherited:
    case QChar::Script_Latin:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
      return true;
    default:
      return false;
  }
}

bool MayHoldBoxes(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    // Past U+FFFF even a letter of a script held everywhere may be missing
    // (emoji are of no script of their own): such texts are rare.
    if (c >= 0x10000 || (c >= 0x80 && !AlwaysHeld(QChar::script(c)))) return true;
  }
  return false;
}

// The cells of the letters of `text` that no installed font holds, drawn
// from `origin` on the baseline. The font engines draw such letters (of a
// script they shape with OpenType) with their box font: one em square above
// the baseline for each. Others (emoji, say) they draw with the missing
// glyph of the text's own font, which a TrueType font draws as a box but a
// PostScript font may leave empty (Nimbus Sans: nothing at all was drawn):
// such a glyph's cell is its advance, as high as the font's ascent.
std::vector<QRectF> BoxCells(const QString& text, const QFont& font, QPaintDevice* device, QPointF origin,
                             Qt::LayoutDirection direction) {
  std::vector<QRectF> cells;
  if (!MayHoldBoxes(text)) return cells;
  QTextLayout layout(text, font, device);
  QTextOption option;
  option.setTextDirection(direction);  // as the painter lays the text out
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return cells;
  // The text starts at the origin whichever way it runs.
  const QPointF start = origin - QPointF(line.naturalTextRect().left(), line.ascent());
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QRawFont raw = run.rawFont();
    if (!raw.isValid()) continue;
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (IsBoxFont(raw)) {
      const qreal size = raw.pixelSize() > 0 ? raw.pixelSize() : QFontInfo(font).pixelSize();
      for (const QPointF& p : positions) cells.emplace_back(start.x() + p.x(), start.y() + p.y() - size, size, size);
      continue;
    }
    if (!glyphs.contains(0u) || !raw.pathForGlyph(0).isEmpty()) continue;  // a missing glyph the font draws
    const quint32 missing = 0;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(QList<quint32>{missing});
    const qreal width = advances.isEmpty() ? 0 : advances.front().x();
    if (width <= 0) continue;
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
      if (glyphs[i] != 0) continue;
      const QPointF p = start + positions[i];
      cells.emplace_back(p.x(), p.y() - raw.ascent(), width, raw.ascent());
    }
  }
  return cells;
}

// Draws the text as the screen shows it: a letter that no installed font
// holds as an outlined box. (A PDF or a printer fills the box font's boxes,
// and a word of them prints as a black bar, as if blacked out.) The text is
// drawn with those boxes clipped away, so that the letters of every other
// font, the underline and the text of the page stay as they were, and each
// box is then outlined in the text's colour.
void DrawText(QPainter& painter, QPointF origin, const QString& text) {
  const std::vector<QRectF> cells =
      BoxCells(text, painter.font(), painter.device(), origin, painter.layoutDirection());
  if (cells.empty()) {
    painter.drawText(origin, text);
    return;
  }
  QPainterPath boxes;
  boxes.setFillRule(Qt::WindingFill);  // neighbours overlap, and their union is cut out
  QRectF all;
  for (const QRectF& cell : cells) {
    const qreal pad = cell.height() / 50;
    boxes.addRect(cell.adjusted(-pad, -pad, pad, 0));  // the box font fills no lower than the baseline
    all |= cell;
  }
  QPainterPath outside;
  const qreal reach = all.height() * 4 + QFontMetricsF(painter.font()).horizontalAdvance(text);
  outside.addRect(all.adjusted(-reach, -reach, reach, reach));
  painter.save();
  painter.setClipPath(outside.subtracted(boxes.simplified()), Qt::IntersectClip);
  painter.drawText(origin, text);
  painter.restore();

  painter.save();
  painter.setBrush(Qt::NoBrush);
  for (const QRectF& cell : cells) {
    const qreal size = cell.height();
    const qreal margin = std::min(size, cell.width()) * 0.075;
    painter.setPen(QPen(painter.pen().color(), size / 20, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(cell.adjusted(margin, margin, -margin, -margin));
  }
  painter.restore();
}

struct ItemPainter {
  QPainter& painter;

  // A large font is drawn smaller through a painter scaled up (its metrics
  // hold only there), a line shrunk to a page's text area smaller still.
  // The text is drawn from its box's left, the way it runs.
  void operator()(const TextItem& t) const {
    const int fontScale = TwipFontScale(t.format);
    const qreal scale = fontScale * t.scale;
    QFont font = TwipFont(t.format, fontScale);
    // A justified line's spacing, in the font's own units.
    if (t.wordSpacing != 0) font.setWordSpacing(t.wordSpacing / scale);
    painter.setFont(font);
    painter.setPen(t.format.color);
    const Qt::LayoutDirection direction = painter.layoutDirection();
    painter.setLayoutDirection(t.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    if (scale == 1) {
      DrawText(painter, QPointF(t.box.left(), t.baseline), t.text);
    } else {
      painter.save();
      painter.translate(t.box.left(), t.baseline);
      painter.scale(scale, scale);
      DrawText(painter, QPointF(0, 0), t.text);
      painter.restore();
    }
    painter.setLayoutDirection(direction);
  }
  void operator()(const BoxItem& b) const {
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
    painter.save();
    p.picture->Draw(painter, Fitted(p.rect, p.picture->sizeTwips(), p.fit));
    painter.restore();
  }
};

}  // namespace

bool IsBoxFont(const QRawFont& font) {
  return font.isValid() && font.fontTable("cmap").isEmpty() && font.supportsCharacter(0xFFFFu);
}

void RenderPage(const Document& document, int number, QPainter& painter) {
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
  const qreal scale = device.logicalDpiX() / static_cast<qreal>(kTwipsPerInch);
  const qreal scaleY = device.logicalDpiY() / static_cast<qreal>(kTwipsPerInch);
  painter.scale(scale, scaleY);
  for (int n = 1; n <= document.pageCount(); ++n) {
    if (n > 1 && !device.newPage()) return false;
    RenderPage(document, n, painter);
  }
  return painter.end();
}

QPageLayout DocumentPageLayout(const Document& document) {
  // A page wider than high is a paper across: the printer is told the
  // paper (a named one where the size is one) and the orientation.
  const bool across = document.pageWidth() > document.pageHeight();
  const QSizeF points(document.pageWidth() / static_cast<qreal>(kTwipsPerPoint),
                      document.pageHeight() / static_cast<qreal>(kTwipsPerPoint));
  return QPageLayout(QPageSize(across ? points.transposed() : points, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                     across ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

bool PrintDocument(const Document& document, QPrinter& printer) {
  printer.setFullPage(true);
  printer.setDocName(document.name());
  printer.setPageLayout(DocumentPageLayout(document));
  return RenderDocument(document, printer);
}

}  // namespace doc
