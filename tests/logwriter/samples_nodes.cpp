// The node and connection sample logfile: an hour of a LAN analyser on an
// office's Fast Ethernet segment, a table every 30 seconds. Each record holds
// an IPv4 table (with the segment's line rates) and an IPv6 table. Clients
// browse the web server and fetch mail, a backup runs in the second half
// hour, name lookups go out over UDP; one laptop joins late.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "logwriter/node_connection.h"
#include "logwriter/samples.h"

namespace logwriter {
namespace {

constexpr std::int16_t kIpProtocolType = 16;
constexpr std::int16_t kTcpPortType = 17;
constexpr std::int16_t kUdpPortType = 18;

// One conversation: its two ends, what it carries and when it runs.
struct Talk {
  LanAddress a;
  LanAddress b;
  std::uint16_t portA;  // both 0: a connection without ports
  std::uint16_t portB;
  std::int16_t type;
  std::int16_t key;
  int begin;           // first record (0-based)
  int end;             // first record without it
  double bytesPerSec;  // what a sends, on average
  double replyShare;   // what b sends, as a share of it
  double frameSize;    // average bytes per frame
  double retransmitShare;
};

// Running totals of one side of a conversation or node.
struct Totals {
  std::uint64_t bytes = 0;
  std::uint32_t frames = 0;
  std::uint32_t retransmits = 0;
  std::uint32_t lowWindow = 0;
  LanComCounters Counters() const { return {bytes, frames, retransmits, lowWindow}; }
};

struct TalkState {
  std::array<Totals, 2> sides;
};

constexpr LanAddress kServer = IPv4(192, 168, 10, 5);
constexpr LanAddress kMail = IPv4(192, 168, 10, 6);
constexpr LanAddress kBackup = IPv4(192, 168, 10, 9);
constexpr LanAddress kDns = IPv4(192, 168, 10, 2);
constexpr LanAddress kV6Server = {0x20, 0x01, 0x0d, 0xb8, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05};
constexpr LanAddress kV6Printer = {0x20, 0x01, 0x0d, 0xb8, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x31};

LanAddress Client(std::uint8_t n) { return IPv4(192, 168, 10, static_cast<std::uint8_t>(100 + n)); }
LanAddress V6Client(std::uint8_t n) {
  return {0x20, 0x01, 0x0d, 0xb8, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, n};
}

std::vector<Talk> Plan(int records) {
  std::vector<Talk> talks;
  for (std::uint8_t c = 1; c <= 6; ++c) {
    const int begin = c == 6 ? records / 3 : 0;  // the laptop joins late
    talks.push_back({Client(c), kServer, static_cast<std::uint16_t>(49'000 + c), 80, kTcpPortType, 80, begin,
                     records, 2'000.0 + 900.0 * c, 12.0, 700, 0.004});
    talks.push_back({Client(c), kMail, static_cast<std::uint16_t>(50'100 + c), 25, kTcpPortType, 25, begin,
                     records, 300.0, 0.4, 500, 0.01});
    talks.push_back({Client(c), kDns, static_cast<std::uint16_t>(53'000 + c), 53, kUdpPortType, 53, begin, records,
                     40.0, 2.5, 90, 0});
    talks.push_back({Client(c), kServer, 0, 0, kIpProtocolType, 6, begin, records, 2'400.0 + 900.0 * c, 11.0, 650,
                     0});
  }
  // The nightly backup, started by hand.
  talks.push_back({kServer, kBackup, 40'022, 22, kTcpPortType, 22, records / 2, records, 6'000'000.0, 0.02, 1'460,
                   0.02});
  talks.push_back({kServer, kBackup, 0, 0, kIpProtocolType, 6, records / 2, records, 6'000'000.0, 0.02, 1'460, 0});
  for (std::uint8_t c = 1; c <= 3; ++c) {
    talks.push_back({V6Client(c), kV6Server, static_cast<std::uint16_t>(51'000 + c), 443, kTcpPortType, 443, 0,
                     records, 5'000.0 * c, 8.0, 900, 0.003});
  }
  talks.push_back({V6Client(2), kV6Printer, 0, 0, kIpProtocolType, 6, records / 4, 3 * records / 4, 60'000.0, 0.05,
                   1'200, 0});
  return talks;
}

bool IsIPv6(const LanAddress& a) { return a[0] == 0x20; }

// Adds an interval's traffic to t and returns it (bytes and frames only).
Totals Grow(Totals& t, double bytes, double frameSize, double retransmitShare, Noise& noise) {
  Totals added;
  added.bytes = static_cast<std::uint64_t>(bytes);
  added.frames = static_cast<std::uint32_t>(bytes / frameSize) + 1;
  t.bytes += added.bytes;
  t.frames += added.frames;
  t.retransmits += static_cast<std::uint32_t>(added.frames * retransmitShare * (0.5 + noise.Next()));
  if (noise.Next() < 0.05) t.lowWindow += 1 + static_cast<std::uint32_t>(noise.Next() * 4);
  return added;
}

void Add(Totals& t, const Totals& added) {
  t.bytes += added.bytes;
  t.frames += added.frames;
}

}  // namespace

void WriteNodeConnectionSamples(const std::filesystem::path& folder) {
  // 2026-03-05 08:00 UTC, a table every 30 seconds for an hour.
  constexpr std::int32_t kStart = 1772697600;
  constexpr int kRecords = 120;
  constexpr int kInterval = 30;
  NodeConnectionLogfile file;
  file.config.Basic->StartTime = kStart;
  Noise noise(20260305);

  const std::vector<Talk> talks = Plan(kRecords);
  std::vector<TalkState> states(talks.size());
  // Each node's running totals over the port conversations it takes part in.
  std::vector<std::pair<LanAddress, std::array<Totals, 2>>> nodes;
  auto node = [&](const LanAddress& a) -> std::array<Totals, 2>& {
    for (auto& [address, totals] : nodes) {
      if (address == a) return totals;
    }
    return nodes.emplace_back(a, std::array<Totals, 2>{}).second;
  };
  for (int n = 0; n < kRecords; ++n) {
    LanComTable v4;
    v4.extKind = 2;
    v4.rate1 = 100'000'000;
    v4.rate2 = 100'000'000;
    LanComTable v6;
    v6.ipv6 = true;
    v6.subtype = 31;
    for (LanComTable* t : {&v4, &v6}) {
      t->seconds = kStart + n * kInterval;
      t->nanoseconds = 40'000'000;
    }
    std::vector<LanAddress> active;
    for (std::size_t k = 0; k < talks.size(); ++k) {
      const Talk& talk = talks[k];
      if (n < talk.begin || n >= talk.end) continue;
      TalkState& s = states[k];
      const double sent = talk.bytesPerSec * kInterval * (0.4 + 1.2 * noise.Next());
      const Totals there = Grow(s.sides[0], sent, talk.frameSize, talk.retransmitShare, noise);
      const Totals back = Grow(s.sides[1], sent * talk.replyShare, talk.frameSize, talk.retransmitShare, noise);
      LanComTable& t = IsIPv6(talk.a) ? v6 : v4;
      if (talk.portA == 0 && talk.portB == 0) {
        t.connections.push_back({talk.a, talk.b, talk.type, talk.key, 0,
                                 {s.sides[0].Counters(), s.sides[1].Counters()}});
        continue;
      }
      t.portConnections.push_back({talk.a, talk.b, talk.portA, talk.portB, talk.type, talk.key, 0,
                                   {s.sides[0].Counters(), s.sides[1].Counters()}});
      Add(node(talk.a)[0], there);
      Add(node(talk.a)[1], back);
      Add(node(talk.b)[0], back);
      Add(node(talk.b)[1], there);
      for (const LanAddress* end : {&talk.a, &talk.b}) {
        if (std::find(active.begin(), active.end(), *end) == active.end()) active.push_back(*end);
      }
    }
    for (const LanAddress& address : active) {
      const auto& totals = node(address);
      LanComTable& t = IsIPv6(address) ? v6 : v4;
      t.nodes.push_back({address, {totals[0].Counters(), totals[1].Counters()}});
    }
    file.records.push_back({kStart + n * kInterval, 0, {v4, v6}});
  }
  BuildNodeConnectionLogfile(file).Write(folder / "lan-nodes-connections.dat");
}

}  // namespace logwriter
