#include "rich_text_box.h"

#include <QApplication>
#include <QBuffer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTextLayout>
#include <QTextTable>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "document/layout_probe.h"
#include "document/rich_text_document.h"
#include "document/rich_text_wire.h"
#include "document/rtf.h"
#include "document/text_extent.h"
#include "document/text_encoding.h"
#include "document/text_limits.h"
#include "platform/atomic_file.h"
#include "platform/output_file.h"

namespace doc {
namespace {

std::error_code ErrorOf(LayoutLimit limit) {
  switch (limit) {
    case LayoutLimit::Length: return RichTextError::TooLong;
    case LayoutLimit::Glyphs: return RichTextError::TooManyGlyphs;
    case LayoutLimit::FallbackFonts: return RichTextError::TooManyFallbackFonts;
    case LayoutLimit::ShapedCharacters: return RichTextError::TooManyShapedCharacters;
    case LayoutLimit::None: break;
  }
  return {};
}

// A limit of the reading; Length: `layout`, the judge's. Of plain text
// (`plain`), each paragraph is a line, and said so.
std::error_code ErrorOf(TextLimit limit, LayoutLimit layout = LayoutLimit::Length, bool plain = false) {
  switch (limit) {
    case TextLimit::Paragraphs: return plain ? RichTextError::TooManyLines : RichTextError::TooManyParagraphs;
    case TextLimit::Runs: return RichTextError::TooManyRuns;
    case TextLimit::Characters: return RichTextError::TooManyCharacters;
    case TextLimit::Fonts: return RichTextError::TooManyFonts;
    case TextLimit::FontName: return RichTextError::FontNameTooLong;
    case TextLimit::BidiControls: return RichTextError::TooManyBidiControls;
    case TextLimit::Length: return ErrorOf(layout);
    case TextLimit::Glyphs: return RichTextError::TooManyGlyphs;
    case TextLimit::FallbackFonts: return RichTextError::TooManyFallbackFonts;
    case TextLimit::ShapedCharacters: return RichTextError::TooManyShapedCharacters;
    case TextLimit::TableParagraphs: return RichTextError::TooManyTableParagraphs;
    case TextLimit::Tabs: return RichTextError::TooManyTabs;
    case TextLimit::ParagraphTabs: return plain ? RichTextError::TooManyLineTabs : RichTextError::TooManyParagraphTabs;
    case TextLimit::TabSquares: return RichTextError::TooManyTabsTogether;
    case TextLimit::ParagraphRuns: return RichTextError::TooManyParagraphRuns;
    case TextLimit::Cost: return RichTextError::TooCostly;
    case TextLimit::KeyCost: return RichTextError::TooCostlyToEdit;
    case TextLimit::None: break;
  }
  return {};
}

// True when a paragraph holds a word no line may break that is longer than
// the longest a box breaks.
bool HoldsLongWord(const RichParagraph& paragraph) { return LongestWord(paragraph) > RichTextBox::kLongestBrokenWord; }
bool HoldsLongWord(const QString& paragraph) {
  if (paragraph.size() <= RichTextBox::kLongestBrokenWord) return false;
  RichParagraph p;
  p.runs.push_back({paragraph, {}});
  return HoldsLongWord(p);
}

// How many paragraphs of the text hold such a word.
std::size_t LongWordParagraphs(const RichText& text) {
  return static_cast<std::size_t>(std::count_if(text.paragraphs.begin(), text.paragraphs.end(),
                                                [](const RichParagraph& p) { return HoldsLongWord(p); }));
}

// True when `at` lies between the two halves of a pair of surrogates.
bool InsidePair(const QTextDocument& text, int at) {
  return at > 0 && text.characterAt(at).isLowSurrogate() && text.characterAt(at - 1).isHighSurrogate();
}

// The format that marks a box's selection in the data of a copy or drag.
constexpr char kSelectionFormat[] = "application/x-lumivar-selection";
// The format of the selection's text exactly (MimeText::Kind::Rich).
constexpr char kRichTextFormat[] = "application/x-lumivar-rich-text";

// Qt's data of a box's selection makes its HTML, Markdown and ODF only
// when one is asked for, and until then names only its own kinds to
// another program: kinds set beside them would be taken within this
// process alone. This data names Qt's kinds and its own, and asks Qt's
// data for a kind of Qt's when that kind is asked for.
class SelectionData : public QMimeData {
 public:
  explicit SelectionData(std::unique_ptr<QMimeData> qt) : qt_(std::move(qt)) {}

  QStringList formats() const override {
    QStringList all = qt_->formats();
    for (const QString& format : QMimeData::formats()) {
      if (!all.contains(format)) all.append(format);
    }
    return all;
  }
  bool hasFormat(const QString& format) const override { return formats().contains(format); }

 protected:
  QVariant retrieveData(const QString& format, QMetaType type) const override {
    if (QMimeData::formats().contains(format)) return QMimeData::retrieveData(format, type);
    return qt_->data(format);
  }

 private:
  std::unique_ptr<QMimeData> qt_;
};

bool HasLineEnd(const QString& text) { return HasParagraphEnd(text) || text.contains(QChar::LineSeparator); }

// True when Qt's box types the text a key brings at the cursor (once no
// command has taken the key): a letter, a space, a tab, a character of
// private use or of another plane, and a format character (a zero-width
// joiner or non-joiner, a mark of direction, a soft hyphen), this even
// with Ctrl held, as Windows types a zero-width non-joiner at Ctrl+Shift+2.
// Any other character with Ctrl alone or Ctrl+Shift makes a command (AltGr
// is Ctrl+Alt); unassigned characters and half a pair are not typed.
bool TypesText(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty()) return false;
  const QChar first = text.front();
  if (first.category() == QChar::Other_Format) return true;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) return false;
  return first.isPrint() || first.category() == QChar::Other_PrivateUse || first == QLatin1Char('\t') ||
         (first.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
}

// True when a text as a box holds it is nothing at all: no paragraph, or
// one without a character outside a table.
bool HoldsNothing(const RichText& text) {
  return text.paragraphs.empty() ||
         (text.paragraphs.size() == 1 && text.paragraphs.front().runs.empty() && !text.paragraphs.front().cell);
}

// The table that goes on from `table` after the empty paragraph Qt keeps
// between two tables (a table's rows are shown as several QTextTables):
// the next (`forward`) or the one before; none where a paragraph of the
// text stands between.
QTextTable* AdjoiningTable(const QTextTable& table, bool forward) {
  const QTextDocument& document = *table.document();
  const QTextBlock between = forward ? document.findBlock(table.lastPosition() + 1)
                                     : document.findBlock(table.firstPosition()).previous();
  if (!between.isValid() || between.length() != 1) return nullptr;
  return forward ? TableStartingAfter(between) : TableEndingBefore(between);
}

// The cell after `cell` of a table's rows, or the one before it, across
// the QTextTables that show them; invalid at the table's end.
QTextTableCell NeighbourCell(const QTextTable& table, const QTextTableCell& cell, bool forward) {
  const int at = cell.row() * table.columns() + cell.column() + (forward ? 1 : -1);
  if (at >= 0 && at < table.rows() * table.columns()) return table.cellAt(at / table.columns(), at % table.columns());
  const QTextTable* next = AdjoiningTable(table, forward);
  if (!next) return {};
  return forward ? next->cellAt(0, 0) : next->cellAt(next->rows() - 1, next->columns() - 1);
}

// Where a paragraph begun at the cursor (Enter) would stand beside a
// table: at the end of a paragraph just before one, or at the start of one
// just after one (of a paragraph of the text, not the empty one Qt keeps
// there itself, nor a cell's).
enum class BesideTable { No, Before, After };
BesideTable WhereBesideTable(const QTextCursor& cursor) {
  const QTextBlock block = cursor.block();
  if (cursor.hasSelection() || cursor.currentTable() || block.length() == 1) return BesideTable::No;
  if (cursor.atBlockEnd() && TableStartingAfter(block)) return BesideTable::Before;
  if (cursor.atBlockStart() && TableEndingBefore(block)) return BesideTable::After;
  return BesideTable::No;
}

// Begins a paragraph at the cursor, as Enter does. Beside a table (above)
// Qt's own would begin it in the empty paragraph Qt keeps between the text
// and the table and hides (HiddenBesideTable): nothing would show, and the
// box would hold nothing new, until a letter was typed. There it is begun
// apart from that one, as an empty paragraph of a text beside a table is
// put in (InsertParagraphs), shown a line high, the cursor in it or, after
// a table, still at the start of the paragraph it was in. `beside`: where
// the cursor stands (WhereBesideTable).
void BeginParagraph(QTextCursor& cursor, BesideTable beside) {
  cursor.beginEditBlock();
  cursor.insertBlock();
  if (beside != BesideTable::No) cursor.insertBlock();
  if (beside == BesideTable::Before) cursor.movePosition(QTextCursor::PreviousBlock);
  cursor.endEditBlock();
}

// A width of the box's lines in twips, never narrower than a text is
// measured in.
Twips KeptWidth(double twips) {
  return std::isfinite(twips) ? std::clamp(static_cast<Twips>(std::floor(twips)), kMeasureWidth, kMaxIndent)
                              : kMeasureWidth;
}

}  // namespace

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(true);
  SetDefaultFormat(default_);
  KeepMeasuredWidth();
  connect(this, &QTextEdit::cursorPositionChanged, this, [this] { KeepCursorOffPairs(); });
  tipTime_.setSingleShot(true);
  connect(&tipTime_, &QTimer::timeout, this, [this] { HideTip(); });
  // An edit the gate judged keeps the count it made; any other change is
  // counted again. Emptied (Clear Text), the box holds no word.
  connect(document(), &QTextDocument::contentsChanged, this, [this] {
    if (gated_) return;
    Changed();
    counted_.reset();
    if (document()->isEmpty()) WrapOnlyBetweenWords(false);
    // Begun anew (Clear Text, a file), no undo brings back a word held before.
    if (!document()->isUndoAvailable() && !document()->isRedoAvailable()) {
      longWordsHeld_ = wordWrapMode() == QTextOption::WordWrap;
    }
  });
}

void RichTextBox::KeepMeasuredWidth() {
  // Lines never narrower than those a text's length is measured in.
  const double inches = static_cast<double>(kMeasureWidth) / kTwipsPerInch;
  const int lines = static_cast<int>(std::ceil(inches * logicalDpiX()));
  const int margins = 2 * frameWidth() + 2 * static_cast<int>(std::ceil(document()->documentMargin())) +
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  setMinimumWidth(lines + margins);
  // Default tab stops where the estimate and the printed page put them.
  setTabStopDistance(kTabStop * PixelsPerTwip());
}

void RichTextBox::KeepCursorOffPairs() {
  const auto inside = [this](int at) { return InsidePair(*document(), at); };
  QTextCursor cursor = textCursor();
  const int position = cursor.position();
  const int anchor = cursor.anchor();
  if (!inside(position) && !inside(anchor)) {
    lastPosition_ = position;
    return;
  }
  // Past the pair the way the cursor went; a selection's anchor outward.
  const int to = !inside(position) ? position : position < lastPosition_ ? position - 1 : position + 1;
  const int from = anchor == position ? to : !inside(anchor) ? anchor : anchor < to ? anchor - 1 : anchor + 1;
  lastPosition_ = to;
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

void RichTextBox::changeEvent(QEvent* event) {
  QTextEdit::changeEvent(event);
  if (event->type() == QEvent::StyleChange) KeepMeasuredWidth();
}

void RichTextBox::focusOutEvent(QFocusEvent* event) {
  QTextEdit::focusOutEvent(event);
  HideTip();
}

void RichTextBox::hideEvent(QHideEvent* event) {
  QTextEdit::hideEvent(event);
  HideTip();
}

void RichTextBox::Refuse(std::error_code limit) {
  QApplication::beep();
  ++refusals_;
  lastRefusal_ = limit;
  if (refusalSaid_ == limit) return;
  refusalSaid_ = limit;
  if (onKeyRefused) onKeyRefused(limit);
}

void RichTextBox::ShowTip(const QString& text) {
  if (!isVisible()) return;
  if (!tip_) {
    tip_ = std::make_unique<QLabel>(this, Qt::ToolTip);
    tip_->setObjectName(QStringLiteral("KeyTip"));
    tip_->setForegroundRole(QPalette::ToolTipText);
    tip_->setBackgroundRole(QPalette::ToolTipBase);
    tip_->setPalette(QToolTip::palette());
    tip_->setFont(QToolTip::font());
    tip_->setAutoFillBackground(true);
    tip_->setFrameStyle(QFrame::Box | QFrame::Plain);
    tip_->setMargin(4);
    tip_->setTextFormat(Qt::PlainText);
    tip_->setWordWrap(true);
  }
  tip_->setText(text);
  // On one line where that fits the box (and 60 characters), else wrapped there.
  const QFontMetrics metrics = tip_->fontMetrics();
  const int edges = 2 * (tip_->margin() + tip_->frameWidth());
  const int widest = std::max(std::min(width(), 60 * metrics.averageCharWidth()), 20 * metrics.averageCharWidth());
  tip_->setFixedWidth(std::min(metrics.horizontalAdvance(text) + edges + 1, widest));
  tip_->setFixedHeight(tip_->heightForWidth(tip_->width()));
  // Below the caret, from its left as far as the box's right edge allows.
  const QRect caret(viewport()->mapToGlobal(cursorRect().topLeft()), cursorRect().size());
  const QRect box(mapToGlobal(QPoint(0, 0)), size());
  QPoint at(std::max(std::min(caret.left(), box.right() - tip_->width()), box.left()), caret.bottom() + 4);
  if (const QScreen* shown = screen()) {
    const QRect room = shown->availableGeometry();
    if (at.y() + tip_->height() > room.bottom()) at.setY(caret.top() - 4 - tip_->height());
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - tip_->width())));
  }
  tip_->move(at);
  tip_->show();
  tipTime_.start(10'000 + 40 * static_cast<int>(text.size()));
}

void RichTextBox::HideTip() {
  tipTime_.stop();
  if (tip_) tip_->hide();
}

const QLabel* RichTextBox::Tip() const { return tip_ && tip_->isVisible() ? tip_.get() : nullptr; }

void RichTextBox::SetDefaultFormat(const CharFormat& format) {
  default_ = format;
  refusedKey_.reset();
  QFont font(format.fontName);
  font.setPointSizeF(PointSize(format.pointSize));
  document()->setDefaultFont(font);
  setCurrentCharFormat(ToQt(format));
}

RichText RichTextBox::Rich() const { return RichOf(*document(), default_, PixelsPerTwip()); }

double RichTextBox::PixelsPerTwip() const { return logicalDpiX() / static_cast<double>(kTwipsPerInch); }

void RichTextBox::SetRich(const RichText& text) {
  RichText held = text;
  HoldText(held);
  clear();
  FollowWrapRule(held);
  // One edit: the document lays out each paragraph once at the end, not
  // after every run (which costs the square of a paragraph's runs).
  QTextCursor cursor(document());
  InsertParagraphs(cursor, held, true, PixelsPerTwip(), ShownWidths{LineWidth(), TableWidth()});
  moveCursor(QTextCursor::Start);
  EndUndoStep();
}

void RichTextBox::EndUndoStep() {
  // Qt joins an insertion to the step before it only in a document modified
  // since it was last said unmodified: said so, a letter typed after a text
  // came in begins a step of its own, and Ctrl+Z takes back the letter, not
  // the letter and the whole text before it.
  document()->setModified(false);
}

bool RichTextBox::IsBlank() const { return toPlainText().trimmed().isEmpty(); }

void RichTextBox::WrapOnlyBetweenWords(bool only) {
  longWordsHeld_ = longWordsHeld_ || only;
  const QTextOption::WrapMode mode = only ? QTextOption::WordWrap : QTextOption::WrapAtWordBoundaryOrAnywhere;
  if (wordWrapMode() != mode) setWordWrapMode(mode);
}

void RichTextBox::FollowWrapRule(const RichText& text) { WrapOnlyBetweenWords(LongWordParagraphs(text) > 0); }

void RichTextBox::Changed() {
  refusalSaid_.reset();
  HideTip();
}

void RichTextBox::Keep(const RichText& content, TextTally tally) {
  Changed();
  counted_ = Counted{std::move(tally), LongWordParagraphs(content)};
  WrapOnlyBetweenWords(counted_->longWords > 0);
}

void RichTextBox::FollowWrapRuleAt(const QString& before, const QStringList& after) {
  std::size_t& longWords = counted_->longWords;
  if (longWords > 0 && HoldsLongWord(before)) --longWords;
  for (const QString& p : after) if (HoldsLongWord(p)) ++longWords;
  WrapOnlyBetweenWords(longWords > 0);
}

std::error_code RichTextBox::Count(const RichText& text, TextTally& tally) {
  for (const RichParagraph& p : text.paragraphs) tally.Add(p);
  if (const TextLimit exceeded = tally.Verdict(); exceeded != TextLimit::None) return ErrorOf(exceeded);
  TextHeight height;
  for (const RichParagraph& p : text.paragraphs) {
    if (height.Add(p) != LayoutLimit::None) break;
  }
  return ErrorOf(tally.SetLayout(height));
}

std::error_code RichTextBox::CheckText(const RichText& text) {
  TextTally tally;
  return Count(text, tally);
}

std::error_code RichTextBox::CheckEdit(const std::function<void(QTextCursor&)>& edit, RichText& after,
                                       TextTally& tally) const {
  // On a copy, which has no layout: nothing is laid out however large the
  // content grows.
  const std::unique_ptr<QTextDocument> copy(document()->clone());
  const QTextCursor at = textCursor();
  QTextCursor cursor(copy.get());
  cursor.setPosition(at.anchor());
  cursor.setPosition(at.position(), QTextCursor::KeepAnchor);
  edit(cursor);
  after = RichOf(*copy, default_, PixelsPerTwip());
  ++wholeCounts_;
  return Count(after, tally);
}

std::error_code RichTextBox::Admit(const std::function<void(QTextCursor&)>& edit) {
  RichText after;
  TextTally tally;
  if (const std::error_code error = CheckEdit(edit, after, tally)) return error;
  Keep(after, std::move(tally));
  return {};
}

bool RichTextBox::LoadFile(const QString& path, int plainCodePage, std::error_code& error) {
  // Read through the file calls: a pipe or device is refused, never waited on.
  std::string bytes;
  const auto limit = static_cast<std::size_t>(kMaxTextFileBytes) + 1;
  switch (platform::files::ReadFile(path.toStdString(), bytes, error, limit)) {
    case platform::files::ReadOutcome::Missing:
      error = std::make_error_code(std::errc::no_such_file_or_directory);
      return false;
    case platform::files::ReadOutcome::Failed: return false;
    case platform::files::ReadOutcome::Read: break;
  }
  if (bytes.size() >= limit) {
    error = RichTextError::TooLarge;
    return false;
  }
  error = TakeFileBytes(bytes, plainCodePage);
  return !error;
}

LayoutVerdict RichTextBox::Probe(LayoutRequest request) const {
  // The room the text will have: the viewport's without scroll bars (a
  // text shorter than the box has it all), less what the vertical scroll
  // bar takes where the text is taller than the box.
  const QSize room = maximumViewportSize();
  const double dpiX = std::max(logicalDpiX(), 1);
  request.boxWidthInches = room.width() / dpiX;
  request.scrollBarInches = ScrollBarRoom() / dpiX;
  request.boxHeightInches = room.height() / static_cast<double>(std::max(logicalDpiY(), 1));
  request.defaultFormat = default_;
  LayoutVerdict verdict = ProbeLayout(request);
  // A paste or drop refused as too slow (or costing too much by the count)
  // into a box that holds a text: when the text already there is so by
  // itself, it is the reason, not
  // what came in (one pasted letter was refused as if too slow). (A child
  // that waited past its deadline tells nothing of either.)
  const auto slow = [](const LayoutVerdict& v) {
    return v.error == LayoutProbeError::TooSlowToEdit || (v.error == LayoutProbeError::TooSlow && v.spentItsTime);
  };
  // So with a paste refused by the count of what it costs: the text in the
  // box, counted alone, costs too much by itself.
  const auto costly = [](std::error_code e) {
    return e == RichTextError::TooCostly || e == RichTextError::TooCostlyToEdit;
  };
  if (request.mime && costly(verdict.error) && !IsBlank()) {
    if (costly(CheckText(Rich()))) verdict.error = LayoutProbeError::ContentTooSlow;
  } else if (request.mime && slow(verdict) && !IsBlank()) {
    request.mime = MimeText{MimeText::Kind::Plain, {}};
    request.moveFrom.reset();
    if (slow(ProbeLayout(request))) verdict.error = LayoutProbeError::ContentTooSlow;
  }
  return verdict;
}

int RichTextBox::ScrollBarRoom() const {
  const QScrollBar* bar = verticalScrollBar();
  const bool barTakesRoom = verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                            !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar);
  const int barWidth = bar->sizeHint().width() - style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, bar);
  return barTakesRoom ? std::max(barWidth, 0) : 0;
}

double RichTextBox::LinesTwips() const {
  const int lines = lineWrapMode() == QTextEdit::FixedPixelWidth ? lineWrapColumnOrWidth()
                                                                  : maximumViewportSize().width() - ScrollBarRoom();
  return (lines - 2 * document()->documentMargin()) / PixelsPerTwip();
}

Twips RichTextBox::TableWidth() const {
  // Less what a text of the box's own format takes beyond the page's
  // width there: a cell's column is widened by as much.
  const double scale = std::max(BoxTextScale(default_, PixelsPerTwip()), 1.0);
  return KeptWidth(LinesTwips() / scale);
}

Twips RichTextBox::LineWidth() const { return KeptWidth(LinesTwips()); }

std::error_code RichTextBox::TakeFileBytes(std::string_view bytes, int plainCodePage, RichText* taken) {
  RichText text;
  const bool plain = !LooksLikeRtf(bytes.starts_with(kUtf8Mark) ? bytes.substr(kUtf8Mark.size()) : bytes);
  if (LayoutProbeInstalled()) {
    // Plain text is counted here first as it is read, as the child counts
    // it, its text not kept: a file past a limit, not of one encoding or of
    // no text is refused without the child (which was sent a file of 32 MB
    // whole, the request as large again here, to refuse it a second later).
    if (plain) {
      const PlainFileCount count = CountPlainFile(bytes, plainCodePage, default_);
      if (!count.oneEncoding) return RichTextError::NotOneEncoding;
      if (count.exceeded != TextLimit::None) return ErrorOf(count.exceeded, LayoutLimit::Length, true);
      if (!count.holdsText) return RichTextError::NoText;
    }
    LayoutRequest request;
    request.fileBytes = std::string(bytes);
    request.plainCodePage = plainCodePage;
    LayoutVerdict verdict = Probe(std::move(request));
    if (verdict.error) return verdict.error;
    text = std::move(verdict.taken);
  } else {
    // Measured as it is read: a text too long is refused where it grows too long.
    TextHeight height;
    LayoutLimit layout = LayoutLimit::None;
    TextLimit exceeded = TextLimit::None;
    std::optional<RichText> read =
        ReadRichTextFile(bytes, plainCodePage, default_, DefaultAnsiCodec(), &exceeded, [&](const RichParagraph& p) {
          layout = height.Add(p);
          return layout == LayoutLimit::None;
        });
    if (!read) return exceeded == TextLimit::None ? RichTextError::NotOneEncoding : ErrorOf(exceeded, layout, plain);
    // With a table's row that ends the text, measured once it is whole.
    layout = ExceededLayoutLimit(height.height(), height.glyphs(), height.fallbackFonts(), height.shapedCharacters());
    if (layout != LayoutLimit::None) return ErrorOf(layout);
    text = std::move(*read);
  }
  HoldText(text);
  // A file of nothing a box holds (NULs, U+FFFC, nothing at all) says so
  // and leaves the content as it was: taken, it would empty the box. (Its
  // lines' ends, where it has them, are what it holds.)
  if (HoldsNothing(text)) return RichTextError::NoText;
  // Counted once more as the box will hold it, before anything is laid
  // out: a text of no tables whose runs end no line is held as it is, and
  // counted so; any other as the box holds it once put in (a line feed in
  // a run is a paragraph of its own there, a table's cells are fitted to the
  // box). (Put into a copy of the box and read back, 30 000 short lines
  // took 0.4 s more.)
  const bool heldAsItIs = std::none_of(text.paragraphs.begin(), text.paragraphs.end(), [](const RichParagraph& p) {
    return p.cell || std::any_of(p.runs.begin(), p.runs.end(), [](const TextRun& run) { return HasLineEnd(run.text); });
  });
  TextTally tally;
  RichText held;  // as the box holds it, where it is not held as it is
  if (heldAsItIs) {
    ++wholeCounts_;
    if (const std::error_code error = Count(text, tally)) return error;
  } else if (const std::error_code error = CheckEdit(
                 [this, &text](QTextCursor& cursor) {
                   cursor.select(QTextCursor::Document);
                   cursor.removeSelectedText();
                   InsertParagraphs(cursor, text, true, PixelsPerTwip());
                 },
                 held, tally)) {
    return error;
  }
  // The count the text was taken with is kept once it is in: the first key
  // typed into it adds to that count as every key after it does, and counts
  // nothing again (counted again, it cost 46 ms at 5000 lines, growing with
  // the text).
  SetRich(text);
  Keep(heldAsItIs ? text : held, std::move(tally));
  if (taken) *taken = std::move(text);
  return {};
}

std::optional<MimeText> RichTextBox::MimeTextOf(const QMimeData* source, std::error_code& error) const {
  const auto tooLarge = [&error](qsizetype size) {
    if (size <= kMaxTextFileBytes) return false;
    error = RichTextError::TooLarge;
    return true;
  };
  // HTML and Markdown are bounded before anything parses them.
  const auto unfit = [&error](const QString& markup, bool html) {
    if (markup.size() > kMaxPastedHtml) {
      error = RichTextError::HtmlTooLarge;
    } else if (html && HtmlNestsDeeper(markup, kMaxHtmlDepth)) {
      error = RichTextError::HtmlTooDeep;
    }
    return static_cast<bool>(error);
  };
  // The kinds a text box takes, in the order it prefers them: a box's own
  // copy first, which carries its text exactly (Qt's HTML of a selection
  // rounds paragraph margins to pixels and drops the format of its first
  // and last paragraphs).
  // (Asked for by its data: Qt's data of a selection lists only the formats
  // it makes itself.) Any program may put such a form there: its
  // paragraphs, runs and characters are counted as it is read, so that one
  // past a limit is refused by its count before anything is made of the
  // rest, and one that does not read (another version's, cut short) gives
  // way to the other kinds the data holds.
  bool unreadable = false;
  if (const QByteArray own = source->data(QString::fromLatin1(kRichTextFormat)); !own.isEmpty()) {
    if (tooLarge(own.size())) return std::nullopt;
    const std::string_view bytes(own.constData(), static_cast<std::size_t>(own.size()));
    TextLimit exceeded = TextLimit::None;
    if (wire::ReadForm(bytes, exceeded)) return MimeText{MimeText::Kind::Rich, {}, std::string(bytes)};
    if (exceeded != TextLimit::None) {
      error = ErrorOf(exceeded);
      return std::nullopt;
    }
    unreadable = true;
  }
  const QStringList formats = source->formats();
  if (!formats.isEmpty() && formats.front() == QStringLiteral("text/markdown")) {
    const QByteArray bytes = source->data(QStringLiteral("text/markdown"));
    if (tooLarge(bytes.size())) return std::nullopt;
    QString markdown = QString::fromUtf8(bytes);
    if (unfit(markdown, false)) return std::nullopt;
    return MimeText{MimeText::Kind::Markdown, std::move(markdown)};
  }
  if (acceptRichText() && source->hasFormat(QStringLiteral("application/x-qrichtext"))) {
    const QByteArray bytes = source->data(QStringLiteral("application/x-qrichtext"));
    if (tooLarge(bytes.size())) return std::nullopt;
    QString html = QString::fromUtf8(bytes);
    if (unfit(html, true)) return std::nullopt;
    return MimeText{MimeText::Kind::QRichText, std::move(html)};
  }
  if (acceptRichText() && source->hasHtml()) {
    QString html = source->html();
    if (tooLarge(html.size()) || unfit(html, true)) return std::nullopt;
    return MimeText{MimeText::Kind::Html, std::move(html)};
  }
  // Plain text takes the format at the cursor; counted before a paragraph is made.
  QString plain = source->text();
  if (plain.isEmpty()) {
    // Nothing else to take: a box's own form that did not read says so.
    if (unreadable) error = RichTextError::Unreadable;
    return std::nullopt;
  }
  if (tooLarge(plain.size())) return std::nullopt;
  if (const TextLimit limit = ExceededPlainLimit(plain, FromQt(textCursor().charFormat(), default_));
      limit != TextLimit::None) {
    error = ErrorOf(limit, LayoutLimit::Length, true);
    return std::nullopt;
  }
  return MimeText{MimeText::Kind::Plain, std::move(plain)};
}

std::optional<RichText> RichTextBox::ReadMime(const MimeText& mime, std::error_code& error) const {
  InertDocument rich;
  switch (mime.kind) {
    case MimeText::Kind::Markdown: rich.setMarkdown(mime.text); break;
    case MimeText::Kind::QRichText:
      rich.setHtml(QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />") +
                   WithJustifiedBlocks(WithBoundedSpans(mime.text)));
      break;
    case MimeText::Kind::Html: rich.setHtml(WithJustifiedBlocks(WithBoundedSpans(mime.text))); break;
    case MimeText::Kind::Rich: {
      // Counted as it is read, here too: the child trusts the form no more
      // than the clipboard's.
      TextLimit exceeded = TextLimit::None;
      std::optional<RichText> text = wire::ReadForm(mime.bytes, exceeded);
      if (!text) error = exceeded != TextLimit::None ? ErrorOf(exceeded) : RichTextError::Unreadable;
      return text;
    }
    case MimeText::Kind::Plain: {
      if (mime.text.isEmpty()) return std::nullopt;
      // Each line a paragraph like the cursor's, in the format at the cursor.
      const QTextCursor cursor = textCursor();
      RichText text = PlainToRich(mime.text, FromQt(cursor.charFormat(), default_));
      const RichParagraph like = FromQt(cursor.blockFormat(), PixelsPerTwip());
      for (RichParagraph& p : text.paragraphs) {
        std::vector<TextRun> runs = std::move(p.runs);
        p = like;
        p.runs = std::move(runs);
      }
      return text;
    }
  }
  return RichOf(rich, default_, kCssPixelsPerTwip);
}

std::error_code RichTextBox::TakeMime(const MimeText& mime, const std::optional<std::pair<int, int>>& moveFrom,
                                      RichText* taken) {
  if (taken) *taken = {};
  RichText text;
  const bool probed = LayoutProbeInstalled();
  if (probed) {
    LayoutRequest request;
    request.mime = mime;
    request.content = Rich();
    const QTextDocument& content = *document();
    request.anchor = PlaceOf(content, textCursor().anchor());
    request.position = PlaceOf(content, textCursor().position());
    if (moveFrom) request.moveFrom = std::pair(PlaceOf(content, moveFrom->first), PlaceOf(content, moveFrom->second));
    LayoutVerdict verdict = Probe(std::move(request));
    if (verdict.error) return verdict.error;
    text = std::move(verdict.taken);
  } else {
    std::error_code error;
    if (std::optional<RichText> read = ReadMime(mime, error)) text = std::move(*read);
    if (error) return error;
  }
  // Pictures and other objects its HTML brings are left out with the rest
  // of what a box does not hold.
  HoldText(text);
  if (HoldsNothing(text)) return {};
  // What passes a limit by itself passes it in the box too: refused by its
  // count before a table of it is built (the gate builds the content after
  // the edit first). The layout check's child took it by this road, counted
  // so, and its answer is read no further than the limits.
  if (!probed) {
    if (const TextLimit exceeded = ExceededLimit(text); exceeded != TextLimit::None) return ErrorOf(exceeded);
  }
  const auto insert = [this, &text, &moveFrom](QTextCursor& cursor) {
    cursor.beginEditBlock();
    if (moveFrom) {
      // The drop's place follows the text taken away before it.
      QTextCursor away(cursor.document());
      away.setPosition(moveFrom->first);
      away.setPosition(moveFrom->second, QTextCursor::KeepAnchor);
      cursor.clearSelection();
      away.removeSelectedText();
    }
    cursor.removeSelectedText();
    // Paragraphs put in at a paragraph's start keep their own formats, the
    // first too, as whole paragraphs taken away from there take theirs: so
    // a cut and a paste back leave the text as it was.
    InsertParagraphs(cursor, text, cursor.atBlockStart() && text.paragraphs.size() > 1, PixelsPerTwip(),
                     ShownWidths{LineWidth(), TableWidth()});
    cursor.endEditBlock();
  };
  if (const std::error_code error = Admit(insert)) return error;
  QTextCursor cursor = textCursor();
  {
    const QScopedValueRollback<bool> gated(gated_, true);
    insert(cursor);
  }
  EndUndoStep();
  setTextCursor(cursor);
  ensureCursorVisible();
  if (taken) *taken = std::move(text);
  return {};
}

void RichTextBox::insertFromMimeData(const QMimeData* source) {
  // Qt drops through here too, but only after it has taken a moved text
  // away; dropEvent moves within the box itself.
  InsertMime(source, dropping_ ? Road::Drop : Road::Paste);
}

bool RichTextBox::InsertMime(const QMimeData* source, Road road, const std::optional<std::pair<int, int>>& moveFrom) {
  if (!source || isReadOnly()) return false;
  std::error_code error;
  const std::optional<MimeText> mime = MimeTextOf(source, error);
  RichText taken;
  if (mime) error = TakeMime(*mime, moveFrom, &taken);
  if (error) {
    if (onInsertRefused) onInsertRefused(error, road);
    return false;
  }
  return !taken.paragraphs.empty();
}

QByteArray RichTextBox::SelectionMark() const {
  const QTextCursor selection = textCursor();
  return QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
         QByteArray::number(reinterpret_cast<quintptr>(this)) + ' ' + QByteArray::number(document()->revision()) + ' ' +
         QByteArray::number(selection.selectionStart()) + ' ' + QByteArray::number(selection.selectionEnd());
}

QMimeData* RichTextBox::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  const RichText selected =
      RichOf(*document(), default_, PixelsPerTwip(), cursor.selectionStart(), cursor.selectionEnd());
  QMimeData* selection = nullptr;
  if (logicalDpiX() == kCssDpi || !cursor.hasSelection()) {
    std::unique_ptr<QMimeData> qt(QTextEdit::createMimeDataFromSelection());
    if (qt) selection = new SelectionData(std::move(qt));
  } else {
    // Qt's HTML and ODF of a selection take the box's pixels for CSS
    // pixels: where the box has other dots to the inch, they are written
    // from the selection in a document of CSS pixels.
    InertDocument css;
    css.setDefaultFont(document()->defaultFont());
    QTextCursor at(&css);
    InsertParagraphs(at, selected, true, kCssPixelsPerTwip);
    at.select(QTextCursor::Document);
    const QTextDocumentFragment fragment(at);
    selection = new QMimeData;
    selection->setHtml(fragment.toHtml());
    QBuffer odf;
    if (QTextDocumentWriter(&odf, "ODF").write(&css)) {
      selection->setData(QStringLiteral("application/vnd.oasis.opendocument.text"), odf.data());
    }
  }
  if (!selection) return nullptr;
  // A table's rows a line each, not Qt's cell a line.
  selection->setText(CopiedText(selected));
  selection->setData(QString::fromLatin1(kSelectionFormat), SelectionMark());
  selection->setData(QString::fromLatin1(kRichTextFormat), QByteArray::fromStdString(wire::WriteForm(selected)));
  return selection;
}

void RichTextBox::dropEvent(QDropEvent* event) {
  const QScopedValueRollback<bool> dropping(dropping_, true);
  const QMimeData* dragged = event->mimeData();
  const bool own = event->source() == viewport() ||
                   (dragged && dragged->data(QString::fromLatin1(kSelectionFormat)) == SelectionMark());
  if (!own || isReadOnly() || !textCursor().hasSelection() || event->dropAction() != Qt::MoveAction) {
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
  QTextCursor to = cursorForPosition(at);
  // Dropped between a pair's halves (KeepCursorOffPairs): after the pair.
  if (InsidePair(*document(), to.position())) to.setPosition(to.position() + 1);
  // Dropped onto itself: nothing moves.
  if (to.position() >= selection.selectionStart() && to.position() <= selection.selectionEnd()) return false;
  setTextCursor(to);
  if (InsertMime(dragged, Road::Drop, std::pair(selection.selectionStart(), selection.selectionEnd()))) return true;
  setTextCursor(selection);
  return false;
}

std::error_code RichTextBox::AdmitTyping(const QString& text, bool paragraph) {
  const QTextCursor cursor = textCursor();
  const auto type = [&](QTextCursor& c) {
    if (paragraph) {
      BeginParagraph(c, WhereBesideTable(c));
    } else {
      c.insertText(text, currentCharFormat());
    }
  };
  if (counted_ && !cursor.hasSelection() && !HasLineEnd(text) && text.size() <= kLongestBrokenWord) {
    // From the count known: far within the limits, nothing is counted again.
    const CharFormat format = FromQt(currentCharFormat(), default_);
    // Typed in the format of the text before it (at a paragraph's start,
    // after it: Qt's format at the cursor there), the text joins its run.
    const bool joins = !paragraph && (cursor.positionInBlock() > 0 || cursor.block().length() > 1) &&
                       cursor.charFormat() == currentCharFormat();
    TextTally next = counted_->tally;
    if (paragraph && cursor.currentTable()) next.AddTableParagraph();  // a cell's paragraph
    const TextLimit limit =
        paragraph ? next.AddTypedParagraph(format, FromQt(cursor.blockFormat(), PixelsPerTwip()))
                  : next.AddTyped(text, format, joins, cursor.positionInBlock() > 0 && !cursor.atBlockEnd(),
                                  cursor.currentTable() != nullptr);
    if (limit == TextLimit::None) {
      Changed();
      counted_->tally = std::move(next);
      // The word typed into may grow past the longest a line breaks, or a
      // space or Enter split one.
      const QString block = cursor.block().text();
      const int at = cursor.positionInBlock();
      FollowWrapRuleAt(block, paragraph ? QStringList{block.left(at), block.mid(at)}
                                        : QStringList{QString(block).insert(at, text)});
      return {};
    }
    // Past the characters or paragraphs a text may have, which the count
    // holds exactly and a key adds exactly: refused without counting the
    // text again (a text at the most characters cost every letter typed
    // into it 0.07 to 0.3 s, counted whole to be refused).
    if (limit == TextLimit::Characters || limit == TextLimit::Paragraphs) return ErrorOf(limit);
  }
  // Near a limit: the content after the edit, counted whole.
  return Admit(type);
}

RichTextBox::Gate RichTextBox::GateKey(QKeyEvent* event, std::error_code& limit) {
  const auto judged = [&limit](std::error_code error) {
    limit = error;
    return error ? Gate::Refused : Gate::Admitted;
  };
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  // Undo and redo are judged once made, whatever their keys: Alt+Backspace
  // undoes, it deletes nothing. A paste passes the gate on its own road
  // (insertFromMimeData).
  if (isReadOnly() || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) return Gate::Unjudged;
  if (event->matches(QKeySequence::Paste)) return Gate::Admitted;
  // The keys that set the paragraph's direction.
  if (event->key() == Qt::Key_Direction_L || event->key() == Qt::Key_Direction_R) {
    const Qt::LayoutDirection direction = event->key() == Qt::Key_Direction_L ? Qt::LeftToRight : Qt::RightToLeft;
    return judged(Admit([direction](QTextCursor& c) {
      QTextBlockFormat format;
      format.setLayoutDirection(direction);
      c.mergeBlockFormat(format);
    }));
  }
  const bool newParagraph = event->matches(QKeySequence::InsertParagraphSeparator);
  const bool newLine = event->matches(QKeySequence::InsertLineSeparator);
  if (newParagraph || newLine) {
    return judged(AdmitTyping(newLine ? QString(QChar::LineSeparator) : QString(), newParagraph));
  }
  // Deletes, each the edit Qt makes: taking away letters within a word
  // adds nothing (it may only shorten the word); anything else (a
  // selection, white space, an ideograph, a paragraph's end) may join words
  // or paragraphs into a longer text, and is judged whole.
  const QTextCursor cursor = textCursor();
  const QString block = cursor.block().text();
  const int at = cursor.positionInBlock();
  const auto inWord = [&block](int from, int to) {
    if (from < 0 || to > block.size() || from >= to) return false;
    for (int i = from; i < to; ++i) {
      if (block[i].isSurrogate() || BreaksWords(block[i].unicode())) return false;
    }
    return true;
  };
  std::function<void(QTextCursor&)> edit;
  if (event->matches(QKeySequence::Cut)) {
    edit = [](QTextCursor& c) { c.removeSelectedText(); };
  } else if (event == QKeySequence::Delete ||
             (event->key() == Qt::Key_Backspace && !(modifiers & ~Qt::ShiftModifier))) {
    const bool back = event->key() == Qt::Key_Backspace;
    // Backspace takes the character before the cursor, Delete the one after
    // it with the marks that combine with it (found in the next few
    // characters: the box's own search would analyse the whole paragraph).
    const int from = back ? at - 1 : at;
    int to = back ? at : at + 1;
    if (!back && at < block.size()) {
      QTextBoundaryFinder cluster(QTextBoundaryFinder::Grapheme, block.mid(at, 32));
      to = at + static_cast<int>(std::max<qsizetype>(1, cluster.toNextBoundary()));
    }
    if (counted_ && !cursor.hasSelection() && inWord(from, to)) {
      Changed();
      for (int i = from; i < to; ++i) counted_->tally.RemoveCharacter();
      FollowWrapRuleAt(block, {QString(block).remove(from, to - from)});
      return Gate::Admitted;
    }
    edit = [back](QTextCursor& c) {
      if (c.hasSelection()) {
        c.removeSelectedText();
      } else {
        back ? c.deletePreviousChar() : c.deleteChar();
      }
    };
  } else if (event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfWord)) {
    const bool back = event->matches(QKeySequence::DeleteStartOfWord);
    edit = [back](QTextCursor& c) {
      if (!c.hasSelection()) c.movePosition(back ? QTextCursor::PreviousWord : QTextCursor::NextWord, QTextCursor::KeepAnchor);
      c.removeSelectedText();
    };
  } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
    // To the paragraph's end from the selection's anchor, or its end itself
    // from just before it.
    edit = [](QTextCursor& c) {
      const QTextBlock b = c.block();
      c.movePosition(c.position() == b.position() + b.length() - 2 ? QTextCursor::Right : QTextCursor::EndOfBlock,
                     QTextCursor::KeepAnchor);
      c.removeSelectedText();
    };
  } else if (TypesText(*event)) {
    // Whatever it brings: a letter, a format character, several (a key held).
    return judged(AdmitTyping(event->text(), false));
  } else {
    return Gate::Unjudged;
  }
  return judged(Admit(edit));
}

void RichTextBox::keyPressEvent(QKeyEvent* event) {
  // A key brings only what a box holds (a form feed ends a paragraph, U+FFFC
  // is left out): judged and made as the key holding that.
  if (const QString typed = event->text(); !IsHeldText(typed)) {
    QKeyEvent held(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                   event->nativeVirtualKey(), event->nativeModifiers(), HeldText(typed), event->isAutoRepeat(),
                   static_cast<quint16>(event->count()), event->device());
    keyPressEvent(&held);
    event->setAccepted(held.isAccepted());
    return;
  }
  // A key held at a limit repeats the edit refused: refused again without
  // being judged again while the content, the cursor and the format typed
  // in stay as they were (a key held after the last line of a text of
  // 32 000 runs was counted whole at every repeat, 0.13 s each).
  const QTextCursor cursor = textCursor();
  const RefusedKey key{document()->revision(), cursor.anchor(), cursor.position(), logicalDpiX(), currentCharFormat(),
                       event->key(), event->modifiers(), event->text()};
  if (refusedKey_ && refusedKey_->first == key) {
    Refuse(refusedKey_->second);
    event->accept();
    return;
  }
  refusedKey_.reset();
  const std::size_t refusals = refusals_;
  MakeKey(event);
  if (refusals_ != refusals && document()->revision() == key.revision) refusedKey_.emplace(key, lastRefusal_);
}

void RichTextBox::MakeKey(QKeyEvent* event) {
  if (TableKey(event) || EnterBesideTable(event)) return;
  // Ctrl+Y redoes wherever the program runs, as the box's users know it,
  // beside the platform's own redo key (Ctrl+Shift+Z on X11).
  if (!isReadOnly() && event->key() == Qt::Key_Y &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && !event->matches(QKeySequence::Redo)) {
    event->accept();
    JudgeMade([this] { redo(); }, Made::Redo);
    return;
  }
  std::error_code limit;
  const Gate gate = GateKey(event, limit);
  if (gate == Gate::Refused) {
    Refuse(limit);
    event->accept();
    return;
  }
  if (gate == Gate::Admitted) {
    const QScopedValueRollback<bool> gated(gated_, true);
    QTextEdit::keyPressEvent(event);
    return;
  }
  // Undo and redo bring back content the box held before; the rest change
  // nothing (a read-only box undoes nothing).
  Made made = Made::Key;
  if (!isReadOnly() && event->matches(QKeySequence::Undo)) made = Made::Undo;
  if (!isReadOnly() && event->matches(QKeySequence::Redo)) made = Made::Redo;
  JudgeMade([this, event] { QTextEdit::keyPressEvent(event); }, made);
}

bool RichTextBox::EnterBesideTable(QKeyEvent* event) {
  if (isReadOnly() || !event->matches(QKeySequence::InsertParagraphSeparator)) return false;
  QTextCursor cursor = textCursor();
  const BesideTable beside = WhereBesideTable(cursor);
  if (beside == BesideTable::No) return false;
  event->accept();
  if (const std::error_code limit = AdmitTyping({}, true)) {
    Refuse(limit);
    return true;
  }
  const QScopedValueRollback<bool> gated(gated_, true);
  BeginParagraph(cursor, beside);
  setTextCursor(cursor);
  return true;
}

bool RichTextBox::TableKey(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool tab = event->key() == Qt::Key_Tab;
  const bool typed = tab && modifiers == Qt::ControlModifier;
  const bool back = (event->key() == Qt::Key_Backtab || tab) && modifiers == Qt::ShiftModifier;
  const bool forward = tab && modifiers == Qt::NoModifier;
  if (!(typed || back || forward) || isReadOnly()) return false;
  QTextCursor cursor = textCursor();
  const QTextTable* table = cursor.currentTable();
  if (!table) return false;
  event->accept();
  if (typed) {
    // A tab typed, judged as any letter is.
    if (const std::error_code limit = AdmitTyping(QStringLiteral("\t"), false)) {
      Refuse(limit);
      return true;
    }
    const QScopedValueRollback<bool> gated(gated_, true);
    cursor.insertText(QStringLiteral("\t"), currentCharFormat());
    setTextCursor(cursor);
    return true;
  }
  // To the next cell or the one before, its text selected (typing takes
  // its place); nothing past the table's first and last cells.
  const QTextTableCell cell = NeighbourCell(*table, table->cellAt(cursor.position()), forward);
  if (!cell.isValid()) return true;
  cursor.setPosition(cell.firstPosition());
  cursor.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  return true;
}

void RichTextBox::JudgeMade(const std::function<void()>& make, Made made) {
  const int revision = document()->revision();
  const QTextOption::WrapMode mode = wordWrapMode();
  // What the history brings back is laid out as it is made: a long word
  // the box held, only between words.
  if (made != Made::Key && longWordsHeld_) WrapOnlyBetweenWords(true);
  // A key's change is kept in undo steps of its own: Qt joins an edit to
  // the step before it only in a document modified since it was last said
  // unmodified (a letter typed after a text came in joined the text's step,
  // and undoing it took the text away as well).
  const bool modified = document()->isModified();
  int steps = 0;
  QMetaObject::Connection counting;
  if (made == Made::Key) {
    document()->setModified(false);
    counting = connect(document(), &QTextDocument::undoCommandAdded, this, [&steps] { ++steps; });
  }
  make();
  if (counting) {
    disconnect(counting);
    document()->setModified(modified || document()->revision() != revision);
  }
  if (document()->revision() == revision) {
    if (wordWrapMode() != mode) setWordWrapMode(mode);
    return;
  }
  const RichText now = Rich();
  ++wholeCounts_;
  TextTally tally;
  const std::error_code limit = Count(now, tally);
  if (!limit) {
    Keep(now, std::move(tally));
    return;
  }
  switch (made) {
    case Made::Undo: document()->redo(); break;
    case Made::Redo: document()->undo(); break;
    case Made::Key:
      for (int i = 0; i < steps; ++i) document()->undo();
      // Nothing of it is left to redo.
      document()->clearUndoRedoStacks(QTextDocument::RedoStack);
      break;
  }
  if (wordWrapMode() != mode) setWordWrapMode(mode);
  Refuse(limit);
}

void RichTextBox::RemoveSelection(bool cut) {
  if (isReadOnly() || !textCursor().hasSelection()) return;
  if (const std::error_code limit = Admit([](QTextCursor& c) { c.removeSelectedText(); })) {
    Refuse(limit);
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
  reroute("edit-undo", [this] { JudgeMade([this] { undo(); }, Made::Undo); });
  reroute("edit-redo", [this] { JudgeMade([this] { redo(); }, Made::Redo); });
  menu->exec(event->globalPos());
}

void RichTextBox::inputMethodEvent(QInputMethodEvent* event) {
  if (isReadOnly()) {
    QTextEdit::inputMethodEvent(event);
    return;
  }
  // What is committed or composed is only what a box holds: judged and made
  // as the event holding that (its formats kept within the text composed).
  if (!IsHeldText(event->commitString()) || !IsHeldText(event->preeditString())) {
    const QString preedit = HeldText(event->preeditString());
    QList<QInputMethodEvent::Attribute> attributes;
    const int composed = static_cast<int>(preedit.size());
    for (QInputMethodEvent::Attribute a : event->attributes()) {
      // The cursor and formats of the text composed (the others are of the text around it).
      if (a.type == QInputMethodEvent::Cursor || a.type == QInputMethodEvent::TextFormat) {
        a.start = std::clamp(a.start, 0, composed);
        if (a.type == QInputMethodEvent::TextFormat) a.length = std::clamp(a.length, 0, composed - a.start);
      }
      attributes << a;
    }
    QInputMethodEvent held(preedit, attributes);
    held.setCommitString(HeldText(event->commitString()), event->replacementStart(), event->replacementLength());
    inputMethodEvent(&held);
    event->setAccepted(held.isAccepted());
    return;
  }
  const QString commit = event->commitString();
  const QString preedit = event->preeditString();
  const int replaceFrom = event->replacementStart();
  const int replaced = event->replacementLength();
  // The edit as the box makes it: an event that brings input takes the
  // selection away, and its commit takes the place of the stretch it names
  // around the cursor (from replacementStart, replacementLength long), or
  // goes in at the cursor.
  const QTextCursor cursor = textCursor();
  const QTextLayout* layout = cursor.block().layout();
  const bool input = !commit.isEmpty() || replaced > 0 || (layout && preedit != layout->preeditAreaText());
  const auto edit = [&](QTextCursor& c) {
    if (input) c.removeSelectedText();
    if (commit.isEmpty() && replaced == 0) return;
    c.setPosition(c.position() + replaceFrom);
    c.setPosition(c.position() + replaced, QTextCursor::KeepAnchor);
    c.insertText(commit);
  };
  std::error_code limit;
  if (replaceFrom != 0 || replaced > 0 || (input && cursor.hasSelection())) {
    limit = Admit(edit);
  } else if (!commit.isEmpty()) {
    limit = AdmitTyping(commit, false);
  }
  const bool taken = !limit;
  // The text being composed is laid out in the box as well: a long one is
  // judged as if it were committed after the commit (and not counted).
  if (taken && !preedit.isEmpty() && (preedit.size() > kLongestPreedit || HasLineEnd(preedit))) {
    RichText after;
    TextTally tally;
    limit = CheckEdit(
        [&](QTextCursor& c) {
          edit(c);
          c.insertText(preedit);
        },
        after, tally);
    if (!limit) FollowWrapRule(after);  // a long word composed is laid out as one typed
  }
  if (!limit) {
    const QScopedValueRollback<bool> gated(gated_, true);
    QTextEdit::inputMethodEvent(event);
    return;
  }
  // What is taken comes in; what is refused, commit or composed text, not.
  // (Refused whole while a text is composed beside a selection, the event
  // that takes the text composed away would take the selection's text
  // with it: the selection goes, its text stays.)
  QInputMethodEvent kept;
  if (taken) {
    kept.setCommitString(commit, replaceFrom, replaced);
  } else if (cursor.hasSelection() && layout && !layout->preeditAreaText().isEmpty()) {
    QTextCursor at = cursor;
    at.clearSelection();
    setTextCursor(at);
  }
  {
    // Nothing but the commit taken (judged) changes the text.
    const QScopedValueRollback<bool> gated(gated_, true);
    QTextEdit::inputMethodEvent(&kept);
  }
  event->accept();
  Refuse(limit);
}

platform::WriteResult RichTextBox::SaveFile(const QString& path, int codePage, std::error_code& error) const {
  error = platform::CheckOutputFile(path.toStdString());
  if (error) return platform::WriteResult::Failed;
  std::string bytes;
  if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
    // The text as a copy gives it: a line break within a paragraph a line,
    // a table's row a line of its cells apart by tabs.
    QString plain = CopiedText(Rich());
    plain.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    bytes = std::string(kUtf8Mark) + plain.toStdString();
  } else {
    bytes = WriteRtf(Rich(), codePage);
  }
  return platform::WriteFileAtomically(path.toStdString(), bytes, platform::NewFileAccess::EveryoneReads, &error);
}

}  // namespace doc
