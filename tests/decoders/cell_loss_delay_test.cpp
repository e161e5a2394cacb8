// The cell loss / delay measurement, imported as the report imports it: the
// test's results as logged, the ratios of their pairs and the delays in
// seconds.
#include <gtest/gtest.h>

#include "logwriter/cell_loss_delay.h"
#include "support/import_fixture.h"

namespace {

namespace lw = logwriter;
using core::Measurement;

// Tests the import of the cell loss / delay logfile through ImportFixture. Each test fills the
// logfile description `file`, builds and imports it, and reads back the single measurement it
// expects. Values are read by group, statistic and sample through the enums below, which count
// from 1. Ratios come from numerator/denominator pairs and delays from units of 40 ns, and the
// sample values are not differenced. The constructor sets the start time that the first sample's
// seconds count from.
constexpr std::int32_t kStart = 1'100'000'000;

// Group numbers as passed to Values. The Groups test shows that group 1 holds ten statistics and
// group 2 holds six.
enum Group { kQos = 1, kCell = 2 };
// Statistics of group 1, numbered from 1 in the order of its StatNameIds, so kLossRatio reads the
// statistic whose id is 22100.
enum {
  kLossRatio = 1,
  kMisinsertRate = 2,
  kErrorRatio = 3,
  kSecbRatio = 4,
  kAvailability = 5,
  kMeanSecsBetweenOutages = 6,
  kDelayRange = 7,
  kMinDelay = 8,
  kMeanDelay = 9,
  kMaxDelay = 10,
};
// Statistics of group 2, numbered the same way from id 22200.
enum { kTagged = 1, kTotal = 2, kTotalLoss = 3, kTotalMisinsert = 4, kTotalError = 5, kSes = 6 };

class CellLossDelayTest : public testing_support::ImportFixture {
 protected:
  lw::CellLossDelayLogfile file;

  CellLossDelayTest() { file.config.Basic->StartTime = kStart; }

  // Builds the logfile from `file`, imports it and expects exactly one measurement, which it
  // returns by reference from gLogFiles.
  const Measurement& ImportOne() {
    AddLogfile(lw::BuildCellLossDelayLogfile(file));
    EXPECT_TRUE(Import(1)) << Messages().join("\n").toStdString();
    EXPECT_EQ(gLogFiles.at(0).MeasurementCount(), 1);
    return gLogFiles.at(0).Measurements.at(0);
  }
};

TEST_F(CellLossDelayTest, Groups) {
  // Two default samples are enough, because only the layout is checked here.
  file.samples.resize(2);
  const Measurement& m = ImportOne();
  EXPECT_EQ(m.Category, 8);
  EXPECT_EQ(m.NameId, 5208);
  EXPECT_EQ(m.StreamCount, 1);
  ASSERT_EQ(m.GroupCount, 2);
  // The larger group sets this value: ten statistics in group 1 against six in group 2.
  EXPECT_EQ(m.MaxStatCount, 10);
  EXPECT_EQ(m.MaxDirectionCount, 1);
  const auto& qos = m.Groups[0];
  EXPECT_EQ(qos.GroupId, 1);
  EXPECT_EQ(qos.NameId, 9124);
  EXPECT_EQ(qos.Units, (std::vector<std::int16_t>{801, 701, 801, 801, 801, 11, 1101, 1101, 1101, 1101}));
  const auto& cell = m.Groups[1];
  EXPECT_EQ(cell.GroupId, 2);
  EXPECT_EQ(cell.NameId, 9125);
  EXPECT_EQ(cell.Units, (std::vector<std::int16_t>{201, 2, 801, 701, 801, 20}));
  // Statistic name ids run consecutively from each group's base, and the glossary ids repeat them.
  for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(qos.StatNameIds[k], 22100 + static_cast<std::int32_t>(k));
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(cell.StatNameIds[k], 22200 + static_cast<std::int32_t>(k));
  EXPECT_EQ(qos.GlossaryIds, qos.StatNameIds);
  EXPECT_EQ(cell.GlossaryIds, cell.StatNameIds);
}

TEST_F(CellLossDelayTest, ResultsAsLogged) {
  // Each ratio is numerator over denominator: {1, 4} gives a loss ratio of 0.25, {4, 1000} an
  // error ratio of 0.004, {3, 300} a SECB ratio of 0.01 and {98, 100} an availability of 0.98.
  // Delays of 250, 1000 and 2750 units of 40 ns are 1e-5, 4e-5 and 1.1e-4 s.
  lw::CellLossDelaySample first;
  first.ticks = 977;  // 1.000448 s
  first.totalCells = 200'000;
  first.lostCells = 50;
  first.erroredCells = 20;
  first.taggedCells = 7;
  first.misinsertRate = 3;
  first.severelyErroredSeconds = 2;
  first.pairs[0] = {4, 1000};       // cell error
  first.pairs[1] = {1, 4};          // cell loss
  first.pairs[4] = {3, 300};        // severely errored cell blocks
  first.pairs[5] = {9, 3};          // misinsertion: cells over seconds
  first.pairs[6] = {98, 100};       // availability
  first.meanSecondsBetweenOutages = 3600;
  first.minimumDelay = 250;
  first.meanDelay = 1000;
  first.maximumDelay = 2750;

  // Later results since the start of the test, also lower ones: nothing is
  // differenced. Denominators of 0, no cells, negative fields, and a delay
  // past what 32 bits hold times 4.
  lw::CellLossDelaySample second = first;
  // 9766 ticks of 1.024 ms after the first sample give an interval of about 10.000384 s.
  second.ticks = 977 + 9766;
  second.totalCells = 0;
  second.lostCells = 9;
  second.pairs[1] = {5, 0};
  second.pairs[6] = {5, -2};
  second.meanSecondsBetweenOutages = -5;
  second.taggedCells = -1;
  second.maximumDelay = 600'000'000;
  file.samples = {first, second};

  const Measurement& m = ImportOne();
  // Reads sample n of statistic s in group g, with the other two indices fixed at 1.
  auto v = [&](int g, int s, int n) { return m.Values(1, s, 1, g, n); };
  // The first sample splits its time into whole seconds past kStart and microseconds, and it has
  // no interval.
  EXPECT_EQ(m.SampleTimes[1], (core::SampleTime{kStart + 1, 448'000, 0}));
  EXPECT_NEAR(m.SampleTimes[2].Interval, 9766 * 0.001024, 1e-9);

  EXPECT_DOUBLE_EQ(v(kQos, kLossRatio, 1), 0.25);
  EXPECT_DOUBLE_EQ(v(kQos, kMisinsertRate, 1), 3);
  EXPECT_DOUBLE_EQ(v(kQos, kErrorRatio, 1), 0.004);
  EXPECT_DOUBLE_EQ(v(kQos, kSecbRatio, 1), 0.01);
  EXPECT_DOUBLE_EQ(v(kQos, kAvailability, 1), 0.98);
  EXPECT_EQ(v(kQos, kMeanSecsBetweenOutages, 1), 3600);
  EXPECT_DOUBLE_EQ(v(kQos, kMinDelay, 1), 1e-5);
  EXPECT_DOUBLE_EQ(v(kQos, kMeanDelay, 1), 4e-5);
  EXPECT_DOUBLE_EQ(v(kQos, kMaxDelay, 1), 1.1e-4);
  // The range is the maximum less the minimum: 1.1e-4 - 1e-5 = 1e-4.
  EXPECT_DOUBLE_EQ(v(kQos, kDelayRange, 1), 1e-4);
  EXPECT_EQ(v(kCell, kTagged, 1), 7);
  EXPECT_EQ(v(kCell, kTotal, 1), 200'000);
  // The cell group's loss and error are ratios to the total cells (50 / 200 000 and 20 / 200 000),
  // not the pairs' ratios.
  EXPECT_DOUBLE_EQ(v(kCell, kTotalLoss, 1), 50.0 / 200'000);
  EXPECT_EQ(v(kCell, kTotalMisinsert, 1), 3);
  EXPECT_DOUBLE_EQ(v(kCell, kTotalError, 1), 20.0 / 200'000);
  EXPECT_EQ(v(kCell, kSes, 1), 2);

  // Ratios without a positive denominator stay 0.
  EXPECT_EQ(v(kQos, kLossRatio, 2), 0);
  EXPECT_EQ(v(kQos, kAvailability, 2), 0);
  EXPECT_EQ(v(kCell, kTotalLoss, 2), 0);
  EXPECT_EQ(v(kCell, kTotalError, 2), 0);
  EXPECT_DOUBLE_EQ(v(kQos, kErrorRatio, 2), 0.004) << "not differenced";
  EXPECT_EQ(v(kCell, kSes, 2), 2) << "not differenced";
  // Negative fields pass through unchanged.
  EXPECT_EQ(v(kQos, kMeanSecsBetweenOutages, 2), -5);
  EXPECT_EQ(v(kCell, kTagged, 2), -1);
  // 600 000 000 units of 40 ns are 24 seconds.
  EXPECT_DOUBLE_EQ(v(kQos, kMaxDelay, 2), 24);
  EXPECT_DOUBLE_EQ(v(kQos, kDelayRange, 2), 24 - 1e-5);
}

TEST_F(CellLossDelayTest, ABlockShorterThanItsSamplesGivesNothing) {
  file.samples.resize(3);
  // The header claims four records while only three are written, so the import fails as a whole
  // and adds no measurement.
  file.recordCount = 4;
  AddLogfile(lw::BuildCellLossDelayLogfile(file));
  EXPECT_FALSE(Import(1));
  EXPECT_EQ(gLogFiles[0].MeasurementCount(), 0);
}

}  // namespace
