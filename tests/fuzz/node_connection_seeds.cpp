// Writes the seeds of the node and connection statistics fuzzer into a
// folder: small logfiles with IPv4 and IPv6 tables of every ExtKind, nodes,
// connections and port connections, another sub-record between tables and
// a stalled one.
#include <filesystem>
#include <iostream>

#include "logwriter/node_connection.h"

namespace lw = logwriter;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lvnodeseeds <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  lw::NodeConnectionLogfile file;
  // Four records ten seconds apart; n also sets each table's extKind, so kinds 0 to 3 each appear
  // once.
  for (std::int32_t n = 0; n < 4; ++n) {
    lw::LanComRecord r;
    r.seconds = 1'700'000'000 + 10 * n;
    lw::LanComTable v4;
    v4.seconds = r.seconds;
    v4.extKind = static_cast<std::uint8_t>(n);
    v4.rate1 = 10'000'000;
    for (std::uint8_t k = 1; k <= 3; ++k) {
      // The last byte k+n moves node addresses per record: n=2, k=1 gives 10.0.0.3.
      const auto a = lw::IPv4(10, 0, 0, static_cast<std::uint8_t>(k + n));
      const auto b = lw::IPv4(10, 0, 1, k);
      // Counters scale with n+1, so record 0 carries 1000 and 10, record 3 carries 4000 and 40.
      const lw::LanComCounters c{1000u * static_cast<std::uint64_t>(n + 1), 10u * static_cast<std::uint32_t>(n + 1),
                                 static_cast<std::uint32_t>(n), 1};
      v4.nodes.push_back({a, {c, c}});
      v4.connections.push_back({a, b, static_cast<std::int16_t>(16 + k), 80, k == 3 ? 7 : 0, {c, c}});
      v4.portConnections.push_back({a, b, static_cast<std::uint16_t>(1024 + k), k == 2 ? std::uint16_t{0} : std::uint16_t{80},
                                    17, 80, 0, {c, c}});
    }
    // The IPv6 table copies the IPv4 one whole; only the flag, the subtype and byte 15 of each
    // node address differ.
    lw::LanComTable v6 = v4;
    v6.ipv6 = true;
    v6.subtype = 31;
    for (auto& node : v6.nodes) node.address[15] = 0x42;
    lw::ByteWriter other;
    other.Fill(12, 0x5A);
    // A filler sub-record of 12 bytes sits between the two tables.
    r.subRecords = {v4, lw::SubRecord(-2038, 20, other), v6};
    file.records.push_back(r);
  }
  lw::BuildNodeConnectionLogfile(file).Write(folder / "node-connections.dat");

  lw::ByteWriter stalled;
  stalled.I32(0).U16(lw::kIPv4TableTag).U16(20);
  // The stalled header goes first in record 1, ahead of its tables.
  file.records[1].subRecords.insert(file.records[1].subRecords.begin(), stalled);
  // Only records 0 and 1 are kept, so the stalled record follows one normal record.
  file.records.resize(2);
  lw::BuildNodeConnectionLogfile(file).Write(folder / "node-connections-stalled.dat");
  return 0;
}
