// Conversion between Windows code-page bytes and text, as the RTF reader and
// writer need it. Code pages 1252 (Western) and 932 (Shift-JIS) are the two
// the programs use; an RTF file may hold text in 1255 (Hebrew) and 1256
// (Arabic) too, in fonts of those character sets. The program passes its
// own converter (the one its profile files use); IconvAnsiCodec is the
// converter of this library, used where none is given, of all four.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace doc {

class AnsiCodec {
 public:
  virtual ~AnsiCodec() = default;
  // Bytes to text; bytes the code page does not define become U+FFFD.
  virtual QString Decode(std::string_view bytes, int codePage) const = 0;
  // Text to bytes; returns false when a character has no byte form in the
  // code page (out then holds nothing useful).
  virtual bool Encode(const QString& text, int codePage, std::string& out) const = 0;
};

class IconvAnsiCodec final : public AnsiCodec {
 public:
  QString Decode(std::string_view bytes, int codePage) const override;
  bool Encode(const QString& text, int codePage, std::string& out) const override;
};

const AnsiCodec& DefaultAnsiCodec();

}  // namespace doc
