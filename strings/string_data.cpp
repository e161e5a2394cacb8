/*
 * Parses the string-table data files and supports the generator that compiles them in: UTF-8
 * validation, line-by-line parsing with escapes into an id-to-text map, ASCII-only C++ literals,
 * and reading and writing whole files. ParseStringData checks the whole input with IsValidUtf8
 * before splitting lines. Any failure clears the entries and reports the line number.
 * WriteGeneratedFile reads the target first and skips the write when nothing changed.
 */
#include "string_data.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace strings {

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07u;
    } else {
      return false;
    }
    // A lead byte whose continuation bytes would run past the end of the text fails.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Each length has a smallest code point, so overlong forms are refused. For example, C0 80
    // decodes to 0 with one extra byte, which is below 0x80. Surrogates and values above 0x10FFFF
    // fail too.
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

ParseResult ParseStringData(std::string_view contents) {
  ParseResult result;
  std::size_t lineNo = 0;
  std::size_t start = 0;
  auto fail = [&](const std::string& what) {
    result.entries.clear();
    result.error = "line " + std::to_string(lineNo) + ": " + what;
    return result;
  };
  if (!IsValidUtf8(contents)) {
    lineNo = 0;
    return fail("the file is not valid UTF-8");
  }
  while (start < contents.size()) {
    ++lineNo;
    std::size_t end = contents.find('\n', start);
    if (end == std::string_view::npos) end = contents.size();
    std::string_view line = contents.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    // Only lines that are not comments are checked for CR, so a file with CRLF line endings fails
    // at its first entry.
    if (line.find('\r') != std::string_view::npos) return fail("raw CR in a line (write \\r)");

    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0) return fail("expected: id TAB text");
    std::uint32_t id = 0;
    for (char c : line.substr(0, tab)) {
      if (c < '0' || c > '9') return fail("the id is not a decimal number");
      // Checking after every digit keeps the value from overflowing. Leading zeros are accepted,
      // so "007" is id 7.
      id = id * 10 + static_cast<std::uint32_t>(c - '0');
      if (id > 65535) return fail("the id is above 65535");
    }
    std::string_view raw = line.substr(tab + 1);
    // The check runs on the raw text, so a trailing escaped \s is allowed.
    if (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t')) {
      return fail("the text ends in a raw blank or TAB (write \\s)");
    }
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\\') {
        text.push_back(raw[i]);
        continue;
      }
      // The index moves past the backslash here, and the loop's own increment then steps over the
      // escape letter.
      if (++i >= raw.size()) return fail("a backslash ends the line");
      switch (raw[i]) {
        case 'r': text.push_back('\r'); break;
        case 'n': text.push_back('\n'); break;
        case 't': text.push_back('\t'); break;
        case 's': text.push_back(' '); break;
        case '\\': text.push_back('\\'); break;
        default: return fail(std::string("unknown escape \\") + raw[i]);
      }
    }
    // The map keeps the ids sorted, which FindString's binary search over the generated table
    // relies on.
    if (!result.entries.emplace(static_cast<std::uint16_t>(id), std::move(text)).second) {
      return fail("id " + std::to_string(id) + " appears twice");
    }
  }
  return result;
}

std::string CppStringLiteral(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out += ch;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  out += '"';
  return out;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buf;
  buf << in.rdbuf();
  // Only a hard read error fails; an empty file returns an empty string.
  if (in.bad()) return std::nullopt;
  return buf.str();
}

bool WriteGeneratedFile(const std::string& path, const std::string& contents) {
  // When the contents match, the file is left untouched, keeping its modification time.
  if (const auto old = ReadWholeFile(path); old && *old == contents) return true;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << contents;
  // False when opening or writing failed, as far as the stream's state reports it.
  return static_cast<bool>(file);
}

}  // namespace strings
