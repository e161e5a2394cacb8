// For fuzz targets of the files read from the per-user data folder: the
// run's private folder, named by LUMIVAR_DATA_DIR, and the path of a file in
// it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "private_folder.h"

namespace fuzzing {

inline std::filesystem::path PerUserFile(const std::string& name) {
  static const std::filesystem::path folder = [] {
    ::setenv("LUMIVAR_DATA_DIR", PrivateFolder().c_str(), 1);
    return PrivateFolder();
  }();
  return folder / name;
}

}  // namespace fuzzing
