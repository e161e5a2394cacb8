// PROTOCOL.INI: the user's own names for protocol-stack identifiers, one
// section per keyed type. The file comes from outside and is read as
// untrusted text; nothing in it can fail a lookup.
//
// Format, line by line (a line ends at LF, CR LF or CR; trailing blanks are
// removed, leading blanks stay):
//   - a line whose first character is "[" is a section header, matched as a
//     whole and case-sensitively ("[IPTypes]"). A section runs to the next
//     header line that differs from its own; when a header appears more than
//     once, only its first section is read.
//   - inside a section, a line whose first character is a digit is an entry:
//     its key text runs to the first blank, its name lies between the line's
//     first and second double quote. An entry without a blank or without two
//     double quotes is skipped. A name longer than kMaxNameLength characters
//     is cut to that length.
//   - every other line (comments, blank lines) is passed over.
// Names are in the Windows code page of the locale.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace protocol_names {

class ProtocolIni {
 public:
  // Files larger than this read as empty.
  static constexpr std::uint64_t kMaxFileSize = 16u << 20;
  // Names are cut to this many characters.
  static constexpr qsizetype kMaxNameLength = 255;

  static ProtocolIni Parse(std::string_view bytes, int codePage);

  // The name of the first entry of the section under header whose key text
  // satisfies matches; nullopt when the section or such an entry is missing.
  std::optional<QString> Find(std::string_view header,
                              const std::function<bool(std::string_view keyText)>& matches) const;

 private:
  struct Entry {
    std::string keyText;
    QString name;
  };
  std::unordered_map<std::string, std::vector<Entry>> sections_;
};

// The PROTOCOL.INI in force: the per-user data folder's, else the program
// folder's (only regular files count); empty when neither exists. The file
// is never created.
std::filesystem::path ProtocolIniPath();

// The parsed PROTOCOL.INI, read at the first call on this thread after its
// last ForgetProtocolIni: a missing, unreadable or oversized file reads as
// empty. Each thread keeps its own copy, so logfiles imported side by side
// share nothing. An oversized file is said once (a message naming it), at
// the first read on any thread since the last ResetProtocolIniNotice.
const ProtocolIni& CurrentProtocolIni();
// Drops this thread's parsed copy, so that the next lookup reads the file
// again. The import calls it before each logfile: an edited file takes
// effect at the next import.
void ForgetProtocolIni();
// Lets the next read that finds the file oversized say so again. The import
// of the chosen logfiles calls it once, so that an oversized file is said
// once per report, however many logfiles look names up.
void ResetProtocolIniNotice();

}  // namespace protocol_names
