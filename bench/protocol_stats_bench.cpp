// Importing a protocol statistics section of 10 000 records, each carrying a
// table of 1024 kind-1 entries (about 1.4 GB), beside reading the same
// file's bytes once: every entry of every record is matched to its row and
// to its entry in the previous record.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "import_support.h"
#include "logwriter/protocol_stats.h"
#include "settings/settings_globals.h"

namespace {

namespace fs = std::filesystem;
namespace lw = logwriter;

constexpr std::int32_t kRecords = 10'000;
constexpr std::int16_t kEntries = 1024;

// The records are one table written again and again, with the byte and
// frame counters of every entry moved on in place.
lw::ProtStatsLogfile Describe() {
  lw::ProtStatsLogfile file;
  file.mode = 0;
  lw::ProtStatsRecord table;
  table.kind = 1;
  for (std::int16_t k = 0; k < kEntries; ++k) {
    lw::ProtEntry e;
    e.type = static_cast<std::int16_t>(16 + k % 4);
    e.key = static_cast<std::int16_t>(k / 4);
    table.entries.push_back(e);
  }
  const std::vector<std::uint8_t> bytes = lw::ProtStatsRecordBytes(table, 0).bytes();
  const std::size_t firstEntry = bytes.size() - static_cast<std::size_t>(kEntries) * (8 + 132);
  std::vector<std::uint8_t> records;
  records.reserve(bytes.size() * kRecords);
  auto putHighFirst = [](std::uint8_t* at, std::uint64_t v) {
    const std::uint32_t words[2] = {static_cast<std::uint32_t>(v >> 32), static_cast<std::uint32_t>(v)};
    std::memcpy(at, words, 8);
  };
  for (std::int32_t n = 0; n < kRecords; ++n) {
    const std::size_t at = records.size();
    records.insert(records.end(), bytes.begin(), bytes.end());
    const std::int32_t seconds = 1'700'000'000 + 60 * n;
    std::memcpy(&records[at + 4], &seconds, 4);
    for (std::size_t k = 0; k < static_cast<std::size_t>(kEntries); ++k) {
      std::uint8_t* counters = &records[at + firstEntry + k * 140 + 8 + 4];
      const auto total = static_cast<std::uint64_t>(n + 1) * (1000 + k);
      putHighFirst(counters, total);                   // bytes
      putHighFirst(counters + 16, total / 100);        // frames
    }
  }
  file.recordBytes = lw::ByteWriter(std::move(records));
  file.recordCount = kRecords;
  return file;
}

const fs::path& Logfile() {
  static const fs::path path = [] {
    const fs::path p = bench::NewBenchFolder() / "protocols.dat";
    lw::BuildProtStatsLogfile(Describe()).Write(p);
    return p;
  }();
  return path;
}

void BM_ReadProtocolBytes(benchmark::State& state) { bench::ReadBytesOnce(state, Logfile()); }
void BM_ImportProtocolStats(benchmark::State& state) {
  gMaxProtocols = kEntries;  // the default limit, with the prompt off
  gMaxPrompt = 1;
  bench::ImportOnce(state, Logfile());
}

BENCHMARK(BM_ReadProtocolBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ImportProtocolStats)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
