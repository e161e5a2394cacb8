// The LAN benchmark decoder (section type 63).
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace decoders {

// What the decoder takes from "LanBenchmarkConfig": the frame sizes (bytes)
// and load levels (percent) the benchmark ran with, in the logged order.
struct LanBenchmarkConfig {
  std::vector<std::int32_t> FrameSizes;
  std::vector<std::int32_t> Loads;
};

// The most points one test table may hold (frame sizes x loads).
inline constexpr std::int64_t kMaxBenchmarkPoints = std::int64_t{1} << 20;

// Reads "LanBenchmarkConfig" of configuration section (62, instance) of the
// open logfile. nullopt when there is no such section or object, the
// version is not 1, the closing value is not 2, a list is not in its
// one-dimensional form from 1, a count is below 1, above 32767 or above its
// list's length, the lists would make a table of more than
// kMaxBenchmarkPoints points, or the object is cut off.
std::optional<LanBenchmarkConfig> ReadBenchmarkConfig(std::uint16_t instance);

// The subtitle of every test: the line rate in whole Mbit/s (halves to the
// even one) and the completion time as text.
QString BenchmarkSubtitle(std::int64_t lineRate, const QString& completion);

// One Benchmarking measurement with its four tests; False, with nothing
// added, when the configuration object is missing or unusable.
bool DecodeBenchmark(std::int16_t h);

}  // namespace decoders
