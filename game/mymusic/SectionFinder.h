#pragma once
// A song cut into sections by energy. Internal to SongAnalyser.
#include <vector>

#include "game/mymusic/SongFeatures.h"

namespace vireon::detail {

class SectionFinder {
 public:
  /// Sections back to back from 0 to `a.duration`, on the bars of `a` (its beats and
  /// downbeats), each with its energy relative to the loudest.
  static std::vector<SongSection> Find(const SongAnalysis& a, const SongFeatures& f);
};

}  // namespace vireon::detail
