// What the import benchmarks share: a private folder for generated logfiles
// (removed when the program ends), and the two measured loops — reading a
// file's bytes once, and importing it through the import driver as the
// report does, with its page faults and peak memory.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ui_seam.h"
#include "core/data_files.h"
#include "shell/import/import_driver.h"
#include "core/text_lookup.h"

namespace bench {

// The folders NewBenchFolder made; removed with their files at exit.
class BenchFolders {
 public:
  ~BenchFolders() {
    for (const auto& folder : folders_) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  }
  std::filesystem::path Add(std::filesystem::path folder) { return folders_.emplace_back(std::move(folder)); }

 private:
  std::vector<std::filesystem::path> folders_;
};

// A new private folder for this run's generated logfiles, removed with its
// files when the program ends.
inline std::filesystem::path NewBenchFolder() {
  static BenchFolders folders;
  std::string tmpl = (std::filesystem::temp_directory_path() / "lumivar-bench-XXXXXX").string();
  const char* dir = ::mkdtemp(tmpl.data());
  if (!dir) throw std::filesystem::filesystem_error("no bench folder", std::make_error_code(std::errc::io_error));
  return folders.Add(dir);
}

// Page faults of the process so far, minor and major.
inline std::int64_t PageFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// A line "<key> <n> kB" of /proc/self/status, in bytes.
inline std::optional<std::int64_t> StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key + ":") {
      std::int64_t kilobytes = 0;
      if (status >> kilobytes) return kilobytes * 1024;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Starts the peak resident memory (VmHWM) afresh at the current resident
// memory; false where the kernel does not allow it.
inline bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

inline void ReadBytesOnce(benchmark::State& state, const std::filesystem::path& path) {
  const auto size = std::filesystem::file_size(path);
  std::vector<char> buffer(size);
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    in.read(buffer.data(), static_cast<std::streamsize>(size));
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

// The bytes of every value cube of the report's logfiles.
inline std::int64_t CubeBytes() {
  std::int64_t bytes = 0;
  for (const auto& file : gLogFiles) {
    for (const auto& m : file.Measurements) {
      bytes += static_cast<std::int64_t>(m.Values.data().size_bytes() + m.SingleValues.data().size_bytes());
    }
  }
  return bytes;
}

// What every import benchmark runs under: the English texts, and message
// boxes answered by their default without showing anything.
class QuietImport {
 public:
  QuietImport() {
    gLCID = 1033;
    BindStringLibraries();
  }

 private:
  platform::ui::DefaultSeam seam_;
  platform::ui::ScopedSeam installed_{seam_};
};

// Imports path as the report's only logfile; false when the import fails.
inline bool ImportAlone(const std::filesystem::path& path) {
  gLogFiles.clear();
  gLogFiles.push_back(shell::MakeLogFileEntry(QString::fromStdString(path.string())));
  gCurrentLogFile = 1;
  const bool imported = ImportLogfile();
  core::CloseAllDataFiles();
  return imported;
}

// Times the import of path and reports, beside the bytes per second:
// faults_per_MB, the page faults of one import per MB of logfile; and from
// one more import after the timed ones, peak_MB, how far the resident memory
// rose above what it was before (the mapped file's pages count), cube_MB, the
// bytes of the measurements' cubes, and peak_per_target, peak_MB over the
// file's size plus 1.1 times cube_MB (at most 1 meets the target).
inline void ImportOnce(benchmark::State& state, const std::filesystem::path& path) {
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
  const double megabytes = static_cast<double>(size) / 1e6;
  const QuietImport quiet;
  const std::int64_t faultsBefore = PageFaults();
  for (auto _ : state) {
    if (!ImportAlone(path)) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(gLogFiles.front().Measurements.data());
  }
  const std::int64_t faults = PageFaults() - faultsBefore;
  state.counters["faults_per_MB"] =
      static_cast<double>(faults) / static_cast<double>(state.iterations()) / megabytes;

  gLogFiles.clear();
  const auto rss = StatusBytes("VmRSS");
  if (ResetPeakResident() && rss && ImportAlone(path)) {
    const auto peak = StatusBytes("VmHWM");
    const double cube = static_cast<double>(CubeBytes()) / 1e6;
    if (peak) {
      const double rise = static_cast<double>(*peak - *rss) / 1e6;
      state.counters["peak_MB"] = rise;
      state.counters["cube_MB"] = cube;
      state.counters["peak_per_target"] = rise / (megabytes + 1.1 * cube);
    }
  }
  gLogFiles.clear();
  state.SetBytesProcessed(state.iterations() * size);
}

}  // namespace bench
