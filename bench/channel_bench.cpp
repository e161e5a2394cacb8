// Importing channel statistics logfiles of about 50 MB with as many
// channels as the default limit allows (1024), beside reading the same
// file's bytes once: an ATM block of 60-byte entries and a Frame Relay DLCI
// block. Every entry is matched to its row and to the same channel of the
// previous record, so the look-ups dominate when they are not constant-time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include "import_support.h"
#include "logwriter/channel_stats.h"
#include "settings/settings_globals.h"

namespace {

namespace fs = std::filesystem;
namespace lw = logwriter;

enum Kind : int { kAtm = 0, kFrameRelay = 1 };
constexpr std::uint32_t kChannels = 1024;

// Records whose channels are listed in a different order each time.
std::uint32_t Shuffled(std::uint32_t c, std::size_t n) { return (c * 389 + static_cast<std::uint32_t>(n) * 7) % kChannels; }

lw::LogfileBuilder Describe(Kind kind, std::size_t megabytes) {
  if (kind == kAtm) {
    lw::AtmChannelLogfile file;
    const std::size_t records = megabytes * 1'000'000 / (16 + kChannels * 60);
    for (std::size_t n = 0; n < records; ++n) {
      lw::AtmChannelRecord r;
      r.ticks = static_cast<std::int32_t>(n * 29297);
      for (std::uint32_t c = 0; c < kChannels; ++c) {
        const std::uint32_t vc = Shuffled(c, n);
        lw::AtmChannel channel;
        channel.header = {static_cast<std::uint8_t>(vc & 0xFF), static_cast<std::uint8_t>(vc >> 8), 1, 0};
        channel.directions[0].bytes = static_cast<std::uint32_t>(n * 53 * (vc + 1));
        r.channels.push_back(channel);
      }
      file.records.push_back(std::move(r));
    }
    return lw::BuildAtmChannelLogfile(file);
  }
  lw::DlciLogfile file;
  const std::size_t records = megabytes * 1'000'000 / (120 + kChannels * 164);
  for (std::size_t n = 0; n < records; ++n) {
    lw::DlciRecord r;
    r.ticks = static_cast<std::uint32_t>(n * 30'000);
    for (std::uint32_t c = 0; c < kChannels; ++c) {
      lw::DlciChannel channel;
      channel.dlci = static_cast<std::int32_t>(16 + Shuffled(c, n));
      channel.directions[0].bytes = static_cast<double>(n * 1000 * (c + 1));
      channel.directions[0].frames = static_cast<std::uint32_t>(n * (c + 1));
      r.channels.push_back(channel);
    }
    file.records.push_back(std::move(r));
  }
  return lw::BuildDlciLogfile(file);
}

const fs::path& Logfile(Kind kind) {
  static std::map<Kind, fs::path> files;
  auto it = files.find(kind);
  if (it != files.end()) return it->second;
  const fs::path path = bench::NewBenchFolder() / (kind == kAtm ? "atm-channels.dat" : "frame-relay-dlci.dat");
  Describe(kind, 50).Write(path);
  return files.emplace(kind, path).first->second;
}

void BM_ReadChannelBytes(benchmark::State& state) {
  bench::ReadBytesOnce(state, Logfile(static_cast<Kind>(state.range(0))));
}

void BM_ImportChannels(benchmark::State& state) {
  // The settings' defaults: the limit at 1024, the prompt off.
  gMaxChannels = 1024;
  gMaxPrompt = 1;
  bench::ImportOnce(state, Logfile(static_cast<Kind>(state.range(0))));
}

BENCHMARK(BM_ReadChannelBytes)->Arg(kAtm)->Arg(kFrameRelay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportChannels)->Arg(kAtm)->Arg(kFrameRelay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
