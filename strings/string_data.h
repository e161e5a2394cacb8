// Reading the string-table data files.
//
// A data file is UTF-8 text, one entry per line: the id in decimal, one TAB,
// then the text. Inside the text a backslash starts an escape: \r (CR),
// \n (LF), \t (TAB), \s (a blank) and \\ (a backslash); nothing else may
// follow a backslash. A text may not end in a raw blank or TAB (write \s),
// so that no editor can change a text by trimming a line. Blank lines and
// lines starting with '#' are comments. Ids are 0 to 65535 and unique.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace strings {

struct ParseResult {
  std::map<std::uint16_t, std::string> entries;
  std::string error;  // empty on success; else "line N: what"
};

ParseResult ParseStringData(std::string_view contents);
bool IsValidUtf8(std::string_view text);

// A text as a C++ string literal in plain ASCII (octal escapes for
// everything else), for the generators that compile data files in.
std::string CppStringLiteral(std::string_view text);

// The whole of a file; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);
// Writes a generated file, leaving it alone when it already holds exactly
// these contents (so that nothing rebuilds needlessly). False when it cannot
// be written.
bool WriteGeneratedFile(const std::string& path, const std::string& contents);

}  // namespace strings
