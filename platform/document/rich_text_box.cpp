#include "rich_text_box.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "platform/atomic_file.h"
#include "platform/document/layout_probe.h"
#include "platform/document/rtf.h"
#include "platform/document/text_extent.h"
#include "platform/document/text_limits.h"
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
    case LayoutLimit::FallbackFonts: return RichTextError::TooManyFallbackFonts;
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
    case TextLimit::FontName: return RichTextError::FontNameTooLong;
    case TextLimit::BidiControls: return RichTextError::TooManyBidiControls;
    case TextLimit::Length: return ErrorOf(layout);
    case TextLimit::None: break;
  }
  return {};
}

// True when each count keeps within its limit.
bool WithinLimits(std::size_t paragraphs, std::size_t runs, std::size_t characters, std::size_t fonts,
                  std::size_t bidi, std::size_t glyphs, std::size_t fallbackFonts, double length) {
  return paragraphs <= kMaxFileParagraphs && runs <= kMaxFileRuns && characters <= kMaxFileCharacters &&
         fonts <= kMaxFileFonts && bidi <= kMaxBidiControls && glyphs <= kMaxTextGlyphs &&
         fallbackFonts <= kMaxFallbackFonts && length <= kMaxTextLength;
}

bool HasLineEnd(const QString& text) { return HasParagraphEnd(text) || text.contains(QChar::LineSeparator); }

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
      case RichTextError::FontNameTooLong:
        return "it names a font longer than " + std::to_string(kMaxFontNameLength) + " characters";
      case RichTextError::TooManyBidiControls:
        return "it has more than " + std::to_string(kMaxBidiControls) + " marks of writing direction";
      case RichTextError::TooManyFallbackFonts:
        return "it writes scripts that no installed font holds in more than " + std::to_string(kMaxFallbackFonts) +
               " fonts and sizes";
      case RichTextError::HtmlTooLarge:
        return "its HTML is larger than " + std::to_string(RichTextBox::kMaxPastedHtml >> 20) + " MB";
      case RichTextError::HtmlTooDeep:
        return "its HTML nests more than " + std::to_string(RichTextBox::kMaxHtmlDepth) + " elements deep";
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
  // An edit the gate judged keeps the cost it counted; any other change is
  // counted again.
  connect(document(), &QTextDocument::contentsChanged, this, [this] {
    if (!gated_) cost_.reset();
  });
}

void RichTextBox::KeepMeasuredWidth() {
  // Lines never narrower than those a text's length is measured in.
  const double inches = static_cast<double>(kMeasureWidth) / kTwipsPerInch;
  const int lines = static_cast<int>(std::ceil(inches * logicalDpiX()));
  const int margins = 2 * frameWidth() + 2 * static_cast<int>(std::ceil(document()->documentMargin())) +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  setMinimumWidth(lines + margins);
  // Tab stops where the estimate puts them.
  setTabStopDistance(static_cast<double>(kTabStop) * logicalDpiX() / kTwipsPerInch);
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
  FollowWrapRule(text);
  // One edit: the document lays out each paragraph once at the end, not
  // after every run (which costs the square of a paragraph's runs).
  QTextCursor cursor(document());
  InsertParagraphs(cursor, text, true);
  moveCursor(QTextCursor::Start);
}

bool RichTextBox::IsBlank() const { return toPlainText().trimmed().isEmpty(); }

void RichTextBox::WrapOnlyBetweenWords(bool only) {
  const QTextOption::WrapMode mode = only ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere;
  if (wordWrapMode() != mode) setWordWrapMode(mode);
}

void RichTextBox::FollowWrapRule(const RichText& text) {
  qsizetype longest = 0;
  for (const RichParagraph& p : text.paragraphs) longest = std::max(longest, LongestWord(p));
  WrapOnlyBetweenWords(longest > kLongestBrokenWord);
}

std::error_code RichTextBox::Count(const RichText& text, Cost& cost) {
  TextTally tally;
  for (const RichParagraph& p : text.paragraphs) tally.Add(p);
  if (const TextLimit exceeded = tally.Verdict(); exceeded != TextLimit::None) return ErrorOf(exceeded);
  TextHeight height;
  LayoutLimit layout = LayoutLimit::None;
  for (const RichParagraph& p : text.paragraphs) {
    if ((layout = height.Add(p)) != LayoutLimit::None) break;
  }
  cost = {tally.paragraphs(), tally.runs(),    tally.characters(),    tally.fonts(),      tally.bidiControls(),
          height.glyphs(),    height.fallbackFonts(), height.height(), height.tallestLine()};
  return ErrorOf(layout);
}

std::error_code RichTextBox::CheckText(const RichText& text) {
  Cost cost;
  return Count(text, cost);
}

std::error_code RichTextBox::Judge(const std::function<void(QTextCursor&)>& edit, RichText& after, Cost& cost) const {
  // On a copy, which has no layout: nothing is laid out however large the
  // content grows.
  const std::unique_ptr<QTextDocument> copy(document()->clone());
  const QTextCursor at = textCursor();
  QTextCursor cursor(copy.get());
  cursor.setPosition(at.anchor());
  cursor.setPosition(at.position(), QTextCursor::KeepAnchor);
  edit(cursor);
  after = RichOf(*copy, default_);
  return Count(after, cost);
}

std::error_code RichTextBox::CheckEdit(const std::function<void(QTextCursor&)>& edit) const {
  RichText after;
  Cost cost;
  return Judge(edit, after, cost);
}

std::error_code RichTextBox::Admit(const std::function<void(QTextCursor&)>& edit, LayoutCheck check) {
  RichText after;
  Cost cost;
  if (const std::error_code error = Judge(edit, after, cost)) return error;
  if (check == LayoutCheck::Whole) {
    if (const std::error_code error = ProbeLayout(after, *this)) return error;
  }
  FollowWrapRule(after);
  cost_ = cost;
  return {};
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
  // HTML and Markdown are bounded before they are parsed.
  const auto unfit = [&error](const QString& markup, bool html) {
    if (markup.size() > kMaxPastedHtml) {
      error = RichTextError::HtmlTooLarge;
    } else if (html && HtmlNestsDeeper(markup, kMaxHtmlDepth)) {
      error = RichTextError::HtmlTooDeep;
    }
    return static_cast<bool>(error);
  };
  // The kinds a text box takes, in the order it prefers them.
  const QStringList formats = source->formats();
  InertDocument rich;
  if (!formats.isEmpty() && formats.front() == QStringLiteral("text/markdown")) {
    const QByteArray bytes = source->data(QStringLiteral("text/markdown"));
    if (tooLarge(bytes.size())) return std::nullopt;
    const QString markdown = QString::fromUtf8(bytes);
    if (unfit(markdown, false)) return std::nullopt;
    rich.setMarkdown(markdown);
  } else if (acceptRichText() && source->hasFormat(QStringLiteral("application/x-qrichtext"))) {
    const QByteArray bytes = source->data(QStringLiteral("application/x-qrichtext"));
    if (tooLarge(bytes.size())) return std::nullopt;
    const QString html = QString::fromUtf8(bytes);
    if (unfit(html, true)) return std::nullopt;
    rich.setHtml(QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />") + html);
  } else if (acceptRichText() && source->hasHtml()) {
    const QString html = source->html();
    if (tooLarge(html.size()) || unfit(html, true)) return std::nullopt;
    rich.setHtml(html);
  } else {
    // Plain text takes the format at the cursor, each line a paragraph like
    // the cursor's; counted before a paragraph is made.
    const QString plain = source->text();
    if (plain.isEmpty() || tooLarge(plain.size())) return std::nullopt;
    const QTextCursor cursor = textCursor();
    const CharFormat format = FromQt(cursor.charFormat(), default_);
    if (const TextLimit limit = ExceededPlainLimit(plain, format); limit != TextLimit::None) {
      error = ErrorOf(limit);
      return std::nullopt;
    }
    RichText text = PlainToRich(plain, format);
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
  // Qt drops through here too, but only after it has taken a moved text
  // away; dropEvent moves within the box itself.
  InsertMime(source, dropping_ ? Road::Drop : Road::Paste);
}

bool RichTextBox::InsertMime(const QMimeData* source, Road road, const std::optional<QTextCursor>& moveFrom) {
  if (!source || isReadOnly()) return false;
  std::error_code error;
  const std::optional<RichText> pasted = FromMimeData(source, error);
  if (!error && (!pasted || pasted->paragraphs.empty())) return false;
  const int from = moveFrom ? moveFrom->selectionStart() : 0;
  const int to = moveFrom ? moveFrom->selectionEnd() : 0;
  const auto insert = [&pasted, &moveFrom, from, to](QTextCursor& cursor) {
    cursor.beginEditBlock();
    if (moveFrom) {
      // The drop's place follows the text taken away before it.
      QTextCursor taken(cursor.document());
      taken.setPosition(from);
      taken.setPosition(to, QTextCursor::KeepAnchor);
      cursor.clearSelection();
      taken.removeSelectedText();
    }
    cursor.removeSelectedText();
    InsertParagraphs(cursor, *pasted, false);
    cursor.endEditBlock();
  };
  // A paste or drop is also laid out whole, as the box will hold it.
  if (!error) error = Admit(insert, LayoutCheck::Whole);
  if (error) {
    if (onInsertRefused) onInsertRefused(error, road);
    return false;
  }
  QTextCursor cursor = textCursor();
  {
    const QScopedValueRollback<bool> gated(gated_, true);
    insert(cursor);
  }
  setTextCursor(cursor);
  ensureCursorVisible();
  return true;
}

void RichTextBox::dropEvent(QDropEvent* event) {
  const QScopedValueRollback<bool> dropping(dropping_, true);
  if (event->source() != viewport() || isReadOnly() || !textCursor().hasSelection() ||
      event->dropAction() != Qt::MoveAction) {
    QTextEdit::dropEvent(event);
    return;
  }
  // Qt's own drop would make the same move unjudged; its drag feedback goes
  // as when a drag leaves.
  QDragLeaveEvent leave;
  QTextEdit::dragLeaveEvent(&leave);
  // Moved here, the drag's source takes nothing away again; not moved, it keeps its text.
  event->setDropAction(MoveSelection(event->mimeData(), event->position().toPoint()) ? Qt::MoveAction
                                                                                      : Qt::IgnoreAction);
  event->accept();
}

bool RichTextBox::MoveSelection(const QMimeData* dragged, const QPoint& at) {
  const QTextCursor selection = textCursor();
  if (!selection.hasSelection() || isReadOnly()) return false;
  const QTextCursor to = cursorForPosition(at);
  // Dropped onto itself: nothing moves.
  if (to.position() >= selection.selectionStart() && to.position() <= selection.selectionEnd()) return false;
  setTextCursor(to);
  if (InsertMime(dragged, Road::Drop, selection)) return true;
  setTextCursor(selection);
  return false;
}

bool RichTextBox::AdmitTyping(const QString& text, bool paragraph) {
  const QTextCursor cursor = textCursor();
  const auto type = [&](QTextCursor& c) {
    if (paragraph) {
      c.insertBlock();
    } else {
      c.insertText(text, currentCharFormat());
    }
  };
  if (cost_ && !cursor.hasSelection() && !HasLineEnd(text) && text.size() <= kLongestBrokenWord) {
    // From the cost known: far within the limits, nothing is counted again.
    // What typed text adds at most: its characters, a run and a font, a
    // character of every kind the fonts count, and two of the tallest lines
    // a character may take for each; a new paragraph its spacing as well.
    const auto n = static_cast<std::size_t>(text.size());
    std::size_t bidi = 0;
    bool ascii = true;
    std::set<QChar::Script> scripts;  // fonts fall back once for each
    for (const QChar c : text) {
      if (IsBidiControl(c.unicode())) ++bidi;
      ascii = ascii && c.unicode() < 0x80;
      if (c.unicode() >= 0x80) scripts.insert(c.script());
    }
    const double line = std::max(cost_->tallestLine, EstimateLineHeight(FromQt(currentCharFormat(), default_)));
    const RichParagraph block = FromQt(cursor.blockFormat());
    // Typed in the format of the text before it, the text joins its run.
    const bool joins = !paragraph && cursor.positionInBlock() > 0 && cursor.charFormat() == currentCharFormat();
    Cost next = *cost_;
    next.paragraphs += paragraph ? 1 : 0;
    next.runs += joins ? 0 : 2;  // else a new run, or a run split in two
    next.characters += n;
    next.fonts += joins ? 0 : 1;
    next.bidiControls += bidi;
    next.glyphs += n;
    // ASCII in a font the text uses: a script it draws.
    next.fallbackFonts += joins && ascii ? 0 : std::max<std::size_t>(scripts.size(), 1);
    next.length += 2 * line * static_cast<double>(n + (paragraph ? 1 : 0)) +
                   (paragraph ? block.spaceBefore + block.spaceAfter : 0);
    next.tallestLine = line;
    if (WithinLimits(next.paragraphs, next.runs, next.characters, next.fonts, next.bidiControls, next.glyphs,
                     next.fallbackFonts, next.length)) {
      if (!paragraph && cursor.block().length() + text.size() > kLongestBrokenWord) {
        // The word typed into may grow past the longest a line breaks.
        QString words = cursor.block().text();
        words.insert(cursor.positionInBlock(), text);
        RichParagraph p;
        p.runs.push_back({words, {}});
        if (LongestWord(p) > kLongestBrokenWord) WrapOnlyBetweenWords(true);
      }
      cost_ = next;
      return true;
    }
  }
  // Near a limit: the content after the edit, counted whole.
  return !Admit(type);
}

RichTextBox::Gate RichTextBox::GateKey(QKeyEvent* event) {
  const auto admitted = [](bool taken) { return taken ? Gate::Admitted : Gate::Refused; };
  const bool newParagraph = event->matches(QKeySequence::InsertParagraphSeparator);
  const bool newLine = event->matches(QKeySequence::InsertLineSeparator);
  // A key with Ctrl (not AltGr, which some systems send as Ctrl and Alt) is
  // a command, not a character.
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const bool command = (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) && !(modifiers & Qt::AltModifier);
  const QString typed = event->text();
  if (isReadOnly()) return Gate::Unjudged;
  if (newParagraph || newLine) {
    return admitted(AdmitTyping(newLine ? QString(QChar::LineSeparator) : QString(), newParagraph));
  }
  if (!command && !typed.isEmpty() && (typed.front().isPrint() || typed.front() == QLatin1Char('\t'))) {
    return admitted(AdmitTyping(typed, false));
  }
  // Deletes: taking away a letter within a word adds nothing; anything else
  // (a selection, white space, a paragraph's end) may join words or
  // paragraphs into a longer text, and is judged whole.
  const QTextCursor cursor = textCursor();
  const QString block = cursor.block().text();
  const int at = cursor.positionInBlock();
  const auto letter = [&block](int i) { return i >= 0 && i < block.size() && !block[i].isSpace() && !block[i].isSurrogate(); };
  std::function<void(QTextCursor&)> edit;
  if (event->matches(QKeySequence::Cut)) {
    edit = [](QTextCursor& c) { c.removeSelectedText(); };
  } else if (event == QKeySequence::Delete || (event->key() == Qt::Key_Backspace && !command)) {
    const bool back = event->key() == Qt::Key_Backspace;
    if (cost_ && !cursor.hasSelection() && letter(back ? at - 1 : at)) {
      --cost_->characters;  // the rest of the cost stays an upper bound
      return Gate::Admitted;
    }
    edit = [back](QTextCursor& c) {
      if (c.hasSelection()) {
        c.removeSelectedText();
      } else {
        back ? c.deletePreviousChar() : c.deleteChar();
      }
    };
  } else if (event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfWord) ||
             event->matches(QKeySequence::DeleteEndOfLine)) {
    const bool back = event->matches(QKeySequence::DeleteStartOfWord);
    const bool line = event->matches(QKeySequence::DeleteEndOfLine);
    edit = [back, line](QTextCursor& c) {
      if (!c.hasSelection()) {
        c.movePosition(back ? QTextCursor::PreviousWord : line ? QTextCursor::EndOfBlock : QTextCursor::NextWord,
                       QTextCursor::KeepAnchor);
        if (!c.hasSelection()) c.movePosition(back ? QTextCursor::Left : QTextCursor::Right, QTextCursor::KeepAnchor);
      }
      c.removeSelectedText();
    };
  } else {
    return Gate::Unjudged;
  }
  return admitted(!Admit(edit));
}

void RichTextBox::keyPressEvent(QKeyEvent* event) {
  const Gate gate = GateKey(event);
  if (gate == Gate::Refused) {
    QApplication::beep();
    event->accept();
    return;
  }
  if (gate == Gate::Admitted) {
    const QScopedValueRollback<bool> gated(gated_, true);
    QTextEdit::keyPressEvent(event);
    return;
  }
  // Undo, redo and the rest bring back content the box held before, or
  // change nothing.
  const bool undo = event->matches(QKeySequence::Undo);
  JudgeMade([this, event] { QTextEdit::keyPressEvent(event); },
            [this, undo] { undo ? document()->redo() : document()->undo(); });
}

void RichTextBox::JudgeMade(const std::function<void()>& make, const std::function<void()>& reverse) {
  const int revision = document()->revision();
  make();
  if (document()->revision() == revision) return;
  const RichText now = Rich();
  Cost cost;
  if (!Count(now, cost)) {
    FollowWrapRule(now);
    cost_ = cost;
    return;
  }
  QApplication::beep();
  reverse();
}

void RichTextBox::RemoveSelection(bool cut) {
  if (isReadOnly() || !textCursor().hasSelection()) return;
  if (Admit([](QTextCursor& c) { c.removeSelectedText(); })) {
    QApplication::beep();
    return;
  }
  if (cut) copy();
  const QScopedValueRollback<bool> gated(gated_, true);
  QTextCursor cursor = textCursor();
  cursor.removeSelectedText();
  setTextCursor(cursor);
}

void RichTextBox::contextMenuEvent(QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
  if (!menu) return;
  const auto reroute = [&menu](const char* name, const std::function<void()>& act) {
    for (QAction* action : menu->actions()) {
      if (action->objectName() != QLatin1String(name)) continue;
      QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
      QObject::connect(action, &QAction::triggered, action, act);
    }
  };
  reroute("edit-cut", [this] { RemoveSelection(true); });
  reroute("edit-delete", [this] { RemoveSelection(false); });
  reroute("edit-undo", [this] { JudgeMade([this] { undo(); }, [this] { redo(); }); });
  reroute("edit-redo", [this] { JudgeMade([this] { redo(); }, [this] { undo(); }); });
  menu->exec(event->globalPos());
}

void RichTextBox::inputMethodEvent(QInputMethodEvent* event) {
  if (isReadOnly()) {
    QTextEdit::inputMethodEvent(event);
    return;
  }
  const QString commit = event->commitString();
  bool taken = true;
  if (event->replacementLength() > 0) {
    taken = !Admit([event, &commit](QTextCursor& c) {
      c.removeSelectedText();
      c.setPosition(c.position() + event->replacementStart());
      c.setPosition(c.position() + event->replacementLength(), QTextCursor::KeepAnchor);
      c.insertText(commit);
    });
  } else if (!commit.isEmpty()) {
    taken = AdmitTyping(commit, false);
  }
  // The text being composed is laid out in the box as well: a long one is
  // judged as if it were committed after the commit (and not counted).
  const QString preedit = event->preeditString();
  bool composing = true;
  if (taken && !preedit.isEmpty() && (preedit.size() > kLongestPreedit || HasLineEnd(preedit))) {
    RichText after;
    Cost cost;
    composing = !Judge(
        [&](QTextCursor& c) {
          c.insertText(commit);
          c.insertText(preedit);
        },
        after, cost);
    if (composing) FollowWrapRule(after);  // a long word composed is laid out as one typed
  }
  if (taken && composing) {
    const QScopedValueRollback<bool> gated(gated_, true);
    QTextEdit::inputMethodEvent(event);
    return;
  }
  QApplication::beep();
  // What is taken comes in; what is refused, commit or composed text, not.
  QInputMethodEvent kept;
  if (taken) kept.setCommitString(commit, event->replacementStart(), event->replacementLength());
  const QScopedValueRollback<bool> gated(gated_, taken);
  QTextEdit::inputMethodEvent(&kept);
  event->accept();
}

WriteResult RichTextBox::SaveFile(const QString& path, int codePage, std::error_code& error) const {
  error = CheckOutputFile(path.toStdString());
  if (error) return WriteResult::Failed;
  std::string bytes;
  if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
    // A line break within a paragraph is a line of a plain-text file.
    QString plain = Rich().PlainText();
    plain.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    bytes = "\xEF\xBB\xBF" + plain.toStdString();
  } else {
    bytes = WriteRtf(Rich(), codePage);
  }
  return platform::WriteFileAtomically(path.toStdString(), bytes, platform::NewFileAccess::EveryoneReads, &error);
}

}  // namespace platform::doc
