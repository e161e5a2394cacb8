#include "ansi_codec.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>

namespace doc {
namespace {

const char* CharsetName(int codePage) {
  switch (codePage) {
    case 932: return "CP932";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    default: return "CP1252";
  }
}

struct IconvCloser {
  void operator()(void* cd) const { ::iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle Open(const char* to, const char* from) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return IconvHandle(cd);
}

// Runs the whole input through iconv. Returns false at the first sequence
// that cannot be converted; `consumed` tells how far it got.
bool Run(void* cd, std::string_view in, std::string& out, std::size_t& consumed) {
  char* src = const_cast<char*>(in.data());  // iconv takes char** for its input
  std::size_t left = in.size();
  std::array<char, 512> chunk{};
  bool ok = true;
  while (left > 0) {
    char* dst = chunk.data();
    std::size_t room = chunk.size();
    const std::size_t r = ::iconv(static_cast<iconv_t>(cd), &src, &left, &dst, &room);
    out.append(chunk.data(), chunk.size() - room);
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  // A converter may hold back the last character it read until it knows
  // the next (code page 1255 joins a letter with the marks that follow).
  char* dst = chunk.data();
  std::size_t room = chunk.size();
  ::iconv(static_cast<iconv_t>(cd), nullptr, nullptr, &dst, &room);
  out.append(chunk.data(), chunk.size() - room);
  consumed = in.size() - left;
  return ok;
}

}  // namespace

QString IconvAnsiCodec::Decode(std::string_view bytes, int codePage) const {
  IconvHandle cd = Open("UTF-8", CharsetName(codePage));
  if (!cd) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QString text;
  while (!bytes.empty()) {
    std::string utf8;
    std::size_t consumed = 0;
    const bool ok = Run(cd.get(), bytes, utf8, consumed);
    text += QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    bytes.remove_prefix(consumed);
    if (ok) break;
    ::iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, nullptr, nullptr);
    text += QChar(QChar::ReplacementCharacter);  // one undefined byte
    if (!bytes.empty()) bytes.remove_prefix(1);
  }
  return text;
}

bool IconvAnsiCodec::Encode(const QString& text, int codePage, std::string& out) const {
  out.clear();
  IconvHandle cd = Open(CharsetName(codePage), "UTF-8");
  if (!cd) return false;
  const QByteArray utf8 = text.toUtf8();
  std::size_t consumed = 0;
  return Run(cd.get(), std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), out, consumed);
}

const AnsiCodec& DefaultAnsiCodec() {
  static const IconvAnsiCodec codec;
  return codec;
}

}  // namespace doc
