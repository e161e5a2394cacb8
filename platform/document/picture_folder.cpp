/*
 * Makes a private temporary folder on first use, hands out picture file paths in it by tile
 * number, and deletes the folder with all its contents when the object is destroyed.
 * RemovePictures clears the picture files in between but keeps the folder for reuse.
 */
#include "picture_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace platform::doc {

PictureFolder::PictureFolder() = default;

PictureFolder::~PictureFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// The folder is made lazily. mkdtemp replaces the X's with a unique suffix. If it fails, path_
// stays empty and the next call tries again.
const std::filesystem::path& PictureFolder::path() {
  if (path_.empty()) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string tmpl = (base / "lumivar-pictures-XXXXXX").string();
    if (const char* made = ::mkdtemp(tmpl.data())) {  // mode 0700
      path_ = made;
      ::chmod(made, S_IRWXU);
    }
  }
  return path_;
}

// Tile 3 gives "<folder>/3wmf.tmp". The result is empty when no folder could be made.
QString PictureFolder::PictureFile(int tile) {
  const std::filesystem::path& folder = path();
  if (folder.empty()) return {};
  return QString::fromStdString((folder / (std::to_string(tile) + "wmf.tmp")).string());
}

// Only names ending in "wmf.tmp" are removed. Errors are swallowed through ec.
void PictureFolder::RemovePictures() {
  if (path_.empty()) return;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with("wmf.tmp")) std::filesystem::remove(entry.path(), ec);
  }
}

}  // namespace platform::doc
