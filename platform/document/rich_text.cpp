/*
 * Helpers of the formatted text model: flattening it to plain text, testing for blank content,
 * merging runs, and turning plain text into rich text.
 */
#include "rich_text.h"

#include <QStringList>

namespace platform::doc {

QString RichParagraph::PlainText() const {
  QString out;
  for (const TextRun& run : runs) out += run.text;
  return out;
}

QString RichText::PlainText() const {
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(paragraphs.size()));
  for (const RichParagraph& p : paragraphs) lines << p.PlainText();
  // There is no trailing newline, and a text with no paragraphs gives an empty string.
  return lines.join(QLatin1Char('\n'));
}

// A text with no paragraphs, or only empty runs, also counts as blank.
bool RichText::IsBlank() const {
  for (const RichParagraph& p : paragraphs) {
    for (const TextRun& run : p.runs) {
      for (QChar c : run.text) {
        if (!c.isSpace()) return false;
      }
    }
  }
  return true;
}

void RichText::Normalize() {
  for (RichParagraph& p : paragraphs) {
    std::vector<TextRun> merged;
    for (TextRun& run : p.runs) {
      // Empty runs are skipped before comparing, so two same-format runs separated by an empty run
      // of another format still merge.
      if (run.text.isEmpty()) continue;
      if (!merged.empty() && merged.back().format == run.format) {
        merged.back().text += run.text;
      } else {
        merged.push_back(std::move(run));
      }
    }
    p.runs = std::move(merged);
  }
}

RichText PlainToRich(const QString& text, const CharFormat& format) {
  RichText rich;
  QString normalized = text;
  // "\r\n" is replaced first so it stays one break rather than becoming two.
  normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // split keeps empty parts: "a\n\nb" gives three paragraphs, the middle one with no runs. Empty
  // text gives one empty paragraph.
  for (const QString& line : normalized.split(QLatin1Char('\n'))) {
    RichParagraph p;
    if (!line.isEmpty()) p.runs.push_back({line, format});
    rich.paragraphs.push_back(std::move(p));
  }
  return rich;
}

}  // namespace platform::doc
