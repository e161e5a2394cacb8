#include "text_encoding.h"

#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "document/rich_text.h"

namespace doc {
namespace {

// What a character costs a reading's doubt: one that no text holds (a NUL
// costs this for each zero byte it stands for); an ideograph no Japanese
// code page writes; one that is odd where it stands (a letter of another
// script in the middle of a word, a capital after a small letter, a digit
// against a letter of an alphabet, punctuation inside a word, a rare
// character of a zero byte).
constexpr long long kNoText = 4;
constexpr long long kRare = 2;
constexpr long long kOdd = 1;

// The characters of UTF-16 a text needs to be judged by its doubt alone: a
// few characters of a code page (a label, a word) read as often as not as
// UTF-16 of as little doubt, and UTF-16 without its mark is seldom written.
constexpr long long kClearUnits = 8;

// Fewer do for Japanese, whose UTF-16 a code page seldom reads as (each
// character a kana or a common ideograph, every second byte then within a
// few values): from kJapaneseUnits characters, any with kana, and
// ideographs alone from kClearIdeographs.
constexpr long long kJapaneseUnits = 3;
constexpr long long kClearIdeographs = 6;

// The characters of two bytes or more that show bytes are UTF-8 rather
// than a code page where some of them are not, in a stretch of
// kShownUtf8Bytes or more: fewer bytes of code page 932 may be UTF-8 by
// chance (hiragana cut after a first byte, "のまま" as "\xCC\x82\xDC\x82").
constexpr long long kShownUtf8 = 4;
constexpr std::size_t kShownUtf8Bytes = 64;

// A UTF-16 unit of the bytes, at byte `at`.
char16_t Utf16Unit(std::string_view bytes, std::size_t at, bool bigEndian) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  const auto second = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
}

// UTF-16 bytes as text, an odd last byte left out. A surrogate without its
// partner is read as U+FFFD.
QString FromUtf16Units(std::string_view bytes, bool bigEndian) {
  const std::size_t units = bytes.size() / 2;
  const auto unit = [&](std::size_t i) { return Utf16Unit(bytes, 2 * i, bigEndian); };
  QString text;
  text.reserve(static_cast<qsizetype>(units));
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = unit(i);
    if (QChar::isHighSurrogate(u) && i + 1 < units && QChar::isLowSurrogate(unit(i + 1))) {
      text += QChar(u);
      text += QChar(unit(++i));
    } else {
      text += QChar::isSurrogate(u) ? QChar(QChar::ReplacementCharacter) : QChar(u);
    }
  }
  return text;
}

QString FromUtf8(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The bytes of an unfinished UTF-8 character at the end of `bytes`: its
// first byte and fewer of the bytes that follow it than it needs (none when
// the last character is whole, or is no character of UTF-8).
std::size_t UnfinishedUtf8(std::string_view bytes) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(bytes.size(), 4); ++back) {
    const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((b & 0xC0) == 0x80) continue;
    const std::size_t needs = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
    return back < needs ? back : 0;
  }
  return 0;
}

// What UTF-8 makes of the bytes, their zero bytes left out.
struct Utf8Check {
  // Strictly UTF-8: every sequence complete, in its shortest form, no
  // surrogate and nothing past U+10FFFF ...
  bool valid = true;
  // ... but for a last character cut short (`valid` false then).
  bool validButCut = false;
  // The characters of two bytes or more.
  long long wide = 0;
};

// Checked 64 kB at a time, without a copy of the whole.
Utf8Check CheckUtf8(std::string_view bytes) {
  Utf8Check check;
  std::string carried;  // an unfinished character at the end of the last part
  std::string kept;
  for (std::size_t at = 0; at < bytes.size(); at += kPieceBytes) {
    const std::string_view chunk = bytes.substr(at, kPieceBytes);
    std::string_view part = chunk;
    if (!carried.empty() || chunk.find('\0') != std::string_view::npos) {
      kept = carried;
      std::copy_if(chunk.begin(), chunk.end(), std::back_inserter(kept), [](char b) { return b != '\0'; });
      part = kept;
    }
    const std::string_view whole = part.substr(0, part.size() - UnfinishedUtf8(part));
    if (!QByteArrayView(whole.data(), static_cast<qsizetype>(whole.size())).isValidUtf8()) return {false, false, 0};
    check.wide +=
        std::count_if(whole.begin(), whole.end(), [](char b) { return static_cast<unsigned char>(b) >= 0xC2; });
    carried = std::string(part.substr(whole.size()));
  }
  check.valid = carried.empty();
  check.validButCut = !check.valid;
  return check;
}

// Invisible characters a text may hold: the soft hyphen, the Arabic letter
// mark, zero-width space, joiners and marks of direction, embeddings and
// overrides, the word joiner and the zero-width no-break space.
bool HeldFormat(char32_t c) {
  return c == 0x00AD || c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         c == 0x2060 || c == 0xFEFF;
}

// A character no text holds: U+FFFD (a byte no encoding defines, a
// surrogate alone), unassigned and private-use code points,
// noncharacters, control characters but tab, line ends and form feed, and
// invisible format characters but those above.
bool NoText(char32_t c) {
  if (c == '\t' || c == '\n' || c == '\r' || c == '\f') return false;
  if (c == QChar::ReplacementCharacter || QChar::isNonCharacter(c)) return true;
  switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
      return true;
    case QChar::Other_Format:
      return !HeldFormat(c);
    default:
      return false;
  }
}

// Scripts written together without a break count as one: the ideographs
// and kana of Japanese (and Chinese, and Bopomofo).
int Family(QChar::Script script) {
  switch (script) {
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
      return QChar::Script_Han;
    default:
      return script;
  }
}

// How common an ideograph is in Japanese text: the first level of JIS
// (code page 932's leads 0x88 to 0x98) holds the common ones, the rest of
// the code page the others; an ideograph outside it is rare.
enum class Ideograph : unsigned char { Rare, Held, Common };

// What code page 932 writes: how common each BMP code point is as an
// ideograph, and which double-byte codes (lead << 8 | trail) read as one
// character.
struct Page932 {
  std::vector<Ideograph> ideographs = std::vector<Ideograph>(0x10000, Ideograph::Rare);
  std::vector<bool> pairs = std::vector<bool>(0x10000, false);
};

// Each double-byte code of code page 932 read alone: a code the page leaves
// undefined reads as more than one character, or as U+FFFD.
Page932 ReadPage932(const AnsiCodec& codec) {
  std::string codes;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      codes += static_cast<char>(lead);
      codes += static_cast<char>(trail);
      codes += '\n';
    }
  }
  const QString read = codec.Decode(codes, 932);
  Page932 page;
  std::size_t code = 0;
  for (const QStringView one : QStringView(read).split(u'\n')) {
    if (code >= codes.size() / 3) break;
    const auto lead = static_cast<unsigned char>(codes[3 * code]);
    const auto trail = static_cast<unsigned char>(codes[3 * code + 1]);
    if (one.size() == 1 && one[0] != QChar::ReplacementCharacter) page.pairs[lead << 8 | trail] = true;
    if (one.size() == 1 && one[0].script() == QChar::Script_Han) {
      page.ideographs[one[0].unicode()] = lead >= 0x88 && lead <= 0x98 ? Ideograph::Common : Ideograph::Held;
    }
    ++code;
  }
  return page;
}

// The tables, made once (a few milliseconds).
const Page932& JapanesePage() {
  static const Page932 page = ReadPage932(DefaultAnsiCodec());
  return page;
}

// ASCII punctuation that a text puts between words, never inside one:
// "a,b", "a(b" and "a;b" are rare in writing (unlike "e.g.", "don't",
// "x-ray", "and/or", "A&B", "file_name").
bool GluingPunctuation(char32_t c) {
  return c < 0x80 && std::string_view(",;:!?()[]{}<>\"*+=|\\^`~@#$%").find(static_cast<char>(c)) != std::string_view::npos;
}

// Half-width katakana and their punctuation (U+FF61 to U+FF9F), which
// code page 932 writes in one byte each.
bool HalfWidthKana(char32_t c) { return c >= 0xFF61 && c <= 0xFF9F; }

// Hiragana and katakana (with the prolonged sound mark and the middle
// dot); and the punctuation of Japanese a short text may hold: the
// ideographic space, comma and full stop, the iteration mark and brackets.
bool Kana(char32_t c) { return (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FC); }
bool JapanesePunctuation(char32_t c) {
  return (c >= 0x3000 && c <= 0x3002) || c == 0x3005 || (c >= 0x3008 && c <= 0x3011);
}

// What the judge remembers of the character before: a letter (of which
// family, small or not), a digit, punctuation right after a letter, or
// anything else; and whether it is Japanese written in code page 932's
// way (an ideograph, kana, half-width katakana), or a digit right after
// such a character.
struct Before {
  enum class Kind { Other, Letter, Digit, Glue } kind = Kind::Other;
  int family = QChar::Script_Unknown;
  bool cased = false;
  bool lower = false;
  bool japanese = false;
};

// A reading's doubt, the zero bytes it reads as NULs, and whether it reads
// as Japanese: every character a kana, a common ideograph or the
// punctuation of Japanese, some of them kana.
struct Doubt {
  long long points = 0;
  long long zeroBytes = 0;
  bool japanese = true;
  bool kana = false;

  // Points counting `factor` times, each zero byte as a character no text
  // holds: a run of zero bytes weighs the same in every reading.
  long long Weight(long long factor = 1) const { return factor * points + kNoText * zeroBytes; }
};

// What the judge asks of a character.
struct CharClass {
  enum Flag : std::uint16_t {
    kNoTextFlag = 1 << 0,  // NoText
    kMark = 1 << 1,        // a combining mark
    kLetter = 1 << 2,      // a letter of a script of its own
    kDigit = 1 << 3,
    kCased = 1 << 4,
    kLower = 1 << 5,
    kUpper = 1 << 6,
    kGlue = 1 << 7,        // GluingPunctuation
    kHalfWidth = 1 << 8,   // HalfWidthKana
    kKana = 1 << 9,
    kJapanese = 1 << 10,   // kana, the punctuation of Japanese or a common ideograph
    kRareIdeograph = 1 << 11,
    kOddZero = 1 << 12,    // past U+00FF with a zero low byte: neither U+3000 nor a common ideograph
    kAnyScript = 1 << 13,  // a letter of any script (of the common or the inherited one)
  };
  std::uint16_t flags = 0;
  std::uint16_t family = 0;  // of a letter (Family)

  bool Is(Flag flag) const { return (flags & flag) != 0; }
};

CharClass ClassOf(char32_t c, const Page932& page) {
  CharClass cls;
  const auto set = [&cls](CharClass::Flag flag, bool on) {
    if (on) cls.flags = static_cast<std::uint16_t>(cls.flags | flag);
  };
  const QChar::Script script = QChar::script(c);
  const Ideograph ideograph = c <= 0xFFFF && script == QChar::Script_Han ? page.ideographs[c] : Ideograph::Rare;
  const QChar::Category category = QChar::category(c);
  set(CharClass::kNoTextFlag, NoText(c));
  set(CharClass::kMark, category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
                            category == QChar::Mark_Enclosing);
  const bool anyScript = script == QChar::Script_Common || script == QChar::Script_Inherited;
  set(CharClass::kLetter, QChar::isLetter(c) && !anyScript);
  set(CharClass::kAnyScript, QChar::isLetter(c) && anyScript);
  set(CharClass::kDigit, category == QChar::Number_DecimalDigit);
  set(CharClass::kCased, QChar::isLower(c) || QChar::isUpper(c) || QChar::isTitleCase(c));
  set(CharClass::kLower, QChar::isLower(c));
  set(CharClass::kUpper, QChar::isUpper(c));
  set(CharClass::kGlue, GluingPunctuation(c));
  set(CharClass::kHalfWidth, HalfWidthKana(c));
  set(CharClass::kKana, Kana(c));
  set(CharClass::kJapanese, Kana(c) || JapanesePunctuation(c) || ideograph == Ideograph::Common);
  set(CharClass::kRareIdeograph, script == QChar::Script_Han && ideograph == Ideograph::Rare);
  set(CharClass::kOddZero, c > 0xFF && (c & 0xFF) == 0 && c != 0x3000 && ideograph != Ideograph::Common);
  cls.family = static_cast<std::uint16_t>(Family(script));
  return cls;
}

// The class of every character of the 16-bit plane, made once (a few
// milliseconds): what a file's text mostly is, judged a table's look-up a
// character.
const std::vector<CharClass>& PlaneClasses() {
  static const std::vector<CharClass> classes = [] {
    const Page932& page = JapanesePage();
    std::vector<CharClass> out(0x10000);
    for (char32_t c = 0; c < 0x10000; ++c) out[c] = ClassOf(c, page);
    return out;
  }();
  return classes;
}

// Judges a reading character by character, remembering only the one before.
class Judge {
 public:
  // `nulBytes`: the zero bytes a NUL of this reading stands for.
  explicit Judge(int nulBytes) : nulBytes_(nulBytes), plane_(PlaneClasses()) {}

  Doubt Of(QStringView text) {
    for (qsizetype i = 0, n = 0; i < text.size(); i += n) {
      const char32_t c = CodePointAt(text, i, n);
      Take(c, c <= 0xFFFF ? plane_[c] : ClassOf(c, JapanesePage()));
    }
    return doubt_;
  }

 private:
  void Take(char32_t c, const CharClass& cls) {
    if (doubt_.japanese) {
      doubt_.japanese = cls.Is(CharClass::kJapanese);
      doubt_.kana = doubt_.kana || cls.Is(CharClass::kKana);
    }
    if (c == 0) {
      doubt_.zeroBytes += nulBytes_;
      before_ = {};
      return;
    }
    if (cls.Is(CharClass::kNoTextFlag)) {
      doubt_.points += kNoText;
      before_ = {};
      return;
    }
    // A zero byte of UTF-16 is ASCII's other half, the ideographic space or
    // (seldom) a common ideograph's; elsewhere it is likelier a stray NUL.
    if (cls.Is(CharClass::kOddZero)) doubt_.points += kOdd;
    // Half-width katakana with a digit between them, or after an ideograph
    // or kana ("ﾑ0ｱ0ﾃ", "弦0ｫ"), are kana of UTF-16 read in code page 932
    // (their second bytes are "0").
    if (cls.Is(CharClass::kHalfWidth) && before_.kind == Before::Kind::Digit && before_.japanese) doubt_.points += kOdd;
    if (cls.Is(CharClass::kMark)) return;  // a mark goes with its letter
    if (cls.Is(CharClass::kLetter)) {
      Letter(cls);
    } else if (cls.Is(CharClass::kDigit)) {
      if (before_.kind == Before::Kind::Letter && before_.cased) doubt_.points += kOdd;
      const bool japanese = before_.kind != Before::Kind::Digit && before_.japanese;
      before_ = {Before::Kind::Digit};
      before_.japanese = japanese;
    } else if (cls.Is(CharClass::kGlue) && before_.kind == Before::Kind::Letter) {
      before_.kind = Before::Kind::Glue;
    } else if (!cls.Is(CharClass::kAnyScript)) {
      before_ = {};
      before_.japanese = cls.Is(CharClass::kHalfWidth);
    }
  }

  // A letter of a script of its own (one of any script changes nothing).
  void Letter(const CharClass& cls) {
    const int family = cls.family;
    const bool cased = cls.Is(CharClass::kCased);
    if (before_.kind == Before::Kind::Glue) {
      doubt_.points += kOdd;
    } else if (before_.kind == Before::Kind::Letter) {
      if (before_.family != family) doubt_.points += kOdd;
      else if (before_.lower && cls.Is(CharClass::kUpper)) doubt_.points += kOdd;
    } else if (before_.kind == Before::Kind::Digit && cased) {
      doubt_.points += kOdd;
    }
    if (cls.Is(CharClass::kRareIdeograph)) doubt_.points += kRare;
    before_ = {Before::Kind::Letter, family, cased, cls.Is(CharClass::kLower),
               family == QChar::Script_Han || cls.Is(CharClass::kHalfWidth)};
  }

  int nulBytes_;
  const std::vector<CharClass>& plane_;
  Before before_;
  Doubt doubt_;
};

// The bytes without their zero bytes: in UTF-8 and in a code page a zero
// byte is a NUL of its own, never part of another character.
std::string WithoutZeros(std::string_view bytes) {
  std::string out(bytes.size(), '\0');
  out.erase(std::remove_copy(bytes.begin(), bytes.end(), out.begin(), '\0'), out.end());
  return out;
}

// UTF-8 or code-page bytes as text, their zero bytes left out.
QString FromEightBit(std::string_view bytes, bool utf8, int codePage, const AnsiCodec& codec) {
  std::string kept;
  if (bytes.find('\0') != std::string_view::npos) {
    kept = WithoutZeros(bytes);
    bytes = kept;
  }
  return utf8 ? FromUtf8(bytes) : codec.Decode(bytes, codePage);
}

// True when a box holds nothing of the text but the ends of its lines:
// each of its other characters is one a box leaves out (NULs and other
// control characters, U+FFFC, noncharacters).
bool NothingButLineEnds(const QString& text) {
  const QString held = HeldText(text);
  return std::all_of(held.begin(), held.end(), [](QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
  });
}

// True when a UTF-16 reading of kJapaneseUnits characters or more holds
// characters a box leaves out (U+FFFC, controls, noncharacters) and nothing
// else but ends of lines; not with an odd last byte, which reads as U+FFFD.
bool HoldsOnlyLeftOut(const QString& utf16, bool odd) {
  return !odd && utf16.size() >= kJapaneseUnits && NothingButLineEnds(utf16) && !IsHeldText(utf16);
}

// How a file without a mark is read: as UTF-8 or in the code page (8-bit),
// or as UTF-16 of either order.
enum class Reading { EightBit, LittleEndian, BigEndian };

// A stretch of a file's bytes as one reading reads it, and its doubt.
struct Read {
  QString text;
  Doubt doubt;
};

// The stretch `bytes` of a file read as UTF-8 (`utf8`) or in the code
// page, its zero bytes left out: where the stretch begins after the file's
// start (`cutBefore`) or ends before its end (`cutAfter`), without the
// bytes of a UTF-8 character it cuts.
QString EightBitText(std::string_view bytes, bool cutBefore, bool cutAfter, bool utf8, int codePage,
                     const AnsiCodec& codec) {
  std::string kept;
  std::string_view text = bytes;
  if (bytes.find('\0') != std::string_view::npos) {
    kept = WithoutZeros(bytes);
    text = kept;
  }
  if (utf8 && cutBefore) {
    while (!text.empty() && (static_cast<unsigned char>(text.front()) & 0xC0) == 0x80) text.remove_prefix(1);
  }
  if (utf8 && cutAfter) text.remove_suffix(UnfinishedUtf8(text));
  return utf8 ? FromUtf8(text) : codec.Decode(text, codePage);
}

// The doubt of `text`, an 8-bit reading of the stretch `bytes`: each zero
// byte of the stretch a NUL.
Doubt EightBitDoubt(const QString& text, std::string_view bytes) {
  Doubt doubt = Judge(1).Of(text);
  doubt.zeroBytes = static_cast<long long>(std::count(bytes.begin(), bytes.end(), '\0'));
  return doubt;
}

// The doubt of `text`, a UTF-16 reading; `oddEnd`: the file ends after it
// with an odd byte, which reads as U+FFFD, a character no text holds.
Doubt Utf16Doubt(const QString& text, bool oddEnd) {
  Doubt doubt = Judge(2).Of(text);
  if (oddEnd) doubt.points += kNoText;
  return doubt;
}

// The stretch `bytes` of a file read and judged as `reading` (8-bit as
// `utf8` says; UTF-16 from an even offset, an odd last byte left out).
Read ReadAs(Reading reading, std::string_view bytes, bool cutBefore, bool cutAfter, bool oddEnd, bool utf8,
            int codePage, const AnsiCodec& codec) {
  Read read;
  if (reading == Reading::EightBit) {
    read.text = EightBitText(bytes, cutBefore, cutAfter, utf8, codePage, codec);
    read.doubt = EightBitDoubt(read.text, bytes);
  } else {
    read.text = FromUtf16Units(bytes, reading == Reading::BigEndian);
    read.doubt = Utf16Doubt(read.text, oddEnd);
  }
  return read;
}

// What a UTF-16 reading of `bytes` needs beyond twice its weight being
// less than the 8-bit reading's: bytes that are ASCII but for zeros a
// further character no text holds (ASCII with a stray NUL is far likelier
// than ideographs whose every byte is ASCII), unless the reading holds
// kana; and a text of fewer than kClearUnits characters one more for each
// it is short of them, unless it reads as Japanese (Doubt) of at least
// kJapaneseUnits characters: with kana nothing more, ideographs alone a
// point for each character short of kClearIdeographs.
long long Utf16Margin(std::string_view bytes, const Doubt& utf16) {
  const auto units = static_cast<long long>(bytes.size() / 2);
  const bool japanese = utf16.japanese && units >= kJapaneseUnits;
  if (japanese && utf16.kana) return 0;
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) == 0; });
  const long long asciiMargin = ascii ? kNoText : 0;
  if (japanese) return asciiMargin + kOdd * std::max(kClearIdeographs - units, 0LL);
  return asciiMargin + kNoText * std::max(kClearUnits - units, 0LL);
}

// How a file without a mark is read, judged on its first kJudgedBytes
// (`utf8`: the 8-bit reading is UTF-8). A reading in which a box holds
// nothing but ends of lines is taken first (the 8-bit one before UTF-16):
// bytes of control characters, U+FFFC or zeros hold no text in whatever
// encoding they were written, and another reading would make characters of
// them. A reading without a point is taken then without judging the others;
// else UTF-16 when it reads clearly better than the 8-bit reading: twice
// its weight and its margin (Utf16Margin) less than the other's, of the
// order in which they are less, an odd count of bytes the U+FFFD its last
// byte reads as.
Reading JudgedReading(std::string_view bytes, bool utf8, int codePage, const AnsiCodec& codec) {
  const std::string_view judged = bytes.substr(0, std::min(bytes.size(), kJudgedBytes) & ~std::size_t{1});
  const bool cut = judged.size() < bytes.size();
  const bool odd = bytes.size() % 2 != 0;
  const auto read = [&](Reading r) { return ReadAs(r, judged, false, cut, odd, utf8, codePage, codec); };
  const Read eightBit = read(Reading::EightBit);
  if (NothingButLineEnds(eightBit.text)) return Reading::EightBit;
  const Read little = read(Reading::LittleEndian);
  const Read big = read(Reading::BigEndian);
  if (HoldsOnlyLeftOut(little.text, odd)) return Reading::LittleEndian;
  if (HoldsOnlyLeftOut(big.text, odd)) return Reading::BigEndian;
  if (eightBit.doubt.Weight() == 0) return Reading::EightBit;
  const auto needs = [&judged](const Read& utf16) { return utf16.doubt.Weight(2) + Utf16Margin(judged, utf16.doubt); };
  const bool bigEndian = needs(big) < needs(little);
  if (needs(bigEndian ? big : little) >= eightBit.doubt.Weight()) return Reading::EightBit;
  return bigEndian ? Reading::BigEndian : Reading::LittleEndian;
}

// The stretches a file is judged by once its reading is chosen, so that no
// part of it reads otherwise unsaid (a file whose encoding changes after
// its first kJudgedBytes, or within them): kWatchedBytes long, one after
// the other, the last ending at the file's end; then, ending there too,
// ever shorter ones down to kLeastWatched, so that a short last part of
// another encoding fills one of them.
constexpr std::size_t kWatchedBytes = 2048;
constexpr std::size_t kLeastWatched = 8;

// The next of the last stretches: a quarter shorter, and from 64 bytes
// every even length, so that one of them is a short last part (a line of
// a few characters) of another encoding whole.
constexpr std::size_t NextShorter(std::size_t length) {
  return length > 64 ? std::max<std::size_t>(length * 3 / 4, 64) : length - 2;
}

// A reading of a stretch reads as text where it has fewer points than a
// quarter of its characters (a text has a few in a hundred, a wrong
// reading one or more a character): a stretch two readings make garbage of
// alike (a byte 932 leaves undefined on each line, read as U+FFFD or as
// UTF-16 of private use and unassigned characters) reads no clearer in
// the one than in the other, whatever their points.
constexpr long long kReadsAsText = 4;

// True when `at` may fall within a character of code page 932: the byte
// before it (zero bytes passed over) may be a first byte of two, and the
// byte from it one that may follow.
bool MayCut932(std::string_view bytes, std::size_t at) {
  std::size_t before = at;
  while (before > 0 && bytes[before - 1] == '\0') --before;
  std::size_t after = at;
  while (after < bytes.size() && bytes[after] == '\0') ++after;
  if (before == 0 || after == bytes.size()) return false;
  const auto lead = static_cast<unsigned char>(bytes[before - 1]);
  const auto trail = static_cast<unsigned char>(bytes[after]);
  return ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && trail >= 0x40 && trail <= 0xFC &&
         trail != 0x7F;
}

// True when a stretch `begin` to `end` of a file, read as `chosen`, reads
// clearly better as another text in another reading (each zero byte a NUL,
// as the file is read): as UTF-8 where the file is read in the code page
// (the stretch, of kShownUtf8Bytes or more, but for characters its ends
// cut UTF-8 of kShownUtf8 characters of two bytes or more); as nothing but
// ends of lines where the chosen reading makes characters of it; or where
// the other reads as text (kReadsAsText), with twice its weight and its
// margin less than the chosen reading's weight (the margin of a short text
// as the judge gives UTF-16 its margin, and in code page 932 a character
// no text holds for each end of the stretch that may cut a character). A
// stretch whose chosen reading has no point beyond those its cut ends may
// bring reads as written: its zero bytes are left out unseen, as where
// English of UTF-16 reads in the code page.
bool ReadsOtherwise(std::string_view bytes, std::size_t begin, std::size_t end, Reading chosen, bool utf8, int codePage,
                    const AnsiCodec& codec) {
  const std::string_view stretch = bytes.substr(begin, end - begin);
  const bool cutBefore = begin > 0;
  const bool cutAfter = end < bytes.size();
  // Where the file is not UTF-8: whether the stretch is (asked of a stretch
  // read in the code page at once, of another only when its reading is in
  // doubt).
  const auto utf8Stretch = [&] {
    if (utf8 || stretch.size() < kShownUtf8Bytes) return utf8;
    const std::string kept = WithoutZeros(stretch);
    std::string_view whole = kept;
    while (cutBefore && !whole.empty() && (static_cast<unsigned char>(whole.front()) & 0xC0) == 0x80) {
      whole.remove_prefix(1);
    }
    if (cutAfter) whole.remove_suffix(UnfinishedUtf8(whole));
    const Utf8Check check = CheckUtf8(whole);
    return check.valid && check.wide >= kShownUtf8;
  };
  bool utf8Here = utf8;
  if (chosen == Reading::EightBit) {
    utf8Here = utf8Stretch();
    if (utf8Here && !utf8) return true;
  }
  const bool oddEnd = !cutAfter && bytes.size() % 2 != 0;
  const auto cutEnds = [&] {
    if (utf8Here || codePage != 932) return 0LL;
    return kNoText * ((MayCut932(bytes, begin) ? 1 : 0) + (MayCut932(bytes, end) ? 1 : 0));
  };
  const QString mine = chosen == Reading::EightBit
                           ? EightBitText(stretch, cutBefore, cutAfter, utf8Here, codePage, codec)
                           : FromUtf16Units(stretch, chosen == Reading::BigEndian);
  if (NothingButLineEnds(mine)) return false;
  const Doubt doubt = chosen == Reading::EightBit ? EightBitDoubt(mine, stretch) : Utf16Doubt(mine, oddEnd);
  if (doubt.points <= (chosen == Reading::EightBit ? cutEnds() : 0)) return false;
  if (chosen != Reading::EightBit) utf8Here = utf8Stretch();
  const QString held = HeldText(mine);
  const auto units = static_cast<long long>(stretch.size() / 2);
  for (const Reading other : {Reading::EightBit, Reading::LittleEndian, Reading::BigEndian}) {
    if (other == chosen) continue;
    const Read theirs = ReadAs(other, stretch, cutBefore, cutAfter, oddEnd, utf8Here, codePage, codec);
    const bool eightBit = other == Reading::EightBit || chosen == Reading::EightBit;
    const long long margin = (other == Reading::EightBit ? kNoText * std::max(kClearUnits - units, 0LL)
                                                          : Utf16Margin(stretch, theirs.doubt)) +
                             (eightBit ? cutEnds() : 0);
    const bool nothing =
        other == Reading::EightBit ? NothingButLineEnds(theirs.text) : HoldsOnlyLeftOut(theirs.text, oddEnd);
    const bool reads = theirs.doubt.points * kReadsAsText <= static_cast<long long>(theirs.text.size());
    const bool better = nothing || (reads && theirs.doubt.Weight(2) + margin < doubt.Weight());
    if (better && HeldText(theirs.text) != held) return true;
  }
  return false;
}

// Judges a file's stretches (above) as far as it is read.
class Watch {
 public:
  Watch(std::string_view bytes, Reading chosen, bool utf8, int codePage, const AnsiCodec& codec)
      : bytes_(bytes), chosen_(chosen), utf8_(utf8), codePage_(codePage), codec_(codec) {}

  // Judges each stretch not judged yet that begins before `end` (the file
  // read that far), and at the file's end the short last ones: false when
  // one reads otherwise.
  bool Through(std::size_t end) {
    const std::size_t size = bytes_.size();
    for (; next_ < size && next_ < end && !lastDone_; next_ += kWatchedBytes) {
      // The last one ends at the file's end, from an even offset.
      std::size_t begin = next_;
      if (size - begin <= kWatchedBytes) {
        begin = size > kWatchedBytes ? (size - kWatchedBytes) & ~std::size_t{1} : 0;
        lastDone_ = true;
      }
      if (Otherwise(begin, std::min(size, begin + kWatchedBytes))) return false;
    }
    if (end < size || tailDone_) return true;
    tailDone_ = true;
    for (std::size_t length = kWatchedBytes * 3 / 4; length >= kLeastWatched; length = NextShorter(length)) {
      if (length < size && Otherwise((size - length) & ~std::size_t{1}, size)) return false;
    }
    return true;
  }

 private:
  bool Otherwise(std::size_t begin, std::size_t end) const {
    return ReadsOtherwise(bytes_, begin, end, chosen_, utf8_, codePage_, codec_);
  }

  std::string_view bytes_;
  Reading chosen_;
  bool utf8_;
  int codePage_;
  const AnsiCodec& codec_;
  std::size_t next_ = 0;
  bool lastDone_ = false;
  bool tailDone_ = false;
};

// How a reading of pieces ended.
PlainReading Ended(bool whole) { return whole ? PlainReading::Whole : PlainReading::Stopped; }

// UTF-16 bytes as text, a piece of about `pieceBytes` at a time, each
// ending before a unit that is not the low half of a pair begun in it; an
// odd last byte reads as U+FFFD, a piece of its own. Each piece is given
// once the stretches of `watch` (if any) that begin in it are judged.
PlainReading Utf16Pieces(std::string_view bytes, bool bigEndian, std::size_t pieceBytes, const TextPieceTaker& take,
                         Watch* watch) {
  const std::size_t even = bytes.size() & ~std::size_t{1};
  const std::size_t step = std::max<std::size_t>(pieceBytes & ~std::size_t{1}, 2);
  for (std::size_t begin = 0; begin < even;) {
    std::size_t end = even - begin <= step ? even : begin + step;
    if (end < even && QChar::isHighSurrogate(Utf16Unit(bytes, end - 2, bigEndian)) &&
        QChar::isLowSurrogate(Utf16Unit(bytes, end, bigEndian))) {
      end += 2;
    }
    if (watch && !watch->Through(end)) return PlainReading::ChangesEncoding;
    if (!take(FromUtf16Units(bytes.substr(begin, end - begin), bigEndian))) return PlainReading::Stopped;
    begin = end;
  }
  if (watch && !watch->Through(bytes.size())) return PlainReading::ChangesEncoding;
  static constexpr char16_t kReplacement[] = {QChar::ReplacementCharacter};
  return Ended(bytes.size() == even || take(QStringView(kReplacement, 1)));
}

// Where a piece of 8-bit text that begins at `begin` ends, `target` or a
// little after: after a byte that is a character of its own whatever comes
// before or after it (ASCII in UTF-8, ASCII below "@" in code page 932,
// whose second bytes begin there; not a zero byte, which the reading leaves
// out, so that the bytes on either side of it may be one character), or,
// with none near, at a character's first byte found from its neighbours
// (in code page 932, read from `begin` as the page reads it: the two bytes
// of a code it defines, else one), zero bytes passed over. Every byte of
// any other code page is a character.
std::size_t EightBitCut(std::string_view bytes, std::size_t begin, std::size_t target, bool utf8, int codePage) {
  if (!utf8 && codePage != 932) return target;
  const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned alone = utf8 ? 0x80 : 0x40;
  const std::size_t near = std::min(bytes.size(), target + (target - begin));
  for (std::size_t end = target; end <= near; ++end) {
    if (byte(end - 1) < alone && byte(end - 1) != 0) return end;
  }
  std::size_t end = utf8 ? target : begin;
  if (utf8) {
    while (end < bytes.size() && (byte(end) == 0 || (byte(end) & 0xC0) == 0x80)) ++end;
  } else {
    // A code the page defines is read whole; any other byte alone.
    const std::vector<bool>& pairs = JapanesePage().pairs;
    while (end < target) {
      std::size_t second = end + 1;
      while (second < bytes.size() && byte(second) == 0) ++second;
      end = byte(end) != 0 && second < bytes.size() && pairs[byte(end) << 8 | byte(second)] ? second + 1 : end + 1;
    }
  }
  return end;
}

// UTF-8 (`utf8`) or code-page bytes as text, their zero bytes left out, a
// piece of about `pieceBytes` at a time, each given once the stretches of
// `watch` (if any) that begin in it are judged.
PlainReading EightBitPieces(std::string_view bytes, bool utf8, int codePage, const AnsiCodec& codec,
                            std::size_t pieceBytes, const TextPieceTaker& take, Watch* watch) {
  const std::size_t step = std::max<std::size_t>(pieceBytes, 1);
  for (std::size_t begin = 0; begin < bytes.size();) {
    const std::size_t end =
        bytes.size() - begin <= step ? bytes.size() : EightBitCut(bytes, begin, begin + step, utf8, codePage);
    if (watch && !watch->Through(end)) return PlainReading::ChangesEncoding;
    if (!take(FromEightBit(bytes.substr(begin, end - begin), utf8, codePage, codec))) return PlainReading::Stopped;
    begin = end;
  }
  return watch && !watch->Through(bytes.size()) ? PlainReading::ChangesEncoding : PlainReading::Whole;
}

}  // namespace

PlainReading DecodePlainTextInPieces(std::string_view bytes, int codePage, const AnsiCodec& codec,
                                     const TextPieceTaker& take, std::size_t pieceBytes) {
  if (bytes.starts_with(kUtf8Mark)) {
    return EightBitPieces(bytes.substr(kUtf8Mark.size()), true, codePage, codec, pieceBytes, take, nullptr);
  }
  if (bytes.starts_with("\xFF\xFE")) return Utf16Pieces(bytes.substr(2), false, pieceBytes, take, nullptr);
  if (bytes.starts_with("\xFE\xFF")) return Utf16Pieces(bytes.substr(2), true, pieceBytes, take, nullptr);
  const Utf8Check check = CheckUtf8(bytes);
  const bool utf8 = check.valid || (check.validButCut && check.wide >= kShownUtf8);
  const Reading reading = JudgedReading(bytes, utf8, codePage, codec);
  Watch watch(bytes, reading, utf8, codePage, codec);
  if (reading == Reading::EightBit) return EightBitPieces(bytes, utf8, codePage, codec, pieceBytes, take, &watch);
  return Utf16Pieces(bytes, reading == Reading::BigEndian, pieceBytes, take, &watch);
}

std::optional<QString> DecodePlainText(std::string_view bytes, int codePage, const AnsiCodec& codec) {
  QString text;
  const PlainReading read = DecodePlainTextInPieces(bytes, codePage, codec, [&text](QStringView piece) {
    text += piece;
    return true;
  });
  if (read == PlainReading::ChangesEncoding) return std::nullopt;
  return text;
}

}  // namespace doc
