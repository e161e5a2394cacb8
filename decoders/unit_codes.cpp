/*
 * Looks up a unit code's row in kUnitCodes by a linear scan, where the first match wins, and
 * derives from that row the rate flag and the axis label text id.
 */
#include "unit_codes.h"

#include "core/text_lookup.h"

namespace decoders {

const UnitCode* FindUnitCode(std::int16_t code) {
  for (const auto& unit : kUnitCodes) {
    if (unit.code == code) return &unit;
  }
  return nullptr;
}

std::int16_t IsRateUnit(std::int16_t code) {
  const UnitCode* unit = FindUnitCode(code);
  return unit && unit->unitClass == UnitClass::Rate ? -1 : 0;
}

std::int32_t UnitAxisLabelId(std::int16_t mode, std::int16_t code) {
  const UnitCode* unit = FindUnitCode(code);
  if (!unit) return 0;
  // A rate returns its interval label whatever the mode: code 5 with mode 3 gives 604.
  if (unit->unitClass == UnitClass::Rate) return unit->intervalLabelId;
  if (mode == 0) return unit->intervalLabelId;
  if (mode == 1 || mode == 2) return unit->totalLabelId;
  return 0;
}

QString UnitAxisLabel(std::int16_t mode, std::int16_t code) {
  const std::int32_t id = UnitAxisLabelId(mode, code);
  return id == 0 ? QString() : GetUIString(id);
}

}  // namespace decoders
