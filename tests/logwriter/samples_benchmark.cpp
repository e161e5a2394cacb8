// The benchmark sample logfile: a LAN analyser benchmarking a small router
// on Fast Ethernet with seven frame sizes and ten load levels. The router
// forwards large frames at line rate and falls behind on small ones: its
// throughput, burst size and frame loss show it, and latency grows with the
// frame size. Results come in one record per trial; a first throughput
// trial at 64 bytes is repeated and the later result stands.
#include <cmath>
#include <cstdint>
#include <vector>

#include "logwriter/lan_benchmark.h"
#include "logwriter/samples.h"

namespace logwriter {

void WriteBenchmarkSamples(const std::filesystem::path& folder) {
  // 2026-03-05 14:00 UTC.
  constexpr std::int32_t kStart = 1772719200;
  const std::vector<std::int32_t> sizes = {64, 128, 256, 512, 1024, 1280, 1518};
  const std::vector<std::int32_t> loads = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  // Frames per second at 100 Mbit/s: 8 bytes of preamble and 12 of gap per frame.
  auto lineRate = [](std::int32_t size) { return 100e6 / ((size + 20) * 8.0); };
  // What the router forwards without loss.
  constexpr double kForwardingLimit = 96'000;

  LanBenchmarkLogfile file;
  file.config.Basic->StartTime = kStart;
  file.object.frameSizes.values = sizes;
  file.object.loads.values = loads;
  Noise noise(20260305);

  std::int32_t t = kStart + 30;
  auto trial = [&](std::vector<BenchmarkResult> results) {
    file.records.push_back({t, std::move(results)});
    t += 60;
  };

  trial({{kBenchmarkThroughput, 64, 0, 91'250}});  // an early trial, repeated below
  for (const std::int32_t size : sizes) {
    const double fps = std::min(lineRate(size), kForwardingLimit) * (0.985 + 0.01 * noise.Next());
    trial({{kBenchmarkThroughput, size, 0, static_cast<std::int32_t>(fps)}});
  }
  for (const std::int32_t size : sizes) {
    const double micros = 9 + size * 0.046 + 2 * noise.Next();
    trial({{kBenchmarkLatency, size, 0, static_cast<std::int32_t>(std::lround(micros))}});
  }
  for (const std::int32_t size : sizes) {
    std::vector<BenchmarkResult> results;
    for (const std::int32_t load : loads) {
      const double offered = lineRate(size) * load / 100;
      const double lost = offered > kForwardingLimit ? (offered - kForwardingLimit) / offered * 100 : 0;
      results.push_back({kBenchmarkFrameLoss, size, load, static_cast<std::int32_t>(std::lround(lost))});
    }
    trial(std::move(results));
  }
  for (const std::int32_t size : sizes) {
    // Bursts of two seconds at line rate, cut short by the router's buffers
    // on small frames.
    const double frames = lineRate(size) > kForwardingLimit ? 6'400 + 400 * noise.Next() : 2 * lineRate(size);
    trial({{kBenchmarkBackToBack, size, 0, static_cast<std::int32_t>(frames)}});
  }
  file.lastTime = t;
  file.lastNanoseconds = 250'000'000;
  file.blockName = "RFC 2544 Benchmark";
  BuildLanBenchmarkLogfile(file).Write(folder / "lan-benchmark.dat");
}

}  // namespace logwriter
