// Formatted text as a rich-text box holds it: paragraphs of runs, each run
// with its own font, size, weight, slant, underline and colour, each
// paragraph with its alignment, indents and spacing. The document prints it
// (Document::PrintRichText); rtf.h reads and writes it as RTF.
#pragma once

#include <QColor>
#include <QString>

#include <vector>

namespace platform::doc {

// Sizes and positions of printed pages are in twips: 1440 to the inch, 20 to the point.
using Twips = int;
inline constexpr Twips kTwipsPerInch = 1440;
inline constexpr Twips kTwipsPerPoint = 20;

// The range of sizes and paragraph indents and spacing a text may have (the
// sizes RTF can write, \fs2 to \fs3276; indents wider than any page):
// the reader, the text box and the printed document keep to it.
inline constexpr double kMinPointSize = 1;
inline constexpr double kMaxPointSize = 1638;
inline constexpr Twips kMaxIndent = 22 * kTwipsPerInch;

enum class Align { Left, Center, Right };

struct CharFormat {
  QString fontName = QStringLiteral("Arial");
  double pointSize = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  QColor color = QColor(0, 0, 0);

  friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

struct TextRun {
  QString text;
  CharFormat format;

  friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct RichParagraph {
  std::vector<TextRun> runs;
  Align align = Align::Left;
  Twips leftIndent = 0;
  Twips rightIndent = 0;
  Twips firstLineIndent = 0;  // relative to leftIndent; negative for a hanging first line
  Twips spaceBefore = 0;
  Twips spaceAfter = 0;

  QString PlainText() const;
  friend bool operator==(const RichParagraph&, const RichParagraph&) = default;
};

struct RichText {
  std::vector<RichParagraph> paragraphs;

  // The text without formatting, paragraphs separated by "\n".
  QString PlainText() const;
  // True when there is no character but white space (a box holding only
  // formatting counts as empty).
  bool IsBlank() const;
  // Adjacent runs of the same format merged, empty runs dropped.
  void Normalize();

  friend bool operator==(const RichText&, const RichText&) = default;
};

// Plain text as rich text: one paragraph per line ("\n", "\r\n" or "\r"), in
// the given format.
RichText PlainToRich(const QString& text, const CharFormat& format = {});

}  // namespace platform::doc
