#include "document.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <span>
#include <stdexcept>
#include <type_traits>

#include "document/table_layout.h"

namespace doc {
namespace {

constexpr Twips kCellPadX = kCellPadding;
constexpr Twips kCellPadY = 30;
// Characters of a paragraph laid out at a time, and how near the end of
// those a line may end and still be kept (line breaks depend on the
// characters round them).
constexpr qsizetype kLayoutWindow = 512;
constexpr qsizetype kLayoutWindowMargin = 32;

Twips Round(qreal v) { return static_cast<Twips>(std::lround(v)); }

// The widest letter (a character with its marks) of the paragraph, in its
// run's font, in twips; white space and controls are no letters.
double WidestLetter(const RichParagraph& p) {
  double widest = 0;
  for (const TextRun& run : p.runs) {
    if (run.text.isEmpty()) continue;
    qsizetype at = 0;
    for (const auto& [end, advance] : LetterAdvances(run.text, TwipMetrics(run.format))) {
      const QChar first = run.text[at];
      at = end;
      if (!first.isSpace() && first.category() != QChar::Other_Control) widest = std::max(widest, advance);
    }
  }
  return widest;
}

// A line break inside a paragraph is a forced line end; other control
// characters print as a space, and so do tabs unless `tabs` (rich text,
// whose tabs go to its stops as in a text box).
QString Printable(QString text, bool tabs = false) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (QChar& c : text) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
      c = QChar(QChar::LineSeparator);
    } else if (c == QLatin1Char('\t')) {
      if (!tabs) c = QLatin1Char(' ');
    } else if (c.unicode() < 0x20) {
      c = QLatin1Char(' ');
    }
  }
  return text;
}

// Plain text (a heading, a table's cell) prints its tabs as spaces.
QString SpacedTabs(QString text) { return text.replace(QLatin1Char('\t'), QLatin1Char(' ')); }

// The stretches of [start, end) of the text between its tabs, which are
// drawn where the layout put each (a tab draws nothing); empty ones left out.
template <typename Each>
void ForEachBetweenTabs(const QString& text, qsizetype start, qsizetype end, Each each) {
  qsizetype from = start;
  for (qsizetype i = start; i <= end; ++i) {
    if (i < end && text[i] != QLatin1Char('\t')) continue;
    if (i > from) each(from, i);
    from = i + 1;
  }
}

// Where a line stands in room `free` wider than it; a justified line that
// is not stretched begins where a left-aligned one does.
Twips AlignOffset(Align align, Twips free) {
  if (free <= 0) return 0;
  switch (align) {
    case Align::Center:
      return free / 2;
    case Align::Right:
      return free;
    case Align::Left:
    case Align::Justify:
      break;
  }
  return 0;
}

// The spaces between the words of a text that a font adds its word spacing
// to (not every white space: a tab, say, is none), measured, so that they
// are the places the text stretches at when drawn so; each format's fonts
// made once.
class StretchingSpaces {
 public:
  explicit StretchingSpaces(int scale) : scale_(scale) {}
  int operator()(const QString& text, const CharFormat& format) {
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSpace() && c != QLatin1Char('\t'); })) return 0;
    auto known = std::find_if(measures_.begin(), measures_.end(), [&](const Measure& m) { return m.format == format; });
    if (known == measures_.end()) {
      QFont spaced = TwipFont(format, scale_);
      spaced.setWordSpacing(kProbe);
      const QFontMetricsF plain(TwipFont(format, scale_));
      known = measures_.insert(measures_.end(), {format, plain, QFontMetricsF(spaced)});
    }
    const qreal added = known->spaced.horizontalAdvance(text) - known->plain.horizontalAdvance(text);
    return std::max(0, static_cast<int>(std::lround(added / kProbe)));
  }

 private:
  static constexpr qreal kProbe = 1000;
  struct Measure {
    CharFormat format;
    QFontMetricsF plain;
    QFontMetricsF spaced;
  };
  int scale_;
  std::vector<Measure> measures_;
};

// The letters of the text: characters with their marks.
int Letters(const QString& text) {
  QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (letters.toNextBoundary() > 0) ++count;
  return count;
}

// The longest beginning of the text that fits the width, ending where a
// letter ends (never inside a letter and its marks, or a pair of surrogates).
QString CutToWidth(const QString& text, const TwipMetrics& metrics, qreal width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  qsizetype lo = 0;
  qsizetype hi = text.size();
  while (lo < hi) {
    const qsizetype mid = (lo + hi + 1) / 2;
    if (metrics.horizontalAdvance(text.left(mid)) <= width) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
  letters.setPosition(lo);
  if (!letters.isAtBoundary()) lo = std::max<qsizetype>(letters.toPreviousBoundary(), 0);
  return text.left(lo);
}

// What a one-line cell shows at the width: its text whole, followed by as
// much of the leader as fits; a text that does not fit, cut where a letter
// ends and ending with "…".
QString OneLineText(const QString& text, const QString& leader, const TwipMetrics& metrics, qreal width) {
  if (metrics.horizontalAdvance(text) <= width) return CutToWidth(text + leader, metrics, width);
  const QString ellipsis(QChar(0x2026));
  QString cut = CutToWidth(text, metrics, width - metrics.horizontalAdvance(ellipsis));
  while (!cut.isEmpty() && cut.back().isSpace()) cut.chop(1);
  return cut + ellipsis;
}

// How far a line's glyphs may reach beyond its box (marks above or below a
// letter): what lies further than this off a page is never seen.
constexpr Twips kInkReach = kTwipsPerInch;

// A run of a paragraph's text: where it begins and its format.
struct ParagraphRun {
  qsizetype start;
  const CharFormat* format;
  QFont font;
};

// Whether the text holds a letter of a right-to-left script, or a mark
// that makes text run right to left: only then may its lines be reordered.
bool HasRightToLeft(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text[i].unicode();
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    switch (QChar::direction(c)) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirRLI:
        return true;
      default:
        break;
    }
  }
  return false;
}

// A stretch of a laid-out line whose glyphs lie side by side and run one
// way: its characters in the layout's text, and where its glyphs lie on the
// line, in the layout's units.
struct Stretch {
  qsizetype start;
  qsizetype end;
  qreal left;
  qreal right;
  bool rightToLeft;
};

// Glyphs nearer than this (in the layout's pixels) touch.
constexpr qreal kTouching = 0.5;

// Where the glyphs of the characters [start, end) of a line lie: whether
// any are drawn, whether they lie side by side, whether they all run one
// way (and which), and the span they cover.
struct Placed {
  bool drawn = false;
  bool together = true;
  bool oneWay = true;
  bool rightToLeft = false;
  qreal left = 0;
  qreal right = 0;
};
Placed PlaceOf(const QTextLine& line, qsizetype start, qsizetype end) {
  Placed placed;
  if (end <= start) return placed;
  QList<QGlyphRun> runs = line.glyphRuns(static_cast<int>(start), static_cast<int>(end - start));
  if (runs.isEmpty()) return placed;
  std::sort(runs.begin(), runs.end(), [](const QGlyphRun& a, const QGlyphRun& b) {
    return a.boundingRect().left() < b.boundingRect().left();
  });
  placed.drawn = true;
  placed.rightToLeft = runs.front().flags().testFlag(QGlyphRun::RightToLeft);
  placed.left = runs.front().boundingRect().left();
  placed.right = runs.front().boundingRect().right();
  for (qsizetype i = 1; i < runs.size(); ++i) {
    const QRectF r = runs[i].boundingRect();
    placed.together = placed.together && r.left() - placed.right < kTouching;
    placed.oneWay = placed.oneWay && runs[i].flags().testFlag(QGlyphRun::RightToLeft) == placed.rightToLeft;
    placed.right = std::max(placed.right, r.right());
  }
  return placed;
}

// Which way a character leans, for a first guess at where a line changes
// direction: letters of either direction and digits; others lean as the
// character before them.
enum class Lean { None, LeftToRight, RightToLeft, Number };
Lean LeanOf(char32_t c) {
  switch (QChar::direction(c)) {
    case QChar::DirL:
      return Lean::LeftToRight;
    case QChar::DirR:
    case QChar::DirAL:
      return Lean::RightToLeft;
    case QChar::DirEN:
    case QChar::DirAN:
      return Lean::Number;
    default:
      return Lean::None;
  }
}

// Adds the stretch at the end of `out`, or makes it one with the stretch
// before it when it goes on from there the same way.
void Append(std::vector<Stretch>& out, const Stretch& stretch) {
  if (!out.empty()) {
    Stretch& before = out.back();
    const bool follows =
        before.end == stretch.start && before.rightToLeft == stretch.rightToLeft &&
        std::abs(stretch.rightToLeft ? before.left - stretch.right : stretch.left - before.right) < kTouching;
    if (follows) {
      before.end = stretch.end;
      before.left = std::min(before.left, stretch.left);
      before.right = std::max(before.right, stretch.right);
      return;
    }
  }
  out.push_back(stretch);
}

// The characters [start, end) of a laid-out line (in the layout's text) as
// stretches that each run one way and lie together, in the order of the
// text, added to `out`. The toolkit orders the line by the bidirectional
// algorithm; the stretches are found from where it put the glyphs. A part
// that runs both ways is split where its letters and digits change
// direction, and a part still mixed (white space and punctuation take the
// direction of what lies round them) in halves. Characters that draw
// nothing (marks of direction) are left out.
void AddStretches(const QTextLayout& layout, const QTextLine& line, qsizetype start, qsizetype end,
                  std::vector<Stretch>& out, bool splitByLetters = true) {
  const Placed placed = PlaceOf(line, start, end);
  if (!placed.drawn) return;
  if (placed.together && placed.oneWay) {
    Append(out, {start, end, placed.left, placed.right, placed.rightToLeft});
    return;
  }
  const QString& text = layout.text();
  if (splitByLetters) {
    std::vector<qsizetype> cuts;
    Lean lean = Lean::None;
    for (qsizetype i = start; i < end; ++i) {
      char32_t c = text[i].unicode();
      const qsizetype at = i;
      if (text[i].isHighSurrogate() && i + 1 < end && text[i + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        ++i;
      }
      const Lean now = LeanOf(c);
      if (now == Lean::None) continue;
      if (lean != Lean::None && now != lean && layout.isValidCursorPosition(static_cast<int>(at))) cuts.push_back(at);
      lean = now;
    }
    if (!cuts.empty()) {
      qsizetype from = start;
      cuts.push_back(end);
      for (const qsizetype cut : cuts) {
        AddStretches(layout, line, from, cut, out, false);
        from = cut;
      }
      return;
    }
  }
  qsizetype mid = start + (end - start) / 2;
  while (mid > start && !layout.isValidCursorPosition(static_cast<int>(mid))) --mid;
  if (mid == start) {
    mid = start + (end - start) / 2 + 1;
    while (mid < end && !layout.isValidCursorPosition(static_cast<int>(mid))) ++mid;
  }
  if (mid <= start || mid >= end) {
    // One cluster: it stands where its glyphs are.
    Append(out, {start, end, placed.left, placed.right, placed.rightToLeft});
    return;
  }
  AddStretches(layout, line, start, mid, out, false);
  AddStretches(layout, line, mid, end, out, false);
}

// The characters [start, end) of a paragraph's text, a line or the part of
// it the window `from` holds, as it is printed: each run of one format
// whose glyphs lie together as one stretch drawn the way the paragraph
// runs (its text as written, ordered for the eye as the layout orders it,
// so that it copies as one), a run that other text splits (a Latin word of
// another format between its Hebrew and Latin words) as its stretches.
std::vector<std::pair<Stretch, const CharFormat*>> LineStretches(const QTextLayout& layout, const QTextLine& line,
                                                                 qsizetype from, qsizetype start, qsizetype end,
                                                                 const std::vector<ParagraphRun>& runs,
                                                                 std::size_t firstRun, bool rightToLeft) {
  std::vector<std::pair<Stretch, const CharFormat*>> stretches;
  std::vector<Stretch> found;
  for (std::size_t r = firstRun; r < runs.size() && runs[r].start < end; ++r) {
    const qsizetype rs = std::max(start, runs[r].start) - from;
    const qsizetype re = std::min(end, r + 1 < runs.size() ? runs[r + 1].start : end) - from;
    // Each stretch between tabs stands where its glyphs are.
    ForEachBetweenTabs(layout.text(), rs, re, [&](qsizetype s, qsizetype e) {
      const Placed placed = PlaceOf(line, s, e);
      if (!placed.drawn) return;
      if (placed.together) {
        const bool way = placed.oneWay ? placed.rightToLeft : rightToLeft;
        stretches.emplace_back(Stretch{s, e, placed.left, placed.right, way}, runs[r].format);
        return;
      }
      found.clear();
      AddStretches(layout, line, s, e, found);
      for (const Stretch& stretch : found) stretches.emplace_back(stretch, runs[r].format);
    });
  }
  return stretches;
}

// A stretch [start, end) of a line's text in one run, with no tab in it,
// and where the layout puts it, in the layout's units.
struct Placement {
  qsizetype start;
  qsizetype end;
  std::size_t run;
  qreal left;
  qreal right;
};

// Where a tab that begins at `x` ends, as the layout puts it: at the first
// of the stops past x, else at the next multiple of the default distance.
qreal TabEnd(qreal x, const QList<QTextOption::Tab>& stops, qreal distance) {
  for (const QTextOption::Tab& stop : stops) {
    if (stop.position > x) return stop.position;
  }
  if (!(distance > 0)) return x;
  return (std::floor(x / distance) + 1) * distance;
}

// The stretches between tabs of a line laid out left to right, each in its
// run, [start, end) of the paragraph's text (the layout's own text begins
// at `from`): the layout's cursor positions at each end. Each position
// asked of Qt works out every tab of the line again, and each tab from
// every item after it in the text laid out, so that a line of stops and
// tabs costs the cube of its tabs this way (250 tabs at stops of their own
// took 1.7 s to print): the placements below are the same, found in one
// pass, and these are for the lines they do not match.
std::vector<Placement> PlaceAtCursors(const QTextLine& line, const QString& text, qsizetype from, qsizetype start,
                                      qsizetype end, const std::vector<ParagraphRun>& runs, std::size_t firstRun) {
  std::vector<Placement> placed;
  for (std::size_t r = firstRun; r < runs.size() && runs[r].start < end; ++r) {
    const qsizetype s = std::max(start, runs[r].start);
    qsizetype e = std::min(end, r + 1 < runs.size() ? runs[r + 1].start : text.size());
    while (e > s && text[e - 1] == QChar(QChar::LineSeparator)) --e;
    ForEachBetweenTabs(text, s, e, [&](qsizetype a, qsizetype b) {
      placed.push_back({a, b, r, line.cursorToX(static_cast<int>(a - from)), line.cursorToX(static_cast<int>(b - from))});
    });
  }
  return placed;
}

// The same stretches placed one after another from the line's start, in
// one pass: each as wide as its glyphs in its run's font, each tab ending
// where the layout ends it (TabEnd, with the layout's stops and default
// distance). None where the line's width as laid out says otherwise.
std::optional<std::vector<Placement>> PlaceInOnePass(const QTextLine& line, const QString& text, qsizetype start,
                                                     qsizetype end, const std::vector<ParagraphRun>& runs,
                                                     std::size_t firstRun, const QTextOption& option) {
  // Within a twip (the layout's unit, or a fraction of it in fonts laid out smaller).
  constexpr qreal kSamePlace = 1;
  const QList<QTextOption::Tab> stops = option.tabs();
  std::vector<Placement> placed;
  qreal x = line.x();
  qreal beforeTab = x;  // where the last tab begins
  for (std::size_t r = firstRun; r < runs.size() && runs[r].start < end; ++r) {
    const qsizetype s = std::max(start, runs[r].start);
    qsizetype e = std::min(end, r + 1 < runs.size() ? runs[r + 1].start : text.size());
    while (e > s && text[e - 1] == QChar(QChar::LineSeparator)) --e;
    const QFontMetricsF metrics(runs[r].font);
    qsizetype a = s;
    for (qsizetype i = s; i <= e; ++i) {
      if (i < e && text[i] != QLatin1Char('\t')) continue;
      if (i > a) {
        const qreal width = metrics.horizontalAdvance(text.mid(a, i - a));
        placed.push_back({a, i, r, x, x + width});
        x += width;
      }
      if (i < e) {
        beforeTab = x;
        x = TabEnd(x, stops, option.tabStopDistance());
      }
      a = i + 1;
    }
  }
  // The line's width as laid out: to its end, or (where it breaks after a
  // tab) to that tab's beginning.
  const qreal width = line.x() + line.naturalTextWidth();
  if (std::abs(x - width) > kSamePlace && std::abs(beforeTab - width) > kSamePlace) return std::nullopt;
  return placed;
}

}  // namespace

QRect ItemRect(const Item& item) {
  return std::visit(
      [](const auto& i) {
        if constexpr (std::is_same_v<std::decay_t<decltype(i)>, TextItem>) {
          return i.box;
        } else {
          return i.rect;
        }
      },
      item);
}

Item Moved(Item item, QPoint by) {
  std::visit(
      [by](auto& i) {
        if constexpr (std::is_same_v<std::decay_t<decltype(i)>, TextItem>) {
          i.box.translate(by);
          i.baseline += by.y();
        } else {
          i.rect.translate(by);
        }
      },
      item);
  return item;
}

CharFormat Settings::Format() const {
  CharFormat f;
  f.fontName = fontName;
  f.pointSize = fontSize;
  f.bold = bold;
  f.italic = italic;
  f.underline = underline;
  f.color = textColor;
  return f;
}

struct Document::Line {
  struct Fragment {
    QString text;
    CharFormat format;
    Twips x;
    Twips width;
    bool rightToLeft;
    // Where a justified line stretches in it (LayoutParagraph): the spaces
    // between its words that its font widens, and its letters, counted
    // where the line has no such spaces; then where each letter begins in
    // its text and stands from its left, as laid out.
    int spaces = 0;
    int letters = 0;
    std::vector<std::pair<qsizetype, Twips>> letterPlaces = {};
  };
  Twips x = 0;  // first-line indent, at the side where the line begins
  Twips height = 0;
  Twips ascent = 0;
  Twips width = 0;  // natural width
  bool rightToLeft = false;  // the paragraph runs right to left
  // A line of a justified paragraph stretched from edge to edge: any but
  // its last, and one that ends in a line break.
  bool stretches = false;
  std::vector<Fragment> fragments;
};

Document::Document() = default;
Document::~Document() = default;

void Document::SetPageSize(Twips width, Twips height) {
  pageWidth_ = std::max<Twips>(width, kTwipsPerInch);
  pageHeight_ = std::max<Twips>(height, kTwipsPerInch);
}

void Document::StartDoc() {
  KillDoc();
  open_ = true;
  pages_.push_back(std::make_unique<Page>());
  Renumber();
  x_ = settings_.marginLeft;
  y_ = settings_.marginTop;
}

void Document::EndDoc() {
  open_ = false;
  openTags_.clear();
}

void Document::KillDoc() {
  open_ = false;
  overlay_ = nullptr;
  openTags_.clear();
  tagIndex_.clear();
  pages_.clear();
}

void Document::NewPage() {
  if (!open_) return;
  pages_.push_back(std::make_unique<Page>());
  pages_.back()->number = pageCount();
}

void Document::MovePagesToFront(int first, int last) {
  if (first < 1 || last < first || last > pageCount()) return;
  std::rotate(pages_.begin(), pages_.begin() + (first - 1), pages_.begin() + last);
  Renumber();
}

const Page& Document::page(int number) const {
  if (number < 1 || number > pageCount()) throw std::out_of_range("no such page");
  return *pages_[static_cast<std::size_t>(number - 1)];
}

void Document::Renumber() {
  for (std::size_t i = 0; i < pages_.size(); ++i) pages_[i]->number = static_cast<int>(i + 1);
}

void Document::DefineStyle(const QString& name) { styles_[name] = settings_; }

bool Document::ApplyStyle(const QString& name) {
  auto it = styles_.find(name);
  if (it == styles_.end()) return false;
  settings_ = it->second;
  return true;
}

Page& Document::Target() { return overlay_ ? *overlay_ : *pages_.back(); }

void Document::Add(Item item) {
  if (pages_.empty() || (!open_ && !overlay_)) return;
  Extend(ItemRect(item));
  Target().items.push_back(std::move(item));
}

void Document::Extend(const QRect& rect) {
  Page* target = &Target();
  for (const OpenTagRef& ref : openTags_) {
    if (ref.page != target) continue;
    QRect& r = ref.page->tags[ref.index].rect;
    r = r.isNull() ? rect : r.united(rect);
  }
}

bool Document::NeedsBreak(Twips height) const {
  if (overlay_ || !open_) return false;
  return y_ > settings_.marginTop && y_ + height > pageHeight_ - settings_.marginBottom;
}

void Document::KeepTogether(Twips height) {
  if (height <= pageHeight_ - settings_.marginTop - settings_.marginBottom && NeedsBreak(height)) BreakPage();
}

void Document::BreakPage() {
  Page* old = pages_.back().get();
  NewPage();
  y_ = settings_.marginTop;
  // Tags opened just before the break that hold nothing yet (a contents
  // line whose row did not fit) go along to the new page, where their
  // content is printed.
  Page* now = pages_.back().get();
  std::vector<OpenTagRef*> movable;
  for (auto it = openTags_.rbegin(); it != openTags_.rend(); ++it) {
    if (it->page != old || it->index + 1 + movable.size() != old->tags.size() || !old->tags[it->index].rect.isNull()) {
      break;
    }
    movable.push_back(&*it);
  }
  std::reverse(movable.begin(), movable.end());
  for (OpenTagRef* ref : movable) {
    Tag tag = old->tags[ref->index];
    tag.rect = QRect(x_, y_, 0, 0);
    now->tags.push_back(tag);
    const OpenTagRef moved{now, now->tags.size() - 1};
    auto [first, last] = tagIndex_.equal_range(tag.name);
    for (auto it = first; it != last; ++it) {
      if (it->second.page == ref->page && it->second.index == ref->index) it->second = moved;
    }
    *ref = moved;
  }
  old->tags.resize(old->tags.size() - movable.size());
}

std::vector<Document::Line> Document::LayoutParagraph(const RichParagraph& paragraph, Twips width) const {
  std::vector<Line> lines;
  const CharFormat base = paragraph.runs.empty() ? settings_.Format() : paragraph.runs.front().format;
  // One scale for all the paragraph's fonts: the largest any of them needs.
  int scale = TwipFontScale(base);
  for (const TextRun& run : paragraph.runs) {
    if (!run.text.isEmpty()) scale = std::max(scale, TwipFontScale(run.format));
  }
  QString text;
  std::vector<ParagraphRun> runs;
  for (const TextRun& run : paragraph.runs) {
    if (run.text.isEmpty()) continue;
    runs.push_back({text.size(), &run.format, TwipFont(run.format, scale)});
    text += Printable(run.text, true);
  }
  if (text.isEmpty()) {
    const TwipMetrics metrics(base);
    Line line;
    line.height = Round(metrics.height());
    line.ascent = Round(metrics.ascent());
    lines.push_back(line);
    return lines;
  }

  // The paragraph is laid out a window of text at a time, so that a
  // paragraph of any length costs in proportion to its length: where no
  // break is allowed (one long word), each line's search for a break runs
  // to the end of the text it is given. A line that ends near the window's
  // end may depend on what follows it; it is laid out again at the start
  // of the next window, whose text runs on from there. Lines are laid out
  // in fonts `scale` times smaller, so their widths are too.
  // A paragraph runs the way it says, else the way its first letter does,
  // as in a text box. Where it runs right to left or holds right-to-left
  // text, the layout reorders its lines: their runs are placed where the
  // layout put their glyphs (LineStretches); other lines' runs follow each
  // other from the cursor positions.
  const bool rightToLeft = paragraph.direction == Direction::Auto ? text.isRightToLeft()
                                                                  : paragraph.direction == Direction::RightToLeft;
  const bool bidirectional = rightToLeft || HasRightToLeft(text);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  // Tabs go to the stops a text box puts them at, from each line's beginning
  // (every line is laid out from x = 0, its indent added when it is placed).
  option.setTabs(TabPositions(paragraph, 1.0 / scale));
  option.setTabStopDistance(static_cast<qreal>(kTabStop) / scale);
  const QFont baseFont = TwipFont(base, scale);
  // A justified paragraph's lines, but its last and one that ends in a
  // line break, stretch from edge to edge when placed (PlaceLine): at the
  // spaces between their words after their last tab, never at the white
  // space where they break; a line without such spaces (Japanese, or a
  // word longer than the line) at its letters, unless it holds
  // right-to-left text, whose letters may join. Each fragment's share is
  // counted here, from where it begins in the text (`starts`).
  const bool justified = paragraph.align == Align::Justify;
  std::vector<qsizetype> starts;
  StretchingSpaces stretchingSpaces(scale);
  // `laidOut` is the line as laid out of the text from `origin` on.
  const auto countStretches = [&](Line& line, const QTextLine& laidOut, qsizetype origin, qsizetype start,
                                  qsizetype end) {
    qsizetype stop = end;
    while (stop > start && (text[stop - 1].isSpace() || text[stop - 1] == QChar(QChar::LineSeparator))) --stop;
    const qsizetype tab = QStringView(text).sliced(start, stop - start).lastIndexOf(QLatin1Char('\t'));
    const qsizetype lastTab = tab < 0 ? start - 1 : start + tab;
    const auto counted = [&](std::size_t i) {
      const qsizetype a = std::max(starts[i], lastTab + 1);
      const qsizetype b = std::min(starts[i] + line.fragments[i].text.size(), stop);
      return b > a ? text.mid(a, b - a) : QString();
    };
    int spaces = 0;
    for (std::size_t i = 0; i < line.fragments.size(); ++i) {
      line.fragments[i].spaces = stretchingSpaces(counted(i), line.fragments[i].format);
      spaces += line.fragments[i].spaces;
    }
    if (spaces > 0 || bidirectional) return;
    for (std::size_t i = 0; i < line.fragments.size(); ++i) {
      Line::Fragment& f = line.fragments[i];
      f.letters = Letters(counted(i));
      if (f.letters == 0) continue;
      QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, f.text);
      for (qsizetype at = 0; at >= 0 && at < f.text.size(); at = letters.toNextBoundary()) {
        const qreal x = laidOut.cursorToX(static_cast<int>(starts[i] + at - origin));
        f.letterPlaces.emplace_back(at, Round(x * scale) - f.x);
      }
    }
  };
  qsizetype window = kLayoutWindow;
  qsizetype from = 0;          // where the next line begins
  std::size_t windowRun = 0;   // the run that holds `from`
  std::size_t lineRun = 0;     // the run that holds the current line's start
  while (from < text.size()) {
    qsizetype to = std::min(text.size(), from + window);
    if (to < text.size() && text[to - 1].isHighSurrogate()) ++to;
    const bool rest = to == text.size();
    while (windowRun + 1 < runs.size() && runs[windowRun + 1].start <= from) ++windowRun;
    QList<QTextLayout::FormatRange> ranges;
    for (std::size_t r = windowRun; r < runs.size() && runs[r].start < to; ++r) {
      const qsizetype rs = std::max(from, runs[r].start);
      const qsizetype re = std::min(to, r + 1 < runs.size() ? runs[r + 1].start : text.size());
      QTextLayout::FormatRange range;
      range.start = static_cast<int>(rs - from);
      range.length = static_cast<int>(re - rs);
      range.format.setFont(runs[r].font);
      ranges << range;
    }
    QTextLayout layout(text.mid(from, to - from), baseFont);
    layout.setFormats(ranges);
    layout.setTextOption(option);
    layout.beginLayout();
    qsizetype next = from;
    while (true) {
      QTextLine tl = layout.createLine();
      if (!tl.isValid()) break;
      const Twips indent = next == 0 ? paragraph.firstLineIndent : 0;
      tl.setLineWidth(std::max<Twips>(width - indent, kMinTextWidth) / static_cast<qreal>(scale));
      const qsizetype start = from + tl.textStart();
      const qsizetype end = start + tl.textLength();
      if (!rest && end > to - kLayoutWindowMargin) break;
      Line line;
      line.x = indent;
      line.rightToLeft = rightToLeft;
      starts.clear();
      // The height rounded up to a whole pixel of the font laid out at its size.
      line.height = static_cast<Twips>(std::ceil((tl.ascent() + tl.descent()) * scale));
      line.ascent = Round(tl.ascent() * scale);
      line.width = Round(tl.naturalTextWidth() * scale);
      // Lines follow each other through the text: the runs before this
      // line were used up by the lines above it.
      while (lineRun + 1 < runs.size() && runs[lineRun + 1].start <= start) ++lineRun;
      if (bidirectional) {
        // White space where the line breaks draws nothing; drawn, it would
        // stand at the line's start in a line running right to left.
        qsizetype stop = end;
        while (stop > start && text[stop - 1].isSpace()) --stop;
        const std::vector<std::pair<Stretch, const CharFormat*>> stretches =
            LineStretches(layout, tl, from, start, stop, runs, lineRun, rightToLeft);
        qreal left = 0;
        qreal right = 0;
        for (std::size_t i = 0; i < stretches.size(); ++i) {
          left = i == 0 ? stretches[i].first.left : std::min(left, stretches[i].first.left);
          right = i == 0 ? stretches[i].first.right : std::max(right, stretches[i].first.right);
        }
        // The line's glyphs from its leftmost on.
        line.width = Round((right - left) * scale);
        for (const auto& [stretch, format] : stretches) {
          line.fragments.push_back({text.mid(from + stretch.start, stretch.end - stretch.start), *format,
                                    Round((stretch.left - left) * scale), Round((stretch.right - stretch.left) * scale),
                                    stretch.rightToLeft});
          starts.push_back(from + stretch.start);
        }
      } else {
        // A line without tabs is placed at the layout's cursor positions,
        // a few a line; a line of tabs in one pass.
        std::optional<std::vector<Placement>> placed;
        if (QStringView(text).sliced(start, end - start).contains(QLatin1Char('\t'))) {
          placed = PlaceInOnePass(tl, text, start, end, runs, lineRun, option);
        }
        if (!placed) placed = PlaceAtCursors(tl, text, from, start, end, runs, lineRun);
        for (const Placement& p : *placed) {
          line.fragments.push_back({text.mid(p.start, p.end - p.start), *runs[p.run].format, Round(p.left * scale),
                                    Round((p.right - p.left) * scale), false});
          starts.push_back(p.start);
        }
      }
      if (justified && end < text.size() && text[end - 1] != QChar(QChar::LineSeparator)) {
        line.stretches = true;
        countStretches(line, tl, from, start, end);
      }
      lines.push_back(std::move(line));
      next = end;
    }
    layout.endLayout();
    if (next == from) {
      window *= 2;  // not one whole line before the window's end: a wider window
    } else {
      from = next;
    }
  }
  return lines;
}

void Document::ScaleLine(Line& line, double scale) {
  line.height = Round(line.height * scale);
  line.ascent = Round(line.ascent * scale);
  line.width = Round(line.width * scale);
  for (Line::Fragment& f : line.fragments) {
    f.x = Round(f.x * scale);
    f.width = Round(f.width * scale);
    for (auto& place : f.letterPlaces) place.second = Round(place.second * scale);
  }
}

double Document::FitTextArea(Line& line) const {
  const Twips area = pageHeight_ - settings_.marginTop - settings_.marginBottom;
  if (area <= 0 || line.height <= area) return 1;
  const double scale = static_cast<double>(area) / line.height;
  ScaleLine(line, scale);
  line.height = area;
  return scale;
}

void Document::PlaceLine(const Line& line, const RichParagraph& p, Twips left, Twips width, Twips y,
                         double scale) {
  // A paragraph running right to left begins at the right: its first
  // line's indent is there, and Left and Right are the other way round.
  const Twips free = width - line.x - line.width;
  // A justified line that stretches takes the room left over at the places
  // counted in its fragments: between its words, else between its letters
  // (its last letter ending at the edge). Each fragment is moved along by
  // what those left of it took, and takes its own share.
  const bool byLetters = std::none_of(line.fragments.begin(), line.fragments.end(),
                                      [](const Line::Fragment& f) { return f.spaces > 0; });
  const auto points = [byLetters](const Line::Fragment& f) { return byLetters ? f.letters : f.spaces; };
  int gaps = 0;
  for (const Line::Fragment& f : line.fragments) gaps += points(f);
  if (byLetters) --gaps;
  const double share = line.stretches && free > 0 && gaps > 0 ? static_cast<double>(free) / gaps : 0;
  const Align align = p.align == Align::Justify ? Align::Left : p.align;
  const Twips x = share > 0          ? left + (line.rightToLeft ? 0 : line.x)
                  : line.rightToLeft ? left + AlignOffset(Mirrored(align), free)
                                     : left + line.x + AlignOffset(align, free);
  // What the fragments left of each took, in the order the line shows them.
  std::vector<double> moved(line.fragments.size(), 0);
  if (share > 0) {
    std::vector<std::size_t> shown(line.fragments.size());
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = i;
    std::stable_sort(shown.begin(), shown.end(),
                     [&](std::size_t a, std::size_t b) { return line.fragments[a].x < line.fragments[b].x; });
    double taken = 0;
    for (const std::size_t i : shown) {
      moved[i] = taken;
      taken += share * points(line.fragments[i]);
    }
  }
  for (std::size_t i = 0; i < line.fragments.size(); ++i) {
    const Line::Fragment& f = line.fragments[i];
    const double own = share * points(f);
    const Twips from = x + f.x + Round(moved[i]);
    if (own > 0 && byLetters) {
      // A letter at a time where the layout put it, each moved along by
      // the room after those before it (Qt's PDF writer takes a font's
      // letter spacing in pixels of 96 to the inch, whatever the page's).
      const std::vector<std::pair<qsizetype, Twips>>& places = f.letterPlaces;
      for (std::size_t k = 0; k < places.size(); ++k) {
        const bool last = k + 1 == places.size();
        const qsizetype end = last ? f.text.size() : places[k + 1].first;
        const Twips wide = (last ? f.width : places[k + 1].second) - places[k].second;
        Add(TextItem{QRect(from + places[k].second + Round(share * static_cast<double>(k)), y, std::max<Twips>(wide, 1),
                           line.height),
                     y + line.ascent, f.text.mid(places[k].first, end - places[k].first), f.format, scale, false});
      }
      continue;
    }
    TextItem item{QRect(from, y, std::max<Twips>(f.width + Round(own), 1), line.height), y + line.ascent, f.text,
                  f.format, scale, f.rightToLeft};
    if (own > 0) item.wordSpacing = share;
    Add(std::move(item));
  }
  if (line.fragments.empty()) Extend(QRect(x, y, 1, line.height));
}

void Document::PrintLines(const std::vector<RichParagraph>& paragraphs, const Settings& base, bool spacedAtEnds) {
  const RichParagraph* previous = nullptr;
  bool afterTable = false;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const RichParagraph& p = paragraphs[i];
    if (p.cell) {
      // A table's row, below the paragraph before it.
      if (previous) y_ += previous->spaceAfter;
      const std::size_t end = TableEnd(paragraphs, i);
      PrintTable(paragraphs, i, end, base);
      i = end - 1;
      previous = nullptr;
      afterTable = true;
      continue;
    }
    // Between two paragraphs the larger of the spaces the two ask for, as
    // a text box (and HTML) lays them out.
    if (previous) {
      y_ += std::max(previous->spaceAfter, p.spaceBefore);
    } else if (spacedAtEnds || afterTable) {
      y_ += p.spaceBefore;
    }
    previous = &p;
    afterTable = false;
    // Between the text's edges, its indents taken as far as them and no
    // further: a paragraph indented into the margin (Word's, dragged
    // there) or past the text's other edge prints at the text's edge, as
    // the box shows it, every word on the paper.
    const Twips textLeft = base.marginLeft + base.indent;
    const Twips text = pageWidth_ - base.marginRight - textLeft;
    const ParagraphRoom room = IndentedRoom(p, text, 0);
    std::vector<Line> lines =
        WithIndentsOf(room, text, p, [&](const RichParagraph& laid) { return LayoutParagraph(laid, room.width); });
    for (Line& line : lines) {
      const double scale = FitTextArea(line);
      if (NeedsBreak(line.height)) BreakPage();
      PlaceLine(line, p, textLeft + room.offset, room.width, y_, scale);
      y_ += line.height;
    }
  }
  if (previous && spacedAtEnds) y_ += previous->spaceAfter;
}

// A table's row laid out: each cell's lines, their tops from the row's top.
struct Document::LaidOutRow {
  struct CellLine {
    Line line;
    const RichParagraph* paragraph;
    Twips top;
    Twips left;
    Twips width;
    double scale;
  };
  struct Cell {
    TableCell place;
    std::vector<CellLine> lines;
    Twips height = 0;
    std::size_t next = 0;  // the first line not printed yet
  };
  std::vector<Cell> cells;
  Twips height = 0;  // the tallest cell's, with the room above and below its text

  bool Done() const {
    return std::all_of(cells.begin(), cells.end(), [](const Cell& c) { return c.next == c.lines.size(); });
  }
};

void Document::PrintTable(const std::vector<RichParagraph>& paragraphs, std::size_t first, std::size_t end,
                          const Settings& base) {
  const Twips origin = base.marginLeft + base.indent;  // the text's left edge
  const Twips width = pageWidth_ - base.marginRight - origin;
  const PlacedTable placed = PlaceTable(std::span(paragraphs).subspan(first, end - first), width, TableRoom::Page);
  std::vector<LaidOutRow> rows;
  for (std::size_t at = first; at < end && rows.size() < placed.rows.size();) {
    const std::size_t rowEnd = RowEnd(paragraphs, at);
    rows.push_back(LayOutRow(paragraphs, at, rowEnd, placed.rows[rows.size()], placed, origin));
    at = rowEnd;
  }
  // The first row kept with the next.
  if (rows.size() > 1) KeepTogether(rows[0].height + rows[1].height);
  for (LaidOutRow& row : rows) PlaceRow(row, origin);
}

Document::LaidOutRow Document::LayOutRow(const std::vector<RichParagraph>& paragraphs, std::size_t first,
                                         std::size_t end, const std::vector<TableCell>& cells,
                                         const PlacedTable& table, Twips origin) const {
  // Each cell's paragraphs laid out between its gaps, spaced as a text's
  // paragraphs are; the lines' tops from the cell's top. A table drawn
  // smaller has each cell's paragraphs laid out at their own size in the
  // cell as wide at it (ZoomedCell), and drawn, with their spacing, at the
  // table's scale.
  const double zoom = std::min(table.scale, 1.0);
  LaidOutRow row;
  const RichParagraph* previous = nullptr;
  for (std::size_t k = first; k < end; ++k) {
    const RichParagraph& p = paragraphs[k];
    if (k == first || p.cell->column != paragraphs[k - 1].cell->column) {
      row.cells.push_back(LaidOutRow::Cell{cells[std::min(row.cells.size(), cells.size() - 1)], {}, 0, 0});
      previous = nullptr;
    }
    LaidOutRow::Cell& cell = row.cells.back();
    if (previous) {
      cell.height += Round(std::max(previous->spaceAfter, p.spaceBefore) * zoom);
    } else {
      cell.height = kCellTextPadding;  // the room above the cell's text
    }
    previous = &p;
    const TableCell& c = cell.place;
    const TableCell zoomed = ZoomedCell(c, zoom);
    const ParagraphRoom room = CellParagraphRoom(zoomed, p);
    const Twips left = origin + c.left + c.gap + Round(room.offset * zoom);
    // A narrowed cell's letters drawn smaller where the widest would not fit it.
    const LetterFit letters = table.narrowed ? FitLetters(room.width, WidestLetter(p)) : LetterFit{1, room.width};
    std::vector<Line> lines = WithIndentsOf(room, std::max(zoomed.TextWidth(), 1), p, [&](const RichParagraph& laid) {
      if (letters.scale >= 1) return LayoutParagraph(laid, letters.width);
      // Its first line's indent at the letters' own size.
      RichParagraph scaled = laid;
      scaled.firstLineIndent = Round(laid.firstLineIndent / letters.scale);
      return LayoutParagraph(scaled, letters.width);
    });
    const double drawn = zoom * letters.scale;
    for (Line& line : lines) {
      if (drawn < 1) {
        ScaleLine(line, drawn);
        line.x = Round(line.x * drawn);
      }
      const double scale = drawn * FitTextArea(line);
      cell.lines.push_back({line, &p, cell.height, left, Round(room.width * zoom), scale});
      cell.height += line.height;
    }
  }
  for (const LaidOutRow::Cell& cell : row.cells) row.height = std::max(row.height, cell.height + kCellTextPadding);
  return row;
}

void Document::PlaceRow(LaidOutRow& row, Twips origin) {
  // A row that does not fit below the text begins a new page; one taller
  // than a page is printed a page at a time, each cell's lines that fit on
  // each, the cells side by side.
  if (NeedsBreak(row.height)) BreakPage();
  const Twips bottom = pageHeight_ - settings_.marginBottom;
  bool firstPart = true;  // the row's top is on this page
  while (true) {
    const bool paged = !overlay_ && open_;
    Twips part = 0;
    bool any = false;
    for (LaidOutRow::Cell& cell : row.cells) {
      // A page's part of the cell begins at its next line; the first, at the row's top.
      const Twips from = firstPart ? 0 : cell.next < cell.lines.size() ? cell.lines[cell.next].top : cell.height;
      for (bool firstLine = true; cell.next < cell.lines.size(); firstLine = false) {
        const LaidOutRow::CellLine& l = cell.lines[cell.next];
        const Twips y = y_ + l.top - from;
        // A line that does not fit waits for the next page, unless it is
        // the first of its cell at the top of one (it fits there but for
        // the padding, see FitTextArea).
        if (paged && y + l.line.height > bottom && !(firstLine && y_ <= settings_.marginTop)) break;
        PlaceLine(l.line, *l.paragraph, l.left, l.width, y, l.scale);
        part = std::max(part, y + l.line.height - y_);
        ++cell.next;
        any = true;
      }
    }
    const bool done = row.Done();
    if (!any && !done && y_ > settings_.marginTop) {
      BreakPage();
      continue;
    }
    if (done) part += kCellTextPadding;  // the room below the cells' text
    FrameRowPart(row, origin, part, firstPart, done);
    y_ += part;
    if (done) break;
    firstPart = false;
    BreakPage();
  }
}

void Document::FrameRowPart(const LaidOutRow& row, Twips origin, Twips height, bool top, bool bottom) {
  const auto line = [this](Twips x, Twips y, Twips w, Twips h) {
    Add(BoxItem{QRect(x, y, std::max<Twips>(w, 1), std::max<Twips>(h, 1)), QColor(0, 0, 0), false});
  };
  for (const LaidOutRow::Cell& cell : row.cells) {
    const TableCell& c = cell.place;
    const Twips x0 = origin + c.left;
    const Twips x1 = origin + c.right;
    if (c.borders.left > 0) line(x0 - c.borders.left / 2, y_, c.borders.left, height);
    if (c.borders.right > 0) line(x1 - c.borders.right / 2, y_, c.borders.right, height);
    if (top && c.borders.top > 0) line(x0, y_ - c.borders.top / 2, x1 - x0, c.borders.top);
    if (bottom && c.borders.bottom > 0) line(x0, y_ + height - c.borders.bottom / 2, x1 - x0, c.borders.bottom);
  }
}

void Document::PrintParagraph(const QString& text) {
  RichParagraph p;
  p.align = settings_.align;
  p.spaceAfter = settings_.paragraphSpacing;
  if (!text.isEmpty()) p.runs.push_back({SpacedTabs(text), settings_.Format()});
  PrintLines({p}, settings_, true);
}

Twips Document::MeasureText(const QString& text) const {
  const TwipMetrics metrics(settings_.Format());
  qreal widest = 0;
  for (const QString& line : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split('\n')) {
    widest = std::max(widest, metrics.horizontalAdvance(Printable(line)));
  }
  return static_cast<Twips>(std::ceil(widest));
}

void Document::PrintRichText(const RichText& text) {
  Settings base = settings_;
  base.indent = 0;
  if (TablesWellFormed(text)) {
    PrintLines(text.paragraphs, base, false);
    return;
  }
  RichText kept = text;
  KeepTables(kept);
  PrintLines(kept.paragraphs, base, false);
}

// ---- tables ----

Twips Document::RowHeight(const Table& table, const std::vector<QString>& cells) const {
  const CharFormat format = settings_.Format();
  const TwipMetrics metrics(format);
  Twips tallest = Round(metrics.height());
  for (std::size_t i = 0; i < table.columns.size() && i < cells.size(); ++i) {
    const TableColumn& col = table.columns[i];
    if (col.oneLine || cells[i].isEmpty()) continue;
    RichParagraph p;
    p.runs.push_back({SpacedTabs(cells[i]), format});
    Twips h = 0;
    for (const Line& line : LayoutParagraph(p, std::max<Twips>(col.width - 2 * kCellPadX, kMinTextWidth))) {
      h += line.height;
    }
    tallest = std::max(tallest, h);
  }
  return tallest + 2 * kCellPadY;
}

Twips Document::RowItems(const Table& table, const std::vector<QString>& cells, const std::optional<QColor>& shade,
                         QPoint at, Twips height, std::vector<Item>& items) const {
  const CharFormat format = settings_.Format();
  const TwipMetrics metrics(format);
  const Twips y = at.y();
  Twips x = at.x();
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const TableColumn& col = table.columns[i];
    const QRect cell(x, y, std::max<Twips>(col.width, 1), height);
    if (shade) items.emplace_back(BoxItem{cell, *shade, false});
    if (settings_.tableBorder == TableBorder::Grid) items.emplace_back(BoxItem{cell, std::nullopt, true});
    const QString text = i < cells.size() ? cells[i] : QString();
    const Twips inner = std::max<Twips>(col.width - 2 * kCellPadX, 1);
    if (!text.isEmpty() || (col.oneLine && !col.leader.isEmpty())) {
      RichParagraph p;
      p.align = col.align;
      p.runs.push_back({col.oneLine ? OneLineText(Printable(text).replace(QChar(QChar::LineSeparator), ' '),
                                                  Printable(col.leader), metrics, inner)
                                    : SpacedTabs(text),
                        format});
      Twips ly = y + kCellPadY;
      const std::vector<Line> lines =
          col.oneLine ? std::vector<Line>{} : LayoutParagraph(p, std::max<Twips>(inner, kMinTextWidth));
      if (col.oneLine) {
        const qreal w = metrics.horizontalAdvance(p.runs.front().text);
        const Twips lx = x + kCellPadX + AlignOffset(col.align, inner - Round(w));
        items.emplace_back(TextItem{QRect(lx, ly, std::max<Twips>(Round(w), 1), Round(metrics.height())),
                                    ly + Round(metrics.ascent()), p.runs.front().text, format, 1, false});
      }
      for (const Line& line : lines) {
        const Twips lx = x + kCellPadX + AlignOffset(col.align, inner - line.width);
        for (const Line::Fragment& f : line.fragments) {
          items.emplace_back(TextItem{QRect(lx + f.x, ly, std::max<Twips>(f.width, 1), line.height),
                                      ly + line.ascent, f.text, f.format, 1, f.rightToLeft});
        }
        ly += line.height;
      }
    }
    x += col.width;
  }
  const Twips width = x - at.x();
  if (settings_.tableBorder == TableBorder::BoxRows) {
    items.emplace_back(BoxItem{QRect(at.x(), y, std::max<Twips>(width, 1), height), std::nullopt, true});
  }
  return width;
}

void Document::PrintRow(const Table& table, const std::vector<QString>& cells, const std::optional<QColor>& shade,
                        Twips y, Twips height) {
  std::vector<Item> items;
  const Twips width = RowItems(table, cells, shade, QPoint(x_, y), height, items);
  for (Item& item : items) Add(std::move(item));
  Extend(QRect(x_, y, std::max<Twips>(width, 1), height));
}

Twips Document::MeasureTable(const Table& table) const {
  Twips total = 0;
  if (!table.append && !table.header.empty()) total += RowHeight(table, table.header);
  for (const auto& row : table.body) total += RowHeight(table, row);
  return total;
}

void Document::AddTable(const Table& table) {
  if (table.columns.empty()) return;
  // Each row measured once: the settings it is laid out in stay through the
  // table's page breaks. The header, printed again after each, when first needed.
  std::vector<Twips> heights;
  heights.reserve(table.body.size());
  for (const auto& row : table.body) heights.push_back(RowHeight(table, row));
  std::optional<Twips> measuredHeader;
  const auto headerHeight = [&] {
    if (!measuredHeader) measuredHeader = RowHeight(table, table.header);
    return *measuredHeader;
  };
  // The first row (the header, or the first of the body) kept with the next.
  const bool header = !table.append && !table.header.empty();
  if (!table.append && table.body.size() > (header ? 0 : 1)) {
    KeepTogether(header ? headerHeight() + heights[0] : heights[0] + heights[1]);
  }
  Twips width = 0;
  for (const TableColumn& c : table.columns) width += c.width;
  Twips segmentTop = y_;
  auto closeSegment = [&] {
    if (settings_.tableBorder == TableBorder::Box && y_ > segmentTop) {
      Add(BoxItem{QRect(x_, segmentTop, std::max<Twips>(width, 1), y_ - segmentTop), std::nullopt, true});
    }
  };
  auto printHeader = [&] {
    const Twips h = headerHeight();
    PrintRow(table, table.header, table.headerShade, y_, h);
    y_ += h;
  };
  if (header) {
    if (NeedsBreak(headerHeight())) BreakPage();
    segmentTop = y_;
    printHeader();
  }
  for (std::size_t i = 0; i < table.body.size(); ++i) {
    const Twips h = heights[i];
    if (NeedsBreak(h)) {
      closeSegment();
      BreakPage();
      segmentTop = y_;
      if (!table.header.empty()) printHeader();
    }
    PrintRow(table, table.body[i], table.bodyShade, y_, h);
    y_ += h;
  }
  closeSegment();
}

LaidOutTable Document::LayOutTable(const Table& table) const {
  LaidOutTable laid;
  if (table.columns.empty()) return laid;
  for (const TableColumn& c : table.columns) laid.width += c.width;
  const auto row = [&](const std::vector<QString>& cells, const std::optional<QColor>& shade) {
    const Twips h = RowHeight(table, cells);
    RowItems(table, cells, shade, QPoint(0, laid.height), h, laid.items);
    laid.height += h;
  };
  if (!table.append && !table.header.empty()) row(table.header, table.headerShade);
  for (const auto& cells : table.body) row(cells, table.bodyShade);
  if (settings_.tableBorder == TableBorder::Box && laid.height > 0) {
    laid.items.emplace_back(BoxItem{QRect(0, 0, std::max<Twips>(laid.width, 1), laid.height), std::nullopt, true});
  }
  return laid;
}

LaidOutTable CutTable(const LaidOutTable& table, Twips height) {
  LaidOutTable cut;
  cut.width = table.width;
  if (height <= 0) return cut;
  if (table.height <= height) return table;
  // The lines kept: those whose box ends above the padding of the cut.
  Twips lowest = 0;
  for (const Item& item : table.items) {
    const auto* text = std::get_if<TextItem>(&item);
    if (!text) continue;
    const Twips bottom = text->box.top() + text->box.height();
    if (bottom + kCellPadY <= height) lowest = std::max(lowest, bottom);
  }
  cut.height = lowest > 0 ? std::min(lowest + kCellPadY, height) : 0;
  const QRect kept(QPoint(INT_MIN / 2, INT_MIN / 2), QPoint(INT_MAX / 2, cut.height - 1));
  for (const Item& item : table.items) {
    if (const auto* text = std::get_if<TextItem>(&item)) {
      if (text->box.top() + text->box.height() <= lowest) cut.items.push_back(item);
    } else if (const auto* box = std::get_if<BoxItem>(&item)) {
      const QRect within = box->rect.intersected(kept);
      if (!within.isEmpty()) cut.items.emplace_back(BoxItem{within, box->fill, box->frame});
    } else if (kept.contains(ItemRect(item))) {
      cut.items.push_back(item);
    }
  }
  return cut;
}

void Document::AddTable(const LaidOutTable& table) {
  const QPoint at(x_, y_);
  for (const Item& item : table.items) {
    const QRect rect = ItemRect(item).translated(at);
    if (rect.top() + rect.height() <= -kInkReach || rect.top() >= pageHeight_ + kInkReach) continue;
    Add(Moved(item, at));
  }
  if (table.height > 0) Extend(QRect(x_, y_, std::max<Twips>(table.width, 1), table.height));
  y_ += table.height;
}

// ---- tags ----

void Document::OpenTag(const QString& name) {
  if (pages_.empty() || (!open_ && !overlay_)) return;
  Page& target = Target();
  target.tags.push_back(Tag{name, QRect(x_, y_, 0, 0)});
  const OpenTagRef ref{&target, target.tags.size() - 1};
  openTags_.push_back(ref);
  tagIndex_.emplace(name, ref);
}

void Document::CloseTag() {
  if (!openTags_.empty()) openTags_.pop_back();
}

void Document::AddTag(const QString& name) {
  OpenTag(name);
  CloseTag();
}

bool Document::Earlier(const OpenTagRef& a, const OpenTagRef& b) const {
  if (a.page->number != b.page->number) return a.page->number < b.page->number;
  return a.index < b.index;
}

std::optional<TagHit> Document::FindTag(const QString& prefix) const {
  const OpenTagRef* best = nullptr;
  for (auto it = tagIndex_.lower_bound(prefix); it != tagIndex_.end() && it->first.startsWith(prefix); ++it) {
    if (!best || Earlier(it->second, *best)) best = &it->second;
  }
  if (!best) return std::nullopt;
  const Tag& tag = best->page->tags[best->index];
  return TagHit{tag.name, best->page->number, tag.rect};
}

std::vector<TagHit> Document::TagsWithPrefix(const QString& prefix) const {
  std::vector<OpenTagRef> refs;
  for (auto it = tagIndex_.lower_bound(prefix); it != tagIndex_.end() && it->first.startsWith(prefix); ++it) {
    refs.push_back(it->second);
  }
  std::sort(refs.begin(), refs.end(), [this](const OpenTagRef& a, const OpenTagRef& b) { return Earlier(a, b); });
  std::vector<TagHit> hits;
  hits.reserve(refs.size());
  for (const OpenTagRef& ref : refs) {
    const Tag& tag = ref.page->tags[ref.index];
    hits.push_back(TagHit{tag.name, ref.page->number, tag.rect});
  }
  return hits;
}

QString Document::TagAt(int pageNumber, QPoint point) const {
  if (pageNumber < 1 || pageNumber > pageCount()) return {};
  const Tag* best = nullptr;
  qint64 bestArea = 0;
  for (const Tag& tag : page(pageNumber).tags) {
    if (tag.rect.isEmpty() || !tag.rect.contains(point)) continue;
    const qint64 area = static_cast<qint64>(tag.rect.width()) * tag.rect.height();
    if (!best || area <= bestArea) {
      best = &tag;
      bestArea = area;
    }
  }
  return best ? best->name : QString();
}

// ---- pictures and overlays ----

void Document::DrawPicture(const PicturePtr& picture, const QRect& rect, PictureFit fit) {
  Add(PictureItem{rect, picture ? picture : Picture::FromImage(QImage(), QString()), fit});
}

void Document::BeginOverlay(int pageNumber) {
  if (pageNumber < 1 || pageNumber > pageCount()) return;
  overlay_ = pages_[static_cast<std::size_t>(pageNumber - 1)].get();
}

void Document::EndOverlay() { overlay_ = nullptr; }

void LayOutAsPreface(Document& document, const RichText& text, const QPageSize& paper) {
  const QSizeF size = PaperTwips(paper);
  document.SetPageSize(qRound(size.width()), qRound(size.height()));
  document.StartDoc();
  // Where a heading leaves the text, as on the preface's first page.
  document.SetCurrentY(document.settings().marginTop + 720);
  document.PrintRichText(text);
  document.EndDoc();
}

}  // namespace doc
