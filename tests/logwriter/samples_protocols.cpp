// The protocol distribution sample logfile: an hour of a Frame Relay E1
// access line seen per protocol layer. The application ports carry the
// traffic (web browsing that swells and ebbs, mail, name lookups, VoIP
// signalling, a remote desktop session and a database backup that start
// during the hour, X11 displays whose ports fold onto one name); the transport and
// network lists are the sums of the layers above, plus the traffic that has
// no port (ICMP, ESP, OSPF, the line's own signalling). Counters run on;
// the IPv4 frame counter wraps.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "logwriter/protocol_distribution.h"
#include "logwriter/samples.h"

namespace logwriter {
namespace {

// 2026-03-05 09:00 UTC.
constexpr std::int32_t kStart = 1772701200;
constexpr int kSamples = 120;
constexpr int kIntervalSeconds = 30;
constexpr double kLineBitsPerSecond = 2'048'000;

// One flow of the mix: where it is counted, its share of the line at full
// load, its mean frame size, how much of it flows in direction 2, and the
// samples that carry it.
struct Flow {
  std::int32_t kind;
  std::int32_t id;
  std::int32_t ipProtocol;  // the transport entry it adds to; 0 none
  std::int32_t nlpid;       // the network entry it adds to
  double share;
  double frameBytes;
  double returnShare;
  int from = 0;
  int to = kSamples - 1;
};

constexpr std::int32_t kIPv4 = 0xCC;
constexpr std::int32_t kIPv6 = 0x8E;
constexpr std::int32_t kQ933 = 0x08;

const Flow kFlows[] = {
    {kTcpPortKind, 443, 6, kIPv4, 0.30, 1100, 0.15},
    {kTcpPortKind, 80, 6, kIPv4, 0.12, 900, 0.12},
    {kTcpPortKind, 443, 6, kIPv6, 0.04, 1150, 0.15},
    {kTcpPortKind, 25, 6, kIPv4, 0.05, 1300, 0.6},
    {kTcpPortKind, 22, 6, kIPv4, 0.015, 160, 0.8},
    {kTcpPortKind, 3389, 6, kIPv4, 0.06, 700, 0.25, 25},
    {kTcpPortKind, 1433, 6, kIPv4, 0.18, 1400, 0.03, 80},
    {kTcpPortKind, 6001, 6, kIPv4, 0.02, 300, 0.5},
    {kTcpPortKind, 6002, 6, kIPv4, 0.01, 300, 0.5, 40, 119},
    {kTcpPortKind, 8080, 6, kIPv4, 0.03, 800, 0.2},
    {kUdpPortKind, 53, 17, kIPv4, 0.01, 90, 0.9},
    {kUdpPortKind, 123, 17, kIPv4, 0.001, 76, 1.0},
    {kUdpPortKind, 161, 17, kIPv4, 0.004, 120, 1.0},
    {kUdpPortKind, 514, 17, kIPv4, 0.006, 200, 0.0},
    {kUdpPortKind, 5060, 17, kIPv4, 0.008, 600, 1.0},
    {kIpProtocolKind, 1, 1, kIPv4, 0.002, 84, 1.0},
    {kIpProtocolKind, 50, 50, kIPv4, 0.05, 1200, 0.7},
    {kIpProtocolKind, 89, 89, kIPv4, 0.001, 80, 1.0},
    {kNlpidKind, kQ933, 0, kQ933, 0.0005, 20, 1.0},
};

// A flow's load, 0..1 of its share: a slow swell with noise.
double Load(Noise& noise, int n, double phase) {
  const double swell = 0.55 + 0.35 * std::sin(static_cast<double>(n) / 15.0 + phase);
  return std::max(0.02, swell + (noise.Next() - 0.5) * 0.25);
}

// The running counters of one list entry.
struct Running {
  std::int32_t kind;
  std::int32_t id;
  std::array<ProtocolCounters, 2> counters{};
  int lastSample = -1;  // the last sample that carried it
};

Running& Find(std::vector<Running>& list, std::int32_t kind, std::int32_t id) {
  for (Running& r : list) {
    if (r.kind == kind && r.id == id) return r;
  }
  list.push_back({kind, id, {}, -1});
  return list.back();
}

}  // namespace

void WriteProtocolDistributionSamples(const std::filesystem::path& folder) {
  ProtocolDistributionLogfile file;
  file.technology = kFrameRelay;
  file.config.Basic->InterfaceType = 4;  // E1
  file.config.Basic->StartTime = kStart;
  Noise noise(20260308);
  // network, transport and application entries, in order of first appearance
  std::array<std::vector<Running>, 3> lists;
  // The IPv4 frame counter was near the end of its range when logging began.
  Find(lists[0], kNlpidKind, kIPv4).counters[0].frames = 4'294'800'000u;

  for (int n = 0; n < kSamples; ++n) {
    ProtocolSample sample;
    sample.ticks = n * kIntervalSeconds * 1000;
    sample.lineRate = static_cast<std::int32_t>(kLineBitsPerSecond);
    for (std::size_t f = 0; f < std::size(kFlows); ++f) {
      const Flow& flow = kFlows[f];
      if (n < flow.from || n > flow.to) continue;
      const double load = Load(noise, n, static_cast<double>(f) * 0.9);
      for (std::size_t d = 0; d < 2; ++d) {
        const double part = d == 0 ? 1.0 - flow.returnShare * 0.5 : flow.returnShare;
        const double bytes = std::floor(kLineBitsPerSecond / 8 * kIntervalSeconds * flow.share * load * part);
        const auto frames = static_cast<std::uint32_t>(bytes / flow.frameBytes) + 1;
        auto add = [&](std::size_t layer, std::int32_t kind, std::int32_t id) {
          Running& r = Find(lists[layer], kind, id);
          r.counters[d].bytes += bytes;
          r.counters[d].frames += frames;  // wraps at 2^32 like the logger's counter
          r.lastSample = n;
        };
        if (flow.kind == kTcpPortKind || flow.kind == kUdpPortKind) add(2, flow.kind, flow.id);
        if (flow.ipProtocol != 0) add(1, kIpProtocolKind, flow.ipProtocol);
        add(0, kNlpidKind, flow.nlpid);
      }
    }
    // Each list holds the entries active in the sample, in order of first appearance.
    for (std::size_t layer = 0; layer < 3; ++layer) {
      for (const Running& r : lists[layer]) {
        if (r.lastSample != n) continue;
        ProtocolEntry e;
        e.kind = r.kind;
        e.id = r.id;
        e.directions = r.counters;
        sample.lists[layer].push_back(e);
      }
    }
    file.samples.push_back(std::move(sample));
  }
  BuildProtocolDistributionLogfile(file).Write(folder / "frame-relay-protocols.dat");
}

}  // namespace logwriter
