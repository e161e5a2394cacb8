#include "twip_layout.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace platform::doc {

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

QList<QTextOption::Tab> TabPositions(const RichParagraph& paragraph, qreal unitsPerTwip) {
  QList<QTextOption::Tab> tabs;
  for (const Twips stop : LineTabStops(paragraph)) tabs.append(QTextOption::Tab(stop * unitsPerTwip, QTextOption::LeftTab));
  return tabs;
}

}  // namespace platform::doc
