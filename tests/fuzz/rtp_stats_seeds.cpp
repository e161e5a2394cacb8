// Writes the seeds of the RTP statistics fuzzer into a folder: small RTP
// logfiles with calls, streams, a record of another kind and a third table.
#include <filesystem>
#include <iostream>

#include "logwriter/rtp_stats.h"

namespace lw = logwriter;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lvrtpseeds <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  lw::RtpLogfile file;
  for (std::int32_t n = 0; n < 4; ++n) {
    lw::RtpRecord r;
    r.seconds = 1'700'000'000 + 10 * n;
    r.calls = {{100, 160, 0}, {120, 180, 2}};
    for (std::int32_t id = 1 + n; id <= 3 + n; ++id) {
      lw::RtpStream s;
      s.id = id;
      s.port = id == 2 ? 0 : static_cast<std::uint16_t>(5000 + id);
      s.received = 500;
      s.lost = static_cast<std::uint32_t>(n);
      s.jitterNs = 3'000'000;
      s.status = id == 4 ? -1 : 0;
      r.streams.push_back(s);
    }
    r.thirdCount = n == 1 ? 1 : 0;
    r.rtp = n != 2;
    file.records.push_back(r);
  }
  lw::BuildRtpLogfile(file).Write(folder / "rtp-calls.dat");
  file.records.resize(2);
  file.records[1].interfaceCount = 0;
  lw::BuildRtpLogfile(file).Write(folder / "rtp-short.dat");
  return 0;
}
