// Fuzzes the logfile container reader and the decoders' block walks: any
// bytes as a logfile must be read or refused without a crash, a hang or an
// allocation out of proportion to the file, and every position the reader
// hands on must lie inside the file. At start it runs the example and broken
// logfiles of the test writer, so that the whole corpus passes the
// sanitizers on every fuzz run.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "decoders/data_block.h"
#include "decoders/decoder_frame.h"
#include "logwriter/example_logfiles.h"
#include "core/logfile_container.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void WalkBlock(const core::LogfileConfig& config, std::span<const std::uint8_t> file, std::int32_t h) {
  using namespace decoders;
  RunDecoder([&] {
    const DataBlock block = DataBlock::Open(config, file, h);
    RecordWalk records(block);
    for (std::int32_t n = 1; n <= block.RecordCount(); ++n) {
      const Record record = records.Next();
      Check(record.bytes.size() >= kRecordHeaderSize);
      SubRecordWalk subs(record, kRecordHeaderSize);
      while (!subs.AtEnd()) subs.Next();
    }
    return true;
  });
  RunDecoder([&] {
    const DataBlock block = DataBlock::Open(config, file, h);
    block.CheckRecordCount(264);
    FixedSampleWalk samples(block, 264);
    for (std::int32_t n = 1; n <= block.RecordCount(); ++n) samples.Next();
    return true;
  });
  RunDecoder([&] {
    const DataBlock block = DataBlock::Open(config, file, h);
    SampleHeaderWalk samples(block);
    for (std::int32_t n = 1; n <= block.RecordCount(); ++n) samples.Next();
    return true;
  });
}

void Exercise(std::span<const std::uint8_t> file) {
  core::LogfileConfig config;
  const core::ContainerVerdict verdict = core::ReadContainer(file, config);
  // Nothing is sized beyond what the file holds.
  Check(config.Sections.size() * 8 <= file.size());
  Check(config.FilterNames.size() <= 16);
  if (!verdict.accepted) return;
  Check(config.SectionNames.size() == config.Sections.size());
  for (std::size_t i = 0; i < config.Sections.size(); ++i) {
    const auto& entry = config.Sections[i];
    Check(entry.Offset + entry.Length <= static_cast<std::int64_t>(file.size()) || entry.Length == 0);
    const std::int64_t first = config.FirstRecordOffsets[i];
    Check(first == 0 || (first - 1 >= entry.Offset && first - 1 <= entry.Offset + entry.Length));
    const auto h = static_cast<std::int32_t>(i + 1);
    for (const char* name : {"CBasicConfig", "CATM", "LanVitalsConfig"}) {
      try {
        const std::int64_t p = core::FindConfigObject(config, file, h, name);
        Check(p == 0 || (p - 1 >= entry.Offset && p - 1 <= entry.Offset + entry.Length));
      } catch (const platform::ReadPastEnd&) {
        Check(entry.Length == 0);  // only a skipped section lies outside the file
      }
    }
    if (IsConfigSection(entry.Id) == 0) WalkBlock(config, file, h);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const auto& file : logwriter::ExampleLogfiles()) Exercise(file.bytes);
  for (const auto& file : logwriter::BrokenLogfiles()) Exercise(file.bytes);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Exercise(std::span<const std::uint8_t>(data, size));
  return 0;
}
