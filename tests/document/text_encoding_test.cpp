// How the bytes of a plain-text file without a byte-order mark are read:
// short texts of a code page as that code page, the rules that keep a code
// page's text with zero bytes from reading as UTF-16, and the text read a
// piece at a time exactly as it reads whole.
#include <gtest/gtest.h>

#include <QByteArrayView>
#include <QChar>
#include <QString>

#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "document/text_encoding.h"
#include "support/encoded_texts.h"
#include "support/qt_printers.h"

namespace {

using namespace doc;

std::string InCodePage(const QString& text, int codePage) {
  std::string bytes;
  EXPECT_TRUE(DefaultAnsiCodec().Encode(text, codePage, bytes)) << text.toStdString();
  return bytes;
}

// The printable characters of the code page (each read from its bytes as
// one character that prints), as their bytes: ASCII, or the others.
std::vector<std::string> PrintableCharacters(int codePage, bool ascii) {
  std::vector<std::string> out;
  if (ascii) {
    for (int b = 0x20; b < 0x7F; ++b) out.emplace_back(1, static_cast<char>(b));
    return out;
  }
  const auto keep = [&](const std::string& bytes) {
    const QString read = DefaultAnsiCodec().Decode(bytes, codePage);
    if (read.size() == 1 && read[0].isPrint() && read[0] != QChar::ReplacementCharacter) out.push_back(bytes);
  };
  for (int b = 0x80; b <= 0xFF; ++b) keep(std::string(1, static_cast<char>(b)));
  if (codePage == 932) {
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      for (int trail = 0x40; trail <= 0xFC; ++trail) keep({static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  return out;
}

bool IsUtf8(const std::string& bytes) {
  return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
}

// Short labels and words of either code page (1 to 12 bytes, ASCII and the
// page's other printable characters by turns at random, from a fixed seed)
// read as that code page, each character exactly: a few characters give
// too little to read them as UTF-16 instead ("0.3RXñ" is no "〮㍒壱"). Bytes
// that are UTF-8 as well (ASCII, or by chance) read as UTF-8, as every
// text that is; bytes that begin with a byte-order mark are not drawn.
TEST(TextEncodingTest, ShortTextsOfACodePageReadInIt) {
  EXPECT_EQ(DecodePlainText(InCodePage(QString::fromUtf8("0.3RXñ"), 1252), 1252), QString::fromUtf8("0.3RXñ"));
  std::mt19937 random(1252932);
  for (const int codePage : {1252, 932}) {
    SCOPED_TRACE(codePage);
    const std::vector<std::string> ascii = PrintableCharacters(codePage, true);
    const std::vector<std::string> others = PrintableCharacters(codePage, false);
    ASSERT_GT(others.size(), 100u);
    int misread = 0;
    for (int drawn = 0; drawn < 2000;) {
      const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 12)(random);
      std::string bytes;
      while (bytes.size() < length) {
        const std::vector<std::string>& from = random() % 2 == 0 ? ascii : others;
        const std::string& c = from[random() % from.size()];
        if (bytes.size() + c.size() <= length) bytes += c;
      }
      const bool marked = bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with(kUtf8Mark);
      if (marked) continue;
      ++drawn;
      const QString written =
          IsUtf8(bytes) ? QString::fromUtf8(bytes) : DefaultAnsiCodec().Decode(bytes, codePage);
      const QString read = DecodePlainText(bytes, codePage);
      if (read != written && misread++ < 5) ADD_FAILURE() << written.toStdString() << " read as " << read.toStdString();
    }
    EXPECT_EQ(misread, 0);
  }
}

// The rules that keep a text of a code page with stray zero bytes from
// reading as UTF-16 of as little doubt: bytes that are ASCII but for zeros
// need a further character's worth (the two NULs here make the rest
// ideographs, "浥慮‴.ㄬ⁰e慫‴⸴"); a character of UTF-16 with a zero byte
// (here "昀", "攀" from a letter and a NUL) is odd; the U+FFFD an odd last
// byte of UTF-16 reads as is a character no text holds. Each text is long
// enough to be judged by those rules alone. Japanese in UTF-16 without a
// mark still reads as UTF-16.
TEST(TextEncodingTest, ACodePagesTextWithStrayZeroBytesReadsAsWritten) {
  const struct {
    const char* name;
    std::string bytes;
    int codePage;
    QString text;
  } cases[] = {
      {"ASCII with two NULs", std::string("mean 4\0.1, p\0eak 4.4", 20), 1252, "mean 4.1, peak 4.4"},
      {"ASCII with two NULs, on a machine of 932", std::string("mean 4\0.1, p\0eak 4.4", 20), 932,
       "mean 4.1, peak 4.4"},
      {"1252 with three NULs", std::string("Ca\0f\xE9 cr\xE8m\0e\0 \xE0 50", 18), 1252,
       QString::fromUtf8("Café crème à 50")},
      {"1252 of an odd count of bytes", InCodePage(QString::fromUtf8(".Ò+»*µdvVz&bN~1S^"), 1252), 1252,
       QString::fromUtf8(".Ò+»*µdvVz&bN~1S^")},
      {"Japanese in UTF-16 LE", testing_support::Utf16Bytes(QString::fromUtf8("東京と大阪の回線"), false, false), 1252,
       QString::fromUtf8("東京と大阪の回線")},
      {"Japanese in UTF-16 BE", testing_support::Utf16Bytes(QString::fromUtf8("測定結果の説明です"), true, false),
       932, QString::fromUtf8("測定結果の説明です")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodePlainText(c.bytes, c.codePage), c.text);
  }
}

// Bytes of every kind, marked or not: ASCII, bytes of 1252, characters of
// code page 932 and of UTF-8 whole and cut, zero bytes, surrogates of
// UTF-16 paired and alone, and an odd last byte.
std::string RandomBytes(std::mt19937& random) {
  static const char* const kMarks[] = {"", "", "", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
  static const std::string kPieces[] = {
      "a",          "Line ",      "\r\n",      "\r",         "\n",        std::string(1, '\0'),
      "\xE9",       "\x93\xFA",   "\x82\xA0",  "\x81",       "\x81\x20",  "\xB1",
      "\xE6\x97\xA5", "\xE6\x97", "\xF0\x9F\x98\x80", "\xD8\x3D\xDE\x00", "\x3D\xD8\x00\xDE", "\x3D\xD8",
      "\xFF",       "\xEF\xBF\xBC"};
  std::string bytes = kMarks[random() % std::size(kMarks)];
  const std::size_t pieces = random() % 40;
  for (std::size_t i = 0; i < pieces; ++i) bytes += kPieces[random() % std::size(kPieces)];
  return bytes;
}

// The text read a piece at a time is the text read whole, whatever the
// pieces' size: no character is split between pieces, none is read twice
// or lost.
TEST(TextEncodingTest, PiecesJoinedAreTheWholeText) {
  std::mt19937 random(65536);
  const std::size_t whole = std::numeric_limits<std::size_t>::max();
  for (int n = 0; n < 1000; ++n) {
    const std::string bytes = RandomBytes(random);
    for (const int codePage : {1252, 932}) {
      QString read;
      ASSERT_TRUE(DecodePlainTextInPieces(bytes, codePage, DefaultAnsiCodec(), [&read](QStringView piece) {
        read += piece;
        return true;
      }, whole));
      for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{8}}) {
        QString joined;
        DecodePlainTextInPieces(bytes, codePage, DefaultAnsiCodec(), [&joined](QStringView piece) {
          joined += piece;
          return true;
        }, size);
        ASSERT_EQ(joined, read) << "pieces of " << size << " bytes in code page " << codePage << " of "
                                << QByteArray::fromStdString(bytes).toHex(' ').toStdString();
      }
    }
  }
}

// A reader that stops after the first piece is given no other: a large
// file is not read past where its reader stopped.
TEST(TextEncodingTest, TheReadingStopsWhereItsReaderStops) {
  const std::string lines = [] {
    std::string s;
    for (int i = 0; i < 10'000; ++i) s += "Caf\xE9 line\r\n";
    return s;
  }();
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"code page", lines},
      {"UTF-8", "\xEF\xBB\xBF" + lines},
      {"UTF-16", testing_support::Utf16Bytes(QString::fromLatin1(lines), false)},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    int pieces = 0;
    qsizetype characters = 0;
    EXPECT_FALSE(DecodePlainTextInPieces(f.bytes, 1252, DefaultAnsiCodec(), [&](QStringView piece) {
      ++pieces;
      characters += piece.size();
      return false;
    }, 1000));
    EXPECT_EQ(pieces, 1);
    EXPECT_GT(characters, 0);
    EXPECT_LT(characters, 1100);
  }
}

}  // namespace
