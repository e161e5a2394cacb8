// Fuzzes the ATM vitals, WAN BERT, LMI and cell loss / delay decoders
// through the road a logfile takes: any bytes as a logfile, read by the
// container reader, every section of types 6, 27, 50 and 73 decoded. A
// type 6 section goes through both ATM vitals decoders, and through the ATM
// one a second time in the other sample form and test mode. The decoders
// must succeed or fail without a crash, a hang or an allocation out of
// proportion to the file, and what they append must be a whole measurement
// of finite values. At start it runs the writer's examples, so that they
// pass the sanitizers on every run.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/logfile_container.h"
#include "core/measurement_store.h"
#include "decoders/vitals/atm_vitals.h"
#include "decoders/vitals/cell_loss_delay.h"
#include "decoders/vitals/lmi_stats.h"
#include "decoders/vitals/wan_bert.h"
#include "logwriter/atm_bert_lmi_examples.h"
#include "open_fuzz_logfile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckMeasurement(const core::Measurement& m, std::uint64_t minimumSampleSize, std::size_t fileSize) {
  Check(m.SampleCount >= 0);
  Check(static_cast<std::uint64_t>(m.SampleCount) * minimumSampleSize <= fileSize);
  Check(m.SampleTimes.size() == static_cast<std::size_t>(m.SampleCount) + 1);
  Check(m.StreamCount == 1);
  Check(m.GroupCount >= 2 && m.Groups.size() == static_cast<std::size_t>(m.GroupCount));
  for (const core::MeasurementGroup& g : m.Groups) {
    const auto stats = static_cast<std::size_t>(g.StatCount);
    Check(g.Units.size() == stats && g.StatNameIds.size() == stats && g.GlossaryIds.size() == stats &&
          g.UserLabels.size() == stats);
    Check(g.StatCount <= m.MaxStatCount && g.DirectionCount >= 1 && g.DirectionCount <= m.MaxDirectionCount);
  }
  Check(m.ValueSize == 8);
  Check(m.Values.directions() == m.MaxDirectionCount && m.Values.stats() == m.MaxStatCount &&
        m.Values.streams() == m.StreamCount && m.Values.groups() == m.GroupCount &&
        m.Values.samples() == m.SampleCount);
  for (const double v : m.Values.data()) Check(std::isfinite(v));
}

// Runs one decoder over section h and checks what it appended.
void Decode(bool (*decoder)(std::int16_t), std::int32_t h, std::uint64_t minimumSampleSize, std::size_t fileSize) {
  const std::size_t before = gLogFiles[0].Measurements.size();
  gMeasurementAdded = 0;
  if (decoder(static_cast<std::int16_t>(h))) {
    Check(gLogFiles[0].Measurements.size() == before + 1);
    CheckMeasurement(gLogFiles[0].Measurements.back(), minimumSampleSize, fileSize);
  } else {
    if (gMeasurementAdded == -1) RemoveMeasurement();
    Check(gLogFiles[0].Measurements.size() == before);
  }
}

// Imports the bytes as a logfile; the number of measurements it gave.
std::size_t Exercise(std::span<const std::uint8_t> data) {
  if (!fuzzing::OpenFuzzLogfile(data, "atm_bert_lmi_fuzz")) return 0;
  gLogFiles[0].LineRate1 = gLogConfig.LineRateEQ;
  gLogFiles[0].LineRate2 = gLogConfig.LineRateLN;
  const std::size_t size = data.size();
  const std::int32_t count = fuzzing::FuzzSectionCount();
  for (std::int32_t h = 1; h <= count; ++h) {
    const std::int32_t id = gLogConfig.SectionNames[static_cast<std::size_t>(h - 1)].Id;
    if (IsConfigSection(id) != 0) continue;
    switch (GetSectionType(id)) {
      case 6: {
        Decode(decoders::DecodeATMT1E1Vitals, h, 324, size);
        Decode(decoders::DecodeATMVitals, h, 432, size);
        const core::LogfileConfig saved = gLogConfig;
        gLogConfig.SoftwareVersion = saved.SoftwareVersion >= 21 ? 20 : 21;
        gLogConfig.TestMode = saved.TestMode == 9 || saved.TestMode == 10 ? 0 : 10;
        Decode(decoders::DecodeATMVitals, h, 432, size);
        gLogConfig = saved;
        break;
      }
      case 27: Decode(decoders::DecodeBERTResults, h, 460, size); break;
      case 50: Decode(decoders::DecodeCellLossDelay, h, 1296, size); break;
      case 73: Decode(decoders::DecodeLMIStats, h, 308, size); break;
      default: break;
    }
  }
  const std::size_t decoded = gLogFiles[0].Measurements.size();
  gLogFiles.clear();
  return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every example decodes.
  for (const auto& file : logwriter::AtmBertLmiExamples()) Check(Exercise(file.bytes) > 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Exercise(std::span<const std::uint8_t>(data, size));
  return 0;
}
