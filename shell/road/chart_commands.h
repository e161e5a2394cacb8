// The Chart menu's commands on the graph shown on the interactive report's
// current page (charting::ShownGraph): copy to the
// clipboard, export to a picture file, full screen, print.
#pragma once

class QWidget;

namespace shell {

void ChartCopy();
// Asks for a file (PNG or SVG by its extension, which a name typed without
// one takes from the chosen filter) and writes the picture; says so when it
// cannot be written.
void ChartExport(QWidget* parent);
// Shows the graph over the whole screen in a window of its own that belongs
// to `owner` (closed with it); Escape, a double click or closing it ends it.
// The window, or nullptr when no graph is shown.
QWidget* ChartFullScreen(QWidget* owner);
// Prints on the program's printer (Printer Setup's choice), or after the
// printer dialog, which starts from it.
void ChartPrint(bool withOptions, QWidget* parent);

}  // namespace shell
