// The statistics an AutoReport chart slot can chart, by measurement type:
// tabs of statistic buttons, each position holding a statistic id.
//
// A statistic id is the number of the UI text that names the statistic and
// the name id the decoders give it, so the runner finds a slot's statistics
// in the measurements by these ids. Positions fill a grid of 20 buttons in
// rows of five; an empty position (id 0) leaves its place blank, mostly to
// start a new row. The catalogue is fixed data: nothing of it comes from a
// file or a profile.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace autoreport {

// Measurement types 0 (Vitals) to 12 (Multiport Vitals).
inline constexpr std::int16_t kMeasTypeCount = 13;
// The statistic buttons of the slot editor, BtnStat(1) to BtnStat(20).
inline constexpr std::size_t kStatButtons = 20;
inline constexpr std::size_t kStatButtonsPerRow = 5;

struct CatalogueTab {
  QString Caption;                    // from the UI texts in force
  std::vector<std::int32_t> StatIds;  // element p - 1 is position p; 0 = empty
};

// The tabs of a measurement type in order; none for a type outside 0..12.
std::vector<CatalogueTab> CatalogueTabs(std::int16_t measType);
std::size_t CatalogueTabCount(std::int16_t measType);

// Where a type offers a statistic: tab and position, both from 1.
struct CatalogueSpot {
  std::size_t Tab = 0;
  std::size_t Position = 0;
  bool operator==(const CatalogueSpot&) const = default;
};
// nullopt when the type does not offer the id (id 0 is never offered).
std::optional<CatalogueSpot> FindCatalogueStat(std::int16_t measType, std::int32_t statId);

}  // namespace autoreport
