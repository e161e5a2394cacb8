// The protocol, node and top-talker sample logfiles: an hour of a LAN
// analyser on a branch office's Fast Ethernet counting IP protocols and
// VLANs, an Ethernet segment's stations seen from both sides, and a T1 link
// whose busiest stations change through the recording.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "logwriter/node_stats.h"
#include "logwriter/protocol_stats.h"
#include "logwriter/samples.h"
#include "logwriter/top_talkers.h"

namespace logwriter {
namespace {

constexpr std::int32_t kStart = 1772614800;  // 2026-03-04 09:00 UTC

struct Flow {
  std::int16_t type;
  std::int16_t key;
  double bytesPerSecond;  // usual load
  double frameSize;
  int from;  // first record it appears in
};

// A table of flows whose counters run on from record to record; the load
// follows the working day's swell and some noise.
ProtStatsLogfile Flows(std::int32_t mode, std::uint8_t kind, const std::vector<Flow>& flows, int records, int interval,
                       std::uint64_t seed) {
  ProtStatsLogfile file;
  file.mode = mode;
  file.config.Basic->StartTime = kStart;
  Noise noise(seed);
  std::vector<std::array<double, 3>> totals(flows.size() * 2);  // bytes, frames, errors per direction
  for (int n = 0; n < records; ++n) {
    ProtStatsRecord r;
    r.seconds = kStart + n * interval;
    r.nanoseconds = 250'000'000;
    r.kind = kind;
    const double swell = 0.6 + 0.4 * std::sin(n * 3.14159 / records);
    for (std::size_t f = 0; f < flows.size(); ++f) {
      if (n < flows[f].from) continue;
      ProtEntry e;
      e.type = flows[f].type;
      e.key = flows[f].key;
      for (std::size_t d = 0; d < 2; ++d) {
        auto& t = totals[2 * f + d];
        const double bytes = flows[f].bytesPerSecond * interval * swell * (0.7 + 0.6 * noise.Next()) * (d == 0 ? 1 : 0.4);
        t[0] += bytes;
        t[1] += bytes / flows[f].frameSize;
        t[2] += noise.Next() < 0.05 ? 1 + noise.Next() * 4 : 0;
        e.counters[d][0] = static_cast<std::uint64_t>(t[0]);
        e.counters[d][2] = static_cast<std::uint64_t>(t[1]);
        e.counters[d][3] = static_cast<std::uint64_t>(t[2]);
      }
      r.entries.push_back(e);
    }
    file.records.push_back(std::move(r));
  }
  return file;
}

NodeStatsLogfile Stations(int records, int interval, std::uint64_t seed) {
  NodeStatsLogfile file;
  file.config.Basic->StartTime = kStart;
  Noise noise(seed);
  constexpr int kStations = 24;
  std::vector<NodeStation> stations(kStations);
  for (int s = 0; s < kStations; ++s) {
    NodeStation& st = stations[static_cast<std::size_t>(s)];
    st.address = {0x00, 0x1B, 0x21, 0x0A, static_cast<std::uint8_t>(s / 8), static_cast<std::uint8_t>(0x10 + s)};
    st.side = s % 5 == 0 ? 1 : 2;  // a few servers on the hub side
  }
  stations[0].address = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  stations[0].side = 3;
  for (int n = 0; n < records; ++n) {
    NodeStatsRecord r;
    r.seconds = kStart + n * interval;
    r.nanoseconds = 500'000'000;
    for (int s = 0; s < kStations; ++s) {
      // Workstations come in through the morning; one leaves for lunch.
      if (n < s * 2 || (s == 7 && n > 30 && n < 40)) continue;
      NodeStation& st = stations[static_cast<std::size_t>(s)];
      const double load = (s % 5 == 0 ? 40'000 : 4'000) * interval * (0.5 + noise.Next());
      st.counters64[0] += static_cast<std::uint64_t>(load);
      st.counters64[2] += static_cast<std::uint64_t>(load * (0.3 + 0.4 * noise.Next()));
      const auto frames = static_cast<std::uint32_t>(load / (200 + 800 * noise.Next()));
      st.counters32[0] += frames;
      st.counters32[2] += frames / 2;
      st.counters32[4] += noise.Next() < 0.03 ? 1u : 0u;
      st.counters32[6] += s == 0 ? frames : frames / 50;
      st.counters32[8] += frames / 20;
      r.entries.push_back(st);
    }
    file.records.push_back(std::move(r));
  }
  return file;
}

TopTalkersLogfile Talkers(int samples, int intervalMs, std::uint64_t seed) {
  TopTalkersLogfile file;
  file.config.Basic->StartTime = kStart;
  Noise noise(seed);
  constexpr int kHosts = 30;
  std::vector<Talker> hosts(kHosts);
  for (int h = 0; h < kHosts; ++h) {
    Talker& t = hosts[static_cast<std::size_t>(h)];
    t.address = h < 10 ? std::array<std::uint8_t, 4>{10, 20, 1, static_cast<std::uint8_t>(10 + h)}
                       : std::array<std::uint8_t, 4>{198, 51, 100, static_cast<std::uint8_t>(h)};
    t.directionFlag = h < 10 ? 16 : 0;
  }
  std::vector<int> lastListed(kHosts, -2);
  for (int n = 0; n < samples; ++n) {
    TalkerSample s;
    s.ticks = n * intervalMs;
    // The ten busiest of the moment: a window that moves through the hosts.
    // A host that drops out of the list starts counting afresh when it returns.
    for (int k = 0; k < 10; ++k) {
      const auto h = static_cast<std::size_t>((n / 6 + k * 3) % kHosts);
      Talker& t = hosts[h];
      if (lastListed[h] != n - 1) t.counters = {};
      lastListed[h] = n;
      const double bytes = 20'000.0 * intervalMs / 1000 * (0.4 + noise.Next()) / (1 + k);
      t.counters[0] += static_cast<std::uint32_t>(bytes);
      t.counters[1] += static_cast<std::uint32_t>(bytes * 0.6);
      t.counters[2] += static_cast<std::uint32_t>(bytes / 400);
      t.counters[3] += static_cast<std::uint32_t>(bytes / 500);
      s.entries.push_back(t);
    }
    Talker mac;  // the logger also lists a bridge by its MAC address
    mac.type = 2;
    mac.macWord1 = 0x00E0;
    mac.macWord2 = 0x1E5A7B00;
    s.entries.push_back(mac);
    file.samples.push_back(std::move(s));
  }
  return file;
}

}  // namespace

void WriteLanTrafficSamples(const std::filesystem::path& folder) {
  const std::vector<Flow> ip = {
      {16, 6, 180'000, 900, 0},  {16, 17, 60'000, 300, 0}, {16, 1, 800, 84, 0},   {16, 50, 20'000, 1200, 20},
      {16, 47, 9'000, 600, 45}, {16, 89, 300, 100, 0},    {16, 2, 100, 60, 10},  {16, 132, 4'000, 400, 70},
  };
  BuildProtStatsLogfile(Flows(2, 2, ip, 120, 30, 20260304)).Write(folder / "lan-ip-protocols.dat");

  const std::vector<Flow> vlans = {
      {5, 10, 90'000, 700, 0}, {5, 20, 40'000, 400, 0}, {5, 30, 5'000, 200, 0}, {6, 0, 12'000, 500, 0},
      {5, 99, 1'000, 120, 60},
  };
  BuildProtStatsLogfile(Flows(8, 4, vlans, 120, 30, 20260305)).Write(folder / "lan-vlan-channels.dat");

  BuildNodeStatsLogfile(Stations(90, 40, 20260306)).Write(folder / "lan-ethernet-nodes.dat");
  BuildTopTalkersLogfile(Talkers(120, 30'000, 20260307)).Write(folder / "wan-t1-top-talkers.dat");
}

}  // namespace logwriter
