#pragma once
// Holds a loaded record within what the game can use: caps on gems, lives and energy, counts
// not below zero, ids that exist, times no later than a day past the furthest time seen. Each
// field that had to change gives one line for the log.
#include <cstdint>
#include <string>
#include <vector>

#include "game/progress/PlayerData.h"

namespace vireon {

class RecordRanges {
 public:
  /// Clamps `data` in place; `furthest` is the trusted clock's mark (ms). Returns one line per
  /// field changed, naming the field, what it held and what it holds now.
  static std::vector<std::string> Clamp(PlayerData& data, int64_t furthest);
  /// The latest a stored time may be for a mark of `furthest`.
  static int64_t LatestTime(int64_t furthest);
};

}  // namespace vireon
