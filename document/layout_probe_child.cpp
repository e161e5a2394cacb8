#include "layout_probe_child.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "document/render.h"
#include "document/rich_text_box.h"
#include "document/rich_text_document.h"
#include "document/text_extent.h"

namespace doc {
namespace {

// A device that takes every byte and keeps none: the PDF the child draws
// costs what printing costs, but nothing is stored.
class Discard final : public QIODevice {
 public:
  Discard() { open(QIODevice::WriteOnly); }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64 size) override { return size; }
};

// The most printed pages drawn to learn what printing costs.
constexpr std::size_t kDrawnPages = 3;

}  // namespace

std::size_t PageWeight(const Page& page) {
  std::size_t weight = 0;
  for (const Item& item : page.items) {
    weight += 8;
    if (const auto* text = std::get_if<TextItem>(&item)) weight += static_cast<std::size_t>(text->text.size());
  }
  return weight;
}

std::vector<int> DrawnPages(const Document& document) {
  std::vector<int> pages(static_cast<std::size_t>(document.pageCount()));
  std::vector<std::size_t> weights(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    pages[i] = static_cast<int>(i) + 1;
    weights[i] = PageWeight(document.page(pages[i]));
  }
  const std::size_t drawn = std::min(kDrawnPages, pages.size());
  // The heaviest, the first of those that weigh the same.
  std::partial_sort(pages.begin(), pages.begin() + static_cast<std::ptrdiff_t>(drawn), pages.end(), [&weights](int a, int b) {
    const std::size_t wa = weights[static_cast<std::size_t>(a - 1)];
    const std::size_t wb = weights[static_cast<std::size_t>(b - 1)];
    return wa != wb ? wa > wb : a < b;
  });
  pages.resize(drawn);
  return pages;
}

namespace {

// The pages of the document that hold most (DrawnPages), drawn into a PDF
// that is thrown away: what printing the text costs where it costs most, in
// the time of a few pages, however many it prints on (drawing each page of
// 30 000 lines cost more than laying them all out).
void DrawCostliestPages(const Document& document) {
  const std::vector<int> pages = DrawnPages(document);
  Discard sink;
  QPdfWriter writer(&sink);
  writer.setResolution(kTwipsPerInch);
  const QSizeF points(document.pageWidth() / static_cast<qreal>(kTwipsPerPoint),
                      document.pageHeight() / static_cast<qreal>(kTwipsPerPoint));
  writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                   QPageLayout::Portrait, QMarginsF()));
  QPainter painter;
  if (!painter.begin(&writer)) return;
  painter.scale(writer.logicalDpiX() / static_cast<qreal>(kTwipsPerInch), writer.logicalDpiY() / static_cast<qreal>(kTwipsPerInch));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i > 0 && !writer.newPage()) break;
    RenderPage(document, pages[i], painter);
  }
  painter.end();
}

// `inches` in pixels of the box, kept within `lowest` and 100 inches.
int Pixels(double inches, double lowest, int dpi) {
  const double kept = std::clamp(std::isfinite(inches) ? inches : 0.0, lowest, 100.0);
  return static_cast<int>(std::ceil(kept * dpi));
}

// The box's lines `inches` wide (never narrower than a text's length is
// measured in).
void SetBoxWidth(RichTextBox& box, double inches) {
  box.setLineWrapMode(QTextEdit::FixedPixelWidth);
  box.setLineWrapColumnOrWidth(Pixels(inches, static_cast<double>(kMeasureWidth) / kTwipsPerInch, box.logicalDpiX()));
}

// The room of the person's box, in the child's pixels: its lines' width
// without a scroll bar and with one, and its height.
struct BoxRoom {
  int width = 0;
  int withScrollBar = 0;
  int height = 0;
};

BoxRoom RoomOf(const LayoutRequest& request, const RichTextBox& box) {
  const double measured = static_cast<double>(kMeasureWidth) / kTwipsPerInch;
  BoxRoom room;
  room.width = Pixels(request.boxWidthInches, measured, box.logicalDpiX());
  const double bar = std::clamp(std::isfinite(request.scrollBarInches) ? request.scrollBarInches : 0.0, 0.0, 1.0);
  room.withScrollBar = Pixels(request.boxWidthInches - bar, measured, box.logicalDpiX());
  room.height = Pixels(request.boxHeightInches, 0.25, box.logicalDpiY());
  return room;
}

// The box as the person's shows its text: a viewport as large, lines as wide
// as the person's will be with a scroll bar (the width most texts take),
// shown with the focus and a caret that does not blink, so that every paint
// draws it (the caret is what costs most to draw in some texts). Made
// before the text comes in: showing lays the text out again.
void ShowAsThePersons(RichTextBox& box, const BoxRoom& room) {
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box.setLineWrapMode(QTextEdit::FixedPixelWidth);
  box.setLineWrapColumnOrWidth(room.withScrollBar);
  box.setMinimumSize(0, 0);
  box.resize(room.width + 2 * box.frameWidth(), room.height + 2 * box.frameWidth());
  box.show();
  QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(&box, &focus);
}

qreal LaidOutHeight(const RichTextBox& box) { return box.document()->documentLayout()->documentSize().height(); }

// The person's box shows its vertical scroll bar, and lays its lines out
// narrower, when the text laid out at the full width is taller than the
// box. Laid out with the scroll bar first, a text shorter than two boxes
// (which alone may be no taller than the box at the full width) is laid
// out at the full width as well to see.
void FitScrollBar(RichTextBox& box, const BoxRoom& room) {
  if (room.withScrollBar == room.width || LaidOutHeight(box) > 2 * room.height) return;
  box.setLineWrapColumnOrWidth(room.width);
  if (LaidOutHeight(box) > room.height) box.setLineWrapColumnOrWidth(room.withScrollBar);
}

// The height the box lays its content out in, whole, in pages of
// kMeasurePageHeight.
double BoxPages(const RichTextBox& box) {
  return LaidOutHeight(box) / box.logicalDpiY() * kTwipsPerInch / kMeasurePageHeight;
}

// The pages a text prints on `paper` as the printed report prints a
// preface: below the heading of a page, flowing over as many pages as it
// needs, laid out whole; those that hold most are drawn into a PDF thrown
// away, unless they are too many.
int PrintedPages(const RichText& text, const QPageSize& paper) {
  Document document;
  LayOutAsPreface(document, text, paper);
  if (document.pageCount() <= kMaxPrintedPages) DrawCostliestPages(document);
  return document.pageCount();
}

// What the box's content costs laid out whole, and printed on `paper`.
LayoutCost MeasureBox(const RichTextBox& box, const QPageSize& paper) {
  LayoutCost cost;
  cost.boxPages = BoxPages(box);
  if (cost.WithinLimits()) cost.printedPages = PrintedPages(box.Rich(), paper);
  return cost;
}

// ---- what the keys cost once the text is in ----

// This process's processor time, in seconds: what a text costs, however
// busy the machine is.
double ProcessorSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

template <typename Act>
double Spent(const Act& act) {
  const double before = ProcessorSeconds();
  act();
  return ProcessorSeconds() - before;
}

// A paragraph of the box: where it is, the place of the caret that costs
// most in it, what it holds that a paint and a key cost by, and what a paint
// of it costs (measured where it was painted, else estimated from what it
// holds).
struct Paragraph {
  qreal top = 0;
  qreal bottom = 0;
  int position = 0;
  int length = 0;
  int caret = 0;
  qreal caretY = 0;
  // What it holds that a paint and a key cost by, as the text's count
  // weighs it (its runs the box's fragments of one format).
  ParagraphCost holds;
  double seconds = 0;
  // In a table's cell: its table and row (a key there lays the table out
  // again, a paint draws the row).
  const QTextTable* table = nullptr;
  int row = -1;
};

// What a paragraph costs a paint and a key, by what it holds, each thing at
// what it costs (ParagraphCost::KeySeconds, the count's own weights): each
// line's text is shaped again for every paint, each fragment on its own,
// each letter no face holds asked of the faces again; Qt places each tab
// from the items around it, the square of a paragraph's tabs; the caret's
// place is sought among a cluster's characters.
double Weight(const Paragraph& p) { return p.holds.KeySeconds(); }

// The longest cluster of a paragraph's text (a letter with its marks, a
// stack of letters): where it begins and its characters.
std::pair<qsizetype, qsizetype> LongestCluster(const QString& text) {
  // Letters before the combining marks (U+0300 on) make a cluster each (a
  // carriage return and a line feed together one of two): found without a
  // search, as in most lines.
  if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x0300; })) {
    const qsizetype pair = text.indexOf(QStringLiteral("\r\n"));
    if (pair >= 0) return {pair, 2};
    return {0, text.isEmpty() ? 0 : 1};
  }
  QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
  qsizetype from = 0;
  qsizetype longestFrom = 0;
  qsizetype longest = 0;
  for (qsizetype to = clusters.toNextBoundary(); to != -1; to = clusters.toNextBoundary()) {
    if (to - from > longest) {
      longest = to - from;
      longestFrom = from;
    }
    from = to;
  }
  return {longestFrom, longest};
}

// Where the caret costs most in a paragraph: in the middle of its longest
// cluster, among whose characters its place is sought at every paint and
// key (a typed letter in a stack of 30 000 Tibetan letters cost 0.3 s,
// between words after it 0.05 s); in the paragraph's middle where no
// cluster is longer than a letter and a mark or two. Never between the
// halves of a surrogate pair.
int CostliestCaret(const QTextBlock& block, std::pair<qsizetype, qsizetype> cluster) {
  const QString text = block.text();
  qsizetype at = cluster.second > 3 ? cluster.first + cluster.second / 2 : text.size() / 2;
  if (at > 0 && at < text.size() && text[at].isLowSurrogate()) --at;
  return block.position() + static_cast<int>(at);
}

// The paragraphs of the box, where each is, what it holds and where its
// caret costs most.
std::vector<Paragraph> ParagraphsOf(const RichTextBox& box) {
  // Letters no face holds are found as the text's count finds them (a
  // paragraph's text in the box's default font: no face holds them in any).
  ParagraphCostCounter counter;
  std::vector<Paragraph> paragraphs;
  paragraphs.reserve(static_cast<std::size_t>(box.document()->blockCount()));
  QAbstractTextDocumentLayout* layout = box.document()->documentLayout();
  // (Asked of each paragraph only where the text holds a table.)
  const bool tables = !box.document()->rootFrame()->childFrames().isEmpty();
  for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
    const QRectF where = layout->blockBoundingRect(block);
    const QString text = block.text();
    const std::pair<qsizetype, qsizetype> cluster = LongestCluster(text);
    Paragraph p{where.top(), where.bottom(), block.position(), block.length(), CostliestCaret(block, cluster), where.top(), {}};
    RichParagraph held;
    held.runs.push_back({text, {}});
    p.holds = counter.Of(held);
    p.holds.runs = 0;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) ++p.holds.runs;
    if (const QTextTable* table = tables ? QTextCursor(block).currentTable() : nullptr) {
      p.table = table;
      p.row = table->cellAt(block.position()).row();
    }
    if (const QTextLayout* lines = block.layout()) {
      const QTextLine line = lines->lineForTextPosition(p.caret - p.position);
      // (A cell's paragraph is laid out from its cell's corner.)
      if (line.isValid()) p.caretY = (p.table ? where.top() - lines->boundingRect().top() : lines->position().y()) + line.y();
    }
    paragraphs.push_back(p);
  }
  return paragraphs;
}

// A stretch [first, end) of the box's paragraphs.
using Stretch = std::pair<std::size_t, std::size_t>;

// The stretches of the paragraphs that a paint draws together: a
// paragraph, or a table's row (a paint of a paragraph in a table draws its
// row's cells, whose cost its paragraphs share).
std::vector<Stretch> PaintStretches(const std::vector<Paragraph>& paragraphs) {
  std::vector<Stretch> stretches;
  for (std::size_t i = 0; i < paragraphs.size();) {
    std::size_t end = i + 1;
    while (paragraphs[i].table && end < paragraphs.size() && paragraphs[end].table == paragraphs[i].table &&
           paragraphs[end].row == paragraphs[i].row) {
      ++end;
    }
    stretches.emplace_back(i, end);
    i = end;
  }
  return stretches;
}

// The top and bottom of a stretch of paragraphs.
std::pair<qreal, qreal> Extent(const std::vector<Paragraph>& paragraphs, Stretch stretch) {
  qreal top = paragraphs[stretch.first].top;
  qreal bottom = paragraphs[stretch.first].bottom;
  for (std::size_t k = stretch.first; k < stretch.second; ++k) {
    top = std::min(top, paragraphs[k].top);
    bottom = std::max(bottom, paragraphs[k].bottom);
  }
  return {top, bottom};
}

// The paragraphs that lead by each thing a paint or a key costs by.
constexpr std::size_t kLeadersOfEach = 4;

// The stretches worth painting to learn where a paint costs most: those of
// the kLeadersOfEach paragraphs that hold the most letters, the longest
// cluster, the most tabs, fragments, letters of shaped scripts and letters
// no face holds (each where some paragraph holds any), and weigh most
// together, in the order of the text. However long the text, a few
// paragraphs are painted: what a paragraph costs follows from what it
// holds (painting each of 30 000 short lines cost the child 0.6 s).
std::vector<std::size_t> CandidateStretches(const std::vector<Paragraph>& paragraphs,
                                            const std::vector<Stretch>& stretches) {
  std::vector<std::size_t> stretchOf(paragraphs.size());
  for (std::size_t s = 0; s < stretches.size(); ++s) {
    for (std::size_t k = stretches[s].first; k < stretches[s].second; ++k) stretchOf[k] = s;
  }
  const std::function<double(const Paragraph&)> measures[] = {
      [](const Paragraph& p) { return static_cast<double>(p.length); },
      [](const Paragraph& p) { return static_cast<double>(p.holds.cluster); },
      [](const Paragraph& p) { return static_cast<double>(p.holds.tabs); },
      [](const Paragraph& p) { return static_cast<double>(p.holds.runs); },
      [](const Paragraph& p) { return static_cast<double>(p.holds.shaped); },
      [](const Paragraph& p) { return static_cast<double>(p.holds.unheld); },
      Weight,
  };
  std::vector<std::size_t> chosen;
  std::vector<std::size_t> order(paragraphs.size());
  for (const auto& measure : measures) {
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const std::size_t lead = std::min(kLeadersOfEach, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(lead), order.end(),
                      [&](std::size_t a, std::size_t b) { return measure(paragraphs[a]) > measure(paragraphs[b]); });
    for (std::size_t i = 0; i < lead && measure(paragraphs[order[i]]) > 0; ++i) chosen.push_back(stretchOf[order[i]]);
  }
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  return chosen;
}

// The paragraph of a stretch where the caret costs most to draw: its
// longest.
std::size_t LongestOf(const std::vector<Paragraph>& paragraphs, Stretch stretch) {
  std::size_t longest = stretch.first;
  for (std::size_t k = stretch.first; k < stretch.second; ++k) {
    if (paragraphs[k].length > paragraphs[longest].length) longest = k;
  }
  return longest;
}

// Paints a stretch of the paragraphs once as a screen shows it (onto the
// painter's canvas, as wide as the box), the caret at the costliest place
// of its longest paragraph, and shares what that cost among its
// paragraphs. A paragraph's text is shaped again for every paint (the box
// keeps no shapes), and the caret's place for every paint that draws it.
void PaintStretch(const RichTextBox& box, QPainter& painter, std::vector<Paragraph>& paragraphs, Stretch stretch) {
  const auto [top, bottom] = Extent(paragraphs, stretch);
  const QRectF where(0, top, painter.device()->width(), bottom - top);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = where;
  context.cursorPosition = paragraphs[LongestOf(paragraphs, stretch)].caret;
  context.palette = box.palette();
  const double seconds = Spent([&] {
    painter.save();
    painter.translate(0, -where.top());
    box.document()->documentLayout()->draw(&painter, context);
    painter.restore();
  });
  for (std::size_t k = stretch.first; k < stretch.second; ++k) {
    paragraphs[k].seconds = seconds / static_cast<double>(stretch.second - stretch.first);
  }
}

// What each paragraph of the box costs a repaint: the candidates
// (CandidateStretches) painted once each onto `canvas` (the size of the
// box), the others estimated from what they hold: their weight, in seconds
// as the count weighs them, at the pace this machine painted the painted
// ones at (the middle of what a unit of weight cost them: one paint slowed
// by the machine, or one cheaper than its weight says, moves it little;
// the cheapest, once taken, put a paragraph of 12 000 letters no face holds
// below the words painted, and no key was measured in it).
std::vector<Paragraph> CostOfEachParagraph(const RichTextBox& box, QImage& canvas) {
  std::vector<Paragraph> paragraphs = ParagraphsOf(box);
  // One paragraph is the costliest without a paint.
  if (paragraphs.size() < 2) return paragraphs;
  QPainter painter(&canvas);
  const std::vector<Stretch> stretches = PaintStretches(paragraphs);
  std::vector<bool> painted(paragraphs.size(), false);
  std::vector<double> paces;
  for (const std::size_t s : CandidateStretches(paragraphs, stretches)) {
    const Stretch stretch = stretches[s];
    PaintStretch(box, painter, paragraphs, stretch);
    double weight = 0;
    double seconds = 0;
    for (std::size_t k = stretch.first; k < stretch.second; ++k) {
      painted[k] = true;
      weight += Weight(paragraphs[k]);
      seconds += paragraphs[k].seconds;
    }
    if (weight > 0) paces.push_back(seconds / weight);
  }
  double pace = 1;
  if (!paces.empty()) {
    const auto middle = paces.begin() + static_cast<std::ptrdiff_t>(paces.size() / 2);
    std::nth_element(paces.begin(), middle, paces.end());
    // (A paint quicker than the clock's tick measures nothing.)
    if (*middle > 0) pace = *middle;
  }
  for (std::size_t k = 0; k < paragraphs.size(); ++k) {
    if (!painted[k]) paragraphs[k].seconds = pace * Weight(paragraphs[k]);
  }
  return paragraphs;
}

const Paragraph& Costliest(const std::vector<Paragraph>& paragraphs) {
  return *std::max_element(paragraphs.begin(), paragraphs.end(),
                           [](const Paragraph& a, const Paragraph& b) { return a.seconds < b.seconds; });
}

// The paragraphs a key is measured in besides the costliest as painted:
// the one that holds most by its weight (a paint's time on a busy machine
// may put a paragraph of words above a stack of letters that costs a key
// far more: what a paragraph holds says so every time), the longest, and,
// as a key in a table's cell lays its table out again, the longest cell's
// paragraph; each once, the first of those that weigh the same.
std::vector<std::size_t> KeyedOf(const std::vector<Paragraph>& paragraphs) {
  if (paragraphs.empty()) return {};
  std::size_t heaviest = 0;
  std::size_t longest = 0;
  std::optional<std::size_t> cell;
  for (std::size_t k = 0; k < paragraphs.size(); ++k) {
    const Paragraph& p = paragraphs[k];
    if (Weight(p) > Weight(paragraphs[heaviest])) heaviest = k;
    if (p.length > paragraphs[longest].length) longest = k;
    if (p.table && (!cell || p.length > paragraphs[*cell].length)) cell = k;
  }
  std::vector<std::size_t> keyed{heaviest};
  if (longest != heaviest) keyed.push_back(longest);
  if (cell && *cell != heaviest && *cell != longest) keyed.push_back(*cell);
  return keyed;
}

// A screen of the box (from `top`, as high as the box) and the caret's
// place in it.
struct Screen {
  qreal top = 0;
  int caret = 0;
};

// The screens worth repainting: the one whose paragraphs cost most
// together, with the caret at the costliest place it shows, and the one
// around the costliest place of the costliest paragraph.
std::vector<Screen> CostliestScreens(const RichTextBox& box, const std::vector<Paragraph>& paragraphs, int height) {
  std::vector<double> before(paragraphs.size() + 1, 0);  // the cost of the paragraphs before each
  for (std::size_t i = 0; i < paragraphs.size(); ++i) before[i + 1] = before[i] + paragraphs[i].seconds;
  // The cells of a table's row stand side by side, so paragraphs' tops and
  // bottoms do not always grow down the text: the lowest bottom of each
  // paragraph and those before it, and the highest top of each and those
  // after it, do.
  std::vector<qreal> reach(paragraphs.size());
  std::vector<qreal> floor(paragraphs.size());
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    reach[i] = i == 0 ? paragraphs[i].bottom : std::max(reach[i - 1], paragraphs[i].bottom);
    const std::size_t j = paragraphs.size() - 1 - i;
    floor[j] = i == 0 ? paragraphs[j].top : std::min(floor[j + 1], paragraphs[j].top);
  }
  // A screen from `top` shows the paragraphs that end below its top and
  // begin above its bottom (and, in a table, those between them); the
  // costliest begins at a paragraph's top or ends at one's bottom.
  const auto shown = [&](qreal top) {
    const auto index = [&](std::size_t i) { return paragraphs.begin() + static_cast<std::ptrdiff_t>(i); };
    const auto first = std::partition_point(reach.begin(), reach.end(), [top](qreal r) { return r <= top; });
    const auto last = std::partition_point(floor.begin() + (first - reach.begin()), floor.end(),
                                           [&](qreal f) { return f < top + height; });
    return std::pair(index(static_cast<std::size_t>(first - reach.begin())),
                     index(static_cast<std::size_t>(last - floor.begin())));
  };
  qreal together = 0;
  double most = -1;
  for (const Paragraph& p : paragraphs) {
    for (const qreal top : {p.top, p.bottom - height}) {
      const qreal kept = std::max<qreal>(top, 0);
      const auto [first, last] = shown(kept);
      const double cost = before[static_cast<std::size_t>(last - paragraphs.begin())] -
                          before[static_cast<std::size_t>(first - paragraphs.begin())];
      if (cost > most) {
        most = cost;
        together = kept;
      }
    }
  }
  // Its caret at the costliest place of the costliest paragraph it shows,
  // or in its middle where that place is out of it.
  Screen first{together, 0};
  const auto [from, to] = shown(together);
  const auto costliestShown = std::max_element(from, to, [](const Paragraph& a, const Paragraph& b) {
    return a.seconds < b.seconds;
  });
  if (costliestShown != to && costliestShown->caretY >= together && costliestShown->caretY < together + height) {
    first.caret = costliestShown->caret;
  } else {
    first.caret = std::max(box.document()->documentLayout()->hitTest(QPointF(1, together + height / 2.0), Qt::FuzzyHit), 0);
  }
  const Paragraph& costliest = Costliest(paragraphs);
  const Screen second{std::max<qreal>(costliest.caretY - height / 2.0, 0), costliest.caret};
  if (std::abs(second.top - first.top) < 1 && second.caret == first.caret) return {first};
  return {first, second};
}

// The box's caret at `position`, brought into view.
void PlaceCaret(RichTextBox& box, int position) {
  QTextCursor caret(box.document());
  caret.setPosition(std::clamp(position, 0, std::max(box.document()->characterCount() - 1, 0)));
  box.setTextCursor(caret);
}

// The box's caret at `position` and its view from `top`.
void ShowAt(RichTextBox& box, int position, qreal top) {
  PlaceCaret(box, position);
  box.verticalScrollBar()->setValue(static_cast<int>(top));
}

// What the keys cost in the box once its text is in, as the person's box
// pays it: a repaint of the costliest screens (the box `height` high), then
// at the costliest place of the costliest paragraph and of the longest, a
// cursor move (Right and Down) and a typed letter, each with the repaint of
// the box it brings. Stops at the first past `budget` seconds. The box's
// text is changed.
void MeasureKeys(RichTextBox& box, int height, double budget, LayoutCost& cost) {
  QImage canvas(box.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  const std::vector<Paragraph> paragraphs = CostOfEachParagraph(box, canvas);
  if (paragraphs.empty()) return;
  const auto repaint = [&box, &canvas] { box.viewport()->render(&canvas); };
  // The first paint of the box costs what no repaint does (some 20 ms of
  // an ordinary preface's, against 4 ms for each after it).
  repaint();
  for (const Screen& screen : CostliestScreens(box, paragraphs, height)) {
    ShowAt(box, screen.caret, screen.top);
    cost.screenSeconds = std::max(cost.screenSeconds, Spent(repaint));
    if (cost.screenSeconds > budget) return;
  }
  const auto press = [&](Qt::Key key, const QString& text) {
    return Spent([&] {
      QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
      QApplication::sendEvent(&box, &event);
      repaint();
    });
  };
  // The places, taken before a letter is typed: a letter typed at one
  // moves the places after it on by one. The costliest paragraph as
  // painted, then those that hold most (KeyedParagraphs).
  std::vector<std::size_t> measured{static_cast<std::size_t>(&Costliest(paragraphs) - paragraphs.data())};
  for (const std::size_t k : KeyedOf(paragraphs)) {
    if (std::find(measured.begin(), measured.end(), k) == measured.end()) measured.push_back(k);
  }
  std::vector<int> places;
  for (const std::size_t k : measured) places.push_back(paragraphs[k].caret);
  for (std::size_t i = 0; i < places.size(); ++i) {
    // Moved on by the letters typed before it at the places before it.
    const int at = places[i] + static_cast<int>(std::count_if(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(i),
                                                                [&](int before) { return before < places[i]; }));
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down}) {
      PlaceCaret(box, at);
      cost.cursorSeconds = std::max(cost.cursorSeconds, press(key, {}));
      if (cost.cursorSeconds > budget) return;
    }
    PlaceCaret(box, at);
    cost.typingSeconds = std::max(cost.typingSeconds, press(Qt::Key_A, QStringLiteral("a")));
    if (cost.typingSeconds > budget) return;
  }
}

}  // namespace

std::size_t ParagraphPaints(const RichTextBox& box) {
  const std::vector<Paragraph> paragraphs = ParagraphsOf(box);
  if (paragraphs.size() < 2) return 0;
  return CandidateStretches(paragraphs, PaintStretches(paragraphs)).size();
}

std::vector<std::size_t> PaintedParagraphs(const RichTextBox& box) {
  const std::vector<Paragraph> paragraphs = ParagraphsOf(box);
  if (paragraphs.size() < 2) return {};
  const std::vector<Stretch> stretches = PaintStretches(paragraphs);
  std::vector<std::size_t> painted;
  for (const std::size_t s : CandidateStretches(paragraphs, stretches)) {
    for (std::size_t k = stretches[s].first; k < stretches[s].second; ++k) painted.push_back(k);
  }
  return painted;
}

std::vector<std::size_t> KeyedParagraphs(const RichTextBox& box) { return KeyedOf(ParagraphsOf(box)); }

std::vector<double> ParagraphSeconds(const RichTextBox& box) {
  QImage canvas(box.viewport()->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  std::vector<double> seconds;
  for (const Paragraph& p : CostOfEachParagraph(box, canvas)) seconds.push_back(p.seconds);
  return seconds;
}

LayoutCost MeasureLayout(const RichText& text, double boxWidthInches, const QPageSize& paper) {
  RichTextBox box;
  SetBoxWidth(box, boxWidthInches);
  box.SetRich(text);
  return MeasureBox(box, paper);
}

bool IsLayoutProbe(int argc, char** argv) {
  return argc >= 2 && argv[1] && std::string_view(argv[1]) == kLayoutProbeArgument;
}

int ServeLayoutProbe(int argc, char** argv, const std::function<void()>& setUp) {
  // An allocation that fails where no exception may pass (Qt's layout
  // inside a noexcept function) ends the child as out of memory too.
  std::set_terminate([] {
    if (const std::exception_ptr failure = std::current_exception()) {
      try {
        std::rethrow_exception(failure);
      } catch (const std::bad_alloc&) {
        std::_Exit(layout_message::kOutOfMemoryExit);
      } catch (...) {
      }
    }
    std::abort();
  });
  try {
    const std::optional<layout_message::Request> decoded = layout_message::ReadRequest(0);
    if (!decoded) return layout_message::kBadRequestExit;
    const LayoutRequest& request = decoded->request;
    QApplication app(argc, argv);
    if (setUp) setUp();
    // The box as the person's box is: its room, default format, content
    // and cursor; the text comes in by the box's own road.
    RichTextBox box;
    box.SetDefaultFormat(request.defaultFormat);
    const BoxRoom room = RoomOf(request, box);
    ShowAsThePersons(box, room);
    LayoutVerdict verdict;
    if (request.mime) {
      box.SetRich(request.content);
      const QTextDocument& content = *box.document();
      QTextCursor cursor(box.document());
      cursor.setPosition(PositionOf(content, request.anchor));
      cursor.setPosition(PositionOf(content, request.position), QTextCursor::KeepAnchor);
      box.setTextCursor(cursor);
      std::optional<std::pair<int, int>> move;
      if (request.moveFrom) {
        const int from = PositionOf(content, request.moveFrom->first);
        move = std::pair(from, std::max(PositionOf(content, request.moveFrom->second), from));
      }
      verdict.error = box.TakeMime(*request.mime, move, &verdict.taken);
    } else {
      verdict.error = box.TakeFileBytes(request.fileBytes, request.plainCodePage, &verdict.taken);
    }
    // Its length in the box, what its keys cost there (before it is
    // printed: a text too slow to edit is refused the sooner), then its
    // printed pages, each limit judged as soon as it is known.
    LayoutCost& cost = verdict.cost;
    const auto judge = [&verdict, &decoded] {
      verdict.error = layout_message::ErrorOfCost(verdict.cost, decoded->keySeconds);
      return !verdict.error;
    };
    if (!verdict.error) {
      FitScrollBar(box, room);
      cost.boxPages = BoxPages(box);
      cost.lineInches = box.lineWrapColumnOrWidth() / static_cast<double>(box.logicalDpiX());
      // As it was before a key is measured: a file's, the text taken.
      const RichText content = request.mime ? box.Rich() : verdict.taken;
      if (judge()) MeasureKeys(box, room.height, decoded->keySeconds, cost);
      if (judge()) cost.printedPages = PrintedPages(content, decoded->paper);
      judge();
    }
    if (verdict.error) verdict.taken = {};
    return layout_message::WriteAnswer(1, verdict) ? 0 : 1;
  } catch (const std::bad_alloc&) {
    return layout_message::kOutOfMemoryExit;
  }
}

}  // namespace doc
