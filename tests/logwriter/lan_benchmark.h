// LAN benchmark blocks (section type 63) and whole LAN logfiles around them:
// the benchmark's "LanBenchmarkConfig" (frame sizes and loads in list form)
// in configuration section (62, instance), and records of back-to-back
// result sub-records (Subtype 100 throughput, 101 latency, 102 frame loss,
// 103 back-to-back frames), each ended by a sub-record of another Subtype.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "logwriter/example_logfiles.h"
#include "logwriter/logfile_writer.h"

namespace logwriter {

inline constexpr std::int16_t kBenchmarkThroughput = 100;
inline constexpr std::int16_t kBenchmarkLatency = 101;
inline constexpr std::int16_t kBenchmarkFrameLoss = 102;
inline constexpr std::int16_t kBenchmarkBackToBack = 103;
inline constexpr std::int16_t kBenchmarkEnd = 99;  // any other Subtype ends a record

// A list of the configuration object, with its header fields as written.
struct BenchmarkList {
  BenchmarkList(std::vector<std::int32_t> v = {}) : values(std::move(v)) {}  // NOLINT: lists convert
  std::vector<std::int32_t> values;
  std::int16_t dimensions = 1;
  std::optional<std::int32_t> elements;  // by default the values' count
  std::int32_t lowerBound = 1;
};

struct LanBenchmarkConfigFields {
  std::int32_t version = 1;
  std::optional<std::int32_t> frameSizeCount;  // by default the list's values' count
  BenchmarkList frameSizes{{64, 512, 1518}};
  std::optional<std::int32_t> loadCount;
  BenchmarkList loads{{50, 100}};
  std::int32_t closing = 2;
  std::optional<std::size_t> size;  // bytes written, to cut the object short
};
ByteWriter LanBenchmarkConfigData(const LanBenchmarkConfigFields& fields);

// One result payload. A result that is not `valid` has one of its fixed
// fields off its value (the decoder skips it).
struct BenchmarkResult {
  std::int16_t subtype = kBenchmarkThroughput;
  std::int32_t frameSize = 64;
  std::int32_t load = 0;  // frame loss only
  std::int32_t value = 0;
  bool valid = true;
};
// The sub-record: header, 12 bytes not read, the payload.
ByteWriter BenchmarkResultSubRecord(const BenchmarkResult& result);

struct BenchmarkRecord {
  BenchmarkRecord(std::int32_t s = 0, std::vector<BenchmarkResult> r = {}, bool e = true)
      : seconds(s), results(std::move(r)), ended(e) {}
  std::int32_t seconds = 0;
  std::vector<BenchmarkResult> results;
  bool ended = true;  // a sub-record of Subtype 99 after the results
  // Bytes after the sub-records, inside the record (read by nothing).
  std::vector<std::uint8_t> trailer;
};
ByteWriter BenchmarkRecordBytes(const BenchmarkRecord& record);

struct LanBenchmarkLogfile {
  Configuration config = FastEthernetConfiguration();
  std::uint16_t instance = 1;
  bool withConfigSection = true;  // configuration section (1, 62, configInstance)
  std::optional<std::uint16_t> configInstance;  // by default the block's instance
  bool withConfigObject = true;   // "LanBenchmarkConfig" inside it
  LanBenchmarkConfigFields object;
  std::vector<BenchmarkRecord> records;
  // Bytes written instead of the records (broken blocks).
  std::optional<ByteWriter> recordBytes;
  std::optional<std::int32_t> recordCount;  // by default the records' count
  std::int32_t lastTime = 1'100'003'600;    // the block's completion time
  std::int32_t lastNanoseconds = 0;
  std::string blockName = "Benchmark Results";
};
// A LAN logfile: the configuration sections, the benchmark configuration
// section, the benchmark block and the names section.
LogfileBuilder BuildLanBenchmarkLogfile(const LanBenchmarkLogfile& file);

std::vector<NamedLogfile> LanBenchmarkExamples();

}  // namespace logwriter
