// Building the interactive report's model for eight logfiles, each with
// 1024 protocols (pages shared by all interfaces: the streams of the eight
// files are united by keys and label) and 1024 channels (one stream group
// per measurement), with duplicate names to number.
#include <benchmark/benchmark.h>

#include "core/text_lookup.h"
#include "ireport/model_build.h"

namespace {

constexpr int kFiles = 8;
constexpr int kEntities = 1024;

core::MeasurementGroup Group(std::int16_t id, std::int16_t stats) {
  core::MeasurementGroup g;
  g.GroupId = id;
  g.NameId = 9101;
  g.DirectionCount = 2;
  g.SetStatCount(stats);
  for (std::int32_t s = 1; s <= stats; ++s) g.Define(s, 1, 9200 + s);
  return g;
}

core::Measurement Entities(std::int16_t category, int file, bool sharedAcrossFiles) {
  core::Measurement m;
  m.Category = category;
  m.SubKind = 1;
  m.Groups = {Group(1, 12), Group(2, 8)};
  m.GroupCount = 2;
  m.StreamCount = kEntities;
  for (int e = 0; e < kEntities; ++e) {
    core::StreamEntry row;
    // Half of the protocols appear in every file; every 16th label repeats.
    const int key = sharedAcrossFiles && e % 2 == 0 ? e : file * kEntities + e;
    row.Keys[0] = key;
    row.Label = QStringLiteral("Entity %1").arg(e % 16 == 0 ? 0 : key);
    m.Streams.push_back(row);
    m.StreamTotals.push_back(static_cast<double>((key * 7919) % 1000));
  }
  return m;
}

void BM_BuildModel(benchmark::State& state) {
  gLCID = 1033;
  BindStringLibraries();
  std::vector<core::LogFileEntry> files(kFiles);
  for (int f = 0; f < kFiles; ++f) {
    files[static_cast<std::size_t>(f)].InterfaceType = 11;
    files[static_cast<std::size_t>(f)].DirectionCount = 2;
    files[static_cast<std::size_t>(f)].Measurements = {Entities(core::kCategoryProtocols, f, true),
                                                       Entities(core::kCategoryChannels, f, false)};
  }
  for (auto _ : state) {
    core::ReportContext report = ireport::BuildReportContext(files, false, 0);
    benchmark::DoNotOptimize(report.MeasPages.data());
  }
}
BENCHMARK(BM_BuildModel)->Unit(benchmark::kMillisecond);

}  // namespace
