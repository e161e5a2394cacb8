#include "text_encoding.h"

#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QStringView>

#include <algorithm>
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

// Strictly UTF-8: every sequence complete, in its shortest form, no
// surrogate and nothing past U+10FFFF.
bool IsUtf8(std::string_view bytes) {
  return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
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

// What the judge remembers of the character before: a letter (of which
// family, small or not), a digit, punctuation right after a letter, or
// anything else.
struct Before {
  enum class Kind { Other, Letter, Digit, Glue } kind = Kind::Other;
  int family = QChar::Script_Unknown;
  bool cased = false;
  bool lower = false;
};

// A reading's doubt, and the zero bytes it reads as NULs.
struct Doubt {
  long long points = 0;
  long long zeroBytes = 0;
};

// Judges a reading character by character, remembering only the one before.
class Judge {
 public:
  // `nulBytes`: the zero bytes a NUL of this reading stands for.
  explicit Judge(int nulBytes) : nulBytes_(nulBytes) {}

  Doubt Of(const QString& text) {
    for (qsizetype i = 0, n = 0; i < text.size(); i += n) Take(CodePointAt(text, i, n));
    return doubt_;
  }

 private:
  void Take(char32_t c) {
    if (c == 0) {
      doubt_.zeroBytes += nulBytes_;
      before_ = {};
      return;
    }
    if (NoText(c)) {
      doubt_.points += kNoText;
      before_ = {};
      return;
    }
    // A zero byte of UTF-16 is ASCII's other half, the ideographic space or
    // (seldom) a common ideograph's; elsewhere it is likelier a stray NUL.
    if (c > 0xFF && (c & 0xFF) == 0 && c != 0x3000 && Common(c) != Ideograph::Common) doubt_.points += kOdd;
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
        category == QChar::Mark_Enclosing) {
      return;  // a mark goes with its letter
    }
    if (QChar::isLetter(c)) {
      Letter(c);
    } else if (category == QChar::Number_DecimalDigit) {
      if (before_.kind == Before::Kind::Letter && before_.cased) doubt_.points += kOdd;
      before_ = {Before::Kind::Digit};
    } else if (GluingPunctuation(c) && before_.kind == Before::Kind::Letter) {
      before_.kind = Before::Kind::Glue;
    } else {
      before_ = {};
    }
  }

  void Letter(char32_t c) {
    const QChar::Script script = QChar::script(c);
    if (script == QChar::Script_Common || script == QChar::Script_Inherited) return;  // of any script
    const int family = Family(script);
    const bool cased = QChar::isLower(c) || QChar::isUpper(c) || QChar::isTitleCase(c);
    if (before_.kind == Before::Kind::Glue) {
      doubt_.points += kOdd;
    } else if (before_.kind == Before::Kind::Letter) {
      if (before_.family != family) doubt_.points += kOdd;
      else if (before_.lower && QChar::isUpper(c)) doubt_.points += kOdd;
    } else if (before_.kind == Before::Kind::Digit && cased) {
      doubt_.points += kOdd;
    }
    if (script == QChar::Script_Han && Common(c) == Ideograph::Rare) doubt_.points += kRare;
    before_ = {Before::Kind::Letter, family, cased, QChar::isLower(c)};
  }

  // How common an ideograph is; Rare for any other character.
  static Ideograph Common(char32_t c) {
    if (c > 0xFFFF || QChar::script(c) != QChar::Script_Han) return Ideograph::Rare;
    return JapanesePage().ideographs[c];
  }

  int nulBytes_;
  Before before_;
  Doubt doubt_;
};

// The bytes without their zero bytes: in UTF-8 and in a code page a zero
// byte is a NUL of its own, never part of another character.
std::string WithoutZeros(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(out), [](char b) { return b != '\0'; });
  return out;
}

// UTF-8 cut after `bytes`, without its last character, which the cut may
// have split.
std::string_view WithoutLastCharacter(std::string_view bytes) {
  while (!bytes.empty() && (static_cast<unsigned char>(bytes.back()) & 0xC0) == 0x80) bytes.remove_suffix(1);
  if (!bytes.empty()) bytes.remove_suffix(1);
  return bytes;
}

// The doubt of the bytes read as UTF-8 (`utf8`) or in the code page, each
// zero byte a NUL. `cut`: the bytes go on after `judged`.
Doubt EightBitDoubt(std::string_view judged, bool cut, bool utf8, int codePage, const AnsiCodec& codec) {
  const std::string kept = WithoutZeros(judged);
  const QString text =
      utf8 ? FromUtf8(cut ? WithoutLastCharacter(kept) : std::string_view(kept)) : codec.Decode(kept, codePage);
  Doubt doubt = Judge(1).Of(text);
  doubt.zeroBytes = static_cast<long long>(judged.size() - kept.size());
  return doubt;
}

// The order of UTF-16 written without its mark, when one reads clearly
// better than the other reading (UTF-8 or the code page): its points less
// than half the other's, NULs counted alike in both (a run of zero bytes
// after a text is a NUL in each), an odd last byte the U+FFFD it reads as,
// a character no text holds. Bytes that are ASCII but for zeros read as
// UTF-16 only by a further character no text holds: ASCII with a stray NUL
// is far likelier than ideographs whose every byte is ASCII. A text of
// fewer than kClearUnits characters of UTF-16 needs one more for each
// character it is short of them. True for big-endian; none for no UTF-16.
std::optional<bool> Utf16Order(std::string_view bytes, bool utf8, int codePage, const AnsiCodec& codec) {
  const std::string_view judged = bytes.substr(0, std::min(bytes.size(), kJudgedBytes) & ~std::size_t{1});
  const Doubt other = EightBitDoubt(judged, judged.size() < bytes.size(), utf8, codePage, codec);
  const auto weight = [](const Doubt& d, long long factor) { return factor * d.points + kNoText * d.zeroBytes; };
  if (weight(other, 1) == 0) return std::nullopt;
  Doubt little = Judge(2).Of(FromUtf16Units(judged, false));
  Doubt big = Judge(2).Of(FromUtf16Units(judged, true));
  if (bytes.size() % 2 != 0) {
    little.points += kNoText;
    big.points += kNoText;
  }
  const bool bigEndian = weight(big, 1) < weight(little, 1);
  const bool ascii = std::all_of(judged.begin(), judged.end(), [](char b) { return (b & 0x80) == 0; });
  const auto units = static_cast<long long>(judged.size() / 2);
  const long long margin = (ascii ? kNoText : 0) + kNoText * std::max(kClearUnits - units, 0LL);
  if (weight(bigEndian ? big : little, 2) + margin >= weight(other, 1)) return std::nullopt;
  return bigEndian;
}

// UTF-16 bytes as text, a piece of about `pieceBytes` at a time, each
// ending before a unit that is not the low half of a pair begun in it; an
// odd last byte reads as U+FFFD, a piece of its own.
bool Utf16Pieces(std::string_view bytes, bool bigEndian, std::size_t pieceBytes, const TextPieceTaker& take) {
  const std::size_t even = bytes.size() & ~std::size_t{1};
  const std::size_t step = std::max<std::size_t>(pieceBytes & ~std::size_t{1}, 2);
  for (std::size_t begin = 0; begin < even;) {
    std::size_t end = even - begin <= step ? even : begin + step;
    if (end < even && QChar::isHighSurrogate(Utf16Unit(bytes, end - 2, bigEndian)) &&
        QChar::isLowSurrogate(Utf16Unit(bytes, end, bigEndian))) {
      end += 2;
    }
    if (!take(FromUtf16Units(bytes.substr(begin, end - begin), bigEndian))) return false;
    begin = end;
  }
  static constexpr char16_t kReplacement[] = {QChar::ReplacementCharacter};
  return bytes.size() == even || take(QStringView(kReplacement, 1));
}

// Where a piece of 8-bit text that begins at `begin` ends, `target` or a
// little after: after a byte that is a character of its own whatever comes
// before or after it (ASCII in UTF-8, ASCII below "@" in code page 932,
// whose second bytes begin there), or, with none near, at a character's
// first byte found from its neighbours (in code page 932, read from
// `begin` as the page reads it: the two bytes of a code it defines, else one).
// Every byte of any other code page is a character.
std::size_t EightBitCut(std::string_view bytes, std::size_t begin, std::size_t target, bool utf8, int codePage) {
  if (!utf8 && codePage != 932) return target;
  const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned alone = utf8 ? 0x80 : 0x40;
  const std::size_t near = std::min(bytes.size(), target + (target - begin));
  for (std::size_t end = target; end <= near; ++end) {
    if (byte(end - 1) < alone) return end;
  }
  std::size_t end = utf8 ? target : begin;
  if (utf8) {
    while (end < bytes.size() && (byte(end) & 0xC0) == 0x80) ++end;
  } else {
    // A code the page defines is read whole; any other byte alone.
    const std::vector<bool>& pairs = JapanesePage().pairs;
    while (end < target) {
      end += end + 1 < bytes.size() && pairs[byte(end) << 8 | byte(end + 1)] ? std::size_t{2} : std::size_t{1};
    }
  }
  return end;
}

// UTF-8 (`utf8`) or code-page bytes as text, a piece of about `pieceBytes`
// at a time.
bool EightBitPieces(std::string_view bytes, bool utf8, int codePage, const AnsiCodec& codec, std::size_t pieceBytes,
                    const TextPieceTaker& take) {
  const std::size_t step = std::max<std::size_t>(pieceBytes, 1);
  for (std::size_t begin = 0; begin < bytes.size();) {
    const std::size_t end =
        bytes.size() - begin <= step ? bytes.size() : EightBitCut(bytes, begin, begin + step, utf8, codePage);
    const std::string_view piece = bytes.substr(begin, end - begin);
    if (!take(utf8 ? FromUtf8(piece) : codec.Decode(piece, codePage))) return false;
    begin = end;
  }
  return true;
}

}  // namespace

bool DecodePlainTextInPieces(std::string_view bytes, int codePage, const AnsiCodec& codec, const TextPieceTaker& take,
                             std::size_t pieceBytes) {
  if (bytes.starts_with(kUtf8Mark)) {
    return EightBitPieces(bytes.substr(kUtf8Mark.size()), true, codePage, codec, pieceBytes, take);
  }
  if (bytes.starts_with("\xFF\xFE")) return Utf16Pieces(bytes.substr(2), false, pieceBytes, take);
  if (bytes.starts_with("\xFE\xFF")) return Utf16Pieces(bytes.substr(2), true, pieceBytes, take);
  const bool zeros = bytes.find('\0') != std::string_view::npos;
  const std::string kept = zeros ? WithoutZeros(bytes) : std::string();
  const std::string_view eightBit = zeros ? std::string_view(kept) : bytes;
  const bool utf8 = IsUtf8(eightBit);
  if (const std::optional<bool> bigEndian = Utf16Order(bytes, utf8, codePage, codec)) {
    return Utf16Pieces(bytes, *bigEndian, pieceBytes, take);
  }
  return EightBitPieces(eightBit, utf8, codePage, codec, pieceBytes, take);
}

QString DecodePlainText(std::string_view bytes, int codePage, const AnsiCodec& codec) {
  QString text;
  DecodePlainTextInPieces(bytes, codePage, codec, [&text](QStringView piece) {
    text += piece;
    return true;
  });
  return text;
}

}  // namespace doc
