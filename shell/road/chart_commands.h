// The Chart menu's commands on the graph shown on the interactive report's
// current page (the one of its chart type that is visible): copy to the
// clipboard, export to a picture file, full screen, print.
#pragma once

class QWidget;

namespace platform::graph {
class Graph;
}

namespace shell {

// The visible graph of page gSelPage (trend, summary, then pie); nullptr
// when none is shown.
platform::graph::Graph* VisibleGraph();

void ChartCopy();
// Asks for a file (PNG or SVG by its extension) and writes the picture;
// says so when it cannot be written.
void ChartExport(QWidget* parent);
void ChartFullScreen();
// Prints on the default printer, or after the printer dialog.
void ChartPrint(bool withOptions, QWidget* parent);

}  // namespace shell
