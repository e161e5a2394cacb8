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
#include <optional>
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

// The text of a file as DecodePlainText reads it, or what no text reads as
// where it refuses the file.
QString Decoded(std::string_view bytes, int codePage) {
  return DecodePlainText(bytes, codePage).value_or(QStringLiteral("(not of one encoding)"));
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
  EXPECT_EQ(Decoded(InCodePage(QString::fromUtf8("0.3RXñ"), 1252), 1252), QString::fromUtf8("0.3RXñ"));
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
      const QString read = Decoded(bytes, codePage);
      if (read != written && misread++ < 5) ADD_FAILURE() << written.toStdString() << " read as " << read.toStdString();
    }
    EXPECT_EQ(misread, 0);
  }
}

// The common ideographs of Japanese: those of code page 932's first level.
std::vector<QChar> CommonIdeographs() {
  std::vector<QChar> out;
  for (int lead = 0x88; lead <= 0x98; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string code = {static_cast<char>(lead), static_cast<char>(trail)};
      const QString read = DefaultAnsiCodec().Decode(code, 932);
      if (read.size() == 1 && read[0].script() == QChar::Script_Han) out.push_back(read[0]);
    }
  }
  return out;
}

// A word of Japanese of `length` characters, as words are written: runs of
// one to three common ideographs, of one to three hiragana, and of two to
// four katakana (now and then the prolonged sound mark), drawn at random.
QString JapaneseWord(std::mt19937& random, int length) {
  static const std::vector<QChar> ideographs = CommonIdeographs();
  const auto draw = [&random](std::size_t n) { return static_cast<int>(random() % n); };
  const auto from = [&draw](char16_t first, char16_t last) {
    return QChar(static_cast<char16_t>(first + draw(static_cast<std::size_t>(last - first + 1))));
  };
  QString word;
  while (word.size() < length) {
    switch (draw(3)) {
      case 0:
        for (int n = 1 + draw(3); n > 0; --n) word += ideographs[static_cast<std::size_t>(draw(ideographs.size()))];
        break;
      case 1:
        for (int n = 1 + draw(3); n > 0; --n) word += from(u'\u3041', u'\u3093');
        break;
      default:
        for (int n = 2 + draw(3); n > 0; --n) {
          word += !word.isEmpty() && draw(6) == 0 ? QChar(0x30FC) : from(u'\u30A1', u'\u30F3');
        }
        break;
    }
  }
  word.truncate(length);
  return word;
}

// Short Japanese in UTF-16 without a mark (3 to 7 kana and common
// ideographs) reads as written on a machine of either code page, as far as
// the judge can tell it from a short text of the code page (above): read
// in the code page it brings control characters (the low byte of 損 is a
// carriage return), half-width katakana with a digit between them
// ("ﾑ0ｱ0ﾃ0ﾈ0" of パケット), letters of scripts that seldom meet, where its
// UTF-16 is kana and common ideographs alone. Three or four ideographs
// alone are what a few characters of a code page also read as, and some
// of them read in the code page. Of 300 words each, from a fixed seed,
// read as written: in code page 932, 298 in little-endian and 294 in
// big-endian order; in 1252, 287 and 290 (while a text needed eight
// characters of UTF-16 to be read as UTF-16: 101, 104, 78 and 82).
TEST(TextEncodingTest, ShortJapaneseInUtf16ReadsAsWritten) {
  for (const char* word : {"回線品質測定", "パケット損失"}) {
    for (const int codePage : {932, 1252}) {
      const QString written = QString::fromUtf8(word);
      EXPECT_EQ(Decoded(testing_support::Utf16Bytes(written, false, false), codePage), written)
          << word << " on a machine of " << codePage;
    }
  }
  const struct {
    int codePage;
    bool bigEndian;
    int least;  // of 300 read as written
  } shapes[] = {{932, false, 298}, {932, true, 294}, {1252, false, 287}, {1252, true, 290}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.codePage) + (shape.bigEndian ? " big-endian" : " little-endian"));
    std::mt19937 random(static_cast<unsigned>(300 + shape.codePage + (shape.bigEndian ? 1 : 0)));
    int asWritten = 0;
    QStringList misread;
    for (int n = 0; n < 300; ++n) {
      const QString word = JapaneseWord(random, 3 + n % 5);
      const QString read = Decoded(testing_support::Utf16Bytes(word, shape.bigEndian, false), shape.codePage);
      if (read == word) {
        ++asWritten;
      } else if (misread.size() < 10) {
        misread << word + " as " + read;
      }
    }
    EXPECT_GE(asWritten, shape.least) << misread.join(", ").toStdString();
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
    EXPECT_EQ(Decoded(c.bytes, c.codePage), c.text);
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
// or lost; and a file that is not of one encoding throughout is refused so
// whatever the pieces' size.
TEST(TextEncodingTest, PiecesJoinedAreTheWholeText) {
  std::mt19937 random(65536);
  const std::size_t whole = std::numeric_limits<std::size_t>::max();
  for (int n = 0; n < 1000; ++n) {
    const std::string bytes = RandomBytes(random);
    const std::string shown = QByteArray::fromStdString(bytes).toHex(' ').toStdString();
    for (const int codePage : {1252, 932}) {
      QString read;
      const auto readInto = [](QString& text) {
        return [&text](QStringView piece) {
          text += piece;
          return true;
        };
      };
      const PlainReading outcome = DecodePlainTextInPieces(bytes, codePage, DefaultAnsiCodec(), readInto(read), whole);
      ASSERT_NE(outcome, PlainReading::Stopped);
      for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{8}}) {
        QString joined;
        const PlainReading inPieces =
            DecodePlainTextInPieces(bytes, codePage, DefaultAnsiCodec(), readInto(joined), size);
        ASSERT_EQ(inPieces, outcome) << "pieces of " << size << " bytes in code page " << codePage << " of " << shown;
        if (outcome == PlainReading::Whole) {
          ASSERT_EQ(joined, read) << "pieces of " << size << " bytes in code page " << codePage << " of " << shown;
        }
      }
    }
  }
}

// A file without a mark that is not of one encoding throughout is refused,
// where read in one encoding part of it would show as garbage: whether the
// encoding changes after the first 64 kB (which choose how the file is
// read) or within them, or for a last line of a few characters; from a code
// page to UTF-16 and back, from one order of UTF-16 to the other, between
// UTF-8 and a code page, or to control characters. A file whose reading
// shows all of it as written is taken: zero bytes anywhere are left out
// (and read as NULs in UTF-16), and so is English in UTF-16 after a code
// page's text.
TEST(TextEncodingTest, AFileNotOfOneEncodingIsRefused) {
  using testing_support::Utf16Bytes;
  const auto repeat = [](const std::string& piece, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += piece;
    return s;
  };
  const std::string latinLine = "Caf\xE9 line utilization stayed below 40 %.\r\n";
  const std::string latin = repeat(latinLine, 100'000);
  const QString latinText = QString::fromLatin1(latin);
  const std::string japanese932 = repeat(InCodePage(QString::fromUtf8("回線の使用率は昼の間ずっと高いままでした。\r\n"), 932), 100'000);
  const QString japanese = QString::fromUtf8("回線品質測定の結果です。パケット損失はありません。\r\n").repeated(2000);
  const std::string little = Utf16Bytes(japanese, false, false);
  const std::string big = Utf16Bytes(japanese, true, false);
  const std::string utf8 = japanese.toStdString();
  const QString shortLine = QString::fromUtf8("回線品質測定");
  const struct {
    const char* name;
    std::string bytes;
    int codePage;
    std::optional<QString> text;  // none: refused
  } cases[] = {
      {"1252, then Japanese in UTF-16 LE after 64 kB", latin + little.substr(0, 20'000), 1252, {}},
      {"Japanese in UTF-16 LE, then 1252", little + latin.substr(0, 20'000), 1252, {}},
      {"UTF-16 LE, then UTF-16 BE", little + big.substr(0, 20'000), 932, {}},
      {"UTF-8, then a line of 1252", utf8 + latinLine, 1252, {}},
      {"932, then UTF-8", japanese932 + utf8.substr(0, 20'001), 932, {}},
      {"1252 and then UTF-16 within the first 64 kB", latin.substr(0, 20'000) + little.substr(0, 20'000), 1252, {}},
      {"1252, then a last line of six characters of UTF-16", latin + Utf16Bytes(shortLine, false, false), 1252, {}},
      {"932, then a last line of six characters of UTF-16", japanese932 + Utf16Bytes(shortLine, false, false), 932, {}},
      {"Japanese in UTF-16, then a last line of 1252", little + "Caf\xE9 line\r\n", 1252, {}},
      {"Japanese in UTF-16, then control bytes", little + "\x01\x02\x03\x04\x05\x06\x07\x08", 932, {}},
      {"1252 with 10 kB of zero bytes inside", latin + std::string(10'000, '\0') + latin, 1252, latinText + latinText},
      {"Japanese in UTF-16, then zero bytes", little + std::string(10'000, '\0'), 932,
       japanese + QString(5000, QChar(0))},
      {"1252, then English in UTF-16", latin + Utf16Bytes(latinText.left(10'000), false, false), 1252,
       latinText + latinText.left(10'000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodePlainText(c.bytes, c.codePage), c.text);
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
    EXPECT_EQ(PlainReading::Stopped, DecodePlainTextInPieces(f.bytes, 1252, DefaultAnsiCodec(), [&](QStringView piece) {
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
