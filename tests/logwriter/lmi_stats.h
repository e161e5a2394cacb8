// Frame Relay LMI statistics blocks (section type 73) and whole logfiles
// around them: samples of a SampleHeader and a 286-byte LMI record, the
// next sample SampleLength bytes after the start of this one.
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

struct LmiSample {
  std::int32_t ticks = 0;  // milliseconds since StartTime
  std::int32_t version = 0;
  std::int16_t dlcis = 0;
  // 0 async PVC messages, 1 CLLM frames, 3 sequence number errors, 4 PVCs down.
  std::array<std::uint32_t, 6> counters{};
  std::array<double, 4> t391{};  // seconds: average, minimum, maximum, unused
  std::array<double, 4> t392{};
  std::size_t padding = 0;                  // bytes after the record
  std::optional<std::int32_t> sampleLength;  // written instead of the true length
};
inline constexpr std::size_t kLmiRecordSize = 286;
ByteWriter LmiSamples(std::span<const LmiSample> samples);

struct LmiLogfile {
  std::uint8_t technology = kFrameRelay;
  Configuration config;
  std::vector<LmiSample> samples;
  std::optional<std::int32_t> recordCount;  // RecordCount written; by default the samples' count
  std::string blockName = "LMI Statistics";
};
LogfileBuilder BuildLmiLogfile(const LmiLogfile& file);

std::vector<NamedLogfile> LmiExamples();

}  // namespace logwriter
