// Importing WAN vitals logfiles of about 10 MB and 200 MB, beside reading
// the same file's bytes once (target: the import costs at most twice the
// plain read), and a report of eight logfiles of 25 MB imported one after
// the other and side by side (target: side by side on eight cores at most
// 1.5 times the largest logfile alone).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <vector>

#include "import_support.h"
#include "logwriter/wan_vitals.h"

namespace {

namespace fs = std::filesystem;
namespace lw = logwriter;

// A WAN vitals logfile of about megabytes MB, written once per run.
const fs::path& Logfile(int megabytes) {
  static std::map<int, fs::path> files;
  auto it = files.find(megabytes);
  if (it != files.end()) return it->second;

  const auto samples = static_cast<std::size_t>(megabytes) * 1'000'000 / lw::kWanVitalsSampleSize;
  const lw::WanLogfile file = lw::SteadyWanLogfile(samples);
  const fs::path path = bench::NewBenchFolder() / ("wan-" + std::to_string(megabytes) + "mb.dat");
  lw::BuildWanLogfile(file).Write(path);
  return files.emplace(megabytes, path).first->second;
}

void BM_ReadBytes(benchmark::State& state) { bench::ReadBytesOnce(state, Logfile(static_cast<int>(state.range(0)))); }

void BM_ImportWanVitals(benchmark::State& state) { bench::ImportOnce(state, Logfile(static_cast<int>(state.range(0)))); }

// The logfiles of one report: eight WAN vitals logfiles of about 25 MB.
constexpr int kReportFiles = 8;
constexpr int kReportFileMegabytes = 25;

const std::vector<fs::path>& ReportFiles() {
  static const std::vector<fs::path> files = [] {
    const auto samples = std::size_t{kReportFileMegabytes} * 1'000'000 / lw::kWanVitalsSampleSize;
    const lw::LogfileBuilder logfile = lw::BuildWanLogfile(lw::SteadyWanLogfile(samples));
    const fs::path folder = bench::NewBenchFolder();
    std::vector<fs::path> out;
    for (int i = 1; i <= kReportFiles; ++i) {
      out.push_back(folder / ("site-" + std::to_string(i) + ".dat"));
      logfile.Write(out.back());
    }
    return out;
  }();
  return files;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The report's import of the eight logfiles with argument 0 workers (1: one
// after the other), and per_largest_alone: its time over the best of three
// imports of the largest logfile alone (target: at most 1.5 on eight cores).
void BM_ImportReport(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto workers = static_cast<std::size_t>(state.range(0));
  const std::vector<fs::path>& files = ReportFiles();
  const bench::QuietImport quiet;
  std::int64_t bytes = 0;
  fs::path largest = files.front();
  for (const fs::path& file : files) {
    bytes += static_cast<std::int64_t>(fs::file_size(file));
    if (fs::file_size(file) > fs::file_size(largest)) largest = file;
  }
  double alone = 0;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    if (!bench::ImportAlone(largest)) state.SkipWithError("import failed");
    const double took = Seconds(Clock::now() - start);
    alone = i == 0 ? took : std::min(alone, took);
  }

  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    gLogFiles.clear();
    for (const fs::path& file : files) gLogFiles.push_back(shell::MakeLogFileEntry(QString::fromStdString(file.string())));
    state.ResumeTiming();
    const auto start = Clock::now();
    if (!shell::ImportChosenLogfiles({}, workers) || gLogFiles.size() != files.size()) {
      state.SkipWithError("import failed");
    }
    total += Seconds(Clock::now() - start);
  }
  gLogFiles.clear();
  state.counters["largest_alone_ms"] = alone * 1e3;
  state.counters["per_largest_alone"] = total / static_cast<double>(state.iterations()) / alone;
  state.SetBytesProcessed(state.iterations() * bytes);
}

BENCHMARK(BM_ReadBytes)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportWanVitals)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportReport)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
