#include "rich_text_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/atomic_file.h"
#include "platform/document/layout_probe.h"
#include "platform/document/rtf.h"
#include "platform/document/text_extent.h"
#include "platform/output_file.h"

namespace platform::doc {
namespace {

// Paragraph margins are kept in points in the box, in twips in RichText;
// from the box (a paste may bring any value) they are kept to the range a
// text may have.
double ToPoints(Twips t) { return static_cast<double>(t) / kTwipsPerPoint; }
Twips ToTwips(double points, Twips lowest) {
  if (!std::isfinite(points)) return 0;
  const double twips = std::clamp(points * kTwipsPerPoint, static_cast<double>(lowest), static_cast<double>(kMaxIndent));
  return static_cast<Twips>(std::lround(twips));
}
Twips IndentTwips(double points) { return ToTwips(points, -kMaxIndent); }
Twips SpacingTwips(double points) { return ToTwips(points, 0); }

// A size within the range a text may have; 10 points where there is none.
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

QTextBlockFormat ToQt(const RichParagraph& p) {
  QTextBlockFormat bf;
  bf.setAlignment(ToQt(p.align));
  bf.setLeftMargin(ToPoints(p.leftIndent));
  bf.setRightMargin(ToPoints(p.rightIndent));
  bf.setTextIndent(ToPoints(p.firstLineIndent));
  bf.setTopMargin(ToPoints(p.spaceBefore));
  bf.setBottomMargin(ToPoints(p.spaceAfter));
  return bf;
}

// A paragraph without runs in the box's paragraph format.
RichParagraph FromQt(const QTextBlockFormat& bf) {
  RichParagraph p;
  p.align = FromQt(bf.alignment());
  p.leftIndent = IndentTwips(bf.leftMargin());
  p.rightIndent = IndentTwips(bf.rightMargin());
  p.firstLineIndent = IndentTwips(bf.textIndent());
  p.spaceBefore = SpacingTwips(bf.topMargin());
  p.spaceAfter = SpacingTwips(bf.bottomMargin());
  return p;
}

// The text of a document in the formats RichText holds; pictures and other
// objects (which a paste may bring) are left out.
RichText RichOf(const QTextDocument& document, const CharFormat& fallback) {
  RichText text;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    RichParagraph p = FromQt(block.blockFormat());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      QString run = fragment.text();
      run.remove(QChar::ObjectReplacementCharacter);
      run.replace(QChar::LineSeparator, QLatin1Char('\n'));
      p.runs.push_back({run, FromQt(fragment.charFormat(), fallback)});
    }
    text.paragraphs.push_back(std::move(p));
  }
  text.Normalize();
  return text;
}

// Inserts the paragraphs at the cursor, in one edit: the first one's runs
// join the cursor's paragraph, which keeps its format unless
// `firstFormatToo`; each other one begins a paragraph of its own.
void InsertParagraphs(QTextCursor& cursor, const RichText& text, bool firstFormatToo) {
  cursor.beginEditBlock();
  bool first = true;
  for (const RichParagraph& p : text.paragraphs) {
    if (!first) {
      cursor.insertBlock(ToQt(p));
    } else if (firstFormatToo) {
      cursor.setBlockFormat(ToQt(p));
    }
    first = false;
    for (const TextRun& run : p.runs) cursor.insertText(run.text, ToQt(run.format));
  }
  cursor.endEditBlock();
}

// A document that fetches nothing: a style sheet or picture that pasted
// HTML names (a device, a pipe, a huge file) is never read.
class InertDocument final : public QTextDocument {
 protected:
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

std::error_code ErrorOf(LayoutLimit limit) {
  switch (limit) {
    case LayoutLimit::Length: return RichTextError::TooLong;
    case LayoutLimit::Glyphs: return RichTextError::TooManyGlyphs;
    case LayoutLimit::None: break;
  }
  return {};
}

// A limit of the reading; Length: `layout`, the judge's.
std::error_code ErrorOf(TextLimit limit, LayoutLimit layout = LayoutLimit::Length) {
  switch (limit) {
    case TextLimit::Paragraphs: return RichTextError::TooManyParagraphs;
    case TextLimit::Runs: return RichTextError::TooManyRuns;
    case TextLimit::Characters: return RichTextError::TooManyCharacters;
    case TextLimit::Fonts: return RichTextError::TooManyFonts;
    case TextLimit::Length: return ErrorOf(layout);
    case TextLimit::None: break;
  }
  return {};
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
      case RichTextError::TooManyFonts:
        return "it uses more than " + std::to_string(kMaxFileFonts) + " fonts and sizes";
      case RichTextError::TooLong:
        return "it would be more than " + std::to_string(kMaxTextPages) + " pages long";
      case RichTextError::TooManyGlyphs:
        return "it has more than " + std::to_string(kMaxTextGlyphs) + " different characters in its fonts and sizes";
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
  KeepMeasuredWidth();
  // Typing keeps track of the length it adds; any other change is measured again.
  connect(document(), &QTextDocument::contentsChanged, this, [this] {
    if (!typing_) length_ = -1;
  });
}

void RichTextBox::KeepMeasuredWidth() {
  // Lines never narrower than those a text's length is measured in.
  const double inches = static_cast<double>(kMeasureWidth) / kTwipsPerInch;
  const int lines = static_cast<int>(std::ceil(inches * logicalDpiX()));
  const int margins = 2 * frameWidth() + 2 * static_cast<int>(std::ceil(document()->documentMargin())) +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  setMinimumWidth(lines + margins);
}

void RichTextBox::changeEvent(QEvent* event) {
  QTextEdit::changeEvent(event);
  if (event->type() == QEvent::StyleChange) KeepMeasuredWidth();
}

void RichTextBox::SetDefaultFormat(const CharFormat& format) {
  default_ = format;
  QFont font(format.fontName);
  font.setPointSizeF(PointSize(format.pointSize));
  document()->setDefaultFont(font);
  setCurrentCharFormat(ToQt(format));
}

RichText RichTextBox::Rich() const { return RichOf(*document(), default_); }

void RichTextBox::SetRich(const RichText& text) {
  clear();
  qsizetype longest = 0;
  for (const RichParagraph& p : text.paragraphs) longest = std::max(longest, LongestWord(p));
  setWordWrapMode(longest > kLongestBrokenWord ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
  // One edit: the document lays out each paragraph once at the end, not
  // after every run (which costs the square of a paragraph's runs).
  QTextCursor cursor(document());
  InsertParagraphs(cursor, text, true);
  moveCursor(QTextCursor::Start);
}

bool RichTextBox::IsBlank() const { return toPlainText().trimmed().isEmpty(); }

std::error_code RichTextBox::CheckText(const RichText& text) {
  const TextLimit exceeded = ExceededLimit(text);
  if (exceeded != TextLimit::None) return ErrorOf(exceeded);
  return ErrorOf(ExceededLayoutLimit(text));
}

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
  // Measured as it is read: a text too long is refused where it grows too long.
  TextHeight height;
  LayoutLimit layout = LayoutLimit::None;
  TextLimit exceeded = TextLimit::None;
  const std::optional<RichText> text =
      ReadRichTextFile(bytes, plainCodePage, default_, DefaultAnsiCodec(), &exceeded, [&](const RichParagraph& p) {
        layout = height.Add(p);
        return layout == LayoutLimit::None;
      });
  if (!text) {
    error = ErrorOf(exceeded, layout);
    return false;
  }
  error = ProbeLayout(*text, *this);
  if (error) return false;
  SetRich(*text);
  return true;
}

std::optional<RichText> RichTextBox::FromMimeData(const QMimeData* source, std::error_code& error) const {
  const auto tooLarge = [&error](qsizetype size) {
    if (size <= kMaxFileBytes) return false;
    error = RichTextError::TooLarge;
    return true;
  };
  // The kinds a text box takes, in the order it prefers them.
  const QStringList formats = source->formats();
  InertDocument rich;
  if (!formats.isEmpty() && formats.front() == QStringLiteral("text/markdown")) {
    const QByteArray markdown = source->data(QStringLiteral("text/markdown"));
    if (tooLarge(markdown.size())) return std::nullopt;
    rich.setMarkdown(QString::fromUtf8(markdown));
  } else if (acceptRichText() && source->hasFormat(QStringLiteral("application/x-qrichtext"))) {
    const QByteArray html = source->data(QStringLiteral("application/x-qrichtext"));
    if (tooLarge(html.size())) return std::nullopt;
    rich.setHtml(QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />") + QString::fromUtf8(html));
  } else if (acceptRichText() && source->hasHtml()) {
    const QString html = source->html();
    if (tooLarge(html.size())) return std::nullopt;
    rich.setHtml(html);
  } else {
    // Plain text takes the format at the cursor, each line a paragraph like the cursor's.
    const QString plain = source->text();
    if (plain.isEmpty() || tooLarge(plain.size())) return std::nullopt;
    const QTextCursor cursor = textCursor();
    RichText text = PlainToRich(plain, FromQt(cursor.charFormat(), default_));
    const RichParagraph like = FromQt(cursor.blockFormat());
    for (RichParagraph& p : text.paragraphs) {
      std::vector<TextRun> runs = std::move(p.runs);
      p = like;
      p.runs = std::move(runs);
    }
    return text;
  }
  return RichOf(rich, default_);
}

void RichTextBox::insertFromMimeData(const QMimeData* source) {
  if (!source || isReadOnly()) return;
  std::error_code error;
  const std::optional<RichText> pasted = FromMimeData(source, error);
  if (!error && pasted) {
    // The content with the text added (what it replaces still counted).
    RichText whole = Rich();
    whole.paragraphs.insert(whole.paragraphs.end(), pasted->paragraphs.begin(), pasted->paragraphs.end());
    error = CheckText(whole);
    if (!error) error = ProbeLayout(whole, *this);
  }
  if (error) {
    if (onInsertRefused) onInsertRefused(error);
    return;
  }
  if (!pasted || pasted->paragraphs.empty()) return;
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  InsertParagraphs(cursor, *pasted, false);
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
  length_ = -1;
}

bool RichTextBox::RoomToType(bool newParagraph) {
  // The most a key adds: a line of the font at the cursor, and a new
  // paragraph's spacing.
  const QTextCursor cursor = textCursor();
  double adds = EstimateLineHeight(FromQt(cursor.charFormat(), default_));
  if (newParagraph) {
    const RichParagraph p = FromQt(cursor.blockFormat());
    adds += p.spaceBefore + p.spaceAfter;
  }
  if (length_ < 0 || length_ + adds > kMaxTextLength) length_ = EstimateTextHeight(Rich());
  if (length_ + adds > kMaxTextLength) return false;
  length_ += adds;
  return true;
}

void RichTextBox::keyPressEvent(QKeyEvent* event) {
  const bool newParagraph = event->matches(QKeySequence::InsertParagraphSeparator);
  const bool newLine = newParagraph || event->matches(QKeySequence::InsertLineSeparator);
  // A key with Ctrl (not AltGr, which some systems send as Ctrl and Alt) is
  // a command, not a character.
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const bool command = (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) && !(modifiers & Qt::AltModifier);
  const QString typed = event->text();
  const bool types = !isReadOnly() && (newLine || (!command && !typed.isEmpty() &&
                                                        (typed.front().isPrint() || typed.front() == QLatin1Char('\t'))));
  if (types && !RoomToType(newParagraph)) {
    QApplication::beep();
    event->accept();
    return;
  }
  // Typing, deleting and moving leave the length an upper bound; undo and
  // redo may bring back any earlier text.
  const bool keepsLength = !event->matches(QKeySequence::Undo) && !event->matches(QKeySequence::Redo);
  const QScopedValueRollback<bool> typing(typing_, keepsLength);
  QTextEdit::keyPressEvent(event);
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
