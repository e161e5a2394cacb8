// For fuzz targets of decoders under an entity limit: each call runs twice,
// the pre-filter off with the default limit, then on with a small limit
// (answered by the dialog's proposal, the chooser in force without a
// window). A call that succeeds must have appended exactly one
// measurement, which is handed to a check; one that fails must leave none
// once the import driver's removal has run; and every call must leave the
// pre-filter's Applied 0 and StartRecord 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "core/measurement_store.h"
#include "decoders/traffic/prefilter.h"
#include "settings/settings_globals.h"

namespace fuzzing {

// decode() returns the decoder's result; check(measurement, limit) looks at
// what it appended. limitSetting is the gMax* setting the decoder obeys.
template <typename Decode, typename Check>
void DecodeUnderLimits(std::int32_t& limitSetting, Decode decode, Check check) {
  for (const auto& [limit, prompt] : {std::pair{1024, 1}, std::pair{2, 0}}) {
    limitSetting = limit;
    gMaxPrompt = prompt;
    const std::size_t before = gLogFiles[0].Measurements.size();
    gMeasurementAdded = 0;
    if (decode()) {
      if (gLogFiles[0].Measurements.size() != before + 1) std::abort();
      check(gLogFiles[0].Measurements.back(), limit);
    } else {
      if (gMeasurementAdded == -1) RemoveMeasurement();
      if (gLogFiles[0].Measurements.size() != before) std::abort();
    }
    if (gPrefilter.Applied != 0 || gPrefilter.StartRecord != 1) std::abort();
  }
}

}  // namespace fuzzing
