/*
 * Encodes LAN benchmark configuration objects and result records, and assembles them into LAN
 * logfiles. BuildLanBenchmarkLogfile writes the configuration, an optional section 62 holding the
 * object from LanBenchmarkConfigData, a type-63 block of records built by BenchmarkRecordBytes
 * from BenchmarkResultSubRecord payloads, and the names section. LanBenchmarkExamples feeds it two
 * variants.
 */
#include "logwriter/lan_benchmark.h"

#include <algorithm>

namespace logwriter {
namespace {

constexpr std::int16_t kResultTag = 63;
constexpr std::uint8_t kUnread = 0x5D;

ByteWriter& WriteList(ByteWriter& out, const BenchmarkList& list) {
  return ListForm(out, list.values, list.lowerBound, list.dimensions, list.elements);
}

}  // namespace

ByteWriter LanBenchmarkConfigData(const LanBenchmarkConfigFields& f) {
  ByteWriter out;
  // Layout: version, 20 unread bytes, each list preceded by its count (by default the list's
  // size), 32 unread bytes, closing and 52 unread bytes.
  out.I32(f.version).Fill(16, kUnread).Fill(4, kUnread);
  out.I32(f.frameSizeCount.value_or(static_cast<std::int32_t>(f.frameSizes.values.size())));
  WriteList(out, f.frameSizes);
  out.I32(f.loadCount.value_or(static_cast<std::int32_t>(f.loads.values.size())));
  WriteList(out, f.loads);
  out.Fill(12 + 16 + 4, kUnread);
  out.I32(f.closing).Fill(52, kUnread);
  // With size set the bytes are cut to min(size, length), so a size past the end leaves the object
  // whole.
  if (!f.size) return out;
  std::vector<std::uint8_t> bytes = out.Take();
  bytes.resize(std::min(*f.size, bytes.size()));
  return ByteWriter(std::move(bytes));
}

ByteWriter BenchmarkResultSubRecord(const BenchmarkResult& r) {
  ByteWriter body;
  body.Fill(12, kUnread);
  // A broken result has its first fixed field off by one.
  const std::int32_t one = r.valid ? 1 : 2;
  const std::int32_t zero = r.valid ? 0 : 1;
  switch (r.subtype) {
    case kBenchmarkThroughput:
      body.I32(r.value).I32(one).I32(r.frameSize).I32(1).I32(0);
      break;
    case kBenchmarkLatency:
      body.I32(r.frameSize).I32(r.value).I32(one).I32(0).Fill(4, kUnread);
      break;
    case kBenchmarkFrameLoss:
      body.I32(r.load).I32(r.frameSize).I32(r.value).I32(zero);
      break;
    case kBenchmarkBackToBack:
      body.I32(r.frameSize).Fill(4, kUnread).I32(r.value).Fill(4, kUnread).I32(one).I32(0).Fill(4, kUnread);
      break;
    // Any other subtype, including the end marker 99, gets 16 unread bytes.
    default:
      body.Fill(16, kUnread);
      break;
  }
  return SubRecord(kResultTag, r.subtype, body);
}

ByteWriter BenchmarkRecordBytes(const BenchmarkRecord& record) {
  ByteWriter body;
  for (const BenchmarkResult& r : record.results) body.Append(BenchmarkResultSubRecord(r));
  // The end marker takes the default branch, so its frame size, load and value are never written.
  if (record.ended) body.Append(BenchmarkResultSubRecord({kBenchmarkEnd, 0, 0, 0, true}));
  body.Bytes(record.trailer);
  return Record(record.seconds, 0, body);
}

LogfileBuilder BuildLanBenchmarkLogfile(const LanBenchmarkLogfile& file) {
  LogfileBuilder b(kLan);
  b.AddConfiguration(file.config);
  if (file.withConfigSection) {
    ByteWriter section;
    section.U32(4);
    if (file.withConfigObject) Object(section, "LanBenchmarkConfig", LanBenchmarkConfigData(file.object));
    b.AddSection(ConfigId(62, file.configInstance.value_or(file.instance)), std::move(section));
  }
  BlockFields fields;
  // recordBytes replaces only the bytes; the count still follows records unless recordCount is
  // set, so a broken block can disagree with its header.
  fields.RecordCount = file.recordCount.value_or(static_cast<std::int32_t>(file.records.size()));
  if (!file.records.empty()) fields.FirstTime = file.records.front().seconds;
  // LastTime comes from the file, not from the last record, and FirstTime keeps its default when
  // there are no records.
  fields.LastTime = file.lastTime;
  fields.LastNanoseconds = file.lastNanoseconds;
  ByteWriter records;
  if (file.recordBytes) {
    records = *file.recordBytes;
  } else {
    for (const BenchmarkRecord& r : file.records) records.Append(BenchmarkRecordBytes(r));
  }
  b.AddDataBlock(63, file.instance, fields, records, file.blockName);
  b.AddNamesSection();
  return b;
}

std::vector<NamedLogfile> LanBenchmarkExamples() {
  std::vector<NamedLogfile> out;
  LanBenchmarkLogfile file;
  file.records.push_back({1'100'000'000,
                          {{kBenchmarkThroughput, 64, 0, 148'000},
                           {kBenchmarkThroughput, 512, 0, 23'000},
                           {kBenchmarkLatency, 64, 0, 12},
                           {kBenchmarkFrameLoss, 64, 50, 0},
                           {kBenchmarkFrameLoss, 1518, 100, 3},
                           {kBenchmarkBackToBack, 1518, 0, 8127}}});
  // The second record holds one broken result and no end marker.
  file.records.push_back({1'100'000'600, {{kBenchmarkThroughput, 1518, 0, 8127, false}}, false});
  out.push_back({"lan-benchmark", BuildLanBenchmarkLogfile(file).Build()});
  // The second file reuses both records, with one frame size and four loads.
  file.object.frameSizes.values = {64};
  file.object.loads.values = {10, 20, 30, 40};
  out.push_back({"lan-benchmark-one-size", BuildLanBenchmarkLogfile(file).Build()});
  return out;
}

}  // namespace logwriter
