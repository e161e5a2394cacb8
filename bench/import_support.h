// What the import benchmarks share: a private folder for generated logfiles,
// and the two measured loops — reading a file's bytes once, and importing it
// through the import driver as the report does.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui_seam.h"
#include "core/data_files.h"
#include "shell/import/import_driver.h"
#include "core/text_lookup.h"

namespace bench {

// A new private folder for this run's generated logfiles.
inline std::filesystem::path NewBenchFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "lumivar-bench-XXXXXX").string();
  const char* dir = ::mkdtemp(tmpl.data());
  return dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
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

inline void ImportOnce(benchmark::State& state, const std::filesystem::path& path) {
  const auto size = std::filesystem::file_size(path);
  platform::ui::DefaultSeam seam;
  platform::ui::ScopedSeam installed(seam);
  gLCID = 1033;
  BindStringLibraries();
  for (auto _ : state) {
    gLogFiles.clear();
    gLogFiles.push_back(shell::MakeLogFileEntry(QString::fromStdString(path.string())));
    gCurrentLogFile = 1;
    if (!ImportLogfile()) state.SkipWithError("import failed");
    core::CloseAllDataFiles();
    benchmark::DoNotOptimize(gLogFiles.front().Measurements.data());
  }
  gLogFiles.clear();
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

}  // namespace bench
