#include "chart_commands.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSize>

#include "charting/chart_builders.h"
#include "core/report_model.h"
#include "platform/graph_export.h"
#include "platform/graph_view.h"
#include "platform/ui_seam.h"

namespace shell {
namespace {

const QSize kPictureSize(1800, 1200);

}  // namespace

platform::graph::Graph* VisibleGraph() {
  charting::PageGraphs* graphs = charting::GraphsOf(gSelPage);
  if (!graphs) return nullptr;
  for (platform::graph::Graph* g :
       std::initializer_list<platform::graph::Graph*>{&graphs->Trend, &graphs->Summary, &graphs->Pie}) {
    if (g->Visible()) return g;
  }
  return nullptr;
}

void ChartCopy() {
  if (platform::graph::Graph* g = VisibleGraph()) platform::graph::CopyToClipboard(*g->Snapshot(), kPictureSize);
}

void ChartExport(QWidget* parent) {
  platform::graph::Graph* g = VisibleGraph();
  if (!g) return;
  platform::ui::FileRequest request;
  request.mode = platform::ui::FileRequest::Mode::Save;
  request.caption = QStringLiteral("Export Chart");
  request.filter = QStringLiteral("PNG picture (*.png);;SVG picture (*.svg)");
  const std::optional<QStringList> chosen = platform::ui::Current().ChooseFiles(parent, request);
  if (!chosen || chosen->isEmpty()) return;
  QString path = chosen->front();
  if (!path.endsWith(".png", Qt::CaseInsensitive) && !path.endsWith(".svg", Qt::CaseInsensitive)) path += ".png";
  const bool svg = path.endsWith(".svg", Qt::CaseInsensitive);
  std::error_code error;
  const platform::WriteResult written = svg ? platform::graph::SaveSvg(*g->Snapshot(), QSizeF(kPictureSize) / 2, path, {}, &error)
                                            : platform::graph::SavePng(*g->Snapshot(), kPictureSize, path, &error);
  if (written == platform::WriteResult::Failed) {
    platform::ui::MsgBox(QStringLiteral("The chart could not be written to %1.").arg(path),
                         platform::ui::kOkOnly | platform::ui::kExclamation, {}, parent);
  } else if (written == platform::WriteResult::Unconfirmed) {
    platform::ui::MsgBox(platform::ui::UnconfirmedSaveText(path, error), platform::ui::kOkOnly | platform::ui::kExclamation,
                         {}, parent);
  }
}

void ChartFullScreen() {
  platform::graph::Graph* g = VisibleGraph();
  if (!g) return;
  auto* view = new platform::graph::GraphView(*g);
  view->setAttribute(Qt::WA_DeleteOnClose);
  view->setWindowTitle(g->MainTitle());
  view->showFullScreen();
}

void ChartPrint(bool withOptions, QWidget* parent) {
  platform::graph::Graph* g = VisibleGraph();
  if (!g) return;
  QPrinter printer;
  printer.setPageOrientation(QPageLayout::Landscape);
  if (withOptions) {
    QPrintDialog dialog(&printer, parent);
    if (platform::ui::Current().RunModal(dialog) != QDialog::Accepted) return;
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    platform::ui::MsgBox(QStringLiteral("The chart could not be printed."),
                         platform::ui::kOkOnly | platform::ui::kExclamation, {}, parent);
    return;
  }
  platform::graph::RenderOnto(painter, QRectF(painter.viewport()), *g->Snapshot());
}

}  // namespace shell
