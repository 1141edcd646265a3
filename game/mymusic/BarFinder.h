#pragma once
// Bar starts among a song's beats. Internal to SongAnalyser.
#include <vector>

#include "game/mymusic/SongFeatures.h"

namespace vireon::detail {

class BarFinder {
 public:
  /// Indices into `beats` that start a bar.
  static std::vector<int> Downbeats(const std::vector<double>& beats, const SongFeatures& f);
};

}  // namespace vireon::detail
