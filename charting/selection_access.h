// Checked access to the model by the 1-based indexes of the selection: an
// index that names nothing is an error for the caller (std::out_of_range),
// never a read outside an array.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/report_model.h"

namespace charting {

// The 0-based position of element `index` (1-based) of `count` elements.
inline std::size_t CheckedPosition(std::int32_t index, std::size_t count) {
  if (index < 1 || static_cast<std::size_t>(index) > count) {
    throw std::out_of_range("index " + std::to_string(index) + " of " + std::to_string(count));
  }
  return static_cast<std::size_t>(index - 1);
}

template <typename T>
T& At(std::vector<T>& items, std::int32_t index) {
  return items[CheckedPosition(index, items.size())];
}
template <typename T>
const T& At(const std::vector<T>& items, std::int32_t index) {
  return items[CheckedPosition(index, items.size())];
}

// Removes element `index` (1-based) by moving the last element into its place.
template <typename T>
void RemoveByMovingLast(std::vector<T>& items, std::int32_t index) {
  T& target = At(items, index);
  if (&target != &items.back()) target = std::move(items.back());
  items.pop_back();
}

// The page of the committed selection.
inline core::ChartPage& CommittedChartPage() { return At(gChartPages, gChartPage); }
inline core::MeasPage& CommittedMeasPage() { return At(gMeasPages, gChartPage); }

}  // namespace charting
