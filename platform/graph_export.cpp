#include "platform/graph_export.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>

#include <optional>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/graph_painter.h"
#include "platform/output_file.h"

namespace platform::graph {
namespace {

// Exported pictures are documents: readable by others, like any saved file.
WriteResult WriteBytes(const QString& path, const QByteArray& bytes, std::error_code* error) {
  if (const std::error_code refusal = CheckOutputFile(path.toStdString())) {
    if (error) *error = refusal;
    return WriteResult::Failed;
  }
  return WriteFileAtomically(path.toStdString(), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                             NewFileAccess::EveryoneReads, error);
}

// Text as XML can carry it: the characters XML 1.0 has no place for (most
// control characters, unpaired surrogates, U+FFFE, U+FFFF) become U+FFFD.
QString XmlCharacters(const QString& text) {
  QString out = text;
  const auto n = out.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = out.at(i).unicode();
    bool allowed = c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r';
    if (c == 0xfffe || c == 0xffff) allowed = false;
    if (QChar::isHighSurrogate(c)) {
      if (i + 1 < n && QChar::isLowSurrogate(out.at(i + 1).unicode())) {
        ++i;
        continue;
      }
      allowed = false;
    } else if (QChar::isLowSurrogate(c)) {
      allowed = false;
    }
    if (!allowed) out[i] = QChar::ReplacementCharacter;
  }
  return out;
}

// A font name as the SVG generator writes it into an attribute unescaped.
QString AttributeSafe(const QString& name) {
  QString out = XmlCharacters(name);
  out.remove(QRegularExpression(QStringLiteral("[\"&<>]")));
  return out;
}

// Calls text(t) for every text of a graph's state that a drawing can show
// and font(f) for every font name; const or not, as the state is.
template <typename State, typename Text, typename Font>
void ForEachText(State& state, Text&& text, Font&& font) {
  text(state.mainTitle);
  text(state.subTitle);
  text(state.xAxisLabel);
  for (auto* list : {&state.multiSubTitles, &state.subsetLabels, &state.graphAnnotationText, &state.pointLabels}) {
    for (auto& t : *list) text(t);
  }
  for (auto& axis : state.axes) text(axis.label);
  for (auto& [index, table] : state.tables) {
    for (auto& [at, cell] : table.cells) {
      text(cell.text);
      font(cell.font);
    }
  }
  font(state.mainTitleFont);
  font(state.subTitleFont);
  font(state.labelFont);
}

// The snapshot with every text XML can carry. The generator escapes the
// markup characters of drawn texts itself, but passes control characters
// on. A copy is made only when some text needs it.
std::optional<GraphState> WithXmlTexts(const GraphState& state) {
  bool clean = true;
  ForEachText(
      state, [&clean](const QString& t) { clean = clean && XmlCharacters(t) == t; },
      [&clean](const QString& f) { clean = clean && AttributeSafe(f) == f; });
  if (clean) return std::nullopt;
  GraphState copy = state;
  ForEachText(
      copy, [](QString& t) { t = XmlCharacters(t); }, [](QString& f) { f = AttributeSafe(f); });
  return copy;
}

}  // namespace

void RenderOnto(QPainter& painter, const QRectF& rect, const GraphState& state) { PaintGraph(painter, rect, state); }

void RenderPrinted(QPainter& painter, const QRectF& target, const GraphState& state, QSizeF size) {
  if (size.isEmpty() || target.isEmpty()) return;
  const QRectF own(QPointF(0, 0), size);
  painter.save();
  painter.translate(target.topLeft());
  painter.scale(target.width() / size.width(), target.height() / size.height());
  painter.setClipRect(own, Qt::IntersectClip);
  PaintOptions options;
  options.columnUnits = 1;
  PaintGraph(painter, own, state, options);
  painter.restore();
}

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
  // The generator writes the title as it stands, markup and all.
  generator.setTitle(XmlCharacters(title.isEmpty() ? state.mainTitle : title).toHtmlEscaped());
  const std::optional<GraphState> safe = WithXmlTexts(state);
  QPainter painter(&generator);
  PaintOptions options;
  options.columnUnits = 1;
  PaintGraph(painter, QRectF(QPointF(0, 0), size), safe ? *safe : state, options);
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
