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
  const lw::WanLogfile file = lw::SteadyWanLogfile(samples);
  const fs::path path = bench::NewBenchFolder() / ("wan-" + std::to_string(megabytes) + "mb.dat");
  lw::BuildWanLogfile(file).Write(path);
  return files.emplace(megabytes, path).first->second;
}

void BM_ReadBytes(benchmark::State& state) { bench::ReadBytesOnce(state, Logfile(static_cast<int>(state.range(0)))); }

void BM_ImportWanVitals(benchmark::State& state) { bench::ImportOnce(state, Logfile(static_cast<int>(state.range(0)))); }

BENCHMARK(BM_ReadBytes)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportWanVitals)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
