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
// the printed report prints a preface; draws the printed pages that hold
// most into a PDF that is thrown away, unless they are already too many.
// Needs a QApplication.
LayoutCost MeasureLayout(const RichText& text, double boxWidthInches,
                         const QPageSize& paper = QPageSize(QPageSize::Letter));

// How many paints the child makes to learn where a repaint of the box
// costs most: one for each of the few paragraphs that lead by what a paint
// costs by (their letters, longest cluster, tabs, fragments, letters beyond
// Latin), a table's row whole (a paint of a cell's paragraph draws its
// row, whose cost its paragraphs share); none for one paragraph. However
// long the text, at most 24.
std::size_t ParagraphPaints(const RichTextBox& box);

// True when the program was started as the layout check.
bool IsLayoutProbe(int argc, char** argv);

// The child's main(): makes the application object (offscreen), runs
// `setUp` (the program's font substitutions), reads the request from
// standard input and answers on standard output. Its exit code is 0 when
// it answered.
int ServeLayoutProbe(int argc, char** argv, const std::function<void()>& setUp = {});

}  // namespace doc
