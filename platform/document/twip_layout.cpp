#include "twip_layout.h"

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

QList<QTextOption::Tab> TabPositions(const RichParagraph& paragraph, qreal unitsPerTwip) {
  QList<QTextOption::Tab> tabs;
  for (const Twips stop : LineTabStops(paragraph)) tabs.append(QTextOption::Tab(stop * unitsPerTwip, QTextOption::LeftTab));
  return tabs;
}

}  // namespace platform::doc
