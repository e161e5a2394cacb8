// A fixture for the channel decoders' tests: logfiles imported as the
// report imports them, with the channel limit at its default, the prompt
// off and the pre-filter state fresh; a cell reader for single cubes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "decoders/traffic/prefilter.h"
#include "settings/settings_globals.h"
#include "support/import_fixture.h"

namespace testing_support {

class ChannelImportTest : public ImportFixture {
 protected:
  ChannelImportTest() {
    gMaxChannels = 1024;
    gMaxPrompt = 1;
    gPrefilter = decoders::PrefilterState{};
  }
  ~ChannelImportTest() override {
    gMaxChannels = savedLimit_;
    gMaxPrompt = savedPrompt_;
    gPrefilter = decoders::PrefilterState{};
  }

  // Imports the logfile with the given profiles; its last measurement, or
  // nullptr when it has none.
  const core::Measurement* ImportFile(const logwriter::LogfileBuilder& file, std::int16_t channelProfile = -1,
                                      std::int16_t lineSpeedProfile = -1) {
    gLogFiles.clear();
    AddLogfile(file, "channels.dat");
    gLogFiles[0].ChannelProfile = channelProfile;
    gLogFiles[0].LineSpeedProfile = lineSpeedProfile;
    Import(1);
    const auto& measurements = gLogFiles.at(0).Measurements;
    return measurements.empty() ? nullptr : &measurements.back();
  }
  const core::Measurement& ImportOne(const logwriter::LogfileBuilder& file, std::int16_t channelProfile = -1,
                                     std::int16_t lineSpeedProfile = -1) {
    const core::Measurement* m = ImportFile(file, channelProfile, lineSpeedProfile);
    if (!m) {
      ADD_FAILURE() << "no measurement: " << Messages().join("\n").toStdString();
      static const core::Measurement none;
      return none;
    }
    return *m;
  }

  // The keys of the rows in order.
  static std::vector<std::int32_t> Keys(const core::Measurement& m) {
    std::vector<std::int32_t> keys;
    for (const auto& row : m.Streams) keys.push_back(row.Keys[0]);
    return keys;
  }
  static QStringList Labels(const core::Measurement& m) {
    QStringList labels;
    for (const auto& row : m.Streams) labels << row.Label;
    return labels;
  }

 private:
  std::int32_t savedLimit_ = gMaxChannels;
  std::int32_t savedPrompt_ = gMaxPrompt;
};

// Cell (direction, statistic, row, group, sample) of a single cube.
inline float Cell(const core::Measurement& m, std::int32_t d, std::int32_t stat, std::int32_t row, std::int32_t group,
                   std::int32_t n) {
  return m.SingleValues(d, stat, row, group, n);
}

}  // namespace testing_support
