// The channel sample logfiles: an hour of an ATM E1 line with its PVCs, a
// Frame Relay E1 access line with its DLCIs (channel statistics and CIR
// statistics in the same logfile) and an X.25 line whose virtual calls come
// and go. Traffic swells and ebbs per channel, a congestion episode marks
// frames, and running counters wrap.
#include <cmath>
#include <cstdint>
#include <vector>

#include "logwriter/channel_stats.h"
#include "logwriter/cir_stats.h"
#include "logwriter/samples.h"

namespace logwriter {
namespace {

// 2026-03-05 08:00 UTC.
constexpr std::int32_t kStart = 1772697600;
constexpr int kRecords = 120;
constexpr int kIntervalSeconds = 30;

// A channel's load, 0..1 of its share: a slow swell with noise.
double Load(Noise& noise, int n, double phase) {
  const double swell = 0.55 + 0.35 * std::sin(static_cast<double>(n) / 17.0 + phase);
  return std::max(0.02, swell + (noise.Next() - 0.5) * 0.2);
}

void WriteAtm(const std::filesystem::path& folder) {
  struct Pvc {
    std::uint8_t vpi;
    std::uint16_t vci;
    double shareOfLine;  // at full load
    int from;            // first record that carries it
  };
  const Pvc pvcs[] = {{0, 5, 0.01, 0}, {1, 100, 0.45, 0}, {1, 101, 0.25, 0}, {2, 200, 0.15, 40}};
  AtmChannelLogfile file;
  file.config.SoftwareVersion = 22;
  file.config.Basic->InterfaceType = 4;  // E1: 4528 cells per second
  file.config.Basic->StartTime = kStart;
  Noise noise(20260305);
  std::vector<AtmChannelDirection> totals(std::size(pvcs) * 2);
  // The data PVC's counters were near the end of their range when logging began.
  totals[2].bytes = 4'294'000'000u;
  totals[3].bytes = 4'293'500'000u;
  for (int n = 0; n < kRecords; ++n) {
    AtmChannelRecord record;
    record.ticks = static_cast<std::int32_t>(std::lround(n * kIntervalSeconds / 0.001024));
    for (std::size_t p = 0; p < std::size(pvcs); ++p) {
      if (n < pvcs[p].from) continue;
      AtmChannel channel;
      channel.header = {static_cast<std::uint8_t>(pvcs[p].vci & 0xFF), static_cast<std::uint8_t>(pvcs[p].vci >> 8),
                        pvcs[p].vpi, 0};
      for (std::size_t d = 0; d < 2; ++d) {
        AtmChannelDirection& total = totals[2 * p + d];
        const double load = Load(noise, n, static_cast<double>(p + d));
        const auto cells =
            static_cast<std::uint32_t>(4528.0 * kIntervalSeconds * pvcs[p].shareOfLine * load * (d == 0 ? 1 : 0.6));
        total.bytes += cells * 53;  // wraps at 2^32 like the logger's counter
        total.clpCells += static_cast<std::uint32_t>(cells * 0.02 * noise.Next());
        if (noise.Next() < 0.05) total.hecErrors += 1 + static_cast<std::uint32_t>(noise.Next() * 3);
        total.peakKbps = static_cast<std::uint32_t>(cells * 424.0 / kIntervalSeconds / 1000 * (1.2 + noise.Next()));
        channel.directions[d] = total;
      }
      record.channels.push_back(channel);
    }
    file.records.push_back(std::move(record));
  }
  BuildAtmChannelLogfile(file).Write(folder / "atm-e1-channels.dat");
}

// The Frame Relay line: per DLCI its committed rate, its share of the line
// and the records of a congestion episode.
struct DlciPlan {
  std::int32_t dlci;
  std::int32_t cirKbps;
  double peakKbps;
  double frameBytes;
};
constexpr DlciPlan kDlcis[] = {{0, 0, 1, 20}, {16, 512, 900, 420}, {17, 256, 300, 180}, {18, 128, 220, 900}};
constexpr int kCongestionFrom = 70;
constexpr int kCongestionTo = 85;

void WriteFrameRelay(const std::filesystem::path& folder) {
  Configuration config;
  config.Basic->InterfaceType = 4;  // E1
  config.Basic->StartTime = kStart;
  config.Basic->LineRateEQ = 2'048'000;
  config.Basic->LineRateLN = 2'048'000;
  Noise noise(20260306);

  std::vector<DlciDirection> totals(std::size(kDlcis) * 2);
  std::vector<CirDirection> cirTotals(std::size(kDlcis) * 2);
  ByteWriter dlciRecords;
  ByteWriter cirSamples;
  for (int n = 0; n < kRecords; ++n) {
    const auto ticks = static_cast<std::uint32_t>(n * kIntervalSeconds * 1000);
    const bool congested = n >= kCongestionFrom && n < kCongestionTo;
    DlciRecord record;
    record.ticks = ticks;
    record.lineRateKbps = 2048;
    CirSample sample;
    sample.ticks = ticks;
    for (std::size_t i = 0; i < std::size(kDlcis); ++i) {
      const DlciPlan& plan = kDlcis[i];
      DlciChannel channel;
      channel.dlci = plan.dlci;
      CirDlci cir;
      cir.dlci = plan.dlci;
      cir.committed = plan.cirKbps;
      cir.excess = plan.cirKbps / 2;
      cir.factor = 1000;
      for (std::size_t d = 0; d < 2; ++d) {
        const double kbps = plan.peakKbps * Load(noise, n, static_cast<double>(i) + 0.7 * static_cast<double>(d)) *
                            (d == 0 ? 1.0 : 0.45);
        const double bytes = std::floor(kbps * 1000 / 8 * kIntervalSeconds);
        const auto frames = static_cast<std::uint32_t>(bytes / plan.frameBytes) + 1;
        DlciDirection& total = totals[2 * i + d];
        total.bytes += bytes;
        total.frames += frames;
        if (noise.Next() < 0.1) total.shortFrames += 1;
        // Above CIR the switch marks frames discard eligible; congestion adds FECN/BECN.
        const double aboveCir = plan.cirKbps > 0 ? std::max(0.0, kbps - plan.cirKbps) / kbps : 0;
        total.de += static_cast<std::uint32_t>(frames * aboveCir);
        if (congested) {
          total.fecn += frames / (d == 0 ? 3 : 8);
          total.becn += frames / (d == 0 ? 8 : 3);
        }
        total.peakKbps = static_cast<std::uint32_t>(kbps * (1.3 + 0.4 * noise.Next()));
        channel.directions[d] = total;

        // The same traffic against the committed and excess rates.
        CirDirection& c = cirTotals[2 * i + d];
        const double within = plan.cirKbps > 0 ? std::min(kbps, static_cast<double>(plan.cirKbps)) / kbps : 1;
        const double aboveWithinEir =
            plan.cirKbps > 0 ? std::min(std::max(0.0, kbps - plan.cirKbps), plan.cirKbps / 2.0) / kbps : 0;
        c.total.bytes += bytes;
        c.total.frames += frames;
        c.withinCir.bytes += std::floor(bytes * within);
        c.withinCir.frames += std::floor(frames * within);
        c.aboveCirWithinEir.bytes += std::floor(bytes * aboveWithinEir);
        c.aboveCirWithinEir.frames += std::floor(frames * aboveWithinEir);
        cir.directions[d] = c;
      }
      record.channels.push_back(channel);
      if (plan.cirKbps > 0) sample.dlcis.push_back(cir);
    }
    dlciRecords.Append(DlciRecordBytes(record));
    cirSamples.Append(CirSampleBytes(sample));
  }
  const std::uint32_t lastMs = (kRecords - 1) * kIntervalSeconds * 1000;
  LogfileBuilder b(kFrameRelay);
  b.AddConfiguration(config);
  b.AddDataBlock(77, 0, MillisecondBlockFields(41, kRecords, 0, lastMs), dlciRecords, "Enhanced DLCI Stats");
  b.AddDataBlock(75, 0, MillisecondBlockFields(0, kRecords, 0, lastMs), cirSamples, "CIR Stats");
  b.AddNamesSection();
  b.Write(folder / "frame-relay-dlci-cir.dat");
}

void WriteX25(const std::filesystem::path& folder) {
  LcnLogfile file;
  file.config.Basic->InterfaceType = 5;  // V-series
  file.config.Basic->StartTime = kStart;
  file.config.Basic->LineRateEQ = 64'000;
  file.config.Basic->LineRateLN = 64'000;
  Noise noise(20260307);
  // Virtual calls: LCN, first and last record with the call up.
  struct Call {
    std::int32_t lcn;
    int from;
    int to;
  };
  const Call calls[] = {{1, 0, 119}, {2, 0, 60}, {5, 10, 119}, {9, 30, 90}, {12, 65, 119}, {14, 100, 119}};
  std::vector<LcnDirection> totals(std::size(calls) * 2);
  for (int n = 0; n < kRecords; ++n) {
    LcnRecord record;
    record.ticks = static_cast<std::uint32_t>(n * kIntervalSeconds * 1000);
    record.lineRateKbps = 64;
    for (std::size_t c = 0; c < std::size(calls); ++c) {
      if (n < calls[c].from || n > calls[c].to) continue;
      LcnSlot slot;
      slot.lcn = calls[c].lcn;
      for (std::size_t d = 0; d < 2; ++d) {
        LcnDirection& total = totals[2 * c + d];
        // A call that is set up again starts its counters afresh.
        if (n == calls[c].from) total = LcnDirection{};
        const double kbps = 9.0 * Load(noise, n, static_cast<double>(c + d)) * (d == 0 ? 1.0 : 0.5);
        const double bytes = std::floor(kbps * 1000 / 8 * kIntervalSeconds);
        total.bytes += bytes;
        total.frames += std::floor(bytes / 128) + 1;
        total.peakKbps = static_cast<std::uint16_t>(kbps * 1.6);
        slot.directions[d] = total;
      }
      record.lcns.push_back(slot);
    }
    file.records.push_back(std::move(record));
  }
  BuildLcnLogfile(file).Write(folder / "x25-lcn.dat");
}

}  // namespace

void WriteChannelSamples(const std::filesystem::path& folder) {
  WriteAtm(folder);
  WriteFrameRelay(folder);
  WriteX25(folder);
}

}  // namespace logwriter
