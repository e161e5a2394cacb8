// A rich-text box: an editable text with fonts, sizes, weights, slants,
// underlines, colours and paragraph alignment and direction, whose content
// is RichText.
// It loads a text file (RTF, or plain text in a given code page) and saves
// its content as RTF, or as plain text into a ".txt" file.
//
// Whatever comes in keeps within what a text may cost: the limits of
// text_limits.h and text_extent.h. Every edit (a file, a paste, a drop, a
// key, an input method's commit, a delete, undo and redo) passes one gate,
// which judges the content the box would hold after it before the box lays
// anything out; an edit past a limit is refused and the box keeps its text.
// So what a box holds can always be saved and read back. Characters that
// are not text never enter it as themselves, by any road (HeldText,
// rich_text.h). A box is never narrower than the lines a text's length is
// measured in, and wraps only between words while it holds a word longer
// than kLongestBrokenWord.
#pragma once

#include <QLabel>
#include <QString>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "document/layout_probe.h"
#include "document/rich_text.h"
#include "document/text_extent.h"
#include "document/text_limits.h"
#include "platform/atomic_file.h"

namespace doc {

class RichTextBox final : public QTextEdit {
 public:
  explicit RichTextBox(QWidget* parent = nullptr);

  // The format typed text and plain-text files take.
  void SetDefaultFormat(const CharFormat& format);
  const CharFormat& DefaultFormat() const { return default_; }

  // The content, every character the box holds.
  RichText Rich() const;
  // Replaces the content with the text as a box holds it (HoldText).
  void SetRich(const RichText& text);
  // True when the box holds no character but white space.
  bool IsBlank() const;

  // Replaces the content with the file's text. Files larger than
  // kMaxTextFileBytes, texts past a limit of ReadRichTextFile (more paragraphs,
  // runs, characters or fonts than a text may have) or past what it may lay
  // out (longer than kMaxTextPages pages, more than kMaxTextGlyphs
  // characters in its fonts; errors of RichTextErrorCategory, whose messages
  // say which) and anything but a regular file are not read, nor a file that
  // holds no text (NoText: nothing a box holds, such as NULs, control
  // characters and U+FFFC, or nothing at all), nor plain text without a mark
  // that is not of one encoding throughout (NotOneEncoding). False (the
  // content unchanged, the reason in `error`) when the file cannot be read.
  bool LoadFile(const QString& path, int plainCodePage, std::error_code& error);

  // The roads of outside text into the box, from bytes already read: with
  // a layout check installed (layout_probe.h), the bytes go to its child,
  // which reads them by these same roads in a box like this one, and the
  // box takes the text the child measured; without one, they are read
  // here. The text taken (the file's text, the paste's paragraphs) in
  // `taken`, when asked.
  // A file's bytes (RTF, or plain text in the code page) replace the content.
  // Plain text is counted first as it is read (CountPlainFile): past a
  // limit, of no text or not of one encoding, it is refused without the
  // child.
  std::error_code TakeFileBytes(std::string_view bytes, int plainCodePage, RichText* taken = nullptr);
  // A paste's or drop's text is inserted at the cursor; `moveFrom` (a
  // stretch of the content), when given, is taken away in the same edit.
  std::error_code TakeMime(const MimeText& mime, const std::optional<std::pair<int, int>>& moveFrom,
                           RichText* taken = nullptr);
  // The limit the text goes past (an error of RichTextErrorCategory); none
  // when a box may hold it.
  static std::error_code CheckText(const RichText& text);

  // The road a refused text came by.
  enum class Road { Paste, Drop };
  // What a drag of the selection within the box does when `dragged` (the
  // selection's data) is dropped at `at` (in the viewport): the selection
  // is taken away and put there as one edit, which passes the gate as a
  // drop does. False (the content unchanged) when refused, or dropped onto
  // the selection itself.
  bool MoveSelection(const QMimeData* dragged, const QPoint& at);
  // Told why a paste or drop was refused (the content stays as it was).
  std::function<void(std::error_code, Road)> onInsertRefused;
  // Told which limit an edit made in the box met when it was refused (a
  // key, an input method's commit, the menu's Cut, Delete, Undo and Redo;
  // the content and its undo history stay as they were), once: a key held
  // or typed on at that limit is refused with a beep alone, until an edit
  // is taken or another limit is met.
  std::function<void(std::error_code)> onKeyRefused;
  // Shows `text` in a tip below the caret (above it at the screen's
  // foot), until the text changes, the box loses the keys or is hidden,
  // or 10 s and 40 ms a character have passed; keys leave it up.
  void ShowTip(const QString& text);
  // The tip shown, when it is up.
  const QLabel* Tip() const;
  // Writes the content: plain text (UTF-8 with a byte-order mark) when the
  // name ends in ".txt", as a copy gives it (CopiedText: a table's row a
  // line, its cells apart by tabs), RTF otherwise; the old file stays whole on failure
  // (see atomic_file.h). Only a regular file or a new name in an existing
  // folder is written (CheckOutputFile).
  platform::WriteResult SaveFile(const QString& path, int codePage, std::error_code& error) const;

  // A box holding a word longer than this (characters without a space)
  // wraps only between words: breaking a word anywhere makes Qt measure the
  // rest of the word again for every line, which costs the square of its
  // length. Such a word runs past the box's edge; the printed text breaks it.
  static constexpr qsizetype kLongestBrokenWord = doc::kLongestBrokenWord;

  // How many times the box has counted its whole content against the
  // limits (a text taken, an edit near a limit, an undo): a key typed far
  // within them is judged from the count kept, and adds nothing here.
  std::size_t WholeCounts() const { return wholeCounts_; }

  // The width, in twips, the box lays a table out in as it comes in
  // (PlaceTable): its lines' (the viewport's less what the vertical scroll
  // bar takes where it takes room, as most texts have it, or the width its
  // lines are set to), less what a text of its format takes beyond the
  // page's width in it (BoxTextScale: a cell's column is widened by as
  // much), never narrower than a text is measured in.
  Twips TableWidth() const;
  // The width, in twips, of the box's lines (as above, without the scale
  // of its format), in which a paragraph's indents give way as the page's
  // do in its text (IndentedRoom) as it comes in, never narrower than a
  // text is measured in.
  Twips LineWidth() const;

 protected:
  // A paste or drop: the text it brings (its HTML read without fetching
  // the style sheets or pictures it names) is taken in the formats RichText
  // holds (a table as a table, its columns as wide as their texts), when
  // the content with it keeps within the limits.
  void insertFromMimeData(const QMimeData* source) override;
  // Text dragged within the box moves: taking it from where it was and
  // putting it where it is dropped pass the gate as one edit, or neither is
  // made. A drag is the box's own when it comes from the box, or when its
  // data is the box's selection as it stands (marked when it was made).
  void dropEvent(QDropEvent* event) override;
  // The data of the selection, for a copy or a drag, marked as this box's
  // selection, with its text exactly (which a box takes before any other
  // kind the data holds).
  QMimeData* createMimeDataFromSelection() const override;
  // A key whose edit would take the content past a limit is refused (a
  // beep, onKeyRefused): judged before it is made, whatever text it brings;
  // held, its repeats are refused as it was, not judged again.
  void keyPressEvent(QKeyEvent* event) override;
  // So is an input method's commit (in place of text around the cursor, as
  // the edit it makes), and a preedit text that could not be committed.
  void inputMethodEvent(QInputMethodEvent* event) override;
  // The menu's Cut and Delete are judged as the keys are, Undo and Redo
  // once made.
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The content's count against every limit (text_limits.h) when it was
  // last counted whole, kept through the keys made since as an upper bound,
  // and how many of its paragraphs hold a word longer than
  // kLongestBrokenWord.
  struct Counted {
    TextTally tally;
    std::size_t longWords = 0;
  };

  // What a paste or drop brings, nothing parsed: none when it brings nothing
  // a box takes. Quick filters first: HTML or Markdown too large or nested
  // too deep, and plain text past a limit, are refused (in `error`) here.
  std::optional<MimeText> MimeTextOf(const QMimeData* source, std::error_code& error) const;
  // Reads what a paste or drop brings into RichText (HTML and Markdown
  // without fetching what they name); none when it holds nothing, or (said
  // in `error`) when a box's own form passes a limit of a text or does not
  // read.
  std::optional<RichText> ReadMime(const MimeText& mime, std::error_code& error) const;
  // A paste or drop of `source` at the cursor; `moveFrom`, when there is
  // one, is taken away in the same edit (a move within the box). False when
  // it was refused (onInsertRefused told why) or brought nothing.
  bool InsertMime(const QMimeData* source, Road road,
                  const std::optional<std::pair<int, int>>& moveFrom = std::nullopt);
  // Asks the layout check's child to read `request` (the box's room and
  // default format filled in here). A paste or drop refused as too slow is
  // asked again of the content alone: when that is too slow by itself, the
  // refusal says so (LayoutProbeError::ContentTooSlow).
  LayoutVerdict Probe(LayoutRequest request) const;
  // The pixels the vertical scroll bar takes of the viewport's width, where
  // it takes room when shown.
  int ScrollBarRoom() const;
  // The box's lines' width in twips, unbounded.
  double LinesTwips() const;
  // Counts the text whole; the limit it goes past (then `tally` is partial).
  static std::error_code Count(const RichText& text, TextTally& tally);
  // The gate's judgement: the limit the content would go past after `edit`
  // (made with a cursor holding the box's cursor position and selection, on
  // a copy of the content that is never laid out), the content after it and
  // its count; none when the box may take it.
  std::error_code CheckEdit(const std::function<void(QTextCursor&)>& edit, RichText& after, TextTally& tally) const;
  // The gate: judges an edit with CheckEdit; when it is taken, the box's
  // wrapping and count follow the content after it (the caller makes it).
  // The limit it would pass.
  std::error_code Admit(const std::function<void(QTextCursor&)>& edit);
  // The gate for text typed or committed at the cursor (`paragraph`: Enter):
  // from the count known so far (TextTally::AddTyped) when that stays
  // within the limits, else through Admit. The limit it would pass.
  std::error_code AdmitTyping(const QString& text, bool paragraph);
  // Tab in a table's cell goes to the next cell and Shift+Tab to the one
  // before, as in a word processor (a move: nothing is typed or counted);
  // Ctrl+Tab types a tab there, judged as any letter. True when the key was
  // such a key, and taken.
  bool TableKey(QKeyEvent* event);
  // Enter at the end of a paragraph just before a table, or at the start of
  // one just after a table, begins a paragraph the box shows (Qt's own
  // begins it in the empty paragraph it keeps there and hides), judged as
  // any Enter. True when the key was such an Enter, and taken.
  bool EnterBesideTable(QKeyEvent* event);
  // The gate for a key: every key that edits the content (whatever text
  // it brings, Enter, deletes, a paragraph's direction) is judged before
  // it is made (refused: the limit it would pass in `limit`); a paste on
  // its own road; undo, redo and keys that change no content once made.
  enum class Gate { Refused, Admitted, Unjudged };
  Gate GateKey(QKeyEvent* event, std::error_code& limit);
  // Removes the selection (copied first for a cut) when the content after
  // it keeps within the limits; refused when not.
  void RemoveSelection(bool cut);
  // What JudgeMade is given: an undo, a redo, or a key the gate did not
  // judge (which changes no content as Qt makes keys).
  enum class Made { Undo, Redo, Key };
  // After `make`, a change the gate did not judge: judged now, and taken
  // back exactly should it pass a limit (refused): an undo by the redo, a
  // redo by the undo, a key's change (its own undo steps, joined to none
  // before it) by undoing those steps, never one it was not. An undo or
  // redo is made wrapping only between words while the history may bring
  // back a long word, so that it is never laid out broken anywhere.
  void JudgeMade(const std::function<void()>& make, Made made);
  // A key as keyPressEvent makes it, once its text is what a box holds.
  void MakeKey(QKeyEvent* event);
  // A key refused, and where: the content's revision, the cursor, the
  // screen's dots to the inch and the format typed in, the key and its
  // text.
  struct RefusedKey {
    int revision = 0;
    int anchor = 0;
    int position = 0;
    int dpi = 0;
    QTextCharFormat format;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    friend bool operator==(const RefusedKey&, const RefusedKey&) = default;
  };
  // An edit refused at `limit`: a beep, and onKeyRefused told, unless it
  // was told of this limit since the content last changed.
  void Refuse(std::error_code limit);
  // The content changes (an edit the gate took, or content set by code): a
  // limit met is told again, and the tip goes.
  void Changed();
  void HideTip();
  // Text being composed longer than this is judged as if it were committed.
  static constexpr qsizetype kLongestPreedit = 64;
  // Wraps only between words while a word is longer than kLongestBrokenWord.
  void FollowWrapRule(const RichText& text);
  void WrapOnlyBetweenWords(bool only);
  // The content after an edit the gate took, counted whole (`tally`): kept
  // as the count, and the wrap rule follows it.
  void Keep(const RichText& content, TextTally tally);
  // After a key judged from the count: the paragraph `before` becomes the
  // paragraphs `after`, and the wrap rule follows.
  void FollowWrapRuleAt(const QString& before, const QStringList& after);
  // Never narrower than the lines a text's length is measured in.
  void KeepMeasuredWidth();
  // After a text that came in (a file, a paste, a drop, SetRich): what is
  // typed next is an undo step of its own, not part of the text's.
  void EndUndoStep();
  // Qt's layout lets a cursor stop between the two halves of a character
  // written as a pair of surrogates that follows letters of a shaped script
  // (Devanagari, Thai, Khmer, Tibetan...) in one run of text; a letter typed
  // or a text pasted there would part the pair into two halves of no
  // character. The cursor's ends never stand there: each moves on past the
  // pair the way the cursor was going.
  void KeepCursorOffPairs();
  // The box's pixels to a twip: its paragraphs' indents, spacing and tab
  // stops stand where they print.
  double PixelsPerTwip() const;
  // The mark of the selection as it stands: this box in this process, the
  // content's revision, the selection's ends.
  QByteArray SelectionMark() const;

  CharFormat default_;
  // None when something the gate did not judge changed the content.
  std::optional<Counted> counted_;
  bool gated_ = false;  // an edit the gate has judged is being made
  bool longWordsHeld_ = false;  // the box held a long word since its history began
  bool dropping_ = false;  // a drop is being taken in
  int lastPosition_ = 0;  // where the cursor stood before it last moved
  mutable std::size_t wholeCounts_ = 0;
  // The limit onKeyRefused was last told of, while the content has not changed since.
  std::optional<std::error_code> refusalSaid_;
  // The edits refused so far, the last one's limit, and the last key refused with its limit.
  std::size_t refusals_ = 0;
  std::error_code lastRefusal_;
  std::optional<std::pair<RefusedKey, std::error_code>> refusedKey_;
  std::unique_ptr<QLabel> tip_;
  QTimer tipTime_;
};

}  // namespace doc
