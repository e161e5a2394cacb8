// For fuzz targets of the files read from the per-user data folder: a
// private folder made once per process and named by LUMIVAR_DATA_DIR, and
// the path of a file in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace fuzzing {

inline std::filesystem::path PerUserFile(const std::string& name) {
  static const std::filesystem::path folder = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumivar-fuzz-XXXXXX").string();
    const char* made = ::mkdtemp(tmpl.data());
    ::setenv("LUMIVAR_DATA_DIR", made ? made : "/tmp", 1);
    return std::filesystem::path(made ? made : "/tmp");
  }();
  return folder / name;
}

}  // namespace fuzzing
