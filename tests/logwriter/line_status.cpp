/*
 * Writes line status samples in their WAN and ATM layouts and wraps them in a logfile. WanLayoutOf
 * picks a WAN layout by software version, and WanLineSamples writes each sample as the lead, both
 * direction blocks (direction 2 first), the gap and the time, adding the sample header where the
 * layout asks for it. AtmLineSamples picks one of two ATM layouts by subtype.
 * BuildLineStatusLogfile adds the configuration, a type-7 block whose header times come from the
 * first and last sample, and the names section. LineStatusExamples builds one logfile per line
 * example.
 */
#include "logwriter/line_status.h"

#include <stdexcept>

namespace logwriter {
namespace {

constexpr std::uint8_t kFiller = 0xA5;
constexpr std::size_t kSampleHeaderSize = 22;

// One WAN layout: each direction block is `carried` counters followed by as
// many bytes not read; then `gap` bytes not read and the time. From version
// 22 the blocks are preceded by 24 bytes of fields the reader skips.
struct WanLayout {
  std::int16_t upToVersion;
  bool headed;
  std::size_t lead;
  std::size_t carried;
  std::size_t gap;
};
// WanLayoutOf checks these in order, and each layout serves every version up to its upToVersion:
// versions up to 20 take the first, 21 the second, and 22 or later the third.
constexpr WanLayout kWanLayouts[] = {
    {20, false, 0, 65, 132},
    {21, true, 0, 84, 132},
    {32767, true, 24, 90, 4 + 128},
};

// Returns the first layout whose upToVersion is at least the version; no int16_t exceeds 32767, so
// the loop always returns at the third entry at the latest.
const WanLayout& WanLayoutOf(std::int16_t version) {
  for (const WanLayout& l : kWanLayouts) {
    if (version <= l.upToVersion) return l;
  }
  return kWanLayouts[2];
}

// Chooses between the two ATM layouts: true for subtype 5, false for 2 and 18. Any other subtype
// throws std::invalid_argument, so both ATM functions reject it before writing anything.
bool IsT1E1Subtype(std::int16_t subtype) {
  if (subtype == 5) return true;
  if (subtype == 2 || subtype == 18) return false;
  throw std::invalid_argument("no ATM line status layout for subtype " + std::to_string(subtype));
}

// Writes the first `carried` counters of the 90-element array; the layouts carry 65, 84, 90, 12 or
// 26, so the index stays in range.
void Counters(ByteWriter& out, const LineCounters& counters, std::size_t carried) {
  for (std::size_t c = 0; c < carried; ++c) out.U32(counters[c]);
}

}  // namespace

std::size_t WanLineSampleSize(std::int16_t softwareVersion) {
  const WanLayout& l = WanLayoutOf(softwareVersion);
  // The optional 22-byte header, the lead, two direction blocks of 8 bytes per carried counter
  // (counter plus filler word), the gap and the 4-byte time. For version 22 that is 22 + 24 + 1440
  // + 132 + 4 = 1622.
  return (l.headed ? kSampleHeaderSize : 0) + l.lead + 2 * 8 * l.carried + l.gap + 4;
}

std::size_t AtmLineSampleSize(std::int16_t subtype) { return IsT1E1Subtype(subtype) ? 334 : 224; }

ByteWriter WanLineSamples(std::int16_t softwareVersion, std::span<const LineSample> samples) {
  const WanLayout& l = WanLayoutOf(softwareVersion);
  ByteWriter out;
  for (const LineSample& s : samples) {
    ByteWriter body;
    if (l.lead > 0) body.U8(1).Padded("LINE STATUS", 15).U32(0xDEADBEEF).U32(0xFEEDF00D);
    for (const std::size_t d : {1u, 0u}) {  // direction 2's block first
      Counters(body, s.directions[d], l.carried);
      body.Fill(4 * l.carried, kFiller);
    }
    body.Fill(l.gap, kFiller).I32(s.ticks);
    out.Append(l.headed ? HeadedSample(body) : body);
  }
  return out;
}

ByteWriter AtmLineSamples(std::int16_t subtype, std::span<const LineSample> samples) {
  const bool t1e1 = IsT1E1Subtype(subtype);
  ByteWriter out;
  for (const LineSample& s : samples) {
    if (t1e1) {
      out.Fill(2, kFiller);
      for (const std::size_t d : {1u, 0u}) {
        Counters(out, s.directions[d], 12);
        // Only direction 2's time is the sample's; direction 1's is not read.
        out.I32(d == 1 ? s.ticks : s.ticks + 77'777).Fill(48, kFiller);
      }
      out.Fill(132, kFiller);
    } else {
      for (const std::size_t d : {1u, 0u}) {
        out.Fill(4, kFiller);
        Counters(out, s.directions[d], 26);
        out.I32(d == 1 ? s.ticks : s.ticks + 77'777);
      }
    }
  }
  return out;
}

LogfileBuilder BuildLineStatusLogfile(const LineStatusLogfile& file) {
  LogfileBuilder b(file.technology);
  b.AddConfiguration(file.config);
  const bool wan = file.subtype == kWanLineStatusSubtype;
  BlockFields fields;
  fields.Subtype = file.subtype;
  fields.RecordCount = static_cast<std::int32_t>(file.samples.size());
  fields.RecordsPerPage = 32;
  fields.PageEntrySize = 8;
  if (!file.samples.empty()) {
    // Milliseconds after the log's start, and after the first record.
    auto ms = [&](std::int32_t ticks) {
      // ATM ticks are 1.024 ms, and the product is taken in 64 bits so the multiply cannot
      // overflow: 977 ticks give 977 * 1024 / 1000 = 1000 ms after truncation.
      return wan ? ticks : static_cast<std::int32_t>(static_cast<std::int64_t>(ticks) * 1024 / 1000);
    };
    fields.FirstTime = ms(file.samples.front().ticks);
    fields.LastTime = ms(file.samples.back().ticks) - fields.FirstTime;
  }
  const ByteWriter samples = wan ? WanLineSamples(file.config.SoftwareVersion, file.samples)
                                 : AtmLineSamples(file.subtype, file.samples);
  b.AddDataBlock(7, 0, fields, samples, file.blockName);
  b.AddNamesSection();
  return b;
}

std::vector<NamedLogfile> LineStatusExamples() {
  // Three samples whose counters rise, one with a wrap.
  auto samples = [](std::int32_t step) {
    std::vector<LineSample> out(3);
    for (std::size_t n = 0; n < out.size(); ++n) {
      out[n].ticks = static_cast<std::int32_t>(n) * step;
      for (std::size_t d = 0; d < 2; ++d) {
        for (std::size_t c = 0; c < out[n].directions[d].size(); ++c) {
          out[n].directions[d][c] = static_cast<std::uint32_t>((c + 1) * (n + 1) * (d + 1));
        }
      }
    }
    // Direction 1's counter 0 runs 1, 0xFFFFFFF0, 3 across the samples, so it wraps between the
    // second and the third.
    out[2].directions[0][0] = 3;
    out[1].directions[0][0] = 0xFFFFFFF0u;
    return out;
  };
  struct Example {
    std::string name;
    std::uint8_t technology;
    std::int16_t subtype;
    std::int16_t interfaceType;
    std::int16_t version;
    std::int16_t framing;
    std::int16_t cellMapping;
    std::uint8_t intervalCounters;
  };
  const Example examples[] = {
      {"line-wan-t1-v20", kHdlc, 32, 3, 20, 2, 0, 0},
      {"line-wan-e1-v21", kFrameRelay, 32, 4, 21, 3, 0, 1},
      {"line-wan-ds3-v22", kPpp, 32, 1, 22, 0, 0, 0},
      {"line-wan-e3-v22", kPpp, 32, 2, 23, 0, 0, 0},
      {"line-wan-oc3-sonet", kPpp, 32, 7, 22, 7, 0, 0},
      {"line-wan-oc3-sdh", kPpp, 32, 7, 20, 16, 0, 0},
      {"line-wan-oc3-framing-9", kPpp, 32, 7, 22, 9, 0, 0},
      {"line-wan-dds", kFrameRelay, 32, 14, 22, 12, 0, 0},
      {"line-atm-t1", kAtm, 5, 3, 22, 2, 0, 0},
      {"line-atm-e1", kAtm, 5, 4, 22, 3, 0, 1},
      {"line-atm-ds3-plcp", kAtm, 2, 1, 22, 0, 1, 0},
      {"line-atm-e3-cells", kAtm, 18, 2, 22, 0, 0, 0},
      {"line-atm-oc3-sdh", kAtm, 18, 7, 22, 16, 0, 0},
      {"line-atm-t1-on-subtype-2", kAtm, 2, 3, 22, 2, 0, 0},
      {"line-atm-dds", kAtm, 2, 14, 22, 12, 0, 0},
  };
  std::vector<NamedLogfile> out;
  for (const Example& e : examples) {
    LineStatusLogfile file;
    file.technology = e.technology;
    file.subtype = e.subtype;
    file.config.SoftwareVersion = e.version;
    file.config.Basic->InterfaceType = e.interfaceType;
    if (e.technology == kAtm) file.config.Basic->LinkProtocol = 200;
    file.config.Framing = e.framing;
    file.config.CellMapping = e.cellMapping;
    file.config.IntervalCounters = e.intervalCounters;
    // An ATM step of 977 ticks comes to 1000 ms once BuildLineStatusLogfile converts it, the same
    // as the WAN step.
    file.samples = samples(e.technology == kAtm ? 977 : 1000);
    out.push_back({e.name, BuildLineStatusLogfile(file).Build()});
  }
  return out;
}

}  // namespace logwriter
