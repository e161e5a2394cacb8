// Texts a person types into a dialog are stored in profile files in the code
// page of the machine's locale (932 under 1041, else 1252). A text that code
// page cannot hold (Japanese typed on a Western machine) is refused where it
// is typed, naming the field, rather than stored with "?" in place of what
// was typed; so is a text longer than a profile file holds (65535 bytes in
// that code page: a kanji takes two), rather than cut. A dialog that only
// hands a record on for printing refuses only a text longer than a record
// holds, in any characters.
#pragma once

#include <QString>

#include <initializer_list>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace settings {

// What the dialog says when the text of `field` cannot be stored as typed:
// the characters the code page cannot hold, or, for a text longer than a
// profile file holds, its length and the limit; empty when it can.
QString UnstorableTextMessage(const QString& field, const QString& text);

// A line box for a text kept in a profile file, holding `text`. Qt cuts a
// line box's text at 32767 characters; this one takes a paste or a drop
// whole or not at all: one that would make the text longer than a text can
// be (65535 characters) is refused at once, naming its length and the
// limit, and the box keeps what it held. Keys and an input method type up
// to one character more than any text a profile file holds, so that the box
// never cuts a text short on its own: a text read from a file always fits,
// and whatever the box cuts is still too long, and refused. Of a run of
// marks (accents drawn on one letter) it keeps 30, as no writing needs
// more: a longer run costs seconds to lay out, and no code page of a
// profile file holds a mark, so the text is refused anyway, naming it.
QLineEdit* NewStoredTextBox(const QString& text = {});

// A multi-line box for such a text, holding `text`, with the same bounds: a
// paste or a drop goes in whole or is refused, naming its length (counted
// as the box counts it: a line end is one character, whether it came as
// CR LF, CR or LF); what an input method commits is cut to the room left,
// and a key that would type past it types nothing. A character beyond the
// basic plane is never split; the box then holds it whole, one character
// more. It keeps 30 marks in a row, as the line box does. However much is
// pasted, the box never lays out more than this, and what it cut is still
// refused.
// Lines break between words only: a word wider than the box scrolls sideways.
QPlainTextEdit* NewStoredMultiLineBox(const QString& text = {});

// Puts `text` into `box` as QPlainTextEdit::setPlainText does (the cursor at
// the start, nothing to undo), but without laying the text out again when
// the box holds it already, as when a dialog shows the same record again.
void ShowStoredText(QPlainTextEdit& box, const QString& text);

// One text typed into a dialog: the caption of its field and the box that
// holds it (focused when the text is refused; may be null).
struct TypedText {
  QString field;
  QString text;
  QWidget* box = nullptr;
};

// True when every text can be stored. Otherwise says which field cannot (the
// first, in the order given) in a message box over `dialog`, puts the focus
// into its box, and returns false: the dialog stays open.
bool TextsStorable(std::initializer_list<TypedText> texts, QWidget* dialog);
bool TextStorable(const TypedText& text, QWidget* dialog);

// A text of a record that a dialog hands on as typed, for printing, without
// writing it to a profile file (the report's layout in force) is held in
// whatever characters were typed, but no longer than a profile file holds
// bytes, 65535 characters (counted as the boxes above count them: a
// character beyond the basic plane takes two), so that the boxes never cut
// it on their own either. What the dialog says when the text of `field` is
// longer: its length and the limit; empty when it fits.
QString TooLongTextMessage(const QString& field, const QString& text);

// True when every text fits. Otherwise says which field does not (the first,
// in the order given), as TextsStorable does: focus into its box, the dialog
// stays open.
bool TextsFit(std::initializer_list<TypedText> texts, QWidget* dialog);

}  // namespace settings
