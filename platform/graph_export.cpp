#include "platform/graph_export.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include <string_view>

#include "platform/atomic_file.h"
#include "platform/graph_painter.h"

namespace platform::graph {
namespace {

// Exported pictures are documents: readable by others, like any saved file.
WriteResult WriteBytes(const QString& path, const QByteArray& bytes, std::error_code* error) {
  return WriteFileAtomically(path.toStdString(), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                             NewFileAccess::EveryoneReads, error);
}

}  // namespace

void RenderOnto(QPainter& painter, const QRectF& rect, const GraphState& state) { PaintGraph(painter, rect, state); }

QImage RenderImage(const GraphState& state, QSize size) {
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintGraph(painter, QRectF(QPointF(0, 0), QSizeF(image.size())), state);
  painter.end();
  return image;
}

WriteResult SavePng(const GraphState& state, QSize size, const QString& path, std::error_code* error) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!RenderImage(state, size).save(&buffer, "PNG")) {
    if (error) *error = std::make_error_code(std::errc::not_enough_memory);
    return WriteResult::Failed;
  }
  return WriteBytes(path, bytes, error);
}

QByteArray RenderSvg(const GraphState& state, QSizeF size, const QString& title) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(size.toSize().expandedTo(QSize(1, 1)));
  generator.setViewBox(QRectF(QPointF(0, 0), size));
  generator.setResolution(72);
  generator.setTitle(title.isEmpty() ? state.mainTitle : title);
  QPainter painter(&generator);
  PaintGraph(painter, QRectF(QPointF(0, 0), size), state);
  painter.end();
  return bytes;
}

WriteResult SaveSvg(const GraphState& state, QSizeF size, const QString& path, const QString& title,
                    std::error_code* error) {
  return WriteBytes(path, RenderSvg(state, size, title), error);
}

void CopyToClipboard(const GraphState& state, QSize size) {
  auto mime = std::make_unique<QMimeData>();
  mime->setImageData(RenderImage(state, size));
  mime->setData(QStringLiteral("image/svg+xml"), RenderSvg(state, QSizeF(size)));
  QGuiApplication::clipboard()->setMimeData(mime.release());
}

}  // namespace platform::graph
