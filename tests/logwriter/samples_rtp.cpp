// The RTP sample logfile: half an hour of a LAN analyser watching the voice
// calls of a small office. Calls are set up and torn down through the
// recording, each with one RTP stream per direction; jitter wanders, losses
// come in bursts, and one softphone's stream has no known port.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "logwriter/rtp_stats.h"
#include "logwriter/samples.h"

namespace logwriter {
namespace {

struct CallPlan {
  int begin;  // first snapshot of the call (0-based)
  int end;    // first snapshot without it
  std::array<std::uint8_t, 4> caller;
  std::array<std::uint8_t, 4> callee;
  std::uint16_t payloadType;  // 0 PCMU, 8 PCMA, 18 G.729
  bool softphone;             // its second stream has no known port
};

RtpLogfile Recording(std::int32_t start, int snapshots, int intervalSeconds, std::span<const CallPlan> plans,
                  std::uint64_t seed) {
  RtpLogfile file;
  file.config.Basic->StartTime = start;
  Noise noise(seed);

  // Streams are numbered from 1 in the order their calls were set up.
  std::vector<std::int32_t> firstStream(plans.size());
  std::vector<double> jitterMs(plans.size() * 2);
  std::vector<double> usualJitterMs(plans.size() * 2);
  std::int32_t next = 1;
  for (std::size_t c = 0; c < plans.size(); ++c) {
    firstStream[c] = next;
    next += 2;
    for (std::size_t k = 2 * c; k < 2 * c + 2; ++k) usualJitterMs[k] = jitterMs[k] = 2 + 6 * noise.Next();
  }

  for (int n = 0; n < snapshots; ++n) {
    RtpRecord record;
    record.seconds = start + n * intervalSeconds;
    record.nanoseconds = 125'000'000;
    record.snapshotNanoseconds = 120'000'000;
    record.thirdCount = 1;
    for (std::size_t c = 0; c < plans.size(); ++c) {
      const CallPlan& plan = plans[c];
      if (n < plan.begin || n >= plan.end) continue;
      RtpCall call;
      call.start = static_cast<std::uint32_t>(start + plan.begin * intervalSeconds - 7);
      call.end = static_cast<std::uint32_t>(record.seconds);
      call.firstStream = firstStream[c] - 1;
      record.calls.push_back(call);
      for (int direction = 0; direction < 2; ++direction) {
        const std::size_t k = 2 * c + static_cast<std::size_t>(direction);
        RtpStream s;
        s.id = firstStream[c] + direction;
        s.address = direction == 0 ? plan.caller : plan.callee;
        s.port = plan.softphone && direction == 1 ? 0 : static_cast<std::uint16_t>(16384 + 2 * s.id);
        s.payloadType = plan.payloadType;
        // 20 ms packets: 50 a second, a few late or lost.
        const bool burst = noise.Next() < 0.04;
        // Jitter drifts around the stream's usual level and jumps with a burst.
        jitterMs[k] += (usualJitterMs[k] - jitterMs[k]) * 0.2 + (noise.Next() - 0.5) * 1.5 + (burst ? 9 : 0);
        jitterMs[k] = std::clamp(jitterMs[k], 0.5, 45.0);
        s.jitterNs = static_cast<std::uint32_t>(jitterMs[k] * 1e6);
        const auto expected = static_cast<std::uint32_t>(50 * intervalSeconds);
        s.lost = burst ? static_cast<std::uint32_t>(5 + noise.Next() * 40)
                       : static_cast<std::uint32_t>(noise.Next() < 0.3 ? noise.Next() * 3 : 0);
        s.received = expected - s.lost;
        // The stream's last snapshot reports it as closing.
        s.status = n == plan.end - 1 ? -1 : 0;
        record.streams.push_back(s);
      }
    }
    record.interfaceCount = static_cast<std::int32_t>(record.streams.size());
    file.records.push_back(std::move(record));
  }
  return file;
}

}  // namespace

void WriteRtpSamples(const std::filesystem::path& folder) {
  // 2026-03-04 09:00 UTC, a snapshot every 10 seconds for half an hour.
  const CallPlan plans[] = {
      {0, 95, {10, 20, 1, 11}, {10, 20, 7, 40}, 0, false},
      {12, 60, {10, 20, 1, 12}, {198, 51, 100, 23}, 8, false},
      {30, 180, {10, 20, 1, 15}, {10, 20, 7, 41}, 18, false},
      {64, 131, {10, 20, 2, 30}, {203, 0, 113, 9}, 0, true},
      {100, 160, {10, 20, 1, 11}, {10, 20, 7, 42}, 8, false},
  };
  BuildRtpLogfile(Recording(1772614800, 180, 10, plans, 20260304)).Write(folder / "lan-rtp-voice.dat");
}

}  // namespace logwriter
