#include "chart_commands.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSize>
#include <QWidget>

#include "charting/chart_builders.h"
#include "core/report_model.h"
#include "core/status_bar.h"
#include "platform/graph_export.h"
#include "document/program_printer.h"
#include "platform/ui_seam.h"
#include "preport/preport_main.h"
#include "settings/locale_forms.h"

namespace shell {
namespace {

const QSize kPictureSize(1800, 1200);

// A graph over the whole screen, drawn as the graph publishes it. Escape, a
// double click or closing the window ends it; it goes with its graph, and
// with the window it belongs to (it never keeps the program running).
class FullScreenChart final : public QWidget {
 public:
  FullScreenChart(platform::graph::Graph& graph, QWidget* owner) : QWidget(owner, Qt::Window), graph_(&graph) {
    setObjectName("ChartFullScreen");
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(graph.MainTitle());
    connect(&graph, &platform::graph::Graph::published, this, [this] { update(); });
    connect(&graph, &QObject::destroyed, this, &QWidget::close);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    platform::graph::Graph* const g = graph_.data();
    if (g == nullptr) return;
    const platform::graph::GraphSnapshot shown = g->Snapshot();
    platform::graph::RenderOnto(painter, QRectF(rect()), *shown);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      close();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void mouseDoubleClickEvent(QMouseEvent*) override { close(); }

 private:
  QPointer<platform::graph::Graph> graph_;
};

}  // namespace

void ChartCopy() {
  if (platform::graph::Graph* g = charting::ShownGraph(gSelPage)) platform::graph::CopyToClipboard(*g->Snapshot(), kPictureSize);
}

void ChartExport(QWidget* parent) {
  platform::graph::Graph* g = charting::ShownGraph(gSelPage);
  if (!g) return;
  platform::ui::FileRequest request;
  request.mode = platform::ui::FileRequest::Mode::Save;
  request.caption = QStringLiteral("Export Chart");
  request.filter = QStringLiteral("PNG picture (*.png);;SVG picture (*.svg)");
  // A name typed without an extension takes the chosen filter's; the dialog
  // asks about an existing file under that final name.
  request.defaultExtension = QStringLiteral("png");
  const std::optional<QStringList> chosen = platform::ui::Current().ChooseFiles(parent, request);
  if (!chosen || chosen->isEmpty()) return;
  // An earlier command's word goes: this export may fail.
  UnsayStatusBar1();
  const QString path = chosen->front();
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
    SayInStatusBar1(QStringLiteral("Chart exported, not confirmed on disk: ") + path);
  } else {
    SayInStatusBar1(QStringLiteral("Chart exported: ") + path);
  }
}

QWidget* ChartFullScreen(QWidget* owner) {
  platform::graph::Graph* g = charting::ShownGraph(gSelPage);
  if (!g) return nullptr;
  auto* view = new FullScreenChart(*g, owner);
  // The whole screen also where no window manager takes the full-screen request.
  if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
    view->setGeometry(screen->geometry());
  }
  view->showFullScreen();
  view->activateWindow();
  view->setFocus();
  return view;
}

void ChartPrint(bool withOptions, QWidget* parent) {
  platform::graph::Graph* g = charting::ShownGraph(gSelPage);
  if (!g) return;
  // An earlier print's word goes: this one may be cancelled or fail.
  ClearStatusBar1(0);
  QPrinter printer;
  // Before any Printer Setup, the paper that Printer Setup would offer.
  doc::StartFromProgramPrinter(printer, settings::LocalePaper());
  if (withOptions) {
    QPrintDialog dialog(&printer, parent);
    if (platform::ui::Current().RunModal(dialog) != QDialog::Accepted) return;
  }
  if (!doc::EnsurePrintTarget(printer, parent)) return;
  doc::DescribePdfPrint(printer, g->MainTitle(), preport::PdfCreator());
  // One painting for the page and for the text a PDF file is mended from.
  const doc::PagePainting paint = [snapshot = g->Snapshot()](int, QPainter& painter) {
    platform::graph::RenderOnto(painter, QRectF(painter.viewport()), *snapshot);
  };
  QPainter painter;
  bool printed = painter.begin(&printer);
  if (printed) {
    paint(1, painter);
    printed = painter.end();
  }
  if (printed) doc::FinishPdfPrint(printer, 1, paint);
  if (!printed) {
    platform::ui::MsgBox(doc::PrintFailedText(QStringLiteral("The chart"), printer),
                         platform::ui::kOkOnly | platform::ui::kExclamation, {}, parent);
    return;
  }
  SayInStatusBar1(QStringLiteral("Chart printed ") + doc::PrintedWhere(printer));
}

}  // namespace shell
