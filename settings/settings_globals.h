// The settings globals: filled once at start-up from the registry
// (LoadSettings) and changed afterwards only by the configuration dialog.
// Until the load they are zero / empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/text_lookup.h"  // gLCID, the locale id of the user interface

// From the product key (machine-wide).
extern std::string gRevision;
extern std::string gDateCode;
extern std::string gProgramDir;  // the installation folder ("ProgramDir")
extern std::string gExeRevision;

// From the Config key (per user).
extern std::int32_t gPlotBy;           // 0 chart stats together, 1 separately
extern std::int32_t gMaxChannels;      // entity limits per measurement, 0 to 1024
extern std::int32_t gMaxNodes;
extern std::int32_t gMaxProtocols;
extern std::int32_t gMaxVoiceStreams;
extern std::int32_t gMaxConnections;
extern std::int32_t gMaxPrompt;        // 0 offer the pre-filter dialog, 1 keep the first entities
extern double gDefaultLayoutID;        // 0: none
extern double gDefaultChartStyleID;    // 0: the built-in style

namespace settings {

inline constexpr std::int32_t kDefaultEntityLimit = 1024;

// The program folder: gProgramDir, or the folder of the running program when
// the registry names none. Read-only data lives here.
std::filesystem::path ProgramFolder();

// The settings of a fresh registry, whatever the hives hold: English texts
// (the libraries bound), PlotBy 0, every entity limit 1024, the pre-filter
// prompt off, no default layout or chart style. For tools whose output must
// not depend on the person's settings.
void ApplyFreshSettings();

// The per-user data folder for the program's own profile files and their
// backups: $LUMIVAR_DATA_DIR, else $XDG_DATA_HOME/lumivar, else
// ~/.local/share/lumivar.
std::filesystem::path UserDataFolder();

// An INI file the user may override (PROTOCOL.INI, MOS.INI): the per-user
// data folder's, else the program folder's; only regular files count. Empty
// when neither exists; the file is never created.
std::filesystem::path FindIniFile(std::string_view fileName);

}  // namespace settings
