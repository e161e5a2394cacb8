// The Benchmarking measurement, imported as the report imports it: the four
// tests sized from the configuration's frame sizes and loads, the results
// that reach them, the subtitle, and configurations and sections that lie.
#include <gtest/gtest.h>

#include <QLocale>

#include "core/conversions.h"
#include "decoders/vitals/lan_benchmark.h"
#include "logwriter/lan_benchmark.h"
#include "support/import_fixture.h"

namespace {

namespace lw = logwriter;
using core::BenchmarkTest;
using core::Measurement;

constexpr std::int32_t kT = 1'100'000'000;

// Whether the last benchmark decode had appended a measurement when it returned.
std::int16_t gAddedByLastDecode = 0;
// Has the dispatch signature. It records gMeasurementAdded just after the decode, before the
// import can remove a failed measurement.
bool ProbeBenchmark(std::int16_t h, std::int16_t) {
  const bool result = decoders::DecodeBenchmark(h);
  gAddedByLastDecode = gMeasurementAdded;
  return result;
}
constexpr std::int16_t kOnce[] = {0};
// Routes blocks of type 63, any subtype, to the probe; ImportRejected passes this table to Import.
constexpr decoders::DispatchRow kProbeTable[] = {{63, decoders::kAnySubtype, false, &ProbeBenchmark, kOnce}};

// Point i, series j (both 1-based) of a test's Y table.
double Y(const BenchmarkTest& t, int i, int j = 1) {
  // Y values are stored point by point, and series within a point. Frame loss point 2 (load 100),
  // series 2 (512 bytes) is index 1*3 + 1 = 4.
  return t.YValues.at(static_cast<std::size_t>((i - 1) * t.SeriesCount + (j - 1)));
}

lw::BenchmarkResult Result(std::int16_t subtype, std::int32_t frameSize, std::int32_t value, std::int32_t load = 0,
                           bool valid = true) {
  lw::BenchmarkResult r;
  r.subtype = subtype;
  r.frameSize = frameSize;
  r.value = value;
  r.load = load;
  r.valid = valid;
  return r;
}

class LanBenchmarkTest : public testing_support::ImportFixture {
 protected:
  // Frame sizes 64, 512, 1518; loads 50, 100; two records without results
  // (the import reads blocks of two records or more).
  lw::LanBenchmarkLogfile file;
  LanBenchmarkTest() { file.records = {lw::BenchmarkRecord(kT), lw::BenchmarkRecord(kT + 60)}; }

  const Measurement& ImportOne() {
    AddLogfile(lw::BuildLanBenchmarkLogfile(file));
    EXPECT_TRUE(Import(1)) << Messages().join("\n").toStdString();
    EXPECT_EQ(gLogFiles.at(0).MeasurementCount(), 1);
    return gLogFiles.at(0).Measurements.at(0);
  }
  // Imports through the probe: the decoder's result, and nothing appended.
  bool ImportRejected() {
    gLogFiles.clear();
    AddLogfile(lw::BuildLanBenchmarkLogfile(file));
    // A 7 left unchanged means the probe never ran, and the later check against 0 fails.
    gAddedByLastDecode = 7;
    const bool imported = Import(1, kProbeTable);
    EXPECT_EQ(gLogFiles[0].MeasurementCount(), 0);
    return imported;
  }
};

TEST_F(LanBenchmarkTest, FourTestsSizedByTheConfiguration) {
  const Measurement& m = ImportOne();
  EXPECT_EQ(m.Category, core::kCategoryBenchmarking);
  EXPECT_EQ(m.NameId, 5211);
  EXPECT_EQ(m.ChartKind, 1);
  // One sample per benchmark test; the results live in BenchmarkTests, so Values is never
  // allocated.
  EXPECT_EQ(m.SampleCount, 4);
  EXPECT_EQ(m.StreamCount, 0);
  EXPECT_EQ(m.MaxStatCount, 4);
  EXPECT_EQ(m.MaxDirectionCount, 1);
  EXPECT_EQ(m.ValueSize, 8);
  EXPECT_FALSE(m.Values.allocated());
  ASSERT_EQ(m.GroupCount, 1);
  const core::MeasurementGroup& g = m.Groups[0];
  EXPECT_EQ(g.GroupId, 1);
  EXPECT_EQ(g.NameId, 9100);
  EXPECT_EQ(g.DirectionCount, 1);
  EXPECT_EQ(g.Units, (std::vector<std::int16_t>{9, 9, 9, 9}));
  EXPECT_EQ(g.StatNameIds, (std::vector<std::int32_t>{25100, 25101, 25102, 25103}));
  EXPECT_EQ(g.GlossaryIds, g.StatNameIds);

  struct Expected {
    QString title;
    std::int16_t x, y;
    std::vector<QString> series;
    std::vector<double> xs;  // point by point, series by series
  } const expected[] = {
      {"Throughput vs. Frame Size", 1, 2, {"Actual Throughput"}, {64, 512, 1518}},
      {"Latency vs. Frame Size", 1, 3, {"Latency"}, {64, 512, 1518}},
      {"Frame Loss vs. Load", 4, 5, {"64 Bytes", "512 Bytes", "1518 Bytes"}, {50, 50, 50, 100, 100, 100}},
      {"Back to Back Frames vs. Frame Size", 1, 6, {"Back to Back Frames"}, {64, 512, 1518}},
  };
  ASSERT_EQ(m.BenchmarkTests.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    const BenchmarkTest& t = m.BenchmarkTests[k];
    EXPECT_EQ(t.Title, expected[k].title);
    EXPECT_EQ(t.XAxisCode, expected[k].x);
    EXPECT_EQ(t.YAxisCode, expected[k].y);
    EXPECT_EQ(t.SeriesNames, expected[k].series);
    EXPECT_EQ(t.SeriesCount, static_cast<std::int16_t>(expected[k].series.size()));
    // Frame loss has one point per load (2) and one series per frame size (3); the others have one
    // point per frame size and a single series.
    EXPECT_EQ(t.PointCount, k == 2 ? 2 : 3);
    EXPECT_EQ(t.XValues, expected[k].xs);
    // No results: every Y value 0.
    EXPECT_EQ(t.YValues, std::vector<double>(t.XValues.size(), 0.0));
    EXPECT_EQ(t.Subtitle, m.BenchmarkTests[0].Subtitle);
  }
}

TEST_F(LanBenchmarkTest, ResultsReachTheirPoints) {
  using lw::kBenchmarkBackToBack, lw::kBenchmarkFrameLoss, lw::kBenchmarkLatency, lw::kBenchmarkThroughput;
  // One result per kind; frame loss puts 512 bytes at load 100 and 1518 bytes at load 50.
  lw::BenchmarkRecord first(kT, {Result(kBenchmarkThroughput, 64, 140'000), Result(kBenchmarkThroughput, 1518, 8000),
                                 Result(kBenchmarkLatency, 512, 31), Result(kBenchmarkFrameLoss, 512, 7, 100),
                                 Result(kBenchmarkFrameLoss, 1518, 2, 50), Result(kBenchmarkBackToBack, 64, 3100)});
  // Dropped: a fixed field off its value, a frame size or load not configured.
  lw::BenchmarkRecord dropped(kT + 60, {Result(kBenchmarkThroughput, 512, 1, 0, false),
                                        Result(kBenchmarkLatency, 64, 1, 0, false),
                                        Result(kBenchmarkFrameLoss, 64, 1, 100, false),
                                        Result(kBenchmarkBackToBack, 512, 1, 0, false),
                                        Result(kBenchmarkThroughput, 128, 1), Result(kBenchmarkFrameLoss, 64, 1, 75)});
  // A later result for a point replaces the earlier one; Subtype 99 ends the
  // record, so what follows it is not read, and the next record is still
  // found by the record's length.
  lw::BenchmarkRecord later(kT + 120, {Result(kBenchmarkThroughput, 64, 141'000)});
  // The trailer comes after the end marker, so latency at 64 bytes stays 0 rather than 999.
  later.trailer = lw::BenchmarkResultSubRecord(Result(kBenchmarkLatency, 64, 999)).Take();
  // A record that ends without Subtype 99 ends where its bytes do.
  lw::BenchmarkRecord unended(kT + 180, {Result(kBenchmarkLatency, 1518, 80)}, false);
  file.records = {first, dropped, later, unended};

  const Measurement& m = ImportOne();
  const auto& t = m.BenchmarkTests;
  // 141 000 from the later record replaces 140 000 at 64 bytes.
  EXPECT_EQ(t[0].YValues, (std::vector<double>{141'000, 0, 8000}));
  EXPECT_EQ(t[1].YValues, (std::vector<double>{0, 31, 80}));
  EXPECT_EQ(t[3].YValues, (std::vector<double>{3100, 0, 0}));
  // Frame loss: point by load, series by frame size.
  EXPECT_EQ(Y(t[2], 2, 2), 7);
  EXPECT_EQ(Y(t[2], 1, 3), 2);
  // Frame loss 2 at load 50 and 1518 bytes is index 2; 7 at load 100 and 512 bytes is index 4.
  EXPECT_EQ(t[2].YValues, (std::vector<double>{0, 0, 2, 0, 7, 0}));
}

TEST_F(LanBenchmarkTest, SubtitleGivesTheLineRateInWholeMbpsAndTheCompletion) {
  struct Case {
    std::int64_t rate;
    const char* mbps;
  } const cases[] = {{100'000'000, "100"}, {2'500'000, "2"}, {3'500'000, "4"}, {1'544'000, "2"}, {0, "0"}};
  const QLocale previous;
  // The default locale is set to German for the checks, then restored, so a locale-dependent
  // format would show up.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // no separators, whatever the locale
  for (const Case& c : cases) {
    EXPECT_EQ(decoders::BenchmarkSubtitle(c.rate, "then"),
              QStringLiteral(" - Transmission Speed: %1 Mbps - Test Completion: then").arg(c.mbps))
        << c.rate;
  }
  QLocale::setDefault(previous);

  file.config.Basic->LineRateLN = 2'500'000;
  file.lastTime = kT + 7200;
  file.lastNanoseconds = 500'000'000;
  const Measurement& m = ImportOne();
  // The expected completion is the general date text of the last log time, including its
  // nanoseconds.
  const QString completion = core::GeneralDateText(ConvertLogTimeToDate(kT + 7200, 0, 500'000'000, 0, 0));
  EXPECT_FALSE(completion.isEmpty());
  for (const BenchmarkTest& t : m.BenchmarkTests) EXPECT_EQ(t.Subtitle, decoders::BenchmarkSubtitle(2'500'000, completion));
}

TEST_F(LanBenchmarkTest, UnusableConfigurationsAddNothing) {
  // Each case below changes this one-result file in a single way.
  file.records[0] = lw::BenchmarkRecord(kT, {Result(lw::kBenchmarkThroughput, 64, 1)});
  struct Case {
    const char* title;
    void (*change)(lw::LanBenchmarkLogfile&);
  } const cases[] = {
      {"no configuration section", [](lw::LanBenchmarkLogfile& f) { f.withConfigSection = false; }},
      {"a section of another instance", [](lw::LanBenchmarkLogfile& f) { f.configInstance = 2; }},
      {"no LanBenchmarkConfig", [](lw::LanBenchmarkLogfile& f) { f.withConfigObject = false; }},
      {"version 2", [](lw::LanBenchmarkLogfile& f) { f.object.version = 2; }},
      {"closing value 3", [](lw::LanBenchmarkLogfile& f) { f.object.closing = 3; }},
      {"an object cut off in its closing block", [](lw::LanBenchmarkLogfile& f) { f.object.size = 100; }},
      {"a list of two dimensions", [](lw::LanBenchmarkLogfile& f) { f.object.frameSizes.dimensions = 2; }},
      {"a list from 0", [](lw::LanBenchmarkLogfile& f) { f.object.loads.lowerBound = 0; }},
      {"no frame sizes", [](lw::LanBenchmarkLogfile& f) { f.object.frameSizes.values.clear(); }},
      {"a load count of 0", [](lw::LanBenchmarkLogfile& f) { f.object.loadCount = 0; }},
      {"a count above its list", [](lw::LanBenchmarkLogfile& f) { f.object.frameSizeCount = 4; }},
      {"a list longer than the object",
       [](lw::LanBenchmarkLogfile& f) {
         // A huge element count with a frame-size count of 3.
         f.object.frameSizes.elements = 0x7FFF'FFFF;
         f.object.frameSizeCount = 3;
       }},
      {"a negative list length", [](lw::LanBenchmarkLogfile& f) { f.object.loads.elements = -2; }},
      {"a count above 32767",
       [](lw::LanBenchmarkLogfile& f) { f.object.loads.values = std::vector<std::int32_t>(32768, 50); }},
      {"tables of more than 2^20 points",
       [](lw::LanBenchmarkLogfile& f) {
         // 1100 x 1000 = 1 100 000 frame-loss points, above 2^20 = 1 048 576.
         f.object.frameSizes.values = std::vector<std::int32_t>(1100, 64);
         f.object.loads.values = std::vector<std::int32_t>(1000, 50);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The file is copied and restored after each case, so the changes never add up.
    lw::LanBenchmarkLogfile good = file;
    c.change(file);
    EXPECT_FALSE(ImportRejected());
    EXPECT_EQ(gAddedByLastDecode, 0) << "nothing appended";
    file = good;
  }
  // The largest table allowed is read.
  file.object.frameSizes.values = std::vector<std::int32_t>(1024, 64);
  file.object.loads.values = std::vector<std::int32_t>(1024, 50);
  EXPECT_EQ(ImportOne().BenchmarkTests[2].YValues.size(), std::size_t{1} << 20);
}

TEST_F(LanBenchmarkTest, HostileRecordsFailTheDecoder) {
  const lw::BenchmarkRecord record(kT, {Result(lw::kBenchmarkThroughput, 64, 1)});
  const std::vector<std::uint8_t> good = lw::BenchmarkRecordBytes(record).bytes();
  // The first of two records with another length.
  auto withLength = [&](std::int32_t length) {
    lw::ByteWriter bytes(good);
    bytes.PatchU32(0, static_cast<std::uint32_t>(length));
    return bytes.Append(lw::BenchmarkRecordBytes(record));
  };
  struct Case {
    const char* title;
    lw::ByteWriter bytes;
    std::int32_t recordCount;
  } const cases[] = {
      {"a record length of 0", withLength(0), 2},
      {"a negative record length", withLength(-12), 2},
      {"a record length below its header", withLength(8), 2},
      {"a record length past the section", withLength(4096), 2},
      {"more records than the section holds", withLength(static_cast<std::int32_t>(good.size())), 1'000'000},
      {"a record after the last one's end", withLength(static_cast<std::int32_t>(good.size())), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    lw::LanBenchmarkLogfile broken = file;
    broken.recordBytes = c.bytes;
    broken.recordCount = c.recordCount;
    // Swapped in for the import, then swapped back so the next case starts from the good file.
    std::swap(file, broken);
    EXPECT_FALSE(ImportRejected());
    std::swap(file, broken);
  }
  // A payload cut off by its record's end ends that record only.
  lw::ByteWriter cut;
  // Rewraps 30 bytes of the first record's body, taken from offset 12, in a new record, so its
  // throughput result is cut off.
  cut.Append(lw::Record(kT, 0, lw::ByteWriter(std::vector<std::uint8_t>(good.begin() + 12, good.begin() + 12 + 8 + 12 + 10))));
  cut.Append(lw::BenchmarkRecordBytes(lw::BenchmarkRecord(kT, {Result(lw::kBenchmarkLatency, 1518, 77)})));
  file.recordBytes = cut;
  file.recordCount = 2;
  const Measurement& m = ImportOne();
  // The cut record gives no throughput, yet the next record's latency at 1518 bytes (77) is read.
  EXPECT_EQ(m.BenchmarkTests[0].YValues, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(m.BenchmarkTests[1].YValues, (std::vector<double>{0, 0, 77}));
}

}  // namespace
