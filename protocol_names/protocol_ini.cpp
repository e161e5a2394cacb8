#include "protocol_ini.h"

#include <atomic>

#include "core/code_page.h"
#include "core/text_lookup.h"
#include "platform/mapped_file.h"
#include "platform/ui_seam.h"
#include "settings/settings_globals.h"

namespace protocol_names {
namespace {

constexpr std::string_view kFileName = "PROTOCOL.INI";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Calls each(line) for every line, trailing blanks removed.
template <typename Each>
void ForEachLine(std::string_view bytes, Each each) {
  while (!bytes.empty()) {
    const auto end = bytes.find_first_of("\r\n");
    std::string_view line = bytes.substr(0, end);
    if (end == std::string_view::npos) {
      bytes = {};
    } else {
      const bool crlf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
      bytes.remove_prefix(end + (crlf ? 2 : 1));
    }
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    each(line);
  }
}

// The name between an entry's quotes, cut to kMaxNameLength characters. A
// character takes at most two bytes in the code pages of the locales, so no
// more than twice that many bytes are decoded.
QString EntryName(std::string_view bytes, int codePage) {
  const auto most = static_cast<std::size_t>(2 * ProtocolIni::kMaxNameLength);
  return core::DecodeAnsi(bytes.substr(0, most), codePage).left(ProtocolIni::kMaxNameLength);
}

// Read once per import; each thread that imports keeps its own.
thread_local std::optional<ProtocolIni> gProtocolIni;
// Whether an oversized file was said since the last ResetProtocolIniNotice;
// shared by the threads of an import.
std::atomic<bool> gOversizeSaid{false};

void SayOversized(const std::filesystem::path& path) {
  if (gOversizeSaid.exchange(true)) return;
  platform::ui::MsgBox(QString::fromStdString(path.string()) +
                           QStringLiteral(" is larger than %1 MB and is not read; the built-in protocol names are used.")
                               .arg(ProtocolIni::kMaxFileSize >> 20),
                       platform::ui::kOkOnly | platform::ui::kExclamation, GetUIString(101));
}

ProtocolIni ReadProtocolIni() {
  const auto path = ProtocolIniPath();
  if (path.empty()) return {};
  auto file = platform::MappedFile::Open(path);
  if (!file) return {};
  if (file->size() > ProtocolIni::kMaxFileSize) {
    SayOversized(path);
    return {};
  }
  try {
    const auto bytes = file->bytes();
    return ProtocolIni::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                              core::AnsiCodePage());
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

ProtocolIni ProtocolIni::Parse(std::string_view bytes, int codePage) {
  ProtocolIni ini;
  std::string_view header;
  std::vector<Entry>* section = nullptr;  // null outside a section read for the first time
  ForEachLine(bytes, [&](std::string_view line) {
    if (line.empty()) return;
    if (line.front() == '[') {
      if (line == header) return;  // a repeated header line inside its own section
      header = line;
      const auto [it, fresh] = ini.sections_.try_emplace(std::string(line));
      section = fresh ? &it->second : nullptr;
      return;
    }
    if (!section || !IsDigit(line.front())) return;
    const auto blank = line.find(' ');
    const auto open = line.find('"');
    const auto close = open == std::string_view::npos ? open : line.find('"', open + 1);
    if (blank == std::string_view::npos || close == std::string_view::npos) return;
    section->push_back({std::string(line.substr(0, blank)), EntryName(line.substr(open + 1, close - open - 1), codePage)});
  });
  return ini;
}

std::optional<QString> ProtocolIni::Find(std::string_view header,
                                         const std::function<bool(std::string_view)>& matches) const {
  const auto it = sections_.find(std::string(header));
  if (it == sections_.end()) return std::nullopt;
  for (const auto& entry : it->second)
    if (matches(entry.keyText)) return entry.name;
  return std::nullopt;
}

std::filesystem::path ProtocolIniPath() { return settings::FindIniFile(kFileName); }

const ProtocolIni& CurrentProtocolIni() {
  if (!gProtocolIni) gProtocolIni = ReadProtocolIni();
  return *gProtocolIni;
}

void ForgetProtocolIni() { gProtocolIni.reset(); }

void ResetProtocolIniNotice() { gOversizeSaid = false; }

}  // namespace protocol_names
