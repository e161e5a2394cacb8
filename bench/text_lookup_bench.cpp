// Text lookups are on the path of every form load and of every decoded
// measurement: one call into the library, one more on a miss.
#include <benchmark/benchmark.h>

#include "core/text_lookup.h"

namespace {

void BindOnce() {
  static const bool bound = [] {
    gLCID = 1033;
    BindStringLibraries();
    return true;
  }();
  (void)bound;
}

void BM_GetUIStringHit(benchmark::State& state) {
  BindOnce();
  for (auto _ : state) benchmark::DoNotOptimize(GetUIString(9202));
}
BENCHMARK(BM_GetUIStringHit);

void BM_GetUIStringMiss(benchmark::State& state) {
  BindOnce();
  for (auto _ : state) benchmark::DoNotOptimize(GetUIString(150));
}
BENCHMARK(BM_GetUIStringMiss);

}  // namespace
