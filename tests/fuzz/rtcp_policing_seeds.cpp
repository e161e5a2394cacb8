// Writes the seeds of the RTCP and policing fuzzer into a folder: small RTCP
// logfiles with and without extensions, and ATM logfiles with both policing
// blocks.
#include <filesystem>
#include <iostream>

#include "logwriter/policing.h"
#include "logwriter/rtcp_stats.h"

namespace lw = logwriter;

// Expects exactly one argument, the folder, and creates it if it is missing. Any other argument
// count prints the usage and returns 2. Otherwise it writes two seeds: an RTCP logfile of four
// records and an ATM policing logfile of three samples and three records.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lvrtcpseeds <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  lw::RtcpLogfile rtcp;
  // The records vary with n. Records 1 and 3 carry extension version 1, only record 1 has an
  // auxiliary record, and record 2 has no RTCP part. Stream ids slide by n, so the records hold
  // ids 1-3, 2-4, 3-5 and 4-6.
  for (std::int32_t n = 0; n < 4; ++n) {
    lw::RtcpRecord r;
    r.seconds = 1'700'000'000 + 10 * n;
    r.extensionVersion = n % 2;
    r.auxRecords = n == 1 ? 1 : 0;
    r.rtcp = n != 2;
    for (std::int32_t id = 1 + n; id <= 3 + n; ++id) {
      lw::RtcpStream s;
      s.id = id;
      // Stream id 2 gets index -1 and no stats entry, so later indices count only streams with
      // stats. In record 0, id 1 gets index 0 and id 3 gets index 1.
      s.statsIndex = id == 2 ? -1 : static_cast<std::int32_t>(r.stats.size());
      s.family = id == 3 ? 2 : 1;
      s.payloadType = id == 4 ? 19 : 0;
      r.streams.push_back(s);
      if (s.statsIndex >= 0) r.stats.push_back({1000u * static_cast<std::uint32_t>(n + 1), 3, 160'000, 2'000, 1'699'999'000, 1'700'000'040, 65536});
    }
    rtcp.records.push_back(r);
  }
  lw::BuildRtcpLogfile(rtcp).Write(folder / "rtcp-reports.dat");

  lw::PolicingLogfile policing;
  for (std::int32_t n = 0; n < 3; ++n) {
    policing.samples.push_back({n * 1000, {5, 95, 100u * static_cast<std::uint64_t>(n + 1), 1}, {0, 10, 10, 0}});
    lw::ChannelPolicingRecord r;
    r.seconds = 1'700'000'000 + 60 * n;
    // Three VCIs, 32 to 34. Direction 1 + vci % 2 gives 1, 2, 1. A following block is set only for
    // VCI 33 of record 1.
    for (std::uint16_t vci = 32; vci < 35; ++vci) {
      lw::ChannelPolicing c;
      c.vci = vci;
      c.direction = static_cast<std::uint8_t>(1 + vci % 2);
      c.blockFollows = vci == 33 && n == 1;
      c.counters = {1, 2, 300u * static_cast<std::uint64_t>(n + 1), 353, 120};
      r.channels.push_back(c);
    }
    policing.records.push_back(r);
  }
  lw::BuildPolicingLogfile(policing).Write(folder / "atm-policing.dat");
  return 0;
}
