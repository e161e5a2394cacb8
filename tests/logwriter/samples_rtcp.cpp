// The RTCP sample logfile: twenty minutes of a LAN analyser watching the
// RTCP reports of a branch office's calls. Calls come and go, each with a
// stream per direction; MOS and R-factor sag when losses come in bursts;
// one call runs over IPv6, and one softphone stream has no known port.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "logwriter/rtcp_stats.h"
#include "logwriter/samples.h"

namespace logwriter {
namespace {

// One call in the recording: Recording gives it two streams, one per direction, in every report n
// with begin <= n < end. A plan with begin equal to end never appears.
struct RtcpCallPlan {
  int begin;  // first report of the call (0-based)
  int end;    // first report without it
  std::array<std::uint8_t, 4> caller;
  std::array<std::uint8_t, 4> callee;
  std::uint16_t payloadType;  // 0 PCMU, 8 PCMA, 18 G.729
  bool ipv6;
  bool softphone;  // its second stream has no known port
};

// Builds one record per report, timed start + n * intervalSeconds. For each call active at n it
// adds a stream and a matching stats entry per direction. All values come from one Noise in a
// fixed order of Next() calls, so the same seed and plans give the same file. Adding, removing or
// reordering a Next() call shifts every value drawn after it.
RtcpLogfile Recording(std::int32_t start, int reports, int intervalSeconds, std::span<const RtcpCallPlan> plans,
                      std::uint64_t seed) {
  RtcpLogfile file;
  file.config.Basic->StartTime = start;
  Noise noise(seed);
  struct Running {
    std::uint32_t packets = 0;
    std::uint32_t lost = 0;
    std::uint32_t octets = 0;
  };
  // One running total per stream slot, indexed k = 2 * c + direction. The totals are never reset,
  // so the stats of each report carry what was counted since the call began.
  std::vector<Running> counters(plans.size() * 2);
  for (int n = 0; n < reports; ++n) {
    RtcpRecord record;
    record.seconds = start + n * intervalSeconds;
    record.nanoseconds = 250'000'000;
    record.extensionVersion = 1;
    record.auxRecords = 1;
    for (std::size_t c = 0; c < plans.size(); ++c) {
      const RtcpCallPlan& plan = plans[c];
      if (n < plan.begin || n >= plan.end) continue;
      for (int direction = 0; direction < 2; ++direction) {
        const std::size_t k = 2 * c + static_cast<std::size_t>(direction);
        Running& run = counters[k];
        const bool burst = noise.Next() < 0.05;
        // A burst loses 10 + 60 * Next() packets, otherwise 2 * Next(), truncated to a whole
        // count.
        const auto lost = static_cast<std::uint32_t>(burst ? 10 + noise.Next() * 60 : noise.Next() * 2);
        // The expected count is 50 packets a second: a 5-second interval expects 250, so 3 lost
        // adds 247.
        run.packets += static_cast<std::uint32_t>(50 * intervalSeconds) - lost;
        run.lost += lost;
        // Octets per packet are 20 for payload type 18 and 160 otherwise. For example, PCMU with 2
        // lost in 5 seconds adds 248 * 160 = 39680.
        run.octets += (static_cast<std::uint32_t>(50 * intervalSeconds) - lost) * (plan.payloadType == 18 ? 20 : 160);

        RtcpStream s;
        // Ids 100 + k and ports 20000 + 2k and 30000 + 2k keep every stream slot distinct. Call 1,
        // direction 1 (k = 3) gets id 103 and ports 20006 and 30006.
        s.id = static_cast<std::int32_t>(100 + k);
        s.addressA = direction == 0 ? plan.caller : plan.callee;
        s.addressB = direction == 0 ? plan.callee : plan.caller;
        s.portA = static_cast<std::uint16_t>(20000 + 2 * k);
        s.portB = plan.softphone && direction == 1 ? 0 : static_cast<std::uint16_t>(30000 + 2 * k);
        // An IPv6 call keeps its IPv4 address arrays empty. Direction 0 ends its A address with 1
        // and its B address with 2; direction 1 ends them with 2 and 1.
        if (plan.ipv6) {
          s.family = 2;
          s.ipv6A = {0x20, 0x01, 0x0D, 0xB8, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(1 + direction)};
          s.ipv6B = {0x20, 0x01, 0x0D, 0xB8, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(2 - direction)};
        }
        // Only after a call's first report can a stream show type 19 instead of its plan's type,
        // with odds of Next() < 0.1.
        s.payloadType = n > plan.begin && noise.Next() < 0.1 ? 19 : plan.payloadType;
        s.statsIndex = static_cast<std::int32_t>(record.stats.size());
        const double loss = static_cast<double>(lost) / (50.0 * intervalSeconds);
        // Loss is the share of the expected packets. With 30 of 250 lost, loss = 0.12, giving MOS
        // 4.3 - 3.0 = 1.3 less up to 0.2 of noise, clamped to 1..5.
        const double mos = std::clamp(4.3 - loss * 25 - noise.Next() * 0.2, 1.0, 5.0);
        // The value is stored scaled by 65536: a MOS of 4.0 is written as 262144.
        s.mos = static_cast<std::uint32_t>(mos * 65536);
        // R-factor is 93 - 400 * loss less noise: loss 0.12 gives 45 minus up to 3, clamped to
        // 0..100, then scaled by 65536.
        s.rFactor = static_cast<std::uint32_t>(std::clamp(93.0 - loss * 400 - noise.Next() * 3, 0.0, 100.0) * 65536);
        s.qos = static_cast<std::uint32_t>((0.9 + noise.Next() * 0.1) * 65536);
        // Delay is marked invalid on reports 3, 10, 17 and so on (n % 7 == 3).
        s.delayValid = n % 7 == 3 ? 0 : 1;
        s.delayUs = static_cast<std::uint32_t>(18'000 + noise.Next() * 25'000);
        s.errors = burst ? static_cast<std::int32_t>(noise.Next() * 4) : 0;
        record.streams.push_back(s);

        RtcpCallStats stats;
        stats.packets = run.packets;
        stats.lost = run.lost;
        stats.octets = run.octets;
        stats.jitterUs = static_cast<std::uint32_t>(1'500 + noise.Next() * 6'000 + (burst ? 12'000 : 0));
        // The call's stats start 3 seconds before its first report and end at the current report.
        stats.startSeconds = start + plan.begin * intervalSeconds - 3;
        stats.endSeconds = static_cast<std::uint32_t>(record.seconds);
        stats.qos = static_cast<std::uint32_t>((0.85 + noise.Next() * 0.15) * 65536);
        record.stats.push_back(stats);
      }
    }
    file.records.push_back(std::move(record));
  }
  return file;
}

}  // namespace

void WriteRtcpSamples(const std::filesystem::path& folder) {
  // 2026-03-05 14:00 UTC, a report every 5 seconds for twenty minutes.
  const RtcpCallPlan plans[] = {
      {0, 150, {10, 40, 1, 21}, {10, 40, 9, 5}, 0, false, false},
      {20, 90, {10, 40, 1, 22}, {192, 0, 2, 77}, 8, false, false},
      {45, 240, {10, 40, 1, 23}, {10, 40, 9, 6}, 18, false, true},
      {60, 200, {}, {}, 0, true, false},
      {160, 240, {10, 40, 1, 21}, {198, 51, 100, 4}, 8, false, false},
  };
  // 240 reports at 5-second intervals span 1200 seconds. The fixed seed makes the file the same on
  // every run.
  BuildRtcpLogfile(Recording(1772719200, 240, 5, plans, 20260305)).Write(folder / "lan-rtcp-monitor.dat");
}

}  // namespace logwriter
