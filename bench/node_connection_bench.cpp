// Importing a node and connection statistics logfile of about 50 MB with as
// many rows as the default limits allow (1024 nodes, 1024 connections),
// beside reading the same file's bytes once. Each record holds an IPv4 table
// of 1024 nodes and 1024 port connections, listed in a different order each
// time; both measurements are built, and every entry is labelled and matched
// to its row and to its previous appearance; and the same import with a
// PROTOCOL.INI that names the connections with a short or a very long name.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "import_support.h"
#include "logwriter/node_connection.h"
#include "settings/settings_globals.h"

namespace {

namespace lw = logwriter;

constexpr std::uint32_t kRows = 1024;

std::uint32_t Shuffled(std::uint32_t k, std::size_t n) {
  return (k * 389 + static_cast<std::uint32_t>(n) * 7) % kRows;
}

const std::filesystem::path& Logfile() {
  static const std::filesystem::path path = [] {
    lw::NodeConnectionLogfile file;
    const std::size_t records = 50'000'000 / (40 + 8 + 36 + kRows * (60 + 112));
    for (std::size_t n = 0; n < records; ++n) {
      lw::LanComTable t;
      t.seconds = 1'700'000'000 + static_cast<std::int32_t>(n * 30);
      for (std::uint32_t k = 0; k < kRows; ++k) {
        const std::uint32_t row = Shuffled(k, n);
        const auto host = lw::IPv4(10, 1, static_cast<std::uint8_t>(row >> 8), static_cast<std::uint8_t>(row));
        const lw::LanComCounters c{n * 1500 * (row + 1), static_cast<std::uint32_t>(n * (row + 1)), 0, 0};
        t.nodes.push_back({host, {c, c}});
        t.portConnections.push_back({host, lw::IPv4(10, 2, 0, 1), static_cast<std::uint16_t>(1024 + row), 443, 17,
                                     443, 0, {c, c}});
      }
      file.records.push_back({t.seconds, 0, {t}});
    }
    const std::filesystem::path p = bench::NewBenchFolder() / "node-connections.dat";
    lw::BuildNodeConnectionLogfile(file).Write(p);
    return p;
  }();
  return path;
}

void BM_ReadNodeConnectionBytes(benchmark::State& state) { bench::ReadBytesOnce(state, Logfile()); }

void BM_ImportNodeConnections(benchmark::State& state) {
  // The settings' defaults: the limits at 1024, the prompt off.
  gMaxNodes = 1024;
  gMaxConnections = 1024;
  gMaxPrompt = 1;
  bench::ImportOnce(state, Logfile());
}

// The same import with a PROTOCOL.INI in the per-user folder that names the
// connections' port (443) with a name of the argument's length: a name of a
// megabyte is cut, and each row's label is made once, so it costs what a
// short name does.
void BM_ImportConnectionsNamedInProtocolIni(benchmark::State& state) {
  const std::filesystem::path folder = bench::NewBenchFolder();
  {
    std::ofstream ini(folder / "PROTOCOL.INI", std::ios::binary);
    ini << "[UDPTCPPorts]\n443 \"" << std::string(static_cast<std::size_t>(state.range(0)), 'n') << "\"\n";
  }
  const char* before = std::getenv("LUMIVAR_DATA_DIR");
  const std::string previous = before ? before : "";
  ::setenv("LUMIVAR_DATA_DIR", folder.c_str(), 1);
  gMaxNodes = 1024;
  gMaxConnections = 1024;
  gMaxPrompt = 1;
  bench::ImportOnce(state, Logfile());
  if (before) {
    ::setenv("LUMIVAR_DATA_DIR", previous.c_str(), 1);
  } else {
    ::unsetenv("LUMIVAR_DATA_DIR");
  }
}

BENCHMARK(BM_ReadNodeConnectionBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportNodeConnections)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportConnectionsNamedInProtocolIni)->Arg(4)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
