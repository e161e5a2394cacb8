/*
 * Builds pictures from SVG data, decoded images or painting callbacks, each sized in twips and
 * marked ok only when its source was usable. Load screens a file's size before reading it and its
 * pixel count before decoding it, then picks SVG or raster by the first bytes. Every failure still
 * returns a labelled picture that is not ok.
 */
#include "picture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include "document/rich_text.h"

namespace doc {
namespace {

// Resolution assumed for SVG view boxes and for images that record none.
constexpr double kDefaultDpi = 96;
// Pictures bigger than this are not loaded (a hostile file could claim any size).
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
constexpr int kMaxImagePixels = 64 * 1024 * 1024;

// Only the first 512 bytes are checked, trimmed of surrounding blanks, so an XML prolog or an svg
// tag found there picks the SVG path.
bool LooksLikeSvg(const QByteArray& head) {
  const QByteArray h = head.left(512).trimmed();
  return h.startsWith("<?xml") || h.startsWith("<svg") || h.contains("<svg");
}

}  // namespace

Picture::Picture() = default;
Picture::~Picture() = default;

std::shared_ptr<const Picture> Picture::FromSvg(const QByteArray& svg, const QString& label) {
  std::shared_ptr<Picture> p(new Picture);
  p->label_ = label;
  auto renderer = std::make_unique<QSvgRenderer>(svg);
  if (renderer->isValid()) {
    const QSizeF px = renderer->viewBoxF().size();
    // A view box 192 units wide is two inches at 96 dots per inch, so 2 × kTwipsPerInch twips.
    p->size_ = px * (kTwipsPerInch / kDefaultDpi);
    p->svg_ = std::move(renderer);
    p->ok_ = true;
  }
  return p;
}

std::shared_ptr<const Picture> Picture::FromImage(const QImage& image, const QString& label) {
  std::shared_ptr<Picture> p(new Picture);
  p->label_ = label;
  if (!image.isNull()) {
    // Dots per metre times 0.0254 metres per inch gives dots per inch: 11811 dots per metre is
    // about 300 dpi.
    const double dpiX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : kDefaultDpi;
    const double dpiY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() * 0.0254 : kDefaultDpi;
    p->size_ = QSizeF(image.width() * kTwipsPerInch / dpiX, image.height() * kTwipsPerInch / dpiY);
    p->image_ = image;
    p->ok_ = true;
  }
  return p;
}

std::shared_ptr<const Picture> Picture::FromPainting(QSizeF sizeTwips, const QString& label, Painting painting) {
  std::shared_ptr<Picture> p(new Picture);
  p->label_ = label;
  if (painting && !sizeTwips.isEmpty()) {
    p->size_ = sizeTwips;
    p->painting_ = std::move(painting);
    p->ok_ = true;
  }
  return p;
}

std::shared_ptr<const Picture> Picture::Load(const QString& path) {
  const QString label = QFileInfo(path).fileName();
  QFile file(path);
  QFileInfo info(path);
  if (!info.isFile() || info.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
    return FromImage(QImage(), label);
  }
  const QByteArray bytes = file.readAll();
  if (LooksLikeSvg(bytes)) return FromSvg(bytes, label);
  QImageReader reader(path);
  reader.setAutoTransform(true);
  // The size comes from the image header, so a huge claimed size is refused before any pixel is
  // decoded; an unknown size is let through.
  const QSize size = reader.size();
  if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > kMaxImagePixels) {
    return FromImage(QImage(), label);
  }
  return FromImage(reader.read(), label);
}

// A painting wins over SVG and SVG over an image; a picture that is not ok draws nothing here.
void Picture::Draw(QPainter& painter, const QRectF& target) const {
  if (painting_) {
    painting_(painter, target);
  } else if (svg_) {
    svg_->render(&painter, target);
  } else if (!image_.isNull()) {
    painter.drawImage(target, image_);
  }
}

}  // namespace doc
