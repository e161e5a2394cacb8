/*
 * Keeps the report logo in one function-local static image, built from the drawn default on first
 * use and replaced whole by SetBackgroundLogo; ReportLogo hands out a reference to that same
 * image.
 */
#include "report_logo.h"

#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace settings {
namespace {

// 64 << 20 is 67,108,864 bytes, 64 MiB; a file of exactly that size is still loaded.
constexpr qint64 kMaxLogoBytes = qint64{64} << 20;

QImage& Logo() {
  static QImage logo = BuiltInLogo();
  return logo;
}

}  // namespace

QImage BuiltInLogo() {
  QImage image(550, 132, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // A mark of three rising bars, then the name.
  const QColor blue(2, 98, 158);
  const QColor light(104, 170, 214);
  const int heights[] = {40, 70, 100};
  for (int i = 0; i < 3; ++i) {
    // Bars 24 pixels wide at x 20, 54 and 88 share the bottom edge at y 116; the last and tallest
    // is the darker blue.
    p.fillRect(QRect(20 + i * 34, 116 - heights[i], 24, heights[i]), i == 2 ? blue : light);
  }
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(72);
  font.setBold(true);
  p.setFont(font);
  p.setPen(blue);
  p.drawText(QRect(140, 0, 400, 132), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Velmora"));
  return image;
}

QImage LogoPicture(const QString& logoFile) {
  if (logoFile == QStringLiteral("0")) return BuiltInLogo();
  const QFileInfo info(logoFile);
  if (logoFile.isEmpty() || !info.isFile() || info.size() > kMaxLogoBytes) return {};
  return QImage(logoFile);
}

void SetBackgroundLogo(const QString& logoFile) { Logo() = LogoPicture(logoFile); }

const QImage& ReportLogo() { return Logo(); }

}  // namespace settings
