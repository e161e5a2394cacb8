// Fuzzes the voice-quality log reader and the test-block decoder: any bytes
// as a voice-quality log must be split into fields, parsed and turned into
// measurements (or none) without a crash, a hang or an allocation out of
// proportion to the log, and every measurement stays within what a log can
// give: 1 to 32767 samples, finite values and dates.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "decoders/traffic/voice_quality_reader.h"
#include "decoders/traffic/voice_quality_tests.h"
#include "core/measurement_store.h"

namespace {

namespace voice = decoders::voice;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckMeasurement(const core::Measurement& m, const voice::TestDates& dates) {
  Check(m.SampleCount >= 1 && m.SampleCount <= 32767);
  Check(m.SampleTimes.size() == static_cast<std::size_t>(m.SampleCount) + 1);
  for (const core::SampleTime& t : m.SampleTimes) Check(std::isfinite(t.Interval));
  for (const double v : m.Values.data()) Check(std::isfinite(v));
  Check(std::isfinite(dates.first) && std::isfinite(dates.last));
}

void Exercise(std::span<const std::uint8_t> bytes) {
  // Every field, through every parser; the reader always moves on and stays
  // inside the bytes.
  voice::FieldReader reader(bytes);
  std::size_t dataStart = 0;
  while (!reader.AtEnd()) {
    const std::size_t before = reader.position();
    const voice::Field field = reader.Next();
    Check(reader.position() > before && reader.position() <= bytes.size());
    voice::ParseNumber(field.text);
    voice::ParseLogDate(field.text);
    voice::ParseTimeOfDay(field.text);
    voice::InterfaceTypeOfSignature(field.text);
    if (dataStart == 0 && field.text == voice::kDataMarker) dataStart = reader.position();
  }

  // The test blocks after the marker (from the start when there is none).
  gLogFiles.assign(1, core::LogFileEntry{});
  gCurrentLogFile = 1;
  const voice::VoiceLog log{bytes, dataStart, 41};
  for (std::int16_t type = voice::kFirstTestType; type <= voice::kLastTestType; ++type) {
    gMeasurementAdded = 0;
    voice::TestDates dates;
    if (voice::DecodeVoiceQualityTest(log, type, dates)) {
      CheckMeasurement(gLogFiles[0].Measurements.back(), dates);
    } else if (gMeasurementAdded == -1) {
      RemoveMeasurement();
    }
  }
  gLogFiles.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Exercise(std::span<const std::uint8_t>(data, size));
  return 0;
}
