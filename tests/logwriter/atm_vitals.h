// ATM vitals blocks (section type 6) and whole ATM logfiles around them:
// subtype 4 (ATM on T1/E1) with 324-byte samples of two 162-byte direction
// blocks, direction 1 first; subtypes 1, 17 and 18 with 448-byte samples
// (software version 21 on) or 432-byte samples (before), direction 2 first.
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

struct AtmT1E1Sample {
  std::int32_t ticks = 0;  // 1.024 ms since StartTime
  // Per direction (element 0 is direction 1) the sixteen counters: 12 total
  // cells, 13 multi-bit HEC errored cells, 15 idle cells; k - 1 filter k.
  std::array<std::array<std::uint32_t, 16>, 2> counters{};
};
inline constexpr std::size_t kAtmT1E1SampleSize = 324;
ByteWriter AtmT1E1Samples(std::span<const AtmT1E1Sample> samples);

struct AtmDirection {
  std::array<std::uint32_t, 12> filters{};
  std::uint64_t totalCells = 0;  // 64-bit counters, high word first
  std::uint64_t idleCells = 0;
  std::uint32_t multiBitHec = 0;
  std::uint32_t singleBitHec = 0;
  std::uint64_t bertBits = 0;
  std::uint32_t bertBitErrors = 0;
  std::uint32_t bertSyncLosses = 0;
};
struct AtmVitalsSample {
  std::int32_t ticks = 0;  // 1.024 ms since StartTime
  std::array<AtmDirection, 2> directions{};  // element 0 is direction 1, written second
};
inline constexpr std::size_t kAtmVitalsSampleSize = 448;
inline constexpr std::size_t kAtmVitalsVersion20SampleSize = 432;
// The 448-byte form, or the 432-byte form of software version 20 and older.
ByteWriter AtmVitalsSamples(std::span<const AtmVitalsSample> samples, bool version20Form);

// The configuration of an ATM instrument: link protocol 200 ("CATM"), a
// DS3 line, software version 21.
Configuration AtmConfiguration(std::int16_t interfaceType = 1);

struct AtmLogfile {
  std::uint8_t technology = kAtm;
  Configuration config = AtmConfiguration();
  std::int16_t subtype = 1;                // 4: t1e1Samples are written, else samples
  std::vector<std::string> filters;        // logical filter names; none: no filter section
  std::vector<AtmT1E1Sample> t1e1Samples;
  std::vector<AtmVitalsSample> samples;    // in the form of config.SoftwareVersion
  std::optional<std::int32_t> recordCount;  // RecordCount written; by default the samples' count
  std::string blockName = "ATM Vitals";
};
LogfileBuilder BuildAtmLogfile(const AtmLogfile& file);

// Small vitals files of each subtype and form, a BERT test, and filters.
std::vector<NamedLogfile> AtmVitalsExamples();

}  // namespace logwriter
