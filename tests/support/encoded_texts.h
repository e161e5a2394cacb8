// Plain-text files as editors write them: a Latin and two Japanese texts of
// two lines (one with its paragraphs indented by ideographic spaces, whose
// UTF-16 holds zero bytes on the other side from ASCII's) in UTF-8 with and
// without its byte-order mark, in UTF-16 of either byte order with and
// without its mark, and in the code pages 1252 and 932, also with stray
// NULs (at its start, inside a character, at its end), each read on a
// machine of either code page. UTF-8 or UTF-16, marked or not, a file reads
// as written on either machine; bytes of a code page read in the machine's,
// their NULs left out (the other machine's reading is the old one, left as
// it was).
#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/ansi_codec.h"
#include "document/rich_text.h"

namespace testing_support {

struct EncodedText {
  std::string name;   // the text, its encoding and the machine's code page
  std::string bytes;  // the file
  int codePage;       // the machine's
  QString text;       // as it reads: the lines joined by "\n"
};

inline std::string Utf16Bytes(const QString& text, bool bigEndian, bool marked = true) {
  std::string bytes = !marked ? "" : bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const QChar c : text) {
    const char high = static_cast<char>(c.unicode() >> 8);
    const char low = static_cast<char>(c.unicode() & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

inline std::vector<EncodedText> EncodedTexts() {
  const doc::AnsiCodec& codec = doc::DefaultAnsiCodec();
  const struct {
    const char* name;
    QString lines;
  } texts[] = {
      {"Latin", QString::fromUtf8("Café crème à 50\u00a0¾\r\nœuvre déjà vue")},
      {"Japanese", QString::fromUtf8("用語の説明\r\nﾊﾝｶｸ　全角 \U00020BB7")},
      {"Indented Japanese", QString::fromUtf8("　一日目の報告です。\r\n　二日目も同じでした。")},
  };
  std::vector<EncodedText> out;
  for (const auto& t : texts) {
    const QString read = QString(t.lines).replace("\r\n", "\n");
    const std::string utf8 = t.lines.toStdString();
    struct Encoding {
      std::string name;
      std::string bytes;
      int codePage;  // 0: the text reads as written in both
    };
    std::vector<Encoding> encodings = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8, 0},
        {"UTF-8", utf8, 0},
        {"UTF-16 LE", Utf16Bytes(t.lines, false), 0},
        {"UTF-16 BE", Utf16Bytes(t.lines, true), 0},
        // As Windows tools write it: the order its zero bytes show.
        {"UTF-16 LE without its mark", Utf16Bytes(t.lines, false, false), 0},
        {"UTF-16 BE without its mark", Utf16Bytes(t.lines, true, false), 0},
    };
    for (const int codePage : {1252, 932}) {
      // The text as far as the code page writes it (the character past the
      // plane of 16 bits is in neither).
      QString written = t.lines;
      written.remove(QString::fromUtf8("\U00020BB7"));
      std::string bytes;
      if (!codec.Encode(written, codePage, bytes)) continue;
      encodings.push_back({"code page " + std::to_string(codePage), bytes, codePage});
      // A crash or a preallocation leaves zero bytes in a file.
      std::string stray = '\0' + bytes + '\0';
      stray.insert(bytes.size() / 2 + 1, 1, '\0');
      encodings.push_back({"code page " + std::to_string(codePage) + " with stray NULs", stray, codePage});
    }
    for (const Encoding& e : encodings) {
      for (const int machine : {1252, 932}) {
        QString expected = read;
        if (e.codePage != 0) {
          std::string kept = e.bytes;
          std::erase(kept, '\0');
          expected = codec.Decode(kept, machine).replace("\r\n", "\n");
          if (e.codePage == machine) expected = QString(read).remove(QString::fromUtf8("\U00020BB7"));
        }
        out.push_back({std::string(t.name) + " in " + e.name + " on a machine of " + std::to_string(machine), e.bytes,
                       machine, expected});
      }
    }
  }
  return out;
}

// A box's text after the file came in: its two lines as they read, each a
// paragraph in the box's own format.
inline void ExpectReadAsWritten(const doc::RichText& held, const EncodedText& file,
                                const doc::CharFormat& format) {
  EXPECT_EQ(held.PlainText(), file.text);
  ASSERT_EQ(held.paragraphs.size(), 2u);
  for (const doc::RichParagraph& p : held.paragraphs) {
    ASSERT_EQ(p.runs.size(), 1u);
    EXPECT_EQ(p.runs.front().format, format);
  }
}

}  // namespace testing_support
