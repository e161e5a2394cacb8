// The ATM and line-test sample logfiles: an ATM link on a T1 line and one on
// a DS3 line recorded by an instrument of software version 20, an ATM bit
// error rate test, a WAN bit error rate test, the LMI of a Frame Relay link
// and an ATM cell loss / cell delay test. Traffic follows the working day,
// errors come in bursts, and long-running counters pass 32 bits.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "logwriter/atm_vitals.h"
#include "logwriter/cell_loss_delay.h"
#include "logwriter/lmi_stats.h"
#include "logwriter/samples.h"
#include "logwriter/wan_bert.h"

namespace logwriter {
namespace {

// 2026-03-04 07:00 UTC.
constexpr std::int32_t kStart = 1772607600;

// Seconds after the start in ATM ticks of 1.024 ms.
std::int32_t AtmTicks(double seconds) { return static_cast<std::int32_t>(seconds * 1000 / 1.024); }

// Load over the day, as in the WAN samples: quiet at night, peaks mid-morning
// and mid-afternoon.
double DailyShape(double secondsAfterStart) {
  const double hour = std::fmod((kStart % 86400 + secondsAfterStart) / 3600.0, 24.0);
  const double morning = std::exp(-std::pow((hour - 10.5) / 2.0, 2));
  const double afternoon = std::exp(-std::pow((hour - 15.0) / 1.8, 2));
  return 0.08 + 0.75 * std::max(morning, afternoon);
}

struct AtmPlan {
  std::int16_t interfaceType;
  double cellsPerSecond;  // the line's cell rate
  double peakLoad[2];     // share of cells carrying traffic at the busiest hour, per direction
  int samples;
  int intervalSeconds;
  std::uint64_t seed;
};

// One direction's cell counts of an interval.
struct IntervalCells {
  std::uint64_t total;
  std::uint64_t busy;
  std::uint32_t multiBitHec;
  std::uint32_t singleBitHec;
};

IntervalCells Interval(const AtmPlan& plan, int k, double seconds, Noise& noise) {
  IntervalCells c{};
  c.total = static_cast<std::uint64_t>(plan.cellsPerSecond * plan.intervalSeconds);
  double load = plan.peakLoad[k] * DailyShape(seconds) * (0.85 + 0.3 * noise.Next());
  if (noise.Next() < 0.03) load = std::min(0.97, load * 1.7);
  c.busy = static_cast<std::uint64_t>(static_cast<double>(c.total) * load);
  if (noise.Next() < 0.04) c.singleBitHec = 1 + static_cast<std::uint32_t>(noise.Next() * 6);
  if (noise.Next() < 0.01) c.multiBitHec = 1;
  return c;
}

void WriteAtmT1(const std::filesystem::path& folder) {
  const AtmPlan plan{3, 3623, {0.62, 0.48}, 600, 60, 20260304};
  AtmLogfile file;
  file.config = AtmConfiguration(plan.interfaceType);
  file.config.Basic->StartTime = kStart;
  file.subtype = 4;
  file.filters = {"IP over ATM", "Signalling", "OAM F5"};
  Noise noise(plan.seed);
  std::array<std::array<std::uint32_t, 16>, 2> counters{};
  for (int n = 0; n < plan.samples; ++n) {
    const double seconds = static_cast<double>(n) * plan.intervalSeconds;
    for (int k = 0; k < 2; ++k) {
      auto& c = counters[static_cast<std::size_t>(k)];
      if (n > 0) {
        const IntervalCells cells = Interval(plan, k, seconds, noise);
        c[12] += static_cast<std::uint32_t>(cells.total);
        c[15] += static_cast<std::uint32_t>(cells.total - cells.busy);
        c[13] += cells.multiBitHec;
        const double shares[] = {0.9, 0.004, 0.001};
        for (std::size_t f = 0; f < 3; ++f) c[f] += static_cast<std::uint32_t>(static_cast<double>(cells.busy) * shares[f]);
      }
    }
    AtmT1E1Sample s;
    s.ticks = AtmTicks(seconds + 0.5);
    s.counters = counters;
    file.t1e1Samples.push_back(s);
  }
  BuildAtmLogfile(file).Write(folder / "atm-t1-vitals.dat");
}

// Subtypes 1, 17 and 18: a link's traffic, or with a test mode of 9 or 10 a
// bit error rate test over the line.
AtmLogfile AtmLink(const AtmPlan& plan, std::int16_t subtype, std::int16_t softwareVersion, std::int16_t testMode) {
  AtmLogfile file;
  file.config = AtmConfiguration(plan.interfaceType);
  file.config.Basic->StartTime = kStart;
  file.config.SoftwareVersion = softwareVersion;
  file.config.TestMode = testMode;
  file.subtype = subtype;
  Noise noise(plan.seed);
  std::array<AtmDirection, 2> d{};
  // Counters that ran long before the recording began.
  d[0].totalCells = 9'100'000'000;
  d[1].totalCells = 9'100'000'000;
  d[0].idleCells = 6'000'000'000;
  d[1].idleCells = 7'200'000'000;
  for (int n = 0; n < plan.samples; ++n) {
    const double seconds = static_cast<double>(n) * plan.intervalSeconds;
    for (int k = 0; k < 2 && n > 0; ++k) {
      AtmDirection& dir = d[static_cast<std::size_t>(k)];
      const IntervalCells cells = Interval(plan, k, seconds, noise);
      dir.totalCells += cells.total;
      dir.idleCells += cells.total - cells.busy;
      dir.multiBitHec += cells.multiBitHec;
      dir.singleBitHec += cells.singleBitHec;
      const double shares[] = {0.85, 0.06, 0.02, 0.005};
      for (std::size_t f = 0; f < 4; ++f) {
        dir.filters[f] += static_cast<std::uint32_t>(static_cast<double>(cells.busy) * shares[f]);
      }
      // The test pattern fills the payload of every cell: 384 bits.
      dir.bertBits += cells.total * 384;
      const bool errorBurst = noise.Next() < 0.05;
      dir.bertBitErrors += errorBurst ? 1 + static_cast<std::uint32_t>(noise.Next() * 40) : 0;
      if (errorBurst && noise.Next() < 0.2) dir.bertSyncLosses += 1;
    }
    AtmVitalsSample s;
    s.ticks = AtmTicks(seconds + 0.25);
    s.directions = d;
    file.samples.push_back(s);
  }
  return file;
}

void WriteAtmDs3(const std::filesystem::path& folder) {
  AtmLogfile file = AtmLink({1, 104268, {0.55, 0.7}, 480, 60, 20260305}, 1, 20, 0);
  file.filters = {"IP over ATM", "LANE", "Signalling", "ILMI"};
  BuildAtmLogfile(file).Write(folder / "atm-ds3-vitals-v20.dat");
}

void WriteAtmBert(const std::filesystem::path& folder) {
  AtmLogfile file = AtmLink({7, 353207, {0.0, 0.0}, 120, 30, 20260306}, 17, 22, 10);
  file.blockName = "ATM BERT";
  BuildAtmLogfile(file).Write(folder / "atm-oc3-bert.dat");
}

void WriteWanBert(const std::filesystem::path& folder) {
  WanBertLogfile file;
  file.config.Basic->InterfaceType = 3;  // T1
  file.config.Basic->StartTime = kStart;
  file.config.Basic->LineRateEQ = 1'544'000;
  file.config.Basic->LineRateLN = 1'544'000;
  file.blockMode = 2;
  Noise noise(20260307);
  WanBertSample s;
  s.totals = {2.0e12, 7.5e13};  // a test that has run for many hours already
  for (int n = 0; n < 240; ++n) {
    if (n > 0) {
      const int seconds = 30;
      const bool trouble = noise.Next() < 0.08;
      const bool outage = noise.Next() < 0.01;
      const auto errored = static_cast<std::uint32_t>(trouble ? 1 + noise.Next() * 12 : 0);
      const std::uint32_t unavailable = outage ? 10 : 0;
      s.counters[1] += errored;                           // seconds with errors
      s.counters[2] += static_cast<std::uint32_t>(seconds) - errored;  // error-free seconds
      s.counters[3] += errored * 3;                       // block errors
      s.counters[4] += errored * (5 + static_cast<std::uint32_t>(noise.Next() * 30));
      s.counters[5] += static_cast<std::uint32_t>(seconds) - unavailable;
      s.counters[6] += errored;
      s.counters[7] += trouble && noise.Next() < 0.3 ? 60u : 0u;
      s.counters[8] += errored > 8 ? 1u : 0u;
      s.counters[9] += unavailable;
      s.totals[0] += 1544.0 * seconds;
      s.totals[1] += 1.544e6 * seconds;
    }
    s.ticks = n * 30'000 + 120;
    file.samples.push_back(s);
  }
  BuildWanBertLogfile(file).Write(folder / "wan-t1-bert.dat");
}

void WriteFrameRelayLmi(const std::filesystem::path& folder) {
  LmiLogfile file;
  file.config.Basic->InterfaceType = 4;  // E1
  file.config.Basic->StartTime = kStart;
  Noise noise(20260308);
  LmiSample s;
  s.version = 2;  // Annex D
  s.counters = {4'294'967'000u, 12, 0, 3, 0, 0};
  for (int n = 0; n < 480; ++n) {
    if (n > 0) {
      s.counters[0] += 6 + static_cast<std::uint32_t>(noise.Next() * 10);
      if (noise.Next() < 0.05) s.counters[1] += 1;
      if (noise.Next() < 0.03) s.counters[3] += 1;
      s.counters[4] = noise.Next() < 0.04 ? 1 + static_cast<std::uint32_t>(noise.Next() * 3) : 0;
    }
    s.dlcis = static_cast<std::int16_t>(24 + (n / 120));
    const double jitter = noise.Next();
    s.t391 = {10.0 + 0.02 * jitter, 9.97, 10.04 + 0.05 * jitter, 0};
    s.t392 = {15.0 + 0.03 * jitter, 14.96, 15.06 + 0.04 * jitter, 0};
    s.ticks = n * 30'000 + 500;
    // Later firmware pads each sample to 320 bytes.
    s.padding = n >= 240 ? 12 : 0;
    file.samples.push_back(s);
  }
  BuildLmiLogfile(file).Write(folder / "frame-relay-lmi.dat");
}

void WriteCellLossDelay(const std::filesystem::path& folder) {
  CellLossDelayLogfile file;
  file.config = AtmConfiguration(7);  // OC3
  file.config.Basic->StartTime = kStart;
  Noise noise(20260309);
  CellLossDelaySample s;
  const double cellsPerSecond = 20'000;  // the test connection's rate
  double meanDelay = 400;
  std::int32_t misinserted = 0;
  for (int n = 0; n < 360; ++n) {
    const int seconds = 10 * n;
    s.ticks = AtmTicks(seconds + 0.1);
    if (n > 0) {
      const auto sent = static_cast<std::int32_t>(cellsPerSecond * 10);
      s.totalCells += sent;
      const bool congestion = noise.Next() < 0.06;
      s.lostCells += congestion ? 1 + static_cast<std::int32_t>(noise.Next() * 30) : 0;
      s.erroredCells += noise.Next() < 0.03 ? 1 : 0;
      s.taggedCells += static_cast<std::int32_t>(noise.Next() * 20);
      s.severelyErroredSeconds += congestion && noise.Next() < 0.2 ? 1 : 0;
      meanDelay = std::clamp(meanDelay + (noise.Next() - 0.5) * 40 + (congestion ? 60 : 0), 300.0, 2000.0);
    }
    s.pairs[1] = {s.lostCells, s.totalCells};                     // cell loss
    s.pairs[0] = {s.erroredCells, s.totalCells};                  // cell error
    s.pairs[4] = {s.severelyErroredSeconds, std::max(1, seconds / 10)};  // SECB over blocks
    if (n > 0 && noise.Next() < 0.05) misinserted += 1 + static_cast<std::int32_t>(noise.Next() * 3);
    s.pairs[5] = {misinserted, seconds};                           // misinsertion over seconds
    s.pairs[6] = {seconds - s.severelyErroredSeconds, seconds};   // availability
    s.misinsertRate = n > 0 && noise.Next() < 0.05 ? 1 : 0;        // in the last second
    s.meanSecondsBetweenOutages = s.severelyErroredSeconds > 0 ? seconds / s.severelyErroredSeconds : seconds;
    s.meanDelay = static_cast<std::int32_t>(meanDelay);
    s.minimumDelay = 250;
    s.maximumDelay = std::max(s.maximumDelay, static_cast<std::int32_t>(meanDelay * (1.4 + noise.Next())));
    file.samples.push_back(s);
  }
  BuildCellLossDelayLogfile(file).Write(folder / "atm-cell-loss-delay.dat");
}

}  // namespace

void WriteAtmBertLmiSamples(const std::filesystem::path& folder) {
  WriteAtmT1(folder);
  WriteAtmDs3(folder);
  WriteAtmBert(folder);
  WriteWanBert(folder);
  WriteFrameRelayLmi(folder);
  WriteCellLossDelay(folder);
}

}  // namespace logwriter
