/*
 * Paints the wizard's picture at the requested size: a vertical sky gradient, two translucent
 * clouds near the bottom, a ring broken at the right with a white arrow rising through it, and a
 * name label on tall enough pictures. All positions are fractions of the width and height, so one
 * drawing serves any size.
 */
#include "wizard_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace skylatch {

QPixmap WizardPicture(QSize size) {
  QPixmap picture(size);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area(QPointF(0, 0), QSizeF(size));

  QLinearGradient sky(area.topLeft(), area.bottomLeft());
  sky.setColorAt(0.0, QColor(0x0b, 0x2a, 0x5c));
  sky.setColorAt(0.6, QColor(0x2f, 0x6f, 0xb8));
  sky.setColorAt(1.0, QColor(0x9c, 0xc8, 0xef));
  // The gradient covers the whole area, so the pixmap's uninitialised contents never show.
  p.fillRect(area, sky);

  // A few soft clouds low in the picture.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 60));
  const qreal w = area.width();
  const qreal h = area.height();
  p.drawEllipse(QPointF(w * 0.25, h * 0.86), w * 0.30, h * 0.05);
  p.drawEllipse(QPointF(w * 0.70, h * 0.92), w * 0.35, h * 0.06);

  // The latch: a ring with an arrow rising through it.
  const qreal unit = std::min(w, h * 0.55);
  const QPointF centre(w / 2, std::min(h / 2, h * 0.42));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0xff, 0xd5, 0x4f), unit * 0.09, Qt::SolidLine, Qt::RoundCap));
  // Angles are in sixteenths of a degree: the arc starts at 30 degrees and spans 300, leaving a
  // 60-degree gap centred on the right.
  p.drawArc(QRectF(centre.x() - unit * 0.3, centre.y() - unit * 0.3, unit * 0.6, unit * 0.6), 30 * 16, 300 * 16);

  QPainterPath arrow;
  // The tip sits 0.42 units above the centre, the head is 0.32 units wide, and the 0.1-unit shaft
  // ends 0.22 units below the centre.
  arrow.moveTo(centre.x(), centre.y() - unit * 0.42);
  arrow.lineTo(centre.x() + unit * 0.16, centre.y() - unit * 0.2);
  arrow.lineTo(centre.x() + unit * 0.05, centre.y() - unit * 0.2);
  arrow.lineTo(centre.x() + unit * 0.05, centre.y() + unit * 0.22);
  arrow.lineTo(centre.x() - unit * 0.05, centre.y() + unit * 0.22);
  arrow.lineTo(centre.x() - unit * 0.05, centre.y() - unit * 0.2);
  arrow.lineTo(centre.x() - unit * 0.16, centre.y() - unit * 0.2);
  arrow.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(arrow);

  // The name label is drawn only on a picture more than twice as tall as it is wide.
  if (h > 2 * w) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(int(w * 0.16));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, h * 0.62, w, h * 0.1), Qt::AlignCenter, QStringLiteral("Skylatch"));
  }
  return picture;
}

}  // namespace skylatch
