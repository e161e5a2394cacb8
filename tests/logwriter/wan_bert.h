// WAN bit error rate test blocks (section type 27) and whole BERT logfiles
// around them: the test's "CBERTConfig" in configuration section (28, 0),
// and fixed 460-byte samples of ten 32-bit counters, two double totals and
// a tick count in milliseconds since the log's start.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "logwriter/example_logfiles.h"
#include "logwriter/logfile_writer.h"

namespace logwriter {

struct WanBertSample {
  std::int32_t ticks = 0;  // milliseconds since StartTime
  // 1 and 2 seconds counted (2 error-free), 3 block errors, 4 bit errors,
  // 5 available, 6 errored secs, 7 degraded minutes, 8 severely errored
  // secs, 9 unavailable secs; 0 unused.
  std::array<std::uint32_t, 10> counters{};
  std::array<double, 2> totals{};  // 0 blocks, 1 bits
};
inline constexpr std::size_t kWanBertSampleSize = 460;
ByteWriter WanBertSamples(std::span<const WanBertSample> samples);

// "CBERTConfig" data: 116 bytes, BlockMode first; cut to size bytes.
ByteWriter BertConfigData(std::int32_t blockMode, std::size_t size = 116);

struct WanBertLogfile {
  std::uint8_t technology = kBert;
  Configuration config;
  bool withConfigSection = true;            // configuration section (28, configInstance)
  std::uint16_t configInstance = 0;
  std::optional<std::int32_t> blockMode = 0;  // nullopt: no "CBERTConfig" in the section
  std::size_t configSize = 116;             // bytes of its data written
  std::vector<WanBertSample> samples;
  std::optional<std::int32_t> recordCount;  // RecordCount written; by default the samples' count
  std::string blockName = "BERT Results";
};
// The configuration sections, the BERT configuration section and the block.
LogfileBuilder BuildWanBertLogfile(const WanBertLogfile& file);

std::vector<NamedLogfile> WanBertExamples();

}  // namespace logwriter
