// A mapped file that another program shortens, rewrites or grows while it is
// read: the reads past its new end give zeros instead of ending the process
// with SIGBUS, the file says it is damaged, and the other files mapped at
// the same time, on the same thread or others, read on untouched.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/mapped_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::MappedFile;
using testing_support::TempDir;

constexpr std::size_t kLength = 64 * 4096 + 100;

// A file of kLength bytes, byte i holding (i % 251) + 1 (never zero).
fs::path WriteFile(const TempDir& dir, const std::string& name) {
  std::string bytes(kLength, '\0');
  for (std::size_t i = 0; i < kLength; ++i) bytes[i] = static_cast<char>(i % 251 + 1);
  const fs::path path = dir / name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
  return path;
}

// The sum of every byte, read one at a time as a decoder walks a file.
std::uint64_t Sum(std::span<const std::uint8_t> bytes) {
  std::uint64_t sum = 0;
  for (const std::uint8_t b : bytes) sum += b;
  return sum;
}

std::uint64_t SumOfFirst(std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += i % 251 + 1;
  return sum;
}

TEST(MappedFileTest, AFileShortenedWhileMappedReadsZerosPastItsNewEndAndIsDamaged) {
  TempDir dir;
  const fs::path cut = WriteFile(dir, "cut.dat");
  const fs::path whole = WriteFile(dir, "whole.dat");
  auto file = MappedFile::Open(cut);
  auto other = MappedFile::Open(whole);
  ASSERT_TRUE(file && other);
  const auto bytes = file->bytes();
  const auto otherBytes = other->bytes();
  ASSERT_EQ(bytes.size(), kLength);
  EXPECT_EQ(bytes[5 * 4096], 5 * 4096 % 251 + 1);
  EXPECT_FALSE(file->damaged());

  // Another program cuts the file to ten pages and a bit.
  fs::resize_file(cut, 10 * 4096 + 7);
  EXPECT_EQ(Sum(bytes), SumOfFirst(10 * 4096 + 7));  // the rest reads as zeros
  EXPECT_EQ(bytes[kLength - 1], 0);
  EXPECT_TRUE(file->damaged());

  EXPECT_EQ(Sum(otherBytes), SumOfFirst(kLength));
  EXPECT_FALSE(other->damaged());

  // A file cut to nothing before its first read.
  const fs::path emptied = WriteFile(dir, "emptied.dat");
  auto late = MappedFile::Open(emptied);
  ASSERT_TRUE(late);
  fs::resize_file(emptied, 0);
  EXPECT_EQ(Sum(late->bytes()), 0u);
  EXPECT_TRUE(late->damaged());
}

TEST(MappedFileTest, AFileRewrittenOrGrownWhileOpenIsDamaged) {
  TempDir dir;
  struct Case {
    const char* name;
    void (*change)(const fs::path&);
  } const cases[] = {
      {"rewritten in place", [](const fs::path& p) {
         const int fd = ::open(p.c_str(), O_WRONLY);
         const char x = 'x';
         EXPECT_EQ(::pwrite(fd, &x, 1, 100), 1);
         ::close(fd);
         // The same length; its time of change tells.
         const auto later = fs::last_write_time(p) + std::chrono::seconds(1);
         fs::last_write_time(p, later);
       }},
      {"grown", [](const fs::path& p) { fs::resize_file(p, kLength + 4096); }},
      {"untouched", nullptr},
  };
  for (const Case& c : cases) {
    const fs::path path = WriteFile(dir, "log.dat");
    auto file = MappedFile::Open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->bytes().size(), kLength);
    if (c.change) c.change(path);
    EXPECT_EQ(file->damaged(), c.change != nullptr) << c.name;
  }
}

// Logfiles imported side by side: each thread's file is cut while it is
// read; each thread reads zeros past its own cut only, and only its own file
// is damaged.
TEST(MappedFileTest, FilesCutOnSeveralThreadsAtOnceEachReadOnToTheirOwnCut) {
  TempDir dir;
  constexpr int kThreads = 8;
  std::vector<fs::path> paths;
  for (int t = 0; t < kThreads; ++t) paths.push_back(WriteFile(dir, "log" + std::to_string(t) + ".dat"));
  std::barrier mapped(kThreads);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto file = MappedFile::Open(paths[static_cast<std::size_t>(t)]);
      if (!file) {
        ++wrong;
        return;
      }
      const auto bytes = file->bytes();
      mapped.arrive_and_wait();
      const bool cut = t % 2 == 0;  // every other file is cut, each at its own length
      const std::size_t keep = static_cast<std::size_t>(t + 1) * 4096 + 13;
      if (cut) fs::resize_file(paths[static_cast<std::size_t>(t)], keep);
      for (int pass = 0; pass < 3; ++pass) {
        if (Sum(bytes) != (cut ? SumOfFirst(keep) : SumOfFirst(kLength))) ++wrong;
      }
      if (file->damaged() != cut) ++wrong;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A fault anywhere else than in a mapped file's pages keeps its course.
TEST(MappedFileDeathTest, OtherBusErrorsStillEndTheProcess) {
  TempDir dir;
  const fs::path path = WriteFile(dir, "raw.dat");
  auto guarded = MappedFile::Open(path);
  ASSERT_TRUE(guarded);
  ASSERT_EQ(guarded->bytes().size(), kLength);  // the guard is in place
  EXPECT_EXIT(
      {
        const int fd = ::open(path.c_str(), O_RDONLY);
        auto* raw = static_cast<volatile const std::uint8_t*>(::mmap(nullptr, kLength, PROT_READ, MAP_PRIVATE, fd, 0));
        fs::resize_file(path, 0);
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < kLength; i += 4096) sum += raw[i];
        std::_Exit(static_cast<int>(sum % 2));
      },
      testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
