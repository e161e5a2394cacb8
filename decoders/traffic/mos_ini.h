// MOS.INI: the user's voice-quality scoring parameters, one codec entry per
// line. The RTCP monitor decoder reads them; none of their values enters a
// measurement. The file comes from outside and is read as untrusted text.
//
// Format, line by line (a line ends at LF, CR LF or CR):
//   - empty lines (blanks only) and lines whose first character is ";" are
//     passed over;
//   - every other line is one entry of six tokens separated by blanks or
//     tabs: a codec parameter file name ending in ".ecf", a second such name
//     that replaces the first, two numbers (C locale) and two texts.
// At most kMaxEntries entries. A line that does not read this way, or one
// entry too many, makes the whole file read as no parameters. Texts are in
// the Windows code page of the locale.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace decoders {

struct MosCodecEntry {
  QString parameterFile;  // the ".ecf" name in force (the second one)
  double first = 0;
  double second = 0;
  QString text1;
  QString text2;
};

class MosIni {
 public:
  static constexpr std::size_t kMaxEntries = 255;
  // Files larger than this read as no parameters.
  static constexpr std::uint64_t kMaxFileSize = 1u << 20;

  // The entries of the bytes; none when any line is malformed.
  static MosIni Parse(std::string_view bytes, int codePage);

  const std::vector<MosCodecEntry>& entries() const { return entries_; }
  // The entry for a codec parameter file (compared without regard to case),
  // or nullptr.
  const MosCodecEntry* Find(const QString& parameterFile) const;

 private:
  std::vector<MosCodecEntry> entries_;
};

// The MOS.INI in force: the per-user data folder's, else the program
// folder's (only regular files count); empty when neither exists. The file
// is never created.
std::filesystem::path MosIniPath();

// Reads the MOS.INI in force in the locale's code page: a missing,
// unreadable, oversized or malformed file reads as no parameters.
MosIni ReadMosIni();

}  // namespace decoders
