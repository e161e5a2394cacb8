/*
 * Defines the settings globals at zero or empty and the folder and reset helpers built on them.
 * ProgramFolder prefers gProgramDir and otherwise derives the folder from the library folder.
 * FindIniFile searches UserDataFolder before ProgramFolder, so a user's copy shadows the installed
 * one.
 */
#include "settings_globals.h"

#include <cstdlib>
#include <system_error>

#include "platform/class_object.h"

std::string gRevision;
std::string gDateCode;
std::string gProgramDir;
std::string gExeRevision;

std::int32_t gPlotBy = 0;
std::int32_t gMaxChannels = 0;
std::int32_t gMaxNodes = 0;
std::int32_t gMaxProtocols = 0;
std::int32_t gMaxVoiceStreams = 0;
std::int32_t gMaxConnections = 0;
std::int32_t gMaxPrompt = 0;
double gDefaultLayoutID = 0;
double gDefaultChartStyleID = 0;

namespace settings {

std::filesystem::path ProgramFolder() {
  if (!gProgramDir.empty()) return gProgramDir;
  // The library folder is <program folder>/lib.
  return platform::ProgramLibraryFolder().parent_path();
}

void ApplyFreshSettings() {
  gLCID = 1033;
  BindStringLibraries();
  gPlotBy = 0;
  // Only the five entity limits get kDefaultEntityLimit; gMaxPrompt is set apart below.
  for (std::int32_t* limit : {&gMaxChannels, &gMaxNodes, &gMaxProtocols, &gMaxVoiceStreams, &gMaxConnections}) {
    *limit = kDefaultEntityLimit;
  }
  gMaxPrompt = 1;
  gDefaultLayoutID = 0;
  gDefaultChartStyleID = 0;
}

std::filesystem::path UserDataFolder() {
  // A variable that is set but empty counts as unset and falls through to the next choice.
  if (const char* dir = std::getenv("LUMIVAR_DATA_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "lumivar";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / "lumivar";
}

std::filesystem::path FindIniFile(std::string_view fileName) {
  for (const auto& folder : {UserDataFolder(), ProgramFolder()}) {
    const auto path = folder / fileName;
    std::error_code ec;
    // The error_code overload keeps a failing check from throwing; such a folder is simply
    // skipped.
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return {};
}

}  // namespace settings
