// The private picture folder of the process.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "document/picture_folder.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

namespace {

using doc::PictureFolder;

TEST(PictureFolderTest, IsTheUsersAloneAndGoesWithItsFiles) {
  std::filesystem::path where;
  {
    PictureFolder folder;
    where = folder.path();
    ASSERT_FALSE(where.empty());
    struct stat st {};
    ASSERT_EQ(::stat(where.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const QString third = folder.PictureFile(3);
    EXPECT_EQ(third, QString::fromStdString((where / "3wmf.tmp").string()));
    testing_support::WriteFile(third.toStdString(), "<svg/>");
    testing_support::WriteFile(where / "keep.txt", "x");
    folder.RemovePictures();
    EXPECT_FALSE(std::filesystem::exists(third.toStdString()));
    EXPECT_TRUE(std::filesystem::exists(where / "keep.txt"));
    testing_support::WriteFile(folder.PictureFile(4).toStdString(), "<svg/>");
    PictureFolder other;
    EXPECT_NE(other.path(), where);
  }
  EXPECT_FALSE(std::filesystem::exists(where));
}

// While its report is set aside, a picture of the folder is kept under a
// name no picture is written under; nothing else has such a name: not a
// file outside the folder (an image the person added), nor a file of the
// folder that is not a picture.
TEST(PictureFolderTest, OnlyItsOwnPicturesHaveANameToBeKeptUnder) {
  PictureFolder folder;
  const std::filesystem::path where = folder.path();
  ASSERT_FALSE(where.empty());
  const auto in = [&where](const char* name) { return QString::fromStdString((where / name).string()); };
  const struct {
    QString file;
    QString kept;
  } cases[] = {
      {folder.PictureFile(1), in("1wmf.kept")},
      {folder.PictureFile(120), in("120wmf.kept")},
      {QStringLiteral("/home/someone/1wmf.tmp"), {}},
      {in("wmf.tmp"), {}},
      {in("x1wmf.tmp"), {}},
      {in("1wmf.tmp.pdf"), {}},
      {in("1wmf.kept"), {}},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(folder.SetAsideFile(c.file), c.kept) << c.file.toStdString();
}

}  // namespace
