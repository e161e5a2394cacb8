// The private folder of this process for the chart pictures of the printed
// report ("<n>wmf.tmp", SVG files): created on first use under the system's
// temporary folder with permissions for the user alone, and removed with
// everything in it when the object goes (the program holds one for its
// whole run). Nothing outside this process can put a file there or read one.
#pragma once

#include <QString>

#include <filesystem>

namespace doc {

class PictureFolder {
 public:
  PictureFolder();
  ~PictureFolder();
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;

  // The folder, created when first asked for; empty when it cannot be made.
  const std::filesystem::path& path();
  // The picture file of a tile: "<tile>wmf.tmp" in the folder.
  QString PictureFile(int tile);
  // Deletes the pictures ("*wmf.tmp"), keeping the folder.
  void RemovePictures();
  // The name a picture of the folder is kept under while the report it
  // belongs to is set aside: "<tile>wmf.kept", a name no picture is written
  // under. Empty for a file that is not one of the folder's pictures.
  QString SetAsideFile(const QString& picture);

 private:
  std::filesystem::path path_;
};

}  // namespace doc
