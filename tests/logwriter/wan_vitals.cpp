/*
 * Writes the WAN line vitals block (section type 6, subtype 31) and whole logfiles around it.
 * WanVitalsSamples serializes the samples. BuildWanLogfile adds the configuration, then the filter
 * names only when there are any, then the block with its header fields, then an optional names
 * section. SteadyWanLogfile makes a predictable load whose counters rise linearly with the sample
 * number.
 */
#include "logwriter/wan_vitals.h"

namespace logwriter {

// Each direction writes 5 counters through Counter64, then 6 values and 16 filters. Two 128-byte
// directions plus the tick and a zero word make the 264-byte sample.
ByteWriter WanVitalsSamples(std::span<const WanVitalsSample> samples) {
  ByteWriter out;
  for (const WanVitalsSample& s : samples) {
    for (const WanDirection& d : s.directions) {
      for (std::uint64_t c : d.counters) out.Counter64(c);
      for (std::uint32_t v : d.values) out.U32(v);
      for (std::uint32_t f : d.filters) out.U32(f);
    }
    out.U32(s.ticks).U32(0);
  }
  return out;
}

LogfileBuilder BuildWanLogfile(const WanLogfile& file) {
  LogfileBuilder b(file.technology);
  b.AddConfiguration(file.config);
  if (!file.filters.empty()) b.AddFilters(file.filters);
  BlockFields fields;
  fields.Subtype = 31;
  fields.RecordCount = static_cast<std::int32_t>(file.samples.size());
  fields.RecordsPerPage = 64;
  fields.PageEntrySize = 8;
  if (!file.samples.empty()) {
    const std::uint32_t first = file.samples.front().ticks;
    const std::uint32_t last = file.samples.back().ticks;
    // For these technologies the header times are seconds since 1970: StartTime plus whole seconds
    // of ticks. Ticks 61250 with start S give S + 61. A missing Basic counts as start 0.
    const bool seconds = file.technology == kLan || file.technology == kGigabit || file.technology == kTechnology17;
    if (seconds) {
      const std::int32_t start = file.config.Basic ? file.config.Basic->StartTime : 0;
      fields.FirstTime = start + static_cast<std::int32_t>(first / 1000);
      fields.LastTime = start + static_cast<std::int32_t>(last / 1000);
    } else {
      // Milliseconds after the log's start, and after the first record.
      fields.FirstTime = static_cast<std::int32_t>(first);
      // Unsigned subtraction: first 250 and last 3540250 give a LastTime of 3540000.
      fields.LastTime = static_cast<std::int32_t>(last - first);
    }
  }
  b.AddDataBlock(6, 0, fields, WanVitalsSamples(file.samples), file.blockName);
  if (file.withNames) b.AddNamesSection();
  return b;
}

// Samples are one second apart (ticks n * 1000). At n = 300 each direction holds 12000 frames,
// 6000000 bytes, 3 FCS errors, 1 short and 0 aborts. The filters hold 3000, 3300 and 3600, and the
// values are 1500 and 2048.
WanLogfile SteadyWanLogfile(std::size_t samples) {
  WanLogfile file;
  file.filters = {"IP", "IPX", "LMI"};
  file.samples.resize(samples);
  for (std::size_t n = 0; n < samples; ++n) {
    auto& s = file.samples[n];
    s.ticks = static_cast<std::uint32_t>(n * 1000);
    for (auto& d : s.directions) {
      d.counters = {n * 40, n * 20'000, n / 100, n / 300, n / 1000};
      d.values[1] = 1500;
      d.values[4] = 2048;
      for (std::uint32_t f = 0; f < 3; ++f) d.filters[f] = static_cast<std::uint32_t>(n * (10 + f));
    }
  }
  return file;
}

}  // namespace logwriter
