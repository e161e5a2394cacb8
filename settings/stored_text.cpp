#include "settings/stored_text.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStringView>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QValidator>
#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>

#include "core/code_page.h"
#include "core/conversions.h"
#include "core/text_lookup.h"
#include "platform/ui_seam.h"
#include "settings/profiles.h"

namespace settings {
namespace {

// At most this many of the characters are named.
constexpr qsizetype kCharactersNamed = 10;

// The most characters a box for a stored text holds: one more than any text
// a profile file holds, so that whatever a box cuts is still too long.
constexpr qsizetype kBoxLength = static_cast<qsizetype>(kMaxProfileTextBytes) + 1;

// The most characters a text of a record handed on for printing holds: as
// many as a profile file holds bytes, one fewer than a box holds.
constexpr qsizetype kRecordTextLength = kBoxLength - 1;

// At most this many marks (accents, vowel signs: characters drawn with the
// one before them) are kept in a row, as many as Unicode's stream-safe text
// allows; no writing needs more. Qt takes tens of microseconds a mark to lay
// out a longer run (one letter under 65535 accents took 1.5 s, again on
// every key and wherever the text was shown). Neither code page of a profile
// file holds a mark, so a text with one is refused anyway, naming the mark.
constexpr qsizetype kMarksInARow = 30;

bool IsMark(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing;
}

// The QChars of the character of `text` that starts at `i`: two for a
// surrogate pair.
qsizetype WidthAt(const QString& text, qsizetype i) {
  return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

char32_t CharacterAt(const QString& text, qsizetype i, qsizetype width) {
  return width == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
}

// The marks `text` ends with, up to kMarksInARow.
qsizetype TrailingMarks(const QString& text) {
  qsizetype marks = 0;
  qsizetype end = text.size();
  while (end > 0 && marks < kMarksInARow) {
    const qsizetype width = end >= 2 && text.at(end - 1).isLowSurrogate() && text.at(end - 2).isHighSurrogate() ? 2 : 1;
    if (!IsMark(CharacterAt(text, end - width, width))) break;
    end -= width;
    ++marks;
  }
  return marks;
}

// `text` without the marks past kMarksInARow in a row, `before` marks
// standing just before it; `position`, a place in `text`, follows what is
// kept.
QString BoundMarkRuns(const QString& text, qsizetype before, int* position = nullptr) {
  QString kept;
  qsizetype keptFrom = 0;  // the start of the stretch not yet copied to `kept`
  qsizetype dropped = 0;   // the QChars dropped before `position`
  qsizetype run = before;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype width = WidthAt(text, i);
    run = IsMark(CharacterAt(text, i, width)) ? run + 1 : 0;
    if (run > kMarksInARow) {
      kept += QStringView(text).sliced(keptFrom, i - keptFrom);
      keptFrom = i + width;
      if (position != nullptr && i < *position) dropped += std::min<qsizetype>(width, *position - i);
    }
    i += width;
  }
  if (keptFrom == 0) return text;
  kept += QStringView(text).sliced(keptFrom);
  if (position != nullptr) *position -= static_cast<int>(dropped);
  return kept;
}

// What a box says, once the paste or drop that it refused has been taken
// back, when `inserted` characters would have joined the `kept` it holds.
void SayInsertRefused(QWidget* box, qsizetype inserted, qsizetype kept) {
  const QString limit = core::CountText(kRecordTextLength);
  // "The text was not inserted: it has %1 characters, and a text can have at most %2."
  // "... it has %1 characters, and with the %2 kept in the box the text would have %3, more than the %4 ..."
  const QString refusal =
      kept == 0 ? GetUIString(2600).arg(core::CountText(inserted), limit)
                : GetUIString(2601).arg(core::CountText(inserted), core::CountText(kept),
                                        core::CountText(inserted + kept), limit);
  // Said once the box has finished with the refused text, not in the middle
  // of its paste or drop.
  QTimer::singleShot(0, box, [box, refusal] {
    platform::ui::MsgBox(refusal, platform::ui::kOkOnly | platform::ui::kExclamation, {}, box->window());
  });
}

// The line box of NewStoredTextBox. What an input method commits is cut to
// the room left, as keys type up to it; the bound on everything else is its
// validator's (StoredLineBound).
class StoredLineBox final : public QLineEdit {
 public:
  // True while an input method's commit goes in.
  bool Committing() const { return committing_; }

 protected:
  // A paste or a drop goes in as the box will hold it (30 marks in a row at
  // most), or, too long, is refused whole before the box takes it in: Qt's
  // line box keeps an undo step per character it takes, so that even the
  // refusal of a pasted book would take seconds. The validator refuses a
  // text too long on any other road.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Paste)) {
      Paste(QGuiApplication::clipboard()->text());
      event->accept();
      return;
    }
    QLineEdit::keyPressEvent(event);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    // A middle click pastes the selection where the system has one.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly()) {
      Paste(clipboard->text(QClipboard::Selection));
      event->accept();
      return;
    }
    QLineEdit::mouseReleaseEvent(event);
  }

  void dropEvent(QDropEvent* event) override {
    const QMimeData* dropped = event->mimeData();
    if (dropped == nullptr || !dropped->hasText()) {
      QLineEdit::dropEvent(event);
      return;
    }
    const QString bounded = BoundMarkRuns(dropped->text(), 0);
    if (Refuses(bounded)) {
      event->ignore();
      return;
    }
    QMimeData text;
    text.setText(bounded);
    QDropEvent bound(event->position(), event->possibleActions(), &text, event->buttons(), event->modifiers(),
                     event->type());
    bound.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&bound);
    event->setDropAction(bound.dropAction());
    event->setAccepted(bound.isAccepted());
  }

  void contextMenuEvent(QContextMenuEvent* event) override {
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    for (QAction* action : menu->actions()) {
      if (action->objectName() != QLatin1String("edit-paste")) continue;
      disconnect(action, &QAction::triggered, nullptr, nullptr);
      connect(action, &QAction::triggered, this, [this] { Paste(QGuiApplication::clipboard()->text()); });
    }
    menu->exec(event->globalPos());
  }

  void inputMethodEvent(QInputMethodEvent* event) override {
    committing_ = true;
    const auto done = qScopeGuard([this] { committing_ = false; });
    const QString& commit = event->commitString();
    const qsizetype kept = text().size() - selectedText().size() - event->replacementLength();
    const qsizetype room = std::max<qsizetype>(0, kBoxLength - kept);
    if (commit.size() <= room) {
      QLineEdit::inputMethodEvent(event);
      return;
    }
    // A character beyond the basic plane at the cut stays whole.
    const bool pairAtCut = room > 0 && commit.at(room - 1).isHighSurrogate();
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(commit.left(pairAtCut ? room + 1 : room), event->replacementStart(),
                        event->replacementLength());
    QLineEdit::inputMethodEvent(&cut);
    event->setAccepted(cut.isAccepted());
  }

 private:
  // True, having said so, when `inserted` in place of the selection would
  // make the text longer than a text can be.
  bool Refuses(const QString& inserted) {
    const qsizetype kept = text().size() - selectedText().size();
    if (kept + inserted.size() <= kRecordTextLength) return false;
    SayInsertRefused(this, inserted.size(), kept);
    return true;
  }

  // `pasted` in place of the selection, as the box holds it, or refused.
  void Paste(const QString& pasted) {
    if (isReadOnly()) return;
    const QString bounded = BoundMarkRuns(pasted, 0);
    if (!Refuses(bounded)) insert(bounded);
  }

  bool committing_ = false;
};

// Keeps the runs of marks of a line box within kMarksInARow, whatever road
// its text came by, and bounds its length: keys and an input method type up
// to kBoxLength characters; a paste or a drop (more than a key types) that
// would make the text longer than a text can be is refused whole, naming
// its length.
class StoredLineBound final : public QValidator {
 public:
  explicit StoredLineBound(StoredLineBox* box) : QValidator(box), box_(box) {}
  State validate(QString& input, int& position) const override {
    input = BoundMarkRuns(input, 0, &position);
    if (input.size() > kRecordTextLength && !box_->Committing()) {
      // What went in: the new text less what it kept of the old at either end.
      const QStringView was(accepted_);
      const QStringView now(input);
      qsizetype front = 0;
      while (front < was.size() && front < now.size() && was[front] == now[front]) ++front;
      qsizetype back = 0;
      while (back < was.size() - front && back < now.size() - front &&
             was[was.size() - 1 - back] == now[now.size() - 1 - back]) {
        ++back;
      }
      const qsizetype inserted = now.size() - front - back;
      // More than a key types (a character beyond the basic plane is two).
      if (inserted > 2) {
        SayInsertRefused(box_, inserted, front + back);
        return Invalid;
      }
    }
    if (input.size() > kBoxLength) return Invalid;
    accepted_ = input;
    return Acceptable;
  }

 private:
  StoredLineBox* box_;
  // The text last accepted.
  mutable QString accepted_;
};

// `text` with CR LF and a lone CR made the one line end a multi-line box
// makes of them.
QString AsLineEnds(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

// The first `room` characters of `text` as a multi-line box holds them: CR
// LF and a lone CR become one line end, as the box makes them; a surrogate
// pair at the cut is kept whole.
QString CutToRoom(const QString& text, qsizetype room) {
  if (text.size() <= room) return text;
  // No character of the box takes more than two of the text's.
  QString cut = AsLineEnds(text.left(2 * room + 2));
  if (cut.size() <= room) return cut;
  const bool pairAtCut = room > 0 && cut.at(room - 1).isHighSurrogate() && cut.at(room).isLowSurrogate();
  cut.truncate(pairAtCut ? room + 1 : room);
  return cut;
}

// The multi-line box of NewStoredMultiLineBox: every road by which a person
// puts text in (Ctrl+V, the context menu, a middle click, a drop, an input
// method, a key) stops at kBoxLength characters and kMarksInARow marks in a
// row (counting those just before where the text goes in).
class StoredMultiLineBox final : public QPlainTextEdit {
 protected:
  void insertFromMimeData(const QMimeData* source) override {
    // Plain text only, as the box stores it.
    if (source == nullptr || !source->hasText()) return;
    // A paste or a drop goes in whole or not at all: cut short, what is left
    // would not be what the person put in, and the text would then be
    // refused with a length that is not theirs.
    const QString inserted = AsLineEnds(BoundMarkRuns(source->text(), MarksBefore()));
    const QTextCursor cursor = textCursor();
    const qsizetype kept = Length() - (cursor.selectionEnd() - cursor.selectionStart());
    if (kept + inserted.size() > kRecordTextLength) {
      SayInsertRefused(this, inserted.size(), kept);
      return;
    }
    QMimeData text;
    text.setText(inserted);
    QPlainTextEdit::insertFromMimeData(&text);
  }

  void inputMethodEvent(QInputMethodEvent* event) override {
    const QString& commit = event->commitString();
    const QString bounded = CutToRoom(BoundMarkRuns(commit, MarksBefore()), Room() + event->replacementLength());
    if (bounded.size() == commit.size()) {
      QPlainTextEdit::inputMethodEvent(event);
      return;
    }
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(bounded, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
    event->setAccepted(cut.isAccepted());
  }

  void keyPressEvent(QKeyEvent* event) override {
    // A mark past the bound types nothing.
    const QString typed = event->text();
    if (!typed.isEmpty() && BoundMarkRuns(typed, MarksBefore()).size() < typed.size()) {
      event->accept();
      return;
    }
    // A key types its text or one line end.
    if (Room() > std::max<qsizetype>(1, typed.size())) {
      QPlainTextEdit::keyPressEvent(event);
      return;
    }
    // Near the bound, what the key types and what of it is taken back make
    // one undo step, so that undo never brings back more than the box holds.
    QTextCursor step = textCursor();
    step.beginEditBlock();
    QPlainTextEdit::keyPressEvent(event);
    DropExcess();
    step.endEditBlock();
  }

 private:
  qsizetype Length() const { return document()->characterCount() - 1; }

  // The marks just before the selection (or the cursor), up to kMarksInARow.
  qsizetype MarksBefore() const {
    const int start = textCursor().selectionStart();
    QString before;
    for (int i = std::max(0, start - 2 * static_cast<int>(kMarksInARow) - 2); i < start; ++i) {
      before += document()->characterAt(i);
    }
    return TrailingMarks(before);
  }

  // The characters that can still go in, the selection replaced.
  qsizetype Room() const {
    const QTextCursor cursor = textCursor();
    const qsizetype kept = Length() - (cursor.selectionEnd() - cursor.selectionStart());
    return std::max<qsizetype>(0, kBoxLength - kept);
  }

  // Takes back what a key typed past the bound: the characters just before
  // the cursor.
  void DropExcess() {
    const qsizetype excess = Length() - kBoxLength;
    if (excess <= 0) return;
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    const int end = cursor.position();
    int start = std::max(0, end - static_cast<int>(excess));
    if (document()->characterAt(start).isLowSurrogate()) ++start;  // the pair stays whole
    if (start >= end) return;
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
};

QString CharacterList(const QString& characters) {
  QStringList named;
  for (qsizetype i = 0; i < characters.size() && named.size() < kCharactersNamed; ++i) {
    // A character beyond the basic plane takes two QChars.
    const qsizetype length = characters.at(i).isHighSurrogate() && i + 1 < characters.size() ? 2 : 1;
    named.push_back(characters.mid(i, length));
    i += length - 1;
  }
  QString list = named.join(QStringLiteral(", "));
  if (named.join(QString()).size() < characters.size()) list += QStringLiteral(", ...");
  return list;
}

// The caption of a field without the colon and blanks it may end with.
QString FieldName(QString field) {
  while (!field.isEmpty() && (field.back() == u':' || field.back().isSpace())) field.chop(1);
  return field;
}

// True when `refusal` is empty. Otherwise shows it over `dialog`, puts the
// focus into the text's box and returns false.
bool Passes(const QString& refusal, const TypedText& text, QWidget* dialog) {
  if (refusal.isEmpty()) return true;
  platform::ui::MsgBox(refusal, platform::ui::kOkOnly | platform::ui::kExclamation, {}, dialog);
  if (text.box != nullptr) text.box->setFocus();
  return false;
}

}  // namespace

QString UnstorableTextMessage(const QString& field, const QString& text) {
  const QString codePage = QString::number(core::AnsiCodePage());
  if (const QString unstorable = core::UnstorableCharacters(text); !unstorable.isEmpty()) {
    // "The text of "%1" cannot be stored as typed: the code page of this
    // computer's locale (%2) has no %3."
    return GetUIString(2340).arg(FieldName(field), codePage, CharacterList(unstorable));
  }
  // No character the code page holds takes more than two bytes: a text of
  // half as many characters always fits.
  if (static_cast<std::size_t>(text.size()) <= kMaxProfileTextBytes / 2) return {};
  const std::size_t bytes = core::ToAnsi(text).size();
  if (bytes <= kMaxProfileTextBytes) return {};
  // "The text of "%1" is too long to be stored: it takes %2 bytes in the code
  // page of this computer's locale (%3), and a text can take at most %4."
  return GetUIString(2341).arg(FieldName(field), core::CountText(static_cast<qint64>(bytes)), codePage,
                               core::CountText(static_cast<qint64>(kMaxProfileTextBytes)));
}

QLineEdit* NewStoredTextBox(const QString& text) {
  auto* box = new StoredLineBox;
  // The bound is the validator's: Qt's own would cut a paste short.
  box->setMaxLength(std::numeric_limits<int>::max());
  box->setValidator(new StoredLineBound(box));
  box->setText(text);
  return box;
}

QPlainTextEdit* NewStoredMultiLineBox(const QString& text) {
  auto* box = new StoredMultiLineBox;
  // Lines break between words only; a longer word scrolls sideways. Qt's
  // default, which also breaks inside a word too long for a line, searches
  // the rest of the word again for every line it makes: a pasted word of
  // the box's whole length took a third of a second to lay out, on every key.
  box->setWordWrapMode(QTextOption::WordWrap);
  box->setPlainText(text);
  return box;
}

void ShowStoredText(QPlainTextEdit& box, const QString& text) {
  if (box.toPlainText() != text) {
    box.setPlainText(text);
    return;
  }
  box.document()->clearUndoRedoStacks();
  box.moveCursor(QTextCursor::Start);
}

bool TextStorable(const TypedText& text, QWidget* dialog) {
  return Passes(UnstorableTextMessage(text.field, text.text), text, dialog);
}

bool TextsStorable(std::initializer_list<TypedText> texts, QWidget* dialog) {
  for (const TypedText& text : texts) {
    if (!TextStorable(text, dialog)) return false;
  }
  return true;
}

QString TooLongTextMessage(const QString& field, const QString& text) {
  if (text.size() <= kRecordTextLength) return {};
  // "The text of "%1" is too long: it has %2 characters, and a text can have
  // at most %3."
  return GetUIString(2342).arg(FieldName(field), core::CountText(text.size()), core::CountText(kRecordTextLength));
}

bool TextsFit(std::initializer_list<TypedText> texts, QWidget* dialog) {
  for (const TypedText& text : texts) {
    if (!Passes(TooLongTextMessage(text.field, text.text), text, dialog)) return false;
  }
  return true;
}

}  // namespace settings
