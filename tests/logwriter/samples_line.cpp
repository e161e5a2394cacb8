// The line status sample logfiles: WAN and ATM lines recorded over a few
// hours, with a steady trickle of code and parity errors, error bursts, one
// short outage (loss of signal and frame, AIS, remote alarms) and, on the
// ATM optical line, a slowly drifting receive level.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logwriter/line_status.h"
#include "logwriter/samples.h"

namespace logwriter {
namespace {

// A counter that counts errors: its mean count per interval on direction 1
// and direction 2.
struct ErrorSource {
  std::size_t counter;
  double perInterval[2];
};

struct LinePlan {
  std::string file;
  std::uint8_t technology;
  std::int16_t subtype;
  std::int16_t interfaceType;
  std::int16_t framing;
  std::int16_t cellMapping;
  std::int16_t version;
  std::int32_t start;  // seconds since 1970, UTC
  int samples;
  int intervalSeconds;
  std::vector<ErrorSource> errors;
  std::vector<std::size_t> outage;   // counters that count seconds in alarm during the outage
  std::optional<std::size_t> level;  // a level reading, logged in hundredths
  double levelValue;                 // its mean value
  std::uint64_t seed;
};

// A count with the given mean, now and then a burst twenty times larger.
std::uint32_t Events(Noise& noise, double mean) {
  const double burst = noise.Next() < 0.02 ? 20.0 : 1.0;
  const double u = std::max(noise.Next(), 1e-9);
  return static_cast<std::uint32_t>(std::floor(-std::log(u) * mean * burst));
}

LineStatusLogfile Record(const LinePlan& plan) {
  LineStatusLogfile file;
  file.technology = plan.technology;
  file.subtype = plan.subtype;
  file.config.SoftwareVersion = plan.version;
  file.config.Basic->InterfaceType = plan.interfaceType;
  file.config.Basic->StartTime = plan.start;
  if (plan.technology == kAtm) file.config.Basic->LinkProtocol = 200;
  file.config.Framing = plan.framing;
  file.config.CellMapping = plan.cellMapping;

  Noise noise(plan.seed);
  const bool atm = plan.subtype != kWanLineStatusSubtype;
  LineSample running;  // the instrument starts its counters at 0 with the run
  const int outageAt = plan.samples * 2 / 3;
  for (int n = 0; n < plan.samples; ++n) {
    const double seconds = static_cast<double>(n) * plan.intervalSeconds + 0.5;
    running.ticks = static_cast<std::int32_t>(atm ? seconds / 0.001024 : seconds * 1000);
    for (std::size_t d = 0; d < 2; ++d) {
      auto& counters = running.directions[d];
      if (n > 0) {
        for (const ErrorSource& e : plan.errors) counters[e.counter] += Events(noise, e.perInterval[d]);
        if (n >= outageAt && n < outageAt + 3) {
          for (const std::size_t c : plan.outage) counters[c] += static_cast<std::uint32_t>(plan.intervalSeconds);
        }
      }
      if (plan.level) {
        const double drift = 0.4 * std::sin(static_cast<double>(n) / 25.0) + 0.05 * noise.Next();
        counters[*plan.level] = static_cast<std::uint32_t>(std::lround((plan.levelValue + drift) * 100));
      }
    }
    file.samples.push_back(running);
  }
  return file;
}

}  // namespace

void WriteLineStatusSamples(const std::filesystem::path& folder) {
  // 2026-03-04 08:00 UTC, and later starts a day apart.
  const LinePlan plans[] = {
      {"wan-t1-line-status.dat", kHdlc, kWanLineStatusSubtype, 3, 2, 0, 20, 1772611200, 360, 60,
       {{4, {0.8, 0.3}}, {5, {0.4, 0.1}}, {6, {0.02, 0.01}}, {7, {0.1, 0.05}}, {9, {0.05, 0.0}}},
       {0, 1, 2, 3}, std::nullopt, 0, 20260304},
      {"wan-oc3-sonet-line-status.dat", kPpp, kWanLineStatusSubtype, 7, 7, 0, 22, 1772697600, 480, 30,
       {{72, {2.0, 1.0}}, {73, {1.5, 0.8}}, {74, {0.6, 0.4}}, {11, {1.2, 0.5}}, {76, {0.3, 0.2}}},
       {0, 1, 3, 68, 77, 78}, std::nullopt, 0, 20260305},
      {"wan-oc3-sdh-line-status.dat", kPpp, kWanLineStatusSubtype, 7, 16, 0, 21, 1772784000, 480, 30,
       {{4, {3.0, 1.0}}, {72, {1.8, 0.9}}, {73, {1.4, 0.7}}, {74, {0.5, 0.3}}, {11, {1.0, 0.4}}},
       {0, 1, 3, 68, 77, 78}, std::nullopt, 0, 20260306},
      {"atm-t1-line-status.dat", kAtm, 5, 3, 2, 0, 22, 1772870400, 360, 60,
       {{4, {0.9, 0.4}}, {5, {0.5, 0.2}}, {7, {0.1, 0.05}}, {10, {0.05, 0.02}}},
       {0, 1, 2, 3}, std::nullopt, 0, 20260307},
      {"atm-ds3-plcp-line-status.dat", kAtm, 2, 1, 0, 1, 22, 1772956800, 360, 60,
       {{4, {1.5, 0.6}}, {7, {0.7, 0.3}}, {8, {0.6, 0.3}}, {14, {0.4, 0.2}}, {15, {0.2, 0.1}}},
       {0, 1, 2, 3, 12}, std::nullopt, 0, 20260308},
      {"atm-oc3-line-status.dat", kAtm, 18, 7, 7, 0, 22, 1773043200, 480, 30,
       {{11, {2.0, 1.0}}, {12, {1.5, 0.8}}, {13, {0.6, 0.4}}, {5, {1.2, 0.5}}, {15, {0.3, 0.2}}},
       {0, 1, 2, 3, 7, 16, 17}, 25, 16.4, 20260309},
  };
  for (const LinePlan& plan : plans) BuildLineStatusLogfile(Record(plan)).Write(folder / plan.file);
}

}  // namespace logwriter
