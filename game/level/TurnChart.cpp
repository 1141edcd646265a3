/*
 * Names the chart's fields for the engine and searches its turn times.
 */
#include "game/level/TurnChart.h"

#include <algorithm>

namespace vireon {

void TurnChart::Fields(eng::FieldList& f) {
  f("times", times)("corners", corners)("windowMs", windowMs);
}

// Needs times ascending: for 1, 2, 3 and seconds 2 it gives index 2, and times.size() when none is
// later.
size_t TurnChart::NextAfter(float seconds) const {
  return static_cast<size_t>(std::upper_bound(times.begin(), times.end(), seconds) - times.begin());
}

}  // namespace vireon
