/*
 * Keeps one private temporary folder, made lazily by path() with mkdtemp and deleted with its
 * contents by the destructor. PictureFile names tile pictures in it, and SetAsideFile maps such a
 * picture to a "wmf.kept" name that RemovePictures leaves alone, because it deletes only "wmf.tmp"
 * files.
 */
#include "picture_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>

namespace doc {

PictureFolder::PictureFolder() = default;

PictureFolder::~PictureFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

const std::filesystem::path& PictureFolder::path() {
  if (path_.empty()) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string tmpl = (base / "lumivar-pictures-XXXXXX").string();
    // When mkdtemp fails path_ stays empty, so callers get an empty path and the next call tries
    // again.
    if (const char* made = ::mkdtemp(tmpl.data())) {  // mode 0700
      path_ = made;
      ::chmod(made, S_IRWXU);
    }
  }
  return path_;
}

QString PictureFolder::PictureFile(int tile) {
  const std::filesystem::path& folder = path();
  if (folder.empty()) return {};
  return QString::fromStdString((folder / (std::to_string(tile) + "wmf.tmp")).string());
}

QString PictureFolder::SetAsideFile(const QString& picture) {
  static constexpr std::string_view kPicture = "wmf.tmp";
  if (path_.empty() || picture.isEmpty()) return {};
  const std::filesystem::path file = picture.toStdString();
  // Only a file directly in the folder qualifies: "<folder>/12wmf.tmp" gives
  // "<folder>/12wmf.kept", while "wmf.tmp" or "a1wmf.tmp" gives empty, since the part before the
  // suffix must be one or more digits.
  if (file.parent_path() != path_) return {};
  const std::string name = file.filename().string();
  if (!name.ends_with(kPicture)) return {};
  const std::string_view tile = std::string_view(name).substr(0, name.size() - kPicture.size());
  if (tile.empty() || !std::all_of(tile.begin(), tile.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
  return QString::fromStdString((path_ / (std::string(tile) + "wmf.kept")).string());
}

void PictureFolder::RemovePictures() {
  if (path_.empty()) return;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with("wmf.tmp")) std::filesystem::remove(entry.path(), ec);
  }
}

}  // namespace doc
