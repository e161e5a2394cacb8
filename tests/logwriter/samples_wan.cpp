// The WAN sample logfiles: realistic recordings of a link, with traffic that
// rises through the working day and falls again, bursts, a few errors,
// logical filters, and counters that wrap.
#include <cmath>
#include <cstdint>

#include "logwriter/samples.h"
#include "logwriter/wan_vitals.h"

namespace logwriter {
namespace {

namespace lw = logwriter;


struct LinkPlan {
  std::string file;
  std::uint8_t technology;
  std::int16_t interfaceType;
  std::uint32_t lineKbps;
  std::int32_t start;        // seconds since 1970, UTC
  int samples;
  int intervalSeconds;
  double peakLoad[2];        // share of the line at the busiest hour, per direction
  double meanFrameBytes[2];
  std::vector<std::string> filters;
  std::uint64_t seed;
};

// Load over the day: quiet at night, a morning ramp, a lunch dip, an
// afternoon peak; hour is the time of day in hours.
double DailyShape(double hour) {
  const double morning = std::exp(-std::pow((hour - 10.5) / 2.0, 2));
  const double afternoon = std::exp(-std::pow((hour - 15.0) / 1.8, 2));
  return 0.08 + 0.75 * std::max(morning, afternoon);
}

lw::WanLogfile Record(const LinkPlan& plan) {
  lw::WanLogfile file;
  file.technology = plan.technology;
  file.config.Basic->InterfaceType = plan.interfaceType;
  file.config.Basic->StartTime = plan.start;
  file.config.Basic->LineRateEQ = plan.lineKbps * 1000;
  file.config.Basic->LineRateLN = plan.lineKbps * 1000;
  file.filters = plan.filters;

  Noise noise(plan.seed);
  lw::WanDirection d[2];
  // Long-running counters: bytes well past 32 bits, filters about to wrap.
  d[0].counters = {9'000'000, 5'400'000'000, 12, 3, 1};
  d[1].counters = {7'500'000, 3'100'000'000, 4, 0, 0};
  for (auto& dir : d) {
    dir.values[4] = plan.lineKbps;
    for (std::size_t f = 0; f < plan.filters.size(); ++f) {
      dir.filters[f] = 4'294'000'000u + static_cast<std::uint32_t>(f) * 150'000;
    }
  }
  double peakKbps[2] = {0, 0};
  for (int n = 0; n < plan.samples; ++n) {
    const double seconds = static_cast<double>(n) * plan.intervalSeconds;
    const double hour = std::fmod((plan.start % 86400 + seconds) / 3600.0, 24.0);
    for (int k = 0; k < 2; ++k) {
      const bool burst = noise.Next() < 0.03;
      double load = plan.peakLoad[k] * DailyShape(hour) * (0.85 + 0.3 * noise.Next());
      if (burst) load = std::min(0.98, load * 1.8);
      const double bytes = load * plan.lineKbps * 1000 / 8 * plan.intervalSeconds;
      const double frameBytes = plan.meanFrameBytes[k] * (0.8 + 0.4 * noise.Next());
      const auto frames = static_cast<std::uint64_t>(bytes / frameBytes);
      auto& dir = d[k];
      if (n > 0) {
        dir.counters[0] += frames;
        dir.counters[1] += static_cast<std::uint64_t>(bytes);
        if (noise.Next() < 0.05) dir.counters[2] += 1 + static_cast<std::uint64_t>(noise.Next() * 4);  // FCS
        if (noise.Next() < 0.02) dir.counters[3] += 1;                                                // short
        if (burst && noise.Next() < 0.5) dir.counters[4] += 1;                                         // abort
        // Filters: IP carries most frames, the others a share; 32-bit, wrapping.
        const double shares[] = {0.82, 0.11, 0.004, 0.03};
        for (std::size_t f = 0; f < plan.filters.size() && f < 4; ++f) {
          dir.filters[f] += static_cast<std::uint32_t>(static_cast<double>(frames) * shares[f]);
        }
      }
      peakKbps[k] = std::max(peakKbps[k], load * plan.lineKbps);
      dir.values[1] = static_cast<std::uint32_t>(peakKbps[k]);
    }
    lw::WanVitalsSample sample;
    sample.ticks = static_cast<std::uint32_t>(seconds * 1000 + 250);
    sample.directions = {d[0], d[1]};
    file.samples.push_back(sample);
  }
  return file;
}

}  // namespace

void WriteWanSamples(const std::filesystem::path& folder) {
  // 2026-03-02 07:00 UTC and 2026-03-03 06:30 UTC.
  const LinkPlan plans[] = {
      {"wan-e1-frame-relay.dat", lw::kFrameRelay, 4, 2048, 1772434800, 600, 60, {0.72, 0.41}, {520, 310},
       {"IP", "IPX", "LMI", "SNA"}, 20260302},
      {"wan-t1-hdlc.dat", lw::kHdlc, 3, 1536, 1772519400, 960, 30, {0.55, 0.63}, {410, 680}, {}, 20260303},
  };
  for (const LinkPlan& plan : plans) lw::BuildWanLogfile(Record(plan)).Write(folder / plan.file);
}

}  // namespace logwriter

