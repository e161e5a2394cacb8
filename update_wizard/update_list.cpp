/*
 * Picks the update that applies to an installed version out of an update-list text, and derives
 * and checks the name a package is saved under. ChooseUpdate walks the text with one position
 * index: it skips leading white space, cuts a line at the next LF or CR, drops comment lines,
 * splits the rest with SplitFields and keeps the matching line with the greatest new version.
 */
#include "update_list.h"

#include <array>

namespace skylatch {
namespace {

constexpr std::size_t kFieldCount = 5;

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsLeadingSpace(char c) { return c == ' ' || c == '\t' || IsLineEnd(c); }

// Splits one line into its five fields; text after a fifth ";" belongs to none.
std::array<std::string_view, kFieldCount> SplitFields(std::string_view line) {
  std::array<std::string_view, kFieldCount> fields{};
  // Stopping on an empty remainder leaves later fields empty: "a;b;" gives "a", "b" and three
  // empty fields.
  for (std::size_t i = 0; i < kFieldCount && !line.empty(); ++i) {
    const std::size_t end = line.find(';');
    fields[i] = line.substr(0, end);
    if (end == std::string_view::npos) break;
    line.remove_prefix(end + 1);
  }
  return fields;
}

}  // namespace

std::optional<UpdateRecord> ChooseUpdate(std::string_view list, std::string_view installedVersion) {
  UpdateRecord record;
  bool found = false;
  std::size_t pos = 0;
  while (pos < list.size()) {
    while (pos < list.size() && IsLeadingSpace(list[pos])) ++pos;
    if (pos == list.size()) break;
    std::size_t end = pos;
    while (end < list.size() && !IsLineEnd(list[end])) ++end;
    const std::string_view line = list.substr(pos, end - pos);
    pos = end;
    // The line is never empty here: the skip above stopped on a character that is not a line end.
    if (line.front() == '#') continue;

    const auto fields = SplitFields(line);
    if (fields[0] != installedVersion) continue;
    found = true;
    // Byte order (char_traits<char> compares as unsigned char), not numbers.
    if (std::string_view(record.version) < fields[1]) {
      record.version = fields[1];
      record.description = fields[2];
      record.packageUrl = fields[3];
      record.commandLine = fields[4];
    }
  }
  if (!found) return std::nullopt;
  return record;
}

std::string LocalFileNameOf(std::string_view packageUrl) {
  const std::size_t slash = packageUrl.rfind('/');
  return std::string(slash == std::string_view::npos ? packageUrl : packageUrl.substr(slash + 1));
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The length 3 keeps the NUL in the set; a plain literal would end before it.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace skylatch
