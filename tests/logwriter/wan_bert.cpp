/*
 * Writes the bit error rate test block (section type 27), its configuration section and example
 * logfiles. WanBertSamples lays out each sample. BertConfigData builds the "CBERTConfig" object
 * data, cut to a chosen length. BuildWanBertLogfile puts the configuration, the optional BERT
 * configuration section, the sample block and the names section in that order. WanBertExamples
 * builds two logfiles that differ only in blockMode.
 */
#include "logwriter/wan_bert.h"

#include <algorithm>

#include "logwriter/sample_blocks.h"

namespace logwriter {

// Per sample: 4 unread bytes, ten counters (40 bytes), two doubles (16), 388 unread bytes, ticks
// (4) and 8 unread bytes, which add up to kWanBertSampleSize, 460.
ByteWriter WanBertSamples(std::span<const WanBertSample> samples) {
  ByteWriter out;
  for (const WanBertSample& s : samples) {
    out.Fill(4, kUnreadByte);
    for (std::uint32_t c : s.counters) out.U32(c);
    for (double t : s.totals) out.F64(t);
    out.Fill(7 * 4 + 360, kUnreadByte);
    out.I32(s.ticks).Fill(8, kUnreadByte);
  }
  return out;
}

// Always builds the full 116 bytes (blockMode plus 112 filler) and then truncates. A size above
// 116 still yields 116 bytes, because of the min.
ByteWriter BertConfigData(std::int32_t blockMode, std::size_t size) {
  ByteWriter full;
  full.I32(blockMode).Fill(112, kUnreadByte);
  std::vector<std::uint8_t> bytes = full.Take();
  bytes.resize(std::min(size, bytes.size()));
  return ByteWriter(std::move(bytes));
}

LogfileBuilder BuildWanBertLogfile(const WanBertLogfile& file) {
  LogfileBuilder b(file.technology);
  b.AddConfiguration(file.config);
  ByteWriter config;
  // The section data starts with this word whether or not the object follows.
  config.U32(4);
  if (file.blockMode) Object(config, "CBERTConfig", BertConfigData(*file.blockMode, file.configSize));
  // Without withConfigSection the assembled configuration data is dropped.
  if (file.withConfigSection) b.AddSection(ConfigId(28, file.configInstance), config);
  AddSampleBlock(b, SamplesBlock(27, 0, file.samples, WanBertSamples(file.samples), Milliseconds, file.recordCount,
                                 file.blockName));
  return b.AddNamesSection();
}

// Three samples one minute apart, with counters growing with n. The second file is the same data
// with blockMode 9.
std::vector<NamedLogfile> WanBertExamples() {
  std::vector<NamedLogfile> out;
  WanBertLogfile file;
  file.config.Basic->InterfaceType = 3;
  for (std::int32_t n = 0; n < 3; ++n) {
    WanBertSample s;
    s.ticks = 60'000 * n;
    const auto u = static_cast<std::uint32_t>(n);
    s.counters = {0, 2 * u, 58 * u, u, 5 * u, 60 * u, 2 * u, 61 * u, u, 0};
    s.totals = {1000.0 * n, 1.544e6 * 60 * n};
    file.samples.push_back(s);
  }
  out.push_back({"wan-bert", BuildWanBertLogfile(file).Build()});
  file.blockMode = 9;
  out.push_back({"wan-bert-no-blocks", BuildWanBertLogfile(file).Build()});
  return out;
}

}  // namespace logwriter
