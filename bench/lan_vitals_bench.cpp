// Importing LAN vitals logfiles of about 50 MB, beside reading the same
// file's bytes once: an Ethernet interface of format-4 records, and an
// 8-Port T1 card of format-8 records with line and WAN sub-records for
// every port (both measurements, single-interface and multiport).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include "import_support.h"
#include "logwriter/lan_vitals.h"

namespace {

namespace fs = std::filesystem;
namespace lw = logwriter;

enum Kind : int { kEthernet = 0, kCard = 1 };

// Builds the records of a logfile of about `megabytes`, their count fixed by dividing the bytes by
// a per-record constant: 50 MB gives 50 000 000 / 5368 = 9314 Ethernet records.
lw::LanLogfile Describe(Kind kind, std::size_t megabytes) {
  lw::LanLogfile file;
  if (kind == kEthernet) {
    file.config.Basic->InterfaceType = 11;
    file.lineType = 11;
    const std::size_t records = megabytes * 1'000'000 / 5368;
    lw::LanInterfaceValues v;
    for (std::size_t n = 0; n < records; ++n) {
      for (std::size_t t = 1; t < 8; ++t) {
        // The counters carry over from record to record, so each record's values are never below
        // the one before it; row 0 of `counters` stays untouched.
        for (std::size_t f = 0; f < 20; ++f) v.counters[t][f] += 10 * t + f + n % 7;
      }
      lw::LanVitalsRecord r;
      r.format = 4;
      // One record a minute, each a minute after the one before.
      r.seconds = 1'700'000'000 + static_cast<std::int32_t>(n) * 60;
      r.interface = v;
      file.records.push_back(std::move(r));
    }
    return file;
  }
  file.technology = lw::kTechnology17;
  file.config.Basic->InterfaceType = 24;
  file.lineType = 24;
  // The divisor is 5356 + 116 + 8 × (392 + 368) = 11 552, so 50 MB gives 4328 card records.
  const std::size_t records = megabytes * 1'000'000 / (5356 + 116 + 8 * (392 + 368));
  lw::LanInterfaceValues v;
  lw::LanBodyValues line{std::vector<std::uint64_t>(15), std::vector<std::int32_t>(15, -30), {}};
  lw::LanBodyValues wan{std::vector<std::uint64_t>(14), {}, {}};
  for (std::size_t n = 0; n < records; ++n) {
    lw::LanVitalsRecord r;
    r.seconds = 1'700'000'000 + static_cast<std::int32_t>(n) * 60;
    // Each record gets 16 sub-records: port p's line body under id p (1 to 8), and its WAN body
    // under id 33 + p (34 to 41); both bodies' counters keep growing across ports and records.
    for (std::uint16_t p = 1; p <= 8; ++p) {
      for (auto& c : line.counters) c += p;
      for (auto& c : wan.counters) c += 1000u * p;
      r.subRecords.push_back(lw::LanPortSubRecord(p, lw::LanBodyBytes(lw::LanBody::Line8PortT1, line)));
      r.subRecords.push_back(lw::LanPortSubRecord(static_cast<std::uint16_t>(33 + p), lw::LanBodyBytes(lw::LanBody::Wan, wan)));
    }
    r.interface = v;
    file.records.push_back(std::move(r));
  }
  return file;
}

// Each file is written once per process and kept in the static map, so the byte-reading and import
// benchmarks read the same file; references into a std::map stay valid as later kinds are added.
const fs::path& Logfile(Kind kind) {
  static std::map<Kind, fs::path> files;
  auto it = files.find(kind);
  if (it != files.end()) return it->second;
  const fs::path path = bench::NewBenchFolder() / (kind == kEthernet ? "lan-ethernet.dat" : "lan-8port.dat");
  lw::BuildLanLogfile(Describe(kind, 50)).Write(path);
  return files.emplace(kind, path).first->second;
}

void BM_ReadLanBytes(benchmark::State& state) { bench::ReadBytesOnce(state, Logfile(static_cast<Kind>(state.range(0)))); }

void BM_ImportLanVitals(benchmark::State& state) { bench::ImportOnce(state, Logfile(static_cast<Kind>(state.range(0)))); }

BENCHMARK(BM_ReadLanBytes)->Arg(kEthernet)->Arg(kCard)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportLanVitals)->Arg(kEthernet)->Arg(kCard)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
