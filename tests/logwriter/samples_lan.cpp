// The LAN vitals sample logfiles: a Fast Ethernet segment, a Token Ring, an
// 8-Port T1 frame relay card and an OC12 card logged as four OC3 ATM ports,
// each over several hours of a working day, with traffic that follows the
// day, bursts, a few errors, counters that cross 2^32 and, on the Ethernet,
// an instrument restart that resets every counter.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "logwriter/lan_vitals.h"
#include "logwriter/samples.h"

namespace logwriter {
namespace {

// Load over the day: quiet at night, a morning ramp, a lunch dip, an
// afternoon peak; hour is the time of day in hours.
double WorkingDay(double hour) {
  const double morning = std::exp(-std::pow((hour - 10.0) / 1.8, 2));
  const double afternoon = std::exp(-std::pow((hour - 14.5) / 2.0, 2));
  return 0.06 + 0.8 * std::max(morning, afternoon);
}

double HourOf(std::int32_t seconds) { return std::fmod(static_cast<double>(seconds % 86400) / 3600.0, 24.0); }

// Adds a count to a logged counter.
void Grow(std::uint64_t& counter, double count) { counter += static_cast<std::uint64_t>(std::max(0.0, count)); }

// Rare events: n per interval on average, drawn from the noise.
double Rare(Noise& noise, double n) { return noise.Next() < n ? 1 + std::floor(noise.Next() * 3) : 0; }

// The protocol tables 2-7 of one interval: shares of the frames and bytes
// seen, and packet-size fields that grow by the mean size times the
// interval (the decoder divides them by it).
void GrowProtocols(LanInterfaceValues& v, Noise& noise, double frames, double bytes, double interval,
                   std::size_t fields) {
  struct Family {
    std::size_t table;
    double share;  // of the frames
    double size;   // mean packet bytes
    std::vector<std::size_t> sizeFields;
  } const families[] = {
      {2, 0.78, 610, {7}}, {3, 0.09, 420, {2}}, {4, 0.02, 300, {3}},
      {5, 0.01, 350, {2}}, {6, 0.005, 500, {2}}, {7, 0.015, 380, {4, 12}},
  };
  for (const Family& f : families) {
    auto& t = v.counters[f.table];
    const double packets = frames * f.share * (0.9 + 0.2 * noise.Next());
    Grow(t[0], std::min(bytes * f.share * 1.05, packets * f.size));  // bytes
    Grow(t[1], packets);                                             // packets
    for (std::size_t field = 2; field < fields; ++field) {
      const bool isSize = std::find(f.sizeFields.begin(), f.sizeFields.end(), field) != f.sizeFields.end();
      if (isSize) {
        Grow(t[field], f.size * (0.9 + 0.2 * noise.Next()) * interval);
      } else {
        Grow(t[field], packets * 0.02 / static_cast<double>(field) * noise.Next());
      }
    }
  }
}

// Writes a sample whose header start time is its first record's, as an
// instrument writes it.
void WriteSample(LanLogfile& file, const std::filesystem::path& path) {
  if (!file.records.empty()) file.config.Basic->StartTime = file.records.front().seconds;
  BuildLanLogfile(file).Write(path);
}

// ---------------------------------------------------------------------------

// Fast Ethernet, both directions of a hub, format-4 records every minute.
void WriteFastEthernet(const std::filesystem::path& path) {
  LanLogfile file;
  file.config.Basic->InterfaceType = 11;
  file.config.Basic->LineRateLN = 100'000'000;
  file.config.LanMode = 2;
  file.lineType = 11;
  const std::int32_t start = 1772438400;  // 2026-03-02 08:00 UTC
  const int interval = 60;
  const int samples = 6 * 60;
  const int restartAt = 215;  // the instrument restarts: every counter starts again

  Noise noise(35011);
  LanInterfaceValues v;
  auto& t1 = v.counters[1];
  for (int n = 0; n < samples; ++n) {
    const std::int32_t seconds = start + n * interval;
    if (n == restartAt) v = LanInterfaceValues{};
    if (n > 0) {
      const bool burst = noise.Next() < 0.04;
      double load = 0.45 * WorkingDay(HourOf(seconds)) * (0.85 + 0.3 * noise.Next());
      if (burst) load = std::min(0.95, load * 2.2);
      const double bytes = load * 100e6 / 8 * interval;
      const double frames = bytes / (560 * (0.85 + 0.3 * noise.Next()));
      Grow(t1[0], bytes * 1.03);             // prefilter bytes
      Grow(t1[1], frames * 1.03);            // prefilter frames
      Grow(t1[2], frames * 0.0004 * load);   // local collisions
      Grow(t1[3], Rare(noise, 0.05));        // late local collisions
      Grow(t1[4], frames * 0.0002 * load);   // remote collisions
      Grow(t1[5], Rare(noise, 0.02));        // late remote collisions
      Grow(t1[6], Rare(noise, 0.3));         // bad FCS
      Grow(t1[7], Rare(noise, 0.2));         // runts
      Grow(t1[8], Rare(noise, 0.05));        // misaligns
      Grow(t1[9], bytes);
      Grow(t1[10], frames);
      Grow(t1[11], Rare(noise, 0.1));        // runts with a good FCS
      Grow(t1[12], Rare(noise, 0.01));       // jabbers
      Grow(t1[13], Rare(noise, 0.01));       // jabbers with a bad FCS
      Grow(t1[14], Rare(noise, 0.03));       // dribbles
      Grow(t1[15], frames * 0.021);          // broadcasts
      Grow(t1[16], frames * 0.004);          // multicasts
      GrowProtocols(v, noise, frames, bytes, interval, 19);
      // Peaks of the interval, in bytes and frames per second.
      const double peak = 1.3 + 0.8 * noise.Next();
      v.absolute[1][9] = static_cast<std::uint32_t>(std::min(12.5e6, bytes / interval * peak));
      v.absolute[1][10] = static_cast<std::uint32_t>(frames / interval * peak);
    }
    LanVitalsRecord record;
    record.format = 4;
    record.seconds = seconds;
    record.nanoseconds = static_cast<std::int32_t>(noise.Next() * 1e6);
    record.interface = v;
    file.records.push_back(std::move(record));
  }
  WriteSample(file, path);
}

// A 16 Mbit/s Token Ring, format-3 records every minute.
void WriteTokenRing(const std::filesystem::path& path) {
  LanLogfile file;
  file.config.Basic->InterfaceType = 13;
  file.config.Basic->LineRateLN = 16'000'000;
  file.lineType = 13;
  const std::int32_t start = 1772524800;  // 2026-03-03 08:00 UTC
  const int interval = 60;
  const int samples = 5 * 60;

  Noise noise(13013);
  LanInterfaceValues v;
  auto& t1 = v.counters[1];
  for (int n = 0; n < samples; ++n) {
    const std::int32_t seconds = start + n * interval;
    if (n > 0) {
      const double load = 0.55 * WorkingDay(HourOf(seconds)) * (0.8 + 0.4 * noise.Next());
      const double bytes = load * 16e6 / 8 * interval;
      const double frames = bytes / (1100 * (0.8 + 0.4 * noise.Next()));
      const bool purge = noise.Next() < 0.01;  // a station drops off: purges, claims and beacons
      Grow(t1[0], bytes * 1.02);
      Grow(t1[1], frames * 1.02);
      Grow(t1[2], Rare(noise, 0.1));          // bad FCS
      Grow(t1[3], Rare(noise, 0.05));         // code violations
      Grow(t1[4], Rare(noise, 0.05));         // aborts
      Grow(t1[5], frames * 0.9);              // tokens
      Grow(t1[6], bytes);
      Grow(t1[7], frames);
      Grow(t1[8], Rare(noise, 0.05));
      Grow(t1[9], Rare(noise, 0.05));
      Grow(t1[10], Rare(noise, 0.1 * load));  // receive congestion
      Grow(t1[11], Rare(noise, 0.2));         // burst errors
      Grow(t1[12], Rare(noise, 0.15));        // line errors
      Grow(t1[13], Rare(noise, 0.4) + (purge ? 12 : 0));
      Grow(t1[14], purge ? 2 : 0);            // beacons
      Grow(t1[15], purge ? 5 : 0);            // claim tokens
      Grow(t1[16], purge ? 3 : Rare(noise, 0.01));
      Grow(t1[17], frames * 0.03);
      Grow(t1[18], frames * 0.006);
      GrowProtocols(v, noise, frames, bytes, interval, 19);
      const double peak = 1.2 + 0.6 * noise.Next();
      v.absolute[1][6] = static_cast<std::uint32_t>(std::min(2e6, bytes / interval * peak));
      v.absolute[1][7] = static_cast<std::uint32_t>(frames / interval * peak);
    }
    LanVitalsRecord record;
    record.format = 3;
    record.seconds = seconds;
    record.interface = v;
    file.records.push_back(std::move(record));
  }
  WriteSample(file, path);
}

// An 8-Port T1 frame relay card with six ports in use, format-8 records
// every two minutes: line and WAN sub-records per port, and the card's
// own counters in sub-record 0.
void Write8PortT1(const std::filesystem::path& path) {
  LanLogfile file;
  file.technology = kTechnology17;
  file.config.Basic->InterfaceType = 24;
  file.config.Basic->LinkProtocol = 400;
  // The card's line rate is that of its eight T1 lines together; every
  // port's row is measured against it too.
  file.config.Basic->LineRateEQ = 12'352'000;
  file.config.Basic->LineRateLN = 12'352'000;
  file.lineType = 24;
  const std::int32_t start = 1772608800;  // 2026-03-04 07:20 UTC
  const int interval = 120;
  const int samples = 6 * 30;
  constexpr int kPorts = 6;
  const double portLoad[kPorts] = {0.7, 0.55, 0.4, 0.62, 0.3, 0.5};

  Noise noise(2424);
  LanInterfaceValues card;
  std::vector<LanBodyValues> lines(kPorts), wans(kPorts);
  for (int p = 0; p < kPorts; ++p) {
    lines[static_cast<std::size_t>(p)].counters.assign(15, 0);
    lines[static_cast<std::size_t>(p)].gauges.assign(15, 0);
    // Long-running byte counters just below 2^32.
    wans[static_cast<std::size_t>(p)].counters.assign(14, 0);
    wans[static_cast<std::size_t>(p)].counters[0] = 4'294'000'000u - 40'000'000u * static_cast<std::uint64_t>(p);
    wans[static_cast<std::size_t>(p)].counters[1] = 4'293'000'000u - 30'000'000u * static_cast<std::uint64_t>(p);
  }
  for (int n = 0; n < samples; ++n) {
    const std::int32_t seconds = start + n * interval;
    const double day = WorkingDay(HourOf(seconds));
    double cardBytes[2] = {0, 0};
    double cardFrames[2] = {0, 0};
    std::vector<ByteWriter> subs;
    for (int p = 0; p < kPorts; ++p) {
      auto& line = lines[static_cast<std::size_t>(p)];
      auto& wan = wans[static_cast<std::size_t>(p)];
      const bool badHour = p == 4 && HourOf(seconds) > 11 && HourOf(seconds) < 11.5;  // a failing repeater
      for (int d = 0; d < 2; ++d) {
        // Field pairs: the first field is the LN side (direction 2), the second the EQ side.
        const auto side = static_cast<std::size_t>(d);
        line.gauges[13 + side] = -static_cast<std::int32_t>(10 + 8 * p + std::lround(4 * noise.Next()));
        if (n == 0) continue;
        const double load = portLoad[p] * day * (0.85 + 0.3 * noise.Next()) * (d == 0 ? 1.0 : 0.7);
        const double bytes = load * 1'536'000 / 8 * interval;
        const double frames = bytes / (380 * (0.8 + 0.4 * noise.Next()));
        cardBytes[d] += bytes;
        cardFrames[d] += frames;
        Grow(wan.counters[0 + side], bytes);
        Grow(wan.counters[2 + side], frames);
        Grow(wan.counters[8 + side], Rare(noise, 0.05) + (badHour ? 20 : 0));
        Grow(wan.counters[10 + side], Rare(noise, 0.03));
        Grow(wan.counters[12 + side], Rare(noise, 0.08) + (badHour ? 35 : 0));
        Grow(line.counters[1 + side], Rare(noise, 0.1) + (badHour ? 400 * noise.Next() : 0));  // code violations
        Grow(line.counters[3 + side], badHour ? Rare(noise, 0.5) : 0);                          // LOF
        Grow(line.counters[5 + side], Rare(noise, 0.05) + (badHour ? 30 : 0));                  // frame bit errors
        Grow(line.counters[7 + side], Rare(noise, 0.05) + (badHour ? 25 : 0));                  // CRC6
      }
      if (badHour && noise.Next() < 0.3) Grow(line.counters[0], 1);  // line status changes
      const auto port = static_cast<std::uint16_t>(p + 1);
      subs.push_back(LanPortSubRecord(port, LanBodyBytes(LanBody::Line8PortT1, line)));
      subs.push_back(LanPortSubRecord(static_cast<std::uint16_t>(33 + port), LanBodyBytes(LanBody::Wan, wan)));
    }
    if (n > 0) {
      auto& t1 = card.counters[1];
      for (int d = 0; d < 2; ++d) {
        const auto side = static_cast<std::size_t>(d);
        Grow(t1[1 + side], cardBytes[d]);
        Grow(t1[3 + side], cardFrames[d]);
        Grow(t1[5 + side], cardFrames[d] * 0.04);          // bridged
        Grow(t1[7 + side], cardFrames[d] * 0.001);         // broadcasts
        Grow(t1[9 + side], cardFrames[d] * 0.0004);        // multicasts
        Grow(t1[21 + side], cardFrames[d] * 0.002 * day);  // FECN
        Grow(t1[23 + side], cardFrames[d] * 0.003 * day);  // BECN
        Grow(t1[25 + side], cardFrames[d] * 0.0005);       // DE
        card.absolute[1][1 + side] = static_cast<std::uint32_t>(cardBytes[d] / interval * 1.6);
        card.absolute[1][3 + side] = static_cast<std::uint32_t>(cardFrames[d] / interval * 1.6);
      }
      GrowProtocols(card, noise, cardFrames[0] + cardFrames[1], cardBytes[0] + cardBytes[1], interval, 19);
    }
    LanVitalsRecord record;
    record.seconds = seconds;
    record.interface = card;
    record.subRecords = std::move(subs);
    file.records.push_back(std::move(record));
  }
  WriteSample(file, path);
}

// An OC12 interface logged by a 4-Port OC3 ATM card: line, convergence
// sub-layer and ATM sub-records per port, and sub-record 33 with the
// card's frame counts; format-8 records every two minutes.
void WriteOc12Atm(const std::filesystem::path& path) {
  LanLogfile file;
  file.technology = kTechnology17;
  file.config.SoftwareVersion = 104;
  file.config.Basic->InterfaceType = 19;
  file.config.Basic->LinkProtocol = 200;
  file.config.Basic->LineRateEQ = 622'080'000;  // the OC12 line
  file.config.Basic->LineRateLN = 622'080'000;
  file.lineType = 19;
  const std::int32_t start = 1772694000;  // 2026-03-05 07:00 UTC
  const int interval = 120;
  const int samples = 6 * 30;
  constexpr int kPorts = 4;
  constexpr double kCellsPerSecond = 353'207;
  const double portLoad[kPorts] = {0.62, 0.35, 0.48, 0.2};

  Noise noise(4263);
  LanInterfaceValues card;
  std::vector<LanBodyValues> lines(kPorts), cells(kPorts), atms(kPorts);
  LanBodyValues frames33;
  frames33.counters.assign(10, 0);
  frames33.absolute.assign(10, 0);
  for (int p = 0; p < kPorts; ++p) {
    const auto i = static_cast<std::size_t>(p);
    lines[i].counters.assign(15, 0);
    lines[i].gauges.assign(15, 0);
    cells[i].counters.assign(6, 0);
    atms[i].counters.assign(21, 0);
    atms[i].absolute.assign(21, 0);
    atms[i].counters[1] = 4'290'000'000u;  // bytes, about to pass 2^32
    atms[i].counters[2] = 4'280'000'000u;
  }
  for (int n = 0; n < samples; ++n) {
    const std::int32_t seconds = start + n * interval;
    const double day = WorkingDay(HourOf(seconds));
    std::vector<ByteWriter> subs;
    double cardFrames[2] = {0, 0};
    for (int p = 0; p < kPorts; ++p) {
      const auto i = static_cast<std::size_t>(p);
      auto& line = lines[i];
      auto& cell = cells[i];
      auto& atm = atms[i];
      for (int d = 0; d < 2; ++d) {
        const auto side = static_cast<std::size_t>(d);
        line.gauges[13 + side] = static_cast<std::int32_t>(3400 + 60 * p + std::lround(40 * noise.Next()));
        if (n == 0) continue;
        const double load = std::min(0.97, portLoad[p] * day * (0.85 + 0.3 * noise.Next()) * (d == 0 ? 1.0 : 0.8));
        const double all = kCellsPerSecond * interval;
        const double busy = all * load;
        const double frames = busy / (9.5 + 4 * noise.Next());
        cardFrames[d] += frames;
        Grow(atm.counters[1 + side], busy * 48);                  // payload bytes
        Grow(atm.counters[3 + side], all - busy);                 // idle cells
        Grow(atm.counters[5 + side], busy);                       // busy cells
        Grow(atm.counters[7 + side], busy * 0.0001 * load);       // congestion experienced
        Grow(atm.counters[9 + side], busy * 0.004);               // low priority
        Grow(atm.counters[11 + side], Rare(noise, 0.02));         // OAM F1
        Grow(atm.counters[13 + side], 2 * interval / 60.0);       // OAM F3 loopbacks
        Grow(atm.counters[15 + side], interval / 10.0);           // resource management
        Grow(atm.counters[17 + side], frames);
        Grow(atm.counters[19 + side], Rare(noise, 0.04));         // AALx bad CRC
        atm.absolute[1 + side] = static_cast<std::uint32_t>(busy * 48 / interval * (1.2 + 0.5 * noise.Next()));
        atm.absolute[17 + side] = static_cast<std::uint32_t>(frames / interval * (1.2 + 0.5 * noise.Next()));
        Grow(cell.counters[0 + side], Rare(noise, 0.1));          // single-bit HEC
        Grow(cell.counters[2 + side], Rare(noise, 0.01));         // multi-bit HEC
        Grow(cell.counters[4 + side], Rare(noise, 0.005));        // LCD
        Grow(line.counters[3 + side], Rare(noise, 0.02));         // RDI-P
        Grow(line.counters[5 + side], Rare(noise, 0.05));         // REI-L
        Grow(line.counters[9 + side], Rare(noise, 0.005));        // AIS-P
        Grow(line.counters[11 + side], Rare(noise, 0.08));        // B1
      }
      const auto port = static_cast<std::uint16_t>(p + 1);
      subs.push_back(LanPortSubRecord(port, LanBodyBytes(LanBody::Line4PortOC3, line)));
      subs.push_back(
          LanPortSubRecord(static_cast<std::uint16_t>(8 + port), LanBodyBytes(LanBody::ConvergenceSublayer, cell)));
      subs.push_back(LanPortSubRecord(static_cast<std::uint16_t>(24 + port), LanBodyBytes(LanBody::Atm4PortOC3, atm)));
    }
    if (n > 0) {
      for (int d = 0; d < 2; ++d) {
        const auto side = static_cast<std::size_t>(d);
        Grow(frames33.counters[0 + side], cardFrames[d]);
        Grow(frames33.counters[2 + side], cardFrames[d] * 0.2);    // bridged
        Grow(frames33.counters[4 + side], cardFrames[d] * 0.01);   // broadcasts
        Grow(frames33.counters[6 + side], cardFrames[d] * 0.002);  // multicasts
        Grow(frames33.counters[8 + side], Rare(noise, 0.05));
        frames33.absolute[0 + side] = static_cast<std::uint32_t>(cardFrames[d] / interval * 1.4);
      }
    }
    subs.push_back(LanPortSubRecord(33, LanBodyBytes(LanBody::SubRecord33, frames33)));
    LanVitalsRecord record;
    record.seconds = seconds;
    record.interface = card;
    record.subRecords = std::move(subs);
    file.records.push_back(std::move(record));
  }
  WriteSample(file, path);
}

}  // namespace

void WriteLanSamples(const std::filesystem::path& folder) {
  WriteFastEthernet(folder / "lan-fast-ethernet.dat");
  WriteTokenRing(folder / "lan-token-ring.dat");
  Write8PortT1(folder / "wan-8port-t1-frame-relay.dat");
  WriteOc12Atm(folder / "atm-oc12-4port-oc3.dat");
}

}  // namespace logwriter
