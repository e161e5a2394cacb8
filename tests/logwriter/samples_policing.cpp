// The policing sample logfile: an hour of an ATM analyser on an E1 link
// policing one connection (VPI.VCI 0.100) for its own traffic contract and
// every channel of the link per sampling interval. A video channel breaks
// its peak cell rate at busy moments; a best-effort channel is tagged often.
#include <array>
#include <cstdint>
#include <vector>

#include "logwriter/policing.h"
#include "logwriter/samples.h"

namespace logwriter {
namespace {

struct ChannelPlan {
  std::uint16_t vpi;
  std::uint16_t vci;
  double cellsPerSecond;  // usual load
  double pcrBreaks;       // share of cells above the peak cell rate at busy times
  double scrBreaks;       // share above the sustainable rate or tagged
  int firstRecord;        // the channel is policed from this record on
};

}  // namespace

void WritePolicingSamples(const std::filesystem::path& folder) {
  // 2026-03-06 08:00 UTC.
  constexpr std::int32_t kStart = 1772784000;
  PolicingLogfile file;
  file.config.Basic->StartTime = kStart;
  file.policedConnection = std::array<std::int32_t, 2>{0, 100};
  Noise noise(20260306);

  // The policed connection: a sample every 10 s (9766 ticks of 1.024 ms, rounded).
  std::array<PolicingCounters, 2> totals{};
  for (int n = 0; n < 360; ++n) {
    PolicingSample sample;
    sample.ticks = static_cast<std::int32_t>(n * 9766);
    for (int d = 0; d < 2; ++d) {
      PolicingCounters& c = totals[static_cast<std::size_t>(d)];
      const bool busy = n % 60 > 40;
      const auto cells = static_cast<std::uint64_t>((d == 0 ? 1800 : 900) * 10 * (0.8 + noise.Next() * 0.4));
      const auto broken = static_cast<std::uint64_t>(static_cast<double>(cells) * (busy ? 0.03 + noise.Next() * 0.04 : noise.Next() * 0.002));
      c.total += cells;
      c.nonConforming += broken;
      c.conforming += cells - broken;
      c.tagged += broken / 3;
    }
    sample.direction1 = totals[0];
    sample.direction2 = totals[1];
    file.samples.push_back(sample);
  }

  // Every policed channel, a record a minute.
  const ChannelPlan plans[] = {
      {0, 100, 1800, 0.02, 0.05, 0},  {0, 101, 350, 0.0, 0.01, 0},   {0, 102, 4200, 0.06, 0.09, 0},
      {1, 32, 120, 0.0, 0.25, 0},     {1, 33, 60, 0.01, 0.02, 12},   {2, 500, 900, 0.0, 0.0, 25},
  };
  std::vector<std::array<std::array<std::uint64_t, 5>, 2>> counters(std::size(plans));
  for (int n = 0; n < 60; ++n) {
    ChannelPolicingRecord record;
    record.seconds = kStart + 60 * n;
    record.nanoseconds = 5'000'000;
    const bool busy = n % 20 > 13;
    for (std::size_t p = 0; p < std::size(plans); ++p) {
      const ChannelPlan& plan = plans[p];
      if (n < plan.firstRecord) continue;
      for (std::uint8_t direction = 1; direction <= 2; ++direction) {
        auto& c = counters[p][direction - 1u];
        const double load = plan.cellsPerSecond * (direction == 1 ? 1.0 : 0.4) * (0.7 + noise.Next() * 0.6);
        const auto cells = static_cast<std::uint64_t>(load * 60);
        c[0] += static_cast<std::uint64_t>(static_cast<double>(cells) * plan.pcrBreaks * (busy ? 3.0 : 0.3));
        c[1] += static_cast<std::uint64_t>(static_cast<double>(cells) * plan.scrBreaks * (busy ? 2.0 : 0.5));
        c[2] += cells;
        c[3] = static_cast<std::uint64_t>(load * (busy ? 1.9 : 1.2));
        c[4] = static_cast<std::uint64_t>(load * 1.05);
        ChannelPolicing channel;
        channel.vpi = plan.vpi;
        channel.vci = plan.vci;
        channel.direction = direction;
        channel.counters = c;
        channel.blockFollows = plan.vpi == 2 && n % 10 == 0;
        record.channels.push_back(channel);
      }
    }
    file.records.push_back(std::move(record));
  }
  BuildPolicingLogfile(file).Write(folder / "atm-e1-policing.dat");
}

}  // namespace logwriter
