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
#include <string>
#include <string_view>

namespace strings {

struct ParseResult {
  std::map<std::uint16_t, std::string> entries;
  std::string error;  // empty on success; else "line N: what"
};

ParseResult ParseStringData(std::string_view contents);
bool IsValidUtf8(std::string_view text);

}  // namespace strings
