#include "twip_layout.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace doc {

namespace {

// Twips to one unit a paper is defined in. Qt's own conversions round (its
// inches to a hundredth, its points to whole ones), which puts ISO B5 off
// its 176 x 250 mm by up to 2 pt; these are exact (a Didot point, as Qt
// takes it, is 0.376 mm, a Cicero twelve of them).
double TwipsPerUnit(QPageSize::Unit unit) {
  switch (unit) {
    case QPageSize::Millimeter: return kTwipsPerInch / 25.4;
    case QPageSize::Point: return kTwipsPerPoint;
    case QPageSize::Inch: return kTwipsPerInch;
    case QPageSize::Pica: return 12.0 * kTwipsPerPoint;
    case QPageSize::Didot: return 0.376 * kTwipsPerInch / 25.4;
    case QPageSize::Cicero: return 12 * 0.376 * kTwipsPerInch / 25.4;
  }
  return kTwipsPerPoint;
}

}  // namespace

QSizeF PaperTwips(const QPageSize& paper) { return paper.definitionSize() * TwipsPerUnit(paper.definitionUnits()); }

int TwipPixels(const CharFormat& format) {
  const double size = std::clamp(format.pointSize, kMinPointSize, kMaxPointSize);
  return std::max(1, static_cast<int>(std::lround(size * kTwipsPerPoint)));
}

QFont TwipFont(const CharFormat& format, int scale) {
  QFont font(format.fontName);
  const double pixels = static_cast<double>(TwipPixels(format)) / std::max(scale, 1);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  font.setBold(format.bold);
  font.setItalic(format.italic);
  font.setUnderline(format.underline);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

int TwipFontScale(const CharFormat& format) {
  return TwipPixels(format) > kLargestTwipFontPixels ? kLargeFontScale : 1;
}

qreal TwipMetrics::horizontalAdvance(const QString& text) const {
  // A piece of this many characters stays far below the wrap even at the
  // largest font a layout takes (kLargestTwipFontPixels).
  constexpr qsizetype kPiece = 1024;
  if (text.size() <= kPiece) return metrics_.horizontalAdvance(text) * scale_;
  QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
  qreal advance = 0;
  qsizetype from = 0;
  while (from < text.size()) {
    qsizetype to = std::min(from + kPiece, text.size());
    if (to < text.size()) {
      // Pieces end where a letter ends, else (a letter of more marks than a
      // piece holds) at least never between the halves of a pair.
      letters.setPosition(to);
      const qsizetype letter = letters.isAtBoundary() ? to : letters.toPreviousBoundary();
      if (letter > from) {
        to = letter;
      } else if (text.at(to - 1).isHighSurrogate()) {
        --to;
      }
    }
    advance += metrics_.horizontalAdvance(text.mid(from, to - from));
    from = to;
  }
  return advance * scale_;
}

std::vector<std::pair<qsizetype, qsizetype>> UnbreakableStretches(const QString& text) {
  std::vector<std::pair<qsizetype, qsizetype>> stretches;
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  for (qsizetype from = 0; from < text.size();) {
    qsizetype to = breaks.toNextBoundary();
    if (to <= from || to > text.size()) to = text.size();
    qsizetype end = to;
    while (end > from && text[end - 1].isSpace()) --end;
    if (end > from) stretches.emplace_back(from, end);
    from = to;
  }
  return stretches;
}

std::vector<std::pair<qsizetype, qreal>> LetterAdvances(const QString& text, const TwipMetrics& metrics) {
  std::vector<std::pair<qsizetype, qreal>> letters;
  QHash<QStringView, qreal> measured;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = 0; at < text.size();) {
    qsizetype next = finder.toNextBoundary();
    if (next <= at || next > text.size()) next = text.size();
    const QStringView letter = QStringView(text).sliced(at, next - at);
    auto known = measured.constFind(letter);
    if (known == measured.constEnd()) known = measured.insert(letter, metrics.horizontalAdvance(letter.toString()));
    letters.emplace_back(next, *known);
    at = next;
  }
  return letters;
}

std::vector<TableCell> RowCells(std::span<const RichParagraph> row) {
  std::vector<TableCell> cells;
  for (const RichParagraph& p : row) {
    if (p.cell && (cells.empty() || cells.back().column != p.cell->column)) cells.push_back(*p.cell);
  }
  return cells;
}

bool RunsRightToLeft(const RichParagraph& paragraph) {
  if (paragraph.direction != Direction::Auto) return paragraph.direction == Direction::RightToLeft;
  return paragraph.PlainText().isRightToLeft();
}

ParagraphRoom IndentedRoom(const RichParagraph& paragraph, Twips text, Twips reach) {
  const Twips room = std::max(text, 0);
  const Twips lo = -std::max(reach, 0);
  const Twips least = std::max((room + 1) / 2, std::min(room, kMinTextWidth));
  // The paragraph laid out the one way or the other: its first line begins
  // at the side where its lines begin.
  const auto laid = [&](bool rightToLeft) -> ParagraphRoom {
    // The edges first: no indent takes a line past `reach` outside the room.
    const Twips left = std::max(paragraph.leftIndent, lo);
    const Twips right = std::max(paragraph.rightIndent, lo);
    const Twips near = rightToLeft ? right : left;
    const Twips first = std::max(paragraph.firstLineIndent, lo - near);
    // Then the width: every line, the first too, keeps `least`. Indents
    // that would take more all give way in proportion, so that the
    // paragraph keeps its shape.
    const Twips taken = std::max(left + right, left + right + first);
    if (room - taken >= least) return {left, room - left - right, first};
    // Rounded down: the lines keep `least`, and an edge in the reach
    // outside the room stays within it.
    const auto shared = [&](Twips indent) {
      const std::int64_t n = std::int64_t{indent} * (room - least);
      return static_cast<Twips>(n >= 0 ? n / taken : -((-n + taken - 1) / taken));
    };
    const Twips l = shared(left);
    const Twips r = shared(right);
    const Twips begins = shared(near + first);
    return {l, room - l - r, begins - (rightToLeft ? r : l)};
  };
  // The way the paragraph runs is looked for only where it matters.
  const ParagraphRoom fromLeft = laid(false);
  const ParagraphRoom fromRight = laid(true);
  return fromLeft == fromRight || !RunsRightToLeft(paragraph) ? fromLeft : fromRight;
}

ParagraphRoom CellParagraphRoom(const TableCell& cell, const RichParagraph& paragraph) {
  // From the left edge of the cell's text; the cell's own edges a gap either side.
  return IndentedRoom(paragraph, std::max(cell.TextWidth(), 1), std::max(cell.gap, 0));
}

LetterFit FitLetters(Twips width, double widestLetter) {
  const double needed = std::max(widestLetter, static_cast<double>(kMinTextWidth));
  if (width >= needed) return {1.0, width};
  const double scale = std::max(width, 1) / needed;
  return {scale, static_cast<Twips>(std::ceil(needed))};
}

QList<QTextOption::Tab> TabPositions(const RichParagraph& paragraph, qreal unitsPerTwip) {
  QList<QTextOption::Tab> tabs;
  for (const Twips stop : LineTabStops(paragraph)) tabs.append(QTextOption::Tab(stop * unitsPerTwip, QTextOption::LeftTab));
  return tabs;
}

}  // namespace doc
