// Texts in profile files are stored in the Windows code page of the locale in
// force: 932 (Shift-JIS) when the locale id is 1041, else 1252 (Western).
// The locale is the machine's (MachineLCID, the registry value), not the
// language of the user-interface texts, which may have fallen back to
// English. These helpers convert between those bytes and Qt's Unicode texts.
#pragma once

#include <QList>
#include <QString>

#include "core/machine_locale.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// The code page of the machine's locale (MachineLCID).
int AnsiCodePage();
int AnsiCodePageFor(int lcid);

// Bytes to text. Byte sequences the code page does not define come out as
// U+FFFD, except the five holes of code page 1252, which map to U+0081,
// U+008D, U+008F, U+0090 and U+009D so that any byte string survives a
// round trip.
QString DecodeAnsi(std::string_view bytes, int codePage);
// Text to bytes. A character the code page cannot hold becomes '?'. At most
// maxBytes bytes are produced, never cutting a double-byte character in two.
std::string EncodeAnsi(const QString& text, int codePage, std::size_t maxBytes = std::string::npos);

// The same in the code page of the machine's locale.
QString FromAnsi(std::string_view bytes);
std::string ToAnsi(const QString& text, std::size_t maxBytes = std::string::npos);

// The characters of text that the code page cannot hold, each once, in the
// order they first appear; empty when the whole text can be stored as it is.
QString UnstorableCharacters(const QString& text, int codePage);
QString UnstorableCharacters(const QString& text);  // in the machine's code page

}  // namespace core
