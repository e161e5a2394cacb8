// Writes the seeds of the protocol distribution fuzzer into a folder: small
// logfiles whose samples carry the three protocol lists, one with counters
// per interval, one with an empty list in the middle.
#include <filesystem>
#include <iostream>

#include "logwriter/protocol_distribution.h"

namespace lw = logwriter;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lvprotocolseeds <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  for (const std::uint8_t intervalCounters : {std::uint8_t{0}, std::uint8_t{1}}) {
    lw::ProtocolDistributionLogfile file;
    file.config.IntervalCounters = intervalCounters;
    for (std::int32_t n = 0; n < 3; ++n) {
      lw::ProtocolSample s;
      s.ticks = n * 10'000;
      const auto bytes = 1000.0 * (n + 1);
      const auto frames = static_cast<std::uint32_t>(10 * (n + 1));
      s.lists[0] = {{lw::kNlpidKind, 0xCC, {{{frames, bytes}, {frames, bytes}}}},
                    {lw::kEthertypeKind, 0x0800, {{{frames, bytes}, {}}}}};
      s.lists[1] = {{lw::kIpProtocolKind, 6, {{{frames, bytes}, {}}}}, {lw::kIpProtocolKind, 17, {}}};
      if (n != 1 || intervalCounters == 0) {
        s.lists[2] = {{lw::kTcpPortKind, 80, {{{frames, bytes}, {}}}}, {lw::kUdpPortKind, 53, {}},
                      {0x106, 6001, {}}, {lw::kSapPairKind, 0x4242, {}}};
      }
      file.samples.push_back(s);
    }
    lw::BuildProtocolDistributionLogfile(file).Write(
        folder / (intervalCounters ? "protocols-interval.dat" : "protocols.dat"));
  }
  return 0;
}
