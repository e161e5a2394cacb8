// File names whose bytes are not UTF-8 keep their bytes through a QString:
// from the command line and from a file dialog to the file system.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_names.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

TEST(FileNamesTest, EveryNameKeepsItsBytesAndUtf8NamesReadAsText) {
  struct Case {
    const char* what;
    std::string bytes;
    bool utf8;
  } const cases[] = {
      {"ASCII", "link 1.dat", true},
      {"UTF-8 accent", "caf\xC3\xA9.dat", true},
      {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC.log", true},
      {"outside the basic plane", "\xF0\x9F\x98\x80.dat", true},
      {"Latin-1 accent", "caf\xE9.dat", false},
      {"Latin-1 at the end", "r\xE9sum\xE9", false},
      {"stray continuation byte", "a\x80z", false},
      {"cut sequence at the end", "a\xE2\x82", false},
      {"overlong slash", "a\xC0\xAF", false},
      {"encoded surrogate", "a\xED\xA0\x80z", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"bytes no UTF-8 has", "\xFE\xFF", false},
      {"escape-like text in UTF-8", "\xED\xB3\xA9", false},  // U+DCE9 encoded: no text of its own
  };
  for (const Case& c : cases) {
    const QString name = FileNameFromBytes(c.bytes);
    EXPECT_EQ(FileNameBytes(name), c.bytes) << c.what;
    EXPECT_EQ(FileSystemPath(name).native(), c.bytes) << c.what;
    if (c.utf8) {
      EXPECT_EQ(name, QString::fromUtf8(c.bytes.data(), static_cast<qsizetype>(c.bytes.size()))) << c.what;
    }
  }
  // A Latin-1 "é" is one character of the name, as the file system counts it.
  EXPECT_EQ(FileNameFromBytes("caf\xE9").size(), 4);
  // Text typed by a person is its UTF-8.
  EXPECT_EQ(FileNameBytes(QString::fromUtf8("\xE6\x97\xA5 r\xC3\xA9sum\xC3\xA9")), "\xE6\x97\xA5 r\xC3\xA9sum\xC3\xA9");
}

TEST(FileNamesTest, ArgumentsKeepTheirBytes) {
  const char* const argv[] = {"lvdump", "--model", "/data/caf\xE9.dat", "/data/caf\xC3\xA9.dat", nullptr};
  const QStringList arguments = ArgumentsFromBytes(4, argv);
  ASSERT_EQ(arguments.size(), 4);
  EXPECT_EQ(arguments[1], "--model");
  EXPECT_EQ(FileNameBytes(arguments[2]), "/data/caf\xE9.dat");
  EXPECT_EQ(arguments[3], QString::fromUtf8("/data/caf\xC3\xA9.dat"));
}

// A file dialog hands back a Latin-1 name decoded, its byte turned into
// U+FFFD: the one entry of its folder that decodes so is the file meant.
TEST(FileNamesTest, ANameADialogDecodedFindsItsFileAgain) {
  testing_support::TempDir dir;
  auto touch = [](const fs::path& p) { ::close(::open(p.c_str(), O_WRONLY | O_CREAT, 0644)); };
  const fs::path folder = dir / "d\xE9p\xF4t";  // a Latin-1 folder too
  fs::create_directory(folder);
  touch(folder / "caf\xE9.log");
  touch(folder / "na\xEFve.log");
  touch(folder / "na\xEEve.log");  // decodes like the one before
  touch(folder / "plain.log");
  auto decoded = [](const fs::path& p) {
    return QString::fromUtf8(p.native().data(), static_cast<qsizetype>(p.native().size()));
  };

  const QString recovered = RecoverFileName(decoded(folder / "caf\xE9.log"));
  EXPECT_EQ(FileNameBytes(recovered), (folder / "caf\xE9.log").native());
  EXPECT_TRUE(fs::exists(FileSystemPath(recovered)));
  // Two entries decode alike: which one was meant cannot be told.
  EXPECT_EQ(RecoverFileName(decoded(folder / "na\xEFve.log")), decoded(folder / "na\xEFve.log"));
  // Names that lead to their file stay as they are.
  const QString plain = FileNameFromBytes((folder / "plain.log").native());
  EXPECT_EQ(RecoverFileName(plain), plain);
  const QString missing = decoded(dir / "gone\xE9.log");
  EXPECT_EQ(RecoverFileName(missing), missing);
}

}  // namespace
