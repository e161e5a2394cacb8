// Reading a file whole or up to a limit: what comes back for files of every
// size around the limit and around the first read, and what is refused.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <system_error>

#include "platform/file_calls.h"
#include "support/temp_dir.h"

namespace {

namespace files = platform::files;
using testing_support::TempDir;

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

TEST(FileCallsTest, ReadFileReadsWholeFilesOrTheirFirstLimitBytes) {
  TempDir dir;
  // kNone is the largest std::size_t, so std::min(c.size, kNone) is always c.size and the whole
  // file is expected back.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const struct {
    std::size_t size;
    std::size_t limit;
  } cases[] = {
      {0, kNone},      {1, kNone},      {65535, kNone},  {65536, kNone},   {65537, kNone}, {200000, kNone},
      {100, 100},      {100, 101},      {101, 100},      {100, 0},         {200000, 65536},
      {200000, 150001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
    const auto path = dir / "text.rtf";
    const std::string bytes = Pattern(c.size);
    // Truncating on each pass replaces the previous case's bytes; the temporary stream closes at
    // the end of the statement, so the data is on disk before ReadFile opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    // Starting out non-empty shows that ReadFile replaces its contents rather than appending to
    // them.
    std::string out = "left over";
    std::error_code error;
    ASSERT_EQ(files::ReadFile(path, out, error, c.limit), files::ReadOutcome::Read) << error.message();
    // For example, {101, 100} expects the first 100 bytes "a".."v" repeating, and {100, 0} expects
    // an empty string.
    EXPECT_EQ(out, bytes.substr(0, std::min(c.size, c.limit)));
    EXPECT_FALSE(error);
  }
}

TEST(FileCallsTest, ReadFileRefusesWhatIsNoRegularFile) {
  TempDir dir;
  std::string out = "left over";
  std::error_code error;
  EXPECT_EQ(files::ReadFile(dir / "missing.rtf", out, error), files::ReadOutcome::Missing);
  EXPECT_TRUE(out.empty());
  // Reading the directory itself fails, and error carries std::errc::is_a_directory.
  EXPECT_EQ(files::ReadFile(dir.path(), out, error), files::ReadOutcome::Failed);
  EXPECT_EQ(error, std::errc::is_a_directory);
  const auto pipe = dir / "pipe.rtf";
  // A named pipe exists and is not a directory, so it tests the separate NotRegularFile error.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The previous call may have cleared out, so it is refilled to show this call clears it too.
  out = "left over";
  EXPECT_EQ(files::ReadFile(pipe, out, error), files::ReadOutcome::Failed);
  EXPECT_EQ(error, files::NotRegularFile());
  EXPECT_TRUE(out.empty());
}

}  // namespace
