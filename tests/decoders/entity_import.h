// A fixture for the tests of the entity decoders (protocols, nodes, top
// talkers): the entity limits at 1024 with the prompt off, the pre-filter
// record cleared, and one logfile imported at a time as the report does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "decoders/traffic/prefilter.h"
#include "settings/settings_globals.h"
#include "support/import_fixture.h"

namespace testing_support {

class EntityImportTest : public ImportFixture {
 protected:
  EntityImportTest() {
    gMaxProtocols = gMaxChannels = gMaxNodes = 1024;
    gMaxPrompt = 1;
    gPrefilter = decoders::PrefilterState{};
  }
  ~EntityImportTest() override {
    gMaxProtocols = saved_[0];
    gMaxChannels = saved_[1];
    gMaxNodes = saved_[2];
    gMaxPrompt = saved_[3];
    gPrefilter = decoders::PrefilterState{};
  }

  // Imports the file as the only logfile (prepare may change its entry
  // first); the last measurement, or nullptr when none was added.
  const core::Measurement* ImportBuilt(const logwriter::LogfileBuilder& file, const std::string& name,
                                       const std::function<void(core::LogFileEntry&)>& prepare = {}) {
    gLogFiles.clear();
    AddLogfile(file, name);
    if (prepare) prepare(gLogFiles[0]);
    Import(1);
    const auto& measurements = gLogFiles.at(0).Measurements;
    return measurements.empty() ? nullptr : &measurements.back();
  }
  // The measurement; a failure naming the import's messages when there is none.
  const core::Measurement& Expect(const core::Measurement* m) {
    if (!m) {
      ADD_FAILURE() << "no measurement: " << Messages().join("\n").toStdString();
      static const core::Measurement none;
      return none;
    }
    return *m;
  }
  static std::vector<QString> Labels(const core::Measurement& m) {
    std::vector<QString> labels;
    for (const auto& s : m.Streams) labels.push_back(s.Label);
    return labels;
  }

 private:
  std::int32_t saved_[4] = {gMaxProtocols, gMaxChannels, gMaxNodes, gMaxPrompt};
};

}  // namespace testing_support
