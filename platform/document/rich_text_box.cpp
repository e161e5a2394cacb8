#include "rich_text_box.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <string>

#include "platform/atomic_file.h"
#include "platform/document/rtf.h"
#include "platform/output_file.h"

namespace platform::doc {
namespace {

// Paragraph margins are kept in points in the box, in twips in RichText.
double ToPoints(Twips t) { return static_cast<double>(t) / kTwipsPerPoint; }
Twips ToTwips(double points) { return static_cast<Twips>(points * kTwipsPerPoint + (points < 0 ? -0.5 : 0.5)); }

QTextCharFormat ToQt(const CharFormat& f) {
  QTextCharFormat q;
  q.setFontFamilies({f.fontName});
  q.setFontPointSize(f.pointSize > 0 ? f.pointSize : 10);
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
  if (q.fontPointSize() > 0) f.pointSize = q.fontPointSize();
  f.bold = q.fontWeight() >= QFont::DemiBold;
  f.italic = q.fontItalic();
  f.underline = q.fontUnderline();
  if (q.foreground().style() != Qt::NoBrush) f.color = q.foreground().color();
  return f;
}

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

// The longest stretch of characters without white space in a paragraph,
// across its runs.
qsizetype LongestWord(const RichParagraph& p) {
  qsizetype longest = 0;
  qsizetype current = 0;
  for (const TextRun& run : p.runs) {
    for (QChar c : run.text) {
      current = c.isSpace() ? 0 : current + 1;
      longest = std::max(longest, current);
    }
  }
  return longest;
}

class ErrorCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "rich text"; }
  std::string message(int value) const override {
    switch (static_cast<RichTextError>(value)) {
      case RichTextError::TooLarge:
        return "it is larger than " + std::to_string(RichTextBox::kMaxFileBytes >> 20) + " MB";
      case RichTextError::TooManyParagraphs:
        return "it has more than " + std::to_string(kMaxFileParagraphs) + " paragraphs";
      case RichTextError::TooManyRuns:
        return "it changes format more than " + std::to_string(kMaxFileRuns) + " times";
      case RichTextError::TooManyCharacters:
        return "it has more than " + std::to_string(kMaxFileCharacters) + " characters";
    }
    return "unreadable text";
  }
  // Each is a file too large to be read, for callers that ask only that.
  std::error_condition default_error_condition(int) const noexcept override {
    return std::make_error_condition(std::errc::file_too_large);
  }
};

}  // namespace

const std::error_category& RichTextErrorCategory() {
  static const ErrorCategory category;
  return category;
}

std::error_code make_error_code(RichTextError e) { return {static_cast<int>(e), RichTextErrorCategory()}; }

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(true);
  SetDefaultFormat(default_);
}

void RichTextBox::SetDefaultFormat(const CharFormat& format) {
  default_ = format;
  QFont font(format.fontName);
  font.setPointSizeF(format.pointSize > 0 ? format.pointSize : 10);
  document()->setDefaultFont(font);
  setCurrentCharFormat(ToQt(format));
}

RichText RichTextBox::Rich() const {
  RichText text;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    RichParagraph p;
    const QTextBlockFormat bf = block.blockFormat();
    p.align = FromQt(bf.alignment());
    p.leftIndent = ToTwips(bf.leftMargin());
    p.rightIndent = ToTwips(bf.rightMargin());
    p.firstLineIndent = ToTwips(bf.textIndent());
    p.spaceBefore = ToTwips(bf.topMargin());
    p.spaceAfter = ToTwips(bf.bottomMargin());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      QString run = fragment.text();
      run.replace(QChar::LineSeparator, QLatin1Char('\n'));
      p.runs.push_back({run, FromQt(fragment.charFormat(), default_)});
    }
    text.paragraphs.push_back(std::move(p));
  }
  text.Normalize();
  return text;
}

void RichTextBox::SetRich(const RichText& text) {
  clear();
  qsizetype longest = 0;
  for (const RichParagraph& p : text.paragraphs) longest = std::max(longest, LongestWord(p));
  setWordWrapMode(longest > kLongestBrokenWord ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
  QTextCursor cursor(document());
  // One edit: the document lays out each paragraph once at the end, not
  // after every run (which costs the square of a paragraph's runs).
  cursor.beginEditBlock();
  bool first = true;
  for (const RichParagraph& p : text.paragraphs) {
    QTextBlockFormat bf;
    bf.setAlignment(ToQt(p.align));
    bf.setLeftMargin(ToPoints(p.leftIndent));
    bf.setRightMargin(ToPoints(p.rightIndent));
    bf.setTextIndent(ToPoints(p.firstLineIndent));
    bf.setTopMargin(ToPoints(p.spaceBefore));
    bf.setBottomMargin(ToPoints(p.spaceAfter));
    if (first) {
      cursor.setBlockFormat(bf);
      first = false;
    } else {
      cursor.insertBlock(bf);
    }
    for (const TextRun& run : p.runs) cursor.insertText(run.text, ToQt(run.format));
  }
  cursor.endEditBlock();
  moveCursor(QTextCursor::Start);
}

bool RichTextBox::IsBlank() const { return toPlainText().trimmed().isEmpty(); }

bool RichTextBox::LoadFile(const QString& path, int plainCodePage, std::error_code& error) {
  // Read through the file calls: a pipe or device is refused, never waited on.
  std::string bytes;
  const auto limit = static_cast<std::size_t>(kMaxFileBytes) + 1;
  switch (files::ReadFile(path.toStdString(), bytes, error, limit)) {
    case files::ReadOutcome::Missing:
      error = std::make_error_code(std::errc::no_such_file_or_directory);
      return false;
    case files::ReadOutcome::Failed: return false;
    case files::ReadOutcome::Read: break;
  }
  if (bytes.size() >= limit) {
    error = RichTextError::TooLarge;
    return false;
  }
  TextLimit exceeded = TextLimit::None;
  const std::optional<RichText> text = ReadRichTextFile(bytes, plainCodePage, default_, DefaultAnsiCodec(), &exceeded);
  if (!text) {
    error = exceeded == TextLimit::Paragraphs ? RichTextError::TooManyParagraphs
            : exceeded == TextLimit::Runs     ? RichTextError::TooManyRuns
                                              : RichTextError::TooManyCharacters;
    return false;
  }
  SetRich(*text);
  return true;
}

WriteResult RichTextBox::SaveFile(const QString& path, int codePage, std::error_code& error) const {
  error = CheckOutputFile(path.toStdString());
  if (error) return WriteResult::Failed;
  std::string bytes;
  if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
    QString plain = Rich().PlainText();
    plain.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    bytes = "\xEF\xBB\xBF" + plain.toStdString();
  } else {
    bytes = WriteRtf(Rich(), codePage);
  }
  return platform::WriteFileAtomically(path.toStdString(), bytes, platform::NewFileAccess::EveryoneReads, &error);
}

}  // namespace platform::doc
