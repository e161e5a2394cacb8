#include "rich_text_document.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "platform/document/text_limits.h"
#include "platform/document/twip_layout.h"

namespace platform::doc {
namespace {

// A paragraph's indents, spacing and tab stops are kept in twips in
// RichText, in a document's pixels in a QTextDocument: a box's own pixels
// (`pixelsPerTwip`, from its dots to the inch), so that they stand where
// they print, in inches; a document read from pasted HTML or Markdown in
// CSS pixels, 96 to the inch, as Qt reads (and writes) a length. From a
// document (a paste may bring any value) they are kept to the range a text
// may have.
double ToPixels(Twips t, double pixelsPerTwip) { return t * pixelsPerTwip; }
Twips ToTwips(double pixels, double pixelsPerTwip, Twips lowest) {
  const double twips = pixels / pixelsPerTwip;
  if (!std::isfinite(twips)) return 0;
  const double kept = std::clamp(twips, static_cast<double>(lowest), static_cast<double>(kMaxIndent));
  return static_cast<Twips>(std::lround(kept));
}
Twips IndentTwips(double pixels, double pixelsPerTwip) { return ToTwips(pixels, pixelsPerTwip, -kMaxIndent); }
Twips SpacingTwips(double pixels, double pixelsPerTwip) { return ToTwips(pixels, pixelsPerTwip, 0); }

Qt::Alignment ToQt(Align a) {
  switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
  }
  return Qt::AlignLeft;
}

Align FromQt(Qt::Alignment a) {
  if (a & Qt::AlignHCenter) return Align::Center;
  if (a & Qt::AlignRight) return Align::Right;
  return Align::Left;
}

// A paragraph's own tab stops, in twips from the text's edge as the text
// gave them (RichParagraph::tabStops). The block's tab positions are what
// its layout takes (pixels from where each line begins, TabPositions): a
// hanging indent's stop joins them and a stop before the first line's
// beginning leaves them, so the stops themselves are kept beside them.
constexpr int kTabStopsProperty = QTextFormat::UserProperty + 1;

// The runs of a block's fragments, every character as the document holds
// it (a box's count is of what it holds), or of their stretch from `from`
// to `to`. In a table's cell, a tab or a line break would break the row it
// becomes (below): each is a space there.
void AppendRuns(const QTextBlock& block, const CharFormat& fallback, bool inCell, std::vector<TextRun>& runs,
                int from = 0, int to = std::numeric_limits<int>::max()) {
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid()) continue;
    const int start = std::max(fragment.position(), from);
    const int end = std::min(fragment.position() + fragment.length(), to);
    if (start >= end) continue;
    QString run = fragment.text().mid(start - fragment.position(), end - start);
    if (inCell) run.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QChar::LineSeparator, QLatin1Char(' '));
    runs.push_back({run, FromQt(fragment.charFormat(), fallback)});
  }
}

// What Word leaves between the text of two cells of a table by default.
constexpr Twips kColumnGap = 216;

// The outermost table that holds the block, if any.
QTextTable* OutermostTable(const QTextBlock& block) {
  QTextTable* outermost = nullptr;
  for (QTextFrame* frame = QTextCursor(block).currentFrame(); frame; frame = frame->parentFrame()) {
    if (auto* table = qobject_cast<QTextTable*>(frame)) outermost = table;
  }
  return outermost;
}

// A table (pasted HTML or Markdown) as a text box holds a table read from
// RTF: a paragraph for each row, its cells' text one after the other with a
// tab between two cells (a cell that a span covers is empty; the blocks of
// a cell, and of tables within it, joined by spaces), and a tab stop where
// each column begins: after the widest text of the column before it (of
// its cells that span no other) and a gap, as the printed page measures
// the text.
std::vector<RichParagraph> RowsOf(const QTextTable& table, const CharFormat& fallback) {
  const QTextDocument& document = *table.document();
  const int columns = table.columns();
  // Each font measured once (a large one smaller, and scaled up).
  std::map<FontKey, std::pair<QFontMetricsF, int>> fonts;
  const auto width = [&fonts](const TextRun& run) {
    auto font = fonts.find(FontKeyOf(run.format));
    if (font == fonts.end()) {
      const int scale = TwipFontScale(run.format);
      font = fonts.try_emplace(FontKeyOf(run.format), QFontMetricsF(TwipFont(run.format, scale)), scale).first;
    }
    return font->second.first.horizontalAdvance(run.text) * font->second.second;
  };
  std::vector<double> widths(static_cast<std::size_t>(std::max(columns, 0)), 0);
  std::vector<RichParagraph> rows;
  for (int r = 0; r < table.rows(); ++r) {
    RichParagraph row;
    for (int c = 0; c < columns; ++c) {
      if (c > 0) row.runs.push_back({QStringLiteral("\t"), row.runs.empty() ? fallback : row.runs.back().format});
      const QTextTableCell cell = table.cellAt(r, c);
      if (!cell.isValid() || cell.row() != r || cell.column() != c) continue;
      const std::size_t first = row.runs.size();
      for (QTextBlock block = document.findBlock(cell.firstPosition());
           block.isValid() && block.position() <= cell.lastPosition(); block = block.next()) {
        if (row.runs.size() > first) row.runs.push_back({QStringLiteral(" "), row.runs.back().format});
        AppendRuns(block, fallback, true, row.runs);
      }
      if (cell.columnSpan() > 1) continue;  // it reaches past its column
      double wide = 0;
      for (std::size_t i = first; i < row.runs.size(); ++i) wide += width(row.runs[i]);
      widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)], wide);
    }
    rows.push_back(std::move(row));
  }
  std::vector<Twips> stops;
  double at = 0;
  for (std::size_t c = 0; c + 1 < widths.size() && at <= kMaxIndent; ++c) {
    at += widths[c] + kColumnGap;
    if (at <= kMaxIndent) stops.push_back(static_cast<Twips>(std::ceil(at)));
  }
  stops = KeptTabStops(std::move(stops));
  for (RichParagraph& row : rows) row.tabStops = stops;
  return rows;
}

}  // namespace

double PointSize(double points) {
  return std::isfinite(points) && points > 0 ? std::clamp(points, kMinPointSize, kMaxPointSize) : 10;
}

QTextCharFormat ToQt(const CharFormat& f) {
  QTextCharFormat q;
  q.setFontFamilies({f.fontName});
  q.setFontPointSize(PointSize(f.pointSize));
  q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
  q.setFontItalic(f.italic);
  q.setFontUnderline(f.underline);
  q.setForeground(f.color);
  return q;
}

CharFormat FromQt(const QTextCharFormat& q, const CharFormat& fallback) {
  CharFormat f = fallback;
  const QStringList families = q.fontFamilies().toStringList();
  if (!families.isEmpty() && !families.front().isEmpty()) f.fontName = families.front();
  if (q.fontPointSize() > 0) f.pointSize = PointSize(q.fontPointSize());
  f.bold = q.fontWeight() >= QFont::DemiBold;
  f.italic = q.fontItalic();
  f.underline = q.fontUnderline();
  if (q.foreground().style() != Qt::NoBrush) f.color = q.foreground().color();
  return f;
}

QTextBlockFormat ToQt(const RichParagraph& p, double pixelsPerTwip) {
  QTextBlockFormat bf;
  bf.setAlignment(ToQt(p.align));
  // Said only where the text says it: otherwise the box takes the way the
  // first letter runs, as it does for what is typed.
  if (p.direction != Direction::Auto) {
    bf.setLayoutDirection(p.direction == Direction::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  }
  bf.setLeftMargin(ToPixels(p.leftIndent, pixelsPerTwip));
  bf.setRightMargin(ToPixels(p.rightIndent, pixelsPerTwip));
  bf.setTextIndent(ToPixels(p.firstLineIndent, pixelsPerTwip));
  bf.setTopMargin(ToPixels(p.spaceBefore, pixelsPerTwip));
  bf.setBottomMargin(ToPixels(p.spaceAfter, pixelsPerTwip));
  const std::vector<Twips> stops = KeptTabStops(p.tabStops);
  bf.setTabPositions(TabPositions(p, pixelsPerTwip));
  if (!stops.empty()) bf.setProperty(kTabStopsProperty, QVariant::fromValue(QList<int>(stops.begin(), stops.end())));
  return bf;
}

RichParagraph FromQt(const QTextBlockFormat& bf, double pixelsPerTwip) {
  RichParagraph p;
  p.align = FromQt(bf.alignment());
  if (bf.hasProperty(QTextFormat::LayoutDirection)) {
    switch (bf.layoutDirection()) {
      case Qt::LeftToRight: p.direction = Direction::LeftToRight; break;
      case Qt::RightToLeft: p.direction = Direction::RightToLeft; break;
      case Qt::LayoutDirectionAuto: break;
    }
  }
  p.leftIndent = IndentTwips(bf.leftMargin(), pixelsPerTwip);
  p.rightIndent = IndentTwips(bf.rightMargin(), pixelsPerTwip);
  p.firstLineIndent = IndentTwips(bf.textIndent(), pixelsPerTwip);
  p.spaceBefore = SpacingTwips(bf.topMargin(), pixelsPerTwip);
  p.spaceAfter = SpacingTwips(bf.bottomMargin(), pixelsPerTwip);
  const QList<int> stops = bf.property(kTabStopsProperty).value<QList<int>>();
  p.tabStops = KeptTabStops(std::vector<Twips>(stops.begin(), stops.end()));
  return p;
}

RichText RichOf(const QTextDocument& document, const CharFormat& fallback, double pixelsPerTwip, int from, int to) {
  RichText text;
  // A box's own text holds no table (nor any other frame): only what a paste brings may.
  const bool frames = !document.rootFrame()->childFrames().isEmpty();
  for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
    if (const QTextTable* table = frames ? OutermostTable(block) : nullptr) {
      for (RichParagraph& row : RowsOf(*table, fallback)) text.paragraphs.push_back(std::move(row));
      while (block.next().isValid() && block.next().position() <= table->lastPosition()) block = block.next();
      continue;
    }
    RichParagraph p = FromQt(block.blockFormat(), pixelsPerTwip);
    AppendRuns(block, fallback, false, p.runs, from, to);
    text.paragraphs.push_back(std::move(p));
  }
  text.Normalize();
  return text;
}

void InsertParagraphs(QTextCursor& cursor, const RichText& text, bool firstFormatToo, double pixelsPerTwip) {
  cursor.beginEditBlock();
  bool first = true;
  for (const RichParagraph& p : text.paragraphs) {
    if (!first) {
      cursor.insertBlock(ToQt(p, pixelsPerTwip));
    } else if (firstFormatToo) {
      cursor.setBlockFormat(ToQt(p, pixelsPerTwip));
    }
    first = false;
    for (const TextRun& run : p.runs) cursor.insertText(run.text, ToQt(run.format));
  }
  cursor.endEditBlock();
}

}  // namespace platform::doc
