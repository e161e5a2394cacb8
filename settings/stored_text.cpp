#include "settings/stored_text.h"

#include <QLineEdit>
#include <QWidget>

#include <cstddef>

#include "core/code_page.h"
#include "core/text_lookup.h"
#include "platform/ui_seam.h"
#include "settings/profiles.h"

namespace settings {
namespace {

// At most this many of the characters are named.
constexpr qsizetype kCharactersNamed = 10;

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
  return GetUIString(2341).arg(FieldName(field), QString::number(bytes), codePage,
                               QString::number(kMaxProfileTextBytes));
}

QLineEdit* NewStoredTextBox(const QString& text) {
  auto* box = new QLineEdit;
  box->setMaxLength(static_cast<int>(kMaxProfileTextBytes) + 1);
  box->setText(text);
  return box;
}

bool TextStorable(const TypedText& text, QWidget* dialog) {
  const QString message = UnstorableTextMessage(text.field, text.text);
  if (message.isEmpty()) return true;
  platform::ui::MsgBox(message, platform::ui::kOkOnly | platform::ui::kExclamation, {}, dialog);
  if (text.box != nullptr) text.box->setFocus();
  return false;
}

bool TextsStorable(std::initializer_list<TypedText> texts, QWidget* dialog) {
  for (const TypedText& text : texts) {
    if (!TextStorable(text, dialog)) return false;
  }
  return true;
}

}  // namespace settings
