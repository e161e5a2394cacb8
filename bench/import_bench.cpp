// Importing WAN vitals logfiles of about 10 MB and 200 MB, beside reading
// the same file's bytes once. Target: the import costs at most twice the
// plain read.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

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
  lw::WanLogfile file;
  file.filters = {"IP", "IPX", "LMI"};
  file.samples.resize(samples);
  for (std::size_t n = 0; n < samples; ++n) {
    auto& s = file.samples[n];
    s.ticks = static_cast<std::uint32_t>(n * 1000);
    for (auto& d : s.directions) {
      d.counters = {n * 40, n * 20'000, n / 100, n / 300, n / 1000};
      d.values[1] = 1500;
      d.values[4] = 2048;
      for (std::uint32_t f = 0; f < 3; ++f) d.filters[f] = static_cast<std::uint32_t>(n * (10 + f));
    }
  }
  const fs::path path = bench::NewBenchFolder() / ("wan-" + std::to_string(megabytes) + "mb.dat");
  lw::BuildWanLogfile(file).Write(path);
  return files.emplace(megabytes, path).first->second;
}

void BM_ReadBytes(benchmark::State& state) { bench::ReadBytesOnce(state, Logfile(static_cast<int>(state.range(0)))); }

void BM_ImportWanVitals(benchmark::State& state) { bench::ImportOnce(state, Logfile(static_cast<int>(state.range(0)))); }

BENCHMARK(BM_ReadBytes)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportWanVitals)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
