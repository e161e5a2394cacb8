/*
 * Reads MOS.INI into codec entries. ReadMosIni locates the file, maps it, refuses files over
 * kMaxFileSize, and hands the bytes and the ANSI code page to MosIni::Parse. Parse splits the text
 * at CR, LF or CR LF and skips blank and ";" lines. Every other line must split into six tokens:
 * the first two ending in ".ecf" and the middle two parsing fully as numbers. Any bad line, or
 * more than kMaxEntries entries, yields an empty MosIni, and Find then searches the entries by
 * parameter file without regard to case.
 */
#include "decoders/traffic/mos_ini.h"

#include <array>
#include <charconv>
#include <optional>

#include "core/code_page.h"
#include "platform/mapped_file.h"
#include "settings/settings_globals.h"

namespace decoders {
namespace {

constexpr std::string_view kFileName = "MOS.INI";
constexpr std::size_t kTokens = 6;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EndsWithEcf(std::string_view name) {
  // A name of only four characters, such as ".ecf" itself, is refused; only ASCII capitals are
  // folded to lower case before the comparison.
  if (name.size() <= 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  static constexpr std::string_view kEcf = ".ecf";
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
    if (c != kEcf[i]) return false;
  }
  return true;
}

std::optional<double> ParseNumber(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters fail the parse, so "1.5x" gives nullopt rather than 1.5.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// One entry line as its tokens; nullopt unless it has exactly six.
std::optional<std::array<std::string_view, kTokens>> Tokens(std::string_view line) {
  std::array<std::string_view, kTokens> tokens;
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // A seventh token ends the scan at once, before it would be stored past the array.
    if (count == kTokens) return std::nullopt;
    tokens[count++] = line.substr(start, i - start);
  }
  if (count != kTokens) return std::nullopt;
  return tokens;
}

}  // namespace

MosIni MosIni::Parse(std::string_view bytes, int codePage) {
  MosIni ini;
  while (!bytes.empty()) {
    const auto end = bytes.find_first_of("\r\n");
    const std::string_view line = bytes.substr(0, end);
    if (end == std::string_view::npos) {
      bytes = {};
    } else {
      // CR LF is consumed as one break, so no empty line appears between them; a lone CR ends a
      // line by itself.
      const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
      bytes.remove_prefix(end + (crlf ? 2 : 1));
    }
    // The blank test runs first, so line.front() is never reached on an empty line.
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == ';') continue;
    const auto tokens = Tokens(line);
    if (!tokens || ini.entries_.size() == kMaxEntries) return {};
    const auto& t = *tokens;
    const auto first = ParseNumber(t[2]);
    const auto second = ParseNumber(t[3]);
    // Only the second name is kept as the parameter file; the first is checked for its suffix and
    // then dropped.
    if (!EndsWithEcf(t[0]) || !EndsWithEcf(t[1]) || !first || !second) return {};
    ini.entries_.push_back(
        {core::DecodeAnsi(t[1], codePage), *first, *second, core::DecodeAnsi(t[4], codePage),
         core::DecodeAnsi(t[5], codePage)});
  }
  return ini;
}

const MosCodecEntry* MosIni::Find(const QString& parameterFile) const {
  for (const MosCodecEntry& entry : entries_) {
    if (entry.parameterFile.compare(parameterFile, Qt::CaseInsensitive) == 0) return &entry;
  }
  return nullptr;
}

std::filesystem::path MosIniPath() { return settings::FindIniFile(kFileName); }

MosIni ReadMosIni() {
  const auto path = MosIniPath();
  if (path.empty()) return {};
  auto file = platform::MappedFile::Open(path);
  if (!file || file->size() > MosIni::kMaxFileSize) return {};
  // An exception while reading the mapped bytes or decoding them reads as no parameters, like the
  // other failures.
  try {
    const auto bytes = file->bytes();
    return MosIni::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                         core::AnsiCodePage());
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace decoders
