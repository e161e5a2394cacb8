// Texts a person types into a dialog are stored in profile files in the code
// page of the machine's locale (932 under 1041, else 1252). A text that code
// page cannot hold (Japanese typed on a Western machine) is refused where it
// is typed, naming the field, rather than stored with "?" in place of what
// was typed.
#pragma once

#include <QString>

#include <initializer_list>

class QWidget;

namespace settings {

// What the dialog says when the text of `field` cannot be stored as typed,
// naming the characters that cannot; empty when the whole text can.
QString UnstorableTextMessage(const QString& field, const QString& text);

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

}  // namespace settings
