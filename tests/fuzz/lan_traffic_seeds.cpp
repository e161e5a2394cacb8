// Writes the seeds of the protocol, node and top talkers fuzzer into a
// folder: small logfiles of each block with tables that change, every entry
// kind of the protocol statistics and the sub-records outside a node table.
#include <filesystem>
#include <iostream>
#include <string>

#include "logwriter/node_stats.h"
#include "logwriter/protocol_stats.h"
#include "logwriter/top_talkers.h"

namespace lw = logwriter;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lvlantrafficseeds <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  // Protocol statistics: each mode family with a kind that carries its blocks.
  struct ModeKind {
    std::int32_t mode;
    std::uint8_t kind;
  } const modes[] = {{0, 1}, {2, 2}, {9, 3}, {8, 4}, {10, 4}, {11, 6}, {12, 5}};
  for (const auto& mk : modes) {
    lw::ProtStatsLogfile file;
    file.mode = mk.mode;
    for (std::int32_t n = 0; n < 3; ++n) {
      lw::ProtStatsRecord r;
      r.seconds = 1'700'000'000 + 10 * n;
      r.kind = mk.kind;
      // Record n holds 3 + n entries (3, 4, then 5), so the table grows between records.
      for (std::int16_t k = 0; k < 3 + n; ++k) {
        lw::ProtEntry e;
        // The entry type is chosen by mode: 13 for mode 12, 4097 for 11, 0x2000 for 10, and 16 for
        // every other mode.
        e.type = mk.mode == 12 ? 13 : mk.mode == 11 ? 4097 : mk.mode == 10 ? 0x2000 : 16;
        e.key = static_cast<std::int16_t>(k + 1);
        e.counters[0][0] = 1000u * static_cast<unsigned>(n + 1);
        e.counters[0][2] = 10u * static_cast<unsigned>(n + 1);
        e.channel[0][0] = static_cast<unsigned>(n);
        // The key shifts 12 bits up: k = 0 gives 65536, and k = 2 gives 73728.
        e.labelStack[0] = (16 + k) << 12;
        r.entries.push_back(e);
      }
      // Only the middle record carries the trailer, so both forms appear in one file.
      r.withTrailer = n == 1;
      file.records.push_back(r);
    }
    lw::BuildProtStatsLogfile(file).Write(folder / ("protocols-mode" + std::to_string(mk.mode) + ".dat"));
  }

  lw::NodeStatsLogfile nodes;
  for (std::int32_t n = 0; n < 3; ++n) {
    lw::NodeStatsRecord r;
    r.seconds = 1'700'000'000 + 10 * n;
    // The last record uses format 3 and the first two use format 1.
    r.format = n == 2 ? 3 : 1;
    lw::NodeStation outside;
    outside.media = 15;
    // Every record carries one sub-record outside the node table, paired with the value 110.
    r.outside = {{110, outside}};
    for (std::uint8_t s = 0; s < 3; ++s) {
      lw::NodeStation st;
      st.kind = s == 1 ? 2 : 3;
      st.side = static_cast<std::uint8_t>(1 + s);
      st.address[5] = s;
      st.counters64[0] = 100u * static_cast<unsigned>(n + 1);
      st.counters32[0] = static_cast<unsigned>(n + 1);
      r.entries.push_back(st);
    }
    nodes.records.push_back(r);
  }
  lw::BuildNodeStatsLogfile(nodes).Write(folder / "nodes.dat");

  lw::TopTalkersLogfile talkers;
  for (std::int32_t n = 0; n < 3; ++n) {
    lw::TalkerSample s;
    // Samples fall 1500 ticks apart: 0, 1500 and 3000.
    s.ticks = 1500 * n;
    for (std::uint8_t t = 0; t < 3; ++t) {
      lw::Talker talker;
      // The address byte is t + n, so the talkers shift between samples: sample 1 holds 1, 2 and
      // 3.
      talker.address[3] = static_cast<std::uint8_t>(t + n);
      talker.directionFlag = t == 0 ? 0 : 16;
      talker.type = t == 2 ? 2 : 1;
      talker.counters = {100u * static_cast<unsigned>(n + 1), 50, 2, 1};
      s.entries.push_back(talker);
    }
    talkers.samples.push_back(s);
  }
  lw::BuildTopTalkersLogfile(talkers).Write(folder / "talkers.dat");
  return 0;
}
