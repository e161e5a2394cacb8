#include "twip_layout.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace doc {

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

CellRoom CellParagraphRoom(const TableCell& cell, const RichParagraph& paragraph) {
  // From the left edge of the cell's text; the cell's own edges a gap either side.
  const Twips text = std::max(cell.TextWidth(), 1);
  const Twips gap = std::max(cell.gap, 0);
  const Twips left = std::clamp(paragraph.leftIndent, -gap, text + gap);
  const Twips right = std::clamp(paragraph.rightIndent, -gap, text + gap);
  const Twips width = std::min(std::max(text - left - right, std::min(text, kMinTextWidth)), text + 2 * gap);
  return {std::clamp(left, -gap, text + gap - width), width};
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
