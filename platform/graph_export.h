// A graph snapshot on paper and in files: onto any painter's rectangle
// (printer, PDF page), into an image, a PNG file, an SVG file or SVG bytes,
// and onto the clipboard. Every road goes through the one painter.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <system_error>

#include "platform/atomic_file.h"
#include "platform/graph.h"

class QPainter;

namespace platform::graph {

// Draws the snapshot into rect of an open painter (a printer or PDF page).
void RenderOnto(QPainter& painter, const QRectF& rect, const GraphState& state);

// Draws the snapshot as laid out at size units (1 unit = 1 point, as its SVG
// picture of that size has it) scaled into target of an open painter: the
// picture the SVG file holds, drawn straight onto a page (text stays text),
// with series reduced per column of one unit.
void RenderPrinted(QPainter& painter, const QRectF& target, const GraphState& state, QSizeF size);

// The snapshot as an image of size pixels.
QImage RenderImage(const GraphState& state, QSize size);
// Written through a temporary file and renamed (see atomic_file.h), with the
// reason in `error` when it was not, or not certainly, written. Only a
// regular file or a new name in an existing folder is written
// (CheckOutputFile).
WriteResult SavePng(const GraphState& state, QSize size, const QString& path, std::error_code* error = nullptr);

// The snapshot as an SVG picture of size units (1 unit = 1 point).
QByteArray RenderSvg(const GraphState& state, QSizeF size, const QString& title = {});
// Written as SavePng is.
WriteResult SaveSvg(const GraphState& state, QSizeF size, const QString& path, const QString& title = {},
                    std::error_code* error = nullptr);

// The snapshot on the clipboard, as an image and as SVG.
void CopyToClipboard(const GraphState& state, QSize size);

}  // namespace platform::graph
