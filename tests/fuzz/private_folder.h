// The private folder of one fuzz run: made in $TMPDIR at first use and
// removed with everything in it when the run ends normally (tools/fuzz also
// runs each target with a TMPDIR of its own that it removes afterwards, so
// nothing stays behind after a crash either).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzing {

inline const std::filesystem::path& PrivateFolder() {
  struct Folder {
    Folder() {
      std::string tmpl = (std::filesystem::temp_directory_path() / "lumivar-fuzz-XXXXXX").string();
      if (::mkdtemp(tmpl.data())) path = tmpl;
    }
    ~Folder() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
  };
  static const Folder folder;
  return folder.path;
}

}  // namespace fuzzing
