// The layout check's child: the program started again as the check
// (layout_probe.h) reads the request, brings the text into a box like the
// person's by the box's own road, lays it out whole in the box and on the
// paper in force, measures what its keys then cost, and answers.
#pragma once

#include <QPageSize>

#include <cstddef>
#include <functional>

#include "document/layout_probe.h"
#include "document/rich_text.h"

namespace doc {

class RichTextBox;

// Lays the text out in this process, in a RichTextBox whose lines are
// `boxWidthInches` wide (never narrower than kMeasureWidth) and in a Document on `paper` as
// the printed report prints a preface; draws the printed pages into a PDF
// that is thrown away, unless they are already too many. Needs a
// QApplication.
LayoutCost MeasureLayout(const RichText& text, double boxWidthInches,
                         const QPageSize& paper = QPageSize(QPageSize::Letter));

// How many paints the child makes to learn what each paragraph of the box
// costs a repaint, on a screen `height` pixels high: one for each band of
// paragraphs a screen high, a table's rows whole in it (a paint of a cell's
// paragraph draws its row, whose cost its paragraphs share), or of one
// paragraph or row taller than the screen. (A band that costs much is
// painted again a paragraph or a row at a time.)
std::size_t ParagraphPaints(const RichTextBox& box, int height);

// True when the program was started as the layout check.
bool IsLayoutProbe(int argc, char** argv);

// The child's main(): makes the application object (offscreen), runs
// `setUp` (the program's font substitutions), reads the request from
// standard input and answers on standard output. Its exit code is 0 when
// it answered.
int ServeLayoutProbe(int argc, char** argv, const std::function<void()>& setUp = {});

}  // namespace doc
