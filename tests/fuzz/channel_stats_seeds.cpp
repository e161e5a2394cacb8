// Writes the seeds of the channel decoders' fuzzer into a folder: small
// ATM channel logfiles in the table forms of software versions 20 to 22,
// Frame Relay DLCI, X.25 LCN and CIR logfiles.
#include <filesystem>
#include <iostream>
#include <string>

#include "logwriter/channel_stats.h"
#include "logwriter/cir_stats.h"

namespace lw = logwriter;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lvchannelseeds <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  for (const std::int16_t version : {std::int16_t{20}, std::int16_t{21}, std::int16_t{22}}) {
    lw::AtmChannelLogfile atm;
    atm.config.SoftwareVersion = version;
    for (std::int32_t n = 0; n < 3; ++n) {
      lw::AtmChannelRecord r;
      r.ticks = n * 1000;
      r.tableKind = n == 1 ? lw::kAtmWideTable : lw::kAtmNarrowTable;
      for (std::uint8_t vci = 32; vci < 35 + n; ++vci) {
        lw::AtmChannel c;
        c.header = {vci, 0, 1, 0};
        c.directions[0] = {static_cast<std::uint32_t>(5300 * (n + 1)), 1, 2, 64};
        r.channels.push_back(c);
      }
      // Up to version 20 a table fills a fixed area of 94208 bytes: one record
      // with a sparse table keeps the seed (and the inputs grown from it) small.
      if (version == 20) r.channels.resize(n == 2 ? 1 : 0);
      atm.records.push_back(r);
    }
    lw::BuildAtmChannelLogfile(atm).Write(folder / ("atm-v" + std::to_string(version) + ".dat"));
  }

  lw::DlciLogfile dlci;
  for (std::uint32_t n = 0; n < 3; ++n) {
    lw::DlciRecord r;
    r.ticks = n * 10'000;
    for (std::int32_t id : {0, 16, 17}) {
      lw::DlciChannel c;
      c.dlci = id;
      c.directions[0] = {1000.0 * (n + 1), 10 * (n + 1), 0, n, 0, 1, 128};
      r.channels.push_back(c);
    }
    dlci.records.push_back(r);
  }
  lw::BuildDlciLogfile(dlci).Write(folder / "frame-relay-dlci.dat");

  lw::LcnLogfile lcn;
  for (std::uint32_t n = 0; n < 3; ++n) {
    lw::LcnRecord r;
    r.ticks = n * 10'000;
    for (std::int32_t id = 1; id <= 3; ++id) {
      lw::LcnSlot s;
      s.lcn = id;
      s.directions[0] = {1200.0 * (n + 1), 12.0 * (n + 1), 16};
      r.lcns.push_back(s);
    }
    lcn.records.push_back(r);
  }
  lw::BuildLcnLogfile(lcn).Write(folder / "x25-lcn.dat");

  lw::CirLogfile cir;
  for (std::uint32_t n = 0; n < 3; ++n) {
    lw::CirSample s;
    s.ticks = n * 10'000;
    if (n != 1) {
      for (std::int32_t id : {16, 17}) {
        lw::CirDlci e;
        e.dlci = id;
        e.directions[0].total = {10.0 * (n + 1), 1000.0 * (n + 1)};
        e.directions[0].withinCir = {5.0 * (n + 1), 600.0 * (n + 1)};
        s.dlcis.push_back(e);
      }
    }
    cir.samples.push_back(s);
  }
  lw::BuildCirLogfile(cir).Write(folder / "cir.dat");
  return 0;
}
