/*
 * Converts file names between the bytes the file system holds and QStrings without losing a byte.
 * FileNameFromBytes decodes each valid UTF-8 sequence that Utf8Sequence finds and turns every
 * other byte into a lone surrogate. FileNameBytes reverses this, encoding text through AppendUtf8
 * and turning those surrogates back into bytes. FileSystemPath and ArgumentsFromBytes build on
 * that pair, and RecoverFileName looks in a folder for the single entry whose UTF-8 decoding
 * equals a name that lost bytes to U+FFFD.
 */
#include "file_names.h"

#include <cstdint>
#include <system_error>

namespace platform {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // byte b (0x80..0xFF) is kept as U+DC00 + b

// The length of the UTF-8 sequence that starts at s[i] and its code point;
// 0 when none does (a stray byte, a cut or overlong sequence, an encoded
// surrogate, a code point past U+10FFFF).
std::size_t Utf8Sequence(std::string_view s, std::size_t i, char32_t& codePoint) {
  const auto lead = static_cast<std::uint8_t>(s[i]);
  std::size_t length = 0;
  char32_t least = 0;
  // Leads 0x80..0xC1 and 0xF5..0xFF reach the final branch: continuation bytes, and leads that
  // could only begin an overlong form or a code point past U+10FFFF.
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, least = 0x80, codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, least = 0x800, codePoint = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, least = 0x10000, codePoint = lead & 0x07u;
  } else {
    return 0;
  }
  if (s.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(s[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (next & 0x3Fu);
  }
  // Example: E0 80 80 builds 0, which is below least 0x800, so it is rejected as overlong; ED A0
  // 80 builds 0xD800 and is rejected as a surrogate.
  if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

QString FileNameFromBytes(std::string_view bytes) {
  QString name;
  name.reserve(static_cast<qsizetype>(bytes.size()));
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c = 0;
    const std::size_t length = Utf8Sequence(bytes, i, c);
    if (length == 0) {
      // Bytes below 0x80 always decode, so only 0x80..0xFF land here, as U+DC80..U+DCFF (0xE9
      // becomes U+DCE9). Only that byte is consumed, so the byte after it is tried as a fresh
      // lead.
      name += QChar(static_cast<char16_t>(kEscapeBase + static_cast<std::uint8_t>(bytes[i])));
      ++i;
      continue;
    }
    if (c < 0x10000) {
      name += QChar(static_cast<char16_t>(c));
    } else {
      name += QChar(QChar::highSurrogate(c));
      name += QChar(QChar::lowSurrogate(c));
    }
    i += length;
  }
  return name;
}

std::string FileNameBytes(const QString& name) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(name.size()));
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t u = name[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
      AppendUtf8(bytes, QChar::surrogateToUcs4(u, name[i + 1].unicode()));
      ++i;
    } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
      bytes += static_cast<char>(u - kEscapeBase);
    } else if (QChar::isSurrogate(u)) {
      AppendUtf8(bytes, QChar::ReplacementCharacter);  // half a pair: no text of its own
    } else {
      AppendUtf8(bytes, u);
    }
  }
  return bytes;
}

std::filesystem::path FileSystemPath(const QString& name) { return std::filesystem::path(FileNameBytes(name)); }

QStringList ArgumentsFromBytes(int argc, const char* const* argv) {
  QStringList arguments;
  for (int i = 0; i < argc && argv[i]; ++i) arguments << FileNameFromBytes(argv[i]);
  return arguments;
}

QString RecoverFileName(const QString& name) {
  if (!name.contains(QChar(QChar::ReplacementCharacter))) return name;
  std::error_code error;
  if (std::filesystem::exists(FileSystemPath(name), error)) return name;
  const qsizetype slash = name.lastIndexOf(u'/');
  // When slash > 0, the folder is recovered first, since a folder that lost bytes cannot be
  // listed. When slash is 0 ("/x"), the folder stays "/". When there is no slash (-1), the folder
  // is empty and the current directory is listed.
  const QString folder = slash > 0 ? RecoverFileName(name.left(slash)) : name.left(slash + 1);
  const QString leaf = name.mid(slash + 1);
  std::string found;
  int matches = 0;
  const std::filesystem::path where = folder.isEmpty() ? std::filesystem::path(".") : FileSystemPath(folder);
  for (std::filesystem::directory_iterator it(where, error), end; !error && it != end; it.increment(error)) {
    const std::string bytes = it->path().filename().native();
    if (QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())) == leaf) {
      found = bytes;
      ++matches;
    }
  }
  // An entry counts when its fromUtf8 decoding, with U+FFFD for each bad byte, equals the leaf. If
  // no entry or several entries match, the name is returned as given.
  if (matches != 1) return name;
  const QString recovered = FileNameFromBytes(found);
  if (folder.isEmpty()) return recovered;
  return folder.endsWith(u'/') ? folder + recovered : folder + u'/' + recovered;
}

}  // namespace platform
