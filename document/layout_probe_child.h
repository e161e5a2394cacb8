// The layout check's child: the program started again as the check
// (layout_probe.h) reads the request, brings the text into a box like the
// person's by the box's own road, lays it out whole in the box and on the
// paper in force, measures what its keys then cost, and answers.
#pragma once

#include <QPageSize>

#include <cstddef>
#include <functional>
#include <vector>

#include "document/layout_probe.h"
#include "document/rich_text.h"

namespace doc {

class Document;
class RichTextBox;
struct Page;

// Lays the text out in this process, in a RichTextBox whose lines are
// `boxWidthInches` wide (never narrower than kMeasureWidth) and in a Document on `paper` as
// the printed report prints a preface; draws the printed pages that hold
// most into a PDF that is thrown away, unless they are already too many.
// Needs a QApplication.
LayoutCost MeasureLayout(const RichText& text, double boxWidthInches,
                         const QPageSize& paper = QPageSize(QPageSize::Letter));

// What the child chooses to measure in the box's text (its paragraphs
// numbered from 0, a table's cells' in the order of the text), so that the
// choices can be seen:
// How many paints the child makes to learn where a repaint of the box
// costs most: one for each of the few paragraphs that lead by what a paint
// costs by (their letters, longest cluster, tabs, fragments, letters of
// shaped scripts, letters no face holds, and their weight together), a
// table's row whole (a paint of a cell's paragraph draws its row, whose
// cost its paragraphs share); none for one paragraph. However long the
// text, at most 28.
std::size_t ParagraphPaints(const RichTextBox& box);
// The paragraphs those paints draw, in the order of the text.
std::vector<std::size_t> PaintedParagraphs(const RichTextBox& box);
// What each paragraph costs a repaint, in seconds: those painted as their
// paint took, the others by what they hold (ParagraphCost) at the pace the
// painted ones took.
std::vector<double> ParagraphSeconds(const RichTextBox& box);
// The paragraphs a cursor move and a typed letter are measured in, besides
// the costliest as painted: the heaviest by what it holds, the longest,
// the longest of a table's cells.
std::vector<std::size_t> KeyedParagraphs(const RichTextBox& box);
// What drawing a printed page costs, by what it holds: its items, and the
// letters of its text, each shaped and drawn.
std::size_t PageWeight(const Page& page);
// The printed pages drawn into a PDF thrown away: the three heaviest by
// PageWeight (numbered from 1), heaviest first.
std::vector<int> DrawnPages(const Document& document);

// True when the program was started as the layout check.
bool IsLayoutProbe(int argc, char** argv);

// The child's main(): makes the application object (offscreen), runs
// `setUp` (the program's font substitutions), reads the request from
// standard input and answers on standard output. Its exit code is 0 when
// it answered.
int ServeLayoutProbe(int argc, char** argv, const std::function<void()>& setUp = {});

}  // namespace doc
