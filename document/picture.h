// A picture to draw on a page: an SVG file, an image file (BMP, GIF, PNG,
// JPEG) or a painting that code draws anew on every device (a chart from its
// graph snapshot: nothing parsed, text kept as text). Loading never fails
// loudly: a file that cannot be read gives a picture that draws as an empty
// box labelled with the file's name, so a failed load can never show
// another picture.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QSvgRenderer;

namespace doc {

class Picture {
 public:
  static std::shared_ptr<const Picture> Load(const QString& path);
  static std::shared_ptr<const Picture> FromSvg(const QByteArray& svg, const QString& label);
  static std::shared_ptr<const Picture> FromImage(const QImage& image, const QString& label);
  // Draws into the target rectangle (painter units) of an open painter.
  using Painting = std::function<void(QPainter&, const QRectF&)>;
  // A painting of the given size in twips; none (or an empty size) draws as
  // a picture that could not be loaded.
  static std::shared_ptr<const Picture> FromPainting(QSizeF sizeTwips, const QString& label, Painting painting);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  bool ok() const { return ok_; }
  // The file name, shown in the box of a picture that could not be loaded.
  const QString& label() const { return label_; }
  // The picture's own size in twips (pixels at the image's resolution, 96
  // dots to the inch when it gives none); 0 x 0 when it could not be loaded.
  QSizeF sizeTwips() const { return size_; }

  // Draws into the rectangle (painter units); stretches to fill it.
  void Draw(QPainter& painter, const QRectF& target) const;

 private:
  Picture();
  bool ok_ = false;
  QString label_;
  QSizeF size_;
  QImage image_;
  std::unique_ptr<QSvgRenderer> svg_;
  Painting painting_;
};

using PicturePtr = std::shared_ptr<const Picture>;

}  // namespace doc
