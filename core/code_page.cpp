#include "core/code_page.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <optional>

#include "core/machine_locale.h"

namespace core {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The bytes that code page 1252 leaves undefined; Windows maps each to the
// control character of the same number, and so do we.
constexpr std::array<unsigned char, 5> kCp1252Holes = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

bool IsCp1252Hole(char32_t c) {
  for (unsigned char hole : kCp1252Holes) {
    if (c == hole) return true;
  }
  return false;
}

const char* IconvName(int codePage) { return codePage == 932 ? "CP932" : "CP1252"; }

// One conversion descriptor, closed with the object.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of in as the code page allows. Returns the bytes made
  // and leaves `in` at the first byte that could not be converted.
  std::string Convert(std::string_view& in) {
    std::string out;
    std::array<char, 256> chunk{};
    char* src = const_cast<char*>(in.data());  // iconv's interface is not const-correct
    std::size_t srcLeft = in.size();
    while (srcLeft > 0) {
      char* dst = chunk.data();
      std::size_t dstLeft = chunk.size();
      const std::size_t r = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(chunk.data(), chunk.size() - dstLeft);
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) break;
    }
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    in.remove_prefix(in.size() - srcLeft);
    return out;
  }

 private:
  iconv_t cd_;
};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

int AnsiCodePageFor(int lcid) { return lcid == 1041 ? 932 : 1252; }
int AnsiCodePage() { return AnsiCodePageFor(MachineLCID()); }

QString DecodeAnsi(std::string_view bytes, int codePage) {
  // Both code pages agree with ASCII below 0x80.
  if (IsAscii(bytes)) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  Converter converter("UTF-8", IconvName(codePage));
  std::string utf8;
  while (!bytes.empty()) {
    if (converter.ok()) utf8 += converter.Convert(bytes);
    if (bytes.empty()) break;
    const auto b = static_cast<unsigned char>(bytes.front());
    const bool hole = codePage != 932 && IsCp1252Hole(b);
    AppendUtf8(utf8, hole ? char32_t{b} : kReplacement);
    bytes.remove_prefix(1);
  }
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

namespace {

// The bytes of one character in the code page; nothing when the code page
// has no place for it.
std::optional<std::string> EncodeCharacter(Converter& converter, char32_t c, int codePage) {
  if (c < 0x80 || (codePage != 932 && IsCp1252Hole(c))) return std::string(1, static_cast<char>(c));
  std::string utf8;
  AppendUtf8(utf8, c);
  std::string_view in(utf8);
  std::string bytes;
  if (converter.ok()) bytes = converter.Convert(in);
  if (!in.empty() || bytes.empty()) return std::nullopt;
  return bytes;
}

bool IsAscii(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string EncodeAnsi(const QString& text, int codePage, std::size_t maxBytes) {
  std::string out;
  Converter converter(IconvName(codePage), "UTF-8");
  for (const char32_t c : text.toUcs4()) {
    const std::string bytes = EncodeCharacter(converter, c, codePage).value_or("?");
    if (bytes.size() > maxBytes - out.size()) break;
    out += bytes;
  }
  return out;
}

QString UnstorableCharacters(const QString& text, int codePage) {
  QString unstorable;
  if (IsAscii(text)) return unstorable;
  Converter converter(IconvName(codePage), "UTF-8");
  QList<char32_t> seen;
  for (const char32_t c : text.toUcs4()) {
    if (seen.contains(c) || EncodeCharacter(converter, c, codePage)) continue;
    seen.push_back(c);
    unstorable += QString::fromUcs4(&c, 1);
  }
  return unstorable;
}

// A text of ASCII alone reads and writes the same in both code pages: the
// registry is not asked for the locale.
QString FromAnsi(std::string_view bytes) {
  if (IsAscii(bytes)) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return DecodeAnsi(bytes, AnsiCodePage());
}

std::string ToAnsi(const QString& text, std::size_t maxBytes) {
  if (IsAscii(text)) {
    std::string bytes = text.toStdString();
    if (bytes.size() > maxBytes) bytes.resize(maxBytes);
    return bytes;
  }
  return EncodeAnsi(text, AnsiCodePage(), maxBytes);
}

QString UnstorableCharacters(const QString& text) {
  if (IsAscii(text)) return {};
  return UnstorableCharacters(text, AnsiCodePage());
}

}  // namespace core
