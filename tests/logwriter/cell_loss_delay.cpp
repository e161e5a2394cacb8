/*
 * Serialises cell loss / delay samples into 1296-byte records and wraps them as section type 50,
 * subtype 0, in an ATM logfile with a configuration and a names section. CellLossDelayExamples
 * builds one seed file of three samples.
 */
#include "logwriter/cell_loss_delay.h"

#include "logwriter/sample_blocks.h"

namespace logwriter {

ByteWriter CellLossDelaySamples(std::span<const CellLossDelaySample> samples) {
  ByteWriter out;
  for (const CellLossDelaySample& s : samples) {
    // Each value follows its own filler run. The runs and values reach 256 bytes before the final
    // 1036-byte run and tick count, 1296 bytes in all.
    out.Fill(44, kUnreadByte).I32(s.totalCells);
    out.Fill(28, kUnreadByte).I32(s.erroredCells);
    out.Fill(4, kUnreadByte).I32(s.lostCells);
    out.Fill(4, kUnreadByte).I32(s.misinsertRate);
    out.Fill(4, kUnreadByte).I32(s.taggedCells);
    out.Fill(8, kUnreadByte).I32(s.severelyErroredSeconds);
    for (const RatioPair& p : s.pairs) {
      out.Fill(4, kUnreadByte).I32(p.numerator).Fill(4, kUnreadByte).I32(p.denominator);
    }
    out.I32(s.meanSecondsBetweenOutages).I32(s.meanDelay);
    out.Fill(8, kUnreadByte).I32(s.minimumDelay);
    out.Fill(4, kUnreadByte).I32(s.maximumDelay);
    out.Fill(1036, kUnreadByte).I32(s.ticks);
  }
  return out;
}

LogfileBuilder BuildCellLossDelayLogfile(const CellLossDelayLogfile& file) {
  LogfileBuilder b(kAtm);
  b.AddConfiguration(file.config);
  AddSampleBlock(b, SamplesBlock(50, 0, file.samples, CellLossDelaySamples(file.samples), AtmTicksToMs,
                                 file.recordCount, file.blockName));
  return b.AddNamesSection();
}

std::vector<NamedLogfile> CellLossDelayExamples() {
  CellLossDelayLogfile file;
  for (std::int32_t n = 0; n < 3; ++n) {
    CellLossDelaySample s;
    s.ticks = 9766 * n;
    s.totalCells = 100'000 * n;
    s.lostCells = n;
    s.erroredCells = 2 * n;
    // Element 1 is pair 2 (cell loss) and element 6 is pair 7 (availability). Sample 2, for
    // example, has 2 lost in 200,000 cells.
    s.pairs[1] = {n, 100'000 * n};
    s.pairs[6] = {10 * n, 10 * n};
    s.minimumDelay = 250;
    s.meanDelay = 400;
    s.maximumDelay = 2750;
    file.samples.push_back(s);
  }
  return {{"atm-cell-loss-delay", BuildCellLossDelayLogfile(file).Build()}};
}

}  // namespace logwriter
